// Controls.cpp - the stand-in's Control Manager: control records, standard kinds, custom definitions, embedding and focus.
//
// A control is a record of our own in a registry, in creation order. Its
// kind comes from its procID's family (procID / 16): push buttons, check
// boxes and radio buttons (0 and 23 by variant), scroll bars (1 and 24),
// edit text (17), static text (18), list boxes (22), popup buttons (25),
// group boxes (10), tabs (8), bevel buttons (2), disclosure triangles (4),
// progress bars (5), user panes (16), icons (20), pictures (19) and a few
// passive kinds. A custom control's definition procedure gets the
// definition messages instead of the built-in behaviour.
//
// Built-in behaviour: values stay within minimum and maximum; a control
// that changes how it looks while shown redraws (an entry "Draw1Control" in
// the drawing log, after its colour procedure was asked to set up the
// background); hit testing follows the kind's geometry (scroll bars have
// 16-pixel arrows at both ends and a 16-pixel thumb placed by the value;
// tabs share the top strip evenly); there is no mouse, so tracking ends at
// once as StandinScriptControlTracking says. Edit text keeps its text in
// 'text' (a password field keeps it in 'pass' and bullets in 'text') and
// takes typed characters, with Delete (8) removing the last one.
//
// Visibility and activation are effective only when every embedder up to
// the root is visible and active too.
//
// Divisions: records and kinds; drawing and definitions; creation and
// disposal; embedding; values and title; data and properties; appearance;
// geometry. Hit testing, tracking, keys, focus and the test interface live
// in ControlInput.cpp.
#include "carbon/Controls.h"
#include "carbon/Icons.h"
#include "carbon/MacErrors.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Fonts.h"
#include "carbon/QuickDrawText.h"
#include "carbon/ToolboxUtils.h"
#include "carbon/Resources.h"
#include "standin/ToolboxPrivate.h"
#include "carbon/core/CarbonCore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace standin;

namespace {

// Creates, changes, draws and disposes of controls held in one registry, controlList, with each
// window's root and focus in gWindows. NewControl and CreateCustomControl register a record
// through makeControl, fill it, put it under the window's root if there is one, and then draw it.
// Calls that change the looks check the handle with lookup, change the record and call redraw,
// which leads to draw for the control and its children. Where there is a definition procedure,
// send passes it drawing, data and life-cycle messages. disposeControl removes children first,
// then unlinks and deletes the record.
constexpr UInt8 kBullet = 0xA5;

// The family is procID / 16 and the variant its low four bits: 371 is family 23, variant 3, a
// check box. The mask with 7 ignores the variant's top bit, so variant 11 gives the same kind.
Kind kindOf(SInt16 procID) {
  switch (procID / 16) {
  case 0:
  case 23:
    switch (procID % 16 & 7) {
    case 1:
    case 3:
      return Kind::checkBox;
    case 2:
    case 4:
      return Kind::radioButton;
    default:
      return Kind::pushButton;
    }
  case 1:
  case 24:
    return Kind::scrollBar;
  case 2:
    return Kind::bevelButton;
  case 4:
    return Kind::disclosure;
  case 5:
    return Kind::progressBar;
  case 8:
    return Kind::tabs;
  case 10:
    return Kind::groupBox;
  case 16:
    return Kind::userPane;
  case 17:
    return Kind::editText;
  case 18:
    return Kind::staticText;
  case 19:
    return Kind::picture;
  case 20:
    return Kind::icon;
  case 22:
    return Kind::listBox;
  case 25:
    return Kind::popupButton;
  case 3:
  case 6:
  case 7:
  case 9:
  case 11:
  case 14:
  case 21:
  case 26:
    return Kind::passive;
  default:
    return Kind::custom; // unknown: NewControl refuses it
  }
}

// The sign is tested first because division truncates toward zero: -1 / 16 is 0 and would pass for
// a push button. Families without a kind come back from kindOf as custom and are refused.
bool knownProcID(SInt16 procID) {
  return procID >= 0 && procID / 16 <= 26 && kindOf(procID) != Kind::custom &&
         !(procID / 16 >= 12 && procID / 16 <= 13) && procID / 16 != 15;
}

} // namespace

namespace standin {

// The static is built at first use, so code that runs during start-up finds the list ready. Its
// order matters: top-level controls are drawn, and the focus moves, from first to last, while hit
// testing goes from last to first.
std::vector<ControlRef> &controlList() {
  static std::vector<ControlRef> list; // creation order
  return list;
}

// Indexing with [] adds an entry for a window not yet known, so GetRootControl and
// GetKeyboardFocus use find instead.
std::map<WindowRef, WindowControls> gWindows;
// Scripted tracking results, added at the back and used from the front.
std::vector<TrackingScript> gTracking;

ControlRef lookup(ControlRef control) {
  // Compares the pointer with the registry and does not read through it, so the handle of a
  // disposed control may be passed in. The search is linear.
  if (control && std::find(controlList().begin(), controlList().end(), control) != controlList().end())
    return control;
  // IsValidControlHandle asks the same question without this warning.
  Warn("controls", "not a control: %p", static_cast<void *>(control));
  return nullptr;
}

} // namespace standin

namespace {

bool isEmbedder(const OpaqueControlRef &c);

} // namespace

namespace standin {

// The walk needs a parent chain without loops; EmbedControl refuses an embedding that would close
// one.
bool effectivelyVisible(const OpaqueControlRef &c) {
  for (const OpaqueControlRef *p = &c; p; p = p->parent)
    if (!p->visible)
      return false;
  return true;
}

bool effectivelyActive(const OpaqueControlRef &c) {
  for (const OpaqueControlRef *p = &c; p; p = p->parent)
    if (!p->active)
      return false;
  return true;
}

// The right and bottom edges lie outside: left 0 and right 10 hold 0 to 9. Two controls that only
// share an edge therefore never both contain a point.
bool contains(const Rect &r, Point pt) {
  return pt.h >= r.left && pt.h < r.right && pt.v >= r.top && pt.v < r.bottom;
}

} // namespace standin

namespace {

// --- Drawing and definitions --------------------------------------------------------------------

} // namespace

namespace standin {

// Without a definition procedure the answer is 0, which callers read as no part, no features or no
// error. The procedure is given the variant; CreateCustomControl sets procID 0, so its definitions
// see variant 0.
SInt32 send(ControlRef c, ControlDefProcMessage message, intptr_t param) {
  if (!c->defProc)
    return 0;
  return c->defProc(SInt16(c->procID % 16), c, message, param);
}

} // namespace standin

namespace {

// --- Painting ---------------------------------------------------------------------------------------

// The looks of the standard kinds, painted into the window's port in its
// own QuickDraw calls so that pictures show the controls: buttons as framed
// rounded rectangles, check boxes and radio buttons as a box or circle with
// the title, texts, fields, group boxes, tabs with their labels, progress
// bars filled to their value, popups with their chosen item. Scroll bars,
// user panes and custom controls paint nothing here. An inactive control is
// grey; a pressed button is filled dark with a white title.
constexpr RGBColor kInk = {0, 0, 0};
constexpr RGBColor kGrey = {0x8000, 0x8000, 0x8000};
constexpr RGBColor kPaper = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kPanel = {0xDDDD, 0xDDDD, 0xDDDD};
constexpr RGBColor kBar = {0x3333, 0x6666, 0xCCCC};

// Measures with the port's current font and size, so these have to be set before the call.
void drawLabel(const std::string &text, SInt16 left, SInt16 right, SInt16 top, SInt16 bottom, SInt16 just) {
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 width = TextWidth(text.data(), 0, SInt16(text.size()));
  SInt16 h = left;
  // Centred text 40 wide between 0 and 100 starts at (100 - 40) / 2 = 30.
  if (just == teCenter)
    h = SInt16(left + (right - left - width) / 2);
  else if (just == teFlushRight)
    h = SInt16(right - width);
  // Places the baseline so that the text is centred in height: from 0 to 20 with ascent 12 and
  // descent 4 it is (20 + 12 - 4) / 2 = 14, and the text fills 2 to 18.
  MoveTo(h, SInt16(top + (bottom - top + info.ascent - info.descent) / 2));
  DrawText(text.data(), 0, SInt16(text.size()));
}

// Leaves the port's pen, colours and font changed; paintKeepingPort puts them back. The control's
// window must be the current port, which draw sees to.
void paint(ControlRef c) {
  const Rect b = c->bounds;
  const bool active = effectivelyActive(*c);
  const RGBColor &ink = active ? kInk : kGrey;
  const SInt16 middle = SInt16((b.top + b.bottom) / 2);
  // Pen, text settings and colour are set before any kind is painted, so the looks do not depend
  // on what the program left in the port.
  RGBForeColor(&ink);
  PenNormal();
  TextFont(applFont);
  TextSize(12);
  TextFace(0);
  switch (c->kind) {
  case Kind::pushButton:
  case Kind::bevelButton: {
    // A bevel button with a nonzero value looks pressed without a click, which shows it as
    // switched on.
    const bool pressed = c->hilite == kControlButtonPart || (c->kind == Kind::bevelButton && c->value);
    RGBForeColor(pressed ? &ink : &kPaper);
    PaintRoundRect(&b, 8, 8);
    RGBForeColor(&ink);
    FrameRoundRect(&b, 8, 8);
    // The label takes the colour opposite to the fill, or it would vanish in it.
    RGBForeColor(pressed ? &kPaper : &ink);
    drawLabel(c->title, b.left, b.right, b.top, b.bottom, teCenter);
    // For a bevel button the bounds of the range carry something else: the low byte of the minimum
    // tells what it shows, and the maximum is the resource id.
    if (c->kind == Kind::bevelButton && (c->minimum & 0xFF) == kControlContentIconSuiteRes && c->maximum > 0) {
      // Its icon family (resource id in the maximum), centred: 32 pixels
      // where the button has room, else 16.
      const SInt16 side = b.right - b.left >= 32 && b.bottom - b.top >= 32 ? 32 : 16;
      // A button of 40 by 40 at the origin takes the large icon, (40 - 32) / 2 = 4 pixels from the
      // left and top.
      const SInt16 left = SInt16((b.left + b.right - side) / 2), top = SInt16((b.top + b.bottom - side) / 2);
      Rect icon = {top, left, SInt16(top + side), SInt16(left + side)};
      const IconTransformType look = !active ? kTransformDisabled : pressed ? kTransformSelected : kTransformNone;
      (void)PlotIconID(&icon, kAlignNone, look, SInt16(c->maximum));
    }
    break;
  }
  case Kind::checkBox:
  case Kind::radioButton: {
    // A 12-pixel square at the left edge, centred in height. The title starts 4 pixels to its
    // right.
    Rect box = {SInt16(middle - 6), b.left, SInt16(middle + 6), SInt16(b.left + 12)};
    RGBForeColor(&kPaper);
    PaintRect(&box);
    RGBForeColor(&ink);
    if (c->kind == Kind::checkBox) {
      FrameRect(&box);
      if (c->value) {
        MoveTo(SInt16(box.left + 2), SInt16(box.top + 2));
        LineTo(SInt16(box.right - 3), SInt16(box.bottom - 3));
        MoveTo(SInt16(box.left + 2), SInt16(box.bottom - 3));
        LineTo(SInt16(box.right - 3), SInt16(box.top + 2));
      }
    } else {
      FrameOval(&box);
      if (c->value) {
        // 3 pixels off each side turn the 12-pixel circle into a 6-pixel dot.
        InsetRect(&box, 3, 3);
        PaintOval(&box);
      }
    }
    drawLabel(c->title, SInt16(b.left + 16), b.right, b.top, b.bottom, teFlushLeft);
    break;
  }
  case Kind::staticText:
    // The justification in the font record counts only when its flag is set.
    drawLabel(textOf(c), b.left, b.right, b.top, b.bottom,
              (c->font.flags & kControlUseJustMask) ? c->font.just : SInt16(teFlushLeft));
    break;
  case Kind::editText: {
    RGBForeColor(&kPaper);
    PaintRect(&b);
    RGBForeColor(&ink);
    FrameRect(&b);
    // The ring lies 2 pixels outside the bounds, so a focused field paints beyond its own
    // rectangle.
    if (gWindows[c->window].focus == c) {
      Rect ring = b;
      InsetRect(&ring, -2, -2);
      FrameRect(&ring);
    }
    drawLabel(textOf(c), SInt16(b.left + 3), b.right, b.top, b.bottom, teFlushLeft);
    break;
  }
  // Paints an empty framed field; no rows are drawn here.
  case Kind::listBox:
    RGBForeColor(&kPaper);
    PaintRect(&b);
    RGBForeColor(&ink);
    FrameRect(&b);
    break;
  case Kind::groupBox: {
    Rect frame = b;
    // Moves the frame's top line down to the middle of the 16-pixel title strip.
    frame.top = SInt16(frame.top + 8);
    FrameRect(&frame);
    if (!c->title.empty()) {
      // Has to come before TextWidth, since the patch is made to fit the title at this size.
      TextSize(10);
      // The patch breaks the frame's line behind the title. The text starts at 8, the patch runs
      // from 6 to 10 plus the text's width, so 2 pixels stay free on either side.
      Rect under = {b.top, SInt16(b.left + 6), SInt16(b.top + 16),
                    SInt16(b.left + 10 + TextWidth(c->title.data(), 0, SInt16(c->title.size())))};
      RGBForeColor(&kPaper);
      PaintRect(&under);
      RGBForeColor(&ink);
      drawLabel(c->title, SInt16(b.left + 8), b.right, b.top, SInt16(b.top + 16), teFlushLeft);
    }
    break;
  }
  case Kind::tabs: {
    const SInt16 strip = SInt16(b.top + tabStripHeight(*c));
    // Begins one pixel higher, so that its top line falls on the bottom line of the tabs.
    Rect content = {SInt16(strip - 1), b.left, b.bottom, b.right};
    FrameRect(&content);
    const int count = int(c->tabLabels.size());
    for (int k = 0; k < count; ++k) {
      // Edges are worked out from the full width instead of adding up a rounded tab width, so
      // neighbours meet and the last tab ends at the right edge: three tabs in 100 pixels have
      // their edges at 0, 33, 66 and 100.
      Rect tab = {b.top, SInt16(b.left + (b.right - b.left) * k / count), strip,
                  SInt16(b.left + (b.right - b.left) * (k + 1) / count)};
      // The value counts tabs from 1, k from 0.
      RGBForeColor(k + 1 == c->value ? &kPaper : &kPanel);
      PaintRect(&tab);
      RGBForeColor(&ink);
      FrameRect(&tab);
      drawLabel(c->tabLabels[size_t(k)], tab.left, tab.right, tab.top, tab.bottom, teCenter);
    }
    break;
  }
  case Kind::progressBar: {
    RGBForeColor(&kPaper);
    PaintRect(&b);
    const SInt32 range = c->maximum - c->minimum;
    // A value at the minimum leaves the bar empty, and with a range of 0 the division is not
    // reached.
    if (range > 0 && c->value > c->minimum) {
      Rect done = b;
      // A bar 200 wide with range 0 to 50 and value 10 is filled for 200 * 10 / 50 = 40 pixels.
      // The product is taken in 64 bits so that large values do not overflow before the division.
      done.right = SInt16(b.left + int64_t(b.right - b.left) * (c->value - c->minimum) / range);
      RGBForeColor(active ? &kBar : &kGrey);
      PaintRect(&done);
    }
    RGBForeColor(&ink);
    FrameRect(&b);
    break;
  }
  case Kind::popupButton: {
    RGBForeColor(&kPaper);
    PaintRoundRect(&b, 6, 6);
    RGBForeColor(&ink);
    FrameRoundRect(&b, 6, 6);
    std::vector<UInt8> *bytes = dataOf(c, kControlEntireControl, kControlPopupButtonMenuHandleTag);
    MenuRef menu = nullptr;
    if (bytes && bytes->size() == sizeof menu)
      std::memcpy(&menu, bytes->data(), sizeof menu);
    // Items count from 1, so value 0 shows no label.
    if (menu && c->value > 0) {
      Str255 item;
      GetMenuItemText(menu, MenuItemIndex(c->value), item);
      // item[0] is the length byte of a Pascal string and the text follows it. The last 16 pixels
      // are left to the arrow mark.
      drawLabel(std::string(reinterpret_cast<const char *>(item + 1), item[0]), SInt16(b.left + 8),
                SInt16(b.right - 16), b.top, b.bottom, teFlushLeft);
    }
    Rect arrow = {SInt16(middle - 3), SInt16(b.right - 14), SInt16(middle + 3), SInt16(b.right - 6)};
    PaintRect(&arrow);
    break;
  }
  default:
    break;
  }
}

// Paints a control with the port's pen, colours and text settings kept.
void paintKeepingPort(ControlRef c, CGrafPtr port) {
  // paint overwrites these settings, and the program's next drawing in this port would otherwise
  // go on with them.
  PenState pen;
  GetPenState(&pen);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const SInt16 font = GetPortTextFont(port);
  const SInt16 size = GetPortTextSize(port);
  const Style face = GetPortTextFace(port);
  paint(c);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  SetPenState(&pen);
}

// Draws a control and, for an embedder, what it holds.
void draw(ControlRef c) {
  // A hidden control ends the walk here, its children included.
  if (!effectivelyVisible(*c))
    return;
  CGrafPtr port = GetWindowPort(c->window);
  GrafPtr previous;
  GetPort(&previous);
  SetPort(port);
  // Runs after SetPort and before the painting, because it prepares the background for what is
  // drawn next.
  if (c->colorProc)
    c->colorProc(c, kControlMsgSetUpBackground, 32, true);
  // The root has no looks and gets no log entry; it just leads to its children.
  if (c->kind != Kind::root) {
    if (c->defProc)
      send(c, drawCntl, 0);
    else
      paintKeepingPort(c, port);
    // Logged for custom and built-in controls alike, so a draw shows up in the log even where
    // nothing is painted, as with scroll bars.
    LogDraw(port, "Draw1Control",
            {c->bounds.top, c->bounds.left, c->bounds.bottom, c->bounds.right, c->value, c->hilite},
            c->title);
  }
  // Put back before the children are drawn, since each of them sets and restores the port itself.
  // Coming later, they lie on top of their container.
  SetPort(previous);
  for (ControlRef child : c->children)
    draw(child);
}

} // namespace

namespace standin {

// Redraws a control whose looks changed, when it shows.
void redraw(ControlRef c) {
  if (effectivelyVisible(*c))
    draw(c);
}

// Built-in kinds have fixed answers. A custom definition is asked on each call, so this may run
// program code.
UInt32 featuresOf(ControlRef c) {
  switch (c->kind) {
  case Kind::custom:
    return UInt32(send(c, kControlMsgGetFeatures, 0));
  case Kind::root:
  case Kind::userPane:
  case Kind::groupBox:
    return kControlSupportsEmbedding;
  case Kind::tabs:
    return kControlSupportsEmbedding | kControlSupportsFocus;
  case Kind::editText:
    return kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess |
           kControlWantsIdle | kControlWantsActivate | kControlHandlesTracking;
  case Kind::listBox:
    return kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess;
  case Kind::radioButton:
    return kControlSupportsDataAccess | kControlHasRadioBehavior;
  case Kind::scrollBar:
    return c->procID % 16 == 2 ? UInt32(kControlSupportsLiveFeedback) : 0u;
  default:
    return kControlSupportsDataAccess;
  }
}

} // namespace standin

namespace {

bool isEmbedder(const OpaqueControlRef &c) {
  // The cast only serves featuresOf, which takes a ControlRef. For a custom control the question
  // goes to its definition.
  return featuresOf(const_cast<ControlRef>(&c)) & kControlSupportsEmbedding;
}

} // namespace

namespace standin {

// Data set for the entire control also answers for a part that has none of its own, but not the
// other way round. The pointer leads into the control's map, so it must not be kept beyond the
// life of the entry or the control.
std::vector<UInt8> *dataOf(ControlRef c, ControlPartCode part, ResType tag) {
  auto it = c->data.find({part, tag});
  if (it == c->data.end() && part != kControlEntireControl)
    it = c->data.find({kControlEntireControl, tag});
  return it == c->data.end() ? nullptr : &it->second;
}

std::string textOf(ControlRef c) {
  if (c->kind == Kind::custom) {
    // A custom definition keeps its text itself and answers it as 'text'.
    Size size = 0;
    // The first call asks for the size, the second fetches that many bytes. A failure in either
    // gives an empty string.
    if (GetControlData(c, kControlEntireControl, kControlEditTextTextTag, 0, nullptr, &size) != 0 || size <= 0)
      return std::string();
    std::string text(size_t(size), '\0');
    if (GetControlData(c, kControlEntireControl, kControlEditTextTextTag, size, text.data(), nullptr) != 0)
      return std::string();
    return text;
  }
  std::vector<UInt8> *bytes = dataOf(c, kControlEntireControl, kControlEditTextTextTag);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Replaces the stored bytes without drawing; a caller that wants the change seen calls redraw
// afterwards.
void setText(ControlRef c, const std::string &text) {
  c->data[{kControlEntireControl, kControlEditTextTextTag}].assign(text.begin(), text.end());
}

// A password field shows a bullet for every character of its real text.
void setPassword(ControlRef c, const std::string &text) {
  // For abc the password data holds the three letters and the text data three bullets. Both are
  // written together so that their lengths agree and drawing, which goes through textOf, shows
  // only bullets.
  c->data[{kControlEntireControl, kControlEditTextPasswordTag}].assign(text.begin(), text.end());
  setText(c, std::string(text.size(), char(kBullet)));
}

// The height of the strip of tabs along a tabs control's top: 16 pixels
// for small tabs, 23 for large ones.
SInt16 tabStripHeight(const OpaqueControlRef &c) { return c.procID % 16 == 1 ? 16 : 23; }

// Variant 2 of the edit text family, that is procID 17 * 16 + 2 = 274.
bool isPassword(const OpaqueControlRef &c) { return c.kind == Kind::editText && c.procID % 16 == 2; }

} // namespace standin

namespace {

// --- Creation and disposal --------------------------------------------------------------------------

ControlRef makeControl(WindowRef window, const Rect &bounds, const std::string &title, Kind kind,
                       SInt16 procID) {
  auto *c = new OpaqueControlRef{};
  c->window = window;
  c->kind = kind;
  c->procID = procID;
  c->bounds = bounds;
  c->title = title;
  c->active = true;
  // The control's event target is given the window's target, so the window has to be live; callers
  // check that first.
  VDRInitEventTarget(&c->target, kVDRTargetControl, c,
                     VDRTargetRecord(GetWindowEventTarget(window)));
  // From here on lookup accepts the handle. Values, visibility and parent are still the caller's
  // to set.
  controlList().push_back(c);
  return c;
}

// Makes no checks, so the caller has to rule out loops and containers in another window. A null
// container just takes the control out of the tree. Joining at the end puts it on top of its new
// siblings.
void embed(ControlRef c, ControlRef container) {
  if (c->parent) {
    auto &siblings = c->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), c), siblings.end());
  }
  c->parent = container;
  if (container)
    container->children.push_back(c);
}

void clampValue(ControlRef c) {
  // std::clamp needs a lower bound that is not above the upper one, so a crossed range is closed
  // first: 5 to 3 becomes 5 to 5, and the value becomes 5.
  if (c->maximum < c->minimum)
    c->maximum = c->minimum;
  c->value = std::clamp(c->value, c->minimum, c->maximum);
}

} // namespace

namespace standin {

// Only records the focus; asking the control and redrawing it are up to the caller. Part 0 clears
// the window's focus.
void setFocus(ControlRef c, ControlPartCode part) {
  WindowControls &w = gWindows[c->window];
  w.focus = part ? c : nullptr;
  c->focusPart = part;
}

} // namespace standin

namespace {

void disposeControl(ControlRef c) {
  // Each child takes itself out of this list through embed, which is what ends the loop.
  while (!c->children.empty())
    disposeControl(c->children.back());
  // Sent while the record is still registered, so the definition can use its handle one last time.
  if (c->defProc)
    send(c, dispCntl, 0);
  // Neither the focus nor the root may go on pointing to a record that is about to be deleted.
  WindowControls &w = gWindows[c->window];
  if (w.focus == c)
    w.focus = nullptr;
  if (w.root == c)
    w.root = nullptr;
  embed(c, nullptr);
  // Taken out before the delete, so that lookup no longer accepts the address.
  controlList().erase(std::remove(controlList().begin(), controlList().end(), c), controlList().end());
  VDRDisposeEventTarget(&c->target);
  delete c;
}

// The 'tab#' resource a tabs control names: i16 version, i16 count, then
// per tab an i16 icon id, a length-byte name and 6 reserved bytes, in the
// host's byte order (the program builds it in memory). The entries are read
// within the handle's size: a count beyond the data, or a name running past
// the end, ends the list at the last whole entry.
void readTabs(ControlRef c, SInt16 resID) {
  Handle h = GetResource(0x74616223, resID); // 'tab#'
  // Cleared before the checks, so a missing or short resource leaves no tabs instead of earlier
  // labels.
  c->tabLabels.clear();
  if (!h || !*h)
    return;
  const Size size = GetHandleSize(h);
  if (size < 4)
    return;
  const auto *p = reinterpret_cast<const UInt8 *>(*h);
  SInt16 count;
  std::memcpy(&count, p + 2, 2);
  size_t at = 4;
  for (SInt16 k = 0; k < count; ++k) {
    // Makes sure that the length byte at at + 2 lies within the data before it is read.
    if (at + 3 > size_t(size))
      return;
    UInt8 length = p[at + 2];
    // Icon id, length byte, name and reserved bytes: an entry at 4 with a three-letter name ends
    // at 4 + 2 + 1 + 3 + 6 = 16.
    size_t next = at + 2 + 1 + length + 6;
    if (next > size_t(size))
      return;
    c->tabLabels.emplace_back(reinterpret_cast<const char *>(p + at + 3), length);
    at = next;
  }
}

} // namespace

namespace standin {

void DisposeWindowControls(WindowRef window) {
  // The controls go first, because disposeControl indexes gWindows and would add the entry again
  // after the erase.
  KillControls(window);
  gWindows.erase(window);
}

void ResetControls() {
  // Disposing of one control takes its children with it, so the list is read afresh each time
  // instead of being walked.
  while (!controlList().empty())
    disposeControl(controlList().front());
  gWindows.clear();
  gTracking.clear();
}

} // namespace standin

ControlRef NewControl(WindowRef owningWindow, const Rect *boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue,
                      SInt16 maximumValue, SInt16 procID, SRefCon controlReference) {
  // Checked before anything is registered, so a refused call leaves no record behind.
  if (!IsLiveWindow(owningWindow) || !boundsRect || !knownProcID(procID))
    return nullptr;
  Kind kind = kindOf(procID);
  ControlRef c = makeControl(owningWindow, *boundsRect, FromPascal(controlTitle), kind, procID);
  c->value = initialValue;
  c->minimum = minimumValue;
  c->maximum = maximumValue;
  c->refCon = controlReference;
  if (kind == Kind::popupButton) {
    // The minimum names the popup's 'MENU'; afterwards the range is its items.
    MenuRef menu = nullptr;
    if (minimumValue != 0 && minimumValue != kControlPopupButtonNoMenuID) {
      menu = GetMenuHandle(minimumValue);
      // A menu not yet in the menu list is loaded from its resource and inserted, so that
      // GetMenuHandle finds it next time.
      if (!menu && (menu = GetMenu(minimumValue)))
        InsertMenu(menu, kHierarchicalMenu);
    }
    c->minimum = 0;
    c->maximum = 0;
    c->value = 0;
    if (menu) {
      // Kept as the raw bytes of the reference; paint and HandleControlClick copy them back into a
      // MenuRef.
      c->data[{kControlEntireControl, kControlPopupButtonMenuHandleTag}].assign(
          reinterpret_cast<const UInt8 *>(&menu), reinterpret_cast<const UInt8 *>(&menu) + sizeof menu);
      c->minimum = 1;
      c->maximum = CountMenuItems(menu);
      // With five items an initial value of 9 becomes 5, and 0 becomes 1. The inner max keeps the
      // bounds in order for a menu without items.
      c->value = std::clamp<SInt32>(initialValue, 1, std::max<SInt32>(1, c->maximum));
    }
  } else if (kind == Kind::tabs) {
    // For tabs the initial value is the id of the 'tab#' resource; the first tab then starts as
    // the chosen one.
    readTabs(c, initialValue);
    c->minimum = 1;
    c->maximum = SInt32(c->tabLabels.size());
    c->value = c->tabLabels.empty() ? 0 : 1;
  }
  clampValue(c);
  // In a window with a root a new control starts directly below it, else it stays at top level.
  if (ControlRef root = gWindows[owningWindow].root)
    embed(c, root);
  // Set last, so that the single draw that follows sees the final values and place in the tree.
  c->visible = initiallyVisible;
  redraw(c);
  return c;
}

OSStatus CreateCustomControl(WindowRef owningWindow, const Rect *contBounds,
                             const ControlDefSpec *def, Collection initData,
                             ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  // Unlike in the other calls, outControl is required. Only a definition given as a procedure
  // pointer is accepted.
  if (!IsLiveWindow(owningWindow) || !contBounds || !def || !outControl ||
      def->defType != kControlDefProcPtr || !def->u.defProc)
    return paramErr;
  ControlRef c = makeControl(owningWindow, *contBounds, {}, Kind::custom, 0);
  c->defProc = def->u.defProc;
  c->visible = true;
  if (initData) {
    // The result is ignored because GetCollectionItem writes nothing for a missing item, and the
    // field then keeps the value it had.
    auto read32 = [&](CollectionTag tag, SInt32 *out) {
      SInt32 size = 4;
      GetCollectionItem(initData, tag, 0, &size, out);
    };
    read32(kControlCollectionTagValue, &c->value);
    read32(kControlCollectionTagMinimum, &c->minimum);
    read32(kControlCollectionTagMaximum, &c->maximum);
    read32(kControlCollectionTagViewSize, &c->viewSize);
    // Starts as true, so a collection without this item gives a visible control.
    Boolean visible = true;
    SInt32 size = sizeof visible;
    if (GetCollectionItem(initData, kControlCollectionTagVisibility, 0, &size, &visible) == 0)
      c->visible = visible;
    size = sizeof c->refCon;
    GetCollectionItem(initData, kControlCollectionTagRefCon, 0, &size, &c->refCon);
    Str255 title;
    size = sizeof title;
    // A size of 0 would leave the length byte unset, so the title is read only when at least that
    // byte has come.
    if (GetCollectionItem(initData, kControlCollectionTagTitle, 0, &size, title) == 0 && size > 0)
      c->title = FromPascal(title);
  }
  clampValue(c);
  if (ControlRef root = gWindows[owningWindow].root)
    embed(c, root);
  // The definition is initialised after range, title and parent are in place and before the first
  // draw, so it can rely on them.
  send(c, initCntl, 0);
  *outControl = c;
  redraw(c);
  return 0;
}

void DisposeControl(ControlRef theControl) {
  if (!lookup(theControl))
    return;
  // Done first, because the bounds go away with the record. The window can then repaint what lay
  // beneath.
  if (theControl->visible)
    InvalWindowRect(theControl->window, &theControl->bounds);
  disposeControl(theControl);
}

void KillControls(WindowRef theWindow) {
  // Disposing removes entries from the registry, so the loop needs a list of its own. Children are
  // left out because they go with their parents; listed here, they would be deleted twice.
  std::vector<ControlRef> mine;
  for (ControlRef c : controlList())
    if (c->window == theWindow && !c->parent)
      mine.push_back(c);
  for (ControlRef c : mine)
    disposeControl(c);
}

Boolean IsValidControlHandle(ControlRef theControl) {
  return theControl &&
         std::find(controlList().begin(), controlList().end(), theControl) != controlList().end();
}

WindowRef GetControlOwner(ControlRef control) { return lookup(control) ? control->window : nullptr; }

EventTargetRef GetControlEventTarget(ControlRef inControl) {
  return lookup(inControl) ? VDRTargetRef(&inControl->target) : nullptr;
}

// --- Embedding -----------------------------------------------------------------------------------

OSErr CreateRootControl(WindowRef inWindow, ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  if (!IsLiveWindow(inWindow))
    return OSErr(paramErr);
  if (gWindows[inWindow].root)
    return OSErr(errRootAlreadyExists);
  // The root has to come first: controls made earlier would stay outside its tree.
  for (ControlRef c : controlList())
    if (c->window == inWindow)
      return OSErr(errControlsAlreadyExist);
  // The bounds span nearly the whole 16-bit coordinate range, so that the root encloses what the
  // window shows.
  ControlRef root = makeControl(inWindow, Rect{-32767, -32767, 32767, 32767}, {}, Kind::root, 0);
  // Visibility is inherited, so a hidden root would hide the controls below it.
  root->visible = true;
  gWindows[inWindow].root = root;
  if (outControl)
    *outControl = root;
  return 0;
}

OSErr GetRootControl(WindowRef inWindow, ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  if (!IsLiveWindow(inWindow))
    return OSErr(paramErr);
  auto it = gWindows.find(inWindow);
  if (it == gWindows.end() || !it->second.root)
    return OSErr(errNoRootControl);
  if (outControl)
    *outControl = it->second.root;
  return 0;
}

OSErr EmbedControl(ControlRef inControl, ControlRef inContainer) {
  if (!lookup(inControl) || !lookup(inContainer))
    return OSErr(errUnknownControl);
  if (inControl == inContainer)
    return OSErr(errCantEmbedIntoSelf);
  if (inControl->kind == Kind::root)
    return OSErr(errCantEmbedRoot);
  if (inControl->window != inContainer->window)
    return OSErr(paramErr);
  if (!isEmbedder(*inContainer))
    return OSErr(errControlIsNotEmbedder);
  // Without this walk a control could end up inside its own child, and the loops that follow
  // parent would not end.
  for (ControlRef p = inContainer; p; p = p->parent)
    if (p == inControl)
      return OSErr(errCantEmbedIntoSelf);
  embed(inControl, inContainer);
  return 0;
}

OSErr AutoEmbedControl(ControlRef inControl, WindowRef inWindow) {
  if (!lookup(inControl) || inControl->window != inWindow)
    return OSErr(paramErr);
  // The root is the answer when no other embedder encloses the control.
  ControlRef best = gWindows[inWindow].root;
  long bestArea = LONG_MAX;
  for (ControlRef c : controlList()) {
    if (c == inControl || c->window != inWindow || c->kind == Kind::root || !isEmbedder(*c))
      continue;
    const Rect &b = c->bounds, &r = inControl->bounds;
    if (r.left < b.left || r.top < b.top || r.right > b.right || r.bottom > b.bottom)
      continue;
    // Embedders that lie within the control itself are ruled out, as they would close a loop.
    bool inside = false;
    for (ControlRef p = c; p; p = p->parent)
      inside |= p == inControl;
    long area = long(b.right - b.left) * (b.bottom - b.top);
    // The smallest enclosing embedder wins: 100 by 100 (10000) beats 200 by 200 (40000). Of equal
    // areas the one created later is taken.
    if (!inside && area <= bestArea) {
      best = c;
      bestArea = area;
    }
  }
  if (!best)
    return OSErr(errNoRootControl);
  embed(inControl, best);
  return 0;
}

OSErr GetSuperControl(ControlRef inControl, ControlRef *outParent) {
  if (outParent)
    *outParent = nullptr;
  if (!lookup(inControl))
    return OSErr(errUnknownControl);
  if (outParent)
    *outParent = inControl->parent;
  return 0;
}

OSErr CountSubControls(ControlRef inControl, UInt16 *outNumChildren) {
  if (!lookup(inControl))
    return OSErr(errUnknownControl);
  // The count is delivered even when the answer is errControlIsNotEmbedder.
  if (outNumChildren)
    *outNumChildren = UInt16(inControl->children.size());
  return isEmbedder(*inControl) ? 0 : OSErr(errControlIsNotEmbedder);
}

OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef *outSubControl) {
  if (outSubControl)
    *outSubControl = nullptr;
  if (!lookup(inControl))
    return OSErr(errUnknownControl);
  // Indexes start at 1; 0 and numbers beyond the count are refused.
  if (inIndex < 1 || inIndex > inControl->children.size())
    return OSErr(paramErr);
  if (outSubControl)
    *outSubControl = inControl->children[inIndex - 1];
  return 0;
}

// --- Values, title and reference --------------------------------------------------------------------

SInt32 GetControl32BitValue(ControlRef theControl) {
  return lookup(theControl) ? theControl->value : 0;
}

void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
  if (!lookup(theControl))
    return;
  SInt32 old = theControl->value;
  // In a range of 0 to 10 a new value of 15 becomes 10. clampValue and setRange keep the bounds in
  // the order clamp requires.
  theControl->value = std::clamp(newValue, theControl->minimum, theControl->maximum);
  // An unchanged value draws nothing. The action procedure is not called from here.
  if (theControl->value != old)
    redraw(theControl);
}

SInt32 GetControl32BitMinimum(ControlRef theControl) {
  return lookup(theControl) ? theControl->minimum : 0;
}

namespace {

// Gives a control its range, keeps its value within it and redraws it.
void setRange(ControlRef c, SInt32 minimum, SInt32 maximum) {
  c->minimum = minimum;
  c->maximum = maximum;
  clampValue(c);
  redraw(c);
}

} // namespace

// A new bound pulls the other one along where they would cross.
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
  // With a range of 0 to 10 a new minimum of 20 gives 20 to 20, and the value becomes 20.
  if (lookup(theControl))
    setRange(theControl, newMinimum, std::max(theControl->maximum, newMinimum));
}

SInt32 GetControl32BitMaximum(ControlRef theControl) {
  return lookup(theControl) ? theControl->maximum : 0;
}

void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
  // With a range of 5 to 10 a new maximum of 3 gives 3 to 3.
  if (lookup(theControl))
    setRange(theControl, std::min(theControl->minimum, newMaximum), newMaximum);
}

namespace {
// Values outside 16 bits stop at the limit instead of wrapping: 40000 is read as 32767.
SInt16 to16(SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); }
} // namespace

SInt16 GetControlValue(ControlRef theControl) { return to16(GetControl32BitValue(theControl)); }
void SetControlValue(ControlRef theControl, SInt16 newValue) { SetControl32BitValue(theControl, newValue); }
SInt16 GetControlMinimum(ControlRef theControl) { return to16(GetControl32BitMinimum(theControl)); }
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum) {
  SetControl32BitMinimum(theControl, newMinimum);
}
SInt16 GetControlMaximum(ControlRef theControl) { return to16(GetControl32BitMaximum(theControl)); }
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum) {
  SetControl32BitMaximum(theControl, newMaximum);
}

SInt32 GetControlViewSize(ControlRef theControl) {
  return lookup(theControl) ? theControl->viewSize : 0;
}

void SetControlViewSize(ControlRef theControl, SInt32 newViewSize) {
  if (!lookup(theControl))
    return;
  // scrollBarPart does not use the view size: its thumb has a fixed length.
  theControl->viewSize = newViewSize;
  redraw(theControl);
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
  if (!lookup(theControl))
    return;
  theControl->title = FromPascal(title);
  redraw(theControl);
}

void GetControlTitle(ControlRef theControl, Str255 title) {
  // An unknown control gives an empty title, so the buffer is filled in either case.
  if (title)
    ToPascal(lookup(theControl) ? theControl->title : std::string(), title);
}

void SetControlReference(ControlRef theControl, SRefCon data) {
  if (lookup(theControl))
    theControl->refCon = data;
}

SRefCon GetControlReference(ControlRef theControl) {
  return lookup(theControl) ? theControl->refCon : nullptr;
}

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
  if (lookup(theControl))
    theControl->action = actionProc;
}

ControlActionUPP GetControlAction(ControlRef theControl) {
  return lookup(theControl) ? theControl->action : nullptr;
}

SInt16 GetControlVariant(ControlRef theControl) {
  return lookup(theControl) ? SInt16(theControl->procID % 16) : 0;
}

void SetControlDataHandle(ControlRef inControl, Handle inHandle) {
  if (lookup(inControl))
    inControl->dataHandle = inHandle;
}

Handle GetControlDataHandle(ControlRef inControl) {
  return lookup(inControl) ? inControl->dataHandle : nullptr;
}

OSStatus SetControlColorProc(ControlRef inControl, ControlColorUPP inProc) {
  if (!lookup(inControl))
    return errUnknownControl;
  inControl->colorProc = inProc;
  return 0;
}

OSErr SetUpControlBackground(ControlRef inControl, SInt16 inDepth, Boolean inIsColorDevice) {
  if (!lookup(inControl))
    return OSErr(errUnknownControl);
  // Without a colour procedure there is nothing to set up, and the call still succeeds.
  if (inControl->colorProc)
    (void)inControl->colorProc(inControl, kControlMsgSetUpBackground, inDepth, inIsColorDevice);
  return 0;
}

// --- Data and properties ------------------------------------------------------------------------------

OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                     const void *inData) {
  if (!lookup(inControl) || inSize < 0 || (inSize > 0 && !inData))
    return OSErr(paramErr);
  if (inControl->kind == Kind::custom) {
    // A custom control's data belongs to its definition: the record passes the caller's buffer on
    // and nothing is stored here. The const is cast away because reading uses the same record
    // type.
    ControlDataAccessRec rec{inTagName, ResType(inPart), inSize, static_cast<Ptr>(const_cast<void *>(inData))};
    return OSErr(send(inControl, kControlMsgSetData, reinterpret_cast<intptr_t>(&rec)));
  }
  const auto *bytes = static_cast<const UInt8 *>(inData);
  if (inTagName == kControlFontStyleTag) {
    // The bytes are copied straight over the font record, so the size has to match exactly.
    if (inSize != sizeof(ControlFontStyleRec))
      return OSErr(errDataSizeMismatch);
    std::memcpy(&inControl->font, inData, sizeof inControl->font);
  }
  std::string text(reinterpret_cast<const char *>(bytes), size_t(inSize));
  // For a password field both tags set the real text. Stored directly, 'text' would be shown
  // unmasked and no longer match the password data.
  if (isPassword(*inControl) && inTagName == kControlEditTextPasswordTag)
    setPassword(inControl, text);
  else if (isPassword(*inControl) && inTagName == kControlEditTextTextTag)
    setPassword(inControl, text);
  else
    inControl->data[{inPart, inTagName}].assign(bytes, bytes + inSize);
  redraw(inControl);
  return 0;
}

OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName,
                     Size inBufferSize, void *inBuffer, Size *outActualSize) {
  if (outActualSize)
    *outActualSize = 0;
  if (!lookup(inControl) || inBufferSize < 0)
    return OSErr(paramErr);
  if (inControl->kind == Kind::custom) {
    ControlDataAccessRec rec{inTagName, ResType(inPart), inBufferSize, static_cast<Ptr>(inBuffer)};
    // The definition may change rec.size, so it is read only after the call.
    OSErr err = OSErr(send(inControl, kControlMsgGetData, reinterpret_cast<intptr_t>(&rec)));
    if (outActualSize)
      *outActualSize = rec.size;
    return err;
  }
  // Holds answers that are put together in this call. bytes may point to it, so it has to live
  // until the copy at the end.
  std::vector<UInt8> empty;
  std::vector<UInt8> *bytes = dataOf(inControl, inPart, inTagName);
  if (!bytes && inTagName == kControlEditTextTextTag &&
      (inControl->kind == Kind::editText || inControl->kind == Kind::staticText))
    bytes = &empty; // text controls always have a text, at first an empty one
  if (!bytes && inTagName == kControlFontStyleTag) {
    empty.assign(reinterpret_cast<const UInt8 *>(&inControl->font),
                 reinterpret_cast<const UInt8 *>(&inControl->font) + sizeof inControl->font);
    bytes = &empty;
  }
  if (!bytes && inTagName == kControlTabContentRectTag && inControl->kind == Kind::tabs) {
    // The content area of tabs: the bounds below the tab strip.
    Rect content = inControl->bounds;
    // Large tabs with their top at 0 have their content area from 23 down.
    content.top = SInt16(content.top + tabStripHeight(*inControl));
    empty.assign(reinterpret_cast<const UInt8 *>(&content), reinterpret_cast<const UInt8 *>(&content) + sizeof content);
    bytes = &empty;
  }
  if (!bytes)
    return OSErr(errDataNotSupported);
  // The full size is reported even when the buffer is smaller. The copy is then cut and the call
  // still succeeds, so a caller has to compare the two sizes.
  if (outActualSize)
    *outActualSize = Size(bytes->size());
  if (inBuffer && !bytes->empty())
    std::memcpy(inBuffer, bytes->data(), std::min<size_t>(size_t(inBufferSize), bytes->size()));
  return 0;
}

OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName,
                         Size *outMaxSize) {
  // With a null buffer only the size is delivered.
  return GetControlData(inControl, inPart, inTagName, 0, nullptr, outMaxSize);
}

OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec *inStyle) {
  if (!lookup(inControl) || !inStyle)
    return OSErr(paramErr);
  inControl->font = *inStyle;
  // A custom definition keeps its style itself, as its 'font' data.
  if (inControl->kind == Kind::custom)
    return SetControlData(inControl, kControlEntireControl, kControlFontStyleTag, sizeof *inStyle, inStyle);
  redraw(inControl);
  return 0;
}

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            UInt32 propertySize, const void *propertyData) {
  if (!lookup(control))
    return errUnknownControl;
  return StoreProperty(control->properties, propertyCreator, propertyTag, propertySize,
                       propertyData);
}

OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            UInt32 bufferSize, UInt32 *actualSize, void *propertyBuffer) {
  if (!lookup(control))
    return errUnknownControl;
  return CopyProperty(control->properties, propertyCreator, propertyTag,
                      {controlPropertyNotFoundErr, errDataSizeMismatch, false}, bufferSize,
                      actualSize, propertyBuffer);
}

OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                UInt32 *size) {
  if (!lookup(control))
    return errUnknownControl;
  return PropertySize(control->properties, propertyCreator, propertyTag,
                      controlPropertyNotFoundErr, size);
}

OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag) {
  if (!lookup(control))
    return errUnknownControl;
  return RemoveProperty(control->properties, propertyCreator, propertyTag,
                        controlPropertyNotFoundErr);
}

// --- Appearance, visibility and activation -----------------------------------------------------------

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
  // The same state again draws nothing.
  if (!lookup(theControl) || theControl->hilite == hiliteState)
    return;
  theControl->hilite = hiliteState;
  redraw(theControl);
}

ControlPartCode GetControlHilite(ControlRef inControl) {
  return lookup(inControl) ? inControl->hilite : ControlPartCode(kControlNoPart);
}

Boolean IsControlHilited(ControlRef inControl) {
  // The inactive state shares this field but does not count as a highlight.
  return lookup(inControl) && inControl->hilite != kControlNoPart &&
         inControl->hilite != kControlInactivePart;
}

namespace {

OSErr setActive(ControlRef c, bool active) {
  if (!lookup(c))
    return OSErr(errUnknownControl);
  // Looks at the control's own flag: a control in an inactive embedder may be active itself and
  // only look inactive.
  if (c->active == active)
    return 0;
  c->active = active;
  // Controls inside this one get no message; they take on the new look when redraw reaches them
  // through draw.
  if (c->kind == Kind::custom && (featuresOf(c) & kControlWantsActivate))
    send(c, kControlMsgActivate, active ? 1 : 0);
  redraw(c);
  return 0;
}

} // namespace

OSErr ActivateControl(ControlRef inControl) { return setActive(inControl, true); }

OSErr DeactivateControl(ControlRef inControl) { return setActive(inControl, false); }

Boolean IsControlActive(ControlRef inControl) {
  return lookup(inControl) && effectivelyActive(*inControl);
}

OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw) {
  if (!lookup(inControl))
    return OSErr(errUnknownControl);
  // Boolean is a number type, so it is made a bool first; any nonzero argument then equals
  // visible.
  if (inControl->visible == bool(inIsVisible))
    return 0;
  inControl->visible = inIsVisible;
  if (inDoDraw) {
    // A shown control can draw itself, while a hidden one can only leave its area for the window
    // to repaint. Without inDoDraw just the flag changes.
    if (inIsVisible)
      redraw(inControl);
    else
      InvalWindowRect(inControl->window, &inControl->bounds);
  }
  return 0;
}

Boolean IsControlVisible(ControlRef inControl) {
  return lookup(inControl) && effectivelyVisible(*inControl);
}

void ShowControl(ControlRef theControl) { SetControlVisibility(theControl, true, true); }

void HideControl(ControlRef theControl) { SetControlVisibility(theControl, false, true); }

void Draw1Control(ControlRef theControl) {
  if (lookup(theControl))
    draw(theControl);
}

void DrawControls(WindowRef theWindow) { UpdateControls(theWindow, nullptr); }

void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion) {
  const Bands *update = inUpdateRegion ? RegionBands(inUpdateRegion) : nullptr;
  // Drawing runs colour and definition procedures, which may change the registry, so the controls
  // are collected beforehand.
  std::vector<ControlRef> tops;
  for (ControlRef c : controlList())
    if (c->window == inWindow && !c->parent)
      tops.push_back(c);
  for (ControlRef c : tops) {
    // Only top-level controls are tested against the region. A root passes in any case and then
    // draws its whole tree.
    if (update && c->kind != Kind::root && IntersectBands(*update, RectBands(c->bounds)).empty())
      continue;
    draw(c);
  }
}

// --- Geometry --------------------------------------------------------------------------------------

Rect *GetControlBounds(ControlRef control, Rect *bounds) {
  if (bounds)
    *bounds = lookup(control) ? control->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect *bounds) {
  if (!lookup(control) || !bounds)
    return;
  // Children stay where they are; MoveControl is the call that takes them along.
  control->bounds = *bounds;
  redraw(control);
}

namespace {

void offsetTree(ControlRef c, SInt16 dh, SInt16 dv) {
  // Bounds are in window coordinates at every level, so each child is shifted by the same amount
  // as its container.
  c->bounds = Rect{SInt16(c->bounds.top + dv), SInt16(c->bounds.left + dh),
                   SInt16(c->bounds.bottom + dv), SInt16(c->bounds.right + dh)};
  for (ControlRef child : c->children)
    offsetTree(child, dh, dv);
}

} // namespace

// Moving an embedder moves what it holds.
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
  if (!lookup(theControl))
    return;
  // A move from left 10 to h 50 is a shift of 40 for the whole tree.
  offsetTree(theControl, SInt16(h - theControl->bounds.left), SInt16(v - theControl->bounds.top));
  redraw(theControl);
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
  if (!lookup(theControl))
    return;
  // The top left corner stays, and children are neither moved nor resized.
  theControl->bounds.right = SInt16(theControl->bounds.left + w);
  theControl->bounds.bottom = SInt16(theControl->bounds.top + h);
  redraw(theControl);
}

OSStatus GetControlRegion(ControlRef inControl, ControlPartCode inPart, RgnHandle outRegion) {
  (void)inPart;
  if (!lookup(inControl))
    return errUnknownControl;
  RectRgn(outRegion, &inControl->bounds);
  return 0;
}

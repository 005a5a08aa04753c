// ControlInput.cpp - the stand-in's Control Manager, continued: hit testing, tracking, keys, focus and the test interface.
//
// Hit testing follows the kind's geometry (scroll bars have 16-pixel arrows
// at both ends and a 16-pixel thumb placed by the value; tabs share the top
// strip evenly); there is no mouse, so tracking ends at once as
// StandinScriptControlTracking says. Edit text takes typed characters, with
// Delete (8) removing the last one. The control records themselves live in
// Controls.cpp.
//
// Divisions: hit testing and tracking; keys and focus; the test interface.
#include "carbon/Controls.h"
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
// --- Hit testing and tracking -----------------------------------------------------------------------

namespace {

// Turns points and keys into control parts, value changes and focus changes. A click goes through
// HandleControlClick, which gets the part from TestControl, takes the next scripted tracking
// result and then changes the value, runs the action or moves the focus; a custom control gets a
// message through send instead. Focus is kept per window in gWindows: askFocus asks a control to
// take it or give it up, and setFocus records the answer. Callbacks may dispose of controls, so
// code that runs them works on copies or checks the handle again.
ControlPartCode scrollBarPart(const OpaqueControlRef &c, Point pt) {
  // A square control counts as vertical. From here on the work is along one axis.
  bool vertical = c.bounds.bottom - c.bounds.top >= c.bounds.right - c.bounds.left;
  int32_t start = vertical ? c.bounds.top : c.bounds.left;
  int32_t end = vertical ? c.bounds.bottom : c.bounds.right;
  int32_t at = vertical ? pt.v : pt.h;
  if (at < start + kArrowSize)
    return kControlUpButtonPart;
  if (at >= end - kArrowSize)
    return kControlDownButtonPart;
  // With an empty range the arrows still answer, but the space between them has no part. This also
  // keeps the division below from dividing by zero.
  if (c.maximum <= c.minimum)
    return kControlNoPart;
  // Two arrows and the thumb take three arrow lengths; the rest is how far the thumb can travel. A
  // vertical bar from 0 to 148 leaves 148 - 48 = 100, so value 50 of 0 to 100 puts the thumb at 0
  // + 16 + 50 = 66, up to but without 82.
  int32_t track = end - start - 3 * kArrowSize;
  // The product is taken in 64 bits, as a large value times the track can exceed 32. In a bar too
  // short for a track the thumb stays next to the first arrow.
  int32_t thumb = start + kArrowSize +
                  int32_t(int64_t(c.value - c.minimum) * std::max(track, 0) / (c.maximum - c.minimum));
  if (at < thumb)
    return kControlPageUpPart;
  if (at < thumb + kArrowSize)
    return kControlIndicatorPart;
  return kControlPageDownPart;
}

ControlPartCode builtInPart(const OpaqueControlRef &c, Point pt) {
  if (!contains(c.bounds, pt))
    return kControlNoPart;
  switch (c.kind) {
  case Kind::pushButton:
  case Kind::bevelButton:
    return kControlButtonPart;
  case Kind::checkBox:
    return kControlCheckBoxPart;
  case Kind::radioButton:
    return kControlRadioButtonPart;
  case Kind::scrollBar:
    return scrollBarPart(c, pt);
  case Kind::editText:
    return kControlEditTextPart;
  case Kind::listBox:
    return kControlListBoxPart;
  case Kind::popupButton:
    return kControlMenuPart;
  case Kind::disclosure:
    return kControlTrianglePart;
  case Kind::icon:
    return kControlIconPart;
  case Kind::picture:
    return kControlPicturePart;
  case Kind::tabs: {
    // The tabs share a strip along the top: the part is the tab's number.
    SInt16 strip = tabStripHeight(c);
    // The area below the strip is left to the embedded controls and has no part of its own.
    if (c.tabLabels.empty() || pt.v >= c.bounds.top + strip)
      return kControlNoPart;
    int32_t width = std::max(1, c.bounds.right - c.bounds.left);
    // With three tabs across 300 pixels, a point 150 from the left gives 1 + 150 * 3 / 300 = 2.
    // The bounds test above keeps the offset below the width, so the result does not exceed the
    // number of tabs.
    return ControlPartCode(1 + (pt.h - c.bounds.left) * int32_t(c.tabLabels.size()) / width);
  }
  default:
    return kControlNoPart;
  }
}

// Uses up one result per call, oldest first. An empty queue gives a default TrackingScript.
TrackingScript takeTracking() {
  if (gTracking.empty())
    return TrackingScript{};
  TrackingScript script = gTracking.front();
  gTracking.erase(gTracking.begin());
  return script;
}

// An action of -1 stands for the control's own action procedure; if that is null too, nothing
// runs. The handle is checked before each call because the action may have disposed of the
// control.
void callAction(ControlRef c, ControlActionUPP action, ControlPartCode part, int times) {
  if (action == reinterpret_cast<ControlActionUPP>(-1))
    action = c->action;
  for (int k = 0; action && k < times && IsValidControlHandle(c); ++k)
    action(c, part);
}

} // namespace

ControlPartCode TestControl(ControlRef theControl, Point testPoint) {
  if (!lookup(theControl) || !effectivelyVisible(*theControl) || !effectivelyActive(*theControl))
    return kControlNoPart;
  if (theControl->kind == Kind::custom) {
    // The definition gets the point in one number, vertical in the high half: v 10 and h 20 pack
    // to 0x000A0014. Going through UInt16 keeps a negative h from spreading its sign bits into v.
    intptr_t packed = intptr_t((UInt32(UInt16(testPoint.v)) << 16) | UInt16(testPoint.h));
    return ControlPartCode(send(theControl, testCntl, packed));
  }
  return builtInPart(*theControl, testPoint);
}

namespace {

// The deepest control under a point, latest first (it lies on top); with
// needPart only controls that answer a part count.
ControlRef deepest(const std::vector<ControlRef> &candidates, Point pt, bool needPart,
                   ControlPartCode *part) {
  // Goes backwards because draw paints children in list order, which puts the last one on top.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    ControlRef c = *it;
    if (!effectivelyVisible(*c))
      continue;
    // Children are searched before the container's own bounds are tested, so a child that reaches
    // outside its container is still found.
    if (ControlRef inner = deepest(c->children, pt, needPart, part))
      return inner;
    // The root itself cannot be hit, only what it holds.
    if (c->kind == Kind::root || !contains(c->bounds, pt))
      continue;
    ControlPartCode p = TestControl(c, pt);
    // TestControl gives no part for an inactive control, so FindControl passes it by and may find
    // one beneath it, while FindControlUnderMouse reports it with part 0.
    if (p || !needPart) {
      *part = p;
      return c;
    }
  }
  return nullptr;
}

// Takes only controls without a parent; deepest reaches the others through their children.
std::vector<ControlRef> topLevel(WindowRef window) {
  std::vector<ControlRef> tops;
  for (ControlRef c : controlList())
    if (c->window == window && !c->parent)
      tops.push_back(c);
  return tops;
}

} // namespace

ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef *theControl) {
  ControlPartCode part = kControlNoPart;
  ControlRef found = deepest(topLevel(theWindow), testPoint, true, &part);
  if (theControl)
    *theControl = found;
  return found ? part : ControlPartCode(kControlNoPart);
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode *outPart) {
  ControlPartCode part = kControlNoPart;
  ControlRef found = deepest(topLevel(inWindow), inWhere, false, &part);
  if (outPart)
    *outPart = found ? part : ControlPartCode(kControlNoPart);
  return found;
}

ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere,
                                   EventModifiers inModifiers, ControlActionUPP inAction) {
  // An answer other than no part also means that the handle was found in the registry, so its
  // fields may be read below.
  ControlPartCode part = TestControl(inControl, inWhere);
  if (!part)
    return kControlNoPart;
  if (inControl->kind == Kind::custom) {
    // A custom control without tracking of its own just reports the hit: no action runs and no
    // script is used up.
    if (!(featuresOf(inControl) & kControlHandlesTracking))
      return part;
    ControlTrackingRec rec{inWhere, inModifiers, inAction};
    return ControlPartCode(send(inControl, kControlMsgHandleTracking, reinterpret_cast<intptr_t>(&rec)));
  }
  // Taken only here, so that misses and custom controls leave the queue as it is.
  TrackingScript script = takeTracking();
  if (inControl->kind == Kind::scrollBar) {
    if (part == kControlIndicatorPart) {
      // INT32_MIN marks a script that leaves the thumb where it is. Other values are clamped to
      // the range.
      if (script.thumbValue != INT32_MIN)
        SetControl32BitValue(inControl, script.thumbValue);
      // Variant 2 gives live feedback, as in featuresOf; other scroll bars move the thumb without
      // calling the action.
      if (inControl->procID % 16 == 2)
        callAction(inControl, inAction, part, script.actionCalls);
    } else {
      HiliteControl(inControl, part);
      callAction(inControl, inAction, part, script.actionCalls);
      // The highlight is taken off only if the action has left the control alive.
      if (IsValidControlHandle(inControl))
        HiliteControl(inControl, kControlNoPart);
    }
    // A drag of the thumb counts wherever it was released; the other parts need a release inside.
    return script.releaseInside || part == kControlIndicatorPart ? part
                                                                : ControlPartCode(kControlNoPart);
  }
  // For these kinds a release outside cancels the click before anything has changed.
  if (!script.releaseInside)
    return kControlNoPart;
  switch (inControl->kind) {
  case Kind::editText:
  case Kind::listBox:
    SetKeyboardFocus(inControl->window, inControl, part);
    break;
  case Kind::tabs:
    SetControl32BitValue(inControl, part);
    break;
  case Kind::popupButton: {
    std::vector<UInt8> *bytes = dataOf(inControl, kControlEntireControl, kControlPopupButtonMenuHandleTag);
    MenuRef menu = nullptr;
    // The menu reference is stored as raw bytes. If their size does not fit, there is no menu and
    // the value stays.
    if (bytes && bytes->size() == sizeof menu)
      std::memcpy(&menu, bytes->data(), sizeof menu);
    SInt32 chosen = menu ? PopUpMenuSelect(menu, inControl->bounds.top, inControl->bounds.left,
                                           SInt16(inControl->value))
                         : 0;
    // The low half of the result is the item number. 0 means that nothing was chosen.
    if (chosen & 0xFFFF)
      SetControl32BitValue(inControl, chosen & 0xFFFF);
    break;
  }
  case Kind::checkBox:
    if (inControl->procID % 16 == 3) // auto-toggling
      SetControl32BitValue(inControl, inControl->value ? 0 : 1);
    break;
  case Kind::radioButton:
    // A click sets the radio button and, unlike a check box, does not clear it when it is already
    // set.
    if (inControl->procID % 16 == 4)
      SetControl32BitValue(inControl, 1);
    break;
  case Kind::disclosure:
    if (inControl->procID % 16 == 2)
      SetControl32BitValue(inControl, inControl->value ? 0 : 1);
    break;
  default:
    break;
  }
  return part;
}

ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc) {
  return HandleControlClick(theControl, startPoint, 0, actionProc);
}

// --- Keys and focus -----------------------------------------------------------------------------------

ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode,
                                 EventModifiers inModifiers) {
  if (!lookup(inControl) || !effectivelyVisible(*inControl) || !effectivelyActive(*inControl))
    return kControlNoPart;
  if (inControl->kind == Kind::custom) {
    ControlKeyDownRec rec{inModifiers, inKeyCode, inCharCode};
    return ControlPartCode(send(inControl, kControlMsgKeyDown, reinterpret_cast<intptr_t>(&rec)));
  }
  if (inControl->kind != Kind::editText)
    return kControlNoPart;
  std::vector<UInt8> *filterBytes = dataOf(inControl, kControlEntireControl, kControlKeyFilterTag);
  ControlKeyFilterUPP filter = nullptr;
  if (filterBytes && filterBytes->size() == sizeof filter)
    std::memcpy(&filter, filterBytes->data(), sizeof filter);
  // The filter gets the addresses of the key values, so its changes are what gets typed below. It
  // can also block the key before the text is touched.
  if (filter && filter(inControl, &inKeyCode, &inCharCode, &inModifiers) == kControlKeyFilterBlockKey)
    return kControlNoPart;
  // The visible text of a password field is only bullets, so editing has to start from the
  // password data or the bullets would become part of it.
  std::vector<UInt8> *realBytes =
      dataOf(inControl, kControlEntireControl, isPassword(*inControl) ? kControlEditTextPasswordTag
                                                                      : kControlEditTextTextTag);
  std::string text = realBytes ? std::string(realBytes->begin(), realBytes->end()) : std::string();
  // Delete in an empty field changes nothing but still counts as handled.
  if (inCharCode == 8) {
    if (!text.empty())
      text.pop_back();
  } else if (UInt8(inCharCode) >= 0x20 && inCharCode != 0x7F) {
    // The test above looks at the low byte as unsigned, so characters from 0x80 up are typed while
    // control characters are refused.
    text += char(inCharCode);
  } else {
    return kControlNoPart;
  }
  if (isPassword(*inControl))
    setPassword(inControl, text);
  else
    setText(inControl, text);
  redraw(inControl);
  return kControlEditTextPart;
}

void IdleControls(WindowRef inWindow) {
  // Collected first, because an idle message may create or dispose of controls and so change the
  // registry during a walk over it.
  std::vector<ControlRef> mine;
  for (ControlRef c : controlList())
    if (c->window == inWindow && c->kind == Kind::custom && (featuresOf(c) & kControlWantsIdle))
      mine.push_back(c);
  for (ControlRef c : mine)
    if (IsValidControlHandle(c))
      send(c, kControlMsgIdle, 0);
}

OSErr GetControlFeatures(ControlRef inControl, UInt32 *outFeatures) {
  if (!lookup(inControl))
    return OSErr(errUnknownControl);
  if (outFeatures)
    *outFeatures = featuresOf(inControl);
  return 0;
}

namespace {

ControlPartCode builtInFocusPart(const OpaqueControlRef &c) {
  switch (c.kind) {
  case Kind::editText:
    return kControlEditTextPart;
  case Kind::listBox:
    return kControlListBoxPart;
  default:
    return kControlButtonPart;
  }
}

// Asks a control to take (part -1, -2 or a part) or give up (0) the focus;
// answers the part it now has focused, 0 for none.
ControlPartCode askFocus(ControlRef c, ControlFocusPart part) {
  // A definition also hears when it loses the focus. The built-in kinds below have nothing to do
  // then.
  if (c->kind == Kind::custom)
    return ControlPartCode(send(c, kControlMsgFocus, part));
  if (part == kControlFocusNoPart)
    return kControlFocusNoPart;
  if (!(featuresOf(c) & kControlSupportsFocus))
    return kControlFocusNoPart;
  WindowControls &w = gWindows[c->window];
  // A one-part control that has the focus passes it on when asked to move.
  if (w.focus == c && (part == kControlFocusNextPart || part == kControlFocusPrevPart))
    return kControlFocusNoPart;
  return builtInFocusPart(*c);
}

bool canFocus(ControlRef c) {
  return c->kind != Kind::root && effectivelyVisible(*c) && effectivelyActive(*c) &&
         (featuresOf(c) & kControlSupportsFocus);
}

void dropFocus(WindowRef window) {
  WindowControls &w = gWindows[window];
  if (ControlRef old = w.focus) {
    // The window forgets the old control before its definition is told, so a call back into the
    // focus functions does not find the control that is losing the focus.
    w.focus = nullptr;
    askFocus(old, kControlFocusNoPart);
    old->focusPart = kControlFocusNoPart;
    redraw(old);
  }
}

OSErr moveFocus(WindowRef window, ControlFocusPart direction) {
  if (!IsLiveWindow(window))
    return OSErr(paramErr);
  // The focus moves in creation order, over controls that are shown, active and able to take it.
  std::vector<ControlRef> order;
  for (ControlRef c : controlList())
    if (c->window == window && canFocus(c))
      order.push_back(c);
  if (direction == kControlFocusPrevPart)
    std::reverse(order.begin(), order.end());
  WindowControls &w = gWindows[window];
  ControlRef current = w.focus;
  if (current) {
    // The focused control may move the focus among its own parts first.
    if (ControlPartCode part = askFocus(current, direction)) {
      setFocus(current, part);
      return 0;
    }
  }
  // Starts after the current control and wraps round: with A, B, C and B focused, first is 2, so C
  // is tried and then A. Without a current control in the list it starts at 0.
  auto start = std::find(order.begin(), order.end(), current);
  size_t first = start == order.end() ? 0 : size_t(start - order.begin()) + 1;
  for (size_t k = 0; k < order.size(); ++k) {
    ControlRef c = order[(first + k) % order.size()];
    if (c == current)
      continue;
    // The new control is asked before the old one gives up the focus, so after a refusal the walk
    // can go on with nothing lost.
    if (ControlPartCode part = askFocus(c, direction)) {
      if (current) {
        askFocus(current, kControlFocusNoPart);
        current->focusPart = kControlFocusNoPart;
      }
      setFocus(c, part);
      return 0;
    }
  }
  // With no other taker the window's record stays as it was, which is an error only if nothing had
  // the focus.
  return current ? 0 : OSErr(errCouldntSetFocus);
}

} // namespace

OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart) {
  if (!IsLiveWindow(inWindow))
    return OSErr(paramErr);
  if (!inControl || inPart == kControlFocusNoPart) {
    dropFocus(inWindow);
    return 0;
  }
  if (!lookup(inControl) || inControl->window != inWindow)
    return OSErr(paramErr);
  if (!effectivelyVisible(*inControl) || !effectivelyActive(*inControl))
    return OSErr(errControlHiddenOrDisabled);
  WindowControls &w = gWindows[inWindow];
  // Unlike moveFocus, this takes the focus from the old holder before the new control is asked. If
  // the new one then refuses, the window has no focus.
  if (w.focus && w.focus != inControl)
    dropFocus(inWindow);
  ControlPartCode part = askFocus(inControl, inPart);
  if (!part)
    return OSErr(errCouldntSetFocus);
  setFocus(inControl, part);
  redraw(inControl);
  return 0;
}

OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  if (!IsLiveWindow(inWindow))
    return OSErr(paramErr);
  // Uses find, since [] would add an entry for a window that is merely asked about.
  auto it = gWindows.find(inWindow);
  if (outControl && it != gWindows.end())
    *outControl = it->second.focus;
  return 0;
}

OSErr ClearKeyboardFocus(WindowRef inWindow) {
  if (!IsLiveWindow(inWindow))
    return OSErr(paramErr);
  dropFocus(inWindow);
  return 0;
}

OSErr AdvanceKeyboardFocus(WindowRef inWindow) { return moveFocus(inWindow, kControlFocusNextPart); }

OSErr ReverseKeyboardFocus(WindowRef inWindow) { return moveFocus(inWindow, kControlFocusPrevPart); }

// --- Test interface ---------------------------------------------------------------------------------------

StandinControlInfo StandinControlInfoOf(ControlRef control) {
  // A control that is gone gives a default record, without the warning lookup would write.
  if (!IsValidControlHandle(control))
    return StandinControlInfo{};
  const OpaqueControlRef &c = *control;
  std::string text = textOf(control);
  if (c.kind == Kind::tabs) {
    // Labels One and Two are reported as One|Two.
    for (size_t k = 0; k < c.tabLabels.size(); ++k)
      text += (k ? "|" : "") + c.tabLabels[k];
  }
  auto it = gWindows.find(c.window);
  bool focused = it != gWindows.end() && it->second.focus == control;
  return StandinControlInfo{control,  c.procID,  c.title,   text,      c.value,
                            c.minimum, c.maximum, c.viewSize, c.bounds, c.visible,
                            c.active,  c.hilite,  c.parent,  focused};
}

std::vector<StandinControlInfo> StandinControls(WindowRef window) {
  std::vector<StandinControlInfo> out;
  for (ControlRef c : controlList())
    if (c->window == window)
      out.push_back(StandinControlInfoOf(c));
  return out;
}

// Call it before the click it is for; the entry waits until HandleControlClick takes it.
void StandinScriptControlTracking(int actionCalls, bool releaseInside, SInt32 thumbValue) {
  gTracking.push_back(TrackingScript{actionCalls, releaseInside, thumbValue});
}

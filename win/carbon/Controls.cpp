// Controls.cpp - the Control Manager over Win32: native child controls and custom controls driven by definition procedures.
//
// A control is native (a Win32 child window of a common class: "Button",
// "Scrollbar", "Static", "SysTabControl32", "msctls_progress32") or custom
// (drawn and driven by a definition procedure, or by none). Native control
// windows stay hidden: a control is part of its window's picture. To draw
// it, give it a key or a click, or find the topmost control under a point,
// the layer shows the native window for the moment (without activating or
// redrawing the parent), lets it paint or act, and hides it again without
// redrawing, so its pixels stay in the parent while it takes no input.
//
// Scroll bars: the Win32 scroll bar keeps page + 1 as its page (for a page
// other than 0) and maximum + page as its maximum, so that its largest
// position is the Carbon maximum.
//
// The record, its kinds and flags are in CarbonPrivate.h; hit testing,
// tracking, keys, the keyboard focus and the native window procedure are in
// ControlInput.cpp.
//
// Divisions: records; the definition registry; native windows; creation and
// disposal; visibility and drawing; values; titles, data and styles;
// properties; embedding.
#include "carbon/Controls.h"

#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

// --- Records ------------------------------------------------------------------------------------

ControlRef VDRControlRefOf(VDRControl *c) { return reinterpret_cast<ControlRef>(c); }

// The one check of a ControlRef: a control in its live window's list.
VDRControl *VDRLookupControl(ControlRef control) {
  auto *c = reinterpret_cast<VDRControl *>(control);
  if (!c || !VDRLookupWindow(VDRWinRef(c->window)))
    return nullptr;
  for (VDRControl *k = c->window->controls; k; k = k->next)
    if (k == c)
      return c;
  return nullptr;
}

bool VDRIsNativeControl(const VDRControl *c) { return (c->flags & kVDRControlNative) != 0; }
bool VDRIsButtonKind(const VDRControl *c) { return c->kind <= kVDRKindCheckBox; }

// --- The definition registry ----------------------------------------------------------------

namespace {

constexpr int kNativeControlId = 0x63; // the child id of every native control window

struct RegisteredDefinition {
  RegisteredDefinition *next;   // older registrations
  ControlDefProcPtr definition;
  SInt16 id;                    // procID / 16
};

RegisteredDefinition *gDefinitions = nullptr;

} // namespace

// VDRRegisterControlDefinition: records are never removed.
void VDRRegisterControlDefinition(SInt16 id, ControlDefProcPtr definition) {
  auto *r = reinterpret_cast<RegisteredDefinition *>(AllocPtrClear(nullptr, int32_t(sizeof(RegisteredDefinition))));
  if (!r)
    return;
  *r = RegisteredDefinition{gDefinitions, definition, id};
  gDefinitions = r;
}

ControlDefProcPtr VDRFindControlDefinition(SInt16 id) {
  for (RegisteredDefinition *r = gDefinitions; r; r = r->next)
    if (r->id == id)
      return r->definition;
  return nullptr;
}

// VDRControlKindFromProcID: the kind of a procID, its variant, and a custom
// control's definition (null: none).
UInt8 VDRControlKindFromProcID(SInt16 procID, SInt16 *outVariant, ControlDefProcPtr *outDefinition) {
  *outVariant = SInt16(procID & 15);
  *outDefinition = nullptr;
  int group = procID >= 0 && procID < 416 ? procID / 16 : -1;
  switch (group) {
  case 0:
  case 23:
    return *outVariant == 1 ? kVDRKindCheckBox : *outVariant == 2 ? kVDRKindRadioButton : kVDRKindPushButton;
  case 1:
  case 24:
    return kVDRKindScrollBar;
  case 5:
    return kVDRKindProgressBar;
  case 8:
    return kVDRKindTabs;
  case 10:
    return kVDRKindGroupBox;
  case 16:
    *outDefinition = VDRUserPaneDef;
    return kVDRKindCustom;
  case 18:
    return kVDRKindStaticText;
  case 2:
    *outDefinition = VDRBevelButtonDef;
    return kVDRKindCustom;
  case 4:
    *outDefinition = VDRDisclosureDef;
    return kVDRKindCustom;
  case 20:
    *outDefinition = VDRIconControlDef;
    return kVDRKindCustom;
  case 25:
    *outDefinition = VDRPopupButtonDef;
    return kVDRKindCustom;
  default:
    *outDefinition = VDRFindControlDefinition(SInt16(procID / 16));
    return kVDRKindCustom;
  }
}

// VDRGetControlClassInfo: the native class and style of a kind; whether it
// takes a title and a font. False for a custom kind.
bool VDRGetControlClassInfo(UInt8 kind, SInt32 maximum, const Rect *bounds, const char **outClass,
                            DWORD *outStyle, bool *outTitled) {
  static const struct {
    UInt8 kind;
    const char *className;
    DWORD style;
    bool titled;
  } kClasses[] = {
      {kVDRKindPushButton, "Button", 0x2300, true},    {kVDRKindRadioButton, "Button", 0x12004, true},
      {kVDRKindCheckBox, "Button", 0x12002, true},     {kVDRKindScrollBar, "Scrollbar", 0, false},
      {kVDRKindStaticText, "Static", 0, true},         {kVDRKindGroupBox, "Button", 7, true},
      {kVDRKindTabs, "SysTabControl32", 0x8000, true}, {kVDRKindProgressBar, "msctls_progress32", 1, false},
  };
  for (const auto &k : kClasses) {
    if (k.kind != kind)
      continue;
    *outClass = k.className;
    *outStyle = k.style;
    if (kind == kVDRKindCheckBox && maximum >= 2)
      *outStyle = 0x12005; // three-state
    if (kind == kVDRKindScrollBar)
      *outStyle = bounds->bottom - bounds->top >= bounds->right - bounds->left ? SBS_VERT : SBS_HORZ;
    *outTitled = k.titled;
    return true;
  }
  return false;
}

// --- Native windows ---------------------------------------------------------------------------

namespace {

bool nativeVisible(const VDRControl *c) { return c->hwnd && IsWindowVisible(c->hwnd); }

// The control record of each native control window, as its "VDRCNTRL"
// property holds it. Looked up here rather than through the property: under
// Wine every property look-up is a round trip to the server, and the layer
// looks the record up for each message a control window gets.
std::unordered_map<HWND, VDRControl *> &controlWindows() {
  static std::unordered_map<HWND, VDRControl *> windows;
  return windows;
}

HWND createNativeWindow(VDRControl *c, const char *title, SInt32 maximum) {
  const char *className = nullptr;
  DWORD style = 0;
  bool titled = false;
  if (!VDRGetControlClassInfo(c->kind, maximum, &c->bounds, &className, &style, &titled))
    return nullptr;
  HWND hwnd = CreateWindowExA(0, className, titled ? title : "",
                              style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                              c->bounds.right - c->bounds.left, c->bounds.bottom - c->bounds.top,
                              VDRHwndOf(c->window), HMENU(intptr_t(kNativeControlId)),
                              VDRGetInstance(), nullptr);
  if (!hwnd)
    return nullptr;
  SetPropA(hwnd, kVDRPropControl, HANDLE(c));
  controlWindows()[hwnd] = c;
  c->oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(VDRControlSubclassProc)));
  return hwnd;
}

// Destroys a scroll bar's native window and makes it anew in its place.
// The old window is destroyed while still known, so that its procedure
// gives it back its class procedure before it goes (WM_DESTROY).
void remakeNativeWindow(VDRControl *c) {
  if (c->hwnd)
    DestroyWindow(c->hwnd);
  VDRForgetBarPicture(c);
  c->windowRegion = false;
  c->hwnd = createNativeWindow(c, "", 0);
  c->lastOrigin = Point{-32768, -32768};
  VDRPlaceControlWindow(c, true);
}

} // namespace

VDRControl *VDRGetControlFromHWND(HWND hwnd) {
  const auto &windows = controlWindows();
  auto found = windows.find(hwnd);
  return found == windows.end() ? nullptr : found->second;
}

void VDRForgetControlWindow(HWND hwnd) {
  RemovePropA(hwnd, kVDRPropControl);
  controlWindows().erase(hwnd);
}

// VDRPlaceControlWindow: the bounds' top-left less the port's origin, in
// the parent's client coordinates; unless forced, only when it moved.
void VDRPlaceControlWindow(VDRControl *c, bool force) {
  if (!c->hwnd)
    return;
  Point at = {SInt16(c->bounds.top - c->window->port.originV),
              SInt16(c->bounds.left - c->window->port.originH)};
  if (!force && at.v == c->lastOrigin.v && at.h == c->lastOrigin.h)
    return;
  c->lastOrigin = at;
  SetWindowPos(c->hwnd, nullptr, at.h, at.v, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
}

// VDRShowControlWindow: shows the native window for the moment (clipped to
// what of the control can be seen) or hides it again without redrawing;
// answers whether it was visible.
bool VDRShowControlWindow(VDRControl *c, bool show, bool update) {
  bool was = nativeVisible(c);
  if (!c->hwnd || was == show)
    return was;
  constexpr UINT kFlags = SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  HRGN windowRegion = nullptr;
  bool regionMade = false;
  if (show) {
    VDRWindow *w = c->window;
    if (w->port.state.penVisibility < 0 || !IsWindowVisible(VDRHwndOf(w)))
      return was;
    VDRPlaceControlWindow(c, false);
    Rect portBounds;
    GetPortBounds(VDRPortRef(&w->port), &portBounds);
    Rect visible;
    if (!SectRect(&c->bounds, &portBounds, &visible))
      return was;
    HRGN region = CreateRectRgn(visible.left, visible.top, visible.right, visible.bottom);
    if (HRGN clip = VDRHRGN(w->port.clip))
      CombineRgn(region, region, clip, RGN_AND);
    if (HRGN updating = VDRHRGN(w->updateClip))
      CombineRgn(region, region, updating, RGN_AND);
    RECT box;
    int shape = GetRgnBox(region, &box);
    bool empty = shape == NULLREGION;
    // A one-rectangle region whose box is the control's bounds is all of it.
    bool wholeVisible = shape == SIMPLEREGION && box.left == c->bounds.left && box.top == c->bounds.top &&
                        box.right == c->bounds.right && box.bottom == c->bounds.bottom;
    if (empty) {
      DeleteObject(region);
      return was;
    }
    if (!wholeVisible) {
      OffsetRgn(region, -c->bounds.left, -c->bounds.top);
      windowRegion = region;
      regionMade = true;
    } else {
      DeleteObject(region);
    }
    SetWindowPos(c->hwnd, nullptr, 0, 0, 0, 0, kFlags | SWP_SHOWWINDOW);
  } else {
    if (update)
      UpdateWindow(c->hwnd);
    SetWindowPos(c->hwnd, nullptr, 0, 0, 0, 0, kFlags | SWP_HIDEWINDOW);
  }
  // The window owns the region now. Only this procedure gives the layer's
  // control windows a region, so the flag says whether one is set: a window
  // shown whole and hidden again has none to take away (under Wine each
  // SetWindowRgn is a round trip to the server and a move of the window).
  if (regionMade || c->windowRegion) {
    SetWindowRgn(c->hwnd, windowRegion, FALSE);
    c->windowRegion = regionMade;
  }
  return was;
}

VDRNativeShowGuard::VDRNativeShowGuard(VDRControl *c, bool onlyWhenVisible)
    : c_(c), was_(nativeVisible(c)) {
  if (c->hwnd && (!onlyWhenVisible || (c->flags & kVDRControlVisible)))
    was_ = VDRShowControlWindow(c, true, false);
}

VDRNativeShowGuard::~VDRNativeShowGuard() {
  if (c_->hwnd)
    VDRShowControlWindow(c_, was_, true);
}

namespace {

// An off-screen 32-bit bitmap that scroll bars paint into, grown to the
// largest bar painted. Under Wine a themed scroll bar painting on the screen
// asks the display driver for the screen's depth for each part it blits,
// each time a few round trips to the server; painting into a bitmap of its
// own it asks nothing, and one blit takes the pixels to the screen.
struct PaintBuffer {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
} gPaintBuffer; // lives as long as the program

// A top-down 32-bit bitmap of its own pixels, not tied to the display.
HBITMAP newPicture(LONG width, LONG height) {
  BITMAPINFO info = VDRTopDownInfo32(width, height);
  void *bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

HDC paintBuffer(int width, int height) {
  PaintBuffer &b = gPaintBuffer;
  if (b.dc && width <= b.width && height <= b.height)
    return b.dc;
  if (!b.dc && !(b.dc = CreateCompatibleDC(nullptr)))
    return nullptr;
  int w = std::max(width, b.width), h = std::max(height, b.height);
  HBITMAP bitmap = newPicture(w, h);
  if (!bitmap)
    return nullptr;
  SelectObject(b.dc, bitmap);
  if (b.bitmap)
    DeleteObject(b.bitmap);
  b.bitmap = bitmap;
  b.width = w;
  b.height = h;
  return b.dc;
}

// A memory DC for a scroll bar's kept picture, made once.
HDC pictureDC() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

UInt32 gAppearance = 0; // changes of the system's colours, theme or settings

// The look of a scroll bar as its window is now; false when it cannot be had.
bool barLookOf(VDRControl *c, VDRBarLook *look) {
  *look = VDRBarLook{};
  RECT r;
  SCROLLBARINFO info = {};
  info.cbSize = sizeof info;
  if (!GetClientRect(c->hwnd, &r) || !GetScrollBarInfo(c->hwnd, OBJID_CLIENT, &info))
    return false;
  look->width = r.right;
  look->height = r.bottom;
  look->arrowSize = info.dxyLineButton;
  look->thumbTop = info.xyThumbTop;
  look->thumbBottom = info.xyThumbBottom;
  std::copy(std::begin(info.rgstate), std::end(info.rgstate), look->states);
  look->enabled = IsWindowEnabled(c->hwnd) != 0;
  look->focused = c->window->focusControl == c; // kept by the window procedure (WM_SETFOCUS)
  look->appearance = gAppearance;
  return true;
}

// The bar as its class paints it, in the paint buffer, which starts as what
// source shows at (x, y) so that parts drawn transparent come out as on the
// screen; null when there is no buffer.
HDC classPainting(VDRControl *c, HDC source, int x, int y, int width, int height) {
  HDC buffer = paintBuffer(width, height);
  if (!buffer)
    return nullptr;
  BitBlt(buffer, 0, 0, width, height, source, x, y, SRCCOPY);
  CallWindowProcA(c->oldProc, c->hwnd, WM_PAINT, WPARAM(buffer), 0);
  return buffer;
}

// Keeps what the class painted into the buffer as the bar's picture.
void keepPicture(VDRControl *c, HDC buffer, const VDRBarLook &look) {
  if (!c->barPicture || !(c->barLook.width == look.width && c->barLook.height == look.height)) {
    VDRForgetBarPicture(c);
    if (!(c->barPicture = newPicture(look.width, look.height)))
      return;
  }
  HGDIOBJ previous = SelectObject(pictureDC(), c->barPicture);
  BitBlt(pictureDC(), 0, 0, look.width, look.height, buffer, 0, 0, SRCCOPY);
  SelectObject(pictureDC(), previous);
  c->barLook = look;
}

// Whether nothing of the control can be drawn now, whatever it looks like:
// the pen is hidden, its window is not shown, or the port's clip or the
// update's clip leaves none of its bounds (as VDRShowControlWindow would
// find, which then shows nothing).
bool drawnNowhere(const VDRControl *c) {
  const VDRWindow *w = c->window;
  const VDRPort *p = &w->port;
  if (p->state.penVisibility < 0 || !IsWindowVisible(VDRHwndOf(w)))
    return true;
  RECT r = {c->bounds.left, c->bounds.top, c->bounds.right, c->bounds.bottom};
  HRGN clip = VDRHRGN(p->clip), updating = VDRHRGN(w->updateClip);
  return (clip && !::RectInRegion(clip, &r)) || (updating && !::RectInRegion(updating, &r));
}

// Whether the port draws a bar's picture as its window would show it: not
// scaled, not mirrored.
bool portTakesPicture(const VDRPort *p) {
  return p->scaleH == 10000 && p->scaleV == 10000 && p->mirrorAxis < 0;
}

// Draws the bar's kept picture into its window's port, where its native
// window would show it, clipped as the port is; false when there is no
// picture of the bar's look, or the port is scaled or mirrored.
bool drawKeptPicture(VDRControl *c, const VDRBarLook &look) {
  VDRPort *p = &c->window->port;
  if (!c->barPicture || c->barLook != look || !portTakesPicture(p))
    return false;
  HDC dc = VDRPreparePortDC(VDRPortRef(p), true, 0);
  if (!dc)
    return false;
  HGDIOBJ previous = SelectObject(pictureDC(), c->barPicture);
  BitBlt(dc, c->bounds.left, c->bounds.top, look.width, look.height, pictureDC(), 0, 0, SRCCOPY);
  SelectObject(pictureDC(), previous);
  return true;
}

// Has the class paint the hidden bar into the buffer and keeps that as the
// bar's picture, for drawKeptPicture; false when it cannot. The buffer
// starts as what the port shows at the bar's bounds, so that parts drawn
// transparent come out as on the screen. The class paints only a window
// marked visible: the mark is set in its style for the moment, which
// moves nothing among its sibling windows (showing and hiding the window
// would, at several round trips to the window system each).
bool paintHiddenPicture(VDRControl *c, const VDRBarLook &look) {
  VDRPort *p = &c->window->port;
  if (!portTakesPicture(p))
    return false;
  HDC port = VDRPreparePortDC(VDRPortRef(p), true, 0);
  if (!port)
    return false;
  LONG_PTR style = GetWindowLongPtrA(c->hwnd, GWL_STYLE);
  SetWindowLongPtrA(c->hwnd, GWL_STYLE, style | WS_VISIBLE);
  HDC buffer = classPainting(c, port, c->bounds.left, c->bounds.top, look.width, look.height);
  SetWindowLongPtrA(c->hwnd, GWL_STYLE, style);
  if (!buffer)
    return false;
  keepPicture(c, buffer, look);
  return c->barPicture && c->barLook == look;
}

} // namespace

void VDRForgetBarPicture(VDRControl *c) {
  if (c->barPicture)
    DeleteObject(c->barPicture);
  c->barPicture = nullptr;
}

void VDRAppearanceChanged() { ++gAppearance; }

// VDRPaintScrollBar: the bar's class procedure paints it into the buffer,
// which starts as a copy of what the window shows, then the buffer goes to
// dc. The picture is kept for drawing the bar again while its look stays.
void VDRPaintScrollBar(VDRControl *c, HDC dc) {
  VDRBarLook look;
  bool known = barLookOf(c, &look);
  RECT r;
  GetClientRect(c->hwnd, &r);
  HDC buffer = classPainting(c, dc, 0, 0, r.right, r.bottom);
  if (!buffer) {
    CallWindowProcA(c->oldProc, c->hwnd, WM_PAINT, WPARAM(dc), 0);
    return;
  }
  BitBlt(dc, 0, 0, r.right, r.bottom, buffer, 0, 0, SRCCOPY);
  if (known)
    keepPicture(c, buffer, look);
  else
    VDRForgetBarPicture(c);
}

// VDRRedrawControlWindow: a hidden scroll bar that nothing of can be drawn
// now draws nothing, and its look is not even asked for (the bars of a
// window lie outside most updates of its content; a kept picture of another
// look stays, and the next drawing finds the look changed). A scroll bar
// whose look is that of its kept picture gets the picture, without its
// window being shown (a text view's bar keeps its thumb's pixels over many
// lines); one whose look changed is painted into a new picture, its window
// still hidden, and that is drawn. Otherwise (a scaled or mirrored port, a
// bar shown already) the bar is painted at once into its window's DC, with
// no invalidation and no update round: shown without redrawing, it has no
// update region left to paint before it is hidden again.
void VDRRedrawControlWindow(VDRControl *c) {
  if (c->kind == kVDRKindScrollBar && !nativeVisible(c)) {
    if (drawnNowhere(c))
      return;
    VDRBarLook look;
    if (barLookOf(c, &look) &&
        (drawKeptPicture(c, look) || (paintHiddenPicture(c, look) && drawKeptPicture(c, look))))
      return;
  }
  bool was = VDRShowControlWindow(c, true, false);
  if (c->kind != kVDRKindScrollBar) {
    RedrawWindow(c->hwnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    VDRShowControlWindow(c, was, true);
    return;
  }
  if (nativeVisible(c)) {
    if (HDC dc = GetDC(c->hwnd)) {
      VDRPaintScrollBar(c, dc);
      ReleaseDC(c->hwnd, dc);
    }
  }
  VDRShowControlWindow(c, was, false);
}

// VDRCallControlDef: with the control's window as the current port; 0 for
// native controls and custom ones without a definition.
SInt32 VDRCallControlDef(VDRControl *c, SInt16 message, intptr_t param) {
  if (VDRIsNativeControl(c) || !c->definition)
    return 0;
  VDRControlPortGuard port(c);
  return c->definition(c->variant, VDRControlRefOf(c), message, param);
}

namespace {

// The layer's shared region for definition message 10.
RgnHandle sharedRegion() {
  static RgnHandle region = NewRgn();
  return region;
}


} // namespace

UInt32 VDRControlFeatures(VDRControl *c) {
  if (VDRIsNativeControl(c))
    return VDRIsButtonKind(c) && !(c->flags & kVDRControlNoFocusStop) ? 0x104 : 0;
  return UInt32(VDRCallControlDef(c, kControlMsgGetFeatures, 0));
}

// --- Values of native controls ---------------------------------------------------------------

namespace {

VDRScrollValues readScroll(const VDRControl *c) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(c->hwnd, SB_CTL, &si);
  SInt32 page = si.nPage ? SInt32(si.nPage) - 1 : 0;
  return VDRScrollValues{si.nMin, si.nMax - page, page, si.nPos};
}

} // namespace

// VDRGetScrollInfo: the scroll bar's range, page and position in Carbon terms.
void VDRGetScrollInfo(VDRControl *c, SInt32 *minimum, SInt32 *maximum, SInt32 *page, SInt32 *position) {
  VDRScrollValues v = readScroll(c);
  *minimum = v.minimum;
  *maximum = v.maximum;
  *page = v.page;
  *position = v.position;
}

// VDRSetScrollInfo: mask takes SIF_RANGE, SIF_PAGE and SIF_POS of the
// Carbon values. An empty range disables the scroll bar; a range that
// becomes scrollable again makes the native window anew.
void VDRSetScrollInfo(VDRControl *c, UINT mask, VDRScrollValues v, bool redraw) {
  VDRScrollValues now = readScroll(c);
  if (!(mask & SIF_RANGE)) {
    v.minimum = now.minimum;
    v.maximum = now.maximum;
  }
  if (!(mask & SIF_PAGE))
    v.page = now.page;
  if (!(mask & SIF_POS))
    v.position = now.position;
  bool empty = v.minimum >= v.maximum; // the Win32 range holds no more than one page
  bool wasDisabled = (c->flags & kVDRControlScrollDisabled) != 0;
  // Values the bar has already change nothing it shows: it is not drawn
  // again (under Wine one drawing of a scroll bar costs milliseconds, and a
  // text view sets its bar for every line it appends).
  if (c->hwnd && empty == wasDisabled && v.minimum == now.minimum && v.maximum == now.maximum &&
      v.page == now.page && v.position == now.position)
    return;
  bool recreated = false;
  if (empty) {
    if (wasDisabled)
      redraw = false;
    c->flags |= kVDRControlScrollDisabled;
  } else if (wasDisabled) {
    c->flags &= UInt8(~kVDRControlScrollDisabled);
    remakeNativeWindow(c);
    recreated = true;
  }
  if (!c->hwnd)
    return;
  bool drawing = redraw && (c->flags & kVDRControlVisible);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = v.minimum;
  si.nMax = v.maximum + v.page;
  si.nPage = v.page ? UINT(v.page + 1) : 0;
  si.nPos = v.position;
  SetScrollInfo(c->hwnd, SB_CTL, &si, FALSE); // drawn once, below
  if (empty) {
    EnableScrollBar(c->hwnd, SB_CTL, ESB_DISABLE_BOTH);
  } else if (recreated || IsControlActive(VDRControlRefOf(c))) {
    EnableWindow(c->hwnd, (c->flags & kVDRControlActive) != 0);
  }
  // Drawn with the new values (the window shown for the moment, or the kept
  // picture of a bar that looks the same); the values are set while the
  // window stays as it was, so nothing draws them before.
  if (drawing || (recreated && (c->flags & kVDRControlVisible)))
    Draw1Control(VDRControlRefOf(c));
}

// --- Creation and disposal ----------------------------------------------------------------------

namespace {

void pascalToC(ConstStr255Param title, char *out) {
  size_t n = title ? title[0] : 0;
  std::memcpy(out, title ? title + 1 : reinterpret_cast<const UInt8 *>(""), n);
  out[n] = 0;
}

bool takesFont(const VDRControl *c) {
  return c->kind == kVDRKindPushButton || c->kind == kVDRKindRadioButton || c->kind == kVDRKindCheckBox ||
         c->kind == kVDRKindStaticText || c->kind == kVDRKindGroupBox || c->kind == kVDRKindTabs;
}

void unlink(VDRControl *c) {
  for (VDRControl **link = &c->window->controls; *link; link = &(*link)->next)
    if (*link == c) {
      *link = c->next;
      return;
    }
}

void destroy(VDRControl *c) {
  (void)SetControlVisibility(VDRControlRefOf(c), false, true);
  if (c->window->focusControl == c)
    (void)SetKeyboardFocus(VDRWinRef(c->window), nullptr, kControlFocusNoPart);
  unlink(c);
  if (VDRIsNativeControl(c)) {
    if (c->font)
      VDRReleaseCachedFont(c->font);
    if (c->hwnd)
      DestroyWindow(c->hwnd);
    VDRForgetBarPicture(c);
  } else {
    (void)VDRCallControlDef(c, dispCntl, 0);
  }
  if (c->properties)
    MemFree(c->properties);
  VDRDisposeEventTarget(&c->target);
  MemFreePtr(c);
}

} // namespace

// NewControl: null when memory runs out, with nothing linked.
ControlRef NewControl(WindowRef owningWindow, const Rect *boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue,
                      SInt16 maximumValue, SInt16 procID, SRefCon controlReference) {
  VDRWindow *w = VDRLookupWindow(owningWindow);
  if (!w || !boundsRect)
    return nullptr;
  char title[256];
  pascalToC(controlTitle, title);
  auto *c = reinterpret_cast<VDRControl *>(AllocPtrClear(nullptr, int32_t(sizeof(VDRControl))));
  if (!c)
    return nullptr;
  c->window = w;
  c->bounds = *boundsRect;
  c->flags = kVDRControlActive;
  c->refCon = controlReference;
  c->lastOrigin = Point{-32768, -32768};
  c->kind = VDRControlKindFromProcID(procID, &c->variant, &c->definition);
  VDRInitEventTarget(&c->target, kVDRTargetControl, c, &w->target);
  if (c->kind != kVDRKindCustom) {
    c->hwnd = createNativeWindow(c, title, maximumValue);
    if (!c->hwnd) {
      VDRDisposeEventTarget(&c->target);
      MemFreePtr(c);
      return nullptr;
    }
  }
  c->next = w->controls;
  w->controls = c;
  ControlRef ref = VDRControlRefOf(c);
  if (c->kind == kVDRKindCustom) {
    (void)sharedRegion();
    c->minimum = minimumValue;
    c->maximum = maximumValue;
    c->value = initialValue;
    (void)VDRCallControlDef(c, initCntl, 0);
  } else {
    c->flags |= kVDRControlNative;
    VDRPlaceControlWindow(c, true);
    switch (c->kind) {
    case kVDRKindCheckBox:
      c->maximum = std::clamp<SInt32>(maximumValue, 1, 2);
      SetControl32BitValue(ref, initialValue);
      break;
    case kVDRKindRadioButton:
      SetControl32BitValue(ref, initialValue);
      break;
    case kVDRKindScrollBar:
      VDRSetScrollInfo(c, SIF_RANGE | SIF_PAGE | SIF_POS,
                       VDRScrollValues{minimumValue, maximumValue, 0, initialValue}, false);
      break;
    case kVDRKindProgressBar:
      SendMessageA(c->hwnd, PBM_SETRANGE32, WPARAM(minimumValue), LPARAM(maximumValue));
      SendMessageA(c->hwnd, PBM_SETPOS, WPARAM(initialValue), 0);
      break;
    default:
      break;
    }
  }
  if (c->kind == kVDRKindCustom || takesFont(c)) {
    ControlFontStyleRec none = {};
    (void)SetControlFontStyle(ref, &none);
  }
  if (initiallyVisible)
    (void)SetControlVisibility(ref, true, true);
  return ref;
}

// CreateCustomControl: a custom control of a definition procedure, invisible
// with all values 0.
// The layer has no Collection Manager: a collection of initial values is
// refused (kVDRParamErr). The program's NewCustomControl passes none and sets
// the title, values and reference once the control exists.
OSStatus CreateCustomControl(WindowRef owningWindow, const Rect *contBounds,
                             const ControlDefSpec *def, Collection initData, ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  if (!def || def->defType != kControlDefProcPtr || !def->u.defProc || initData)
    return kVDRParamErr;
  // A procID no kind or registration uses, so that the control starts
  // custom without a definition; the definition is put in before init.
  ControlRef ref = NewControl(owningWindow, contBounds, nullptr, false, 0, 0, 0, SInt16(0x7FF0), nullptr);
  VDRControl *c = VDRLookupControl(ref);
  if (!c)
    return VDRLookupWindow(owningWindow) ? kVDRNoMemory : kVDRParamErr;
  c->definition = def->u.defProc;
  (void)VDRCallControlDef(c, initCntl, 0);
  if (outControl)
    *outControl = ref;
  return noErr;
}

void DisposeControl(ControlRef theControl) {
  if (VDRControl *c = VDRLookupControl(theControl))
    destroy(c);
}

void KillControls(WindowRef theWindow) {
  VDRWindow *w = VDRLookupWindow(theWindow);
  while (w && w->controls)
    destroy(w->controls);
}

Boolean IsValidControlHandle(ControlRef theControl) { return VDRLookupControl(theControl) != nullptr; }

WindowRef GetControlOwner(ControlRef control) {
  VDRControl *c = VDRLookupControl(control);
  return c ? VDRWinRef(c->window) : nullptr;
}

// --- Visibility and drawing ---------------------------------------------------------------------

OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw) {
  VDRControl *c = VDRLookupControl(inControl);
  if (!c)
    return OSErr(kVDRParamErr);
  bool visible = (c->flags & kVDRControlVisible) != 0;
  if (visible == bool(inIsVisible))
    return noErr;
  c->flags = inIsVisible ? UInt8(c->flags | kVDRControlVisible) : UInt8(c->flags & ~kVDRControlVisible);
  if (!inDoDraw)
    return noErr;
  if (inIsVisible) {
    Draw1Control(inControl);
    return noErr;
  }
  VDRControlPortGuard port(c);
  if (VDRIsNativeControl(c)) {
    (void)VDRShowControlWindow(c, false, false);
    EraseRect(&c->bounds);
  } else {
    RectRgn(sharedRegion(), &c->bounds);
    (void)VDRCallControlDef(c, calcCntlRgn, reinterpret_cast<intptr_t>(sharedRegion()));
    EraseRgn(sharedRegion());
  }
  (void)InvalWindowRect(VDRWinRef(c->window), &c->bounds);
  return noErr;
}

Boolean IsControlVisible(ControlRef inControl) {
  VDRControl *c = VDRLookupControl(inControl);
  return c && (c->flags & kVDRControlVisible);
}

void ShowControl(ControlRef theControl) { (void)SetControlVisibility(theControl, true, true); }
void HideControl(ControlRef theControl) { (void)SetControlVisibility(theControl, false, true); }

void Draw1Control(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c || !(c->flags & kVDRControlVisible))
    return;
  if (VDRIsNativeControl(c))
    VDRRedrawControlWindow(c);
  else
    (void)VDRCallControlDef(c, drawCntl, 0);
}

// DrawControls: the oldest control first, so that newer ones lie on top.
void DrawControls(WindowRef theWindow) {
  VDRWindow *w = VDRLookupWindow(theWindow);
  if (!w)
    return;
  int count = 0;
  for (VDRControl *c = w->controls; c; c = c->next)
    ++count;
  for (int n = count - 1; n >= 0; --n) {
    VDRControl *c = w->controls;
    for (int k = 0; k < n && c; ++k)
      c = c->next;
    if (c)
      Draw1Control(VDRControlRefOf(c));
  }
}

void UpdateControls(WindowRef inWindow, RgnHandle) { DrawControls(inWindow); }

// --- Geometry ---------------------------------------------------------------------------------------

Rect *GetControlBounds(ControlRef control, Rect *bounds) {
  VDRControl *c = VDRLookupControl(control);
  if (bounds)
    *bounds = c ? c->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect *bounds) {
  if (!bounds)
    return;
  MoveControl(control, bounds->left, bounds->top);
  SizeControl(control, SInt16(bounds->right - bounds->left), SInt16(bounds->bottom - bounds->top));
}

void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c || (c->bounds.left == h && c->bounds.top == v))
    return;
  bool visible = (c->flags & kVDRControlVisible) != 0;
  if (visible)
    HideControl(theControl);
  OffsetRect(&c->bounds, SInt16(h - c->bounds.left), SInt16(v - c->bounds.top));
  VDRPlaceControlWindow(c, true);
  if (visible)
    ShowControl(theControl);
}

// SizeControl: a scroll bar whose orientation no longer fits its bounds is
// made anew with the other orientation, its values kept.
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c || (c->bounds.right - c->bounds.left == w && c->bounds.bottom - c->bounds.top == h))
    return;
  bool visible = (c->flags & kVDRControlVisible) != 0;
  if (visible)
    HideControl(theControl);
  c->bounds.bottom = SInt16(c->bounds.top + h);
  c->bounds.right = SInt16(c->bounds.left + w);
  if (!VDRIsNativeControl(c)) {
    RectRgn(sharedRegion(), &c->bounds);
    (void)VDRCallControlDef(c, calcCntlRgn, reinterpret_cast<intptr_t>(sharedRegion()));
  } else {
    bool vertical = (GetWindowLongA(c->hwnd, GWL_STYLE) & SBS_VERT) != 0;
    if (c->kind == kVDRKindScrollBar && vertical != (h >= w)) {
      VDRScrollValues v = readScroll(c);
      bool disabled = (c->flags & kVDRControlScrollDisabled) != 0;
      remakeNativeWindow(c);
      c->flags &= UInt8(~kVDRControlScrollDisabled);
      VDRSetScrollInfo(c, SIF_RANGE | SIF_PAGE | SIF_POS, v, false);
      if (disabled)
        c->flags |= kVDRControlScrollDisabled;
    }
    if (c->hwnd)
      SetWindowPos(c->hwnd, nullptr, 0, 0, w, h,
                   SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  }
  if (visible)
    ShowControl(theControl);
}

OSStatus GetControlRegion(ControlRef inControl, ControlPartCode, RgnHandle outRegion) {
  VDRControl *c = VDRLookupControl(inControl);
  if (!c || !outRegion)
    return kVDRParamErr;
  RectRgn(outRegion, &c->bounds);
  return noErr;
}

// --- Activation and highlighting ---------------------------------------------------------------------

// IsControlActive: a scroll bar with an empty range is inactive.
Boolean IsControlActive(ControlRef inControl) {
  VDRControl *c = VDRLookupControl(inControl);
  return c && (c->flags & kVDRControlActive) && !(c->flags & kVDRControlScrollDisabled);
}

namespace {

OSErr setActive(ControlRef control, bool active) {
  VDRControl *c = VDRLookupControl(control);
  if (!c)
    return OSErr(kVDRParamErr);
  if (bool(IsControlActive(control)) == active && bool(c->flags & kVDRControlActive) == active)
    return noErr;
  c->flags = active ? UInt8(c->flags | kVDRControlActive) : UInt8(c->flags & ~kVDRControlActive);
  if (VDRIsNativeControl(c))
    EnableWindow(c->hwnd, active && !(c->flags & kVDRControlScrollDisabled));
  else if (VDRControlFeatures(c) & kControlWantsActivate)
    (void)VDRCallControlDef(c, kControlMsgActivate, active ? 1 : 0);
  Draw1Control(control);
  return noErr;
}

} // namespace

OSErr ActivateControl(ControlRef inControl) { return setActive(inControl, true); }
OSErr DeactivateControl(ControlRef inControl) { return setActive(inControl, false); }

// HiliteControl: part 255 of a custom control deactivates it; part 0 after
// that activates it again.
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return;
  if (c->kind == kVDRKindPushButton) {
    SendMessageA(c->hwnd, BM_SETSTATE, hiliteState == kVDRPartButton, 0);
    Draw1Control(theControl);
    return;
  }
  if (VDRIsNativeControl(c))
    return;
  if (hiliteState == kVDRPartInactive) {
    c->hilite = 0;
    (void)DeactivateControl(theControl);
  } else if (hiliteState != 0) {
    if (!IsControlActive(theControl))
      return;
    c->hilite = hiliteState;
    (void)VDRCallControlDef(c, drawCntl, hiliteState);
  } else if (c->hilite == 0) {
    (void)ActivateControl(theControl);
  } else {
    SInt16 old = c->hilite;
    c->hilite = 0;
    (void)VDRCallControlDef(c, drawCntl, old);
  }
}

ControlPartCode GetControlHilite(ControlRef inControl) {
  VDRControl *c = VDRLookupControl(inControl);
  if (!c)
    return 0;
  if (c->kind == kVDRKindPushButton)
    return (SendMessageA(c->hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) ? kVDRPartButton : 0;
  return VDRIsNativeControl(c) ? 0 : c->hilite;
}

Boolean IsControlHilited(ControlRef inControl) { return GetControlHilite(inControl) != 0; }

// --- Values --------------------------------------------------------------------------------------

SInt32 GetControl32BitValue(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return 0;
  switch (c->kind) {
  case kVDRKindPushButton:
    return (SendMessageA(c->hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) ? 1 : 0;
  case kVDRKindRadioButton:
  case kVDRKindCheckBox:
    return SInt32(SendMessageA(c->hwnd, BM_GETCHECK, 0, 0));
  case kVDRKindScrollBar:
    return readScroll(c).position;
  case kVDRKindTabs:
    return SInt32(SendMessageA(c->hwnd, TCM_GETCURSEL, 0, 0)) + 1;
  case kVDRKindProgressBar:
    return SInt32(SendMessageA(c->hwnd, PBM_GETPOS, 0, 0));
  case kVDRKindCustom:
    return c->value;
  default:
    return 0;
  }
}

SInt32 GetControl32BitMinimum(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return 0;
  switch (c->kind) {
  case kVDRKindScrollBar:
    return readScroll(c).minimum;
  case kVDRKindTabs:
    return SendMessageA(c->hwnd, TCM_GETITEMCOUNT, 0, 0) > 0 ? 1 : 0;
  case kVDRKindProgressBar:
    return SInt32(SendMessageA(c->hwnd, PBM_GETRANGE, TRUE, 0));
  case kVDRKindCustom:
    return c->minimum;
  default:
    return 0;
  }
}

SInt32 GetControl32BitMaximum(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return 0;
  switch (c->kind) {
  case kVDRKindRadioButton:
    return 1;
  case kVDRKindCheckBox:
    return c->maximum;
  case kVDRKindScrollBar:
    return readScroll(c).maximum;
  case kVDRKindTabs:
    return SInt32(SendMessageA(c->hwnd, TCM_GETITEMCOUNT, 0, 0));
  case kVDRKindProgressBar:
    return SInt32(SendMessageA(c->hwnd, PBM_GETRANGE, FALSE, 0));
  case kVDRKindCustom:
    return c->maximum;
  default:
    return 0;
  }
}

void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return;
  switch (c->kind) {
  case kVDRKindPushButton:
    SendMessageA(c->hwnd, BM_SETSTATE, std::clamp<SInt32>(newValue, 0, 1), 0);
    break;
  case kVDRKindRadioButton:
    SendMessageA(c->hwnd, BM_SETCHECK, WPARAM(std::clamp<SInt32>(newValue, 0, 1)), 0);
    break;
  case kVDRKindCheckBox:
    SendMessageA(c->hwnd, BM_SETCHECK, WPARAM(std::clamp<SInt32>(newValue, 0, c->maximum)), 0);
    break;
  case kVDRKindScrollBar:
    VDRSetScrollInfo(c, SIF_POS, VDRScrollValues{0, 0, 0, newValue}, true);
    return;
  case kVDRKindTabs:
    if (nativeVisible(c) || (c->flags & kVDRControlVisible)) {
      VDRNativeShowGuard shown(c);
      SendMessageA(c->hwnd, TCM_SETCURSEL, WPARAM(newValue - 1), 0);
    } else {
      SendMessageA(c->hwnd, TCM_SETCURSEL, WPARAM(newValue - 1), 0);
    }
    return;
  case kVDRKindProgressBar:
    SendMessageA(c->hwnd, PBM_SETPOS, WPARAM(newValue), 0);
    break;
  case kVDRKindCustom:
    c->value = std::max(std::min(newValue, c->maximum), c->minimum);
    break;
  default:
    return;
  }
  Draw1Control(theControl);
}

void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return;
  switch (c->kind) {
  case kVDRKindScrollBar: {
    VDRScrollValues v = readScroll(c);
    v.minimum = newMinimum;
    VDRSetScrollInfo(c, SIF_RANGE, v, true);
    return;
  }
  case kVDRKindProgressBar:
    SendMessageA(c->hwnd, PBM_SETRANGE32, WPARAM(newMinimum),
                 LPARAM(SendMessageA(c->hwnd, PBM_GETRANGE, FALSE, 0)));
    break;
  case kVDRKindCustom:
    c->minimum = newMinimum;
    c->value = std::max(c->value, newMinimum);
    break;
  default:
    return;
  }
  Draw1Control(theControl);
}

// SetControl32BitMaximum: a check box's maximum stays 1 or 2 and switches
// its style; a mixed value becomes on when the maximum becomes 1.
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c)
    return;
  switch (c->kind) {
  case kVDRKindCheckBox:
    c->maximum = std::clamp<SInt32>(newMaximum, 1, 2);
    if (c->maximum == 1 && SendMessageA(c->hwnd, BM_GETCHECK, 0, 0) == BST_INDETERMINATE)
      SendMessageA(c->hwnd, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(c->hwnd, BM_SETSTYLE, c->maximum == 2 ? BS_3STATE : BS_CHECKBOX, FALSE);
    break;
  case kVDRKindScrollBar: {
    VDRScrollValues v = readScroll(c);
    v.maximum = newMaximum;
    VDRSetScrollInfo(c, SIF_RANGE, v, true);
    return;
  }
  case kVDRKindProgressBar:
    SendMessageA(c->hwnd, PBM_SETRANGE32, WPARAM(SendMessageA(c->hwnd, PBM_GETRANGE, TRUE, 0)),
                 LPARAM(newMaximum));
    break;
  case kVDRKindCustom:
    c->maximum = newMaximum;
    c->value = std::min(c->value, newMaximum);
    break;
  default:
    return;
  }
  Draw1Control(theControl);
}

SInt32 GetControlViewSize(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  return c && c->kind == kVDRKindScrollBar ? readScroll(c).page : 0;
}

void SetControlViewSize(ControlRef theControl, SInt32 newViewSize) {
  VDRControl *c = VDRLookupControl(theControl);
  if (c && c->kind == kVDRKindScrollBar)
    VDRSetScrollInfo(c, SIF_PAGE, VDRScrollValues{0, 0, std::max<SInt32>(newViewSize, 0), 0}, true);
}

namespace {

SInt16 clamp16(SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); }

} // namespace

SInt16 GetControlValue(ControlRef c) { return clamp16(GetControl32BitValue(c)); }
void SetControlValue(ControlRef c, SInt16 v) { SetControl32BitValue(c, v); }
SInt16 GetControlMinimum(ControlRef c) { return clamp16(GetControl32BitMinimum(c)); }
void SetControlMinimum(ControlRef c, SInt16 v) { SetControl32BitMinimum(c, v); }
SInt16 GetControlMaximum(ControlRef c) { return clamp16(GetControl32BitMaximum(c)); }
void SetControlMaximum(ControlRef c, SInt16 v) { SetControl32BitMaximum(c, v); }

// --- Titles, data and styles -----------------------------------------------------------------------

void GetControlTitle(ControlRef theControl, Str255 title) {
  title[0] = 0;
  VDRControl *c = VDRLookupControl(theControl);
  if (!c || !VDRIsNativeControl(c) || c->kind == kVDRKindStaticText)
    return;
  char text[256] = {};
  int n = GetWindowTextA(c->hwnd, text, sizeof text);
  title[0] = UInt8(std::clamp(n, 0, 255));
  std::memcpy(title + 1, text, title[0]);
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
  VDRControl *c = VDRLookupControl(theControl);
  if (!c || !VDRIsNativeControl(c) || c->kind == kVDRKindStaticText)
    return;
  Str255 now;
  GetControlTitle(theControl, now);
  if (title && now[0] == title[0] && std::memcmp(now + 1, title + 1, now[0]) == 0)
    return;
  char text[256];
  pascalToC(title, text);
  SetWindowTextA(c->hwnd, text);
  Draw1Control(theControl);
}

void SetControlReference(ControlRef theControl, SRefCon data) {
  if (VDRControl *c = VDRLookupControl(theControl))
    c->refCon = data;
}

SRefCon GetControlReference(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  return c ? c->refCon : nullptr;
}

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
  if (VDRControl *c = VDRLookupControl(theControl))
    c->action = actionProc;
}

ControlActionUPP GetControlAction(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  return c ? c->action : nullptr;
}

SInt16 GetControlVariant(ControlRef theControl) {
  VDRControl *c = VDRLookupControl(theControl);
  return c ? c->variant : 0;
}

// SetControlDataHandle: custom controls only.
void SetControlDataHandle(ControlRef inControl, Handle inHandle) {
  if (VDRControl *c = VDRLookupControl(inControl); c && !VDRIsNativeControl(c))
    c->data = inHandle;
}

Handle GetControlDataHandle(ControlRef inControl) {
  VDRControl *c = VDRLookupControl(inControl);
  return c && !VDRIsNativeControl(c) ? c->data : nullptr;
}

// SetControlColorProc: the system colours the native controls; custom
// definitions draw in the system colours too.
OSStatus SetControlColorProc(ControlRef inControl, ControlColorUPP) {
  return VDRLookupControl(inControl) ? OSStatus(noErr) : kVDRParamErr;
}

// SetUpControlBackground: no colour procedure is kept, so the port keeps
// the background it has.
OSErr SetUpControlBackground(ControlRef inControl, SInt16, Boolean) {
  return VDRLookupControl(inControl) ? OSErr(noErr) : OSErr(kVDRParamErr);
}

OSErr GetControlFeatures(ControlRef inControl, UInt32 *outFeatures) {
  VDRControl *c = VDRLookupControl(inControl);
  if (outFeatures)
    *outFeatures = c ? VDRControlFeatures(c) : 0;
  return noErr;
}

namespace {

// A definition's data message with the record {tag, part, size, data}.
OSErr definitionData(VDRControl *c, SInt16 message, ControlPartCode part, ResType tag, Size size,
                     void *data, Size *actual) {
  if (!(VDRControlFeatures(c) & kControlSupportsDataAccess))
    return errDataNotSupported;
  ControlDataAccessRec rec = {tag, ResType(part), size, static_cast<Ptr>(data)};
  OSErr err = OSErr(VDRCallControlDef(c, message, reinterpret_cast<intptr_t>(&rec)));
  if (actual)
    *actual = rec.size;
  if (err == noErr && message == kControlMsgGetData && data && rec.size > size)
    return errDataSizeMismatch;
  return err;
}

} // namespace

OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName,
                     Size inBufferSize, void *inBuffer, Size *outActualSize) {
  VDRControl *c = VDRLookupControl(inControl);
  if (outActualSize)
    *outActualSize = 0;
  if (!c)
    return OSErr(kVDRParamErr);
  if (!VDRIsNativeControl(c))
    return definitionData(c, kControlMsgGetData, inPart, inTagName, inBufferSize, inBuffer,
                          outActualSize);
  auto answer = [&](Size size, const void *data) -> OSErr {
    if (outActualSize)
      *outActualSize = size;
    if (inBuffer && inBufferSize < size)
      return errDataSizeMismatch;
    if (inBuffer && data)
      std::memcpy(inBuffer, data, size_t(size));
    return noErr;
  };
  if (inTagName == kControlFontStyleTag && takesFont(c))
    return answer(Size(sizeof c->fontStyle), &c->fontStyle);
  if (inTagName == kControlStaticTextTextTag && c->kind == kVDRKindStaticText) {
    Size length = GetWindowTextLengthA(c->hwnd);
    if (inBuffer && inBufferSize < length)
      return answer(length, nullptr);
    Ptr text = AllocPtr(nullptr, int32_t(length + 1));
    if (!text)
      return OSErr(kVDRNoMemory);
    GetWindowTextA(c->hwnd, text, int(length + 1));
    OSErr err = answer(length, text);
    MemFreePtr(text);
    return err;
  }
  if (inTagName == kVDRTagDefault && c->kind == kVDRKindPushButton) {
    const UInt8 isDefault = (GetWindowLongA(c->hwnd, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
    return answer(Size(sizeof isDefault), &isDefault);
  }
  if (inTagName == kControlTabContentRectTag && c->kind == kVDRKindTabs) {
    RECT r = {c->bounds.left, c->bounds.top, c->bounds.right, c->bounds.bottom};
    SendMessageA(c->hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    Rect content = {SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
    return answer(Size(sizeof content), &content);
  }
  if (inTagName == kControlTabInfoTag && c->kind == kVDRKindTabs) {
    constexpr Size kTabInfoSize = 260;
    if (outActualSize)
      *outActualSize = kTabInfoSize;
    if (!inBuffer || inBufferSize < kTabInfoSize)
      return inBuffer ? errDataSizeMismatch : noErr;
    std::memset(inBuffer, 0, size_t(kTabInfoSize));
    char name[256] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = name;
    item.cchTextMax = sizeof name - 1;
    SendMessageA(c->hwnd, TCM_GETITEMA, WPARAM(inPart - 1), reinterpret_cast<LPARAM>(&item));
    auto *p = static_cast<UInt8 *>(inBuffer); // {i16 version 0, i16 icon suite 0, name}
    p[4] = UInt8(std::min<size_t>(std::strlen(name), 255));
    std::memcpy(p + 5, name, p[4]);
    return noErr;
  }
  return errDataNotSupported;
}

OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName,
                         Size *outMaxSize) {
  return GetControlData(inControl, inPart, inTagName, 0, nullptr, outMaxSize);
}

OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                     const void *inData) {
  VDRControl *c = VDRLookupControl(inControl);
  if (!c)
    return OSErr(kVDRParamErr);
  if (!VDRIsNativeControl(c))
    return definitionData(c, kControlMsgSetData, inPart, inTagName, inSize,
                          const_cast<void *>(inData), nullptr);
  if (inTagName == kControlFontStyleTag) {
    if (inSize < Size(sizeof(ControlFontStyleRec)) || !inData)
      return errDataSizeMismatch;
    return SetControlFontStyle(inControl, static_cast<const ControlFontStyleRec *>(inData));
  }
  VDRNativeShowGuard shown(c);
  if (inTagName == kControlStaticTextTextTag && c->kind == kVDRKindStaticText) {
    char stackText[256];
    char *text = inSize < 256 ? stackText : AllocPtr(nullptr, int32_t(inSize + 1));
    if (!text)
      return OSErr(kVDRNoMemory);
    if (inSize > 0 && inData)
      std::memcpy(text, inData, size_t(inSize));
    text[std::max<Size>(inSize, 0)] = 0;
    SendMessageA(c->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    if (text != stackText)
      MemFreePtr(text);
    return noErr;
  }
  if (inTagName == kVDRTagDefault && c->kind == kVDRKindPushButton) {
    if (inSize < 1 || !inData)
      return errDataSizeMismatch;
    bool isDefault = *static_cast<const UInt8 *>(inData) != 0;
    SendMessageA(c->hwnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                 (c->flags & kVDRControlVisible) ? TRUE : FALSE);
    return noErr;
  }
  return errDataNotSupported;
}

// SetControlFontStyle: native controls get the font of the style's family,
// size and face (the default font's where the flags leave them) at the
// window's resolution; custom controls get the style as 'font' data.
OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec *inStyle) {
  VDRControl *c = VDRLookupControl(inControl);
  if (!c || !inStyle)
    return OSErr(kVDRParamErr);
  OSErr err = noErr;
  if (!VDRIsNativeControl(c)) {
    err = SetControlData(inControl, 0, kControlFontStyleTag, sizeof *inStyle, inStyle);
  } else if (!takesFont(c)) {
    return errDataNotSupported;
  } else {
    c->fontStyle = *inStyle;
    SInt16 family = 0, size = 0, face = 0;
    VDRGetDefaultFont(&family, &size, &face);
    if (inStyle->flags & kControlUseFontMask)
      family = inStyle->font;
    if (inStyle->flags & kControlUseSizeMask)
      size = inStyle->size;
    if (inStyle->flags & kControlUseFaceMask)
      face = inStyle->style;
    c->fontStyle.just = 0;
    if (c->kind == kVDRKindStaticText && (inStyle->flags & kControlUseJustMask)) {
      c->fontStyle.just = inStyle->just;
      LONG style = GetWindowLongA(c->hwnd, GWL_STYLE) & ~LONG(SS_TYPEMASK);
      style |= inStyle->just == teFlushRight ? SS_RIGHT : inStyle->just == teCenter ? SS_CENTER : SS_LEFT;
      SetWindowLongA(c->hwnd, GWL_STYLE, style);
    }
    SInt16 resolution = c->window->port.state.textResolution;
    HFONT font = VDRGetCachedFont(family, size, face, resolution ? resolution : 96);
    if (c->font)
      VDRReleaseCachedFont(c->font);
    c->font = font;
    SendMessageA(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (err == noErr && (c->flags & kVDRControlVisible))
    (void)InvalWindowRect(VDRWinRef(c->window), &c->bounds);
  return err;
}

// --- Properties ------------------------------------------------------------------------------------

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            UInt32 propertySize, const void *propertyData) {
  VDRControl *c = VDRLookupControl(control);
  return c ? VDRSetProperty(&c->properties, propertyCreator, propertyTag, propertySize, propertyData)
           : errUnknownControl;
}

OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            UInt32 bufferSize, UInt32 *actualSize, void *propertyBuffer) {
  if (actualSize)
    *actualSize = 0;
  VDRControl *c = VDRLookupControl(control);
  if (!c)
    return errUnknownControl;
  size_t actual = 0;
  // A larger buffer than the stored data is fine: the data are copied.
  OSStatus err = VDRGetProperty(c->properties, propertyCreator, propertyTag, 0, &actual, nullptr,
                                controlPropertyNotFoundErr);
  if (actualSize)
    *actualSize = UInt32(actual);
  if (err != noErr || !propertyBuffer)
    return err;
  if (bufferSize < actual)
    return errDataSizeMismatch;
  return VDRGetProperty(c->properties, propertyCreator, propertyTag, actual, &actual,
                        propertyBuffer, controlPropertyNotFoundErr);
}

OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                UInt32 *size) {
  return GetControlProperty(control, propertyCreator, propertyTag, 0, size, nullptr);
}

OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag) {
  VDRControl *c = VDRLookupControl(control);
  return c ? VDRRemoveProperty(c->properties, propertyCreator, propertyTag, controlPropertyNotFoundErr)
           : errUnknownControl;
}

// --- Embedding --------------------------------------------------------------------------------------
//
// Controls of this layer lie side by side in their window: none embeds
// another, so every embedding call answers errControlIsNotEmbedder.

OSErr CreateRootControl(WindowRef, ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  return OSErr(errControlIsNotEmbedder);
}

OSErr GetRootControl(WindowRef, ControlRef *outControl) {
  if (outControl)
    *outControl = nullptr;
  return OSErr(errNoRootControl);
}

OSErr EmbedControl(ControlRef, ControlRef) { return OSErr(errControlIsNotEmbedder); }
OSErr AutoEmbedControl(ControlRef, WindowRef) { return OSErr(errControlIsNotEmbedder); }

OSErr GetSuperControl(ControlRef, ControlRef *outParent) {
  if (outParent)
    *outParent = nullptr;
  return OSErr(errControlIsNotEmbedder);
}

OSErr CountSubControls(ControlRef, UInt16 *outNumChildren) {
  if (outNumChildren)
    *outNumChildren = 0;
  return OSErr(errControlIsNotEmbedder);
}

OSErr GetIndexedSubControl(ControlRef, UInt16, ControlRef *outSubControl) {
  if (outSubControl)
    *outSubControl = nullptr;
  return OSErr(errControlIsNotEmbedder);
}

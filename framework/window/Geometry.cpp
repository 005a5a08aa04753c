// Geometry.cpp - framework window geometry.
//
// Divisions: frame metrics and bar strips; outer, client and largest
// rectangles; positions and size limits; the current pane and the view
// rectangles; alternate views and the pad size; automatic scrolling;
// update adjustment, overlay drawing and forced updates.
#include "framework/window/Geometry.h"

#include "framework/window/CXWindows.h"
#include "framework/window/DividedPanels.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Scrolling.h"
#include "framework/window/VXWindows.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/Scaling.h"

#include "foundation/PlatformHelpers.h"
#include "foundation/Ticks.h"

#include "carbon/Appearance.h"
#include "carbon/MacWindows.h"

#include <algorithm>

namespace {

constexpr int16_t kAutoScrollTicks = 2;  // the least time one automatic scroll takes
constexpr Rect kWholeWindow = {0, 0, 0x4000, 0x4000};

// The common gate of the on-screen functions: once it holds, window and window->panel can be
// dereferenced. It says nothing about the view, so code that needs one tests window->view as well.
bool onScreen(VXWindow *window) { return window && window->type == kVXWindowOnScreen && window->panel; }

// Pins a 32-bit coordinate to the QuickDraw range instead of letting it wrap: 40000 becomes 32767,
// where a plain cast would give -25536.
int16_t clamp16(int32_t value) {
  return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// The bar strips a window's view takes off its client rectangle.
Point viewStrips(VXWindow *window) {
  int16_t strip = VXCalcStructureBarWidth(window, window->windowClass);
  uint32_t flags = window->view ? (*window->view)->flags : 0;
  Point out = {0, 0};
  // A grow box without either bar takes a strip on both sides, while beside a single bar it adds
  // none of its own.
  bool growOnly = (flags & kViewGrowBox) && !(flags & (kViewVBar | kViewHBar));
  if ((flags & kViewHBar) || growOnly)
    out.v = strip;
  if ((flags & kViewVBar) || growOnly)
    out.h = strip;
  return out;
}

// Makes the window's panel current for its view's drawing and conversion;
// the caller's focus is restored by a FocusGuard around it.
View focusView(VXWindow *window) {
  SetPanel(window->panel);
  return window->view;
}

} // namespace

// --- Frame metrics and bar strips --------------------------------------------------------------

void CalcDecorationWidths(int16_t windowClass, int16_t style, uint32_t creationFlags, Point *out) {
  // A grow box without bars takes both strips in document-like windows.
  uint32_t strips = kVXCreateGrowBox | kVXCreateHBar | kVXCreateVBar;
  if ((creationFlags & strips) == kVXCreateGrowBox &&
      ((windowClass == kVXClassDocument && style == 0) || (windowClass == kVXClassDialog && style == 1)))
    creationFlags |= kVXCreateHBar | kVXCreateVBar;
  int16_t width = VXCalcStructureBarWidth(nullptr, windowClass);
  out->v = (creationFlags & kVXCreateHBar) ? width : 0;
  out->h = (creationFlags & kVXCreateVBar) ? width : 0;
}

// --- Positions and size limits -------------------------------------------------------------------

void VXGetPanelContentRect(VXWindow *window, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  // A window that fails the test leaves *out zero, so callers can do arithmetic on the result
  // without a check of their own.
  if (!onScreen(window))
    return;
  *out = (*window->panel)->rect;
  // The content starts one pixel inside the panel at the top and left only. A panel of (0, 0, 101,
  // 201) has the content (1, 1, 101, 201), 100 high and 200 wide.
  ++out->top;
  ++out->left;
}

void VXGetWindowPosition(VXWindow *window, Rect *outRect) {
  *outRect = Rect{0, 0, 0, 0};
  if (!onScreen(window))
    return;
  Rect r;
  VXGetPanelContentRect(window, &r);
  Point strips = viewStrips(window);
  // The reported rectangle leaves out the bar strips; VXSetWindowPosition adds them back, so the
  // two must agree on viewStrips.
  r.bottom = int16_t(r.bottom - strips.v);
  r.right = int16_t(r.right - strips.h);
  if (!window->parent) {
    // The size is kept while the origin goes to zero, because a top-level window's place comes
    // from its content corner and not from its panel.
    OffsetRect(&r, int16_t(-r.left), int16_t(-r.top));
    Point corner;
    GetWindowContentCorner(window, &corner);
    OffsetRect(&r, corner.h, corner.v);
  } else {
    Rect parent;
    VXGetPanelContentRect(window->parent, &parent);
    // A child's position is relative to its parent's content, so moving the parent does not change
    // it.
    OffsetRect(&r, int16_t(-parent.left), int16_t(-parent.top));
  }
  *outRect = r;
}

void VXSetWindowPosition(VXWindow *window, const Rect *rect) {
  if (!onScreen(window) || !rect)
    return;
  Point strips = viewStrips(window);
  // From the view's size to the content's size: a rectangle 200 wide with a vertical strip of 15
  // gives 215.
  int16_t width = int16_t(rect->right - rect->left + strips.h);
  int16_t height = int16_t(rect->bottom - rect->top + strips.v);
  if (window->parent) {
    MoveChildPanel(window->panel, rect->left, rect->top);
    // The extra pixel is the one VXGetPanelContentRect takes off at the top and left, so a content
    // width of 215 needs a panel of 216.
    SizeChildPanel(window->panel, int16_t(width + 1), int16_t(height + 1));
    return;
  }
  Rect bounds = {rect->top, rect->left, int16_t(rect->top + height), int16_t(rect->left + width)};
  WindowPositionToGlobal(window, &bounds);
  (void)SetWindowBounds(window->cxWindow->window, kWindowContentRgn, &bounds);
}

void VXSetMinMaxRect(VXWindow *window, const Rect *limits) {
  // Child windows are left alone; for a divided child the same requestedRect holds its fixed size,
  // set by VXResizeDividedChildWindow.
  if (!onScreen(window) || window->parent || !limits)
    return;
  (*window->panel)->requestedRect = *limits;
}

void VXResizeDividedChildWindow(VXWindow *window, int16_t size) {
  if (!onScreen(window) || window->windowClass != kVXClassDividedChild)
    return;
  Panel panel = window->panel;
  // This refers into the panel's handle block, so it is used only before ResizeDividedPanel is
  // called.
  Rect &limits = (*panel)->requestedRect;
  // Equal minimum and maximum fix the size along one axis; the limits of the other axis stay as
  // they were.
  if ((*panel)->axis == 0)
    limits.left = limits.right = size; // a strip at the left: its width is fixed
  else
    limits.top = limits.bottom = size;
  ResizeDividedPanel(panel, size);
}

// --- The current pane and the view rectangles ----------------------------------------------------

Pane VXGetCurrentPane(VXWindow *window) {
  if (!onScreen(window) || !window->view)
    return nullptr;
  View view = window->view;
  int16_t alt = (*view)->altView;
  Pane pane = alt < 0 ? (*view)->mainPane : GetThePaneList(view, alt);
  // An alternate pane that no longer exists falls back to the main pane, so a stale altView does
  // no harm here.
  return pane ? pane : (*view)->mainPane;
}

void VXGetContentRect(VXWindow *window, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  if (onScreen(window)) {
    Pane pane = VXGetCurrentPane(window);
    if (!pane)
      return;
    Rect content;
    VXGetPanelContentRect(window, &content);
    *out = (*pane)->rect;
    // Pane rectangles are kept in the panel's coordinates; subtracting the content's corner makes
    // the result local to the window.
    OffsetRect(out, int16_t(-content.left), int16_t(-content.top));
  } else if (window && window->type == kVXWindowOffScreen && window->image) {
    *out = Rect{0, 0, window->image->height, window->image->width};
  } else if (window && window->type == kVXWindowPrinting) {
    GetPrintingPageRect(window, out);
  }
}

void VXLGetViewRect(VXWindow *window, Rect32 *outRect, uint8_t clipToParents) {
  *outRect = Rect32{0, 0, 0, 0};
  Pane pane = VXGetCurrentPane(window);
  Rect r;
  // A pane is found only for an on-screen window, so window can be dereferenced in this branch
  // even though a null one may be passed in.
  if (clipToParents && pane) {
    r = (*pane)->rect;
    for (VXWindow *w = window->parent; w; w = w->parent) {
      Rect content;
      VXGetPanelContentRect(w, &content);
      // When nothing is left SectRect makes r zero; the shift below moves it but it stays empty.
      if (!SectRect(&r, &content, &r))
        break;
      // The divided child itself has already clipped r at this point; its own ancestors no longer
      // do.
      if (w->windowClass == kVXClassDividedChild)
        break;
    }
    Rect own;
    VXGetPanelContentRect(window, &own);
    OffsetRect(&r, int16_t(-own.left), int16_t(-own.top));
  } else {
    VXGetContentRect(window, &r);
  }
  // Into pad coordinates: by the logical origin, then out of the drawing scale.
  Point32 corners[2] = {{r.top, r.left}, {r.bottom, r.right}};
  LPointsToPad(window, corners, 2);
  *outRect = Rect32{corners[0].v, corners[0].h, corners[1].v, corners[1].h};
}

void VXGetViewRect(VXWindow *window, Rect *outRect, uint8_t clipToParents) {
  Rect32 r;
  // The conversion is done in 32 bits and narrowed only afterwards, so a view far down a large pad
  // is pinned at 32767 and does not wrap to a negative place.
  VXLGetViewRect(window, &r, clipToParents);
  *outRect = Rect{clamp16(r.top), clamp16(r.left), clamp16(r.bottom), clamp16(r.right)};
}

// --- Alternate views and the pad size ------------------------------------------------------------

void VXSetAltView(VXWindow *window, int16_t pane) {
  if (!onScreen(window) || !window->view)
    return;
  if (pane < 0 || !GetThePaneList(window->view, pane))
    pane = -1;
  // The view and the window each keep the selected pane, and both are set from the corrected
  // number so that they stay equal.
  SetAltView(window->view, pane);
  window->altView = int8_t(pane);
}

void VXSetAltSize(VXWindow *window, int16_t horizontalSize, int16_t verticalSize) {
  if (!onScreen(window) || !window->view)
    return;
  FocusGuard keep;
  View view = focusView(window);
  // The main pane is selected before strips are made or removed, so the selection cannot be left
  // on a strip that goes away.
  VXSetAltView(window, -1);
  constexpr uint8_t kTopStripValue = 6, kLeftStripValue = 10;
  if (verticalSize > 0)
    CreateAltView(view, 1, verticalSize, kTopStripValue);
  else
    DisposeAltView(view, 1);
  if (horizontalSize > 0)
    CreateAltView(view, 0, horizontalSize, kLeftStripValue);
  else
    DisposeAltView(view, 0);
}

void VXSetPadSize(VXWindow *window, int32_t width, int32_t height, uint8_t invalidateAll) {
  if (!onScreen(window) || !window->view)
    return;
  FocusGuard keep;
  View view = focusView(window);
  VXSetAltView(window, -1);
  // The window keeps the pad size in the caller's units; only the copy in size is scaled for the
  // view.
  window->padWidth = width;
  window->padHeight = height;
  Point32 size = {height, width};
  LPointsToScale(window, &size, 1); // the view's pad is in device units
  SetPadSize(view, size.h, size.v, (*view)->padMargin);
  // Panes that do not exist are skipped, so the same list serves split and unsplit views.
  if (invalidateAll)
    for (int16_t alt : {int16_t(2), int16_t(1), int16_t(0), int16_t(-1)})
      if (Pane pane = GetThePaneList(view, alt))
        CXInvalidateWindowRect(window->cxWindow, &(*pane)->rect);
}

// --- Automatic scrolling -------------------------------------------------------------------------

uint8_t VXAutoScrollEx(VXWindow *window, int16_t h, int16_t v, VXAutoScrollProc callback, void *data) {
  if (!onScreen(window) || !window->view)
    return 0;
  View view = window->view;
  Rect r;
  VXGetViewRect(window, &r, 1);
  // With a view from 0 to 100, r runs from -1 to 101. A mouse at -20 is pinned to -1, the top
  // edge, and one at 100 meets the bottom edge, while 99 meets neither.
  InsetRect(&r, -1, -1);
  // The point pinned into the grown rect lies on an edge only when the
  // mouse is beyond the view on that side.
  int16_t pv = std::clamp<int16_t>(v, r.top, int16_t(r.bottom - 1));
  int16_t ph = std::clamp<int16_t>(h, r.left, int16_t(r.right - 1));
  int16_t pane = (*view)->altView;
  if (pane == 2)
    return 0;
  // This widening must follow the pinning: it moves two edges away from the pinned point, so their
  // comparisons below cannot match.
  if (pane == 1)
    InsetRect(&r, -2, 0); // the left strip scrolls only vertically
  else if (pane == 0)
    InsetRect(&r, 0, -2); // the top strip scrolls only horizontally
  // The record lives on this stack frame, so window->autoScroll must be cleared before a return
  // that leaves the window alive.
  VXAutoScrollRec record = {callback, data, pane};
  if (callback)
    window->autoScroll = &record;
  (*view)->flags &= ~kViewScrolled;
  uint32_t start = VXGetTicks();
  // The id is copied now because the window cannot be read once it is gone. Looking the id up
  // after each scroll tells whether the window still exists.
  int32_t id = window->id;
  struct Edge {
    bool on;
    int16_t axis;
    bool up;
  };
  // All four tests are made before the first scroll. A mouse beyond a corner sets two of them and
  // scrolls along both axes.
  const Edge edges[4] = {{pv == r.top, 0, true},
                         {ph == r.left, 1, true},
                         {pv == r.bottom - 1, 0, false},
                         {ph == r.right - 1, 1, false}};
  for (const Edge &edge : edges) {
    if (!edge.on)
      continue;
    if (VXGetWindowFromId(id) != window)
      return 0;
    FocusGuard keep;
    SetPanel(window->panel);
    if (edge.up)
      ScrollUp(edge.axis);
    else
      ScrollDown(edge.axis);
    // The pane is selected again after each step so that the next edge scrolls the same one; a
    // view that has been replaced is left alone.
    if (VXGetWindowFromId(id) == window && window->view == view)
      SetAltView(view, pane);
  }
  if (VXGetWindowFromId(id) != window)
    return 0;
  window->autoScroll = nullptr;
  bool scrolled = (*view)->flags & kViewScrolled;
  if (scrolled) {
    // Paces repeated calls: a scroll that took 1 tick waits 1 more, and one that took 2 or longer
    // does not wait.
    uint32_t elapsed = GetElapsedTicks(start);
    if (elapsed < kAutoScrollTicks)
      VXDelay(kAutoScrollTicks - elapsed);
  }
  return scrolled ? 1 : 0;
}

// --- Update adjustment, overlay drawing and forced updates ---------------------------------------

void AdjustUpdateRgn(VXWindow *window, RgnHandle rgn, uint8_t invalidate, uint8_t inPad) {
  if (!onScreen(window) || !rgn)
    return;
  Pane pane = VXGetCurrentPane(window);
  if (!pane)
    return;
  RgnHandle region = GetScratchRgn();
  // The work is done on a scratch copy, so the caller's region stays unchanged.
  CopyRgn(rgn, region);
  if (inPad) {
    // Scaling comes before the shift because the pane's origin is subtracted from scaled
    // coordinates. With an origin of 100, a scaled line at 120 lands at 20.
    if (window->flags & kVXWindowScaled)
      (void)VXScaleRgn(window, region, true);
    OffsetRgn(region, clamp16(-(*pane)->originH), clamp16(-(*pane)->originV));
  }
  // Clipping to the visible region and then to the pane keeps the change off covered parts, bars
  // and other panes.
  SectRgn(region, (*window->panel)->visRgn, region);
  RgnHandle paneRgn = GetScratchRgn();
  RectRgn(paneRgn, &(*pane)->rect);
  SectRgn(region, paneRgn, region);
  if (invalidate)
    CXInvalidateWindowRgn(window->cxWindow, region);
  else
    CXValidateWindowRgn(window->cxWindow, region);
  ReleaseScratchRgn(paneRgn);
  ReleaseScratchRgn(region);
}

void AdjustUpdateRect(VXWindow *window, const Rect *rect, uint8_t invalidate) {
  if (rect && EmptyRect(rect))
    return;
  RgnHandle region = GetScratchRgn();
  RectRgn(region, rect ? rect : &kWholeWindow);
  // A null rect stands for the whole current pane: the oversized rectangle is passed without pad
  // conversion and clipped down there. An empty rect, in contrast, does nothing.
  AdjustUpdateRgn(window, region, invalidate, rect ? 1 : 0);
  ReleaseScratchRgn(region);
}

void VXSetOverlayState(VXWindow *window, int16_t state) {
  if (!onScreen(window))
    return;
  FocusGuard keep;
  SetPanel(window->panel);
  constexpr SInt16 kPatternCopy = 8, kPatternXor = 10; // framework draw modes 0 and 2
  // In exclusive-or mode drawing the same shape twice restores what was under it. States other
  // than 1 and 2 go back to copying.
  PenMode(state == 1 || state == 2 ? kPatternXor : kPatternCopy);
}

void VXEndOverlay(VXWindow *window) { VXSetOverlayState(window, 0); }

void VXUpdateWindow(VXWindow *window, uint8_t includeChildren) {
  if (!onScreen(window))
    return;
  FocusGuard keep;
  VXWindow *child = VXGetFirstChild(window);
  // The whole window is updated only if that touches no child the caller left out; otherwise the
  // update goes panel by panel.
  if (!window->parent && (!child || includeChildren)) {
    CXUpdateWindow(window->cxWindow);
  } else {
    CXUpdatePanel(window->panel, includeChildren);
    if (includeChildren)
      for (; child; child = VXGetNextWindow(child))
        if (child->windowClass == kVXClassDividedChild)
          CXUpdatePanel(child->panel, includeChildren);
  }
  // The flush comes last, so that what was just drawn reaches the screen before the function
  // returns.
  FlushDirtyPortBuffer(window);
}

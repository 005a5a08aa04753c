// Scrolling.cpp - scroll messages and their default handling.
//
// Divisions: sending scroll messages; the default scroll handling; moving
// the bits and drawing the exposed strip; structure clicks and bar
// tracking; the wheel.
#include "framework/window/Scrolling.h"

#include "framework/window/CXWindows.h"
#include "framework/window/DividedPanels.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"
#include "carbon/MacWindows.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

// Carries scrolling from its triggers (bar clicks, the wheel, direct requests) to the moved and
// redrawn content. Each trigger becomes a scroll message to the view's procedure; StdVwScrollMsg,
// the default handling, turns it into a clamped position, and ScrollAndUpdateView32 moves the
// bits, offsets the panes' pad rects and has the exposed region drawn. While a bar is tracked,
// this variable tells ScrollbarAction which view to scroll, so it is set before the control is
// clicked. Thumb scrolling works on the difference from the bar's startValue, which must be
// recorded before tracking and renewed after each thumb scroll. Procedures called on the way may
// dispose of the view or close the window, so callers keep the panel id and check again.
View gScrollBarActionView;

namespace {

constexpr uint16_t kAxisModifier = 1;         // modifiers bit 0: the horizontal axis
// Wheel messages hold the axis in a different bit from scroll messages, so the modifiers cannot be
// passed on as they are; StdVwMouseWheelMsg converts the bit to an axis argument.
constexpr uint16_t kWheelHorizontal = 0x200;  // wheel messages: the horizontal axis
constexpr uint16_t kWheelPageModifier = 0x800; // the option key
constexpr ControlPartCode kDividerPart = 5;
constexpr uint16_t kFirstOSXSystem = 0x1000;

ViewRecord &rec(View view) { return **view; }
PanelRecord &panelOf(View view) { return **rec(view).panel; }
CXWindow *windowOf(View view) { return panelOf(view).window; }

// The pad coordinate at the pane's leading edge serves as the scroll position on that axis, in the
// same units as the bar's value.
int32_t &paneStart(Pane pane, int16_t axis) {
  return axis == 0 ? (*pane)->padRect.top : (*pane)->padRect.left;
}

int32_t paneExtent(Pane pane, int16_t axis) {
  const Rect &r = (*pane)->rect;
  return axis == 0 ? r.bottom - r.top : r.right - r.left;
}

// A view with an own-scroll flag gets messages even without a bar. StdVwScrollMsg ignores line,
// page and thumb messages when there is no bar, so such a view has to act on them in its own
// procedure.
bool axisScrolls(View view, int16_t axis) {
  uint32_t own = axis == 0 ? kViewOwnVScroll : kViewOwnHScroll;
  return GetViewScrollBar(view, axis) || (rec(view).flags & own);
}

void sendToCurrentView(uint16_t kind, int16_t axis) {
  View view = GetTheView();
  if (view && axisScrolls(view, axis))
    CXSendScrollMessageToView(view, kind, axis, nullptr, 0);
}

// Only compares the pointer with the list and never dereferences it, so it can be asked about a
// window record that is already freed.
bool cxWindowAlive(CXWindow *window) {
  for (CXWindow *w = _mx.windowList; w; w = w->next)
    if (w == window)
      return true;
  return false;
}

// Goes by id because the panel handle may be gone, and compares the view without dereferencing it.
// A panel that now hosts another view also answers false.
bool viewAlive(View view, int32_t panelId) {
  Panel panel = CXGetPanelFromId(panelId);
  return panel && (*panel)->view == view;
}

int16_t barAxis(View view, ControlRef control) {
  return rec(view).hBar && (*rec(view).hBar)->control == control ? 1 : 0;
}

int16_t clamp16(int32_t value) {
  return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// Moves the bits of rect by dh, dv and adds what is exposed to exposed;
// a move larger than the rect erases and exposes all of it.
void scrollPane(Rect rect, int32_t dh, int32_t dv, RgnHandle exposed) {
  if (EmptyRect(&rect))
    return;
  RgnHandle part = GetScratchRgn();
  // Compared in 32 bits before any narrowing: a dv of 70000 in a pane 400 high lands here, instead
  // of being clamped to 32767 and passed on as a scroll.
  if (std::abs(dh) > rect.right - rect.left || std::abs(dv) > rect.bottom - rect.top) {
    EraseRect(&rect);
    RectRgn(part, &rect);
  } else {
    (void)CXScrollRect(&rect, clamp16(dh), clamp16(dv), 2, part);
  }
  // Added to what is there already, since a diagonal scroll calls this for up to three panes with
  // one region.
  UnionRgn(exposed, part, exposed);
  ReleaseScratchRgn(part);
}

// Draws the exposed region now, inside a narrowed update that keeps what
// was pending before.
void drawExposed(View view, RgnHandle exposed) {
  CXWindow *window = windowOf(view);
  RgnHandle pending = CXGetWindowUpdateRgn(window, nullptr);
  // The update region is emptied first so that it holds just the exposed part when BeginUpdate
  // clips drawing to it; the earlier content is kept in pending, which this function owns.
  if (pending && !EmptyRgn(pending))
    CXValidateEntireWindow(window);
  CXInvalidateWindowRgn(window, exposed);
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  FillEvtFields(&message);
  message.kind = kCXMsgDrawContent;
  message.message = uintptr_t(window->window);
  message.modifiers |= 1; // erased already: the exposed bits were filled with the background
  bool osx = _mx.systemVersion >= kFirstOSXSystem;
  Panel panel = rec(view).panel;
  int32_t panelId = (*panel)->id;
  WindowRef windowRef = window->window;
  BeginUpdate(windowRef);
  if (osx) {
    // The window only borrows the region. Both fields must be null again before the caller
    // releases it as a scratch region.
    window->extraClip = exposed;
    window->scrollUpdateRgn = exposed;
    QDAddRegionToDirtyRegion(window->port, exposed);
    (void)LockPortBits(window->port);
  }
  CXPanelChanged(panel);
  CXDispatchDrawViewContent(view, exposed, &message);
  if (!cxWindowAlive(window)) { // the drawing closed the window
    if (pending)
      DisposeRgn(pending);
    return;
  }
  if (osx) {
    (void)UnlockPortBits(window->port);
    window->extraClip = nullptr;
    window->scrollUpdateRgn = nullptr;
    if (CXGetPanelFromId(panelId))
      CXPanelChanged(panel);
  }
  EndUpdate(windowRef);
  if (pending) {
    // What was just drawn is taken out, and the rest is invalidated again for the next regular
    // update.
    DiffRgn(pending, exposed, pending);
    CXInvalidateWindowRgn(window, pending);
    DisposeRgn(pending);
  }
}

void trackBar(View view, ScrollBar bar, Point point, uint16_t modifiers, bool live) {
  ControlRef control = (*bar)->control;
  FocusScrollBars(view);
  (*bar)->startValue = GetControl32BitValue(control);
  // Set before HandleControlClick, because ScrollbarAction receives only the control and finds the
  // view through this variable.
  gScrollBarActionView = view;
  ControlPartCode result;
  {
    TrackingLoopGuard tracking;
    result = HandleControlClick(control, point, modifiers, live ? ScrollbarAction : nullptr);
  }
  // Mouse-ups are removed from both the classic event queue and the Carbon main queue, so that one
  // left over from tracking is not handled as a separate event.
  FlushEvents(mUpMask, 0);
  const EventTypeSpec mouseUp = {kEventClassMouse, kEventMouseUp};
  (void)FlushEventsMatchingListFromQueue(GetMainEventQueue(), 1, &mouseUp);
  if (gScrollBarActionView != view)
    return; // the view was disposed of while its bar was tracked
  // Without live tracking this is the only message a thumb drag sends. With it, each live scroll
  // has renewed startValue, so ScrollThumb sends something only if the thumb moved after the last
  // one.
  if (result == kControlIndicatorPart)
    ScrollThumb(view, bar, kCXMsgThumb);
}

void startDividerDrag(View view, CXMessage *message) {
  Panel panel = rec(view).panel;
  (void)FocusWindow(panelOf(view).window, panel);
  CXResizePanel(panel, message);
}

} // namespace

// --- Sending scroll messages -------------------------------------------------------------------

void CXSendScrollMessageToView(View view, uint16_t kind, int16_t axis, const Point32 *point,
                               int32_t value) {
  if (!view)
    return;
  FocusGuard keep;
  FocusPads(windowOf(view));
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  FillEvtFields(&message);
  // The bit is cleared first because FillEvtFields may have left it set, which would turn a
  // vertical scroll into a horizontal one.
  message.modifiers = uint16_t(message.modifiers & ~kAxisModifier);
  if (axis == 1)
    message.modifiers |= kAxisModifier;
  message.kind = kind;
  // A thumb message carries the bar's start value as 32 unsigned bits, and StdVwScrollMsg casts it
  // back, so the sign survives.
  message.message = (kind == kCXMsgThumb || kind == kCXMsgLiveThumb) ? uintptr_t(uint32_t(value)) : 0;
  if (kind == kCXMsgScrollTo) {
    Point32 target = point ? *point : Point32{0, 0};
    message.v = target.v;
    message.h = target.h;
    // The 16-bit copy saturates while v and h keep the full target: v 40000 gives where.v 32767.
    message.where = Point{clamp16(target.v), clamp16(target.h)};
  }
  rec(view).proc(view, &message);
}

void ScrollUp(int16_t axis) { sendToCurrentView(kCXMsgLineUp, axis); }
void ScrollDown(int16_t axis) { sendToCurrentView(kCXMsgLineDown, axis); }
void PageUp(int16_t axis) { sendToCurrentView(kCXMsgPageUp, axis); }
void PageDown(int16_t axis) { sendToCurrentView(kCXMsgPageDown, axis); }

void CXDidThumbEvent(View view, int16_t axis) {
  if (ScrollBar bar = GetViewScrollBar(view, axis))
    (*bar)->startValue = GetControl32BitValue((*bar)->control);
}

// --- The default scroll handling ---------------------------------------------------------------

void StdVwScrollMsg(View view, CXMessage *message) {
  int16_t axis = (message->modifiers & kAxisModifier) ? 1 : 0;
  Pane main = rec(view).mainPane;
  if (message->kind == kCXMsgScrollTo) {
    FocusGuard keep;
    Point32 target = {message->v < 0 ? 0 : message->v, message->h < 0 ? 0 : message->h};
    for (int16_t a : {int16_t(1), int16_t(0)}) {
      int32_t &coordinate = a == 0 ? target.v : target.h;
      if (ScrollBar bar = GetViewScrollBar(view, a)) {
        SetControl32BitValue((*bar)->control, coordinate);
        // The control pins the value to its own range, so reading it back yields the reachable
        // position. With a maximum of 500 and the pane at 200, a target of 900 becomes 500 and dv
        // is 200 - 500 = -300: the content moves up.
        coordinate = GetControl32BitValue((*bar)->control);
      } else {
        coordinate = 0;
      }
    }
    int32_t dv = (*main)->padRect.top - target.v;
    int32_t dh = (*main)->padRect.left - target.h;
    if (dv || dh) {
      (void)FocusWindow(windowOf(view), rec(view).panel);
      ScrollAndUpdateView32(view, dh, dv);
    }
    return;
  }
  // Besides dropping foreign kinds, this keeps the index into kSign below within its four entries.
  if (message->kind < kCXMsgLineUp || message->kind > kCXMsgLiveThumb)
    return;
  ScrollBar bar = GetViewScrollBar(view, axis);
  if (!bar)
    return;
  if (message->kind <= kCXMsgPageDown) {
    int32_t line = rec(view).lineAmount ? rec(view).lineAmount : kDefaultLineAmount;
    // The default page leaves one line of the old content in sight: a pane 400 high with a line of
    // 32 pages by 368.
    int32_t page = rec(view).pageAmount ? rec(view).pageAmount : paneExtent(main, axis) - line;
    static const int32_t kSign[4] = {-1, 1, -1, 1};
    int32_t amount = message->kind <= kCXMsgLineDown ? line : page;
    ScrollViewAxis(view, axis, kSign[message->kind - kCXMsgLineUp] * amount, 1);
    return;
  }
  // The control has already moved its thumb, so the distance is the current value less the start
  // value: 160 - 100 scrolls by 60, and the bar is not set again. CXDidThumbEvent then makes 160
  // the start, so the next live message counts only further movement.
  int32_t delta = GetControl32BitValue((*bar)->control) - int32_t(uint32_t(message->message));
  int32_t panelId = panelOf(view).id;
  ScrollViewAxis(view, axis, delta, 0);
  if (viewAlive(view, panelId)) // the redraw may have closed the window
    CXDidThumbEvent(view, axis);
}

void ScrollViewAxis(View view, int16_t axis, int32_t delta, uint8_t setBar) {
  Pane main = rec(view).mainPane;
  ScrollBar bar = GetViewScrollBar(view, axis);
  int32_t old = paneStart(main, axis);
  // Without a bar the maximum is 0, so the only position this can reach is 0.
  int32_t maximum = bar ? GetControl32BitMaximum((*bar)->control) : 0;
  // Widened so that a large delta cannot overflow before it is clamped.
  int64_t wanted = int64_t(old) + delta;
  int32_t now = wanted < 0 ? 0 : wanted > maximum ? maximum : int32_t(wanted);
  if (now == old)
    return;
  FocusGuard keep;
  if (setBar && bar) {
    FocusScrollBars(view);
    SetControl32BitValue((*bar)->control, now);
  }
  (void)FocusWindow(windowOf(view), rec(view).panel);
  // Content moves against the position: going from 100 to 130 gives dv = -30, up by 30 pixels.
  ScrollAndUpdateView32(view, axis == 1 ? old - now : 0, axis == 0 ? old - now : 0);
}

// --- Moving the bits -----------------------------------------------------------------------------

void ScrollAndUpdateView32(View view, int32_t dh, int32_t dv) {
  if (!dh && !dv)
    return;
  ViewRecord &v = rec(view);
  CXWindow *window = windowOf(view);
  Panel panel = v.panel;
  CXSaveBackgroundState();
  (void)SetBackgroundFromPanel(panel, 0, nullptr);
  RgnHandle exposed = GetScratchRgn();
  Pane main = v.mainPane, top = v.splitPanes[0], left = v.splitPanes[1];
  Rect rect = (*main)->rect;
  // On a diagonal move the panes go different ways (the top strip only sideways, the left strip
  // only up or down), so each is scrolled by itself. A move on one axis widens the rect over the
  // strip and needs a single scroll.
  if (dh && dv) {
    scrollPane(rect, dh, dv, exposed);
    if (top)
      scrollPane((*top)->rect, dh, 0, exposed);
    if (left)
      scrollPane((*left)->rect, 0, dv, exposed);
    // Pad rects change by the opposite sign: content that moves down shows an earlier part of the
    // pad. Index -1 is the main pane, 0 the top strip and 1 the left strip.
    OffsetPane32(view, -1, -dh, -dv);
    if (top)
      OffsetPane32(view, 0, -dh, 0);
    if (left)
      OffsetPane32(view, 1, 0, -dv);
  } else if (dv) {
    // The left strip scrolls vertically with the main pane.
    if (left)
      rect.left = (*left)->rect.left;
    scrollPane(rect, 0, dv, exposed);
    OffsetPane32(view, -1, 0, -dv);
    if (left)
      OffsetPane32(view, 1, 0, -dv);
  } else {
    // The top strip scrolls horizontally with the main pane.
    if (top)
      rect.top = (*top)->rect.top;
    scrollPane(rect, dh, 0, exposed);
    OffsetPane32(view, -1, -dh, 0);
    if (top)
      OffsetPane32(view, 0, -dh, 0);
  }
  CXRestoreBackgroundState();
  v.flags |= kViewScrolled;
  if ((*panel)->firstChild) {
    // Once the children are placed again, the update region is reset to this copy, so moving them
    // leaves no extra pending area.
    RgnHandle saved = CXGetWindowUpdateRgn(window, nullptr);
    if (AdjustChildPanels(panel)) {
      RecalcWindowVisRgns(panel);
      CXValidateEntireWindow(window);
      CXInvalidateWindowRgn(window, saved);
    }
    DisposeRgn(saved);
  }
  if (!EmptyRgn(exposed) && window->window && IsWindowVisible(window->window))
    drawExposed(view, exposed);
  ReleaseScratchRgn(exposed);
}

// --- Structure clicks and bar tracking -----------------------------------------------------------

void StdVwHStrucMsg(View view, CXMessage *message) {
  if (message->message & 3)
    return;
  Panel panel = rec(view).panel;
  // Read before tracking, because afterwards the view and its panel may no longer exist.
  int32_t panelId = (*panel)->id;
  CXWindow *window = (*panel)->window;
  Point point = message->where;
  const uint32_t hidden[2] = {kViewVBarHidden, kViewHBarHidden};
  bool hit = false;
  for (int16_t axis = 0; axis < 2 && !hit; ++axis) {
    ScrollBar bar = GetViewScrollBar(view, axis);
    if (!bar || (rec(view).flags & hidden[axis]))
      continue;
    ControlPartCode part = TestControl((*bar)->control, point);
    if (part == kDividerPart) {
      hit = true;
      startDividerDrag(view, message);
    } else if (part >= kControlUpButtonPart && part <= kControlPageDownPart) {
      hit = true;
      trackBar(view, bar, point, message->modifiers, true);
    } else if (part == kControlIndicatorPart) {
      hit = true;
      // With kViewNoLiveThumb no action procedure is passed, and the content jumps once when the
      // thumb is released.
      trackBar(view, bar, point, message->modifiers, !(rec(view).flags & kViewNoLiveThumb));
    }
  }
  // Tracking calls out to the view's procedure, which may dispose of it.
  if (!viewAlive(view, panelId))
    return;
  // The corner square where the bars meet acts as a divider handle, except in the window's first
  // top-level panel.
  if (!hit && panel != window->topPanels && ((*panel)->flags & kPanelGrowBox)) {
    const Rect &r = rec(view).viewRect;
    int16_t side = int16_t((*panel)->scrollBarWidth - ViewScrollBarOverlap());
    // The right and bottom of viewRect are inclusive, hence the + 1. With a right of 299 and a
    // side of 15 the square runs from 285 to 300, and PtInRect leaves out 300 itself.
    Rect square = {int16_t(r.bottom + 1 - side), int16_t(r.right + 1 - side), int16_t(r.bottom + 1),
                   int16_t(r.right + 1)};
    if (PtInRect(point, &square))
      startDividerDrag(view, message);
  }
  if (viewAlive(view, panelId))
    FocusPads(window);
}

void ScrollbarAction(ControlRef control, ControlPartCode part) {
  View view = gScrollBarActionView;
  if (!view)
    return;
  int16_t axis = barAxis(view, control);
  if (part >= kControlUpButtonPart && part <= kControlPageDownPart)
    CXSendScrollMessageToView(view, uint16_t(kCXMsgLineUp + (part - kControlUpButtonPart)), axis,
                              nullptr, 0);
  else if (part == kControlIndicatorPart)
    ScrollThumb(view, GetViewScrollBar(view, axis), kCXMsgLiveThumb);
}

void ScrollThumb(View view, ScrollBar bar, uint16_t kind) {
  if (!view || !bar)
    return;
  int32_t value = GetControl32BitValue((*bar)->control);
  // The start value is sent rather than the current one, as the receiver reads the current value
  // from the bar itself. An unmoved thumb sends nothing.
  if (value != (*bar)->startValue)
    CXSendScrollMessageToView(view, kind, barAxis(view, (*bar)->control), nullptr, (*bar)->startValue);
}

void SetScrollbarPane(ScrollBar bar, Pane pane) {
  if (bar)
    (*bar)->pane = pane;
}

Pane GetScrollbarPane(ScrollBar bar) { return bar ? (*bar)->pane : nullptr; }

// --- The wheel -----------------------------------------------------------------------------------

void StdVwMouseWheelMsg(View view, CXMessage *message) {
  int32_t distance = int32_t(uint32_t(message->message));
  int16_t axis = (message->modifiers & kWheelHorizontal) ? 1 : 0;
  Panel panel = rec(view).panel;
  if ((message->modifiers & kWheelPageModifier) && std::abs(distance) >= kWheelPageDistance) {
    // Paging acts on the current port's view, so this panel has to be made current first.
    SetPanel(panel);
    if (distance < 0)
      PageDown(axis);
    else
      PageUp(axis);
    return;
  }
  SetPanelView(panel, -1);
  int32_t line = rec(view).lineAmount;
  // The line amount is borrowed for one message so that a line scroll covers the wheel's distance:
  // -12 scrolls down by 12 pixels, whatever the view's own line amount.
  rec(view).lineAmount = std::abs(distance);
  if (distance < 0)
    ScrollDown(axis);
  else
    ScrollUp(axis);
  if (CXGetPanelFromId((*panel)->id) && (*panel)->view == view)
    rec(view).lineAmount = line;
}

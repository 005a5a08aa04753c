// VXEvents.cpp - framework events shared by both programs: dispatch, the default behaviour, the message procedures of framework windows and views, keys, double clicks, synthetic events and the hot-key registry.
//
// The modifier mapping and the hot keys' platform side are each program's
// own (VXEventsMac.cpp). Divisions: dispatch; the default handler; the
// window and view message procedures; building events; synthetic events;
// hot keys; mouse and cursor.
#include "framework/window/VXEvents.h"

#include "framework/window/Commands.h"
#include "framework/window/Cursor.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/FrameworkTest.h"
#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"
#include "framework/window/Scrolling.h"
#include "framework/window/Views.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/Scaling.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/Regions.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// Translates window and view messages into VXEvent records, sends them to a window's handler and
// supplies default behaviour for what the handler leaves alone. Events from the view procedure and
// the Send functions meet in DispatchEvent, whose default handler may pass keys, hot keys and
// commands on to the parent window. Control behaviour is reached through the optional hooks in
// gVXControlCalls, so this code also runs without a control layer. A handler may destroy its
// window, which is why code that goes on using the window afterwards first looks its id up again.
// The hot-key registry is a separate list, created at the first registration and searched by key
// code and masked modifiers.
LinkedList *gHotKeyRegistry = nullptr;

namespace {
constexpr int32_t kScaleOne = 0x1000000; // 1.0 in 8.24 fixed point
} // namespace

// --- Keys ------------------------------------------------------------------------------------------

void VXMapPlatformKey(uint8_t keyCode, VXEvent *event, uint8_t tabKey, std::span<const VXKeyMapping> map,
                      std::span<const uint8_t> functionKeys) {
  // The tab key is settled before the tables, since its result depends on the shift state already
  // stored in the event. A key found neither here nor in the tables leaves the event as it came
  // in.
  if (keyCode == tabKey) {
    bool back = event->key.shift;
    event->key.key = back ? kVXKeyBackTab : 9;
    event->key.special = back ? 1 : 0;
    return;
  }
  for (const VXKeyMapping &m : map) {
    if (m.keyCode == keyCode) {
      event->key.key = m.key;
      event->key.special = m.special;
      return;
    }
  }
  // The position in the table is the function-key number less one: the entry at index 4 becomes
  // kVXKeyF1 + 4, that is F5. The table must therefore list the keys in order without gaps.
  for (size_t k = 0; k < functionKeys.size(); ++k) {
    if (functionKeys[k] == keyCode) {
      event->key.key = uint16_t(kVXKeyF1 + k);
      event->key.special = 1;
      return;
    }
  }
}

// --- Dispatch --------------------------------------------------------------------------------------

namespace {

// Counts a dispatch to the window for its lifetime, when the window still
// exists at the end.
class WindowDispatchGuard {
public:
  // The id is copied now because the window's memory can't be read once a handler has destroyed
  // it.
  explicit WindowDispatchGuard(VXWindow *window) : window_(window), id_(window->id) {
    ++window->dispatchCount;
  }
  WindowDispatchGuard(const WindowDispatchGuard &) = delete;
  WindowDispatchGuard &operator=(const WindowDispatchGuard &) = delete;
  ~WindowDispatchGuard() {
    if (alive() && window_->dispatchCount > 0)
      --window_->dispatchCount;
  }
  // Looks the window up by the saved id and never dereferences the pointer, so it may be asked
  // after the window is gone. The destructor relies on it before touching the count.
  bool alive() const { return VXGetWindowFromId(id_) == window_; }

private:
  VXWindow *window_;
  int32_t id_;
};

// An update erases first, then lets the handler draw, then runs the automatic scrolling callback,
// and draws controls last so that they lie over the content. The handler's result is returned as
// it is; the default handler takes no part in updates.
uint8_t dispatchUpdate(VXWindow *window, VXEvent *event, const WindowDispatchGuard &guard) {
  if (window->flags & kVXWindowNoUpdates)
    return 0;
  VXMakeWindowCurrent(window);
  if (!(window->flags & kVXWindowNoErase))
    (void)VXEraseUpdate(window, event);
  uint8_t result = window->handler ? window->handler(window, event) : 0;
  if (!guard.alive())
    return result;
  if (event->update.scrolling && window->autoScroll) {
    auto *scroll = static_cast<VXAutoScrollRec *>(window->autoScroll);
    // The callback runs only for the pane it was set up for, and it may destroy the window just as
    // the handler may, hence the second check after it.
    if (scroll->callback && scroll->pane == window->altView)
      scroll->callback(window, scroll->data);
    if (!guard.alive())
      return result;
  }
  if (window->altView < 0) {
    if (!(window->flags & kVXWindowNoControlRedraw) && window->view) {
      if (gVXControlCalls.updateControls)
        gVXControlCalls.updateControls(window->view);
      UpdateContentChildren(window->view);
      if (gVXControlCalls.redrawFocusRing)
        gVXControlCalls.redrawFocusRing(window);
    }
    VXMouseDragUpdate(window, event);
  }
  return result;
}

} // namespace

// Returns nonzero when the event was handled. A handler's zero means "not mine" and brings in the
// default handler, except for updates. A null window or event counts as unhandled.
uint8_t DispatchEvent(VXWindow *window, VXEvent *event) {
  if (!window || !event)
    return 0;
  WindowDispatchGuard guard(window);
  if (event->kind == kVXEventUpdate)
    return dispatchUpdate(window, event, guard);
  VXMakeWindowCurrent(window);
  uint8_t result = window->handler ? window->handler(window, event) : 0;
  // The order of the test matters: after a handler that destroyed the window, the default handler
  // would work on freed memory.
  if (!result && guard.alive())
    result = VXDefaultEventHandler(window, event);
  return result;
}

// --- The default handler ---------------------------------------------------------------------------

uint8_t VXDefaultEventHandler(VXWindow *window, VXEvent *event) {
  VXMakeWindowCurrent(window);
  switch (event->kind) {
  case kVXEventCreate: {
    // A top-level dialog focuses its focus item (the control layer's).
    uint8_t result = 0;
    if (gVXControlCalls.defaultEvent)
      (void)gVXControlCalls.defaultEvent(window, event, &result);
    if (event->create.show)
      VXShowWindow(window);
    return 1;
  }
  case kVXEventClose: {
    // A top-level dialog ends with item 2; any other window is destroyed.
    uint8_t result = 0;
    // The hook's return value says whether the control layer took the close. With no hook, or one
    // that declines, the window is destroyed here, so callers must not use it after dispatching a
    // close.
    if (!gVXControlCalls.defaultEvent || !gVXControlCalls.defaultEvent(window, event, &result))
      VXDestroyWindow(window);
    return 1;
  }
  case kVXEventEndDialog:
    VXDestroyWindow(window);
    return 1;
  case kVXEventActivate:
  case kVXEventKeyboardNavigation:
  case kVXEventTrackControl: {
    // A dialog's controls go inactive and active again with it.
    uint8_t result = 1;
    // The result is preset to 1, so these events count as handled when no control layer is
    // installed.
    if (gVXControlCalls.defaultEvent)
      (void)gVXControlCalls.defaultEvent(window, event, &result);
    return result;
  }
  case kVXEventScroll:
  case kVXEventScrollTo:
    (void)DefaultScrollHandler(window, event);
    return 1;
  case kVXEventControl: {
    // Push buttons 1 and 2 end a dialog; check boxes, radio buttons and
    // disclosures take their new value.
    uint8_t result = 0;
    if (gVXControlCalls.defaultEvent)
      (void)gVXControlCalls.defaultEvent(window, event, &result);
    return result;
  }
  case kVXEventMouseMoved: {
    Point where = {event->mouse.v, event->mouse.h};
    ShowWindowCursor(window, where, int8_t(event->mouse.button), 0);
    return 1;
  }
  case kVXEventWheel: {
    if (!window->view)
      return 1;
    CXMessage message = {};
    FillEvtFields(&message);
    message.kind = kCXMsgWheel;
    message.message = uintptr_t(intptr_t(event->mouse.delta));
    // Only the button-up bit is kept from the freshly filled message; the other modifiers come
    // from the event, so a synthetic wheel event behaves by its own modifiers and not by the
    // keyboard's present state.
    message.modifiers = uint16_t((message.modifiers & kCXButtonUpModifier) |
                                 ExtractMacModifiers(event->mouse.modifiers));
    StdVwMouseWheelMsg(window->view, &message);
    return 1;
  }
  case kVXEventHotKey: {
    // Hot keys 33000 and 33001 turn the pages of the window's tab controls.
    uint8_t result = 0;
    // The hot key stops here only if the hook both took it and set a nonzero result. Otherwise it
    // travels up the parents like a key or command.
    if (gVXControlCalls.defaultEvent && gVXControlCalls.defaultEvent(window, event, &result) && result)
      return result;
    [[fallthrough]];
  }
  case kVXEventKey:
  case kVXEventCommand:
    // Each parent gets the event through DispatchEvent, so its own handler sees it before the
    // defaults do. At the window without a parent the climb ends: a command goes to
    // VXGlobalCommand, a key is reported handled, and an unclaimed hot key returns 0.
    if (window->parent)
      return DispatchEvent(window->parent, event);
    if (event->kind == kVXEventCommand)
      return VXGlobalCommand(event);
    return event->kind == kVXEventKey ? 1 : 0;
  default:
    return 0;
  }
}

// --- The window and view message procedures -------------------------------------------------------

void VXCoreWindowMsgProc(CXWindow *cxWindow, CXMessage *message) {
  // The vxWindow field is read only when the top panel is a framework panel; other windows get the
  // standard treatment below.
  VXWindow *window = IsVXPanel(cxWindow->topPanels) ? cxWindow->vxWindow : nullptr;
  if (!window) {
    CXDefaultWindowMessage(cxWindow, message);
    return;
  }
  switch (message->kind) {
  case kCXMsgKeyDown:
  case kCXMsgAutoKey:
    // The order sets the priority: a registered hot key wins over the control layer, and both win
    // over the standard key routing.
    if (ProcessHotKey(message))
      return;
    if (gVXControlCalls.key && gVXControlCalls.key(cxWindow, message))
      return;
    StdMXKeyMsg(cxWindow, message);
    return;
  case kCXMsgKeyUp:
    return;
  case kCXMsgClose:
    (void)VXSendGoAway(window);
    return;
  case kCXMsgZoom: {
    VXEvent event = {};
    event.kind = kVXEventZoom;
    (void)DispatchEvent(window, &event);
    return;
  }
  case kCXMsgWheel:
    if (gVXControlCalls.wheel && gVXControlCalls.wheel(cxWindow, message))
      return;
    StdMXMouseMsg(cxWindow, message);
    return;
  default:
    CXDefaultWindowMessage(cxWindow, message);
    return;
  }
}

namespace {

// The last mouse-down that was not a double click (window id 0: none).
struct DoubleClickRecord {
  int32_t windowId; // the window clicked in
  uint32_t when;    // ticks
  int32_t v, h;     // the 32-bit position
};
DoubleClickRecord gLastClick = {};

} // namespace

void VXTestForgetDoubleClick() { gLastClick = {}; }

namespace {

// Kind 8 or 10 for a mouse-down, keeping the double-click record.
uint8_t clickKind(VXWindow *window, const CXMessage *message) {
  // A second click pairs with the first only in the same window, within the system's double-click
  // time and at most 3 units away on each axis. After a click at (100, 100), one at (103, 98) is a
  // double click, while one at (104, 100) is a plain mouse-down.
  if (gLastClick.windowId && gLastClick.windowId == window->id &&
      message->when - gLastClick.when <= GetDblTime()) {
    bool near = std::abs(message->v - gLastClick.v) <= 3 && std::abs(message->h - gLastClick.h) <= 3;
    // The record is cleared before the answer, so a third quick click starts afresh instead of
    // pairing with the second.
    gLastClick = {};
    return near ? kVXEventDoubleClick : kVXEventMouseDown;
  }
  gLastClick = {window->id, message->when, message->v, message->h};
  return kVXEventMouseDown;
}

// The draw-content rectangle: what of the message's region the current
// pane shows, in pad coordinates.
bool updateRect(VXWindow *window, View view, Rect *out) {
  // Returns false when nothing of the pane needs drawing, and the caller then sends no update
  // event.
  CXWindow *cx = window->cxWindow;
  Pane pane = VXGetCurrentPane(window);
  if (!pane)
    return false;
  RgnHandle area = CXGetWindowVisRgn(cx, nullptr);
  if (!area)
    return false;
  SectRgn(area, (*(*view)->panel)->visRgn, area);
  // A pending scroll update region takes precedence over the ordinary one. With neither, the whole
  // visible part of the panel counts as needing an update.
  if (RgnHandle region = cx->scrollUpdateRgn ? cx->scrollUpdateRgn : cx->updateRgn)
    SectRgn(area, region, area);
  Rect bounds;
  GetRegionBounds(area, &bounds);
  DisposeRgn(area);
  Rect paneRect = (*pane)->rect;
  if (!SectRect(&bounds, &paneRect, &bounds))
    return false;
  // Device to logical units; one pixel more when scaled up horizontally.
  Point32 corners[2] = {{bounds.top + (*pane)->originV, bounds.left + (*pane)->originH},
                        {bounds.bottom + (*pane)->originV, bounds.right + (*pane)->originH}};
  // The pane's origin was added while still in device units, so the scaling must come after it: a
  // top of 50 in a pane scrolled by 200 is converted from 250.
  LPointsFromScale(window, corners, 2);
  auto clamp16 = [](int32_t value) { return int16_t(std::clamp<int32_t>(value, -32767, 32767)); };
  *out = Rect{clamp16(corners[0].v), clamp16(corners[0].h), clamp16(corners[1].v), clamp16(corners[1].h)};
  if (window->hScale > kScaleOne)
    InsetRect(out, -1, -1);
  return true;
}

} // namespace

void VXCoreViewMsgProc(View view, CXMessage *message) {
  // Each message either is finished in its case and returns, or fills in the event and breaks to
  // the single dispatch at the end. A view without a framework window gets the standard behaviour.
  VXWindow *window = view ? (*view)->window : nullptr;
  if (!window) {
    if (view)
      CXDefaultViewMessage(view, message);
    return;
  }
  // Handlers and dispatchUpdate read the pane from the window, so it has to be set from this view
  // before anything is dispatched.
  window->altView = int8_t(GetAltView(view));
  VXMakeWindowCurrent(window);
  VXSetOverlayState(window, 0);
  VXEvent event = {};
  switch (message->kind) {
  case kCXMsgIdle:
    // Windows that ask for mouse-moved events get no idle events; their cursor messages below
    // become kVXEventMouseMoved instead.
    if (window->flags & kVXWindowMouseMoved)
      return;
    VXSetAltView(window, -1);
    event.kind = kVXEventIdle;
    break;
  case kCXMsgMouseUp:
    VXBuildMouseEvent(message->h, message->v, int16_t(ExtractMouseButtonIdFromEvent(message)),
                      message->modifiers, &event);
    event.kind = kVXEventMouseUp;
    break;
  case kCXMsgKeyDown:
  case kCXMsgAutoKey:
    // The character sits in the low byte and the key code in the next one: 0x2461 gives character
    // 0x61 and key code 0x24.
    VXBuildKeyEvent(uint16_t(message->message & 0xFF), uint8_t((message->message >> 8) & 0xFF),
                    message->modifiers, &event);
    break;
  case kCXMsgActivate:
    if (window->flags & kVXWindowBeingDestroyed)
      return;
    // The view's own activation is done for child windows too, but the event goes only to a window
    // without a parent.
    StdVwActivateMsg(view, message);
    if (window->parent)
      return;
    event.kind = kVXEventActivate;
    event.activate.active = (message->modifiers & activeFlag) ? 1 : 0;
    break;
  case kCXMsgSize:
    SendSizeEvent(window, message->message == 1);
    return;
  case kCXMsgDrawContent:
    if (!VXIsWindowVisible(window, 0) || !updateRect(window, view, &event.update.rect))
      return;
    event.kind = kVXEventUpdate;
    event.update.scrolling = message->modifiers & 1;
    break;
  case kCXMsgHitStructure: {
    event.kind = kVXEventViewQuery;
    // The handler is asked before the standard hit handling because its answer sets the live-thumb
    // flag of the view. If it destroyed the window, the view must not be touched any more.
    int32_t id = window->id;
    uint8_t handles = DispatchEvent(window, &event);
    if (VXGetWindowFromId(id) != window)
      return;
    if (handles)
      (*view)->flags |= kViewNoLiveThumb;
    else
      (*view)->flags &= ~kViewNoLiveThumb;
    CXDefaultViewMessage(view, message);
    return;
  }
  case kCXMsgHitContent: {
    uint8_t button = ExtractMouseButtonIdFromEvent(message);
    // Only a plain button 0 click is offered to the controls; a command-click yields button 1 and
    // goes on to the window.
    if (button == 0 && gVXControlCalls.click && gVXControlCalls.click(window, view, message))
      return;
    if (window->flags & kVXWindowFocusOnClick) {
      int32_t id = window->id;
      // Taking the focus can be refused, and the handlers it runs can destroy the window; in both
      // cases the click is dropped.
      if (!VXSetFocusWindow(window, 1) || VXGetWindowFromId(id) != window)
        return;
    }
    Point32 position = {message->v, message->h};
    LPointsFromScale(window, &position, 1); // device to logical units
    VXBuildMouseEvent(position.h, position.v, button, message->modifiers, &event);
    // Replaces the mouse-down kind set by the builder. The kind is judged from the message's
    // device position, so the double-click distance doesn't change with the window's scale.
    event.kind = clickKind(window, message);
    break;
  }
  case kCXMsgLineUp:
  case kCXMsgLineDown:
  case kCXMsgPageUp:
  case kCXMsgPageDown:
  case kCXMsgThumb:
  case kCXMsgLiveThumb:
    // The part is the distance from kCXMsgLineUp, which DefaultScrollHandler adds back, so those
    // message constants must keep their order.
    VXBuildScrollEvent(window, uint8_t(message->modifiers & 1), uint8_t(message->kind - kCXMsgLineUp),
                       int32_t(message->message), &event);
    break;
  case kCXMsgScrollTo:
    event.kind = kVXEventScrollTo;
    event.scrollTo.v = message->v;
    event.scrollTo.h = message->h;
    break;
  case kCXMsgCursor: {
    if (!IsWindowActive(window->cxWindow->window))
      return;
    if (gVXControlCalls.enterToolTip && CXIsMouseMoveMessage(message))
      gVXControlCalls.enterToolTip(view, message);
    auto *container = reinterpret_cast<CXContainer *>(message->message);
    int8_t pane = container ? container->altView : kVXNoPane;
    Point where = {int16_t(message->v), int16_t(message->h)};
    if (window->flags & kVXWindowMouseMoved) {
      Point32 pad = {message->v, message->h};
      if (Pane p = GetThePaneList(view, pane))
        CXLocalToPanesPad(p, where, nullptr, nullptr, &pad);
      // The button field carries the pane here, and the default handler passes it to
      // ShowWindowCursor as such.
      VXBuildMouseEvent(pad.h, pad.v, pane, message->modifiers, &event);
      event.kind = kVXEventMouseMoved;
      break;
    }
    ShowWindowCursor(window, where, pane, 1);
    VXSetAltView(window, -1);
    event.kind = kVXEventIdle;
    event.idle.moved = CXIsMouseMoveMessage(message);
    break;
  }
  case kCXMsgModifiers:
    VXBuildKeyEvent(0, 0, message->modifiers, &event);
    event.kind = kVXEventModifiers;
    break;
  case kCXMsgWheel:
    VXBuildMouseEvent(message->h, message->v, 2, message->modifiers, &event);
    event.kind = kVXEventWheel;
    event.mouse.delta = int32_t(intptr_t(message->message));
    break;
  default:
    CXDefaultViewMessage(view, message);
    return;
  }
  (void)DispatchEvent(window, &event);
}

// --- Building events ----------------------------------------------------------------------------------

void VXBuildKeyEvent(uint16_t character, uint8_t keyCode, uint32_t carbonModifiers, VXEvent *out) {
  *out = {};
  out->kind = kVXEventKey;
  out->key.key = character;
  out->key.modifiers = BuildModifiersField(carbonModifiers, &out->key.shift, &out->key.option);
  out->key.keyCode = keyCode;
  // Comes last, so that the hook sees a complete event; VXMapPlatformKey, for one, reads the shift
  // state to tell tab from back tab.
  VXKeyHook(keyCode, out);
}

void VXBuildMouseEvent(int32_t h, int32_t v, int16_t button, uint32_t carbonModifiers, VXEvent *out) {
  *out = {};
  out->kind = kVXEventMouseDown;
  out->mouse.button = button;
  out->mouse.modifiers = BuildModifiersField(carbonModifiers, &out->mouse.shift, &out->mouse.option);
  // The 16-bit fields are pinned and the 32-bit ones keep the true position: a v of 40000 is
  // stored as 32767 in v and 40000 in v32.
  out->mouse.v = int16_t(std::clamp<int32_t>(v, -32768, 32767));
  out->mouse.h = int16_t(std::clamp<int32_t>(h, -32768, 32767));
  out->mouse.v32 = v;
  out->mouse.h32 = h;
}

void VXBuildScrollEvent(VXWindow *window, uint8_t axis, uint8_t part, int32_t value, VXEvent *out) {
  *out = {};
  out->kind = kVXEventScroll;
  out->scroll.part = part;
  out->scroll.axis = axis;
  View view = window ? window->view : nullptr;
  ScrollBar bar = view ? GetViewScrollBar(view, axis) : nullptr;
  int32_t barValue = bar && (*bar)->control ? GetControl32BitValue((*bar)->control) : 0;
  // Parts 0 to 3 carry no position of their own and report the bar's current value. Higher parts
  // report the value passed in, with the bar's value beside it; a missing bar counts as 0.
  if (part <= 3) {
    out->scroll.value = barValue;
  } else {
    out->scroll.value = value;
    out->scroll.thumbValue = barValue;
  }
}

uint8_t VXIsDeletionKey(uint16_t key) { return key == 8 || key == 127 || key == kVXKeyClear; }

// --- Synthetic events -----------------------------------------------------------------------------------

uint8_t SendCreateEvent(VXWindow *window, int16_t focusItem, uint8_t show) {
  // Taken beforehand so that the return value can tell whether the window survived its own
  // creation event.
  int32_t id = window->id;
  VXEvent event = {};
  event.kind = kVXEventCreate;
  event.create.focusItem = focusItem;
  event.create.show = show;
  (void)DispatchEvent(window, &event);
  return VXGetWindowFromId(id) == window;
}

void SendDestroyEvent(VXWindow *window) {
  VXEvent event = {};
  event.kind = kVXEventDestroy;
  (void)DispatchEvent(window, &event);
}

void SendSizeEvent(VXWindow *window, uint8_t live) {
  VXEvent event = {};
  event.kind = kVXEventSize;
  event.size.live = live;
  if (View view = window->view; view && (*view)->viewRgn) {
    Rect bounds;
    GetRegionBounds((*view)->viewRgn, &bounds);
    event.size.height = int16_t(bounds.bottom - bounds.top);
    event.size.width = int16_t(bounds.right - bounds.left);
  }
  (void)DispatchEvent(window, &event);
}

uint8_t SendFocusEvent(VXWindow *window, uint8_t gaining) {
  uint8_t refused = 0;
  VXEvent event = {};
  event.kind = kVXEventFocus;
  event.focus.answer = &refused;
  event.focus.gaining = gaining;
  (void)DispatchEvent(window, &event);
  // The handler refuses by writing a nonzero value through the answer pointer. That counts only
  // when losing the focus; gaining it succeeds whatever was written.
  return gaining || !refused;
}

// Any hook may be null, so test it before calling.
VXControlCalls gVXControlCalls;

void SendControlEvent(VXWindow *window, ControlWrapperRec *control, int32_t a, int32_t b) {
  if (gVXControlCalls.controlEvent)
    gVXControlCalls.controlEvent(window, control, a, b);
}

void ScrollPadTo(VXWindow *window, int32_t h, int32_t v) {
  VXEvent event = {};
  event.kind = kVXEventScrollTo;
  Point32 position = {v, h};
  LPointsToScale(window, &position, 1); // logical to device units
  event.scrollTo.v = position.v;
  event.scrollTo.h = position.h;
  (void)DispatchEvent(window, &event);
}

uint8_t DefaultScrollHandler(VXWindow *window, VXEvent *event) {
  View view = window ? window->view : nullptr;
  if (!view)
    return 0;
  CXMessage message = {};
  FillEvtFields(&message);
  // Bit 0 of a scroll message's modifiers selects the axis, so whatever the fill left there must
  // go before the event's axis is set.
  message.modifiers &= uint16_t(~1u);
  if (event->kind == kVXEventScrollTo) {
    message.kind = kCXMsgScrollTo;
    message.v = event->scrollTo.v;
    message.h = event->scrollTo.h;
    message.where = {int16_t(std::clamp<int32_t>(message.v, -32768, 32767)),
                     int16_t(std::clamp<int32_t>(message.h, -32768, 32767))};
  } else {
    message.kind = uint16_t(kCXMsgLineUp + event->scroll.part);
    if (event->scroll.part >= 4)
      message.message = uintptr_t(intptr_t(event->scroll.value));
    if (event->scroll.axis)
      message.modifiers |= 1;
  }
  (*view)->lineAmount = window->scrollLine;
  (*view)->pageAmount = window->scrollPage;
  // The line and page amounts are copied to the view beforehand, so changes to the window's
  // settings take effect with the next scroll.
  StdVwScrollMsg(view, &message);
  return 1;
}

// --- Hot keys ---------------------------------------------------------------------------------------

VXErrorCode VXRegisterHotKey(uint16_t keyCode, uint32_t modifiers, uint16_t id) {
  // At least one modifier within the mask is required, so a bare key can't become a hot key.
  if (id == 0 || !(modifiers & kVXHotKeyModifierMask))
    return kVXHotKeyParamErr;
  if (HotKey *existing = FindRegistredHotKey(keyCode, modifiers)) {
    // A key and modifier pair has one entry: registering it again with id 7 after id 5 leaves a
    // single entry with 7.
    existing->id = id;
    VXHotKeysChanged();
    return noErr;
  }
  if (!gHotKeyRegistry && !(gHotKeyRegistry = LLCreate(gGenPool, sizeof(HotKey), kLLHeaderInPool)))
    return memFullErr;
  auto *hotKey = static_cast<HotKey *>(LLAppend(gHotKeyRegistry, nullptr));
  if (!hotKey)
    return memFullErr;
  hotKey->keyCode = keyCode;
  // Stored masked, because FindRegistredHotKey masks the modifiers it is given before comparing.
  hotKey->modifiers = uint16_t(modifiers & kVXHotKeyModifierMask);
  hotKey->id = id;
  VXHotKeysChanged();
  return noErr;
}

HotKey *FindRegistredHotKey(uint16_t keyCode, uint32_t modifiers) {
  if (!gHotKeyRegistry)
    return nullptr;
  for (auto *hotKey = static_cast<HotKey *>(gHotKeyRegistry->head); hotKey; hotKey = hotKey->next)
    if (hotKey->keyCode == keyCode && hotKey->modifiers == (modifiers & kVXHotKeyModifierMask))
      return hotKey;
  return nullptr;
}

OSStatus RawKeyDownFilter(EventRef event) {
  char character = 0;
  UInt32 keyCode = 0, modifiers = 0;
  (void)GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
  (void)GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
  (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers);
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgKeyDown;
  // Packed as in a key-down message, key code above character. A parameter that could not be read
  // stays 0.
  message.message = ((keyCode & 0xFF) << 8) | uint8_t(character);
  message.modifiers = uint16_t((modifiers & ~UInt32(btnState | activeFlag)) |
                               (message.modifiers & kCXButtonUpModifier));
  // noErr ends the Carbon event's journey, while eventNotHandledErr lets it go on as ordinary
  // typing.
  return ProcessHotKey(&message) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

uint8_t VXSendHotKey(uint16_t id) {
  VXWindow *focus = nullptr, *controlWindow = nullptr;
  (void)VXGetFocusWindow(nullptr, &focus, &controlWindow);
  VXWindow *target = controlWindow ? controlWindow : focus;
  if (!target)
    return 0;
  VXEvent event = {};
  event.kind = kVXEventHotKey;
  event.hotKey.id = id;
  return DispatchEvent(target, &event) ? 1 : 0;
}

// --- Mouse and cursor -------------------------------------------------------------------------------

uint8_t ExtractMouseButtonIdFromEvent(CXMessage *message) {
  if (message->kind == kCXMsgWheel)
    return 2;
  if (message->kind == kCXMsgMouseDown || message->kind == kCXMsgHitContent ||
      message->kind == kCXMsgHitStructure) {
    // An explicit button number in the message wins; otherwise the command key turns button 0 into
    // button 1.
    if (message->message == 1)
      return 1;
    if (message->message == 2)
      return 2;
  }
  return (message->modifiers & cmdKey) ? 1 : 0;
}

void ShowWindowCursor(VXWindow *window, Point point, int8_t pane, uint8_t inLocal) {
  if (!window || (window->flags & kVXWindowKeepCursor))
    return;
  if (pane != kVXMainPane) { // a split pane, or no pane at all: the mouse left the view
    VXSetCursor(0);
    return;
  }
  // An edit field under the mouse shows the I-beam.
  if (!(window->flags & kVXWindowCursorIgnoresControls) && gVXControlCalls.editTextAt && window->view) {
    if (inLocal) {
      // The edit-field test wants pad coordinates. Without a main pane the local point is used
      // unchanged.
      Point32 pad = {point.v, point.h};
      if (Pane p = GetThePaneList(window->view, kVXMainPane))
        CXLocalToPanesPad(p, point, nullptr, nullptr, &pad);
      point = Point{int16_t(pad.v), int16_t(pad.h)};
    }
    if (gVXControlCalls.editTextAt(window, point)) {
      VXSetCursor(kVXIBeamCursor);
      return;
    }
  }
  VXSetCursor(window->cursorId);
}

uint8_t VXTestMacKeyMap(const uint8_t *keyMap, uint8_t keyCode) {
  // One bit per key, lowest bit first: key code 55 is bit 7 of byte 6.
  return (keyMap[keyCode / 8] >> (keyCode % 8)) & 1;
}

uint8_t VXTestMacKey(uint8_t keyCode) {
  KeyMap keys;
  GetKeys(keys);
  return VXTestMacKeyMap(keys, keyCode);
}

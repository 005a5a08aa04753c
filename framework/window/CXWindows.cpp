// CXWindows.cpp - the Carbon-level windows shared by both programs: messages, their dispatch, the default routing to panels, invalidation in window coordinates, forced updates and idle timers.
//
// Creating and destroying a CX window are each program's own
// (CXWindowsMac.cpp, CXWindowsWin.cpp). Divisions: messages and dispatch;
// default routing; window coordinates; forced updates; idle timers; the
// Carbon window handler.
#include "framework/window/CXWindows.h"

#include "framework/window/DividedPanels.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "framework/draw/ToolTips.h"

#include "foundation/Memory.h"

#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/Regions.h"

#include <cmath>
#include <iterator>

// --- Messages and dispatch ---------------------------------------------------------------------

namespace {

// FillEvtFields with a given mouse position.
void fillEvtFieldsAt(CXMessage *message, Point where) {
  // The position is stored twice, as a point and as v and h, so code that converts it has to
  // rewrite all three fields, as StdMXMouseMsg does.
  message->where = where;
  message->v = where.v;
  message->h = where.h;
  message->when = TickCount();
  // One read gives the button too (btnState: up), as Button() reads it.
  UInt32 keys = GetCurrentKeyModifiers();
  // activeFlag is stripped, so an activation has to set it itself, as windowEvent does before
  // StdMXActivateMsg tests it.
  message->modifiers = uint16_t((keys & ~UInt32(btnState | activeFlag)) |
                                ((keys & btnState) ? kCXButtonUpModifier : 0));
}

} // namespace

// Fills in position, time and modifiers only. Kind and message stay the caller's to set, and
// changes to the modifiers must come after this call, which overwrites them.
void FillEvtFields(CXMessage *message) {
  Point where = {0, 0};
  CXGlobalMouse(&where);
  fillEvtFieldsAt(message, where);
}

// A null window or one without a message procedure is skipped. The procedure may destroy the
// window, so a caller must check CXIsLiveWindow before it uses the record again.
void CXDispatchWindowEvent(CXWindow *cxWindow, CXMessage *message) {
  if (!cxWindow || !cxWindow->messageProc)
    return;
  DispatchDepthGuard depth;
  FocusPads(cxWindow);
  cxWindow->messageProc(cxWindow, message);
}

// The answer says that a document or modal window was found to receive the message, not that its
// procedure did anything with it.
uint8_t CXDispatchActiveWindowEvent(CXMessage *message) {
  CXWindow *cx = GetCXWindowFromWindow(CXGetFrontWindow(kCXTypeDocument | kCXTypeModal));
  if (!cx)
    return 0;
  CXDispatchWindowEvent(cx, message);
  return 1;
}

// --- Default routing -------------------------------------------------------------------------------

namespace {

// Makes the panel current and hands it the message.
void sendToPanel(Panel panel, CXMessage *message) {
  // The panel is made current before its procedure runs, and stays current afterwards; a panel
  // without a procedure becomes current too.
  SetPanel(panel);
  if ((*panel)->proc)
    (*panel)->proc(panel, message);
}

} // namespace

void CXDefaultWindowMessage(CXWindow *cxWindow, CXMessage *message) {
  switch (message->kind) {
  case kCXMsgMouseDown:
  case kCXMsgMouseUp:
  case kCXMsgWheel:
    StdMXMouseMsg(cxWindow, message);
    break;
  case kCXMsgKeyDown:
  case kCXMsgAutoKey:
  case kCXMsgModifiers:
    StdMXKeyMsg(cxWindow, message);
    break;
  case kCXMsgUpdate:
    StdMXUpdateMsg(cxWindow, message);
    break;
  case kCXMsgActivate:
    StdMXActivateMsg(cxWindow, message);
    break;
  case kCXMsgDrag:
    StdMXDragMsg(cxWindow, message);
    break;
  case kCXMsgClose:
  case kCXMsgZoom:
    // No panel sees these by default. For a zoom, windowEvent resizes the window itself once the
    // dispatch returns.
    break;
  case kCXMsgCursor:
    StdMXCursorMsg(cxWindow, message);
    break;
  default:
    // Kinds without a case of their own, such as the idle message from CXServiceIdleTimer2, go to
    // the panel tree from the top.
    if (cxWindow->topPanels)
      RecursivePanelDispatch(cxWindow->topPanels, message, 0);
    break;
  }
}

// Converts the message's global position to window coordinates in place, so the same message must
// not be passed through here twice.
void StdMXMouseMsg(CXWindow *cxWindow, CXMessage *message) {
  Point local = message->where;
  CXGlobalToWindow(cxWindow, &local);
  message->where = local;
  message->v = local.v;
  message->h = local.h;
  Panel panel = nullptr;
  if (message->kind == kCXMsgMouseUp) {
    // A release goes to the panel that got the press, wherever the mouse is now, so a drag that
    // ends over another panel is still finished by the one that began it.
    panel = cxWindow->mouseDownPanel;
  } else if (message->kind == kCXMsgWheel) {
    // The wheel follows the keyboard panel, not the panel under the mouse, and is dropped when
    // that panel is hidden or there is none.
    if (cxWindow->keyboardPanel && IsPanelHierarchyVisible(cxWindow->keyboardPanel, 0))
      panel = cxWindow->keyboardPanel;
  } else if (cxWindow->topPanels) {
    // A press outside the panels stores null here, so the release that follows it is dropped as
    // well. The panel found receives the press as kCXMsgHitContent rather than as a mouse-down.
    panel = FindPanel(cxWindow->topPanels, local);
    cxWindow->mouseDownPanel = panel;
    message->kind = kCXMsgHitContent;
  }
  if (panel)
    sendToPanel(panel, message);
}

void StdMXKeyMsg(CXWindow *cxWindow, CXMessage *message) {
  Panel panel = cxWindow->keyboardPanel;
  if (panel && IsPanelHierarchyVisible(panel, 1))
    sendToPanel(panel, message);
}

// Redraws the panels against the window's whole visible region, in window coordinates. If either
// region cannot be allocated, the other is released and nothing is drawn.
void StdMXUpdateMsg(CXWindow *cxWindow, CXMessage *message) {
  CXPortReset(cxWindow);
  RgnHandle visible = CXGetWindowVisRgn(cxWindow, nullptr);
  RgnHandle work = NewRgn();
  if (!visible || !work) {
    if (visible)
      DisposeRgn(visible);
    if (work)
      DisposeRgn(work);
    return;
  }
  // The version is compared by its hexadecimal digits: 0x1000 passes and 0x0922 does not.
  bool osx = _mx.systemVersion > 0x0FFF;
  if (osx) {
    // updateRgn borrows the local region for the length of this pass and does not own it.
    cxWindow->updateRgn = visible;
    (void)QDAddRegionToDirtyRegion(cxWindow->port, visible);
    (void)LockPortBits(cxWindow->port);
  }
  if (cxWindow->topPanels) {
    // The structure pass covers the whole tree before the content pass starts, so content is drawn
    // over structure, even that of another panel.
    RecursePanelUpdates(cxWindow->topPanels, visible, work, message, kCXMsgDrawStructure, 0);
    RecursePanelUpdates(cxWindow->topPanels, visible, work, message, kCXMsgDrawContent, 0);
  }
  if (osx)
    (void)UnlockPortBits(cxWindow->port);
  // Cleared before the region it points to is disposed of; otherwise the window would keep a dead
  // handle.
  cxWindow->updateRgn = nullptr;
  DisposeRgn(work);
  DisposeRgn(visible);
  CXPortReset(cxWindow);
}

void StdMXActivateMsg(CXWindow *cxWindow, CXMessage *message) {
  // The timer is stopped for both directions and started again only on activation, so a
  // deactivated window is left without one. The panels hear of the change before the menus are set
  // up.
  CXKillTimer(cxWindow->idleTimer);
  cxWindow->idleTimer = nullptr;
  if (cxWindow->topPanels)
    RecursivePanelDispatch(cxWindow->topPanels, message, 1);
  if (message->modifiers & activeFlag) {
    CXSetupMenus(1);
    CXInstallIdleTimer(cxWindow);
  }
}

void StdMXCursorMsg(CXWindow *cxWindow, CXMessage *message) {
  // The message field carries a pointer to the container under the mouse. Null, or a container
  // without a panel, means plain window area and gives the arrow.
  auto *container = reinterpret_cast<CXContainer *>(message->message);
  Panel panel = container ? container->panel : nullptr;
  if (!panel) {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    return;
  }
  SetPanel(panel);
  Point local = message->where;
  CXGlobalToWindow(cxWindow, &local);
  message->where = local;
  message->v = local.v;
  message->h = local.h;
  if (cxWindow->cursorPanel && cxWindow->cursorPanel != panel) {
    // The panel being left gets its own copy, so whatever its procedure changes in the message
    // does not reach the panel being entered.
    CXMessage copy = *message;
    Panel previous = cxWindow->cursorPanel;
    // Taken before the call, since the previous panel may no longer exist after it; an id can be
    // looked up where an old handle cannot be followed.
    int32_t previousId = (*previous)->id;
    sendToPanel(previous, &copy);
    if (!CXGetPanelFromId(previousId) || !CXGetPanelFromId((*panel)->id))
      return; // the handler took the panels away
    // Sending to the previous panel made that one current, so the entered panel has to be made
    // current again.
    SetPanel(panel);
  }
  View view = (*panel)->view;
  // The container's alternate view is in force only during the panel's procedure; the view's
  // former one is kept here to be put back.
  int16_t savedAlt = view ? GetAltView(view) : kNoAltView;
  if (view && container->altView != kNoAltView)
    SetAltView(view, container->altView);
  int32_t panelId = (*panel)->id;
  // Recorded before the call, because the procedure may destroy the window; after it nothing here
  // touches cxWindow.
  cxWindow->cursorPanel = panel;
  sendToPanel(panel, message);
  // The alternate view goes back only if the panel still exists and still has the same view, as
  // the procedure may have removed or replaced either.
  if (view && CXGetPanelFromId(panelId) && (*panel)->view == view)
    SetAltView(view, savedAlt);
}

// --- Window coordinates ---------------------------------------------------------------------------------

namespace {

// The port's own coordinates need not start at zero. Window coordinates count from this corner, so
// adding it turns window into port coordinates and subtracting it does the reverse.
Point portOrigin(CXWindow *cxWindow) {
  Rect bounds;
  GetPortBounds(cxWindow->port, &bounds);
  return Point{bounds.top, bounds.left};
}

// Runs change on the region offset by the port origin, then offsets it back.
template <class Change> void inPortCoordinates(CXWindow *cxWindow, RgnHandle rgn, Change change) {
  // The caller's region is moved itself, not a copy. The origin is read once, so both offsets
  // cancel and the region comes back as it was, whatever change does to the window.
  Point origin = portOrigin(cxWindow);
  OffsetRgn(rgn, origin.h, origin.v);
  change(rgn);
  OffsetRgn(rgn, int16_t(-origin.h), int16_t(-origin.v));
}

} // namespace

void CXInvalidateWindowRect(CXWindow *cxWindow, const Rect *rect) {
  if (!cxWindow || !rect || EmptyRect(rect))
    return;
  // With port bounds starting at top 10, left 20, a window rectangle from 0,0 to 5,5 is
  // invalidated as 10,20 to 15,25. The shift is made on a copy, so the caller's rectangle keeps
  // its values.
  Point origin = portOrigin(cxWindow);
  Rect r = *rect;
  OffsetRect(&r, origin.h, origin.v);
  (void)InvalWindowRect(cxWindow->window, &r);
}

void CXInvalidateWindowRgn(CXWindow *cxWindow, RgnHandle rgn) {
  if (cxWindow && rgn)
    inPortCoordinates(cxWindow, rgn, [&](RgnHandle r) { (void)InvalWindowRgn(cxWindow->window, r); });
}

void CXValidateWindowRgn(CXWindow *cxWindow, RgnHandle rgn) {
  if (cxWindow && rgn)
    inPortCoordinates(cxWindow, rgn, [&](RgnHandle r) { (void)ValidWindowRgn(cxWindow->window, r); });
}

void CXValidateEntireWindow(CXWindow *cxWindow) {
  if (!cxWindow)
    return;
  Rect bounds;
  // Port bounds are already in port coordinates, so no offset is added here.
  GetPortBounds(cxWindow->port, &bounds);
  (void)ValidWindowRect(cxWindow->window, &bounds);
}

// Fills the region passed in, or makes a new one when given null, which the caller must then
// dispose of. The answer is null only if that new region cannot be made.
RgnHandle CXGetWindowVisRgn(CXWindow *cxWindow, RgnHandle rgn) {
  if (!rgn && !(rgn = NewRgn()))
    return nullptr;
  GetPortVisibleRegion(cxWindow->port, rgn);
  Point origin = portOrigin(cxWindow);
  OffsetRgn(rgn, int16_t(-origin.h), int16_t(-origin.v));
  return rgn;
}

// Ownership is as in CXGetWindowVisRgn. The Window Manager gives the update region in global
// coordinates: with the port's corner at global top 100, left 50, damage starting at 110,60 comes
// back as 10,10.
RgnHandle CXGetWindowUpdateRgn(CXWindow *cxWindow, RgnHandle rgn) {
  if (!rgn && !(rgn = NewRgn()))
    return nullptr;
  (void)GetWindowRegion(cxWindow->window, kWindowUpdateRgn, rgn);
  // The port's top-left corner in global coordinates: window-local 0,0.
  Point topLeft = portOrigin(cxWindow);
  // LocalToGlobal works in the current port, so the window's port is made current for that one
  // call and the caller's is put back.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(cxWindow->port);
  LocalToGlobal(&topLeft);
  SetPort(saved);
  OffsetRgn(rgn, int16_t(-topLeft.h), int16_t(-topLeft.v));
  return rgn;
}

// --- Forced updates ------------------------------------------------------------------------------------------

void SendGoAway(CXWindow *cxWindow) {
  // Only asks: the message procedure decides whether the window closes, and nothing is destroyed
  // here. A kEventWindowClose from the system sends the same message.
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgClose;
  CXDispatchWindowEvent(cxWindow, &message);
}

// Dispatches an update event at once instead of waiting for the event loop. The drawing itself
// comes back to windowEvent as kEventWindowDrawContent, through the window's standard handler.
void CXSendWindowUpdateEvent(CXWindow *cxWindow) {
  FocusGuard focus;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowUpdate, 0, kEventAttributeUserEvent,
                  &event) != noErr)
    return;
  WindowRef window = cxWindow->window;
  (void)SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  (void)CXDispatchEventRef(event);
  ReleaseEvent(event);
}

void CXUpdateWindow(CXWindow *cxWindow) {
  if (!cxWindow)
    return;
  RgnHandle update = CXGetWindowUpdateRgn(cxWindow, nullptr);
  if (!update)
    return;
  // The region is only needed for this test, so it is released before the dispatch, and a window
  // with no damage gets no event.
  bool pending = !EmptyRgn(update);
  DisposeRgn(update);
  if (pending)
    CXSendWindowUpdateEvent(cxWindow);
}

// Redraws one panel's damage now and leaves the rest of the window's damage pending.
void CXUpdatePanel(Panel panel, uint8_t flag) {
  if (!panel)
    return;
  CXWindow *cx = (*panel)->window;
  RgnHandle update = CXGetWindowUpdateRgn(cx, nullptr);
  RgnHandle share = NewRgn();
  if (update && share && !EmptyRgn(update)) {
    GetPanelVisRgn(panel, flag == 0 ? 0 : 1, share);
    SectRgn(share, update, share);
    if (!EmptyRgn(share)) {
      // When all the damage lies in the panel, an ordinary window update does the work and nothing
      // has to be put back.
      if (EqualRgn(share, update)) {
        CXSendWindowUpdateEvent(cx);
      } else {
        // The event draws whatever is invalid, so the window's damage is first narrowed to the
        // panel's share. If columns 0 to 100 are damaged and the panel holds 0 to 40, only 0 to 40
        // is drawn here.
        CXValidateEntireWindow(cx);
        CXInvalidateWindowRgn(cx, share);
        CXSendWindowUpdateEvent(cx);
        // The rest, 40 to 100 in that example, is invalidated again only after the event; done
        // earlier, it would have been drawn along with the panel.
        DiffRgn(update, share, update);
        CXInvalidateWindowRgn(cx, update);
      }
    }
  }
  if (update)
    DisposeRgn(update);
  if (share)
    DisposeRgn(share);
}

// --- Idle timers ------------------------------------------------------------------------------------------------

int32_t CXGetWindowIdleInterval(CXWindow *cxWindow) {
  // A null window reads the default interval. -2 stands for the caret blink time, looked up at
  // each call, and other negative values give 0x7FFFFFFF, which CXInstallIdleTimer takes as no
  // timer.
  int32_t ticks = cxWindow ? cxWindow->idleInterval : _mx.defaultIdleInterval;
  if (ticks == -2)
    return int32_t(GetCaretTime());
  return ticks < 0 ? 0x7FFFFFFF : ticks;
}

void CXSetWindowIdleInterval(CXWindow *cxWindow, int32_t ticks) {
  // Negative values other than -2 are stored as -1, so -5 becomes -1.
  if (ticks < 0 && ticks != -2)
    ticks = -1;
  if (!cxWindow) {
    _mx.defaultIdleInterval = ticks;
    return;
  }
  cxWindow->idleInterval = ticks;
  // An inactive window without a timer only stores the interval; StdMXActivateMsg installs the
  // timer when the window is activated.
  if (cxWindow->idleTimer || IsWindowActive(cxWindow->window))
    CXInstallIdleTimer(cxWindow);
}

void CXInstallIdleTimer(CXWindow *cxWindow) {
  // The old timer goes first, so a window has at most one, and an interval that means no timer
  // also stops the one running.
  CXKillTimer(cxWindow->idleTimer);
  cxWindow->idleTimer = nullptr;
  int32_t ticks = CXGetWindowIdleInterval(cxWindow);
  if (ticks == 0x7FFFFFFF)
    return;
  // 59.2 ticks to the second, as the layer has always counted them.
  double ms = std::floor(double(ticks) / 59.2 * 1000.0);
  // 30 ticks give 506 ms and 0 ticks give 1, so the timer never gets a zero interval. Large tick
  // counts exceed 32 bits in milliseconds and are capped before the conversion, which would be
  // undefined for them.
  uint32_t milliseconds = ms < 1 ? 1 : ms > 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ms);
  (void)CXInstallTimer(milliseconds, 1, CXServiceIdleTimer2, cxWindow, &cxWindow->idleTimer);
}

// The timer holds a bare window pointer. It stays valid because CXDestroyWindow kills the timer
// before it frees the record.
void CXServiceIdleTimer2(CXTimer *, void *data) {
  auto *cx = static_cast<CXWindow *>(data);
  if (!IsWindowActive(cx->window))
    return;
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgIdle;
  CXDispatchWindowEvent(cx, &message);
}

// --- The Carbon window handler ------------------------------------------------------------------------
//
// A handler may destroy the window it is called for (a close request, a
// zoom the application refuses): after any dispatch the handler asks the
// CX window list whether the record still exists before it touches it.

bool CXIsLiveWindow(const CXWindow *cxWindow) {
  // Compares addresses and never follows the argument, so it can be asked about a record that has
  // been freed.
  for (CXWindow *cx = _mx.windowList; cx; cx = cx->next)
    if (cx == cxWindow)
      return true;
  return false;
}

// Gives back the dispatch depth raised at kEventWindowResizeStarted. The flag makes a second call
// do nothing, so resize completion and CXDestroyWindow can both call it.
void CXEndResize(CXWindow *cx) {
  if (!cx->resizing)
    return;
  cx->resizing = 0;
  CXLowerDispatchDepth(cx->resizeLoopId);
  cx->resizeLoopId = 0;
}

void CXInitNewWindow(CXWindow *cxWindow, WindowRef window, uint32_t cxFlags, CXMessageProc messageProc) {
  cxWindow->window = window;
  cxWindow->port = GetWindowPort(window);
  cxWindow->flags = cxFlags;
  WindowAttributes attributes = 0;
  // The resizable flag comes from the attributes the window really has, not from those asked for.
  if (GetWindowAttributes(window, &attributes) == noErr && (attributes & kWindowResizableAttribute))
    cxWindow->flags |= kCXWindowResizable;
  cxWindow->messageProc = messageProc;
  cxWindow->next = _mx.windowList;
  // From here on CXIsLiveWindow answers true for the record, which the event handler and
  // CXDestroyWindow both require before they act.
  _mx.windowList = cxWindow;
  SetWRefCon(window, SRefCon(-1));
  cxWindow->topPanels = nullptr;
  cxWindow->currentPanel = nullptr;
  CXSetWindowIdleInterval(cxWindow, -1);
}

// Makes the platform window and its linked record, but installs no event handler;
// CXCreateNewWindow adds that. On any error no window is left behind and the out pointer is null.
OSStatus CXCreateWindowRecord(WindowClass windowClass, WindowAttributes attributes, const Rect *bounds,
                             uint32_t cxFlags, CXMessageProc messageProc, CXWindow **out) {
  *out = nullptr;
  CXCloseToolTip();
  // CreateNewWindow refuses attributes that the class does not support, so they are masked off,
  // the added standard handler included.
  attributes = (attributes | kWindowStandardHandlerAttribute) & GetAvailableWindowAttributes(windowClass);
  WindowRef window = nullptr;
  OSStatus err = CreateNewWindow(windowClass, attributes, bounds, &window);
  // Success without a window is turned into an error, so callers need to test only the result.
  if (err != noErr || !window)
    return err != noErr ? err : OSStatus(errInvalidWindowRef);
  auto *cx = reinterpret_cast<CXWindow *>(AllocPtrClear(nullptr, sizeof(CXWindow)));
  if (!cx) {
    DisposeWindow(window);
    return memFullErr;
  }
  CXInitNewWindow(cx, window, cxFlags, messageProc);
  *out = cx;
  return noErr;
}

OSStatus CXCreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect *bounds,
                           VXWindow *vxWindow, uint32_t cxFlags, CXMessageProc messageProc,
                           CXWindow **outCXWindow) {
  if (outCXWindow)
    *outCXWindow = nullptr;
  CXWindow *cx = nullptr;
  OSStatus err = CXCreateWindowRecord(windowClass, attributes, bounds, cxFlags, messageProc, &cx);
  if (err != noErr)
    return err;
  WindowRef window = cx->window;
  if ((err = CXInstallWindowEventHandler(cx)) != noErr) {
    // The record is already in the window list, so the full destruction undoes everything made so
    // far: window, list entry and memory.
    CXDestroyWindow(cx);
    return err;
  }
  CXAdaptNewWindow(cx, cxFlags);
  ControlRef root = nullptr;
  // GetRootControl fails when the window has no root control yet, and only then is one made.
  // Tooltip-like windows go without.
  if (!(cxFlags & kCXWindowTooltipLike) && GetRootControl(window, &root) != noErr)
    (void)CreateRootControl(window, &root);
  SetPort(cx->port);
  cx->vxWindow = vxWindow;
  if (outCXWindow)
    *outCXWindow = cx;
  return noErr;
}

void CXDestroyWindow(CXWindow *cxWindow) {
  // A window that is no longer listed is ignored, so destroying it a second time does nothing.
  if (!cxWindow || !CXIsLiveWindow(cxWindow))
    return;
  if (_mx.mouseDownWindow == cxWindow)
    _mx.mouseDownWindow = nullptr;
  if (gToolTipWindow == cxWindow) // the tooltip window goes with the windows (a fresh start)
    gToolTipWindow = nullptr;
  CXKillTimer(cxWindow->idleTimer);
  cxWindow->idleTimer = nullptr;
  CXReleaseWindowPorts(cxWindow);
  // Panels are torn down while the platform window and its port still exist.
  KillPanels(cxWindow);
  // A resize that the destruction cuts short gives its dispatch depth back.
  CXEndResize(cxWindow);
  // The record stays listed until the window is gone, so events sent during the disposal, such as
  // kEventWindowClosed, still pass the liveness test. Unlinking and freeing come after it.
  DisposeWindow(cxWindow->window);
  // Walking the links rather than the records lets the head of the list be removed like any other
  // entry.
  for (CXWindow **link = &_mx.windowList; *link; link = &(*link)->next) {
    if (*link == cxWindow) {
      *link = cxWindow->next;
      break;
    }
  }
  MemFreePtr(cxWindow);
}

namespace {

constexpr UInt16 kWheelAxisX = 0;                           // 'mwax': the horizontal axis
constexpr uint16_t kSecondaryButton = 2;

// Many callers preset the output and ignore the answer, so their preset value stands when the
// event lacks the parameter.
template <class T> bool getParam(EventRef event, EventParamName name, EventParamType type, T *out) {
  return GetEventParameter(event, name, type, nullptr, sizeof(T), nullptr, out) == noErr;
}

bool isLive(const CXWindow *cxWindow) { return CXIsLiveWindow(cxWindow); }

bool onOSX() { return _mx.systemVersion > 0x0FFF; }


// Message 17 straight to the top-level panel.
void sendSize(CXWindow *cx, uintptr_t live) {
  // Skips the window's message procedure, so the dispatch depth is raised here instead of by
  // CXDispatchWindowEvent. The message value is nonzero during a live resize and 0 otherwise.
  Panel top = cx->topPanels;
  if (!top || !(*top)->proc)
    return;
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgSize;
  message.message = live;
  DispatchDepthGuard depth;
  SetPanel(top);
  (*top)->proc(top, &message);
}

// Turns a window event into a message. Returning noErr ends the event here, while
// eventNotHandledErr passes it on to the system's standard handler.
OSStatus windowEvent(CXWindow *cx, EventRef event, UInt32 kind) {
  CXMessage message = {};
  // An update or activation the system sends with the mouse position it was
  // made at is filled with that point (reading the cursor again can be dear).
  Point where;
  bool drawOrActivate = kind == kEventWindowDrawContent || kind == kEventWindowActivated ||
                        kind == kEventWindowDeactivated || kind == kEventWindowHandleActivate ||
                        kind == kEventWindowHandleDeactivate;
  if (drawOrActivate && getParam(event, kEventParamMouseLocation, typeQDPoint, &where))
    fillEvtFieldsAt(&message, where);
  else
    FillEvtFields(&message);
  WindowRef window = cx->window;
  bool invalidateCursor = false;
  switch (kind) {
  case kEventWindowDrawContent:
    message.kind = kCXMsgUpdate;
    message.message = reinterpret_cast<uintptr_t>(window);
    invalidateCursor = true;
    break;
  case kEventWindowActivated:
  case kEventWindowDeactivated:
    // On OS X the HandleActivate pair does this work; taking these as well would send two messages
    // for one activation.
    if (onOSX())
      return eventNotHandledErr;
    [[fallthrough]];
  case kEventWindowHandleActivate:
  case kEventWindowHandleDeactivate:
    message.kind = kCXMsgActivate;
    message.message = reinterpret_cast<uintptr_t>(window);
    if (kind == kEventWindowActivated || kind == kEventWindowHandleActivate)
      message.modifiers |= activeFlag;
    else
      message.modifiers &= uint16_t(~activeFlag);
    invalidateCursor = true;
    break;
  case kEventWindowBoundsChanged: {
    UInt32 attributes = 0;
    Rect bounds;
    // A window that only moved fails the size test and is declined, so its panels are not laid out
    // again.
    if (!cx->topPanels || !getParam(event, kEventParamAttributes, typeUInt32, &attributes) ||
        !(attributes & kWindowBoundsChangeSizeChanged) ||
        !getParam(event, kEventParamCurrentBounds, typeQDRectangle, &bounds))
      return eventNotHandledErr;
    // The panels take their new size before the top one is told of it. Bounds from left 100 to
    // right 500 give a width of 400.
    SizePanel(cx->topPanels, int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top));
    sendSize(cx, cx->liveResize);
    return noErr;
  }
  case kEventWindowResizeStarted: {
    if (onOSX()) {
      // The attribute is set as the resize starts, before the system goes on with it; hence the
      // event is declined below rather than consumed.
      bool live = !(cx->flags & kCXWindowNoLiveResize);
      WindowAttributes liveAttribute = kWindowLiveResizeAttribute, none = 0;
      (void)ChangeWindowAttributes(window, live ? liveAttribute : none, live ? none : liveAttribute);
      cx->liveResize = live;
    }
    // The depth is raised once per resize and its id kept, so that CXEndResize can lower exactly
    // that one.
    if (!cx->resizing) {
      cx->resizing = 1;
      cx->resizeLoopId = CXRaiseDispatchDepth();
    }
    return eventNotHandledErr;
  }
  case kEventWindowResizeCompleted:
    if (cx->liveResize) {
      cx->liveResize = 0;
      // One last size message with 0 marks the end of a live resize. The panel may destroy the
      // window in answer, in which case CXDestroyWindow has already ended the resize.
      sendSize(cx, 0);
      if (!isLive(cx))
        return eventNotHandledErr;
    }
    CXEndResize(cx);
    return eventNotHandledErr;
  case kEventWindowClickContentRgn: {
    _mx.mouseDownWindow = cx;
    CXSyncCursor(cx, event);
    // Syncing the cursor can run panel code that destroys the window; the click then counts as
    // handled.
    if (!isLive(cx))
      return noErr;
    (void)FocusWindow(cx, nullptr);
    UInt32 modifiers = 0;
    // Starts from the cursor's current position and is replaced by the point stored in the event,
    // which is where the click happened even if the mouse has moved since.
    Point where = message.where;
    uint16_t button = 1;
    (void)getParam(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
    (void)getParam(event, kEventParamMouseLocation, typeQDPoint, &where);
    (void)getParam(event, kEventParamMouseButton, typeMouseButton, &button);
    // A secondary click is presented as a control-click, so panels need to test only for the
    // control key.
    if (button == kSecondaryButton)
      modifiers |= controlKey;
    message.kind = kCXMsgMouseDown;
    // Buttons count from 1 in the event and from 0 in the message: button 1 gives 0, button 2
    // gives 1. A 0 stays 0 instead of wrapping round.
    message.message = button > 0 ? button - 1 : 0;
    message.when = TickCount();
    message.where = where;
    message.v = where.v;
    message.h = where.h;
    // The keys come from the event, but the button-up bit comes from the reading made on entry, so
    // it tells whether the button has already been released.
    message.modifiers = uint16_t((modifiers & ~UInt32(btnState | activeFlag)) |
                                 (message.modifiers & kCXButtonUpModifier));
    invalidateCursor = true;
    break;
  }
  case kEventWindowClose:
    message.kind = kCXMsgClose;
    break;
  case kEventWindowClosed:
    // With no document or modal window left in front, no activation will follow to refresh the
    // menus, so it is done here.
    if (!CXGetFrontWindow(kCXTypeDocument | kCXTypeModal)) {
      CXSetupMenus(1);
      CXInvalidateCursor();
    }
    return noErr;
  case kEventWindowZoom: {
    message.kind = kCXMsgZoom;
    CXDispatchWindowEvent(cx, &message);
    if (!isLive(cx))
      return noErr;
    // Read after the dispatch, because the application may change the ideal size while it handles
    // the message. A window already at that size zooms back in, any other zooms out.
    Point ideal = {cx->idealHeight, cx->idealWidth};
    bool standard = IsWindowInStandardState(window, &ideal, nullptr);
    CXZoomWindow(cx, standard ? inZoomIn : inZoomOut, 0);
    return noErr;
  }
  case kEventWindowGetMinimumSize:
  case kEventWindowGetMaximumSize: {
    Rect limits = {0, 0, 0, 0};
    MinMaxPanelSize(cx->topPanels, &limits);
    // The rectangle is not a place: top and left hold the smallest height and width, bottom and
    // right the largest.
    Point size = kind == kEventWindowGetMinimumSize ? Point{limits.top, limits.left}
                                               : Point{limits.bottom, limits.right};
    (void)SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
    return noErr;
  }
  default:
    return eventNotHandledErr;
  }
  CXDispatchWindowEvent(cx, &message);
  // The window may be gone by now, so only a call that takes no window follows the dispatch.
  if (invalidateCursor)
    CXInvalidateCursor();
  return noErr;
}

OSStatus mouseEvent(CXWindow *cx, EventRef event, UInt32 kind) {
  if (kind == kEventMouseMoved) {
    if (IsWindowActive(cx->window))
      CXSyncCursor(cx, event);
    else
      CXCloseToolTip();
    return noErr;
  }
  if (kind == kEventMouseWheelMoved) {
    // The wheel goes to the front document or modal window, even when the event came to another
    // one.
    CXWindow *front = GetCXWindowFromWindow(CXGetFrontWindow(kCXTypeDocument | kCXTypeModal));
    if (!front)
      return eventNotHandledErr;
    UInt16 axis = 1;
    SInt32 delta = 0;
    (void)getParam(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, &axis);
    (void)getParam(event, kEventParamMouseWheelDelta, typeSInt32, &delta);
    CXMessage message = {};
    FillEvtFields(&message);
    message.kind = kCXMsgWheel;
    // The sign survives the unsigned field: -2 is stored as the bit pattern of -120, and a reader
    // has to cast back to a signed type.
    message.message = uintptr_t(intptr_t(delta) * 60);
    // The shift bit tells the axis: set for horizontal, cleared for vertical even while the key is
    // held, so a shifted vertical scroll is not taken for a horizontal one.
    if (axis == kWheelAxisX)
      message.modifiers |= shiftKey;
    else
      message.modifiers &= uint16_t(~shiftKey);
    CXDispatchWindowEvent(front, &message);
    if (isLive(front))
      CXSyncCursor(front, event);
    return noErr;
  }
  // The press is only observed here; declining it lets the system work out the window part and
  // send kEventWindowClickContentRgn.
  if (kind == kEventMouseDown)
    CXHideToolTip(1);
  return eventNotHandledErr;
}

OSStatus keyEvent(CXWindow *cx, EventRef event, UInt32 kind) {
  UInt32 modifiers = 0;
  (void)getParam(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
  char character = 0;
  UInt32 keyCode = 0;
  (void)getParam(event, kEventParamKeyMacCharCodes, typeChar, &character);
  // Menu keys were handled before the window; command-period asks the
  // window to stop what it is doing and reaches it.
  if ((modifiers & cmdKey) && character != '.')
    return noErr;
  (void)getParam(event, kEventParamKeyCode, typeUInt32, &keyCode);
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kind == kEventRawKeyRepeat ? kCXMsgAutoKey : kCXMsgKeyDown;
  // The key code fills bits 8 to 15 and the character the low byte: code 0x24 with character 0x0D
  // gives 0x240D. The unsigned cast keeps characters above 0x7F from spreading their sign into the
  // key code.
  message.message = ((keyCode & 0xFF) << 8) | uint8_t(character);
  message.modifiers = uint16_t((modifiers & ~UInt32(btnState | activeFlag)) |
                               (message.modifiers & kCXButtonUpModifier));
  CXDispatchWindowEvent(cx, &message);
  return noErr;
}

OSStatus windowHandler(EventRef event, CXWindow *cx) {
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassWindow)
    return windowEvent(cx, event, kind);
  if (eventClass == kEventClassMouse)
    return mouseEvent(cx, event, kind);
  if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
    return keyEvent(cx, event, kind);
  return eventNotHandledErr;
}

} // namespace

OSStatus CXCarbonWindowEventHandler(EventHandlerCallRef, EventRef event, void *userData) {
  auto *cx = static_cast<CXWindow *>(userData);
  // The event may arrive after the record was freed, so the pointer is looked up in the window
  // list before anything reads it.
  if (!isLive(cx))
    return eventNotHandledErr;
  return CXAtCallbackBoundary([&] { return windowHandler(event, cx); });
}

OSStatus CXInstallWindowEventHandler(CXWindow *cxWindow) {
  // The handler is called only for kinds in this table, so a new case in windowEvent, mouseEvent
  // or keyEvent needs its entry here too.
  static const EventTypeSpec kWindowEvents[] = {
      {kEventClassMouse, kEventMouseDown},
      {kEventClassMouse, kEventMouseMoved},
      {kEventClassMouse, kEventMouseWheelMoved},
      {kEventClassKeyboard, kEventRawKeyDown},
      {kEventClassKeyboard, kEventRawKeyRepeat},
      {kEventClassWindow, kEventWindowClose},
      {kEventClassWindow, kEventWindowClosed},
      {kEventClassWindow, kEventWindowZoom},
      {kEventClassWindow, kEventWindowDrawContent},
      {kEventClassWindow, kEventWindowHandleActivate},
      {kEventClassWindow, kEventWindowHandleDeactivate},
      {kEventClassWindow, kEventWindowGetClickActivation},
      {kEventClassWindow, kEventWindowClickContentRgn},
      {kEventClassWindow, kEventWindowGetMinimumSize},
      {kEventClassWindow, kEventWindowGetMaximumSize},
      {kEventClassWindow, kEventWindowBoundsChanged},
      {kEventClassWindow, kEventWindowResizeStarted},
      {kEventClassWindow, kEventWindowResizeCompleted},
  };
  // The record itself is the handler's user data. No handler reference is kept, as the handler
  // goes away with the window's event target.
  return InstallEventHandler(GetWindowEventTarget(cxWindow->window), CXCarbonWindowEventHandler,
                             std::size(kWindowEvents), kWindowEvents, cxWindow, nullptr);
}

// CXWindows.cpp - the Carbon-level windows shared by both programs: messages, their dispatch, the default routing to panels, invalidation in window coordinates, forced updates and idle timers.
//
// Creating a CX window and its Carbon handler are each program's own
// (CXWindowsMac.cpp). Divisions: messages and dispatch; default routing;
// window coordinates; forced updates; idle timers.
#include "framework/window/CXWindows.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/Regions.h"

#include <cmath>

// --- Messages and dispatch ---------------------------------------------------------------------

void FillEvtFields(CXMessage *message) {
  Point where = {0, 0};
  CXGlobalMouse(&where);
  message->where = where;
  message->v = where.v;
  message->h = where.h;
  message->when = TickCount();
  UInt32 keys = GetCurrentKeyModifiers();
  message->modifiers = uint16_t((keys & ~UInt32(btnState | activeFlag)) |
                                (Button() ? 0 : kCXButtonUpModifier));
}

void CXDispatchWindowEvent(CXWindow *cxWindow, CXMessage *message) {
  if (!cxWindow || !cxWindow->messageProc)
    return;
  DispatchDepthGuard depth;
  FocusPads(cxWindow);
  cxWindow->messageProc(cxWindow, message);
}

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
    break;
  case kCXMsgCursor:
    StdMXCursorMsg(cxWindow, message);
    break;
  default:
    if (cxWindow->topPanels)
      RecursivePanelDispatch(cxWindow->topPanels, message, 0);
    break;
  }
}

void StdMXMouseMsg(CXWindow *cxWindow, CXMessage *message) {
  Point local = message->where;
  CXGlobalToWindow(cxWindow, &local);
  message->where = local;
  message->v = local.v;
  message->h = local.h;
  Panel panel = nullptr;
  if (message->kind == kCXMsgMouseUp) {
    panel = cxWindow->mouseDownPanel;
  } else if (message->kind == kCXMsgWheel) {
    if (cxWindow->keyboardPanel && IsPanelHierarchyVisible(cxWindow->keyboardPanel, 0))
      panel = cxWindow->keyboardPanel;
  } else if (cxWindow->topPanels) {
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
  bool osx = _mx.systemVersion > 0x0FFF;
  if (osx) {
    cxWindow->updateRgn = visible;
    (void)QDAddRegionToDirtyRegion(cxWindow->port, visible);
    (void)LockPortBits(cxWindow->port);
  }
  if (cxWindow->topPanels) {
    RecursePanelUpdates(cxWindow->topPanels, visible, work, message, kCXMsgDrawStructure, 0);
    RecursePanelUpdates(cxWindow->topPanels, visible, work, message, kCXMsgDrawContent, 0);
  }
  if (osx)
    (void)UnlockPortBits(cxWindow->port);
  cxWindow->updateRgn = nullptr;
  DisposeRgn(work);
  DisposeRgn(visible);
  CXPortReset(cxWindow);
}

void StdMXActivateMsg(CXWindow *cxWindow, CXMessage *message) {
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
    CXMessage copy = *message;
    Panel previous = cxWindow->cursorPanel;
    int32_t previousId = (*previous)->id;
    sendToPanel(previous, &copy);
    if (!CXGetPanelFromId(previousId) || !CXGetPanelFromId((*panel)->id))
      return; // the handler took the panels away
    SetPanel(panel);
  }
  View view = (*panel)->view;
  int16_t savedAlt = view ? GetAltView(view) : kNoAltView;
  if (view && container->altView != kNoAltView)
    SetAltView(view, container->altView);
  int32_t panelId = (*panel)->id;
  cxWindow->cursorPanel = panel;
  sendToPanel(panel, message);
  if (view && CXGetPanelFromId(panelId) && (*panel)->view == view)
    SetAltView(view, savedAlt);
}

// --- Window coordinates ---------------------------------------------------------------------------------

namespace {

Point portOrigin(CXWindow *cxWindow) {
  Rect bounds;
  GetPortBounds(cxWindow->port, &bounds);
  return Point{bounds.top, bounds.left};
}

// Runs change on the region offset by the port origin, then offsets it back.
template <class Change> void inPortCoordinates(CXWindow *cxWindow, RgnHandle rgn, Change change) {
  Point origin = portOrigin(cxWindow);
  OffsetRgn(rgn, origin.h, origin.v);
  change(rgn);
  OffsetRgn(rgn, int16_t(-origin.h), int16_t(-origin.v));
}

} // namespace

void CXInvalidateWindowRect(CXWindow *cxWindow, const Rect *rect) {
  if (!cxWindow || !rect || EmptyRect(rect))
    return;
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
  GetPortBounds(cxWindow->port, &bounds);
  (void)ValidWindowRect(cxWindow->window, &bounds);
}

RgnHandle CXGetWindowVisRgn(CXWindow *cxWindow, RgnHandle rgn) {
  if (!rgn && !(rgn = NewRgn()))
    return nullptr;
  GetPortVisibleRegion(cxWindow->port, rgn);
  Point origin = portOrigin(cxWindow);
  OffsetRgn(rgn, int16_t(-origin.h), int16_t(-origin.v));
  return rgn;
}

RgnHandle CXGetWindowUpdateRgn(CXWindow *cxWindow, RgnHandle rgn) {
  if (!rgn && !(rgn = NewRgn()))
    return nullptr;
  (void)GetWindowRegion(cxWindow->window, kWindowUpdateRgn, rgn);
  // The port's top-left corner in global coordinates: window-local 0,0.
  Point topLeft = portOrigin(cxWindow);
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
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgClose;
  CXDispatchWindowEvent(cxWindow, &message);
}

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
  bool pending = !EmptyRgn(update);
  DisposeRgn(update);
  if (pending)
    CXSendWindowUpdateEvent(cxWindow);
}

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
      if (EqualRgn(share, update)) {
        CXSendWindowUpdateEvent(cx);
      } else {
        CXValidateEntireWindow(cx);
        CXInvalidateWindowRgn(cx, share);
        CXSendWindowUpdateEvent(cx);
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
  int32_t ticks = cxWindow ? cxWindow->idleInterval : _mx.defaultIdleInterval;
  if (ticks == -2)
    return int32_t(GetCaretTime());
  return ticks < 0 ? 0x7FFFFFFF : ticks;
}

void CXSetWindowIdleInterval(CXWindow *cxWindow, int32_t ticks) {
  if (ticks < 0 && ticks != -2)
    ticks = -1;
  if (!cxWindow) {
    _mx.defaultIdleInterval = ticks;
    return;
  }
  cxWindow->idleInterval = ticks;
  if (cxWindow->idleTimer || IsWindowActive(cxWindow->window))
    CXInstallIdleTimer(cxWindow);
}

void CXInstallIdleTimer(CXWindow *cxWindow) {
  CXKillTimer(cxWindow->idleTimer);
  cxWindow->idleTimer = nullptr;
  int32_t ticks = CXGetWindowIdleInterval(cxWindow);
  if (ticks == 0x7FFFFFFF)
    return;
  // 59.2 ticks to the second, as the layer has always counted them.
  double ms = std::floor(double(ticks) / 59.2 * 1000.0);
  uint32_t milliseconds = ms < 1 ? 1 : ms > 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ms);
  (void)CXInstallTimer(milliseconds, 1, CXServiceIdleTimer2, cxWindow, &cxWindow->idleTimer);
}

void CXServiceIdleTimer2(CXTimer *, void *data) {
  auto *cx = static_cast<CXWindow *>(data);
  if (!IsWindowActive(cx->window))
    return;
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgIdle;
  CXDispatchWindowEvent(cx, &message);
}

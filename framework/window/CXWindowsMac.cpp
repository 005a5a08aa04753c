// CXWindowsMac.cpp - the Mac program's CX windows: creation and destruction, the per-window Carbon handler that turns window, mouse and key events into CX messages, zooming and window drags.
//
// A handler may destroy the window it is called for (a close request, a
// zoom the application refuses): after any dispatch the handler asks the
// CX window list whether the record still exists before it touches it.
#include "framework/window/CXWindows.h"

#include "framework/window/DividedPanels.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/WindowLookup.h"

#include "framework/draw/QuartzPorts.h"
#include "framework/draw/ToolTips.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/Processes.h"
#include "carbon/Regions.h"

#include <iterator>

namespace {

constexpr UInt16 kWheelAxisX = 0;                           // 'mwax': the horizontal axis
constexpr uint16_t kSecondaryButton = 2;
constexpr OSType kFinderSignature = 0x4D414353; // 'MACS'

template <class T> bool getParam(EventRef event, EventParamName name, EventParamType type, T *out) {
  return GetEventParameter(event, name, type, nullptr, sizeof(T), nullptr, out) == noErr;
}

bool isLive(const CXWindow *cxWindow) {
  for (CXWindow *cx = _mx.windowList; cx; cx = cx->next)
    if (cx == cxWindow)
      return true;
  return false;
}

bool onOSX() { return _mx.systemVersion > 0x0FFF; }

void endResize(CXWindow *cx) {
  if (!cx->resizing)
    return;
  cx->resizing = 0;
  CXLowerDispatchDepth(cx->resizeLoopId);
  cx->resizeLoopId = 0;
}

// Message 17 straight to the top-level panel.
void sendSize(CXWindow *cx, uintptr_t live) {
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

OSStatus windowEvent(CXWindow *cx, EventRef event, UInt32 kind) {
  CXMessage message = {};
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
    if (!cx->topPanels || !getParam(event, kEventParamAttributes, typeUInt32, &attributes) ||
        !(attributes & kWindowBoundsChangeSizeChanged) ||
        !getParam(event, kEventParamCurrentBounds, typeQDRectangle, &bounds))
      return eventNotHandledErr;
    SizePanel(cx->topPanels, int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top));
    sendSize(cx, cx->liveResize);
    return noErr;
  }
  case kEventWindowResizeStarted: {
    if (onOSX()) {
      bool live = !(cx->flags & kCXWindowNoLiveResize);
      WindowAttributes liveAttribute = kWindowLiveResizeAttribute, none = 0;
      (void)ChangeWindowAttributes(window, live ? liveAttribute : none, live ? none : liveAttribute);
      cx->liveResize = live;
    }
    if (!cx->resizing) {
      cx->resizing = 1;
      cx->resizeLoopId = CXRaiseDispatchDepth();
    }
    return eventNotHandledErr;
  }
  case kEventWindowResizeCompleted:
    if (cx->liveResize) {
      cx->liveResize = 0;
      sendSize(cx, 0);
      if (!isLive(cx))
        return eventNotHandledErr;
    }
    endResize(cx);
    return eventNotHandledErr;
  case kEventWindowClickContentRgn: {
    _mx.mouseDownWindow = cx;
    CXSyncCursor(cx, event);
    if (!isLive(cx))
      return noErr;
    (void)FocusWindow(cx, nullptr);
    UInt32 modifiers = 0;
    Point where = message.where;
    uint16_t button = 1;
    (void)getParam(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
    (void)getParam(event, kEventParamMouseLocation, typeQDPoint, &where);
    (void)getParam(event, kEventParamMouseButton, typeMouseButton, &button);
    if (button == kSecondaryButton)
      modifiers |= controlKey;
    message.kind = kCXMsgMouseDown;
    message.message = button > 0 ? button - 1 : 0;
    message.when = TickCount();
    message.where = where;
    message.v = where.v;
    message.h = where.h;
    message.modifiers = uint16_t((modifiers & ~UInt32(btnState | activeFlag)) |
                                 (message.modifiers & kCXButtonUpModifier));
    invalidateCursor = true;
    break;
  }
  case kEventWindowClose:
    message.kind = kCXMsgClose;
    break;
  case kEventWindowClosed:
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
    Point ideal = {cx->idealHeight, cx->idealWidth};
    bool standard = IsWindowInStandardState(window, &ideal, nullptr);
    CXZoomWindow(cx, standard ? inZoomIn : inZoomOut, 0);
    return noErr;
  }
  case kEventWindowGetMinimumSize:
  case kEventWindowGetMaximumSize: {
    Rect limits = {0, 0, 0, 0};
    MinMaxPanelSize(cx->topPanels, &limits);
    Point size = kind == kEventWindowGetMinimumSize ? Point{limits.top, limits.left}
                                               : Point{limits.bottom, limits.right};
    (void)SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
    return noErr;
  }
  default:
    return eventNotHandledErr;
  }
  CXDispatchWindowEvent(cx, &message);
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
    message.message = uintptr_t(intptr_t(delta) * 60);
    if (axis == kWheelAxisX)
      message.modifiers |= shiftKey;
    else
      message.modifiers &= uint16_t(~shiftKey);
    CXDispatchWindowEvent(front, &message);
    if (isLive(front))
      CXSyncCursor(front, event);
    return noErr;
  }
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
  if (!isLive(cx))
    return eventNotHandledErr;
  return CXAtCallbackBoundary([&] { return windowHandler(event, cx); });
}

OSStatus CXCreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect *bounds,
                           VXWindow *vxWindow, uint32_t cxFlags, CXMessageProc messageProc,
                           CXWindow **outCXWindow) {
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
  if (outCXWindow)
    *outCXWindow = nullptr;
  CXCloseToolTip();
  attributes = (attributes | kWindowStandardHandlerAttribute) & GetAvailableWindowAttributes(windowClass);
  WindowRef window = nullptr;
  OSStatus err = CreateNewWindow(windowClass, attributes, bounds, &window);
  if (err != noErr || !window)
    return err != noErr ? err : OSStatus(errInvalidWindowRef);
  auto *cx = reinterpret_cast<CXWindow *>(AllocPtrClear(nullptr, sizeof(CXWindow)));
  if (!cx) {
    DisposeWindow(window);
    return memFullErr;
  }
  cx->window = window;
  cx->port = GetWindowPort(window);
  cx->flags = cxFlags;
  if (attributes & kWindowResizableAttribute)
    cx->flags |= kCXWindowResizable;
  cx->messageProc = messageProc;
  cx->next = _mx.windowList;
  _mx.windowList = cx;
  SetWRefCon(window, SRefCon(-1));
  CXSetWindowIdleInterval(cx, -1);
  if ((cxFlags & kCXWindowQuartz) && _mx.quartzAllowed)
    if ((cx->quartzPort = QZPortAlloc(cx->port)))
      cx->quartzPort->hook = CXQuartzContextHook; // fits each context to the pane being drawn
  if ((cxFlags & kCXWindowTooltipLike) && onOSX())
    (void)ChangeWindowAttributes(window, kWindowNoShadowAttribute, 0);
  err = InstallEventHandler(GetWindowEventTarget(window), CXCarbonWindowEventHandler,
                            std::size(kWindowEvents), kWindowEvents, cx, nullptr);
  if (err != noErr) {
    CXDestroyWindow(cx);
    return err;
  }
  Rect ideal = {0, 0, 0, 0};
  if (GetWindowIdealUserState(window, &ideal) == noErr) {
    cx->idealWidth = int16_t(ideal.right - ideal.left);
    cx->idealHeight = int16_t(ideal.bottom - ideal.top);
  }
  ControlRef root = nullptr;
  if (!(cxFlags & kCXWindowTooltipLike) && GetRootControl(window, &root) != noErr)
    (void)CreateRootControl(window, &root);
  SetPort(cx->port);
  cx->vxWindow = vxWindow;
  if (outCXWindow)
    *outCXWindow = cx;
  return noErr;
}

void CXDestroyWindow(CXWindow *cxWindow) {
  if (!cxWindow || !isLive(cxWindow))
    return;
  if (_mx.mouseDownWindow == cxWindow)
    _mx.mouseDownWindow = nullptr;
  CXKillTimer(cxWindow->idleTimer);
  cxWindow->idleTimer = nullptr;
  QZPortFree(cxWindow->quartzPort);
  cxWindow->quartzPort = nullptr;
  KillPanels(cxWindow);
  // A resize that the destruction cuts short gives its dispatch depth back.
  endResize(cxWindow);
  DisposeWindow(cxWindow->window);
  for (CXWindow **link = &_mx.windowList; *link; link = &(*link)->next) {
    if (*link == cxWindow) {
      *link = cxWindow->next;
      break;
    }
  }
  MemFreePtr(cxWindow);
}

void CXZoomWindow(CXWindow *cxWindow, WindowPartCode part, uint8_t select) {
  FocusGuard focus;
  if (select)
    SelectWindow(cxWindow->window);
  Rect limits = {0, 0, 0, 0};
  MinMaxPanelSize(cxWindow->topPanels, &limits);
  Point size = {cxWindow->idealHeight, cxWindow->idealWidth};
  if (size.v < limits.top)
    size.v = limits.top;
  if (size.h < limits.left)
    size.h = limits.left;
  (void)ZoomWindowIdeal(cxWindow->window, part, &size);
  if (!onOSX() && isLive(cxWindow))
    EraseBackground(cxWindow, 0);
}

void StdMXDragMsg(CXWindow *cxWindow, CXMessage *message) {
  EventRecord record = {};
  record.what = mouseDown;
  record.where = message->where;
  record.when = message->when;
  record.modifiers = message->modifiers;
  OSStatus err = errUserWantsToDragWindow;
  if (message->modifiers & cmdKey && IsWindowPathSelectClick(cxWindow->window, &record)) {
    SInt32 chosen = 0;
    err = WindowPathSelect(cxWindow->window, nullptr, &chosen);
    if (err == noErr) {
      if ((chosen & 0xFFFF) > 1) {
        ProcessInfoRec finder = {};
        if (GetProcessWithSignature(kFinderSignature, &finder) == noErr)
          (void)SetFrontProcess(&finder.processNumber);
      }
      return;
    }
  } else if (message->modifiers & 1) {
    err = TrackWindowProxyDrag(cxWindow->window, message->where);
    if (err == noErr)
      return;
  }
  Rect limit;
  GetRegionBounds(GetGrayRgn(), &limit);
  InsetRect(&limit, 4, 4);
  DragWindow(cxWindow->window, message->where, &limit);
}

// CarbonEvents.cpp - the Windows program's platform under the shared event cores: clock, message wait, input state, event routing and the standard window handler.
//
// The event clock is the performance counter in seconds. A wait sleeps
// until a message arrives or its limit passes; handing input over runs the
// message pump, whose window procedures post classic events. Global
// coordinates are client coordinates of the main frame's MDI client.
//
// The event dispatcher's own handler routes mouse events to the window
// under the mouse (adding the window and its part), keyboard events to the
// user focus, window events to the window they name and high-level events
// to the application (a drop on a window to that window). The standard
// window handler turns updates into BeginUpdate, a draw-content event and
// EndUpdate, activations into handle-activate events, and clicks into
// click events of the part hit, whose defaults collapse, close or zoom.
//
// Divisions: the platform seam; events with parameters; routing; the
// standard window handler.
#include "carbon/core/CarbonCore.h"

#include "win/carbon/CarbonPrivate.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include <cstdarg>

extern const VDRWindowHooks kVDRWindowHooks;

namespace {

// --- The platform seam ------------------------------------------------------------------------

EventTime counterSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / frequency;
}

// Sleeps until input waits in the queue (already there counts too, as a
// look at the queue's status would show) or the limit passes; no limit (-1)
// waits for input alone. One call, where a thread timer around WaitMessage
// takes four round trips to the window system.
void waitForInput(EventTime seconds) {
  int32_t ms = VDRWaitMilliseconds(seconds);
  if (ms == 0)
    return;
  (void)MsgWaitForMultipleObjectsEx(0, nullptr, ms > 0 ? DWORD(ms) : INFINITE, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
}

void *allocBlock(size_t bytes) {
  return bytes > 0x7FFFFFFF ? nullptr : AllocPtr(nullptr, int32_t(bytes));
}

void freeBlock(void *block) { MemFreePtr(block); }

// A point of the screen in global (MDI-client) coordinates.
Point globalPoint(POINT pt) {
  if (HWND client = VDRGetMDIClient())
    ScreenToClient(client, &pt);
  return {SInt16(pt.y), SInt16(pt.x)};
}

void getGlobalMouse(Point *where) {
  POINT pt = {0, 0};
  GetCursorPos(&pt);
  *where = globalPoint(pt);
}

bool held(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

UInt32 keyModifiers() {
  UInt32 m = 0;
  if (held(VK_SHIFT))
    m |= shiftKey;
  if (held(VK_CAPITAL))
    m |= alphaLock;
  if (held(VK_MENU))
    m |= 0x2000;
  if (held(VK_CONTROL))
    m |= optionKey | controlKey;
  int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (!held(primary))
    m |= btnState;
  return m;
}

const CarbonHost kWindowsHost = {
    counterSeconds,   // now
    waitForInput,     // waitForInput
    VDRPumpMessages,  // pumpInput
    allocBlock,       // allocBlock
    freeBlock,        // freeBlock
    getGlobalMouse,   // getGlobalMouse
    keyModifiers,     // keyModifiers
    &kVDRWindowHooks, // windowHooks
};

// --- Events with parameters --------------------------------------------------------------------

// Parameter names only the Windows program uses (drops and high-level
// requests), sorted by name; with the shared table they make 51 pairs.
constexpr LookupPair kWindowsParamNames[] = {
    {0x44727043, 0x73686F72}, // 'DrpC': the drop's file count, 'shor'
    {0x44727049, 0x73686F72}, // 'DrpI': the file's index, 'shor'
    {0x65767469, 0x6D61676E}, // 'evti': the request kind, 'magn'
};

EventParamType paramType(EventParamName name) {
  if (EventParamType t = TableLookup(gParamNamesTable, kParamNamesCount, name))
    return t;
  return TableLookup(kWindowsParamNames, int32_t(std::size(kWindowsParamNames)), name);
}

UInt32 typeSize(EventParamType type) { return TableLookup(gTypeSizesTable, kTypeSizesCount, type); }

} // namespace

const CarbonHost &VDRPlatformHost() { return kWindowsHost; }

// The position the thread's last message was sent with, which Win32 keeps
// with the message: no round trip to the window system, where reading the
// cursor itself takes several (and, under Wine, one to the display too).
Point VDRMessageMouse() {
  DWORD at = GetMessagePos();
  return globalPoint(POINT{SHORT(LOWORD(at)), SHORT(HIWORD(at))});
}

int32_t VDRParamNamesCount() {
  return kParamNamesCount + int32_t(std::size(kWindowsParamNames));
}

EventRef VDRCreateEventWithParams(UInt32 eventClass, UInt32 kind, EventParamType directType,
                                  const void *directData, ...) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, eventClass, kind, GetTickCount() / 1000.0, kEventAttributeNone, &event) !=
      noErr)
    return nullptr;
  if (directType && directData) {
    UInt32 size = typeSize(directType);
    if (size && SetEventParameter(event, kEventParamDirectObject, directType, size, directData) != noErr) {
      ReleaseEvent(event);
      return nullptr;
    }
  }
  va_list args;
  va_start(args, directData);
  for (;;) {
    EventParamName name = va_arg(args, unsigned int);
    if (name == 0)
      break;
    const void *data = va_arg(args, const void *);
    EventParamType type = paramType(name);
    UInt32 size = typeSize(type);
    if (type && size && SetEventParameter(event, name, type, size, data) != noErr) {
      ReleaseEvent(event);
      event = nullptr;
      break;
    }
  }
  va_end(args);
  return event;
}

// --- Routing ------------------------------------------------------------------------------------

namespace {

template <class T> bool getParam(EventRef event, EventParamName name, EventParamType type, T *out) {
  return GetEventParameter(event, name, type, nullptr, sizeof(T), nullptr, out) == noErr;
}

constexpr EventParamName kParamRequestKind = 0x65767469; // 'evti'

} // namespace

OSStatus VDRToolboxDispatchHandler(EventRef event) {
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  switch (eventClass) {
  case kEventClassMouse:
    if (kind == kEventMouseDown || kind == kEventMouseMoved) {
      Point where{0, 0};
      getParam(event, kEventParamMouseLocation, typeQDPoint, &where);
      WindowRef window = nullptr;
      WindowPartCode part = FindWindow(where, &window);
      SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
      if (window && part >= inContent && part <= inZoomOut) {
        SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
        return SendEventToEventTarget(event, GetWindowEventTarget(window));
      }
      return SendEventToEventTarget(event, GetApplicationEventTarget());
    }
    return SendEventToEventTarget(event, GetUserFocusEventTarget());
  case kEventClassKeyboard:
    if (VDRCarryOutMenuKey(event) == noErr)
      return noErr; // a menu shortcut: the menu layer carried out its item
    return SendEventToEventTarget(event, GetUserFocusEventTarget());
  case kEventClassWindow: {
    WindowRef window = nullptr;
    if (getParam(event, kEventParamDirectObject, typeWindowRef, &window) && IsValidWindowPtr(window))
      return SendEventToEventTarget(event, GetWindowEventTarget(window));
    return SendEventToEventTarget(event, GetApplicationEventTarget());
  }
  case kEventClassAppleEvent: {
    if (kind != kEventAppleEvent)
      return eventNotHandledErr;
    UInt32 request = 0;
    WindowRef window = nullptr;
    if (getParam(event, kParamRequestKind, typeUInt32, &request) && request == 3 &&
        getParam(event, kEventParamWindowRef, typeWindowRef, &window) && IsValidWindowPtr(window))
      return SendEventToEventTarget(event, GetWindowEventTarget(window));
    return SendEventToEventTarget(event, GetApplicationEventTarget());
  }
  default:
    return eventNotHandledErr;
  }
}

// --- The standard window handler ----------------------------------------------------------------

namespace {

constexpr UInt32 kClickDragKind = 32, kClickResizeKind = 33, kClickCloseKind = 35;
constexpr UInt32 kClickZoomKind = 36, kClickContentKind = 37;
constexpr UInt32 kCollapseKind = 66, kExpandKind = 69, kCloseKind = 72, kZoomKind = 75;
constexpr UInt32 kContextualMenuKind = 78, kHandleContentClickKind = 85;
constexpr UInt32 kHandleActivateKind = 91, kHandleDeactivateKind = 92;
constexpr UInt32 kControlClickKind = 13;

// A copy of event as another kind of the window class, sent to the window,
// with the parameters it carries. An update or activation without a mouse
// position gets that of the message being handled: its handlers fill their
// messages with a position, and reading the cursor costs round trips.
OSStatus resend(EventRef event, UInt32 kind, WindowRef window, bool withMouse = false) {
  EventRef fresh = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kind, GetEventTime(event), kEventAttributeNone,
                  &fresh) != noErr)
    return kVDRNoMemory;
  static const EventParamName kCarried[] = {kEventParamDirectObject, kEventParamWindowRef,
                                            kEventParamMouseLocation, kEventParamKeyModifiers,
                                            kEventParamMouseButton, kEventParamWindowPartCode};
  for (EventParamName name : kCarried) {
    unsigned char data[32];
    EventParamType type = 0;
    ByteCount size = 0;
    if (GetEventParameter(event, name, typeWildCard, &type, sizeof data, &size, data) == noErr)
      SetEventParameter(fresh, name, type, size, data);
  }
  if (Point where; withMouse && !getParam(fresh, kEventParamMouseLocation, typeQDPoint, &where)) {
    where = VDRMessageMouse();
    SetEventParameter(fresh, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  }
  if (!getParam(fresh, kEventParamDirectObject, typeWindowRef, &window))
    SetEventParameter(fresh, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  OSStatus err = SendEventToEventTarget(fresh, GetWindowEventTarget(window));
  ReleaseEvent(fresh);
  return err;
}

OSStatus windowMouseDown(WindowRef window, EventRef event) {
  WindowPartCode part = inNoWindow;
  UInt16 button = 1;
  getParam(event, kEventParamWindowPartCode, typeWindowPartCode, &part);
  getParam(event, kEventParamMouseButton, typeMouseButton, &button);
  if (button != 1 && part != inContent)
    return eventNotHandledErr;
  VDRWindow *w = VDRLookupWindow(window);
  if (w && !w->active &&
      (w->windowClass == kFloatingWindowClass || w->windowClass == kDocumentWindowClass)) {
    UInt32 activation = w->windowClass == kFloatingWindowClass ? 3 : 2;
    EventRef ask = VDRCreateEventWithParams(kEventClassWindow, kEventWindowGetClickActivation,
                                            typeWindowRef, &window, 0);
    if (ask) {
      Point where{0, 0};
      UInt32 modifiers = 0;
      getParam(event, kEventParamMouseLocation, typeQDPoint, &where);
      getParam(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
      SetEventParameter(ask, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
      SetEventParameter(ask, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
      SetEventParameter(ask, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
      SendEventToEventTarget(ask, GetWindowEventTarget(window));
      getParam(ask, kEventParamClickActivation, typeUInt32, &activation);
      ReleaseEvent(ask);
    }
    if (activation == 2 || activation == 3)
      SelectWindow(window);
    if (activation == 0 || activation == 2)
      return noErr;
    if (activation == 3) {
      (void)PostEvent(mouseDown, 0);
      return noErr;
    }
  }
  switch (part) {
  case inContent:
    return resend(event, kClickContentKind, window);
  case inDrag:
    return resend(event, kClickDragKind, window);
  case inGrow:
    return resend(event, kClickResizeKind, window);
  case inGoAway:
    return resend(event, kClickCloseKind, window);
  case inZoomIn:
  case inZoomOut:
    return resend(event, kClickZoomKind, window);
  default:
    return eventNotHandledErr;
  }
}

} // namespace

OSStatus VDRStandardWindowHandler(EventHandlerCallRef, EventRef event, void *) {
  Boolean mouseDown = false;
  WindowRef window = VDRStandardHandlerWindow(event, &mouseDown);
  if (!window || !IsValidWindowPtr(window))
    return eventNotHandledErr;
  if (mouseDown)
    return windowMouseDown(window, event);
  const UInt32 kind = GetEventKind(event);
  switch (kind) {
  case kEventWindowUpdate:
    BeginUpdate(window);
    resend(event, kEventWindowDrawContent, window, true);
    if (IsValidWindowPtr(window))
      EndUpdate(window);
    return noErr;
  case kEventWindowActivated:
    resend(event, kHandleActivateKind, window, true);
    return noErr;
  case kEventWindowDeactivated:
    resend(event, kHandleDeactivateKind, window, true);
    return noErr;
  case kEventWindowGetClickActivation: {
    VDRWindow *w = VDRLookupWindow(window);
    UInt32 answer = w && w->windowClass == kFloatingWindowClass ? 3 : 2;
    SetEventParameter(event, kEventParamClickActivation, typeUInt32, sizeof answer, &answer);
    return noErr;
  }
  case kClickContentKind: {
    UInt16 button = 1;
    getParam(event, kEventParamMouseButton, typeMouseButton, &button);
    if (button == 2)
      return resend(event, kContextualMenuKind, window);
    // A control under the mouse is told of the click ('cntl', 13).
    Point where{0, 0};
    getParam(event, kEventParamMouseLocation, typeQDPoint, &where);
    Point local = where;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    GlobalToLocal(&local);
    if (saved)
      SetPort(saved);
    ControlRef control = nullptr;
    ControlPartCode part = FindControl(local, window, &control);
    if (!control || part == kControlNoPart)
      return resend(event, kHandleContentClickKind, window);
    EventRef hit = VDRCreateEventWithParams(kEventClassControl, kControlClickKind, 0, nullptr,
                                            kEventParamControlRef, &control,
                                            kEventParamControlPart, &part,
                                            kEventParamMouseLocation, &where, 0);
    if (!hit)
      return kVDRNoMemory;
    OSStatus err = SendEventToEventTarget(hit, GetWindowEventTarget(window));
    ReleaseEvent(hit);
    return err;
  }
  case kCollapseKind:
  case kExpandKind:
    CollapseWindow(window, kind == kCollapseKind);
    return noErr;
  case kCloseKind:
    DisposeWindow(window);
    return noErr;
  case kZoomKind: {
    WindowPartCode part = inZoomOut;
    getParam(event, kEventParamWindowPartCode, typeWindowPartCode, &part);
    ZoomWindow(window, part, false);
    return noErr;
  }
  default:
    return eventNotHandledErr;
  }
}

// EventLoops.cpp - the stack of event loops, the dispatch depth, the event dispatcher's and the application's handlers, and the timers of the framework.
//
// Divisions: the loop stack; dispatch depth and the cursor; the dispatcher
// hook; the application handler; Carbon-level and framework timers.
//
// Loop records (rules):
//  1. A record lives from CXBeginEventLoop until its blocking run returns
//     (blocking) or until it is ended (non-blocking).
//  2. Ending a running blocking loop only tells it to quit (flag 2); its
//     record goes when the run returns. Ending a loop twice does nothing.
//  3. Ids start at 1 and are never reused, so a stale id finds nothing.
#include "framework/window/EventLoops.h"

#include "framework/window/Framework.h"

#include "foundation/Memory.h"
#include "foundation/Signal.h"

#include "carbon/MacErrors.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"

#include <iterator>

CXEventLoop *gEventLoopStack = nullptr;
int32_t gNextEventLoopRefId = 0;
int32_t gMainEventLoopID = 0;
int16_t gInTrackingLoop = 0;
CXRawKeyDownFilter gRawKeyDownFilter = nullptr;

// --- The loop stack ----------------------------------------------------------------------

namespace {

CXEventLoop *newLoop(WindowRef window) {
  auto *loop = reinterpret_cast<CXEventLoop *>(AllocPtrClear(nullptr, sizeof(CXEventLoop)));
  if (!loop)
    return nullptr;
  loop->window = window;
  loop->id = ++gNextEventLoopRefId;
  loop->next = gEventLoopStack;
  gEventLoopStack = loop;
  return loop;
}

CXEventLoop *findWindowLoop(WindowRef window) {
  for (CXEventLoop *loop = gEventLoopStack; loop; loop = loop->next)
    if (loop->window == window)
      return loop;
  return nullptr;
}

void endLoop(CXEventLoop *loop) {
  if (loop->flags & kCXLoopQuitting)
    return;
  if (loop->flags & kCXLoopRunning) {
    if (loop->window)
      (void)QuitAppModalLoopForWindow(loop->window);
    else
      QuitApplicationEventLoop();
    loop->flags |= kCXLoopQuitting;
    return;
  }
  if (loop->window)
    (void)EndAppModalStateForWindow(loop->window);
  CXReleaseEventLoop(loop->id);
}

} // namespace

CXEventLoop *CXBeginEventLoop(WindowRef window, int32_t *outId, uint8_t blocking) {
  CXEventLoop *loop = nullptr;
  if (!window) {
    if (gEventLoopStack)
      return gEventLoopStack;
  } else if ((loop = findWindowLoop(window))) {
    if (!blocking || (loop->flags & kCXLoopRunning))
      return loop;
    (void)EndAppModalStateForWindow(window); // it runs blocking from here on
  }
  if (!loop && !(loop = newLoop(window)))
    return nullptr;
  if (outId)
    *outId = loop->id;
  if (!blocking) {
    if (window)
      (void)BeginAppModalStateForWindow(window);
    return loop;
  }
  int32_t id = loop->id;
  loop->flags |= kCXLoopRunning;
  if (window)
    (void)RunAppModalLoopForWindow(window);
  else
    RunApplicationEventLoop();
  CXReleaseEventLoop(id);
  return nullptr;
}

CXEventLoop *CXGetEventLoop(int32_t id) {
  if (id == -1)
    return gEventLoopStack;
  for (CXEventLoop *loop = gEventLoopStack; loop; loop = loop->next)
    if (loop->id == id)
      return loop;
  return nullptr;
}

void CXReleaseEventLoop(int32_t id) {
  for (CXEventLoop **link = &gEventLoopStack; *link; link = &(*link)->next) {
    if ((*link)->id == id) {
      CXEventLoop *loop = *link;
      *link = loop->next;
      MemFreePtr(loop);
      return;
    }
  }
}

void CXKillEventLoop(int32_t id, uint8_t alsoInner) {
  CXEventLoop *target = CXGetEventLoop(id);
  if (!target)
    return;
  if (alsoInner) {
    CXEventLoop *loop = gEventLoopStack;
    while (loop && loop != target) {
      CXEventLoop *below = loop->next; // taken first: ending may free the record
      endLoop(loop);
      loop = below;
    }
  }
  endLoop(target);
}

void CXQuit() {
  if (gMainEventLoopID == 0)
    return;
  CXKillEventLoop(gMainEventLoopID, 0);
  gMainEventLoopID = 0;
}

// --- Dispatch depth and the cursor ----------------------------------------------------------

namespace {

// What happens each time dispatching unwinds to the loop itself.
void unwoundToLoop(CXEventLoop *loop) {
  if (loop->flags & kCXLoopQuitting)
    return;
  if (_mx.cursorOutOfDate) {
    // FIXME: bringing the cursor in step (CXSyncCursor) needs the mouse
    // containers of the focus layer, which is not built yet; the flag stays
    // set until then.
  }
  if (!loop->window) {
    // FIXME: queued shell messages are delivered here
    // (DispatchedQueuedShellMessages) once the shell-message layer exists.
  }
}

// Lowers a loop's depth by delta (> 0), never below 0.
void lowerDepth(CXEventLoop *loop, int16_t delta) {
  int32_t depth = int32_t(loop->dispatchDepth) - delta;
  loop->dispatchDepth = int16_t(depth > 0 ? depth : 0);
  if (loop->dispatchDepth == 0)
    unwoundToLoop(loop);
}

} // namespace

void AdjustEventLoopDispatchDepth(int16_t delta) {
  CXEventLoop *loop = gEventLoopStack;
  if (!loop)
    return;
  if (delta < 0) {
    lowerDepth(loop, int16_t(-delta));
    return;
  }
  int32_t depth = int32_t(loop->dispatchDepth) + delta;
  loop->dispatchDepth = int16_t(depth < 0x7FFF ? depth : 0x7FFF);
}

DispatchDepthGuard::DispatchDepthGuard() : loopId_(gEventLoopStack ? gEventLoopStack->id : 0) {
  AdjustEventLoopDispatchDepth(1);
}

DispatchDepthGuard::~DispatchDepthGuard() {
  if (CXEventLoop *loop = loopId_ ? CXGetEventLoop(loopId_) : nullptr)
    lowerDepth(loop, 1);
}

bool CXTimersDeferred() {
  return gInTrackingLoop != 0 || (gEventLoopStack && gEventLoopStack->dispatchDepth > 0);
}

OSStatus CXDispatchEventRef(EventRef event) {
  DispatchDepthGuard depth;
  return SendEventToEventTarget(event, GetEventDispatcherTarget());
}

void CXInvalidateCursor() {
  _mx.cursorOutOfDate = 1;
  CXEventLoop *loop = gEventLoopStack;
  if (loop && loop->dispatchDepth == 0)
    unwoundToLoop(loop);
}

CXRawKeyDownFilter CXSetRawKeyDownFilter(CXRawKeyDownFilter filter) {
  CXRawKeyDownFilter previous = gRawKeyDownFilter;
  gRawKeyDownFilter = filter;
  return previous;
}

// FIXME: the active window's CX window is looked up through the window's
// 'CXWi' property of the Carbon-level window layer, which is not built yet;
// until then every window counts as the program's own and none has a CX
// window.
uint8_t IsActiveWindowOurs(CXWindow **outCXWindow) {
  if (outCXWindow)
    *outCXWindow = nullptr;
  return 1;
}

// --- The event dispatcher hook ---------------------------------------------------------------

namespace {

constexpr UInt32 kCommandKeyModifier = 0x100; // 'kmod' bit of the command key

UInt32 modifiersOf(EventRef event) {
  UInt32 modifiers = 0;
  (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers);
  return modifiers;
}

OSStatus keyDown(EventRef event) {
  if (!IsActiveWindowOurs(nullptr))
    return eventNotHandledErr;
  if (gRawKeyDownFilter) {
    OSStatus filtered = gRawKeyDownFilter(event);
    if (filtered != eventNotHandledErr)
      return filtered;
  }
  if ((modifiersOf(event) & kCommandKeyModifier) == 0)
    return eventNotHandledErr;
  // FIXME: the menus are prepared first (CXSetupMenus(0)) once the menu
  // layer exists.
  if (IsMenuKeyEvent(nullptr, event, kMenuEventQueryOnly, nullptr, nullptr))
    return eventNotHandledErr; // the menu layer carries it out
  // A command key that no item claims never reaches a window, except
  // command-period, which asks the window to stop what it is doing.
  char character = 0;
  (void)GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                          &character);
  return character == '.' ? eventNotHandledErr : noErr;
}

// Before 10.4 mouse-down events do not carry the window and part under
// the mouse; they are added here for the window handlers.
OSStatus mouseDown(EventRef event) {
  if (_mx.systemVersion > 0x103F)
    return eventNotHandledErr;
  Point where = {0, 0};
  if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where,
                        nullptr, &where) != noErr)
    return eventNotHandledErr;
  WindowRef window = nullptr;
  WindowPartCode part = FindWindow(where, &window);
  (void)SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
  (void)SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
  // FIXME: a click in the content of a CX window focuses it (FocusWindow)
  // once the focus layer exists.
  return eventNotHandledErr;
}

// Runs a Carbon callback's body so that a Signal raised inside it ends at
// the callback and comes back as its status, never crossing the platform.
template <class Body> OSStatus atCallbackBoundary(Body &&body) {
  OSStatus result = eventNotHandledErr;
  VXErrorCode err = CatchSignals([&] { result = body(); });
  return err != noErr ? OSStatus(err) : result;
}

OSStatus dispatcherHook(EventRef event) {
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
    return keyDown(event);
  if (eventClass == kEventClassMouse && kind == kEventMouseDown)
    return mouseDown(event);
  // FIXME: ('eppc', 1) goes to CXProcessHighLevelEvent once the
  // shell-message layer exists.
  return eventNotHandledErr;
}

} // namespace

OSStatus CXEventDispatcherHook(EventHandlerCallRef, EventRef event, void *) {
  return atCallbackBoundary([&] { return dispatcherHook(event); });
}

// --- The application handler ------------------------------------------------------------------

namespace {

OSStatus applicationHandler(EventRef event) {
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  switch (eventClass) {
  case kEventClassApplication:
    if (kind == kEventAppActivated || kind == kEventAppDeactivated) {
      _mx.appSuspended = kind == kEventAppDeactivated;
      if (_mx.suspendResume)
        _mx.suspendResume(_mx.appSuspended, 0);
      if (kind == kEventAppActivated)
        CXInvalidateCursor();
    }
    return eventNotHandledErr;
  case kEventClassMenu:
    if (kind == kEventMenuBeginTracking) {
      // FIXME: the tooltip is hidden (CXHideToolTip(1)) and, for the menu
      // bar of our own window, the menus prepared (CXSetupMenus(0)) once
      // those layers exist.
      ++gInTrackingLoop;
    } else if (kind == kEventMenuEndTracking && gInTrackingLoop > 0) {
      --gInTrackingLoop;
    }
    // FIXME: ('menu', 8) enables the framework's own menus once the menu
    // layer exists.
    return eventNotHandledErr;
  case kEventClassMouse:
    if (kind == kEventMouseMoved) {
      CXInvalidateCursor();
      return noErr;
    }
    if (kind == kEventMouseUp) {
      // FIXME: the recorded mouse-down window gets CX message 2 once the
      // Carbon-level windows exist.
      return noErr;
    }
    return eventNotHandledErr;
  default:
    // FIXME: ('cmds', 1) menu commands (CXProcessMenuSelection) and
    // ('keyb', 4) modifier changes reach the menu layer and the front CX
    // window once those exist.
    return eventNotHandledErr;
  }
}

} // namespace

OSStatus CXApplicationEventHandler(EventHandlerCallRef, EventRef event, void *) {
  return atCallbackBoundary([&] { return applicationHandler(event); });
}

OSStatus CXInstallEventHandlers() {
  static const EventTypeSpec kDispatcherTypes[] = {
      {kEventClassAppleEvent, kEventAppleEvent},
      {kEventClassMouse, kEventMouseDown},
      {kEventClassKeyboard, kEventRawKeyDown},
      {kEventClassKeyboard, kEventRawKeyRepeat},
  };
  static const EventTypeSpec kApplicationTypes[] = {
      {kEventClassApplication, kEventAppActivated},
      {kEventClassApplication, kEventAppDeactivated},
      {kEventClassMouse, kEventMouseUp},
      {kEventClassMouse, kEventMouseMoved},
      {kEventClassKeyboard, kEventRawKeyModifiersChanged},
      {kEventClassMenu, kEventMenuBeginTracking},
      {kEventClassMenu, kEventMenuEndTracking},
      {kEventClassMenu, kEventMenuEnableItems},
      {kEventClassCommand, kEventCommandProcess},
  };
  OSStatus err = InstallEventHandler(GetEventDispatcherTarget(), CXEventDispatcherHook,
                                     std::size(kDispatcherTypes), kDispatcherTypes, nullptr,
                                     nullptr);
  if (err != noErr && err != eventHandlerAlreadyInstalledErr)
    return err;
  err = InstallEventHandler(GetApplicationEventTarget(), CXApplicationEventHandler,
                            std::size(kApplicationTypes), kApplicationTypes, nullptr, nullptr);
  return err == eventHandlerAlreadyInstalledErr ? noErr : err;
}

// --- Timers -----------------------------------------------------------------------------------

namespace {

// A Signal raised by the procedure ends here: the timer goes on firing.
void cxTimerGlue(EventLoopTimerRef timerRef, void *data) {
  auto *timer = static_cast<CXTimer *>(data);
  if (timer->defer && CXTimersDeferred()) {
    (void)SetEventLoopTimerNextFireTime(timerRef, kCXTimerDeferral);
    return;
  }
  (void)CatchSignals([&] { timer->procedure(timer, timer->data); });
}

void vxTimerGlue(CXTimer *, void *data) {
  auto *timer = static_cast<VXTimer *>(data);
  // FIXME: the drawing focus is saved around the call and restored to the
  // current window when it still exists (CXGetFocus, VXSetWindow,
  // VXGetWindowFromId, CXSetFocus) once the focus layer and the framework
  // windows exist.
  (void)timer->procedure(timer, timer->data);
}

} // namespace

OSStatus CXInstallTimer(uint32_t milliseconds, uint8_t defer, CXTimerProc procedure, void *data,
                        CXTimer **outTimer) {
  if (outTimer)
    *outTimer = nullptr;
  if (milliseconds == 0 || !procedure)
    return paramErr;
  auto *timer = reinterpret_cast<CXTimer *>(AllocPtrClear(nullptr, sizeof(CXTimer)));
  if (!timer)
    return memFullErr;
  timer->procedure = procedure;
  timer->data = data;
  timer->defer = defer;
  EventTimerInterval seconds =
      milliseconds == 0xFFFFFFFF ? kEventDurationForever : milliseconds * 0.001;
  OSStatus err = InstallEventLoopTimer(GetMainEventLoop(), seconds, seconds, cxTimerGlue, timer,
                                       &timer->timer);
  if (err != noErr) {
    MemFreePtr(timer);
    return err;
  }
  if (outTimer)
    *outTimer = timer;
  return noErr;
}

void CXKillTimer(CXTimer *timer) {
  if (!timer)
    return;
  (void)RemoveEventLoopTimer(timer->timer);
  MemFreePtr(timer);
}

VXErrorCode VXInstallTimerEx(uint32_t milliseconds, uint8_t defer, VXTimerProc procedure,
                             void *data, VXTimer **outTimer) {
  if (outTimer)
    *outTimer = nullptr;
  if (!procedure)
    return paramErr;
  auto *timer = reinterpret_cast<VXTimer *>(AllocPtrClear(gGenPool, sizeof(VXTimer)));
  if (!timer)
    return memFullErr;
  if (OSStatus err = CXInstallTimer(milliseconds, defer, vxTimerGlue, timer, &timer->cxTimer);
      err != noErr) {
    MemFreePtr(timer);
    return err;
  }
  timer->procedure = procedure;
  timer->data = data;
  if (outTimer)
    *outTimer = timer;
  return noErr;
}

void VXKillTimer(VXTimer *timer) {
  if (!timer)
    return;
  CXKillTimer(timer->cxTimer);
  MemFreePtr(timer);
}

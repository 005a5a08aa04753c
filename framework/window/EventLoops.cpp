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

#include "framework/window/CXWindows.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/ShellMessages.h"
#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"
#include "framework/window/WindowLookup.h"

#include "framework/draw/ErrorReport.h"

#include "framework/draw/ErrorReport.h"

#include "foundation/Memory.h"
#include "foundation/Signal.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"

#include <iterator>

// Drives the framework's event handling around a stack of loop records, the innermost on top.
// Handlers and timers raise the top loop's dispatch depth while they work; when it falls back to
// 0, a stale cursor is synchronised and, in a top loop without a window, queued shell messages are
// sent. The depth and the menu tracking count together hold back deferring timers. Loops are found
// again by id after calls that may end them, since their records can be freed meanwhile. Carbon
// events enter through a dispatcher hook and an application handler, which turn them into messages
// for windows or leave them to other handlers.
CXEventLoop *gEventLoopStack = nullptr;
int32_t gNextEventLoopRefId = 0;
int32_t gMainEventLoopID = 0;
int16_t gInTrackingLoop = 0;
CXRawKeyDownFilter gRawKeyDownFilter = nullptr;

// --- The loop stack ----------------------------------------------------------------------

namespace {

CXEventLoop *newLoop(WindowRef window) {
  // Cleared memory gives the new record no flags and a depth of 0. Incrementing the id before use
  // keeps 0 free to mean no loop, as CXQuit and CXLowerDispatchDepth take it.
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
  // A running loop's record stays on the stack, because CXBeginEventLoop is still inside the run
  // and releases it afterwards. A loop that is not running has nobody else to release it, so that
  // happens here.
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
  // Without a window an existing loop of either kind is reused and nothing is run, even for a
  // blocking call. This return and the one for a reused window loop leave outId untouched.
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
  // The id is handed out before a blocking run, so code called inside the loop can already use it
  // to end the loop.
  if (outId)
    *outId = loop->id;
  if (!blocking) {
    if (window)
      (void)BeginAppModalStateForWindow(window);
    return loop;
  }
  // The id is kept apart from the record, so the release after the run does not depend on the
  // record still existing.
  int32_t id = loop->id;
  loop->flags |= kCXLoopRunning;
  if (window)
    (void)RunAppModalLoopForWindow(window);
  else
    RunApplicationEventLoop();
  CXReleaseEventLoop(id);
  // A blocking call answers null after a completed run as well as when memory runs out, so null
  // alone does not signal failure.
  return nullptr;
}

CXEventLoop *CXGetEventLoop(int32_t id) {
  // Ids start at 1, so -1 is free to ask for the innermost loop.
  if (id == -1)
    return gEventLoopStack;
  for (CXEventLoop *loop = gEventLoopStack; loop; loop = loop->next)
    if (loop->id == id)
      return loop;
  return nullptr;
}

void CXReleaseEventLoop(int32_t id) {
  // Walking the links rather than the records lets the top loop and an inner one be unlinked in
  // the same way; an unknown id changes nothing.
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
  // Loops above the target are ended from the innermost outwards. Without alsoInner they stay, and
  // just the target is ended or told to quit.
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
  // Clearing the id makes a second call do nothing.
  gMainEventLoopID = 0;
}

// --- Dispatch depth and the cursor ----------------------------------------------------------

namespace {

// Brings the cursor in step when it is out of date, with the loop's depth
// raised meanwhile.
void syncStaleCursor(CXEventLoop *loop) {
  if (!_mx.cursorOutOfDate)
    return;
  // The raised depth keeps CXInvalidateCursor from starting another synchronisation inside this
  // one. The cursor message may end the loop, so the record is looked up again by id before its
  // depth is lowered.
  int32_t id = loop->id;
  ++loop->dispatchDepth;
  CXSyncCursor(nullptr, nullptr);
  if (CXEventLoop *again = CXGetEventLoop(id); again && again->dispatchDepth > 0)
    --again->dispatchDepth;
}

// What happens each time dispatching unwinds to the loop itself.
void unwoundToLoop(CXEventLoop *loop) {
  if (loop->flags & kCXLoopQuitting)
    return;
  int32_t id = loop->id;
  syncStaleCursor(loop);
  // The cursor message may have freed this loop or started another. Queued shell messages wait
  // unless the loop still exists, is on top and has no window, which keeps them out of modal
  // loops.
  loop = CXGetEventLoop(id);
  if (loop && !loop->window && loop == gEventLoopStack)
    DispatchedQueuedShellMessages();
}

// Lowers a loop's depth by delta (> 0), never below 0.
void lowerDepth(CXEventLoop *loop, int16_t delta) {
  // Lowering by more than the current depth counts as reaching 0: a depth of 1 lowered by 3 gives
  // 0, not -2, and the unwinding work still runs.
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
  // Negative deltas take the path that can trigger the unwinding work. A delta of 0 falls through
  // and changes nothing, and raising stops at 32767 instead of wrapping.
  if (delta < 0) {
    lowerDepth(loop, int16_t(-delta));
    return;
  }
  int32_t depth = int32_t(loop->dispatchDepth) + delta;
  loop->dispatchDepth = int16_t(depth < 0x7FFF ? depth : 0x7FFF);
}

int32_t CXRaiseDispatchDepth() {
  AdjustEventLoopDispatchDepth(1);
  // The caller keeps the id so that the matching decrease reaches the same loop even when another
  // has been pushed meanwhile.
  return gEventLoopStack ? gEventLoopStack->id : 0;
}

void CXLowerDispatchDepth(int32_t loopId) {
  // An id of 0 or of a loop already released is ignored, so a guard may outlive the loop it
  // raised.
  if (CXEventLoop *loop = loopId ? CXGetEventLoop(loopId) : nullptr)
    lowerDepth(loop, 1);
}

DispatchDepthGuard::DispatchDepthGuard() : loopId_(CXRaiseDispatchDepth()) {}

// The decrease can do real work: at depth 0 it sends the cursor message and queued shell messages,
// so code may run at the end of a guard's scope.
DispatchDepthGuard::~DispatchDepthGuard() { CXLowerDispatchDepth(loopId_); }

bool CXTimersDeferred() {
  // A blocked deferring timer waits for both menu tracking and the top loop's dispatching to
  // finish; the depth of loops further down does not count.
  return gInTrackingLoop != 0 || (gEventLoopStack && gEventLoopStack->dispatchDepth > 0);
}

OSStatus CXDispatchEventRef(EventRef event) {
  DispatchDepthGuard depth;
  return SendEventToEventTarget(event, GetEventDispatcherTarget());
}

void CXInvalidateCursor() {
  // The mark is set first and stays set while something is being dispatched, so many invalidations
  // within one event lead to one synchronisation on unwinding. With no loop the mark simply waits.
  _mx.cursorOutOfDate = 1;
  CXEventLoop *loop = gEventLoopStack;
  if (loop && loop->dispatchDepth == 0 && !(loop->flags & kCXLoopQuitting))
    syncStaleCursor(loop);
}

void CXSyncCursor(CXWindow *cxWindow, EventRef event) {
  CXContainer container = {};
  Point where = {0, 0};
  // One read gives the button too (btnState: up), as Button() reads it.
  const UInt32 live = GetCurrentKeyModifiers();
  // The live modifiers stand in when there is no event or it carries none; the button state is
  // taken from the live read in either case.
  UInt32 modifiers = live;
  bool moved = false;
  if (event && GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where,
                                 nullptr, &where) == noErr) {
    (void)CXGetContainerFromPoint(&container, where);
    (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                            nullptr, &modifiers);
    UInt32 kind = GetEventKind(event);
    moved = GetEventClass(event) == kEventClassMouse &&
            (kind == kEventMouseMoved || kind == kEventMouseWheelMoved);
  } else {
    // The container keeps the point local to its window, as from an event;
    // the message carries the global point, as from an event. One read of
    // the mouse serves both.
    CXGlobalMouse(&where);
    (void)CXGetContainerFromPoint(&container, where);
  }
  container.moved = moved;
  // The mark is cleared before the message goes out, so an invalidation made while handling it is
  // kept for the next synchronisation.
  _mx.cursorOutOfDate = 0;
  CXMessage message = {};
  message.kind = kCXMsgCursor;
  // The message points to the local container, so the pointer is valid just during the dispatch.
  // Later changes to the container reach the receiver through it.
  message.message = reinterpret_cast<uintptr_t>(&container);
  message.where = where;
  message.v = where.v;
  message.h = where.h;
  message.when = TickCount();
  // The button and active bits are removed from the event's modifiers, then the button-up bit is
  // set from the live state.
  message.modifiers = uint16_t((modifiers & ~UInt32(btnState | activeFlag)) |
                               ((live & btnState) ? kCXButtonUpModifier : 0));
  if (container.panel) {
    if (gVXControlCalls.exitToolTip)
      gVXControlCalls.exitToolTip(&message);
  } else if (gVXControlCalls.closeToolTip) {
    gVXControlCalls.closeToolTip();
  }
  Cursor arrow;
  // With a window given, the arrow is shown when no panel is under the mouse, and a panel of
  // another window leaves the cursor as it is.
  if (cxWindow) {
    if (!container.panel) {
      SetCursor(GetQDGlobalsArrow(&arrow));
      return;
    }
    if (container.window != cxWindow)
      return;
  }
  if (container.panel && container.window && IsWindowActive(container.window->window)) {
    CXDispatchWindowEvent(container.window, &message);
    return;
  }
  // The mouse is over no panel of an active window. The panel the front window still records as
  // its cursor panel gets a message marked as a move, with no part or pane; without such a panel
  // the arrow is shown.
  container.moved = 1;
  CXWindow *front = GetCXWindowFromWindow(CXGetFrontWindow(kCXTypeDocument | kCXTypeModal));
  if (!front || !front->cursorPanel) {
    SetCursor(GetQDGlobalsArrow(&arrow));
    return;
  }
  container.panel = front->cursorPanel;
  container.window = front;
  container.part = 0;
  container.altView = kNoAltView;
  CXDispatchWindowEvent(front, &message);
  // The dispatch may have destroyed the front window, so it is looked for in the list before its
  // field is written. Clearing the field makes this a one-time message unless the panel is
  // recorded again.
  for (CXWindow *cx = _mx.windowList; cx; cx = cx->next)
    if (cx == front)
      front->cursorPanel = nullptr;
}

uint8_t CXIsMouseMoveMessage(const CXMessage *message) {
  // The message field is read as a container just for cursor messages, since other kinds may put
  // something else there.
  if (message->kind != kCXMsgCursor || !message->message)
    return 0;
  return reinterpret_cast<const CXContainer *>(message->message)->moved;
}

void CXWaitUpdateWindows() {
  static const EventTypeSpec kUpdateTypes[] = {
      {kEventClassWindow, kEventWindowUpdate},
      {kEventClassWindow, kEventWindowActivated},
      {kEventClassWindow, kEventWindowDeactivated},
  };
  FocusGuard focus;
  EventRef event = nullptr;
  // Zero waiting time limits this to events already queued. Passing true takes the event off the
  // queue and makes this code its owner, hence the release below.
  while (ReceiveNextEvent(std::size(kUpdateTypes), kUpdateTypes, kEventDurationNoWait, true, &event) ==
         noErr) {
    // An update for a window outside the framework is still dispatched, but it ends the loop;
    // activation events do not.
    bool ours = true;
    if (GetEventKind(event) == kEventWindowUpdate) {
      WindowRef window = nullptr;
      ours = GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window,
                               nullptr, &window) == noErr &&
             GetCXWindowFromWindow(window);
    }
    (void)CXDispatchEventRef(event);
    ReleaseEvent(event);
    if (!ours)
      break;
  }
}

CXRawKeyDownFilter CXSetRawKeyDownFilter(CXRawKeyDownFilter filter) {
  // The previous filter is returned so a caller can put it back; null removes filtering.
  CXRawKeyDownFilter previous = gRawKeyDownFilter;
  gRawKeyDownFilter = filter;
  return previous;
}

uint8_t IsActiveWindowOurs(CXWindow **outCXWindow) {
  WindowRef active = ActiveNonFloatingWindow();
  CXWindow *cx = active ? GetCXWindowFromWindow(active) : nullptr;
  if (outCXWindow)
    *outCXWindow = cx;
  // No active window counts as ours, with a null window in outCXWindow, so a true result does not
  // promise a window.
  return !active || cx;
}

// --- The event dispatcher hook ---------------------------------------------------------------

namespace {

// 'kmod' bit of the command key: on Windows control serves as the command
// key, and command-period is no stop request there.
constexpr UInt32 kCommandKeyModifier = VX_WINDOWS ? 0x1000 : 0x100;
constexpr bool kCommandPeriodReachesWindows = !VX_WINDOWS;

UInt32 modifiersOf(EventRef event) {
  UInt32 modifiers = 0;
  (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers);
  return modifiers;
}

OSStatus keyDown(EventRef event) {
  if (!IsActiveWindowOurs(nullptr))
    return eventNotHandledErr;
  // The filter sees the key before menus do; a result other than eventNotHandledErr, an error
  // included, ends the event's handling here.
  if (gRawKeyDownFilter) {
    OSStatus filtered = gRawKeyDownFilter(event);
    if (filtered != eventNotHandledErr)
      return filtered;
  }
  if ((modifiersOf(event) & kCommandKeyModifier) == 0)
    return eventNotHandledErr;
  // Menus are brought up to date before the query, so the match reflects their present state. The
  // query does not carry out the command.
  CXSetupMenus(0);
  if (IsMenuKeyEvent(nullptr, event, kMenuEventQueryOnly, nullptr, nullptr))
    return eventNotHandledErr; // the menu layer carries it out
  // A command key that no item claims never reaches a window, except (on
  // the Mac) command-period, which asks the window to stop what it is doing.
  char character = 0;
  (void)GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                          &character);
  return kCommandPeriodReachesWindows && character == '.' ? eventNotHandledErr : noErr;
}

// Before 10.4 mouse-down events do not carry the window and part under
// the mouse; they are added here for the window handlers.
OSStatus mouseDown(EventRef event) {
  // The version is in hexadecimal digits: 0x103F is the highest value for 10.3, and 10.4 starts at
  // 0x1040.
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
  if (part == inContent)
    if (CXWindow *cx = GetCXWindowFromWindow(window))
      (void)FocusWindow(cx, nullptr);
  // Reporting the event as unhandled lets it travel on to the window handlers with the added
  // parameters.
  return eventNotHandledErr;
}

OSStatus dispatcherHook(EventRef event) {
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
    return keyDown(event);
  if (eventClass == kEventClassMouse && kind == kEventMouseDown)
    return mouseDown(event);
  if (eventClass == kEventClassAppleEvent && kind == kEventAppleEvent)
    return CXProcessHighLevelEvent(event);
  return eventNotHandledErr;
}

} // namespace

OSStatus CXEventDispatcherHook(EventHandlerCallRef, EventRef event, void *) {
  return CXAtCallbackBoundary([&] { return dispatcherHook(event); });
}

// --- The application handler ------------------------------------------------------------------

namespace {

// The Mac's application menu sends 'pref' and 'quit'; the Windows program's
// menus carry their own command numbers and are enabled by the framework
// when they open: no selection is substituted and no menu is prepared again.
constexpr bool kMacSystemMenus = !VX_WINDOWS;

bool isLiveCXWindow(const CXWindow *cxWindow) {
  // The list is compared by address and the argument is not dereferenced, so a pointer to a
  // destroyed window may be passed.
  for (CXWindow *cx = _mx.windowList; cx; cx = cx->next)
    if (cx == cxWindow)
      return true;
  return false;
}

bool hasOwnMenuProperty(MenuRef menu) {
  UInt32 own = 0;
  // Item 0 addresses the menu itself, and a property with the value 0 counts as absent.
  return menu && GetMenuItemProperty(menu, 0, kVXOwnMenuCreator, kVXOwnMenuTag, sizeof own, nullptr,
                                     &own) == noErr && own;
}

OSStatus menuEvent(EventRef event, UInt32 kind) {
  UInt32 context = 0;
  (void)GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr,
                          &context);
  switch (kind) {
  case kEventMenuBeginTracking:
    if (gVXControlCalls.hideToolTip)
      gVXControlCalls.hideToolTip(1);
    // The count makes CXTimersDeferred hold back deferring timers while a menu is open.
    ++gInTrackingLoop;
    if (IsActiveWindowOurs(nullptr) && (context & kMenuContextMenuBar))
      CXSetupMenus(0);
    return eventNotHandledErr;
  case kEventMenuEndTracking:
    // An end without a counted beginning must not push the count below 0, as a negative count
    // would also defer timers.
    if (gInTrackingLoop > 0)
      --gInTrackingLoop;
    return eventNotHandledErr;
  case kEventMenuEnableItems: {
    MenuRef menu = nullptr;
    (void)GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr,
                            &menu);
    if (!IsActiveWindowOurs(nullptr) || !hasOwnMenuProperty(menu))
      return eventNotHandledErr;
    // Versions up to 0x0FFF lie before 10.0. There the menus are prepared again when marked or
    // when the top loop belongs to a window, and the mark is cleared either way.
    if (kMacSystemMenus && _mx.systemVersion <= 0x0FFF) {
      CXEventLoop *top = gEventLoopStack;
      if (_mx.menusNeedPreparing || (top && top->window))
        CXSetupMenus(1);
      _mx.menusNeedPreparing = 0;
    }
    // Returning noErr keeps standard enabling from being applied on top of the framework's own.
    return noErr;
  }
  default:
    return eventNotHandledErr;
  }
}

constexpr MenuCommand kHICommandPreferences = 0x70726566; // 'pref'
constexpr MenuCommand kHICommandQuit = 0x71756974;        // 'quit'

OSStatus commandEvent(EventRef event) {
  CXWindow *active = nullptr;
  if (!IsActiveWindowOurs(&active))
    return eventNotHandledErr;
  HICommand command = {};
  UInt32 context = 0;
  // Commands that do not come from a menu, or lack the menu context needed for the flags below,
  // are left to other handlers.
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                        &command) != noErr ||
      !(command.attributes & kHICommandFromMenu) ||
      GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr,
                        &context) != noErr)
    return eventNotHandledErr;
  MenuRef menu = command.menu.menuRef;
  MenuItemIndex item = command.menu.menuItemIndex;
  if (kMacSystemMenus && command.commandID == kHICommandPreferences) {
    // This value is a marker for the selection code, not a menu, and must not be dereferenced.
    menu = reinterpret_cast<MenuRef>(-1);
    item = 1;
  } else if (kMacSystemMenus && command.commandID == kHICommandQuit) {
    menu = nullptr;
  }
  UInt32 modifiers = modifiersOf(event);
  if (active)
    (void)FocusWindow(active, nullptr);
  uint8_t handled;
  {
    // The inner scope ends the raised depth before CXInvalidateCursor is called, so at the loop's
    // own level the cursor is brought up to date at once.
    DispatchDepthGuard depth;
    handled = CXProcessMenuSelection(menu, item, modifiers, (context & kMenuContextPopUpTracking) ? 1 : 0,
                                     (context & kMenuContextKeyMatching) ? 1 : 0);
  }
  if (!handled)
    return eventNotHandledErr;
  CXInvalidateCursor();
  return noErr;
}

OSStatus applicationHandler(EventRef event) {
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  switch (eventClass) {
  case kEventClassApplication:
    if (kind == kEventAppActivated || kind == kEventAppDeactivated) {
      // The state is stored before the callback, so code called from it reads the new value. The
      // event stays unhandled so that others receive it too.
      _mx.appSuspended = kind == kEventAppDeactivated;
      if (_mx.suspendResume)
        _mx.suspendResume(_mx.appSuspended, 0);
      if (kind == kEventAppActivated)
        CXInvalidateCursor();
    }
    return eventNotHandledErr;
  case kEventClassMenu:
    return menuEvent(event, kind);
  case kEventClassMouse:
    if (kind == kEventMouseMoved) {
      CXInvalidateCursor();
      return noErr;
    }
    if (kind == kEventMouseUp) {
      if (CXWindow *cx = _mx.mouseDownWindow) {
        // Clearing the field before the dispatch keeps a further mouse-up, arriving while this one
        // is handled, from being sent to the same window again.
        _mx.mouseDownWindow = nullptr;
        CXMessage message = {};
        FillEvtFields(&message);
        message.kind = kCXMsgMouseUp;
        // The position from FillEvtFields stays in use when the event carries none.
        Point where = message.where;
        (void)GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where,
                                nullptr, &where);
        message.where = where;
        message.v = where.v;
        message.h = where.h;
        CXDispatchWindowEvent(cx, &message);
        // Handling the mouse-up may close the window, so its fields are touched just after it is
        // found in the list again.
        if (isLiveCXWindow(cx)) {
          cx->mouseDownPanel = nullptr;
          cx->hitPane = nullptr;
        }
      }
      return noErr;
    }
    return eventNotHandledErr;
  case kEventClassCommand:
    return kind == kEventCommandProcess ? commandEvent(event) : eventNotHandledErr;
  case kEventClassKeyboard:
    if (kind == kEventRawKeyModifiersChanged) {
      CXMessage message = {};
      FillEvtFields(&message);
      message.kind = kCXMsgModifiers;
      // Keys come from the event, while the button-up bit is kept from FillEvtFields because the
      // event's own button bit is masked out.
      message.modifiers = uint16_t((modifiersOf(event) & ~UInt32(btnState | activeFlag)) |
                                   (message.modifiers & kCXButtonUpModifier));
      (void)CXDispatchActiveWindowEvent(&message);
      return noErr;
    }
    return eventNotHandledErr;
  default:
    return eventNotHandledErr;
  }
}

} // namespace

OSStatus CXApplicationEventHandler(EventHandlerCallRef, EventRef event, void *) {
  return CXAtCallbackBoundary([&] { return applicationHandler(event); });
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
  // A handler that is already installed counts as success, so this may be called more than once.
  if (err != noErr && err != eventHandlerAlreadyInstalledErr)
    return err;
  err = InstallEventHandler(GetApplicationEventTarget(), CXApplicationEventHandler,
                            std::size(kApplicationTypes), kApplicationTypes, nullptr, nullptr);
  return err == eventHandlerAlreadyInstalledErr ? noErr : err;
}

// --- Timers -----------------------------------------------------------------------------------

namespace {

// A Signal raised by the procedure ends here: the timer goes on firing.
// The procedure is event work like a dispatch: the cursor it puts out of
// step (each update it draws does) is brought in step once it returns, not
// after every update inside it, and deferring timers wait meanwhile.
void cxTimerGlue(EventLoopTimerRef timerRef, void *data) {
  auto *timer = static_cast<CXTimer *>(data);
  // A deferred firing is not lost: the next fire time is moved to kCXTimerDeferral and the test is
  // made again then.
  if (timer->defer && CXTimersDeferred()) {
    (void)SetEventLoopTimerNextFireTime(timerRef, kCXTimerDeferral);
    return;
  }
  // This glue does not read the timer record after the procedure returns, so the procedure may end
  // its own timer with CXKillTimer.
  DispatchDepthGuard depth;
  (void)CatchSignals([&] { timer->procedure(timer, timer->data); });
}

// The error reaches the user in the error alert, once per timer.
void reportTimerError(VXTimer *timer, VXErrorCode err) {
  if (timer->errorReported)
    return;
  // The mark is set before the alert, so if the timer fires and fails again while the alert is up,
  // no second one appears.
  timer->errorReported = 1;
  (void)VXErrorReport(err);
}

// The drawing focus is saved around the procedure and the current window
// made current again afterwards, unless the procedure destroyed it. An
// error the procedure signals or returns is reported once per timer.
void vxTimerGlue(CXTimer *, void *data) {
  auto *timer = static_cast<VXTimer *>(data);
  CXFocusState state;
  CXGetFocus(&state);
  VXWindow *current = _vx.currentWindow;
  // The id is kept because the pointer alone cannot show whether the window survived the
  // procedure; 0 stands for no current window.
  int32_t id = current ? current->id : 0;
  if (current)
    VXMakeWindowCurrent(current);
  VXErrorCode result = noErr;
  VXErrorCode err = CatchSignals([&] { result = timer->procedure(timer, timer->data); });
  VXWindow *still = id ? VXGetWindowFromId(id) : nullptr;
  if (still && still == current) {
    VXMakeWindowCurrent(still);
    // The branches below all dispose of the saved clip, either through kCXFocusFreeClip or
    // CXFreeFocusState. A saved framework port is restored just when the same window still exists;
    // otherwise its state is freed without being set.
    if (state.isCXPort) {
      CXSetFocus(&state, kCXFocusPrepare | kCXFocusFreeClip);
    } else {
      if (still->type == kVXWindowOnScreen)
        CXPortSetup(still->cxWindow);
      CXSetFocus(&state, kCXFocusFreeClip);
    }
  } else if (state.isCXPort) {
    CXFreeFocusState(&state);
  } else {
    CXSetFocus(&state, kCXFocusFreeClip);
  }
  // A signal takes precedence over the returned error, and a cancellation by the user is not
  // reported.
  if (err == noErr)
    err = result;
  if (err != noErr && err != userCanceledErr)
    reportTimerError(timer, err);
}

} // namespace

OSStatus CXInstallTimer(uint32_t milliseconds, uint8_t defer, CXTimerProc procedure, void *data,
                        CXTimer **outTimer) {
  // The result is nulled before the checks, so a caller finds null after a failure.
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
  // 500 milliseconds become 0.5 seconds, used both as the first delay and as the interval.
  // 0xFFFFFFFF gives a timer that does not fire unless its fire time is set later.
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
  // The Carbon timer must be removed before this, because its callback receives the record as
  // data.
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
  // The inner timer carries this record as its data, and vxTimerGlue gets back to the procedure
  // through it. Zero milliseconds is refused by CXInstallTimer, and the record is freed on that
  // path.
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
  // The inner timer goes first, since it still points to the outer record.
  CXKillTimer(timer->cxTimer);
  MemFreePtr(timer);
}

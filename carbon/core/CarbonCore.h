// CarbonCore.h - private to the Carbon layers: the platform seam of the event cores, event targets and the classic event source.
//
// The event cores (CarbonEventsCore.cpp, EventQueueCore.cpp) are written once
// and linked by both platform layers: the stand-in (standin/) and the
// Windows layer (win/carbon/). Underneath they reach the platform only
// through two tables:
//  - CarbonHost: the clock, the wait for input, the hand-over of pending
//    platform input, memory and the input state. Each platform layer
//    defines VDRPlatformHost() once; the cores call nothing else of it.
//  - VDRWindowHooks: what the window manager (and the region code) tells
//    the event cores: activation and update events, the user focus, routing
//    of dispatched events, modal state, mouse regions. The window manager
//    installs them when it starts; without them every event goes to the
//    application target.
#pragma once

#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// --- The platform seam -------------------------------------------------------------

struct CarbonHost {
  /// Seconds on a monotonic clock.
  EventTime (*now)();
  /// Sleeps until platform input may be waiting or seconds have passed
  /// (negative: no limit). May return early.
  void (*waitForInput)(EventTime seconds);
  /// Hands pending platform input to the queues (PostEvent, window
  /// updates, ...); may do nothing.
  void (*pumpInput)();
  /// A block of bytes, or null; and its release.
  void *(*allocBlock)(size_t bytes);
  void (*freeBlock)(void *block);
  /// The mouse in global coordinates, and the modifier keys and button
  /// (EventModifiers bits, btnState when the primary button is up).
  void (*getGlobalMouse)(Point *where);
  UInt32 (*keyModifiers)();
  /// The platform's window-manager hooks in force until VDRSetWindowHooks
  /// sets others; null: none.
  const struct VDRWindowHooks *windowHooks;
};

/// The platform layer's table; defined once by each platform layer.
const CarbonHost &VDRPlatformHost();

/// Seconds from which on a wait or time-out has no limit: the longest wait
/// in milliseconds that a 32-bit signed count holds.
inline constexpr EventTime kVDRLongestWait = 2147483.0;

/// A platform wait of seconds in whole milliseconds, rounded up: -1 for no
/// limit (negative seconds), at most 0x7FFFFFFF.
inline int32_t VDRWaitMilliseconds(EventTime seconds) {
  if (seconds < 0)
    return -1;
  return seconds >= kVDRLongestWait ? INT32_MAX : int32_t(std::ceil(seconds * 1000.0));
}

// Platform statuses the cores answer: Win32 numbers in the Windows program,
// Mac OS numbers in the Mac program.
inline constexpr OSStatus kVDRNoMemory = VX_WINDOWS ? 8 : -108;
inline constexpr OSStatus kVDRParamErr = VX_WINDOWS ? 87 : -50;

struct VDRWindowHooks {
  /// A pending activation or deactivation as an activateEvt record (message
  /// the window; activeFlag for an activation); remove clears it.
  Boolean (*takeActivate)(EventRecord *record, Boolean remove);
  /// The first window with something to update, as an updateEvt record.
  Boolean (*takeUpdate)(EventRecord *record);
  /// The focused control's or active window's target; null: the application.
  EventTargetRef (*userFocusTarget)();
  /// Routes an event that reached the event dispatcher (adding what its
  /// receivers need, such as the window under the mouse); answers the
  /// receiver's status. Null: every event goes to the application target.
  OSStatus (*routeDispatchedEvent)(EventRef event);
  /// The active non-floating window (the resume event names it); null: none.
  WindowRef (*activeWindow)();
  /// The standard window handler (InstallStandardEventHandler).
  EventHandlerUPP standardWindowHandler;
  /// App-modal state of a window, and its retain count, around
  /// RunAppModalLoopForWindow.
  void (*beginModal)(WindowRef window);
  void (*endModal)(WindowRef window);
  void (*retainWindow)(WindowRef window);
  void (*releaseWindow)(WindowRef window);
  /// Whether the mouse at pt (global) has left the region given to
  /// WaitNextEvent: the region is not empty and does not hold pt. Null: a
  /// region is never left.
  Boolean (*mouseLeftRegion)(const void *region, Point pt);
};

/// Installs the window manager's hooks (null: the platform's own). The table
/// must outlive its use.
void VDRSetWindowHooks(const VDRWindowHooks *hooks);
/// The hooks in force: never null (a table of null hooks when none is set).
const VDRWindowHooks &VDRGetWindowHooks();

// --- Event targets -----------------------------------------------------------------

struct VDREventHandler;

// The record behind an EventTargetRef. Window, control and menu records
// embed one; the application and dispatcher targets are static.
struct VDREventTarget {
  UInt32 targetClass;        // 'appl', 'cntl', 'menu', 'tlbx' or 'wind'
  void *object;              // the window, control or menu; null for the others
  VDREventHandler *handlers; // newest first
  UInt32 lock;               // non-zero: no handler may be installed behind the others
  VDREventTarget *parent;    // where events that no handler takes go next; null: none
};

inline constexpr UInt32 kVDRTargetApplication = 0x6170706C; // 'appl'
inline constexpr UInt32 kVDRTargetControl = 0x636E746C;     // 'cntl'
inline constexpr UInt32 kVDRTargetMenu = 0x6D656E75;        // 'menu'
inline constexpr UInt32 kVDRTargetDispatcher = 0x746C6278;  // 'tlbx'
inline constexpr UInt32 kVDRTargetWindow = 0x77696E64;      // 'wind'

inline EventTargetRef VDRTargetRef(VDREventTarget *target) {
  return reinterpret_cast<EventTargetRef>(target);
}
inline VDREventTarget *VDRTargetRecord(EventTargetRef target) {
  return reinterpret_cast<VDREventTarget *>(target);
}

/// Sets up an embedded target with no handlers. A null parent means the
/// application target for window and menu targets; control targets name
/// their window's target.
void VDRInitEventTarget(VDREventTarget *target, UInt32 targetClass, void *object,
                        VDREventTarget *parent);
/// Frees the target's handlers. A dispatch under way to the target stops
/// when its current handler returns, so the owner may free the record then.
void VDRDisposeEventTarget(VDREventTarget *target);
/// Installs a handler behind all others that sees every event sent to the
/// target; eventHandlerAlreadyInstalledErr when the target's lock is set.
OSStatus VDRInstallHandlerLast(EventTargetRef target, EventHandlerUPP handler, void *userData);
/// Where an event that no handler of target takes goes next; null: nowhere.
EventTargetRef VDRGetParentTarget(EventTargetRef target);
/// Installs the window manager's standard window handler at the tail of a
/// window target; eventHandlerAlreadyInstalledErr for other targets.
OSStatus InstallStandardEventHandler(EventTargetRef inTarget);
/// The window an event for the standard window handler is about: a mouse
/// down's window, or a window event's direct object; null for any other
/// event or when the parameter is missing. *outMouseDown tells which of the
/// two it is. The handler still checks that the window is valid.
WindowRef VDRStandardHandlerWindow(EventRef event, Boolean *outMouseDown);

// --- Conversions ---------------------------------------------------------------------

/// The classic event mask of a list of Carbon event types.
EventMask VDREventTypesToMask(const EventTypeSpec *types, ItemCount count);
/// The Carbon event for a classic event record, or null (kinds without one).
EventRef VDREventRecordToEventRef(const EventRecord *record);

// --- Timers and loops ---------------------------------------------------------------

/// Fires every due timer of the loop once.
void VDRFireEventLoopTimers(EventLoopRef loop);
/// Seconds until the loop's next timer is due (0 when one is due now);
/// negative when none is scheduled.
EventTime VDRNextTimerDelay(EventLoopRef loop);
/// Whether the innermost running loop has been told to quit.
Boolean VDRIsCurrentLoopQuitting();
/// Takes events of the types and sends them to the dispatcher until the
/// time-out or the current loop's end: eventLoopTimedOutErr or eventLoopQuitErr.
OSStatus VDRRunEventLoop(EventTimeout timeout, const EventTypeSpec *types, ItemCount count);
/// The standard event types of a loop (the application's include the
/// high-level event); answers how many were stored.
ItemCount VDRGetStandardEventTypes(Boolean forApplication, ItemCount max, EventTypeSpec *out);

/// The event clock of the cores (the test clock when it is on).
EventTime VDRNow();
/// Waits on the platform (or the test clock) for input or seconds.
void VDRWaitForInput(EventTime seconds);
void *VDRAlloc(size_t bytes);
void VDRFree(void *block);

// --- The classic event source ----------------------------------------------------

// One element of the classic event queue.
struct VDREventQElem {
  VDREventQElem *qLink; // the next element (first field: the queue link)
  SInt16 qType;         // always 4 (an event)
  UInt16 maskBit;       // the event's bit in an EventMask
  EventRecord event;    // the event itself
};

// One high-level request (open application or documents, print, drop).
struct VDRAppEventElem {
  VDRAppEventElem *link; // the next request (first field: the queue link)
  UInt16 state;          // 256 pending, 257 delivered
  UInt16 kind;           // 0 open application, 1 open documents, 2 print documents, 3 dropped file
  size_t dataSize;       // bytes of data
  // the data follow: for kinds 1 and 2 the path as zero-terminated text; for
  // kind 3 the window, the file's index and the drop's file count, the path
};

inline constexpr UInt16 kVDRAppEventPending = 256;
inline constexpr UInt16 kVDRAppEventDelivered = 257;
inline constexpr int kVDREventQueueSize = 20;

/// Where the data of a high-level request begin.
inline void *VDRAppEventData(VDRAppEventElem *element) { return element + 1; }

/// Posts like PostEvent and stores the queued element in *element (optional).
OSErr PPostEvent(EventKind eventCode, uintptr_t eventMsg, VDREventQElem **element);
/// A zeroed high-level request with room for dataSize bytes of data, or null.
VDRAppEventElem *VDRNewAppEventElem(size_t dataSize);
void VDRDisposeAppEventElem(VDRAppEventElem *element);
/// Queues a high-level request when the event mask takes high-level events;
/// otherwise frees it. Answers noErr.
OSErr VDRPostAppEvent(UInt16 kind, VDRAppEventElem *element);
/// Fills a record of kind and message with the mouse (or where), the
/// modifiers and the time.
void VDRFillEventRecord(EventKind what, uintptr_t message, const Point *where,
                        EventRecord *record);
/// The first queued event in mask (mouse events also matching button when
/// it is not 0), copied to record and, with remove, taken from the queue.
/// Without one, record becomes a null event and the answer is false.
Boolean VDRFindQueuedEvent(EventMask mask, EventRecord *record, uintptr_t button,
                           Boolean pumpFirst, Boolean remove);
/// The next event in mask from every source, in priority order: activate,
/// queued input, update, (the loop's due timers fire), suspend/resume and
/// mouse-moved, high-level. mouseRgn null asks for no mouse-moved events;
/// kVDRAnyMouseRegion for every move.
Boolean VDRGetNextEventCore(EventMask mask, EventRecord *record, const void *mouseRgn,
                            Boolean pumpFirst, Boolean remove);
/// VDRGetNextEventCore for callers that drop a null event: a look that
/// finds nothing leaves record alone, and so reads neither the mouse nor the
/// modifiers (each a round trip to the window system on some platforms).
Boolean VDRPollEventSource(EventMask mask, EventRecord *record, const void *mouseRgn,
                           Boolean pumpFirst, Boolean remove);
inline const void *const kVDRAnyMouseRegion = reinterpret_cast<const void *>(intptr_t(-1));
/// Tells the event source that the application became active or inactive:
/// a pending opposite change cancels, else a resume or suspend event waits.
void VDRSetAppActive(Boolean active);
Boolean VDRIsAppActive();
/// Empties both queues and restores the mask (tests).
void VDRResetEventQueue();

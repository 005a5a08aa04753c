// EventLoops.h - the stack of event loops, the dispatch depth, tracking, the dispatcher and application handlers, and framework timers.
//
// The application loop lies at the bottom of the loop stack, one loop per
// modal window above it. Every dispatch of an event or message raises the
// dispatch depth of the top loop while it runs; menu and control tracking
// raise gInTrackingLoop. Deferring timers do not run while either is
// raised: they postpone themselves by half a second, so they run at most
// that much later once the dispatch or the tracking has ended. The depth
// and the tracking count are raised and lowered by scope guards
// (DispatchDepthGuard, TrackingLoopGuard), so an error that unwinds through
// a dispatch can never leave them raised.
#pragma once

#include "foundation/Signal.h"
#include "foundation/VXTypes.h"

#include "carbon/CarbonEvents.h"

// --- Loops ------------------------------------------------------------------------

// One loop of the stack (AllocPtrClear from the default pool).
struct CXEventLoop {
  CXEventLoop *next;     // the record below it on the stack
  WindowRef window;      // the modal loop's window; null for the application loop
  int32_t id;            // from gNextEventLoopRefId (first 1, never reused)
  int16_t dispatchDepth; // dispatches under way in this loop; never below 0
  uint8_t flags;         // kCXLoopRunning, kCXLoopQuitting
};

inline constexpr uint8_t kCXLoopRunning = 1;  // a blocking loop runs for this record
inline constexpr uint8_t kCXLoopQuitting = 2; // that loop has been told to quit

extern CXEventLoop *gEventLoopStack; // the top record, null when no loop exists
extern int32_t gNextEventLoopRefId;  // the last id given out
extern int32_t gMainEventLoopID;     // the running application loop's id, 0 when none
extern int16_t gInTrackingLoop;      // menu and control tracking under way

/// Begins a loop, or finds the one that is meant: with no window, the top
/// record when any loop exists; with a window, its record (a running one is
/// answered as it is; a non-running one ends its modal state and goes on
/// as if new). A blocking loop runs until it is told to quit and then its
/// record is released: the answer is null. A non-blocking loop puts its
/// window in the app-modal state and is driven by the loop below. outId
/// (optional) receives the loop's id. Null also when no record can be made.
CXEventLoop *CXBeginEventLoop(WindowRef window, int32_t *outId, uint8_t blocking);
/// The loop with that id (-1: the top one), or null.
CXEventLoop *CXGetEventLoop(int32_t id);
/// Unlinks and frees the record with that id (nothing when absent).
void CXReleaseEventLoop(int32_t id);
/// Ends the loop with that id (-1: the top one); with alsoInner every loop
/// above it first, from the top down. A running blocking loop is told to
/// quit and released when its run returns; any other is released at once.
void CXKillEventLoop(int32_t id, uint8_t alsoInner);
/// Ends the running application loop (gMainEventLoopID), not the loops
/// above it, and sets gMainEventLoopID to 0; nothing when none runs.
void CXQuit();

// --- Dispatch depth and tracking ----------------------------------------------------------

/// Adds delta to the top loop's dispatch depth (never below 0). When a
/// negative delta brings it to 0 in a loop that is not quitting, the cursor
/// is brought up to date and, in the application loop, queued shell
/// messages are delivered.
void AdjustEventLoopDispatchDepth(int16_t delta);
/// Raises the top loop's dispatch depth and answers that loop's id (0: no
/// loop); CXLowerDispatchDepth(id) lowers the same loop's depth again, when
/// it still exists. For a raise that lasts beyond one call (a resize).
int32_t CXRaiseDispatchDepth();
void CXLowerDispatchDepth(int32_t loopId);
/// Sends an event to the event dispatcher with the depth raised.
OSStatus CXDispatchEventRef(EventRef event);

/// Raises the dispatch depth of the top loop for its lifetime and lowers the
/// same loop's depth at scope exit (even when an error unwinds through it,
/// and even when loops were begun or ended meanwhile).
class DispatchDepthGuard {
public:
  DispatchDepthGuard();
  DispatchDepthGuard(const DispatchDepthGuard &) = delete;
  DispatchDepthGuard &operator=(const DispatchDepthGuard &) = delete;
  ~DispatchDepthGuard();

private:
  int32_t loopId_; // the loop whose depth was raised; 0: none
};

/// Counts a menu or control tracking loop for its lifetime.
class TrackingLoopGuard {
public:
  TrackingLoopGuard() { ++gInTrackingLoop; }
  TrackingLoopGuard(const TrackingLoopGuard &) = delete;
  TrackingLoopGuard &operator=(const TrackingLoopGuard &) = delete;
  ~TrackingLoopGuard() {
    if (gInTrackingLoop > 0)
      --gInTrackingLoop;
  }
};

/// Whether deferring timers must wait: tracking under way, or a dispatch in
/// the top loop.
bool CXTimersDeferred();

// --- Dispatcher and application handlers ------------------------------------------------------

typedef OSStatus (*CXRawKeyDownFilter)(EventRef event);
/// Sets the filter that sees raw key-down and repeat events first; answers
/// the previous one.
CXRawKeyDownFilter CXSetRawKeyDownFilter(CXRawKeyDownFilter filter);
extern CXRawKeyDownFilter gRawKeyDownFilter;

struct CXWindow; // the Carbon-level window record
/// 1 when no non-floating window is active or the active one is the
/// program's own (its CX window, when asked for, in *outCXWindow).
uint8_t IsActiveWindowOurs(CXWindow **outCXWindow);

/// The handler on the event dispatcher target for ('eppc', 1), ('mous', 1),
/// ('keyb', 1) and ('keyb', 2).
OSStatus CXEventDispatcherHook(EventHandlerCallRef callRef, EventRef event, void *userData);
/// The handler on the application target for ('appl', 1), ('appl', 2),
/// ('mous', 2), ('mous', 5), ('keyb', 4), ('menu', 1), ('menu', 2),
/// ('menu', 8) and ('cmds', 1).
OSStatus CXApplicationEventHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
/// Installs both handlers (once per start of the Carbon-level layer).
OSStatus CXInstallEventHandlers();

struct CXMessage;
/// Brings the cursor in step with the mouse: message 34 to the panel under
/// it (the event's 'mloc', or the mouse now without an event).
void CXSyncCursor(CXWindow *cxWindow, EventRef event);
/// For message 34 whether the mouse really moved; else 0.
uint8_t CXIsMouseMoveMessage(const CXMessage *message);
/// Delivers the pending update and activation events of the program's
/// windows now.
void CXWaitUpdateWindows();

/// Marks the cursor out of date; with no dispatch under way it is brought
/// up to date now, otherwise when dispatching unwinds.
void CXInvalidateCursor();

/// Runs a Carbon callback's body so that a Signal raised inside it ends at
/// the callback and comes back as its status, never crossing the platform.
template <class Body> OSStatus CXAtCallbackBoundary(Body &&body) {
  OSStatus result = eventNotHandledErr;
  VXErrorCode err = CatchSignals([&] { result = body(); });
  return err != noErr ? OSStatus(err) : result;
}

// --- Timers ---------------------------------------------------------------------------------

struct CXTimer;
typedef void (*CXTimerProc)(CXTimer *timer, void *data);

// A Carbon-level timer (default pool, zeroed).
struct CXTimer {
  EventLoopTimerRef timer; // the Carbon timer
  CXTimerProc procedure;   // called on every firing
  void *data;              // handed to the procedure
  uint8_t defer;           // 1: postponed while tracking or dispatching
};

struct VXTimer;
typedef VXErrorCode (*VXTimerProc)(VXTimer *timer, void *data); // the result is ignored

// A framework timer (general pool, zeroed).
struct VXTimer {
  CXTimer *cxTimer;      // its Carbon-level timer
  VXTimerProc procedure; // called on every firing
  void *data;            // handed to the procedure
  uint8_t errorReported; // an error of the procedure was reported (once per timer)
};

/// A repeating timer every milliseconds ms (0xFFFFFFFF: never fires).
/// Answers paramErr (with *outTimer null) for 0 ms or no procedure,
/// memFullErr, or the Carbon error.
OSStatus CXInstallTimer(uint32_t milliseconds, uint8_t defer, CXTimerProc procedure, void *data,
                        CXTimer **outTimer);
/// Removes and frees the timer; null does nothing.
void CXKillTimer(CXTimer *timer);
/// The framework's form: the drawing focus is saved and restored around
/// the procedure.
[[nodiscard]] VXErrorCode VXInstallTimerEx(uint32_t milliseconds, uint8_t defer,
                                           VXTimerProc procedure, void *data, VXTimer **outTimer);
void VXKillTimer(VXTimer *timer);

/// How far a deferring timer is postponed, in seconds.
inline constexpr double kCXTimerDeferral = 0.5;

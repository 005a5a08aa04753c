// CarbonEvents.h - the Carbon Event Manager: events, targets and handlers, the event queue, timers and loops.
//
// An event is a record of class and kind with typed, named parameters. It is
// sent to a target (the application, the event dispatcher, a window, a
// control, a menu), whose handlers are called newest first until one
// answers something other than eventNotHandledErr; an event that every
// handler passes on goes to the target's parent (a control's window, then
// the application). Handlers see only the event types they were installed
// for. Events that wait for the program sit in the main event queue
// (PostEventToQueue); ReceiveNextEvent takes them, together with the input
// of the platform, and fires the event-loop timers while it waits.
//
// Both programs link one implementation of this manager; the Windows
// program's Win32 wait and the stand-in's clock plug into it underneath.
#pragma once

#include "carbon/AppleEvents.h"
#include "carbon/Menus.h"

#if VX_WINDOWS
// windows.h maps CreateEvent to its own A/W call; the Carbon name is meant here.
#undef CreateEvent
#endif

typedef struct OpaqueEventRef *EventRef;
typedef struct OpaqueEventTargetRef *EventTargetRef;
typedef struct OpaqueEventHandlerRef *EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef *EventHandlerCallRef;
typedef struct OpaqueEventLoopRef *EventLoopRef;
typedef struct OpaqueEventLoopTimerRef *EventLoopTimerRef;
typedef struct OpaqueEventQueueRef *EventQueueRef;
typedef struct OpaqueWindowPtr *WindowRef;
typedef struct OpaqueControlRef *ControlRef;
typedef const struct OpaqueCFAllocator *CFAllocatorRef; // as in CoreFoundation.h; events ignore it

typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef UInt32 EventAttributes;
typedef SInt16 EventPriority;
typedef double EventTime;          // seconds
typedef EventTime EventTimeout;    // seconds; negative waits for ever
typedef EventTime EventTimerInterval; // seconds

struct EventTypeSpec {
  UInt32 eventClass; // four-character class code
  UInt32 eventKind;  // kind within the class
};

// A command, as a menu item or a control sends it ('hcmd').
struct HICommand {
  UInt32 attributes; // kHICommandFromMenu, ...
  UInt32 commandID;  // four-character command code
  struct {
    MenuRef menuRef;             // the menu of the item, when from a menu
    MenuItemIndex menuItemIndex; // the item (1-based)
  } menu;
};

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void *inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef inTimer, void *inUserData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

// --- Durations ---------------------------------------------------------------

inline constexpr EventTime kEventDurationSecond = 1.0;
inline constexpr EventTime kEventDurationMillisecond = 0.001;
inline constexpr EventTime kEventDurationNoWait = 0.0;
inline constexpr EventTime kEventDurationForever = -1.0;

// --- Statuses ----------------------------------------------------------------

enum : OSStatus {
  eventAlreadyPostedErr = -9860,           // the event waits in a queue already
  eventHandlerAlreadyInstalledErr = -9866, // the same procedure and data on that target
  eventInternalErr = -9868,                // no event types to wait for, or no event could be made
  eventParameterNotFoundErr = -9870,       // the event carries no parameter of that name
  eventNotHandledErr = -9874,              // a handler passes the event on
  eventLoopTimedOutErr = -9875,            // ReceiveNextEvent: the time-out passed
  eventLoopQuitErr = -9876,                // the current loop was told to quit
  eventNotInQueueErr = -9877,              // no such timer, or the event is not queued
  kEventErrBufferTooSmall = -30591,        // the buffer holds less than the parameter's data
  kEventErrNotInModalLoop = -5618,         // the window runs no app-modal loop
};

// --- Classes, kinds, parameters and types ---------------------------------------

enum : UInt32 {
  kEventClassMouse = 0x6D6F7573,       // 'mous'
  kEventClassKeyboard = 0x6B657962,    // 'keyb'
  kEventClassApplication = 0x6170706C, // 'appl'
  kEventClassAppleEvent = 0x65707063,  // 'eppc'
  kEventClassMenu = 0x6D656E75,        // 'menu'
  kEventClassWindow = 0x77696E64,      // 'wind'
  kEventClassControl = 0x636E746C,     // 'cntl'
  kEventClassCommand = 0x636D6473,     // 'cmds'
  kEventClassToolbox = 0x74626F78,     // 'tbox'
};

enum : UInt32 {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseWheelMoved = 10,

  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4,

  kEventAppActivated = 1,
  kEventAppDeactivated = 2,
  kEventAppQuit = 3,

  kEventAppleEvent = 1,

  kEventMenuBeginTracking = 1,
  kEventMenuEndTracking = 2,
  kEventMenuEnableItems = 8,

  kEventCommandProcess = 1,

  kEventWindowUpdate = 1,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowGetClickActivation = 7,
  kEventWindowBoundsChanged = 27,
  kEventWindowResizeStarted = 28,
  kEventWindowResizeCompleted = 29,
  kEventWindowClickContentRgn = 37,
  kEventWindowClose = 72,
  kEventWindowClosed = 73,
  kEventWindowZoom = 75,
  kEventWindowGetMinimumSize = 81,
  kEventWindowGetMaximumSize = 82,
  kEventWindowHandleActivate = 91,
  kEventWindowHandleDeactivate = 92,
};

// Bounds-changed attributes ('attr').
inline constexpr UInt32 kWindowBoundsChangeSizeChanged = 1u << 2;

enum : EventParamName {
  kEventParamDirectObject = 0x2D2D2D2D,   // '----'
  kEventParamMouseLocation = 0x6D6C6F63,  // 'mloc'
  kEventParamKeyModifiers = 0x6B6D6F64,   // 'kmod'
  kEventParamMouseButton = 0x6D62746E,    // 'mbtn'
  kEventParamKeyCode = 0x6B636F64,        // 'kcod'
  kEventParamKeyMacCharCodes = 0x6B636872, // 'kchr'
  kEventParamWindowRef = 0x77696E64,      // 'wind'
  kEventParamWindowPartCode = 0x77647063, // 'wdpc'
  kEventParamMenuRef = 0x6D656E75,        // 'menu'
  kEventParamMenuContext = 0x6D637478,    // 'mctx'
  kEventParamControlRef = 0x6374726C,     // 'ctrl'
  kEventParamControlPart = 0x63707274,    // 'cprt'
  kEventParamClickActivation = 0x636C6163, // 'clac'
  kEventParamMouseWheelAxis = 0x6D776178, // 'mwax'
  kEventParamMouseWheelDelta = 0x6D77646C, // 'mwdl'
  kEventParamAttributes = 0x61747472,     // 'attr'
  kEventParamCurrentBounds = 0x63726374,  // 'crct'
  kEventParamDimensions = 0x64696D73,     // 'dims'
};

// Parameter types (and typeWildCard, typeBoolean, typeSInt16, typeSInt32,
// typeChar, typeType of carbon/AppleEvents.h).
enum : EventParamType {
  typeUInt32 = 0x6D61676E,       // 'magn'
  typeQDPoint = 0x51447074,      // 'QDpt': a Point
  typeHIPoint = 0x48495074,      // 'HIPt': two floats, x then y
  typeQDRectangle = 0x71647274,  // 'qdrt': a Rect
  typeQDRgnHandle = 0x72676E68,  // 'rgnh'
  typeGrafPtr = 0x67726166,      // 'graf'
  typeWindowRef = 0x77696E64,    // 'wind'
  typeWindowPartCode = 0x77647074, // 'wdpt'
  typeControlRef = 0x6374726C,   // 'ctrl'
  typeControlPartCode = 0x63707274, // 'cprt'
  typeMenuRef = 0x6D656E75,      // 'menu'
  typeMenuItemIndex = 0x6D696478, // 'midx'
  typeMenuCommand = 0x6D636D64,  // 'mcmd'
  typeMenuEventOptions = 0x6D656F70, // 'meop'
  typeHICommand = 0x68636D64,    // 'hcmd'
  typeEventRef = 0x65767266,     // 'evrf'
  typeMouseButton = 0x6D62746E,  // 'mbtn'
  typeMouseWheelAxis = 0x6D776178, // 'mwax'
  typeClickActivationResult = 0x636C6163, // 'clac'
  typeVoidPtr = 0x766F6964,      // 'void'
};

// HICommand attributes (the command ids are in carbon/Menus.h).
inline constexpr UInt32 kHICommandFromMenu = 1;

// Menu contexts ('mctx' of menu and command events).
inline constexpr UInt32 kMenuContextMenuBar = 1u << 0;          // the menu bar's menus
inline constexpr UInt32 kMenuContextPopUpTracking = 1u << 17;   // a pop-up menu is tracked
inline constexpr UInt32 kMenuContextKeyMatching = 1u << 18;     // chosen by its command key

// Event attributes.
inline constexpr EventAttributes kEventAttributeNone = 0;
inline constexpr EventAttributes kEventAttributeUserEvent = 1;

// Queue priorities (PostEventToQueue).
enum : EventPriority {
  kEventPriorityLow = 0,
  kEventPriorityStandard = 1,
  kEventPriorityHigh = 2,
};

// --- Events --------------------------------------------------------------------

/// A new event with a retain count of 1 and no parameters. when 0 means now.
OSStatus CreateEvent(CFAllocatorRef inAllocator, UInt32 inClassID, UInt32 inKind,
                     EventTime inWhen, EventAttributes inAttributes, EventRef *outEvent);
/// A new event with the class, kind, attributes and parameters of inOther,
/// dated now; null when it cannot be made.
EventRef CopyEvent(EventRef inOther);
/// Raises the retain count; answers the event.
EventRef RetainEvent(EventRef inEvent);
/// Lowers the retain count; at 0 the event is freed.
void ReleaseEvent(EventRef inEvent);
UInt32 GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
/// Stores (or replaces) the parameter inName.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void *inDataPtr);
/// Copies the parameter inName into outData (at most inBufferSize bytes).
/// Answers eventParameterNotFoundErr when absent, errAECoercionFail when
/// stored as another type (typeWildCard takes any; a typeQDPoint is given as
/// typeHIPoint on request), kEventErrBufferTooSmall when the buffer holds
/// less than the data (the bytes that fit are copied). The actual type and
/// size are reported whenever the parameter exists; each output may be null.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType *outActualType, ByteCount inBufferSize,
                           ByteCount *outActualSize, void *outData);
/// The current time on the event clock, in seconds.
EventTime GetCurrentEventTime();

// --- Targets and handlers -----------------------------------------------------------

EventTargetRef GetApplicationEventTarget();
/// The target that every event taken from the queue is sent to first.
EventTargetRef GetEventDispatcherTarget();
/// The focused control of the active window, else the active window, else
/// the application.
EventTargetRef GetUserFocusEventTarget();
/// The targets of a window, a control (its parent: the window's target) and
/// a menu; the window, control and menu managers give them, since their
/// records carry the targets.
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
EventTargetRef GetControlEventTarget(ControlRef inControl);
EventTargetRef GetMenuEventTarget(MenuRef inMenu);
/// Installs inHandler for the inNumTypes types of inList on inTarget, ahead
/// of the handlers already there. eventHandlerAlreadyInstalledErr for the
/// same procedure and data on that target.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec *inList,
                             void *inUserData, EventHandlerRef *outRef);
inline OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, ItemCount numTypes,
                                               const EventTypeSpec *list, void *userData,
                                               EventHandlerRef *outRef) {
  return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, list, userData,
                             outRef);
}
/// Removes and frees a handler; safe from inside the handler itself.
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
/// Gives the event to the handlers behind the calling one (and then to the
/// target's parents); answers what they answer.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
/// Calls the target's handlers, then its parents'; the first answer other
/// than eventNotHandledErr, else eventNotHandledErr.
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

// --- The event queue ------------------------------------------------------------

EventQueueRef GetMainEventQueue();
/// Queues the event (retaining it) behind the events of its priority and
/// above; the queue releases it when it is taken or flushed.
OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority);
/// Removes and releases every queued event of the listed types.
OSStatus FlushEventsMatchingListFromQueue(EventQueueRef inQueue, ItemCount inNumTypes,
                                          const EventTypeSpec *inList);
/// Takes (inPullEvent) or looks at the next event of the listed types (all
/// types without a list), firing due timers while it waits. inTimeout < 0
/// waits until an event arrives. Answers noErr with the event (released by
/// the caller when pulled; not retained otherwise), eventLoopTimedOutErr,
/// eventLoopQuitErr when the current loop has been told to quit, or
/// eventInternalErr when no event type can be waited for.
OSStatus ReceiveNextEvent(ItemCount inNumTypes, const EventTypeSpec *inList,
                          EventTimeout inTimeout, Boolean inPullEvent, EventRef *outEvent);

// --- Event-loop timers -------------------------------------------------------------

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
/// A timer that first fires inFireDelay seconds from now (negative: dormant
/// until SetEventLoopTimerNextFireTime) and then every inInterval seconds
/// (0: once).
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc,
                               void *inTimerData, EventLoopTimerRef *outTimer);
/// Removes the timer; from inside its own procedure it is freed when the
/// procedure returns (a second request then answers eventNotInQueueErr).
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
/// Makes the timer fire inNextFire seconds from now (negative: dormant).
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);

// --- Loops -------------------------------------------------------------------

/// Runs the application loop: takes every event and sends it to the event
/// dispatcher until QuitApplicationEventLoop. A call while it runs returns
/// at once.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
/// Runs an app-modal loop for the window until QuitAppModalLoopForWindow.
OSStatus RunAppModalLoopForWindow(WindowRef inWindow);
/// Ends the window's app-modal loop (once the loops inside it have ended);
/// kEventErrNotInModalLoop when it runs none.
OSStatus QuitAppModalLoopForWindow(WindowRef inWindow);

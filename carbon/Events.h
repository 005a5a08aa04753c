// Events.h - the classic event queue: event records, masks, posting, fetching and flushing.
//
// Low-level input (mouse buttons, keys, the wheel) waits in the classic
// event queue as EventRecords, at most 20 of them (a full queue loses its
// oldest event). The fetch calls take the first event whose kind is in a
// mask; before queued input they report a pending activation and after it
// updates, suspend/resume and mouse-moved events and high-level events. The
// Carbon Event Manager (CarbonEvents.h) turns these records into Carbon
// events. Ticks are 1/60 s on the event clock.
#pragma once

#include "carbon/MacTypes.h"

typedef UInt16 EventKind;
typedef UInt16 EventMask;
typedef UInt16 EventModifiers;

// One event. message is pointer-sized: for activate, update and high-level
// events it holds a pointer.
struct EventRecord {
  EventKind what;           // nullEvent, mouseDown, ...
  uintptr_t message;        // kind-dependent: button, key and character, window, ...
  UInt32 when;              // tick count when the event was made
  Point where;              // mouse position in global coordinates
  EventModifiers modifiers; // modifier keys, button state and activeFlag
};

// A queue of elements whose first field is the link.
struct QElem {
  QElem *qLink; // the next element
};
typedef QElem *QElemPtr;
struct QHdr {
  SInt16 qFlags;  // for the event queue: the number of queued events
  QElemPtr qHead; // oldest element, or null
  QElemPtr qTail; // newest element, or null
};
typedef QHdr *QHdrPtr;

enum : EventKind {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  activateEvt = 8,
  mouseWheelEvt = 14, // message: the wheel delta
  osEvt = 15,
  kHighLevelEvent = 23,
};

enum : EventMask {
  mDownMask = 0x0002,
  mUpMask = 0x0004,
  keyDownMask = 0x0008,
  keyUpMask = 0x0010,
  autoKeyMask = 0x0020,
  updateMask = 0x0040,
  activMask = 0x0100,
  highLevelEventMask = 0x0400,
  mouseWheelMask = 0x4000,
  osMask = 0x8000,
  everyEvent = 0xFFFF,
};

// Modifier bits.
enum : EventModifiers {
  activeFlag = 0x0001, // activate events: the window becomes active
  btnState = 0x0080,   // the primary mouse button is up
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// osEvt messages: the high byte tells which.
inline constexpr UInt32 suspendResumeMessage = 0x01;
inline constexpr UInt32 mouseMovedMessage = 0xFA;
inline constexpr UInt32 resumeFlag = 1; // bit 0 of a suspend/resume message

// Masks within a key event's message.
inline constexpr uintptr_t charCodeMask = 0x000000FF;
inline constexpr uintptr_t keyCodeMask = 0x0000FF00;

/// Appends an element to a queue.
void Enqueue(QElemPtr qElement, QHdrPtr qHeader);
/// Unlinks an element: noErr, or -1 when it is not in the queue.
OSErr Dequeue(QElemPtr qElement, QHdrPtr qHeader);

/// The tick count of the event clock (wraps at 2^32).
UInt32 TickCount();
/// The modifier keys and mouse button now (EventModifiers bits).
UInt32 GetCurrentKeyModifiers();
/// The mouse position now, in global coordinates.
void GetGlobalMouse(Point *globalMouse);
/// Whether the primary mouse button is down now.
Boolean Button();
/// The longest time between the clicks of a double click, and the caret's
/// blink time, in ticks.
UInt32 GetDblTime();
UInt32 GetCaretTime();
/// The keys down now, one bit a key code (bit k % 8 of byte k / 8). Only the
/// modifier keys are known: command 55, shift 56, caps lock 57, option 58,
/// control 59.
typedef UInt8 KeyMap[16];
void GetKeys(KeyMap theKeys);

/// Posts a mouse, key or wheel event (the kinds the queue carries): noErr,
/// also when the event mask leaves the kind out (nothing is posted); 1 for a
/// kind the queue does not carry; -1 when no queue element is free.
OSErr PostEvent(EventKind eventNum, uintptr_t eventMsg);
/// The kinds PostEvent accepts (initially every event but key up).
void SetEventMask(EventMask mask);
EventMask GetEventMask();
/// Removes the queued events in whichMask, oldest first, up to the first
/// event in stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
/// Takes the next event in eventMask (true), or fills a null event (false).
Boolean GetNextEvent(EventMask eventMask, EventRecord *theEvent);
/// As GetNextEvent, waiting up to sleep ticks for an event; mouseRgn (null,
/// or a region the mouse is expected in) asks for mouse-moved events.
/// A RgnHandle is passed as a pointer-sized value.
Boolean WaitNextEvent(EventMask eventMask, EventRecord *theEvent, UInt32 sleep, void *mouseRgn);
/// Reports the next event in eventMask without removing it.
Boolean EventAvail(EventMask eventMask, EventRecord *theEvent);
/// Reports the next queued input event in mask without removing it (no
/// activate, update, OS or high-level events).
Boolean OSEventAvail(EventMask mask, EventRecord *theEvent);

// --- Mouse state, delays and system times -----------------------------------------
// Buttons: 0 primary, 1 secondary, 2 middle.

/// Whether the mouse button is held now.
Boolean Button(SInt16 button);
/// Whether the button is still held from the press being handled: false
/// once a press or release of it waits in the queue.
Boolean StillDown(SInt16 button);
/// True when the button has been released (a queued release is taken).
Boolean WaitMouseUp(SInt16 button);
/// The mouse in the current port's local coordinates.
void GetMouse(Point *mouseLoc);
/// Waits numTicks ticks; *finalTicks (optional) gets the tick count at the end.
void Delay(UInt32 numTicks, UInt32 *finalTicks);

// --- Stand-in test interface (native build) --------------------------------------
#if VX_MAC
/// The mouse position the stand-in reports (global coordinates).
void StandinSetMouse(Point globalMouse);
/// The modifier bits the stand-in reports (btnState set: button up, the default).
void StandinSetKeyModifiers(UInt32 modifiers);
#endif

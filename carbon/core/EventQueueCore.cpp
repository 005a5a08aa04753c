// EventQueueCore.cpp - the classic event queue and the classic event source, shared by both Carbon layers.
//
// Divisions: queues of linked elements; the event clock and input state;
// posting and flushing; the queue of high-level requests; the event source
// that draws from every kind of pending event in priority order; the
// classic fetch calls.
//
// The queue holds at most 20 events in elements of a fixed pool. Each
// element is handed out once and then recycled through a free list, so
// posting never allocates; when the queue is full its oldest event is
// dropped to make room.
#include "carbon/core/CarbonCore.h"

#include <cstring>

namespace {

VDREventQElem gPool[kVDREventQueueSize]; // the elements
int gPoolHandedOut = 0;                  // elements of gPool given out at least once
QHdr gEventQueue = {};                   // queued events, oldest first; qFlags = count
QHdr gFreeElements = {};                 // recycled elements
QHdr gHighLevelQueue = {};               // VDRAppEventElem requests, oldest first

constexpr EventMask kInitialEventMask = 0xFFEF; // every event but key up
EventMask gEventMask = kInitialEventMask;

// Application activation: the state now, and the suspend or resume event
// that waits to be reported.
enum PendingOSEvent { kNoOSEvent = 0, kSuspendPending = 16, kResumePending = 17 };
Boolean gAppActive = true;
PendingOSEvent gPendingOSEvent = kNoOSEvent;
Point gLastMouse = {0, 0};            // last position seen for mouse-moved events
bool gMouseSeen = false;             // gLastMouse holds a position (the first look only records it)

QElemPtr asElem(void *p) { return static_cast<QElemPtr>(p); }

// The mask bit of the kinds the queue carries; 0 for every other kind.
UInt16 queueMaskBit(EventKind what) {
  switch (what) {
  case mouseDown:
  case mouseUp:
  case keyDown:
  case keyUp:
  case autoKey:
    return UInt16(1u << what);
  case mouseWheelEvt:
    return mouseWheelMask;
  default:
    return 0;
  }
}

void recycle(VDREventQElem *element) {
  if (Dequeue(asElem(element), &gEventQueue) == noErr)
    --gEventQueue.qFlags;
  Enqueue(asElem(element), &gFreeElements);
}

VDREventQElem *takeFreeElement() {
  if (QElemPtr e = gFreeElements.qHead) {
    (void)Dequeue(e, &gFreeElements);
    return reinterpret_cast<VDREventQElem *>(e);
  }
  if (gPoolHandedOut < kVDREventQueueSize)
    return &gPool[gPoolHandedOut++];
  return nullptr;
}

void pump() {
  if (auto proc = VDRPlatformHost().pumpInput)
    proc();
}

void freeDeliveredHighLevel() {
  while (gHighLevelQueue.qHead) {
    auto *head = reinterpret_cast<VDRAppEventElem *>(gHighLevelQueue.qHead);
    if (head->state != kVDRAppEventDelivered)
      break;
    (void)Dequeue(gHighLevelQueue.qHead, &gHighLevelQueue);
    VDRDisposeAppEventElem(head);
  }
}

} // namespace

// --- Queues ------------------------------------------------------------------

void Enqueue(QElemPtr qElement, QHdrPtr qHeader) {
  qElement->qLink = nullptr;
  if (qHeader->qTail)
    qHeader->qTail->qLink = qElement;
  else
    qHeader->qHead = qElement;
  qHeader->qTail = qElement;
}

OSErr Dequeue(QElemPtr qElement, QHdrPtr qHeader) {
  QElemPtr previous = nullptr;
  for (QElemPtr e = qHeader->qHead; e; previous = e, e = e->qLink) {
    if (e != qElement)
      continue;
    if (previous)
      previous->qLink = e->qLink;
    else
      qHeader->qHead = e->qLink;
    if (qHeader->qTail == e)
      qHeader->qTail = previous;
    e->qLink = nullptr;
    return noErr;
  }
  return -1;
}

// --- Clock and input state -------------------------------------------------------

// TickCount: the event clock in 1/60 s, cut to 32 bits so that it wraps
// like every other tick count of the program.
UInt32 TickCount() {
  EventTime now = VDRNow();
  return now <= 0 ? 0 : UInt32(uint64_t(now * 60.0));
}

UInt32 GetCurrentKeyModifiers() {
  auto proc = VDRPlatformHost().keyModifiers;
  return proc ? proc() : UInt32(btnState);
}

void GetGlobalMouse(Point *globalMouse) {
  if (!globalMouse)
    return;
  *globalMouse = {0, 0};
  if (auto proc = VDRPlatformHost().getGlobalMouse)
    proc(globalMouse);
}

Boolean Button() { return (GetCurrentKeyModifiers() & btnState) == 0; }

void GetKeys(KeyMap theKeys) {
  for (int k = 0; k < 16; ++k)
    theKeys[k] = 0;
  UInt32 modifiers = GetCurrentKeyModifiers();
  static const struct {
    UInt32 modifier;
    UInt8 keyCode;
  } kModifierKeys[] = {
      {cmdKey, 55}, {shiftKey, 56}, {alphaLock, 57}, {optionKey, 58}, {controlKey, 59},
  };
  for (const auto &key : kModifierKeys)
    if (modifiers & key.modifier)
      theKeys[key.keyCode / 8] = UInt8(theKeys[key.keyCode / 8] | (1u << (key.keyCode % 8)));
}

void VDRFillEventRecord(EventKind what, uintptr_t message, const Point *where,
                        EventRecord *record) {
  record->what = what;
  record->message = message;
  if (where)
    record->where = *where;
  else
    GetGlobalMouse(&record->where);
  record->modifiers = EventModifiers(GetCurrentKeyModifiers());
  record->when = TickCount();
}

// --- Posting and flushing ------------------------------------------------------------

OSErr PPostEvent(EventKind eventCode, uintptr_t eventMsg, VDREventQElem **element) {
  if (element)
    *element = nullptr;
  UInt16 bit = queueMaskBit(eventCode);
  if (bit == 0)
    return 1;
  if ((gEventMask & bit) == 0)
    return noErr;
  if (gEventQueue.qFlags >= kVDREventQueueSize)
    recycle(reinterpret_cast<VDREventQElem *>(gEventQueue.qHead)); // the oldest goes
  VDREventQElem *e = takeFreeElement();
  if (!e)
    return -1; // every element is held outside the queue
  e->qType = 4;
  e->maskBit = bit;
  VDRFillEventRecord(eventCode, eventMsg, nullptr, &e->event);
  Enqueue(asElem(e), &gEventQueue);
  ++gEventQueue.qFlags;
  if (element)
    *element = e;
  return noErr;
}

OSErr PostEvent(EventKind eventNum, uintptr_t eventMsg) {
  return PPostEvent(eventNum, eventMsg, nullptr);
}

void SetEventMask(EventMask mask) { gEventMask = mask; }

EventMask GetEventMask() { return gEventMask; }

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  pump();
  QElemPtr e = gEventQueue.qHead;
  while (e) {
    auto *element = reinterpret_cast<VDREventQElem *>(e);
    if (element->maskBit & stopMask)
      break;
    e = e->qLink; // taken before the element moves to the free list
    if (element->maskBit & whichMask)
      recycle(element);
  }
}

// --- High-level requests ----------------------------------------------------------------

VDRAppEventElem *VDRNewAppEventElem(size_t dataSize) {
  auto *element = static_cast<VDRAppEventElem *>(VDRAlloc(sizeof(VDRAppEventElem) + dataSize));
  if (!element)
    return nullptr;
  std::memset(element, 0, sizeof(VDRAppEventElem) + dataSize);
  element->dataSize = dataSize;
  return element;
}

void VDRDisposeAppEventElem(VDRAppEventElem *element) { VDRFree(element); }

OSErr VDRPostAppEvent(UInt16 kind, VDRAppEventElem *element) {
  if (!element)
    return noErr;
  if ((gEventMask & highLevelEventMask) == 0) {
    VDRDisposeAppEventElem(element);
    return noErr;
  }
  element->state = kVDRAppEventPending;
  element->kind = kind;
  Enqueue(asElem(element), &gHighLevelQueue);
  return noErr;
}

// --- The event source ----------------------------------------------------------------

namespace {

// The first queued event of mask (and button), copied to record when given;
// without one record is left alone.
bool findQueued(EventMask mask, EventRecord *record, uintptr_t button, Boolean remove) {
  for (QElemPtr e = gEventQueue.qHead; e; e = e->qLink) {
    auto *element = reinterpret_cast<VDREventQElem *>(e);
    if ((element->maskBit & mask) == 0)
      continue;
    bool mouseButtonEvent = element->event.what == mouseDown || element->event.what == mouseUp;
    if (mouseButtonEvent && button != 0 && (element->event.message & button) == 0)
      continue;
    if (record)
      *record = element->event;
    if (remove)
      recycle(element);
    return true;
  }
  return false;
}

} // namespace

Boolean VDRFindQueuedEvent(EventMask mask, EventRecord *record, uintptr_t button,
                           Boolean pumpFirst, Boolean remove) {
  if (pumpFirst)
    pump();
  if (findQueued(mask, record, button, remove))
    return true;
  if (record)
    VDRFillEventRecord(nullEvent, 0, nullptr, record);
  return false;
}

Boolean VDRPollEventSource(EventMask mask, EventRecord *record, const void *mouseRgn,
                           Boolean pumpFirst, Boolean remove) {
  const VDRWindowHooks &hooks = VDRGetWindowHooks();
  if (pumpFirst)
    pump();

  if ((mask & activMask) && hooks.takeActivate && hooks.takeActivate(record, remove))
    return true;

  if (findQueued(mask, record, 0, remove))
    return true;

  if ((mask & updateMask) && hooks.takeUpdate && hooks.takeUpdate(record))
    return true;

  VDRFireEventLoopTimers(GetMainEventLoop());

  if (mask & osMask) {
    if (gPendingOSEvent != kNoOSEvent) {
      uintptr_t message = uintptr_t(suspendResumeMessage) << 24;
      if (gPendingOSEvent == kResumePending)
        message |= resumeFlag;
      VDRFillEventRecord(osEvt, message, nullptr, record);
      if (remove)
        gPendingOSEvent = kNoOSEvent;
      return true;
    }
    if (mouseRgn) {
      Point now;
      GetGlobalMouse(&now);
      if (!gMouseSeen) {
        gLastMouse = now;
        gMouseSeen = true;
      }
      bool moved = now.v != gLastMouse.v || now.h != gLastMouse.h;
      bool left = mouseRgn == kVDRAnyMouseRegion ||
                  (hooks.mouseLeftRegion && hooks.mouseLeftRegion(mouseRgn, now));
      if (moved && left) {
        if (remove)
          gLastMouse = now;
        VDRFillEventRecord(osEvt, uintptr_t(mouseMovedMessage) << 24, &now, record);
        return true;
      }
    }
  }

  if (mask & highLevelEventMask) {
    freeDeliveredHighLevel();
    auto *head = reinterpret_cast<VDRAppEventElem *>(gHighLevelQueue.qHead);
    if (head && head->state == kVDRAppEventPending) {
      VDRFillEventRecord(kHighLevelEvent, reinterpret_cast<uintptr_t>(head), nullptr, record);
      if (remove)
        head->state = kVDRAppEventDelivered; // freed by a later call
      return true;
    }
  }
  return false;
}

Boolean VDRGetNextEventCore(EventMask mask, EventRecord *record, const void *mouseRgn,
                            Boolean pumpFirst, Boolean remove) {
  if (VDRPollEventSource(mask, record, mouseRgn, pumpFirst, remove))
    return true;
  VDRFillEventRecord(nullEvent, 0, nullptr, record);
  return false;
}

void VDRSetAppActive(Boolean active) {
  if (bool(active) == bool(gAppActive))
    return;
  gAppActive = active;
  if (active)
    gPendingOSEvent = gPendingOSEvent == kSuspendPending ? kNoOSEvent : kResumePending;
  else
    gPendingOSEvent = gPendingOSEvent == kResumePending ? kNoOSEvent : kSuspendPending;
}

Boolean VDRIsAppActive() { return gAppActive; }

void VDRResetEventQueue() {
  while (gEventQueue.qHead)
    recycle(reinterpret_cast<VDREventQElem *>(gEventQueue.qHead));
  while (QElemPtr e = gHighLevelQueue.qHead) {
    (void)Dequeue(e, &gHighLevelQueue);
    VDRDisposeAppEventElem(reinterpret_cast<VDRAppEventElem *>(e));
  }
  gEventMask = kInitialEventMask;
  gAppActive = true;
  gPendingOSEvent = kNoOSEvent;
  gMouseSeen = false;
}

// --- Classic fetch calls ---------------------------------------------------------------

Boolean GetNextEvent(EventMask eventMask, EventRecord *theEvent) {
  return VDRGetNextEventCore(eventMask, theEvent, nullptr, true, true);
}

// WaitNextEvent sleeps between looks, never longer than until the next
// timer, so timers keep firing while it waits.
Boolean WaitNextEvent(EventMask eventMask, EventRecord *theEvent, UInt32 sleep, void *mouseRgn) {
  EventTime deadline = VDRNow() + sleep / 60.0;
  for (;;) {
    if (VDRPollEventSource(eventMask, theEvent, mouseRgn, true, true))
      return true;
    EventTime left = deadline - VDRNow();
    if (left <= 0) {
      VDRFillEventRecord(nullEvent, 0, nullptr, theEvent);
      return false;
    }
    EventTime timer = VDRNextTimerDelay(GetMainEventLoop());
    VDRWaitForInput(timer >= 0 && timer < left ? timer : left);
  }
}

Boolean EventAvail(EventMask eventMask, EventRecord *theEvent) {
  return VDRGetNextEventCore(eventMask, theEvent, nullptr, true, false);
}

Boolean OSEventAvail(EventMask mask, EventRecord *theEvent) {
  return VDRFindQueuedEvent(mask, theEvent, 0, false, false);
}

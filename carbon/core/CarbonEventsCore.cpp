// CarbonEventsCore.cpp - the Carbon Event Manager shared by both Carbon layers.
//
// Divisions: the event clock and the test clock; event records and their
// parameters; targets, handler chains and dispatch; the main event queue;
// conversion of classic event records; ReceiveNextEvent; event-loop timers;
// the application and app-modal loops; the test reset.
//
// The platform is reached only through CarbonHost (clock, wait, input,
// memory) and the window manager's hooks (carbon/core/CarbonCore.h).
//
// Dispatch rules:
//  1. SendEventToEventTarget calls the target's handlers newest first,
//     skipping those not installed for the event's type, until one answers
//     something other than eventNotHandledErr; when all pass the event on it
//     goes to the parent target.
//  2. A handler that calls CallNextEventHandler has run the rest of the chain
//     itself: its own answer is final.
//  3. Every dispatch under way is a frame on a stack. Removing a handler
//     moves the frames that were about to call it to the one behind it, and
//     disposing of a target stops the frames on it, so a handler may remove
//     itself or destroy its window.
//
// Timer rules:
//  1. A timer's due time is absolute on the event clock; dormant timers
//     have none. A pass fires every timer that was due when it began once,
//     earliest first (ties in order of scheduling).
//  2. Before a timer's procedure runs its next due time is set (repeating:
//     one interval after the last due time, or now when that has passed;
//     one-shot: dormant), so SetEventLoopTimerNextFireTime inside the
//     procedure overrides it. A running timer is never fired again from a
//     nested pass, and one removed while running is freed when it returns.
#include "carbon/core/CarbonTest.h"
#include "carbon/core/CarbonCore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// --- Clock ------------------------------------------------------------------------

bool gTestClock = false;
EventTime gTestNow = 1000.0; // the test clock starts well above 0
VDRTestIdleProc gIdleProc = nullptr;
void *gIdleData = nullptr;
VDRTestWaitStats gWaitStats = {0, 0, 0.0};

const VDRWindowHooks kNoHooks = {};
const VDRWindowHooks *gSetHooks = nullptr; // VDRSetWindowHooks; null: the platform's

} // namespace

const VDRWindowHooks &VDRGetWindowHooks() {
  if (gSetHooks)
    return *gSetHooks;
  const VDRWindowHooks *own = VDRPlatformHost().windowHooks;
  return own ? *own : kNoHooks;
}

EventTime VDRNow() { return gTestClock ? gTestNow : VDRPlatformHost().now(); }

void VDRWaitForInput(EventTime seconds) {
  ++gWaitStats.waits;
  if (seconds < 0)
    ++gWaitStats.foreverWaits;
  gWaitStats.lastWaitSeconds = seconds;
  if (!gTestClock) {
    VDRPlatformHost().waitForInput(seconds);
    return;
  }
  if (seconds >= 0) {
    gTestNow += seconds;
    return;
  }
  if (!gIdleProc) {
    std::fprintf(stderr, "event wait without limit under the test clock, and no idle procedure\n");
    std::abort();
  }
  gIdleProc(gIdleData);
}

void *VDRAlloc(size_t bytes) { return VDRPlatformHost().allocBlock(bytes); }

void VDRFree(void *block) {
  if (block)
    VDRPlatformHost().freeBlock(block);
}

EventTime GetCurrentEventTime() { return VDRNow(); }

void VDRSetWindowHooks(const VDRWindowHooks *hooks) { gSetHooks = hooks; }

void VDRTestUseClock(bool on) { gTestClock = on; }

void VDRTestAdvanceClock(EventTime seconds) {
  if (seconds > 0)
    gTestNow += seconds;
}

void VDRTestSetIdleProc(VDRTestIdleProc proc, void *data) {
  gIdleProc = proc;
  gIdleData = data;
}

VDRTestWaitStats VDRTestGetWaitStats() { return gWaitStats; }

void VDRTestResetWaitStats() { gWaitStats = {0, 0, 0.0}; }

// --- Event records -------------------------------------------------------------------

namespace {

// The record behind an EventRef. Parameters are packed in one block: name
// (4 bytes), type (4), data size (2), the data, padded to an even length.
struct VDREvent {
  VDREvent *link;             // the free list or the event queue
  UInt32 eventClass;          // four-character class
  UInt32 eventKind;           // kind within the class
  EventTime time;             // seconds on the event clock
  EventAttributes attributes; // kEventAttributeUserEvent, ...
  UInt32 paramEnd;            // bytes of the parameter block in use
  UInt32 retainCount;         // 1 at creation; kFreeMark while on the free list
  UInt16 paramCount;          // parameters stored
  UInt8 *params;              // the parameter block, or null
  UInt32 paramCapacity;       // bytes the block holds, a multiple of kParamStep
  EventPriority priority;     // while queued
  Boolean queued;             // waits in the main event queue
  Boolean fromClassic;        // made from a classic record: any type list takes it
};

constexpr UInt32 kFreeMark = 0xCACE;
constexpr UInt32 kParamStep = 96;
constexpr UInt32 kParamHeader = 10; // name, type, size
constexpr int kEventsPerChunk = 32;

// Records live in chunks that are never given back, so that an EventRef
// kept after its release is recognised as dead (lookupEvent answers null)
// instead of being read as freed memory; released records wait on the free
// list, marked, for reuse.
struct EventChunk {
  EventChunk *next;                  // the chunk made before
  int used;                          // records handed out of this chunk
  VDREvent records[kEventsPerChunk]; // the records
};

EventChunk *gEventChunks = nullptr; // newest first
VDREvent *gFreeEvents = nullptr;    // released records kept for reuse

// The one place where an EventRef becomes a record: null for a null,
// released or foreign reference.
VDREvent *lookupEvent(EventRef ref) {
  if (!ref)
    return nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(ref);
  for (EventChunk *chunk = gEventChunks; chunk; chunk = chunk->next) {
    uintptr_t first = reinterpret_cast<uintptr_t>(chunk->records);
    if (address < first || address >= first + kEventsPerChunk * sizeof(VDREvent))
      continue;
    if ((address - first) % sizeof(VDREvent) != 0)
      return nullptr;
    auto *e = reinterpret_cast<VDREvent *>(address);
    return e->retainCount == 0 || e->retainCount == kFreeMark ? nullptr : e;
  }
  return nullptr;
}

EventRef asRef(VDREvent *e) { return reinterpret_cast<EventRef>(e); }

UInt32 paddedEntry(UInt32 size) { return (kParamHeader + size + 1) & ~1u; }

UInt32 readU32(const UInt8 *p) {
  UInt32 v;
  std::memcpy(&v, p, 4);
  return v;
}

UInt16 readU16(const UInt8 *p) {
  UInt16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// The offset of the parameter's entry, or -1.
long findParam(const VDREvent *e, EventParamName name) {
  UInt32 offset = 0;
  for (UInt16 k = 0; k < e->paramCount; ++k) {
    if (readU32(e->params + offset) == name)
      return long(offset);
    offset += paddedEntry(readU16(e->params + offset + 8));
  }
  return -1;
}

// Makes room for capacity bytes of parameters (rounded up to the step);
// false with the block unchanged on failure.
bool reserveParams(VDREvent *e, UInt32 needed) {
  if (needed <= e->paramCapacity)
    return true;
  UInt32 capacity = (needed + kParamStep - 1) / kParamStep * kParamStep;
  auto *block = static_cast<UInt8 *>(VDRAlloc(capacity));
  if (!block)
    return false;
  if (e->paramEnd)
    std::memcpy(block, e->params, e->paramEnd);
  VDRFree(e->params);
  e->params = block;
  e->paramCapacity = capacity;
  return true;
}

// Back to a parameterless record; a block beyond one step is given back.
void dropParams(VDREvent *e) {
  if (e->paramCapacity > kParamStep) {
    VDRFree(e->params);
    e->params = nullptr;
    e->paramCapacity = 0;
  }
  e->paramEnd = 0;
  e->paramCount = 0;
}

VDREvent *newRecord() {
  VDREvent *e = gFreeEvents;
  if (e) {
    gFreeEvents = e->link;
  } else {
    if (!gEventChunks || gEventChunks->used == kEventsPerChunk) {
      auto *chunk = static_cast<EventChunk *>(VDRAlloc(sizeof(EventChunk)));
      if (!chunk)
        return nullptr;
      std::memset(chunk, 0, sizeof *chunk);
      chunk->next = gEventChunks;
      gEventChunks = chunk;
    }
    e = &gEventChunks->records[gEventChunks->used++];
    e->params = nullptr;
    e->paramCapacity = 0;
  }
  e->link = nullptr;
  e->paramEnd = 0;
  e->paramCount = 0;
  e->retainCount = 1;
  e->priority = kEventPriorityStandard;
  e->queued = false;
  e->fromClassic = false;
  return e;
}

} // namespace

OSStatus CreateEvent(CFAllocatorRef, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef *outEvent) {
  if (!outEvent)
    return kVDRParamErr;
  *outEvent = nullptr;
  VDREvent *e = newRecord();
  if (!e)
    return kVDRNoMemory;
  e->eventClass = inClassID;
  e->eventKind = inKind;
  e->time = inWhen != 0 ? inWhen : VDRNow();
  e->attributes = inAttributes;
  *outEvent = asRef(e);
  return noErr;
}

EventRef CopyEvent(EventRef inOther) {
  VDREvent *source = lookupEvent(inOther);
  if (!source)
    return nullptr;
  EventRef copy = nullptr;
  if (CreateEvent(nullptr, source->eventClass, source->eventKind, 0, source->attributes, &copy) !=
      noErr)
    return nullptr;
  VDREvent *e = lookupEvent(copy);
  if (!reserveParams(e, source->paramEnd)) {
    ReleaseEvent(copy);
    return nullptr;
  }
  if (source->paramEnd)
    std::memcpy(e->params, source->params, source->paramEnd);
  e->paramEnd = source->paramEnd;
  e->paramCount = source->paramCount;
  return copy;
}

EventRef RetainEvent(EventRef inEvent) {
  if (VDREvent *e = lookupEvent(inEvent))
    ++e->retainCount;
  return inEvent;
}

void ReleaseEvent(EventRef inEvent) {
  VDREvent *e = lookupEvent(inEvent);
  if (!e || --e->retainCount > 0)
    return;
  dropParams(e);
  e->retainCount = kFreeMark;
  e->link = gFreeEvents;
  gFreeEvents = e;
}

UInt32 GetEventClass(EventRef inEvent) {
  VDREvent *e = lookupEvent(inEvent);
  return e ? e->eventClass : 0;
}

UInt32 GetEventKind(EventRef inEvent) {
  VDREvent *e = lookupEvent(inEvent);
  return e ? e->eventKind : 0;
}

EventTime GetEventTime(EventRef inEvent) {
  VDREvent *e = lookupEvent(inEvent);
  return e ? e->time : 0;
}

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void *inDataPtr) {
  VDREvent *e = lookupEvent(inEvent);
  if (!e || inSize > 0xFFFF || (inSize > 0 && !inDataPtr))
    return kVDRParamErr;
  UInt32 size = UInt32(inSize);
  long found = findParam(e, inName);
  UInt32 oldEntry = found < 0 ? 0 : paddedEntry(readU16(e->params + found + 8));
  UInt32 newEntry = paddedEntry(size);
  UInt32 newEnd = e->paramEnd - oldEntry + newEntry;
  if (!reserveParams(e, newEnd))
    return kVDRNoMemory; // the event is unchanged
  UInt32 offset = found < 0 ? e->paramEnd : UInt32(found);
  if (found >= 0) // move the parameters behind it
    std::memmove(e->params + offset + newEntry, e->params + offset + oldEntry,
                 e->paramEnd - offset - oldEntry);
  UInt8 *p = e->params + offset;
  std::memcpy(p, &inName, 4);
  std::memcpy(p + 4, &inType, 4);
  UInt16 size16 = UInt16(size);
  std::memcpy(p + 8, &size16, 2);
  if (size)
    std::memcpy(p + kParamHeader, inDataPtr, size);
  if (newEntry > kParamHeader + size)
    p[kParamHeader + size] = 0; // the pad byte
  e->paramEnd = newEnd;
  if (found < 0)
    ++e->paramCount;
  return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType *outActualType, ByteCount inBufferSize,
                           ByteCount *outActualSize, void *outData) {
  VDREvent *e = lookupEvent(inEvent);
  if (!e)
    return kVDRParamErr;
  long found = findParam(e, inName);
  if (found < 0)
    return eventParameterNotFoundErr;
  const UInt8 *p = e->params + found;
  EventParamType type = readU32(p + 4);
  UInt32 size = readU16(p + 8);
  const UInt8 *data = p + kParamHeader;
  if (type == typeQDPoint && inDesiredType == typeHIPoint && size == sizeof(Point)) {
    if (outActualType)
      *outActualType = typeHIPoint;
    if (outActualSize)
      *outActualSize = 2 * sizeof(float);
    if (inBufferSize < 2 * sizeof(float))
      return kEventErrBufferTooSmall;
    Point pt;
    std::memcpy(&pt, data, sizeof pt);
    float xy[2] = {float(pt.h), float(pt.v)};
    if (outData)
      std::memcpy(outData, xy, sizeof xy);
    return noErr;
  }
  if (outActualType)
    *outActualType = type;
  if (outActualSize)
    *outActualSize = size;
  if (type != inDesiredType && inDesiredType != typeWildCard)
    return errAECoercionFail;
  ByteCount copied = inBufferSize < size ? inBufferSize : size;
  if (outData && copied)
    std::memcpy(outData, data, copied);
  return inBufferSize < size ? kEventErrBufferTooSmall : noErr;
}

// --- Targets, handlers and dispatch -------------------------------------------------------

struct VDREventHandler {
  VDREventHandler *next;  // the next handler of the target
  VDREventTarget *target; // the target it is installed on
  EventHandlerUPP proc;   // the procedure
  void *userData;         // handed to the procedure
  Boolean allTypes;       // sees every event (installed last by the layer)
  UInt32 typeCount;       // event types it is installed for
  // the EventTypeSpecs follow
};

namespace {

VDREventTarget gApplicationTarget = {kVDRTargetApplication, nullptr, nullptr, 0, nullptr};
VDREventTarget gDispatcherTarget = {kVDRTargetDispatcher, nullptr, nullptr, 0, nullptr};
bool gDispatcherReady = false; // its standard handler is installed

// One dispatch under way: the handler chain of target from next on.
struct DispatchFrame {
  DispatchFrame *outer;   // the dispatch this one runs inside
  VDREventTarget *target; // whose handlers are called
  VDREventHandler *next;  // the next handler to consider
  bool targetGone;        // the target was disposed of meanwhile
  bool restDone;          // a handler ran the rest of the chain (CallNextEventHandler)
};
DispatchFrame *gFrames = nullptr;

// Pushes a frame for the life of a dispatch.
class FrameGuard {
public:
  FrameGuard(DispatchFrame &frame, VDREventTarget *target) : frame_(frame) {
    frame_ = {gFrames, target, target->handlers, false, false};
    gFrames = &frame_;
  }
  FrameGuard(const FrameGuard &) = delete;
  FrameGuard &operator=(const FrameGuard &) = delete;
  ~FrameGuard() { gFrames = frame_.outer; }

private:
  DispatchFrame &frame_;
};

const EventTypeSpec *typesOf(const VDREventHandler *h) {
  return reinterpret_cast<const EventTypeSpec *>(h + 1);
}

bool handlerTakes(const VDREventHandler *h, UInt32 eventClass, UInt32 eventKind) {
  if (h->allTypes)
    return true;
  const EventTypeSpec *types = typesOf(h);
  for (UInt32 k = 0; k < h->typeCount; ++k)
    if (types[k].eventClass == eventClass && types[k].eventKind == eventKind)
      return true;
  return false;
}

bool validClass(UInt32 targetClass) {
  return targetClass == kVDRTargetApplication || targetClass == kVDRTargetControl ||
         targetClass == kVDRTargetMenu || targetClass == kVDRTargetDispatcher ||
         targetClass == kVDRTargetWindow;
}

OSStatus sendToTarget(EventRef event, VDREventTarget *target);

// Calls the handlers of the frame's target from frame.next on, then the
// parent's (rules 1 and 2 of the file comment).
OSStatus runChain(DispatchFrame &frame, EventRef event) {
  UInt32 eventClass = GetEventClass(event), eventKind = GetEventKind(event);
  while (!frame.targetGone) {
    VDREventHandler *h = frame.next;
    while (h && !handlerTakes(h, eventClass, eventKind))
      h = h->next;
    if (!h)
      break;
    frame.next = h->next;
    OSStatus result = h->proc(reinterpret_cast<EventHandlerCallRef>(&frame), event, h->userData);
    if (frame.restDone || result != eventNotHandledErr)
      return result;
  }
  if (frame.targetGone || !frame.target->parent)
    return eventNotHandledErr;
  return sendToTarget(event, frame.target->parent);
}

OSStatus sendToTarget(EventRef event, VDREventTarget *target) {
  DispatchFrame frame;
  FrameGuard guard(frame, target);
  return runChain(frame, event);
}

bool frameIsLive(const DispatchFrame *f) {
  for (DispatchFrame *g = gFrames; g; g = g->outer)
    if (g == f)
      return true;
  return false;
}

// The event dispatcher's own handler, behind every other: the window
// manager routes the event, or it goes to the application.
OSStatus toolboxDispatchHandler(EventHandlerCallRef, EventRef event, void *) {
  if (VDRGetWindowHooks().routeDispatchedEvent)
    return VDRGetWindowHooks().routeDispatchedEvent(event);
  return SendEventToEventTarget(event, GetApplicationEventTarget());
}

VDREventHandler *newHandler(VDREventTarget *target, EventHandlerUPP proc, void *userData,
                            const EventTypeSpec *types, ItemCount count, Boolean allTypes) {
  auto *h = static_cast<VDREventHandler *>(
      VDRAlloc(sizeof(VDREventHandler) + count * sizeof(EventTypeSpec)));
  if (!h)
    return nullptr;
  *h = {nullptr, target, proc, userData, allTypes, UInt32(count)};
  if (count)
    std::memcpy(h + 1, types, count * sizeof(EventTypeSpec));
  return h;
}

bool alreadyInstalled(const VDREventTarget *t, EventHandlerUPP proc, void *userData) {
  for (const VDREventHandler *h = t->handlers; h; h = h->next)
    if (h->proc == proc && h->userData == userData)
      return true;
  return false;
}

void freeHandlers(VDREventTarget *t) {
  while (VDREventHandler *h = t->handlers) {
    t->handlers = h->next;
    VDRFree(h);
  }
}

} // namespace

void VDRInitEventTarget(VDREventTarget *target, UInt32 targetClass, void *object,
                        VDREventTarget *parent) {
  if (!parent && (targetClass == kVDRTargetWindow || targetClass == kVDRTargetMenu))
    parent = &gApplicationTarget;
  *target = {targetClass, object, nullptr, 0, parent};
}

void VDRDisposeEventTarget(VDREventTarget *target) {
  if (!target)
    return;
  for (DispatchFrame *f = gFrames; f; f = f->outer)
    if (f->target == target)
      f->targetGone = true;
  freeHandlers(target);
}

EventTargetRef GetApplicationEventTarget() { return VDRTargetRef(&gApplicationTarget); }

EventTargetRef GetEventDispatcherTarget() {
  if (!gDispatcherReady &&
      VDRInstallHandlerLast(VDRTargetRef(&gDispatcherTarget), toolboxDispatchHandler, nullptr) ==
          noErr)
    gDispatcherReady = true;
  return VDRTargetRef(&gDispatcherTarget);
}

EventTargetRef GetUserFocusEventTarget() {
  if (VDRGetWindowHooks().userFocusTarget)
    if (EventTargetRef t = VDRGetWindowHooks().userFocusTarget())
      return t;
  return GetApplicationEventTarget();
}

EventTargetRef VDRGetParentTarget(EventTargetRef target) {
  VDREventTarget *t = VDRTargetRecord(target);
  return t ? VDRTargetRef(t->parent) : nullptr;
}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec *inList,
                             void *inUserData, EventHandlerRef *outRef) {
  if (outRef)
    *outRef = nullptr;
  VDREventTarget *t = VDRTargetRecord(inTarget);
  if (!t || !inHandler || !validClass(t->targetClass) || (inNumTypes > 0 && !inList))
    return kVDRParamErr;
  if (alreadyInstalled(t, inHandler, inUserData))
    return eventHandlerAlreadyInstalledErr;
  VDREventHandler *h = newHandler(t, inHandler, inUserData, inList, inNumTypes, false);
  if (!h)
    return kVDRNoMemory;
  h->next = t->handlers;
  t->handlers = h;
  if (outRef)
    *outRef = reinterpret_cast<EventHandlerRef>(h);
  return noErr;
}

OSStatus VDRInstallHandlerLast(EventTargetRef target, EventHandlerUPP handler, void *userData) {
  VDREventTarget *t = VDRTargetRecord(target);
  if (!t || !handler || !validClass(t->targetClass))
    return kVDRParamErr;
  if (t->lock)
    return eventHandlerAlreadyInstalledErr;
  if (alreadyInstalled(t, handler, userData))
    return eventHandlerAlreadyInstalledErr;
  VDREventHandler *h = newHandler(t, handler, userData, nullptr, 0, true);
  if (!h)
    return kVDRNoMemory;
  VDREventHandler **tail = &t->handlers;
  while (*tail)
    tail = &(*tail)->next;
  *tail = h;
  for (DispatchFrame *f = gFrames; f; f = f->outer) // frames at the end of the chain see it
    if (f->target == t && !f->next && !f->targetGone && !f->restDone)
      f->next = h;
  return noErr;
}

OSStatus InstallStandardEventHandler(EventTargetRef inTarget) {
  VDREventTarget *t = VDRTargetRecord(inTarget);
  if (!t || t->targetClass != kVDRTargetWindow)
    return eventHandlerAlreadyInstalledErr;
  if (!VDRGetWindowHooks().standardWindowHandler)
    return noErr; // no window manager: nothing to install
  return VDRInstallHandlerLast(inTarget, VDRGetWindowHooks().standardWindowHandler, nullptr);
}

WindowRef VDRStandardHandlerWindow(EventRef event, Boolean *outMouseDown) {
  const UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  const bool mouseDown = eventClass == kEventClassMouse && kind == kEventMouseDown;
  *outMouseDown = mouseDown;
  if (!mouseDown && eventClass != kEventClassWindow)
    return nullptr;
  WindowRef window = nullptr;
  if (GetEventParameter(event, mouseDown ? kEventParamWindowRef : kEventParamDirectObject,
                        typeWindowRef, nullptr, sizeof window, nullptr, &window) != noErr)
    return nullptr;
  return window;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
  auto *h = reinterpret_cast<VDREventHandler *>(inHandlerRef);
  if (!h || !h->target)
    return kVDRParamErr;
  VDREventTarget *t = h->target;
  VDREventHandler **link = &t->handlers;
  while (*link && *link != h)
    link = &(*link)->next;
  if (!*link)
    return kVDRParamErr;
  *link = h->next;
  for (DispatchFrame *f = gFrames; f; f = f->outer)
    if (f->next == h)
      f->next = h->next;
  VDRFree(h);
  return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
  auto *frame = reinterpret_cast<DispatchFrame *>(inCallRef);
  if (!frame || !frameIsLive(frame))
    return kVDRParamErr;
  if (frame->restDone)
    return eventNotHandledErr; // the rest has run already
  OSStatus result = runChain(*frame, inEvent);
  frame->restDone = true;
  return result;
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
  VDREventTarget *t = VDRTargetRecord(inTarget);
  if (!t || !lookupEvent(inEvent))
    return kVDRParamErr;
  if (t == &gDispatcherTarget)
    (void)GetEventDispatcherTarget(); // its own handler goes in on first use
  return sendToTarget(inEvent, t);
}

// --- The main event queue -------------------------------------------------------------------

namespace {

struct OpaqueQueue {
  VDREvent *head; // the next event to take
};
OpaqueQueue gMainQueue = {nullptr};

bool inList(const VDREvent *e, const EventTypeSpec *list, ItemCount count) {
  if (!list || e->fromClassic)
    return true;
  for (ItemCount k = 0; k < count; ++k)
    if (list[k].eventClass == e->eventClass && list[k].eventKind == e->eventKind)
      return true;
  return false;
}

void unlinkQueued(VDREvent *e) {
  for (VDREvent **link = &gMainQueue.head; *link; link = &(*link)->link) {
    if (*link == e) {
      *link = e->link;
      e->link = nullptr;
      e->queued = false;
      return;
    }
  }
}

// The first queued event of the list (all without one), taken off the
// queue when pull is set; the queue's reference goes to the caller then.
VDREvent *takeQueued(const EventTypeSpec *list, ItemCount count, bool pull) {
  for (VDREvent *e = gMainQueue.head; e; e = e->link) {
    if (!inList(e, list, count))
      continue;
    if (pull)
      unlinkQueued(e);
    return e;
  }
  return nullptr;
}

void flushQueue() {
  while (VDREvent *e = gMainQueue.head) {
    unlinkQueued(e);
    ReleaseEvent(asRef(e));
  }
}

} // namespace

EventQueueRef GetMainEventQueue() { return reinterpret_cast<EventQueueRef>(&gMainQueue); }

OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority) {
  VDREvent *e = lookupEvent(inEvent);
  if (!e || inQueue != GetMainEventQueue())
    return kVDRParamErr;
  if (e->queued)
    return eventAlreadyPostedErr;
  RetainEvent(inEvent);
  e->priority = inPriority;
  e->queued = true;
  VDREvent **link = &gMainQueue.head;
  while (*link && (*link)->priority >= inPriority)
    link = &(*link)->link;
  e->link = *link;
  *link = e;
  return noErr;
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef inQueue, ItemCount inNumTypes,
                                          const EventTypeSpec *inList) {
  if (inQueue != GetMainEventQueue() || (inNumTypes > 0 && !inList))
    return kVDRParamErr;
  VDREvent *e = gMainQueue.head;
  while (e) {
    VDREvent *next = e->link;
    bool match = false;
    for (ItemCount k = 0; k < inNumTypes && !match; ++k)
      match = inList[k].eventClass == e->eventClass && inList[k].eventKind == e->eventKind;
    if (match) {
      unlinkQueued(e);
      ReleaseEvent(asRef(e));
    }
    e = next;
  }
  return noErr;
}

// --- Classic records as Carbon events ------------------------------------------------------

namespace {

constexpr EventParamName kParamEventKind = 0x65767469; // 'evti': the high-level request's kind
constexpr EventParamName kParamPath = 0x50617468;      // 'Path': a zero-terminated path
constexpr EventParamName kParamDropIndex = 0x44727049; // 'DrpI': the file's index in the drop
constexpr EventParamName kParamDropCount = 0x44727043; // 'DrpC': files in the drop

struct TypeMask {
  UInt32 eventClass, eventKind;
  EventMask mask;
};
constexpr TypeMask kTypeMasks[] = {
    {kEventClassMouse, kEventMouseDown, mDownMask},
    {kEventClassMouse, kEventMouseUp, mUpMask},
    {kEventClassMouse, kEventMouseMoved, osMask},
    {kEventClassMouse, kEventMouseWheelMoved, mouseWheelMask},
    {kEventClassKeyboard, kEventRawKeyDown, keyDownMask},
    {kEventClassKeyboard, kEventRawKeyRepeat, autoKeyMask},
    {kEventClassKeyboard, kEventRawKeyUp, keyUpMask},
    {kEventClassWindow, kEventWindowUpdate, updateMask},
    {kEventClassWindow, kEventWindowActivated, activMask},
    {kEventClassWindow, kEventWindowDeactivated, activMask},
    {kEventClassAppleEvent, kEventAppleEvent, highLevelEventMask},
};

// Every kind the classic source can give.
constexpr EventMask kAllClassicEvents = mDownMask | mUpMask | keyDownMask | keyUpMask |
                                        autoKeyMask | updateMask | activMask |
                                        highLevelEventMask | mouseWheelMask | osMask;

EventRef newEvent(UInt32 eventClass, UInt32 eventKind) {
  EventRef e = nullptr;
  return CreateEvent(nullptr, eventClass, eventKind, 0, 0, &e) == noErr ? e : nullptr;
}

// Stores parameters in turn; after the first failure the event is released.
class ParamWriter {
public:
  explicit ParamWriter(EventRef event) : event_(event) {}
  template <class T> ParamWriter &put(EventParamName name, EventParamType type, const T &value) {
    return putBytes(name, type, sizeof value, &value);
  }
  ParamWriter &putBytes(EventParamName name, EventParamType type, size_t size, const void *data) {
    if (event_ && SetEventParameter(event_, name, type, size, data) != noErr) {
      ReleaseEvent(event_);
      event_ = nullptr;
    }
    return *this;
  }
  EventRef event() const { return event_; }

private:
  EventRef event_;
};

EventRef mouseEvent(UInt32 kind, const EventRecord *r) {
  UInt32 modifiers = r->modifiers;
  ParamWriter w(newEvent(kEventClassMouse, kind));
  w.put(kEventParamMouseLocation, typeQDPoint, r->where)
      .put(kEventParamKeyModifiers, typeUInt32, modifiers);
  return w.event();
}

EventRef highLevelEvent(const EventRecord *r) {
  auto *element = reinterpret_cast<VDRAppEventElem *>(r->message);
  if (!element || element->kind > 3)
    return nullptr;
  UInt32 kind = element->kind;
  ParamWriter w(newEvent(kEventClassAppleEvent, kEventAppleEvent));
  w.put(kParamEventKind, typeUInt32, kind);
  const UInt8 *data = static_cast<const UInt8 *>(VDRAppEventData(element));
  size_t size = element->dataSize;
  if (kind == 3) {
    constexpr size_t kDropHeader = sizeof(WindowRef) + 2 * sizeof(UInt16);
    if (size < kDropHeader)
      return w.event();
    WindowRef window;
    UInt16 index, count;
    std::memcpy(&window, data, sizeof window);
    std::memcpy(&index, data + sizeof window, 2);
    std::memcpy(&count, data + sizeof window + 2, 2);
    w.put(kEventParamWindowRef, typeWindowRef, window)
        .put(kParamDropIndex, typeSInt16, index)
        .put(kParamDropCount, typeSInt16, count);
    data += kDropHeader;
    size -= kDropHeader;
  }
  if (kind != 0 && size > 0) { // the path, with its terminating zero when it has one
    const void *end = std::memchr(data, 0, size);
    size_t length = end ? size_t(static_cast<const UInt8 *>(end) - data) + 1 : size;
    w.putBytes(kParamPath, typeChar, length, data);
  }
  return w.event();
}

} // namespace

EventMask VDREventTypesToMask(const EventTypeSpec *types, ItemCount count) {
  EventMask mask = 0;
  for (ItemCount k = 0; types && k < count; ++k)
    for (const TypeMask &m : kTypeMasks)
      if (m.eventClass == types[k].eventClass && m.eventKind == types[k].eventKind)
        mask |= m.mask;
  return mask;
}

EventRef VDREventRecordToEventRef(const EventRecord *r) {
  if (!r)
    return nullptr;
  switch (r->what) {
  case mouseDown:
  case mouseUp: {
    ParamWriter w(mouseEvent(r->what == mouseDown ? kEventMouseDown : kEventMouseUp, r));
    UInt16 button = UInt16((r->message & 3) + 1);
    w.put(kEventParamMouseButton, typeMouseButton, button);
    return w.event();
  }
  case keyDown:
  case autoKey:
  case keyUp: {
    UInt32 kind = r->what == keyDown ? kEventRawKeyDown
                  : r->what == autoKey ? kEventRawKeyRepeat
                                       : kEventRawKeyUp;
    char character = char(r->message & charCodeMask);
    UInt32 keyCode = UInt32((r->message & keyCodeMask) >> 8);
    UInt32 modifiers = r->modifiers;
    ParamWriter w(newEvent(kEventClassKeyboard, kind));
    w.put(kEventParamKeyMacCharCodes, typeChar, character)
        .put(kEventParamKeyCode, typeUInt32, keyCode)
        .put(kEventParamKeyModifiers, typeUInt32, modifiers);
    return w.event();
  }
  case updateEvt:
  case activateEvt: {
    UInt32 kind = r->what == updateEvt                ? kEventWindowUpdate
                  : (r->modifiers & activeFlag) != 0 ? kEventWindowActivated
                                                      : kEventWindowDeactivated;
    WindowRef window = reinterpret_cast<WindowRef>(r->message);
    ParamWriter w(newEvent(kEventClassWindow, kind));
    w.put(kEventParamDirectObject, typeWindowRef, window);
    return w.event();
  }
  case mouseWheelEvt: {
    UInt16 axis = (r->modifiers & shiftKey) ? 0 : 1; // shift turns the wheel sideways
    SInt32 delta = SInt32(intptr_t(r->message) / 120);
    ParamWriter w(mouseEvent(kEventMouseWheelMoved, r));
    w.put(kEventParamMouseWheelAxis, typeMouseWheelAxis, axis)
        .put(kEventParamMouseWheelDelta, typeSInt32, delta);
    return w.event();
  }
  case osEvt: {
    UInt32 which = UInt32((r->message >> 24) & 0xFF);
    if (which == mouseMovedMessage)
      return mouseEvent(kEventMouseMoved, r);
    if (which != suspendResumeMessage)
      return nullptr;
    if ((r->message & resumeFlag) == 0)
      return newEvent(kEventClassApplication, kEventAppDeactivated);
    WindowRef active = VDRGetWindowHooks().activeWindow ? VDRGetWindowHooks().activeWindow() : nullptr;
    ParamWriter w(newEvent(kEventClassApplication, kEventAppActivated));
    w.put(kEventParamWindowRef, typeWindowRef, active);
    return w.event();
  }
  case kHighLevelEvent:
    return highLevelEvent(r);
  default:
    return nullptr;
  }
}

// --- ReceiveNextEvent ---------------------------------------------------------------------

namespace {

// Whether a classic record has a Carbon form (so that failing to make it
// means the memory ran out).
bool hasCarbonForm(const EventRecord &r) {
  switch (r.what) {
  case mouseDown:
  case mouseUp:
  case keyDown:
  case keyUp:
  case autoKey:
  case updateEvt:
  case activateEvt:
  case mouseWheelEvt:
    return true;
  case osEvt: {
    UInt32 which = UInt32((r.message >> 24) & 0xFF);
    return which == mouseMovedMessage || which == suspendResumeMessage;
  }
  case kHighLevelEvent:
    return r.message && reinterpret_cast<const VDRAppEventElem *>(r.message)->kind <= 3;
  default:
    return false;
  }
}

// ReceiveNextEvent with the classic kinds given apart from the list that
// the posted events are matched against (null: any).
OSStatus receiveNextEvent(const EventTypeSpec *list, ItemCount count, EventMask mask,
                          EventTimeout timeout, bool pull, EventRef *outEvent) {
  *outEvent = nullptr;
  bool limited = timeout >= 0 && timeout < kVDRLongestWait;
  EventTime deadline = VDRNow() + (limited ? timeout : 0);
  EventLoopRef loop = GetMainEventLoop();
  if (auto pump = VDRPlatformHost().pumpInput)
    pump();
  for (;;) {
    if (VDRIsCurrentLoopQuitting())
      return eventLoopQuitErr;
    if (VDREvent *e = takeQueued(list, count, pull)) {
      *outEvent = asRef(e);
      return noErr;
    }
    EventRecord record;
    if (mask && VDRPollEventSource(mask, &record, kVDRAnyMouseRegion, false, true)) {
      // Classic events pass through the queue, so that one looked at
      // without pulling is still there for the next call.
      EventRef e = VDREventRecordToEventRef(&record);
      if (!e) {
        if (hasCarbonForm(record))
          return eventInternalErr;
        continue; // a kind that Carbon events do not carry
      }
      lookupEvent(e)->fromClassic = true;
      OSStatus posted = PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh);
      ReleaseEvent(e);
      if (posted != noErr)
        return eventInternalErr;
      continue;
    }
    if (!mask)
      VDRFireEventLoopTimers(loop); // the classic source fires them otherwise
    if (VDRIsCurrentLoopQuitting())
      return eventLoopQuitErr;
    EventTime left = limited ? deadline - VDRNow() : -1;
    if (limited && left <= 0)
      return eventLoopTimedOutErr;
    EventTime wait = left;
    EventTime timer = VDRNextTimerDelay(loop);
    if (timer >= 0 && (wait < 0 || timer < wait))
      wait = timer;
    if (wait != 0)
      VDRWaitForInput(wait);
    if (auto pump = VDRPlatformHost().pumpInput)
      pump();
  }
}

} // namespace

OSStatus ReceiveNextEvent(ItemCount inNumTypes, const EventTypeSpec *inList,
                          EventTimeout inTimeout, Boolean inPullEvent, EventRef *outEvent) {
  if (!outEvent)
    return kVDRParamErr;
  *outEvent = nullptr;
  if (inNumTypes > 0 && !inList)
    return eventInternalErr;
  const EventTypeSpec *list = inNumTypes > 0 ? inList : nullptr;
  EventMask mask = list ? VDREventTypesToMask(list, inNumTypes) : kAllClassicEvents;
  return receiveNextEvent(list, inNumTypes, mask, inTimeout, inPullEvent, outEvent);
}

// --- Event-loop timers ------------------------------------------------------------------

struct VDRTimer {
  VDRTimer *next;          // the next timer of the loop
  EventTime due;           // when it fires next (event clock); kDormant: not scheduled
  EventTime interval;      // seconds between firings; 0: once
  EventLoopRef loop;       // the loop it fires from
  EventLoopTimerUPP proc;  // the procedure
  void *userData;          // handed to the procedure
  uint64_t order;          // when it was scheduled, for ties
  UInt8 flags;             // kTimerRunning, kTimerRemove, kTimerDue
};

namespace {

constexpr EventTime kDormant = -1.0;
constexpr EventTime kLongestInterval = 4294967.0; // seconds; longer intervals never come round
constexpr UInt8 kTimerRunning = 4; // its procedure is running
constexpr UInt8 kTimerRemove = 0x10; // free it when the procedure returns
constexpr UInt8 kTimerDue = 0x20; // due in the pass under way

struct OpaqueLoop {
  VDRTimer *timers; // every timer of the loop, in installation order
};
OpaqueLoop gMainLoop = {nullptr};
uint64_t gScheduleOrder = 0;

VDRTimer *lookupTimer(EventLoopTimerRef ref) {
  for (VDRTimer *t = gMainLoop.timers; t; t = t->next)
    if (reinterpret_cast<EventLoopTimerRef>(t) == ref)
      return t;
  return nullptr;
}

void unlinkTimer(VDRTimer *timer) {
  for (VDRTimer **link = &gMainLoop.timers; *link; link = &(*link)->next) {
    if (*link == timer) {
      *link = timer->next;
      return;
    }
  }
}

void schedule(VDRTimer *t, EventTime seconds) {
  t->due = seconds < 0 ? kDormant : VDRNow() + seconds;
  t->order = ++gScheduleOrder;
}

VDRTimer *nextDueTimer() {
  VDRTimer *best = nullptr;
  for (VDRTimer *t = gMainLoop.timers; t; t = t->next)
    if ((t->flags & kTimerDue) &&
        (!best || t->due < best->due || (t->due == best->due && t->order < best->order)))
      best = t;
  return best;
}

void fire(VDRTimer *t) {
  EventTime now = VDRNow();
  t->flags = UInt8((t->flags & ~kTimerDue) | kTimerRunning);
  if (t->interval > 0) {
    EventTime next = t->due + t->interval;
    t->due = next > now ? next : now;
    t->order = ++gScheduleOrder;
  } else {
    t->due = kDormant;
  }
  t->proc(reinterpret_cast<EventLoopTimerRef>(t), t->userData);
  t->flags = UInt8(t->flags & ~kTimerRunning);
  if (t->flags & kTimerRemove) {
    unlinkTimer(t);
    VDRFree(t);
  }
}

} // namespace

EventLoopRef GetMainEventLoop() { return reinterpret_cast<EventLoopRef>(&gMainLoop); }

EventLoopRef GetCurrentEventLoop() { return GetMainEventLoop(); }

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc,
                               void *inTimerData, EventLoopTimerRef *outTimer) {
  if (outTimer)
    *outTimer = nullptr;
  if (inEventLoop != GetMainEventLoop() || !inTimerProc)
    return kVDRParamErr;
  auto *t = static_cast<VDRTimer *>(VDRAlloc(sizeof(VDRTimer)));
  if (!t)
    return kVDRNoMemory;
  *t = {nullptr, kDormant, 0, inEventLoop, inTimerProc, inTimerData, 0, 0};
  if (inInterval > 0)
    t->interval = inInterval > kLongestInterval ? 0 : inInterval;
  schedule(t, inFireDelay);
  VDRTimer **tail = &gMainLoop.timers;
  while (*tail)
    tail = &(*tail)->next;
  *tail = t;
  if (outTimer)
    *outTimer = reinterpret_cast<EventLoopTimerRef>(t);
  return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer) {
  VDRTimer *t = lookupTimer(inTimer);
  if (!t || (t->flags & kTimerRemove))
    return eventNotInQueueErr;
  if (t->flags & kTimerRunning) {
    t->flags |= kTimerRemove; // freed when its procedure returns
    return noErr;
  }
  unlinkTimer(t);
  VDRFree(t);
  return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire) {
  VDRTimer *t = lookupTimer(inTimer);
  if (!t || (t->flags & kTimerRemove))
    return eventNotInQueueErr;
  t->flags = UInt8(t->flags & ~kTimerDue);
  schedule(t, inNextFire);
  return noErr;
}

void VDRFireEventLoopTimers(EventLoopRef loop) {
  if (loop != GetMainEventLoop())
    return;
  EventTime now = VDRNow();
  for (VDRTimer *t = gMainLoop.timers; t; t = t->next)
    if (!(t->flags & (kTimerRunning | kTimerRemove)) && t->due >= 0 && t->due <= now)
      t->flags |= kTimerDue;
  while (VDRTimer *t = nextDueTimer())
    fire(t);
}

EventTime VDRNextTimerDelay(EventLoopRef loop) {
  if (loop != GetMainEventLoop())
    return -1;
  EventTime now = VDRNow(), soonest = -1;
  for (VDRTimer *t = gMainLoop.timers; t; t = t->next) {
    if ((t->flags & (kTimerRunning | kTimerRemove)) || t->due < 0)
      continue;
    EventTime delay = t->due > now ? t->due - now : 0;
    if (soonest < 0 || delay < soonest)
      soonest = delay;
  }
  return soonest;
}

// --- Loops ----------------------------------------------------------------------------------

namespace {

// An app-modal loop under way (lives in RunAppModalLoopForWindow's frame).
struct ModalLoop {
  ModalLoop *outer;  // the loop it runs inside
  WindowRef window;  // its window
  bool quit;         // told to end
};
ModalLoop *gModalLoops = nullptr; // the innermost
bool gAppLoopRunning = false;
bool gAppLoopQuit = false;

constexpr EventTypeSpec kStandardTypes[] = {
    {kEventClassMouse, kEventMouseDown},     {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassWindow, kEventWindowUpdate}, {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated}, {kEventClassAppleEvent, kEventAppleEvent},
};
constexpr ItemCount kStandardTypeCount = sizeof kStandardTypes / sizeof kStandardTypes[0];

// The loops take every posted event; the standard types choose the
// classic input they take (a modal loop leaves high-level requests waiting).
OSStatus runLoop(bool forApplication) {
  EventMask mask = VDREventTypesToMask(kStandardTypes, kStandardTypeCount -
                                                           (forApplication ? 0 : 1));
  for (;;) {
    EventRef event = nullptr;
    OSStatus err = receiveNextEvent(nullptr, 0, mask, kEventDurationForever, true, &event);
    if (err == eventLoopQuitErr)
      return err;
    if (err != noErr)
      continue; // an event that could not be made is lost; the loop goes on
    (void)SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
}

} // namespace

ItemCount VDRGetStandardEventTypes(Boolean forApplication, ItemCount max, EventTypeSpec *out) {
  ItemCount n = forApplication ? kStandardTypeCount : kStandardTypeCount - 1;
  if (n > max)
    n = max;
  for (ItemCount k = 0; out && k < n; ++k)
    out[k] = kStandardTypes[k];
  return out ? n : 0;
}

Boolean VDRIsCurrentLoopQuitting() { return gModalLoops ? gModalLoops->quit : gAppLoopQuit; }

OSStatus VDRRunEventLoop(EventTimeout timeout, const EventTypeSpec *types, ItemCount count) {
  for (;;) {
    EventRef event = nullptr;
    OSStatus err = ReceiveNextEvent(count, types, timeout, true, &event);
    if (err != noErr)
      return err;
    (void)SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
}

void RunApplicationEventLoop() {
  if (gAppLoopRunning)
    return;
  gAppLoopRunning = true;
  gAppLoopQuit = false;
  while (!gAppLoopQuit)
    (void)runLoop(true);
  gAppLoopRunning = false;
  gAppLoopQuit = false;
}

void QuitApplicationEventLoop() {
  if (gAppLoopRunning)
    gAppLoopQuit = true;
}

OSStatus RunAppModalLoopForWindow(WindowRef inWindow) {
  if (!inWindow)
    return kVDRParamErr;
  const VDRWindowHooks &hooks = VDRGetWindowHooks();
  if (hooks.retainWindow)
    hooks.retainWindow(inWindow);
  if (hooks.beginModal)
    hooks.beginModal(inWindow);
  ModalLoop loop = {gModalLoops, inWindow, false};
  gModalLoops = &loop;
  while (!loop.quit)
    (void)runLoop(false);
  gModalLoops = loop.outer;
  if (hooks.endModal)
    hooks.endModal(inWindow);
  if (hooks.releaseWindow)
    hooks.releaseWindow(inWindow);
  return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef inWindow) {
  for (ModalLoop *loop = gModalLoops; loop; loop = loop->outer) {
    if (loop->window == inWindow) {
      loop->quit = true;
      return noErr;
    }
  }
  return kEventErrNotInModalLoop;
}

// --- Test reset ------------------------------------------------------------------------------

void VDRTestResetEvents() {
  flushQueue();
  VDRResetEventQueue();
  while (VDRTimer *t = gMainLoop.timers) {
    gMainLoop.timers = t->next;
    VDRFree(t);
  }
  freeHandlers(&gApplicationTarget);
  freeHandlers(&gDispatcherTarget);
  gDispatcherReady = false;
  gModalLoops = nullptr;
  gAppLoopRunning = false;
  gAppLoopQuit = false;
  // Released records stay in their chunks (still recognised as dead);
  // their parameter blocks go.
  for (VDREvent *e = gFreeEvents; e; e = e->link) {
    VDRFree(e->params);
    e->params = nullptr;
    e->paramCapacity = 0;
  }
}

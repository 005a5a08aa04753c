// Signal.cpp - the stack of signal frames and the thrown status (both programs).
//
// Frames are fixed-size blocks of a pool of their own. A popped frame goes
// to a free list and is reused before any new block is asked for; frames
// are never given back. One frame is kept in reserve beside the free list,
// for the push that finds the list empty while memory has run out: that is
// exactly when a catch matters most (TryAlloc signals into it). When even
// the reserve is in use and no block can be had, the program stops with a
// message, since a catch without a frame would lose its caller's errors.
//
// Rules:
//  1. gTopSignal is the innermost catch's frame; gSignalDepth counts the
//     frames on the stack.
//  2. Signal stores a status only into a frame whose status is still 0: the
//     first failing status of a catch wins.
//  3. Frames are pushed and popped by SignalFrameGuard only, in strict
//     nesting order, so the top frame is always the innermost live catch.
#include "foundation/Signal.h"

#include "foundation/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

SignalFrame *gTopSignal = nullptr;
int32_t gSignalDepth = 0;

namespace {

constexpr int32_t kDefaultFrameCount = 16;

bool gSignalsReady = false;           // InitSignals has run
Pool gSignalPool = nullptr;           // pool of the frames; null when it could not be made
SignalFrame *gFirstFree = nullptr;    // popped frames, reused first
SignalFrame *gReserveFrame = nullptr; // used only when no other frame can be had

[[noreturn]] void stopWithoutFrame() {
  std::fputs("Out of memory: no signal frame can be had; the program stops.\n", stderr);
  std::fflush(stderr);
  std::abort();
}

// A frame block: from the frame pool, or a plain pointer block when the
// pool could not be made.
SignalFrame *newFrame() {
  void *block = gSignalPool ? AllocFSPtrClear(gSignalPool)
                            : AllocPtrClear(nullptr, int32_t(sizeof(SignalFrame)));
  return static_cast<SignalFrame *>(block);
}

void freeFrame(SignalFrame *frame) {
  frame->next = gFirstFree;
  gFirstFree = frame;
}

} // namespace

int InitSignals(int32_t n) {
  if (gSignalsReady)
    return 1;
  gSignalsReady = true;
  int32_t count = n > 0 ? n : kDefaultFrameCount;
  uint32_t bytes = uint32_t(count) * uint32_t(sizeof(SignalFrame));
  gSignalPool = CreatePool(4096);
  int result = 1;
  if (gSignalPool) {
    (void)MemPoolSetBlockSizeFS(gSignalPool, sizeof(SignalFrame));
    (void)MemPoolPreAllocate(gSignalPool, bytes, 1);
    result = MemPoolSetFloor(gSignalPool, bytes);
  }
  gTopSignal = nullptr;
  gSignalDepth = 0;
  gFirstFree = nullptr;
  // Lay in the frames now, so that the first count catches need no memory.
  for (int32_t i = 0; i < count; ++i) {
    SignalFrame *frame = newFrame();
    if (!frame)
      break;
    freeFrame(frame);
  }
  gReserveFrame = newFrame();
  return result;
}

namespace {
// The frames are laid in before main, so no catch ever runs without them
// and leak counts taken around a catch see no frame appear. The program's
// own InitSignals call then finds them ready.
[[maybe_unused]] const int gSignalsAtStartUp = InitSignals(0);
} // namespace

SignalFrame *PushSignalFrame() {
  SignalFrame *frame = gFirstFree;
  if (frame)
    gFirstFree = frame->next;
  else if (!(frame = newFrame()) && (frame = gReserveFrame))
    gReserveFrame = nullptr;
  if (!frame)
    stopWithoutFrame();
  frame->status = noErr;
  frame->next = gTopSignal;
  gTopSignal = frame;
  ++gSignalDepth;
  return frame;
}

void PopTopSignal() {
  SignalFrame *frame = gTopSignal;
  if (!frame)
    return;
  gTopSignal = frame->next;
  --gSignalDepth;
  if (!gReserveFrame) {
    frame->next = nullptr;
    gReserveFrame = frame; // refill the reserve before the free list
  } else {
    freeFrame(frame);
  }
}

VXErrorCode ReleaseSignalCatcher() {
  if (!gTopSignal)
    return noErr;
  VXErrorCode status = gTopSignal->status;
  PopTopSignal();
  return status;
}

VXErrorCode Signal(VXErrorCode status) {
  if (status == noErr || !gTopSignal)
    return status;
  if (gTopSignal->status == noErr)
    gTopSignal->status = status;
  // A Signal from a destructor while a catch is already unwinding cannot
  // throw again (that would end the program); the frame has its status, and
  // the caller gets it back like any other.
  if (std::uncaught_exceptions() > 0)
    return status;
  throw SignalThrow{gTopSignal->status};
}

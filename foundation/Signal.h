// Signal.h - signal frames: unwinding a chain of failing steps to its catch.
//
// A catch runs a body in which every step's status goes through Signal.
// Signal with a non-zero status, while a frame is pushed, abandons the rest
// of the body: it throws the status, which the innermost catch receives. The
// first failing status wins, the clean-up runs once, catches nest, and
// callers only ever see status codes.
//
//   VXErrorCode err = CatchSignals([&] {
//     Signal(OpenDataFile(spec, true, &ref));
//     block = TryAlloc(nullptr, 512, 0);
//   });
//   if (err != noErr) { ...clean up... }
//
// Frames are pushed and popped by a scope guard (SignalFrameGuard), so no
// exit path leaves a frame behind. A Signal must never cross a platform
// callback: every callback catches it and answers an error code.
#pragma once

#include "foundation/VXTypes.h"

#include <utility>

struct SignalFrame {
  VXErrorCode status; // 0 when pushed; set by Signal
  SignalFrame *next;  // the frame below on the stack, or the next free frame
};

// What Signal throws; only CatchSignals catches it.
struct SignalThrow {
  VXErrorCode status;
};

extern SignalFrame *gTopSignal; // top of the frame stack, null when empty
extern int32_t gSignalDepth;    // frames on the stack

/// Sets up the frame pool with room for n frames (16 when n <= 0); once per
/// run, later calls do nothing. Returns 1. It already runs before main with
/// the default count, so a catch never finds the frames missing.
int InitSignals(int32_t n);
/// Pushes a frame (status 0): a popped frame, else a new block of the frame
/// pool, else the one frame kept in reserve. When none can be had the
/// program stops with a message: a catch without a frame would lose its
/// caller's errors.
SignalFrame *PushSignalFrame();
/// Moves the top frame to the free list.
void PopTopSignal();
/// Pops the top frame and answers its status; 0 when no frame is pushed.
VXErrorCode ReleaseSignalCatcher();
/// 0, or any status while no frame is pushed, is returned. A non-zero status
/// with a frame pushed is stored in the top frame and thrown to its catch.
VXErrorCode Signal(VXErrorCode status);

/// Owns one pushed frame; pops it at scope exit unless released.
class SignalFrameGuard {
public:
  SignalFrameGuard() : frame_(PushSignalFrame()) {}
  SignalFrameGuard(const SignalFrameGuard &) = delete;
  SignalFrameGuard &operator=(const SignalFrameGuard &) = delete;
  ~SignalFrameGuard() {
    if (frame_)
      PopTopSignal();
  }
  /// Pops the frame now and answers its status.
  VXErrorCode release() {
    frame_ = nullptr;
    return ReleaseSignalCatcher();
  }

private:
  SignalFrame *frame_;
};

/// Runs body as a catch. Returns 0 when the body ran to its end, else the
/// first non-zero status passed to Signal inside it.
template <class Body> [[nodiscard]] VXErrorCode CatchSignals(Body &&body) {
  SignalFrameGuard frame;
  try {
    std::forward<Body>(body)();
  } catch (const SignalThrow &) {
    // The status is already in the frame.
  }
  return frame.release();
}

// SignalTest.cpp - catches: unwinding, nesting, first status wins, frame reuse.
#include "foundation/Signal.h"

#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(Signal, BodyThatRunsToItsEndAnswersZero) {
  int32_t depth = gSignalDepth;
  int steps = 0;
  VXErrorCode err = CatchSignals([&] {
    EXPECT_EQ(gSignalDepth, depth + 1);
    Signal(noErr);
    ++steps;
    Signal(noErr);
    ++steps;
  });
  EXPECT_EQ(err, noErr);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(gSignalDepth, depth);
}

TEST(Signal, FailingStepSkipsTheRestAndItsStatusWins) {
  int32_t depth = gSignalDepth;
  int cleanups = 0;
  bool reachedEnd = false;
  VXErrorCode err = CatchSignals([&] {
    struct Cleanup {
      int &count;
      ~Cleanup() {
        ++count;
        Signal(-50); // a later failure while unwinding does not replace the first
      }
    } cleanup{cleanups};
    Signal(-43);
    reachedEnd = true;
  });
  EXPECT_EQ(err, -43);
  EXPECT_FALSE(reachedEnd);
  EXPECT_EQ(cleanups, 1);
  EXPECT_EQ(gSignalDepth, depth);
}

TEST(Signal, NestedCatchesLandInTheInnermost) {
  int32_t depth = gSignalDepth;
  VXErrorCode inner = noErr;
  bool afterInner = false;
  VXErrorCode outer = CatchSignals([&] {
    inner = CatchSignals([&] {
      Signal(-43);
      ADD_FAILURE() << "inner body went on after Signal";
    });
    // The outer frame is still on the stack, untouched.
    EXPECT_EQ(gSignalDepth, depth + 1);
    EXPECT_EQ(gTopSignal->status, noErr);
    afterInner = true;
    Signal(-39);
    ADD_FAILURE() << "outer body went on after Signal";
  });
  EXPECT_EQ(inner, -43);
  EXPECT_TRUE(afterInner);
  EXPECT_EQ(outer, -39);
  EXPECT_EQ(gSignalDepth, depth);
}

TEST(Signal, SignalWithoutAFrameReturnsTheStatus) {
  ASSERT_EQ(gTopSignal, nullptr);
  EXPECT_EQ(Signal(-39), -39);
  EXPECT_EQ(Signal(noErr), noErr);
  EXPECT_EQ(ReleaseSignalCatcher(), noErr);
}

TEST(Signal, NestingBeyondTheInitialFramesWorks) {
  EXPECT_EQ(InitSignals(16), 1);
  int32_t depth = gSignalDepth;
  int32_t deepest = 0;
  // 17 nested catches, a failure in the innermost, each level passing its
  // status on to the next one out.
  std::function<VXErrorCode(int)> nest = [&](int level) {
    return CatchSignals([&] {
      if (level == 17) {
        deepest = gSignalDepth;
        Signal(-108);
      }
      Signal(nest(level + 1));
    });
  };
  EXPECT_EQ(nest(1), -108);
  EXPECT_EQ(deepest, depth + 17);
  EXPECT_EQ(gSignalDepth, depth);
  // The frames are reused: the same depth again needs no new memory.
  int64_t live = CountLiveAllocations();
  EXPECT_EQ(nest(1), -108);
  EXPECT_EQ(CountLiveAllocations(), live);
}

// Catches nested levels deep, the innermost doing an allocation that must
// not fail, while every allocation fails.
VXErrorCode nestWithoutMemory(int levels) {
  SetAllocFailure(1, true);
  std::function<VXErrorCode(int)> nest = [&](int level) {
    return CatchSignals([&] {
      if (level == levels)
        (void)TryAlloc(nullptr, 16, 0);
      else
        Signal(nest(level + 1));
    });
  };
  VXErrorCode err = nest(1);
  SetAllocFailure(0, false);
  return err;
}

TEST(Signal, CatchesStillWorkWhenMemoryHasRunOut) {
  // The initial frames plus the reserve serve 17 catches without memory.
  int32_t depth = gSignalDepth;
  EXPECT_EQ(nestWithoutMemory(17), kStatusNoMemory);
  EXPECT_EQ(gSignalDepth, depth);
}

#if GTEST_HAS_DEATH_TEST
TEST(SignalDeathTest, NoFrameAtAllStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH((void)nestWithoutMemory(1000), "no signal frame");
}
#endif

TEST(Signal, ReleaseOfAGuardedFrameAnswersItsStatus) {
  int32_t depth = gSignalDepth;
  {
    SignalFrameGuard guard;
    EXPECT_EQ(gSignalDepth, depth + 1);
    gTopSignal->status = -61;
    EXPECT_EQ(guard.release(), -61);
    EXPECT_EQ(gSignalDepth, depth);
  }
  EXPECT_EQ(gSignalDepth, depth);
  {
    SignalFrameGuard guard; // popped at scope exit without release
  }
  EXPECT_EQ(gSignalDepth, depth);
}

} // namespace

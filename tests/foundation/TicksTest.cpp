// TicksTest.cpp - the tick clock: elapsed time across the wrap, delays.
#include "foundation/Ticks.h"

#include <gtest/gtest.h>

namespace {

uint32_t gFakeNow;
uint32_t fakeClock() { return gFakeNow; }

struct FakeClockGuard {
  FakeClockGuard() { SetTickSource(fakeClock); }
  ~FakeClockGuard() { SetTickSource(nullptr); }
};

TEST(Ticks, ElapsedIsModularAcrossTheWrap) {
  FakeClockGuard fake;
  struct Case {
    const char *name;
    uint32_t start, now, elapsed;
  } const cases[] = {
      {"same tick", 1000, 1000, 0},
      {"plain", 1000, 1060, 60},
      {"wrapped", 0xFFFFFFF0u, 0x10, 0x20},
      {"one past the wrap", 0xFFFFFFFFu, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gFakeNow = c.now;
    EXPECT_EQ(GetElapsedTicks(c.start), c.elapsed);
  }
}

// A clock that moves 16 ticks each time it is read, just before the wrap.
uint32_t gReads;
uint32_t steppingClock() { return 0xFFFFFFF0u + 16 * gReads++; }

TEST(Ticks, DelayAcrossTheWrapStillWaits) {
  gReads = 0;
  SetTickSource(steppingClock);
  VXDelay(0x30); // entry + 0x30 wraps to 0x20
  uint32_t readsUsed = gReads;
  SetTickSource(nullptr);
  // Returned only once 0x30 ticks had passed: entry, then 0x10, 0x20, 0x30.
  EXPECT_GE(readsUsed, 4u);
  EXPECT_LE(readsUsed, 8u);
}

// The real clock, counting how often it is read.
uint32_t gRealReads;
uint32_t countingClock() {
  ++gRealReads;
  SetTickSource(nullptr);
  uint32_t now = VXGetTicks();
  SetTickSource(countingClock);
  return now;
}

TEST(Ticks, DelaySleepsInsteadOfSpinning) {
  gRealReads = 0;
  SetTickSource(countingClock);
  VXDelay(6); // a tenth of a second
  uint32_t reads = gRealReads;
  SetTickSource(nullptr);
  EXPECT_GE(reads, 2u);
  EXPECT_LE(reads, 20u) << "a busy wait reads the clock without pause";
}

TEST(Ticks, DelayWaitsAtLeastItsTicks) {
  VXDelay(0);
  uint32_t start = VXGetTicks();
  VXDelay(3);
  EXPECT_GE(GetElapsedTicks(start), 3u);
}

} // namespace

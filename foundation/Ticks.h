// Ticks.h - the one tick clock of the program (1/60 s).
//
// A tick count is a u32 that wraps at 2^32, taken from a monotonic
// millisecond clock. Elapsed time is now - start modulo 2^32, and waits are
// "elapsed >= n", so every time-out survives the wrap.
#pragma once

#include "foundation/VXTypes.h"

inline constexpr uint32_t kTicksPerSecond = 60;

/// The current tick count.
uint32_t VXGetTicks();
/// The ticks passed since start (wrap-safe).
uint32_t GetElapsedTicks(uint32_t start);
/// Waits (sleeping, not spinning) until ticks have passed; 0 returns at once.
/// No events are handled meanwhile.
void VXDelay(uint32_t ticks);

/// Test seam: replaces the clock source (null restores the real clock).
typedef uint32_t (*TickSourceProc)();
void SetTickSource(TickSourceProc source);

// Ticks.cpp - the tick clock over the C++ monotonic clock (both programs).
#include "foundation/Ticks.h"

#include <chrono>
#include <thread>

namespace {

TickSourceProc gTickSource = nullptr;

uint32_t monotonicTicks() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Ticks from milliseconds in 64 bits, then cut: the count wraps at 2^32.
  return uint32_t(uint64_t(ms) * kTicksPerSecond / 1000);
}

} // namespace

uint32_t VXGetTicks() { return gTickSource ? gTickSource() : monotonicTicks(); }

uint32_t GetElapsedTicks(uint32_t start) { return VXGetTicks() - start; }

void VXDelay(uint32_t ticks) {
  uint32_t start = VXGetTicks();
  while (GetElapsedTicks(start) < ticks) {
    uint32_t left = ticks - GetElapsedTicks(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(left * 1000 / kTicksPerSecond + 1));
  }
}

void SetTickSource(TickSourceProc source) { gTickSource = source; }

// Polling.h - the one way a test waits for another process: it looks again
// and again, with a short pause, until the condition holds or a generous
// limit has passed.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

inline constexpr int kPollPauseMs = 20; // pause between two looks

/// Asks condition until it holds or limitMs have passed; true when it held.
inline bool PollUntil(int limitMs, const std::function<bool()> &condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollPauseMs));
  }
}

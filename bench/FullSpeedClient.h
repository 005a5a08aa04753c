// FullSpeedClient.h - the simulated client of the server programs' benches:
// it loads a 64 KiB file and saves it back, over and over, as fast as the
// line lets it, and counts the full (1024-byte) blocks that went either way.
#pragma once

#include "tests/support/SerialClient.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace fullspeed {

using Clock = std::chrono::steady_clock;

inline constexpr size_t kFileSize = 64 * 1024;
inline constexpr size_t kBlockBytes = 1024;
inline constexpr uint8_t kGraphicsMode = 8; // plain bytes both ways: blocks as they are on disk
inline constexpr char kLoadName[] = "big.gra";

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The file's bytes.
inline std::vector<uint8_t> pattern(size_t n = kFileSize) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 31 + (i >> 9));
  return out;
}

/// Loads kLoadName and saves it into saveFolder rounds times; the full
/// blocks served per second, or 0 when a transfer failed.
inline double serveAtFullSpeed(SerialClient &client, const char *saveFolder, int rounds) {
  std::vector<uint8_t> data = pattern();
  size_t blocks = 0;
  Clock::time_point start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    ClientLoad load = client.loadFile(kGraphicsMode, kLoadName);
    if (load.failure || load.data() != data) {
      std::fprintf(stderr, "load %d failed\n", round);
      return 0;
    }
    std::string name = std::string(saveFolder) + "/COPY" + std::to_string(round % 4) + ".gra";
    if (client.save(kGraphicsMode, name, 0, 0) != std::optional<uint8_t>(0) ||
        !client.sendFile(0, data, kBlockBytes)) {
      std::fprintf(stderr, "save %d failed\n", round);
      return 0;
    }
    blocks += 2 * kFileSize / kBlockBytes;
  }
  return double(blocks) / secondsSince(start);
}

} // namespace fullspeed

// CassetteRecordingBench - writing and decoding a ten-minute cassette recording.
//
// Saves about 110 KB of a program as a 22050 Hz WAV recording (continuous
// blocks, so the tones never pause) that plays for at least ten minutes,
// then opens it and decodes all of its data through the recording provider.
// Each step runs a few times and the best time counts. Prints both as
// multiples of real time; the goal for decoding is 1000x.
#include "foundation/Memory.h"
#include "server/CassetteRecording.h"
#include "server/FCB.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kDataBytes = 110000;
constexpr int kRuns = 3;
constexpr double kGoal = 1000.0;
constexpr const char *kFileName = "bench.wav";

using Clock = std::chrono::steady_clock;

double saveOnce(const TempFolder &folder, const std::vector<uint8_t> &data) {
  FCB fcb = {};
  fcb.file = folder.spec(kFileName);
  fcb.data = AllocHandleWithData(nullptr, data.data(), int32_t(data.size()));
  Clock::time_point start = Clock::now();
  VXErrorCode err = SaveAudioFile(&fcb, 0, 0, uint16_t(data.size()), 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  CloseFCB(&fcb);
  if (err != noErr) {
    std::fprintf(stderr, "save failed: %d\n", int(err));
    return -1;
  }
  return seconds;
}

double decodeOnce(const TempFolder &folder, const std::vector<uint8_t> &data) {
  FCB fcb = {};
  fcb.file = folder.spec(kFileName);
  std::vector<uint8_t> got;
  got.reserve(data.size());
  Clock::time_point start = Clock::now();
  FileKind kind;
  VXErrorCode err = OpenAudioProvider(&fcb.file, &fcb, &kind);
  uint8_t buffer[kBlockSize];
  while (err == noErr) {
    int32_t n = 0;
    err = fcb.provider->get(fcb.provider, buffer, kBlockSize, &n);
    got.insert(got.end(), buffer, buffer + n);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  CloseFCB(&fcb);
  if (err != kStatusEndOfFile || got != data) {
    std::fprintf(stderr, "decoding failed: %d, %zu of %zu bytes\n", int(err), got.size(),
                 data.size());
    return -1;
  }
  return seconds;
}

template <class Step> double best(Step step) {
  double result = -1;
  for (int run = 0; run < kRuns; ++run) {
    double t = step();
    if (t < 0)
      return -1;
    if (result < 0 || t < result)
      result = t;
  }
  return result;
}

} // namespace

int main() {
  InitMemoryManager(0, 0);
  TempFolder folder;
  if (!folder.ok()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  std::vector<uint8_t> data(kDataBytes);
  for (int32_t i = 0; i < kDataBytes; ++i)
    data[size_t(i)] = uint8_t(i * 2654435761u >> 24);

  double save = best([&] { return saveOnce(folder, data); });
  if (save < 0)
    return 1;
  double playing = double(folder.read(kFileName).size() - 46) / kSampleRate;
  double decode = best([&] { return decodeOnce(folder, data); });
  if (decode < 0)
    return 1;

  std::printf("%d data bytes as a %.1f-minute recording, best of %d runs\n", kDataBytes,
              playing / 60, kRuns);
  std::printf("write:  %8.1f ms, %7.0fx real time\n", save * 1000, playing / save);
  std::printf("decode: %8.1f ms, %7.0fx real time (goal %.0fx: %s)\n", decode * 1000,
              playing / decode, kGoal, playing / decode >= kGoal ? "met" : "missed");
  return playing / decode >= kGoal ? 0 : 2;
}

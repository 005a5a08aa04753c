// StreamReadBench - sequential reads through a buffered file stream against
// stdio's fread, with 1-byte and 1024-byte calls.
//
// Writes a 64 MiB file to a temporary folder, then reads it to the end four
// ways: a file stream with a 65536-byte buffer and a FILE with a buffer of
// the same size, each in 1-byte and in 1024-byte calls. Each way runs a few
// times (after a first pass that brings the file into the cache) and the
// best time counts. Prints the times and the stream-to-fread ratios; the
// goals are 1.2x for 1024-byte calls and 3x for 1-byte calls.
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kFileBytes = 64 << 20;
constexpr int32_t kBufferSize = 65536;
constexpr int kRuns = 3;
constexpr const char *kFileName = "stream-bench.bin";

using Clock = std::chrono::steady_clock;

struct Result {
  double seconds;
  uint64_t sum; // of every byte read, so that both readers are checked
  int64_t bytes;
};

bool writeTestFile(const TempFolder &folder) {
  std::FILE *f = std::fopen(folder.hostPath(kFileName).string().c_str(), "wb");
  if (!f)
    return false;
  std::vector<uint8_t> block(1 << 20);
  bool ok = true;
  for (int32_t at = 0; ok && at < kFileBytes; at += int32_t(block.size())) {
    for (size_t i = 0; i < block.size(); ++i)
      block[i] = uint8_t((at + int32_t(i)) * 2654435761u >> 24);
    ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
  }
  return std::fclose(f) == 0 && ok;
}

Result readStream(const TempFolder &folder, int32_t callSize) {
  FileSpec spec = folder.spec(kFileName);
  Stream *s = nullptr;
  Result r = {0, 0, 0};
  if (OpenFileStream(&spec, true, &s) != noErr || SetStreamBufferSize(s, kBufferSize) != noErr) {
    std::fprintf(stderr, "cannot open the file stream\n");
    return r;
  }
  std::vector<uint8_t> buf(static_cast<size_t>(callSize));
  Clock::time_point start = Clock::now();
  for (;;) {
    int32_t n = callSize;
    VXErrorCode err = StreamRead(s, buf.data(), &n);
    for (int32_t i = 0; i < n; ++i)
      r.sum += buf[size_t(i)];
    r.bytes += n;
    if (err != noErr)
      break;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  (void)CloseAndMaybeFlushFileStream(s, false);
  return r;
}

Result readStdio(const TempFolder &folder, int32_t callSize) {
  Result r = {0, 0, 0};
  std::FILE *f = std::fopen(folder.hostPath(kFileName).string().c_str(), "rb");
  if (!f || std::setvbuf(f, nullptr, _IOFBF, kBufferSize) != 0) {
    std::fprintf(stderr, "cannot open the file with stdio\n");
    return r;
  }
  std::vector<uint8_t> buf(static_cast<size_t>(callSize));
  Clock::time_point start = Clock::now();
  for (;;) {
    size_t n = std::fread(buf.data(), 1, size_t(callSize), f);
    for (size_t i = 0; i < n; ++i)
      r.sum += buf[i];
    r.bytes += int64_t(n);
    if (n < size_t(callSize))
      break;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::fclose(f);
  return r;
}

template <class Reader> Result best(Reader read) {
  Result result = read();
  for (int run = 1; run < kRuns; ++run) {
    Result next = read();
    if (next.seconds < result.seconds)
      result = next;
  }
  return result;
}

} // namespace

int main() {
  InitMemoryManager(0, 0);
  TempFolder folder;
  if (!folder.ok() || !writeTestFile(folder)) {
    std::fprintf(stderr, "cannot write the %d-byte test file\n", kFileBytes);
    return 1;
  }
  (void)readStdio(folder, 1 << 16); // into the cache

  struct Goal {
    int32_t callSize;
    double maxRatio;
  } const goals[] = {{1024, 1.2}, {1, 3.0}};
  std::printf("%d-byte file, %d-byte buffers, best of %d runs\n", kFileBytes, kBufferSize, kRuns);
  bool allMet = true;
  for (const Goal &g : goals) {
    Result stream = best([&] { return readStream(folder, g.callSize); });
    Result stdio = best([&] { return readStdio(folder, g.callSize); });
    if (stream.bytes != kFileBytes || stdio.bytes != kFileBytes || stream.sum != stdio.sum) {
      std::fprintf(stderr, "%d-byte calls: the readers disagree (%lld and %lld bytes)\n", g.callSize,
                   (long long)stream.bytes, (long long)stdio.bytes);
      return 1;
    }
    double ratio = stream.seconds / stdio.seconds;
    bool met = ratio <= g.maxRatio;
    allMet = allMet && met;
    std::printf("%5d-byte calls: stream %8.1f ms, fread %8.1f ms, ratio %.2f (goal %.1f: %s)\n",
                g.callSize, stream.seconds * 1000, stdio.seconds * 1000, ratio, g.maxRatio,
                met ? "met" : "missed");
  }
  return allMet ? 0 : 2;
}

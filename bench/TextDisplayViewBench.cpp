// TextDisplayViewBench - the cost of appending a line to a text display view that holds 1,000 lines against one that holds 100,000, in one run.
//
// A document window with a vertical scroll bar shows a text display view
// over a handle stream. The stream is filled with lines of 100 bytes (99
// characters and a return) up to the size, the view rebuilt, and then 2,000
// more such lines are appended one at a time and drawn at once, as the
// server's activity log does: each append writes the line, rescans the last
// line, draws it and scrolls the view by a line. The best of a few runs
// counts. Prints the time of one append at each size and the ratio of the
// large to the small; the goal is at most 1.5 (the cost does not grow with
// the text).
#include "framework/draw/TextDisplayView.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"
#include "foundation/Streams.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kAppends = 2000;
constexpr int kRuns = 3;
constexpr int kLineBytes = 100;

using Clock = std::chrono::steady_clock;

std::string lineOf(int i) {
  std::string line = "line " + std::to_string(i) + " ";
  line.resize(kLineBytes - 1, 'x');
  return line + "\r";
}

// Seconds for one append to a view already holding lines lines.
double appendCost(int lines) {
  Rect client = {60, 60, 460, 660};
  VXWindow *window = VXCreateDocumentWindow(0x20, &client, "Log", 0, 0, 0, nullptr, nullptr);
  Handle text = AllocHandle(nullptr, 0);
  Stream *stream = nullptr;
  TextStyle *style = CreateTextStyle(nullptr, nullptr);
  if (!window || !text || !style || CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(text), &stream) != noErr) {
    std::fprintf(stderr, "set-up failed\n");
    return 0;
  }
  VXShowWindow(window);
  std::string all;
  all.reserve(size_t(lines) * kLineBytes);
  for (int i = 0; i < lines; ++i)
    all += lineOf(i);
  (void)StreamWrite(stream, all.data(), int32_t(all.size()));
  if (InstallTextDisplayView(window, 800, style, stream) != noErr) {
    std::fprintf(stderr, "install failed\n");
    return 0;
  }
  double fastest = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kAppends; ++i) {
      std::string line = lineOf(lines + i);
      (void)AppendTextDisplayData(window, line.data(), int32_t(line.size()), 1);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fastest = std::min(fastest, seconds / kAppends);
    // Back to the size for the next run.
    (void)SetStreamEnd(stream, int32_t(all.size()));
    VXRecalcTextView(window);
  }
  UninstallTextDisplayView(window);
  VXDestroyWindow(window);
  DisposeStream(stream);
  MemFree(text);
  DestroyTextStyle(style);
  return fastest;
}

} // namespace

int main() {
  InitVX("TextDisplayViewBench", 0);
  double small = appendCost(kSmall);
  double large = appendCost(kLarge);
  std::printf("append to a view of %d lines: %.1f us\n", kSmall, small * 1e6);
  std::printf("append to a view of %d lines: %.1f us\n", kLarge, large * 1e6);
  std::printf("ratio large/small: %.2f (goal at most 1.5)\n", small > 0 ? large / small : 0.0);
  return 0;
}

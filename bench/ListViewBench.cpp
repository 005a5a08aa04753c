// ListViewBench - the cost of scrolling a list view by a page and of hit-testing a point, at 100 and at 100,000 rows, in one run.
//
// A shown document window of the stand-in holds a list view of 10 visible
// rows whose hook paints each row and draws its text. Each size scrolls a
// page down and a page up again (each page scroll draws the exposed rows)
// and hit-tests points over the rows. Prints the time per operation at
// both sizes and the ratio of the large size to the small; the goal is at
// most 2: no cost grows with the row count.
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListView.h"

#include "framework/window/Framework.h"
#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int16_t kCell = 16;
constexpr int kPageScrolls = 2000; // down and up alternately
constexpr int kHits = 2000000;
constexpr int kRuns = 3;

using Clock = std::chrono::steady_clock;

volatile int64_t gSink; // keeps the hit tests from being optimised away

int32_t rowHook(VXWindow *, int16_t message, ListViewHookRecord *record) {
  if (message != kListMsgDraw && message != kListMsgHighlight)
    return 0;
  VXSetForeColor(record->selected ? kVXColorBlack : kVXColorWhite);
  VXRectDispatch(&record->rect, kVXVerbPaint);
  VXSetForeColor(record->selected ? kVXColorWhite : kVXColorBlack);
  char text[32];
  int32_t value = 0;
  std::memcpy(&value, record->data, sizeof value);
  int n = std::snprintf(text, sizeof text, "Row %d", value);
  VXMoveTo(record->rect.left + 4, record->rect.bottom - 4);
  VXDrawText(text, int16_t(n));
  return 0;
}

struct Costs {
  double scrollMicros; // per page scroll
  double hitNanos;     // per hit test
};

Costs measure(int32_t rows) {
  Rect client = {60, 60, int16_t(60 + 10 * kCell + 15), 420};
  VXWindow *window = VXCreateDocumentWindow(0x37, &client, "Bench", 0, 0, 0, nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "no window\n");
    return {};
  }
  VXShowWindow(window);
  (void)VXInstallListView(window, nullptr, kCell, sizeof(int32_t), kListMultipleSelection, rowHook);
  std::vector<int32_t> items(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i)
    items[size_t(i)] = i;
  (void)VXInsertListViewItemData(window, 0, items.data(), rows);
  (void)VXSetListViewItemSelected(window, rows / 2, true);
  (void)VXRevealListViewItem(window, rows / 2, true);

  Costs best = {1e30, 1e30};
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    for (int i = 0; i < kPageScrolls; ++i) {
      VXEvent scroll;
      VXBuildScrollEvent(window, 0, i % 2 ? 2 : 3, 0, &scroll);
      (void)DispatchEvent(window, &scroll);
    }
    double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    best.scrollMicros = std::min(best.scrollMicros, micros / kPageScrolls);

    start = Clock::now();
    int64_t sum = 0;
    for (int i = 0; i < kHits; ++i) {
      Point p = {int16_t(i % (12 * kCell)), int16_t(i % 300)};
      sum += VXListViewItemFromPoint(window, p, (i & 1) != 0) & 0x7FFFFFFF;
    }
    double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    best.hitNanos = std::min(best.hitNanos, nanos / kHits);
    gSink = sum;
  }
  VXDestroyWindow(window);
  return best;
}

} // namespace

int main() {
  InitMemoryManager(0, -1);
  InitVX("ListViewBench", 0);
  Costs small = measure(100);
  Costs large = measure(100000);
  std::printf("page scroll: %.2f us at 100 rows, %.2f us at 100000 rows, ratio %.2f (goal <= 2)\n",
              small.scrollMicros, large.scrollMicros, large.scrollMicros / small.scrollMicros);
  std::printf("hit test: %.2f ns at 100 rows, %.2f ns at 100000 rows, ratio %.2f (goal <= 2)\n",
              small.hitNanos, large.hitNanos, large.hitNanos / small.hitNanos);
  return 0;
}

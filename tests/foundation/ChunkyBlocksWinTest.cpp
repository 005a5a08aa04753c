// ChunkyBlocksWinTest.cpp - the Windows program's chunky-block cursor and append.
#include "foundation/ChunkyBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs chunky blocks through creation, walking, appending and destruction. A walk starts with the
// cursor at -1 and passes the same cursor back until null comes. The append tests read count and
// capacity from the block's header to see when storage grows.
TEST(ChunkyBlocksWin, NextItemWalksEveryItemOnce) {
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 4, 0, 3);
  std::vector<void *> seen;
  int32_t cursor = -1;
  while (void *item = VXChunkyNextItem(cb, &cursor))
    seen.push_back(item);
  EXPECT_EQ(seen, (std::vector<void *>{VXChunkyItemPtr(cb, 0), VXChunkyItemPtr(cb, 1),
                                       VXChunkyItemPtr(cb, 2)}));
  // The cursor is not reset after the walk, so this checks that a finished walk stays finished
  // instead of starting over.
  EXPECT_EQ(VXChunkyNextItem(cb, &cursor), nullptr);

  ChunkyBlock empty = VXCreateChunkyBlock(nullptr, 4, 0, 0);
  cursor = -1;
  EXPECT_EQ(VXChunkyNextItem(empty, &cursor), nullptr);
  VXDestroyChunkyBlock(empty);
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocksWin, AppendCopiesOrClearsAndGrowsByAChunk) {
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 6, 4, 0);
  const char entry[6] = {1, 2, 3, 4, 5, 6};
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(VXChunkyAppendItem(cb, entry), i);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 4);
  // Items 0 to 3 fill the capacity of 4, so this append has to grow the block: 4 + 4 = 8.
  EXPECT_EQ(VXChunkyAppendItem(cb, nullptr), 4);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 8);
  EXPECT_EQ(std::memcmp(VXChunkyItemPtr(cb, 3), entry, 6), 0);
  const char zeros[6] = {};
  EXPECT_EQ(std::memcmp(VXChunkyItemPtr(cb, 4), zeros, 6), 0);
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocksWin, AppendReportsAFullBlock) {
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 4, 2, 2);
  // Two items in a capacity of 2 leave no room, so the append must allocate and meets the failure.
  SetAllocFailure(1, true);
  EXPECT_EQ(VXChunkyAppendItem(cb, nullptr), -1);
  SetAllocFailure(0, false);
  EXPECT_EQ(ChunkyHeader(cb)->count, 2);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 2);
  VXDestroyChunkyBlock(cb);
}

} // namespace

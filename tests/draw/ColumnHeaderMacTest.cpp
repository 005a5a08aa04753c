// Column header on the stand-in: the bevel buttons and the background
// drawn through the Appearance calls (what both programs share is in
// ColumnHeaderTest.cpp).
#include "tests/draw/ColumnHeaderFixture.h"

#include "standin/StandinTest.h"

#include <vector>

namespace {

// Titles sit left, right and centred in their columns, and each column has
// its own button; the titles' ink lies where the alignments put it.
TEST_F(ColumnHeaderTest, DrawsButtonsAndAlignedTitles) {
  _vx.systemVersion = 0x1039;
  Rect rect = {10, 2, 30, kWidth - 2};
  header = VXCreateColumnHeader(nullptr, &rect);
  ASSERT_NE(header, nullptr);
  (*header)->baselineOffset = 3;
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 0, "Ab", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 70, "Cd", kVXColumnAlignRight));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 140, "Ef", kVXColumnAlignCentre));
  VXDrawColumnHeader(header);
  _vx.systemVersion = 0;

  // Nothing above the header (its top moves up by one) or below it.
  EXPECT_EQ(inkInRow(5), 0);
  EXPECT_EQ(inkInRow(35), 0);
  // The background (widened by 2, top up by 1, one more on the right and
  // a left edge of 0 as -1), then one small bevel button per column.
  static const std::vector<int32_t> kButtons[] = {
      {9, -1, 30, 201, 8, 1, 0, 0}, // the background
      {9, -1, 30, 71, 8, 1, 0, 0},  // column 0 to 70
      {9, 70, 30, 141, 8, 1, 0, 0}, // column 1 to 140
      {9, 140, 30, 201, 8, 1, 0, 0}, // the last column to the header's right + 2
  };
  int at = -1;
  for (const auto &expected : kButtons) {
    at = StandinFindDrawCall("DrawThemeButton", size_t(at + 1));
    ASSERT_GE(at, 0);
    EXPECT_EQ(StandinDrawLog()[size_t(at)].args, expected);
  }
  // Left title from 6 on, right title ending at 136 (140 - 4), centred
  // title around (140 + 196 + 6) / 2 = 171. Ink is darker than the bevel.
  auto darkIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 14; y < 28; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = pixel(x, y);
        n += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
      }
    return n;
  };
  EXPECT_GT(darkIn(6, 24), 0);
  EXPECT_EQ(darkIn(24, 60), 0);
  EXPECT_GT(darkIn(112, 137), 0);
  EXPECT_EQ(darkIn(76, 110), 0);
  EXPECT_GT(darkIn(160, 182), 0);
  EXPECT_EQ(darkIn(145, 158), 0);
}

TEST_F(ColumnHeaderTest, WithoutColumnsDrawsOnlyTheBackground) {
  Rect rect = {10, 2, 30, kWidth - 2};
  header = VXCreateColumnHeader(nullptr, &rect);
  ASSERT_NE(header, nullptr);
  VXDrawColumnHeader(header);
  EXPECT_EQ(StandinCountDrawCalls("DrawThemeWindowHeader"), 1);
  EXPECT_EQ(StandinCountDrawCalls("DrawThemeButton"), 0);
  EXPECT_EQ(StandinCountDrawCalls("DrawText"), 0);
  EXPECT_EQ(inkInRow(40), 0);
}

} // namespace

// ColumnHeaderWinTest.cpp - the Windows program's column header under Wine: one window-header strip with a line in the pen's colour at each column's left edge but the first, and the titles placed as in both programs.
#include "tests/draw/ColumnHeaderFixture.h"

#include "framework/draw/DrawInterface.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;

// The lines stand from the header's top to its bottom - 1, at the columns'
// left edges (window coordinates) but the first; the strip fills the
// header (from a row above it, as in both programs) and nothing else. Above the titles, which take the pen's
// colour too, only the lines are red.
TEST_F(ColumnHeaderTest, IsAStripWithALineAtEachColumnButTheFirst) {
  const Rect rect = {10, 0, 30, kWidth};
  header = VXCreateColumnHeader(nullptr, &rect);
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 0, "Lock", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 40, "Name", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 120, "Folder", kVXColumnAlignRight));
  VXSetForeColor(0x00FF0000);
  VXDrawColumnHeader(header);
  VXSetForeColor(kVXColorBlack);
  for (int left : {40, 120}) {
    SCOPED_TRACE(left);
    EXPECT_EQ(count(kRed, left, rect.top, left + 1, rect.bottom), rect.bottom - rect.top);
    EXPECT_NE(pixel(left, rect.bottom), kRed);
  }
  EXPECT_EQ(count(kRed, 0, rect.top + 1, kWidth, rect.top + 2), 2);
  EXPECT_EQ(inkInRow(rect.top - 1), kWidth); // the strip, its top moved up by one
  EXPECT_EQ(inkInRow(rect.top - 2), 0);
  EXPECT_EQ(inkInRow(rect.bottom), 0);
  // The titles: from the first column's left + 6, up to the right-aligned
  // one's end at the header's right - 4.
  EXPECT_GT(count(kRed, 6, rect.top + 2, 30, rect.bottom - 2), 0);
  EXPECT_GT(count(kRed, 44, rect.top + 2, 80, rect.bottom - 2), 0);
  EXPECT_GT(count(kRed, 150, rect.top + 2, kWidth - 4, rect.bottom - 2), 0);
  EXPECT_EQ(count(kRed, 121, rect.top + 2, 140, rect.bottom - 2), 0);
}

TEST_F(ColumnHeaderTest, WithoutColumnsIsTheStripAlone) {
  const Rect rect = {10, 2, 30, kWidth - 2};
  header = VXCreateColumnHeader(nullptr, &rect);
  ASSERT_NE(header, nullptr);
  VXSetForeColor(0x00FF0000);
  VXDrawColumnHeader(header);
  VXSetForeColor(kVXColorBlack);
  EXPECT_EQ(count(kRed, 0, 0, kWidth, kHeight), 0);
  EXPECT_GT(inkIn(rect), 0);
  EXPECT_EQ(inkInRow(40), 0);
}

} // namespace

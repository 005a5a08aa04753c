// ColumnHeaderTest.cpp - the column header in both programs: hit-testing by the columns' left edges, the packed entries read back, and the header's own copy of its style.
#include "tests/draw/ColumnHeaderFixture.h"

#include <string>

namespace {

// Builds headers column by column and checks what the hit test, the position lookup and the entry
// reader make of them, without drawing. The columns lie one after another in the header's handle,
// so each lookup depends on the lengths of the entries before it. A hit is the last column whose
// left edge is at or before the point, with -1 to the left of the first; the last column has no
// right limit. A position asked for outside the columns is 0, the same as for a first column at 0.
TEST_F(ColumnHeaderTest, HitsTheLastColumnAtOrBeforeThePoint) {
  header = VXCreateColumnHeader(nullptr, nullptr);
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 0, "Name", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 24, "Folder", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 180, "Lock", kVXColumnAlignCentre));
  static const struct {
    int16_t h;
    int16_t column;
  } kCases[] = {{-1, -1}, {-300, -1}, {0, 0},   {23, 0},   {24, 1},
                {100, 1}, {179, 1},   {180, 2}, {181, 2},  {32000, 2}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.h);
    EXPECT_EQ(VXHitTestColumn(header, Point{5, c.h}), c.column);
  }
  EXPECT_EQ(VXGetColumnPosition(header, 1), 24);
  EXPECT_EQ(VXGetColumnPosition(header, 2), 180);
  EXPECT_EQ(VXGetColumnPosition(header, 3), 0);
  EXPECT_EQ(VXGetColumnPosition(header, -1), 0);
}

// A left edge of 0 after the first column stops the search, so the columns behind it can't be hit:
// with edges 0, 40, 0, 90 a point at 200 still gives column 1, not column 3.
TEST_F(ColumnHeaderTest, ALaterColumnAtZeroEndsTheWalk) {
  header = VXCreateColumnHeader(nullptr, nullptr);
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 0, "A", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 40, "B", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 0, "C", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 90, "D", kVXColumnAlignLeft));
  EXPECT_EQ(VXHitTestColumn(header, Point{0, 10}), 0);
  EXPECT_EQ(VXHitTestColumn(header, Point{0, 50}), 1);
  EXPECT_EQ(VXHitTestColumn(header, Point{0, 200}), 1);
}

TEST_F(ColumnHeaderTest, EntriesArePackedToEvenLengthsAndReadBack) {
  header = VXCreateColumnHeader(nullptr, nullptr);
  ASSERT_NE(header, nullptr);
  static const char *const kTitles[] = {"", "x", "ab", "abc", "abcd"};
  // Four fixed bytes, the title's length byte and its characters, rounded up to even: "" takes 5
  // and becomes 6, "x" takes 6, "ab" takes 7 and becomes 8.
  static const int32_t kSizes[] = {6, 6, 8, 8, 10};
  for (const char *title : kTitles)
    ASSERT_TRUE(VXAddHeaderColumnEx(header, 10, title, kVXColumnAlignRight));
  int32_t offset = sizeof(ColumnHeaderHead);
  for (int16_t n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    ColumnHeaderEntry entry;
    EXPECT_EQ(VXGetColumnInfo(header, n, &entry), offset);
    EXPECT_EQ(entry.left, 10);
    EXPECT_EQ(entry.alignment, kVXColumnAlignRight);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(entry.title + 1), entry.title[0]), kTitles[n]);
    offset += kSizes[n];
  }
  EXPECT_EQ(SizeOfHandle(reinterpret_cast<Handle>(header)), offset);

  std::string longTitle(300, 'w');
  // The title's length is kept in one byte, so 300 characters are cut to 255.
  ASSERT_TRUE(VXAddHeaderColumnEx(header, 20, longTitle.c_str(), kVXColumnAlignLeft));
  ColumnHeaderEntry entry;
  (void)VXGetColumnInfo(header, 5, &entry);
  EXPECT_EQ(entry.title[0], 255);
}

TEST_F(ColumnHeaderTest, KeepsItsOwnCopyOfTheStyle) {
  TextStyle *style = CreateTextStyle(nullptr, nullptr);
  ASSERT_NE(style, nullptr);
  SetStyleSize(style, 14);
  Rect rect = {0, 0, 18, kWidth};
  header = VXCreateColumnHeader(style, &rect);
  ASSERT_NE(header, nullptr);
  // Destroyed before the header's style is read, so the size of 14 below must come from the
  // header's own copy.
  DestroyTextStyle(style);
  ASSERT_NE((*header)->style, nullptr);
  EXPECT_EQ((*header)->style->size, 14);
  EXPECT_EQ((*header)->rect.bottom, 18);
}

} // namespace

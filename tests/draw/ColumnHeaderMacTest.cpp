// Column header: columns, hit-testing and drawing over the stand-in.
#include "DrawFixture.h"

#include "framework/draw/ColumnHeader.h"

namespace {

class ColumnHeaderTest : public DrawTest {
protected:
  void TearDown() override {
    VXDestroyColumnHeader(header);
    DrawTest::TearDown();
  }
  ColumnHeader header = nullptr;
};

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
  DestroyTextStyle(style);
  ASSERT_NE((*header)->style, nullptr);
  EXPECT_EQ((*header)->style->size, 14);
  EXPECT_EQ((*header)->rect.bottom, 18);
}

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

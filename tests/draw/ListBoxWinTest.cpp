// ListBoxWinTest.cpp - what the Windows program's list boxes, list views and column headers do their own way, under Wine: the system's highlight colours, rows 3 pixels taller, ticks drawn from the tiles of the tick strip, the Windows tick cycles, dimmed rows in the system's grey, and the list-view flags the control layer may change.
#include "tests/draw/ListBoxFixture.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextStyles.h"

#include "tests/carbon/WinPng.h"
#include "win/carbon/CarbonPrivate.h"

#include <vector>

namespace {

using wintest::systemRgb;

class WinListBox : public ListBoxInput {
protected:
  // The content point of a row's cell corner (the list view's origin is
  // the list window's content corner).
  Point cellCorner(int32_t row) const {
    Point p = rowPoint(row, 0);
    return Point{int16_t(p.v - rowHeight() / 2), p.h};
  }
  // Whether the tile drawn at a row's cell shows tile n of the tick strip
  // pixel for pixel: the ink colour where the strip has ink, the back
  // colour elsewhere.
  ::testing::AssertionResult showsTile(int32_t row, int tile, uint32_t ink, uint32_t back) {
    const uint8_t *strip = ListBoxTickStrip();
    if (!strip)
      return ::testing::AssertionFailure() << "no tick strip";
    RunEvents();
    const Point corner = cellCorner(row);
    int wrong = 0;
    for (int y = 0; y < kTickSize; ++y)
      for (int x = 0; x < kTickSize; ++x) {
        const int bit = (tile - 1) * kTickSize + x;
        const bool expected = (strip[y * kTickStripRowBytes + bit / 8] >> (7 - bit % 8)) & 1;
        const uint32_t seen = TestPixel(ref(), corner.h + 2 + x, corner.v + 2 + y);
        wrong += seen != (expected ? ink : back);
      }
    if (wrong)
      return ::testing::AssertionFailure() << wrong << " pixels differ from tile " << tile;
    return ::testing::AssertionSuccess();
  }
  void setTick(int32_t index, uint8_t tick, uint8_t state = 0) {
    ListBoxItem it = item(index);
    it.tick = tick;
    it.state = state;
    setItem(index, it);
  }
};

TEST_F(WinListBox, TakesTheSystemHighlightColoursAndRowsThreePixelsTaller) {
  add({"COM1", "COM2", "COM3"});
  EXPECT_EQ(rgbOf(info->hiliteColor), systemRgb(COLOR_HIGHLIGHT));
  EXPECT_EQ(rgbOf(info->hiliteTextColor), systemRgb(COLOR_HIGHLIGHTTEXT));
  TextStyleMetrics m;
  GetStyleMetrics(info->style, &m);
  EXPECT_EQ(rowHeight(), m.ascent + m.descent + m.leading + 3);

  click(1);
  ASSERT_TRUE(TestPumpUntil([&] { return selected() == 1; }));
  RunEvents();
  // The whole cell, and only it, takes the highlight; the text inside it
  // is in the highlight text colour.
  const Point corner = cellCorner(1);
  const int right = corner.h + 110;
  EXPECT_EQ(TestPixel(ref(), right, corner.v), systemRgb(COLOR_HIGHLIGHT));
  EXPECT_EQ(TestPixel(ref(), right, corner.v + rowHeight() - 1), systemRgb(COLOR_HIGHLIGHT));
  EXPECT_EQ(TestPixel(ref(), right, corner.v - 1), kWhite);
  EXPECT_EQ(TestPixel(ref(), right, corner.v + rowHeight()), kWhite);
  int text = 0;
  for (int y = corner.v; y < corner.v + rowHeight(); ++y)
    for (int x = corner.h + 4; x < corner.h + 40; ++x)
      text += TestPixel(ref(), x, y) == systemRgb(COLOR_HIGHLIGHTTEXT);
  EXPECT_GT(text, 5);
  // The text stands on cell top + ascent + 1: nothing of it in the cell's
  // first line.
  int top = 0;
  for (int x = corner.h + 4; x < corner.h + 40; ++x)
    top += TestPixel(ref(), x, corner.v) != systemRgb(COLOR_HIGHLIGHT);
  EXPECT_EQ(top, 0);
}

// Each tick is its tile of the strip, 2 pixels in from the cell's corner:
// black on white, and on a selected row in the highlight text colour over
// the highlight.
TEST_F(WinListBox, TicksAreTheTilesOfTheStrip) {
  add({"Tick", "Outline", "Filled", "Mixed", "Bullet"});
  for (uint8_t tile = 1; tile <= 5; ++tile)
    setTick(tile - 1, tile);
  for (int tile = 1; tile <= 5; ++tile)
    EXPECT_TRUE(showsTile(tile - 1, tile, 0x000000, kWhite));
  VXSelectListItem(window, kList, 2, 1);
  EXPECT_TRUE(showsTile(2, 3, systemRgb(COLOR_HIGHLIGHTTEXT), systemRgb(COLOR_HIGHLIGHT)));
}

// A dimmed row's tick is in the system's grey text colour, on a selected
// row over the highlight; its text is grey too, never the list's black.
TEST_F(WinListBox, DimmedRowsAreGrey) {
  add({"One", "Two"});
  info->options |= kListBoxMultiple;
  setTick(0, 1, kListItemDisabled);
  setTick(1, 1, kListItemDisabled);
  VXSetListViewItemSelected(list, 1, true);
  const uint32_t grey = systemRgb(COLOR_GRAYTEXT);
  EXPECT_TRUE(showsTile(0, 1, grey, kWhite));
  EXPECT_TRUE(showsTile(1, 1, grey, systemRgb(COLOR_HIGHLIGHT)));
  const Point corner = cellCorner(0);
  int black = 0, greyInk = 0;
  for (int y = corner.v; y < corner.v + rowHeight(); ++y)
    for (int x = corner.h + info->tickWidth + 4; x < corner.h + info->tickWidth + 30; ++x) {
      const uint32_t p = TestPixel(ref(), x, y);
      black += p == 0x000000;
      greyInk += p == grey;
    }
  EXPECT_GT(greyInk, 5);
  EXPECT_EQ(black, 0);
}

// The Windows tick cycles: 0 -> 1 (5 with the bullet option), 2 <-> 3,
// anything else -> 0; and under the three-state option 2 -> 3 -> 4 -> 2,
// anything else -> 2. Each tick shows its tile after the click.
TEST_F(WinListBox, ClicksTurnTheTicksByTheWindowsCycles) {
  add({"Row"});
  struct Case {
    uint32_t options;
    uint8_t before;
    uint8_t after;
  } const cases[] = {
      {0, 0, 1},
      {0, 1, 0},
      {kListBoxBulletTick, 0, 5},
      {0, 2, 3},
      {0, 3, 2},
      {0, 4, 0},
      {0, 5, 0},
      {kListBoxTickCycle, 2, 3},
      {kListBoxTickCycle, 3, 4},
      {kListBoxTickCycle, 4, 2}, // the outline diamond after one click
      {kListBoxTickCycle, 0, 2},
      {kListBoxTickCycle, 1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "options " << c.options << ", tick " << int(c.before));
    info->options = kListBoxTickList | c.options;
    setTick(0, c.before);
    click(0);
    EXPECT_EQ(item(0).tick, c.after);
    if (c.after) {
      EXPECT_TRUE(showsTile(0, c.after, 0x000000, kWhite));
    }
  }
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(notices(), int(std::size(cases)));
}

// The control layer may change only the multiple-selection, keep-selection
// and click-toggle flags of an installed list; a window without a list
// answers 0.
TEST_F(WinListBox, OnlyTheChangeableListFlagsChange) {
  ListView *view = VXGetListView(list);
  ASSERT_NE(view, nullptr);
  view->flags = kListEditableCells;
  EXPECT_EQ(VXSetListViewFlags(list, 0xFFFFFFFF, 0), kListEditableCells);
  EXPECT_EQ(view->flags, kListEditableCells | 0x13u);
  EXPECT_EQ(VXSetListViewFlags(list, 0, 0xFFFFFFFF), kListEditableCells | 0x13u);
  EXPECT_EQ(view->flags, kListEditableCells);
  EXPECT_EQ(VXSetListViewMultiSelect(list, 1), 0);
  EXPECT_EQ(VXSetListViewMultiSelect(list, 0), 1);
  EXPECT_EQ(VXSetListViewClickToggles(list, 1), 0);
  EXPECT_EQ(view->flags, kListEditableCells | kListClickToggles);
  EXPECT_EQ(VXSetListViewClickToggles(list, 1), 1);
  EXPECT_EQ(VXSetListViewFlags(window, kListMultipleSelection, 0), 0u); // no list there
  EXPECT_EQ(VXSetListViewMultiSelect(window, 1), 0);

  // The list box options carry over to the list's flags.
  EXPECT_EQ(VXSetListBoxOptions(window, kList, kVXListBoxMultiSelect | kVXListBoxKeepOnEmptyClick), 0u);
  EXPECT_EQ(view->flags & 0x13u, kListMultipleSelection | kListKeepSelectionBelow);
  (void)VXSetListBoxOptions(window, kList, kVXListBoxClickToggles);
  EXPECT_EQ(view->flags & 0x13u, kListClickToggles);
}

} // namespace

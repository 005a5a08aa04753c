// ListViewTest.cpp - a list view in a document window in both programs, driven through the shared test input: clicks, shift-, command- and drag selection, the arrows, home, end and pages, type-select, scrolling and hit-testing, items and their release, drawing turned off and on, and the rows' pixels.
#include "tests/draw/ListViewFixture.h"

#include "framework/draw/TextStyles.h"

#include <string>
#include <vector>

namespace {

using V = std::vector<int32_t>;

TEST_F(ListViewInput, ClickShiftClickAndCommandClickSelect) {
  openList(kListMultipleSelection, 8);
  click(2);
  EXPECT_TRUE(selects(V({2})));
  EXPECT_EQ(notifications(), 1);
  click(5, kTestShift);
  EXPECT_TRUE(selects(V({2, 3, 4, 5})));
  click(3, kTestCommand);
  EXPECT_TRUE(selects(V({2, 4, 5})));
  click(0, kTestShift); // the anchor is the end farther away: 5
  EXPECT_TRUE(selects(V({0, 1, 2, 3, 4, 5})));
  click(1);
  EXPECT_TRUE(selects(V({1})));
  EXPECT_EQ(notifications(), 5);
  // Selected rows are painted black, the others stay white.
  EXPECT_EQ(viewPixel(kCell + 1, 150), 0x000000u);
  EXPECT_EQ(viewPixel(2 * kCell + 1, 150), 0xFFFFFFu);
}

TEST_F(ListViewInput, ClicksBelowTheLastItem) {
  openList(kListMultipleSelection, 4);
  click(1);
  click(8, kTestShift); // below the last item: from the anchor to the last item
  EXPECT_TRUE(selects(V({1, 2, 3})));
  click(8); // a plain click below the items clears the selection
  EXPECT_TRUE(selects(V({})));
  EXPECT_EQ(notifications(), 3);
}

TEST_F(ListViewInput, ClickBelowKeepsTheSelectionWithFlag2) {
  openList(kListKeepSelectionBelow, 4);
  click(2);
  click(7);
  EXPECT_TRUE(selects(V({2})));
  EXPECT_EQ(notifications(), 1);
}

TEST_F(ListViewInput, SingleSelectionTakesOneItem) {
  openList(0, 6);
  click(1);
  click(4, kTestShift);
  EXPECT_TRUE(selects(V({4})));
  click(2, kTestCommand);
  EXPECT_TRUE(selects(V({2})));
}

TEST_F(ListViewInput, APlainClickTogglesWithFlag10) {
  openList(kListMultipleSelection | kListClickToggles, 6);
  click(1);
  click(3);
  EXPECT_TRUE(selects(V({1, 3})));
  click(1);
  EXPECT_TRUE(selects(V({3})));
  EXPECT_EQ(notifications(), 3);
}

TEST_F(ListViewInput, SelectingAllByCode) {
  openList(kListMultipleSelection, 5);
  EXPECT_TRUE(VXSetListViewItemSelected(window, -1, true));
  EXPECT_TRUE(selects(V({0, 1, 2, 3, 4})));
  EXPECT_FALSE(VXSetListViewItemSelected(window, -1, true));
  EXPECT_TRUE(VXSetListViewItemSelected(window, 2, false));
  EXPECT_TRUE(VXSetListViewItemSelected(window, -1, false));
  EXPECT_TRUE(selects(V({})));
  EXPECT_FALSE(VXSetListViewItemSelected(window, 9, true));
  EXPECT_EQ(notifications(), 0); // selection by code sends no notification
}

// A command-drag over selected and unselected rows sets all of them to the
// opposite of the first row's state and leaves the rows outside alone.
TEST_F(ListViewInput, CommandDragTogglesTheRangeByItsFirstRow) {
  openList(kListMultipleSelection, 10);
  click(1);
  click(3, kTestCommand);
  click(7, kTestCommand);
  ASSERT_TRUE(selects(V({1, 3, 7})));
  drag(2, 4, kTestCommand); // row 2 is unselected: 2, 3 and 4 become selected
  EXPECT_TRUE(selects(V({1, 2, 3, 4, 7})));
  drag(3, 5, kTestCommand); // row 3 is selected: 3, 4 and 5 become unselected
  EXPECT_TRUE(selects(V({1, 2, 7})));
}

// A plain drag carries the one selected row with the mouse; a shift-drag
// runs the range from the anchor.
TEST_F(ListViewInput, DragMovesTheRowAndShiftDragExtends) {
  openList(kListMultipleSelection, 10);
  drag(6, 2);
  EXPECT_TRUE(selects(V({2})));
  EXPECT_EQ(notifications(), 1);
  drag(4, 7, kTestShift);
  EXPECT_TRUE(selects(V({2, 3, 4, 5, 6, 7})));
  drag(8, 5, kTestShift); // the anchor stays at 2
  EXPECT_TRUE(selects(V({2, 3, 4, 5})));
}

TEST_F(ListViewInput, ADraggableRowDropsOnAnother) {
  openList(0, 6);
  gHook.clickAnswer = kListDragItem;
  drag(1, 4);
  EXPECT_EQ(gHook.dropItem, 4);
  EXPECT_TRUE(selects(V({})));
  bool hovered = false;
  for (const auto &m : gHook.messages)
    hovered |= m.first == kListMsgDragHighlight;
  EXPECT_TRUE(hovered);
  gHook.dropItem = -1;
  drag(2, 2); // dropped where it began: no message 15
  EXPECT_EQ(gHook.dropItem, -1);
}

TEST_F(ListViewInput, ClicksFindTheColumnOfTheHeader) {
  openList(0, 4);
  gHook.header = VXCreateColumnHeader(nullptr, nullptr);
  ASSERT_NE(gHook.header, nullptr);
  ASSERT_TRUE(VXAddHeaderColumnEx(gHook.header, 0, "Lock", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(gHook.header, 24, "Name", kVXColumnAlignLeft));
  ASSERT_TRUE(VXAddHeaderColumnEx(gHook.header, 180, "Folder", kVXColumnAlignLeft));
  click(0, 0, 10);
  click(1, 0, 30);
  click(2, 0, 200);
  EXPECT_EQ(gHook.columns, std::vector<int16_t>({0, 1, 2}));
}

// The page keys go by the visible span, the rows shown less one (9 where
// the view holds 10 rows).
TEST_F(ListViewInput, ArrowsHomeEndAndPagesMoveTheSelection) {
  openList(kListMultipleSelection, 40);
  const int32_t rows = VXGetListView(window)->visibleRows;
  press(TestKey::down); // down with nothing selected: item 0
  EXPECT_TRUE(selects(V({0})));
  press(TestKey::down);
  press(TestKey::down);
  EXPECT_TRUE(selects(V({2})));
  press(TestKey::down, kTestShift); // shift adds the target
  EXPECT_TRUE(selects(V({2, 3})));
  press(TestKey::up); // up from the first selected item, the rest deselected
  EXPECT_TRUE(selects(V({1})));
  press(TestKey::pageDown); // page down by the visible span
  EXPECT_TRUE(selects(V({1 + rows - 1})));
  int32_t first, last;
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_LE(first, rows);
  EXPECT_GE(last, rows);
  press(TestKey::end); // end
  EXPECT_TRUE(selects(V({39})));
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(last, 39);
  EXPECT_EQ(first, 40 - rows);
  press(TestKey::home); // home
  EXPECT_TRUE(selects(V({0})));
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_GE(notifications(), 7);
}

TEST_F(ListViewInput, KeysInAnEmptyListAreNotHandled) {
  openList(kListMultipleSelection, 0);
  press(TestKey::down);
  EXPECT_TRUE(selects(V({})));
  EXPECT_EQ(notifications(), 0);
  EXPECT_TRUE(VXRevealListViewItem(window, 3, false));
}

// Keys typed quickly join into one prefix; the hook's match is selected.
TEST_F(ListViewInput, TypeSelectJoinsQuickKeysIntoAPrefix) {
  openList(0, 30);
  type('c');
  EXPECT_TRUE(selects(V({2})));
  type('x');
  EXPECT_TRUE(TestPumpUntil([] { return gHook.prefixes.size() == 2; }));
  EXPECT_EQ(gHook.prefixes, std::vector<std::string>({"c", "cx"}));
  EXPECT_TRUE(selects(V({2}))); // the hook matches the first letter
}

// Scrolling a page goes by the visible span, the rows shown less one (10
// rows shown, a span of 9, where the view holds 10 rows).
TEST_F(ListViewInput, ScrollsByPagesAndHitsRows) {
  openList(0, 100);
  const int32_t rows = VXGetListView(window)->visibleRows, span = rows - 1;
  EXPECT_EQ(rows, (view.bottom - view.top) / kCell);
  int32_t first, last;
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, span);
  VXEvent scroll;
  VXBuildScrollEvent(window, 0, 3, 0, &scroll); // page down: by visible rows - 1
  (void)DispatchEvent(window, &scroll);
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, span);
  EXPECT_EQ(VXListViewItemFromPoint(window, Point{int16_t(2 * kCell + 3), 5}, false), span + 2);
  EXPECT_EQ(VXListViewItemFromPoint(window, Point{-5, 5}, false), span);
  EXPECT_EQ(VXListViewItemFromPoint(window, Point{int16_t(30 * kCell), 5}, true),
            int32_t((span + span) | kListClampedBit));
  Rect r;
  EXPECT_TRUE(VXGetListViewItemRect(window, span + 3, &r));
  EXPECT_EQ(r.top, 3 * kCell);
  EXPECT_FALSE(VXGetListViewItemRect(window, 2, &r));
  EXPECT_FALSE(VXGetListViewItemRect(window, -1, &r));
  EXPECT_FALSE(VXRevealListViewItem(window, 60, false));
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(last, 60);
  EXPECT_TRUE(VXRevealListViewItem(window, 55, true));
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 55);
  VXBuildScrollEvent(window, 0, 3, 0, &scroll);
  for (int i = 0; i < 10; ++i)
    (void)DispatchEvent(window, &scroll);
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 100 - rows); // the maximum: count - visible rows
  RunEvents();
  // The rows drawn show the items at the top now.
  EXPECT_EQ(viewPixel(1, 150), 0xFFFFFFu);
}

TEST_F(ListViewInput, ItemsInsertDeleteAndKeepTheirSelection) {
  openList(kListMultipleSelection | kListReleaseItems, 6);
  click(1);
  click(4, kTestCommand);
  int32_t extra[2] = {100, 101};
  EXPECT_EQ(VXInsertListViewItemData(window, 2, extra, 2), 2);
  EXPECT_EQ(VXCountListViewItems(window), 8);
  EXPECT_TRUE(selects(V({1, 6})));
  int32_t value = 0;
  EXPECT_EQ(VXGetListViewItemData(window, 3, &value), 4);
  EXPECT_EQ(value, 101);
  EXPECT_EQ(VXGetListViewItemData(window, 8, &value), 0);
  EXPECT_EQ(VXInsertListViewItemData(window, -1, nullptr, 1), 8);
  EXPECT_EQ(VXGetListViewItemData(window, 8, &value), 4);
  EXPECT_EQ(value, 0);

  VXDeleteListViewItemData(window, 1, 2);
  EXPECT_EQ(gHook.released, V({2, 1}));
  EXPECT_TRUE(selects(V({4})));
  gHook.released.clear();
  VXDeleteListViewItemData(window, 3, -1); // to the end, last first
  EXPECT_EQ(gHook.released, V({6, 5, 4, 3}));
  EXPECT_EQ(VXCountListViewItems(window), 3);
  EXPECT_TRUE(selects(V({})));
  gHook.released.clear();
  VXDeleteListViewItemData(window, 5, 1); // outside: nothing
  VXDeleteListViewItemData(window, 0, 0);
  EXPECT_TRUE(gHook.released.empty());
  // Destroying the window releases what is left.
  VXDestroyWindow(window);
  window = nullptr;
  EXPECT_EQ(gHook.released, V({2, 1, 0}));
}

TEST_F(ListViewInput, DrawingOffRecordsChangesUntilItComesBack) {
  openList(0, 3);
  EXPECT_FALSE(VXEnableListViewDrawing(window, false, false));
  EXPECT_FALSE(VXEnableListViewDrawing(window, false, false));
  int32_t value = 7;
  (void)VXInsertListViewItemData(window, 0, &value, 1);
  (void)VXSetListViewItemSelected(window, 0, true);
  bool drew = false;
  for (const auto &m : gHook.messages)
    drew |= m.first == kListMsgDraw || m.first == kListMsgHighlight;
  EXPECT_FALSE(drew);
  EXPECT_FALSE(VXEnableListViewDrawing(window, true, true));
  EXPECT_TRUE(VXEnableListViewDrawing(window, true, true));
  for (const auto &m : gHook.messages)
    drew |= m.first == kListMsgDraw;
  EXPECT_TRUE(drew);
  EXPECT_EQ(viewPixel(2, 150), 0x000000u);
}

TEST_F(ListViewInput, CellHeightFromTheStyle) {
  window = OpenDocument(Rect{100, 100, 300, 400});
  ASSERT_NE(window, nullptr);
  windowId = window->id;
  TextStyle *style = CreateTextStyle(nullptr, nullptr);
  ASSERT_NE(style, nullptr);
  SetStyleSize(style, 12);
  TextStyleMetrics m;
  GetStyleMetrics(style, &m);
  int16_t line = int16_t(m.ascent + m.descent + m.leading);
  EXPECT_EQ(VXInstallListView(window, style, -2, 0, 0, testHook), line + 2);
  VXUnInstallListView(window);
  EXPECT_EQ(VXInstallListView(window, style, 0, 0, 0, testHook), line);
  VXSetListViewCellHeight(window, 1); // ignored below 2
  EXPECT_EQ(VXGetListView(window)->cellHeight, line);
  DestroyTextStyle(style);
  VXUnInstallListView(window);
  EXPECT_EQ(VXGetListView(window), nullptr);
}

} // namespace

// ListBoxTest.cpp - list boxes in both programs, driven through the shared test input: items shown and read back, selection by click and by code, disabled items, tick lists and their cycle with the ticks seen, the arrows and type-select, the wheel, read-only lists, and the list window going with its control.
#include "tests/draw/ListBoxFixture.h"

#include "carbon/Controls.h"

#include <string>
#include <vector>

namespace {

TEST_F(ListBoxInput, ItemsAreShownReadBackAndSelectedByClick) {
  add({"Alpha", "Beta", "-", "Gamma"});
  EXPECT_EQ(VXCountListViewItems(list), 4);
  EXPECT_EQ(text(0), "Alpha");
  EXPECT_EQ(text(3), "Gamma");
  EXPECT_EQ(text(4), ""); // beyond the items
  EXPECT_TRUE(item(2).state & kListItemSeparator);
  EXPECT_FALSE(item(1).state & kListItemSeparator);
  EXPECT_EQ(selected(), -1);

  click(1);
  EXPECT_TRUE(TestPumpUntil([&] { return selected() == 1; }));
  EXPECT_EQ(notices(), 1);
  EXPECT_EQ(VXGetFocusItem(window, nullptr), kList); // a click gives it the focus
  // The selected row is painted in the highlight colour from its top to its
  // bottom, the others white.
  RunEvents();
  const uint32_t hilite = rgbOf(info->hiliteColor);
  Point row1 = rowPoint(1, 110);
  EXPECT_EQ(pixel(row1), hilite);
  EXPECT_EQ(pixel(Point{int16_t(row1.v - rowHeight() / 2), row1.h}), hilite); // its first line
  EXPECT_EQ(pixel(Point{int16_t(row1.v + (rowHeight() - 1) / 2), row1.h}), hilite); // its last line
  EXPECT_EQ(pixel(Point{int16_t(row1.v - rowHeight() / 2 - 1), row1.h}), kWhite); // row 0's last line
  EXPECT_EQ(pixel(Point{int16_t(row1.v + (rowHeight() + 1) / 2), row1.h}), kWhite); // row 2's first line
  EXPECT_EQ(pixel(rowPoint(3, 110)), kWhite);
  // The row's text stands inside it, dark on the highlight only when the
  // highlight text colour is dark.
  int textInk = 0;
  for (int x = row1.h - 100; x < row1.h - 60; ++x)
    for (int y = row1.v - rowHeight() / 2; y < row1.v + rowHeight() / 2; ++y)
      textInk += TestPixel(ref(), x, y) != hilite;
  EXPECT_GT(textInk, 0);

  VXSelectListItem(window, kList, 3, 1);
  EXPECT_EQ(selected(), 3);
  VXSelectListItem(window, kList, 3, 0);
  EXPECT_EQ(selected(), -1);
  VXRemoveListItem(window, kList, 0, 2);
  EXPECT_EQ(text(0), "-");
  EXPECT_EQ(VXCountListViewItems(list), 2);
}

TEST_F(ListBoxInput, DisabledItemsAreNeitherClickedNorAnswered) {
  add({"One", "Two", "Three"});
  ListBoxItem two = item(1);
  two.state |= kListItemDisabled;
  setItem(1, two);
  click(1);
  EXPECT_EQ(selected(), -1);
  VXSelectListItem(window, kList, 1, 1); // a disabled item is not selected
  EXPECT_EQ(selected(), -1);
  info->options |= kListBoxMultiple;
  VXSetListViewItemSelected(list, 1, true);
  VXSetListViewItemSelected(list, 2, true);
  EXPECT_EQ(selected(), 2); // the disabled selected item is skipped
}

// A tick list toggles the tick of the clicked item and reports every click
// without selecting; with the cycle option the ticks go round three states.
// Every tick set shows in the row's tick column.
TEST_F(ListBoxInput, TickListsToggleAndCycle) {
  info->options |= kListBoxTickList; // the rows leave room for the ticks
  add({"Echo", "Parity", "Stop bits"});
  EXPECT_EQ(tickInk(0), 0);
  click(0);
  EXPECT_EQ(item(0).tick, ListBoxTick(kTickCheck));
  EXPECT_GT(tickInk(0), 5);
  EXPECT_EQ(selected(), -1);
  click(0);
  EXPECT_EQ(item(0).tick, 0);
  EXPECT_EQ(tickInk(0), 0);
  EXPECT_EQ(notices(), 2);
  info->options |= kListBoxBulletTick;
  click(1);
  EXPECT_EQ(item(1).tick, ListBoxTick(kTickBullet));
  EXPECT_GT(tickInk(1), 5);

  info->options = kListBoxTickList | kListBoxTickCycle;
  std::vector<uint8_t> seen;
  for (int k = 0; k < 4; ++k) {
    click(2);
    seen.push_back(item(2).tick);
    EXPECT_GT(tickInk(2), 5) << k;
  }
  EXPECT_EQ(seen, std::vector<uint8_t>({ListBoxTick(kTickCycleFirst), ListBoxTick(kTickCycleSecond),
                                        ListBoxTick(kTickCycleThird), ListBoxTick(kTickCycleFirst)}));
  EXPECT_EQ(selected(), -1);
}

// The focused list box takes the arrows; type-select finds the first
// enabled item at or after the prefix. A click between keys starts a new
// prefix.
TEST_F(ListBoxInput, KeysMoveTheSelectionAndTypeSelect) {
  add({"apple", "mango", "zebra"});
  ASSERT_TRUE(VXSetFocusItem(window, kList));
  EXPECT_EQ(VXGetFocusItem(window, nullptr), kList);
  ASSERT_EQ(TestPressKey(TestKey::down), noErr); // down with nothing selected: the first item
  EXPECT_TRUE(TestPumpUntil([&] { return selected() == 0; }));
  ASSERT_EQ(TestPressKey(TestKey::down), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return selected() == 1; }));
  ASSERT_EQ(TestPressKey(TestKey::up), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return selected() == 0; }));

  ASSERT_EQ(TestTypeCharacter('m'), noErr); // type-select is off
  RunEvents();
  EXPECT_EQ(selected(), 0);
  info->options |= kListBoxTypeSelect;
  struct Case {
    char character;
    int32_t from; // the row clicked first: a new prefix each time
    int16_t expected;
  } const cases[] = {{'m', 0, 1}, {'n', 0, 2}, {'~', 1, 0}};
  for (const Case &c : cases) {
    click(c.from);
    ASSERT_EQ(TestTypeCharacter(c.character), noErr);
    EXPECT_TRUE(TestPumpUntil([&] { return selected() == c.expected; })) << c.character;
  }
  EXPECT_GT(notices(), 0);
}

TEST_F(ListBoxInput, TheWheelScrollsTheList) {
  for (int k = 0; k < 30; ++k)
    VXAddListItem(window, kList, ("Line " + std::to_string(k)).c_str(), -1);
  RunEvents();
  int32_t first = -1, last = -1;
  VXGetListViewVisRange(list, &first, &last);
  ASSERT_EQ(first, 0);
  ASSERT_GE(last, 3);
  VXSelectListItem(window, kList, 3, 1); // a row shown, highlighted
  RunEvents();
  ASSERT_TRUE(VXSetFocusItem(window, kList)); // the wheel goes to the focused control
  ASSERT_EQ(TestWheel(ref(), rowPoint(1), -3), noErr);
  EXPECT_TRUE(TestPumpUntil([&] {
    VXGetListViewVisRange(list, &first, &last);
    return first > 0;
  }));
  ASSERT_LE(first, 3);
  RunEvents();
  // The rows' pixels moved up with the scroll: the highlight went along.
  EXPECT_NE(pixel(rowPoint(3 - first, 110)), kWhite);
  EXPECT_EQ(pixel(rowPoint(3, 110)), kWhite);
}

// A read-only list box never takes the focus, by click or by code, and
// selects nothing.
TEST_F(ListBoxInput, ReadOnlyListsTakeNeitherFocusNorClicks) {
  add({"One", "Two"});
  ASSERT_TRUE(VXSetFocusItem(window, kField));
  info->options |= kListBoxReadOnly;
  UInt32 features = 0;
  ASSERT_EQ(GetControlFeatures(box->control, &features), noErr);
  EXPECT_EQ(features, kControlSupportsDataAccess);
  click(0);
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(VXGetFocusItem(window, nullptr), kField);
  (void)VXSetFocusItem(window, kList);
  EXPECT_NE(VXGetFocusItem(window, nullptr), kList);
}

// Destroying the control frees its list window.
TEST_F(ListBoxInput, TheListWindowGoesWithItsControl) {
  add({"One"});
  int32_t listId = list->id;
  VXDestroyControlRef(box);
  EXPECT_EQ(VXGetWindowFromId(listId), nullptr);
  EXPECT_EQ(VXGetControl(window, kList, nullptr), nullptr);
}

} // namespace

// List view: a list in a document window driven through the stand-in's
// input: clicks, shift-, command- and drag selection, keys and type-select,
// scrolling and hit-testing, items and their release, and the rows' pixels.
#include "../framework/FrameworkFixture.h"

#include "framework/draw/ColumnHeader.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Geometry.h"

#include "foundation/Ticks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t kCell = 16;

// What the test hook saw, and how it answers.
struct HookLog {
  std::vector<std::pair<int16_t, int32_t>> messages; // message, item
  std::vector<std::string> prefixes;                  // type-select prefixes (12)
  std::vector<int32_t> released;                      // items of message 19
  std::vector<int16_t> columns;                       // message 4: column under the click
  ColumnHeader header = nullptr;                      // lays the cells out
  int32_t clickAnswer = 0;                            // answer of message 4
  int32_t dropItem = -1;                              // message 15
};
HookLog gHook;

// Items are numbers; row n of a list shows "Item n". Selected rows are
// painted black. Type-select matches the first item whose name starts
// with the prefix' first letter (items 0-25 are named a to z).
int32_t testHook(VXWindow *window, int16_t message, ListViewHookRecord *record) {
  (void)window;
  gHook.messages.push_back({message, record->item});
  switch (message) {
  case kListMsgDraw:
  case kListMsgHighlight: {
    VXSetForeColor(record->selected ? kVXColorBlack : kVXColorWhite);
    VXRectDispatch(&record->rect, kVXVerbPaint);
    VXSetForeColor(record->selected ? kVXColorWhite : kVXColorBlack);
    char text[32];
    int32_t value = 0;
    if (record->data)
      std::memcpy(&value, record->data, sizeof value);
    std::snprintf(text, sizeof text, "Item %d", value);
    VXMoveTo(record->rect.left + 4, record->rect.bottom - 4);
    VXDrawText(text, int16_t(std::strlen(text)));
    VXSetForeColor(kVXColorBlack);
    return 0;
  }
  case kListMsgClick:
    if (gHook.header && record->event) {
      Point p = {record->event->mouse.v, record->event->mouse.h};
      gHook.columns.push_back(VXHitTestColumn(gHook.header, p));
    }
    return gHook.clickAnswer;
  case kListMsgTypeSelect: {
    gHook.prefixes.push_back(record->text);
    int c = record->text[0];
    if (c < 'a' || c > 'z')
      return 0;
    record->item = c - 'a';
    return 1;
  }
  case kListMsgDrop:
    gHook.dropItem = record->second.dropItem;
    return 1;
  case kListMsgRelease:
    gHook.released.push_back(record->item);
    return 0;
  default:
    return 0;
  }
}

uint32_t eventTicks() { return TickCount(); }

class ListViewTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    SetTickSource(eventTicks);
    gHook = HookLog{};
    gKeySelectList = nullptr;
    gKeySelectString[0] = 0;
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(windowId) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string("ListView-") + info->name();
      StandinWriteWindowPNG(window->cxWindow->window, StandinPicturePath(name.c_str()).c_str());
    }
    VXDestroyColumnHeader(gHook.header);
    gHook.header = nullptr;
    SetTickSource(nullptr);
    FrameworkWindowsTest::TearDown();
  }

  // A document window whose view holds 10 rows of 16 pixels, with a list
  // of count items numbered from 0.
  void openList(uint32_t flags, int32_t count) {
    window = OpenDocument(Rect{100, 100, 100 + 10 * kCell + 15, 400});
    ASSERT_NE(window, nullptr);
    windowId = window->id;
    VXGetViewRect(window, &view, 0);
    ASSERT_EQ(VXInstallListView(window, nullptr, kCell, sizeof(int32_t), flags, testHook), kCell);
    std::vector<int32_t> items(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
      items[size_t(i)] = i;
    if (count) {
      ASSERT_EQ(VXInsertListViewItemData(window, 0, items.data(), count), 0);
    }
    RunEvents();
    gSeen.clear();
    gHook.messages.clear();
  }

  // The global point in the middle of row r (counted from the top row).
  Point rowPoint(int32_t r, int16_t h = 40) const {
    Rect content;
    VXGetContentRect(window, &content);
    Point p = {int16_t(view.top + r * kCell + kCell / 2), int16_t(view.left + h)};
    (void)content;
    CXLocalToGlobal(&p);
    return p;
  }
  Point globalRow(int32_t r, int16_t h = 40) {
    FocusGuard keep;
    FocusWindow(window->cxWindow, nullptr);
    return rowPoint(r, h);
  }

  void click(int32_t row, UInt32 modifiers = 0, int16_t h = 40) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(StandinClick(globalRow(row, h), modifiers), noErr);
    RunEvents();
  }
  // Presses on one row and lets go on another: the list tracks from the
  // press to the release, one row a step.
  void drag(int32_t from, int32_t to, UInt32 modifiers = 0) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(StandinPostMouseDown(globalRow(from), modifiers), noErr);
    ASSERT_EQ(StandinPostMouseUp(globalRow(to), modifiers), noErr);
    RunEvents();
  }
  void key(char character, UInt32 keyCode, UInt32 modifiers = 0) {
    ASSERT_EQ(StandinPostKey(character, keyCode, modifiers), noErr);
    RunEvents();
  }

  std::vector<int32_t> selection() const {
    std::vector<int32_t> items;
    for (int32_t i = VXGetListViewSelection(window, 0); i >= 0;
         i = VXGetListViewSelection(window, i + 1))
      items.push_back(i);
    return items;
  }
  int notifications() const {
    int n = 0;
    for (const SeenEvent &e : gSeen)
      n += e.kind == kVXEventControl && e.event.control.type == 7;
    return n;
  }
  // The window's pixel at a view point.
  uint32_t viewPixel(int16_t v, int16_t h) const {
    return StandinPixel(GetWindowPort(window->cxWindow->window), view.left + h, view.top + v);
  }

  VXWindow *window = nullptr;
  int32_t windowId = 0;
  Rect view = {};
};

using V = std::vector<int32_t>;

TEST_F(ListViewTest, ClickShiftClickAndCommandClickSelect) {
  openList(kListMultipleSelection, 8);
  click(2);
  EXPECT_EQ(selection(), V({2}));
  EXPECT_EQ(notifications(), 1);
  click(5, shiftKey);
  EXPECT_EQ(selection(), V({2, 3, 4, 5}));
  click(3, cmdKey);
  EXPECT_EQ(selection(), V({2, 4, 5}));
  click(0, shiftKey); // the anchor is the end farther away: 5
  EXPECT_EQ(selection(), V({0, 1, 2, 3, 4, 5}));
  click(1);
  EXPECT_EQ(selection(), V({1}));
  EXPECT_EQ(notifications(), 5);
  // Selected rows are painted black, the others stay white.
  EXPECT_EQ(viewPixel(kCell + 1, 150), 0x000000u);
  EXPECT_EQ(viewPixel(2 * kCell + 1, 150), 0xFFFFFFu);
}

TEST_F(ListViewTest, ClicksBelowTheLastItem) {
  openList(kListMultipleSelection, 4);
  click(1);
  click(8, shiftKey); // below the last item: from the anchor to the last item
  EXPECT_EQ(selection(), V({1, 2, 3}));
  click(8); // a plain click below the items clears the selection
  EXPECT_EQ(selection(), V({}));
  EXPECT_EQ(notifications(), 3);
}

TEST_F(ListViewTest, ClickBelowKeepsTheSelectionWithFlag2) {
  openList(kListKeepSelectionBelow, 4);
  click(2);
  click(7);
  EXPECT_EQ(selection(), V({2}));
  EXPECT_EQ(notifications(), 1);
}

TEST_F(ListViewTest, SingleSelectionTakesOneItem) {
  openList(0, 6);
  click(1);
  click(4, shiftKey);
  EXPECT_EQ(selection(), V({4}));
  click(2, cmdKey);
  EXPECT_EQ(selection(), V({2}));
}

TEST_F(ListViewTest, APlainClickTogglesWithFlag10) {
  openList(kListMultipleSelection | kListClickToggles, 6);
  click(1);
  click(3);
  EXPECT_EQ(selection(), V({1, 3}));
  click(1);
  EXPECT_EQ(selection(), V({3}));
  EXPECT_EQ(notifications(), 3);
}

TEST_F(ListViewTest, SelectingAllByCode) {
  openList(kListMultipleSelection, 5);
  EXPECT_TRUE(VXSetListViewItemSelected(window, -1, true));
  EXPECT_EQ(selection(), V({0, 1, 2, 3, 4}));
  EXPECT_FALSE(VXSetListViewItemSelected(window, -1, true));
  EXPECT_TRUE(VXSetListViewItemSelected(window, 2, false));
  EXPECT_TRUE(VXSetListViewItemSelected(window, -1, false));
  EXPECT_EQ(selection(), V({}));
  EXPECT_FALSE(VXSetListViewItemSelected(window, 9, true));
  EXPECT_EQ(notifications(), 0); // selection by code sends no notification
}

// A command-drag over selected and unselected rows sets all of them to the
// opposite of the first row's state and leaves the rows outside alone.
TEST_F(ListViewTest, CommandDragTogglesTheRangeByItsFirstRow) {
  openList(kListMultipleSelection, 10);
  click(1);
  click(3, cmdKey);
  click(7, cmdKey);
  ASSERT_EQ(selection(), V({1, 3, 7}));
  drag(2, 4, cmdKey); // row 2 is unselected: 2, 3 and 4 become selected
  EXPECT_EQ(selection(), V({1, 2, 3, 4, 7}));
  drag(3, 5, cmdKey); // row 3 is selected: 3, 4 and 5 become unselected
  EXPECT_EQ(selection(), V({1, 2, 7}));
}

// A plain drag carries the one selected row with the mouse; a shift-drag
// runs the range from the anchor.
TEST_F(ListViewTest, DragMovesTheRowAndShiftDragExtends) {
  openList(kListMultipleSelection, 10);
  drag(6, 2);
  EXPECT_EQ(selection(), V({2}));
  EXPECT_EQ(notifications(), 1);
  drag(4, 7, shiftKey);
  EXPECT_EQ(selection(), V({2, 3, 4, 5, 6, 7}));
  drag(8, 5, shiftKey); // the anchor stays at 2
  EXPECT_EQ(selection(), V({2, 3, 4, 5}));
}

TEST_F(ListViewTest, ADraggableRowDropsOnAnother) {
  openList(0, 6);
  gHook.clickAnswer = kListDragItem;
  drag(1, 4);
  EXPECT_EQ(gHook.dropItem, 4);
  EXPECT_EQ(selection(), V({}));
  bool hovered = false;
  for (const auto &m : gHook.messages)
    hovered |= m.first == kListMsgDragHighlight;
  EXPECT_TRUE(hovered);
  gHook.dropItem = -1;
  drag(2, 2); // dropped where it began: no message 15
  EXPECT_EQ(gHook.dropItem, -1);
}

TEST_F(ListViewTest, ClicksFindTheColumnOfTheHeader) {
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

TEST_F(ListViewTest, ArrowsHomeEndAndPagesMoveTheSelection) {
  openList(kListMultipleSelection, 40);
  key(0x1F, 125); // down with nothing selected: item 0
  EXPECT_EQ(selection(), V({0}));
  key(0x1F, 125);
  key(0x1F, 125);
  EXPECT_EQ(selection(), V({2}));
  key(0x1F, 125, shiftKey); // shift adds the target
  EXPECT_EQ(selection(), V({2, 3}));
  key(0x1E, 126); // up from the first selected item, the rest deselected
  EXPECT_EQ(selection(), V({1}));
  key(0x0C, 121); // page down by the visible span (9)
  EXPECT_EQ(selection(), V({10}));
  int32_t first, last;
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_LE(first, 10);
  EXPECT_GE(last, 10);
  key(0x04, 119); // end
  EXPECT_EQ(selection(), V({39}));
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(last, 39);
  EXPECT_EQ(first, 30);
  key(0x01, 115); // home
  EXPECT_EQ(selection(), V({0}));
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_GE(notifications(), 7);
}

TEST_F(ListViewTest, KeysInAnEmptyListAreNotHandled) {
  openList(kListMultipleSelection, 0);
  key(0x1F, 125);
  EXPECT_EQ(selection(), V({}));
  EXPECT_EQ(notifications(), 0);
  EXPECT_TRUE(VXRevealListViewItem(window, 3, false));
}

// Typing a then b within 75 ticks sends a, then ab; after 76 ticks the
// next key starts again; a prefix of 61 characters takes no more.
TEST_F(ListViewTest, TypeSelectJoinsKeysWithin75Ticks) {
  openList(0, 30);
  key('c', 8);
  EXPECT_EQ(selection(), V({2}));
  VDRTestAdvanceClock(74.0 / 60);
  key('x', 7);
  VDRTestAdvanceClock(76.0 / 60);
  key('e', 14);
  EXPECT_EQ(gHook.prefixes, std::vector<std::string>({"c", "cx", "e"}));
  EXPECT_EQ(selection(), V({4}));
  for (int i = 0; i < 70; ++i)
    key('k', 40);
  EXPECT_EQ(gHook.prefixes.size(), 3u + 60u);
  EXPECT_EQ(gHook.prefixes.back().size(), 61u);
}

TEST_F(ListViewTest, ScrollsByPagesAndHitsRows) {
  openList(0, 100);
  int32_t first, last;
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  VXEvent scroll;
  VXBuildScrollEvent(window, 0, 3, 0, &scroll); // page down: by visible rows - 1
  (void)DispatchEvent(window, &scroll);
  VXGetListViewVisRange(window, &first, &last);
  EXPECT_EQ(first, 9);
  EXPECT_EQ(VXListViewItemFromPoint(window, Point{int16_t(2 * kCell + 3), 5}, false), 11);
  EXPECT_EQ(VXListViewItemFromPoint(window, Point{-5, 5}, false), 9);
  EXPECT_EQ(VXListViewItemFromPoint(window, Point{int16_t(30 * kCell), 5}, true),
            int32_t(18 | kListClampedBit));
  Rect r;
  EXPECT_TRUE(VXGetListViewItemRect(window, 12, &r));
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
  EXPECT_EQ(first, 90); // the maximum: count - visible rows
  RunEvents();
  // The rows drawn show the items at the top now.
  EXPECT_EQ(viewPixel(1, 150), 0xFFFFFFu);
}

TEST_F(ListViewTest, ItemsInsertDeleteAndKeepTheirSelection) {
  openList(kListMultipleSelection | kListReleaseItems, 6);
  click(1);
  click(4, cmdKey);
  int32_t extra[2] = {100, 101};
  EXPECT_EQ(VXInsertListViewItemData(window, 2, extra, 2), 2);
  EXPECT_EQ(VXCountListViewItems(window), 8);
  EXPECT_EQ(selection(), V({1, 6}));
  int32_t value = 0;
  EXPECT_EQ(VXGetListViewItemData(window, 3, &value), 4);
  EXPECT_EQ(value, 101);
  EXPECT_EQ(VXGetListViewItemData(window, 8, &value), 0);
  EXPECT_EQ(VXInsertListViewItemData(window, -1, nullptr, 1), 8);
  EXPECT_EQ(VXGetListViewItemData(window, 8, &value), 4);
  EXPECT_EQ(value, 0);

  VXDeleteListViewItemData(window, 1, 2);
  EXPECT_EQ(gHook.released, V({2, 1}));
  EXPECT_EQ(selection(), V({4}));
  gHook.released.clear();
  VXDeleteListViewItemData(window, 3, -1); // to the end, last first
  EXPECT_EQ(gHook.released, V({6, 5, 4, 3}));
  EXPECT_EQ(VXCountListViewItems(window), 3);
  EXPECT_EQ(selection(), V({}));
  gHook.released.clear();
  VXDeleteListViewItemData(window, 5, 1); // outside: nothing
  VXDeleteListViewItemData(window, 0, 0);
  EXPECT_TRUE(gHook.released.empty());
  // Destroying the window releases what is left.
  VXDestroyWindow(window);
  window = nullptr;
  EXPECT_EQ(gHook.released, V({2, 1, 0}));
}

TEST_F(ListViewTest, DrawingOffRecordsChangesUntilItComesBack) {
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

TEST_F(ListViewTest, CellHeightFromTheStyle) {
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

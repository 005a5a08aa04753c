// ListViewFixture.h - a list view in a document window for tests in both programs: a hook that draws numbered rows (selected ones black), records its messages and answers type-select by first letter, and helpers for clicks, drags, keys and the rows' points and pixels through the shared test input.
#pragma once

#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/ColumnHeader.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListView.h"

#include "framework/window/Geometry.h"

#include "foundation/Ticks.h"

#include "carbon/MacErrors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

inline constexpr int16_t kCell = 16;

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
inline HookLog gHook;

// Items are numbers; row n of a list shows "Item n". Selected rows are
// painted black. Type-select matches the first item whose name starts
// with the prefix' first letter (items 0-25 are named a to z).
inline int32_t testHook(VXWindow *window, int16_t message, ListViewHookRecord *record) {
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

class ListViewInput : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    SetTickSource(EventClockTicks);
    gHook = HookLog{};
    gKeySelectList = nullptr;
    gKeySelectString[0] = 0;
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(windowId) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(window->cxWindow->window, (std::string("ListView-") + info->name()).c_str());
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

  WindowRef ref() const { return window->cxWindow->window; }
  // The content point in the middle of row r (counted from the top row).
  Point rowPoint(int32_t r, int16_t h = 40) const {
    return Point{int16_t(view.top + r * kCell + kCell / 2), int16_t(view.left + h)};
  }
  void click(int32_t row, uint32_t modifiers = 0, int16_t h = 40) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(TestClick(ref(), rowPoint(row, h), modifiers), noErr);
    RunEvents();
  }
  // Presses on one row and lets go on another: the list tracks from the
  // press to the release, one row a step.
  void drag(int32_t from, int32_t to, uint32_t modifiers = 0) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(TestMouseDown(ref(), rowPoint(from), modifiers), noErr);
    ASSERT_EQ(TestMouseUp(ref(), rowPoint(to), modifiers), noErr);
    RunEvents();
  }
  void press(TestKey key, uint32_t modifiers = 0) {
    ASSERT_EQ(TestPressKey(key, modifiers), noErr);
    RunEvents();
  }
  void type(char character) {
    ASSERT_EQ(TestTypeCharacter(character), noErr);
    RunEvents();
  }

  std::vector<int32_t> selection() const {
    std::vector<int32_t> items;
    for (int32_t i = VXGetListViewSelection(window, 0); i >= 0;
         i = VXGetListViewSelection(window, i + 1))
      items.push_back(i);
    return items;
  }
  // Whether the selection becomes items (the input may still be on its
  // way); the selection seen when it does not.
  ::testing::AssertionResult selects(const std::vector<int32_t> &items) {
    if (TestPumpUntil([&] { return selection() == items; }))
      return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "selected:";
    for (int32_t i : selection())
      failure << " " << i;
    return failure;
  }
  int notifications() const {
    int n = 0;
    for (const SeenEvent &e : gSeen)
      n += e.kind == kVXEventControl && e.event.control.type == 7;
    return n;
  }
  // The window's pixel at a view point.
  uint32_t viewPixel(int16_t v, int16_t h) const { return TestPixel(ref(), view.left + h, view.top + v); }

  VXWindow *window = nullptr;
  int32_t windowId = 0;
  Rect view = {};
};

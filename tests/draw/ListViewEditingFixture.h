// ListViewEditingFixture.h - a two-column editable list for tests in both programs: a hook that keeps the cells' texts, records the edit messages and answers them as the test sets, and helpers for clicks, keys and typing through the shared test input.
#pragma once

#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextEngine.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Commands.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"

#include "foundation/Ticks.h"

#include "carbon/MacErrors.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline constexpr int16_t kEditCell = 18;
inline constexpr int16_t kColumnWidth = 140; // column 1 from 0, column 2 from 140
inline constexpr int32_t kRows = 4;

struct Change {
  std::string text;
  uint8_t fromCommand;
  uint8_t deletion;
};

// The cells' texts and what the hook saw, by window.
struct EditHook {
  std::vector<std::vector<std::string>> names; // [item][column - 1]
  std::vector<int16_t> messages;                // every edit message in order
  std::vector<Change> changes;                  // message 20
  std::set<std::pair<int32_t, int16_t>> skipped; // message 18 answers 1 for these
  int32_t navigateAnswer = kListMoveEditCell | kListFindNextCell | 2;
  bool refuseCommit = false;                    // message 11 answers 0
  VXWindow *tabWindow = nullptr;                // message 7's Tab window
  int16_t tabItem = 0;
  int32_t pasteAnswer = 0;                      // message 13
};
inline EditHook gEdit;

inline bool isEditMessage(int16_t m) { return m >= kListMsgEditKey && m != kListMsgTypeSelect; }

// The rectangle of a cell's text within its row, the editor's too.
inline Rect cellTextRect(int16_t column) {
  return Rect{2, int16_t((column - 1) * kColumnWidth + 3), int16_t(kEditCell - 2), int16_t(column * kColumnWidth - 3)};
}

// A cell's text in the rectangle its editor takes, as the editor draws it,
// so that an edit that begins or ends there leaves no other pixels.
inline void drawCell(ListViewHookRecord *record, int16_t column, const std::string &text) {
  Rect cell = cellTextRect(column);
  OffsetRect(&cell, 0, record->rect.top);
  VXTETextBox(text.c_str(), int32_t(text.size()), &cell, kVXTEJustLeft, 0, kVXTENoErase | kVXTEBoxOneLine);
}

inline int32_t editHook(VXWindow *, int16_t message, ListViewHookRecord *record) {
  if (isEditMessage(message) && message != kListMsgEditRect)
    gEdit.messages.push_back(message);
  switch (message) {
  case kListMsgDraw:
  case kListMsgHighlight:
    VXSetForeColor(record->selected ? 0x0ACCCCCC : kVXColorWhite);
    VXRectDispatch(&record->rect, kVXVerbPaint);
    VXSetForeColor(kVXColorBlack);
    for (int16_t column = 1; column <= 2; ++column) {
      if (record->editor && record->column == column)
        VXTEUpdate(nullptr, record->editor);
      else
        drawCell(record, column, gEdit.names[size_t(record->item)][size_t(column - 1)]);
    }
    return record->editor ? kListHandled : 0;
  case kListMsgClick:
    if (record->item >= 0 && record->event)
      record->column = int16_t(record->event->mouse.h < kColumnWidth ? 1 : 2);
    return 0;
  case kListMsgEditNavigate:
    record->second.tabWindow = gEdit.tabWindow;
    record->tabFocusItem = gEdit.tabItem;
    return gEdit.navigateAnswer;
  case kListMsgEditRect:
    record->rect = cellTextRect(record->column);
    record->textWidth = 400;
    return 0;
  case kListMsgEditText:
    std::strcpy(record->text, gEdit.names[size_t(record->item)][size_t(record->column - 1)].c_str());
    return 0;
  case kListMsgEditState:
    return 3;
  case kListMsgUnchanged:
    return record->text == gEdit.names[size_t(record->item)][size_t(record->column - 1)] ? 1 : 0;
  case kListMsgCommit:
    if (gEdit.refuseCommit)
      return 0;
    if (!*record->text) { // an empty text is refused: the old one goes back, selected
      std::strcpy(record->text, gEdit.names[size_t(record->item)][size_t(record->column - 1)].c_str());
      return 0x2 | 0x4;
    }
    gEdit.names[size_t(record->item)][size_t(record->column - 1)] = record->text;
    return 1;
  case kListMsgMayEdit:
    return gEdit.skipped.count({record->item, record->column}) ? 1 : 0;
  case kListMsgPaste:
    return gEdit.pasteAnswer;
  case kListMsgTextChanged:
    gEdit.changes.push_back({record->text, record->second.change.fromCommand, record->second.change.deletion});
    return 0;
  default:
    return 0;
  }
}

class ListViewEditingInput : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    SetTickSource(EventClockTicks);
    gEdit = EditHook{};
    for (int32_t i = 0; i < kRows; ++i)
      gEdit.names.push_back({"name" + std::to_string(i), "path" + std::to_string(i)});
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(windowId) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(window->cxWindow->window, (std::string("ListViewEditing-") + info->name()).c_str());
    }
    SetTickSource(nullptr);
    FrameworkWindowsTest::TearDown();
  }

  VXWindow *openList(Rect client = {100, 100, 100 + 8 * kEditCell + 15, 400}) {
    VXWindow *w = OpenDocument(client);
    EXPECT_NE(w, nullptr);
    if (!w)
      return nullptr;
    EXPECT_EQ(VXInstallListView(w, nullptr, kEditCell, 0, kListEditableCells, editHook), kEditCell);
    EXPECT_EQ(VXInsertListViewItemData(w, 0, nullptr, kRows), 0);
    RunEvents();
    return w;
  }
  // Two lists side by side in child windows of one document window.
  void openPair(VXWindow **left, VXWindow **right) {
    window = OpenDocument(Rect{100, 100, 100 + 8 * kEditCell, 700}, 0);
    ASSERT_NE(window, nullptr);
    windowId = window->id;
    VXWindow **sides[] = {left, right};
    for (int k = 0; k < 2; ++k) {
      Rect r = {0, int16_t(k * 300), int16_t(8 * kEditCell), int16_t(k * 300 + 290)};
      VXWindow *child = VXCreateChildWindow(0, kVXCreateVBar, 0, window, &r, nullptr, recordingHandler);
      ASSERT_NE(child, nullptr);
      VXShowWindow(child);
      ASSERT_EQ(VXInstallListView(child, nullptr, kEditCell, 0, kListEditableCells, editHook), kEditCell);
      ASSERT_EQ(VXInsertListViewItemData(child, 0, nullptr, kRows), 0);
      *sides[k] = child;
    }
    RunEvents();
  }
  void open() {
    window = openList();
    ASSERT_NE(window, nullptr);
    windowId = window->id;
    VXGetViewRect(window, &view, 0);
  }

  WindowRef ref() const { return window->cxWindow->window; }
  // The content point of a row, h pixels from the view's left.
  Point local(int32_t row, int16_t h) const {
    return Point{int16_t(view.top + row * kEditCell + kEditCell / 2), int16_t(view.left + h)};
  }
  void click(int32_t row, int16_t column) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(TestClick(ref(), local(row, int16_t((column - 1) * kColumnWidth + 40))), noErr);
    RunEvents();
  }
  void press(TestKey key, uint32_t modifiers = 0) {
    ASSERT_EQ(TestPressKey(key, modifiers), noErr);
    RunEvents();
  }
  void type(const char *text) {
    ASSERT_EQ(TestTypeText(text), noErr);
    RunEvents();
  }
  uint8_t command(uint16_t number) {
    VXEvent event = {};
    event.kind = kVXEventCommand;
    event.command.command = number;
    return DispatchEvent(window, &event);
  }
  std::pair<int32_t, int16_t> editCell() const {
    int16_t column = 0;
    int32_t item = VXGetListViewEditFocus(window, &column, nullptr, nullptr);
    return {item, column};
  }
  std::string editorText() const {
    ListView *list = VXGetListView(window);
    char text[300];
    (void)VXTEGetTextAsString(list->editor, text, sizeof text);
    return text;
  }
  uint32_t viewPixel(int16_t v, int16_t h) const { return TestPixel(ref(), view.left + h, view.top + v); }
  // The pixels of a row's two cells that are not white.
  int rowInk(int32_t row) const {
    const int16_t top = int16_t(view.top + row * kEditCell);
    return TestCountInk(ref(), Rect{top, view.left, int16_t(top + kEditCell), int16_t(view.left + 2 * kColumnWidth)});
  }

  VXWindow *window = nullptr;
  int32_t windowId = 0;
  Rect view = {};
};

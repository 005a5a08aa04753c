// List-view cell editing: a two-column editable list driven through the
// stand-in's input: a click starts an edit, typed text is committed through
// messages 17 then 11, Tab, Return and the arrows walk from cell to cell,
// refusals keep the edit where it is, the edit commands and the paste
// filter, and the edited cell's pixels.
#include "../framework/FrameworkFixture.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextEngine.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Commands.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"

#include "foundation/Ticks.h"

#include "carbon/Scrap.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int16_t kCell = 18;
constexpr int16_t kColumnWidth = 140; // column 1 from 0, column 2 from 140
constexpr int32_t kRows = 4;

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
EditHook gEdit;

bool isEditMessage(int16_t m) { return m >= kListMsgEditKey && m != kListMsgTypeSelect; }

void drawCell(ListViewHookRecord *record, int16_t column, const std::string &text) {
  int16_t left = int16_t((column - 1) * kColumnWidth);
  VXMoveTo(left + 4, record->rect.bottom - 5);
  VXDrawText(text.c_str(), int16_t(text.size()));
}

int32_t editHook(VXWindow *, int16_t message, ListViewHookRecord *record) {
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
    record->rect = Rect{2, int16_t((record->column - 1) * kColumnWidth + 3), int16_t(kCell - 2),
                        int16_t(record->column * kColumnWidth - 3)};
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

uint32_t eventTicks() { return TickCount(); }

class ListViewEditingTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    SetTickSource(eventTicks);
    gEdit = EditHook{};
    for (int32_t i = 0; i < kRows; ++i)
      gEdit.names.push_back({"name" + std::to_string(i), "path" + std::to_string(i)});
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(windowId) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string("ListViewEditing-") + info->name();
      StandinWriteWindowPNG(window->cxWindow->window, StandinPicturePath(name.c_str()).c_str());
    }
    SetTickSource(nullptr);
    FrameworkWindowsTest::TearDown();
  }

  VXWindow *openList(Rect client = {100, 100, 100 + 8 * kCell + 15, 400}) {
    VXWindow *w = OpenDocument(client);
    EXPECT_NE(w, nullptr);
    if (!w)
      return nullptr;
    EXPECT_EQ(VXInstallListView(w, nullptr, kCell, 0, kListEditableCells, editHook), kCell);
    EXPECT_EQ(VXInsertListViewItemData(w, 0, nullptr, kRows), 0);
    RunEvents();
    return w;
  }
  // Two lists side by side in child windows of one document window.
  void openPair(VXWindow **left, VXWindow **right) {
    window = OpenDocument(Rect{100, 100, 100 + 8 * kCell, 700}, 0);
    ASSERT_NE(window, nullptr);
    windowId = window->id;
    VXWindow **sides[] = {left, right};
    for (int k = 0; k < 2; ++k) {
      Rect r = {0, int16_t(k * 300), int16_t(8 * kCell), int16_t(k * 300 + 290)};
      VXWindow *child = VXCreateChildWindow(0, kVXCreateVBar, 0, window, &r, nullptr, recordingHandler);
      ASSERT_NE(child, nullptr);
      VXShowWindow(child);
      ASSERT_EQ(VXInstallListView(child, nullptr, kCell, 0, kListEditableCells, editHook), kCell);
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

  Point global(int32_t row, int16_t h) {
    FocusGuard keep;
    FocusWindow(window->cxWindow, nullptr);
    Point p = {int16_t(view.top + row * kCell + kCell / 2), int16_t(view.left + h)};
    CXLocalToGlobal(&p);
    return p;
  }
  void click(int32_t row, int16_t column) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(StandinClick(global(row, int16_t((column - 1) * kColumnWidth + 40)), 0), noErr);
    RunEvents();
  }
  void key(char character, UInt32 keyCode, UInt32 modifiers = 0) {
    ASSERT_EQ(StandinPostKey(character, keyCode, modifiers), noErr);
    RunEvents();
  }
  void type(const char *text) {
    for (const char *c = text; *c; ++c)
      key(*c, 0);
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
  uint32_t viewPixel(int16_t v, int16_t h) const {
    return StandinPixel(GetWindowPort(window->cxWindow->window), view.left + h, view.top + v);
  }

  VXWindow *window = nullptr;
  int32_t windowId = 0;
  Rect view = {};
};

using Cell = std::pair<int32_t, int16_t>;

TEST_F(ListViewEditingTest, AClickEditsTheCellAndTheTypedTextIsCommittedThrough17Then11) {
  open();
  click(2, 1);
  EXPECT_EQ(editCell(), Cell(2, 1));
  EXPECT_EQ(editorText(), "name2");
  EXPECT_EQ(gEdit.messages, std::vector<int16_t>({kListMsgEditText, kListMsgEditState}));
  int16_t start = -1, end = -1;
  (void)VXGetListViewEditFocus(window, nullptr, &start, &end);
  EXPECT_EQ(start, end); // the press went on to the editor: a caret in the text
  EXPECT_GT(start, 0);
  // Asked by code, the edit selects the whole text for typing over.
  ASSERT_TRUE(VXSetListViewEditFocus(window, -1, 0));
  ASSERT_TRUE(VXSetListViewEditFocus(window, 2, 1));
  (void)VXGetListViewEditFocus(window, nullptr, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  // The edit frame (black) surrounds the editor, 2 pixels outside it.
  EXPECT_EQ(viewPixel(2 * kCell, 20), 0x000000u);
  EXPECT_FALSE(VXIsListViewCellDirty(window));

  type("Disk");
  EXPECT_EQ(editorText(), "Disk");
  ASSERT_EQ(gEdit.changes.size(), 4u);
  EXPECT_EQ(gEdit.changes[0].text, "D");
  EXPECT_EQ(gEdit.changes[3].text, "Disk");
  EXPECT_EQ(gEdit.changes[3].fromCommand, 0);
  key(8, 51); // backspace reports a deletion
  EXPECT_EQ(gEdit.changes.back().text, "Dis");
  EXPECT_EQ(gEdit.changes.back().deletion, 1);
  EXPECT_TRUE(VXIsListViewCellDirty(window));

  gEdit.messages.clear();
  EXPECT_TRUE(VXFlushListViewEditField(window));
  EXPECT_EQ(gEdit.messages, std::vector<int16_t>({kListMsgUnchanged, kListMsgCommit}));
  EXPECT_EQ(gEdit.names[2][0], "Dis");
  // An unchanged cell is not committed again.
  gEdit.messages.clear();
  EXPECT_TRUE(VXFlushListViewEditField(window));
  EXPECT_EQ(gEdit.messages, std::vector<int16_t>({kListMsgUnchanged}));

  // Ending the edit erases the frame and leaves no edit cell.
  EXPECT_TRUE(VXSetListViewEditFocus(window, -1, 0));
  EXPECT_EQ(editCell(), Cell(-1, 0));
  RunEvents();
  EXPECT_EQ(viewPixel(2 * kCell, 20), 0xFFFFFFu);
}

// Tab and Return go one column right and back-Tab one left, wrapping into
// the next or previous row; the arrows go one row; home and end go to
// column 1 of the first and the last row. Each cell left is committed.
TEST_F(ListViewEditingTest, TabReturnAndTheArrowsWalkFromCellToCell) {
  open();
  struct Case {
    Cell from;
    char character;
    UInt32 keyCode;
    UInt32 modifiers;
    Cell to;
  };
  const Case cases[] = {
      {{0, 1}, '\t', 48, 0, {0, 2}},
      {{0, 2}, '\t', 48, 0, {1, 1}},
      {{1, 1}, '\r', 36, 0, {1, 2}},
      {{1, 1}, '\t', 48, shiftKey, {0, 2}},
      {{0, 1}, '\t', 48, shiftKey, {3, 2}},  // before the first cell: the last one
      {{3, 2}, '\t', 48, 0, {0, 1}},         // past the last cell: the first one
      {{2, 2}, 0x1F, 125, 0, {3, 2}},        // down
      {{3, 2}, 0x1F, 125, 0, {3, 2}},        // down at the last row stops
      {{0, 1}, 0x1E, 126, 0, {0, 1}},        // up at row 0 stops
      {{2, 2}, 0x01, 115, 0, {0, 1}},        // home
      {{1, 2}, 0x04, 119, 0, {3, 1}},        // end
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(VXSetListViewEditFocus(window, c.from.first, c.from.second));
    type("x");
    key(c.character, c.keyCode, c.modifiers);
    EXPECT_EQ(editCell(), c.to) << "from " << c.from.first << "," << c.from.second << " key "
                                << int(c.keyCode);
    if (c.to == c.from) { // no move: nothing was committed yet
      EXPECT_TRUE(VXFlushListViewEditField(window));
    }
    EXPECT_EQ(gEdit.names[size_t(c.from.first)][size_t(c.from.second - 1)], "x");
    gEdit.names[size_t(c.from.first)][size_t(c.from.second - 1)] = "reset";
    if (c.to != c.from) {
      EXPECT_EQ(editorText(), gEdit.names[size_t(c.to.first)][size_t(c.to.second - 1)]);
    }
  }
}

// Message 18 skips cells; message 7 without a move hands the key to the
// editor; 0x10000 swallows it.
TEST_F(ListViewEditingTest, TheHookSkipsCellsOrKeepsTheKey) {
  open();
  gEdit.skipped = {{1, 1}, {1, 2}};
  ASSERT_TRUE(VXSetListViewEditFocus(window, 0, 2));
  key('\t', 48);
  EXPECT_EQ(editCell(), Cell(2, 1));
  gEdit.navigateAnswer = kListKeyToEditor;
  key(0x01, 115); // home goes to the editor: the caret moves, the cell stays
  EXPECT_EQ(editCell(), Cell(2, 1));
  gEdit.navigateAnswer = kListKeyHandled | kListNoBeep;
  key('\t', 48);
  EXPECT_EQ(editCell(), Cell(2, 1));
  // Every cell skipped: the walk ends where it began.
  gEdit.navigateAnswer = kListMoveEditCell | kListFindNextCell | 2;
  for (int32_t i = 0; i < kRows; ++i)
    gEdit.skipped.insert({i, 1}), gEdit.skipped.insert({i, 2});
  key('\t', 48);
  EXPECT_EQ(editCell(), Cell(2, 1));
}

// A refused commit keeps the edit in its cell, whether the move comes from
// code, a click or a key.
TEST_F(ListViewEditingTest, ARefusedCommitKeepsTheEdit) {
  open();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 1, 2));
  type("new");
  gEdit.refuseCommit = true;
  EXPECT_FALSE(VXSetListViewEditFocus(window, 3, 1));
  click(3, 1);
  key('\t', 48);
  EXPECT_EQ(editCell(), Cell(1, 2));
  EXPECT_EQ(editorText(), "new");
  EXPECT_EQ(gEdit.names[1][1], "path1");
  gEdit.refuseCommit = false;
  click(3, 1);
  EXPECT_EQ(editCell(), Cell(3, 1));
  EXPECT_EQ(gEdit.names[1][1], "new");
}

// A window that cannot take the keyboard focus edits no cell: the list
// beside it in the same window will not let its own edit end. Neither
// message 9 nor 10 goes, and no later commit can write the text of one
// cell into another.
TEST_F(ListViewEditingTest, AListThatCannotTakeTheFocusEditsNoCell) {
  VXWindow *left = nullptr, *right = nullptr;
  openPair(&left, &right);
  ASSERT_TRUE(VXSetListViewEditFocus(right, 0, 1));
  VXTEInsert("held", 4, VXGetListView(right)->editor);
  gEdit.refuseCommit = true;
  gEdit.messages.clear();
  EXPECT_FALSE(VXSetListViewEditFocus(left, 2, 1));
  EXPECT_EQ(VXGetListViewEditFocus(left, nullptr, nullptr, nullptr), -1);
  for (int16_t m : gEdit.messages) {
    EXPECT_NE(m, kListMsgEditText);
    EXPECT_NE(m, kListMsgEditState);
  }
  EXPECT_EQ(VXGetListViewEditFocus(right, nullptr, nullptr, nullptr), 0);
  gEdit.refuseCommit = false;
  EXPECT_TRUE(VXFlushListViewEditField(left)); // nothing is edited there
  EXPECT_EQ(gEdit.names[2][0], "name2");
  EXPECT_TRUE(VXFlushListViewEditField(right));
  EXPECT_EQ(gEdit.names[0][0], "heldname0");
  // Once the other edit may end, the list takes the focus and edits.
  EXPECT_TRUE(VXSetListViewEditFocus(left, 2, 1));
  EXPECT_EQ(VXGetListViewEditFocus(right, nullptr, nullptr, nullptr), -1);
}

// Tab past the last cell gives the keyboard focus to the item message 7
// names instead of wrapping to the first cell; losing the focus commits
// and ends the edit.
TEST_F(ListViewEditingTest, TabOffTheLastCellMovesTheFocusToTheTabItem) {
  VXWindow *left = nullptr, *right = nullptr;
  openPair(&left, &right);
  Rect field = {10, 10, 26, 120};
  ASSERT_NE(VXCreateControl(right, kVXEditText, &field, "", 7, 0), nullptr);
  ASSERT_TRUE(VXSetListViewEditFocus(left, kRows - 1, 2));
  gEdit.tabWindow = right;
  gEdit.tabItem = 7;
  type("x");
  gEdit.messages.clear();
  key('\t', 48);
  VXWindow *focused = nullptr;
  EXPECT_EQ(VXGetFocusItem(window, &focused), 7);
  EXPECT_EQ(focused, right);
  EXPECT_EQ(gEdit.names[kRows - 1][1], "x");
  EXPECT_EQ(VXGetListViewEditFocus(left, nullptr, nullptr, nullptr), -1);
  for (int16_t m : gEdit.messages)
    EXPECT_NE(m, kListMsgEditText); // no edit began in the first cell
}

// Paste keeps to the list's limits: at most 250 characters in the cell,
// stopping at the first control character; the hook may take the paste.
TEST_F(ListViewEditingTest, PasteIsFilteredAndLimited) {
  open();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 0, 1));
  VXSetTEScrap("ab\tc\x01zz", 7);
  EXPECT_EQ(command(kVXCmdPaste), 1);
  EXPECT_EQ(editorText(), "ab\tc");
  ASSERT_FALSE(gEdit.changes.empty());
  EXPECT_EQ(gEdit.changes.back().fromCommand, 1);
  EXPECT_EQ(gEdit.changes.back().deletion, 0);

  std::string many(300, 'q');
  VXSetTEScrap(many.data(), int32_t(many.size()));
  EXPECT_EQ(command(kVXCmdPaste), 1);
  EXPECT_EQ(editorText().size(), 250u);
  EXPECT_EQ(editorText().substr(0, 4), "ab\tc");

  gEdit.pasteAnswer = 1; // the hook pasted itself
  VXTESetSelect(0, 0, VXGetListView(window)->editor);
  std::string before = editorText();
  EXPECT_EQ(command(kVXCmdPaste), 1);
  EXPECT_EQ(editorText(), before);

  // The commit hands the hook at most 255 characters of a longer text.
  const char filter[] = {'a', ' ', '~', '\x80', '\xFF', '\t', '\x1F', '\x7F', '\r'};
  const bool accepted[] = {true, true, true, true, true, true, false, false, false};
  for (size_t k = 0; k < sizeof filter; ++k)
    EXPECT_EQ(VXListViewEditCellPasteFilter(&filter[k]) != 0, accepted[k]) << k;
}

TEST_F(ListViewEditingTest, CutCopyAndClearAndTheirMenuItems) {
  open();
  auto enabled = [&](uint16_t number) {
    PrepCommandRec record = {};
    record.window = window;
    record.command = number;
    record.enabled = 1;
    EXPECT_EQ(VXListViewPrepCommand(&record), 1) << number;
    return record.enabled != 0;
  };
  PrepCommandRec none = {};
  none.window = window;
  none.command = kVXCmdCut;
  EXPECT_EQ(VXListViewPrepCommand(&none), 0); // no cell edited: not decided here
  EXPECT_EQ(command(kVXCmdCut), 0);

  ASSERT_TRUE(VXSetListViewEditFocus(window, 1, 1)); // "name1", all selected
  VXSetTEScrap(nullptr, 0);
  EXPECT_TRUE(enabled(kVXCmdEditMenu));
  EXPECT_TRUE(enabled(kVXCmdCut));
  EXPECT_FALSE(enabled(kVXCmdPaste));
  EXPECT_EQ(command(kVXCmdCopy), 1);
  EXPECT_TRUE(enabled(kVXCmdPaste));
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 5);

  VXTESetSelect(0, 4, VXGetListView(window)->editor);
  EXPECT_EQ(command(kVXCmdCut), 1);
  EXPECT_EQ(editorText(), "1");
  EXPECT_EQ(gEdit.changes.back().deletion, 1);
  EXPECT_FALSE(enabled(kVXCmdClear)); // a caret: nothing to clear
  VXTESetSelect(0, 1, VXGetListView(window)->editor);
  EXPECT_EQ(command(kVXCmdClear), 1);
  EXPECT_EQ(editorText(), "");
  VXEvent other = {};
  other.kind = kVXEventCommand;
  other.command.command = kVXCmdClose;
  EXPECT_EQ(VXListViewEventHandler(window, &other), 0); // other commands are not the editor's
}

// Scrolling carries the editor with its row; a row scrolled out of view
// parks it, and it comes back with the row.
TEST_F(ListViewEditingTest, TheEditorFollowsItsRow) {
  window = OpenDocument(Rect{100, 100, 100 + 2 * kCell + 15, 400});
  ASSERT_NE(window, nullptr);
  windowId = window->id;
  VXGetViewRect(window, &view, 0);
  ASSERT_EQ(VXInstallListView(window, nullptr, kCell, 0, kListEditableCells, editHook), kCell);
  ASSERT_EQ(VXInsertListViewItemData(window, 0, nullptr, kRows), 0);
  RunEvents();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 3, 1)); // revealed: rows 2 and 3 are shown
  VXTERecord *te = *VXGetListView(window)->editor;
  EXPECT_EQ(te->viewRect.top, kCell + 2);
  (void)VXRevealListViewItem(window, 0, true);
  te = *VXGetListView(window)->editor;
  EXPECT_LT(te->viewRect.bottom, 0); // out of view
  (void)VXRevealListViewItem(window, 3, false);
  te = *VXGetListView(window)->editor;
  EXPECT_EQ(te->viewRect.top, kCell + 2);
  EXPECT_EQ(te->destRect.right - te->destRect.left, 400);
  // The row drawn on its way back shows the editor's text in its place.
  Rect r = te->viewRect;
  int ink = 0;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.left + 40; ++h)
      ink += viewPixel(v, h) != 0xFFFFFFu;
  EXPECT_GT(ink, 0);
}

// The caret timer blinks the caret of the edited cell only, and runs only
// while a cell is edited: an idle list wakes nobody.
TEST_F(ListViewEditingTest, TheCaretBlinksWhileACellIsEdited) {
  open();
  EXPECT_EQ(VXGetListView(window)->caretTimer, nullptr);
  ASSERT_TRUE(VXSetListViewEditFocus(window, 1, 1));
  EXPECT_NE(VXGetListView(window)->caretTimer, nullptr);
  VXTERecord *te = *VXGetListView(window)->editor;
  VXTESetSelect(2, 2, VXGetListView(window)->editor); // a caret
  std::vector<int16_t> shown;
  for (int k = 0; k < 4; ++k) {
    VDRTestAdvanceClock(GetCaretTime() / 60.0 + 0.6);
    RunEvents();
    te = *VXGetListView(window)->editor;
    shown.push_back(te->caretShown);
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  ASSERT_TRUE(VXSetListViewEditFocus(window, 2, 1)); // from cell to cell it keeps running
  EXPECT_NE(VXGetListView(window)->caretTimer, nullptr);
  ASSERT_TRUE(VXSetListViewEditFocus(window, -1, 0));
  EXPECT_EQ(VXGetListView(window)->caretTimer, nullptr);
  te = *VXGetListView(window)->editor;
  int16_t after = te->caretShown;
  VDRTestAdvanceClock(GetCaretTime() / 60.0 + 0.6);
  RunEvents();
  EXPECT_EQ((*VXGetListView(window)->editor)->caretShown, after);
}

// A commit the hook rewrites puts the hook's text back into the editor,
// selected, and keeps the edit when bit 0 is clear.
TEST_F(ListViewEditingTest, ARewrittenCommitPutsTheHooksTextBack) {
  open();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 2, 2));
  command(kVXCmdClear);
  EXPECT_EQ(editorText(), "");
  EXPECT_FALSE(VXFlushListViewEditField(window));
  EXPECT_EQ(editorText(), "path2");
  int16_t start = -1, end = -1;
  EXPECT_EQ(VXGetListViewEditFocus(window, nullptr, &start, &end), 2);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(gEdit.names[2][1], "path2");
}

} // namespace

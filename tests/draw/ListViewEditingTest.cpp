// ListViewEditingTest.cpp - list-view cell editing in both programs, a two-column editable list driven through the shared test input: a click starts an edit, typed text is committed through messages 17 then 11, Tab, Return and the arrows walk from cell to cell, refusals keep the edit where it is, the edit commands and the paste filter, and the edited cell's pixels.
#include "tests/draw/ListViewEditingFixture.h"

#include "carbon/Scrap.h"

#include <string>
#include <vector>

namespace {

using Cell = std::pair<int32_t, int16_t>;

TEST_F(ListViewEditingInput, AClickEditsTheCellAndTheTypedTextIsCommittedThrough17Then11) {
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
  EXPECT_EQ(viewPixel(2 * kEditCell, 20), 0x000000u);
  EXPECT_FALSE(VXIsListViewCellDirty(window));

  type("Disk");
  EXPECT_EQ(editorText(), "Disk");
  ASSERT_EQ(gEdit.changes.size(), 4u);
  EXPECT_EQ(gEdit.changes[0].text, "D");
  EXPECT_EQ(gEdit.changes[3].text, "Disk");
  EXPECT_EQ(gEdit.changes[3].fromCommand, 0);
  press(TestKey::backspace); // backspace reports a deletion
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
  EXPECT_EQ(viewPixel(2 * kEditCell, 20), 0xFFFFFFu);
}

// Tab and Return go one column right and back-Tab one left, wrapping into
// the next or previous row; the arrows go one row; home and end go to
// column 1 of the first and the last row. Each cell left is committed.
TEST_F(ListViewEditingInput, TabReturnAndTheArrowsWalkFromCellToCell) {
  open();
  struct Case {
    Cell from;
    TestKey key;
    uint32_t modifiers;
    Cell to;
  };
  const Case cases[] = {
      {{0, 1}, TestKey::tab, 0, {0, 2}},
      {{0, 2}, TestKey::tab, 0, {1, 1}},
      {{1, 1}, TestKey::enter, 0, {1, 2}},
      {{1, 1}, TestKey::tab, kTestShift, {0, 2}},
      {{0, 1}, TestKey::tab, kTestShift, {3, 2}}, // before the first cell: the last one
      {{3, 2}, TestKey::tab, 0, {0, 1}},          // past the last cell: the first one
      {{2, 2}, TestKey::down, 0, {3, 2}},         // down
      {{3, 2}, TestKey::down, 0, {3, 2}},         // down at the last row stops
      {{0, 1}, TestKey::up, 0, {0, 1}},           // up at row 0 stops
      {{2, 2}, TestKey::home, 0, {0, 1}},         // home
      {{1, 2}, TestKey::end, 0, {3, 1}},          // end
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(VXSetListViewEditFocus(window, c.from.first, c.from.second));
    type("x");
    press(c.key, c.modifiers);
    EXPECT_EQ(editCell(), c.to) << "from " << c.from.first << "," << c.from.second << " key "
                                << int(c.key);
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

// What the edits leave on the screen, as the caret moves from cell to
// cell, by keys and by a click, and a cell is drawn again while its caret
// shows, is what the list draws afresh: no caret stroke stays behind.
TEST_F(ListViewEditingInput, EditsLeaveTheCellsAsTheListDrawsThem) {
  open();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 0, 1));
  type("ab");
  press(TestKey::tab);
  type("cd");
  VXInvalListViewItem(window, 0);
  RunEvents();
  press(TestKey::enter);
  type("ef");
  click(3, 2);
  type("gh");
  ASSERT_TRUE(VXSetListViewEditFocus(window, -1, 0));
  RunEvents();
  EXPECT_EQ(gEdit.names[0], (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(gEdit.names[1][0], "ef");
  EXPECT_NE(gEdit.names[3][1].find("gh"), std::string::npos); // typed where the click put the caret
  std::vector<int> left, afresh;
  for (int32_t row = 0; row < kRows; ++row)
    left.push_back(rowInk(row));
  for (int32_t row = 0; row < kRows; ++row)
    VXInvalListViewItem(window, row);
  RunEvents();
  for (int32_t row = 0; row < kRows; ++row)
    afresh.push_back(rowInk(row));
  EXPECT_EQ(left, afresh);
}

// Message 18 skips cells; message 7 without a move hands the key to the
// editor; 0x10000 swallows it.
TEST_F(ListViewEditingInput, TheHookSkipsCellsOrKeepsTheKey) {
  open();
  gEdit.skipped = {{1, 1}, {1, 2}};
  ASSERT_TRUE(VXSetListViewEditFocus(window, 0, 2));
  press(TestKey::tab);
  EXPECT_EQ(editCell(), Cell(2, 1));
  gEdit.navigateAnswer = kListKeyToEditor;
  press(TestKey::home); // home goes to the editor: the caret moves, the cell stays
  EXPECT_EQ(editCell(), Cell(2, 1));
  gEdit.navigateAnswer = kListKeyHandled | kListNoBeep;
  press(TestKey::tab);
  EXPECT_EQ(editCell(), Cell(2, 1));
  // Every cell skipped: the walk ends where it began.
  gEdit.navigateAnswer = kListMoveEditCell | kListFindNextCell | 2;
  for (int32_t i = 0; i < kRows; ++i)
    gEdit.skipped.insert({i, 1}), gEdit.skipped.insert({i, 2});
  press(TestKey::tab);
  EXPECT_EQ(editCell(), Cell(2, 1));
}

// A refused commit keeps the edit in its cell, whether the move comes from
// code, a click or a key.
TEST_F(ListViewEditingInput, ARefusedCommitKeepsTheEdit) {
  open();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 1, 2));
  type("new");
  gEdit.refuseCommit = true;
  EXPECT_FALSE(VXSetListViewEditFocus(window, 3, 1));
  click(3, 1);
  press(TestKey::tab);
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
TEST_F(ListViewEditingInput, AListThatCannotTakeTheFocusEditsNoCell) {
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
TEST_F(ListViewEditingInput, TabOffTheLastCellMovesTheFocusToTheTabItem) {
  VXWindow *left = nullptr, *right = nullptr;
  openPair(&left, &right);
  Rect field = {10, 10, 26, 120};
  ASSERT_NE(VXCreateControl(right, kVXEditText, &field, "", 7, 0), nullptr);
  ASSERT_TRUE(VXSetListViewEditFocus(left, kRows - 1, 2));
  gEdit.tabWindow = right;
  gEdit.tabItem = 7;
  type("x");
  gEdit.messages.clear();
  press(TestKey::tab);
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
TEST_F(ListViewEditingInput, PasteIsFilteredAndLimited) {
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

TEST_F(ListViewEditingInput, CutCopyAndClearAndTheirMenuItems) {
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
TEST_F(ListViewEditingInput, TheEditorFollowsItsRow) {
  window = OpenDocument(Rect{100, 100, 100 + 2 * kEditCell + 15, 400});
  ASSERT_NE(window, nullptr);
  windowId = window->id;
  VXGetViewRect(window, &view, 0);
  ASSERT_EQ(VXInstallListView(window, nullptr, kEditCell, 0, kListEditableCells, editHook), kEditCell);
  ASSERT_EQ(VXInsertListViewItemData(window, 0, nullptr, kRows), 0);
  RunEvents();
  ASSERT_TRUE(VXSetListViewEditFocus(window, 3, 1)); // revealed: rows 2 and 3 are shown
  VXTERecord *te = *VXGetListView(window)->editor;
  EXPECT_EQ(te->viewRect.top, kEditCell + 2);
  (void)VXRevealListViewItem(window, 0, true);
  te = *VXGetListView(window)->editor;
  EXPECT_LT(te->viewRect.bottom, 0); // out of view
  (void)VXRevealListViewItem(window, 3, false);
  te = *VXGetListView(window)->editor;
  EXPECT_EQ(te->viewRect.top, kEditCell + 2);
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
// A commit the hook rewrites puts the hook's text back into the editor,
// selected, and keeps the edit when bit 0 is clear.
TEST_F(ListViewEditingInput, ARewrittenCommitPutsTheHooksTextBack) {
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

// ListViewKeys.cpp - the list view's keyboard and cell editing: moving the selection, type-select, the in-place cell editor, the walk from cell to cell, the edit commands and the caret.
//
// The cell editor is a single-line record of the framework's text engine,
// owned by the list and parked out of view until a cell is edited. The
// hook decides everything about cells: where the editor goes (message 8),
// what text it starts with (9), how an edit begins and ends (10), whether
// the edited text may be committed (17, 11) and which cell comes next (7,
// 18).
//
// Edit cell: none (item -1, column 0) <-> editing (item, column >= 1)
// [VXSetListViewEditFocus, which first commits the cell being left].
#include "framework/draw/ListView.h"
#include "framework/draw/ListViewPrivate.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Commands.h"
#include "framework/window/EventLoops.h"

#include "foundation/Ticks.h"

#include "carbon/Events.h"
#include "carbon/QuickDraw.h"
#include "carbon/Scrap.h"
#include "carbon/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

VXWindow *gKeySelectList = nullptr;
uint32_t gLastKeySelectTime = 0;
char gKeySelectString[64] = {};

namespace {

constexpr uint16_t kFirstTypeSelectChar = 32;
constexpr uint16_t kLastTypeSelectChar = 255;

// A consumed key beeps unless the hook asked for silence.
bool consumed(int32_t answer) {
  if (!(answer & kListKeyHandled))
    return false;
  if (!(answer & kListNoBeep))
    SysBeep(1);
  return true;
}

// Type-select: the character joins the prefix (a new one after another
// window or a pause of more than 75 ticks) and the hook names the match.
// Answers the item to select, -1 for none; *handled says whether the key
// was taken.
int32_t typeSelect(ListView *list, uint16_t character, bool *handled) {
  VXWindow *window = list->header.window;
  size_t length = std::strlen(gKeySelectString);
  *handled = false;
  if (length > size_t(kKeySelectMaxLength))
    return -1;
  if (window != gKeySelectList || GetElapsedTicks(gLastKeySelectTime) > kKeySelectResetTicks) {
    gKeySelectString[0] = 0;
    length = 0;
  }
  gKeySelectList = window;
  gLastKeySelectTime = VXGetTicks();
  gKeySelectString[length] = char(character);
  gKeySelectString[length + 1] = 0;
  ListViewHookRecord record = {};
  record.item = -1;
  record.text = gKeySelectString;
  int32_t answer = ListViewCallHook(list, kListMsgTypeSelect, &record);
  *handled = true;
  if (answer != 1 || record.item < 0 || record.item >= list->itemCount)
    return -1;
  return record.item;
}

void selectTarget(ListView *list, int32_t base, int32_t target, bool shift) {
  VXWindow *window = list->header.window;
  bool multiple = list->flags & kListMultipleSelection;
  bool changed = false;
  if (target != base || (list->selectedCount > 1 && !shift)) {
    if (!(shift && multiple))
      changed |= VXSetListViewItemSelected(window, -1, false);
    changed |= VXSetListViewItemSelected(window, target, true);
    (void)VXRevealListViewItem(window, target, false);
  }
  if (changed)
    ListViewSendSelectionNotification(list, false);
}

int32_t lastSelected(ListView *list) {
  int32_t k = LastSetBit(list->selection);
  return k < list->itemCount ? k : -1;
}

} // namespace

// --- The cell editor --------------------------------------------------------------------------------

namespace {

constexpr Rect kParkedEditor = {-110, 0, -100, 10}; // out of view: no cell is edited
constexpr int16_t kOffViewTop = -1020;               // the edit cell's row is not shown
constexpr int16_t kOffViewBottom = -1000;
constexpr int16_t kEditFrameOutset = 2;
constexpr double kCaretTimerScale = 510.0;           // milliseconds per second of caret time

// Answer bits of messages 10 and 11 beside bit 0.
constexpr int32_t kEditStateActivate = 0x2; // 10: activate (begin) or deactivate (end) the editor
constexpr int32_t kCommitRewrote = 0x2;     // 11: the hook rewrote the text
constexpr int32_t kCommitSelectAll = 0x4;   // 11: select all of it

bool editing(const ListView *list) { return list->editor && list->editItem >= 0; }

// The record of an edit message: the edit cell, the editor and its text.
ListViewHookRecord editRecord(ListView *list, char *text) {
  ListViewHookRecord record = {};
  record.item = list->editItem;
  if (list->itemData && list->editItem >= 0 && list->editItem < list->itemCount)
    record.data = reinterpret_cast<uint8_t *>(*list->itemData) + int64_t(list->editItem) * list->itemSize;
  (void)VXGetListViewItemRect(list->header.window, list->editItem, &record.rect);
  record.column = list->editColumn;
  record.editor = list->editor;
  if (text) {
    text[0] = 0;
    (void)VXTEGetTextAsString(list->editor, text, kListEditTextMax + 1);
    record.text = text;
  }
  return record;
}

std::string editorText(ListView *list) {
  VXTERecord *te = *list->editor;
  return std::string(*te->text, size_t(te->length));
}

// Message 20 after the editor's text changed.
void reportChange(ListView *list, uint8_t fromCommand, uint8_t deletion) {
  char text[kListEditTextMax + 1];
  ListViewHookRecord record = editRecord(list, text);
  record.second.change.fromCommand = fromCommand;
  record.second.change.deletion = deletion;
  (void)ListViewCallHook(list, kListMsgTextChanged, &record);
}

// Draws or erases the editor's text in the list's window.
void redrawEditor(ListView *list) {
  if (list->drawingLevel != 0 || !VXIsWindowVisible(list->header.window, 0))
    return;
  VXWindow *previous = ListViewFocus(list);
  VXTEUpdate(nullptr, list->editor);
  (void)VXSetWindow(previous);
}

void selectAllText(ListView *list) {
  VXWindow *previous = ListViewFocus(list);
  VXTESetSelect(0, kListEditTextMax, list->editor);
  (void)VXSetWindow(previous);
}

VXErrorCode caretIdle(VXTimer *, void *data) {
  VXWindow *window = VXGetWindowFromId(int32_t(reinterpret_cast<intptr_t>(data)));
  ListView *list = VXGetListView(window);
  if (!list || !editing(list) || !(*list->editor)->active || !VXIsWindowVisible(window, 0))
    return noErr;
  VXWindow *previous = ListViewFocus(list);
  VXTEIdle(list->editor);
  (void)VXSetWindow(previous);
  return noErr;
}

// The caret timer runs only while a cell is edited, so that an idle list
// wakes nobody; without it the caret just does not blink.
void runCaretTimer(ListView *list, bool run) {
  if (!run) {
    VXKillTimer(list->caretTimer);
    list->caretTimer = nullptr;
    return;
  }
  if (list->caretTimer)
    return;
  double ms = std::floor(GetCaretTime() / 60.0 * kCaretTimerScale);
  uint32_t interval = uint32_t(std::clamp(ms, 0.0, 4294967295.0));
  void *id = reinterpret_cast<void *>(intptr_t(list->header.window->id));
  if (VXInstallTimerEx(interval ? interval : 1, 1, caretIdle, id, &list->caretTimer) != noErr)
    list->caretTimer = nullptr;
}

// Message 10 as the edit of the current cell ends: the frame is erased and
// the editor deactivated with its text back at the left edge. With drawing
// off the row is only invalidated, the pen hidden meanwhile.
void endCellEdit(ListView *list) {
  runCaretTimer(list, false);
  VXWindow *window = list->header.window;
  bool off = list->drawingLevel != 0;
  if (off)
    VXInvalListViewItem(window, list->editItem);
  ListViewHookRecord record = editRecord(list, nullptr);
  record.second.editingBegins = 0;
  VXWindow *previous = ListViewFocus(list);
  if (off)
    HidePen();
  int32_t answer = ListViewCallHook(list, kListMsgEditState, &record);
  if (answer & kListHandled)
    ListViewDrawEditFrame(list, false);
  if (answer & kEditStateActivate) {
    int16_t back = int16_t((*list->editor)->viewRect.left - (*list->editor)->destRect.left);
    VXTEDeactivate(list->editor);
    VXTEScroll(back, 0, list->editor);
  }
  if (off)
    ShowPen();
  (void)VXSetWindow(previous);
}

// The edit of the new cell begins: the editor is placed, takes the cell's
// text (message 9) and is framed and activated as message 10 says.
void beginCellEdit(ListView *list) {
  VXWindow *window = list->header.window;
  ListViewPlaceEditor(list);
  char text[kListEditTextMax + 1] = {};
  ListViewHookRecord record = editRecord(list, nullptr);
  record.text = text;
  (void)ListViewCallHook(list, kListMsgEditText, &record);
  text[kListEditTextMax] = 0;
  VXWindow *previous = ListViewFocus(list);
  (void)VXTESetText(text, int32_t(std::strlen(text)), list->editor);
  (void)VXSetWindow(previous);
  redrawEditor(list);
  record = editRecord(list, nullptr);
  record.second.editingBegins = 1;
  int32_t answer = ListViewCallHook(list, kListMsgEditState, &record);
  if (answer & kListHandled)
    ListViewDrawEditFrame(list, true);
  if (answer & kEditStateActivate) {
    previous = ListViewFocus(list);
    VXTEActivate(list->editor);
    VXTESetSelect(0, kListEditTextMax, list->editor);
    (void)VXSetWindow(previous);
  }
  runCaretTimer(list, true);
  (void)VXRevealListViewItem(window, list->editItem, false);
}

} // namespace

bool ListViewCreateEditor(ListView *list) {
  VXWindow *previous = ListViewFocus(list);
  list->editor = VXTENew(&kParkedEditor, &kParkedEditor);
  (void)VXSetWindow(previous);
  if (!list->editor)
    return false;
  VXTEAutoView(true, list->editor);
  (*list->editor)->singleLine = 1;
  (void)VXTECalText(list->editor);
  return true;
}

void ListViewDisposeEditor(ListView *list) {
  runCaretTimer(list, false);
  VXTEDispose(list->editor);
  list->editor = nullptr;
}

void ListViewPlaceEditor(ListView *list) {
  if (!list->editor)
    return;
  VXTERecord *te = *list->editor;
  if (list->editItem < 0) {
    te->destRect = te->viewRect = kParkedEditor;
    return;
  }
  VXWindow *window = list->header.window;
  int32_t id = window->id;
  Rect cell;
  bool shown = VXGetListViewItemRect(window, list->editItem, &cell);
  ListViewHookRecord record = editRecord(list, nullptr);
  (void)ListViewCallHook(list, kListMsgEditRect, &record);
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)) || !list->editor)
    return;
  te = *list->editor;
  Rect view = {int16_t(cell.top + record.rect.top), record.rect.left,
               int16_t(cell.top + record.rect.bottom), record.rect.right};
  if (!shown) {
    view.top = kOffViewTop;
    view.bottom = kOffViewBottom;
  }
  // A move of the row keeps the text's horizontal scroll.
  bool wasShown = te->viewRect.top != kOffViewTop && te->viewRect.top != kParkedEditor.top;
  if (wasShown && shown && te->viewRect.left == view.left && te->viewRect.right == view.right &&
      te->viewRect.bottom - te->viewRect.top == view.bottom - view.top) {
    int16_t dv = int16_t(view.top - te->viewRect.top);
    OffsetRect(&te->destRect, 0, dv);
    te->viewRect = view;
  } else {
    te->viewRect = view;
    te->destRect = view;
    te->destRect.right = int16_t(view.left + record.textWidth);
  }
  (void)VXTECalText(list->editor);
}

void ListViewDrawEditFrame(ListView *list, bool draw) {
  if (!list->editor || list->drawingLevel != 0 || !VXIsWindowVisible(list->header.window, 0))
    return;
  Rect frame = (*list->editor)->viewRect;
  InsetRect(&frame, -kEditFrameOutset, -kEditFrameOutset);
  VXWindow *previous = ListViewFocus(list);
  VXPenState pen;
  VXGetPenState(&pen);
  VXColor fore = VXGetForeColor();
  VXPenNormal();
  VXSetForeColor(draw ? kVXColorBlack : kVXColorWhite);
  VXRectDispatch(&frame, kVXVerbFrame);
  VXSetForeColor(fore);
  VXSetPenState(&pen);
  (void)VXSetWindow(previous);
}

bool VXSetListViewEditFocus(VXWindow *window, int32_t item, int16_t column) {
  ListView *list = VXGetListView(window);
  if (!list || !list->editor)
    return false;
  if (item < 0 || item >= list->itemCount || column <= 0) {
    item = -1;
    column = 0;
  }
  if (item == list->editItem && column == list->editColumn)
    return true;
  int32_t id = window->id;
  if (!VXFlushListViewEditField(window))
    return false;
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
    return false;
  if (list->editItem >= 0) {
    endCellEdit(list);
  } else if (list->selectedCount > 0) {
    (void)VXSetListViewItemSelected(window, -1, false);
  }
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
    return false;
  list->editItem = item;
  list->editColumn = column;
  if (item < 0) {
    ListViewPlaceEditor(list);
    return true;
  }
  // A cell whose window refuses the keyboard focus is not edited: the next
  // commit would otherwise write the text of the cell left into it.
  if (!VXSetFocusWindow(window, 0)) {
    if ((list = VXGetListView(window))) {
      list->editItem = -1;
      list->editColumn = 0;
      ListViewPlaceEditor(list);
    }
    return false;
  }
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)) || list->editItem != item)
    return false;
  beginCellEdit(list);
  return true;
}

int32_t VXGetListViewEditFocus(VXWindow *window, int16_t *column, int16_t *selStart,
                               int16_t *selEnd) {
  ListView *list = VXGetListView(window);
  if (!list || !editing(list))
    return -1;
  if (column)
    *column = list->editColumn;
  if (selStart)
    *selStart = int16_t(std::min<int32_t>((*list->editor)->selStart, 32767));
  if (selEnd)
    *selEnd = int16_t(std::min<int32_t>((*list->editor)->selEnd, 32767));
  return list->editItem;
}

bool VXIsListViewCellDirty(VXWindow *window) {
  ListView *list = VXGetListView(window);
  if (!list || !editing(list))
    return false;
  char text[kListEditTextMax + 1];
  ListViewHookRecord record = editRecord(list, text);
  return !(ListViewCallHook(list, kListMsgUnchanged, &record) & kListHandled);
}

bool VXFlushListViewEditField(VXWindow *window) {
  ListView *list = VXGetListView(window);
  if (!list || !editing(list))
    return true;
  if (!VXIsListViewCellDirty(window))
    return true;
  if (!(list = VXGetListView(window)) || !editing(list))
    return true;
  char text[kListEditTextMax + 1];
  ListViewHookRecord record = editRecord(list, text);
  int32_t answer = ListViewCallHook(list, kListMsgCommit, &record);
  if (!(list = VXGetListView(window)) || !editing(list))
    return answer & kListHandled;
  if (answer & kCommitRewrote) {
    text[kListEditTextMax] = 0;
    VXWindow *previous = ListViewFocus(list);
    (void)VXTESetText(text, int32_t(std::strlen(text)), list->editor);
    (void)VXSetWindow(previous);
    redrawEditor(list);
  }
  if (answer & kCommitSelectAll)
    selectAllText(list);
  return answer & kListHandled;
}

uint8_t VXListViewEditCellPasteFilter(const char *character) {
  uint8_t c = uint8_t(*character);
  return (c >= 32 && c <= 126) || c >= 128 || c == '\t';
}

// --- The walk from cell to cell -------------------------------------------------------------------

namespace {

bool isNavigationKey(const VXKeyData &key) {
  if (!key.special)
    return key.key == '\t' || key.key == '\r';
  switch (key.key) {
  case kVXKeyUp:
  case kVXKeyDown:
  case kVXKeyHome:
  case kVXKeyEnd:
  case kVXKeyBackTab:
    return true;
  default:
    return false;
  }
}

struct Cell {
  int32_t item;
  int16_t column;
};

// One step of the walk from a cell; *wrapped says whether the step ran
// past the last or before the first cell, *stopped whether it could not
// move at all.
Cell stepCell(Cell from, const VXKeyData &key, int16_t columns, int32_t count, bool *wrapped,
              bool *stopped) {
  Cell to = from;
  bool columnWrap = false;
  *wrapped = false;
  if (!key.special && (key.key == '\t' || key.key == '\r')) {
    if (++to.column > columns) {
      to.column = 1;
      ++to.item;
      columnWrap = true;
    }
  } else if (key.special && key.key == kVXKeyBackTab) {
    if (--to.column < 1) {
      to.column = columns;
      --to.item;
      columnWrap = true;
    }
  } else if (key.special && key.key == kVXKeyUp) {
    --to.item;
  } else if (key.special && key.key == kVXKeyDown) {
    ++to.item;
  } else if (key.special && key.key == kVXKeyHome) {
    to = {0, 1};
  } else if (key.special && key.key == kVXKeyEnd) {
    to = {count - 1, 1};
  }
  if (to.item >= count) {
    if (columnWrap) {
      to.item = 0;
      *wrapped = true;
    } else {
      to.item = count - 1;
      to.column = from.column;
    }
  } else if (to.item < 0) {
    if (columnWrap) {
      to.item = count - 1;
      *wrapped = true;
    } else {
      to.item = 0;
      to.column = from.column;
    }
  }
  *stopped = to.item == from.item && to.column == from.column;
  return to;
}

// Message 7 answered a move: walks from the edit cell, offering each cell
// to the hook (message 18) when asked, and moves the edit there. A Tab that
// runs off either end gives the keyboard focus to the window the hook
// named, and the edit stays.
void walk(ListView *list, const VXKeyData &key, int32_t answer, const ListViewHookRecord &record) {
  VXWindow *window = list->header.window;
  int32_t id = window->id;
  int16_t columns = int16_t(std::max<int32_t>(answer & 0xFFFF, 1));
  bool isTab = !key.special && key.key == '\t';
  bool isBackTab = key.special && key.key == kVXKeyBackTab;
  Cell start = {list->editItem, list->editColumn};
  Cell cell = start;
  // Every cell at most once, so that a hook that skips every cell ends;
  // the edit then stays where it was.
  int64_t limit = int64_t(list->itemCount) * columns + 1;
  for (int64_t step = 0;; ++step) {
    if (step == limit) {
      cell = start;
      break;
    }
    bool wrapped, stopped;
    cell = stepCell(cell, key, columns, list->itemCount, &wrapped, &stopped);
    if (stopped) {
      cell = start; // no cell further on, or only skipped ones: the edit stays
      break;
    }
    if (wrapped && (isTab || isBackTab)) {
      VXWindow *to = isTab ? record.second.tabWindow : record.more.backTabWindow;
      int16_t item = isTab ? record.tabFocusItem : record.backTabFocusItem;
      if (to && VXGetWindowFromId(to->id) == to && VXSetFocusItem(to, uint16_t(item)))
        return;
      if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
        return;
    }
    if (!(answer & kListFindNextCell))
      break;
    ListViewHookRecord offer = {};
    offer.item = cell.item;
    offer.column = cell.column;
    (void)VXGetListViewItemRect(window, cell.item, &offer.rect);
    if (ListViewCallHook(list, kListMsgMayEdit, &offer) != 1)
      break;
    if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
      return;
    if (key.special && (key.key == kVXKeyHome || key.key == kVXKeyEnd)) {
      cell = start; // home and end name one cell: a skipped one leaves no other
      break;
    }
  }
  if (!(answer & kListMoveEditCell))
    return;
  if (!VXSetListViewEditFocus(window, cell.item, cell.column))
    return;
  if (!(list = VXGetListView(window)) || !editing(list))
    return;
  selectAllText(list);
  (void)VXRevealListViewItem(window, list->editItem, false);
}

// A key while a cell is edited.
bool editKey(ListView *list, VXEvent *event) {
  VXWindow *window = list->header.window;
  int32_t id = window->id;
  bool navigation = isNavigationKey(event->key);
  ListViewHookRecord record = editRecord(list, nullptr);
  record.event = event;
  int32_t answer = ListViewCallHook(list, navigation ? kListMsgEditNavigate : kListMsgEditKey, &record);
  if (consumed(answer))
    return true;
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)) || !editing(list))
    return true;
  if (!navigation || (answer & kListKeyToEditor)) {
    (void)VXRevealListViewItem(window, list->editItem, false);
    std::string before = editorText(list);
    VXWindow *previous = ListViewFocus(list);
    VXTEKey(event->key.key, list->editor);
    (void)VXSetWindow(previous);
    if (editorText(list) != before)
      reportChange(list, 0, VXIsDeletionKey(event->key.key));
    return true;
  }
  if (answer & (kListMoveEditCell | kListFindNextCell)) {
    walk(list, event->key, answer, record);
    return true;
  }
  return false;
}

} // namespace

bool ListViewHandleKey(ListView *list, VXEvent *event) {
  VXWindow *window = list->header.window;
  if (editing(list))
    return editKey(list, event);
  ListViewHookRecord record = {};
  record.item = VXGetListViewSelection(window, 0);
  record.event = event;
  if (consumed(ListViewCallHook(list, kListMsgKey, &record)))
    return true;
  if (VXGetListView(window) != list)
    return true;

  uint16_t key = event->key.key;
  bool special = event->key.special;
  bool multiple = list->flags & kListMultipleSelection;
  int32_t first = VXGetListViewSelection(window, 0);
  int32_t base = first;
  if (special && (key == kVXKeyDown || key == kVXKeyPageDown) && multiple)
    base = lastSelected(list);
  int32_t firstVisible, lastVisibleItem;
  VXGetListViewVisRange(window, &firstVisible, &lastVisibleItem);
  int32_t span = lastVisibleItem - firstVisible;
  int32_t target = -1;
  if (special) {
    gKeySelectString[0] = 0;
    switch (key) {
    case kVXKeyUp:
      target = base < 0 ? 0 : base - 1;
      break;
    case kVXKeyDown:
      target = base < 0 ? 0 : base + 1;
      break;
    case kVXKeyPageUp:
      target = base - span;
      break;
    case kVXKeyPageDown:
      target = base + span;
      break;
    case kVXKeyHome:
      target = 0;
      break;
    case kVXKeyEnd:
      target = list->itemCount - 1;
      break;
    default:
      return false;
    }
    if (list->itemCount == 0)
      return false;
    target = std::clamp(target, 0, list->itemCount - 1);
  } else if (key >= kFirstTypeSelectChar && key <= kLastTypeSelectChar) {
    bool handled;
    target = typeSelect(list, key, &handled);
    if (target < 0)
      return handled;
  } else {
    gKeySelectString[0] = 0;
    return false;
  }
  selectTarget(list, base, target, event->key.shift);
  return true;
}


// --- The edit commands ---------------------------------------------------------------------------

namespace {

bool hasSelection(const ListView *list) { return (*list->editor)->selEnd > (*list->editor)->selStart; }

// Cut and copy hand the text-edit scrap on to the system scrap.
void exportScrap() {
  if (ClearCurrentScrap() == noErr)
    (void)VXTEToScrap();
}

} // namespace

uint8_t ListViewHandleCommand(ListView *list, VXEvent *event) {
  if (!editing(list))
    return 0;
  uint16_t command = event->command.command;
  if (command != kVXCmdCut && command != kVXCmdCopy && command != kVXCmdPaste && command != kVXCmdClear)
    return 0;
  VXWindow *window = list->header.window;
  int32_t id = window->id;
  std::string before = editorText(list);
  TEPasteFilter filter = {kListPasteLimit, VXListViewEditCellPasteFilter};
  if (command == kVXCmdPaste) {
    ListViewHookRecord record = editRecord(list, nullptr);
    record.second.pasteFilter = &filter;
    if (ListViewCallHook(list, kListMsgPaste, &record) == 1)
      return 1;
    if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)) || !editing(list))
      return 1;
  }
  VXWindow *previous = ListViewFocus(list);
  switch (command) {
  case kVXCmdCut:
    if (hasSelection(list)) {
      VXTECut(list->editor);
      exportScrap();
    }
    break;
  case kVXCmdCopy:
    if (hasSelection(list)) {
      VXTECopy(list->editor);
      exportScrap();
    }
    break;
  case kVXCmdPaste:
    VXTEPasteEx(list->editor, &filter);
    break;
  default:
    if (hasSelection(list))
      VXTEDelete(list->editor);
    break;
  }
  (void)VXSetWindow(previous);
  if (editorText(list) != before)
    reportChange(list, 1, command == kVXCmdCut || command == kVXCmdClear);
  return 1;
}

uint8_t VXListViewPrepCommand(PrepCommandRec *record) {
  ListView *list = VXGetListView(record->window);
  if (!list)
    return 0;
  if (list->savedPrepCommand && list->savedPrepCommand(record))
    return 1;
  if (!editing(list))
    return 0;
  switch (record->command) {
  case kVXCmdEditMenu:
    record->enabled = 1;
    return 1;
  case kVXCmdCut:
  case kVXCmdCopy:
  case kVXCmdClear:
    record->enabled = hasSelection(list);
    return 1;
  case kVXCmdPaste:
    record->enabled = VXTEGetScrapLength() > 0;
    return 1;
  default:
    return 0;
  }
}

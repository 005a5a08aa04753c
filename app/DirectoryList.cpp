// DirectoryList.cpp - the Directories view: the list view of the served
// directories, its hook (drawing, the lock column, client-name editing) and
// the view handler that draws the column header and takes the keys and
// double clicks the list leaves.
#include "app/DirectoryList.h"

#include "app/ControlPanel.h"
#include "app/ServerWindow.h"
#include "foundation/Lists.h"
#include "foundation/Memory.h"
#include "framework/draw/ColumnHeader.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/FileDialogs.h"
#include "framework/draw/TextEngine.h"
#include "framework/draw/TextMeasure.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Commands.h"
#include "framework/window/Cursor.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"
#include "server/DirPaths.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Shows the engine's linked list of directories as rows of a list view and lets the user change
// it. A row number is simply a path's place in that list, so pathAt and rowOf translate by walking
// it, and adding or deleting must keep list and rows in step. PathListViewHook answers the list
// view's messages for drawing, clicks and editing, while PathListViewHandler draws the header and
// takes deletion keys and the choice of a new folder. A click leaves its row in clickedRow for
// that later choice.
constexpr int16_t kCellInsetH = 3;
constexpr int16_t kCellInsetV = 1;
constexpr int16_t kEditTextWidth = 400;
constexpr int16_t kRowLineLength = 2000;
constexpr int16_t kLockIconSize = 16;
constexpr int16_t kIBeamCursor = 1;
constexpr uint8_t kListSelectionType = 7; // the list's selection notification
constexpr int32_t kNextClientNameCell = kListFindNextCell | kListMoveEditCell | kListHandled;
constexpr int32_t kCommitRestored = 3;     // the old text is put back
constexpr int32_t kEditStateNoFrame = 2;   // activate or deactivate the editor, no edit frame
constexpr char kVolumesPrefix[] = "/Volumes/";

ServerContext *contextOf(VXWindow *window) { return GetServerContext(window); }

// Walks from the head, so the cost grows with the row. A missing list, a negative row or a row
// past the end gives null, which the callers must test.
DirPath *pathAt(const DirPathList *list, int32_t row) {
  if (!list || row < 0)
    return nullptr;
  DirPath *path = FirstDirPath(list);
  for (int32_t i = 0; path && i < row; ++i)
    path = NextDirPath(path);
  return path;
}

// Compares records by address, so two entries for the same directory are told apart. A record not
// in the list gives -1.
int32_t rowOf(const DirPathList *list, const DirPath *wanted) {
  int32_t row = 0;
  for (DirPath *path = FirstDirPath(list); path; path = NextDirPath(path), ++row)
    if (path == wanted)
      return row;
  return -1;
}

int16_t columnRight(int16_t column, int16_t width) {
  return column == 1 ? kPathColumnLeft : width;
}

// The cell of a column inside a row rectangle.
Rect cellInRow(const Rect &row, int16_t column) {
  // The row's last line is left out because the separator is drawn there. A row from 40 to 58
  // gives 40 to 57, and the inset of 1 makes the cell 41 to 56.
  Rect cell = {row.top, column == 1 ? kNameColumnLeft : kPathColumnLeft, int16_t(row.bottom - 1),
               columnRight(column, row.right)};
  InsetRect(&cell, kCellInsetH, kCellInsetV);
  return cell;
}

// Draws in layers: background, grid lines, the two texts, then the lock icon. A row without a path
// still gets its background and grid.
void drawRow(VXWindow *window, int16_t message, ListViewHookRecord *record) {
  ServerContext *context = contextOf(window);
  DirPath *path = context ? pathAt(context->engine.directories, record->item) : nullptr;
  Rect row = record->rect;
  Rect fill = row;
  fill.bottom -= 1;
  // A selected row is painted whole. A plain one is erased only for a highlight change or when
  // eraseFirst is not set.
  if (record->selected) {
    VXSetForeColor(SelectedRowColor());
    VXRectDispatch(&fill, kVXVerbPaint);
  } else if (message == kListMsgHighlight || !record->second.eraseFirst) {
    VXRectDispatch(&fill, kVXVerbErase);
  }
  VXSetForeColor(kVXColorLightGrey);
  VXMoveTo(row.left, row.bottom - 1);
  VXLine(kRowLineLength, 0);
  for (int16_t left : {kNameColumnLeft, kPathColumnLeft}) {
    VXMoveTo(left, row.top);
    VXLineTo(left, int16_t(row.bottom - 1));
  }
  if (!path)
    return;
  // The row's texts are drawn without anti-aliasing.
  AntiAliasTextGuard plainText(VXGetWindowPort(window), 0);
  int16_t editColumn = 0;
  // The cell being edited is drawn by its editor, so the stored text must not be drawn over it.
  const int32_t editItem = VXGetListViewEditFocus(window, &editColumn, nullptr, nullptr);
  for (int16_t column = 1; column <= 2; ++column) {
    if (editItem == record->item && editColumn == column && record->editor) {
      VXTEUpdate(nullptr, record->editor);
      continue;
    }
    char text[kListEditTextMax + 1];
    const bool valid = GetPathFieldString(context->engine.directories, record->item, column, text,
                                          sizeof text);
    Rect cell = cellInRow(row, column);
    (void)VXTruncString(text, int16_t(cell.right - cell.left), 0);
    // The colour depends on valid, which is false when the directory gives no path name and the
    // cell holds the substitute text.
    VXSetForeColor(RowTextColor(record->selected, valid));
    VXTETextBox(text, int32_t(std::strlen(text)), &cell, kVXTEJustLeft, 0,
                kVXTENoErase | kVXTEBoxOneLine);
  }
  VXSetForeColor(kVXColorBlack);
  if (path->locked) {
    // Centres the icon in the row: top 40 and bottom 60 give 40 + (20 - 16) / 2 = 42.
    const int16_t top = int16_t(row.top + (row.bottom - row.top - kLockIconSize) / 2);
    const int16_t left = (kNameColumnLeft - kLockIconSize) / 2;
    Rect icon = {top, left, int16_t(top + kLockIconSize), int16_t(left + kLockIconSize)};
    VXDrawIcon(kLockIconId, &icon, false);
  }
}

int32_t clickRow(VXWindow *window, ListViewHookRecord *record) {
  ServerContext *context = contextOf(window);
  if (!context)
    return 0;
  // Stored before the checks below, because rechooseFolder goes by this row and not by the
  // selection.
  context->clickedRow = record->item;
  DirPath *path = pathAt(context->engine.directories, record->item);
  if (!path || !record->event)
    return 0;
  const int16_t h = record->event->mouse.h;
  // A click in the lock column flips the lock and is used up here. One in the name column selects
  // column 1 for editing; one in the path column leaves the record's column as it was.
  if (h >= kLockColumnLeft && h < kNameColumnLeft) {
    path->locked = path->locked ? 0 : 1;
    VXInvalListViewItem(window, record->item);
    return kListHandled;
  }
  if (h >= kNameColumnLeft && h < kPathColumnLeft)
    record->column = 1;
  return 0;
}

// Trims blanks at both ends, in place.
void trimBlanks(char *text) {
  size_t start = 0, end = std::strlen(text);
  while (start < end && text[start] == ' ')
    ++start;
  while (end > start && text[end - 1] == ' ')
    --end;
  // The source and target overlap, hence memmove. For "  ab " start is 2 and end is 4: two
  // characters move to the front and the terminator goes to index 2. A text of blanks alone
  // becomes empty.
  std::memmove(text, text + start, end - start);
  text[end - start] = 0;
}

int32_t commitClientName(VXWindow *window, ListViewHookRecord *record) {
  ServerContext *context = contextOf(window);
  DirPath *path = context ? pathAt(context->engine.directories, record->item) : nullptr;
  if (!path || record->column != 1 || !record->text)
    return kListHandled;
  trimBlanks(record->text);
  // A client name cannot be emptied: the edit text gets the old name back.
  if (!record->text[0]) {
    std::strcpy(record->text, path->clientName);
    return kCommitRestored;
  }
  // Only the characters that fit in the field are compared. Clearing it first removes the tail of
  // a longer old name and keeps the last byte zero as terminator.
  if (std::strncmp(record->text, path->clientName, kClientNameSize - 1) != 0) {
    std::memset(path->clientName, 0, sizeof path->clientName);
    std::strncpy(path->clientName, record->text, kClientNameSize - 1);
  }
  return kListHandled;
}

void rechooseFolder(ServerContext *context) {
  VXWindow *window = context->window;
  // A click toggles the selection, so the second click of a double click
  // may have deselected the row: the row clicked last is the one meant.
  const int32_t row = context->clickedRow;
  DirPath *path = pathAt(context->engine.directories, row);
  if (!path)
    return;
  // The dialog works on a copy, so Cancel leaves the path as it was.
  Directory directory = path->directory;
  if (!AskSelectFolder(&directory, true))
    return;
  path->directory = directory;
  VXInvalListViewItem(window, row);
  (void)VXSetListViewEditFocus(window, row, 1);
}

} // namespace

void InvalDirectoryList(ServerContext *context) {
  if (context->view == kServerViewDirectories)
    VXInvalListViewItem(context->window, -1);
}

void FillDirectoryRows(ServerContext *context) {
  int32_t count = 0;
  for (DirPath *path = FirstDirPath(context->engine.directories); path; path = NextDirPath(path))
    ++count;
  // The rows carry no data of their own; each drawing looks its path up by row number.
  if (count)
    (void)VXInsertListViewItemData(context->window, 0, nullptr, count);
}

void AddDirectory(ServerContext *context, const Directory *directory) {
  DirPath *path = CreateDirPath(nullptr);
  if (!path)
    return;
  path->directory = *directory;
  // The row is found from the record AddPathToList returns and is not assumed to be the last.
  DirPath *record = AddPathToList(path, context->engine.directories);
  if (context->view != kServerViewDirectories) {
    VXSetSelectedTab(context->controlPanel, kItemViewTabs, kServerViewDirectories);
    // Switching the view fills the rows from the list, which already holds the new record.
    SetWindowView(context, kServerViewDirectories);
    // The calls below need the list view, so nothing more is done if the switch did not happen.
    if (context->view != kServerViewDirectories)
      return;
  }
  VXWindow *window = context->window;
  const int32_t row = rowOf(context->engine.directories, record);
  if (row < 0)
    return;
  // Adds a row only if the new one is not there yet. With 3 rows shown and the record at row 3 one
  // is added; after a view switch there are already 4.
  if (row >= VXCountListViewItems(window))
    (void)VXInsertListViewItemData(window, -1, nullptr, 1);
  (void)VXRevealListViewItem(window, row, false);
  (void)VXSetListViewEditFocus(window, row, 1);
}

bool AskSelectFolder(Directory *directory, bool rechoose) {
  FileSpec spec = {};
  uint32_t flags = 0;
  // An invalid directory cannot serve as a starting place, so the dialog then opens as for a new
  // choice.
  if (rechoose && !IsDirectoryInvalid(directory)) {
    spec.directory = *directory;
    flags |= kVXAskStartAtSpec | kVXAskSelectLocation;
  }
  if (!VXAskFileOpen("Choose a Directory", kVXFolderType, flags, &spec, nullptr))
    return false;
  Directory chosen = {};
  if (!FolderSpecToDirectory(&spec, &chosen))
    return false;
  *directory = chosen;
  return true;
}

void AskAddDirectory(ServerContext *context) {
  Directory directory = {};
  if (!AskSelectFolder(&directory, false))
    return;
  AddDirectory(context, &directory);
  InvalDirectoryList(context);
}

// Deletes the selected rows one at a time, each from the list and the view together, then selects
// a neighbour so that the key can be pressed again.
void DeleteSelectedPaths(ServerContext *context) {
  VXWindow *window = context->window;
  DirPathList *list = context->engine.directories;
  (void)VXEnableListViewDrawing(window, false, false);
  int32_t last = -1;
  // Each deletion moves the later rows up, so the search starts again from row 0 instead of going
  // on from an old number.
  for (int32_t row; (row = VXGetListViewSelection(window, 0)) >= 0;) {
    if (DirPath *path = pathAt(list, row)) {
      (void)LLRemoveOrFree(list->paths, path, nullptr, false);
      DestroyDirPath(path);
    }
    // The row goes even when no path was found for it; otherwise the loop would meet the same
    // selection for ever.
    VXDeleteListViewItemData(window, row, 1);
    last = row;
  }
  // Deleting rows 2 and 4 of six: row 4 has become 3 by its turn, so last is 3 and row 2 of the
  // remaining four is selected. If row 0 was deleted last, row 0 is selected.
  const int32_t select = std::max<int32_t>(last - 1, 0);
  if (last >= 0 && select < VXCountListViewItems(window))
    (void)VXSetListViewItemSelected(window, select, true);
  (void)VXEnableListViewDrawing(window, true, false);
  PrepareMenuBar(kPrepareAllMenus);
}

uint8_t ClientNamePasteFilter(const char *character) {
  return IsValidClientNameChar(uint8_t(*character)) ? 1 : 0;
}

// Fills buffer with the text of a cell, ending it with a zero. The result is false for a missing
// row, with an empty text, and for a directory without a path name, with kInvalidPathText.
bool GetPathFieldString(const DirPathList *list, int32_t row, int16_t column, char *buffer,
                        int32_t size) {
  if (size <= 0)
    return false;
  buffer[0] = 0;
  const DirPath *path = pathAt(list, row);
  if (!path)
    return false;
  if (column == 1) {
    std::strncpy(buffer, path->clientName, size_t(size - 1));
    buffer[size - 1] = 0;
    return true;
  }
  if (!MyDirectoryToPathName(&path->directory, buffer, size)) {
    std::strncpy(buffer, kInvalidPathText, size_t(size - 1));
    buffer[size - 1] = 0;
    return false;
  }
  constexpr size_t kPrefix = sizeof kVolumesPrefix - 1;
  // "/Volumes/Jobs/In" is shown as "Jobs/In". The + 1 moves the terminator along with the text.
  if (strncasecmp(buffer, kVolumesPrefix, kPrefix) == 0)
    std::memmove(buffer, buffer + kPrefix, std::strlen(buffer + kPrefix) + 1);
  return true;
}

void CalcPathFieldRect(VXWindow *window, int32_t row, int16_t column, int16_t width,
                       int16_t rowHeight, Rect *out) {
  *out = {0, column == 1 ? kNameColumnLeft : kPathColumnLeft, int16_t(rowHeight - 1),
          columnRight(column, width)};
  // A negative row gives the cell relative to its own row, as the edit message asks for. Otherwise
  // the offset counts from the top row shown: row 5 with top row 3 and height 18 lies 36 down.
  if (row >= 0) {
    ListView *list = VXGetListView(window);
    const int32_t first = list ? list->topItem : 0;
    OffsetRect(out, 0, int16_t((row - first) * rowHeight));
  }
  InsetRect(out, kCellInsetH, kCellInsetV);
}

uint8_t PathListViewHandler(VXWindow *window, VXEvent *event) {
  ServerContext *context = contextOf(window);
  if (!context)
    return 0;
  switch (event->kind) {
  case kVXEventUpdate: {
    // Only the header pane is drawn here; the rows are drawn by the hook.
    if (window->altView != 0 || !context->columnHeader)
      return 0;
    Rect pane;
    VXGetViewRect(window, &pane, 0);
    (*context->columnHeader)->rect = pane;
    VXDrawColumnHeader(context->columnHeader);
    Rect icon = {int16_t(pane.top + 2), 3, int16_t(pane.top + 2 + kLockIconSize), 19};
    VXDrawIcon(kLockIconId, &icon, false);
    return 1;
  }
  case kVXEventMouseDown:
  case kVXEventDoubleClick:
    if (window->altView != 0)
      return 0;
    VXSetAltView(window, -1); // later drawing goes to the rows again
    return 1;
  case kVXEventKey:
    // While a name is being edited, the deletion keys belong to its text and must not remove
    // directories.
    if (VXGetListViewEditFocus(window, nullptr, nullptr, nullptr) < 0 &&
        VXIsDeletionKey(event->key.key)) {
      DeleteSelectedPaths(context);
      return 1;
    }
    return 0;
  case kVXEventControl:
    if (event->control.type != kListSelectionType)
      return 0;
    PrepareMenuBar(kPrepareAllMenus); // Clear follows the selection
    if (event->control.data[0])
      rechooseFolder(context);
    return 1;
  case kVXEventMouseMoved: {
    Point point = {event->mouse.v, event->mouse.h};
    const bool overName = context->columnHeader && VXHitTestColumn(context->columnHeader, point) == 1;
    VXSetWindowCursor(window, overName ? kIBeamCursor : 0);
    return 0;
  }
  default:
    return 0;
  }
}

int32_t PathListViewHook(VXWindow *window, int16_t message, ListViewHookRecord *record) {
  switch (message) {
  case kListMsgDraw:
  case kListMsgHighlight:
    drawRow(window, message, record);
    return 0;
  case kListMsgClick:
    return clickRow(window, record);
  case kListMsgEditKey: {
    const VXKeyData &key = record->event->key;
    // Special keys and code 127 pass to the editor although they are not name characters, so
    // moving and deleting still work.
    if (key.special || key.key == 127 || IsValidClientNameChar(key.key))
      return 0;
    return kListKeyHandled; // swallowed, with a beep
  }
  case kListMsgEditNavigate:
    // If the field cannot be flushed, the answer 0 does not ask for the next cell.
    return VXFlushListViewEditField(window) ? kNextClientNameCell : 0;
  case kListMsgEditRect:
    CalcPathFieldRect(window, -1, record->column, record->cellWidth, record->cellHeight,
                      &record->rect);
    record->textWidth = kEditTextWidth;
    return 0;
  case kListMsgEditText:
    if (ServerContext *context = contextOf(window))
      (void)GetPathFieldString(context->engine.directories, record->item, record->column,
                               record->text, kListEditTextMax + 1);
    return 0;
  case kListMsgEditState:
    return kEditStateNoFrame;
  case kListMsgCommit:
    return commitClientName(window, record);
  case kListMsgPaste:
    if (record->second.pasteFilter) {
      // Pasted text passes the same character test as typed keys, and the limit leaves room for
      // the name's terminator.
      record->second.pasteFilter->filter = ClientNamePasteFilter;
      record->second.pasteFilter->maxLength = kClientNameSize - 1;
    }
    return 0;
  default:
    return 0;
  }
}

// ListView.h - list views: the main view of a framework window as a vertical list of equal rows, with item data, a selection, scrolling by rows, mouse and keyboard selection, type-select and dragging a row to a new place.
//
// The list draws nothing itself: every row, highlight and decision goes to
// the client's hook through the messages below. It is attached to one
// window as the class info 'list', takes over the window's event handler
// and prepare-command procedure and keeps the previous ones: they still
// see every event first, and the saved handler receives the list's
// selection notifications (control events of type 7).
//
// Rows lie in the view's own coordinates: row r below the top item spans
// r x cell height to (r + 1) x cell height, from 0 to the cell width. The
// pad does not scroll vertically; the list scrolls by changing its top
// item and drives the vertical bar itself.
//
// Lifecycle: installed [VXInstallListView] -> removed [VXUnInstallListView,
// or the window's destroy event]. Drag tracking exists only inside one
// VXListViewClick. The drawing level may stay negative for any time:
// changes are then only recorded (first changed item) and shown when it
// comes back to 0.
#pragma once

#include "framework/draw/TextEngine.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

#include "foundation/StringBlocks.h"

#include "carbon/Controls.h"

struct ListViewHookRecord;
struct VXTimer;

/// The client's hook: (window, message, record) -> result bits.
typedef int32_t (*ListViewHook)(VXWindow *window, int16_t message, ListViewHookRecord *record);

inline constexpr OSType kListViewTag = 0x6C697374; // 'list'

// List flags (VXInstallListView).
enum : uint32_t {
  kListMultipleSelection = 0x01, // shift extends, command toggles
  kListKeepSelectionBelow = 0x02, // a click below the last item keeps the selection
  kListAutoSize = 0x04,          // shrink the window to whole rows at install time
  kListEditableCells = 0x08,     // cells edited in place
  kListClickToggles = 0x10,      // a plain click toggles (multiple selection)
  kListPartialRowVisible = 0x20, // a partly shown last row counts as visible
  kListReleaseItems = 0x40,      // message 19 for every item that goes
};

// Hook messages.
enum : int16_t {
  kListMsgDraw = 0,          // draw one row
  kListMsgHighlight = 1,     // a visible row's selection changed
  kListMsgUpdateBegin = 2,   // an update begins (item = first row, rect = area)
  kListMsgUpdateEnd = 3,     // an update ends
  kListMsgClick = 4,         // mouse down or double click on a row
  kListMsgKey = 5,           // a key while no cell is edited
  kListMsgEditKey = 6,       // a key for the cell editor
  kListMsgEditNavigate = 7,  // a navigation key while a cell is edited
  kListMsgEditRect = 8,      // the rect of the edit cell
  kListMsgEditText = 9,      // an edit begins: the cell's text
  kListMsgEditState = 10,    // an edit begins or ends
  kListMsgCommit = 11,       // commit the edited text
  kListMsgTypeSelect = 12,   // type-select with a prefix
  kListMsgPaste = 13,        // paste into the editor
  kListMsgDragHighlight = 14, // highlight a row while a drag is tracked
  kListMsgDrop = 15,         // a drag ended on another row
  kListMsgEditorClick = 16,  // mouse down in the active editor
  kListMsgUnchanged = 17,    // is the edited cell unchanged?
  kListMsgMayEdit = 18,      // may the edit move to this cell?
  kListMsgRelease = 19,      // release an item's data
  kListMsgTextChanged = 20,  // the edited text changed
};

// Result bits of the hook.
enum : int32_t {
  kListHandled = 0x1,              // message 4 and 16: handled; 0: draw the edit frame
  kListContinueAfterEdit = 0x2,    // message 4: select as well after starting an edit
  kListNotifyAndStop = 0x4,        // message 4: send the selection notification and stop
  kListKeepSelectionOnEdit = 0x100, // message 4
  kListDragItem = 0x200,           // message 4: drag the item to a new place
  kListKeyHandled = 0x10000,       // keys: consumed (a beep follows unless kListNoBeep)
  kListNoBeep = 0x20000,
  kListKeyToEditor = 0x40000,
  kListMoveEditCell = 0x80000,
  kListFindNextCell = 0x100000,
};

// The record of one hook call, built on the stack. Only the fields a
// message names, and those filled on every call, mean anything.
struct ListViewHookRecord {
  int32_t item;         // item index, -1 none
  void *data;           // the item's bytes inside the item data, or null
  Rect rect;            // the cell; messages 2 and 3: the area; 8: the answer
  VXEvent *event;       // the mouse or key event (4, 5, 6, 7, 16)
  VXTEHandle editor;    // the cell editor
  char *text;           // NUL-terminated: the type-select prefix (12), the edit text
  int16_t column;       // edit column (0 none); the hook writes it in message 4
  int16_t cellHeight;   // every call
  int16_t cellWidth;    // every call
  int16_t textWidth;    // answer of message 8
  union {
    uint8_t eraseFirst;    // 1: erase the cell before drawing
    uint8_t editingBegins; // 10
    TEPasteFilter *pasteFilter; // 13
    int32_t draggedItem;   // 14
    int32_t dropItem;      // 15
    struct {
      uint8_t fromCommand; // 20
      uint8_t deletion;
    } change;
    VXWindow *tabWindow;   // 7: the window that Tab leaves to
  } second;
  union {
    uint8_t above;           // 14: this row lies above the dragged item
    VXWindow *backTabWindow; // 7: the window that back-Tab leaves to
  } more;
  int16_t tabFocusItem;     // 7: item id to focus in the Tab window
  int16_t backTabFocusItem; // 7: item id to focus in the back-Tab window
  uint8_t selected;         // the item is selected
  uint8_t drawingOn;        // the list's drawing level is 0 (every call)
};

// The list record (one per window, cleared at creation).
struct ListView {
  VXWindowClassInfo header;   // links the record under 'list'
  ControlRef scrollBar;       // the view's vertical bar, or null
  Handle itemData;            // count x item size bytes; null when the item size is 0
  BitArray selection;         // one bit per item
  VXTEHandle editor;          // the cell editor (editable lists)
  VXTimer *caretTimer;        // blinks the editor's caret while a cell is edited, or null
  VXEventHandler savedHandler; // the window's handler before the list
  PrepCommandProc savedPrepCommand; // the window's previous prepare-command procedure
  ListViewHook hook;          // the client's hook
  uint32_t flags;             // kList...
  int32_t itemSize;           // bytes of client data per item (0 none)
  int32_t itemCount;          // items
  int32_t selectedCount;      // set selection bits
  int32_t topItem;            // the first visible row's item
  int32_t visibleRows;        // rows that fit in the view
  int32_t dragItem;           // the item dragged to a new place; -1 none
  int32_t scrollMax;          // item count - visible rows, at least 0
  int32_t firstChanged;       // lowest item changed while drawing was off; kListNoChange none
  int32_t editItem;           // the edited cell's item; -1 none
  int16_t editColumn;         // the edited cell's column from 1; 0 none
  int16_t cellHeight;         // pixels per row, at least 2
  int16_t cellWidth;          // the larger of the view width and the pad width
  int16_t drawingLevel;       // 0 drawing on; each disable subtracts 1
};

inline constexpr int32_t kListNoChange = 0x7FFFFFFF;
inline constexpr int32_t kListClampedBit = int32_t(0x80000000u); // VXListViewItemFromPoint

/// The list of a window, or null.
ListView *VXGetListView(VXWindow *window);

/// Attaches a list; answers the cell height used (the given one when the
/// record cannot be allocated, and then nothing is installed).
int16_t VXInstallListView(VXWindow *window, const TextStyle *style, int16_t cellHeight,
                          int32_t itemSize, uint32_t flags, ListViewHook hook);
void VXUnInstallListView(VXWindow *window);
int32_t VXCountListViewItems(VXWindow *window);
void VXGetListViewVisRange(VXWindow *window, int32_t *first, int32_t *last);
/// The cell rect (also for rows out of view); answers whether the item
/// exists and is visible. A negative item gives an empty rect and false.
bool VXGetListViewItemRect(VXWindow *window, int32_t item, Rect *out);
/// The item at a view point; with clamp, a point beyond the rows or items
/// gives the last visible row or the last item with kListClampedBit set.
int32_t VXListViewItemFromPoint(VXWindow *window, Point point, bool clamp);
/// Invalidates a visible item's cell; a negative item, the whole view.
void VXInvalListViewItem(VXWindow *window, int32_t item);
/// Copies the item's bytes to destination (optional); answers the item
/// size, 0 when the list has no data or the item does not exist.
int32_t VXGetListViewItemData(VXWindow *window, int32_t item, void *destination);
/// Copies the bytes in (null: zeros) and redraws the item.
void VXSetListViewItemData(VXWindow *window, int32_t item, const void *source);
/// Inserts n items at index (the end when negative or beyond the count),
/// copied from data or zeroed; answers the index used, -1 when memory
/// runs out (nothing changes then).
int32_t VXInsertListViewItemData(VXWindow *window, int32_t index, const void *data, int32_t n);
/// Deletes n items (negative or too many: to the end).
void VXDeleteListViewItemData(VXWindow *window, int32_t index, int32_t n);
/// The first selected item at or after from; -1 none.
int32_t VXGetListViewSelection(VXWindow *window, int32_t from);
/// Selects or deselects an item (-1: all); answers whether anything changed.
bool VXSetListViewItemSelected(VXWindow *window, int32_t item, bool select);
/// Scrolls the item into view; answers whether it was visible.
bool VXRevealListViewItem(VXWindow *window, int32_t item, bool toTop);
/// Nests the disabling of drawing; answers whether drawing is on.
bool VXEnableListViewDrawing(VXWindow *window, bool enable, bool redrawNow);
/// Draws one item now; a negative item, every visible row.
void VXDrawListViewItem(VXWindow *window, int32_t item);
/// Draws the rows that meet rect (view coordinates; null: the view).
void VXListViewUpdate(VXWindow *window, const Rect *rect, bool eraseFirst);
void VXSetListViewCellHeight(VXWindow *window, int16_t height);
/// Makes the window shorter by (view height mod cell height).
void VXAutoSizeListView(VXWindow *window);
/// Mouse selection for a mouse-down or double click in the main view.
void VXListViewClick(VXWindow *window, VXEvent *event, bool track);
uint8_t VXListViewEventHandler(VXWindow *window, VXEvent *event);
uint8_t VXListViewPrepCommand(PrepCommandRec *record);

// --- Changing the options (the Windows program's control layer) ---------------------------------

/// Changes only the flags 0x13 (multiple selection, keep the selection
/// below, click toggles): flags = (flags without clear) with set; answers
/// the old flags, 0 when the window has no list.
uint32_t VXSetListViewFlags(VXWindow *window, uint32_t set, uint32_t clear);
/// Flag 0x01; answers its old state.
uint8_t VXSetListViewMultiSelect(VXWindow *window, uint8_t on);
/// Flag 0x10; answers its old state.
uint8_t VXSetListViewClickToggles(VXWindow *window, uint8_t on);

// --- Keys and cell editing -----------------------------------------------------------------------

// Type-select state (one for the program).
extern VXWindow *gKeySelectList;     // the window typed into last
extern uint32_t gLastKeySelectTime;  // ticks of the last typed key
extern char gKeySelectString[64];    // the typed prefix, NUL-terminated

inline constexpr uint32_t kKeySelectResetTicks = 75; // a longer pause starts a new prefix
inline constexpr int kKeySelectMaxLength = 60;       // a longer prefix takes no more keys

/// Moves the cell editor (item -1 or column <= 0: end editing); answers
/// whether the edit cell is now the one asked for.
bool VXSetListViewEditFocus(VXWindow *window, int32_t item, int16_t column);
/// The edited item (-1 none); the outs (optional) are filled while editing.
int32_t VXGetListViewEditFocus(VXWindow *window, int16_t *column, int16_t *selStart,
                               int16_t *selEnd);
bool VXIsListViewCellDirty(VXWindow *window);
/// Commits the edited text; answers whether the edit may end.
bool VXFlushListViewEditField(VXWindow *window);
/// Accepts 32 to 126, 128 to 255 and Tab.
uint8_t VXListViewEditCellPasteFilter(const char *character);

inline constexpr int32_t kListEditTextMax = 255;   // characters a commit hands the hook
inline constexpr int32_t kListPasteLimit = 250;    // characters a paste leaves at most

// ListView.cpp - list views: installing, items, the selection, scrolling by rows, drawing through the hook, mouse selection with drag tracking, and the event handler.
//
// Divisions: the record and the hook; scroll state and scrolling; drawing
// and showing changes; items; selection; mouse clicks; the event handler.
// The keyboard, type-select and cell editing are in ListViewKeys.cpp.
#include "framework/draw/ListView.h"
#include "framework/draw/ListViewPrivate.h"

#include "framework/draw/DrawInterface.h"

#include "framework/window/Commands.h"
#include "framework/window/Cursor.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"
#include "framework/window/Scrolling.h"
#include "framework/window/Views.h"

#include "foundation/Memory.h"
#include "foundation/Ticks.h"

#include "carbon/Events.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The cell height is a divisor in computeScrollState, rowsOfArea and VXListViewItemFromPoint.
// VXInstallListView raises smaller heights to this floor and VXSetListViewCellHeight refuses them,
// so none of those divisions meets a zero.
constexpr int16_t kMinCellHeight = 2;
constexpr int32_t kMaxScrollPixels = 5000; // a longer scroll redraws the whole view
constexpr uint32_t kTrackScrollTicks = 3;  // a tracking step that scrolled lasts this long
constexpr uint8_t kListControlType = 7;    // the control type of the selection notification
constexpr uint8_t kDrawModeXor = 2;        // the framework's exclusive-or pen mode

enum : uint8_t {
  kPartLineUp = 0,
  kPartLineDown = 1,
  kPartPageUp = 2,
  kPartPageDown = 3,
  kPartThumb = 4,
  kPartLiveThumb = 5,
  kPartToTop = 14,
};

// --- The record and the hook ---------------------------------------------------------------------

VXWindow *windowOf(ListView *list) { return list->header.window; }

bool visible(ListView *list) { return VXIsWindowVisible(windowOf(list), 0); }

// The level is 0 while drawing is on. Each VXEnableListViewDrawing(false) lowers it by one, so the
// calls nest: at -2 it takes two enabling calls before anything is drawn again.
bool drawingOn(ListView *list) { return list->drawingLevel == 0; }

// Answers null for an index out of range and for a list made with item size 0. The pointer goes
// straight into the handle's block, so it must not be kept across an insertion or deletion, which
// can move that block.
uint8_t *itemBytes(ListView *list, int32_t item) {
  if (!list->itemData || item < 0 || item >= list->itemCount)
    return nullptr;
  return reinterpret_cast<uint8_t *>(*list->itemData) + int64_t(item) * list->itemSize;
}

bool selected(ListView *list, int32_t item) { return BitArrayTest(list->selection, item) != 0; }

// The height comes first, then the width; both are int16_t, so swapped arguments would compile. An
// inverted view rect gives 0 rather than a negative size.
void viewSize(ListView *list, int16_t *height, int16_t *width) {
  Rect r;
  VXGetViewRect(windowOf(list), &r, 0);
  *height = int16_t(std::max(0, r.bottom - r.top));
  *width = int16_t(std::max(0, r.right - r.left));
}

// With top item 5, 10 visible rows and 12 items this is min(14, 11) = 11. For an empty list it is
// -1, so loops running from the top item to it do nothing.
int32_t lastVisible(ListView *list) {
  return std::min(list->topItem + list->visibleRows - 1, list->itemCount - 1);
}

// The cell rect of an item in view coordinates, whether shown or not.
Rect cellRect(ListView *list, int32_t item) {
  int32_t top = (item - list->topItem) * list->cellHeight;
  // A Rect holds 16-bit coordinates. An item 3000 rows below the top at height 16 would lie at
  // 48000; it is pinned to 32751, so that its bottom still fits in 32767.
  top = std::clamp<int32_t>(top, -32768, 32767 - list->cellHeight);
  return Rect{int16_t(top), 0, int16_t(top + list->cellHeight), list->cellWidth};
}

// Item -1 stands for no item: the record then has null data, an empty rect and no selection.
// Fields not set here stay zero, which callers rely on when they read back what the hook wrote.
ListViewHookRecord hookRecord(ListView *list, int32_t item) {
  ListViewHookRecord record = {};
  record.item = item;
  record.data = itemBytes(list, item);
  if (item >= 0)
    record.rect = cellRect(list, item);
  record.selected = item >= 0 && selected(list, item);
  return record;
}

// The area from row `row` (counted from the top item) to the view's bottom.
Rect32 rowsFrom(ListView *list, int32_t row) {
  int16_t height, width;
  viewSize(list, &height, &width);
  // Rows above the view count as row 0, and the bottom is never less than the top. Row 12 at
  // height 16 in a view 160 high gives 192 to 192, an empty area. The 32-bit rect leaves room for
  // tops beyond 32767.
  int32_t top = std::max<int32_t>(row, 0) * list->cellHeight;
  return Rect32{top, 0, std::max<int32_t>(top, height), std::max<int32_t>(list->cellWidth, width)};
}

// Invalidates an area of the view (view coordinates).
void invalArea(ListView *list, Rect32 r) {
  VXWindow *window = windowOf(list);
  // A window that is off screen or has no view has nothing to invalidate, so callers need not test
  // for it.
  if (window->type != kVXWindowOnScreen || !window->view)
    return;
  FocusGuard keep;
  SetPanel(window->panel);
  SetAltView(window->view, -1);
  CXInvalViewRect(window->view, &r);
}

void invalRows(ListView *list, int32_t row) { invalArea(list, rowsFrom(list, row)); }

void invalRect(ListView *list, const Rect &r) { invalArea(list, Rect32{r.top, r.left, r.bottom, r.right}); }

// --- Scroll state and scrolling --------------------------------------------------------------------

void computeScrollState(ListView *list) {
  int16_t height, width;
  viewSize(list, &height, &width);
  // A view 100 high with cells of 16 holds 6 whole rows. Under kListPartialRowVisible the 4 pixels
  // left over count as a seventh, which then also takes part in scrolling and hit testing.
  int32_t rows = height / list->cellHeight;
  if ((list->flags & kListPartialRowVisible) && height % list->cellHeight)
    ++rows;
  int32_t oldRows = list->visibleRows;
  list->visibleRows = rows;
  list->scrollMax = std::max(0, list->itemCount - rows);
  // Rows below the smaller of the two counts are the ones whose look changes. Growing from 6 to 8
  // rows exposes rows 6 and 7; shrinking from 8 to 6 leaves the same area to be cleared.
  if (rows != oldRows)
    invalRows(list, std::min(oldRows, rows));
  int32_t oldTop = list->topItem;
  // With a scroll bar the control's value is the authority and the top item is read back from it,
  // after the new maximum is set. A top item changed without setBarValue would therefore be lost
  // at the next call.
  if (list->scrollBar) {
    FocusGuard keep;
    FocusScrollBars(windowOf(list)->view);
    SetControl32BitMaximum(list->scrollBar, list->scrollMax);
    SetControlViewSize(list->scrollBar, rows);
    list->topItem = std::clamp(GetControl32BitValue(list->scrollBar), 0, list->scrollMax);
  } else {
    // After 20 items in 10 rows shrink to 15, the maximum drops from 10 to 5, and a top item of 10
    // is pulled back to 5 so that the view stays filled.
    list->topItem = std::min(list->topItem, list->scrollMax);
  }
  // A new top shifts each row, so the editor must follow its cell and the whole view is stale.
  if (list->topItem != oldTop) {
    ListViewPlaceEditor(list);
    invalRows(list, 0);
  }
}

void drawRows(ListView *list, const Rect *area, bool eraseFirst);

void setBarValue(ListView *list) {
  if (!list->scrollBar)
    return;
  FocusGuard keep;
  FocusScrollBars(windowOf(list)->view);
  SetControl32BitValue(list->scrollBar, list->topItem);
}

// Makes newTop the top item, clamped to the scroll range, and brings the view up to date by
// shifting pixels where it can. With fromThumb the bar already holds the value the user dragged it
// to, so it is not written again.
void scrollToTop(ListView *list, int32_t newTop, bool fromThumb) {
  if (list->scrollMax == 0)
    return;
  newTop = std::clamp(newTop, 0, list->scrollMax);
  // Writes the present top to the bar before comparing. A request that clamps to the present top
  // returns just below, and the bar must still agree with the top item then.
  if (!fromThumb)
    setBarValue(list);
  int32_t oldTop = list->topItem;
  if (newTop == oldTop)
    return;
  list->topItem = newTop;
  if (!fromThumb)
    setBarValue(list);
  ListViewPlaceEditor(list); // before the exposed rows draw the editor
  VXWindow *window = windowOf(list);
  if (drawingOn(list)) {
    // Positive when the contents move down. From top 5 to 4 at height 16 the shift is +16 and the
    // strip 0 to 16 is exposed; from 4 to 5 it is -16 and the last 16 pixels are. The 64-bit
    // product cannot overflow on long jumps.
    int64_t pixels = int64_t(oldTop - newTop) * list->cellHeight;
    int32_t rowsHeight = list->visibleRows * list->cellHeight;
    // A shift of the full rows height or more leaves no pixels to reuse, and a hidden window has
    // none to move. The limit also keeps the shift within the int16_t that VXScrollRect is given.
    if (pixels > kMaxScrollPixels || pixels < -kMaxScrollPixels || pixels >= rowsHeight ||
        -pixels >= rowsHeight || !visible(list)) {
      invalRows(list, 0);
      if (visible(list))
        drawRows(list, nullptr, true);
    } else {
      Rect rows = {0, 0, int16_t(rowsHeight), list->cellWidth};
      VXScrollRect(window, &rows, 0, int16_t(pixels), nullptr, false);
      Rect exposed = rows;
      if (pixels > 0)
        exposed.bottom = int16_t(pixels);
      else
        exposed.top = int16_t(rowsHeight + pixels);
      drawRows(list, &exposed, true);
    }
  } else {
    // 0 is at or above any top item, so the redraw made when drawing is enabled again covers the
    // whole view.
    list->firstChanged = 0;
  }
  if (window->view)
    (*window->view)->flags |= kViewScrolled;
}

void handleScroll(ListView *list, VXEvent *event) {
  int32_t top = list->topItem;
  switch (event->scroll.part) {
  case kPartLineUp:
    scrollToTop(list, top - 1, false);
    break;
  case kPartLineDown:
    scrollToTop(list, top + 1, false);
    break;
  // Paging keeps one row of the old page in sight. With 10 rows and top 20, page up goes to 11 and
  // shows 11 to 20, so the old top row becomes the last; page down goes to 29, the old last row.
  case kPartPageUp:
    scrollToTop(list, top - list->visibleRows + 1, false);
    break;
  case kPartPageDown:
    scrollToTop(list, top + list->visibleRows - 1, false);
    break;
  case kPartLiveThumb:
    CXDidThumbEvent(windowOf(list)->view, 0);
    [[fallthrough]];
  // The new position is already in the control, so it is read from there; a list without a bar
  // ignores thumb parts.
  case kPartThumb:
    if (list->scrollBar)
      scrollToTop(list, GetControl32BitValue(list->scrollBar), true);
    break;
  case kPartToTop:
    scrollToTop(list, event->scroll.value, false);
    break;
  default:
    break;
  }
}

// --- Drawing and showing changes -----------------------------------------------------------------------

// The row range of the visible rows that meet an area (view coordinates).
bool rowsOfArea(ListView *list, const Rect &area, int32_t *first, int32_t *last) {
  // The area's bottom is exclusive, hence the minus 1 below: an area from 16 to 32 at height 16
  // gives rows 1 to 1, not 1 to 2. The lower bounds keep the parts above the view from giving
  // negative rows.
  int32_t top = std::max<int32_t>(area.top, 0) / list->cellHeight;
  int32_t bottom = (std::max<int32_t>(area.bottom, 1) - 1) / list->cellHeight;
  *first = list->topItem + top;
  *last = std::min(list->topItem + std::min(bottom, list->visibleRows - 1), list->itemCount - 1);
  return area.bottom > area.top && *first <= *last;
}

// Draws the rows that meet the area (null: the whole view) by sending one draw message a row
// between an update-begin and an update-end message. Does nothing while the window is hidden or
// drawing is off, so callers may call it freely.
void drawRows(ListView *list, const Rect *area, bool eraseFirst) {
  if (!visible(list) || !drawingOn(list))
    return;
  int16_t height, width;
  viewSize(list, &height, &width);
  Rect whole = {0, 0, height, std::max(width, list->cellWidth)};
  Rect r = area ? *area : whole;
  int32_t first, last;
  bool any = rowsOfArea(list, r, &first, &last);
  // The begin and end messages go out even when no item meets the area, with item -1 here, so the
  // hook can still deal with the empty space below the items.
  ListViewHookRecord begin = {};
  begin.item = any ? first : -1;
  begin.rect = r;
  (void)ListViewCallHook(list, kListMsgUpdateBegin, &begin);
  // The item count is tested again at each turn because the hook may have removed items while
  // drawing the row before.
  for (int32_t item = first; any && item <= last && item < list->itemCount; ++item) {
    ListViewHookRecord record = hookRecord(list, item);
    // While a row is dragged, a different selected row is the drop target, not a selection. It is
    // drawn plain first and gets its mark from the drag highlight message further down.
    bool dragging = list->dragItem >= 0 && item != list->dragItem;
    if (dragging && record.selected)
      record.selected = 0;
    if (item == list->editItem) {
      record.editor = list->editor;
      record.column = list->editColumn;
    }
    // Tells the hook whether old pixels may still be under the row. showChange passes false
    // because it has erased the area itself; scrolling and single-row drawing pass true.
    record.second.eraseFirst = eraseFirst;
    int32_t answer = ListViewCallHook(list, kListMsgDraw, &record);
    if (item == list->editItem && (answer & kListHandled))
      ListViewDrawEditFrame(list, true);
    if (dragging && selected(list, item)) {
      ListViewHookRecord hilite = hookRecord(list, item);
      hilite.second.draggedItem = list->dragItem;
      hilite.more.above = item < list->dragItem;
      (void)ListViewCallHook(list, kListMsgDragHighlight, &hilite);
    }
  }
  ListViewHookRecord end = {};
  end.item = -1;
  end.rect = r;
  (void)ListViewCallHook(list, kListMsgUpdateEnd, &end);
}

void eraseArea(ListView *list, const Rect32 &area) {
  VXWindow *window = windowOf(list);
  VXWindow *previous = VXSetWindow(window);
  VXSetAltView(window, -1);
  // Plain narrowing would wrap: a bottom of 40000 would become -25536 and turn the rect inside
  // out. The edges are cut at 32767 instead.
  Rect r = {int16_t(std::min<int32_t>(area.top, 32767)), int16_t(area.left),
            int16_t(std::min<int32_t>(area.bottom, 32767)), int16_t(std::min<int32_t>(area.right, 32767))};
  VXRectDispatch(&r, kVXVerbErase);
  (void)VXSetWindow(previous);
}

// Shows a change of the items from `item` on: recorded while drawing is
// off; else the rows from it (or the whole view when the top moved) are
// drawn again at once.
void showChange(ListView *list, int32_t item) {
  if (!drawingOn(list)) {
    // Keeps the lowest index, so one later redraw covers all changes: changes at 8 and then 3
    // leave 3.
    list->firstChanged = std::min(list->firstChanged, item);
    return;
  }
  int32_t oldTop = list->topItem;
  computeScrollState(list);
  bool moved = list->topItem != oldTop;
  // With the top unmoved, a change below the last row shows nothing. With top 20 and 10 rows that
  // is any item from 30 on; the scroll state above still had to be updated for the new count.
  if (!moved && (!visible(list) || item > list->topItem + list->visibleRows - 1))
    return;
  VXWindow *window = windowOf(list);
  if (!visible(list) || window->type != kVXWindowOnScreen)
    return;
  // When the top moved, each row shows a different item and the area starts at row 0; otherwise
  // the rows above the changed item are left untouched.
  Rect32 area = rowsFrom(list, moved ? 0 : item - list->topItem);
  {
    FocusGuard keep;
    SetPanel(window->panel);
    SetAltView(window->view, -1);
    // The area is drawn right below, so it is taken out of the pending update, including what
    // computeScrollState may just have invalidated; otherwise the rows would be drawn twice.
    CXValidViewRect(window->view, &area);
  }
  eraseArea(list, area);
  Rect r = {int16_t(std::min<int32_t>(area.top, 32767)), 0,
            int16_t(std::min<int32_t>(area.bottom, 32767)), int16_t(std::min<int32_t>(area.right, 32767))};
  drawRows(list, &r, false);
}

// The insertion line of a drop target: along the row's top when it lies
// above the dragged item, else 2 pixels above its bottom.
void drawInsertionLine(ListView *list, const ListViewHookRecord &record) {
  VXWindow *window = windowOf(list);
  VXWindow *previous = VXSetWindow(window);
  VXSetAltView(window, -1);
  // Saved because the width and mode set below must not leak into other drawing. In exclusive-or
  // mode a second call for the same row removes the line, which is how it disappears when the
  // mouse moves on and the row is deselected.
  VXPenState pen;
  VXGetPenState(&pen);
  VXPenNormal();
  VXSetPenWidth(2);
  (void)VXSetDrawMode(kDrawModeXor);
  Rect cell = cellRect(list, record.item);
  // The line is 2 pixels thick, so for a cell from 32 to 48 it starts at 46 to stay inside the
  // row.
  int16_t v = record.item < list->dragItem ? cell.top : int16_t(cell.bottom - 2);
  VXMoveTo(cell.left, v);
  VXLineTo(int16_t(cell.right - 2), v);
  VXSetPenState(&pen);
  (void)VXSetWindow(previous);
}

// A row's selection changed: message 1, or during a drag message 14.
void highlightRow(ListView *list, int32_t item) {
  // With drawing off the row is noted as changed, so its new state appears at the redraw that
  // follows enabling.
  if (!drawingOn(list)) {
    list->firstChanged = std::min(list->firstChanged, item);
    return;
  }
  if (!visible(list) || item < list->topItem || item > lastVisible(list))
    return;
  ListViewHookRecord record = hookRecord(list, item);
  if (list->dragItem < 0 || item == list->dragItem) {
    (void)ListViewCallHook(list, kListMsgHighlight, &record);
    return;
  }
  record.second.draggedItem = list->dragItem;
  record.more.above = item < list->dragItem;
  // Here kListHandled does not stop the default: it asks for the insertion line. A hook that marks
  // the target itself leaves that bit out.
  if (ListViewCallHook(list, kListMsgDragHighlight, &record) & kListHandled)
    drawInsertionLine(list, record);
}

// --- Selection ----------------------------------------------------------------------------------------

bool setBit(ListView *list, int32_t item, bool on) {
  // Answers true just when the bit really changed; the click code collects these answers to decide
  // whether to notify.
  if (selected(list, item) == on)
    return false;
  if (!on && item == list->dragItem)
    return false; // the dragged row stays selected while it is tracked
  if (!BitArraySetClear(list->selection, item, on))
    return false;
  // The count is adjusted by one here, unlike in selectAll, which recounts. The bit must be
  // changed before highlightRow, whose record reads the state from the bit array.
  list->selectedCount += on ? 1 : -1;
  highlightRow(list, item);
  return true;
}

// Selects or deselects every item, the visible rows highlighted one by
// one; the dragged row keeps its bit while it is tracked.
bool selectAll(ListView *list, bool select) {
  (void)VXSetListViewEditFocus(windowOf(list), -1, 0);
  // The return value compares this count with the new one, so selecting all of an already fully
  // selected list answers false.
  int32_t before = list->selectedCount;
  // The visible rows go first, one at a time, because they need a highlight message each. The
  // loops after this one change bits without calling the hook.
  for (int32_t item = list->topItem; item <= lastVisible(list); ++item)
    if (selected(list, item) != select && (select || item != list->dragItem)) {
      (void)BitArraySetClear(list->selection, item, select);
      highlightRow(list, item);
    }
  if (select) {
    for (int32_t item = 0; item < list->itemCount; ++item)
      (void)BitArraySet(list->selection, item);
  } else {
    // Jumps from one set bit to the next, starting before item 0, so the cost follows the number
    // of selected items more than the length of the list.
    for (int32_t k = NextSetBit(list->selection, -1); k >= 0; k = NextSetBit(list->selection, k))
      if (k != list->dragItem)
        BitArrayClear(list->selection, k);
  }
  // The loops above changed bits without keeping the count in step, so it is taken afresh from the
  // array.
  list->selectedCount = GetBitArraySetCount(list->selection);
  return list->selectedCount != before;
}

// --- Items --------------------------------------------------------------------------------------

void releaseItems(ListView *list, int32_t from, int32_t to) {
  // Tells the hook about items about to go, from the last to the first. It must run while their
  // bytes are still in the handle, since each record points at them; lists without the flag skip
  // it.
  if (!(list->flags & kListReleaseItems))
    return;
  for (int32_t item = to; item >= from; --item) {
    ListViewHookRecord record = hookRecord(list, item);
    (void)ListViewCallHook(list, kListMsgRelease, &record);
  }
}

// Frees what the record owns but not the record itself. VXInstallListView also calls it on a
// half-made list, in which either the item data or the selection may be missing.
void freeStructures(ListView *list) {
  ListViewDisposeEditor(list);
  if (list->itemData)
    MemFree(list->itemData);
  list->itemData = nullptr;
  DisposeBitArray(list->selection);
  list->selection = nullptr;
}

// Takes the list off its window. restore is true when the window lives on and needs its former
// handler and command procedure back, false when the window is being destroyed.
void removeList(VXWindow *window, ListView *list, bool restore) {
  if (list->flags & kListReleaseItems) {
    // Turns drawing off for good, so that deleting the items merely sends their release messages
    // and draws nothing. The deletion finds the list through the class info, so it has to come
    // before that is destroyed.
    --list->drawingLevel;
    VXDeleteListViewItemData(window, 0, -1);
  }
  // The global must not go on pointing to a window that has no list any more.
  if (gKeySelectList == window)
    gKeySelectList = nullptr;
  if (restore) {
    (void)VXSetWindowEventHandler(window, list->savedHandler);
    (void)VXSetPrepCommandProc(window, list->savedPrepCommand);
    if (window->view)
      (*window->view)->flags &= ~kViewOwnVScroll;
  }
  // The structures are reached through the record, so they are freed before the class info that
  // holds it is destroyed; list must not be used after that.
  freeStructures(list);
  VXDestroyWindowClassInfo(window, kListViewTag);
}

// --- Mouse clicks ----------------------------------------------------------------------------------

// The selection of a click's range [low, high] over the previous range.
struct ClickState {
  int32_t anchor;     // the fixed end of an extended range
  int32_t prevLow;    // the range selected by the previous step
  int32_t prevHigh;
  bool extend;        // the range runs from the anchor
  bool commandToggle; // command held: the first item met decides
  int8_t toggleTo;    // -1 not decided yet; else the state every item takes
  bool changed;       // the selection changed during this click
};

// Goes over the old and new ranges together, so items that dropped out are deselected in the same
// pass. With anchor 5, a previous range of 5 to 8 and the mouse now on 6, it visits 5 to 8, keeps
// 5 and 6 and clears 7 and 8.
void selectRange(ListView *list, ClickState &state, int32_t item) {
  int32_t low = state.extend ? std::min(state.anchor, item) : item;
  int32_t high = state.extend ? std::max(state.anchor, item) : item;
  int32_t from = std::min(state.prevLow, low);
  int32_t to = std::min(std::max(state.prevHigh, high), list->itemCount - 1);
  for (int32_t k = std::max(from, 0); k <= to; ++k) {
    bool inside = k >= low && k <= high;
    if (state.commandToggle) {
      if (!inside)
        continue; // items outside are left alone
      // The first item decides for the whole stroke: starting on a selected row deselects each row
      // the mouse passes, starting on an unselected one selects them.
      if (state.toggleTo < 0)
        state.toggleTo = selected(list, k) ? 0 : 1;
      state.changed |= setBit(list, k, state.toggleTo == 1);
    } else {
      state.changed |= setBit(list, k, inside);
    }
  }
  state.prevLow = low;
  state.prevHigh = high;
}

// The clamped bit is dropped, so a mouse below the rows counts as being on the last one. That lets
// tracking and drops go on outside the view.
int32_t itemUnderMouse(ListView *list) {
  VXWindow *window = windowOf(list);
  VXWindow *previous = VXSetWindow(window);
  VXSetAltView(window, -1);
  Point mouse;
  (void)VXGetMouse(&mouse);
  (void)VXSetWindow(previous);
  return VXListViewItemFromPoint(window, mouse, true) & ~kListClampedBit;
}

// Tracks the mouse while the button is held, one row a step, so that a
// fast move still visits every row; once the button is up the steps go on
// to the row of the release.
void trackClick(ListView *list, ClickState &state, int32_t item) {
  VXWindow *window = windowOf(list);
  // The hook may close the window during tracking, which leaves the pointer stale. The id is
  // looked up again after scrolling and after selecting, and tracking stops if it no longer leads
  // to this window.
  int32_t id = window->id;
  VXUpdateWindow(window, 0);
  int32_t working = item;
  int32_t target = item;
  for (;;) {
    uint32_t start = VXGetTicks();
    VXWindow *previous = VXSetWindow(window);
    Point mouse;
    (void)VXGetMouse(&mouse);
    (void)VXSetWindow(previous);
    if (VXAutoScrollEx(window, mouse.h, mouse.v, nullptr, nullptr)) {
      // Auto-scrolling would run as fast as the machine allows; the step is stretched to
      // kTrackScrollTicks to give it an even pace.
      uint32_t elapsed = GetElapsedTicks(start);
      if (elapsed < kTrackScrollTicks)
        VXDelay(kTrackScrollTicks - elapsed);
    }
    if (VXGetWindowFromId(id) != window)
      return;
    // A mouse that jumps from row 3 to 7 is followed as 4, 5, 6, 7. On the first turn both values
    // are the clicked row, so that row itself is handled first.
    if (working < target)
      ++working;
    else if (working > target)
      --working;
    selectRange(list, state, working);
    if (VXGetWindowFromId(id) != window)
      return;
    // The button is read before the mouse position, so once it is up the target is the row of the
    // release, and the loop ends when the working row has reached it.
    bool down = Button();
    target = itemUnderMouse(list);
    if (!down && working == target)
      break;
  }
}

// Ends a drag: the rows are deselected, the drag forgotten, and a drop on
// another row goes to the hook.
void endDrag(ListView *list, int32_t dropItem) {
  int32_t dragged = list->dragItem;
  // Must be cleared before the deselection below: setBit refuses to deselect the dragged row while
  // it is still recorded here.
  list->dragItem = -1;
  (void)setBit(list, dropItem, false);
  (void)setBit(list, dragged, false);
  if (dropItem < 0 || dropItem == dragged)
    return;
  ListViewHookRecord record = hookRecord(list, dragged);
  record.second.dropItem = dropItem;
  int32_t answer = ListViewCallHook(list, kListMsgDrop, &record);
  // Bit 1 of the answer has the affected rows invalidated, bit 2 has them drawn at once, and bit 1
  // wins when both are set. With neither, the hook has dealt with the display.
  if (!(answer & 3))
    return;
  // Moving item 4 to 9 can shift everything from 4 to 9, so the whole span is refreshed, cut down
  // to the visible rows.
  int32_t from = std::max(std::min(dragged, dropItem), list->topItem);
  int32_t to = std::min(std::max(dragged, dropItem), lastVisible(list));
  for (int32_t item = from; item <= to; ++item) {
    if (answer & 1)
      VXInvalListViewItem(windowOf(list), item);
    else
      VXDrawListViewItem(windowOf(list), item);
  }
}

// A press for the cell editor: the text engine tracks it in the list's
// window.
void editorClick(ListView *list, Point point, const VXEvent *event) {
  VXWindow *previous = ListViewFocus(list);
  VXTEClick(point, 0, event->mouse.modifiers & kVXModifierShift, list->editor);
  (void)VXSetWindow(previous);
}

} // namespace

// --- Hook and notification (shared with the keys) -------------------------------------------------

VXWindow *ListViewFocus(ListView *list) {
  // The window set before is returned so that the caller can hand it back to VXSetWindow when
  // done.
  VXWindow *window = windowOf(list);
  VXWindow *previous = VXSetWindow(window);
  VXSetAltView(window, -1);
  return previous;
}

// Fills in the fields common to all messages and calls the hook with the list's window current. A
// list without a hook answers 0, which callers take as nothing handled.
int32_t ListViewCallHook(ListView *list, int16_t message, ListViewHookRecord *record) {
  if (!list->hook)
    return 0;
  // Taken from the record before the call, because the hook may uninstall the list. Callers that
  // go on using the list after a click message look it up again for the same reason.
  VXWindow *window = windowOf(list);
  record->cellHeight = list->cellHeight;
  record->cellWidth = list->cellWidth;
  record->drawingOn = drawingOn(list);
  VXWindow *previous = ListViewFocus(list);
  int32_t answer = list->hook(window, message, record);
  (void)VXSetWindow(previous);
  return answer;
}

void ListViewSendSelectionNotification(ListView *list, bool doubleClick) {
  // The notification goes directly to the handler the list displaced, not through
  // VXListViewEventHandler; without such a handler nobody is told.
  if (!list->savedHandler)
    return;
  VXEvent event = {};
  event.kind = kVXEventControl;
  event.control.type = kListControlType;
  event.control.data[0] = doubleClick ? 1 : 0;
  (void)list->savedHandler(windowOf(list), &event);
}

// --- Installing ---------------------------------------------------------------------------------------

ListView *VXGetListView(VXWindow *window) {
  if (!window)
    return nullptr;
  // The cast requires the class info header to stay at the start of ListView.
  return reinterpret_cast<ListView *>(VXGetWindowClassInfo(window, kListViewTag));
}

// Answers the cell height in use, or on failure the height reached so far without a list on the
// window. A window that already has a list is refused, so its saved handler cannot become the
// list's own handler.
int16_t VXInstallListView(VXWindow *window, const TextStyle *style, int16_t cellHeight,
                          int32_t itemSize, uint32_t flags, ListViewHook hook) {
  if (!window || window->type != kVXWindowOnScreen || !window->view || VXGetListView(window))
    return cellHeight;
  ListView *list = static_cast<ListView *>(static_cast<void *>(AllocPtrClear(nullptr, sizeof(ListView))));
  if (!list)
    return cellHeight;
  list->selection = CreateBitArray(nullptr, 0);
  if (itemSize > 0)
    list->itemData = AllocHandle(nullptr, 0);
  if (!list->selection || (itemSize > 0 && !list->itemData)) {
    // Nothing is linked to the window yet, so the parts are simply freed; once the class info is
    // set, undoing goes through removeList.
    freeStructures(list);
    MemFreePtr(list);
    return cellHeight;
  }
  // Linked before the handlers are installed, because they find the list through this class info.
  VXSetWindowClassInfo(window, &list->header, kListViewTag);
  list->firstChanged = kListNoChange;
  list->hook = hook;
  list->flags = flags;
  list->itemSize = std::max(itemSize, 0);
  list->savedHandler = VXSetWindowEventHandler(window, VXListViewEventHandler);
  list->savedPrepCommand = VXSetPrepCommandProc(window, VXListViewPrepCommand);
  (*window->view)->flags |= kViewOwnVScroll;
  if (ScrollBar bar = GetViewScrollBar(window->view, 0))
    list->scrollBar = (*bar)->control;
  if (style) {
    if (window->textStyle)
      InstallStyleInStyle(style, window->textStyle, kStylePartFont | kStylePartSize | kStylePartFace);
    else
      window->textStyle = CreateTextStyle(nullptr, style);
    // A height of 0 or less asks for the style's line height plus that many pixels: ascent 12,
    // descent 3, leading 1 and a height of -4 give 16 + 4 = 20. Without a style it just becomes
    // the minimum.
    if (cellHeight <= 0) {
      TextStyle copy = *style;
      TextStyleMetrics m;
      GetStyleMetrics(&copy, &m);
      cellHeight = int16_t(m.ascent + m.descent + m.leading - cellHeight);
    }
  }
  list->cellHeight = std::max(cellHeight, kMinCellHeight);
  list->editItem = -1;
  list->dragItem = -1;
  int16_t height, width;
  viewSize(list, &height, &width);
  list->cellWidth = int16_t(std::clamp<int32_t>(std::max<int32_t>(width, window->padWidth), 0, 32767));
  // Needs the final cell height and may change the view's size, so it comes after the one and
  // before the scroll state is computed.
  if (flags & kListAutoSize)
    VXAutoSizeListView(window);
  if ((flags & kListEditableCells) && !ListViewCreateEditor(list)) {
    removeList(window, list, true);
    return cellHeight;
  }
  computeScrollState(list);
  return list->cellHeight;
}

void VXUnInstallListView(VXWindow *window) {
  if (ListView *list = VXGetListView(window))
    removeList(window, list, true);
}

// --- Queries -----------------------------------------------------------------------------------------

int32_t VXCountListViewItems(VXWindow *window) {
  ListView *list = VXGetListView(window);
  return list ? list->itemCount : 0;
}

void VXGetListViewVisRange(VXWindow *window, int32_t *first, int32_t *last) {
  // Without a list the range is 0 to -1, which a loop from first to last treats as empty.
  ListView *list = VXGetListView(window);
  *first = list ? list->topItem : 0;
  *last = list ? lastVisible(list) : -1;
}

bool VXGetListViewItemRect(VXWindow *window, int32_t item, Rect *out) {
  ListView *list = VXGetListView(window);
  *out = Rect{};
  // The rect is filled in for any item from 0 on, even one scrolled out of view or past the end;
  // the return value tells whether it is really showing.
  if (!list || item < 0)
    return false;
  *out = cellRect(list, item);
  return item < list->itemCount && item >= list->topItem && item <= lastVisible(list);
}

int32_t VXListViewItemFromPoint(VXWindow *window, Point point, bool clamp) {
  ListView *list = VXGetListView(window);
  if (!list)
    return -1;
  int32_t row = std::max<int32_t>(point.v, 0) / list->cellHeight;
  // Without clamping the result can lie beyond the last item, and the caller has to compare it
  // with the count.
  if (!clamp)
    return list->topItem + row;
  bool clamped = false;
  if (row >= list->visibleRows) {
    row = std::max(list->visibleRows - 1, 0);
    clamped = true;
  }
  int32_t item = list->topItem + row;
  // With 3 items in 10 rows of 16, a point at v 100 is row 6, which becomes item 2 with
  // kListClampedBit set. An empty list gives -1, which has each bit set already, so masking the
  // bit off does not give -1 back; test the count first.
  if (item >= list->itemCount) {
    item = list->itemCount - 1;
    clamped = true;
  }
  return clamped ? int32_t(uint32_t(item) | uint32_t(kListClampedBit)) : item;
}

void VXInvalListViewItem(VXWindow *window, int32_t item) {
  ListView *list = VXGetListView(window);
  if (!list || window->type != kVXWindowOnScreen)
    return;
  if (item < 0) {
    invalRows(list, 0);
    return;
  }
  if (item < list->topItem || item > lastVisible(list))
    return;
  invalRect(list, cellRect(list, item));
}

// --- Item data -----------------------------------------------------------------------------------------

int32_t VXGetListViewItemData(VXWindow *window, int32_t item, void *destination) {
  ListView *list = VXGetListView(window);
  if (!list)
    return 0;
  const uint8_t *bytes = itemBytes(list, item);
  if (!bytes)
    return 0;
  // A null destination just asks for the size, which also tells whether the item exists: 0 means
  // it does not, or that the list keeps no data.
  if (destination)
    std::memcpy(destination, bytes, size_t(list->itemSize));
  return list->itemSize;
}

void VXSetListViewItemData(VXWindow *window, int32_t item, const void *source) {
  ListView *list = VXGetListView(window);
  if (!list)
    return;
  uint8_t *bytes = itemBytes(list, item);
  if (!bytes)
    return;
  // A null source zeroes the item. memmove is used because the source may overlap the item's own
  // bytes, such as a record's data pointer. No release message is sent for what is overwritten.
  if (source)
    std::memmove(bytes, source, size_t(list->itemSize));
  else
    std::memset(bytes, 0, size_t(list->itemSize));
  if (drawingOn(list))
    VXDrawListViewItem(window, item);
  else
    list->firstChanged = std::min(list->firstChanged, item);
}

// Inserts n items and answers the index of the first, or -1 with the list unchanged. An index out
// of range, negative ones included, appends.
int32_t VXInsertListViewItemData(VXWindow *window, int32_t index, const void *data, int32_t n) {
  ListView *list = VXGetListView(window);
  if (!list || n <= 0)
    return -1;
  if (index < 0 || index > list->itemCount)
    index = list->itemCount;
  // Written as a subtraction so that a huge n cannot overflow the sum.
  if (n > kBitArrayMaxBits - list->itemCount)
    return -1;
  if (list->itemData) {
    int64_t bytes = int64_t(n) * list->itemSize;
    // The handle's size must fit in 31 bits. With 16-byte items that allows 134217727 of them; the
    // test also keeps the 32-bit offsets below from overflowing.
    if (bytes > 0x7FFFFFFF - int64_t(list->itemCount) * list->itemSize)
      return -1;
    if (InsertInHandle(list->itemData, index * list->itemSize, data, int32_t(bytes)) < 0)
      return -1;
  }
  int32_t oldCount = list->itemCount;
  // Data and selection must agree on the count. When the bit array cannot grow, the bytes just
  // inserted are taken out again.
  if (!SetBitArraySize(list->selection, oldCount + n)) {
    if (list->itemData)
      (void)DeleteFromHandle(list->itemData, index * list->itemSize, n * list->itemSize);
    return -1;
  }
  // The selection follows its items: after inserting 2 at index 3, a selected item 4 is found at
  // 6. Appending moves nothing.
  if (index < oldCount)
    ShiftBitArray(list->selection, index, oldCount + n - index, n, false);
  list->itemCount = oldCount + n;
  // A value of -1, for no item, is below any index here, so it needs no test of its own.
  if (list->dragItem >= index)
    list->dragItem += n;
  if (list->editItem >= index)
    list->editItem += n;
  showChange(list, index);
  return index;
}

void VXDeleteListViewItemData(VXWindow *window, int32_t index, int32_t n) {
  ListView *list = VXGetListView(window);
  if (!list || index < 0 || index >= list->itemCount || n == 0)
    return;
  // A negative n means everything from index on, as removeList uses it; a larger n than remains is
  // cut down to that.
  if (n < 0 || n > list->itemCount - index)
    n = list->itemCount - index;
  // Editing is ended while the item still exists, before its bytes and its index go.
  if (list->editItem >= index && list->editItem < index + n)
    (void)VXSetListViewEditFocus(window, -1, 0);
  releaseItems(list, index, index + n - 1);
  if (list->itemData)
    (void)DeleteFromHandle(list->itemData, index * list->itemSize, n * list->itemSize);
  int32_t oldCount = list->itemCount;
  ShiftBitArray(list->selection, index, oldCount - index, -n, false);
  list->itemCount = oldCount - n;
  (void)SetBitArraySize(list->selection, list->itemCount);
  for (int32_t k = NextSetBit(list->selection, list->itemCount - 1); k >= 0;
       k = NextSetBit(list->selection, k))
    BitArrayClear(list->selection, k); // word rounding keeps bits beyond the count
  // Some of the deleted items may have been selected, so the count is taken anew rather than
  // adjusted.
  list->selectedCount = GetBitArraySetCount(list->selection);
  // Items behind the gap move up: after deleting 2 at index 3, an edited item 7 becomes 5. A
  // dragged item inside the gap becomes -1 instead, as it is gone.
  if (list->editItem >= index + n)
    list->editItem -= n;
  if (list->dragItem >= index + n)
    list->dragItem -= n;
  else if (list->dragItem >= index)
    list->dragItem = -1;
  showChange(list, index);
}

// --- Selection ----------------------------------------------------------------------------------------

int32_t VXGetListViewSelection(VXWindow *window, int32_t from) {
  ListView *list = VXGetListView(window);
  if (!list)
    return -1;
  // NextSetBit looks after the index it is given, hence the minus 1 to include from itself. To
  // walk the selection, pass the last answer plus 1 until -1 comes back.
  int32_t k = NextSetBit(list->selection, std::max(from, 0) - 1);
  return k >= 0 && k < list->itemCount ? k : -1;
}

bool VXSetListViewItemSelected(VXWindow *window, int32_t item, bool select) {
  ListView *list = VXGetListView(window);
  if (!list)
    return false;
  bool multiple = list->flags & kListMultipleSelection;
  if (item == -1 && multiple)
    return selectAll(list, select);
  // In a single-selection list, -1 means item 0 when selecting and the selected item when
  // deselecting. With nothing selected it stays -1 and is refused below.
  if (item == -1)
    item = select ? 0 : VXGetListViewSelection(window, 0);
  if (item < 0 || item >= list->itemCount || selected(list, item) == select)
    return false;
  // Selecting in a single-selection list clears the old selection first. selectAll ends cell
  // editing itself; the other branch has to do it separately.
  if (select && !multiple)
    (void)selectAll(list, false);
  else
    (void)VXSetListViewEditFocus(window, -1, 0);
  return setBit(list, item, select);
}

// --- Scrolling and drawing -------------------------------------------------------------------------------

bool VXRevealListViewItem(VXWindow *window, int32_t item, bool toTop) {
  ListView *list = VXGetListView(window);
  if (!list || list->itemCount == 0)
    return true;
  // While drawing is off, showChange merely records changes, so the visible rows and scroll range
  // may be out of date and are brought up to date before use.
  computeScrollState(list);
  int32_t first = list->topItem, last = lastVisible(list);
  item = std::clamp(item, 0, list->itemCount - 1);
  if (item >= first && item <= last) {
    if (toTop && item != first)
      scrollToTop(list, item, false);
    // True means that the item was showing already, even if it was then moved to the top; false
    // means that it had to be scrolled into view.
    return true;
  }
  // An item above the view becomes the top row, one below it the last row: item 25 with 10 rows
  // gives top 16, showing 16 to 25.
  int32_t newTop = item;
  if (item > last && !toTop)
    newTop = item - (list->visibleRows - 1);
  scrollToTop(list, newTop, false);
  return false;
}

bool VXEnableListViewDrawing(VXWindow *window, bool enable, bool redrawNow) {
  ListView *list = VXGetListView(window);
  if (!list)
    return false;
  list->drawingLevel = int16_t(list->drawingLevel + (enable ? 1 : -1));
  // Just the call that brings the level back to 0 shows the recorded changes, and nothing happens
  // if none were recorded.
  if (enable && list->drawingLevel == 0 && list->firstChanged != kListNoChange) {
    int32_t changed = list->firstChanged;
    // Reset before drawing, so that a change recorded from the hook during the redraw is not wiped
    // out.
    list->firstChanged = kListNoChange;
    if (redrawNow) {
      showChange(list, changed);
    } else {
      computeScrollState(list);
      // A change above the top item still affects the rows in view, so it counts as row 0. The
      // rows are left to the next update event here instead of being drawn at once.
      invalRows(list, std::max(changed - list->topItem, 0));
    }
  }
  return drawingOn(list);
}

void VXDrawListViewItem(VXWindow *window, int32_t item) {
  ListView *list = VXGetListView(window);
  if (!list)
    return;
  // A negative item means the whole view.
  if (item < 0) {
    drawRows(list, nullptr, true);
    return;
  }
  if (item < list->topItem || item > lastVisible(list))
    return;
  Rect r = cellRect(list, item);
  drawRows(list, &r, true);
}

void VXListViewUpdate(VXWindow *window, const Rect *rect, bool eraseFirst) {
  if (ListView *list = VXGetListView(window))
    drawRows(list, rect, eraseFirst);
}

void VXSetListViewCellHeight(VXWindow *window, int16_t height) {
  ListView *list = VXGetListView(window);
  if (!list || height < kMinCellHeight || height == list->cellHeight)
    return;
  list->cellHeight = height;
  computeScrollState(list);
  if (visible(list))
    invalRows(list, 0);
}

void VXAutoSizeListView(VXWindow *window) {
  ListView *list = VXGetListView(window);
  if (!list)
    return;
  int16_t height, width;
  viewSize(list, &height, &width);
  // A view 100 high with cells of 16 has 4 pixels left over; the window's bottom moves up by 4,
  // leaving 6 whole rows.
  int16_t surplus = int16_t(height % list->cellHeight);
  if (surplus == 0)
    return;
  Rect r;
  VXGetWindowPosition(window, &r);
  r.bottom = int16_t(r.bottom - surplus);
  VXSetWindowPosition(window, &r);
}

// --- Mouse clicks ---------------------------------------------------------------------------------------

void VXListViewClick(VXWindow *window, VXEvent *event, bool track) {
  ListView *list = VXGetListView(window);
  if (!list)
    return;
  gKeySelectList = nullptr;
  int32_t id = window->id;
  Point point = {event->mouse.v, event->mouse.h};
  int32_t hit = VXListViewItemFromPoint(window, point, true);
  bool below = list->itemCount == 0 || (hit & kListClampedBit);
  int32_t item = list->itemCount == 0 ? -1 : (hit & ~kListClampedBit);
  bool doubleClick = event->kind == kVXEventDoubleClick;

  // A press inside the active editor belongs to the editor unless the hook
  // takes it or turns it into a click on the row.
  if (list->editor && list->editItem >= 0 && PtInRect(point, &(*list->editor)->viewRect)) {
    ListViewHookRecord inside = hookRecord(list, list->editItem);
    inside.event = event;
    inside.editor = list->editor;
    inside.column = list->editColumn;
    int32_t answer = ListViewCallHook(list, kListMsgEditorClick, &inside);
    // The hook may have closed the window or removed the list, so both are looked up again before
    // anything else is touched.
    if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)) || (answer & kListHandled))
      return;
    if (!(answer & kListContinueAfterEdit)) {
      editorClick(list, point, event);
      return;
    }
  }

  ListViewHookRecord record = hookRecord(list, below ? -1 : item);
  record.event = event;
  // The record's column starts at 0. The hook writes a column above 0 to have that cell edited,
  // and the code below acts on it.
  int32_t answer = ListViewCallHook(list, kListMsgClick, &record);
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
    return;
  if (answer & kListHandled)
    return;
  // The built-in selection is skipped, but the client still hears of the click.
  if (answer & kListNotifyAndStop) {
    ListViewSendSelectionNotification(list, doubleClick);
    return;
  }
  if (list->flags & kListEditableCells) {
    if (record.column > 0 && !(answer & kListKeepSelectionOnEdit))
      (void)selectAll(list, false);
    // Starting an edit may scroll the list or resize the view. The top and view rect are kept to
    // tell whether the press still points at the same spot.
    int32_t topBefore = list->topItem;
    Rect viewBefore;
    VXGetViewRect(window, &viewBefore, 0);
    if (!VXSetListViewEditFocus(window, below ? -1 : item, record.column))
      return;
    if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
      return;
    if (record.column > 0) {
      Rect viewAfter;
      VXGetViewRect(window, &viewAfter, 0);
      // The press lands in the new editor when nothing moved under it.
      if (list->editor && list->topItem == topBefore && EqualRect(&viewBefore, &viewAfter) &&
          PtInRect(point, &(*list->editor)->viewRect))
        editorClick(list, point, event);
      if (!(answer & kListContinueAfterEdit))
        return;
    }
  }

  bool multiple = list->flags & kListMultipleSelection;
  uint32_t modifiers = event->mouse.modifiers;
  // Shift wins over command, and command over kListClickToggles; all three need a
  // multiple-selection list.
  bool shift = multiple && (modifiers & kVXModifierShift);
  bool command = multiple && !shift && (modifiers & kVXModifierCommand);
  bool clickToggle = multiple && !shift && !command && (list->flags & kListClickToggles);
  bool drag = answer & kListDragItem;
  // A drag always tracks, since the drop row is found by following the mouse, and toggling would
  // interfere with the dragged row's selection.
  if (drag) {
    clickToggle = false;
    track = true;
  }

  // Only an extending click counts a click below the items as one on the
  // last item; any other hits no item.
  if (below && !shift)
    item = -1;

  ClickState state = {};
  state.toggleTo = -1;
  state.commandToggle = command;
  int32_t before = list->selectedCount;
  if (shift) {
    int32_t first = VXGetListViewSelection(window, 0);
    int32_t last = LastSetBit(list->selection);
    // The end farther from the click stays fixed. With 3 to 8 selected, a click on 10 keeps 3 and
    // gives 3 to 10; a click on 4 keeps 8 and gives 4 to 8. With nothing selected the range starts
    // at the clicked item.
    if (first < 0)
      state.anchor = item;
    else
      state.anchor = std::abs(item - first) >= std::abs(item - last) ? first : last;
    state.extend = true;
    // The whole old selection counts as the previous range, so selectRange deselects the parts
    // outside the new one: going from 3 to 8 down to 4 to 8 clears 3.
    state.prevLow = first >= 0 ? first : item;
    state.prevHigh = last >= 0 ? last : item;
  } else if (!command && !clickToggle) {
    if (below && (list->flags & kListKeepSelectionBelow))
      return;
    state.changed |= selectAll(list, false);
    if (VXGetWindowFromId(id) != window)
      return;
    state.prevLow = state.prevHigh = item;
  } else {
    state.prevLow = state.prevHigh = item;
  }
  if (item < 0) {
    // A click on no item is reported as a plain selection change, even when it was a double click.
    if (state.changed || doubleClick)
      ListViewSendSelectionNotification(list, false);
    return;
  }
  // Works like a command click whose range grows from the clicked row. Rows the mouse leaves again
  // keep their toggled state, since items outside the range are left alone.
  if (clickToggle) {
    state.extend = true;
    state.anchor = item;
    state.commandToggle = true;
  }
  // From here on setBit refuses to deselect this row and highlightRow sends drag messages for
  // other rows, so it is set after the old selection has been cleared.
  if (drag)
    list->dragItem = item;

  if (track) {
    trackClick(list, state, item);
  } else {
    selectRange(list, state, item);
  }
  if (VXGetWindowFromId(id) != window)
    return;
  if (drag)
    endDrag(list, itemUnderMouse(list));
  // endDrag discards the answers of its deselections, so a difference in the count is what reveals
  // them here.
  state.changed |= list->selectedCount != before;
  if (state.changed || doubleClick)
    ListViewSendSelectionNotification(list, doubleClick);
}

// --- The event handler ------------------------------------------------------------------------------

uint8_t VXListViewEventHandler(VXWindow *window, VXEvent *event) {
  ListView *list = VXGetListView(window);
  if (!list)
    return 0;
  VXEventHandler saved = list->savedHandler;
  // The saved handler goes first, while the items can still be read. It may remove the list
  // itself, so the list is looked up again before it is freed.
  if (event->kind == kVXEventDestroy) {
    if (saved)
      (void)saved(window, event);
    if (ListView *still = VXGetListView(window))
      removeList(window, still, false);
    return 1;
  }
  int32_t id = window->id;
  // The displaced handler gets each other event first and can keep it from the list by answering
  // nonzero. If it closed the window or removed the list, the event counts as handled.
  if (saved && saved(window, event))
    return 1;
  if (VXGetWindowFromId(id) != window || !(list = VXGetListView(window)))
    return 1;
  switch (event->kind) {
  case kVXEventActivate:
    if (!list->editor || list->editItem < 0)
      return 0;
    {
      VXWindow *previous = ListViewFocus(list);
      if (event->activate.active)
        VXTEActivate(list->editor);
      else
        VXTEDeactivate(list->editor);
      (void)VXSetWindow(previous);
    }
    return event->activate.active ? 0 : 1;
  case kVXEventFocus:
    // Losing the focus ends the edit. An edit that refuses to end is reported to the sender
    // through the answer field, if there is one.
    if (!event->focus.gaining && list->editItem >= 0 && !VXSetListViewEditFocus(window, -1, 0) &&
        event->focus.answer)
      *event->focus.answer = 1;
    return 0;
  case kVXEventSize: {
    computeScrollState(list);
    int16_t height, width;
    viewSize(list, &height, &width);
    list->cellWidth = int16_t(std::clamp<int32_t>(std::max<int32_t>(width, window->padWidth), 0, 32767));
    // The cell width may have changed, so the editor is placed anew. The invalid area reaches 2
    // pixels beyond it to take in the surroundings of the edit frame.
    if (list->editor && list->editItem >= 0) {
      ListViewPlaceEditor(list);
      Rect around = (*list->editor)->viewRect;
      InsetRect(&around, -2, -2);
      invalRect(list, around);
    }
    return 0;
  }
  case kVXEventUpdate:
    drawRows(list, &event->update.rect, false);
    return 1;
  case kVXEventMouseDown:
  case kVXEventDoubleClick:
    if (window->view && GetAltView(window->view) >= 0)
      return 0;
    VXListViewClick(window, event, true);
    return 1;
  case kVXEventScroll:
    // The list handles one axis itself, by whole rows; scrolling along the other is left to the
    // caller.
    if (event->scroll.axis != 0)
      return 0;
    handleScroll(list, event);
    return 1;
  case kVXEventScrollTo:
    // Rows are scrolled by handleScroll, so the vertical part is removed from the event, and
    // answering 0 lets the rest of it go on.
    event->scrollTo.v = 0;
    return 0;
  case kVXEventKey:
    return ListViewHandleKey(list, event) ? 1 : 0;
  case kVXEventCommand:
    return ListViewHandleCommand(list, event);
  default:
    return 0;
  }
}

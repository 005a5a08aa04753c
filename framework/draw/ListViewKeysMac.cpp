// ListViewKeysMac.cpp - the list view's keyboard: moving the selection, type-select, and the edit cell's calls (the Mac program).
#include "framework/draw/ListView.h"

#include "foundation/Ticks.h"

#include "carbon/Sound.h"

#include <algorithm>
#include <cstring>

// From ListViewMac.cpp.
int32_t ListViewCallHook(ListView *list, int16_t message, ListViewHookRecord *record);
void ListViewSendSelectionNotification(ListView *list, bool doubleClick);
bool ListViewHandleKey(ListView *list, VXEvent *event);
uint8_t ListViewHandleCommand(ListView *list, VXEvent *event);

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

bool ListViewHandleKey(ListView *list, VXEvent *event) {
  VXWindow *window = list->header.window;
  if (list->editItem >= 0) {
    // FIXME: keys for the cell editor go to the text-editing engine once
    // editable cells exist; no cell can be edited before then.
    return false;
  }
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

uint8_t ListViewHandleCommand(ListView *list, VXEvent *event) {
  (void)list;
  (void)event;
  // FIXME: cut, copy, paste and clear of the cell editor, once editable
  // cells exist.
  return 0;
}

// --- The edit cell -------------------------------------------------------------------------------------

bool VXSetListViewEditFocus(VXWindow *window, int32_t item, int16_t column) {
  ListView *list = VXGetListView(window);
  if (!list)
    return false;
  if (item < 0 || item >= list->itemCount || column <= 0) {
    list->editItem = -1;
    list->editColumn = 0;
    return true; // no cell was being edited
  }
  // FIXME: editing a cell needs the cell editor of the text-editing engine;
  // lists without an editor refuse.
  return list->editor != nullptr;
}

int32_t VXGetListViewEditFocus(VXWindow *window, int16_t *column, int16_t *selStart,
                               int16_t *selEnd) {
  ListView *list = VXGetListView(window);
  if (!list || list->editItem < 0)
    return -1;
  if (column)
    *column = list->editColumn;
  if (selStart)
    *selStart = 0;
  if (selEnd)
    *selEnd = 0;
  return list->editItem;
}

bool VXIsListViewCellDirty(VXWindow *window) {
  ListView *list = VXGetListView(window);
  return list && list->editItem >= 0;
}

bool VXFlushListViewEditField(VXWindow *window) {
  ListView *list = VXGetListView(window);
  return !list || list->editItem < 0;
}

bool VXListViewEditCellPasteFilter(const char *character) {
  uint8_t c = uint8_t(*character);
  return (c >= 32 && c <= 126) || c >= 128 || c == '\t';
}

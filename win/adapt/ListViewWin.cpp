// ListViewWin.cpp - what the Windows program's control layer may change of a list view after its installation: the multiple-selection, keep-selection and click-toggle flags.
#include "framework/draw/ListView.h"

namespace {

// The flags that may change after installation.
constexpr uint32_t kChangeableFlags = kListMultipleSelection | kListKeepSelectionBelow | kListClickToggles;

} // namespace

uint32_t VXSetListViewFlags(VXWindow *window, uint32_t set, uint32_t clear) {
  ListView *list = VXGetListView(window);
  if (!list)
    return 0;
  uint32_t old = list->flags;
  list->flags = (old & ~(clear & kChangeableFlags)) | (set & kChangeableFlags);
  return old;
}

namespace {

// Sets or clears one flag; answers its old state.
uint8_t setFlag(VXWindow *window, uint32_t flag, uint8_t on) {
  uint32_t old = VXSetListViewFlags(window, on ? flag : 0u, on ? 0u : flag);
  return (old & flag) ? 1 : 0;
}

} // namespace

uint8_t VXSetListViewMultiSelect(VXWindow *window, uint8_t on) { return setFlag(window, kListMultipleSelection, on); }

uint8_t VXSetListViewClickToggles(VXWindow *window, uint8_t on) { return setFlag(window, kListClickToggles, on); }

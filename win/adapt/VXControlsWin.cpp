// VXControlsWin.cpp - the Windows program's controls of each type, tab items, and the operations only the Windows program has: list-box options and the radio buttons' focus stops.
//
// Every type is made by MXNewControl with the procID it is given: the
// edit-text and list-box procIDs reach the definitions registered under 17
// and 22, so no control is made custom here. A password field keeps its
// text as given (the edit control shows bullets for its variant); tab
// labels become items of the native tab control.
//
// Divisions: creation and tab labels; list-box options; radio buttons.
#include "framework/draw/VXControlsPrivate.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/ListBox.h"
#include "framework/draw/ListView.h"

#include "foundation/Strings.h"

#include "win/adapt/ControlWrappersWin.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>

#include <cstring>

namespace {

constexpr int kMaxLabelCharacters = 61; // characters kept of one tab label
constexpr ResType kTextTag = kControlEditTextTextTag;

// The item's control when it is of the type, else null.
ControlWrapper controlOfType(VXWindow *window, uint16_t itemId, VXControlType type) {
  VXControlType found = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &found);
  return found == type ? w : nullptr;
}

} // namespace

// --- Creation and tab labels --------------------------------------------------------------------------

ControlWrapper NewPlatformControl(View view, VXControlType type, int16_t procID, const Rect *rect,
                                  ConstStr255Param title, int16_t value, int16_t minimum, int16_t maximum,
                                  uint32_t itemWord, const char *) {
  switch (type) {
  case kVXEditText:
    (void)EditControlDefinition(); // registered under 17 before its first field
    break;
  case kVXListBox:
    // The list box is the list-box code's: registered under 22, with its list window.
    return NewListBoxControl(view, rect, title, value, minimum, maximum, itemWord);
  default:
    break;
  }
  return MXNewControl(view, rect, title, 0, value, minimum, maximum, procID, itemWord);
}

void SetPlatformCreationContents(ControlWrapper wrapper, VXControlType type, int16_t, const char *contents) {
  if ((type == kVXEditText || type == kVXStaticText) && contents && *contents)
    (void)MXSetControlData(wrapper, kControlEntireControl, kTextTag, Size(std::strlen(contents)), contents);
  else if (type == kVXTabs)
    InsertTabItems(wrapper, contents);
}

// ParseTabLabel: labels are split at "|"; "\" quotes the next character;
// "#" and digits at a label's start name an icon suite, which is read and
// not used. A final empty label is no label.
bool ParseTabLabel(const char **cursor, char *label) {
  label[0] = 0;
  const char *p = *cursor;
  if (!p || !*p)
    return false;
  int length = 0;
  bool hadIcon = false;
  bool atStart = true;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0)
      break;
    ++p;
    if (c == '|')
      break;
    if (c == '\\') {
      c = static_cast<unsigned char>(*p);
      if (!c)
        break;
      ++p;
    } else if (c == '#' && atStart && !hadIcon) {
      while (*p >= '0' && *p <= '9')
        ++p;
      hadIcon = true;
      continue;
    }
    atStart = false;
    if (length < kMaxLabelCharacters)
      label[length++] = char(c);
  }
  label[length] = 0;
  *cursor = p;
  return length > 0 || hadIcon || *p;
}

void InsertTabItems(ControlWrapper control, const char *labels) {
  HWND tabs = MXGetControlHWND(control);
  if (!tabs || !labels)
    return;
  const char *cursor = labels;
  char label[kMaxLabelCharacters + 1];
  int index = int(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  while (ParseTabLabel(&cursor, label)) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = label;
    item.iImage = -1;
    item.lParam = 0;
    if (SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(index), LPARAM(&item)) >= 0)
      ++index;
  }
}

// --- List-box options ------------------------------------------------------------------------------------

// VXSetListBoxOptions: kept in the list box's option word, and carried
// over to its list view as the flags 0x01, 0x10 and 0x02.
uint32_t VXSetListBoxOptions(VXWindow *window, uint16_t itemId, uint32_t options) {
  ControlWrapper w = controlOfType(window, itemId, kVXListBox);
  ListBoxInfo *info = w ? GetListBoxInfoFromControl(w) : nullptr;
  if (!info)
    return 0;
  const uint32_t previous = info->options;
  if (previous == options)
    return previous;
  info->options = options;
  if (VXWindow *list = GetListBoxControlWindow(w)) {
    (void)VXSetListViewMultiSelect(list, (options & kVXListBoxMultiSelect) != 0);
    (void)VXSetListViewClickToggles(list, (options & kVXListBoxClickToggles) != 0);
    const uint32_t keep = (options & kVXListBoxKeepOnEmptyClick) ? uint32_t(kListKeepSelectionBelow) : 0;
    (void)VXSetListViewFlags(list, keep, kListKeepSelectionBelow & ~keep);
  }
  return previous;
}

// --- Radio buttons -----------------------------------------------------------------------------------------

void ExcludeUnselectedRadioButtons(VXWindow *window, uint8_t exclude) {
  View view = ControlsViewOf(window);
  if (!view)
    return;
  for (ControlWrapper w = ViewControls(view); w; w = w->next) {
    if (ItemTypeOf(w) != kVXRadioButton)
      continue;
    VDRControl *c = VDRLookupControl(w->control);
    if (!c)
      continue;
    if (exclude && GetControl32BitValue(w->control) != 1)
      c->flags |= kVDRControlNoFocusStop;
    else
      c->flags &= UInt8(~kVDRControlNoFocusStop);
  }
}

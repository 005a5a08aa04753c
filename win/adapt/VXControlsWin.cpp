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

#include "foundation/Strings.h"

#include "win/adapt/ControlWrappersWin.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>

#include <cstring>

namespace {

constexpr int kMaxLabelCharacters = 61; // characters kept of one tab label
constexpr ResType kTextTag = kControlEditTextTextTag;
// FIXME: the list box's option word belongs to the list box record; until the
// Windows list-box code keeps it, the options are a property of the control.
constexpr uint32_t kTagListBoxOptions = 0x6C626F70; // 'lbop'

// The item's control when it is of the type, else null.
ControlWrapper controlOfType(VXWindow *window, uint16_t itemId, VXControlType type) {
  VXControlType found = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &found);
  return found == type ? w : nullptr;
}

} // namespace

// --- Creation and tab labels --------------------------------------------------------------------------

ControlWrapper NewPlatformControl(View view, VXControlType, int16_t procID, const Rect *rect,
                                  ConstStr255Param title, int16_t value, int16_t minimum, int16_t maximum,
                                  uint32_t itemWord, const char *) {
  // FIXME: a new list box is set up by the Windows list-box code
  // (SetupListBoxControl) once that code exists.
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

uint32_t VXSetListBoxOptions(VXWindow *window, uint16_t itemId, uint32_t options) {
  ControlWrapper w = controlOfType(window, itemId, kVXListBox);
  if (!w)
    return 0;
  // FIXME: the options live in the list box's option word and are carried
  // over to its list view (VXSetListViewMultiSelect,
  // VXSetListViewClickToggles, VXSetListViewFlags) once the Windows
  // list-box code exists; until then they are kept with the control.
  uint32_t previous = 0;
  (void)CXGetControlProperty(w, kTagListBoxOptions, &previous, sizeof previous);
  if (previous != options)
    (void)CXSetControlProperty(w, kTagListBoxOptions, &options, sizeof options);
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
      c->flags |= kFlagNoFocusStop;
    else
      c->flags &= UInt8(~kFlagNoFocusStop);
  }
}

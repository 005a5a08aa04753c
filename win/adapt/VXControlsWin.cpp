// VXControlsWin.cpp - the Windows program's controls of each type, tab items, and the item operations only the Windows program has: item text and numbers, list item data, list-box options and the radio buttons' focus stops.
//
// Every type is made by MXNewControl with the procID it is given: the
// edit-text and list-box procIDs reach the definitions registered under 17
// and 22, so no control is made custom here. A password field keeps its
// text as given (the edit control shows bullets for its variant); tab
// labels become items of the native tab control.
//
// Divisions: creation and tab labels; item text and numbers; list data and
// options; radio buttons.
#include "framework/draw/VXControlsPrivate.h"

#include "foundation/Strings.h"

#include "win/adapt/ControlWrappersWin.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxLabelCharacters = 61; // characters kept of one tab label
constexpr int kItemTextLimit = 255;     // characters of an item's text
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

// --- Item text and numbers ----------------------------------------------------------------------------------

ControlWrapper GetItemTextControl(VXWindow *window, uint16_t itemId, uint8_t *outIsTitle) {
  if (outIsTitle)
    *outIsTitle = 0;
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &type);
  switch (type) {
  case kVXPushButton:
  case kVXCheckBox:
  case kVXRadioButton:
  case kVXGroupBox:
    if (outIsTitle)
      *outIsTitle = 1;
    return w;
  case kVXEditText:
  case kVXStaticText:
    return w;
  default:
    return nullptr;
  }
}

OSErr VXSetItemText(VXWindow *window, uint16_t itemId, const char *text) {
  uint8_t isTitle = 0;
  ControlWrapper w = GetItemTextControl(window, itemId, &isTitle);
  if (!w)
    return noErr;
  if (!text)
    text = "";
  CurrentWindowGuard current(window);
  if (isTitle) {
    Str255 title;
    StrCpyC2P(title, text);
    SetControlTitle(w->control, title);
    return noErr;
  }
  const OSErr err = MXSetControlData(w, kControlEntireControl, kTextTag, Size(std::strlen(text)), text);
  if (ItemTypeOf(w) == kVXStaticText)
    Draw1Control(w->control);
  return ItemTypeOf(w) == kVXEditText ? err : noErr;
}

// VXGetItemText: buffer holds 256 bytes, so that 255 characters keep room
// for the terminator. A longer text is cut to 255 characters.
void VXGetItemText(VXWindow *window, uint16_t itemId, char *buffer) {
  buffer[0] = 0;
  uint8_t isTitle = 0;
  ControlWrapper w = GetItemTextControl(window, itemId, &isTitle);
  if (!w)
    return;
  if (isTitle) {
    Str255 title;
    GetControlTitle(w->control, title);
    std::memcpy(buffer, title + 1, title[0]);
    buffer[title[0]] = 0;
    return;
  }
  Size size = 0;
  if (GetControlData(w->control, kControlEntireControl, kTextTag, kItemTextLimit, buffer, &size) == noErr) {
    buffer[size < kItemTextLimit ? size : kItemTextLimit] = 0;
    return;
  }
  if (size <= kItemTextLimit)
    return;
  // Longer than the buffer: read it whole, keep the first 255 characters.
  if (char *whole = AllocPtr(nullptr, int32_t(size))) {
    if (GetControlData(w->control, kControlEntireControl, kTextTag, size, whole, nullptr) == noErr) {
      std::memcpy(buffer, whole, kItemTextLimit);
      buffer[kItemTextLimit] = 0;
    }
    MemFreePtr(whole);
  }
}

void VXSetItemNumber(VXWindow *window, uint16_t itemId, int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(n));
  (void)VXSetItemText(window, itemId, text);
}

void VXSetItemUnsigned(VXWindow *window, uint16_t itemId, uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(n));
  (void)VXSetItemText(window, itemId, text);
}

// VXGetItemNumber: strtol in 32 bits (long is 32-bit on Windows), so that
// out-of-range text saturates instead of wrapping.
int32_t VXGetItemNumber(VXWindow *window, uint16_t itemId) {
  char text[kItemTextLimit + 1];
  VXGetItemText(window, itemId, text);
  const long n = std::strtol(text, nullptr, 10);
  return int32_t(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}

namespace {

bool hasKeyboardFocus(VXWindow *window, uint16_t itemId) { return VXGetFocusItem(window, nullptr) == int16_t(itemId); }

// Rewrites an edit field, keeping its selection (clamped to the new text)
// or selecting all of it when it has the keyboard focus.
void rewriteField(VXWindow *window, uint16_t itemId, const char *text, bool selectAll) {
  int16_t start = -1, end = -1;
  const bool focused = hasKeyboardFocus(window, itemId);
  if (focused)
    VXGetItemTextSelection(window, itemId, &start, &end);
  (void)VXSetItemText(window, itemId, text);
  if (!focused)
    return;
  if (selectAll)
    VXSelectItemText(window, itemId, 0, kItemTextLimit);
  else if (start >= 0)
    VXSelectItemText(window, itemId, start, end);
}

} // namespace

int16_t VXTruncateItemText(VXWindow *window, uint16_t itemId, int16_t n) {
  if (!controlOfType(window, itemId, kVXEditText) || n < 0)
    return 0;
  char text[kItemTextLimit + 1];
  VXGetItemText(window, itemId, text);
  const int16_t length = int16_t(std::strlen(text));
  if (length <= n)
    return length;
  text[n] = 0;
  rewriteField(window, itemId, text, false);
  return n;
}

uint8_t VXValidateNumberItem(VXWindow *window, uint16_t itemId, int32_t minimum, int32_t maximum,
                             uint8_t isSigned) {
  if (!controlOfType(window, itemId, kVXEditText))
    return 0;
  char text[kItemTextLimit + 1];
  VXGetItemText(window, itemId, text);
  const int16_t limit = text[0] == '-' ? 11 : 10;
  if (int16_t(std::strlen(text)) > limit) {
    (void)VXTruncateItemText(window, itemId, limit);
    text[limit] = 0;
  }
  // The number in 64 bits, so that signed and unsigned compare alike.
  int64_t number = 0;
  const bool loneMinus = isSigned && std::strcmp(text, "-") == 0;
  if (loneMinus) {
    if (minimum < 0)
      return 0; // the user is still typing
  } else {
    char *end = nullptr;
    number = isSigned ? int64_t(int32_t(std::strtol(text, &end, 10)))
                      : int64_t(uint32_t(std::strtoul(text, &end, 10)));
    if (end && *end) {
      (void)VXTruncateItemText(window, itemId, int16_t(end - text));
      *end = 0;
    }
  }
  const int64_t low = isSigned ? int64_t(minimum) : int64_t(uint32_t(minimum));
  const int64_t high = isSigned ? int64_t(maximum) : int64_t(uint32_t(maximum));
  const int64_t typed = number;
  if (number < low && low < 2)
    number = low;
  if (number > high)
    number = high;
  char rewritten[16];
  auto format = [&](int64_t value) {
    if (isSigned)
      std::snprintf(rewritten, sizeof rewritten, "%ld", long(value));
    else
      std::snprintf(rewritten, sizeof rewritten, "%lu", static_cast<unsigned long>(value));
  };
  if (!text[0] || (number == 0 && low < 1)) {
    number = isSigned && low < 0 ? 0 : low;
    format(number);
    rewriteField(window, itemId, rewritten, true);
  } else if (number != typed) {
    format(number);
    rewriteField(window, itemId, rewritten, false);
  }
  return low <= number && number <= high;
}

// --- List data and options ------------------------------------------------------------------------------------

uint32_t VXGetListItemData(VXWindow *window, uint16_t itemId, int16_t index) {
  ControlWrapper w = controlOfType(window, itemId, kVXPopupMenu);
  MenuRef menu = w ? GetListButtonMenu(w) : nullptr;
  // FIXME: a list box answers its item's data value (the list box's own
  // item records) once the Windows list-box code exists.
  if (!menu || index < 0 || index >= CountMenuItems(menu))
    return 0;
  URefCon value = 0;
  if (GetMenuItemRefCon(menu, MenuItemIndex(index + 1), &value) != noErr)
    return 0;
  return uint32_t(reinterpret_cast<uintptr_t>(value));
}

void VXSetListItemData(VXWindow *window, uint16_t itemId, int16_t index, uint32_t data) {
  ControlWrapper w = controlOfType(window, itemId, kVXPopupMenu);
  MenuRef menu = w ? GetListButtonMenu(w) : nullptr;
  // FIXME: a list box writes its item's data value back, when it changes,
  // once the Windows list-box code exists.
  if (!menu || index < 0 || index >= CountMenuItems(menu))
    return;
  (void)SetMenuItemRefCon(menu, MenuItemIndex(index + 1), reinterpret_cast<URefCon>(uintptr_t(data)));
}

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

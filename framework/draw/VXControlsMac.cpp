// VXControlsMac.cpp - the Mac program's controls of each type, with the tab definition built from label text.
//
// Edit and static text get their text as control data (a password field
// its real text as 'pass'), tabs their labels through the 'tab#' resource
// the tab definition reads, and popups and bevel buttons the behaviour
// bits of their definitions.
#include "framework/draw/VXControlsPrivate.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/ListBox.h"

#include "foundation/PlatformHelpers.h"
#include "foundation/Strings.h"

#include "carbon/MacErrors.h"
#include "carbon/Resources.h"

#include <cstring>

// --- The tab definition -----------------------------------------------------------------------------------

namespace {

constexpr int kMaxLabelCharacters = 61; // characters kept of one label
constexpr int kLabelDropped = 1000;     // a count that drops every further character

struct TabEntry {
  int16_t iconId;
  uint8_t length;
  char name[kMaxLabelCharacters];
};

bool appendTab(Handle tabs, const TabEntry &entry) {
  uint8_t bytes[2 + 1 + kMaxLabelCharacters + 6] = {};
  std::memcpy(bytes, &entry.iconId, 2);
  bytes[2] = entry.length;
  std::memcpy(bytes + 3, entry.name, entry.length);
  if (MacPtrAndHand(bytes, tabs, 3 + entry.length + 6) != noErr)
    return false;
  int16_t count;
  std::memcpy(&count, *tabs + 2, 2);
  ++count;
  std::memcpy(*tabs + 2, &count, 2);
  return true;
}

// Rewrites 'tab#' 8000 from label text: labels split at "|", "\" quotes the
// next character, "#" and digits at a label's start name its icon suite.
void buildTabResource(Handle tabs, const char *text) {
  SetHandleSize(tabs, 4);
  if (GetHandleSize(tabs) != 4)
    return;
  const int16_t zero = 0;
  std::memcpy(*tabs + 2, &zero, 2);
  const char *p = text ? text : "";
  TabEntry entry{};
  int count = 0; // characters met in the label, kept or not
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p++);
    if (c == '\\') {
      c = static_cast<unsigned char>(*p);
      if (!c)
        break;
      ++p;
    } else if (c == '#' && entry.iconId == 0) {
      while (*p >= '0' && *p <= '9')
        entry.iconId = int16_t(entry.iconId * 10 + (*p++ - '0'));
      count = kLabelDropped;
      continue;
    } else if (c == '|') {
      if (!appendTab(tabs, entry))
        return;
      entry = TabEntry{};
      count = 0;
      continue;
    } else if (c == 0) {
      break;
    }
    if (count < kMaxLabelCharacters)
      entry.name[entry.length++] = char(c);
    ++count;
  }
  if (entry.length || entry.iconId)
    (void)appendTab(tabs, entry);
}

} // namespace

// --- Creation ------------------------------------------------------------------------------------------------

ControlWrapper NewPlatformControl(View view, VXControlType type, int16_t procID, const Rect *rect,
                                  ConstStr255Param title, int16_t value, int16_t minimum, int16_t maximum,
                                  uint32_t itemWord, const char *contents) {
  Handle tabs = nullptr;
  bool frameworkField = false;
  switch (type) {
  case kVXScrollBar:
    procID = kControlScrollBarLiveProc;
    break;
  case kVXEditText:
    // A plain field is the framework's own edit-text definition; a password
    // field is the platform's.
    frameworkField = procID != kControlEditTextPasswordProc;
    break;
  case kVXPopupMenu:
    minimum = int16_t(kControlPopupButtonNoMenuID);
    break;
  case kVXTabs:
    tabs = GetLoadedResource(kTagTabResource, kTabResourceId);
    if (tabs)
      buildTabResource(tabs, contents);
    value = kTabResourceId;
    break;
  case kVXBevelButton:
    minimum = int16_t(minimum | kControlBehaviorOffsetContents | kControlContentIconSuiteRes);
    break;
  default:
    break;
  }
  // A list box is the framework's own definition with its list window.
  ControlWrapper wrapper =
      type == kVXListBox ? NewListBoxControl(view, rect, title, value, minimum, maximum, itemWord)
      : frameworkField   ? MXNewCustomControl(view, rect, title, 0, value, minimum, maximum, itemWord,
                                              kDefTypeFrameworkEditText, EditControlDefinition())
                         : MXNewControl(view, rect, title, 0, value, minimum, maximum, procID, itemWord);
  if (tabs)
    HPurge(tabs);
  if (wrapper && type == kVXListBox && procID == kControlListBoxAutoSizeProc)
    VXAutoSizeListView(GetListBoxControlWindow(wrapper));
  return wrapper;
}

// A password field gets its real text as 'pass' and shows a bullet per
// character by itself; its 'text' is not written afterwards, since a
// password control takes a new 'text' as its password and the bullets
// would replace what was typed.
void SetPlatformCreationContents(ControlWrapper wrapper, VXControlType type, int16_t procID, const char *contents) {
  if ((type != kVXEditText && type != kVXStaticText) || !contents || !*contents)
    return;
  const Size length = Size(std::strlen(contents));
  const ResType tag = procID == kControlEditTextPasswordProc ? kControlEditTextPasswordTag : kControlEditTextTextTag;
  (void)MXSetControlData(wrapper, kControlEntireControl, tag, length, contents);
}

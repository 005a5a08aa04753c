// VXControlInputWin.cpp - the Windows program's keyboard focus: push buttons, check boxes and radio buttons hold it besides edit text and list boxes; Tab stops on the selected button of each radio group, and the arrows move within a group.
//
// The window layer turns an up or down arrow (left and right become up and
// down) typed on a focused radio button into a key with no character; the
// control layer makes it a keyboard-navigation event with the arrow flag,
// which selects and focuses the next button of the group, wrapping round.
#include "framework/draw/VXControlsPrivate.h"

#include "win/carbon/CarbonPrivate.h"

namespace {

constexpr uint8_t kVirtualKeyUp = VK_UP;
constexpr uint8_t kVirtualKeyDown = VK_DOWN;

// Shows the focus rectangles and mnemonics, which Windows hides until the
// keyboard is first used.
void showKeyboardCues(VXWindow *window) {
  HWND hwnd = window->cxWindow ? VDRWindowHWND(window->cxWindow->window) : nullptr;
  if (hwnd)
    SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
}

// The next radio button of the item's group, wrapping round; 0 when the
// item is in no group.
uint16_t nextInRadioGroup(VXWindow *window, uint16_t itemId, bool backwards) {
  int16_t first = -1, last = -1;
  (void)VXGetRadioGroupInfo(window, itemId, &first, &last);
  if (first <= 0 || last < first)
    return 0;
  if (backwards)
    return uint16_t(itemId <= first ? last : itemId - 1);
  return uint16_t(itemId >= last ? first : itemId + 1);
}

} // namespace

uint8_t VXDefaultKeyboardNavigation(VXWindow *window, VXEvent *event) {
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  showKeyboardCues(window);
  if (event->navigation.arrow) {
    const uint16_t next = nextInRadioGroup(window, event->navigation.item, event->navigation.backwards);
    ControlWrapper target = next ? VXGetControl(window, next, nullptr) : nullptr;
    if (!target)
      return 0;
    SendItemControlEvent(window, target, 0, 0);
    return VXSetFocusItem(window, next);
  }
  // Only the selected button of each radio group is a stop of the walk.
  ExcludeUnselectedRadioButtons(window, 1);
  const uint8_t moved = MoveKeyboardFocus(window, event->navigation.backwards);
  ExcludeUnselectedRadioButtons(window, 0);
  return moved;
}

bool TakePlatformControlKey(ControlWrapper wrapper, CXMessage *keyMessage) {
  const uint8_t character = uint8_t(keyMessage->message & 0xFF);
  const uint8_t keyCode = uint8_t((keyMessage->message >> 8) & 0xFF);
  if (ItemTypeOf(wrapper) != kVXRadioButton || character != 0 ||
      (keyCode != kVirtualKeyUp && keyCode != kVirtualKeyDown))
    return false;
  VXWindow *window = VXGetControlWindow(wrapper);
  if (!window)
    return false;
  VXEvent event = {};
  event.kind = kVXEventKeyboardNavigation;
  event.navigation.item = ItemIdOf(wrapper);
  event.navigation.type = kVXRadioButton;
  event.navigation.backwards = keyCode == kVirtualKeyUp;
  event.navigation.arrow = 1;
  (void)DispatchEvent(window, &event);
  return true;
}

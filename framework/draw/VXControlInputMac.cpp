// VXControlInputMac.cpp - the Mac program's focus walk: only edit text (focus part 5) and list boxes (focus part 24) hold the focus, and Tab walks it through them.
#include "framework/draw/VXControlsPrivate.h"

uint8_t VXDefaultKeyboardNavigation(VXWindow *window, VXEvent *event) {
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  return MoveKeyboardFocus(window, event->navigation.backwards);
}

bool TakePlatformControlKey(ControlWrapper, CXMessage *) { return false; }

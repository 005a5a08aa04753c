// MenusCore.h - private to the Carbon layers: the platform seam of the Menu Manager calls written once in MenusCore.cpp.
//
// MenusCore.cpp holds the Menu Manager calls whose logic both layers share:
// the command calls (over GetIndMenuItemWithCommandID and the item calls),
// CheckMenuItem and AppendMenuItemText. What differs is whether the system has menu items
// of its own that are reached by command alone (the Mac's application menu
// has Preferences and Quit); each platform layer defines the two calls below.
#pragma once

#include "carbon/Menus.h"

/// Records whether a command of the system's own menu items is enabled;
/// a command the system has no item for is ignored.
void VDRSetSystemMenuCommandEnabled(MenuCommand command, bool enabled);
/// Whether a command of the system's own menu items is enabled; false for a
/// command the system has no item for.
bool VDRSystemMenuCommandEnabled(MenuCommand command);

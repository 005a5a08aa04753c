// MenusCore.cpp - the Menu Manager calls both Carbon layers share: enabling menu commands, checking an item and appending an item's text.
//
// A command is found as GetIndMenuItemWithCommandID finds it (in a menu and
// its submenus, or with no menu in the menu bar's menus) and changed with
// the item calls, so each layer's own item records decide what enabling
// means there. With no menu the system's own items are reached as well
// (MenusCore.h).
#include "carbon/core/MenusCore.h"

namespace {

void setCommandEnabled(MenuRef inMenu, MenuCommand command, bool enabled) {
  if (!inMenu)
    VDRSetSystemMenuCommandEnabled(command, enabled);
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(inMenu, command, 1, &menu, &item) != noErr)
    return;
  if (enabled)
    EnableMenuItem(menu, item);
  else
    DisableMenuItem(menu, item);
}

} // namespace

// AppendMenuItemText: the text after the last item (an index past the end
// inserts there).
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString) {
  return InsertMenuItemText(menu, inString, 0xFFFF);
}

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
  setCommandEnabled(inMenu, inCommandID, true);
}

void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
  setCommandEnabled(inMenu, inCommandID, false);
}

#if VX_WINDOWS
namespace vdr {
#endif

// CheckMenuItem: the check mark, or none.
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
  SetItemMark(theMenu, item, checked ? CharParameter(checkMark) : CharParameter(noMark));
}

#if VX_WINDOWS
} // namespace vdr
#endif

// IsMenuCommandEnabled: the first item carrying the command decides; with
// no menu and no such item, the system's own item.
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &menu, &item) == noErr)
    return IsMenuItemEnabled(menu, item);
  return !inMenu && VDRSystemMenuCommandEnabled(inCommandID);
}

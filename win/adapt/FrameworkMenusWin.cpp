// FrameworkMenusWin.cpp - the Windows program's menus: wrappers of the menus the layer makes from RT_MENU resources (whose items already carry their command numbers), menu bars from RT_MENU bars, item texts and the translation of a selection into a command.
//
// There is no Apple menu, no command resource and no system Help menu. A
// menu's submenus are wrapped with it, each under its own id, so that the
// framework finds every menu of a nested RT_MENU popup.
#include "framework/window/FrameworkMenus.h"

#include "framework/window/Commands.h"
#include "framework/window/Framework.h"

#include "foundation/Memory.h"
#include "foundation/Strings.h"

#include <windows.h>
#undef InsertMenu
#undef AppendMenu

#include "carbon/Fonts.h"
#include "carbon/MacErrors.h"

MenuRef gAppleMenu = nullptr; // the Mac program's; none here
uint16_t gAppleCommandTable[kVXMaxCustomAppleCommands];
int16_t gAppleCommandCount = 0;

// --- Loading ---------------------------------------------------------------------------------------------

void VXMakeAppleMenu() { gAppleMenu = nullptr; }

Handle VXGetMenuCommands(int16_t) { return nullptr; }

MenuWrapper MakeMenuWrapper(MenuRef menu, Handle, int16_t resourceId) {
  MenuWrapper wrapper = VXNewMenuWrapper(menu, resourceId);
  if (!wrapper)
    return nullptr;
  int32_t items = CountMenuItems(menu);
  for (int32_t k = 1; k <= items; ++k) {
    MenuRef submenu = nullptr;
    if (GetMenuItemHierarchicalMenu(menu, MenuItemIndex(k), &submenu) != noErr || !submenu)
      continue;
    (*wrapper)->hasSubmenus = 1;
    MenuID id = GetMenuID(submenu);
    if (!VXGetMenuHandleFromNative(submenu) && !VXFindLoadedMenu(id))
      (void)MakeMenuWrapper(submenu, nullptr, id);
  }
  return wrapper;
}

// An RT_MENU menu bar lists its menus as items whose ids are the menus'
// resource ids.
void VXInsertMenuBarMenus(int16_t mbarId) {
  HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(uint16_t(mbarId)));
  if (!bar)
    return;
  int count = GetMenuItemCount(bar);
  if (count > kVXMaxBarMenus)
    count = kVXMaxBarMenus;
  for (int k = 0; k < count; ++k)
    VXInsertMenu(VXLoadMenu(int16_t(GetMenuItemID(bar, k))), 0);
  DestroyMenu(bar);
}

// --- Menu bar ------------------------------------------------------------------------------------------

MenuRef VXGetAppleMenu() { return nullptr; }

int16_t VXGetMacHelpMenuId() { return 0; }

void AddCustomAppleCommand(const char *, uint16_t) {}

// --- Items ------------------------------------------------------------------------------------------------

// The text is set as it is: a "-" shows a hyphen, never a separator.
void VXSetMenuItemText(MenuWrapper wrapper, uint8_t byIndex, int16_t item, const char *text) {
  int16_t position = VXMenuItemPosition(wrapper, byIndex, item);
  if (position < 0 || !text)
    return;
  Str255 ptext;
  StrCpyC2P(ptext, text);
  if (position == 0) {
    if (byIndex == 1)
      (void)SetMenuTitle((*wrapper)->menu, ptext);
    return;
  }
  SetMenuItemText((*wrapper)->menu, MenuItemIndex(position), ptext);
}

int16_t VXGetFontFamilyIdFromMenu(MenuWrapper wrapper, int16_t position) {
  if (!wrapper)
    return 0;
  Str255 name;
  name[0] = 0;
  GetMenuItemText((*wrapper)->menu, MenuItemIndex(position), name);
  return name[0] ? int16_t(FMGetFontFamilyFromName(name)) : 0;
}

// --- Selection ------------------------------------------------------------------------------------------------

uint16_t TranslateMenuSelection(MenuRef menu, int16_t position, int16_t *fontFamily) {
  if (fontFamily)
    *fontFamily = 0;
  if (menu == reinterpret_cast<MenuRef>(-1))
    return uint16_t(position);
  if (!menu || position < 1)
    return 0;
  MenuWrapper wrapper = VXGetMenuHandleFromNative(menu);
  if (!wrapper)
    return 0;
  uint16_t command = VXGetMenuItemId(wrapper, position);
  if (command == kVXCmdFontItem && fontFamily)
    *fontFamily = VXGetFontFamilyIdFromMenu(wrapper, position);
  return command;
}

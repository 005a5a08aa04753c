// FrameworkMenus.h - the framework's menus: menu wrappers with command numbers, menus and menu bars from resources, the Apple menu, item queries by command or position, selections as commands, and the Carbon-level enabling and standard commands.
//
// Every Carbon menu the framework loads is wrapped in a MenuWrapper (a
// relocatable block in gMenus), reachable from the menu through its
// 'QNFW'/'VXMH' property (pointer-sized). 'MENU' resources come with an
// 'XMnu' of the same id: per item two big-endian 16-bit words, the command
// number and flags (bit 0: a submenu, the 'MENU' whose id is the command).
// A menu bar is an 'MBAR': a big-endian count and that many 'MENU' ids.
// Both are read field by field with their lengths checked: an 'XMnu' with
// fewer entries than the menu has items leaves the rest without commands,
// and an 'MBAR' is read up to its 100th menu.
//
// Items are named by command (byIndex 0), by position counting the menu as
// position 0 (byIndex 1), or by position without it (other values).
#pragma once

#include "foundation/Lists.h"
#include "foundation/VXTypes.h"

#include "carbon/Menus.h"

// A menu wrapper (AllocHandleClear, general pool).
struct MenuWrapperRec {
  Handle link;           // the next wrapper of gMenus
  MenuRef menu;          // the Carbon menu
  int16_t menuId;        // GetMenuID
  int16_t resourceId;    // the 'MENU' it was loaded from
  int16_t checkChar;     // 18, the system font's check mark
  uint8_t hasSubmenus;   // at least one item has a hierarchical menu
};
typedef MenuWrapperRec **MenuWrapper;

// The current menu bar list (a relocatable block): count, then the wrappers.
struct MenuBarRec {
  int32_t count;
  MenuWrapper menus[1]; // count entries, in menu bar order
};
typedef MenuBarRec **MenuBarList;

inline constexpr int kVXMaxBarMenus = 100;
inline constexpr int kVXMaxCustomAppleCommands = 4;
inline constexpr MenuID kVXAppleMenuId = 8999;

inline constexpr PropertyCreator kVXMenuCreator = 0x514E4657;   // 'QNFW'
inline constexpr PropertyTag kVXMenuWrapperTag = 0x56584D48;    // 'VXMH'
inline constexpr PropertyCreator kVXOwnMenuCreator = 0x564F4455; // 'VODU'
inline constexpr PropertyTag kVXOwnMenuTag = 0x4150504D;        // 'APPM'

extern LinkedList *gMenus;
extern MenuBarList gCurrMenuList;
extern MenuRef gAppleMenu;
extern uint16_t gAppleCommandTable[kVXMaxCustomAppleCommands];
extern int16_t gAppleCommandCount;

// --- Loading ---------------------------------------------------------------------------------------

/// Once: the wrapper list, an empty menu bar, the Apple menu and the
/// framework's handlers.
void VXInitMenus();
/// The wrapper of 'MENU' menuId, loaded with its 'XMnu' the first time;
/// null for 0 or a missing menu.
MenuWrapper VXLoadMenu(int16_t menuId);
/// Wraps a menu with the command numbers of xmnu (null: none); the
/// resource is released in any case. Null when no wrapper can be made.
/// A new wrapper of menu from resourceId, linked into gMenus and named by
/// the menu's 'QNFW'/'VXMH' property, the menu marked as the framework's;
/// null when memory runs out.
MenuWrapper VXNewMenuWrapper(MenuRef menu, int16_t resourceId);
/// The wrapper loaded from resourceId, or null.
MenuWrapper VXFindLoadedMenu(int16_t resourceId);
MenuWrapper MakeMenuWrapper(MenuRef menu, Handle xmnu, int16_t resourceId);
/// The menus of 'MBAR' mbarId as a list the caller frees with
/// VXDestroyMenuBar (a missing 'MBAR': an empty list).
MenuBarList VXLoadMenuBar(int16_t mbarId);

// The platform's steps of loading (each program's own form).
/// Makes the Apple menu with its About command (the Windows program has
/// none: gAppleMenu stays null).
void VXMakeAppleMenu();
/// The command resource of 'MENU' menuId for MakeMenuWrapper: its 'XMnu',
/// or null (none; the Windows program's items carry their commands).
Handle VXGetMenuCommands(int16_t menuId);
/// Inserts the menus of menu bar mbarId into the current menu bar (a
/// missing menu bar: none).
void VXInsertMenuBarMenus(int16_t mbarId);

/// An empty menu bar list, or null when none can be made.
MenuBarList VXNewMenuBarList();
/// Inserts a wrapper into a list before position at (-1: at the end).
bool VXMenuBarListInsert(MenuBarList list, MenuWrapper wrapper, int32_t at);
/// The position an item names (byIndex as below), or -1.
int16_t VXMenuItemPosition(MenuWrapper wrapper, uint8_t byIndex, int16_t item);

// --- Menu bar ----------------------------------------------------------------------------------------

MenuBarList VXGetCurrentMenuBar();
void VXDestroyMenuBar(MenuBarList list);
void VXSetCurrentMenuBar(MenuBarList list);
void VXClearMenuBar();
void VXInsertMenu(MenuWrapper wrapper, int16_t beforeId);
MenuWrapper VXGetMenuHandle(int16_t menuId);
MenuWrapper VXGetMenuHandleFromNative(MenuRef menu);
MenuRef VXGetAppleMenu();
int16_t VXGetMacHelpMenuId();
void AddCustomAppleCommand(const char *text, uint16_t command);

// --- Items -------------------------------------------------------------------------------------------------

uint16_t VXGetMenuItemId(MenuWrapper wrapper, int16_t position);
int16_t VXCommandToMenuIndex(MenuWrapper wrapper, uint16_t command);
MenuWrapper VXGetMenuItemChildMenu(MenuWrapper wrapper, uint8_t byIndex, int16_t item);
uint8_t VXGetMenuItemChecked(MenuWrapper wrapper, uint8_t byIndex, int16_t item);
void VXSetMenuItemChecked(MenuWrapper wrapper, uint8_t byIndex, int16_t item, uint8_t on);
uint8_t VXGetMenuItemEnabled(MenuWrapper wrapper, uint8_t byIndex, int16_t item);
void VXSetMenuItemEnabled(MenuWrapper wrapper, uint8_t byIndex, int16_t item, uint8_t on);
void VXSetMenuItemText(MenuWrapper wrapper, uint8_t byIndex, int16_t item, const char *text);

/// Called for the menu itself (position 0) and each item; false ends the
/// whole walk; clearing *descend keeps it out of the item's submenu.
typedef bool (*VXMenuTraverseProc)(MenuWrapper wrapper, int16_t position, uint16_t command,
                                   uint8_t *descend, void *data);
bool VXTraverseMenuItems(MenuWrapper wrapper, VXMenuTraverseProc proc, void *data);
bool VXTraverseBarMenus(VXMenuTraverseProc proc, void *data);
int16_t VXGetFontFamilyIdFromMenu(MenuWrapper wrapper, int16_t position);

// --- Selection and commands --------------------------------------------------------------------------------

/// The command of a selection (menu -1: the application menu); 0 for none.
uint16_t TranslateMenuSelection(MenuRef menu, int16_t position, int16_t *fontFamily);
void VXInstallDefaultMenuSystem();

typedef void (*CXMenuPreparer)(uint8_t mode);
typedef uint8_t (*CXCommandProcessor)(MenuRef menu, MenuItemIndex position, uint32_t modifiers,
                                      uint8_t query, uint8_t byKey);
extern CXMenuPreparer gCXMenuPreparer;
extern CXCommandProcessor gCXCommandProcessor;

void CXInstallMenuHandlers(CXMenuPreparer preparer, CXCommandProcessor processor);
/// Runs before a menu opens.
void CXSetupMenus(uint8_t flag);
uint8_t CXProcessMenuSelection(MenuRef menu, MenuItemIndex position, uint32_t modifiers,
                               uint8_t query, uint8_t byKey);
uint8_t CXStandardCommandProcessor(MenuRef menu, MenuItemIndex position, uint32_t modifiers,
                                   uint8_t query, uint8_t byKey);
void MXDoCommand(uint16_t command);
/// Sends close requests to the framework's visible windows with a close
/// box, front to back, until none is left or one refuses (stays).
void CloseAllWindows();

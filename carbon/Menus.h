// Menus.h - the Menu Manager: menus, items, the menu bar and command ids.
//
// A menu has an id, a title and items numbered from 1; item 0 stands for the
// menu itself (enabling item 0 enables the whole menu). Each item has a
// text, an enabled state, a mark character, a command key, a style, a
// 32-bit command id, a reference value, an optional submenu and tagged
// properties. The menu bar holds the menus shown across the top of the
// screen; submenus and popup menus are inserted as hierarchical menus
// (InsertMenu with beforeID -1) so that GetMenuHandle finds them.
//
// AppendMenu and InsertMenuItem take item texts with metacharacters: ';' or
// Return separates items, '(' disables the item, '!' c sets mark c, '/' c
// the command key c, '^' c the icon number, '<' c the style (B bold, I
// italic, U underline, O outline, S shadow), and the text "-" alone is a
// disabled separator. AppendMenuItemText, InsertMenuItemText and
// SetMenuItemText take the text as it is.
//
// In the Windows program the calls whose names Win32 also uses (GetMenu,
// AppendMenu, InsertMenuItem, EnableMenuItem, CheckMenuItem, InsertMenu,
// DeleteMenu, DrawMenuBar) live in the layer's namespace vdr, made visible by
// a using-directive.
#pragma once

#include "carbon/MacTypes.h"

typedef struct OpaqueMenuRef *MenuRef;
typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;
typedef UInt32 MenuEventOptions;
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
typedef UInt32 PropertyAttributes;
typedef UInt16 EventModifiers;
typedef SInt16 CharParameter;
typedef SInt16 StyleParameter;
typedef struct OpaqueEventRef *EventRef;

// Mark characters.
enum : CharParameter {
  noMark = 0,
  checkMark = 0x12,
  diamondMark = 0x13,
};

inline constexpr MenuID kHierarchicalMenu = -1; // InsertMenu beforeID of a submenu or popup
inline constexpr SInt16 hierMenu = -1;

// Menu Manager statuses.
inline constexpr OSStatus errMenuItemNotFound = -5620;
inline constexpr OSStatus errMenuUsesSystemDef = -5621;
inline constexpr OSStatus errMenuNotEnabled = -5622;
inline constexpr OSStatus errInvalidMenuID = -5623;
inline constexpr OSStatus errInvalidMenuItemIndex = -5624;
inline constexpr OSStatus errMenuPropertyInvalid = -5603;
inline constexpr OSStatus errMenuPropertyNotFound = -5604;
/// A property read into a buffer of another size than the stored data.
inline constexpr OSStatus errMenuPropertySizeMismatch = -30591;

// Command ids of the system's application menu items.
inline constexpr MenuCommand kHICommandPreferences = 0x70726566; // 'pref'
inline constexpr MenuCommand kHICommandQuit = 0x71756974;        // 'quit'
inline constexpr MenuCommand kHICommandAbout = 0x61626F75;       // 'abou'

// IsMenuKeyEvent options.
enum : MenuEventOptions {
  kMenuEventIncludeDisabledItems = 0x0001,
  kMenuEventQueryOnly = 0x0002,
  kMenuEventDontCheckSubmenus = 0x0004,
};

// Command-key modifier selections (SetMenuItemModifiers).
enum : UInt8 {
  kMenuNoModifiers = 0,
  kMenuShiftModifier = 1 << 0,
  kMenuOptionModifier = 1 << 1,
  kMenuControlModifier = 1 << 2,
  kMenuNoCommandModifier = 1 << 3,
};

// --- Menus -----------------------------------------------------------------------------

/// A new empty menu of id and title (length-byte), enabled.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
/// The menu of 'MENU' resource resourceID (big-endian: i16 id, i16 width,
/// i16 height, u32 definition, u32 enable flags (bit 0 the menu, bit n item
/// n), the title, then per item a length-byte text and the icon, command
/// key, mark and style bytes, ended by an empty text). A new menu each call;
/// null when the resource is missing or damaged.
#if VX_WINDOWS
namespace vdr {
#endif
MenuRef GetMenu(SInt16 resourceID);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
/// Removes the menu from the menu bar and the hierarchical list, and frees it.
void DisposeMenu(MenuRef theMenu);
MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
/// The title as a length-byte string (answers title).
StringPtr GetMenuTitle(MenuRef menu, Str255 title);
OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title);
UInt16 CountMenuItems(MenuRef theMenu);

// --- Items -------------------------------------------------------------------------------

#if VX_WINDOWS
namespace vdr {
#endif
void AppendMenu(MenuRef menu, ConstStr255Param data);
/// Inserts the items of itemString after item afterItem (0: at the top).
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString);
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, ItemCount numItems);
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);

#if VX_WINDOWS
namespace vdr {
#endif
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
/// Item 0: whether the menu itself is enabled.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
/// Enables or disables the first item of the menu bar (and its menus) that
/// carries inCommandID; a null menu searches the whole menu bar and the
/// system's application menu items ('pref', 'quit').
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID);

void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter *markChar);
#if VX_WINDOWS
namespace vdr {
#endif
/// Sets or clears the check mark.
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter *cmdChar);
OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers);
OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 *outModifiers);
void SetItemStyle(MenuRef theMenu, MenuItemIndex item, StyleParameter chStyle);
void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style *chStyle);
void SetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 iconIndex);
void GetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 *iconIndex);

OSErr SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID);
OSErr GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand *outCommandID);
/// The itemIndex-th item (from 1) of inMenu or, with inMenu null, of the
/// menu bar and its submenus that carries inCommandID; errMenuItemNotFound
/// when there is none.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID,
                                     UInt32 inItemIndex, MenuRef *outMenu,
                                     MenuItemIndex *outIndex);
OSErr SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon);
OSErr GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon *outRefCon);
OSErr SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu);
OSErr GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef *outHierMenu);

/// Tagged data of an item (item 0: of the menu); the data are copied.
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, ByteCount propertySize,
                             const void *propertyData);
/// errMenuPropertyNotFound when absent; errMenuPropertySizeMismatch (nothing
/// copied) when bufferSize differs from the stored size.
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, ByteCount bufferSize,
                             ByteCount *actualSize, void *propertyBuffer);
OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item,
                                 PropertyCreator propertyCreator, PropertyTag propertyTag,
                                 ByteCount *size);
OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item,
                                PropertyCreator propertyCreator, PropertyTag propertyTag);

// --- Menu bar ----------------------------------------------------------------------------

// A menu bar handle (GetMenuBar, GetNewMBar; freed with DisposeMenuBar): a
// MenuBarHeader followed by the menus in bar order, then the hierarchical
// menus. lastMenu and lastHMenu are the byte counts of the two arrays.
struct MenuBarHeader {
  UInt16 lastMenu;  // bytes of the bar's MenuBarMenu entries
  SInt16 lastRight; // right edge of the last title
  SInt16 mbResID;   // the 'MBAR' id it came from, 0 for none
  UInt16 lastHMenu; // bytes of the hierarchical MenuBarMenu entries after them
};
struct MenuBarMenu {
  MenuRef menu;     // the menu
  SInt16 menuLeft;  // left edge of its title
};

/// A new menu bar handle from 'MBAR' resource menuBarID (i16 count, then
/// count 'MENU' ids), its menus made with GetMenu; null when the resource is
/// missing. The bar shows it only after SetMenuBar.
Handle GetNewMBar(SInt16 menuBarID);
/// A copy of the current menu bar.
Handle GetMenuBar();
/// Makes a menu bar handle's menus the current menu bar.
void SetMenuBar(Handle menuList);
OSStatus DisposeMenuBar(Handle inMbar);
/// Removes every menu from the menu bar (the menus live on).
void ClearMenuBar();
/// Inserts a menu into the menu bar before the menu beforeID (0 or an id not
/// in the bar: at the end), or among the hierarchical menus (beforeID -1).
/// A menu already inserted stays where it is.
#if VX_WINDOWS
namespace vdr {
#endif
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
/// The menu of an id in the menu bar or among the hierarchical menus.
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
#if VX_WINDOWS
namespace vdr {
#endif
void DrawMenuBar();
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void InvalMenuBar();
/// Highlights the title of menu menuID (0: none).
void HiliteMenu(MenuID menuID);
SInt16 GetMBarHeight();

/// Tracks the mouse in the menu bar from startPt and answers the choice as
/// (menu id << 16) | item, 0 for none.
SInt32 MenuSelect(Point startPt);
/// The enabled item whose command key is ch (any case) with the command key
/// alone, as (menu id << 16) | item; 0 for none.
SInt32 MenuKey(CharParameter ch);
/// Shows popUpMenu at top, left with popUpItem under the mouse and answers
/// the choice as MenuSelect does.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16 popUpItem);
/// Whether a keyboard event is a command key of an enabled item of
/// inStartMenu (null: the menu bar); the item is chosen unless
/// kMenuEventQueryOnly.
Boolean IsMenuKeyEvent(MenuRef inStartMenu, EventRef inEvent, MenuEventOptions inOptions,
                       MenuRef *outMenu, MenuItemIndex *outMenuItem);

/// The system Help menu and its first item of the program's own; the
/// stand-in has no Help menu (paramErr, null).
OSStatus HMGetHelpMenu(MenuRef *outHelpMenu, MenuItemIndex *outFirstCustomItemIndex);

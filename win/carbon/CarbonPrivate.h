// CarbonPrivate.h - declarations the managers of the Windows Carbon layer share among themselves.
//
// Nothing here is part of the Carbon-shaped interface (carbon/): these are
// the layer's own routines and records, named VDR..., that one manager's
// file offers another's. Divisions, one per manager: scrap and clipboard;
// cursors; menus; controls and their definitions.
#pragma once

#include "carbon/CarbonEvents.h"
#include "carbon/Controls.h"
#include "carbon/Menus.h"
#include "carbon/Scrap.h"

#include <windows.h>

// windows.h maps these to its own A/W calls; the Carbon names are meant here.
#undef CreateEvent
#undef InsertMenu
#undef InsertMenuItem
#undef AppendMenu

// --- Scrap and clipboard (Scrap.cpp) -------------------------------------------------

// Scrap statuses of this layer (Win32 numbers).
inline constexpr OSStatus kVDRScrapNoFlavor = 1168;        // ERROR_NOT_FOUND: unlisted or absent
inline constexpr OSStatus kVDRScrapUnreadable = 1;         // listed, but its data cannot be read
inline constexpr OSStatus kVDRClipboardNotOpen = 1418;     // ERROR_CLIPBOARD_NOT_OPEN

/// The clipboard format of a scrap flavour; 0 for a flavour without one.
UINT VDRFlavorToClipboardFormat(ScrapFlavorType flavor);
/// Opens the clipboard, or counts one more nested open; a Win32 error after
/// six refused attempts.
OSStatus VDROpenClipboard();
/// Closes one open; kVDRClipboardNotOpen without one.
OSStatus VDRCloseClipboard();
/// The clipboard's sequence number, with the clipboard open.
UInt32 VDRGetClipboardSequence();

// --- Menus (Menus.cpp) ------------------------------------------------------------------

/// VDRMenuMessage's answer for a message it leaves to the default processing.
inline constexpr LRESULT kVDRMenuMessageNotHandled = 999999999;

namespace vdr {
/// The system's GetMenuInfo and SetMenuInfo, bound at run time; FALSE
/// (nothing done) on a system without them.
BOOL GetMenuInfo(HMENU menu, LPMENUINFO info);
BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info);
} // namespace vdr

/// Once at start-up: the empty menu bar, its Win32 menu and the hook that
/// turns arrow keys in menus into menu characters.
void InitMenus();
/// Shows the menu bar in the frame window, through its MDI client when
/// there is one (null: the frame's own menu).
void VDRAttachMenuBar(HWND frame, HWND mdiClient);
/// The frame and content windows' menu messages (owner-drawn items, the
/// menu loop, menu characters, choices); kVDRMenuMessageNotHandled for the
/// default processing.
LRESULT VDRMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// A menu over the items of a Win32 popup, which it takes over (RT_MENU
/// items: a back quote starts the command key; disabled-not-grayed items
/// are hierarchical, their id naming the submenu's RT_MENU).
MenuRef VDRNewMenuFromWin32(HMENU source, MenuID menuID, ConstStr255Param title);
/// The menu's own font (family or size 0: the shared menu font; a negative
/// resolution: the screen's), least item width and extra item height.
void VDRSetMenuFont(MenuRef menu, SInt16 family, SInt16 size, Style face, SInt16 resolution);
void VDRSetMenuMinimumWidth(MenuRef menu, SInt16 width);
void VDRSetMenuExtraHeight(MenuRef menu, SInt16 height);
/// The menu's font metrics as measured: ascent, descent, leading, text top,
/// key column and width; and an ordinary item's height.
void VDRGetMenuMetrics(MenuRef menu, SInt16 metrics[6], SInt16 *itemHeight);
SInt16 VDRGetMenuItemHeight(MenuRef menu, MenuItemIndex item);
/// Measures the width of a menu that is about to open.
void VDRMeasureMenuWidth(MenuRef menu);
/// WM_MEASUREITEM and WM_DRAWITEM of the layer's items; false for others.
bool VDRMeasureMenuItem(MEASUREITEMSTRUCT *measure);
bool VDRDrawMenuItem(const DRAWITEMSTRUCT *draw);
EventTargetRef VDRGetMenuEventTarget(MenuRef menu);
HMENU VDRGetMenuHMENU(MenuRef menu);
MenuRef VDRGetMenuFromHMENU(HMENU hmenu);
HMENU VDRGetMenuBarHMENU();
/// Whether choices arrive by position (WM_MENUCOMMAND), and whether the
/// system scrolls menus longer than the screen.
bool VDRMenusNotifyByPosition();
bool VDRSystemHandlesLongMenus();

// --- Controls and their definitions (Controls.cpp) ------------------------------------

/// Adds a definition for the procIDs whose procID / 16 is id; a later
/// registration of an id wins.
void VDRRegisterControlDefinition(SInt16 id, ControlDefProcPtr definition);
/// The registered definition of id (procID / 16), or null.
ControlDefProcPtr VDRFindControlDefinition(SInt16 id);

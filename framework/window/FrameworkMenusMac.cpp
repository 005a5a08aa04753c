// FrameworkMenusMac.cpp - the Mac program's menus: wrappers with the command numbers of 'XMnu', menu bars from 'MBAR', the Apple menu, item texts and the translation of a selection into a command.
//
// 'XMnu' and 'MBAR' are outside data: both are read word by word in
// big-endian order and every count is bounded by the resource's size. An
// 'XMnu' shorter than its menu leaves the items after its last entry
// without commands; an entry past the menu's last item is ignored; an
// 'MBAR' beyond 100 menus is read up to its 100th.
#include "framework/window/FrameworkMenus.h"

#include "framework/window/Commands.h"
#include "framework/window/Framework.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Strings.h"

#include "carbon/Fonts.h"
#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"
#include "carbon/Resources.h"

#include <cstdio>
#include <cstring>

MenuRef gAppleMenu = nullptr;
uint16_t gAppleCommandTable[kVXMaxCustomAppleCommands];
int16_t gAppleCommandCount = 0;

namespace {

constexpr ResType kXMnuType = 0x584D6E75; // 'XMnu'
constexpr ResType kMBarType = 0x4D424152; // 'MBAR'
constexpr uint16_t kSubmenuFlag = 1;       // 'XMnu' flags: the item has a submenu
constexpr unsigned char kEnDash = 0xD0;   // MacRoman
constexpr unsigned char kAppleTitle = 0x14;

// Command numbers and submenus from an 'XMnu'.
void applyXMnu(MenuWrapper wrapper, Handle xmnu) {
  if (!xmnu || !*xmnu)
    return;
  Size bytes = GetHandleSize(xmnu);
  int32_t entries = bytes > 0 ? int32_t(bytes / 4) : 0;
  MenuRef menu = (*wrapper)->menu;
  int32_t items = CountMenuItems(menu);
  for (int32_t k = 0; k < entries && k < items; ++k) {
    const uint8_t *entry = reinterpret_cast<const uint8_t *>(*xmnu) + 4 * k;
    uint16_t command = ReadBE16(entry);
    uint16_t flags = ReadBE16(entry + 2);
    (void)SetMenuItemCommandID(menu, MenuItemIndex(k + 1), command);
    if (!(flags & kSubmenuFlag))
      continue;
    if (MenuWrapper child = VXLoadMenu(int16_t(command)); child && child != wrapper) {
      (void)SetMenuItemHierarchicalMenu(menu, MenuItemIndex(k + 1), (*child)->menu);
      (*wrapper)->hasSubmenus = 1;
    }
  }
}

} // namespace

// --- Loading ---------------------------------------------------------------------------------------------

void VXMakeAppleMenu() {
  Str255 title = {1, kAppleTitle};
  gAppleMenu = NewMenu(kVXAppleMenuId, title);
  if (!gAppleMenu)
    return;
  AppendMenu(gAppleMenu, TempC2P("-("));
  UInt32 own = 1;
  (void)SetMenuItemProperty(gAppleMenu, 0, kVXOwnMenuCreator, kVXOwnMenuTag, sizeof own, &own);
  char about[80];
  std::snprintf(about, sizeof about, "About %s\xC9", _vx.appName[0] ? _vx.appName : kVXDefaultAppName);
  AddCustomAppleCommand(about, kVXCmdAbout);
}

Handle VXGetMenuCommands(int16_t menuId) { return GetResource(kXMnuType, menuId); }

MenuWrapper MakeMenuWrapper(MenuRef menu, Handle xmnu, int16_t resourceId) {
  MenuWrapper wrapper = VXNewMenuWrapper(menu, resourceId);
  if (wrapper)
    applyXMnu(wrapper, xmnu);
  if (xmnu)
    ReleaseResource(xmnu);
  return wrapper;
}

void VXInsertMenuBarMenus(int16_t mbarId) {
  Handle mbar = GetResource(kMBarType, mbarId);
  if (!mbar)
    return;
  Size bytes = GetHandleSize(mbar);
  const auto *data = reinterpret_cast<const uint8_t *>(*mbar);
  int32_t count = bytes >= 2 ? ReadBE16(data) : 0;
  if (count > (bytes - 2) / 2)
    count = int32_t((bytes - 2) / 2);
  if (count > kVXMaxBarMenus)
    count = kVXMaxBarMenus;
  for (int32_t k = 0; k < count; ++k)
    VXInsertMenu(VXLoadMenu(int16_t(ReadBE16(data + 2 + 2 * k))), 0);
  ReleaseResource(mbar);
}

// --- Menu bar ------------------------------------------------------------------------------------------

MenuRef VXGetAppleMenu() { return gAppleMenu; }

int16_t VXGetMacHelpMenuId() {
  MenuRef help = nullptr;
  if (HMGetHelpMenu(&help, nullptr) != noErr || !help)
    return 0;
  return GetMenuID(help);
}

void AddCustomAppleCommand(const char *text, uint16_t command) {
  if (!gAppleMenu || gAppleCommandCount >= kVXMaxCustomAppleCommands)
    return;
  Str255 item;
  StrCpyC2P(item, text);
  MenuItemIndex position = MenuItemIndex(gAppleCommandCount + 1);
  (void)InsertMenuItemText(gAppleMenu, item, MenuItemIndex(gAppleCommandCount));
  (void)SetMenuItemCommandID(gAppleMenu, position, command);
  gAppleCommandTable[gAppleCommandCount++] = command;
}

// --- Items ------------------------------------------------------------------------------------------------

void VXSetMenuItemText(MenuWrapper wrapper, uint8_t byIndex, int16_t item, const char *text) {
  int16_t position = VXMenuItemPosition(wrapper, byIndex, item);
  if (position < 0 || !text)
    return;
  MenuRef menu = (*wrapper)->menu;
  Str255 ptext;
  StrCpyC2P(ptext, text);
  if (position == 0) {
    if (byIndex == 1)
      (void)SetMenuTitle(menu, ptext);
    return;
  }
  if (std::strcmp(text, "-") == 0) {
    MenuCommand command = 0;
    (void)GetMenuItemCommandID(menu, MenuItemIndex(position), &command);
    DeleteMenuItem(menu, MenuItemIndex(position));
    InsertMenuItem(menu, TempC2P("(-"), MenuItemIndex(position - 1));
    SetMenuItemText(menu, MenuItemIndex(position), ptext);
    (void)SetMenuItemCommandID(menu, MenuItemIndex(position), command);
    return;
  }
  if (ptext[0] > 1 && ptext[1] == '-')
    ptext[1] = kEnDash; // a leading hyphen would make a separator
  SetMenuItemText(menu, MenuItemIndex(position), ptext);
}

int16_t VXGetFontFamilyIdFromMenu(MenuWrapper wrapper, int16_t position) {
  FMFontFamily family = 0;
  FMFontStyle style = 0;
  if (!wrapper ||
      GetFontFamilyFromMenuSelection((*wrapper)->menu, MenuItemIndex(position), &family, &style) != noErr)
    return 0;
  return int16_t(family);
}

// --- Selection ------------------------------------------------------------------------------------------------

uint16_t TranslateMenuSelection(MenuRef menu, int16_t position, int16_t *fontFamily) {
  if (fontFamily)
    *fontFamily = 0;
  if (menu == reinterpret_cast<MenuRef>(-1))
    return position == 1 ? kVXCmdPreferences : 0;
  if (menu && menu == gAppleMenu)
    return position >= 1 && position <= gAppleCommandCount ? gAppleCommandTable[position - 1] : 0;
  if (!menu || position < 1)
    return 0;
  int16_t help = VXGetMacHelpMenuId();
  if (help && GetMenuID(menu) == help)
    return 0;
  MenuWrapper wrapper = VXGetMenuHandleFromNative(menu);
  if (!wrapper)
    return 0;
  uint16_t command = VXGetMenuItemId(wrapper, position);
  if (command == kVXCmdFontItem && fontFamily)
    *fontFamily = VXGetFontFamilyIdFromMenu(wrapper, position);
  return command;
}

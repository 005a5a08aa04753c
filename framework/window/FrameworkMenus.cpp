// FrameworkMenus.cpp - the framework's menus shared by both programs: loading, the menu bar list, item queries, traversal, and the Carbon-level enabling pass and standard commands.
//
// What loading reads (the resources of menus and menu bars), the Apple
// menu, item texts and selections are each program's own
// (FrameworkMenusMac.cpp, FrameworkMenusWin.cpp). Divisions: loading; the
// menu bar list; items; traversal; the Carbon-level handlers; standard
// commands.
#include "framework/window/FrameworkMenus.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Commands.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/WindowLookup.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/MacErrors.h"
#include "carbon/MacWindows.h"

// Keeps two structures over the same wrappers: gMenus links the wrappers made here, and a bar list
// holds handles to them in bar order. Bar lists are cloned when fetched or set, so whoever holds a
// clone frees that list while the wrappers stay shared. Item functions turn a command or position
// into a Carbon index through resolveItem and then ask the Carbon menu, which holds the item
// state. Enabling and selections pass through two replaceable procedures, with built-in defaults
// when none is installed. VXInitMenus must come before the first wrapper is made, because it takes
// an existing gMenus as the sign that it has run.
LinkedList *gMenus = nullptr;
MenuBarList gCurrMenuList = nullptr;
CXMenuPreparer gCXMenuPreparer = nullptr;
CXCommandProcessor gCXCommandProcessor = nullptr;

// --- Loading ---------------------------------------------------------------------------------------------

void VXInitMenus() {
  if (gMenus)
    return;
  gMenus = LLCreate(gGenPool, sizeof(MenuWrapperRec), kLLHandleItems);
  if (!gCurrMenuList)
    gCurrMenuList = VXNewMenuBarList();
  gAppleCommandCount = 0;
  VXMakeAppleMenu();
  VXInstallDefaultMenuSystem();
}

// The search in gMenus comes before GetMenu, so a second load of the same resource returns the
// first wrapper instead of wrapping the menu again.
MenuWrapper VXLoadMenu(int16_t menuId) {
  if (menuId == 0)
    return nullptr;
  if (MenuWrapper loaded = VXFindLoadedMenu(menuId))
    return loaded;
  MenuRef menu = GetMenu(menuId);
  return menu ? MakeMenuWrapper(menu, VXGetMenuCommands(menuId), menuId) : nullptr;
}

// VXInsertMenuBarMenus works on the current bar only, so the list is built there: the real bar is
// saved, replaced by an empty one, filled, cloned for the caller and put back. The empty start
// keeps the saved menus out of the result. Carbon's menu bar is rebuilt along the way.
MenuBarList VXLoadMenuBar(int16_t mbarId) {
  MenuBarList saved = VXGetCurrentMenuBar();
  MenuBarList empty = VXNewMenuBarList();
  VXSetCurrentMenuBar(empty);
  // VXSetCurrentMenuBar installed its own clone, so this list can go at once.
  VXDestroyMenuBar(empty);
  VXInsertMenuBarMenus(mbarId);
  MenuBarList loaded = VXGetCurrentMenuBar();
  VXSetCurrentMenuBar(saved);
  VXDestroyMenuBar(saved);
  return loaded;
}

// --- The menu bar list ----------------------------------------------------------------------------

namespace {

// A missing list counts as empty, so loops bounded by this count can call barMenu without a null
// test.
int32_t barCount() { return gCurrMenuList ? (*gCurrMenuList)->count : 0; }

// Needs an existing list and k from 0 to count - 1. The handle is dereferenced afresh on each call
// because the block can move.
MenuWrapper barMenu(int32_t k) { return (*gCurrMenuList)->menus[k]; }

} // namespace

MenuBarList VXNewMenuBarList() {
  auto list = reinterpret_cast<MenuBarList>(AllocHandleClear(gGenPool, sizeof(MenuBarRec)));
  return list;
}

// The caller owns the result in both cases and frees it with VXDestroyMenuBar; changing it does
// not change the bar.
MenuBarList VXGetCurrentMenuBar() {
  if (!gCurrMenuList)
    return VXNewMenuBarList();
  return reinterpret_cast<MenuBarList>(CloneHandle(gGenPool, reinterpret_cast<Handle>(gCurrMenuList)));
}

// Frees the list only; its wrappers remain in gMenus and may stand in other lists.
void VXDestroyMenuBar(MenuBarList list) {
  if (list)
    MemFree(reinterpret_cast<Handle>(list));
}

// Appends a wrapper to a list, or puts it before position `at`.
bool VXMenuBarListInsert(MenuBarList list, MenuWrapper wrapper, int32_t at) {
  int32_t count = (*list)->count;
  // MenuBarRec already has room for one entry, so adding count entries leaves one slot free for
  // the new one: with count 3 there is room for 1 + 3 = 4.
  int32_t bytes = int32_t(sizeof(MenuBarRec) + sizeof(MenuWrapper) * size_t(count));
  if (!ResizeHandle(reinterpret_cast<Handle>(list), bytes))
    return false;
  if (at < 0 || at > count)
    at = count;
  // Entries move from the end downwards so that none is overwritten before it is copied: with
  // count 3 and at 1, slot 2 goes to 3, then slot 1 to 2.
  for (int32_t k = count; k > at; --k)
    (*list)->menus[k] = (*list)->menus[k - 1];
  (*list)->menus[at] = wrapper;
  (*list)->count = count + 1;
  return true;
}

// Does nothing for a menu already in the bar or reachable as a submenu of one, since
// VXGetMenuHandle searches both. A beforeId of -1, which Carbon's InsertMenu uses for submenus, is
// refused too.
void VXInsertMenu(MenuWrapper wrapper, int16_t beforeId) {
  if (!wrapper || beforeId == -1 || VXGetMenuHandle((*wrapper)->menuId))
    return;
  if (!gCurrMenuList && !(gCurrMenuList = VXNewMenuBarList()))
    return;
  int32_t at = -1;
  for (int32_t k = 0; k < barCount(); ++k)
    if ((*barMenu(k))->menuId == beforeId)
      at = k;
  // The list grows first: if that fails, Carbon's bar has not been touched and the two still
  // agree.
  if (!VXMenuBarListInsert(gCurrMenuList, wrapper, at))
    return;
  // An unknown beforeId leaves at at -1; passing 0 then appends in Carbon as well, so both orders
  // match.
  InsertMenu((*wrapper)->menu, at < 0 ? MenuID(0) : MenuID(beforeId));
}

namespace {

struct ChildSearch {
  int16_t menuId;      // wanted
  MenuWrapper found;   // the submenu, or null
};

bool findChildMenuProc(MenuWrapper wrapper, int16_t position, uint16_t, uint8_t *descend, void *data) {
  auto *search = static_cast<ChildSearch *>(data);
  // Position 0 is the menu itself. Leaving *descend at 1 lets the walk go on to its items.
  if (position <= 0)
    return true;
  MenuWrapper child = VXGetMenuItemChildMenu(wrapper, 1, position);
  if (child && (*child)->menuId == search->menuId) {
    search->found = child;
    return false;
  }
  *descend = child && (*child)->hasSubmenus;
  return true;
}

} // namespace

// Top-level menus are searched before submenus, so a menu in the bar wins over a submenu with the
// same id.
MenuWrapper VXGetMenuHandle(int16_t menuId) {
  if (menuId == 0)
    return nullptr;
  for (int32_t k = 0; k < barCount(); ++k)
    if ((*barMenu(k))->menuId == menuId)
      return barMenu(k);
  ChildSearch search = {menuId, nullptr};
  for (int32_t k = 0; k < barCount() && !search.found; ++k)
    if ((*barMenu(k))->hasSubmenus)
      (void)VXTraverseMenuItems(barMenu(k), findChildMenuProc, &search);
  return search.found;
}

// The value -1 stands for the application menu in selections and is no real menu, so it must not
// reach Carbon. A menu without the wrapper property gives null.
MenuWrapper VXGetMenuHandleFromNative(MenuRef menu) {
  if (!menu || menu == reinterpret_cast<MenuRef>(-1))
    return nullptr;
  MenuWrapper wrapper = nullptr;
  if (GetMenuItemProperty(menu, 0, kVXMenuCreator, kVXMenuWrapperTag, sizeof wrapper, nullptr,
                          &wrapper) != noErr)
    return nullptr;
  return wrapper;
}

// --- Items -------------------------------------------------------------------------------------------

namespace {

// The position an item names, or -1 (allowZero: position 0, the menu
// itself, counts when named by position with the menu).
int16_t resolveItem(MenuWrapper wrapper, uint8_t byIndex, int16_t item, bool allowZero) {
  if (!wrapper)
    return -1;
  if (byIndex == 0) {
    // The cast undoes the signed parameter: command 40000 arrives as -25536 and becomes 40000
    // again. A command not found gives 0, turned into -1 below so that it cannot be taken for the
    // menu itself.
    int16_t position = VXCommandToMenuIndex(wrapper, uint16_t(item));
    return position > 0 ? position : -1;
  }
  if (item < 0 || item > CountMenuItems((*wrapper)->menu))
    return -1;
  // Position 0 passes only with byIndex exactly 1 and a caller that allows it; with byIndex 2,
  // item 0 gives -1.
  if (item == 0 && !(allowZero && byIndex == 1))
    return -1;
  return item;
}

} // namespace

uint16_t VXGetMenuItemId(MenuWrapper wrapper, int16_t position) {
  MenuCommand command = 0;
  if (!wrapper || position < 1 ||
      GetMenuItemCommandID((*wrapper)->menu, MenuItemIndex(position), &command) != noErr)
    return 0;
  return uint16_t(command);
}

// The first match wins when items share a command. Items without a command read as 0, so asking
// for 0 finds the first of those.
int16_t VXCommandToMenuIndex(MenuWrapper wrapper, uint16_t command) {
  if (!wrapper)
    return 0;
  int16_t count = int16_t(CountMenuItems((*wrapper)->menu));
  for (int16_t k = 1; k <= count; ++k)
    if (VXGetMenuItemId(wrapper, k) == command)
      return k;
  return 0;
}

MenuWrapper VXGetMenuItemChildMenu(MenuWrapper wrapper, uint8_t byIndex, int16_t item) {
  // The flag is trusted before Carbon is asked: a submenu attached without setting hasSubmenus
  // stays invisible here, and so to the traversal and to VXGetMenuHandle.
  if (!wrapper || !(*wrapper)->hasSubmenus)
    return nullptr;
  int16_t position = resolveItem(wrapper, byIndex, item, false);
  MenuRef child = nullptr;
  if (position < 1 ||
      GetMenuItemHierarchicalMenu((*wrapper)->menu, MenuItemIndex(position), &child) != noErr)
    return nullptr;
  return VXGetMenuHandleFromNative(child);
}

uint8_t VXGetMenuItemChecked(MenuWrapper wrapper, uint8_t byIndex, int16_t item) {
  int16_t position = resolveItem(wrapper, byIndex, item, false);
  if (position < 1)
    return 0;
  CharParameter mark = 0;
  GetItemMark((*wrapper)->menu, MenuItemIndex(position), &mark);
  // Any mark counts as checked, not just the wrapper's checkChar.
  return mark != 0;
}

void VXSetMenuItemChecked(MenuWrapper wrapper, uint8_t byIndex, int16_t item, uint8_t on) {
  int16_t position = resolveItem(wrapper, byIndex, item, false);
  if (position >= 1)
    SetItemMark((*wrapper)->menu, MenuItemIndex(position), on ? CharParameter((*wrapper)->checkChar) : 0);
}

uint8_t VXGetMenuItemEnabled(MenuWrapper wrapper, uint8_t byIndex, int16_t item) {
  // Position 0 is allowed here because Carbon takes item 0 as the whole menu.
  int16_t position = resolveItem(wrapper, byIndex, item, true);
  return position >= 0 && IsMenuItemEnabled((*wrapper)->menu, MenuItemIndex(position));
}

void VXSetMenuItemEnabled(MenuWrapper wrapper, uint8_t byIndex, int16_t item, uint8_t on) {
  int16_t position = resolveItem(wrapper, byIndex, item, true);
  if (position < 0)
    return;
  if (on)
    EnableMenuItem((*wrapper)->menu, MenuItemIndex(position));
  else
    DisableMenuItem((*wrapper)->menu, MenuItemIndex(position));
}

int16_t VXMenuItemPosition(MenuWrapper wrapper, uint8_t byIndex, int16_t item) {
  return resolveItem(wrapper, byIndex, item, true);
}

// --- Traversal ------------------------------------------------------------------------------------------

namespace {

bool traverseItem(MenuWrapper wrapper, int16_t position, VXMenuTraverseProc proc, void *data) {
  // Position 0 reports the menu id in place of a command. A submenu is entered from its parent
  // item and starts at its item 1, so its own position 0 is not reported.
  uint16_t command = position == 0 ? uint16_t((*wrapper)->menuId) : VXGetMenuItemId(wrapper, position);
  // Preset to 1, so a callback that ignores it gets the full walk.
  uint8_t descend = 1;
  if (!proc(wrapper, position, command, &descend, data))
    return false;
  if (!descend)
    return true;
  // At position 0 the menu counts as its own child, so one loop serves both its items and those of
  // a submenu.
  MenuWrapper child = position == 0 ? wrapper : VXGetMenuItemChildMenu(wrapper, 1, position);
  if (!child)
    return true;
  int16_t count = int16_t(CountMenuItems((*child)->menu));
  for (int16_t k = 1; k <= count; ++k)
    if (!traverseItem(child, k, proc, data))
      return false;
  return true;
}

} // namespace

bool VXTraverseMenuItems(MenuWrapper wrapper, VXMenuTraverseProc proc, void *data) {
  return !wrapper || traverseItem(wrapper, 0, proc, data);
}

bool VXTraverseBarMenus(VXMenuTraverseProc proc, void *data) {
  for (int32_t k = 0; k < barCount(); ++k)
    if (!VXTraverseMenuItems(barMenu(k), proc, data))
      return false;
  return true;
}

// --- The Carbon-level handlers ------------------------------------------------------------------------

void CXInstallMenuHandlers(CXMenuPreparer preparer, CXCommandProcessor processor) {
  // A null argument brings back the default: setupAMenu's pass for the preparer,
  // CXStandardCommandProcessor for the processor.
  gCXMenuPreparer = preparer;
  gCXCommandProcessor = processor;
}

namespace {

constexpr int16_t kStopAtCommand = 103; // the default pass leaves this item and those after it alone

// The default enabling of one menu: answers whether its own state changed.
bool setupAMenu(MenuRef menu, bool titleOnly) {
  MenuID id = GetMenuID(menu);
  if (id < 0)
    return false;
  // Read before anything changes, since the answer decides whether the bar needs redrawing.
  bool wasEnabled = IsMenuItemEnabled(menu, 0);
  if (!titleOnly) {
    int16_t count = int16_t(CountMenuItems(menu));
    for (int16_t k = 1; k <= count; ++k) {
      Str255 text;
      GetMenuItemText(menu, MenuItemIndex(k), text);
      // The text is a Pascal string: text[0] is its length and text[1] its first character. Empty
      // items and separators stay disabled.
      if (text[0] == 0 || text[1] == '-') {
        DisableMenuItem(menu, MenuItemIndex(k));
        continue;
      }
      // The number is menu id plus position, as in CXStandardCommandProcessor: item 3 of menu 100
      // gives 103 and ends the loop there.
      if (id + k == kStopAtCommand)
        break;
      EnableMenuItem(menu, MenuItemIndex(k));
      MenuRef child = nullptr;
      // The submenu's answer is dropped because its title does not stand in the bar and calls for
      // no redraw.
      if (GetMenuItemHierarchicalMenu(menu, MenuItemIndex(k), &child) == noErr && child)
        (void)setupAMenu(child, false);
    }
  }
  if (!wasEnabled)
    EnableMenuItem(menu, 0);
  return !wasEnabled;
}

} // namespace

void CXSetupMenus(uint8_t flag) {
  // An installed preparer replaces the default pass entirely, including its redraw.
  if (gCXMenuPreparer) {
    gCXMenuPreparer(flag);
    return;
  }
  bool changed = false;
  SInt16 count = CountBarMenus();
  for (SInt16 k = 0; k < count; ++k) // the bar's menus are indexed from 0
    if (MenuRef menu = GetIndexedMenu(k))
      changed |= setupAMenu(menu, false);
  if (changed)
    DrawMenuBar();
}

uint8_t CXProcessMenuSelection(MenuRef menu, MenuItemIndex position, uint32_t modifiers,
                               uint8_t query, uint8_t byKey) {
  CXCommandProcessor processor = gCXCommandProcessor ? gCXCommandProcessor : CXStandardCommandProcessor;
  return processor(menu, position, modifiers, query, byKey);
}

uint8_t CXStandardCommandProcessor(MenuRef menu, MenuItemIndex position, uint32_t, uint8_t query,
                                   uint8_t) {
  if (query)
    return 0;
  MenuCommand command = 0;
  // An item without a command is numbered menu id plus position: item 3 of menu 200 gives 203,
  // which closes the active window. With no menu the position alone is used.
  if (!menu || GetMenuItemCommandID(menu, position, &command) != noErr || command == 0)
    command = MenuCommand(menu ? GetMenuID(menu) : 0) + position;
  MXDoCommand(uint16_t(command));
  // Answers 1 even for a number that MXDoCommand ignores.
  return 1;
}

// --- Standard commands ---------------------------------------------------------------------------------------

namespace {

constexpr uint16_t kCloseWindow = 203;
constexpr uint16_t kCloseAll = 204;
constexpr uint16_t kCloseAllAndQuit = 212;

// The front-most visible framework window with a close box.
WindowRef frontClosable() {
  for (WindowRef w = GetFrontWindowOfClass(kAllWindowClasses, true); w;
       w = GetNextWindowOfClass(w, kAllWindowClasses, true)) {
    WindowAttributes attributes = 0;
    if (GetWindowAttributes(w, &attributes) == noErr && (attributes & kWindowCloseBoxAttribute) &&
        CXIsWindowOurs(w))
      return w;
  }
  return nullptr;
}

} // namespace

void CloseAllWindows() {
  // Cleared first so that a refusal from an earlier round does not count in this one.
  _mx.closeCancelled = 0;
  while (WindowRef window = frontClosable()) {
    // The window may be gone after this call. The test below therefore compares it with a fresh
    // search first, and asks about the window itself only when it is still found.
    SendGoAway(GetCXWindowFromWindow(window));
    // A window still there after its close request refused to close.
    if (frontClosable() == window && CXIsWindowOurs(window) && IsWindowVisible(window)) {
      _mx.closeCancelled = 1;
      return;
    }
  }
}

void MXDoCommand(uint16_t command) {
  switch (command) {
  case kCloseAll:
    CloseAllWindows();
    break;
  case kCloseAllAndQuit:
    CloseAllWindows();
    // CloseAllWindows has no result; this flag alone tells whether a window refused, and a refusal
    // keeps the program running.
    if (!_mx.closeCancelled)
      CXQuit();
    break;
  case kCloseWindow:
    if (CXWindow *cx = GetCXWindowFromWindow(ActiveNonFloatingWindow()))
      SendGoAway(cx);
    break;
  default:
    break;
  }
}

// --- The menu bar ----------------------------------------------------------------------------------------
//
// The bar shows gCurrMenuList, after the Apple menu where the program has
// one (the Mac program's).

namespace {

// Rebuilds the whole bar. InsertMenu with 0 appends, so the order of these calls is the order on
// screen.
void showMenuBar() {
  ClearMenuBar();
  if (gAppleMenu)
    InsertMenu(gAppleMenu, 0);
  for (int32_t k = 0; gCurrMenuList && k < (*gCurrMenuList)->count; ++k)
    InsertMenu((*(*gCurrMenuList)->menus[k])->menu, 0);
}

} // namespace

void VXSetCurrentMenuBar(MenuBarList list) {
  if (!list) {
    VXClearMenuBar();
    return;
  }
  // Cloned before the old list is freed: a failed clone leaves the present bar in place, and
  // passing gCurrMenuList itself works.
  MenuBarList copy =
      reinterpret_cast<MenuBarList>(CloneHandle(gGenPool, reinterpret_cast<Handle>(list)));
  if (!copy)
    return;
  VXDestroyMenuBar(gCurrMenuList);
  gCurrMenuList = copy;
  showMenuBar();
}

void VXClearMenuBar() {
  // The block is kept and only its count reset; the next insertion sizes it from that count.
  if (gCurrMenuList)
    (*gCurrMenuList)->count = 0;
  showMenuBar();
}

void VXInstallDefaultMenuSystem() { CXInstallMenuHandlers(PrepareMenuBar, VXProcessMenuSelection); }

// --- Wrappers ------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kCheckCharacter = 18; // the check mark of both programs' menus

} // namespace

MenuWrapper VXNewMenuWrapper(MenuRef menu, int16_t resourceId) {
  if (!gMenus)
    gMenus = LLCreate(gGenPool, sizeof(MenuWrapperRec), kLLHandleItems);
  // The wrapper and gMenus can fail separately, so a wrapper without a list to hold it is freed
  // again before null is returned.
  auto wrapper = reinterpret_cast<MenuWrapper>(AllocHandleClear(gGenPool, sizeof(MenuWrapperRec)));
  if (!wrapper || !gMenus) {
    if (wrapper)
      MemFree(reinterpret_cast<Handle>(wrapper));
    return nullptr;
  }
  (void)SetMenuItemProperty(menu, 0, kVXMenuCreator, kVXMenuWrapperTag, sizeof wrapper, &wrapper);
  (void)LLPush(gMenus, wrapper);
  (*wrapper)->menu = menu;
  (*wrapper)->menuId = GetMenuID(menu);
  (*wrapper)->resourceId = resourceId;
  (*wrapper)->checkChar = kCheckCharacter;
  UInt32 own = 1;
  (void)SetMenuItemProperty(menu, 0, kVXOwnMenuCreator, kVXOwnMenuTag, sizeof own, &own);
  return wrapper;
}

// Compares the resource id, not the menu id, and follows the link field through the relocatable
// blocks, dereferencing each handle anew.
MenuWrapper VXFindLoadedMenu(int16_t resourceId) {
  for (Handle h = gMenus ? static_cast<Handle>(gMenus->head) : nullptr; h;
       h = reinterpret_cast<MenuWrapperRec *>(*h)->link)
    if (reinterpret_cast<MenuWrapperRec *>(*h)->resourceId == resourceId)
      return reinterpret_cast<MenuWrapper>(h);
  return nullptr;
}

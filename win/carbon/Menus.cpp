// Menus.cpp - the Menu Manager over Win32 menus: menu records, items and their properties.
//
// A MenuRef is a VDRMenu: a fixed header (so that its embedded event target
// never moves) that owns a Win32 popup menu whose items are all owner-drawn,
// and a relocatable block of item records: record 0 for the title, record n
// for item n, each a fixed header followed by the item's text, zero-ended
// and padded to pointer alignment. The layer keeps texts, command keys and
// properties itself; the Win32 items carry the command id, the grayed and
// checked states and the submenus. Every Win32 item's item data point at
// its slot of the menu's index table (slot i holds i), which leads an
// owner-draw message back to the menu and the item.
//
// Resource menus (RT_MENU): one popup whose text is the title; in an item's
// text a back quote starts the command key; an item disabled but not grayed
// is a hierarchical item whose id names the RT_MENU of its submenu.
//
// Divisions: shared state; item records; the index table; fonts and
// geometry; menus; items; properties; fonts, widths and heights. Owner-drawn
// items and the menu bar live in MenuBar.cpp; the command calls,
// CheckMenuItem and AppendMenuItemText in carbon/core/MenusCore.cpp.
#include "carbon/Menus.h"

#include "carbon/CarbonEvents.h"
#include "carbon/core/CarbonCore.h"
#include "carbon/core/MenusCore.h"
#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

namespace {

constexpr int kIndexGrain = 32;
constexpr char kKeyPrefix[] = "Ctrl+";
constexpr UINT kItemInfoMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;

} // namespace

// --- Shared state ----------------------------------------------------------------------

VDRMenuState gVDRMenus = {nullptr, nullptr, 0, nullptr};

VDRMenu *VDRMenuRecord(MenuRef menu) { return reinterpret_cast<VDRMenu *>(menu); }
MenuRef VDRMenuRefOf(VDRMenu *menu) { return reinterpret_cast<MenuRef>(menu); }

// The one check of a MenuRef: a menu of the list of all menus.
VDRMenu *VDRLookupMenu(MenuRef menu) {
  for (VDRMenu *m = gVDRMenus.all; m; m = m->next)
    if (m == VDRMenuRecord(menu))
      return m;
  return nullptr;
}

int VDRMenuItemCount(const VDRMenu *m) { return std::max(0, GetMenuItemCount(m->hmenu)); }

namespace {

// --- Item records ----------------------------------------------------------------------

constexpr size_t kAlign = alignof(VDRMenuItem);

size_t textAreaFor(size_t textLength) { return (textLength + 1 + kAlign - 1) / kAlign * kAlign; }

// Offset of record n in the item block (n may be one past the last).
int32_t recordOffset(const VDRMenu *m, int n) {
  int32_t offset = 0;
  const UInt8 *base = reinterpret_cast<const UInt8 *>(*m->items);
  for (int k = 0; k < n; ++k)
    offset += int32_t(sizeof(VDRMenuItem)) +
              reinterpret_cast<const VDRMenuItem *>(base + offset)->textArea;
  return offset;
}

// The menu's family, size and face become the layer's default font's.
void takeDefaultFont(VDRMenu *m) {
  SInt16 family = 0, size = 0, face = 0;
  VDRGetDefaultFont(&family, &size, &face);
  m->fontFamily = family;
  m->fontSize = size;
  m->face = UInt8(face);
}

} // namespace

// Record n (0 the title, 1..count the items); valid until the block changes.
VDRMenuItem *VDRMenuItemAt(const VDRMenu *m, int n) {
  return reinterpret_cast<VDRMenuItem *>(reinterpret_cast<UInt8 *>(*m->items) + recordOffset(m, n));
}

char *VDRMenuItemText(VDRMenuItem *r) { return reinterpret_cast<char *>(r + 1); }

// The item record of a 1-based item, or null outside 1..count.
VDRMenuItem *VDRMenuItemRecord(const VDRMenu *m, int item) {
  return item >= 1 && item <= VDRMenuItemCount(m) ? VDRMenuItemAt(m, item) : nullptr;
}

namespace {

// The item record of a MenuRef's 1-based item, or null (no menu, no item).
VDRMenuItem *itemOf(MenuRef menu, int item) {
  VDRMenu *m = VDRLookupMenu(menu);
  return m ? VDRMenuItemRecord(m, item) : nullptr;
}

// Inserts record n with a header and a text; false when the block cannot grow.
bool insertRecord(VDRMenu *m, int n, const VDRMenuItem &header, const char *text, size_t length) {
  size_t area = textAreaFor(length);
  size_t bytes = sizeof(VDRMenuItem) + area;
  UInt8 buffer[sizeof(VDRMenuItem) + 264] = {};
  VDRMenuItem h = header;
  h.textArea = UInt16(area);
  std::memcpy(buffer, &h, sizeof h);
  std::memcpy(buffer + sizeof h, text, length);
  return InsertInHandle(m->items, recordOffset(m, n), buffer, int32_t(bytes)) >= 0;
}

void deleteRecord(VDRMenu *m, int n) {
  VDRMenuItem *r = VDRMenuItemAt(m, n);
  if (r->properties)
    MemFree(r->properties);
  (void)DeleteFromHandle(m->items, recordOffset(m, n), int32_t(sizeof(VDRMenuItem) + r->textArea));
}

// Replaces record n's text, keeping its header; false when the block cannot grow.
bool setRecordText(VDRMenu *m, int n, const char *text, size_t length) {
  VDRMenuItem header = *VDRMenuItemAt(m, n);
  int32_t offset = recordOffset(m, n);
  size_t area = textAreaFor(length);
  if (area != header.textArea) {
    int32_t at = offset + int32_t(sizeof(VDRMenuItem));
    if (area > header.textArea) {
      if (InsertInHandle(m->items, at, nullptr, int32_t(area - header.textArea)) < 0)
        return false;
    } else {
      (void)DeleteFromHandle(m->items, at, int32_t(header.textArea - area));
    }
  }
  VDRMenuItem *r = VDRMenuItemAt(m, n);
  r->textArea = UInt16(area);
  std::memset(VDRMenuItemText(r), 0, area);
  std::memcpy(VDRMenuItemText(r), text, length);
  return true;
}

// A length-byte string as text and length.
size_t pascalLength(ConstStr255Param s) { return s ? s[0] : 0; }
const char *pascalText(ConstStr255Param s) { return s ? reinterpret_cast<const char *>(s + 1) : ""; }

bool isSeparatorText(const char *text, size_t length) { return length == 1 && text[0] == '-'; }

// --- The index table -----------------------------------------------------------------

VDRMenuIndex *newIndex(MenuRef menu, int capacity) {
  auto *index = reinterpret_cast<VDRMenuIndex *>(
      AllocPtr(nullptr, int32_t(offsetof(VDRMenuIndex, slots) + sizeof(SInt16) * size_t(capacity))));
  if (!index)
    return nullptr;
  index->menu = menu;
  index->capacity = SInt16(capacity);
  for (int i = 0; i < capacity; ++i)
    index->slots[i] = SInt16(i);
  return index;
}

// Points the item data of the items from position first on at their slots.
void pointItemsAtSlots(VDRMenu *m, int first) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  for (int pos = first; pos < VDRMenuItemCount(m); ++pos) {
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&m->index->slots[pos]);
    SetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info);
  }
}

// Makes room for count items; false when a larger table cannot be had.
bool ensureIndex(VDRMenu *m, int count) {
  if (m->index && count + 1 <= m->index->capacity)
    return true;
  int capacity = (count + 1 + kIndexGrain - 1) / kIndexGrain * kIndexGrain;
  VDRMenuIndex *index = newIndex(VDRMenuRefOf(m), capacity);
  if (!index)
    return false;
  VDRMenuIndex *old = m->index;
  m->index = index;
  pointItemsAtSlots(m, 0);
  if (old)
    MemFreePtr(old);
  return true;
}

} // namespace

// The menu and 1-based item of an owner-drawn item's item data, or null.
VDRMenu *VDRMenuOfItemData(ULONG_PTR data, int *item) {
  if (!data)
    return nullptr;
  const SInt16 *slot = reinterpret_cast<const SInt16 *>(data);
  const SInt16 *first = slot - *slot;
  auto *index = reinterpret_cast<const VDRMenuIndex *>(reinterpret_cast<const UInt8 *>(first) -
                                                       offsetof(VDRMenuIndex, slots));
  VDRMenu *m = VDRLookupMenu(index->menu);
  if (!m || m->index != index)
    return nullptr;
  *item = *slot + 1;
  return m;
}

namespace {

// --- Fonts and geometry ----------------------------------------------------------------

HDC screenDC() {
  if (!gVDRMenus.screenDC)
    gVDRMenus.screenDC = CreateCompatibleDC(nullptr);
  return gVDRMenus.screenDC;
}

int screenDpiY() {
  if (!gVDRMenus.screenDpiY) {
    HDC dc = GetDC(nullptr);
    gVDRMenus.screenDpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  return gVDRMenus.screenDpiY;
}

// The shared menu font, made once from the default font family, size and face.
HFONT defaultMenuFont() {
  if (!gVDRMenus.defaultFont) {
    SInt16 family = 0, size = 0, face = 0;
    VDRGetDefaultFont(&family, &size, &face);
    gVDRMenus.defaultFont = VDRGetCachedFont(family, size, face, SInt16(screenDpiY()));
  }
  return gVDRMenus.defaultFont;
}

} // namespace

HFONT VDRMenuFont(const VDRMenu *m) { return m->font ? m->font : defaultMenuFont(); }

namespace {

void measureFont(VDRMenu *m) {
  HDC dc = screenDC();
  VDRFontGuard font(dc, VDRMenuFont(m));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  m->ascent = SInt16(tm.tmAscent - tm.tmInternalLeading);
  m->descent = SInt16(tm.tmDescent);
  m->leading = SInt16(tm.tmInternalLeading);
  m->textTop = SInt16((m->extraHeight + m->leading + 4) / 2 + tm.tmDescent / 3 - tm.tmInternalLeading);
}

} // namespace

VDRItemGeometry VDRMenuGeometry(const VDRMenu *m) {
  VDRItemGeometry g;
  g.unit = std::max(3, (m->ascent + m->descent) / 8 + 1);
  g.checkWidth = MulDiv(m->ascent, 25, 100) * 3;
  g.checkColumn = g.checkWidth + 3 * g.unit;
  g.height = m->extraHeight + m->leading + 4 + m->ascent + m->descent;
  g.separator = std::max(4, (g.height / 2 + 1) & ~1);
  return g;
}

int VDRMenuItemHeight(const VDRMenu *m, int item) {
  VDRMenuItem *r = VDRMenuItemRecord(m, item);
  VDRItemGeometry g = VDRMenuGeometry(m);
  return r && (r->flags & kVDRItemSeparator) ? g.separator : g.height;
}

// "Ctrl+" and the key in upper case.
int VDRMenuKeyText(UInt16 key, char *out) {
  std::memcpy(out, kKeyPrefix, sizeof kKeyPrefix - 1);
  out[sizeof kKeyPrefix - 1] = char(std::toupper(UInt8(key)));
  out[sizeof kKeyPrefix] = 0;
  return int(sizeof kKeyPrefix);
}

namespace {

// Removes the Win32 items and inserts them again, so that the system
// measures them when the menu next opens.
void refresh(VDRMenu *m) {
  if (m->width == 0)
    return;
  m->width = 0;
  int count = VDRMenuItemCount(m);
  MENUITEMINFOA stackInfo[28];
  MENUITEMINFOA *info = count <= 28 ? stackInfo
                                    : reinterpret_cast<MENUITEMINFOA *>(
                                          AllocPtr(nullptr, int32_t(sizeof(MENUITEMINFOA) * count)));
  if (!info)
    return;
  for (int pos = 0; pos < count; ++pos) {
    info[pos] = {};
    info[pos].cbSize = sizeof info[pos];
    info[pos].fMask = kItemInfoMask;
    GetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info[pos]);
  }
  for (int pos = count - 1; pos >= 0; --pos)
    RemoveMenu(m->hmenu, UINT(pos), MF_BYPOSITION);
  for (int pos = 0; pos < count; ++pos) {
    info[pos].fType &= ~UINT(MFT_MENUBARBREAK);
    InsertMenuItemA(m->hmenu, UINT(pos), TRUE, &info[pos]);
  }
  if (info != stackInfo)
    MemFreePtr(info);
}

UINT itemState(const VDRMenu *m, int item) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  return GetMenuItemInfoA(m->hmenu, UINT(item - 1), TRUE, &info) ? info.fState : 0;
}

void setItemState(const VDRMenu *m, int item, UINT set, UINT clear) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  info.fState = (itemState(m, item) & ~clear) | set;
  SetMenuItemInfoA(m->hmenu, UINT(item - 1), TRUE, &info);
}

} // namespace

HMENU VDRSubmenuOf(const VDRMenu *m, int item) {
  return GetSubMenu(m->hmenu, item - 1);
}

VDRMenu *VDRMenuOfHMENU(HMENU h) {
  for (VDRMenu *m = gVDRMenus.all; m && h; m = m->next)
    if (m->hmenu == h)
      return m;
  return nullptr;
}

namespace {

void recomputeHierarchical(VDRMenu *m) {
  m->flags &= UInt8(~kVDRMenuHasHierarchical);
  for (int item = 1; item <= VDRMenuItemCount(m); ++item)
    if (VDRMenuItemAt(m, item)->flags & kVDRItemHierarchical)
      m->flags |= kVDRMenuHasHierarchical;
}

} // namespace

// --- System version and the run-time menu calls ---------------------------------------

namespace {

struct SystemMenus {
  bool looked;            // whether the version and the calls were looked up
  bool notifyByPosition;  // Windows 5.1 or later on NT: choices by position
  bool systemLongMenus;   // the system scrolls menus longer than the screen
  BOOL(WINAPI *getInfo)(HMENU, LPMENUINFO); // GetMenuInfo, or null
  BOOL(WINAPI *setInfo)(HMENU, LPCMENUINFO); // SetMenuInfo, or null
} gSystem = {false, false, true, nullptr, nullptr};

const SystemMenus &systemMenus() {
  if (gSystem.looked)
    return gSystem;
  gSystem.looked = true;
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version)) {
    bool nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
    gSystem.notifyByPosition = nt && (major > 5 || (major == 5 && minor >= 1));
    gSystem.systemLongMenus = !((nt && major < 5) || (major == 4 && minor <= 2));
  }
  if (HMODULE user = LoadLibraryA("User32.dll")) {
    gSystem.getInfo = reinterpret_cast<BOOL(WINAPI *)(HMENU, LPMENUINFO)>(
        reinterpret_cast<void *>(GetProcAddress(user, "GetMenuInfo")));
    gSystem.setInfo = reinterpret_cast<BOOL(WINAPI *)(HMENU, LPCMENUINFO)>(
        reinterpret_cast<void *>(GetProcAddress(user, "SetMenuInfo")));
  }
  return gSystem;
}

} // namespace

void VDRApplyNotifyByPosition(HMENU h) {
  if (!systemMenus().notifyByPosition)
    return;
  MENUINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  (void)vdr::GetMenuInfo(h, &info);
  info.fMask = MIM_STYLE;
  info.dwStyle |= MNS_NOTIFYBYPOS;
  (void)vdr::SetMenuInfo(h, &info);
}

VDRMenuBarState gVDRBar = {nullptr, nullptr, 0, 0};

namespace vdr {

// GetMenuInfo: 0 when the system has no such call.
BOOL GetMenuInfo(HMENU menu, LPMENUINFO info) {
  return systemMenus().getInfo ? systemMenus().getInfo(menu, info) : FALSE;
}

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info) {
  return systemMenus().setInfo ? systemMenus().setInfo(menu, info) : FALSE;
}

} // namespace vdr

bool VDRSystemHandlesLongMenus() { return systemMenus().systemLongMenus; }
bool VDRMenusNotifyByPosition() { return systemMenus().notifyByPosition; }

// --- The menu bar list -------------------------------------------------------------------

int VDRBarCount(Handle list) { return list ? *reinterpret_cast<SInt16 *>(*list) : 0; }
MenuRef *VDRBarMenus(Handle list) { return reinterpret_cast<MenuRef *>(*list + kVDRBarHeader); }
Handle VDRNewBarList() {
  Handle list = AllocHandleClear(nullptr, kVDRBarHeader);
  return list;
}

// Where a listed menu sits in the list, -1 when it is not listed.
int VDRBarIndexOf(MenuID id) {
  for (int i = 0; i < VDRBarCount(gVDRBar.list); ++i)
    if (VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i])->menuID == id)
      return i;
  return -1;
}

// A menu's popup position in the Win32 bar, found by its HMENU; -1 none.
int VDRBarPositionOf(const VDRMenu *m) {
  if (!gVDRBar.bar || !m)
    return -1;
  int count = GetMenuItemCount(gVDRBar.bar);
  for (int pos = 0; pos < count; ++pos)
    if (GetSubMenu(gVDRBar.bar, pos) == m->hmenu)
      return pos;
  return -1;
}

// --- Menus -------------------------------------------------------------------------------

namespace {

void setTitle(VDRMenu *m, const char *text, size_t length);

// A new menu over a Win32 popup; the source's items become the menu's
// (a source with items is copied into a new popup and destroyed).
VDRMenu *buildMenu(HMENU source, MenuID id, SInt16 resourceID, const char *title, size_t titleLength) {
  auto *m = reinterpret_cast<VDRMenu *>(AllocPtrClear(nullptr, int32_t(sizeof(VDRMenu))));
  if (!m)
    return nullptr;
  int sourceCount = std::max(0, GetMenuItemCount(source));
  m->items = AllocHandleClear(nullptr, 0);
  HMENU own = sourceCount > 0 ? CreatePopupMenu() : source;
  if (!m->items || !own) {
    if (m->items)
      MemFree(m->items);
    MemFreePtr(m);
    return nullptr;
  }
  m->menuID = id;
  m->resourceID = resourceID;
  m->hmenu = own;
  m->flags = kVDRMenuEnabled;
  takeDefaultFont(m);
  VDRApplyNotifyByPosition(own);
  VDRInitEventTarget(&m->target, kVDRTargetMenu, m, nullptr);
  m->next = gVDRMenus.all;
  gVDRMenus.all = m;
  VDRMenuItem titleHeader = {};
  (void)insertRecord(m, 0, titleHeader, title, std::min<size_t>(titleLength, 255));
  (void)ensureIndex(m, 0);

  MenuRef ref = VDRMenuRefOf(m);
  for (int pos = 0; pos < sourceCount; ++pos) {
    char text[256] = {};
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    if (!GetMenuItemInfoA(source, UINT(pos), TRUE, &info))
      continue;
    UINT state = GetMenuState(source, UINT(pos), MF_BYPOSITION);
    if (info.fType & MFT_SEPARATOR)
      std::strcpy(text, "-");
    UInt16 key = 0;
    if (char *quote = std::strchr(text, '`')) {
      key = UInt8(quote[1]);
      *quote = 0;
    }
    Str255 item;
    item[0] = UInt8(std::strlen(text));
    std::memcpy(item + 1, text, item[0]);
    int count = VDRMenuItemCount(m);
    vdr::InsertMenuItem(ref, item, MenuItemIndex(count));
    if (VDRMenuItemCount(m) == count)
      continue;
    (void)SetMenuItemCommandID(ref, MenuItemIndex(count + 1), info.wID);
    if ((state & MF_DISABLED) && !(state & MF_GRAYED)) {
      (void)SetMenuItemHierarchicalMenu(ref, MenuItemIndex(count + 1),
                                        vdr::GetMenu(SInt16(info.wID)));
    } else if (key) {
      SetItemCmd(ref, MenuItemIndex(count + 1), CharParameter(key));
    }
  }
  if (own != source)
    DestroyMenu(source);
  measureFont(m);
  return m;
}

void setTitle(VDRMenu *m, const char *text, size_t length) {
  length = std::min<size_t>(length, 255);
  if (!setRecordText(m, 0, text, length))
    return;
  if (int pos = VDRBarPositionOf(m); pos >= 0) {
    char buffer[256];
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    SetMenuItemInfoA(gVDRBar.bar, UINT(pos), TRUE, &info);
    DrawMenuBar(GetActiveWindow());
  }
}

} // namespace

// VDRNewMenuFromWin32: a menu over a Win32 popup's items (which it takes
// over); null when memory runs out.
MenuRef VDRNewMenuFromWin32(HMENU source, MenuID menuID, ConstStr255Param title) {
  return VDRMenuRefOf(buildMenu(source, menuID, 0, pascalText(title), pascalLength(title)));
}

// NewMenu: menu id 0 gives null.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
  if (menuID == 0)
    return nullptr;
  HMENU popup = CreatePopupMenu();
  if (!popup)
    return nullptr;
  VDRMenu *m = buildMenu(popup, menuID, 0, pascalText(menuTitle), pascalLength(menuTitle));
  if (!m)
    DestroyMenu(popup);
  return VDRMenuRefOf(m);
}

namespace vdr {

// GetMenu: an existing menu of that id, else the menu of RT_MENU
// resourceID; null when the resource is missing or holds no popup first.
MenuRef GetMenu(SInt16 resourceID) {
  for (VDRMenu *m = gVDRMenus.all; m; m = m->next)
    if (m->menuID == resourceID)
      return VDRMenuRefOf(m);
  HMENU loaded = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(UInt16(resourceID)));
  if (!loaded)
    return nullptr;
  char title[256] = {};
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = title;
  info.cch = sizeof title - 1;
  HMENU popup = GetMenuItemInfoA(loaded, 0, TRUE, &info) ? info.hSubMenu : nullptr;
  VDRMenu *m = nullptr;
  if (popup) {
    RemoveMenu(loaded, 0, MF_BYPOSITION); // the popup is the menu's source now
    m = buildMenu(popup, resourceID, resourceID, title, std::strlen(title));
    if (m)
      m->resourceID = resourceID;
    else
      DestroyMenu(popup);
  }
  DestroyMenu(loaded);
  return VDRMenuRefOf(m);
}

} // namespace vdr

// DisposeMenu: menus used as submenus survive (their Win32 items are
// removed, not destroyed).
void DisposeMenu(MenuRef theMenu) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m)
    return;
  if (VDRBarIndexOf(m->menuID) >= 0 && VDRBarMenus(gVDRBar.list)[VDRBarIndexOf(m->menuID)] == theMenu)
    vdr::DeleteMenu(m->menuID);
  for (VDRMenu **link = &gVDRMenus.all; *link; link = &(*link)->next)
    if (*link == m) {
      *link = m->next;
      break;
    }
  for (int pos = VDRMenuItemCount(m) - 1; pos >= 0; --pos)
    if (GetSubMenu(m->hmenu, pos))
      RemoveMenu(m->hmenu, UINT(pos), MF_BYPOSITION);
  int records = VDRMenuItemCount(m);
  for (int n = 0; n <= records; ++n)
    if (VDRMenuItem *r = VDRMenuItemAt(m, n); r->properties)
      MemFree(r->properties);
  if (m->titleProperties)
    MemFree(m->titleProperties);
  if (m->index)
    MemFreePtr(m->index);
  if (m->font)
    VDRReleaseCachedFont(m->font);
  DestroyMenu(m->hmenu);
  MemFree(m->items);
  VDRDisposeEventTarget(&m->target);
  MemFreePtr(m);
}

MenuID GetMenuID(MenuRef menu) {
  VDRMenu *m = VDRLookupMenu(menu);
  return m ? m->menuID : 0;
}

void SetMenuID(MenuRef menu, MenuID menuID) {
  if (VDRMenu *m = VDRLookupMenu(menu))
    m->menuID = menuID;
}

StringPtr GetMenuTitle(MenuRef menu, Str255 title) {
  GetMenuItemText(menu, 0, title);
  return title;
}

OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m)
    return kVDRParamErr;
  setTitle(m, pascalText(title), pascalLength(title));
  return noErr;
}

UInt16 CountMenuItems(MenuRef theMenu) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  return m ? UInt16(VDRMenuItemCount(m)) : 0;
}

// The event target of a menu (menu events go there); null for no menu.
EventTargetRef VDRGetMenuEventTarget(MenuRef menu) {
  VDRMenu *m = VDRLookupMenu(menu);
  return m ? VDRTargetRef(&m->target) : nullptr;
}

HMENU VDRGetMenuHMENU(MenuRef menu) {
  VDRMenu *m = VDRLookupMenu(menu);
  return m ? m->hmenu : nullptr;
}

MenuRef VDRGetMenuFromHMENU(HMENU hmenu) { return VDRMenuRefOf(VDRMenuOfHMENU(hmenu)); }

// --- Items --------------------------------------------------------------------------------

namespace {

// Inserts an item of plain text after item afterItem (0 first; beyond the
// count or negative: at the end); "-" makes a separator.
void insertItem(VDRMenu *m, const char *text, size_t length, int afterItem) {
  int count = VDRMenuItemCount(m);
  int pos = afterItem < 0 || afterItem > count ? count : afterItem;
  length = std::min<size_t>(length, 255);
  bool separator = isSeparatorText(text, length);
  if (!ensureIndex(m, count + 1))
    return;
  VDRMenuItem header = {};
  header.flags = separator ? kVDRItemSeparator : 0;
  if (!insertRecord(m, pos + 1, header, separator ? "" : text, separator ? 0 : length))
    return;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
  info.fType = MFT_OWNERDRAW;
  info.fState = separator ? MFS_GRAYED : 0;
  info.wID = 1;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(&m->index->slots[pos]);
  if (!InsertMenuItemA(m->hmenu, UINT(pos), TRUE, &info)) {
    deleteRecord(m, pos + 1);
    return;
  }
  pointItemsAtSlots(m, pos + 1);
  refresh(m);
}

bool isSeparator(const VDRMenu *m, int item) {
  VDRMenuItem *r = VDRMenuItemRecord(m, item);
  return r && (r->flags & kVDRItemSeparator);
}

} // namespace

namespace vdr {

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem) {
  if (VDRMenu *m = VDRLookupMenu(theMenu))
    insertItem(m, pascalText(itemString), pascalLength(itemString), afterItem);
}

// AppendMenu: items are taken as they are, as InsertMenuItem does here.
void AppendMenu(MenuRef menu, ConstStr255Param data) {
  if (VDRMenu *m = VDRLookupMenu(menu))
    insertItem(m, pascalText(data), pascalLength(data), -1);
}

} // namespace vdr

OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m)
    return kVDRParamErr;
  int count = VDRMenuItemCount(m);
  insertItem(m, pascalText(inString), pascalLength(inString), afterItem);
  return VDRMenuItemCount(m) > count ? noErr : kVDRNoMemory;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m || !VDRMenuItemRecord(m, item))
    return;
  RemoveMenu(m->hmenu, UINT(item - 1), MF_BYPOSITION);
  deleteRecord(m, item);
  pointItemsAtSlots(m, item - 1);
  recomputeHierarchical(m);
  refresh(m);
}

OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, ItemCount numItems) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m || !VDRMenuItemRecord(m, firstItem))
    return kVDRParamErr;
  for (ItemCount k = 0; k < numItems && VDRMenuItemRecord(m, firstItem); ++k)
    DeleteMenuItem(theMenu, firstItem);
  return noErr;
}

// SetMenuItemText: item 0 is the title (on the menu bar too); "-" turns an
// item into a separator, another text turns a separator back.
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  const char *text = pascalText(itemString);
  size_t length = pascalLength(itemString);
  if (!m)
    return;
  if (item == 0) {
    setTitle(m, text, length);
    return;
  }
  VDRMenuItem *r = VDRMenuItemRecord(m, item);
  if (!r)
    return;
  bool separator = isSeparatorText(text, length);
  if (separator && !(r->flags & kVDRItemSeparator)) {
    if (r->properties)
      MemFree(r->properties);
    UInt16 area = r->textArea;
    *r = VDRMenuItem{};
    r->textArea = area;
    r->flags = kVDRItemSeparator;
    setItemState(m, item, MFS_GRAYED, MFS_CHECKED);
  } else if (!separator && (r->flags & kVDRItemSeparator)) {
    r->flags &= UInt8(~kVDRItemSeparator);
    setItemState(m, item, 0, MFS_GRAYED);
  }
  (void)setRecordText(m, item, separator ? "" : text, separator ? 0 : length);
  refresh(m);
}

// GetMenuItemText: empty outside the items; a separator reads "-".
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
  itemString[0] = 0;
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m || item > VDRMenuItemCount(m))
    return;
  VDRMenuItem *r = VDRMenuItemAt(m, item);
  const char *text = item > 0 && (r->flags & kVDRItemSeparator) ? "-" : VDRMenuItemText(r);
  itemString[0] = UInt8(std::min<size_t>(std::strlen(text), 255));
  std::memcpy(itemString + 1, text, itemString[0]);
}

namespace {

// Enables or grays item 0 (the menu and its title on the bar) or an item.
void setEnabled(MenuRef theMenu, MenuItemIndex item, bool enabled) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m)
    return;
  if (item == 0) {
    m->flags = enabled ? UInt8(m->flags | kVDRMenuEnabled) : UInt8(m->flags & ~kVDRMenuEnabled);
    if (int pos = VDRBarPositionOf(m); pos >= 0)
      ::EnableMenuItem(gVDRBar.bar, UINT(pos), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    return;
  }
  if (!VDRMenuItemRecord(m, item) || isSeparator(m, item))
    return;
  setItemState(m, item, enabled ? 0 : MFS_GRAYED, enabled ? MFS_GRAYED : 0);
}

} // namespace

namespace vdr {

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) { setEnabled(theMenu, item, true); }

} // namespace vdr

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) { setEnabled(theMenu, item, false); }

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m)
    return false;
  if (item == 0)
    return (m->flags & kVDRMenuEnabled) != 0;
  if (!VDRMenuItemRecord(m, item) || isSeparator(m, item))
    return false;
  return (itemState(m, item) & (MFS_GRAYED | MFS_DISABLED)) == 0;
}

// The Windows program has no menu items of the system's own.
void VDRSetSystemMenuCommandEnabled(MenuCommand, bool) {}

bool VDRSystemMenuCommandEnabled(MenuCommand) { return false; }

// SetItemMark: a mark is the check mark or none; separators have none.
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m || !VDRMenuItemRecord(m, item) || isSeparator(m, item))
    return;
  setItemState(m, item, markChar ? MFS_CHECKED : 0, markChar ? 0 : MFS_CHECKED);
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter *markChar) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  bool checked = m && VDRMenuItemRecord(m, item) && !isSeparator(m, item) &&
                 (itemState(m, item) & MFS_CHECKED);
  if (markChar)
    *markChar = checked ? checkMark : noMark;
}

// SetItemCmd: hierarchical items and separators have no command key.
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  VDRMenuItem *r = m ? VDRMenuItemRecord(m, item) : nullptr;
  if (!r || (r->flags & (kVDRItemHierarchical | kVDRItemSeparator)))
    return;
  r->commandKey = UInt16(UInt8(cmdChar));
  refresh(m);
}

void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter *cmdChar) {
  VDRMenuItem *r = itemOf(theMenu, item);
  if (cmdChar)
    *cmdChar = r && !(r->flags & (kVDRItemHierarchical | kVDRItemSeparator)) ? r->commandKey : 0;
}

namespace {

// Sets or reads one field of an item's record: kVDRParamErr outside 1..count
// (a read then gives the field's zero).
template <typename T> OSStatus storeField(MenuRef menu, int item, T VDRMenuItem::*field, T value) {
  VDRMenuItem *r = itemOf(menu, item);
  if (!r)
    return kVDRParamErr;
  r->*field = value;
  return noErr;
}

template <typename T> OSStatus readField(MenuRef menu, int item, T VDRMenuItem::*field, T *out) {
  VDRMenuItem *r = itemOf(menu, item);
  if (out)
    *out = r ? r->*field : T{};
  return r ? noErr : kVDRParamErr;
}

} // namespace

OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers) {
  return storeField(inMenu, inItem, &VDRMenuItem::modifiers, inModifiers);
}

OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 *outModifiers) {
  return readField(inMenu, inItem, &VDRMenuItem::modifiers, outModifiers);
}

// SetItemStyle: items draw in their menu's face; an item has no style of its own.
void SetItemStyle(MenuRef, MenuItemIndex, StyleParameter) {}

void GetItemStyle(MenuRef theMenu, MenuItemIndex, Style *chStyle) {
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (chStyle)
    *chStyle = m ? m->face : 0;
}

// SetItemIcon: kept with the item; the owner-drawn items show no icons.
void SetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 iconIndex) {
  (void)storeField(theMenu, item, &VDRMenuItem::icon, iconIndex);
}

void GetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 *iconIndex) {
  (void)readField(theMenu, item, &VDRMenuItem::icon, iconIndex);
}

namespace {

// The Win32 error of a failed item call (never 0).
OSErr lastError() {
  DWORD err = GetLastError();
  return err ? OSErr(err) : OSErr(kVDRParamErr);
}

// Reads or writes the command id of a Win32 item; the Win32 error on failure.
OSErr commandIDOf(MenuRef menu, MenuItemIndex item, MenuCommand *id, bool write) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m || item < 1)
    return kVDRParamErr;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID;
  info.wID = *id;
  SetLastError(0);
  BOOL done = write ? SetMenuItemInfoA(m->hmenu, UINT(item - 1), TRUE, &info)
                    : GetMenuItemInfoA(m->hmenu, UINT(item - 1), TRUE, &info);
  if (!done)
    return lastError();
  *id = info.wID;
  return noErr;
}

} // namespace

// SetMenuItemCommandID: the Win32 item id.
OSErr SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID) {
  return commandIDOf(inMenu, inItem, &inCommandID, true);
}

OSErr GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand *outCommandID) {
  MenuCommand id = 0;
  OSErr err = commandIDOf(inMenu, inItem, &id, false);
  if (outCommandID)
    *outCommandID = err == noErr ? id : 0;
  return err;
}

namespace {

// The nth item carrying a command in a menu and, depth first, its submenus.
bool findCommand(VDRMenu *m, MenuCommand command, UInt32 *remaining, MenuRef *outMenu,
                 MenuItemIndex *outIndex, int depth) {
  if (!m || depth > 16)
    return false;
  for (int item = 1; item <= VDRMenuItemCount(m); ++item) {
    MenuCommand id = 0;
    if (GetMenuItemCommandID(VDRMenuRefOf(m), MenuItemIndex(item), &id) == noErr && id == command &&
        --*remaining == 0) {
      *outMenu = VDRMenuRefOf(m);
      *outIndex = MenuItemIndex(item);
      return true;
    }
    if ((VDRMenuItemAt(m, item)->flags & kVDRItemHierarchical) &&
        findCommand(VDRMenuOfHMENU(VDRSubmenuOf(m, item)), command, remaining, outMenu, outIndex,
                    depth + 1))
      return true;
  }
  return false;
}

} // namespace

// GetIndMenuItemWithCommandID: a null menu searches the menu bar's menus.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex,
                                     MenuRef *outMenu, MenuItemIndex *outIndex) {
  MenuRef menu = nullptr;
  MenuItemIndex index = 0;
  UInt32 remaining = std::max<UInt32>(inItemIndex, 1);
  bool found = false;
  if (inMenu) {
    found = findCommand(VDRLookupMenu(inMenu), inCommandID, &remaining, &menu, &index, 0);
  } else {
    for (int i = 0; i < VDRBarCount(gVDRBar.list) && !found; ++i)
      found = findCommand(VDRLookupMenu(VDRBarMenus(gVDRBar.list)[i]), inCommandID, &remaining, &menu, &index, 0);
  }
  if (outMenu)
    *outMenu = menu;
  if (outIndex)
    *outIndex = index;
  return found ? noErr : errMenuItemNotFound;
}

// SetMenuItemRefCon: kVDRParamErr outside 1..count.
OSErr SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon) {
  return OSErr(storeField(inMenu, inItem, &VDRMenuItem::refCon, inRefCon));
}

OSErr GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon *outRefCon) {
  return OSErr(readField(inMenu, inItem, &VDRMenuItem::refCon, outRefCon));
}

// SetMenuItemHierarchicalMenu: the Win32 item is inserted again with the
// submenu's popup (null detaches it).
OSErr SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu) {
  VDRMenu *m = VDRLookupMenu(inMenu);
  VDRMenuItem *r = m ? VDRMenuItemRecord(m, inItem) : nullptr;
  if (!r)
    return kVDRParamErr;
  VDRMenu *sub = inHierMenu ? VDRLookupMenu(inHierMenu) : nullptr;
  if (inHierMenu && !sub)
    return kVDRParamErr;
  HMENU newSub = sub ? sub->hmenu : nullptr;
  if ((r->flags & kVDRItemSeparator) || VDRSubmenuOf(m, inItem) == newSub)
    return noErr;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = kItemInfoMask;
  GetMenuItemInfoA(m->hmenu, UINT(inItem - 1), TRUE, &info);
  RemoveMenu(m->hmenu, UINT(inItem - 1), MF_BYPOSITION);
  info.hSubMenu = newSub;
  InsertMenuItemA(m->hmenu, UINT(inItem - 1), TRUE, &info);
  r = VDRMenuItemAt(m, inItem);
  r->flags = newSub ? UInt8(r->flags | kVDRItemHierarchical) : UInt8(r->flags & ~kVDRItemHierarchical);
  if (newSub)
    r->commandKey = 0;
  recomputeHierarchical(m);
  refresh(m);
  return noErr;
}

OSErr GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef *outHierMenu) {
  VDRMenu *m = VDRLookupMenu(inMenu);
  VDRMenuItem *r = m ? VDRMenuItemRecord(m, inItem) : nullptr;
  if (outHierMenu)
    *outHierMenu = nullptr;
  if (!r)
    return kVDRParamErr;
  if ((m->flags & kVDRMenuHasHierarchical) && (r->flags & kVDRItemHierarchical) && outHierMenu)
    *outHierMenu = VDRMenuRefOf(VDRMenuOfHMENU(VDRSubmenuOf(m, inItem)));
  return noErr;
}

// --- Properties -----------------------------------------------------------------------------
//
// A property list is a block of records {u32 creator, u32 tag, u32 size,
// data}, each 12 + size bytes rounded up to an even number. The Control
// Manager keeps its controls' properties the same way.

namespace {

constexpr int32_t kPropertyHeader = 12;

UInt32 word(const UInt8 *p) {
  UInt32 w;
  std::memcpy(&w, p, 4);
  return w;
}

int32_t propertySpan(UInt32 size) { return (kPropertyHeader + int32_t(size) + 1) & ~1; }

// The offset of a property's record, or -1.
int32_t findProperty(Handle list, UInt32 creator, UInt32 tag) {
  if (!list)
    return -1;
  int32_t end = SizeOfHandle(list);
  for (int32_t at = 0; at + kPropertyHeader <= end;) {
    const UInt8 *p = reinterpret_cast<const UInt8 *>(*list) + at;
    if (word(p) == creator && word(p + 4) == tag)
      return at;
    at += propertySpan(word(p + 8));
  }
  return -1;
}

// The property list slot of item 0..count, or null outside.
Handle *propertyListOf(MenuRef menu, MenuItemIndex item) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m)
    return nullptr;
  if (item == 0)
    return &m->titleProperties;
  VDRMenuItem *r = VDRMenuItemRecord(m, item);
  return r ? &r->properties : nullptr;
}

} // namespace

// VDRSetProperty: kVDRNoMemory, the property unset, when the list cannot grow.
OSStatus VDRSetProperty(Handle *list, UInt32 creator, UInt32 tag, size_t size, const void *data) {
  if (size > 0x7FFF0000 || (size && !data))
    return kVDRParamErr;
  if (!*list && !(*list = AllocHandle(nullptr, 0)))
    return kVDRNoMemory;
  int32_t at = findProperty(*list, creator, tag);
  if (at < 0) {
    at = SizeOfHandle(*list);
    if (InsertInHandle(*list, at, nullptr, propertySpan(UInt32(size))) < 0)
      return kVDRNoMemory;
  } else if (UInt32 old = word(reinterpret_cast<UInt8 *>(**list) + at + 8); old != size) {
    if (SpliceHandleData(*list, at, propertySpan(old), nullptr, propertySpan(UInt32(size))) < 0)
      return kVDRNoMemory;
  }
  UInt8 *p = reinterpret_cast<UInt8 *>(**list) + at;
  UInt32 header[3] = {creator, tag, UInt32(size)};
  std::memcpy(p, header, sizeof header);
  if (size)
    std::memcpy(p + kPropertyHeader, data, size);
  return noErr;
}

// VDRGetProperty: the stored size in *actual; errDataSizeMismatch, nothing
// copied, for a buffer of another size; with no buffer only the size.
OSStatus VDRGetProperty(Handle list, UInt32 creator, UInt32 tag, size_t bufferSize, size_t *actual,
                        void *buffer, OSStatus notFound) {
  if (actual)
    *actual = 0;
  int32_t at = findProperty(list, creator, tag);
  if (at < 0)
    return notFound;
  const UInt8 *p = reinterpret_cast<const UInt8 *>(*list) + at;
  UInt32 size = word(p + 8);
  if (actual)
    *actual = size;
  if (!buffer)
    return noErr;
  if (bufferSize != size)
    return errDataSizeMismatch;
  std::memcpy(buffer, p + kPropertyHeader, size);
  return noErr;
}

OSStatus VDRRemoveProperty(Handle list, UInt32 creator, UInt32 tag, OSStatus notFound) {
  int32_t at = findProperty(list, creator, tag);
  if (at < 0)
    return notFound;
  (void)DeleteFromHandle(list, at, propertySpan(word(reinterpret_cast<UInt8 *>(*list) + at + 8)));
  return noErr;
}

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, ByteCount propertySize,
                             const void *propertyData) {
  Handle *slot = propertyListOf(menu, item);
  return slot ? VDRSetProperty(slot, propertyCreator, propertyTag, propertySize, propertyData)
              : kVDRParamErr;
}

// GetMenuItemProperty: errMenuPropertySizeMismatch, nothing copied, for a
// buffer of another size than the stored data.
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, ByteCount bufferSize,
                             ByteCount *actualSize, void *propertyBuffer) {
  if (actualSize)
    *actualSize = 0;
  Handle *slot = propertyListOf(menu, item);
  if (!slot)
    return kVDRParamErr;
  size_t actual = 0;
  OSStatus err = VDRGetProperty(*slot, propertyCreator, propertyTag, bufferSize, &actual,
                                propertyBuffer, errMenuPropertyNotFound);
  if (actualSize)
    *actualSize = actual;
  return err;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item,
                                 PropertyCreator propertyCreator, PropertyTag propertyTag,
                                 ByteCount *size) {
  return GetMenuItemProperty(menu, item, propertyCreator, propertyTag, 0, size, nullptr);
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item,
                                PropertyCreator propertyCreator, PropertyTag propertyTag) {
  Handle *slot = propertyListOf(menu, item);
  return slot ? VDRRemoveProperty(*slot, propertyCreator, propertyTag, errMenuPropertyNotFound)
              : kVDRParamErr;
}

// --- Fonts, widths and heights ---------------------------------------------------------------

// VDRSetMenuFont: family or size 0 goes back to the shared menu font; a
// negative resolution means the screen's.
void VDRSetMenuFont(MenuRef menu, SInt16 family, SInt16 size, Style face, SInt16 resolution) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m)
    return;
  if (resolution < 0)
    resolution = SInt16(screenDpiY());
  HFONT font = family && size ? VDRGetCachedFont(family, size, face, resolution) : nullptr;
  if (m->font)
    VDRReleaseCachedFont(m->font);
  bool changed = font != m->font;
  m->font = font;
  m->resolution = font ? resolution : 0;
  if (!changed)
    return;
  if (font) {
    m->fontFamily = family;
    m->fontSize = size;
    m->face = face;
  } else {
    takeDefaultFont(m);
  }
  measureFont(m);
  refresh(m);
}

void VDRSetMenuMinimumWidth(MenuRef menu, SInt16 width) {
  if (VDRMenu *m = VDRLookupMenu(menu)) {
    m->minimumWidth = std::max<SInt16>(width, 0);
    refresh(m);
  }
}

void VDRSetMenuExtraHeight(MenuRef menu, SInt16 height) {
  if (VDRMenu *m = VDRLookupMenu(menu)) {
    m->extraHeight = height;
    measureFont(m);
    refresh(m);
  }
}

// VDRGetMenuMetrics: the font metrics as measured (ascent, descent,
// leading, text top, key column, width) and an item's height.
void VDRGetMenuMetrics(MenuRef menu, SInt16 metrics[6], SInt16 *itemHeightOut) {
  VDRMenu *m = VDRLookupMenu(menu);
  const SInt16 none[6] = {};
  const SInt16 values[6] = {m ? m->ascent : SInt16(0), m ? m->descent : SInt16(0),
                            m ? m->leading : SInt16(0), m ? m->textTop : SInt16(0),
                            m ? m->keyColumn : SInt16(0), m ? m->width : SInt16(0)};
  std::memcpy(metrics, m ? values : none, sizeof values);
  if (itemHeightOut)
    *itemHeightOut = m ? SInt16(VDRMenuGeometry(m).height) : 0;
}

SInt16 VDRGetMenuItemHeight(MenuRef menu, MenuItemIndex item) {
  VDRMenu *m = VDRLookupMenu(menu);
  return m ? SInt16(VDRMenuItemHeight(m, item)) : 0;
}

// VDRMeasureMenuWidth: the item width and the key column of a menu that is
// about to open; on systems that do not scroll long menus, items that would
// run off the screen start a new column.
void VDRMeasureMenuWidth(MenuRef menu) {
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m)
    return;
  HDC dc = screenDC();
  VDRFontGuard font(dc, VDRMenuFont(m));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SIZE extent = {};
  GetTextExtentPoint32A(dc, "_", 1, &extent);
  int n = (extent.cx + tm.tmMaxCharWidth) / 2;
  VDRItemGeometry g = VDRMenuGeometry(m);
  int widestText = 0, widestKey = 0;
  bool anyKey = false, anyHierarchical = false;
  for (int item = 1; item <= VDRMenuItemCount(m); ++item) {
    VDRMenuItem *r = VDRMenuItemAt(m, item);
    if (r->flags & kVDRItemSeparator)
      continue;
    const char *text = VDRMenuItemText(r);
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &extent);
    widestText = std::max(widestText, int(extent.cx) + g.checkColumn);
    anyHierarchical = anyHierarchical || (r->flags & kVDRItemHierarchical);
    if (r->commandKey) {
      char key[8];
      int length = VDRMenuKeyText(r->commandKey, key);
      GetTextExtentPoint32A(dc, key, length, &extent);
      widestKey = std::max(widestKey, int(extent.cx));
      anyKey = true;
    }
  }
  int width = n + widestText;
  if (anyKey)
    width += widestKey + MulDiv(n, 150, 100);
  else if (anyHierarchical)
    width += n;
  width = std::max({width, n + g.checkColumn, int(m->minimumWidth)});
  m->width = SInt16(width);
  m->keyColumn = SInt16(width - n - widestKey);
  if (VDRSystemHandlesLongMenus())
    return;
  int limit = GetSystemMetrics(SM_CYSCREEN) - 40, sum = 0;
  for (int pos = 0; pos < VDRMenuItemCount(m); ++pos) {
    sum += VDRMenuItemHeight(m, pos + 1);
    if (sum <= limit)
      continue;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info);
    info.fType |= MFT_MENUBARBREAK;
    SetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info);
    sum = VDRMenuItemHeight(m, pos + 1);
  }
}

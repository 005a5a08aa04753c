// Menus.cpp - the Menu Manager over Win32 menus: menu records, items, owner-drawn items and the menu bar.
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
// geometry; menus; items; properties; measuring and drawing; the menu bar.
#include "carbon/Menus.h"

#include "carbon/CarbonEvents.h"
#include "carbon/core/CarbonCore.h"
#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

// The header of one item record in a menu's item block.
struct VDRMenuItem {
  UInt16 textArea;   // bytes of the text area after the header (text, 0, padding)
  UInt8 flags;       // kItemHierarchical, kItemSeparator
  UInt8 modifiers;   // kMenu...Modifier bits of the command key
  UInt16 commandKey; // the key character, 0 none
  SInt16 icon;       // icon number (SetItemIcon), 0 none
  Handle properties; // property records, null none
  URefCon refCon;    // the caller's reference value
};

// The index table behind the items' item data.
struct VDRMenuIndex {
  MenuRef menu;     // the menu the table belongs to
  SInt16 capacity;  // slots; the item count + 1 rounded up to 32
  SInt16 slots[1];  // slot i holds i (capacity slots follow)
};

struct VDRMenu {
  MenuID menuID;          // the id given to NewMenu or GetMenu
  SInt16 resourceID;      // RT_MENU it came from, 0 for NewMenu
  HMENU hmenu;            // the Win32 popup menu
  VDRMenu *next;          // the next menu of the list of all menus
  VDRMenuIndex *index;    // the item index table
  Handle titleProperties; // item 0's property records, null none
  VDREventTarget target;  // class "menu", object this menu
  SInt32 populated;       // the menu-loop serial at which it was last populated
  HFONT font;             // its own font, null for the shared menu font
  SInt16 fontFamily;      // family of its font
  SInt16 fontSize;        // points
  UInt8 face;             // face bits (GetItemStyle)
  UInt8 flags;            // kMenuEnabled, kMenuHasHierarchical
  SInt16 minimumWidth;    // pixels, 0 none
  SInt16 ascent;          // the font's ascent less its internal leading
  SInt16 descent;         // the font's descent
  SInt16 leading;         // the font's internal leading
  SInt16 textTop;         // offset of the text from an item's top
  SInt16 keyColumn;       // x of the "Ctrl+" text
  SInt16 width;           // measured item width, 0 not measured
  SInt16 extraHeight;     // added to every item's height
  SInt16 resolution;      // pixels per inch of its own font, 0 none
  Handle items;           // the item records, title first
};

namespace {

constexpr UInt8 kItemHierarchical = 0x01;
constexpr UInt8 kItemSeparator = 0x02;
constexpr UInt8 kMenuEnabled = 0x01;
constexpr UInt8 kMenuHasHierarchical = 0x08;
constexpr int kIndexGrain = 32;
constexpr char kKeyPrefix[] = "Ctrl+";
constexpr UINT kItemInfoMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;

// --- Shared state ----------------------------------------------------------------------

struct MenuState {
  VDRMenu *all;         // every menu, newest first
  HFONT defaultFont;    // the shared menu font
  int screenDpiY;       // the screen's vertical resolution, 0 not read yet
  HDC screenDC;         // the DC menus are measured in
} gMenus = {nullptr, nullptr, 0, nullptr};

VDRMenu *menuRecord(MenuRef menu) { return reinterpret_cast<VDRMenu *>(menu); }
MenuRef menuRef(VDRMenu *menu) { return reinterpret_cast<MenuRef>(menu); }

// The one check of a MenuRef: a menu of the list of all menus.
VDRMenu *lookup(MenuRef menu) {
  for (VDRMenu *m = gMenus.all; m; m = m->next)
    if (m == menuRecord(menu))
      return m;
  return nullptr;
}

int itemCount(const VDRMenu *m) { return std::max(0, GetMenuItemCount(m->hmenu)); }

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

// Record n (0 the title, 1..count the items); valid until the block changes.
VDRMenuItem *record(const VDRMenu *m, int n) {
  return reinterpret_cast<VDRMenuItem *>(reinterpret_cast<UInt8 *>(*m->items) + recordOffset(m, n));
}

char *recordText(VDRMenuItem *r) { return reinterpret_cast<char *>(r + 1); }

// The item record of a 1-based item, or null outside 1..count.
VDRMenuItem *itemRecord(const VDRMenu *m, int item) {
  return item >= 1 && item <= itemCount(m) ? record(m, item) : nullptr;
}

// The item record of a MenuRef's 1-based item, or null (no menu, no item).
VDRMenuItem *itemOf(MenuRef menu, int item) {
  VDRMenu *m = lookup(menu);
  return m ? itemRecord(m, item) : nullptr;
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
  VDRMenuItem *r = record(m, n);
  if (r->properties)
    MemFree(r->properties);
  (void)DeleteFromHandle(m->items, recordOffset(m, n), int32_t(sizeof(VDRMenuItem) + r->textArea));
}

// Replaces record n's text, keeping its header; false when the block cannot grow.
bool setRecordText(VDRMenu *m, int n, const char *text, size_t length) {
  VDRMenuItem header = *record(m, n);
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
  VDRMenuItem *r = record(m, n);
  r->textArea = UInt16(area);
  std::memset(recordText(r), 0, area);
  std::memcpy(recordText(r), text, length);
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
  for (int pos = first; pos < itemCount(m); ++pos) {
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&m->index->slots[pos]);
    SetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info);
  }
}

// Makes room for count items; false when a larger table cannot be had.
bool ensureIndex(VDRMenu *m, int count) {
  if (m->index && count + 1 <= m->index->capacity)
    return true;
  int capacity = (count + 1 + kIndexGrain - 1) / kIndexGrain * kIndexGrain;
  VDRMenuIndex *index = newIndex(menuRef(m), capacity);
  if (!index)
    return false;
  VDRMenuIndex *old = m->index;
  m->index = index;
  pointItemsAtSlots(m, 0);
  if (old)
    MemFreePtr(old);
  return true;
}

// The menu and 1-based item of an owner-drawn item's item data, or null.
VDRMenu *menuOfItemData(ULONG_PTR data, int *item) {
  if (!data)
    return nullptr;
  const SInt16 *slot = reinterpret_cast<const SInt16 *>(data);
  const SInt16 *first = slot - *slot;
  auto *index = reinterpret_cast<const VDRMenuIndex *>(reinterpret_cast<const UInt8 *>(first) -
                                                       offsetof(VDRMenuIndex, slots));
  VDRMenu *m = lookup(index->menu);
  if (!m || m->index != index)
    return nullptr;
  *item = *slot + 1;
  return m;
}

// --- Fonts and geometry ----------------------------------------------------------------

HDC screenDC() {
  if (!gMenus.screenDC)
    gMenus.screenDC = CreateCompatibleDC(nullptr);
  return gMenus.screenDC;
}

int screenDpiY() {
  if (!gMenus.screenDpiY) {
    HDC dc = GetDC(nullptr);
    gMenus.screenDpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  return gMenus.screenDpiY;
}

// The shared menu font, made once from the default font family, size and face.
HFONT defaultMenuFont() {
  if (!gMenus.defaultFont) {
    SInt16 family = 0, size = 0, face = 0;
    VDRGetDefaultFont(&family, &size, &face);
    gMenus.defaultFont = VDRGetCachedFont(family, size, face, SInt16(screenDpiY()));
  }
  return gMenus.defaultFont;
}

HFONT fontOf(const VDRMenu *m) { return m->font ? m->font : defaultMenuFont(); }

// Selects a font into a DC for as long as it lives.
class FontGuard {
public:
  FontGuard(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
  ~FontGuard() { SelectObject(dc_, old_); }
  FontGuard(const FontGuard &) = delete;
  FontGuard &operator=(const FontGuard &) = delete;

private:
  HDC dc_;
  HGDIOBJ old_;
};

void measureFont(VDRMenu *m) {
  HDC dc = screenDC();
  FontGuard font(dc, fontOf(m));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  m->ascent = SInt16(tm.tmAscent - tm.tmInternalLeading);
  m->descent = SInt16(tm.tmDescent);
  m->leading = SInt16(tm.tmInternalLeading);
  m->textTop = SInt16((m->extraHeight + m->leading + 4) / 2 + tm.tmDescent / 3 - tm.tmInternalLeading);
}

// Item geometry of a menu's font.
struct ItemGeometry {
  int unit;        // u: (ascent + descent) / 8 + 1, at least 3
  int checkWidth;  // c: the check mark's width
  int checkColumn; // x of the item text
  int height;      // an ordinary item's height
  int separator;   // a separator's height
};

ItemGeometry geometryOf(const VDRMenu *m) {
  ItemGeometry g;
  g.unit = std::max(3, (m->ascent + m->descent) / 8 + 1);
  g.checkWidth = MulDiv(m->ascent, 25, 100) * 3;
  g.checkColumn = g.checkWidth + 3 * g.unit;
  g.height = m->extraHeight + m->leading + 4 + m->ascent + m->descent;
  g.separator = std::max(4, (g.height / 2 + 1) & ~1);
  return g;
}

int itemHeight(const VDRMenu *m, int item) {
  VDRMenuItem *r = itemRecord(m, item);
  ItemGeometry g = geometryOf(m);
  return r && (r->flags & kItemSeparator) ? g.separator : g.height;
}

// "Ctrl+" and the key in upper case.
int keyText(UInt16 key, char *out) {
  std::memcpy(out, kKeyPrefix, sizeof kKeyPrefix - 1);
  out[sizeof kKeyPrefix - 1] = char(std::toupper(UInt8(key)));
  out[sizeof kKeyPrefix] = 0;
  return int(sizeof kKeyPrefix);
}

// Removes the Win32 items and inserts them again, so that the system
// measures them when the menu next opens.
void refresh(VDRMenu *m) {
  if (m->width == 0)
    return;
  m->width = 0;
  int count = itemCount(m);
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

HMENU submenuOf(const VDRMenu *m, int item) {
  return GetSubMenu(m->hmenu, item - 1);
}

VDRMenu *menuOfHMENU(HMENU h) {
  for (VDRMenu *m = gMenus.all; m && h; m = m->next)
    if (m->hmenu == h)
      return m;
  return nullptr;
}

void recomputeHierarchical(VDRMenu *m) {
  m->flags &= UInt8(~kMenuHasHierarchical);
  for (int item = 1; item <= itemCount(m); ++item)
    if (record(m, item)->flags & kItemHierarchical)
      m->flags |= kMenuHasHierarchical;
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

void applyNotifyByPosition(HMENU h) {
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

// The menu bar: the Carbon list and the frame's Win32 menu bar.
struct MenuBarState {
  Handle list;       // {i16 count, then count menus} in bar order
  HMENU bar;         // the Win32 menu bar
  MenuID hilited;    // the highlighted title, 0 none
  UInt32 context;    // the menu context of the loop under way, 0 none
} gBar = {nullptr, nullptr, 0, 0};

} // namespace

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

namespace {

// The menu-bar list: the count in the first pointer-sized slot, then the menus.
constexpr int32_t kBarHeader = int32_t(sizeof(void *));

int barCount(Handle list) { return list ? *reinterpret_cast<SInt16 *>(*list) : 0; }
MenuRef *barMenus(Handle list) { return reinterpret_cast<MenuRef *>(*list + kBarHeader); }

Handle newBarList() {
  Handle list = AllocHandleClear(nullptr, kBarHeader);
  return list;
}

// Where a listed menu sits in the list, -1 when it is not listed.
int listIndexOf(MenuID id) {
  for (int i = 0; i < barCount(gBar.list); ++i)
    if (menuRecord(barMenus(gBar.list)[i])->menuID == id)
      return i;
  return -1;
}

// A menu's popup position in the Win32 bar, found by its HMENU; -1 none.
int barPositionOf(const VDRMenu *m) {
  if (!gBar.bar || !m)
    return -1;
  int count = GetMenuItemCount(gBar.bar);
  for (int pos = 0; pos < count; ++pos)
    if (GetSubMenu(gBar.bar, pos) == m->hmenu)
      return pos;
  return -1;
}

} // namespace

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
  m->flags = kMenuEnabled;
  SInt16 family = 0, size = 0, face = 0;
  VDRGetDefaultFont(&family, &size, &face);
  m->fontFamily = family;
  m->fontSize = size;
  m->face = UInt8(face);
  applyNotifyByPosition(own);
  VDRInitEventTarget(&m->target, kVDRTargetMenu, m, nullptr);
  m->next = gMenus.all;
  gMenus.all = m;
  VDRMenuItem titleHeader = {};
  (void)insertRecord(m, 0, titleHeader, title, std::min<size_t>(titleLength, 255));
  (void)ensureIndex(m, 0);

  MenuRef ref = menuRef(m);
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
    int count = itemCount(m);
    vdr::InsertMenuItem(ref, item, MenuItemIndex(count));
    if (itemCount(m) == count)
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
  if (int pos = barPositionOf(m); pos >= 0) {
    char buffer[256];
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    SetMenuItemInfoA(gBar.bar, UINT(pos), TRUE, &info);
    DrawMenuBar(GetActiveWindow());
  }
}

} // namespace

// VDRNewMenuFromWin32: a menu over a Win32 popup's items (which it takes
// over); null when memory runs out.
MenuRef VDRNewMenuFromWin32(HMENU source, MenuID menuID, ConstStr255Param title) {
  return menuRef(buildMenu(source, menuID, 0, pascalText(title), pascalLength(title)));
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
  return menuRef(m);
}

namespace vdr {

// GetMenu: an existing menu of that id, else the menu of RT_MENU
// resourceID; null when the resource is missing or holds no popup first.
MenuRef GetMenu(SInt16 resourceID) {
  for (VDRMenu *m = gMenus.all; m; m = m->next)
    if (m->menuID == resourceID)
      return menuRef(m);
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
  return menuRef(m);
}

} // namespace vdr

// DisposeMenu: menus used as submenus survive (their Win32 items are
// removed, not destroyed).
void DisposeMenu(MenuRef theMenu) {
  VDRMenu *m = lookup(theMenu);
  if (!m)
    return;
  if (listIndexOf(m->menuID) >= 0 && barMenus(gBar.list)[listIndexOf(m->menuID)] == theMenu)
    vdr::DeleteMenu(m->menuID);
  for (VDRMenu **link = &gMenus.all; *link; link = &(*link)->next)
    if (*link == m) {
      *link = m->next;
      break;
    }
  for (int pos = itemCount(m) - 1; pos >= 0; --pos)
    if (GetSubMenu(m->hmenu, pos))
      RemoveMenu(m->hmenu, UINT(pos), MF_BYPOSITION);
  int records = itemCount(m);
  for (int n = 0; n <= records; ++n)
    if (VDRMenuItem *r = record(m, n); r->properties)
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
  VDRMenu *m = lookup(menu);
  return m ? m->menuID : 0;
}

void SetMenuID(MenuRef menu, MenuID menuID) {
  if (VDRMenu *m = lookup(menu))
    m->menuID = menuID;
}

StringPtr GetMenuTitle(MenuRef menu, Str255 title) {
  GetMenuItemText(menu, 0, title);
  return title;
}

OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title) {
  VDRMenu *m = lookup(menu);
  if (!m)
    return kVDRParamErr;
  setTitle(m, pascalText(title), pascalLength(title));
  return noErr;
}

UInt16 CountMenuItems(MenuRef theMenu) {
  VDRMenu *m = lookup(theMenu);
  return m ? UInt16(itemCount(m)) : 0;
}

// The event target of a menu (menu events go there); null for no menu.
EventTargetRef VDRGetMenuEventTarget(MenuRef menu) {
  VDRMenu *m = lookup(menu);
  return m ? VDRTargetRef(&m->target) : nullptr;
}

HMENU VDRGetMenuHMENU(MenuRef menu) {
  VDRMenu *m = lookup(menu);
  return m ? m->hmenu : nullptr;
}

MenuRef VDRGetMenuFromHMENU(HMENU hmenu) { return menuRef(menuOfHMENU(hmenu)); }

// --- Items --------------------------------------------------------------------------------

namespace {

// Inserts an item of plain text after item afterItem (0 first; beyond the
// count or negative: at the end); "-" makes a separator.
void insertItem(VDRMenu *m, const char *text, size_t length, int afterItem) {
  int count = itemCount(m);
  int pos = afterItem < 0 || afterItem > count ? count : afterItem;
  length = std::min<size_t>(length, 255);
  bool separator = isSeparatorText(text, length);
  if (!ensureIndex(m, count + 1))
    return;
  VDRMenuItem header = {};
  header.flags = separator ? kItemSeparator : 0;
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
  VDRMenuItem *r = itemRecord(m, item);
  return r && (r->flags & kItemSeparator);
}

} // namespace

namespace vdr {

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem) {
  if (VDRMenu *m = lookup(theMenu))
    insertItem(m, pascalText(itemString), pascalLength(itemString), afterItem);
}

// AppendMenu: items are taken as they are, as InsertMenuItem does here.
void AppendMenu(MenuRef menu, ConstStr255Param data) {
  if (VDRMenu *m = lookup(menu))
    insertItem(m, pascalText(data), pascalLength(data), -1);
}

} // namespace vdr

OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString) {
  return InsertMenuItemText(menu, inString, 0xFFFF);
}

OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
  VDRMenu *m = lookup(menu);
  if (!m)
    return kVDRParamErr;
  int count = itemCount(m);
  insertItem(m, pascalText(inString), pascalLength(inString), afterItem);
  return itemCount(m) > count ? noErr : kVDRNoMemory;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
  VDRMenu *m = lookup(theMenu);
  if (!m || !itemRecord(m, item))
    return;
  RemoveMenu(m->hmenu, UINT(item - 1), MF_BYPOSITION);
  deleteRecord(m, item);
  pointItemsAtSlots(m, item - 1);
  recomputeHierarchical(m);
  refresh(m);
}

OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, ItemCount numItems) {
  VDRMenu *m = lookup(theMenu);
  if (!m || !itemRecord(m, firstItem))
    return kVDRParamErr;
  for (ItemCount k = 0; k < numItems && itemRecord(m, firstItem); ++k)
    DeleteMenuItem(theMenu, firstItem);
  return noErr;
}

// SetMenuItemText: item 0 is the title (on the menu bar too); "-" turns an
// item into a separator, another text turns a separator back.
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
  VDRMenu *m = lookup(theMenu);
  const char *text = pascalText(itemString);
  size_t length = pascalLength(itemString);
  if (!m)
    return;
  if (item == 0) {
    setTitle(m, text, length);
    return;
  }
  VDRMenuItem *r = itemRecord(m, item);
  if (!r)
    return;
  bool separator = isSeparatorText(text, length);
  if (separator && !(r->flags & kItemSeparator)) {
    if (r->properties)
      MemFree(r->properties);
    UInt16 area = r->textArea;
    *r = VDRMenuItem{};
    r->textArea = area;
    r->flags = kItemSeparator;
    setItemState(m, item, MFS_GRAYED, MFS_CHECKED);
  } else if (!separator && (r->flags & kItemSeparator)) {
    r->flags &= UInt8(~kItemSeparator);
    setItemState(m, item, 0, MFS_GRAYED);
  }
  (void)setRecordText(m, item, separator ? "" : text, separator ? 0 : length);
  refresh(m);
}

// GetMenuItemText: empty outside the items; a separator reads "-".
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
  itemString[0] = 0;
  VDRMenu *m = lookup(theMenu);
  if (!m || item > itemCount(m))
    return;
  VDRMenuItem *r = record(m, item);
  const char *text = item > 0 && (r->flags & kItemSeparator) ? "-" : recordText(r);
  itemString[0] = UInt8(std::min<size_t>(std::strlen(text), 255));
  std::memcpy(itemString + 1, text, itemString[0]);
}

namespace {

// Enables or grays item 0 (the menu and its title on the bar) or an item.
void setEnabled(MenuRef theMenu, MenuItemIndex item, bool enabled) {
  VDRMenu *m = lookup(theMenu);
  if (!m)
    return;
  if (item == 0) {
    m->flags = enabled ? UInt8(m->flags | kMenuEnabled) : UInt8(m->flags & ~kMenuEnabled);
    if (int pos = barPositionOf(m); pos >= 0)
      ::EnableMenuItem(gBar.bar, UINT(pos), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    return;
  }
  if (!itemRecord(m, item) || isSeparator(m, item))
    return;
  setItemState(m, item, enabled ? 0 : MFS_GRAYED, enabled ? MFS_GRAYED : 0);
}

} // namespace

namespace vdr {

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) { setEnabled(theMenu, item, true); }

void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
  SetItemMark(theMenu, item, checked ? checkMark : noMark);
}

} // namespace vdr

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) { setEnabled(theMenu, item, false); }

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  VDRMenu *m = lookup(menu);
  if (!m)
    return false;
  if (item == 0)
    return (m->flags & kMenuEnabled) != 0;
  if (!itemRecord(m, item) || isSeparator(m, item))
    return false;
  return (itemState(m, item) & (MFS_GRAYED | MFS_DISABLED)) == 0;
}

namespace {

void setCommandEnabled(MenuRef inMenu, MenuCommand command, bool enabled) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(inMenu, command, 1, &menu, &item) == noErr)
    setEnabled(menu, item, enabled);
}

} // namespace

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
  setCommandEnabled(inMenu, inCommandID, true);
}

void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
  setCommandEnabled(inMenu, inCommandID, false);
}

Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  return GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &menu, &item) == noErr &&
         IsMenuItemEnabled(menu, item);
}

// SetItemMark: a mark is the check mark or none; separators have none.
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
  VDRMenu *m = lookup(theMenu);
  if (!m || !itemRecord(m, item) || isSeparator(m, item))
    return;
  setItemState(m, item, markChar ? MFS_CHECKED : 0, markChar ? 0 : MFS_CHECKED);
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter *markChar) {
  VDRMenu *m = lookup(theMenu);
  bool checked = m && itemRecord(m, item) && !isSeparator(m, item) &&
                 (itemState(m, item) & MFS_CHECKED);
  if (markChar)
    *markChar = checked ? checkMark : noMark;
}

// SetItemCmd: hierarchical items and separators have no command key.
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar) {
  VDRMenu *m = lookup(theMenu);
  VDRMenuItem *r = m ? itemRecord(m, item) : nullptr;
  if (!r || (r->flags & (kItemHierarchical | kItemSeparator)))
    return;
  r->commandKey = UInt16(UInt8(cmdChar));
  refresh(m);
}

void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter *cmdChar) {
  VDRMenuItem *r = itemOf(theMenu, item);
  if (cmdChar)
    *cmdChar = r && !(r->flags & (kItemHierarchical | kItemSeparator)) ? r->commandKey : 0;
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
  VDRMenu *m = lookup(theMenu);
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

} // namespace

namespace {

// Reads or writes the command id of a Win32 item; the Win32 error on failure.
OSErr commandIDOf(MenuRef menu, MenuItemIndex item, MenuCommand *id, bool write) {
  VDRMenu *m = lookup(menu);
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
  for (int item = 1; item <= itemCount(m); ++item) {
    MenuCommand id = 0;
    if (GetMenuItemCommandID(menuRef(m), MenuItemIndex(item), &id) == noErr && id == command &&
        --*remaining == 0) {
      *outMenu = menuRef(m);
      *outIndex = MenuItemIndex(item);
      return true;
    }
    if ((record(m, item)->flags & kItemHierarchical) &&
        findCommand(menuOfHMENU(submenuOf(m, item)), command, remaining, outMenu, outIndex,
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
    found = findCommand(lookup(inMenu), inCommandID, &remaining, &menu, &index, 0);
  } else {
    for (int i = 0; i < barCount(gBar.list) && !found; ++i)
      found = findCommand(lookup(barMenus(gBar.list)[i]), inCommandID, &remaining, &menu, &index, 0);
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
  VDRMenu *m = lookup(inMenu);
  VDRMenuItem *r = m ? itemRecord(m, inItem) : nullptr;
  if (!r)
    return kVDRParamErr;
  VDRMenu *sub = inHierMenu ? lookup(inHierMenu) : nullptr;
  if (inHierMenu && !sub)
    return kVDRParamErr;
  HMENU newSub = sub ? sub->hmenu : nullptr;
  if ((r->flags & kItemSeparator) || submenuOf(m, inItem) == newSub)
    return noErr;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = kItemInfoMask;
  GetMenuItemInfoA(m->hmenu, UINT(inItem - 1), TRUE, &info);
  RemoveMenu(m->hmenu, UINT(inItem - 1), MF_BYPOSITION);
  info.hSubMenu = newSub;
  InsertMenuItemA(m->hmenu, UINT(inItem - 1), TRUE, &info);
  r = record(m, inItem);
  r->flags = newSub ? UInt8(r->flags | kItemHierarchical) : UInt8(r->flags & ~kItemHierarchical);
  if (newSub)
    r->commandKey = 0;
  recomputeHierarchical(m);
  refresh(m);
  return noErr;
}

OSErr GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef *outHierMenu) {
  VDRMenu *m = lookup(inMenu);
  VDRMenuItem *r = m ? itemRecord(m, inItem) : nullptr;
  if (outHierMenu)
    *outHierMenu = nullptr;
  if (!r)
    return kVDRParamErr;
  if ((m->flags & kMenuHasHierarchical) && (r->flags & kItemHierarchical) && outHierMenu)
    *outHierMenu = menuRef(menuOfHMENU(submenuOf(m, inItem)));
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
  VDRMenu *m = lookup(menu);
  if (!m)
    return nullptr;
  if (item == 0)
    return &m->titleProperties;
  VDRMenuItem *r = itemRecord(m, item);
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
  VDRMenu *m = lookup(menu);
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
    SInt16 defaultFamily = 0, defaultSize = 0, defaultFace = 0;
    VDRGetDefaultFont(&defaultFamily, &defaultSize, &defaultFace);
    m->fontFamily = defaultFamily;
    m->fontSize = defaultSize;
    m->face = UInt8(defaultFace);
  }
  measureFont(m);
  refresh(m);
}

void VDRSetMenuMinimumWidth(MenuRef menu, SInt16 width) {
  if (VDRMenu *m = lookup(menu)) {
    m->minimumWidth = std::max<SInt16>(width, 0);
    refresh(m);
  }
}

void VDRSetMenuExtraHeight(MenuRef menu, SInt16 height) {
  if (VDRMenu *m = lookup(menu)) {
    m->extraHeight = height;
    measureFont(m);
    refresh(m);
  }
}

// VDRGetMenuMetrics: the font metrics as measured (ascent, descent,
// leading, text top, key column, width) and an item's height.
void VDRGetMenuMetrics(MenuRef menu, SInt16 metrics[6], SInt16 *itemHeightOut) {
  VDRMenu *m = lookup(menu);
  const SInt16 none[6] = {};
  const SInt16 values[6] = {m ? m->ascent : SInt16(0), m ? m->descent : SInt16(0),
                            m ? m->leading : SInt16(0), m ? m->textTop : SInt16(0),
                            m ? m->keyColumn : SInt16(0), m ? m->width : SInt16(0)};
  std::memcpy(metrics, m ? values : none, sizeof values);
  if (itemHeightOut)
    *itemHeightOut = m ? SInt16(geometryOf(m).height) : 0;
}

SInt16 VDRGetMenuItemHeight(MenuRef menu, MenuItemIndex item) {
  VDRMenu *m = lookup(menu);
  return m ? SInt16(itemHeight(m, item)) : 0;
}

// VDRMeasureMenuWidth: the item width and the key column of a menu that is
// about to open; on systems that do not scroll long menus, items that would
// run off the screen start a new column.
void VDRMeasureMenuWidth(MenuRef menu) {
  VDRMenu *m = lookup(menu);
  if (!m)
    return;
  HDC dc = screenDC();
  FontGuard font(dc, fontOf(m));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SIZE extent = {};
  GetTextExtentPoint32A(dc, "_", 1, &extent);
  int n = (extent.cx + tm.tmMaxCharWidth) / 2;
  ItemGeometry g = geometryOf(m);
  int widestText = 0, widestKey = 0;
  bool anyKey = false, anyHierarchical = false;
  for (int item = 1; item <= itemCount(m); ++item) {
    VDRMenuItem *r = record(m, item);
    if (r->flags & kItemSeparator)
      continue;
    const char *text = recordText(r);
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &extent);
    widestText = std::max(widestText, int(extent.cx) + g.checkColumn);
    anyHierarchical = anyHierarchical || (r->flags & kItemHierarchical);
    if (r->commandKey) {
      char key[8];
      int length = keyText(r->commandKey, key);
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
  for (int pos = 0; pos < itemCount(m); ++pos) {
    sum += itemHeight(m, pos + 1);
    if (sum <= limit)
      continue;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info);
    info.fType |= MFT_MENUBARBREAK;
    SetMenuItemInfoA(m->hmenu, UINT(pos), TRUE, &info);
    sum = itemHeight(m, pos + 1);
  }
}

// --- Measuring and drawing owner-drawn items -------------------------------------------------

namespace {

// What the check mark's drawing procedure needs.
struct CheckMark {
  COLORREF colour; // the text colour
  int unit;        // u
  int x0, y0, d;   // the figure's corner and step
  int ascent;      // the font's ascent less its leading
};

BOOL CALLBACK drawCheckMark(HDC dc, LPARAM data, WPARAM, int, int) {
  const auto *c = reinterpret_cast<const CheckMark *>(data);
  HBRUSH brush = CreateSolidBrush(c->colour);
  HPEN pen = CreatePen(PS_SOLID, 1, c->colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  if (c->ascent >= 8) {
    int x0 = c->x0, y0 = c->y0, d = c->d, u = c->unit;
    const POINT tick[] = {{x0, y0 - d},         {x0 + d, y0},     {x0 + 3 * d, y0 - 2 * d},
                          {x0 + 3 * d, y0 - 2 * d - u}, {x0 + d, y0 - u}, {x0, y0 - d - u},
                          {x0, y0 - d}};
    Polygon(dc, tick, int(sizeof tick / sizeof tick[0]));
  } else {
    int r = std::max(1, c->ascent - 2);
    RoundRect(dc, c->x0, c->y0 - r, c->x0 + r, c->y0, r, r);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  return TRUE;
}

} // namespace

// VDRMeasureMenuItem: WM_MEASUREITEM of a layer item; false for another's.
bool VDRMeasureMenuItem(MEASUREITEMSTRUCT *measure) {
  if (measure->CtlType != ODT_MENU)
    return false;
  int item = 0;
  VDRMenu *m = menuOfItemData(measure->itemData, &item);
  if (!m)
    return false;
  if (m->width == 0)
    VDRMeasureMenuWidth(menuRef(m));
  // The system adds the check mark's width to owner-drawn items.
  measure->itemWidth = UINT(std::max(0, m->width - GetSystemMetrics(SM_CXMENUCHECK) - 1));
  measure->itemHeight = UINT(itemHeight(m, item));
  return true;
}

// VDRDrawMenuItem: WM_DRAWITEM of a layer item: the text with its "&"
// mnemonic underlined, "Ctrl+" and the command key in the key column, the
// check mark in the left column, separators as etched lines.
bool VDRDrawMenuItem(const DRAWITEMSTRUCT *draw) {
  if (draw->CtlType != ODT_MENU)
    return false;
  int item = 0;
  VDRMenu *m = menuOfItemData(draw->itemData, &item);
  if (!m)
    return false;
  VDRMenuItem *r = itemRecord(m, item);
  if (!r)
    return true;
  bool selectionChange = (draw->itemAction & ODA_SELECT) != 0;
  bool menuDisabled = !(m->flags & kMenuEnabled);
  if (menuDisabled && selectionChange)
    return true;
  bool grayed = menuDisabled || (draw->itemState & (ODS_GRAYED | ODS_DISABLED));
  bool selected = !menuDisabled && (draw->itemState & ODS_SELECTED);
  HDC dc = draw->hDC;
  RECT rc = draw->rcItem;
  if (r->flags & kItemSeparator) {
    if (!selectionChange) {
      RECT line = {rc.left, (rc.top + rc.bottom) / 2 - 1, rc.right, rc.bottom};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
    return true;
  }
  COLORREF textColour = selected ? GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT)
                                 : GetSysColor(COLOR_MENUTEXT);
  if (selected || selectionChange) {
    RECT fill = {rc.left, rc.top, rc.right - 2, rc.bottom};
    FillRect(dc, &fill, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  }
  UINT disabled = grayed && !selected ? DSS_DISABLED : DSS_NORMAL;
  FontGuard font(dc, fontOf(m));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, textColour);
  ItemGeometry g = geometryOf(m);
  int y = rc.top + m->textTop;
  const char *text = recordText(r);
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), WPARAM(std::strlen(text)),
             rc.left + g.checkColumn, y, 0, 0, DST_PREFIXTEXT | disabled);
  if (r->commandKey) {
    char key[8];
    int length = keyText(r->commandKey, key);
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(key), WPARAM(length),
               rc.left + m->keyColumn, y, 0, 0, DST_TEXT | disabled);
  }
  if ((draw->itemState & ODS_CHECKED) && !(r->flags & (kItemHierarchical | kItemSeparator))) {
    CheckMark c;
    c.colour = textColour;
    c.unit = g.unit;
    c.x0 = std::max(g.unit, 3);
    c.y0 = m->textTop + m->leading + m->ascent - 1;
    c.d = g.checkWidth / 3;
    c.ascent = m->ascent;
    int right = m->ascent >= 8 ? c.x0 + 3 * c.d : c.x0 + std::max(1, m->ascent - 2);
    DrawStateA(dc, nullptr, drawCheckMark, reinterpret_cast<LPARAM>(&c), 0, rc.left, rc.top,
               right + 1, rc.bottom - rc.top, DST_COMPLEX | disabled);
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  return true;
}

// --- The menu bar --------------------------------------------------------------------------
//
// The bar is the frame window's Win32 menu: one popup per listed menu,
// possibly behind items that Windows adds (the system menu of a maximised
// MDI child). A menu loop runs from WM_ENTERMENULOOP until its choice is
// dispatched; in it the context says what is being tracked, and the
// pending selection is the item the user last highlighted (or, in
// notify-by-position mode, chose).

namespace {

constexpr UInt32 kContextMenuBar = 0x10001;  // menu bar and its tracking
constexpr UInt32 kContextPopUp = 0x20200;    // a popup and its tracking
constexpr UInt32 kContextPopUpFlag = 0x20000;
constexpr UInt32 kContextKeyMatching = 0x40000;
constexpr UInt32 kContextSubmenu = 0x400;
constexpr SInt32 kFirstLoopSerial = 0x11110;
constexpr LRESULT kNotHandled = kVDRMenuHookUnhandled;

constexpr EventParamName kParamEnableForKey = 0x666F726B; // 'fork'
constexpr EventParamName kParamEvent = 0x65766E74;        // 'evnt'
constexpr EventParamName kParamOptions = 0x6D656F70;      // 'meop'
constexpr EventParamName kParamItem = 0x6974656D;         // 'item'
constexpr EventParamName kParamTrackingMode = 0x636D746D; // 'cmtm'
constexpr EventParamType kTypeTrackingMode = 0x6D746D64;  // 'mtmd'
constexpr UInt32 kEventMenuMatchKey = 7;

struct MenuLoop {
  HWND frame;           // the frame window that owns the bar
  HHOOK filter;         // the message-filter hook of menu keys
  SInt32 serial;        // incremented at every menu loop start
  HMENU pendingMenu;    // the pending selection's Win32 popup
  int pendingPosition;  // its 0-based position, -1 none
  MenuRef popup;        // the menu PopUpMenuSelect tracks
  bool popupStarting;   // set until the first popup of PopUpMenuSelect opens
  LPARAM heldArrow;     // lParam of an arrow turned into a menu character; -1 posted back
} gLoop = {nullptr, nullptr, kFirstLoopSerial, nullptr, -1, nullptr, false, 0};

void clearPending() {
  gLoop.pendingMenu = nullptr;
  gLoop.pendingPosition = -1;
}

void appendToBar(VDRMenu *m, int beforePosition) {
  Str255 title;
  GetMenuItemText(menuRef(m), 0, title);
  char text[256];
  std::memcpy(text, title + 1, title[0]);
  text[title[0]] = 0;
  UINT flags = MF_POPUP | MF_STRING | (m->flags & kMenuEnabled ? MF_ENABLED : MF_GRAYED);
  if (beforePosition < 0)
    AppendMenuA(gBar.bar, flags, reinterpret_cast<UINT_PTR>(m->hmenu), text);
  else
    InsertMenuA(gBar.bar, UINT(beforePosition), flags | MF_BYPOSITION,
                reinterpret_cast<UINT_PTR>(m->hmenu), text);
}

void removeFromBar(VDRMenu *m) {
  if (int pos = barPositionOf(m); pos >= 0)
    RemoveMenu(gBar.bar, UINT(pos), MF_BYPOSITION);
}

void redrawBar() {
  if (gLoop.frame)
    ::DrawMenuBar(gLoop.frame);
}

// Sends an event of the menu class with a menu and a context to a target;
// answers the handlers' status.
OSStatus sendMenuEvent(UInt32 kind, MenuRef menu, UInt32 context, EventTargetRef target,
                       EventRef carry = nullptr, MenuEventOptions options = 0,
                       MenuItemIndex *item = nullptr) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassMenu, kind, GetTickCount() / 1000.0, 0, &event) != noErr)
    return kVDRNoMemory;
  if (menu)
    (void)SetEventParameter(event, kEventParamDirectObject, typeMenuRef, sizeof menu, &menu);
  (void)SetEventParameter(event, kEventParamMenuContext, typeUInt32, sizeof context, &context);
  if (kind == kEventMenuEnableItems) {
    Boolean forKey = true;
    (void)SetEventParameter(event, kParamEnableForKey, typeBoolean, sizeof forKey, &forKey);
  } else if (kind == kEventMenuBeginTracking) {
    UInt32 mode = 1; // the mouse
    (void)SetEventParameter(event, kParamTrackingMode, kTypeTrackingMode, sizeof mode, &mode);
  } else if (kind == kEventMenuMatchKey) {
    (void)SetEventParameter(event, kParamEvent, typeEventRef, sizeof carry, &carry);
    (void)SetEventParameter(event, kParamOptions, typeMenuEventOptions, sizeof options, &options);
  }
  OSStatus status = SendEventToEventTarget(event, target);
  if (item && status == noErr)
    (void)GetEventParameter(event, kParamItem, typeMenuItemIndex, nullptr, sizeof *item, nullptr,
                            item);
  ReleaseEvent(event);
  return status;
}

// Sends the command of a chosen item to the user focus; true when a
// handler took it.
bool sendCommand(MenuRef menu, MenuItemIndex item, UInt32 context, UInt32 modifiers) {
  HICommand command = {};
  command.attributes = kHICommandFromMenu;
  (void)GetMenuItemCommandID(menu, item, &command.commandID);
  command.menu.menuRef = menu;
  command.menu.menuItemIndex = item;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetTickCount() / 1000.0, 0,
                  &event) != noErr)
    return false;
  (void)SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  (void)SetEventParameter(event, kEventParamMenuContext, typeUInt32, sizeof context, &context);
  (void)SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  OSStatus status = SendEventToEventTarget(event, GetUserFocusEventTarget());
  ReleaseEvent(event);
  return status != eventNotHandledErr;
}

// Dispatches the pending selection: the menu result, 0 when nothing was
// chosen or a command handler took the choice.
SInt32 dispatchChoice(UInt32 modifiers) {
  UInt32 context = gBar.context;
  SInt32 result = 0;
  if (context == 0)
    return 0;
  VDRMenu *m = menuOfHMENU(gLoop.pendingMenu);
  if (m && gLoop.pendingPosition >= 0 && (m->flags & kMenuEnabled))
    result = SInt32(UInt32(UInt16(m->menuID)) << 16 | UInt32(gLoop.pendingPosition + 1));
  if (result) {
    HiliteMenu(m->menuID);
    if (sendCommand(menuRef(m), MenuItemIndex(gLoop.pendingPosition + 1), context, modifiers)) {
      HiliteMenu(0);
      result = 0;
    }
  }
  gBar.context = 0;
  return result;
}

// Takes the command message that a finished menu loop posted to the frame.
void takePostedCommand() {
  MSG msg;
  UINT message = VDRMenusNotifyByPosition() ? WM_MENUCOMMAND : WM_COMMAND;
  if (gLoop.frame && PeekMessageA(&msg, gLoop.frame, message, message, PM_REMOVE) &&
      message == WM_MENUCOMMAND) {
    gLoop.pendingMenu = reinterpret_cast<HMENU>(msg.lParam);
    gLoop.pendingPosition = int(msg.wParam & 0x7FFF);
  }
}

LRESULT CALLBACK menuFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  auto *msg = reinterpret_cast<MSG *>(lParam);
  if (code == MSGF_MENU && msg && msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
    if (gLoop.heldArrow == -1) {
      gLoop.heldArrow = 0; // a key the layer posted back passes once
    } else if (gBar.hilited || gLoop.pendingMenu) {
      VDRMenu *m = nullptr;
      for (int i = 0; i < barCount(gBar.list) && !m; ++i)
        if (menuRecord(barMenus(gBar.list)[i])->menuID == gBar.hilited)
          m = menuRecord(barMenus(gBar.list)[i]);
      if (m) {
        gLoop.heldArrow = msg->lParam;
        msg->message = WM_CHAR;
        msg->wParam = msg->wParam == VK_UP ? 1 : 2;
      }
    }
  }
  return CallNextHookEx(gLoop.filter, code, wParam, lParam);
}

// The position of a menu's first enabled item after (direction 2) or before
// (1) from, wrapping around; from -1 starts at the top. -1 when none.
int nextEnabled(VDRMenu *m, int from, int direction) {
  int count = itemCount(m);
  for (int step = 1; step <= count; ++step) {
    int pos = from < 0 ? step - 1
                       : ((direction == 2 ? from + step : from - step) % count + count) % count;
    if (IsMenuItemEnabled(menuRef(m), MenuItemIndex(pos + 1)))
      return pos;
  }
  return -1;
}

// WM_MENUCHAR of a layer menu: arrows move between enabled items, other
// characters execute the item whose "&" mnemonic they are.
LRESULT menuChar(HWND hwnd, UINT character, HMENU hmenu) {
  VDRMenu *m = menuOfHMENU(hmenu);
  if (character == 1 || character == 2) {
    int highlighted = -1;
    for (int pos = 0; hmenu && pos < GetMenuItemCount(hmenu); ++pos)
      if (GetMenuState(hmenu, UINT(pos), MF_BYPOSITION) & MF_HILITE) {
        highlighted = pos;
        break;
      }
    if (!m) {
      gLoop.heldArrow = -1;
      PostMessageA(hwnd, WM_KEYDOWN, WPARAM(2 * character + 36), gLoop.heldArrow);
      return MAKELRESULT(std::max(highlighted, 0), MNC_SELECT);
    }
    int pos = nextEnabled(m, highlighted, int(character));
    return pos < 0 ? 0 : MAKELRESULT(pos, MNC_SELECT);
  }
  if (!m)
    return kNotHandled;
  int wanted = std::toupper(int(UInt8(character)));
  for (int item = 1; item <= itemCount(m); ++item) {
    VDRMenuItem *r = record(m, item);
    if (r->flags & kItemSeparator)
      continue;
    for (const char *p = recordText(r); *p; ++p) {
      if (*p != '&')
        continue;
      if (*++p == '&')
        continue; // "&&" is a plain ampersand
      if (std::toupper(int(UInt8(*p))) == wanted)
        return MAKELRESULT(item - 1, MNC_EXECUTE);
      if (!*p)
        break;
    }
  }
  return 0;
}

// The listed menu of an id, or the first menu of that id among the
// submenus of the listed menus (depth first).
VDRMenu *findSubmenu(VDRMenu *m, MenuID id, int depth) {
  if (!m || depth > 16 || !(m->flags & kMenuHasHierarchical))
    return nullptr;
  for (int item = 1; item <= itemCount(m); ++item) {
    if (!(record(m, item)->flags & kItemHierarchical))
      continue;
    VDRMenu *sub = menuOfHMENU(submenuOf(m, item));
    if (sub && sub->menuID == id)
      return sub;
    if (VDRMenu *deeper = findSubmenu(sub, id, depth + 1))
      return deeper;
  }
  return nullptr;
}

// Searches a menu for a command key: the menu's handlers first, then its
// items and submenus.
bool matchKey(VDRMenu *m, UInt16 key, EventRef event, MenuEventOptions options, UInt32 context,
              MenuRef *outMenu, MenuItemIndex *outItem, int depth) {
  if (!m || depth > 16)
    return false;
  EventTargetRef target = VDRTargetRef(&m->target);
  (void)sendMenuEvent(kEventMenuEnableItems, menuRef(m), context, target);
  MenuItemIndex item = 0;
  OSStatus status = sendMenuEvent(kEventMenuMatchKey, menuRef(m), context, target, event, options, &item);
  if (status == noErr) {
    *outMenu = menuRef(m);
    *outItem = item;
    return true;
  }
  if (status == errMenuNotEnabled)
    return false;
  for (int i = 1; i <= itemCount(m); ++i) {
    VDRMenuItem *r = record(m, i);
    bool hierarchical = (r->flags & kItemHierarchical) != 0;
    if (!hierarchical || (options & kMenuEventDontCheckSubmenus)) {
      if (r->commandKey && std::toupper(r->commandKey) == key &&
          (IsMenuItemEnabled(menuRef(m), MenuItemIndex(i)) ||
           (options & kMenuEventIncludeDisabledItems))) {
        *outMenu = menuRef(m);
        *outItem = MenuItemIndex(i);
        return true;
      }
    } else if (matchKey(menuOfHMENU(submenuOf(m, i)), key, event, options,
                        (context | kContextSubmenu) & ~UInt32(0x100), outMenu, outItem, depth + 1)) {
      return true;
    }
  }
  return false;
}

} // namespace

// InitMenus: once: the empty menu-bar list, the Win32 menu bar (shown by
// the frame window when there is one), the message-filter hook of menu
// keys, and the menu layer's hook of the frame's messages.
void InitMenus() {
  if (gBar.list)
    return;
  gBar.list = newBarList();
  gBar.bar = CreateMenu();
  applyNotifyByPosition(gBar.bar);
  gLoop.filter = SetWindowsHookExA(WH_MSGFILTER, menuFilterHook, nullptr, GetCurrentThreadId());
  gLoop.serial = kFirstLoopSerial;
  gVDRMenuHook = VDRMenuMessage;
  if (HWND frame = VDRGetFrameWindow())
    VDRAttachMenuBar(frame, VDRGetMDIClient());
}

// VDRAttachMenuBar: the frame shows the bar (through its MDI client when
// it has one); the previous menu is destroyed.
void VDRAttachMenuBar(HWND frame, HWND mdiClient) {
  InitMenus();
  gLoop.frame = frame;
  HMENU previous = GetMenu(frame);
  if (mdiClient)
    SendMessageA(mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(gBar.bar), 0);
  else
    SetMenu(frame, gBar.bar);
  if (previous && previous != gBar.bar)
    DestroyMenu(previous);
  ::DrawMenuBar(frame);
}

// GetNewMBar: RT_MENU resourceID lists the RT_MENU ids of the bar's menus
// as items with empty texts; null when it is missing or does not.
Handle GetNewMBar(SInt16 menuBarID) {
  HMENU resource = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(UInt16(menuBarID)));
  if (!resource)
    return nullptr;
  Handle list = nullptr;
  char text[8];
  int count = GetMenuItemCount(resource);
  if (count > 0 && GetMenuStringA(resource, 0, text, sizeof text, MF_BYPOSITION) == 0 &&
      !GetSubMenu(resource, 0) && (list = newBarList())) {
    for (int pos = 0; pos < count; ++pos) {
      MenuRef menu = vdr::GetMenu(SInt16(GetMenuItemID(resource, pos)));
      if (menu && AppendHandle(list, &menu, int32_t(sizeof menu)))
        ++*reinterpret_cast<SInt16 *>(*list);
    }
  }
  DestroyMenu(resource);
  return list;
}

Handle GetMenuBar() {
  if (!gBar.list)
    InitMenus();
  return CloneHandle(nullptr, gBar.list);
}

void ClearMenuBar() {
  if (!gBar.list)
    InitMenus();
  HiliteMenu(0);
  for (int i = barCount(gBar.list) - 1; i >= 0; --i)
    removeFromBar(menuRecord(barMenus(gBar.list)[i]));
  (void)ResizeHandle(gBar.list, kBarHeader);
  *reinterpret_cast<SInt16 *>(*gBar.list) = 0;
  redrawBar();
}

void SetMenuBar(Handle menuList) {
  ClearMenuBar();
  for (int i = 0; i < barCount(menuList); ++i)
    if (MenuRef menu = barMenus(menuList)[i]; lookup(menu))
      vdr::InsertMenu(menu, 0);
}

OSStatus DisposeMenuBar(Handle inMbar) {
  if (inMbar)
    MemFree(inMbar);
  return noErr;
}

namespace vdr {

// InsertMenu: -1 does nothing (hierarchical menus are not listed); a menu
// listed already stays; 0 or an id not listed appends.
void InsertMenu(MenuRef theMenu, MenuID beforeID) {
  VDRMenu *m = lookup(theMenu);
  if (!m || beforeID == kHierarchicalMenu)
    return;
  if (!gBar.list)
    InitMenus();
  if (listIndexOf(m->menuID) >= 0)
    return;
  int before = beforeID ? listIndexOf(beforeID) : -1;
  int count = barCount(gBar.list);
  int at = before < 0 ? count : before;
  if (InsertInHandle(gBar.list, kBarHeader + int32_t(sizeof(MenuRef)) * at, &theMenu,
                     int32_t(sizeof theMenu)) < 0)
    return;
  ++*reinterpret_cast<SInt16 *>(*gBar.list);
  appendToBar(m, before < 0 ? -1 : barPositionOf(menuRecord(barMenus(gBar.list)[at + 1])));
  redrawBar();
}

void DeleteMenu(MenuID menuID) {
  int i = listIndexOf(menuID);
  if (i < 0)
    return;
  if (gBar.hilited == menuID)
    HiliteMenu(0);
  removeFromBar(menuRecord(barMenus(gBar.list)[i]));
  (void)DeleteFromHandle(gBar.list, kBarHeader + int32_t(sizeof(MenuRef)) * i,
                         int32_t(sizeof(MenuRef)));
  --*reinterpret_cast<SInt16 *>(*gBar.list);
  redrawBar();
}

void DrawMenuBar() { redrawBar(); }

} // namespace vdr

MenuRef GetMenuHandle(MenuID menuID) {
  if (int i = listIndexOf(menuID); i >= 0)
    return barMenus(gBar.list)[i];
  for (int i = 0; i < barCount(gBar.list); ++i)
    if (VDRMenu *sub = findSubmenu(menuRecord(barMenus(gBar.list)[i]), menuID, 0))
      return menuRef(sub);
  return nullptr;
}

MenuRef GetMenuRef(MenuID menuID) { return GetMenuHandle(menuID); }

void InvalMenuBar() { redrawBar(); }

SInt16 GetMBarHeight() { return SInt16(GetSystemMetrics(SM_CYMENU)); }

// HiliteMenu: 0, 8998 or a popup being tracked highlight nothing.
void HiliteMenu(MenuID menuID) {
  if (gBar.hilited) {
    if (int i = listIndexOf(gBar.hilited); i >= 0)
      if (int pos = barPositionOf(menuRecord(barMenus(gBar.list)[i])); pos >= 0 && gLoop.frame)
        HiliteMenuItem(gLoop.frame, gBar.bar, UINT(pos), MF_BYPOSITION | MF_UNHILITE);
    gBar.hilited = 0;
  }
  if (menuID == 0 || menuID == 8998 || (gBar.context & kContextPopUpFlag))
    return;
  int i = listIndexOf(menuID);
  int pos = i >= 0 ? barPositionOf(menuRecord(barMenus(gBar.list)[i])) : -1;
  if (pos < 0)
    return;
  if (gLoop.frame)
    HiliteMenuItem(gLoop.frame, gBar.bar, UINT(pos), MF_BYPOSITION | MF_HILITE);
  gBar.hilited = menuID;
}

// MenuSelect: point in the frame window's client coordinates; Windows runs
// its menu loop when the point lies in the bar.
SInt32 MenuSelect(Point startPt) {
  clearPending();
  if (!gLoop.frame)
    return 0;
  POINT pt = {startPt.h, startPt.v};
  ClientToScreen(gLoop.frame, &pt);
  if (SendMessageA(gLoop.frame, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTMENU) {
    ReleaseCapture();
    DefWindowProcA(gLoop.frame, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(pt.x, pt.y));
    takePostedCommand();
  }
  return dispatchChoice(GetCurrentKeyModifiers());
}

// PopUpMenuSelect: top and left in global (MDI client) coordinates; item
// popUpItem lies under the point.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16 popUpItem) {
  VDRMenu *m = lookup(menu);
  if (!m || !gLoop.frame)
    return 0;
  int item = std::clamp<int>(popUpItem, 1, std::max(1, itemCount(m)));
  int offset = 1;
  for (int k = 1; k < item; ++k)
    offset += itemHeight(m, k);
  POINT pt = {left, top};
  if (HWND client = VDRGetMDIClient())
    MapWindowPoints(client, nullptr, &pt, 1);
  int x = pt.x, y = std::max(0, int(pt.y) - offset);
  BYTE keys[256];
  if (GetKeyboardState(keys)) {
    keys[VK_LBUTTON] = keys[VK_RBUTTON] = keys[VK_MBUTTON] = 0;
    SetKeyboardState(keys);
  }
  clearPending();
  gLoop.popupStarting = true;
  gLoop.popup = menu;
  TrackPopupMenu(m->hmenu, TPM_LEFTBUTTON, x, y, 0, gLoop.frame, nullptr);
  gLoop.popupStarting = false;
  gLoop.popup = nullptr;
  takePostedCommand();
  EventRecord pending;
  while (EventAvail(mDownMask | mUpMask, &pending))
    FlushEvents(mDownMask | mUpMask, 0);
  return dispatchChoice(GetCurrentKeyModifiers());
}

// MenuKey: the enabled item of the bar whose command key is ch.
SInt32 MenuKey(CharParameter ch) {
  int wanted = std::toupper(int(UInt8(ch)));
  for (int i = 0; i < barCount(gBar.list); ++i) {
    VDRMenu *m = menuRecord(barMenus(gBar.list)[i]);
    for (int item = 1; item <= itemCount(m); ++item) {
      VDRMenuItem *r = record(m, item);
      if (r->commandKey && std::toupper(r->commandKey) == wanted &&
          IsMenuItemEnabled(menuRef(m), MenuItemIndex(item)) && (m->flags & kMenuEnabled)) {
        HiliteMenu(m->menuID);
        return SInt32(UInt32(UInt16(m->menuID)) << 16 | UInt32(item));
      }
    }
  }
  return 0;
}

// IsMenuKeyEvent: the control key is the command key here; control
// characters 1 to 26 stand for the letters.
Boolean IsMenuKeyEvent(MenuRef inStartMenu, EventRef inEvent, MenuEventOptions inOptions,
                       MenuRef *outMenu, MenuItemIndex *outMenuItem) {
  if (outMenu)
    *outMenu = nullptr;
  if (outMenuItem)
    *outMenuItem = 0;
  UInt32 modifiers = 0;
  UInt8 character = 0;
  if (GetEventParameter(inEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                        nullptr, &modifiers) != noErr ||
      !(modifiers & controlKey) ||
      GetEventParameter(inEvent, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                        &character) != noErr)
    return false;
  UInt16 key = character >= 1 && character <= 26 ? UInt16(character + 64)
                                                 : UInt16(std::toupper(character));
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  bool found = false;
  if (inStartMenu) {
    found = matchKey(lookup(inStartMenu), key, inEvent, inOptions, kContextKeyMatching, &menu,
                     &item, 0);
  } else {
    for (int i = 0; i < barCount(gBar.list) && !found; ++i)
      found = matchKey(menuRecord(barMenus(gBar.list)[i]), key, inEvent, inOptions,
                       kContextKeyMatching | 0x101, &menu, &item, 0);
  }
  if (!found)
    return false;
  if (!(inOptions & kMenuEventQueryOnly))
    HiliteMenu(GetMenuID(menu));
  if (outMenu)
    *outMenu = menu;
  if (outMenuItem)
    *outMenuItem = item;
  return true;
}

// HMGetHelpMenu: the program's menus include no system Help menu.
OSStatus HMGetHelpMenu(MenuRef *outHelpMenu, MenuItemIndex *outFirstCustomItemIndex) {
  if (outHelpMenu)
    *outHelpMenu = nullptr;
  if (outFirstCustomItemIndex)
    *outFirstCustomItemIndex = 0;
  return kVDRParamErr;
}

// VDRMenuMessage: the frame and content windows' menu messages while
// Windows runs its menu loop; kNotHandled for the default processing.
LRESULT VDRMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_DRAWITEM:
    return VDRDrawMenuItem(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam)) ? TRUE : kNotHandled;
  case WM_MEASUREITEM:
    return VDRMeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)) ? TRUE : kNotHandled;
  case WM_ENTERMENULOOP:
  case WM_EXITMENULOOP: {
    bool entering = message == WM_ENTERMENULOOP;
    gBar.context = wParam ? kContextPopUp : kContextMenuBar;
    MenuRef menu = wParam ? gLoop.popup : nullptr;
    if (entering) {
      clearPending();
      ++gLoop.serial;
    }
    OSStatus status = sendMenuEvent(entering ? kEventMenuBeginTracking : kEventMenuEndTracking, menu,
                                    gBar.context, GetApplicationEventTarget());
    if (entering && status == 995)
      SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
    return kNotHandled;
  }
  case WM_INITMENUPOPUP:
    if (HIWORD(lParam) == 0) {
      if (VDRMenu *m = menuOfHMENU(reinterpret_cast<HMENU>(wParam))) {
        if (m->width == 0)
          VDRMeasureMenuWidth(menuRef(m));
        if (m->populated != gLoop.serial) {
          m->populated = gLoop.serial;
          (void)sendMenuEvent(kEventMenuEnableItems, menuRef(m), gBar.context,
                              VDRTargetRef(&m->target));
        }
      }
      if (gLoop.popupStarting) {
        mouse_event(MOUSEEVENTF_MOVE, 0, 1, 0, 0); // highlights the item under the pointer at once
        gLoop.popupStarting = false;
      }
    }
    return kNotHandled;
  case WM_MENUSELECT:
    if (!VDRMenusNotifyByPosition() && gBar.context) {
      clearPending();
      HMENU menu = reinterpret_cast<HMENU>(lParam);
      if (menu && menu != gBar.bar && !(HIWORD(wParam) & 0x2013)) {
        for (int pos = 0; pos < GetMenuItemCount(menu); ++pos)
          if (GetMenuState(menu, UINT(pos), MF_BYPOSITION) & MF_HILITE) {
            gLoop.pendingMenu = menu;
            gLoop.pendingPosition = pos;
            break;
          }
      }
    }
    return kNotHandled;
  case WM_MENUCHAR:
    if (HIWORD(wParam) & MF_SYSMENU)
      return kNotHandled;
    return menuChar(hwnd, LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
  case WM_MENUCOMMAND:
    gLoop.pendingMenu = reinterpret_cast<HMENU>(lParam);
    gLoop.pendingPosition = int(wParam & 0x7FFF);
    [[fallthrough]];
  case WM_COMMAND:
    if (message == WM_COMMAND && HIWORD(wParam) != 0)
      return kNotHandled;
    if (dispatchChoice(GetCurrentKeyModifiers()))
      HiliteMenu(0);
    return 0;
  default:
    return kNotHandled;
  }
}

HMENU VDRGetMenuBarHMENU() { return gBar.bar; }

// VDRIsApplicationActive: the application-active flag of the event queue.
bool VDRIsApplicationActive() { return VDRIsAppActive(); }

// VDRIsDispatchingPaint: while the message pump dispatches a paint message.
bool VDRIsDispatchingPaint() { return gVDRPumpPainting != 0; }

// MenuBar.cpp - the Menu Manager over Win32 menus: owner-drawn items, the menu bar and menu tracking.
//
// The menu records, items and their properties live in Menus.cpp; this file
// measures and draws the owner-drawn items, keeps the menu bar, answers the
// frame's menu messages, tracks menus and carries out command keys.
//
// Divisions: measuring and drawing owner-drawn items; the menu bar (menu
// messages, tracking, key equivalents and the menu-bar click handler).
#include "carbon/Menus.h"

#include "carbon/CarbonEvents.h"
#include "carbon/core/CarbonCore.h"
#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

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
  VDRMenu *m = VDRMenuOfItemData(measure->itemData, &item);
  if (!m)
    return false;
  if (m->width == 0)
    VDRMeasureMenuWidth(VDRMenuRefOf(m));
  // The system adds the check mark's width to owner-drawn items.
  measure->itemWidth = UINT(std::max(0, m->width - GetSystemMetrics(SM_CXMENUCHECK) - 1));
  measure->itemHeight = UINT(VDRMenuItemHeight(m, item));
  return true;
}

// VDRDrawMenuItem: WM_DRAWITEM of a layer item: the text with its "&"
// mnemonic underlined, "Ctrl+" and the command key in the key column, the
// check mark in the left column, separators as etched lines.
bool VDRDrawMenuItem(const DRAWITEMSTRUCT *draw) {
  if (draw->CtlType != ODT_MENU)
    return false;
  int item = 0;
  VDRMenu *m = VDRMenuOfItemData(draw->itemData, &item);
  if (!m)
    return false;
  VDRMenuItem *r = VDRMenuItemRecord(m, item);
  if (!r)
    return true;
  bool selectionChange = (draw->itemAction & ODA_SELECT) != 0;
  bool menuDisabled = !(m->flags & kVDRMenuEnabled);
  if (menuDisabled && selectionChange)
    return true;
  bool grayed = menuDisabled || (draw->itemState & (ODS_GRAYED | ODS_DISABLED));
  bool selected = !menuDisabled && (draw->itemState & ODS_SELECTED);
  HDC dc = draw->hDC;
  RECT rc = draw->rcItem;
  if (r->flags & kVDRItemSeparator) {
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
  VDRFontGuard font(dc, VDRMenuFont(m));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, textColour);
  VDRItemGeometry g = VDRMenuGeometry(m);
  int y = rc.top + m->textTop;
  const char *text = VDRMenuItemText(r);
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), WPARAM(std::strlen(text)),
             rc.left + g.checkColumn, y, 0, 0, DST_PREFIXTEXT | disabled);
  if (r->commandKey) {
    char key[8];
    int length = VDRMenuKeyText(r->commandKey, key);
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(key), WPARAM(length),
               rc.left + m->keyColumn, y, 0, 0, DST_TEXT | disabled);
  }
  if ((draw->itemState & ODS_CHECKED) && !(r->flags & (kVDRItemHierarchical | kVDRItemSeparator))) {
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
  GetMenuItemText(VDRMenuRefOf(m), 0, title);
  char text[256];
  std::memcpy(text, title + 1, title[0]);
  text[title[0]] = 0;
  UINT flags = MF_POPUP | MF_STRING | (m->flags & kVDRMenuEnabled ? MF_ENABLED : MF_GRAYED);
  if (beforePosition < 0)
    AppendMenuA(gVDRBar.bar, flags, reinterpret_cast<UINT_PTR>(m->hmenu), text);
  else
    InsertMenuA(gVDRBar.bar, UINT(beforePosition), flags | MF_BYPOSITION,
                reinterpret_cast<UINT_PTR>(m->hmenu), text);
}

void removeFromBar(VDRMenu *m) {
  if (int pos = VDRBarPositionOf(m); pos >= 0)
    RemoveMenu(gVDRBar.bar, UINT(pos), MF_BYPOSITION);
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
  UInt32 context = gVDRBar.context;
  SInt32 result = 0;
  if (context == 0)
    return 0;
  VDRMenu *m = VDRMenuOfHMENU(gLoop.pendingMenu);
  if (m && gLoop.pendingPosition >= 0 && (m->flags & kVDRMenuEnabled))
    result = SInt32(UInt32(UInt16(m->menuID)) << 16 | UInt32(gLoop.pendingPosition + 1));
  if (result) {
    HiliteMenu(m->menuID);
    if (sendCommand(VDRMenuRefOf(m), MenuItemIndex(gLoop.pendingPosition + 1), context, modifiers)) {
      HiliteMenu(0);
      result = 0;
    }
  }
  gVDRBar.context = 0;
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
    } else if (gVDRBar.hilited || gLoop.pendingMenu) {
      VDRMenu *m = nullptr;
      for (int i = 0; i < VDRBarCount(gVDRBar.list) && !m; ++i)
        if (VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i])->menuID == gVDRBar.hilited)
          m = VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i]);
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
  int count = VDRMenuItemCount(m);
  for (int step = 1; step <= count; ++step) {
    int pos = from < 0 ? step - 1
                       : ((direction == 2 ? from + step : from - step) % count + count) % count;
    if (IsMenuItemEnabled(VDRMenuRefOf(m), MenuItemIndex(pos + 1)))
      return pos;
  }
  return -1;
}

// WM_MENUCHAR of a layer menu: arrows move between enabled items, other
// characters execute the item whose "&" mnemonic they are.
LRESULT menuChar(HWND hwnd, UINT character, HMENU hmenu) {
  VDRMenu *m = VDRMenuOfHMENU(hmenu);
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
  for (int item = 1; item <= VDRMenuItemCount(m); ++item) {
    VDRMenuItem *r = VDRMenuItemAt(m, item);
    if (r->flags & kVDRItemSeparator)
      continue;
    for (const char *p = VDRMenuItemText(r); *p; ++p) {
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
  if (!m || depth > 16 || !(m->flags & kVDRMenuHasHierarchical))
    return nullptr;
  for (int item = 1; item <= VDRMenuItemCount(m); ++item) {
    if (!(VDRMenuItemAt(m, item)->flags & kVDRItemHierarchical))
      continue;
    VDRMenu *sub = VDRMenuOfHMENU(VDRSubmenuOf(m, item));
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
  (void)sendMenuEvent(kEventMenuEnableItems, VDRMenuRefOf(m), context, target);
  MenuItemIndex item = 0;
  OSStatus status = sendMenuEvent(kEventMenuMatchKey, VDRMenuRefOf(m), context, target, event, options, &item);
  if (status == noErr) {
    *outMenu = VDRMenuRefOf(m);
    *outItem = item;
    return true;
  }
  if (status == errMenuNotEnabled)
    return false;
  for (int i = 1; i <= VDRMenuItemCount(m); ++i) {
    VDRMenuItem *r = VDRMenuItemAt(m, i);
    bool hierarchical = (r->flags & kVDRItemHierarchical) != 0;
    if (!hierarchical || (options & kMenuEventDontCheckSubmenus)) {
      if (r->commandKey && std::toupper(r->commandKey) == key &&
          (IsMenuItemEnabled(VDRMenuRefOf(m), MenuItemIndex(i)) ||
           (options & kMenuEventIncludeDisabledItems))) {
        *outMenu = VDRMenuRefOf(m);
        *outItem = MenuItemIndex(i);
        return true;
      }
    } else if (matchKey(VDRMenuOfHMENU(VDRSubmenuOf(m, i)), key, event, options,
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
  if (gVDRBar.list)
    return;
  gVDRBar.list = VDRNewBarList();
  gVDRBar.bar = CreateMenu();
  VDRApplyNotifyByPosition(gVDRBar.bar);
  gLoop.filter = SetWindowsHookExA(WH_MSGFILTER, menuFilterHook, nullptr, GetCurrentThreadId());
  gLoop.serial = kFirstLoopSerial;
  gVDRMenuHook = VDRMenuMessage;
  (void)VDRInstallHandlerLast(GetApplicationEventTarget(), VDRMenuBarClickHandler, nullptr);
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
    SendMessageA(mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(gVDRBar.bar), 0);
  else
    SetMenu(frame, gVDRBar.bar);
  if (previous && previous != gVDRBar.bar)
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
      !GetSubMenu(resource, 0) && (list = VDRNewBarList())) {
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
  if (!gVDRBar.list)
    InitMenus();
  return CloneHandle(nullptr, gVDRBar.list);
}

void ClearMenuBar() {
  if (!gVDRBar.list)
    InitMenus();
  HiliteMenu(0);
  for (int i = VDRBarCount(gVDRBar.list) - 1; i >= 0; --i)
    removeFromBar(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i]));
  (void)ResizeHandle(gVDRBar.list, kVDRBarHeader);
  *reinterpret_cast<SInt16 *>(*gVDRBar.list) = 0;
  redrawBar();
}

void SetMenuBar(Handle menuList) {
  ClearMenuBar();
  for (int i = 0; i < VDRBarCount(menuList); ++i)
    if (MenuRef menu = VDRBarMenus(menuList)[i]; VDRLookupMenu(menu))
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
  VDRMenu *m = VDRLookupMenu(theMenu);
  if (!m || beforeID == kHierarchicalMenu)
    return;
  if (!gVDRBar.list)
    InitMenus();
  if (VDRBarIndexOf(m->menuID) >= 0)
    return;
  int before = beforeID ? VDRBarIndexOf(beforeID) : -1;
  int count = VDRBarCount(gVDRBar.list);
  int at = before < 0 ? count : before;
  if (InsertInHandle(gVDRBar.list, kVDRBarHeader + int32_t(sizeof(MenuRef)) * at, &theMenu,
                     int32_t(sizeof theMenu)) < 0)
    return;
  ++*reinterpret_cast<SInt16 *>(*gVDRBar.list);
  appendToBar(m, before < 0 ? -1 : VDRBarPositionOf(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[at + 1])));
  redrawBar();
}

void DeleteMenu(MenuID menuID) {
  int i = VDRBarIndexOf(menuID);
  if (i < 0)
    return;
  if (gVDRBar.hilited == menuID)
    HiliteMenu(0);
  removeFromBar(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i]));
  (void)DeleteFromHandle(gVDRBar.list, kVDRBarHeader + int32_t(sizeof(MenuRef)) * i,
                         int32_t(sizeof(MenuRef)));
  --*reinterpret_cast<SInt16 *>(*gVDRBar.list);
  redrawBar();
}

void DrawMenuBar() { redrawBar(); }

} // namespace vdr

MenuRef GetMenuHandle(MenuID menuID) {
  if (int i = VDRBarIndexOf(menuID); i >= 0)
    return VDRBarMenus(gVDRBar.list)[i];
  for (int i = 0; i < VDRBarCount(gVDRBar.list); ++i)
    if (VDRMenu *sub = findSubmenu(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i]), menuID, 0))
      return VDRMenuRefOf(sub);
  return nullptr;
}

MenuRef GetMenuRef(MenuID menuID) { return GetMenuHandle(menuID); }

void InvalMenuBar() { redrawBar(); }

SInt16 GetMBarHeight() { return SInt16(GetSystemMetrics(SM_CYMENU)); }

// HiliteMenu: 0, 8998 or a popup being tracked highlight nothing.
void HiliteMenu(MenuID menuID) {
  if (gVDRBar.hilited) {
    if (int i = VDRBarIndexOf(gVDRBar.hilited); i >= 0)
      if (int pos = VDRBarPositionOf(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i])); pos >= 0 && gLoop.frame)
        HiliteMenuItem(gLoop.frame, gVDRBar.bar, UINT(pos), MF_BYPOSITION | MF_UNHILITE);
    gVDRBar.hilited = 0;
  }
  if (menuID == 0 || menuID == 8998 || (gVDRBar.context & kContextPopUpFlag))
    return;
  int i = VDRBarIndexOf(menuID);
  int pos = i >= 0 ? VDRBarPositionOf(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i])) : -1;
  if (pos < 0)
    return;
  if (gLoop.frame)
    HiliteMenuItem(gLoop.frame, gVDRBar.bar, UINT(pos), MF_BYPOSITION | MF_HILITE);
  gVDRBar.hilited = menuID;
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
  VDRMenu *m = VDRLookupMenu(menu);
  if (!m || !gLoop.frame)
    return 0;
  int item = std::clamp<int>(popUpItem, 1, std::max(1, VDRMenuItemCount(m)));
  int offset = 1;
  for (int k = 1; k < item; ++k)
    offset += VDRMenuItemHeight(m, k);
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
  for (int i = 0; i < VDRBarCount(gVDRBar.list); ++i) {
    VDRMenu *m = VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i]);
    for (int item = 1; item <= VDRMenuItemCount(m); ++item) {
      VDRMenuItem *r = VDRMenuItemAt(m, item);
      if (r->commandKey && std::toupper(r->commandKey) == wanted &&
          IsMenuItemEnabled(VDRMenuRefOf(m), MenuItemIndex(item)) && (m->flags & kVDRMenuEnabled)) {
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
    found = matchKey(VDRLookupMenu(inStartMenu), key, inEvent, inOptions, kContextKeyMatching, &menu,
                     &item, 0);
  } else {
    for (int i = 0; i < VDRBarCount(gVDRBar.list) && !found; ++i)
      found = matchKey(VDRMenuRecord(VDRBarMenus(gVDRBar.list)[i]), key, inEvent, inOptions,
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
    gVDRBar.context = wParam ? kContextPopUp : kContextMenuBar;
    MenuRef menu = wParam ? gLoop.popup : nullptr;
    if (entering) {
      clearPending();
      ++gLoop.serial;
    }
    OSStatus status = sendMenuEvent(entering ? kEventMenuBeginTracking : kEventMenuEndTracking, menu,
                                    gVDRBar.context, GetApplicationEventTarget());
    if (entering && status == 995)
      SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
    return kNotHandled;
  }
  case WM_INITMENUPOPUP:
    if (HIWORD(lParam) == 0) {
      if (VDRMenu *m = VDRMenuOfHMENU(reinterpret_cast<HMENU>(wParam))) {
        if (m->width == 0)
          VDRMeasureMenuWidth(VDRMenuRefOf(m));
        if (m->populated != gLoop.serial) {
          m->populated = gLoop.serial;
          (void)sendMenuEvent(kEventMenuEnableItems, VDRMenuRefOf(m), gVDRBar.context,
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
    if (!VDRMenusNotifyByPosition() && gVDRBar.context) {
      clearPending();
      HMENU menu = reinterpret_cast<HMENU>(lParam);
      if (menu && menu != gVDRBar.bar && !(HIWORD(wParam) & 0x2013)) {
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

HMENU VDRGetMenuBarHMENU() { return gVDRBar.bar; }

// VDRIsApplicationActive: the application-active flag of the event queue.
bool VDRIsApplicationActive() { return VDRIsAppActive(); }

// VDRIsDispatchingPaint: while the message pump dispatches a paint message.
bool VDRIsDispatchingPaint() { return gVDRPumpPainting != 0; }

// VDRMenuBarClickHandler: a primary-button mouse-down in the menu bar
// starts menu tracking; the event is always passed on.
OSStatus VDRMenuBarClickHandler(EventHandlerCallRef, EventRef event, void *) {
  if (GetEventClass(event) != kEventClassMouse || GetEventKind(event) != kEventMouseDown)
    return eventNotHandledErr;
  WindowPartCode part = 0;
  UInt16 button = 0;
  Point where = {0, 0};
  if (GetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, nullptr, sizeof part,
                        nullptr, &part) != noErr ||
      part != inMenuBar ||
      GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button,
                        nullptr, &button) != noErr ||
      button != 1 ||
      GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                        &where) != noErr)
    return eventNotHandledErr;
  // The mouse location is global (the MDI client's); MenuSelect takes the
  // frame's client coordinates.
  POINT pt = {where.h, where.v};
  if (HWND client = VDRGetMDIClient())
    MapWindowPoints(client, gLoop.frame, &pt, 1);
  (void)MenuSelect(Point{SInt16(pt.y), SInt16(pt.x)});
  return eventNotHandledErr;
}

// VDRCarryOutMenuKey: a raw key down that is the command key of an enabled
// item of the menu bar sends the item's command ('cmds' 1, chosen by key)
// to the user focus; noErr when it was one, eventNotHandledErr otherwise.
OSStatus VDRCarryOutMenuKey(EventRef event) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetEventClass(event) != kEventClassKeyboard || GetEventKind(event) != kEventRawKeyDown ||
      !IsMenuKeyEvent(nullptr, event, 0, &menu, &item))
    return eventNotHandledErr;
  UInt32 modifiers = 0;
  (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers);
  (void)sendCommand(menu, item, kContextKeyMatching | kMenuContextMenuBar, modifiers);
  HiliteMenu(0);
  return noErr;
}

// MenusWinTest.cpp - the Menu Manager over Win32 menus: items built from
// Win32 menus, owner-drawn items, the index table, submenus, the menu bar,
// menu characters, command keys and choices made in a real menu loop.
#include "carbon/Menus.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"
#include "tests/carbon/WinPng.h"
#include "win/carbon/CarbonPrivate.h"

#include "tests/carbon/PascalText.h"
#include "tests/support/TestInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

MenuRef menuOf(std::initializer_list<const char *> items, MenuID id = 700) {
  MenuRef menu = NewMenu(id, Pascal("Test"));
  for (const char *text : items)
    AppendMenu(menu, Pascal(text));
  return menu;
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = VDRMenuMessage(hwnd, message, wParam, lParam);
  return answer == kVDRMenuHookUnhandled ? DefWindowProcA(hwnd, message, wParam, lParam) : answer;
}

// A frame window of the test's own that shows the menu bar.
HWND testFrame() {
  static HWND frame = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VXMenuTestFrame";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "VXMenuTestFrame", "menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                40, 40, 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
    VDRAttachMenuBar(hwnd, nullptr);
    return hwnd;
  }();
  return frame;
}

// The item data of a Win32 item, which leads a draw message to its menu.
ULONG_PTR itemDataOf(MenuRef menu, int position) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  GetMenuItemInfoA(VDRGetMenuHMENU(menu), UINT(position), TRUE, &info);
  return info.dwItemData;
}

UINT win32State(MenuRef menu, int position) {
  return GetMenuState(VDRGetMenuHMENU(menu), UINT(position), MF_BYPOSITION);
}

// Draws the menu's items one under another the way Windows asks for them.
int drawItems(wintest::Canvas &canvas, MenuRef menu, int selectedItem) {
  int y = 0;
  for (int item = 1; item <= CountMenuItems(menu); ++item) {
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemData = itemDataOf(menu, item - 1);
    EXPECT_TRUE(VDRMeasureMenuItem(&measure));
    UINT state = win32State(menu, item - 1);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (state & MF_CHECKED ? ODS_CHECKED : 0) | (state & MF_GRAYED ? ODS_GRAYED : 0) |
                     (item == selectedItem ? ODS_SELECTED : 0);
    draw.hDC = canvas.dc();
    draw.rcItem = {0, y, canvas.width(), y + int(measure.itemHeight)};
    draw.itemData = itemDataOf(menu, item - 1);
    EXPECT_TRUE(VDRDrawMenuItem(&draw));
    y += int(measure.itemHeight);
  }
  return y;
}

bool dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96; }

// Whether a box of the canvas holds a dark pixel.
bool anyDark(const wintest::Canvas &canvas, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (dark(canvas.at(x, y)))
        return true;
  return false;
}

class MenusWin : public ::testing::Test {
protected:
  void SetUp() override { (void)testFrame(); }
};

TEST_F(MenusWin, AWin32MenuBecomesItemsWithCommandKeysAndSeparators) {
  HMENU source = CreatePopupMenu();
  AppendMenuA(source, MF_STRING, 302, "Cu&t`X");
  AppendMenuA(source, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(source, MF_STRING, 208, "E&xit");
  MenuRef menu = VDRNewMenuFromWin32(source, 710, Pascal("Edit"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(CountMenuItems(menu), 3);
  EXPECT_EQ(itemText(menu, 1), "Cu&t");
  CharParameter key = 0;
  GetItemCmd(menu, 1, &key);
  EXPECT_EQ(key, 'X');
  MenuCommand command = 0;
  EXPECT_EQ(GetMenuItemCommandID(menu, 1, &command), noErr);
  EXPECT_EQ(command, 302u);
  EXPECT_EQ(GetMenuItemCommandID(menu, 3, &command), noErr);
  EXPECT_EQ(command, 208u);

  // The separator takes no mark, no key and no enabling.
  EXPECT_EQ(itemText(menu, 2), "-");
  EnableMenuItem(menu, 2);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  CheckMenuItem(menu, 2, true);
  CharParameter mark = 1;
  GetItemMark(menu, 2, &mark);
  EXPECT_EQ(mark, noMark);
  SetItemCmd(menu, 2, 'Q');
  GetItemCmd(menu, 2, &key);
  EXPECT_EQ(key, 0);
  // Every Win32 item is owner-drawn; the separator is grayed there.
  for (int pos = 0; pos < 3; ++pos)
    EXPECT_TRUE(win32State(menu, pos) & MF_OWNERDRAW);
  EXPECT_TRUE(win32State(menu, 1) & MF_GRAYED);

  // A text turns a separator back into an ordinary item.
  SetMenuItemText(menu, 2, Pascal("Paste"));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
  EXPECT_EQ(itemText(menu, 2), "Paste");
  SetMenuItemText(menu, 2, Pascal("-"));
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  DisposeMenu(menu);
}

TEST_F(MenusWin, ItemsAreDrawnWithMnemonicsKeysChecksAndSeparators) {
  MenuRef menu = menuOf({"Cu&t", "Cut", "-", "Checked", "Grayed", "Selected"});
  SetItemCmd(menu, 1, 'x');
  CheckMenuItem(menu, 4, true);
  DisableMenuItem(menu, 5);
  VDRMeasureMenuWidth(menu);
  SInt16 metrics[6];
  SInt16 height = 0;
  VDRGetMenuMetrics(menu, metrics, &height);
  SInt16 width = metrics[5], keyColumn = metrics[4];
  ASSERT_GT(width, 40);
  ASSERT_GT(height, 8);
  EXPECT_GT(keyColumn, 20);
  EXPECT_LT(keyColumn, width);
  EXPECT_LT(VDRGetMenuItemHeight(menu, 3), height); // the separator is lower

  wintest::Canvas canvas(width + 20, 8 * height);
  canvas.fill(GetSysColor(COLOR_MENU));
  int bottom = drawItems(canvas, menu, 6);
  EXPECT_TRUE(canvas.writePng(TestPicturePath("menus-owner-drawn")));

  int textTop = metrics[3];
  int rowCut = 0, rowPlain = height;
  // "Cu&t" and "Cut" draw the same letters; only the first has the underline.
  int underlines = 0;
  for (int y = textTop; y < height; ++y)
    for (int x = 0; x < keyColumn; ++x)
      if (dark(canvas.at(x, rowCut + y)) != dark(canvas.at(x, rowPlain + y)))
        ++underlines;
  EXPECT_GE(underlines, 3);
  // "Ctrl+X" in the key column of the first item only.
  EXPECT_TRUE(anyDark(canvas, keyColumn, rowCut, width, rowCut + height));
  EXPECT_FALSE(anyDark(canvas, keyColumn, rowPlain, width, rowPlain + height));
  // The check mark in the left column of "Checked", none beside "Cut".
  int rowSeparator = 2 * height, rowChecked = rowSeparator + VDRGetMenuItemHeight(menu, 3);
  EXPECT_TRUE(anyDark(canvas, 0, rowChecked, 12, rowChecked + height));
  EXPECT_FALSE(anyDark(canvas, 0, rowPlain, 12, rowPlain + height));
  // The separator's etched line at its middle less 1.
  int mid = rowSeparator + VDRGetMenuItemHeight(menu, 3) / 2 - 1;
  EXPECT_EQ(canvas.at(width / 2, mid), GetSysColor(COLOR_BTNSHADOW));
  // The selected item is filled with the highlight colour.
  int rowSelected = bottom - height;
  EXPECT_EQ(canvas.at(2, rowSelected + 1), GetSysColor(COLOR_HIGHLIGHT));
  // The grayed item draws no menu-text pixels.
  int rowGrayed = rowSelected - height;
  bool menuText = false;
  for (int y = rowGrayed; y < rowSelected; ++y)
    for (int x = 0; x < width; ++x)
      menuText = menuText || canvas.at(x, y) == GetSysColor(COLOR_MENUTEXT);
  EXPECT_FALSE(menuText);
  DisposeMenu(menu);
}

TEST_F(MenusWin, FortyItemsGrowTheIndexTableAndStillFindTheirMenu) {
  MenuRef menu = menuOf({});
  for (int i = 1; i <= 40; ++i) {
    std::string text = "Item " + std::to_string(i);
    InsertMenuItem(menu, Pascal(text.c_str()), 0);
  }
  ASSERT_EQ(CountMenuItems(menu), 40);
  EXPECT_EQ(itemText(menu, 40), "Item 1");
  for (int pos : {0, 31, 39}) {
    SCOPED_TRACE(pos);
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemData = itemDataOf(menu, pos);
    ASSERT_TRUE(VDRMeasureMenuItem(&measure));
    EXPECT_EQ(SInt16(measure.itemHeight), VDRGetMenuItemHeight(menu, MenuItemIndex(pos + 1)));
  }
  // An item of another program's menu is not the layer's.
  MEASUREITEMSTRUCT foreign = {};
  foreign.CtlType = ODT_MENU;
  EXPECT_FALSE(VDRMeasureMenuItem(&foreign));
  DisposeMenu(menu);
}

TEST_F(MenusWin, ASubmenuOutlivesTheMenuThatHeldIt) {
  MenuRef parent = menuOf({"Recent"}, 720);
  MenuRef sub = menuOf({"Last file"}, 721);
  ASSERT_EQ(SetMenuItemHierarchicalMenu(parent, 1, sub), noErr);
  EXPECT_EQ(GetSubMenu(VDRGetMenuHMENU(parent), 0), VDRGetMenuHMENU(sub));
  SetItemCmd(parent, 1, 'R'); // a hierarchical item has no command key
  CharParameter key = 1;
  GetItemCmd(parent, 1, &key);
  EXPECT_EQ(key, 0);
  DisposeMenu(parent);
  EXPECT_TRUE(IsMenu(VDRGetMenuHMENU(sub)));
  EXPECT_EQ(CountMenuItems(sub), 1);
  EXPECT_EQ(itemText(sub, 1), "Last file");
  DisposeMenu(sub);
}

std::string barTitle(int position) {
  char text[64] = {};
  GetMenuStringA(VDRGetMenuBarHMENU(), UINT(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(MenusWin, TheMenuBarListsMenusInOrderAndShowsTheirTitles) {
  ClearMenuBar();
  MenuRef file = menuOf({"Open"}, 200);
  SetMenuTitle(file, Pascal("File"));
  MenuRef help = menuOf({"About"}, 400);
  SetMenuTitle(help, Pascal("Help"));
  MenuRef edit = menuOf({"Cut"}, 300);
  SetMenuTitle(edit, Pascal("Edit"));
  MenuRef recent = menuOf({"Last"}, 201);
  ASSERT_EQ(SetMenuItemHierarchicalMenu(file, 1, recent), noErr);

  InsertMenu(file, 0);
  InsertMenu(help, 0);
  InsertMenu(edit, 400); // before Help
  InsertMenu(edit, 0);   // listed already: stays
  InsertMenu(recent, kHierarchicalMenu);
  ASSERT_EQ(GetMenuItemCount(VDRGetMenuBarHMENU()), 3);
  EXPECT_EQ(barTitle(0), "File");
  EXPECT_EQ(barTitle(1), "Edit");
  EXPECT_EQ(barTitle(2), "Help");
  EXPECT_EQ(GetMenuHandle(300), edit);
  EXPECT_EQ(GetMenuHandle(201), recent); // found among the submenus

  // The title of a listed menu changes on the bar too.
  SetMenuItemText(edit, 0, Pascal("Change"));
  EXPECT_EQ(barTitle(1), "Change");

  Handle saved = GetMenuBar();
  vdr::DeleteMenu(300);
  EXPECT_EQ(GetMenuHandle(300), nullptr);
  EXPECT_EQ(barTitle(1), "Help");
  SetMenuBar(saved);
  EXPECT_EQ(barTitle(1), "Change");
  EXPECT_EQ(DisposeMenuBar(saved), noErr);
  ClearMenuBar();
  EXPECT_EQ(GetMenuItemCount(VDRGetMenuBarHMENU()), 0);
  for (MenuRef m : {file, help, edit, recent})
    DisposeMenu(m);
}

EventRef keyEvent(char character, UInt32 modifiers) {
  EventRef event = nullptr;
  EXPECT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &event), noErr);
  SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &character);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  return event;
}

TEST_F(MenusWin, ControlKeysMatchCommandKeysOfTheMenuBar) {
  ClearMenuBar();
  MenuRef file = menuOf({"Add Directory...", "Save As...", "Quit"}, 200);
  SetItemCmd(file, 1, 'D');
  SetItemCmd(file, 2, 'S');
  SetItemCmd(file, 3, 'Q');
  DisableMenuItem(file, 3);
  InsertMenu(file, 0);

  static const struct {
    const char *name;
    char character;
    UInt32 modifiers;
    MenuEventOptions options;
    MenuItemIndex expected; // 0: no match
  } kCases[] = {
      {"control S", 's', controlKey, kMenuEventQueryOnly, 2},
      {"control character 19", 19, controlKey, kMenuEventQueryOnly, 2},
      {"without control", 's', 0, kMenuEventQueryOnly, 0},
      {"disabled item", 'q', controlKey, kMenuEventQueryOnly, 0},
      {"disabled item allowed", 'q', controlKey,
       kMenuEventQueryOnly | kMenuEventIncludeDisabledItems, 3},
      {"no such key", 'z', controlKey, kMenuEventQueryOnly, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EventRef event = keyEvent(c.character, c.modifiers);
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    EXPECT_EQ(bool(IsMenuKeyEvent(nullptr, event, c.options, &menu, &item)), c.expected != 0);
    EXPECT_EQ(item, c.expected);
    EXPECT_EQ(menu, c.expected ? file : nullptr);
    ReleaseEvent(event);
  }
  ClearMenuBar();
  DisposeMenu(file);
}

TEST_F(MenusWin, MenuCharactersExecuteMnemonicsAndArrowsSkipDisabledItems) {
  MenuRef menu = menuOf({"&Open", "-", "Dis&abled", "E&xit", "Fish && &Chips"});
  DisableMenuItem(menu, 3);
  HMENU hmenu = VDRGetMenuHMENU(menu);
  HWND frame = testFrame();
  auto menuChar = [&](UINT character) {
    return VDRMenuMessage(frame, WM_MENUCHAR, MAKEWPARAM(character, MF_POPUP), LPARAM(hmenu));
  };
  EXPECT_EQ(menuChar('x'), MAKELRESULT(3, MNC_EXECUTE));
  EXPECT_EQ(menuChar('C'), MAKELRESULT(4, MNC_EXECUTE)); // "&&" is a plain ampersand
  EXPECT_EQ(menuChar('z'), 0);

  // Down from nothing highlighted: the first enabled item.
  EXPECT_EQ(menuChar(2), MAKELRESULT(0, MNC_SELECT));
  auto highlight = [&](int pos) {
    for (int k = 0; k < GetMenuItemCount(hmenu); ++k) {
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STATE;
      GetMenuItemInfoA(hmenu, UINT(k), TRUE, &info);
      info.fState = k == pos ? (info.fState | MFS_HILITE) : (info.fState & ~UINT(MFS_HILITE));
      SetMenuItemInfoA(hmenu, UINT(k), TRUE, &info);
    }
  };
  highlight(0);
  EXPECT_EQ(menuChar(2), MAKELRESULT(3, MNC_SELECT)); // over the separator and the disabled item
  highlight(4);
  EXPECT_EQ(menuChar(2), MAKELRESULT(0, MNC_SELECT)); // wraps to the first
  highlight(0);
  EXPECT_EQ(menuChar(1), MAKELRESULT(4, MNC_SELECT)); // and up from the first to the last
  DisposeMenu(menu);
}

// Takes the command of a chosen item when its id is 'take'.
OSStatus commandHandler(EventHandlerCallRef, EventRef event, void *seen) {
  HICommand command = {};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                    nullptr, &command);
  *static_cast<UInt32 *>(seen) = command.commandID;
  return command.commandID == 0x74616B65 ? noErr : eventNotHandledErr; // 'take'
}

// Installs commandHandler on the application target, recording into seen.
EventHandlerRef watchCommands(UInt32 *seen) {
  EventHandlerRef handler = nullptr;
  EventTypeSpec type = {kEventClassCommand, kEventCommandProcess};
  (void)InstallEventHandler(GetApplicationEventTarget(), commandHandler, 1, &type, seen, &handler);
  return handler;
}

// Chooses the second item of a popup in the real menu loop, by keys.
SInt32 chooseSecondItem(MenuRef menu) {
  HWND frame = testFrame();
  SetForegroundWindow(frame);
  PostMessageA(frame, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(frame, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(frame, WM_KEYDOWN, VK_RETURN, 0);
  return PopUpMenuSelect(menu, 120, 120, 1);
}

TEST_F(MenusWin, AChoiceIsACommandEventAndUnhandledOnesAreTheMenuResult) {
  MenuRef menu = menuOf({"First", "Second"}, 730);
  SetMenuItemCommandID(menu, 2, 0x74616B65); // 'take'
  UInt32 seen = 0;
  EventHandlerRef handler = watchCommands(&seen);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(chooseSecondItem(menu), 0); // the handler took the command
  EXPECT_EQ(seen, 0x74616B65u);

  SetMenuItemCommandID(menu, 2, 0x6C656176); // 'leav': not taken
  seen = 0;
  EXPECT_EQ(chooseSecondItem(menu), SInt32(730 << 16 | 2));
  EXPECT_EQ(seen, 0x6C656176u);
  RemoveEventHandler(handler);
  DisposeMenu(menu);
}

} // namespace

namespace {

TEST_F(MenusWin, AShortcutSentToTheDispatcherCarriesOutItsItem) {
  ClearMenuBar();
  MenuRef file = menuOf({"Save As..."}, 200);
  SetItemCmd(file, 1, 'S');
  SetMenuItemCommandID(file, 1, 0x73617665); // 'save'
  InsertMenu(file, 0);
  UInt32 seen = 0;
  EventHandlerRef handler = watchCommands(&seen);
  ASSERT_NE(handler, nullptr);
  EventRef shortcut = keyEvent('s', controlKey);
  EXPECT_EQ(SendEventToEventTarget(shortcut, GetEventDispatcherTarget()), noErr);
  EXPECT_EQ(seen, 0x73617665u);
  seen = 0;
  EventRef plain = keyEvent('s', 0); // no control key: an ordinary key
  (void)SendEventToEventTarget(plain, GetEventDispatcherTarget());
  EXPECT_EQ(seen, 0u);
  ReleaseEvent(shortcut);
  ReleaseEvent(plain);
  RemoveEventHandler(handler);
  ClearMenuBar();
  DisposeMenu(file);
}

} // namespace

// ProgramResourcesWinTest.cpp - the Windows program's own resources as the
// layer and the system read them: the menus (texts, command numbers, command
// keys, the menu bar), the icon groups and the list box's tick bitmap.
#include "carbon/Menus.h"

#include "tests/carbon/PascalText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <string>

namespace {

struct ItemCase {
  const char *text;      // as the layer keeps it, "&" included
  MenuCommand command;   // the item's command number
  char key;              // its command key, 0 none
  bool separator;
};

void expectMenu(MenuRef menu, const char *title, std::initializer_list<ItemCase> items) {
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(itemText(menu, 0), title);
  ASSERT_EQ(CountMenuItems(menu), items.size());
  MenuItemIndex n = 0;
  for (const ItemCase &c : items) {
    ++n;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(itemText(menu, n), c.text);
    if (c.separator) {
      EXPECT_FALSE(IsMenuItemEnabled(menu, n));
      continue;
    }
    MenuCommand command = 0;
    EXPECT_EQ(GetMenuItemCommandID(menu, n, &command), noErr);
    EXPECT_EQ(command, c.command);
    CharParameter key = 0;
    GetItemCmd(menu, n, &key);
    EXPECT_EQ(key, CharParameter(c.key));
    EXPECT_TRUE(IsMenuItemEnabled(menu, n));
  }
}

TEST(ProgramMenus, FileMenuCarriesCommandsAndKeys) {
  expectMenu(GetMenu(200), "File",
             {{"Add Directory...", 211, 'D', false},
              {"Save As...", 205, 'S', false},
              {"-", 0, 0, true},
              {"E&xit", 208, 0, false}});
}

TEST(ProgramMenus, EditAndHelpMenus) {
  expectMenu(GetMenu(300), "Edit",
             {{"Cu&t", 302, 'X', false},
              {"&Copy", 303, 'C', false},
              {"&Paste", 304, 'V', false},
              {"De&lete", 305, 0, false}});
  expectMenu(GetMenu(400), "Help", {{"About Tolvane Server...", 32050, 0, false}});
}

TEST(ProgramMenus, MenuBarOneListsFileEditAndHelp) {
  Handle bar = GetNewMBar(1);
  ASSERT_NE(bar, nullptr);
  // The layer's list: a count, then the menus from a pointer-aligned offset.
  ASSERT_EQ(*reinterpret_cast<SInt16 *>(*bar), 3);
  MenuRef *menus = reinterpret_cast<MenuRef *>(*bar + sizeof(void *));
  const MenuID kIds[] = {200, 300, 400};
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ(GetMenuID(menus[k]), kIds[k]) << "menu " << k;
  (void)DisposeMenuBar(bar);
}

// The colour of a pixel of a bitmap: true for black, false for white.
bool blackAt(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
  return c == RGB(0, 0, 0);
}

HICON loadIcon(int id, int size) {
  return HICON(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

TEST(ProgramResources, IconGroupsHoldTheirSizes) {
  const struct {
    int id;
    int size;
  } kCases[] = {{10, 16}, {10, 32}, {2101, 16}, {2102, 32}, {2103, 32}, {2104, 32}, {2105, 32}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.id);
    HICON icon = loadIcon(c.id, c.size);
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask = {};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, c.size);
    EXPECT_EQ(mask.bmHeight, info.hbmColor ? c.size : 2 * c.size); // one bit: AND over XOR
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
      DeleteObject(info.hbmColor);
    DestroyIcon(icon);
  }
}

TEST(ProgramResources, LockIconKeepsInkWhiteAndTransparency) {
  HICON icon = loadIcon(2101, 16);
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  ASSERT_EQ(info.hbmColor, nullptr); // a one-bit icon: AND rows 0-15, XOR rows 16-31
  // Row 1 of the lock: ink at x = 5, white inside at x = 6, outside at x = 0.
  EXPECT_TRUE(blackAt(info.hbmMask, 5, 1));   // opaque: AND 0
  EXPECT_TRUE(blackAt(info.hbmMask, 6, 1));
  EXPECT_FALSE(blackAt(info.hbmMask, 0, 1));  // transparent: AND 1
  EXPECT_TRUE(blackAt(info.hbmMask, 5, 16 + 1));     // ink
  EXPECT_FALSE(blackAt(info.hbmMask, 6, 16 + 1));    // white
  EXPECT_TRUE(blackAt(info.hbmMask, 0, 16 + 1));     // transparent: XOR 0
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

TEST(ProgramResources, TickBitmapHoldsFiveTiles) {
  HBITMAP bitmap = HBITMAP(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(8000),
                                      IMAGE_BITMAP, 0, 0, 0));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 45);
  EXPECT_EQ(info.bmHeight, 9);
  const struct {
    const char *what;
    int x, y;
    bool ink;
  } kPixels[] = {
      {"tick, foot", 0, 3, true},           {"tick, beside the foot", 1, 3, false},
      {"tick, tip", 8, 1, true},            {"outline diamond, top", 9 + 4, 0, true},
      {"outline diamond, inside", 9 + 4, 4, false}, {"filled diamond, centre", 18 + 4, 4, true},
      {"mixed bar", 27 + 4, 4, true},       {"above the mixed bar", 27 + 4, 2, false},
      {"bullet, centre", 36 + 4, 4, true},  {"bullet, corner", 36 + 0, 0, false},
  };
  for (const auto &p : kPixels)
    EXPECT_EQ(blackAt(bitmap, p.x, p.y), p.ink) << p.what;
  DeleteObject(bitmap);
}

} // namespace

// ProgramMenusWinTest.cpp - the Windows program's own menus as the Menu
// Manager reads them from its RT_MENU resources: texts, command numbers,
// command keys and the menu bar.
#include "carbon/Menus.h"

#include "tests/carbon/PascalText.h"

#include <gtest/gtest.h>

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

} // namespace

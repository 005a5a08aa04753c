// Tests of the stand-in's Menu Manager: item texts, enabling and marks, command ids, properties, the menu bar and choosing.
#include "carbon/Menus.h"

#include "carbon/MacWindows.h"
#include "carbon/Resources.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Builds small menus through the Menu Manager calls and reads them back, through those calls' own
// getters or through the snapshots of StandinMenuInfoOf and StandinMenuBar. NewMenu only makes a
// menu: finding one by command id or menu id and choosing by key or mouse go through the menu bar,
// so tests of these call InsertMenu first. Items count from 1, and item 0 stands for the menu
// itself.
constexpr ResType kMenuType = 0x4D454E55; // 'MENU'
constexpr ResType kMenuBarType = 0x4D424152; // 'MBAR'

class Menus : public ToolboxTest {};

TEST_F(Menus, MetacharactersDescribeItems) {
  struct {
    const char *data;
    std::vector<StandinMenuItemInfo> items; // text, enabled, mark, key, style
  } cases[] = {
      {"Open\xC9/O", {{"Open\xC9", true, 0, 'O', 0, 0, nullptr}}},
      {"Close;Quit/Q", {{"Close", true, 0, 0, 0, 0, nullptr}, {"Quit", true, 0, 'Q', 0, 0, nullptr}}},
      {"(Undo", {{"Undo", false, 0, 0, 0, 0, nullptr}}},
      {"-", {{"-", false, 0, 0, 0, 0, nullptr}}},
      {"(-", {{"-", false, 0, 0, 0, 0, nullptr}}},
      {"Bold<B<I!\x12", {{"Bold", true, 0x12, 0, 3, 0, nullptr}}},
      {"One\rTwo", {{"One", true, 0, 0, 0, 0, nullptr}, {"Two", true, 0, 0, 0, 0, nullptr}}},
  };
  // Style 3 in the bold case is bold (1) plus italic (2), gathered from two '<' marks, and the
  // byte after '!' becomes the mark 0x12. The last two values of each expected item are filled in
  // but not compared.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.data);
    MenuRef menu = NewMenu(128, PString("File"));
    AppendMenu(menu, PString(c.data));
    StandinMenuInfo info = StandinMenuInfoOf(menu);
    ASSERT_EQ(info.items.size(), c.items.size());
    for (size_t k = 0; k < c.items.size(); ++k) {
      EXPECT_EQ(info.items[k].text, c.items[k].text);
      EXPECT_EQ(info.items[k].enabled, c.items[k].enabled);
      EXPECT_EQ(info.items[k].mark, c.items[k].mark);
      EXPECT_EQ(info.items[k].commandKey, c.items[k].commandKey);
      EXPECT_EQ(info.items[k].style, c.items[k].style);
    }
    DisposeMenu(menu);
  }
}

TEST_F(Menus, PlainTextCallsTakeTheTextAsItIs) {
  MenuRef menu = NewMenu(128, PString("File"));
  // AppendMenu would read '(' as disabled, '/' as a command key and ';' as the start of another
  // item; here all of them stay text.
  AppendMenuItemText(menu, PString("Save (as) / copy; more"));
  // Position 0 puts the item before all others, and position 1 below puts the next one after
  // First, so XXXXX is item 2 when it is renamed.
  InsertMenuItemText(menu, PString("First"), 0);
  InsertMenuItem(menu, PString("XXXXX"), 1);
  SetMenuItemText(menu, 2, PString("-dashed;"));
  StandinMenuInfo info = StandinMenuInfoOf(menu);
  ASSERT_EQ(info.items.size(), 3u);
  EXPECT_EQ(info.items[0].text, "First");
  EXPECT_EQ(info.items[1].text, "-dashed;");
  EXPECT_EQ(info.items[2].text, "Save (as) / copy; more");
  EXPECT_TRUE(info.items[2].enabled);
  DeleteMenuItem(menu, 1);
  EXPECT_EQ(CountMenuItems(menu), 2);
  Str255 text;
  GetMenuItemText(menu, 1, text);
  EXPECT_EQ(FromPString(text), "-dashed;");
  DisposeMenu(menu);
}

TEST_F(Menus, EnablingAndMarksPerItemAndMenu) {
  MenuRef menu = NewMenu(300, PString("Edit"));
  AppendMenu(menu, PString("Undo;Cut;Copy"));
  DisableMenuItem(menu, 2);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
  DisableMenuItem(menu, 0);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 1)); // the menu's state is its own
  EnableMenuItem(menu, 0);
  CheckMenuItem(menu, 3, true);
  CharParameter mark = 0;
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(mark, checkMark);
  SetItemMark(menu, 3, noMark);
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(mark, noMark);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 99)); // no such item
  DisposeMenu(menu);
}

TEST_F(Menus, CommandIdsAreFoundThroughSubmenus) {
  MenuRef file = NewMenu(200, PString("File"));
  AppendMenu(file, PString("Add Directory\xC9;Recent"));
  SetMenuItemCommandID(file, 1, 211);
  MenuRef recent = NewMenu(131, PString("Recent"));
  AppendMenu(recent, PString("One;Two"));
  SetMenuItemCommandID(recent, 2, 205);
  // Ties Recent to item 2 of File. The submenu is also inserted with kHierarchicalMenu, which
  // makes it known to the Menu Manager without giving it a title in the bar.
  SetMenuItemHierarchicalMenu(file, 2, recent);
  InsertMenu(file, 0);
  InsertMenu(recent, kHierarchicalMenu);

  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // A null menu searches from the menu bar, and 1 asks for the first match: 205 sits on item 2 of
  // Recent, so the submenu and not File comes back.
  EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, 205, 1, &found, &index), 0);
  EXPECT_EQ(found, recent);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, 999, 1, &found, &index), errMenuItemNotFound);
  DisableMenuCommand(nullptr, 211);
  EXPECT_FALSE(IsMenuItemEnabled(file, 1));
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, 211));

  // The system's application menu items are reached by command alone.
  EXPECT_FALSE(StandinSystemCommandEnabled(kHICommandPreferences));
  EnableMenuCommand(nullptr, kHICommandPreferences);
  EXPECT_TRUE(StandinSystemCommandEnabled(kHICommandPreferences));
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandQuit));

  // Disposing of a submenu takes it out of its parent item and the bar.
  DisposeMenu(recent);
  // Starts as a non-null dummy, so the null found below proves that the call wrote it.
  MenuRef child = reinterpret_cast<MenuRef>(1);
  GetMenuItemHierarchicalMenu(file, 2, &child);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(GetMenuHandle(131), nullptr);
}

TEST_F(Menus, PropertiesAreTaggedAndSizeChecked) {
  MenuRef menu = NewMenu(200, PString("File"));
  AppendMenu(menu, PString("Open"));
  const PropertyCreator creator = 0x514E4657; // 'QNFW'
  const PropertyTag tag = 0x56584D48;         // 'VXMH'
  int record = 0;
  // The property's value is the pointer itself, so its address and the size of a pointer are
  // passed, not the record's.
  void *wrapper = &record;
  EXPECT_EQ(SetMenuItemProperty(menu, 0, creator, tag, sizeof wrapper, &wrapper), 0);
  void *back = nullptr;
  ByteCount size = 0;
  EXPECT_EQ(GetMenuItemProperty(menu, 0, creator, tag, sizeof back, &size, &back), 0);
  EXPECT_EQ(back, wrapper);
  // Four bytes are fewer than the stored pointer where pointers take eight, so the read is refused
  // and the buffer keeps its 0.
  UInt32 four = 0;
  EXPECT_EQ(GetMenuItemProperty(menu, 0, creator, tag, sizeof four, &size, &four),
            errMenuPropertySizeMismatch);
  EXPECT_EQ(four, 0u);
  // Set on item 0, the property belongs to the menu; item 1 has none under the same creator and
  // tag.
  EXPECT_EQ(GetMenuItemProperty(menu, 1, creator, tag, sizeof back, &size, &back),
            errMenuPropertyNotFound);
  EXPECT_EQ(RemoveMenuItemProperty(menu, 0, creator, tag), 0);
  EXPECT_EQ(GetMenuItemPropertySize(menu, 0, creator, tag, &size), errMenuPropertyNotFound);
  DisposeMenu(menu);
}

TEST_F(Menus, TheMenuBarKeepsOrderAndFindsMenus) {
  MenuRef file = NewMenu(200, PString("File"));
  MenuRef edit = NewMenu(300, PString("Edit"));
  MenuRef apple = NewMenu(8999, PString("\x14"));
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  InsertMenu(apple, 200); // before File
  InsertMenu(file, 0);    // already there: stays
  std::vector<MenuID> ids;
  for (const StandinMenuInfo &m : StandinMenuBar())
    ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<MenuID>{8999, 200, 300}));
  EXPECT_EQ(GetMenuHandle(300), edit);

  // A copy of the bar puts it back after clearing.
  Handle saved = GetMenuBar();
  // Clearing takes the menus out of the bar without disposing of them, which is why the saved list
  // can bring back all three.
  ClearMenuBar();
  EXPECT_TRUE(StandinMenuBar().empty());
  EXPECT_EQ(GetMenuHandle(300), nullptr);
  SetMenuBar(saved);
  DisposeMenuBar(saved);
  EXPECT_EQ(StandinMenuBar().size(), 3u);
  // DeleteMenu works by id and only takes the menu off the bar; the menu itself lives on until
  // DisposeMenu below.
  DeleteMenu(200);
  EXPECT_EQ(StandinMenuBar().size(), 2u);
  EXPECT_EQ(GetMenuHandle(200), nullptr);
  DrawMenuBar();
  EXPECT_EQ(StandinMenuBarDrawCount(), 1);
  DisposeMenu(file);
}

// A 'MENU' resource, big-endian, as the resource file holds it.
std::vector<uint8_t> menuResource(int16_t id, uint32_t enableFlags, const char *title,
                                  std::vector<std::pair<const char *, char>> items) {
  // The fixed part is 14 bytes: the id in two, eight left at zero, then the flags in four. Id 400
  // is 0x0190 and so becomes 0x01, 0x90.
  std::vector<uint8_t> bytes = {uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0, 0, 0, 0, 0,
                                uint8_t(enableFlags >> 24), uint8_t(enableFlags >> 16),
                                uint8_t(enableFlags >> 8), uint8_t(enableFlags)};
  auto pstring = [&bytes](const char *s) {
    bytes.push_back(uint8_t(std::strlen(s)));
    bytes.insert(bytes.end(), s, s + std::strlen(s));
  };
  pstring(title);
  for (const auto &[text, key] : items) {
    pstring(text);
    bytes.insert(bytes.end(), {0, uint8_t(key), 0, 0}); // icon, key, mark, style
  }
  // An empty string where the next item's text would begin ends the item list.
  bytes.push_back(0);
  return bytes;
}

TEST_F(Menus, MenusAndMenuBarsLoadFromResources) {
  // Enabled: the menu (bit 0) and item 1; item 2 disabled; the separator
  // is disabled whatever its bit says.
  StandinAddResource(kMenuType, 400, menuResource(400, 0x0000000B, "Server", {{"Start", 'S'}, {"Stop", 0}, {"-", 0}}));
  // A count of 2, then the ids 0x0190 (400) and 0x0191 (401).
  StandinAddResource(kMenuBarType, 400, std::vector<uint8_t>{0, 2, 0x01, 0x90, 0x01, 0x91});
  MenuRef menu = GetMenu(400);
  ASSERT_NE(menu, nullptr);
  StandinMenuInfo info = StandinMenuInfoOf(menu);
  EXPECT_EQ(info.id, 400);
  EXPECT_EQ(info.title, "Server");
  // 0x0B is binary 1011: bit 0 enables the menu, bit 1 Start and bit 3 the separator, while bit 2
  // is clear for Stop.
  EXPECT_TRUE(info.enabled);
  ASSERT_EQ(info.items.size(), 3u);
  EXPECT_TRUE(info.items[0].enabled);
  EXPECT_EQ(info.items[0].commandKey, 'S');
  EXPECT_FALSE(info.items[1].enabled);
  EXPECT_FALSE(info.items[2].enabled);
  DisposeMenu(menu);

  // A damaged 'MENU' (an item cut short) gives no menu; a missing one
  // leaves the bar without it.
  std::vector<uint8_t> damaged = menuResource(401, 1, "Bad", {{"Item", 0}});
  // Drops the end byte, the style and the mark, so the item's text is whole but its four fixed
  // bytes are not.
  damaged.resize(damaged.size() - 3);
  StandinAddResource(kMenuType, 401, damaged);
  EXPECT_EQ(GetMenu(401), nullptr);
  Handle bar = GetNewMBar(400);
  ASSERT_NE(bar, nullptr);
  SetMenuBar(bar);
  DisposeMenuBar(bar);
  ASSERT_EQ(StandinMenuBar().size(), 1u);
  EXPECT_EQ(StandinMenuBar()[0].id, 400);
  EXPECT_EQ(GetNewMBar(999), nullptr);
  StandinRemoveResource(kMenuType, 400);
  StandinRemoveResource(kMenuType, 401);
  StandinRemoveResource(kMenuBarType, 400);
}

TEST_F(Menus, ChoosingAnswersOnlyEnabledItems) {
  MenuRef file = NewMenu(200, PString("File"));
  AppendMenu(file, PString("Open/o;(Close/W;Quit/Q"));
  InsertMenu(file, 0);
  // The answer holds the menu id in the upper 16 bits and the item in the lower: 200 and 1 give
  // 13107201.
  EXPECT_EQ(MenuKey('O'), (200 << 16) | 1); // command keys ignore case
  EXPECT_EQ(MenuKey('w'), 0);               // disabled
  EXPECT_EQ(MenuKey('z'), 0);
  // Selections are answered in the order they are scripted: Quit first, then the disabled Close,
  // which can't be chosen and so gives 0.
  StandinScriptMenuSelection(200, 3);
  StandinScriptMenuSelection(200, 2);
  EXPECT_EQ(MenuSelect(Point{5, 30}), (200 << 16) | 3);
  EXPECT_EQ(MenuSelect(Point{5, 30}), 0);
  EXPECT_EQ(MenuSelect(Point{5, 30}), 0); // nothing scripted

  // While a modal window runs, the menus take no keys.
  WindowRef dialog = nullptr;
  Rect r{100, 100, 200, 200};
  CreateNewWindow(kMovableModalWindowClass, 0, &r, &dialog);
  BeginAppModalStateForWindow(dialog);
  EXPECT_EQ(MenuKey('Q'), 0);
  EndAppModalStateForWindow(dialog);
  EXPECT_EQ(MenuKey('Q'), (200 << 16) | 3);
}

} // namespace

// MenusTest.cpp - menus and items as the shared code uses them: texts,
// separators, command ids, command keys, marks, enabling, reference values,
// submenus and properties. Runs over the stand-in and over Win32 menus.
#include "carbon/Menus.h"

#include "tests/carbon/PascalText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An item number outside the menu: Mac OS errInvalidMenuItemIndex (the
// stand-in), Win32 ERROR_INVALID_PARAMETER.
constexpr OSStatus kBadItem = VX_WINDOWS ? 87 : errInvalidMenuItemIndex;

// A menu of three items and a separator: Open, -, Save, Quit.
class MenuTest : public ::testing::Test {
protected:
  // Runs before each test, so every case starts from a fresh menu and may change it freely. A
  // failed assertion here keeps the test body from running on a missing or incomplete menu.
  void SetUp() override {
    menu = NewMenu(501, Pascal("File"));
    ASSERT_NE(menu, nullptr);
    // The order fixes the item numbers used throughout: Open is 1, the separator 2, Save 3 and
    // Quit 4.
    for (const char *text : {"Open", "-", "Save", "Quit"})
      AppendMenu(menu, Pascal(text));
    ASSERT_EQ(CountMenuItems(menu), 4);
  }
  // Disposes of the main menu alone; a test that attaches a submenu detaches it and disposes of it
  // itself.
  void TearDown() override { DisposeMenu(menu); }
  MenuRef menu = nullptr;
};

std::string titleOf(MenuRef menu) {
  Str255 title;
  GetMenuTitle(menu, title);
  return std::string(reinterpret_cast<const char *>(title + 1), title[0]);
}

TEST_F(MenuTest, ItemsKeepTheirTexts) {
  EXPECT_EQ(GetMenuID(menu), 501);
  EXPECT_EQ(titleOf(menu), "File");
  EXPECT_EQ(itemText(menu, 1), "Open");
  EXPECT_EQ(itemText(menu, 2), "-");
  EXPECT_EQ(itemText(menu, 4), "Quit");
  // A number past the end yields an empty text, not the text of the last item.
  EXPECT_EQ(itemText(menu, 9), ""); // beyond the items

  SetMenuItemText(menu, 3, Pascal("Save As..."));
  EXPECT_EQ(itemText(menu, 3), "Save As...");
  EXPECT_EQ(SetMenuTitle(menu, Pascal("Archive")), noErr);
  EXPECT_EQ(titleOf(menu), "Archive");

  // The new item goes after the given number, so 0 puts it in front of the first and moves the
  // others up by one: Open becomes item 2 until the deletion below.
  InsertMenuItem(menu, Pascal("New"), 0);
  EXPECT_EQ(CountMenuItems(menu), 5);
  EXPECT_EQ(itemText(menu, 1), "New");
  EXPECT_EQ(itemText(menu, 2), "Open");
  DeleteMenuItem(menu, 1);
  EXPECT_EQ(itemText(menu, 1), "Open");
  EXPECT_EQ(CountMenuItems(menu), 4);
}

TEST_F(MenuTest, CommandIdsFindTheirItems) {
  // Indexed by item number minus 1; the 0 stands for the separator, which the loop leaves without
  // a command.
  static const MenuCommand kCommands[] = {201, 0, 205, 208};
  for (MenuItemIndex item = 1; item <= 4; ++item) {
    if (kCommands[item - 1]) {
      ASSERT_EQ(SetMenuItemCommandID(menu, item, kCommands[item - 1]), noErr);
    }
  }
  MenuCommand command = 0;
  EXPECT_EQ(GetMenuItemCommandID(menu, 3, &command), noErr);
  EXPECT_EQ(command, 205u);
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // The 1 asks for the first item carrying the command; the answer is a menu together with an item
  // number counted from 1 in that menu.
  EXPECT_EQ(GetIndMenuItemWithCommandID(menu, 208, 1, &found, &index), noErr);
  EXPECT_EQ(found, menu);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(GetIndMenuItemWithCommandID(menu, 999, 1, &found, &index), errMenuItemNotFound);

  // A command in a submenu is found through its item.
  MenuRef sub = NewMenu(502, Pascal("Recent"));
  AppendMenu(sub, Pascal("Last"));
  ASSERT_EQ(SetMenuItemCommandID(sub, 1, 301), noErr);
  ASSERT_EQ(SetMenuItemHierarchicalMenu(menu, 1, sub), noErr);
  MenuRef attached = nullptr;
  EXPECT_EQ(GetMenuItemHierarchicalMenu(menu, 1, &attached), noErr);
  EXPECT_EQ(attached, sub);
  EXPECT_EQ(GetIndMenuItemWithCommandID(menu, 301, 1, &found, &index), noErr);
  // The menu returned is the one that holds the item, not the one searched, so the index below
  // counts within the submenu.
  EXPECT_EQ(found, sub);
  EXPECT_EQ(index, 1);
  // Detached before it is disposed of, so the parent holds no reference to a dead menu when
  // TearDown disposes of it.
  ASSERT_EQ(SetMenuItemHierarchicalMenu(menu, 1, nullptr), noErr);
  // An item without a submenu is not an error: the call succeeds and hands back null.
  EXPECT_EQ(GetMenuItemHierarchicalMenu(menu, 1, &attached), noErr);
  EXPECT_EQ(attached, nullptr);
  DisposeMenu(sub);
}

// The command calls change the first item carrying the command, in the
// menu or through a submenu; an appended text is taken as it stands.
TEST_F(MenuTest, CommandsEnableTheirFirstItemAndAppendedTextsStandAsTheyAre) {
  // Items 3 and 4 share a command on purpose, to show that disabling it stops at the first match.
  ASSERT_EQ(SetMenuItemCommandID(menu, 3, 205), noErr);
  ASSERT_EQ(SetMenuItemCommandID(menu, 4, 205), noErr);
  DisableMenuCommand(menu, 205);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 4));
  // The state reported is that of the first match, item 3, even though item 4 carries the same
  // command and is still enabled.
  EXPECT_FALSE(IsMenuCommandEnabled(menu, 205));
  EnableMenuCommand(menu, 205);
  EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
  EXPECT_TRUE(IsMenuCommandEnabled(menu, 205));
  EXPECT_FALSE(IsMenuCommandEnabled(menu, 999)); // no item carries it

  MenuRef sub = NewMenu(502, Pascal("Recent"));
  AppendMenu(sub, Pascal("Last"));
  ASSERT_EQ(SetMenuItemCommandID(sub, 1, 301), noErr);
  ASSERT_EQ(SetMenuItemHierarchicalMenu(menu, 1, sub), noErr);
  // Called on the parent menu, yet it is the submenu's own item that changes.
  DisableMenuCommand(menu, 301);
  EXPECT_FALSE(IsMenuItemEnabled(sub, 1));
  EXPECT_FALSE(IsMenuCommandEnabled(menu, 301));
  ASSERT_EQ(SetMenuItemHierarchicalMenu(menu, 1, nullptr), noErr);
  DisposeMenu(sub);

  // AppendMenu would read "(" as a request to disable the item and ";" as a break between two
  // items. One new item, enabled and with both characters in its text, shows that neither was
  // interpreted.
  EXPECT_EQ(AppendMenuItemText(menu, Pascal("(Save; as")), noErr);
  ASSERT_EQ(CountMenuItems(menu), 5);
  EXPECT_EQ(itemText(menu, 5), "(Save; as");
  EXPECT_TRUE(IsMenuItemEnabled(menu, 5));
}

TEST_F(MenuTest, MarksKeysEnablingAndReferenceValues) {
  CheckMenuItem(menu, 3, true);
  CharParameter mark = 0;
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(mark, checkMark);
  // Setting noMark is how a mark is removed; it undoes the check mark set above.
  SetItemMark(menu, 3, noMark);
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(mark, noMark);

  SetItemCmd(menu, 3, 'S');
  CharParameter key = 0;
  GetItemCmd(menu, 3, &key);
  EXPECT_EQ(key, 'S');

  EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2)); // the separator
  DisableMenuItem(menu, 1);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
  EnableMenuItem(menu, 1);
  EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 0));
  // Item 0 stands for the menu itself. Its state is kept apart from the items' own, so item 1
  // still reports enabled while the menu is disabled.
  DisableMenuItem(menu, 0); // the whole menu
  EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
  EnableMenuItem(menu, 0);
  EXPECT_TRUE(IsMenuItemEnabled(menu, 0));

  int value = 0;
  EXPECT_EQ(SetMenuItemRefCon(menu, 4, &value), noErr);
  URefCon refCon = nullptr;
  EXPECT_EQ(GetMenuItemRefCon(menu, 4, &refCon), noErr);
  // The value is handed back as the same pointer; the address of a local will do because nothing
  // here reads through it.
  EXPECT_EQ(refCon, &value);
  // The menu has four items, so 5 is the first number past the end.
  EXPECT_EQ(SetMenuItemRefCon(menu, 5, &value), kBadItem);
  // Unlike enabling and properties, reference values do not accept item 0 for the menu as a whole.
  EXPECT_EQ(GetMenuItemRefCon(menu, 0, &refCon), kBadItem);
}

TEST_F(MenuTest, PropertiesAreReadOnlyIntoBuffersOfTheirSize) {
  constexpr PropertyCreator kCreator = 0x54737420; // 'Tst '
  constexpr PropertyTag kTag = 0x77726170;         // 'wrap'
  const UInt32 stored = 0x12345678;
  ASSERT_EQ(SetMenuItemProperty(menu, 3, kCreator, kTag, sizeof stored, &stored), noErr);
  // The same creator and tag on item 0 form a separate property. The size of 2 leaves out the
  // literal's terminating null.
  ASSERT_EQ(SetMenuItemProperty(menu, 0, kCreator, kTag, 2, "mn"), noErr);

  UInt32 same = 0;
  ByteCount size = 0;
  EXPECT_EQ(GetMenuItemProperty(menu, 3, kCreator, kTag, sizeof same, &size, &same), noErr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(same, stored);

  static const struct {
    const char *name;
    ByteCount bufferSize;
  } kMismatches[] = {{"larger buffer", 8}, {"smaller buffer", 2}};
  // Four bytes are stored, so both 8 and 2 are refused: the size passed must match exactly, and a
  // larger buffer is not partly filled. The local buffer has room for the larger of the two sizes.
  for (const auto &c : kMismatches) {
    SCOPED_TRACE(c.name);
    UInt8 buffer[8] = {};
    EXPECT_EQ(GetMenuItemProperty(menu, 3, kCreator, kTag, c.bufferSize, &size, buffer),
              errMenuPropertySizeMismatch);
  }
  // Properties belong to a single item, so item 1 has none although item 3 and the menu carry this
  // creator and tag.
  EXPECT_EQ(GetMenuItemProperty(menu, 1, kCreator, kTag, 4, &size, &same), errMenuPropertyNotFound);

  // A new size replaces the old data; item 0 keeps the menu's own.
  const UInt8 longer[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(SetMenuItemProperty(menu, 3, kCreator, kTag, sizeof longer, longer), noErr);
  // Asking for the size first is how a caller learns the exact buffer size that reading demands.
  EXPECT_EQ(GetMenuItemPropertySize(menu, 3, kCreator, kTag, &size), noErr);
  EXPECT_EQ(size, 6u);
  char own[2];
  EXPECT_EQ(GetMenuItemProperty(menu, 0, kCreator, kTag, 2, &size, own), noErr);
  // The two bytes carry no terminating null, so the length is given explicitly.
  EXPECT_EQ(std::string(own, 2), "mn");
  EXPECT_EQ(RemoveMenuItemProperty(menu, 3, kCreator, kTag), noErr);
  // After removal even the size query reports the property as not found, rather than a size of 0.
  EXPECT_EQ(GetMenuItemPropertySize(menu, 3, kCreator, kTag, &size), errMenuPropertyNotFound);
}

} // namespace

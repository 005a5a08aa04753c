// Menus.cpp - the stand-in's Menu Manager: menu records, item texts with metacharacters, the menu bar and command ids.
//
// A menu is a record of our own with its items; menus are kept in a
// registry so that a stale MenuRef is caught. The menu bar is an ordered
// list of menus plus the list of hierarchical menus. The system's
// application menu has two items of its own, Preferences ('pref', disabled
// at start) and Quit ('quit', enabled), reached only by command id. There is
// no mouse: MenuSelect and PopUpMenuSelect answer what a test scripted.
//
// Divisions: menu records; item texts; menus; items; the system's own
// items; properties; the menu bar; choosing; the test interface. The
// command calls, CheckMenuItem and AppendMenuItemText are
// carbon/core/MenusCore.cpp's.
#include "carbon/Menus.h"
#include "carbon/MacErrors.h"

#include "carbon/MacMemory.h"
#include "carbon/CarbonEvents.h"
#include "carbon/Resources.h"
#include "standin/ToolboxPrivate.h"
#include "carbon/core/CarbonCore.h"
#include "carbon/core/MenusCore.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace standin;

namespace {



// MenuItem values live in the menu's vector, so a pointer to one holds only until items are next
// inserted into or erased from that menu.
struct MenuItem {
  std::string text;         // Mac Roman
  bool enabled = true;
  CharParameter mark = 0;
  // Zero means the item has no command key, and MenuKey skips it.
  CharParameter commandKey = 0;
  // MenuKey matches only items that still hold kMenuNoModifiers here.
  UInt8 modifiers = kMenuNoModifiers;
  Style style = 0;
  SInt16 icon = 0;
  MenuCommand command = 0;
  URefCon refCon = nullptr;
  // A link, not ownership: disposing of the parent leaves the submenu alive, and disposing of the
  // submenu clears this field through forgetMenu.
  MenuRef submenu = nullptr;
  PropertyMap properties;
};

} // namespace

// NewMenu fills this record by position, so a change to the field order must be made there too.
// The record stays at one heap address for its whole life, because the MenuRef, the registry and
// the event target all refer to it by pointer.
struct OpaqueMenuRef {
  MenuID id;
  std::string title;             // Mac Roman
  bool enabled;                  // item 0
  std::vector<MenuItem> items;   // item 1 first
  PropertyMap properties;        // item 0's properties
  VDREventTarget target;         // its event target (the application's is its parent)
};

namespace {

// Registry of every menu made by NewMenu and not yet disposed of. It decides whether a MenuRef may
// be dereferenced, so a menu must enter it on creation and leave it before its memory is freed.
std::unordered_set<MenuRef> &liveMenus() {
  static std::unordered_set<MenuRef> live;
  return live;
}

// The lists hold plain pointers to menus that the registry keeps track of. Taking a menu out of a
// list does not dispose of it.
struct MenuBar {
  std::vector<MenuRef> menus;         // in bar order
  std::vector<MenuRef> hierarchical;  // submenus and popups
  MenuID hilited = 0;                 // HiliteMenu
  int drawCount = 0;                  // DrawMenuBar calls
  // The keys are fixed here: the setter changes only commands already present, and any other
  // command reads as disabled.
  std::map<MenuCommand, bool> systemCommands{{kHICommandPreferences, false},
                                             {kHICommandQuit, true}};
  // Used as a queue: StandinScriptMenuSelection adds at the back and takeScripted removes from the
  // front.
  std::vector<std::pair<MenuID, MenuItemIndex>> scripted; // MenuSelect answers
} gBar;

MenuRef lookup(MenuRef menu) {
  // Only the pointer's value is compared, so a stale reference is turned down without reading
  // freed memory. Null also fails and is warned about, so callers that accept null test for it
  // first.
  if (menu && liveMenus().count(menu))
    return menu;
  Warn("menus", "not a menu: %p", static_cast<void *>(menu));
  return nullptr;
}

// Item index 1..count of a live menu, or null.
MenuItem *itemOf(MenuRef menu, MenuItemIndex item) {
  // The order of the tests matters: the menu must be known to be live before its item count is
  // read. Item 0, which stands for the menu itself, is refused here, so callers that support it
  // handle it separately.
  if (!lookup(menu) || item < 1 || item > menu->items.size())
    return nullptr;
  return &menu->items[item - 1];
}

// --- Item texts --------------------------------------------------------------------------

// Items described by a string with metacharacters.
std::vector<MenuItem> parseItems(const std::string &data) {
  // Items are separated by ';' or a return. For example, "Open/O;-;(Save" gives three items:
  // "Open" with command key 'O', a disabled "-", and a disabled "Save".
  std::vector<MenuItem> out;
  size_t start = 0;
  // The loop also runs when start equals the length, which yields an empty piece that is skipped.
  // Then end is the length and start becomes one more, which ends the loop.
  while (start <= data.size()) {
    size_t end = data.find_first_of(";\r", start);
    if (end == std::string::npos)
      end = data.size();
    std::string piece = data.substr(start, end - start);
    start = end + 1;
    // Empty pieces make no item, so "a;;b" gives two items and an empty string gives none.
    if (piece.empty())
      continue;
    MenuItem item;
    for (size_t k = 0; k < piece.size(); ++k) {
      char c = piece[k];
      // A metacharacter at the very end of a piece has no operand. It is dropped and does not
      // become part of the text.
      bool hasNext = k + 1 < piece.size();
      switch (c) {
      case '(':
        item.enabled = false;
        break;
      case '^':
        // The increment consumes the operand, so it is neither added to the text nor read as a
        // metacharacter itself. The digit becomes its value: "^1" gives icon 1.
        if (hasNext)
          item.icon = SInt16(UInt8(piece[++k]) - '0');
        break;
      case '!':
        if (hasNext)
          item.mark = UInt8(piece[++k]);
        break;
      case '/':
        if (hasNext)
          item.commandKey = UInt8(piece[++k]);
        break;
      case '<':
        if (hasNext) {
          // The letters set QuickDraw style bits and add up: "<B<U" gives 1 | 4 = 5. An unknown
          // letter is consumed without effect.
          switch (piece[++k]) {
          case 'B':
            item.style |= 1;
            break;
          case 'I':
            item.style |= 2;
            break;
          case 'U':
            item.style |= 4;
            break;
          case 'O':
            item.style |= 8;
            break;
          case 'S':
            item.style |= 0x10;
            break;
          }
        }
        break;
      default:
        item.text += c;
      }
    }
    // Tested after the whole piece is read, because metacharacters may stand before or after the
    // dash. Only a text that is exactly "-" counts as a separator; "Save-as" is unaffected.
    if (item.text == "-")
      item.enabled = false;
    out.push_back(std::move(item));
  }
  return out;
}

void insertItems(MenuRef menu, std::vector<MenuItem> items, MenuItemIndex afterItem) {
  // Since item numbers start at 1, the number of the item to insert after is also the zero-based
  // insertion position: 0 puts the new items first, 1 puts them between items 1 and 2. A number
  // past the end is cut to the count, so with three items 9 appends. The caller must already have
  // checked the menu.
  size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + long(at), std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
}

void forgetMenu(MenuRef menu) {
  // Removes every reference to a menu that is about to be freed: both bar lists and any item in a
  // live menu that has it as submenu. It must run while the record still exists, since the menu
  // itself is among those walked.
  auto drop = [menu](std::vector<MenuRef> &list) {
    list.erase(std::remove(list.begin(), list.end(), menu), list.end());
  };
  drop(gBar.menus);
  drop(gBar.hierarchical);
  for (MenuRef other : liveMenus())
    for (MenuItem &item : other->items)
      if (item.submenu == menu)
        item.submenu = nullptr;
}

// Every menu of the bar and of the hierarchical list, bar first.
std::vector<MenuRef> allBarMenus() {
  // The result is a copy, so the caller can change the bar's lists while going through it. The
  // order settles which menu wins when two share an id.
  std::vector<MenuRef> all = gBar.menus;
  all.insert(all.end(), gBar.hierarchical.begin(), gBar.hierarchical.end());
  return all;
}

// Walks a menu and its submenus depth first, calling visit(menu, index) for
// every item until it answers true; answers whether it did.
template <class Visit> bool walkItems(MenuRef menu, Visit visit, int depth = 0) {
  // SetMenuItemHierarchicalMenu does not refuse a menu that leads back to itself, so the depth
  // limit is what ends the recursion in such a loop.
  if (!menu || depth > 16)
    return false;
  for (MenuItemIndex k = 1; k <= menu->items.size(); ++k) {
    // An item is visited before its submenu, so a match on the parent item wins over one below it.
    // The visitor is passed by value at each level, so any state it keeps between calls must be
    // captured by reference.
    if (visit(menu, k))
      return true;
    if (walkItems(menu->items[k - 1].submenu, visit, depth + 1))
      return true;
  }
  return false;
}

// Resource data is big-endian. Putting it together byte by byte gives the same result on any host
// and needs no alignment: bytes 01 02 give 0x0102, or 258.
UInt16 readBig16(const UInt8 *p) { return UInt16((p[0] << 8) | p[1]); }
UInt32 readBig32(const UInt8 *p) { return (UInt32(readBig16(p)) << 16) | readBig16(p + 2); }

} // namespace

namespace standin {

void ResetMenus() {
  // Everything goes at once, so the references between menus are not cleared one by one as
  // DisposeMenu does. Any MenuRef a caller still holds is stale afterwards.
  std::vector<MenuRef> all(liveMenus().begin(), liveMenus().end());
  for (MenuRef menu : all) {
    VDRDisposeEventTarget(&menu->target);
    delete menu;
  }
  liveMenus().clear();
  // Assigning a fresh bar also empties the scripted choices, zeroes the draw count and puts the
  // system commands back to their starting states.
  gBar = MenuBar{};
}

} // namespace standin

// --- Menus ------------------------------------------------------------------------------------

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
  // The menu starts enabled, without items and in neither bar list; InsertMenu or SetMenuBar puts
  // it in the bar.
  auto *menu = new OpaqueMenuRef{menuID, FromPascal(menuTitle), true, {}, {}, {}};
  // The target receives both its own address inside the record and the menu pointer, which is
  // another reason the record must not be moved or copied.
  VDRInitEventTarget(&menu->target, kVDRTargetMenu, menu, nullptr);
  liveMenus().insert(menu);
  return menu;
}

// GetMenu reads the 'MENU' layout field by field, checking every length
// against the resource's size.
MenuRef GetMenu(SInt16 resourceID) {
  // Each successful call builds a separate menu from the resource, so loading the same id twice
  // gives two menus that must each be disposed of.
  Handle h = GetResource(0x4D454E55, resourceID); // 'MENU'
  if (!h || !*h)
    return nullptr;
  const auto *p = reinterpret_cast<const UInt8 *>(*h);
  int32_t size = GetResourceSizeOnDisk(h);
  // The fixed part takes 14 bytes and the title's length byte one more. This check lets the two
  // reads below go without tests of their own.
  if (size < 15)
    return nullptr;
  MenuID id = MenuID(readBig16(p));
  UInt32 enableFlags = readBig32(p + 10);
  size_t at = 14;
  // Reads a length byte and that many characters, then moves past them. A title of length 4 at
  // offset 14 needs 19 bytes in all and leaves the position at 19. On failure the position and the
  // output stay as they were.
  auto readString = [&](std::string *out) {
    if (at >= size_t(size) || at + 1 + p[at] > size_t(size))
      return false;
    out->assign(reinterpret_cast<const char *>(p + at + 1), p[at]);
    at += 1 + p[at];
    return true;
  };
  std::string title;
  if (!readString(&title))
    return nullptr;
  // The title is already a std::string, so it is assigned directly afterwards and not passed as a
  // Pascal string.
  MenuRef menu = NewMenu(id, nullptr);
  menu->title = title;
  menu->enabled = enableFlags & 1;
  for (;;) {
    // A zero length byte ends the item list. Data that stops exactly after an item is accepted as
    // an end too.
    if (at >= size_t(size) || p[at] == 0)
      break;
    MenuItem item;
    // Four attribute bytes must follow the text. If the data breaks off inside an item, the
    // half-built menu is disposed of, because NewMenu has already registered it.
    if (!readString(&item.text) || at + 4 > size_t(size)) {
      DisposeMenu(menu);
      return nullptr;
    }
    item.icon = p[at];
    item.commandKey = p[at + 1];
    item.mark = p[at + 2];
    item.style = p[at + 3];
    at += 4;
    size_t index = menu->items.size() + 1;
    // Bit 0 is the menu and bits 1 to 31 are the items, so flags of 0xFFFFFFFB disable item 2
    // only. Items after 31 have no bit and start enabled; testing that first also avoids a shift
    // by 32 or more, which C++ leaves undefined.
    item.enabled = index > 31 || (enableFlags >> index) & 1;
    if (item.text == "-")
      item.enabled = false;
    menu->items.push_back(std::move(item));
  }
  return menu;
}

void DisposeMenu(MenuRef theMenu) {
  // Null is tested first so that disposing of nothing stays silent, while a stale reference still
  // brings the warning from lookup.
  if (!theMenu || !lookup(theMenu))
    return;
  // The order matters: references are cleared while the record is readable, then the menu leaves
  // the registry, then its event target is torn down, and the memory is freed last. Submenus
  // attached to its items stay alive.
  forgetMenu(theMenu);
  liveMenus().erase(theMenu);
  VDRDisposeEventTarget(&theMenu->target);
  delete theMenu;
}

MenuID GetMenuID(MenuRef menu) { return lookup(menu) ? menu->id : 0; }

EventTargetRef GetMenuEventTarget(MenuRef inMenu) {
  // The target is part of the menu's record, so the reference is good only until the menu is
  // disposed of.
  return lookup(inMenu) ? VDRTargetRef(&inMenu->target) : nullptr;
}

void SetMenuID(MenuRef menu, MenuID menuID) {
  if (lookup(menu))
    menu->id = menuID;
}

StringPtr GetMenuTitle(MenuRef menu, Str255 title) {
  // A stale menu gives an empty title, so the buffer is always set. The function returns the
  // caller's own buffer, or null if none was passed.
  if (title)
    ToPascal(lookup(menu) ? menu->title : std::string(), title);
  return title;
}

OSStatus SetMenuTitle(MenuRef menu, ConstStr255Param title) {
  if (!lookup(menu))
    return errInvalidMenuID;
  menu->title = FromPascal(title);
  return 0;
}

UInt16 CountMenuItems(MenuRef theMenu) {
  return lookup(theMenu) ? UInt16(theMenu->items.size()) : 0;
}

// --- Items --------------------------------------------------------------------------------------

void AppendMenu(MenuRef menu, ConstStr255Param data) {
  // Metacharacters are interpreted, so one call may add several items, or none for an empty
  // string.
  if (lookup(menu))
    insertItems(menu, parseItems(FromPascal(data)), MenuItemIndex(menu->items.size()));
}

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem) {
  if (lookup(theMenu))
    insertItems(theMenu, parseItems(FromPascal(itemString)), afterItem);
}

OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
  if (!lookup(menu))
    return errInvalidMenuID;
  MenuItem item;
  // The text is taken literally, unlike in InsertMenuItem: "Cut/X" keeps its slash and sets no
  // command key, and exactly one item is added even if the text is empty.
  item.text = FromPascal(inString);
  insertItems(menu, {std::move(item)}, afterItem);
  return 0;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
  // Items after the deleted one move down by one number. The item's properties go with it, but its
  // submenu is only unlinked.
  if (itemOf(theMenu, item))
    theMenu->items.erase(theMenu->items.begin() + (item - 1));
}

OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, ItemCount numItems) {
  if (!lookup(theMenu))
    return errInvalidMenuID;
  if (firstItem < 1 || firstItem > theMenu->items.size())
    return errInvalidMenuItemIndex;
  // The end is cut to the item count: with five items, first 4 and count 10 give min(5, 13) = 5,
  // so items 4 and 5 go. A count of 0 gives an empty range and removes nothing.
  size_t last = std::min<size_t>(theMenu->items.size(), firstItem - 1 + numItems);
  theMenu->items.erase(theMenu->items.begin() + (firstItem - 1),
                       theMenu->items.begin() + long(last));
  return 0;
}

void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
  // Replaces the text only and interprets no metacharacters; the enabled state, mark and command
  // key stay as they were.
  if (MenuItem *it = itemOf(theMenu, item))
    it->text = FromPascal(itemString);
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
  if (!itemString)
    return;
  MenuItem *it = itemOf(theMenu, item);
  // An item that does not exist reads as an empty string, so the caller's buffer is set either
  // way.
  ToPascal(it ? it->text : std::string(), itemString);
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) {
  // Item 0 switches the menu as a whole and leaves each item's own flag alone, so enabling the
  // menu again brings back the earlier mix of enabled and disabled items.
  if (item == 0 && lookup(theMenu))
    theMenu->enabled = true;
  else if (MenuItem *it = itemOf(theMenu, item))
    it->enabled = true;
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) {
  if (item == 0 && lookup(theMenu))
    theMenu->enabled = false;
  else if (MenuItem *it = itemOf(theMenu, item))
    it->enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  if (item == 0)
    return lookup(menu) && menu->enabled;
  MenuItem *it = itemOf(menu, item);
  // This is the item's own flag only. An item can read as enabled inside a disabled menu, which is
  // why choice tests both.
  return it && it->enabled;
}

// --- The system's own items ------------------------------------------------------------------

void VDRSetSystemMenuCommandEnabled(MenuCommand command, bool enabled) {
  // A command that is not in the map is ignored and not added.
  if (auto it = gBar.systemCommands.find(command); it != gBar.systemCommands.end())
    it->second = enabled;
}

bool VDRSystemMenuCommandEnabled(MenuCommand command) {
  auto it = gBar.systemCommands.find(command);
  return it != gBar.systemCommands.end() && it->second;
}

namespace {

// Sets one field of an item: errInvalidMenuItemIndex for a stale menu or an
// item it does not have.
template <auto field, typename Value> OSStatus setItemField(MenuRef menu, MenuItemIndex item, Value value) {
  // The member pointer is a template argument, so all the simple setters share this one check of
  // menu and item.
  MenuItem *it = itemOf(menu, item);
  if (!it)
    return errInvalidMenuItemIndex;
  it->*field = value;
  return 0;
}

// Reads one field of an item into *out (null: nothing read); a stale menu
// or an item it does not have reads fallback and answers
// errInvalidMenuItemIndex.
template <auto field, typename Value>
OSStatus getItemField(MenuRef menu, MenuItemIndex item, Value *out, std::type_identity_t<Value> fallback) {
  // Unlike GetMenuItemModifiers, a failed read still writes the fallback. The fallback's type is
  // kept out of deduction, so callers can pass a plain 0 or nullptr and have it converted to the
  // type of *out.
  MenuItem *it = itemOf(menu, item);
  if (out)
    *out = it ? Value(it->*field) : fallback;
  return it ? 0 : errInvalidMenuItemIndex;
}

} // namespace

void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
  (void)setItemField<&MenuItem::mark>(theMenu, item, markChar);
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter *markChar) {
  (void)getItemField<&MenuItem::mark>(theMenu, item, markChar, CharParameter(noMark));
}

void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar) {
  (void)setItemField<&MenuItem::commandKey>(theMenu, item, cmdChar);
}

void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter *cmdChar) {
  (void)getItemField<&MenuItem::commandKey>(theMenu, item, cmdChar, CharParameter(0));
}

OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers) {
  return setItemField<&MenuItem::modifiers>(inMenu, inItem, inModifiers);
}

// A bad item leaves *outModifiers as it was.
OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 *outModifiers) {
  MenuItem *it = itemOf(inMenu, inItem);
  if (!it)
    return errInvalidMenuItemIndex;
  if (outModifiers)
    *outModifiers = it->modifiers;
  return 0;
}

void SetItemStyle(MenuRef theMenu, MenuItemIndex item, StyleParameter chStyle) {
  (void)setItemField<&MenuItem::style>(theMenu, item, Style(chStyle));
}

void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style *chStyle) {
  (void)getItemField<&MenuItem::style>(theMenu, item, chStyle, 0);
}

void SetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 iconIndex) {
  (void)setItemField<&MenuItem::icon>(theMenu, item, iconIndex);
}

void GetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 *iconIndex) {
  (void)getItemField<&MenuItem::icon>(theMenu, item, iconIndex, 0);
}

OSErr SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID) {
  return OSErr(setItemField<&MenuItem::command>(inMenu, inItem, inCommandID));
}

OSErr GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand *outCommandID) {
  return OSErr(getItemField<&MenuItem::command>(inMenu, inItem, outCommandID, 0));
}

OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID,
                                     UInt32 inItemIndex, MenuRef *outMenu,
                                     MenuItemIndex *outIndex) {
  if (outMenu)
    *outMenu = nullptr;
  if (outIndex)
    *outIndex = 0;
  UInt32 seen = 0;
  auto visit = [&](MenuRef menu, MenuItemIndex k) {
    // The short circuit makes seen count only items that carry the command. With an index of 2 the
    // first match makes seen 1 and the walk goes on; the second makes it 2 and is returned.
    // Indexes 0 and 1 both give the first match.
    if (menu->items[k - 1].command != inCommandID || ++seen < inItemIndex)
      return false;
    if (outMenu)
      *outMenu = menu;
    if (outIndex)
      *outIndex = k;
    return true;
  };
  if (inMenu) {
    if (!lookup(inMenu))
      return errInvalidMenuID;
    return walkItems(inMenu, visit) ? 0 : errMenuItemNotFound;
  }
  // Without a start menu the count runs on across the bar's menus, since the visitor refers to one
  // shared counter. Menus in the hierarchical list are reached only if some item links to them as
  // a submenu.
  for (MenuRef menu : gBar.menus)
    if (walkItems(menu, visit))
      return 0;
  return errMenuItemNotFound;
}

OSErr SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon) {
  return OSErr(setItemField<&MenuItem::refCon>(inMenu, inItem, inRefCon));
}

OSErr GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon *outRefCon) {
  return OSErr(getItemField<&MenuItem::refCon>(inMenu, inItem, outRefCon, nullptr));
}

OSErr SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu) {
  MenuItem *it = itemOf(inMenu, inItem);
  if (!it || (inHierMenu && !lookup(inHierMenu)))
    return OSErr(errInvalidMenuItemIndex);
  // Only the link is stored; null removes it. The submenu is not added to the bar's hierarchical
  // list, so GetMenuHandle does not find it by id unless InsertMenu is called as well.
  it->submenu = inHierMenu;
  return 0;
}

OSErr GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef *outHierMenu) {
  return OSErr(getItemField<&MenuItem::submenu>(inMenu, inItem, outHierMenu, nullptr));
}

// --- Properties -------------------------------------------------------------------------------

namespace {

PropertyMap *propertiesOf(MenuRef menu, MenuItemIndex item) {
  // Item 0 selects the menu's own map. The pointer is meant for immediate use, since an item's map
  // moves or vanishes when the item list changes.
  if (item == 0)
    return lookup(menu) ? &menu->properties : nullptr;
  MenuItem *it = itemOf(menu, item);
  return it ? &it->properties : nullptr;
}

} // namespace

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, ByteCount propertySize,
                             const void *propertyData) {
  PropertyMap *map = propertiesOf(menu, item);
  if (!map)
    return errInvalidMenuItemIndex;
  return StoreProperty(*map, propertyCreator, propertyTag, propertySize, propertyData);
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, ByteCount bufferSize,
                             ByteCount *actualSize, void *propertyBuffer) {
  PropertyMap *map = propertiesOf(menu, item);
  if (!map)
    return errInvalidMenuItemIndex;
  return CopyProperty(*map, propertyCreator, propertyTag,
                      {errMenuPropertyNotFound, errMenuPropertySizeMismatch, true}, bufferSize,
                      actualSize, propertyBuffer);
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item,
                                 PropertyCreator propertyCreator, PropertyTag propertyTag,
                                 ByteCount *size) {
  PropertyMap *map = propertiesOf(menu, item);
  if (!map)
    return errInvalidMenuItemIndex;
  return PropertySize(*map, propertyCreator, propertyTag, errMenuPropertyNotFound, size);
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item,
                                PropertyCreator propertyCreator, PropertyTag propertyTag) {
  PropertyMap *map = propertiesOf(menu, item);
  if (!map)
    return errInvalidMenuItemIndex;
  return RemoveProperty(*map, propertyCreator, propertyTag, errMenuPropertyNotFound);
}

// --- The menu bar ---------------------------------------------------------------------------------

namespace {

Handle makeMenuBarHandle(const std::vector<MenuRef> &menus, const std::vector<MenuRef> &hier,
                         SInt16 resID) {
  // The block is a header, then the bar's menus, then the hierarchical ones. It holds references
  // and not copies, so the menus must outlive its use.
  Size bytes = Size(sizeof(MenuBarHeader) + sizeof(MenuBarMenu) * (menus.size() + hier.size()));
  Handle h = NewHandleClear(bytes);
  if (!h)
    return nullptr;
  auto *header = reinterpret_cast<MenuBarHeader *>(*h);
  // The header gives lengths in bytes, not counts; SetMenuBar divides by the same entry size to
  // get the counts back.
  header->lastMenu = UInt16(menus.size() * sizeof(MenuBarMenu));
  header->lastHMenu = UInt16(hier.size() * sizeof(MenuBarMenu));
  header->mbResID = resID;
  auto *entries = reinterpret_cast<MenuBarMenu *>(header + 1);
  // Positions are estimated from the title's length, not measured: a first menu "File" starts at
  // 10 and takes 8 * (4 + 2) = 48, so the next starts at 58.
  SInt16 left = 10;
  for (size_t k = 0; k < menus.size(); ++k) {
    entries[k] = MenuBarMenu{menus[k], left};
    left = SInt16(left + 8 * (menus[k]->title.size() + 2));
  }
  header->lastRight = left;
  for (size_t k = 0; k < hier.size(); ++k)
    entries[menus.size() + k] = MenuBarMenu{hier[k], 0};
  return h;
}

} // namespace

Handle GetNewMBar(SInt16 menuBarID) {
  Handle h = GetResource(0x4D424152, menuBarID); // 'MBAR'
  if (!h || !*h)
    return nullptr;
  const auto *p = reinterpret_cast<const UInt8 *>(*h);
  int32_t size = GetResourceSizeOnDisk(h);
  if (size < 2)
    return nullptr;
  size_t count = readBig16(p);
  // The resource is a two-byte count followed by two-byte menu ids, so three menus need 8 bytes.
  if (2 + 2 * count > size_t(size))
    return nullptr;
  std::vector<MenuRef> menus;
  // An id whose menu cannot be loaded is skipped and the rest still go in. The new menus are only
  // listed in the handle; the bar changes when it is passed to SetMenuBar.
  for (size_t k = 0; k < count; ++k)
    if (MenuRef menu = GetMenu(SInt16(readBig16(p + 2 + 2 * k))))
      menus.push_back(menu);
  return makeMenuBarHandle(menus, {}, menuBarID);
}

Handle GetMenuBar() { return makeMenuBarHandle(gBar.menus, gBar.hierarchical, 0); }

void SetMenuBar(Handle menuList) {
  if (!menuList || !*menuList)
    return;
  const auto *header = reinterpret_cast<const MenuBarHeader *>(*menuList);
  Size size = GetHandleSize(menuList);
  size_t menus = header->lastMenu / sizeof(MenuBarMenu);
  size_t hier = header->lastHMenu / sizeof(MenuBarMenu);
  // Checked before anything is cleared, so a handle too short for its own lengths leaves the
  // current bar in place.
  if (Size(sizeof(MenuBarHeader) + (menus + hier) * sizeof(MenuBarMenu)) > size)
    return;
  const auto *entries = reinterpret_cast<const MenuBarMenu *>(header + 1);
  gBar.menus.clear();
  gBar.hierarchical.clear();
  // The registry is asked directly instead of through lookup, so menus disposed of since the
  // handle was made drop out without a warning.
  for (size_t k = 0; k < menus; ++k)
    if (entries[k].menu && liveMenus().count(entries[k].menu))
      gBar.menus.push_back(entries[k].menu);
  for (size_t k = 0; k < hier; ++k)
    if (entries[menus + k].menu && liveMenus().count(entries[menus + k].menu))
      gBar.hierarchical.push_back(entries[menus + k].menu);
}

OSStatus DisposeMenuBar(Handle inMbar) {
  // Frees the list only. The menus named in it stay alive and have to be disposed of one by one.
  DisposeHandle(inMbar);
  return 0;
}

void ClearMenuBar() {
  gBar.menus.clear();
  gBar.hierarchical.clear();
}

void InsertMenu(MenuRef theMenu, MenuID beforeID) {
  if (!lookup(theMenu))
    return;
  std::vector<MenuRef> &list = beforeID == kHierarchicalMenu ? gBar.hierarchical : gBar.menus;
  // A menu already in the chosen list keeps its place; to move it, delete it first.
  if (std::find(list.begin(), list.end(), theMenu) != list.end())
    return;
  // An id of 0 or one that is not in the list finds nothing, and the menu is then added at the
  // end. With 128, 129 and 130 in the bar, inserting before 130 makes the new menu third.
  auto at = std::find_if(list.begin(), list.end(),
                         [&](MenuRef m) { return beforeID != 0 && m->id == beforeID; });
  list.insert(at, theMenu);
}

void DeleteMenu(MenuID menuID) {
  // At most one menu is removed, with the bar searched before the hierarchical list. It stays
  // alive, so the caller can insert it again or dispose of it.
  for (std::vector<MenuRef> *list : {&gBar.menus, &gBar.hierarchical}) {
    auto it = std::find_if(list->begin(), list->end(), [&](MenuRef m) { return m->id == menuID; });
    if (it != list->end()) {
      list->erase(it);
      return;
    }
  }
}

MenuRef GetMenuHandle(MenuID menuID) {
  // Only menus in one of the two lists are found; a live menu that was never inserted is not.
  for (MenuRef menu : allBarMenus())
    if (menu->id == menuID)
      return menu;
  return nullptr;
}

MenuRef GetMenuRef(MenuID menuID) { return GetMenuHandle(menuID); }

void DrawMenuBar() {
  ++gBar.drawCount;
  LogDraw(nullptr, "DrawMenuBar", {int32_t(gBar.menus.size())});
}

void InvalMenuBar() { DrawMenuBar(); }

void HiliteMenu(MenuID menuID) { gBar.hilited = menuID; }

SInt16 GetMBarHeight() { return MenuBarHeight(); }

// --- Choosing -------------------------------------------------------------------------------------

namespace {

// A choice is answered only when the menu and the item are enabled and the
// program is not in a modal state.
SInt32 choice(MenuRef menu, MenuItemIndex item) {
  // MenuSelect and MenuKey test the modal state before they get here; this function looks only at
  // the menu and the item.
  if (!menu || !menu->enabled || !IsMenuItemEnabled(menu, item))
    return 0;
  gBar.hilited = menu->id;
  // The menu id goes in the high 16 bits and the item in the low 16: menu 128, item 3 gives
  // 0x00800003. The unsigned casts keep a negative id from being shifted as a signed value. Zero
  // is left to mean that nothing was chosen.
  return SInt32((UInt32(UInt16(menu->id)) << 16) | item);
}

SInt32 takeScripted(MenuRef onlyMenu) {
  if (gBar.scripted.empty())
    return 0;
  auto [id, item] = gBar.scripted.front();
  // The entry is used up before it is checked, so one that names another menu, a missing menu or a
  // disabled item still counts as this call's answer and gives 0.
  gBar.scripted.erase(gBar.scripted.begin());
  MenuRef menu = onlyMenu ? (onlyMenu->id == id ? onlyMenu : nullptr) : GetMenuHandle(id);
  return item ? choice(menu, item) : 0;
}

} // namespace

SInt32 MenuSelect(Point startPt) {
  (void)startPt;
  // In a modal state the script is not touched, so its next entry waits for a later call.
  return AppModalStateActive() ? 0 : takeScripted(nullptr);
}

SInt32 MenuKey(CharParameter ch) {
  if (AppModalStateActive())
    return 0;
  // Both sides are compared in upper case, so 'n' and 'N' find the same item. The cast to UInt8 is
  // needed because toupper is undefined for negative values, which Mac Roman characters above 127
  // have in a signed char.
  int wanted = std::toupper(UInt8(ch));
  SInt32 found = 0;
  auto visit = [&](MenuRef menu, MenuItemIndex k) {
    const MenuItem &item = menu->items[k - 1];
    if (!item.commandKey || std::toupper(UInt8(item.commandKey)) != wanted ||
        item.modifiers != kMenuNoModifiers)
      return false;
    // A disabled match gives 0 and the search goes on, so a later enabled item with the same key
    // can still be chosen.
    found = choice(menu, k);
    return found != 0;
  };
  // A disabled menu in the bar is passed over together with its submenus. The first enabled match
  // in bar order wins.
  for (MenuRef menu : gBar.menus)
    if (menu->enabled && walkItems(menu, visit))
      break;
  return found;
}

SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16 popUpItem) {
  (void)top;
  (void)left;
  (void)popUpItem;
  if (!lookup(menu))
    return 0;
  // The menu need not be in the bar, since its id is compared directly with the scripted one.
  return takeScripted(menu);
}

OSStatus HMGetHelpMenu(MenuRef *outHelpMenu, MenuItemIndex *outFirstCustomItemIndex) {
  if (outHelpMenu)
    *outHelpMenu = nullptr;
  if (outFirstCustomItemIndex)
    *outFirstCustomItemIndex = 0;
  // There is no help menu here, so callers get cleared outputs and an error and must manage
  // without one.
  return paramErr;
}

// --- Test interface ---------------------------------------------------------------------------------

StandinMenuInfo StandinMenuInfoOf(MenuRef menu) {
  StandinMenuInfo info{};
  // Tests can ask about a disposed menu: the registry is checked without a warning and an empty
  // record comes back. Otherwise the result is a snapshot that later changes to the menu do not
  // affect.
  if (!menu || !liveMenus().count(menu))
    return info;
  info = StandinMenuInfo{menu, menu->id, menu->title, menu->enabled, {}};
  for (const MenuItem &item : menu->items)
    info.items.push_back(StandinMenuItemInfo{item.text, item.enabled, item.mark, item.commandKey,
                                             item.style, item.command, item.submenu});
  return info;
}

std::vector<StandinMenuInfo> StandinMenuBar() {
  std::vector<StandinMenuInfo> out;
  for (MenuRef menu : gBar.menus)
    out.push_back(StandinMenuInfoOf(menu));
  return out;
}

std::vector<StandinMenuInfo> StandinHierarchicalMenus() {
  std::vector<StandinMenuInfo> out;
  for (MenuRef menu : gBar.hierarchical)
    out.push_back(StandinMenuInfoOf(menu));
  return out;
}

int StandinMenuBarDrawCount() { return gBar.drawCount; }

void StandinScriptMenuSelection(MenuID menuID, MenuItemIndex item) {
  // Nothing is checked until the entry is used, so the menu may be created later. Item 0 scripts a
  // selection in which nothing is chosen.
  gBar.scripted.emplace_back(menuID, item);
}

bool StandinSystemCommandEnabled(MenuCommand command) { return VDRSystemMenuCommandEnabled(command); }

// MenuEvents.cpp - the stand-in Menu Manager's call that takes a Carbon event: command keys of keyboard events.
//
// IsMenuKeyEvent matches the event's character with the command keys of the
// menu bar's enabled items (MenuKey). Unless only asked, the item is chosen
// the way Mac OS X chooses it: a command event ('cmds' 1) carrying the
// item's command, menu and item, marked as chosen by key, goes to the user
// focus target.
#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"

namespace {

// Sends ('cmds', 1) for a chosen item.
void sendCommand(MenuRef menu, MenuItemIndex item, UInt32 modifiers) {
  HICommand command = {};
  command.attributes = kHICommandFromMenu;
  (void)GetMenuItemCommandID(menu, item, &command.commandID);
  command.menu.menuRef = menu;
  command.menu.menuItemIndex = item;
  UInt32 context = kMenuContextMenuBar | kMenuContextKeyMatching;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event) != noErr)
    return;
  (void)SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  (void)SetEventParameter(event, kEventParamMenuContext, typeUInt32, sizeof context, &context);
  (void)SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  (void)SendEventToEventTarget(event, GetUserFocusEventTarget());
  ReleaseEvent(event);
}

} // namespace

Boolean IsMenuKeyEvent(MenuRef inStartMenu, EventRef inEvent, MenuEventOptions inOptions,
                       MenuRef *outMenu, MenuItemIndex *outMenuItem) {
  if (outMenu)
    *outMenu = nullptr;
  if (outMenuItem)
    *outMenuItem = 0;
  UInt32 eventClass = GetEventClass(inEvent), kind = GetEventKind(inEvent);
  if (eventClass != kEventClassKeyboard || (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat))
    return false;
  char character = 0;
  UInt32 modifiers = 0;
  if (GetEventParameter(inEvent, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                        &character) != noErr)
    return false;
  (void)GetEventParameter(inEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers);
  if ((modifiers & cmdKey) == 0)
    return false;
  SInt32 choice = MenuKey(character);
  HiliteMenu(0);
  if (choice == 0)
    return false;
  MenuRef menu = GetMenuHandle(MenuID(choice >> 16));
  MenuItemIndex item = MenuItemIndex(choice & 0xFFFF);
  if (inStartMenu && menu != inStartMenu)
    return false;
  if (outMenu)
    *outMenu = menu;
  if (outMenuItem)
    *outMenuItem = item;
  if ((inOptions & kMenuEventQueryOnly) == 0)
    sendCommand(menu, item, modifiers);
  return true;
}

// InputEvents.cpp - the stand-in's user input: mouse, keys, menu choices and window requests posted as the user makes them.
//
// Tests act as the user here. Each call builds the Carbon event the system
// would make of the input and posts it to the main event queue; the event
// loop (or ReceiveNextEvent and the event dispatcher) then routes it through
// the window event layer exactly as any other event: mouse events to the
// window under the mouse, keys and commands to the user focus, window
// events to the window they name. The mouse position and the button state
// follow the presses, so GetGlobalMouse and the classic calls agree with
// the events.
//
// Divisions: building and posting; mouse; keys; menus; windows; the
// user's timing settings.
#include "standin/StandinTest.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"
#include "carbon/MacWindows.h"

namespace {

// The mouse in the coordinates of the window's structure (top-left 0, 0).
constexpr EventParamName kWindowMouseLocationParam = 0x776D6F75; // 'wmou'

// --- Building and posting ------------------------------------------------------------------

// Builds an event of class and kind, lets fill add its parameters, and
// posts it at standard priority. Answers the first failure.
template <class Fill> OSStatus postEvent(UInt32 eventClass, UInt32 kind, Fill fill) {
  EventRef event = nullptr;
  if (OSStatus err = CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeUserEvent, &event);
      err != noErr)
    return err;
  OSStatus err = fill(event);
  if (err == noErr)
    err = PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
  ReleaseEvent(event); // the queue holds its own reference
  return err;
}

template <class T> OSStatus setParam(EventRef event, EventParamName name, EventParamType type, const T &value) {
  return SetEventParameter(event, name, type, sizeof value, &value);
}

// --- Mouse -------------------------------------------------------------------------------------

// A mouse-down or mouse-up at a global point: the location, modifiers and
// primary button, and the window under the mouse with its part and the
// point in the window's structure (nothing of a window over the desktop or
// the menu bar).
OSStatus postMouse(UInt32 kind, Point global, UInt32 modifiers) {
  StandinSetMouse(global);
  UInt32 held = modifiers & ~UInt32(btnState);
  StandinSetKeyModifiers(kind == kEventMouseDown ? held : held | btnState);
  return postEvent(kEventClassMouse, kind, [&](EventRef event) -> OSStatus {
    const UInt16 button = 1; // the primary button
    if (OSStatus err = setParam(event, kEventParamMouseLocation, typeQDPoint, global); err != noErr)
      return err;
    if (OSStatus err = setParam(event, kEventParamKeyModifiers, typeUInt32, held); err != noErr)
      return err;
    if (OSStatus err = setParam(event, kEventParamMouseButton, typeMouseButton, button); err != noErr)
      return err;
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(global, &window);
    if (!window)
      return noErr;
    Rect structure{};
    (void)GetWindowBounds(window, kWindowStructureRgn, &structure);
    Point inWindow{SInt16(global.v - structure.top), SInt16(global.h - structure.left)};
    if (OSStatus err = setParam(event, kEventParamWindowRef, typeWindowRef, window); err != noErr)
      return err;
    if (OSStatus err = setParam(event, kEventParamWindowPartCode, typeWindowPartCode, part); err != noErr)
      return err;
    return setParam(event, kWindowMouseLocationParam, typeQDPoint, inWindow);
  });
}

// --- Menus -------------------------------------------------------------------------------------------

// A command event ('cmds', 1) for an item chosen from the menu bar.
OSStatus postMenuCommand(MenuRef menu, MenuItemIndex item) {
  if (!IsMenuItemEnabled(menu, 0) || !IsMenuItemEnabled(menu, item))
    return errMenuItemNotFound; // a disabled item cannot be chosen
  HICommand command = {};
  command.attributes = kHICommandFromMenu;
  if (OSErr err = GetMenuItemCommandID(menu, item, &command.commandID); err != noErr)
    return err;
  command.menu.menuRef = menu;
  command.menu.menuItemIndex = item;
  return postEvent(kEventClassCommand, kEventCommandProcess, [&](EventRef event) -> OSStatus {
    const UInt32 context = kMenuContextMenuBar;
    const UInt32 modifiers = 0;
    if (OSStatus err = setParam(event, kEventParamDirectObject, typeHICommand, command); err != noErr)
      return err;
    if (OSStatus err = setParam(event, kEventParamMenuContext, typeUInt32, context); err != noErr)
      return err;
    return setParam(event, kEventParamKeyModifiers, typeUInt32, modifiers);
  });
}

} // namespace

OSStatus StandinPostMouseDown(Point global, UInt32 modifiers) {
  return postMouse(kEventMouseDown, global, modifiers);
}

OSStatus StandinPostMouseUp(Point global, UInt32 modifiers) {
  return postMouse(kEventMouseUp, global, modifiers);
}

OSStatus StandinClick(Point global, UInt32 modifiers) {
  if (OSStatus err = StandinPostMouseDown(global, modifiers); err != noErr)
    return err;
  return StandinPostMouseUp(global, modifiers);
}

OSStatus StandinPostWheel(Point global, UInt16 axis, SInt32 delta, UInt32 modifiers) {
  StandinSetMouse(global);
  return postEvent(kEventClassMouse, kEventMouseWheelMoved, [&](EventRef event) -> OSStatus {
    const UInt32 held = modifiers & ~UInt32(btnState);
    if (OSStatus err = setParam(event, kEventParamMouseLocation, typeQDPoint, global); err != noErr)
      return err;
    if (OSStatus err = setParam(event, kEventParamKeyModifiers, typeUInt32, held); err != noErr)
      return err;
    if (OSStatus err = setParam(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, axis); err != noErr)
      return err;
    return setParam(event, kEventParamMouseWheelDelta, typeSInt32, delta);
  });
}

// --- Keys ---------------------------------------------------------------------------------------------

OSStatus StandinPostKey(char character, UInt32 keyCode, UInt32 modifiers) {
  UInt32 held = modifiers & ~UInt32(btnState);
  for (UInt32 kind : {UInt32(kEventRawKeyDown), UInt32(kEventRawKeyUp)}) {
    OSStatus err = postEvent(kEventClassKeyboard, kind, [&](EventRef event) -> OSStatus {
      if (OSStatus e = SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &character);
          e != noErr)
        return e;
      if (OSStatus e = setParam(event, kEventParamKeyCode, typeUInt32, keyCode); e != noErr)
        return e;
      return setParam(event, kEventParamKeyModifiers, typeUInt32, held);
    });
    if (err != noErr)
      return err;
  }
  return noErr;
}

// --- Menus ---------------------------------------------------------------------------------------------

OSStatus StandinChooseMenuItem(MenuID menuID, MenuItemIndex item) {
  MenuRef menu = GetMenuHandle(menuID);
  if (!menu || item == 0 || item > CountMenuItems(menu))
    return errMenuItemNotFound;
  return postMenuCommand(menu, item);
}

OSStatus StandinChooseMenuCommand(MenuCommand command) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (OSStatus err = GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item); err != noErr)
    return err;
  return postMenuCommand(menu, item);
}

// --- Windows ---------------------------------------------------------------------------------------------

OSStatus StandinPostWindowEvent(WindowRef window, UInt32 kind) {
  if (!IsValidWindowPtr(window))
    return errInvalidWindowRef;
  return postEvent(kEventClassWindow, kind, [&](EventRef event) -> OSStatus {
    return setParam(event, kEventParamDirectObject, typeWindowRef, window);
  });
}

// --- The user's timing settings ---------------------------------------------------------------

namespace {

constexpr UInt32 kDoubleClickTicks = 30; // half a second between the clicks of a double click
constexpr UInt32 kCaretBlinkTicks = 32;  // the caret blinks about twice a second

} // namespace

UInt32 GetDblTime() { return kDoubleClickTicks; }

UInt32 GetCaretTime() { return kCaretBlinkTicks; }

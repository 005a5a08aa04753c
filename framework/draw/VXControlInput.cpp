// VXControlInput.cpp - controls in input: the keyboard focus and its navigation, keys for the focused control, clicks tracked into control events, and the control notifications.
//
// Which controls hold the keyboard focus, and how the focus walks, are each
// program's own (VXControlInputMac.cpp, win/adapt/VXControlInputWin.cpp).
// When a control gains the focus from nothing, the focus window is asked
// first and may refuse; a control that loses it to nothing gives it back to
// the window.
//
// Divisions: control events; focus; keys and the wheel; clicks.
#include "framework/draw/VXControls.h"

#include "framework/draw/VXControlsPrivate.h"

#include "framework/draw/ControlWrappers.h"
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/ListBox.h"
#include "framework/draw/ToolTips.h"

#include "framework/draw/DrawInterface.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Commands.h"

#include "framework/draw/TextEngine.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

#include <cstring>

namespace {

// Copies through memcpy because event.control.data is addressed as bytes: a 16-bit value can go at
// any offset without an alignment or aliasing problem. The bytes are in the machine's own order,
// so a reader must fetch them with the same width.
void put16(uint8_t *at, uint16_t v) { std::memcpy(at, &v, 2); }
void put32(uint8_t *at, int32_t v) { std::memcpy(at, &v, 4); }

// Tested against the raw modifiers of a CXMessage, where Shift has its Carbon bit; the framework's
// own kVXModifier bits belong to a VXEvent and must not be mixed with it.
constexpr EventModifiers kCarbonShift = 0x200;

// Null for a null window. The status of the toolbox call is dropped, so the null set beforehand is
// what a failed query is meant to leave. The two-argument overload further down serves the call
// table instead.
ControlWrapper focusedControl(CXWindow *cx) {
  ControlWrapper focused = nullptr;
  if (cx)
    (void)MXGetKeyboardFocus(cx, &focused);
  return focused;
}

} // namespace

// The part to hand to MXSetKeyboardFocus for a control type. kControlFocusNoPart is zero, and
// VXSetFocusItem relies on that to recognise a type that cannot take the focus. Buttons, check
// boxes and radio buttons can take it only in a program where kVXButtonsTakeFocus is set.
ControlPartCode ControlFocusPartOf(VXControlType type) {
  switch (type) {
  case kVXEditText:
    return kControlEditTextPart;
  case kVXListBox:
    return kControlListBoxPart;
  case kVXPushButton:
    return kVXButtonsTakeFocus ? ControlPartCode(kControlButtonPart) : ControlPartCode(kControlFocusNoPart);
  case kVXCheckBox:
  case kVXRadioButton:
    return kVXButtonsTakeFocus ? ControlPartCode(kControlCheckBoxPart) : ControlPartCode(kControlFocusNoPart);
  default:
    return kControlFocusNoPart;
  }
}

// Narrower than being able to take the focus: a list box takes it but sends no focus event, while
// an edit field sends one in both programs.
bool ControlTypeSendsFocusEvent(VXControlType type) {
  return type == kVXEditText || (kVXButtonsTakeFocus && ControlFocusPartOf(type) != kControlFocusNoPart &&
                                 type != kVXListBox);
}

// --- Control events -------------------------------------------------------------------------------------

void SendItemControlEvent(VXWindow *window, ControlWrapper wrapper, int32_t a, int32_t b) {
  if (!window || !wrapper)
    return;
  VXEvent event = {};
  event.kind = kVXEventControl;
  event.control.item = ItemIdOf(wrapper);
  event.control.type = ItemTypeOf(wrapper);
  // What a and b mean depends on the control type, and so does their place in data. The event
  // starts zeroed, so bytes a case leaves alone read as 0.
  uint8_t *data = event.control.data;
  switch (ItemTypeOf(wrapper)) {
  case kVXScrollBar:
    // Codes 4 and 5 carry a position in b, followed by the control's present value. The arrow and
    // page codes 0 to 3 from ScrollbarActionHandler carry neither, so the first eight bytes stay 0
    // for them.
    if (a == 4 || a == 5) {
      put32(data, b);
      put32(data + 4, GetControl32BitValue(wrapper->control));
    }
    data[8] = uint8_t(a);
    break;
  case kVXEditText:
    put16(data, uint16_t(a));
    // DoControlKey packs the key in the low 16 bits of b and the special-key flag in bit 31.
    // Special key 301 arrives as 0x8000012D and is stored as 0x012D here, with 1 in data[4].
    put16(data + 2, uint16_t(b));
    data[4] = uint8_t(uint32_t(b) >> 31);
    break;
  case kVXListBox:
    data[0] = uint8_t(a);
    break;
  case kVXTabs:
    // The page before the change, then the page after it, both counted from 0.
    put16(data, uint16_t(a));
    put16(data + 2, uint16_t(b));
    break;
  default:
    break;
  }
  (void)DispatchEvent(window, &event);
}

// --- Focus ------------------------------------------------------------------------------------------------

int16_t VXGetFocusItem(VXWindow *window, VXWindow **outWindow) {
  // Cleared before any early return, so a caller may read it even when the result is 0.
  if (outWindow)
    *outWindow = nullptr;
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  ControlWrapper focused = focusedControl(window->cxWindow);
  if (!focused)
    return 0;
  // The focus belongs to the CXWindow, so the focused control may sit in a different VXWindow than
  // the one asked about. A caller that passes outWindow learns the owner along with the item; one
  // that passes null gets 0 for such a control, because an item id means something only within its
  // own window.
  VXWindow *owner = VXGetControlWindow(focused);
  if (outWindow)
    *outWindow = owner;
  else if (owner != window)
    return 0;
  return int16_t(ItemIdOf(focused));
}

// Does nothing for a null wrapper or a type without focus events, so DoControlFocusChange can pass
// either side as null.
void SendControlFocusEvent(VXWindow *window, ControlWrapper wrapper, uint8_t gaining) {
  if (!wrapper || !ControlTypeSendsFocusEvent(ItemTypeOf(wrapper)))
    return;
  VXEvent event = {};
  event.kind = kVXEventControlFocus;
  event.controlFocus.item = ItemIdOf(wrapper);
  event.controlFocus.type = ItemTypeOf(wrapper);
  event.controlFocus.gaining = gaining;
  (void)DispatchEvent(window, &event);
}

// The loss is announced before the gain. The result is 1 whenever the two differ, even if neither
// control's type sends an event.
uint8_t DoControlFocusChange(VXWindow *window, ControlWrapper oldFocus, ControlWrapper newFocus) {
  if (oldFocus == newFocus)
    return 0;
  SendControlFocusEvent(window, oldFocus, 0);
  SendControlFocusEvent(window, newFocus, 1);
  return 1;
}

// Item 0 takes the focus from the controls. The result is 1 when the focus ends as asked,
// including when nothing had to change, and 0 when the window is not on screen or the focus window
// or the platform refuses.
uint8_t VXSetFocusItem(VXWindow *window, uint16_t itemId) {
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  ControlWrapper target = nullptr;
  ControlPartCode part = kControlFocusNoPart;
  if (itemId) {
    VXControlType type = kVXNoControl;
    target = VXGetControl(window, itemId, &type);
    part = ControlFocusPartOf(type);
    // An item that is missing or cannot take the focus is treated like item 0: the focused control
    // loses the focus and the call still succeeds.
    if (!part)
      target = nullptr;
  }
  VXWindow *focusWindow = nullptr;
  (void)VXGetFocusWindow(window, &focusWindow, nullptr);
  CXWindow *cx = window->cxWindow;
  ControlWrapper had = focusedControl(cx);
  // No events are sent for a control that already has the focus.
  if (had && had == target)
    return 1;
  CurrentWindowGuard current(window);
  // The old control is cleared before the new one is tried. Its event goes to its own window,
  // which need not be the one passed in.
  if (had) {
    (void)MXClearKeyboardFocus(cx);
    SendControlFocusEvent(VXGetControlWindow(had), had, 0);
  }
  if (target) {
    // The focus window is asked only when no control had the focus; between two controls it has
    // already given the focus up. A refusal leaves here before anything has changed.
    if (!had && focusWindow && !SendFocusEvent(focusWindow, 0))
      return 0;
    // The platform may refuse (a hidden or inactive control, a definition
    // without focus): then the window keeps the focus and no control gains it.
    if (MXSetKeyboardFocus(cx, target, part) != noErr || focusedControl(cx) != target) {
      if (focusWindow)
        (void)SendFocusEvent(focusWindow, 1);
      return 0;
    }
    SendControlFocusEvent(window, target, 1);
  } else if (had && focusWindow) {
    (void)SendFocusEvent(focusWindow, 1);
  }
  return 1;
}

// The toolbox chooses the next control, so the change is found by comparing the focus before and
// after the walk. The result is 1 when it moved.
uint8_t MoveKeyboardFocus(VXWindow *window, uint8_t backwards) {
  CXWindow *cx = window->cxWindow;
  ControlWrapper before = focusedControl(cx);
  VXWindow *focusWindow = nullptr;
  (void)VXGetFocusWindow(window, &focusWindow, nullptr);
  if (backwards)
    (void)MXReverseKeyboardFocus(cx);
  else
    (void)MXAdvanceKeyboardFocus(cx);
  ControlWrapper after = focusedControl(cx);
  // The walk has already happened, so the focus window is only told and its answer is ignored,
  // unlike in VXSetFocusItem.
  if (focusWindow && after && !before)
    (void)SendFocusEvent(focusWindow, 0);
  return DoControlFocusChange(window, before, after);
}

// --- Keys and the wheel -----------------------------------------------------------------------------------

int16_t VXDefaultEditTextKeyFilter(VXWindow *window, uint16_t itemId, VXEvent *keyEvent) {
  const uint16_t key = keyEvent->key.key;
  // Special keys divide three ways: the listed ones pass to the field, four become clipboard
  // commands, and the rest are swallowed.
  if (keyEvent->key.special) {
    if ((key >= 301 && key <= 310) || key == 313 || key == 314)
      return kVXKeyFilterPass;
    uint16_t command = 0;
    switch (key) {
    case kVXKeyClear:
      command = 305;
      break;
    case 328:
      command = 303;
      break;
    case 329:
      command = 302;
      break;
    case 330:
      command = 304;
      break;
    default:
      return kVXKeyFilterSwallow;
    }
    // The command is carried out here, so the key must then be swallowed or the field would also
    // act on it.
    VXEditControlClipCommand(window, itemId, command);
    return kVXKeyFilterSwallow;
  }
  // Return reaches the field only when its item word has kItemReturnToField, or when the control
  // cannot be found.
  if (key == 13) {
    ControlWrapper w = VXGetControl(window, itemId, nullptr);
    return !w || (w->itemWord & kItemReturnToField) ? kVXKeyFilterPass : kVXKeyFilterSwallow;
  }
  // Escape is left to the window: DoControlKey dispatches the key event to it instead of typing
  // into the field.
  if (key == 27)
    return kVXKeyFilterToWindow;
  return kVXKeyFilterPass;
}

void DoControlKey(ControlWrapper wrapper, CXMessage *keyMessage) {
  VXWindow *window = VXGetControlWindow(wrapper);
  if (!window)
    return;
  // The platform's handling comes first, so a key it takes causes no navigation, filter call or
  // control event.
  if (TakePlatformControlKey(wrapper, keyMessage))
    return;
  // The low byte of the message is the character and the next byte the key code: 0x3009 gives
  // character 9 and key code 0x30.
  uint16_t character = uint16_t(keyMessage->message & 0xFF);
  const uint8_t keyCode = uint8_t((keyMessage->message >> 8) & 0xFF);
  // Tab turns into a navigation event before the control type is looked at, so an edit field's key
  // filter does not see it from here.
  if (character == 9) {
    VXEvent event = {};
    event.kind = kVXEventKeyboardNavigation;
    event.navigation.item = ItemIdOf(wrapper);
    event.navigation.type = ItemTypeOf(wrapper);
    event.navigation.backwards = (keyMessage->modifiers & kCarbonShift) ? 1 : 0;
    (void)DispatchEvent(window, &event);
    return;
  }
  CurrentWindowGuard current(window);
  int32_t data = 1;
  switch (ItemTypeOf(wrapper)) {
  case kVXEditText: {
    VXEditKeyFilter filter = nullptr;
    // A property that is absent or holds null both lead to the default filter.
    if (CXGetControlProperty(wrapper, kTagKeyFilter, &filter, sizeof filter) < 0 || !filter)
      filter = VXDefaultEditTextKeyFilter;
    VXEvent event = {};
    VXBuildKeyEvent(character, keyCode, keyMessage->modifiers, &event);
    switch (filter(window, ItemIdOf(wrapper), &event)) {
    case kVXKeyFilterSwallow:
      return;
    case kVXKeyFilterPassChanged:
      // Only the low byte of the filter's key is kept. It is written back into the message with
      // the key code left alone, so 0x0061 changed to 'A' becomes 0x0041.
      character = uint16_t(event.key.key & 0xFF);
      keyMessage->message = (keyMessage->message & ~uintptr_t(0xFF)) | character;
      break;
    case kVXKeyFilterToWindow:
      (void)DispatchEvent(window, &event);
      return;
    default:
      break;
    }
    // Built again from the final character, because the filter was free to alter the event it was
    // given. Bit 31 of data then marks a special key for SendItemControlEvent.
    VXBuildKeyEvent(character, keyCode, keyMessage->modifiers, &event);
    data = event.key.key | (event.key.special ? int32_t(0x80000000u) : 0);
    break;
  }
  case kVXListBox:
    // The list window's view takes the key: its list moves the selection.
    if (VXWindow *list = GetListBoxControlWindow(wrapper); list && list->view)
      VXCoreViewMsgProc(list->view, keyMessage);
    return;
  default:
    break;
  }
  // The window hears of the key only if the control reports that it handled it. List boxes have
  // returned above and send no event from here.
  if (MXHandleControlKey(wrapper, SInt16(keyCode), SInt16(character), EventModifiers(keyMessage->modifiers)))
    SendItemControlEvent(window, wrapper, 0, data);
}

// Only a list box takes the wheel; a result of 0 leaves the message to the caller.
uint8_t DoControlMouseWheel(ControlWrapper wrapper, CXMessage *wheelMessage) {
  if (!wrapper || ItemTypeOf(wrapper) != kVXListBox)
    return 0;
  VXWindow *list = GetListBoxControlWindow(wrapper);
  if (!list || !list->view)
    return 0;
  VXCoreViewMsgProc(list->view, wheelMessage);
  return 1;
}

uint8_t VXProcessTabNavigationKey(VXWindow *window, uint16_t itemId, VXEvent *event) {
  if (!window || !event || event->kind != kVXEventHotKey || (window->flags & kVXWindowControlsInactive))
    return 0;
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &type);
  if (!w || type != kVXTabs || !IsControlActive(w->control))
    return 0;
  const int16_t page = VXGetSelectedTab(window, itemId);
  const int16_t count = VXGetTabCount(window, itemId);
  int16_t next;
  switch (event->hotKey.id) {
  case 33000:
    // At either end the key counts as handled although nothing moves: with three pages, 33001 on
    // page 2 returns 1 and sends no event.
    if (page <= 0)
      return 1;
    next = int16_t(page - 1);
    break;
  case 33001:
    if (page >= count - 1)
      return 1;
    next = int16_t(page + 1);
    break;
  default:
    return 0;
  }
  // The tab is switched before the event goes out, so a handler already finds the new page
  // selected.
  VXSetSelectedTab(window, itemId, next);
  SendItemControlEvent(window, w, page, next);
  return 1;
}

// --- Clicks ---------------------------------------------------------------------------------------------------

uint8_t DoControlClick(VXWindow *window, CXMessage *mouseMessage, ControlWrapper wrapper, ControlPartCode part) {
  if (!window || !wrapper)
    return 0;
  UInt32 features = 0;
  // If the features cannot be read, the click is treated as one that does not move the focus.
  if (GetControlFeatures(wrapper->control, &features) != noErr)
    features = 0;
  VXEvent event = {};
  VXBuildMouseEvent(mouseMessage->h, mouseMessage->v, ExtractMouseButtonIdFromEvent(mouseMessage),
                    mouseMessage->modifiers, &event);
  // Copied out first, so filling the track fields cannot disturb the mouse data should they share
  // storage in the event.
  VXMouseData mouse = event.mouse;
  event.kind = kVXEventTrackControl;
  event.track.mouse = mouse;
  event.track.item = ItemIdOf(wrapper);
  event.track.type = ItemTypeOf(wrapper);
  event.track.focusOnClick = (features & kControlGetsFocusOnClick) ? 1 : 0;
  if (ItemTypeOf(wrapper) == kVXTabs) {
    // Tab controls count values and parts from 1 and the framework counts pages from 0, so value 3
    // is page 2.
    event.track.currentTab = int16_t(GetControl32BitValue(wrapper->control) - 1);
    event.track.clickedTab = int16_t(part - 1);
  }
  // The press has not been tracked yet. That is done by the event's default handling,
  // VXDefaultTrackControl, which also moves the focus when focusOnClick is set.
  return DispatchEvent(window, &event);
}

// The toolbox calls this while the mouse is held on a scroll bar. It only reports the part and
// does not move the value, so whoever receives the event has to scroll.
void ScrollbarActionHandler(ControlRef control, ControlPartCode part) {
  ControlWrapper w = GetControlWrapper(control);
  VXWindow *window = VXGetControlWindow(w);
  if (!window)
    return;
  const int32_t value = GetControl32BitValue(control);
  switch (part) {
  case kControlUpButtonPart:
  case kControlPageUpPart:
    // At the end of the range no event is sent, so holding the button there stays quiet. The low
    // end is taken to be 0, not the control's minimum.
    if (value == 0)
      return;
    break;
  case kControlDownButtonPart:
  case kControlPageDownPart:
    if (value == GetControl32BitMaximum(control))
      return;
    break;
  default:
    return;
  }
  // Carbon numbers these parts consecutively, so the codes are 0 and 1 for the up and down arrows,
  // 2 and 3 for page up and page down.
  SendItemControlEvent(window, w, part - kControlUpButtonPart, 0);
}

void VXDefaultTrackControl(VXWindow *window, VXEvent *event) {
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, event->track.item, &type);
  if (!w)
    return;
  // Read before tracking, because the click itself may change the selected tab.
  const int16_t previousPage = type == kVXTabs ? VXGetSelectedTab(window, event->track.item) : 0;
  const uint32_t fm = event->track.mouse.modifiers;
  EventModifiers modifiers = 0;
  // From here the framework's modifier bits are translated to Carbon's, which MXHandleControlClick
  // expects.
  if (fm & (kVXModifierShift | 0x08 | kVXModifierRightShift))
    modifiers |= shiftKey;
  if (fm & kVXModifierControl)
    modifiers |= controlKey;
  if (fm & kVXModifierCommand)
    modifiers |= cmdKey;
  if (fm & kVXModifierOption)
    modifiers |= optionKey;
  // The focus moves before tracking starts. If it is refused, the click is dropped altogether.
  if (event->track.focusOnClick && !VXSetFocusItem(window, event->track.item))
    return;
  // The value -1 is Carbon's convention for letting the control use its own action procedure. Only
  // scroll bars need ours, to report while the mouse is down.
  ControlActionUPP action = type == kVXScrollBar ? ScrollbarActionHandler
                                                 : reinterpret_cast<ControlActionUPP>(intptr_t(-1));
  // Tracking can run handlers that close the window or delete the control. The id is saved now so
  // that afterwards both pointers can be checked by lookup without touching memory that may be
  // gone. A part of 0 means the press ended without a hit.
  const int32_t id = window->id;
  const Point where{event->track.mouse.v, event->track.mouse.h};
  const ControlPartCode part = MXHandleControlClick(w, where, modifiers, action);
  if (!part || VXGetWindowFromId(id) != window || VXGetControl(window, event->track.item, nullptr) != w)
    return;
  switch (type) {
  case kVXScrollBar:
    // Arrow and page presses were already reported by ScrollbarActionHandler during tracking; only
    // the end of a thumb drag remains, sent as code 4 with the final value.
    if (part == kControlIndicatorPart)
      SendItemControlEvent(window, w, 4, GetControl32BitValue(w->control));
    break;
  case kVXEditText:
  case kVXStaticText:
  case kVXIcon:
    break;
  case kVXTabs:
    // Sent even when the clicked tab was already selected, in which case both page numbers are
    // equal.
    SendItemControlEvent(window, w, previousPage, part - 1);
    break;
  default:
    SendItemControlEvent(window, w, 0, 0);
    break;
  }
}

// --- The window layer's calls into the controls ---------------------------------------------------------------

namespace {

// Only such a dialog gets an initial focus item, ends on its close event and ends on push buttons
// 1 and 2. A dialog nested in another window does none of these by default.
bool isTopLevelDialog(const VXWindow *window) { return !window->parent && window->windowClass == kVXClassDialog; }

// The default or cancel button of the window, then the focused control, take a key.
uint8_t controlsTakeKey(CXWindow *cxWindow, CXMessage *message) {
  ControlWrapper focused = nullptr;
  if (MXGetKeyboardFocus(cxWindow, &focused) != noErr)
    focused = nullptr;
  VXWindow *window = cxWindow->vxWindow;
  if (window && !(window->flags & kVXWindowNoDefaultButtonKeys)) {
    VXEvent event = {};
    VXBuildKeyEvent(uint16_t(message->message & 0xFF), uint8_t((message->message >> 8) & 0xFF), message->modifiers,
                    &event);
    if (int16_t button = VXGetKeyDefaultButton(&event)) {
      // An edit field with its own key filter keeps Return and Escape;
      // command-period always cancels.
      const bool commandPeriod = event.key.key == '.' && (event.key.modifiers & kVXModifierCommand);
      VXEditKeyFilter filter = nullptr;
      const bool filtered = focused && ItemTypeOf(focused) == kVXEditText &&
                            CXGetControlProperty(focused, kTagKeyFilter, &filter, sizeof filter) >= 0 && filter;
      // If no button could be invoked, the key carries on to the focused control.
      if ((commandPeriod || !filtered) && VXInvokePushButton(window, uint16_t(button)))
        return 1;
    }
  }
  if (!focused)
    return 0;
  DoControlKey(focused, message);
  // With a control focused the key counts as taken, even if that control ignored it.
  return 1;
}

// The wheel goes to the focused control, not to the one under the mouse.
uint8_t controlsTakeWheel(CXWindow *cxWindow, CXMessage *message) {
  ControlWrapper focused = nullptr;
  if (MXGetKeyboardFocus(cxWindow, &focused) != noErr || !focused)
    return 0;
  return DoControlMouseWheel(focused, message);
}

uint8_t controlsTakeClick(VXWindow *window, View view, CXMessage *message) {
  ControlPartCode part = kControlNoPart;
  // A Point holds v before h, so the order of the initialisers matters.
  const Point where{int16_t(message->v), int16_t(message->h)};
  ControlWrapper w = MXFindControlUnderMouse(where, view, &part);
  if (!w || !part)
    return 0;
  (void)DoControlClick(window, message, w, part);
  // A hit on a control consumes the click whatever the window answered to the track event.
  return 1;
}

// The window's first visible, active edit field or list box, 0 when none.
uint16_t firstFocusItem(VXWindow *window) {
  // First means first in the view's control list, not by position on screen.
  for (ControlWrapper w = ViewControls(window->view); w; w = w->next)
    if ((ItemTypeOf(w) == kVXEditText || ItemTypeOf(w) == kVXListBox) && IsControlVisible(w->control) &&
        IsControlActive(w->control))
      return ItemIdOf(w);
  return 0;
}

// A new top-level dialog's focus item: an edit field gets its text
// selected, a list box the focus; item 0 is the first that can have it.
void focusCreatedDialog(VXWindow *window, int16_t item) {
  // A negative item asks for no initial focus. If item 0 finds no candidate it stays 0, and the
  // switch below then does nothing.
  if (!isTopLevelDialog(window) || item < 0 || !window->view)
    return;
  if (item == 0)
    item = int16_t(firstFocusItem(window));
  switch (VXGetControlType(window, uint16_t(item))) {
  case kVXEditText:
    VXSelectItemText(window, uint16_t(item), 0, 255);
    break;
  case kVXListBox:
    (void)VXSetFocusItem(window, uint16_t(item));
    break;
  default:
    break;
  }
}

// The return value says whether the event was dealt with here; *result is the answer to it and is
// written only when 1 is returned.
uint8_t controlsDefaultEvent(VXWindow *window, VXEvent *event, uint8_t *result) {
  switch (event->kind) {
  case kVXEventCreate:
    focusCreatedDialog(window, event->create.focusItem);
    *result = 1;
    return 1;
  case kVXEventKeyboardNavigation:
    *result = VXDefaultKeyboardNavigation(window, event);
    return 1;
  case kVXEventTrackControl:
    VXDefaultTrackControl(window, event);
    *result = 1;
    return 1;
  case kVXEventClose:
    if (!isTopLevelDialog(window))
      return 0;
    (void)VXEndDialog(window, 2);
    *result = 1;
    return 1;
  case kVXEventActivate:
    if (window->windowClass != kVXClassDialog)
      return 0;
    if (!event->activate.active) {
      // The flag is set only when deactivating reports a change, so a later activation does not
      // switch on controls that this handler never switched off.
      if (VXSetWindowControlsActive(window, 0, 1))
        window->flags |= kVXWindowControlsDeactivated;
    } else if (window->flags & kVXWindowControlsDeactivated) {
      (void)VXSetWindowControlsActive(window, 1, 1);
      window->flags &= ~kVXWindowControlsDeactivated;
    }
    *result = 1;
    return 1;
  case kVXEventControl:
    *result = 1;
    switch (event->control.type) {
    case kVXPushButton:
      // Any other push button, and any type not listed, ends with *result 0 and is left for the
      // window to act on.
      if (isTopLevelDialog(window) && (event->control.item == 1 || event->control.item == 2)) {
        (void)VXEndDialog(window, int16_t(event->control.item));
        return 1;
      }
      break;
    case kVXCheckBox:
      (void)VXToggleCheckbox(window, event->control.item);
      return 1;
    case kVXRadioButton:
      (void)VXSelectRadioButton(window, event->control.item);
      return 1;
    case kVXDisclosureTriangle:
      (void)VXToggleDisclosureState(window, event->control.item);
      return 1;
    default:
      break;
    }
    *result = 0;
    return 1;
  case kVXEventHotKey:
    // Both tab keys count as handled here even if no tab control takes them; *result is then 0.
    if (event->hotKey.id != 33000 && event->hotKey.id != 33001)
      return 0;
    *result = VXEnumControls(
                  window,
                  [](VXWindow *w, uint16_t item, VXControlType type, void *e) -> int32_t {
                    return type == kVXTabs && VXProcessTabNavigationKey(w, item, static_cast<VXEvent *>(e));
                  },
                  event) != 0;
    return 1;
  default:
    return 0;
  }
}

uint8_t focusedControl(CXWindow *cxWindow, VXWindow **outControlWindow) {
  ControlWrapper focused = nullptr;
  if (MXGetKeyboardFocus(cxWindow, &focused) != noErr || !focused)
    return 0;
  *outControlWindow = VXGetControlWindow(focused);
  return 1;
}

// Item 0 selects no control: a focused control loses the focus and the focus window, if there is
// one, is told it has it back.
void focusFirstItem(VXWindow *window) { (void)VXSetFocusItem(window, 0); }

ControlWrapperRec *focusItemControl(VXWindow *window) {
  VXWindow *owner = nullptr;
  const int16_t item = VXGetFocusItem(window, &owner);
  // Looked up in the owner, because the item id may belong to a window other than the one asked.
  return item && owner ? VXGetControl(owner, uint16_t(item), nullptr) : nullptr;
}

uint8_t editCommandEnabled(VXWindow *window, uint16_t command) {
  // Passing no outWindow limits this to a field of the window itself, so the item can be looked up
  // in it directly.
  const int16_t item = VXGetFocusItem(window, nullptr);
  ControlWrapper w = item ? VXGetControl(window, uint16_t(item), nullptr) : nullptr;
  if (!w || ItemTypeOf(w) != kVXEditText)
    return 0;
  if (command == kVXCmdEditMenu)
    return 1;
  // A password field takes no clipboard command, so none is offered.
  if (GetControlVariant(w->control) != 0)
    return 0;
  // Paste needs text in the scrap. The other commands need a selection: 3 to 7 enables them, a
  // bare caret at 3 to 3 does not.
  if (command == kVXCmdPaste)
    return VXTEGetScrapLength() > 0;
  int16_t start = 0, end = 0;
  VXGetItemTextSelection(window, uint16_t(item), &start, &end);
  return start < end;
}

// Unlike editCommandEnabled, this also serves a field in another VXWindow that shares the focus,
// and sends the command to that owner. The result says that a field was found, not that its text
// changed.
uint8_t editCommand(VXWindow *window, uint16_t command) {
  VXWindow *owner = nullptr;
  const int16_t item = VXGetFocusItem(window, &owner);
  if (!item || !owner || VXGetControlType(owner, uint16_t(item)) != kVXEditText)
    return 0;
  VXEditControlClipCommand(owner, uint16_t(item), command);
  return 1;
}

uint8_t editTextAt(VXWindow *window, Point point) {
  ControlPartCode part = kControlNoPart;
  ControlWrapper w = window->view ? MXFindControlUnderMouse(point, window->view, &part) : nullptr;
  return w && part && ItemTypeOf(w) == kVXEditText;
}

// The update erased the ring of a focused list box of the window.
void redrawFocusRing(VXWindow *window) {
  ControlWrapper focused = focusedControl(window->cxWindow);
  // The ownership test matters because the focus is shared by the CXWindow: a list box of another
  // VXWindow was not erased by this window's update.
  if (focused && ItemTypeOf(focused) == kVXListBox && VXGetControlWindow(focused) == window)
    DrawListBoxFocusRing(focused, true);
}

void releaseWindowControls(VXWindow *window) {
  (void)VXSetWindowControlsVisible(window, 0, 0);
  VXKillControls(window);
  VXSetWindowControlStyle(window, nullptr);
}

void releaseViewControls(View view) {
  // The tooltips go first, since their control tools refer to controls that the next call
  // destroys.
  CXDestroyViewsToolTips(view);
  MXKillControls(view);
}

} // namespace

void VXInstallControlCalls() {
  // The window layer calls the controls through this table. Designated initialisers must keep the
  // order in which the struct declares its members, and a new entry has to be placed accordingly.
  // The type of .focusedControl selects the two-argument overload.
  gVXControlCalls = {.key = controlsTakeKey,
                     .wheel = controlsTakeWheel,
                     .click = controlsTakeClick,
                     .controlEvent = SendItemControlEvent,
                     .defaultEvent = controlsDefaultEvent,
                     .releaseWindow = releaseWindowControls,
                     .releaseView = releaseViewControls,
                     .updateControls = MXUpdateControls,
                     .redrawFocusRing = redrawFocusRing,
                     .focusedControl = focusedControl,
                     .focusFirstItem = focusFirstItem,
                     .enterToolTip = CXEnterToolTipCursorMsg,
                     .exitToolTip = CXExitToolTipCursorMsg,
                     .hideToolTip = CXHideToolTip,
                     .closeToolTip = CXCloseToolTip,
                     .focusItemControl = focusItemControl,
                     .editCommandEnabled = editCommandEnabled,
                     .editCommand = editCommand,
                     .editTextAt = editTextAt};
}

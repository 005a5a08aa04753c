// VXEventsMac.cpp - the Mac program's modifier bits, keys and hot keys: framework modifiers to and from the Carbon bits, Mac key codes to framework keys, hot-key registration and matching, and the raw key-down filter.
#include "framework/window/VXEvents.h"

#include "foundation/Memory.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

#include <iterator>

namespace {

// Framework modifier bit and its Carbon bit.
struct ModifierBit {
  uint32_t framework;
  uint32_t carbon;
};

constexpr ModifierBit kModifierBits[] = {
    {kVXModifierShift, shiftKey},     {kVXModifierControl, controlKey},
    {kVXModifierRightShift, 0x2000},  {kVXModifierCommand, cmdKey},
    {kVXModifierOption, optionKey},
};

// Carbon bits of a key message that make it a hot-key candidate: command,
// shift, option and control.
constexpr uint32_t kHotKeyCarbonMask = 0x1B00;

} // namespace

uint32_t BuildModifiersField(uint32_t carbonModifiers, uint8_t *outShift, uint8_t *outOption) {
  uint32_t modifiers = 0;
  for (const ModifierBit &bit : kModifierBits)
    if (carbonModifiers & bit.carbon)
      modifiers |= bit.framework;
  if (outShift)
    *outShift = (carbonModifiers & shiftKey) ? 1 : 0;
  if (outOption)
    *outOption = (carbonModifiers & optionKey) ? 1 : 0;
  return modifiers;
}

uint32_t ExtractMacModifiers(uint32_t modifiers) {
  uint32_t carbon = 0;
  for (const ModifierBit &bit : kModifierBits)
    if (modifiers & bit.framework)
      carbon |= bit.carbon;
  return carbon;
}

void VXHotKeysChanged() {} // the Mac program matches hot keys only as keys arrive

uint8_t ProcessHotKey(CXMessage *message) {
  if ((message->kind != kCXMsgKeyDown && message->kind != kCXMsgAutoKey) ||
      !(message->modifiers & kHotKeyCarbonMask) || !gHotKeyRegistry)
    return 0;
  uint16_t keyCode = uint16_t((message->message >> 8) & 0xFF);
  uint32_t held = message->modifiers & kHotKeyCarbonMask;
  for (auto *hotKey = static_cast<HotKey *>(gHotKeyRegistry->head); hotKey; hotKey = hotKey->next)
    if (hotKey->keyCode == keyCode && (ExtractMacModifiers(hotKey->modifiers) & kHotKeyCarbonMask) == held)
      return VXSendHotKey(hotKey->id);
  return 0;
}


// --- Keys ---------------------------------------------------------------------------------------------

namespace {

// The platform keys with a framework meaning (Tab and Help are special
// cases in VXKeyHook).
constexpr VXKeyMapping kKeyMap[] = {
    {51, 8, 0},          // Delete
    {53, 27, 0},         // Escape
    {117, 127, 0},       // Forward delete
    {71, kVXKeyClear, 1}, {76, kVXKeyEnter, 1},  {115, kVXKeyHome, 1},
    {119, kVXKeyEnd, 1},  {116, kVXKeyPageUp, 1}, {121, kVXKeyPageDown, 1},
    {126, kVXKeyUp, 1},   {125, kVXKeyDown, 1},   {124, kVXKeyRight, 1},
    {123, kVXKeyLeft, 1},
};

// F1 to F15, in order.
constexpr uint8_t kFunctionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};

constexpr uint8_t kTabKey = 48;
constexpr uint8_t kHelpKey = 114;

} // namespace

void VXKeyHook(uint8_t keyCode, VXEvent *event) {
  if (keyCode == kHelpKey) {
    event->key.key = event->key.shift ? kVXKeyShiftHelp : kVXKeyHelp;
    event->key.special = 1;
    return;
  }
  VXMapPlatformKey(keyCode, event, kTabKey, kKeyMap, kFunctionKeys);
}

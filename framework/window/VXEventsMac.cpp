// VXEventsMac.cpp - the Mac program's modifier bits and hot keys: framework modifiers to and from the Carbon bits, hot-key registration and matching, and the raw key-down filter.
#include "framework/window/VXEvents.h"

#include "foundation/Memory.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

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

VXErrorCode VXRegisterHotKey(uint16_t keyCode, uint32_t modifiers, uint16_t id) {
  if (id == 0 || !(modifiers & kVXHotKeyModifierMask))
    return paramErr;
  if (HotKey *existing = FindRegistredHotKey(keyCode, modifiers)) {
    existing->id = id;
    return noErr;
  }
  if (!gHotKeyRegistry && !(gHotKeyRegistry = LLCreate(gGenPool, sizeof(HotKey), kLLHeaderInPool)))
    return memFullErr;
  auto *hotKey = static_cast<HotKey *>(LLAppend(gHotKeyRegistry, nullptr));
  if (!hotKey)
    return memFullErr;
  hotKey->keyCode = keyCode;
  hotKey->modifiers = uint16_t(modifiers & kVXHotKeyModifierMask);
  hotKey->id = id;
  return noErr;
}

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

OSStatus RawKeyDownFilter(EventRef event) {
  char character = 0;
  UInt32 keyCode = 0, modifiers = 0;
  (void)GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
  (void)GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
  (void)GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers);
  CXMessage message = {};
  FillEvtFields(&message);
  message.kind = kCXMsgKeyDown;
  message.message = ((keyCode & 0xFF) << 8) | uint8_t(character);
  message.modifiers = uint16_t((modifiers & ~UInt32(btnState | activeFlag)) |
                               (message.modifiers & kCXButtonUpModifier));
  return ProcessHotKey(&message) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

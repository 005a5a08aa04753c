// VXEventsWin.cpp - the Windows program's modifier bits, keys and hot keys: framework modifiers (1 shift, 2 control, 4 alt) to and from the Carbon layer's bits, virtual keys to framework keys, and the hot keys as Win32 accelerators.
//
// A hot key works twice over: as an accelerator, while the menu layer has
// the keyboard, TranslateAccelerator turns it into command 13000 + n and
// HotKeyAcceleratorProc posts its key-down again; that key-down, like one
// typed anywhere else, reaches ProcessHotKey, which sends the hot-key event.
#include "framework/window/VXEvents.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

#include <iterator>

// Translates modifier bits and key codes between the framework, the Carbon layer and Win32, and
// keeps accelerators in step with the hot-key registry. RebuildHotKeyAccelerators copies the
// registry's list, in order, into this block and then into an ACCEL array for the window layer. A
// command number is only a position in that list, so the table must be rebuilt whenever the list
// changes, or HotKeyAcceleratorProc resolves commands to the wrong hot key. ProcessHotKey walks
// the registry itself and does not need the table.
ChunkyBlock gHotKeyAccelTable = nullptr;

namespace {

constexpr int32_t kAccelsPerChunk = 32;

// The Carbon layer's modifier bits.
constexpr uint32_t kCarbonShift = 0x200;
// Not part of the hot-key mask, so this bit has no effect on a match; the framework's option
// modifier travels as kCarbonAlt instead.
constexpr uint32_t kCarbonOption = 0x800;
constexpr uint32_t kCarbonControl = 0x1000;
constexpr uint32_t kCarbonAlt = 0x2000;
// Bits of a key message that make it a hot-key candidate: shift, control, alt.
constexpr uint32_t kHotKeyCarbonMask = kCarbonShift | kCarbonControl | kCarbonAlt;

constexpr VXKeyMapping kKeyMap[] = {
    {VK_BACK, 8, 0},           {VK_ESCAPE, 27, 0},          {VK_DELETE, 127, 0},
    {VK_CLEAR, kVXKeyClear, 1}, {VK_PRIOR, kVXKeyPageUp, 1}, {VK_NEXT, kVXKeyPageDown, 1},
    {VK_END, kVXKeyEnd, 1},     {VK_HOME, kVXKeyHome, 1},    {VK_LEFT, kVXKeyLeft, 1},
    {VK_UP, kVXKeyUp, 1},       {VK_RIGHT, kVXKeyRight, 1},  {VK_DOWN, kVXKeyDown, 1},
    {VK_EXECUTE, kVXKeyEnter, 1}, {VK_HELP, kVXKeyShiftHelp, 1},
};

constexpr uint8_t kFunctionKeys[] = {VK_F1, VK_F2,  VK_F3,  VK_F4,  VK_F5,  VK_F6,  VK_F7, VK_F8,
                                     VK_F9, VK_F10, VK_F11, VK_F12, VK_F13, VK_F14, VK_F15};

// Writes one accelerator entry field by field (little-endian).
void putAccel(uint8_t *entry, const HotKeyAccel &accel) {
  // GetHotKeyAccel reads these same offsets, so both must change together. Command 13000 (0x32C8)
  // is stored as C8 32.
  entry[0] = accel.flags;
  entry[1] = 0;
  WriteLE16(entry + 2, accel.key);
  WriteLE16(entry + 4, accel.command);
}

// FVIRTKEY is needed because hot keys hold virtual-key codes, not characters. Control with shift
// (modifiers 3) gives 0x0F.
uint8_t accelFlags(uint16_t modifiers) {
  uint8_t flags = FVIRTKEY | FNOINVERT;
  if (modifiers & kVXModifierControl)
    flags |= FCONTROL;
  if (modifiers & kVXModifierShift)
    flags |= FSHIFT;
  if (modifiers & kVXModifierOption)
    flags |= FALT;
  return flags;
}

// Walks the list from its head; null past the end. A negative n would yield the head, so callers
// must rule it out first.
HotKey *hotKeyAt(int32_t n) {
  if (!gHotKeyRegistry)
    return nullptr;
  auto *hotKey = static_cast<HotKey *>(gHotKeyRegistry->head);
  for (; hotKey && n > 0; --n)
    hotKey = hotKey->next;
  return hotKey;
}

} // namespace

// The option bit is reported only through outOption: 0x1800 returns 2 (control) and sets outOption
// to 1. Either out pointer may be null.
uint32_t BuildModifiersField(uint32_t carbonModifiers, uint8_t *outShift, uint8_t *outOption) {
  uint32_t modifiers = 0;
  if (carbonModifiers & kCarbonShift)
    modifiers |= kVXModifierShift;
  if (carbonModifiers & kCarbonControl)
    modifiers |= kVXModifierControl;
  if (carbonModifiers & kCarbonAlt)
    modifiers |= kVXModifierOption;
  if (outShift)
    *outShift = (carbonModifiers & kCarbonShift) ? 1 : 0;
  if (outOption)
    *outOption = (carbonModifiers & kCarbonOption) ? 1 : 0;
  return modifiers;
}

// With forKeys, control also carries the option bit: modifiers 2 gives 0x1800 instead of 0x1000.
uint32_t ExtractMacModifiersForKeys(uint32_t modifiers, uint8_t forKeys) {
  uint32_t carbon = 0;
  if (modifiers & kVXModifierShift)
    carbon |= kCarbonShift;
  if (modifiers & kVXModifierOption)
    carbon |= kCarbonAlt;
  if (modifiers & kVXModifierControl)
    carbon |= forKeys ? (kCarbonControl | kCarbonOption) : kCarbonControl;
  return carbon;
}

uint32_t ExtractMacModifiers(uint32_t modifiers) { return ExtractMacModifiersForKeys(modifiers, 0); }

void VXKeyHook(uint8_t keyCode, VXEvent *event) {
  VXMapPlatformKey(keyCode, event, VK_TAB, kKeyMap, kFunctionKeys);
}

// --- Hot keys ------------------------------------------------------------------------------------------

void VXHotKeysChanged() { RebuildHotKeyAccelerators(); }

void RebuildHotKeyAccelerators() {
  if (gHotKeyAccelTable)
    (void)ResizeChunkyBlock(gHotKeyAccelTable, 0);
  else if (!(gHotKeyAccelTable =
                 VXCreateChunkyBlock(gGenPool, kHotKeyAccelEntryBytes, kAccelsPerChunk, 0)))
    return;
  int32_t n = 0;
  for (HotKey *hotKey = hotKeyAt(0); hotKey; hotKey = hotKey->next, ++n) {
    auto *entry = static_cast<uint8_t *>(VXChunkyAlloc(gHotKeyAccelTable, 1, nullptr));
    // Stopping here leaves a shorter table whose entries still match their list positions.
    if (!entry)
      break;
    // The third hot key (n = 2) gets command 13002.
    putAccel(entry, {accelFlags(hotKey->modifiers), hotKey->keyCode, uint16_t(kHotKeyFirstCommand + n)});
  }
  int32_t count = ChunkyHeader(gHotKeyAccelTable)->count;
  Ptr block = count ? AllocPtr(nullptr, count * int32_t(sizeof(ACCEL))) : nullptr;
  auto *accels = reinterpret_cast<ACCEL *>(block);
  for (int32_t k = 0; accels && k < count; ++k) {
    // Left unset by a failed lookup, but k stays below the block's count, so the lookup succeeds.
    HotKeyAccel accel;
    (void)GetHotKeyAccel(k, &accel);
    accels[k].fVirt = accel.flags;
    accels[k].key = accel.key;
    accels[k].cmd = accel.command;
  }
  // An empty list or a failed allocation passes null and 0. The array is freed straight
  // afterwards, so it must not be kept by pointer.
  VDRSetAcceleratorTable(accels, accels ? count : 0);
  if (block)
    MemFreePtr(block);
}

bool GetHotKeyAccel(int32_t index, HotKeyAccel *out) {
  if (!gHotKeyAccelTable || index < 0 || index >= ChunkyHeader(gHotKeyAccelTable)->count)
    return false;
  const auto *entry = static_cast<const uint8_t *>(VXChunkyItemPtr(gHotKeyAccelTable, index));
  out->flags = entry[0];
  out->key = ReadLE16(entry + 2);
  out->command = ReadLE16(entry + 4);
  return true;
}

uint8_t HotKeyAcceleratorProc(uint16_t command) {
  // The range check keeps a command such as 12999 from becoming index -1, which would pick the
  // first hot key.
  HotKey *hotKey = command >= kHotKeyFirstCommand ? hotKeyAt(command - kHotKeyFirstCommand) : nullptr;
  if (!hotKey)
    return 0;
  VDREventQElem *queued = nullptr;
  // The key code goes in bits 8 to 15, where ProcessHotKey looks for it, with a zero character
  // byte: F5 (0x74) becomes 0x7400.
  if (PPostEvent(keyDown, uintptr_t(hotKey->keyCode & 0xFF) << 8, &queued) != noErr)
    return 0;
  // PPostEvent takes no modifiers, and ProcessHotKey matches on them, so they are written into the
  // queued event.
  if (queued)
    queued->event.modifiers = EventModifiers(ExtractMacModifiers(hotKey->modifiers));
  return 1;
}

uint8_t DispatchHotKeyCommand(uint16_t id) { return VXSendHotKey(id); }

uint8_t ProcessHotKey(CXMessage *message) {
  if ((message->kind != kCXMsgKeyDown && message->kind != kCXMsgAutoKey) ||
      !(message->modifiers & kHotKeyCarbonMask) || !gHotKeyRegistry)
    return 0;
  uint16_t keyCode = uint16_t((message->message >> 8) & 0xFF);
  uint32_t held = message->modifiers & kHotKeyCarbonMask;
  // The held modifiers must match exactly: control+shift+S does not trigger a hot key for
  // control+S. Among duplicates, the first in the list wins.
  for (HotKey *hotKey = hotKeyAt(0); hotKey; hotKey = hotKey->next)
    if (hotKey->keyCode == keyCode && (ExtractMacModifiers(hotKey->modifiers) & kHotKeyCarbonMask) == held)
      return DispatchHotKeyCommand(hotKey->id);
  return 0;
}

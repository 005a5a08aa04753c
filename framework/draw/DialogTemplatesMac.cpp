// DialogTemplatesMac.cpp - the Mac program's dialog templates ('XDlg', and 'DLOG' with 'DITL', 'dftb' and 'DTag'), the 'XDlg' byte-order flipper, and the Mac side of modal dialogs.
//
// The Resource Manager hands an 'XDlg' over as stored (big-endian); the
// loader copies it into a framework handle, flips the copy to native order
// and checks the whole template (DialogTemplates.cpp) before it parses a
// single item, so every later read lies within the data.
//
// Divisions: the flipper; loading; parsing 'DLOG' items; placing dialogs;
// modal dialogs and keys.
#include "framework/draw/DialogTemplates.h"

#include "framework/draw/Coordinates.h"
#include "framework/draw/DialogTemplatesPrivate.h"
#include "framework/draw/TextStyles.h"
#include "framework/draw/VXControls.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/WindowLookup.h"

#include "foundation/ByteOrder.h"
#include "foundation/PlatformHelpers.h"
#include "foundation/Strings.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"
#include "carbon/Resources.h"

#include <algorithm>
#include <cstring>

// --- The flipper ------------------------------------------------------------------------------------------

namespace {

void swapWords(uint8_t *p, int words) {
  for (int k = 0; k < words; ++k)
    std::swap(p[2 * k], p[2 * k + 1]);
}

// A word as native order will read it: before a flip to native the stored
// bytes are big-endian.
uint16_t wordOf(const uint8_t *p, bool currentlyNative) {
  return currentlyNative ? uint16_t(TemplateField16(p)) : ReadBE16(p);
}

} // namespace

uint8_t *FontStyleFlipper(uint8_t *data, uint8_t *end, uint16_t flags) {
  uint8_t *p = data;
  if (flags & kItemHasAlignment) {
    if (end - p < 2)
      return nullptr;
    swapWords(p, 1);
    p += 2;
  }
  if (flags & kItemHasFont) {
    if (end - p < 4)
      return nullptr;
    swapWords(p, 2);
    p = const_cast<uint8_t *>(SkipTemplateString(p + 4, end));
  }
  return p;
}

OSStatus VXDialogResourceFlipper(OSType, OSType, SInt16, void *data, ByteCount size, Boolean currentlyNative,
                                 void *) {
  auto *p = static_cast<uint8_t *>(data);
  uint8_t *const end = p + size;
  if (!data || size < ByteCount(kXDlgHeaderBytes))
    return paramErr;
  const uint16_t count = wordOf(p + 8, currentlyNative);
  const uint16_t flags = wordOf(p + 10, currentlyNative);
  if (int16_t(count) < 0)
    return paramErr;
  swapWords(p, 6);
  p = const_cast<uint8_t *>(SkipTemplateString(p + kXDlgHeaderBytes, end));
  if (p && (flags & kDialogHasFont))
    p = FontStyleFlipper(p, end, kItemHasFont);
  for (uint16_t k = 0; p && k < count; ++k) {
    if (end - p < kXDlgItemHeaderBytes)
      return paramErr;
    const uint16_t procID = wordOf(p + 8, currentlyNative);
    const uint16_t itemFlags = wordOf(p + 12, currentlyNative);
    swapWords(p, 7);
    p += kXDlgItemHeaderBytes;
    const uint16_t family = procID & kProcIdFamilyMask;
    if (family == kProcIdFamilyBevel || family == kProcIdFamilyIcon) {
      if (end - p < 4)
        return paramErr;
      swapWords(p, 2);
      p += 4;
    } else {
      p = FontStyleFlipper(p, end, itemFlags);
      if (!p)
        return paramErr;
    }
    if (p == end)
      break; // an item may end before its text
    if (IsTabsProcID(procID)) {
      while (p && p < end && *p)
        p = const_cast<uint8_t *>(SkipTemplateString(p, end));
      if (p && p < end)
        p = const_cast<uint8_t *>(SkipTemplateString(p, end)); // the empty string
    } else {
      p = const_cast<uint8_t *>(SkipTemplateString(p, end));
    }
    if (p == end && k + 1 < count)
      return paramErr;
  }
  return p ? OSStatus(noErr) : OSStatus(paramErr);
}

// --- Loading ------------------------------------------------------------------------------------------------------

namespace {

// 'DLOG': rect, procID, visible, filler, close box, filler, refCon, item
// list id, title (a length-byte string).
constexpr int kDLOGTitle = 20;
constexpr int kDLOGItems = 18;

VXDialogTemplate *loadDLOG(Handle dlog) {
  const Size size = GetHandleSize(dlog);
  const auto *p = reinterpret_cast<const uint8_t *>(*dlog);
  if (size < kDLOGTitle + 1 || size < kDLOGTitle + 1 + p[kDLOGTitle]) {
    HPurge(dlog);
    return nullptr;
  }
  VXDialogTemplate *dialog = NewDialogTemplate();
  if (!dialog) {
    HPurge(dlog);
    return nullptr;
  }
  dialog->rect = {int16_t(ReadBE16(p)), int16_t(ReadBE16(p + 2)), int16_t(ReadBE16(p + 4)), int16_t(ReadBE16(p + 6))};
  std::memcpy(dialog->title, p + kDLOGTitle + 1, p[kDLOGTitle]);
  dialog->title[p[kDLOGTitle]] = 0;
  dialog->flags = kDialogTranslateMeta;
  const int16_t itemsId = int16_t(ReadBE16(p + kDLOGItems));
  HUnlock(dlog);
  HPurge(dlog);
  dialog->ditl = GetLoadedResource(kDITLType, itemsId);
  dialog->dftb = GetLoadedResource(kDftbType, itemsId);
  dialog->dtag = GetLoadedResource(kDTagType, itemsId);
  if (!dialog->ditl || GetHandleSize(dialog->ditl) < 2) {
    VXDestroyDialogTemplate(dialog);
    return nullptr;
  }
  dialog->count = int16_t(int16_t(ReadBE16(*dialog->ditl)) + 1);
  if (dialog->count < 0)
    dialog->count = 0;
  if (dialog->dftb && GetHandleSize(dialog->dftb) >= 4)
    dialog->dftbCount = int16_t(std::max<int>(0, int16_t(ReadBE16(*dialog->dftb + 2))));
  if (dialog->dtag)
    dialog->dtagCount = int16_t(std::min<Size>(GetHandleSize(dialog->dtag) / 2, 32767));
  return dialog;
}

// An 'XDlg' copied into a framework handle and flipped to native order.
VXDialogTemplate *loadXDlg(int16_t id) {
  Handle resource = GetLoadedResource(kXDlgType, id);
  if (!resource)
    return nullptr;
  const int32_t size = int32_t(GetHandleSize(resource));
  Handle copy = AllocHandleWithData(nullptr, *resource, size);
  HPurge(resource);
  if (!copy)
    return nullptr;
  if (VXDialogResourceFlipper(kXDlgType, kXDlgType, id, *copy, ByteCount(size), false, nullptr) != noErr) {
    MemFree(copy);
    return nullptr;
  }
  return MakeXDlgTemplate(copy);
}

} // namespace

VXDialogTemplate *VXLoadDialogTemplate(int16_t id) {
  if (Handle dlog = GetLoadedResource(kDLOGType, id))
    return loadDLOG(dlog);
  return loadXDlg(id);
}

void VXDestroyDialogTemplate(VXDialogTemplate *dialog) {
  if (!dialog)
    return;
  for (Handle h : {dialog->ditl, dialog->dftb, dialog->dtag})
    if (h)
      HPurge(h);
  if (dialog->items)
    MemFree(dialog->items);
  MemFreePtr(dialog);
}

// --- Parsing items -----------------------------------------------------------------------------------------------

namespace {

// 'DITL' item types (the top bit, item disabled, aside).
enum : uint8_t {
  kDITLUser = 0,
  kDITLHelp = 1,
  kDITLButton = 4,
  kDITLCheckBox = 5,
  kDITLRadio = 6,
  kDITLControl = 7,
  kDITLStaticText = 8,
  kDITLEditText = 16,
  kDITLIcon = 32,
  kDITLPicture = 64,
};

// Fills an item from the 'CNTL' a control item names: rect (moved to the
// item's top-left), value, visible, maximum, minimum, procID, refCon, title.
void readCNTL(int16_t id, VXDialogItem *item) {
  Handle cntl = GetLoadedResource(kCNTLType, id);
  constexpr Size kTitle = 22;
  if (!cntl || GetHandleSize(cntl) < kTitle + 1) {
    item->procID = kControlUserPaneProc;
    return;
  }
  const auto *p = reinterpret_cast<const uint8_t *>(*cntl);
  Rect r = {int16_t(ReadBE16(p)), int16_t(ReadBE16(p + 2)), int16_t(ReadBE16(p + 4)), int16_t(ReadBE16(p + 6))};
  OffsetRect(&r, int16_t(item->rect.left - r.left), int16_t(item->rect.top - r.top));
  item->rect = r;
  item->value = int16_t(ReadBE16(p + 8));
  item->maximum = int16_t(ReadBE16(p + 12));
  item->minimum = int16_t(ReadBE16(p + 14));
  uint16_t procID = ReadBE16(p + 16);
  item->refCon = int32_t(ReadBE32(p + 18));
  const size_t length = std::min<size_t>(p[kTitle], size_t(GetHandleSize(cntl) - kTitle - 1));
  std::memcpy(item->text, p + kTitle + 1, length);
  item->text[length] = 0;
  item->procID = procID < 32 ? uint16_t(kControlPushButtonProc + (procID & 31)) : procID;
  HPurge(cntl);
}

// The next 'dftb' entry for the item: a type word (0: no font), else a
// ControlFontStyleRec and a length-byte font name padded to even length.
void readDftbEntry(VXDialogTemplate *dialog, VXDialogItem *item) {
  const Size size = GetHandleSize(dialog->dftb);
  const auto *base = reinterpret_cast<const uint8_t *>(*dialog->dftb);
  int32_t at = dialog->dftbOffset;
  if (size - at < 2) {
    dialog->dftbCount = 0; // the table ends early: no more entries
    return;
  }
  const uint16_t type = ReadBE16(base + at);
  at += 2;
  if (type != 0) {
    constexpr int kStyleBytes = 24;
    if (size - at < kStyleBytes + 1 || size - at < kStyleBytes + 1 + base[at + kStyleBytes]) {
      dialog->dftbCount = 0;
      return;
    }
    const uint8_t *s = base + at;
    ControlFontStyleRec &style = item->fontStyle;
    style.flags = int16_t(ReadBE16(s));
    style.font = int16_t(ReadBE16(s + 2));
    style.size = int16_t(ReadBE16(s + 4));
    style.style = int16_t(ReadBE16(s + 6));
    style.mode = int16_t(ReadBE16(s + 8));
    style.just = int16_t(ReadBE16(s + 10));
    style.foreColor = {ReadBE16(s + 12), ReadBE16(s + 14), ReadBE16(s + 16)};
    style.backColor = {ReadBE16(s + 18), ReadBE16(s + 20), ReadBE16(s + 22)};
    const uint8_t *name = s + kStyleBytes;
    if (style.flags & kControlAddToMetaFontMask) {
      style.font = CBFMGetFontFamilyFromName(name);
      style.flags = int16_t((style.flags & ~kControlAddToMetaFontMask) | kControlUseFontMask);
    }
    at += kStyleBytes + ((name[0] + 2) & ~1);
  }
  dialog->dftbOffset = int32_t(std::min<Size>(at, size));
}

uint8_t parseDITLItem(VXDialogTemplate *dialog, VXDialogItem *item, int16_t index) {
  const Size size = GetHandleSize(dialog->ditl);
  const auto *base = reinterpret_cast<const uint8_t *>(*dialog->ditl);
  const int32_t at = dialog->offset;
  // placeholder (4), rect (8), type (1), data length (1), data
  if (size - at < 14 || size - at < 14 + base[at + 13]) {
    dialog->count = dialog->current; // the list ends early: no more items
    return 0;
  }
  const uint8_t *p = base + at;
  item->rect = {int16_t(ReadBE16(p + 4)), int16_t(ReadBE16(p + 6)), int16_t(ReadBE16(p + 8)),
                int16_t(ReadBE16(p + 10))};
  const uint8_t type = p[12] & 0x7F;
  const uint8_t length = p[13];
  const uint8_t *data = p + 14;
  dialog->offset = int32_t(at + 14 + ((length + 1) & ~1));
  auto takeText = [&] {
    std::memcpy(item->text, data, length);
    item->text[length] = 0;
  };
  switch (type) {
  case kDITLButton:
  case kDITLCheckBox:
  case kDITLRadio:
    item->procID = uint16_t(kControlPushButtonProc + (type - kDITLButton));
    item->maximum = 1;
    takeText();
    break;
  case kDITLControl:
    if (length >= 2)
      readCNTL(int16_t(ReadBE16(data)), item);
    else
      item->procID = kControlUserPaneProc;
    break;
  case kDITLStaticText:
    item->procID = kControlStaticTextProc;
    takeText();
    break;
  case kDITLEditText:
    item->procID = kControlEditTextProc;
    takeText();
    break;
  case kDITLIcon:
  case kDITLPicture:
    item->procID = type == kDITLIcon ? kControlIconNoTrackProc : kControlPictureNoTrackProc;
    item->value = length >= 2 ? int16_t(ReadBE16(data)) : 0;
    break;
  default:
    item->procID = 0; // user items, help items and unknown types make no control
    break;
  }
  if (dialog->dftb && index < dialog->dftbCount)
    readDftbEntry(dialog, item);
  item->itemId = index < dialog->dtagCount ? int16_t(ReadBE16(*dialog->dtag + 2 * index)) : int16_t(index + 1);
  return 1;
}

} // namespace

uint8_t VXParseDialogTemplateItem(VXDialogTemplate *dialog, VXDialogItem *item) {
  *item = VXDialogItem{};
  if (!dialog || dialog->current + 1 >= dialog->count)
    return 0;
  const int16_t index = int16_t(dialog->current + 1);
  if (dialog->ditl) {
    if (dialog->current < 0) {
      dialog->offset = 2;
      dialog->dftbOffset = 4;
    }
    if (!parseDITLItem(dialog, item, index))
      return 0;
  } else if (!dialog->items || !ParseXDlgItem(dialog, item)) {
    return 0;
  }
  dialog->current = index;
  return 1;
}

// --- Placing dialogs --------------------------------------------------------------------------------------------------

void VXCalcDialogRect(int16_t windowStyle, uint16_t placement, Rect *rect) {
  const uint8_t code = uint8_t(placement & 0xFF);
  if (code == 0)
    return;
  // The screen: of the front window's top parent, under the mouse, or the main one.
  Point at{};
  bool chosen = false;
  if (placement & 0x400) {
    if (VXWindow *front = VXGetTopParent(VXGetNextVisibleWindow(nullptr, kAnyWindowClass, 0))) {
      Rect position;
      VXGetWindowPosition(front, &position);
      at = {position.top, position.left};
      chosen = true;
    }
  } else if (placement & 0x800) {
    GetGlobalMouse(&at);
    chosen = true;
  }
  Rect screen{};
  const Rect *screenRect = nullptr;
  for (GDHandle device = chosen ? GetDeviceList() : nullptr; device; device = GetNextDevice(device))
    if (PtInRect(at, &(*device)->gdRect)) {
      screen = (*device)->gdRect;
      screenRect = &screen;
      break;
    }
  Rect area;
  VXCalcMaxWindowRect(kVXClassDialog, windowStyle, 0, screenRect, &area);
  PlaceDialogRect(code, &area, rect);
}

// --- Modal dialogs and keys ------------------------------------------------------------------------------------------

void VXRunModalWindow(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen || VXGetNextVisibleWindow(nullptr, kAnyWindowClass, 0) != window)
    return;
  RunModalLoop(window);
}

uint8_t VXIsModalWindowActive() { return IsModalDialogWindow(FrontNonFloatingWindow()); }

int16_t VXGetKeyDefaultButton(const VXEvent *event) {
  if (!event || event->kind != kVXEventKey)
    return 0;
  const uint16_t key = event->key.key;
  const bool command = event->key.modifiers & kVXModifierCommand;
  if (event->key.special)
    return key == kVXKeyEnter ? 1 : 0; // a translated key counts only when it is Enter
  if (key == 13)
    return 1;
  if (key == 27 || (key == '.' && command))
    return 2;
  return 0;
}


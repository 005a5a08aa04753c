// DialogTemplatesMac.cpp - loading and parsing dialog templates ('XDlg', and 'DLOG' with 'DITL', 'dftb' and 'DTag'), the 'XDlg' byte-order flipper, creating a template's controls, and the services of modal dialogs.
//
// The Resource Manager hands an 'XDlg' over as stored (big-endian); the
// loader copies it into a framework handle, flips the copy to native order
// and checks the whole template before it parses a single item, so every
// later read lies within the data.
//
// Divisions: bounded reading; the flipper; checking and loading; parsing
// items; creating controls; placing dialogs; modal dialogs and keys.
#include "framework/draw/DialogTemplates.h"

#include "framework/draw/Coordinates.h"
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

int16_t gModalWindowDepth = 0;

namespace {

constexpr int kHeaderBytes = 12;     // rect, count, flags
constexpr int kItemHeaderBytes = 14; // rect, procID, item id, item flags
constexpr uint16_t kProcIdFamilyMask = 0x7FF0;
constexpr uint16_t kFamilyBevel = 0x20;
constexpr uint16_t kFamilyIcon = 0x140;
constexpr size_t kTextLimit = 255;
constexpr uint8_t kAnyClass = 8; // VXGetNextVisibleWindow: windows of every class

bool isTabs(uint16_t procID) { return procID >= 128 && procID <= 143; }

// --- Bounded reading ------------------------------------------------------------------------------

int16_t native16(const uint8_t *p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The end of an even-padded string at p (text, a zero, padding to even
// length), or null when no zero lies before end.
const uint8_t *skipString(const uint8_t *p, const uint8_t *end) {
  if (!p || p >= end)
    return nullptr;
  const void *zero = std::memchr(p, 0, size_t(end - p));
  if (!zero)
    return nullptr;
  const size_t length = size_t(static_cast<const uint8_t *>(zero) - p);
  const size_t n = (length + 2) & ~size_t(1);
  return size_t(end - p) >= n ? p + n : end; // a missing pad byte at the very end is allowed
}

// Copies a string at p into out (at most room - 1 characters).
void copyString(const uint8_t *p, char *out, size_t room) {
  const size_t length = std::min(std::strlen(reinterpret_cast<const char *>(p)), room - 1);
  std::memcpy(out, p, length);
  out[length] = 0;
}

// The font spec's size, face and name; sets style from them.
const uint8_t *readFontSpec(const uint8_t *p, const uint8_t *end, ControlFontStyleRec *style) {
  if (end - p < 4)
    return nullptr;
  const int16_t size = native16(p);
  const int16_t face = native16(p + 2);
  const uint8_t *name = p + 4;
  const uint8_t *after = skipString(name, end);
  if (!after)
    return nullptr;
  style->flags = int16_t(style->flags | kControlUseFontMask | kControlUseFaceMask | kControlUseSizeMask);
  if (std::strcmp(reinterpret_cast<const char *>(name), "*") == 0) {
    // The system font: with size 1 the small one; size and face do not count.
    style->font = size == 1 ? kControlFontSmallSystemFont : kControlFontBigSystemFont;
    style->size = 0;
    style->style = 0;
  } else {
    Str255 pName;
    char cName[256];
    copyString(name, cName, sizeof cName);
    StrCpyC2P(pName, cName);
    style->font = CBFMGetFontFamilyFromName(pName);
    style->size = size;
    style->style = face;
  }
  return after;
}

} // namespace

const uint8_t *ParseFontStyle(const uint8_t *data, const uint8_t *end, uint16_t flags, ControlFontStyleRec *style) {
  *style = ControlFontStyleRec{};
  const uint8_t *p = data;
  if (flags & kItemHasAlignment) {
    if (end - p < 2)
      return nullptr;
    style->flags = int16_t(style->flags | kControlUseJustMask);
    style->just = native16(p);
    p += 2;
  }
  if (flags & kItemHasFont)
    p = readFontSpec(p, end, style);
  return p;
}

// --- The flipper ------------------------------------------------------------------------------------------

namespace {

void swapWords(uint8_t *p, int words) {
  for (int k = 0; k < words; ++k)
    std::swap(p[2 * k], p[2 * k + 1]);
}

// A word as native order will read it: before a flip to native the stored
// bytes are big-endian.
uint16_t wordOf(const uint8_t *p, bool currentlyNative) {
  return currentlyNative ? uint16_t(native16(p)) : ReadBE16(p);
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
    p = const_cast<uint8_t *>(skipString(p + 4, end));
  }
  return p;
}

OSStatus VXDialogResourceFlipper(OSType, OSType, SInt16, void *data, ByteCount size, Boolean currentlyNative,
                                 void *) {
  auto *p = static_cast<uint8_t *>(data);
  uint8_t *const end = p + size;
  if (!data || size < ByteCount(kHeaderBytes))
    return paramErr;
  const uint16_t count = wordOf(p + 8, currentlyNative);
  const uint16_t flags = wordOf(p + 10, currentlyNative);
  if (int16_t(count) < 0)
    return paramErr;
  swapWords(p, 6);
  p = const_cast<uint8_t *>(skipString(p + kHeaderBytes, end));
  if (p && (flags & kDialogHasFont))
    p = FontStyleFlipper(p, end, kItemHasFont);
  for (uint16_t k = 0; p && k < count; ++k) {
    if (end - p < kItemHeaderBytes)
      return paramErr;
    const uint16_t procID = wordOf(p + 8, currentlyNative);
    const uint16_t itemFlags = wordOf(p + 12, currentlyNative);
    swapWords(p, 7);
    p += kItemHeaderBytes;
    const uint16_t family = procID & kProcIdFamilyMask;
    if (family == kFamilyBevel || family == kFamilyIcon) {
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
    if (isTabs(procID)) {
      while (p && p < end && *p)
        p = const_cast<uint8_t *>(skipString(p, end));
      if (p && p < end)
        p = const_cast<uint8_t *>(skipString(p, end)); // the empty string
    } else {
      p = const_cast<uint8_t *>(skipString(p, end));
    }
    if (p == end && k + 1 < count)
      return paramErr;
  }
  return p ? OSStatus(noErr) : OSStatus(paramErr);
}

// --- Checking and loading ------------------------------------------------------------------------------------

namespace {

// Walks count items of a native 'XDlg' item list within its size; false
// when an item's fields or strings run past the end or the count is more
// than the data holds.
bool itemsAreWhole(const uint8_t *p, const uint8_t *end, int16_t count) {
  for (int16_t k = 0; k < count; ++k) {
    if (end - p < kItemHeaderBytes)
      return false;
    const uint16_t procID = uint16_t(native16(p + 8));
    const uint16_t itemFlags = uint16_t(native16(p + 12));
    p += kItemHeaderBytes;
    const uint16_t family = procID & kProcIdFamilyMask;
    if (family == kFamilyBevel || family == kFamilyIcon) {
      if (end - p < 4)
        return false;
      p += 4;
    } else {
      ControlFontStyleRec scratch;
      p = ParseFontStyle(p, end, itemFlags, &scratch);
      if (!p)
        return false;
    }
    if (p == end)
      return k + 1 == count; // only the last item may end before its text
    if (isTabs(procID)) {
      while (p && p < end && *p)
        p = skipString(p, end);
      if (p && p < end)
        p = skipString(p, end);
    } else {
      p = skipString(p, end);
    }
    if (!p)
      return false;
  }
  return true;
}

VXDialogTemplate *newTemplate() {
  auto *dialog = reinterpret_cast<VXDialogTemplate *>(AllocPtrClear(nullptr, sizeof(VXDialogTemplate)));
  if (dialog)
    dialog->current = -1;
  return dialog;
}

VXDialogTemplate *loadXDlg(int16_t id) {
  Handle resource = GetLoadedResource(kXDlgType, id);
  if (!resource)
    return nullptr;
  const int32_t size = int32_t(GetHandleSize(resource));
  Handle copy = AllocHandleWithData(nullptr, *resource, size);
  HPurge(resource);
  if (!copy)
    return nullptr;
  auto *base = reinterpret_cast<uint8_t *>(*copy);
  const uint8_t *end = base + size;
  VXDialogTemplate *dialog = nullptr;
  const uint8_t *p = nullptr;
  if (VXDialogResourceFlipper(kXDlgType, kXDlgType, id, base, ByteCount(size), false, nullptr) == noErr &&
      (dialog = newTemplate())) {
    dialog->rect = {native16(base), native16(base + 2), native16(base + 4), native16(base + 6)};
    dialog->count = native16(base + 8);
    dialog->flags = uint16_t(native16(base + 10));
    p = skipString(base + kHeaderBytes, end);
    if (p) {
      copyString(base + kHeaderBytes, dialog->title, sizeof dialog->title);
      if (dialog->flags & kDialogHasFont)
        p = ParseFontStyle(p, end, kItemHasFont, &dialog->fontStyle);
    }
    if (dialog->flags & kDialogSmallFont) {
      dialog->fontStyle = ControlFontStyleRec{};
      dialog->fontStyle.flags = kControlUseFontMask;
      dialog->fontStyle.font = kControlFontSmallSystemFont;
    }
  }
  if (!dialog || !p || dialog->count < 0 || !itemsAreWhole(p, end, dialog->count)) {
    if (dialog)
      MemFreePtr(dialog);
    MemFree(copy);
    return nullptr;
  }
  if (dialog->count == 0) {
    MemFree(copy);
    return dialog;
  }
  (void)DeleteFromHandle(copy, 0, int32_t(p - base));
  dialog->items = copy;
  return dialog;
}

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
  VXDialogTemplate *dialog = newTemplate();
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

// Appends a string to the item's text, "|" between labels, at most 255
// characters in all.
void appendLabel(VXDialogItem *item, const uint8_t *label, bool first) {
  size_t length = std::strlen(item->text);
  if (!first && length < kTextLimit)
    item->text[length++] = '|';
  const size_t room = kTextLimit - std::min(length, kTextLimit);
  const size_t n = std::min(std::strlen(reinterpret_cast<const char *>(label)), room);
  std::memcpy(item->text + length, label, n);
  item->text[length + n] = 0;
}

uint8_t parseXDlgItem(VXDialogTemplate *dialog, VXDialogItem *item) {
  const auto *base = reinterpret_cast<const uint8_t *>(*dialog->items);
  const uint8_t *end = base + SizeOfHandle(dialog->items);
  const uint8_t *p = base + dialog->offset;
  if (end - p < kItemHeaderBytes)
    return 0; // checked at load; a handle changed since then ends the walk
  item->rect = {native16(p), native16(p + 2), native16(p + 4), native16(p + 6)};
  item->procID = uint16_t(native16(p + 8));
  item->itemId = native16(p + 10);
  const uint16_t itemFlags = uint16_t(native16(p + 12));
  p += kItemHeaderBytes;
  const uint16_t family = item->procID & kProcIdFamilyMask;
  if (family == kFamilyBevel) {
    item->maximum = native16(p);
    item->minimum = native16(p + 2);
    p += 4;
  } else if (family == kFamilyIcon) {
    item->value = native16(p);
    p += 4;
  } else {
    if (family == 0 || family == 0x170)
      item->maximum = 1;
    p = ParseFontStyle(p, end, itemFlags, &item->fontStyle);
  }
  if (p && p < end) {
    if (isTabs(item->procID)) {
      // The labels follow one another up to the empty string.
      for (bool first = true; p && p < end && *p; first = false) {
        appendLabel(item, p, first);
        p = skipString(p, end);
      }
      if (p && p < end)
        p = skipString(p, end);
    } else {
      copyString(p, item->text, sizeof item->text);
      p = skipString(p, end);
    }
  }
  dialog->offset = int32_t((p ? p : end) - base);
  return 1;
}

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
  } else if (!dialog->items || !parseXDlgItem(dialog, item)) {
    return 0;
  }
  dialog->current = index;
  return 1;
}

// --- Creating controls --------------------------------------------------------------------------------------------

int16_t CreateDialogTemplateControls(VXWindow *window, VXDialogTemplate *dialog, int16_t dh, int16_t dv,
                                     uint8_t visible) {
  if (!dialog)
    return 0;
  int16_t firstEdit = 0, firstList = 0;
  VXDialogItem item;
  while (VXParseDialogTemplateItem(dialog, &item)) {
    VXOffsetRect(&item.rect, dh, dv);
    const VXControlType type =
        CreateControlFromTemplate(window, &item, (dialog->flags & kDialogTranslateMeta) ? 1 : 0, visible);
    if (type == kVXEditText && !firstEdit)
      firstEdit = item.itemId;
    else if (type == kVXListBox && !firstList)
      firstList = item.itemId;
  }
  return firstEdit ? firstEdit : firstList;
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
    if (VXWindow *front = VXGetTopParent(VXGetNextVisibleWindow(nullptr, kAnyClass, 0))) {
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
  const int16_t height = int16_t(rect->bottom - rect->top);
  const int16_t s = int16_t((area.bottom - area.top - height) / 3);
  Rect within = area;
  if (s < 2 || code == 1) {
    OffsetRect(rect, 0, int16_t(area.top - rect->top));
    CXCenterRect(rect, &area, 1, 0);
    return;
  }
  if (code == 2)
    within.bottom = int16_t(within.bottom - s);
  else if (code == 4)
    within.top = int16_t(within.top + s);
  CXCenterRect(rect, &within, 1, 1);
}

// --- Modal dialogs and keys ------------------------------------------------------------------------------------------

void VXRunModalWindow(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen || VXGetNextVisibleWindow(nullptr, kAnyClass, 0) != window)
    return;
  const int32_t id = window->id;
  ++gModalWindowDepth;
  (void)CXBeginEventLoop(window->cxWindow->window, &window->modalLoopId, 1);
  --gModalWindowDepth;
  if (VXGetWindowFromId(id) == window) // a dialog may outlive its loop (hidden, not destroyed)
    window->modalLoopId = 0;
  _mx.menusNeedPreparing = 1;
}

uint8_t VXIsModalWindowActive() {
  WindowRef front = FrontNonFloatingWindow();
  if (!front)
    return 0;
  if (VXWindow *w = VXGetWindowFromWindowRef(front))
    return w->windowClass == kVXClassDialog && (w->style == 2 || w->style == 3);
  WindowClass windowClass = 0;
  return GetWindowClass(front, &windowClass) == noErr && windowClass == kMovableModalWindowClass;
}

uint8_t VXEndDialog(VXWindow *window, int16_t code) {
  if (!window)
    return 0;
  VXEvent event = {};
  event.kind = kVXEventEndDialog;
  event.endDialog.item = code;
  return DispatchEvent(window, &event);
}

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

uint8_t VXInvokePushButton(VXWindow *window, uint16_t itemId) {
  if (!itemId)
    return 0;
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &type);
  if (!w || (type != kVXPushButton && type != kVXBevelButton) || !VXSimulateButtonClick(window, itemId))
    return 0;
  SendItemControlEvent(window, w, 0, 0);
  return 1;
}

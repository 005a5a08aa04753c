// DialogTemplates.cpp - the dialog template services both programs share: the checked reading of native-order 'XDlg' data and its items, creating a template's controls, placing dialogs, the modal loop, ending dialogs and pressing their buttons.
//
// Divisions: bounded reading; checking and making templates; parsing
// items; creating controls; placing and running dialogs; ending dialogs.
#include "framework/draw/DialogTemplates.h"

#include "framework/draw/Coordinates.h"
#include "framework/draw/DialogTemplatesPrivate.h"
#include "framework/draw/TextStyles.h"
#include "framework/draw/VXControls.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/WindowLookup.h"

#include "foundation/Strings.h"

#include <algorithm>
#include <cstring>

// Turns native-order template bytes into dialog items and controls, and runs and ends the dialogs.
// MakeXDlgTemplate walks the whole item list once before it accepts the data and strips the
// header; ParseXDlgItem then decodes one item per call and moves the template's offset on. Both
// walks must step over an item in the same way, so a change of layout belongs in both.
// CreateDialogTemplateControls pulls items until none is left. This counter is shared state,
// raised while RunModalLoop is inside a nested loop and lowered after it.
int16_t gModalWindowDepth = 0;

namespace {

constexpr size_t kTextLimit = 255;

} // namespace

// --- Bounded reading ------------------------------------------------------------------------------

int16_t TemplateField16(const uint8_t *p) {
  // Copied bytewise, so p needs no alignment; the caller answers for two bytes being there.
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

const uint8_t *SkipTemplateString(const uint8_t *p, const uint8_t *end) {
  if (!p || p >= end)
    return nullptr;
  const void *zero = std::memchr(p, 0, size_t(end - p));
  if (!zero)
    return nullptr;
  const size_t length = size_t(static_cast<const uint8_t *>(zero) - p);
  // The text and its zero, rounded up to an even count: length 3 takes 4 bytes, length 4 takes 6,
  // and the empty string takes 2.
  const size_t n = (length + 2) & ~size_t(1);
  return size_t(end - p) >= n ? p + n : end; // a missing pad byte at the very end is allowed
}

namespace {

// Copies a string at p into out (at most room - 1 characters).
void copyString(const uint8_t *p, char *out, size_t room) {
  // The string must have its zero within the data, which SkipTemplateString establishes, and room
  // must be at least 1 or the subtraction wraps.
  const size_t length = std::min(std::strlen(reinterpret_cast<const char *>(p)), room - 1);
  std::memcpy(out, p, length);
  out[length] = 0;
}

// The font spec's size, face and name; sets style from them.
const uint8_t *readFontSpec(const uint8_t *p, const uint8_t *end, ControlFontStyleRec *style) {
  if (end - p < 4)
    return nullptr;
  const int16_t size = TemplateField16(p);
  const int16_t face = TemplateField16(p + 2);
  const uint8_t *name = p + 4;
  const uint8_t *after = SkipTemplateString(name, end);
  if (!after)
    return nullptr;
  // Added to the flags, not assigned, because ParseFontStyle may already have set the
  // justification bit.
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
    style->just = TemplateField16(p);
    p += 2;
  }
  // The alignment word comes first in the data. With neither flag set, the style stays cleared and
  // data is returned unchanged.
  if (flags & kItemHasFont)
    p = readFontSpec(p, end, style);
  return p;
}

// --- Checking and making templates ------------------------------------------------------------------

namespace {

// Walks count items of a native 'XDlg' item list within its size; false
// when an item's fields or strings run past the end or the count is more
// than the data holds.
bool itemsAreWhole(const uint8_t *p, const uint8_t *end, int16_t count) {
  for (int16_t k = 0; k < count; ++k) {
    if (end - p < kXDlgItemHeaderBytes)
      return false;
    const uint16_t procID = uint16_t(TemplateField16(p + 8));
    const uint16_t itemFlags = uint16_t(TemplateField16(p + 12));
    p += kXDlgItemHeaderBytes;
    const uint16_t family = procID & kProcIdFamilyMask;
    if (family == kProcIdFamilyBevel || family == kProcIdFamilyIcon) {
      if (end - p < 4)
        return false;
      p += 4;
    } else {
      // The style is thrown away; the call serves to check the font data and find where it ends.
      ControlFontStyleRec scratch;
      p = ParseFontStyle(p, end, itemFlags, &scratch);
      if (!p)
        return false;
    }
    if (p == end)
      return k + 1 == count; // only the last item may end before its text
    if (IsTabsProcID(procID)) {
      while (p && p < end && *p)
        p = SkipTemplateString(p, end);
      // Steps over the closing empty string. Labels that run exactly to the end may lack it; if
      // further items are counted, the header check of the next round refuses them.
      if (p && p < end)
        p = SkipTemplateString(p, end);
    } else {
      p = SkipTemplateString(p, end);
    }
    if (!p)
      return false;
  }
  return true;
}

} // namespace

VXDialogTemplate *NewDialogTemplate() {
  auto *dialog = reinterpret_cast<VXDialogTemplate *>(AllocPtrClear(nullptr, sizeof(VXDialogTemplate)));
  // The next item is current + 1, so the cleared value 0 would skip the first item.
  if (dialog)
    dialog->current = -1;
  return dialog;
}

// Takes ownership of copy on each path: it is freed on failure and when there are no items,
// otherwise the template keeps it in items.
VXDialogTemplate *MakeXDlgTemplate(Handle copy) {
  if (!copy)
    return nullptr;
  const int32_t size = SizeOfHandle(copy);
  auto *base = reinterpret_cast<uint8_t *>(*copy);
  const uint8_t *end = base + size;
  VXDialogTemplate *dialog = nullptr;
  const uint8_t *p = nullptr;
  if (size >= kXDlgHeaderBytes && (dialog = NewDialogTemplate())) {
    dialog->rect = {TemplateField16(base), TemplateField16(base + 2), TemplateField16(base + 4), TemplateField16(base + 6)};
    dialog->count = TemplateField16(base + 8);
    dialog->flags = uint16_t(TemplateField16(base + 10));
    p = SkipTemplateString(base + kXDlgHeaderBytes, end);
    if (p) {
      copyString(base + kXDlgHeaderBytes, dialog->title, sizeof dialog->title);
      // The header's font spec has no alignment word, so only the font flag is passed.
      if (dialog->flags & kDialogHasFont)
        p = ParseFontStyle(p, end, kItemHasFont, &dialog->fontStyle);
    }
    // Replaces a font spec read above, but p stays behind that spec, where the items begin.
    if (dialog->flags & kDialogSmallFont) {
      dialog->fontStyle = ControlFontStyleRec{};
      dialog->fontStyle.flags = kControlUseFontMask;
      dialog->fontStyle.font = kControlFontSmallSystemFont;
    }
  }
  // A header that does not fit, a failed allocation and a damaged title or font spec also end
  // here, through a null dialog or p.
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
  // With the header removed the first item lies at 0, which is what offset already holds from the
  // cleared allocation.
  dialog->items = copy;
  return dialog;
}

// --- Parsing items -----------------------------------------------------------------------------------------------

namespace {

// Appends a string to the item's text, "|" between labels, at most 255
// characters in all.
void appendLabel(VXDialogItem *item, const uint8_t *label, bool first) {
  size_t length = std::strlen(item->text);
  // The separator overwrites the old zero, and the last line puts a new one back. With 254
  // characters present it fills the last place, room becomes 0 and the label is dropped.
  if (!first && length < kTextLimit)
    item->text[length++] = '|';
  const size_t room = kTextLimit - std::min(length, kTextLimit);
  const size_t n = std::min(std::strlen(reinterpret_cast<const char *>(label)), room);
  std::memcpy(item->text + length, label, n);
  item->text[length + n] = 0;
}

} // namespace

// The item must arrive cleared, as VXParseDialogTemplateItem leaves it: fields the data lacks are
// not set here, and tab labels are appended to the text already there.
uint8_t ParseXDlgItem(VXDialogTemplate *dialog, VXDialogItem *item) {
  const auto *base = reinterpret_cast<const uint8_t *>(*dialog->items);
  const uint8_t *end = base + SizeOfHandle(dialog->items);
  // Only an offset is kept between calls and the pointers are taken afresh from the handle, so its
  // block may move while controls are being made.
  const uint8_t *p = base + dialog->offset;
  if (end - p < kXDlgItemHeaderBytes)
    return 0; // checked at load; a handle changed since then ends the walk
  item->rect = {TemplateField16(p), TemplateField16(p + 2), TemplateField16(p + 4), TemplateField16(p + 6)};
  item->procID = uint16_t(TemplateField16(p + 8));
  item->itemId = TemplateField16(p + 10);
  const uint16_t itemFlags = uint16_t(TemplateField16(p + 12));
  p += kXDlgItemHeaderBytes;
  const uint16_t family = item->procID & kProcIdFamilyMask;
  if (family == kProcIdFamilyBevel) {
    item->maximum = TemplateField16(p);
    item->minimum = TemplateField16(p + 2);
    p += 4;
  } else if (family == kProcIdFamilyIcon) {
    item->value = TemplateField16(p);
    p += 4;
  } else {
    // These families carry no range in the data; with the cleared minimum this gives 0 to 1.
    if (family == 0 || family == 0x170)
      item->maximum = 1;
    p = ParseFontStyle(p, end, itemFlags, &item->fontStyle);
  }
  if (p && p < end) {
    if (IsTabsProcID(item->procID)) {
      // The labels follow one another up to the empty string.
      for (bool first = true; p && p < end && *p; first = false) {
        appendLabel(item, p, first);
        p = SkipTemplateString(p, end);
      }
      if (p && p < end)
        p = SkipTemplateString(p, end);
    } else {
      copyString(p, item->text, sizeof item->text);
      p = SkipTemplateString(p, end);
    }
  }
  // If a string or font spec ran past the end, this item is still delivered, but the offset goes
  // to the end and the next call returns 0.
  dialog->offset = int32_t((p ? p : end) - base);
  return 1;
}

// --- Creating controls --------------------------------------------------------------------------------------------

int16_t CreateDialogTemplateControls(VXWindow *window, VXDialogTemplate *dialog, int16_t dh, int16_t dv,
                                     uint8_t visible) {
  if (!dialog)
    return 0;
  int16_t firstEdit = 0, firstList = 0;
  VXDialogItem item;
  // The read position lives in the template, so this loop uses it up: a second call would create
  // no controls.
  while (VXParseDialogTemplateItem(dialog, &item)) {
    VXOffsetRect(&item.rect, dh, dv);
    const VXControlType type =
        CreateControlFromTemplate(window, &item, (dialog->flags & kDialogTranslateMeta) ? 1 : 0, visible);
    // An edit field wins even over a list box that comes before it: list box 3 followed by edit
    // field 7 answers 7.
    if (type == kVXEditText && !firstEdit)
      firstEdit = item.itemId;
    else if (type == kVXListBox && !firstList)
      firstList = item.itemId;
  }
  return firstEdit ? firstEdit : firstList;
}

// --- Placing and running dialogs --------------------------------------------------------------------------------

void PlaceDialogRect(uint8_t code, const Rect *area, Rect *rect) {
  const int16_t height = int16_t(rect->bottom - rect->top);
  // A third of the free height. With an area 900 high and a dialog 300 high, s is 200: code 2
  // centres within the upper 700, leaving 200 above, and code 4 within the lower 700, leaving 400
  // above.
  const int16_t s = int16_t((area->bottom - area->top - height) / 3);
  Rect within = *area;
  // A dialog taller than the area makes s negative and also lands here, so its top edge stays in
  // view.
  if (s < 2 || code == 1) {
    OffsetRect(rect, 0, int16_t(area->top - rect->top));
    CXCenterRect(rect, area, 1, 0);
    return;
  }
  if (code == 2)
    within.bottom = int16_t(within.bottom - s);
  else if (code == 4)
    within.top = int16_t(within.top + s);
  CXCenterRect(rect, &within, 1, 1);
}

void RunModalLoop(VXWindow *window) {
  // Read before the loop, since the window may be destroyed inside it; afterwards the pointer is
  // only compared until the lookup confirms it.
  const int32_t id = window->id;
  ++gModalWindowDepth;
  (void)CXBeginEventLoop(window->cxWindow->window, &window->modalLoopId, 1);
  --gModalWindowDepth;
  if (VXGetWindowFromId(id) == window) // a dialog may outlive its loop (hidden, not destroyed)
    window->modalLoopId = 0;
  _mx.menusNeedPreparing = 1;
}

uint8_t IsModalDialogWindow(WindowRef front) {
  if (!front)
    return 0;
  // A framework window is judged by its own class and style alone; the system's window class is
  // asked only for windows the framework does not know.
  if (VXWindow *w = VXGetWindowFromWindowRef(front))
    return w->windowClass == kVXClassDialog && (w->style == 2 || w->style == 3);
  WindowClass windowClass = 0;
  return GetWindowClass(front, &windowClass) == noErr && windowClass == kMovableModalWindowClass;
}

void SetControlStyleFromTemplate(VXWindow *window, const VXDialogTemplate *dialog) {
  const ControlFontStyleRec &spec = dialog->fontStyle;
  // Without font flags, or when no scratch style is to be had, the window's control style is set
  // to null.
  TextStyle *scratch = spec.flags ? GetScratchStyle() : nullptr;
  if (!scratch) {
    VXSetWindowControlStyle(window, nullptr);
    return;
  }
  // The low three bits select font, face and size; others, such as justification, have no value
  // passed here and are masked off.
  VXControlFontSpec fontSpec{uint16_t(spec.flags & 7), spec.font, spec.size, spec.style};
  InstallControlStyleInStyle(&fontSpec, scratch);
  VXSetWindowControlStyle(window, scratch);
  ReleaseScratchStyle(scratch);
}

// --- Ending dialogs ------------------------------------------------------------------------------------------------

uint8_t VXEndDialog(VXWindow *window, int16_t code) {
  if (!window)
    return 0;
  VXEvent event = {};
  event.kind = kVXEventEndDialog;
  event.endDialog.item = code;
  // Nothing is closed here: the answer is whatever dispatching the event returns.
  return DispatchEvent(window, &event);
}

uint8_t VXInvokePushButton(VXWindow *window, uint16_t itemId) {
  if (!itemId)
    return 0;
  VXControlType type = kVXNoControl;
  ControlWrapper w = VXGetControl(window, itemId, &type);
  // The order matters: the click is simulated only once the control is known to be a button, and
  // the control event follows only if the click was taken.
  if (!w || (type != kVXPushButton && type != kVXBevelButton) || !VXSimulateButtonClick(window, itemId))
    return 0;
  SendItemControlEvent(window, w, 0, 0);
  return 1;
}

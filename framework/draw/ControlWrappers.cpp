// ControlWrappers.cpp - control wrappers and the MX control layer over the Control Manager, as both programs share them.
//
// What a platform adds to a new control (the Mac program's colour
// procedure and draw handler, the Windows program's subclassed native
// window) is in ControlWrappersMac.cpp and win/adapt/ControlWrappersWin.cpp.
//
// Divisions: definition types; the view's control list; properties; focus
// and colours; the MX calls; creation, disposal, redrawing and hit testing;
// keyboard focus.
#include "framework/draw/ControlWrappers.h"

#include "framework/draw/ControlWrappersPrivate.h"

#include "framework/draw/ToolTips.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/Appearance.h"
#include "carbon/MacErrors.h"
#include "carbon/QuickDraw.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The head of each view's control list, by view. The view record has no
// field for it, so the control layer keeps the heads itself; a view's entry
// goes when its last control does.
std::unordered_map<View, ControlWrapper> &listHeads() {
  // The map is built on first use, so it does not depend on the order in which static objects are
  // initialised.
  static std::unordered_map<View, ControlWrapper> heads;
  return heads;
}

// Indexing creates a null entry for a view that has none, so a caller must fill it or erase it.
// The reference stays valid while other views are added, until this view's own entry is erased.
ControlWrapper &headOf(View view) { return listHeads()[view]; }

// Every wrapper made and not yet freed. A control's reference value holds
// its creator's item word until the control is wrapped, so the value is a
// wrapper only when it is one of these.
std::unordered_set<ControlWrapper> &liveWrappers() {
  static std::unordered_set<ControlWrapper> wrappers;
  return wrappers;
}

constexpr uint32_t kPropertyHeader = 8; // u32 tag, u32 size

// The header's 8 bytes plus the data, rounded up to an even total: 4 bytes of data take 12 and 5
// take 14.
uint32_t recordBytes(uint32_t size) { return (size + 9) & ~1u; }

// Records start at even offsets only, so a 32-bit value may be misaligned and is copied out.
uint32_t readU32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void writeU32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

bool rectEquals(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The intersection of a and b, empty when they do not meet.
bool intersect(const Rect &a, const Rect &b, Rect *out) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
         std::min(a.right, b.right)};
  *out = r;
  // Rectangles that merely share an edge do not meet. The output is written even then, so it must
  // not be used after a false result.
  return r.top < r.bottom && r.left < r.right;
}

bool holds(const Rect &outer, const Rect &inner) {
  Rect common;
  // An empty inner rectangle is never held, because its intersection is empty.
  return intersect(outer, inner, &common) && rectEquals(common, inner);
}

CXWindow *cxWindowOf(ControlWrapper w) {
  if (!w || !w->view || !(*w->view)->panel)
    return nullptr;
  return (*(*w->view)->panel)->window;
}

// Saves the focus and focuses a window without a panel, for work that must
// draw nothing.
class WindowFocusGuard {
public:
  // The focus is saved even when window is null, so the destructor's restore always has its match.
  explicit WindowFocusGuard(CXWindow *window) {
    CXSaveFocus();
    if (window)
      (void)FocusWindow(window, nullptr);
  }
  WindowFocusGuard(const WindowFocusGuard &) = delete;
  WindowFocusGuard &operator=(const WindowFocusGuard &) = delete;
  ~WindowFocusGuard() { CXRestoreFocus(); }
};

bool isVisible(ControlWrapper w) { return IsControlVisible(w->control); }

} // namespace

// --- Definition types ----------------------------------------------------------------------------

int16_t ControlDefIdToType(int16_t procID) {
  // The quotient by 16 is the definition's number and the low 4 bits its variation. The highest
  // value accepted is 26 x 16 + 15 = 431.
  if (procID < 0 || procID / 16 > 26)
    return kDefTypeUnknown;
  if (procID / 16 == 23) {
    // Definition 23 covers three kinds of button, told apart by the variation: 368 is a push
    // button, 369 a check box and 370 a radio button.
    switch (procID & 3) {
    case 1:
      return kDefTypeCheckBox;
    case 2:
      return kDefTypeRadioButton;
    default:
      return kDefTypePushButton;
    }
  }
  return int16_t(procID / 16);
}

// --- The view's control list ----------------------------------------------------------------------

ControlWrapper ViewControls(View view) {
  // A find is used instead of headOf so that asking about a view without controls does not leave
  // an empty entry behind.
  auto it = listHeads().find(view);
  return it == listHeads().end() ? nullptr : it->second;
}

ControlWrapper GetControlWrapper(ControlRef control) {
  if (!control || !IsValidControlHandle(control))
    return nullptr;
  auto *w = reinterpret_cast<ControlWrapper>(GetControlReference(control));
  // The order of the tests matters: the pointer is looked up in the live set before it is
  // followed, because the value may be any word the creator stored. The last test rejects a word
  // that happens to equal another control's wrapper.
  return w && liveWrappers().count(w) && w->control == control ? w : nullptr;
}

namespace {

bool isEmbedderType(int16_t defType) {
  return defType == kDefTypeTabs || defType == kDefTypeGroupBox || defType == 14 || defType == 21;
}

void unlink(View view, ControlWrapper wrapper) {
  // Walking the links instead of the records treats the head like any other link. The wrapper's
  // own next is cleared, so a caller that needs the successor must save it beforehand. Once the
  // entry is erased, the head reference is dead.
  ControlWrapper &head = headOf(view);
  for (ControlWrapper *at = &head; *at; at = &(*at)->next)
    if (*at == wrapper) {
      *at = wrapper->next;
      break;
    }
  wrapper->next = nullptr;
  if (!head)
    listHeads().erase(view);
}

} // namespace

// The list keeps embedders before plain controls, and an outer embedder before those inside it.
// Drawing, hit testing and the embedder links all rely on this order, so controls should enter a
// list only through here.
void InsertViewControl(View view, ControlWrapper wrapper) {
  wrapper->view = view;
  wrapper->embedder = nullptr;
  const Rect bounds = ControlBoundsOf(wrapper);
  // The wrapper's flags, view and control must be set by now, since both its place in the list and
  // its embedder come from them.
  const bool newIsEmbedder = wrapper->flags & kWrapperEmbedder;
  ControlWrapper &head = headOf(view);
  ControlWrapper last = nullptr;
  for (ControlWrapper at = head; at; at = at->next) {
    if (at->flags & kWrapperEmbedder) {
      Rect common;
      const Rect atBounds = ControlBoundsOf(at);
      if (intersect(atBounds, bounds, &common)) {
        // Later matches overwrite earlier ones, and as inner embedders follow outer ones the
        // innermost container remains. An embedder with the same bounds as an existing one counts
        // as lying inside it.
        if (rectEquals(common, bounds))
          wrapper->embedder = at;
        else if (newIsEmbedder && rectEquals(common, atBounds))
          break;
      }
    } else if (newIsEmbedder) {
      // A new embedder goes in before the first plain control, or before the first embedder it
      // encloses. A plain control never stops the walk and so goes to the end.
      break;
    }
    // This is the record the new one will follow; null after the loop means it becomes the head.
    last = at;
  }
  if (last) {
    wrapper->next = last->next;
    last->next = wrapper;
  } else {
    wrapper->next = head;
    head = wrapper;
  }
  if (!newIsEmbedder)
    return;
  // The controls after a new embedder may now lie inside it.
  for (ControlWrapper later = wrapper->next; later; later = later->next) {
    const Rect laterBounds = ControlBoundsOf(later);
    ControlWrapper found = nullptr;
    // Only the leading embedders that come before the control are tried, and the last that holds
    // it is the innermost. With A around the new B, and B around a button, the button moves from A
    // to B.
    for (ControlWrapper e = head; e && e != later && (e->flags & kWrapperEmbedder); e = e->next)
      if (holds(ControlBoundsOf(e), laterBounds))
        found = e;
    later->embedder = found;
  }
}

ControlWrapper CreateControlWrapper(View view, ControlRef control, int16_t defType) {
  auto wrapper = reinterpret_cast<ControlWrapper>(AllocPtrClear(nullptr, sizeof(ControlWrapperRec)));
  if (!wrapper)
    return nullptr;
  wrapper->control = control;
  // The creator's reference value is kept here because the next use of that field is for the
  // wrapper itself. Only its low 32 bits are stored.
  wrapper->itemWord = uint32_t(reinterpret_cast<uintptr_t>(GetControlReference(control)));
  wrapper->defType = defType;
  if (isEmbedderType(defType))
    wrapper->flags |= kWrapperEmbedder;
  // The reference and the live set must both be in place before GetControlWrapper can find the
  // wrapper. The platform is attached last, when the record is complete and in its list. On a null
  // result the control has not been touched.
  SetControlReference(control, reinterpret_cast<SRefCon>(wrapper));
  liveWrappers().insert(wrapper);
  InsertViewControl(view, wrapper);
  AttachWrapperToPlatform(wrapper);
  return wrapper;
}

// The wrapper must already be out of its view's list, since this frees the record without
// unlinking it.
void DeallocateViewControl(View view, ControlWrapper wrapper) {
  if (!wrapper)
    return;
  CXRemoveViewControlToolTip(view, wrapper);
  if (wrapper->properties)
    MemFree(wrapper->properties);
  DisposeControl(wrapper->control);
  // The wrapper leaves the live set only after DisposeControl has returned and before its memory
  // is freed, so the set never names freed memory.
  liveWrappers().erase(wrapper);
  MemFreePtr(wrapper);
}

// --- Properties --------------------------------------------------------------------------------------

int32_t FindControlProperty(Handle properties, uint32_t tag, uint32_t *outSize) {
  if (outSize)
    *outSize = 0;
  if (!properties)
    return -1;
  const int32_t length = SizeOfHandle(properties);
  const auto *base = reinterpret_cast<const uint8_t *>(*properties);
  int32_t at = 0;
  // The loop goes on only while a whole header remains. The size field excludes header and
  // padding, so recordBytes gives the step: after a property of 5 bytes the next one starts at 14.
  while (length - at >= int32_t(kPropertyHeader)) {
    const uint32_t size = readU32(base + at + 4);
    if (readU32(base + at) == tag) {
      if (outSize)
        *outSize = size;
      return at;
    }
    at += int32_t(recordBytes(size));
  }
  return -1;
}

// An equal size overwrites the data where it lies, another size resizes the record, and an unknown
// tag is appended. With null data and an unchanged size, the stored bytes stay as they were.
OSStatus CXSetControlProperty(ControlWrapper wrapper, uint32_t tag, const void *data, uint32_t size) {
  if (!wrapper)
    return paramErr;
  uint32_t oldSize = 0;
  int32_t at = FindControlProperty(wrapper->properties, tag, &oldSize);
  if (at >= 0 && oldSize != size) {
    // The record is resized in place; its bytes after the header restart at zero.
    if (SpliceHandleData(wrapper->properties, at + int32_t(kPropertyHeader),
                         int32_t(recordBytes(oldSize) - kPropertyHeader), nullptr,
                         int32_t(recordBytes(size) - kPropertyHeader)) < 0)
      return memFullErr;
    // The size is written after the splice has succeeded, so a failure leaves header and data in
    // agreement. Going from 4 bytes to 10 changes the space after the header from 4 to 10.
    writeU32(reinterpret_cast<uint8_t *>(*wrapper->properties) + at + 4, size);
  } else if (at < 0) {
    bool created = false;
    if (!wrapper->properties) {
      wrapper->properties = AllocHandle(nullptr, 0);
      if (!wrapper->properties)
        return memFullErr;
      created = true;
    }
    at = SizeOfHandle(wrapper->properties);
    if (!AppendHandle(wrapper->properties, nullptr, int32_t(recordBytes(size)))) {
      // A handle made just for this property is freed again, so a failed first property leaves the
      // wrapper with none. An older handle keeps its records.
      if (created) {
        MemFree(wrapper->properties);
        wrapper->properties = nullptr;
      }
      return memFullErr;
    }
    auto *record = reinterpret_cast<uint8_t *>(*wrapper->properties) + at;
    writeU32(record, tag);
    writeU32(record + 4, size);
  }
  if (data && size)
    std::memcpy(reinterpret_cast<uint8_t *>(*wrapper->properties) + at + kPropertyHeader, data, size);
  return noErr;
}

// The result is the stored size even when the buffer is smaller: 6 bytes read into a buffer of 4
// copy 4 and answer 6. A larger buffer is zeroed past the data. An empty property answers 0, an
// absent one -1.
int32_t CXGetControlProperty(ControlWrapper wrapper, uint32_t tag, void *buffer, uint32_t bufferSize) {
  uint32_t size = 0;
  int32_t at = wrapper ? FindControlProperty(wrapper->properties, tag, &size) : -1;
  if (at < 0) {
    if (buffer && bufferSize)
      std::memset(buffer, 0, bufferSize);
    return -1;
  }
  if (buffer && bufferSize) {
    uint32_t n = std::min(size, bufferSize);
    std::memcpy(buffer, reinterpret_cast<const uint8_t *>(*wrapper->properties) + at + kPropertyHeader, n);
    if (n < bufferSize)
      std::memset(static_cast<uint8_t *>(buffer) + n, 0, bufferSize - n);
  }
  return int32_t(size);
}

void CXRemoveControlProperty(ControlWrapper wrapper, uint32_t tag) {
  uint32_t size = 0;
  int32_t at = wrapper ? FindControlProperty(wrapper->properties, tag, &size) : -1;
  if (at < 0)
    return;
  // When this is the only record the handle itself goes, so a wrapper without properties is back
  // to a null field.
  if (SizeOfHandle(wrapper->properties) <= int32_t(recordBytes(size))) {
    MemFree(wrapper->properties);
    wrapper->properties = nullptr;
    return;
  }
  (void)DeleteFromHandle(wrapper->properties, at, int32_t(recordBytes(size)));
}

// --- Focus and colours ----------------------------------------------------------------------------------

uint8_t CXSetControlFocus(ControlWrapper wrapper) {
  // The focus is saved before any test, so the caller owes a CXRestoreFocus even when the answer
  // is 0.
  CXSaveFocus();
  if (!wrapper || !wrapper->view)
    return 0;
  Panel panel = (*wrapper->view)->panel;
  CXWindow *window = panel ? (*panel)->window : nullptr;
  if (!window)
    return 0;
  // The view is selected according to whether its panel is already the window's current one. The
  // port is set up afterwards, once that choice is made.
  if (window->currentPanel == panel)
    SetAltView(wrapper->view, -1);
  else
    SetPanelView(panel, -1);
  CXPortSetup(window);
  return IsPanelHierarchyVisible(panel, 0);
}

void SetControlTextColor(ControlWrapper wrapper, RGBColor *saved) {
  // The old colour is saved whether or not a new one is set, so the caller can restore it without
  // knowing which happened.
  GetForeColor(saved);
  if ((wrapper->defType == kDefTypeStaticText || wrapper->defType == kDefTypeGroupBox) && wrapper->view &&
      ((*wrapper->view)->flags & kViewDialogTextColor))
    (void)SetThemeTextColor(kThemeTextColorDialogActive, GetMainScreenDepth(), IsMainScreenColor());
}

// --- MX calls ----------------------------------------------------------------------------------------------

OSErr MXSetControlData(ControlWrapper wrapper, ControlPartCode part, ResType tag, Size size, const void *data) {
  if (!wrapper)
    return paramErr;
  // Changing a control's data can make it redraw, so the guard is built first and lasts until the
  // Control Manager call has returned. The setters below follow the same pattern.
  ControlFocusGuard focus(wrapper, isVisible(wrapper));
  return SetControlData(wrapper->control, part, tag, size, data);
}

OSErr MXSetControlFontStyle(ControlWrapper wrapper, const ControlFontStyleRec *style) {
  if (!wrapper)
    return paramErr;
  ControlFocusGuard focus(wrapper, isVisible(wrapper));
  return SetControlFontStyle(wrapper->control, style);
}

// Unlike the data and font calls above, the value, range and highlight setters do not test for
// null; the wrapper must exist.
void MXSetControlValue(ControlWrapper wrapper, int32_t value) {
  ControlFocusGuard focus(wrapper, isVisible(wrapper));
  SetControl32BitValue(wrapper->control, value);
}

void MXSetControlMaximum(ControlWrapper wrapper, int32_t value) {
  ControlFocusGuard focus(wrapper, isVisible(wrapper));
  SetControl32BitMaximum(wrapper->control, value);
}

void MXSetControlMinimum(ControlWrapper wrapper, int32_t value) {
  ControlFocusGuard focus(wrapper, isVisible(wrapper));
  SetControl32BitMinimum(wrapper->control, value);
}

void MXHiliteControl(ControlWrapper wrapper, ControlPartCode part) {
  ControlFocusGuard focus(wrapper, isVisible(wrapper));
  HiliteControl(wrapper->control, part);
}

ControlPartCode MXHandleControlKey(ControlWrapper wrapper, SInt16 keyCode, SInt16 charCode,
                                   EventModifiers modifiers) {
  // A hidden or inactive control takes no keys, and this is decided before the focus is touched.
  if (!wrapper || !isVisible(wrapper) || !IsControlActive(wrapper->control))
    return kControlNoPart;
  ControlFocusGuard focus(wrapper, true);
  return HandleControlKey(wrapper->control, keyCode, charCode, modifiers);
}

ControlPartCode MXHandleControlClick(ControlWrapper wrapper, Point point, EventModifiers modifiers,
                                     ControlActionUPP action) {
  if (!wrapper || !isVisible(wrapper) || !IsControlActive(wrapper->control))
    return kControlNoPart;
  ControlFocusGuard focus(wrapper, true);
  // HandleControlClick returns only when the mouse is released, so the tracking guard stays in
  // place for the whole drag.
  TrackingLoopGuard tracking;
  return HandleControlClick(wrapper->control, point, modifiers, action);
}

void MXSetControlVisibility(ControlWrapper wrapper, uint8_t visible, uint8_t draw) {
  // Without drawing there is no need for focus, so it is left alone. With drawing, the control is
  // told to draw only if the guard reports its place as shown.
  if (!draw) {
    (void)SetControlVisibility(wrapper->control, visible, false);
    return;
  }
  ControlFocusGuard focus(wrapper, true);
  (void)SetControlVisibility(wrapper->control, visible, focus.shown());
}

void MXShowControl(ControlWrapper wrapper) {
  // The test avoids a second drawing when the control already has the state asked for.
  if (!isVisible(wrapper))
    MXSetControlVisibility(wrapper, 1, 1);
}

void MXHideControl(ControlWrapper wrapper) {
  if (isVisible(wrapper))
    MXSetControlVisibility(wrapper, 0, 1);
}

void MXSetControlActive(ControlWrapper wrapper, uint8_t active) {
  // Both sides are reduced to bool, so that any nonzero active equals an active control.
  if (bool(IsControlActive(wrapper->control)) == bool(active))
    return;
  CXWindow *window = cxWindowOf(wrapper);
  // A hidden control draws nothing when its state changes, so the update regions need no care.
  if (!isVisible(wrapper) || !window) {
    (void)(active ? ActivateControl(wrapper->control) : DeactivateControl(wrapper->control));
    return;
  }
  ControlFocusGuard focus(wrapper, true);
  // The update region is copied before the change because the validation below clears everything.
  // Putting the copy back restores the areas still to be drawn, without adding the one this
  // control has just drawn.
  RgnHandle pending = NewRgn();
  (void)CXGetWindowUpdateRgn(window, pending);
  (void)(active ? ActivateControl(wrapper->control) : DeactivateControl(wrapper->control));
  // The control redrew itself: nothing new is owed but what was owed before.
  CXValidateEntireWindow(window);
  CXInvalidateWindowRgn(window, pending);
  DisposeRgn(pending);
  // The view keeps its own record of stale areas in pad coordinates, so the control's corners are
  // converted and that area is marked valid too.
  const Rect bounds = ControlBoundsOf(wrapper);
  Point32 topLeft{}, bottomRight{};
  CXLocalToPad({bounds.top, bounds.left}, nullptr, &topLeft);
  CXLocalToPad({bounds.bottom, bounds.right}, nullptr, &bottomRight);
  Rect32 padBounds{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
  CXValidViewRect(wrapper->view, &padBounds);
}

void MXActivateControl(ControlWrapper wrapper) { MXSetControlActive(wrapper, 1); }

void MXDeactivateControl(ControlWrapper wrapper) { MXSetControlActive(wrapper, 0); }

void MXSizeControl(ControlWrapper wrapper, int16_t width, int16_t height) {
  const Rect bounds = ControlBoundsOf(wrapper);
  if (bounds.right - bounds.left == width && bounds.bottom - bounds.top == height)
    return;
  // Hiding first erases the control at its old size, and showing draws it at the new one. A hidden
  // control just takes the size and stays hidden.
  const bool shown = isVisible(wrapper);
  if (shown)
    MXHideControl(wrapper);
  SizeControl(wrapper->control, width, height);
  if (shown)
    MXShowControl(wrapper);
}

void MXMoveControl(ControlWrapper wrapper, int16_t h, int16_t v) {
  Rect bounds = ControlBoundsOf(wrapper);
  if (bounds.left == h && bounds.top == v)
    return;
  const bool shown = isVisible(wrapper);
  if (shown)
    MXHideControl(wrapper);
  // Shifting the bounds keeps the size: from left 10 to h 25 both sides move by 15.
  OffsetRect(&bounds, int16_t(h - bounds.left), int16_t(v - bounds.top));
  SetControlBounds(wrapper->control, &bounds);
  if (shown)
    MXShowControl(wrapper);
}

// --- Creation, disposal, redrawing and hit testing ---------------------------------------------------

namespace {

// Wraps a new control, or disposes of it when no wrapper can be had.
ControlWrapper wrapOrDispose(View view, ControlRef control, int16_t defType) {
  // On a null result the control is already gone, so callers must not use it again.
  ControlWrapper wrapper = CreateControlWrapper(view, control, defType);
  if (!wrapper)
    DisposeControl(control);
  return wrapper;
}

} // namespace

ControlWrapper MXNewControl(View view, const Rect *rect, ConstStr255Param title, uint8_t visible,
                            int16_t value, int16_t minimum, int16_t maximum, int16_t procID,
                            uint32_t reference) {
  if (!view || !(*view)->panel)
    return nullptr;
  CXWindow *window = (*(*view)->panel)->window;
  // The type is taken from the caller's procID, before the platform puts its own in place of it.
  const int16_t defType = ControlDefIdToType(procID);
  procID = PlatformControlProcID(procID, defType, rect);
  // The control is created hidden whatever the caller asked for. It is shown at the end, once
  // wrapped and attached, so its first drawing runs under the focus that MXShowControl sets.
  ControlRef control = NewControl(window->window, rect, title, false, value, minimum, maximum, procID,
                                  reinterpret_cast<SRefCon>(uintptr_t(reference)));
  if (!control)
    return nullptr;
  ControlWrapper wrapper = wrapOrDispose(view, control, defType);
  if (!wrapper)
    return nullptr;
  // For a bevel button minimum carries behaviour bits, not the lower end of a range.
  if (defType == kDefTypeBevelButton && (minimum & kControlBehaviorSticky))
    wrapper->flags |= kWrapperStickyBevel;
  AttachStandardControlToPlatform(wrapper);
  if (visible)
    MXShowControl(wrapper);
  return wrapper;
}

ControlWrapper MXNewCustomControl(View view, const Rect *rect, ConstStr255Param title, uint8_t visible,
                                  int16_t value, int16_t minimum, int16_t maximum, uint32_t reference,
                                  int16_t defType, ControlDefUPP definition) {
  if (!view || !(*view)->panel)
    return nullptr;
  CXWindow *window = (*(*view)->panel)->window;
  ControlRef control;
  {
    // The block ends the guard before the control is wrapped, so the caller's focus is back by the
    // time MXShowControl draws.
    WindowFocusGuard quiet(window);
    control = NewPlatformCustomControl(window->window, rect, title, value, minimum, maximum,
                                       reinterpret_cast<SRefCon>(uintptr_t(reference)), definition);
  }
  if (!control)
    return nullptr;
  ControlWrapper wrapper = wrapOrDispose(view, control, defType);
  if (wrapper && visible)
    MXShowControl(wrapper);
  return wrapper;
}

void MXDisposeControl(ControlWrapper wrapper) {
  if (!wrapper)
    return;
  View view = wrapper->view;
  // The control is hidden while it still has its view and its place in the list, since hiding
  // needs the view's focus.
  MXHideControl(wrapper);
  // Saved now because unlink clears next. Controls inside an embedder come after it in the list,
  // so the walk from here reaches all that point to it. They pass to the embedder around it, or to
  // none.
  ControlWrapper after = wrapper->next;
  unlink(view, wrapper);
  if (wrapper->flags & kWrapperEmbedder)
    for (ControlWrapper w = after; w; w = w->next)
      if (w->embedder == wrapper)
        w->embedder = wrapper->embedder;
  DeallocateViewControl(view, wrapper);
}

void MXKillControls(View view) {
  // The head is read again on each pass, and each pass unlinks it, so the loop ends when the
  // view's entry is erased. Embedder links are not repaired, as all the controls go.
  while (ControlWrapper wrapper = ViewControls(view)) {
    MXHideControl(wrapper);
    unlink(view, wrapper);
    DeallocateViewControl(view, wrapper);
  }
}

void MXUpdateControls(View view) {
  ControlWrapper first = ViewControls(view);
  if (!first)
    return;
  ControlFocusGuard focus(first, true);
  if (!focus.shown())
    return;
  CXWindow *window = cxWindowOf(first);
  // List order puts embedders first, so a group box is drawn before the controls inside it and
  // does not cover them.
  for (ControlWrapper w = first; w; w = w->next) {
    if (!isVisible(w))
      continue;
    Rect bounds = ControlBoundsOf(w);
    // The bounds grow by 4 on each side for the visibility test alone, so a control that lies just
    // outside the visible area is still drawn.
    InsetRect(&bounds, -4, -4);
    Point32 topLeft{}, bottomRight{};
    CXLocalToPad({bounds.top, bounds.left}, nullptr, &topLeft);
    CXLocalToPad({bounds.bottom, bounds.right}, nullptr, &bottomRight);
    Rect32 padBounds{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    if (!RectIsVisible(view, &padBounds))
      continue;
    // The port is set up again for each control, so that none depends on what drawing the one
    // before it left behind.
    CXPortSetup(window);
    RGBColor saved;
    SetControlTextColor(w, &saved);
    Draw1Control(w->control);
    RGBForeColor(&saved);
  }
}

ControlWrapper MXFindControlUnderMouse(Point point, View view, ControlPartCode *outPart) {
  if (outPart)
    *outPart = kControlNoPart;
  ControlWrapper first = ViewControls(view);
  if (!first)
    return nullptr;
  ControlFocusGuard focus(first, true);
  // An embedder covers the controls inside it, so testing it early would hide them from the mouse.
  // The list runs from outer to inner, and reading this vector backwards tries the inner ones
  // first.
  std::vector<ControlWrapper> embedders; // tested last, innermost first
  auto test = [&](ControlWrapper w) -> ControlPartCode {
    // Hidden and inactive controls are passed over, so a point on one can still find another
    // control beneath it.
    if (!isVisible(w) || !IsControlActive(w->control))
      return kControlNoPart;
    return TestControl(w->control, point);
  };
  for (ControlWrapper w = first; w; w = w->next) {
    if (w->flags & kWrapperEmbedder) {
      embedders.push_back(w);
      continue;
    }
    if (ControlPartCode part = test(w)) {
      if (outPart)
        *outPart = part;
      return w;
    }
  }
  for (auto it = embedders.rbegin(); it != embedders.rend(); ++it)
    if (ControlPartCode part = test(*it)) {
      if (outPart)
        *outPart = part;
      return *it;
    }
  return nullptr;
}

// --- Keyboard focus -------------------------------------------------------------------------------------

OSErr MXGetKeyboardFocus(CXWindow *window, ControlWrapper *outWrapper) {
  *outWrapper = nullptr;
  if (!window)
    return paramErr;
  ControlRef control = nullptr;
  // A focused control that this layer did not wrap gives noErr with a null wrapper, so callers
  // must test both.
  OSErr err = GetKeyboardFocus(window->window, &control);
  *outWrapper = GetControlWrapper(control);
  return err;
}

OSErr MXClearKeyboardFocus(CXWindow *window) {
  if (!window)
    return paramErr;
  // The focused control is looked up so that its loss of focus is drawn in its own view. With none
  // focused the guard gets a null wrapper.
  ControlWrapper focused = nullptr;
  (void)MXGetKeyboardFocus(window, &focused);
  ControlFocusGuard focus(focused, focused && isVisible(focused));
  return ClearKeyboardFocus(window->window);
}

OSErr MXSetKeyboardFocus(CXWindow *window, ControlWrapper wrapper, ControlFocusPart part) {
  if (!window || !wrapper)
    return paramErr;
  ControlWrapper focused = nullptr;
  (void)MXGetKeyboardFocus(window, &focused);
  // The guard below focuses only the new control's view. A control in another view must therefore
  // lose the keyboard first, under its own focus; within one view a single guard serves both.
  if (focused && focused != wrapper && focused->view != wrapper->view)
    (void)MXClearKeyboardFocus(window);
  ControlFocusGuard focus(wrapper, true);
  return SetKeyboardFocus(window->window, wrapper->control, part);
}

namespace {

OSErr moveKeyboardFocus(CXWindow *window, bool advance) {
  // With no wrapped control focused there is nothing to move from, and the call succeeds without
  // doing anything.
  ControlWrapper focused = nullptr;
  if (!window || MXGetKeyboardFocus(window, &focused) != noErr || !focused)
    return noErr;
  (void)MXClearKeyboardFocus(window);
  ControlWrapper next = nullptr;
  {
    // The Carbon focus is moved where nothing can be drawn.
    WindowFocusGuard quiet(window);
    // The Control Manager chooses the next control by really moving the focus, so this is done
    // under an empty clip. The old control is focused again, the focus is moved, its new owner is
    // read and the focus is cleared, all before the clip is restored.
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    RgnHandle empty = NewRgn();
    SetClip(empty);
    (void)SetKeyboardFocus(window->window, focused->control,
                           advance ? kControlFocusPrevPart : kControlFocusNextPart);
    (void)(advance ? AdvanceKeyboardFocus(window->window) : ReverseKeyboardFocus(window->window));
    (void)MXGetKeyboardFocus(window, &next);
    (void)ClearKeyboardFocus(window->window);
    SetClip(savedClip);
    DisposeRgn(empty);
    DisposeRgn(savedClip);
  }
  // The focus is set again openly, so the chosen control draws itself in its own view. It is
  // entered with the next-part code in both directions. If none was found the focus stays cleared
  // and the result is noErr.
  return next ? MXSetKeyboardFocus(window, next, kControlFocusNextPart) : OSErr(noErr);
}

} // namespace

OSErr MXAdvanceKeyboardFocus(CXWindow *window) { return moveKeyboardFocus(window, true); }

OSErr MXReverseKeyboardFocus(CXWindow *window) { return moveKeyboardFocus(window, false); }

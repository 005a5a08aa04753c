// EditControl.cpp - the edit-text definition both programs share: the field's record and style, its messages, focus, keys and clicks, the caret timer and the tagged data.
//
// States of a field: created inactive (initCntl: the record over the
// bounds, the style block applied); FOCUSED while it holds the keyboard
// focus (kControlMsgFocus takes it: everything selected, the record active,
// the caret timer running); back to unfocused when it gives the focus up
// (focus message 0, or asked again while focused): the record inactive, the
// timer killed and the text scrolled back to its start. Deactivating a
// focused field clears the window's keyboard focus. Rules:
//   1. The record exists from initCntl to dispCntl; every message of a field
//      without one (memory ran out at creation) does nothing.
//   2. The caret timer runs only while the record is active.
//   3. Every message is bracketed by the platform form's Begin/End, and
//      every drawing step by the field's drawing state.
//
// Divisions: the record and its style; drawing state and activation;
// focus; tagged data; the definition procedure.
#include "framework/draw/EditControl.h"

#include "framework/draw/ControlWrappers.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Focus.h"
#include "framework/window/VXEvents.h"

#include "foundation/Memory.h"
#include "foundation/Strings.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/QuickDraw.h"
#include "carbon/Regions.h"

#include <algorithm>
#include <cstring>

ControlDefUPP gEditTextDefUPP = nullptr;

namespace {

constexpr int32_t kSelectAllEnd = 32000;   // "everything" for VXTESetSelect
constexpr int16_t kFrameOutset = 2;        // the field's erase rect around its bounds
constexpr int16_t kRegionOutset = 4;       // its control region around its bounds
constexpr int16_t kNoGreyMode = 0;         // DrawEditControlText: grey by colour
constexpr VXColor kGreyTextColor = 0x00808080;

EditControlData *dataOf(ControlRef control) {
  Handle h = control ? GetControlDataHandle(control) : nullptr;
  return h ? reinterpret_cast<EditControlData *>(*h) : nullptr;
}

Rect boundsOf(ControlRef control) {
  Rect r;
  GetControlBounds(control, &r);
  return r;
}

VXColor colorOf(const RGBColor &rgb) {
  VXColor c = 0;
  RGBColorToColor(&rgb, &c);
  return c;
}

// The engine's justification of a style block's (0 default, 1 centre,
// -1 flush right, -2 flush left).
int16_t engineJustification(int16_t just) {
  switch (just) {
  case teCenter:
    return kVXTEJustCentre;
  case teFlushRight:
    return kVXTEJustRight;
  default:
    return kVXTEJustLeft;
  }
}

bool shown(ControlRef control) {
  return IsControlVisible(control) && IsWindowVisible(GetControlOwner(control));
}

// Lets the next fit lay the text out again.
void invalidateEditControlBounds(VXTEHandle te) { (*te)->destRect.right = int16_t((*te)->destRect.left - 1); }

} // namespace

// --- The record and its style ---------------------------------------------------------------------------

VXTEHandle GetEditControlTE(ControlRef control) {
  // Only a field of this definition answers 'than'.
  VXTEHandle te = nullptr;
  Size size = 0;
  if (!control || !IsValidControlHandle(control) ||
      GetControlData(control, kControlEntireControl, kEditTagTextHandle, sizeof te, &te, &size) != noErr ||
      size != Size(sizeof te))
    return nullptr;
  return te;
}

VXWindow *EditControlWindow(ControlRef control) {
  EditControlData *d = dataOf(control);
  return d && d->te ? (*d->te)->window : nullptr;
}

void ResynchTEBounds(ControlRef control, bool rewrap) {
  EditControlData *d = dataOf(control);
  if (!d || !d->te)
    return;
  VXTERecord *r = *d->te;
  const Rect bounds = boundsOf(control);
  const int16_t dh = int16_t(bounds.left - r->viewRect.left), dv = int16_t(bounds.top - r->viewRect.top);
  r->viewRect = bounds;
  OffsetRect(&r->destRect, dh, dv);
  if (!rewrap)
    return;
  const int16_t width = int16_t(bounds.right - bounds.left);
  const int16_t height = int16_t(bounds.bottom - bounds.top);
  // A field of two lines or more wraps at its edge; a lower one scrolls
  // sideways over a destination twice its width.
  const int16_t right = int16_t(r->destRect.left + (height >= r->lineHeight * 2 - 2 ? width : 2 * width));
  if (right == r->destRect.right)
    return;
  r->destRect.right = right;
  (void)VXTECalText(d->te);
}

namespace {

// The style block applied to the record: the theme system font unless the
// block names a font, size or face; its text mode (srcOr by default) and
// justification (left by default).
void SetupEditControlStyle(EditControlData *d) {
  if (!d->te)
    return;
  const ControlFontStyleRec &s = d->style;
  TextStyle *style = GetScratchStyle();
  if (!style)
    return;
  (void)SetupDefaultStyle(style, kStyleThemeSystem);
  if (s.flags & kControlUseFontMask) {
    Str255 name;
    char cName[256];
    if (CBFMGetFontFamilyName(s.font, name) == noErr) {
      StrCpyP2C(cName, name);
      (void)SetStyleFont(style, cName);
    }
  }
  if (s.flags & kControlUseSizeMask)
    (void)SetStyleSize(style, s.size);
  if (s.flags & kControlUseFaceMask)
    (void)SetStyleFace(style, s.style);
  VXTERecord *r = *d->te;
  r->textMode = uint8_t((s.flags & kControlUseModeMask) ? s.mode : int16_t(srcOr));
  r->justification = engineJustification((s.flags & kControlUseJustMask) ? s.just : int16_t(teFlushDefault));
  VXTESetStyle(style, kStylePartFont | kStylePartSize | kStylePartFace, d->te);
  ReleaseScratchStyle(style);
}

} // namespace

// --- Drawing state and activation -------------------------------------------------------------------------

void SetupPortState(ControlRef control, EditPortState *saved) {
  GetPenState(&saved->pen);
  GetForeColor(&saved->foreColor);
  GetBackColor(&saved->backColor);
  EditControlData *d = dataOf(control);
  if (!d || !d->te)
    return;
  const ControlFontStyleRec &s = d->style;
  const RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  const RGBColor fore = (s.flags & kControlUseForeColorMask) ? s.foreColor : black;
  const RGBColor back = (s.flags & kControlUseBackColorMask) ? s.backColor : white;
  (*d->te)->foreColor = colorOf(fore);
  (*d->te)->backColor = colorOf(back);
  RGBBackColor(&back);
  PenNormal();
}

void RestorePortState(const EditPortState *saved) {
  SetPenState(&saved->pen);
  RGBForeColor(&saved->foreColor);
  RGBBackColor(&saved->backColor);
}

void DrawEditControlText(ControlRef control, VXTEHandle te, bool enabled, int16_t greyMode) {
  ResynchTEBounds(control, true);
  const Rect bounds = boundsOf(control);
  Rect erase = bounds;
  InsetRect(&erase, -kFrameOutset, -kFrameOutset);
  EditPortState state;
  SetupPortState(control, &state);
  EraseRect(&erase);
  VXTERecord *r = *te;
  const uint8_t mode = r->textMode;
  const VXColor fore = r->foreColor;
  if (!enabled) {
    // A one-byte text mode cannot name every platform's grey mode; those
    // draw the text in grey instead.
    if (greyMode != kNoGreyMode && greyMode <= 0xFF)
      r->textMode = uint8_t(greyMode);
    else
      r->foreColor = kGreyTextColor;
  }
  VXTEUpdate(&bounds, te);
  (*te)->textMode = mode;
  (*te)->foreColor = fore;
  RestorePortState(&state);
}

namespace {

void serviceCaretTimer(CXTimer *, void *data) {
  auto control = static_cast<ControlRef>(data);
  EditControlData *d = dataOf(control);
  if (!d || !d->te || !d->focused)
    return;
  ControlWrapper w = GetControlWrapper(control);
  if (!w)
    return;
  EditMessageState message;
  BeginEditControlMessage(control, &message);
  if (CXSetControlFocus(w)) {
    ResynchTEBounds(control, false);
    EditPortState state;
    SetupPortState(control, &state);
    VXTEIdle(d->te);
    RestorePortState(&state);
  }
  CXRestoreFocus();
  EndEditControlMessage(&message);
}

} // namespace

void TESetActive(ControlRef control, bool active) {
  EditControlData *d = dataOf(control);
  if (!d || !d->te)
    return;
  EditPortState state;
  SetupPortState(control, &state);
  if (active) {
    if (!d->caretTimer) {
      const uint32_t milliseconds = GetCaretTime() / 2 * 17;
      CXTimer *timer = nullptr;
      if (CXInstallTimer(std::max<uint32_t>(milliseconds, 17), 1, serviceCaretTimer, control, &timer) == noErr)
        dataOf(control)->caretTimer = timer;
    }
    VXTEActivate(d->te);
  } else {
    if (d->caretTimer) {
      CXKillTimer(d->caretTimer);
      d->caretTimer = nullptr;
    }
    VXTEDeactivate(d->te);
  }
  RestorePortState(&state);
}

void CalcEditControlRegion(ControlRef control, RgnHandle region) {
  if (!region)
    return;
  Rect r = boundsOf(control);
  InsetRect(&r, -kRegionOutset, -kRegionOutset);
  RectRgn(region, &r);
}

// --- Focus -----------------------------------------------------------------------------------------------

namespace {

SInt32 focusMessage(ControlRef control, EditControlData *d, ControlFocusPart part) {
  // A hidden field changes its focus without drawing: its record sees an
  // empty view meanwhile.
  const bool visible = shown(control);
  VXTERecord *r = *d->te;
  const Rect view = r->viewRect;
  if (!visible)
    r->viewRect.right = r->viewRect.left, r->viewRect.bottom = r->viewRect.top;
  SInt32 answer = kControlFocusNoPart;
  if (part != kControlFocusNoPart && !d->focused) {
    if (IsControlActive(control)) {
      d->focused = 1;
      if (visible)
        DrawEditControlFocus(control, true);
      EditPortState state;
      SetupPortState(control, &state);
      VXTESetSelect(0, kSelectAllEnd, d->te);
      RestorePortState(&state);
      TESetActive(control, true);
      answer = kControlEditTextPart;
    }
  } else if (d->focused) {
    // Losing the focus, or asked for it again: give it up.
    d->focused = 0;
    TESetActive(control, false);
    EditPortState state;
    SetupPortState(control, &state);
    r = *d->te;
    VXTEScroll(int16_t(r->viewRect.left - r->destRect.left), int16_t(r->viewRect.top - r->destRect.top), d->te);
    RestorePortState(&state);
    if (visible)
      DrawEditControlFocus(control, false);
  }
  if (!visible) {
    r = *d->te;
    const int16_t dh = int16_t(view.left - r->viewRect.left), dv = int16_t(view.top - r->viewRect.top);
    r->viewRect = view;
    OffsetRect(&r->destRect, dh, dv);
  }
  return answer;
}

// --- Tagged data -------------------------------------------------------------------------------------------

// Where a readable datum lies and how long it is; sele is filled for 'sele'.
OSStatus GetTaggedDataPtrAndSize(EditControlData *d, ResType tag, ControlEditTextSelectionRec *sele,
                                 const void **outData, Size *outSize) {
  VXTERecord *r = *d->te;
  switch (tag) {
  case kControlEditTextTextTag:
    *outData = *r->text;
    *outSize = r->length;
    return noErr;
  case kControlEditTextSelectionTag:
    sele->selStart = int16_t(std::min<int32_t>(r->selStart, INT16_MAX));
    sele->selEnd = int16_t(std::min<int32_t>(r->selEnd, INT16_MAX));
    *outData = sele;
    *outSize = sizeof *sele;
    return noErr;
  case kControlFontStyleTag:
    *outData = &d->style;
    *outSize = sizeof d->style;
    return noErr;
  case kControlEditTextKeyFilterTag:
    *outData = &d->keyFilter;
    *outSize = sizeof d->keyFilter;
    return noErr;
  case kEditTagTextHandle:
    *outData = &d->te;
    *outSize = sizeof d->te;
    return noErr;
  default:
    return errDataNotSupported;
  }
}

OSStatus getData(EditControlData *d, ControlDataAccessRec *rec) {
  ControlEditTextSelectionRec sele;
  const void *datum = nullptr;
  Size size = 0;
  if (OSStatus err = GetTaggedDataPtrAndSize(d, rec->tag, &sele, &datum, &size); err != noErr)
    return err;
  const Size room = rec->size;
  rec->size = size;
  if (!rec->dataPtr)
    return noErr;
  if (size > 0)
    std::memcpy(rec->dataPtr, datum, size_t(std::min(room, size)));
  return room < size ? errDataSizeMismatch : noErr;
}

// Redraws the field's text when it shows.
void redrawText(ControlRef control, EditControlData *d) {
  if (shown(control))
    DrawEditControl(control, d->te, IsControlActive(control), true);
}

OSStatus setData(ControlRef control, EditControlData *d, const ControlDataAccessRec *rec) {
  EditPortState state;
  switch (rec->tag) {
  case kControlEditTextTextTag:
    if (!VXTESetText(rec->dataPtr, int32_t(rec->size), d->te))
      return memFullErr;
    invalidateEditControlBounds(d->te);
    redrawText(control, d);
    return noErr;
  case kControlEditTextSelectionTag: {
    if (rec->size != Size(sizeof(ControlEditTextSelectionRec)))
      return errDataSizeMismatch;
    if (!IsControlActive(control) || !d->focused)
      return noErr;
    ControlEditTextSelectionRec sele;
    std::memcpy(&sele, rec->dataPtr, sizeof sele);
    SetupPortState(control, &state);
    VXTESetSelect(sele.selStart, sele.selEnd, d->te);
    RestorePortState(&state);
    redrawText(control, d);
    return noErr;
  }
  case kControlFontStyleTag:
    if (rec->size != Size(sizeof d->style))
      return errDataSizeMismatch;
    std::memcpy(&d->style, rec->dataPtr, sizeof d->style);
    SetupEditControlStyle(d);
    invalidateEditControlBounds(d->te);
    redrawText(control, d);
    return noErr;
  case kControlEditTextKeyFilterTag:
    if (rec->size != Size(sizeof d->keyFilter))
      return errDataSizeMismatch;
    std::memcpy(&d->keyFilter, rec->dataPtr, sizeof d->keyFilter);
    return noErr;
  case kEditTagTextHandle:
    return errDataNotSupported;
  case kEditTagCut:
  case kEditTagCopy:
  case kEditTagPaste:
  case kEditTagClear:
  case kEditTagInsert:
    ResynchTEBounds(control, true);
    SetupPortState(control, &state);
    switch (rec->tag) {
    case kEditTagCut:
      VXTECut(d->te);
      break;
    case kEditTagCopy:
      VXTECopy(d->te);
      break;
    case kEditTagPaste:
      VXTEPasteEx(d->te, nullptr);
      break;
    case kEditTagClear:
      VXTEDelete(d->te);
      break;
    default:
      VXTEDelete(d->te);
      if (rec->size > 0 && rec->dataPtr)
        VXTEInsert(rec->dataPtr, int32_t(rec->size), d->te);
      break;
    }
    RestorePortState(&state);
    return noErr;
  default:
    return errDataNotSupported;
  }
}

// --- The definition procedure ---------------------------------------------------------------------------------

SInt32 initMessage(SInt16 variation, ControlRef control) {
  Handle h = AllocHandleClear(nullptr, int32_t(sizeof(EditControlData)));
  if (!h)
    return 0;
  SetControlDataHandle(control, h);
  const Rect bounds = boundsOf(control);
  VXTEHandle te = VXTENew(&bounds, &bounds);
  dataOf(control)->te = te;
  if (!te)
    return 0;
  if (variation == kEditControlPasswordVariant)
    (void)VXTEFeatureFlag(kVXTEPassword, 1, te);
  SetupEditControlStyle(dataOf(control));
  ResynchTEBounds(control, true);
  VXTEAutoView(true, te);
  return 0;
}

void disposeMessage(ControlRef control) {
  Handle h = GetControlDataHandle(control);
  if (!h)
    return;
  EditControlData *d = reinterpret_cast<EditControlData *>(*h);
  if (d->caretTimer)
    CXKillTimer(d->caretTimer);
  VXTEDispose(d->te);
  SetControlDataHandle(control, nullptr);
  MemFree(h);
}

SInt32 keyMessage(ControlRef control, EditControlData *d, const ControlKeyDownRec *key) {
  if (!IsControlActive(control) || !key)
    return kControlNoPart;
  SInt16 keyCode = key->keyCode, charCode = key->charCode;
  EventModifiers modifiers = key->modifiers;
  if (d->keyFilter && d->keyFilter(control, &keyCode, &charCode, &modifiers) != kControlKeyFilterPassKey)
    return kControlNoPart;
  ResynchTEBounds(control, true);
  VXEvent event = {};
  VXBuildKeyEvent(uint16_t(uint8_t(charCode)), uint8_t(keyCode), modifiers, &event);
  EditPortState state;
  SetupPortState(control, &state);
  VXTEKey(event.key.key, d->te);
  RestorePortState(&state);
  return kControlEditTextPart;
}

SInt32 trackMessage(ControlRef control, EditControlData *d, const ControlTrackingRec *track) {
  if (!track)
    return kControlNoPart;
  ResynchTEBounds(control, true);
  EditPortState state;
  SetupPortState(control, &state);
  VXTEClick(track->startPt, 0, (track->modifiers & shiftKey) != 0, d->te);
  RestorePortState(&state);
  return kControlEditTextPart;
}

SInt32 hitTest(ControlRef control, intptr_t param) {
  const Point pt = {int16_t(uint32_t(param) >> 16), int16_t(param & 0xFFFF)};
  const Rect bounds = boundsOf(control);
  if (!IsControlVisible(control) || !IsControlActive(control))
    return kControlNoPart;
  return PtInRect(pt, &bounds) ? kControlEditTextPart : kControlNoPart;
}

SInt32 dispatch(SInt16 variation, ControlRef control, ControlDefProcMessage message, intptr_t param) {
  if (message == initCntl)
    return initMessage(variation, control);
  if (message == dispCntl) {
    disposeMessage(control);
    return 0;
  }
  if (message == kControlMsgGetFeatures)
    return SInt32(kEditControlFeatures);
  if (message == kControlMsgTestNewMsgSupport)
    return EditControlNewMessageAnswer();
  EditControlData *d = dataOf(control);
  if (!d || !d->te)
    return message == kControlMsgSetData || message == kControlMsgGetData ? SInt32(errDataNotSupported) : 0;
  switch (message) {
  case drawCntl:
    if (shown(control))
      DrawEditControl(control, d->te, IsControlActive(control), false);
    return 0;
  case testCntl:
    return hitTest(control, param);
  case calcCRgns:
    return EditControlRegionMessage(control, param);
  case calcCntlRgn:
    CalcEditControlRegion(control, reinterpret_cast<RgnHandle>(param));
    return 0;
  case calcThumbRgn:
    if (param)
      SetEmptyRgn(reinterpret_cast<RgnHandle>(param));
    return 0;
  case kControlMsgHandleTracking:
    return trackMessage(control, d, reinterpret_cast<const ControlTrackingRec *>(param));
  case kControlMsgFocus:
    return focusMessage(control, d, ControlFocusPart(param));
  case kControlMsgKeyDown:
    return keyMessage(control, d, reinterpret_cast<const ControlKeyDownRec *>(param));
  case kControlMsgIdle:
    if (IsControlVisible(control) && IsControlActive(control) && d->focused) {
      ResynchTEBounds(control, false);
      EditPortState state;
      SetupPortState(control, &state);
      VXTEIdle(d->te);
      RestorePortState(&state);
    }
    return 0;
  case kControlMsgSetData:
    return setData(control, d, reinterpret_cast<const ControlDataAccessRec *>(param));
  case kControlMsgGetData:
    return getData(d, reinterpret_cast<ControlDataAccessRec *>(param));
  case kControlMsgActivate:
    // A field that goes inactive gives the window's keyboard focus up.
    if (!param && d->focused)
      (void)ClearKeyboardFocus(GetControlOwner(control));
    return 0;
  default:
    return 0;
  }
}

} // namespace

SInt32 MXEditControlDefProc(SInt16 variation, ControlRef control, ControlDefProcMessage message,
                            intptr_t param) {
  if (!control)
    return 0;
  EditMessageState saved;
  BeginEditControlMessage(control, &saved);
  const SInt32 result = dispatch(variation, control, message, param);
  EndEditControlMessage(&saved);
  return result;
}

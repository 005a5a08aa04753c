// EditControlMac.cpp - the Mac form of the edit-text field: the field drawn with its theme frame and focus ring over its control background, text anti-aliasing off around every message, and the definition made as a custom control procedure.
//
// The field's text lives in the framework's own text-editing record, as in
// the Windows program (EditControl.cpp); this file holds only what the Mac
// draws and keeps differently.
#include "framework/draw/EditControl.h"

#include "framework/draw/ControlWrappers.h"

#include "framework/window/Focus.h"

#include "carbon/Appearance.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"
#include "carbon/Regions.h"

namespace {

constexpr int16_t kFocusBandInner = 2; // the band the focus ring draws in, around the bounds
constexpr int16_t kFocusBandOuter = 6;
constexpr SInt16 kBackgroundDepth = 32;

Rect boundsOf(ControlRef control) {
  Rect r;
  GetControlBounds(control, &r);
  return r;
}

bool hasFocus(ControlRef control) {
  Handle h = GetControlDataHandle(control);
  return h && reinterpret_cast<EditControlData *>(*h)->focused;
}

// Erases the band between the bounds widened by 2 and by 6 with the
// control's own background.
void eraseFocusBand(ControlRef control) {
  Rect outer = boundsOf(control), inner = outer;
  InsetRect(&outer, -kFocusBandOuter, -kFocusBandOuter);
  InsetRect(&inner, -kFocusBandInner, -kFocusBandInner);
  RgnHandle band = NewRgn(), hole = NewRgn();
  RectRgn(band, &outer);
  RectRgn(hole, &inner);
  DiffRgn(band, hole, band);
  CXSaveBackgroundState();
  (void)SetUpControlBackground(control, kBackgroundDepth, true);
  EraseRgn(band);
  CXRestoreBackgroundState();
  DisposeRgn(hole);
  DisposeRgn(band);
}

ThemeDrawState frameState(ControlRef control) {
  return IsControlActive(control) ? kThemeStateActive : kThemeStateInactive;
}

} // namespace

ControlDefUPP EditControlDefinition() {
  if (!gEditTextDefUPP)
    gEditTextDefUPP = NewControlDefUPP(MXEditControlDefProc);
  return gEditTextDefUPP;
}

void BeginEditControlMessage(ControlRef, EditMessageState *saved) {
  CGrafPtr port = GetQDGlobalsThePort();
  saved->textMode = GetPortTextMode(port);
  saved->textFlags = CXSetAntiAliasText(port, 0);
  saved->window = nullptr;
}

void EndEditControlMessage(const EditMessageState *saved) {
  CGrafPtr port = GetQDGlobalsThePort();
  TextMode(saved->textMode);
  (void)CXSetAntiAliasText(port, uint8_t(saved->textFlags));
}

void DrawEditControl(ControlRef control, VXTEHandle te, bool enabled, bool textOnly) {
  if (!textOnly)
    eraseFocusBand(control);
  DrawEditControlText(control, te, enabled, grayishTextOr);
  const bool focused = hasFocus(control);
  if (!textOnly) {
    const Rect bounds = boundsOf(control);
    (void)DrawThemeEditTextFrame(&bounds, enabled ? kThemeStateActive : kThemeStateInactive);
    if (focused && enabled)
      (void)DrawThemeFocusRect(&bounds, true);
  }
  // The record shows its caret exactly while the field is focused and enabled.
  const bool wanted = focused && enabled;
  if (bool((*te)->active) != wanted)
    TESetActive(control, wanted);
}

void DrawEditControlFocus(ControlRef control, bool gaining) {
  const Rect bounds = boundsOf(control);
  if (gaining) {
    (void)DrawThemeFocusRect(&bounds, true);
    return;
  }
  eraseFocusBand(control);
  (void)DrawThemeEditTextFrame(&bounds, frameState(control));
}

SInt32 EditControlRegionMessage(ControlRef control, intptr_t param) {
  // The high bit of the parameter asks for an empty region.
  constexpr uintptr_t kHighBit = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1);
  auto region = reinterpret_cast<RgnHandle>(uintptr_t(param) & ~kHighBit);
  if (!region)
    return 0;
  if (uintptr_t(param) & kHighBit)
    SetEmptyRgn(region);
  else
    CalcEditControlRegion(control, region);
  return 0;
}

SInt32 EditControlNewMessageAnswer() { return kControlSupportsNewMessages; }

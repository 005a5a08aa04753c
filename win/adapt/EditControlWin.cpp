// EditControlWin.cpp - the Windows form of the edit-text field: no focus ring, the theme frame only, the framework's current window set to the field's around every message, and the definition registered as definition 17 of the Windows Control Manager.
//
// The field itself (record, style, keys, clicks, focus, tagged data) is
// shared with the Mac program (EditControl.cpp). Password fields (procID
// 274) are fields of this definition too: their record shows bullets.
#include "framework/draw/EditControl.h"

#include "framework/draw/DrawInterface.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/Appearance.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"

namespace {

// The Windows layer's grey text mode; the record's one-byte text mode cannot
// carry it, so a disabled field draws its text in grey instead.
constexpr int16_t kWinGreyTextMode = 257;

} // namespace

ControlDefUPP EditControlDefinition() {
  if (!gEditTextDefUPP) {
    gEditTextDefUPP = NewControlDefUPP(MXEditControlDefProc);
    VDRRegisterControlDefinition(kEditControlDefinitionId, gEditTextDefUPP);
  }
  return gEditTextDefUPP;
}

void BeginEditControlMessage(ControlRef control, EditMessageState *saved) {
  saved->textMode = GetPortTextMode(GetQDGlobalsThePort());
  saved->textFlags = 0;
  VXWindow *window = EditControlWindow(control);
  saved->window = VXSetWindow(window);
  if (!window)
    (void)VXSetWindow(saved->window); // being made: the maker's window stays current
}

void EndEditControlMessage(const EditMessageState *saved) {
  TextMode(saved->textMode);
  (void)VXSetWindow(saved->window);
}

void DrawEditControl(ControlRef control, VXTEHandle te, bool enabled, bool textOnly) {
  DrawEditControlText(control, te, enabled, kWinGreyTextMode);
  if (!textOnly) {
    Rect bounds;
    GetControlBounds(control, &bounds);
    (void)DrawThemeEditTextFrame(&bounds, enabled ? kThemeStateActive : kThemeStateInactive);
  }
}

void DrawEditControlFocus(ControlRef, bool) {}

SInt32 EditControlRegionMessage(ControlRef, intptr_t) { return 0; }

SInt32 EditControlNewMessageAnswer() { return 0; }

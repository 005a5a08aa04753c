// TextMeasureMac.cpp - the Mac program's text widths at the window's text scale and drawing scale, and the printable font of printing windows.
#include "framework/draw/TextMeasure.h"

#include "framework/draw/Coordinates.h"
#include "framework/draw/PrintSession.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/Fonts.h"
#include "carbon/QuickDrawText.h"

#include <cstring>

namespace {

constexpr uint16_t kFirstSystemOfPrintFontCheck = 0x1000; // 10.0
constexpr Point kHundred = {100, 100};

int16_t gSubstitutionFont = -1; // fetched once
// The last family looked up and its answer, so repeated measuring in one font does not ask the
// font manager again.
int16_t gLastCheckedFont = -1;
bool gLastCheckedFontIsValid = false;

// Whether the window measures at its text scale over 100 per cent and
// divides the drawing scale back out.
bool measuresUnscaled(const VXWindow *w, bool unscaled) {
  return unscaled && w && w->altView == -1 &&
         ((w->flags & kVXWindowScaled) || w->textScaleV != 100 || w->textScaleH != 100);
}

void validateForPrinting() {
  VXWindow *w = _vx.currentWindow;
  // This can change the port's font, so callers run it before they measure.
  if (w && w->type == kVXWindowPrinting && _mx.systemVersion >= kFirstSystemOfPrintFontCheck)
    VXValidatePrintFont();
}

} // namespace

int16_t VXMeasureText(const char *text, int16_t length, bool unscaled) {
  int32_t n = length & 0x8000 ? int32_t(std::strlen(text)) : length;
  if (n <= 0)
    return 0;
  validateForPrinting();
  VXWindow *w = _vx.currentWindow;
  if (measuresUnscaled(w, unscaled)) {
    Point numer = {w->textScaleV, w->textScaleH};
    // The trailing edge of character n, with no slop, is the width of the whole run at the
    // window's text scale.
    int16_t width = CharToPixel(text, n, 0, n, 0, onlyStyleRun, numer, kHundred);
    // At a vScale of twice kVXScaleOne, a measured 200 comes back as 100.
    return int16_t(MulDiv32(width, kVXScaleOne, uint32_t(w->vScale)));
  }
  return TextWidth(text, 0, int16_t(n));
}

void VXGetTextExtents(const char *text, int16_t count, VXTextPosition *positions, bool unscaled) {
  // Set before the count is checked, so a caller with no characters still gets a valid first
  // position.
  positions[0] = 0;
  if (count <= 0)
    return;
  validateForPrinting();
  VXWindow *w = _vx.currentWindow;
  bool scaledDown = unscaled && w && w->altView == -1 && (w->flags & kVXWindowScaled);
  if (scaledDown) {
    Point numer = {w->textScaleV, w->textScaleH};
    MeasureJustified(text, count, 0, positions, onlyStyleRun, numer, kHundred);
    // Takes the text scale back out: at 200 per cent, a position of 60 becomes 30.
    for (int16_t i = 1; i <= count; ++i)
      positions[i] = MulDiv16(positions[i], 100, w->textScaleH);
  } else {
    MeasureJustified(text, count, 0, positions, onlyStyleRun, Point{1, 1}, Point{1, 1});
  }
  positions[0] = 0;
}

void VXValidatePrintFont() {
  CGrafPtr port = GetQDGlobalsThePort();
  int16_t family = GetPortTextFont(port);
  // Negative means not fetched yet.
  if (gSubstitutionFont < 0)
    gSubstitutionFont = VXGetDefaultFontFamily(nullptr);
  // The substitute is accepted without a check, so it is not replaced by itself.
  if (family == gSubstitutionFont)
    return;
  if (family != gLastCheckedFont) {
    FMFont font = kInvalidFont;
    gLastCheckedFont = family;
    // Valid needs both a successful call and a real font; the preset kInvalidFont covers a call
    // that leaves it unset.
    gLastCheckedFontIsValid =
        FMGetFontFromFontFamilyInstance(family, int16_t(GetPortTextFace(port) & 0xFF), &font,
                                        nullptr) == noErr &&
        font != kInvalidFont;
  }
  if (gLastCheckedFontIsValid)
    return;
  // Reached for a cached invalid family too: the lookup is skipped, but the port may have been
  // given that font again and needs the substitute each time.
  TextFont(gSubstitutionFont);
  VXWindow *w = _vx.currentWindow;
  if (w && w->type == kVXWindowPrinting && w->printRecord)
    w->printRecord->fontSubstituted = 1;
}

// TextMeasureWin.cpp - the Windows program's text widths: the Windows Carbon layer's scaled text widths and GDI's character extents, at the window's text scale.
#include "framework/draw/TextMeasure.h"

#include "framework/draw/Coordinates.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "win/carbon/CarbonPrivate.h"

#include <cstring>

namespace {

constexpr Point kHundred = {100, 100};

// Whether the window measures at its text scale over 100 per cent.
bool measuresUnscaled(const VXWindow *w, bool unscaled) {
  return unscaled && w && w->altView == -1 &&
         ((w->flags & kVXWindowScaled) || w->textScaleV != 100 || w->textScaleH != 100);
}

} // namespace

// VXMeasureText: the unscaled width is the layer's width at the text
// scale, which the layer's port scale already leaves undivided.
int16_t VXMeasureText(const char *text, int16_t length, bool unscaled) {
  const int32_t n = length & 0x8000 ? int32_t(std::strlen(text)) : length;
  if (n <= 0)
    return 0;
  VXWindow *w = _vx.currentWindow;
  if (measuresUnscaled(w, unscaled))
    return VDRTextWidthScaled(text, 0, int16_t(n), Point{w->textScaleV, w->textScaleH}, kHundred);
  return TextWidth(text, 0, int16_t(n));
}

// VXGetTextExtents: GDI's extents of every prefix; with the unscaled flag
// in a scaled main pane the port's text scale is multiplied by the
// window's for the measurement and put back afterwards.
void VXGetTextExtents(const char *text, int16_t count, VXTextPosition *positions, bool unscaled) {
  positions[0] = 0;
  if (count <= 0)
    return;
  VXWindow *w = _vx.currentWindow;
  GrafPtr port = GetQDGlobalsThePort();
  VDRPort *p = VDRPortOf(port);
  const bool scaled = unscaled && w && w->altView == -1 && (w->flags & kVXWindowScaled);
  Point32 saved = {0, 0};
  if (scaled)
    VDRScalePortText(port, Point{w->textScaleV, w->textScaleH}, kHundred, &saved);
  VDRPreparePortText(port);
  HDC dc = p ? p->hdc : nullptr;
  INT fit = 0;
  SIZE total = {0, 0};
  if (!dc || !GetTextExtentExPointA(dc, text, count, INT_MAX, &fit, positions + 1, &total))
    std::memset(positions + 1, 0, sizeof(VXTextPosition) * size_t(count));
  if (scaled && p) {
    p->scaleV = saved.v;
    p->scaleH = saved.h;
  }
}

// VXValidatePrintFont: GDI substitutes a printable face by itself, so any
// family prints as it is.
void VXValidatePrintFont() {}

// TextProcsWin.cpp - the Windows program's text procedures: text at the window's scales through the Windows Carbon layer's scaled text, mirrored by the layer, and the flips of 1-bit images on a copy of their bits.
//
// Rotation is the port's (VXSetTextRotation gives it to the layer), so the
// procedures only choose the scale; there are no picture comments.
#include "framework/draw/TextProcs.h"

#include "framework/draw/DisplayList.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/Scaling.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "win/carbon/CarbonPrivate.h"

#include <cstring>

VXWindow *gOffScreenMirrorWindow = nullptr;

namespace {

constexpr Point kOneToOne = {1, 1};
constexpr Point kHundred = {100, 100};

int32_t textLength(const char *text, int16_t length) {
  return length & 0x8000 ? int32_t(std::strlen(text)) : length;
}

// Text at a ratio, mirrored when the window asks for it.
void drawAt(VXWindow *w, const char *text, int16_t n, Point numer, Point denom) {
  if (w->textMirror)
    DrawMirroredText(w, text, n, numer, denom);
  else if (numer.v == denom.v && numer.h == denom.h)
    DrawText(text, 0, n);
  else
    VDRDrawTextScaled(text, 0, n, numer, denom);
}

} // namespace

// --- The table procedures ------------------------------------------------------------------

void VXStdText(const char *text, int16_t length) {
  const int32_t n = textLength(text, length);
  if (n <= 0)
    return;
  if (DLRecording())
    return DLRecordText(text, int16_t(n));
  VXWindow *w = _vx.currentWindow;
  if (!w) {
    DrawText(text, 0, int16_t(n));
    return;
  }
  const bool scaledText = (w->flags & kVXWindowScaled) || w->textScaleV != 100 || w->textScaleH != 100;
  if (!scaledText) {
    drawAt(w, text, int16_t(n), kOneToOne, kOneToOne);
    return;
  }
  if (w->altView == -1) {
    // The layer places and scales the text itself; the pen stays as it is.
    drawAt(w, text, int16_t(n), Point{w->textScaleV, w->textScaleH}, kHundred);
    return;
  }
  Point pen;
  GetPen(&pen);
  PointsToScale(w, &pen, 1);
  MoveTo(pen.h, pen.v);
  drawAt(w, text, int16_t(n), kOneToOne, kOneToOne);
  GetPen(&pen);
  PointsFromScale(w, &pen, 1);
  MoveTo(pen.h, pen.v);
}

// VXLStdText: never mirrored.
void VXLStdText(const char *text, int16_t length) {
  const int32_t n = textLength(text, length);
  if (n <= 0)
    return;
  VXWindow *w = _vx.currentWindow;
  if (!w || !(w->flags & kVXWindowScaled)) {
    DrawText(text, 0, int16_t(n));
    return;
  }
  if (w->altView == -1) {
    VDRDrawTextScaled(text, 0, int16_t(n), Point{w->textScaleV, w->textScaleH}, kHundred);
    return;
  }
  Point32 pen;
  VXLGetPenPosition(&pen);
  LPointsToScale(w, &pen, 1);
  VXMoveTo(pen.h, pen.v);
  DrawText(text, 0, int16_t(n));
  VXLGetPenPosition(&pen);
  LPointsFromScale(w, &pen, 1);
  VXMoveTo(pen.h, pen.v);
}

// --- Mirrored text -------------------------------------------------------------------------

// DrawMirroredText: the layer mirrors text through its world transform.
// FIXME: systems without world transforms (the layer's Windows 9x flag)
// need the off-screen method (a 1-bit image flipped and copied back); the
// program never runs on one.
void DrawMirroredText(VXWindow *, const char *text, int16_t length, Point numerator, Point denominator) {
  VDRTextMirror(true);
  VDRDrawTextScaled(text, 0, length, numerator, denominator);
  VDRTextMirror(false);
}

// --- Image flips ---------------------------------------------------------------------------

namespace {

// Flips a copy of a 1-bit image's pixels and writes it back.
void flipCopy(VXPixelImageRecord *image, bool (*flip)(uint8_t *, int32_t, int32_t, int32_t)) {
  if (!image)
    return;
  Ptr bits = VXGetPixelImageBits(nullptr, image);
  if (!bits)
    return;
  PtrGuard keep(bits);
  const int32_t rowBytes = VXPixelImageRowBytes(image);
  if (flip(reinterpret_cast<uint8_t *>(bits), rowBytes, image->width, image->height))
    VXSetPixelImageBits(image, bits, rowBytes * image->height);
}

} // namespace

void FlipImageX(VXPixelImageRecord *image) { flipCopy(image, FlipRowsX); }

void FlipImageY(VXPixelImageRecord *image) { flipCopy(image, FlipRowsY); }

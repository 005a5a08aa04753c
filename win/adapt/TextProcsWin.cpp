// TextProcsWin.cpp - the Windows program's text procedures: text at the window's scales through the Windows Carbon layer's scaled text, mirrored by the layer (or through a 1-bit image without world transforms), and the flips of 1-bit images on a copy of their bits.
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

// DrawMirroredText: the layer mirrors text through its world transform;
// a system without world transforms (the layer's Windows 9x flag) draws
// none, so there the text goes through a 1-bit image as in the Mac program.
void DrawMirroredText(VXWindow *window, const char *text, int16_t length, Point numerator, Point denominator) {
  if (VDRIsWin9x()) {
    DrawMirroredTextOffScreen(window, text, length, numerator, denominator);
    return;
  }
  VDRTextMirror(true);
  VDRDrawTextScaled(text, 0, length, numerator, denominator);
  VDRTextMirror(false);
}

// CalcTextImagingRect: the layer's text bounds already stand at the pen,
// pinned to it on the side where the text starts.
void CalcTextImagingRect(const char *text, int16_t length, Point, int16_t, Point numerator, Point denominator,
                         Rect *rect) {
  VDRGetTextBounds(text, length, numerator, denominator, rect);
}

VXPixelImageRecord *NewMirrorImage(int16_t width, int16_t height) {
  return VXCreatePixelImageEx(nullptr, width, height, 1, 0);
}

void DrawMirrorImageText(const char *text, int16_t length, int16_t rotation, Point numerator, Point denominator) {
  VDRTextRotation(rotation);
  VDRDrawTextScaled(text, 0, length, numerator, denominator);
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

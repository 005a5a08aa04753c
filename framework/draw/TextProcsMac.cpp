// TextProcsMac.cpp - the Mac program's text procedures: text at the window's scales, through ATSUI, mirrored through a 1-bit image, and the picture comments of rotated and mirrored text.
//
// Divisions: the table procedures; ATSUI text; picture comments; mirrored
// text; image flips.
#include "framework/draw/TextProcs.h"

#include "framework/draw/ATSUIText.h"
#include "framework/draw/DisplayList.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/QuartzPorts.h"
#include "framework/draw/Scaling.h"
#include "framework/draw/StdProcs.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/MacMemory.h"
#include "carbon/QuickDrawText.h"

#include <cstring>

namespace {

constexpr uint16_t kFirstQuartzPrintingSystem = 0x1000; // 10.0
constexpr Point kOneToOne = {1, 1};
constexpr Point kHundred = {100, 100};

int32_t textLength(const char *text, int16_t length) {
  return length & 0x8000 ? int32_t(std::strlen(text)) : length;
}

// Asks for both a system before 10.0 and the window's flag; from 10.0 on the flag has no effect
// here.
bool oldPrinterBitmaps(const VXWindow *w) {
  return _vx.systemVersion < kFirstQuartzPrintingSystem && (w->flags & kVXWindowRotatedTextBitmap);
}

bool throughATSUI(const VXWindow *w) {
  return w->textRotation != 0 || (w->flags & kVXWindowATSUIText);
}

// Draws the text in one of the three ways, with a picture comment around
// it when one is needed; comments are made only at the window's text scale.
void drawStyled(VXWindow *w, const char *text, int16_t n, Point numer, Point denom,
                bool comments, bool justified) {
  // Mirroring is tested first, so text both mirrored and rotated goes through DrawMirroredText,
  // which reads the rotation from the window itself.
  bool mirrored = w->textMirror != 0;
  bool comment = false;
  if (mirrored) {
    comment = comments && MacTextBeginPicComment(text, n, w->textRotation, true, numer, denom);
    DrawMirroredText(w, text, n, numer, denom);
  } else if (throughATSUI(w)) {
    comment = comments && MacTextBeginPicComment(text, n, w->textRotation, false, numer, denom);
    DrawTextATSUI(w, text, n, numer, denom);
  } else if (justified) {
    DrawJustified(text, n, 0, onlyStyleRun, numer, denom);
  } else {
    // Draws at the port's own size; numer and denom are not used on this path.
    DrawText(text, 0, n);
  }
  // Closes just what was begun: MacTextBeginPicComment answers false when it recorded no opening
  // comment, and an end without a beginning would unbalance the picture.
  if (comment)
    PicComment(kPicTextEnd, 0, nullptr);
}

} // namespace

// --- The table procedures ------------------------------------------------------------------

void VXStdText(const char *text, int16_t length) {
  int32_t n = textLength(text, length);
  if (n <= 0)
    return;
  VXWindow *w = _vx.currentWindow;
  // Done ahead of the recording branch, so text that is recorded has its font checked as well.
  if (w && w->type == kVXWindowPrinting && _vx.systemVersion >= kFirstQuartzPrintingSystem)
    VXValidatePrintFont();
  // While a display list records, the text goes there and nothing is drawn here.
  if (DLRecording())
    return DLRecordText(text, int16_t(n));
  if (!w) {
    DrawText(text, 0, int16_t(n));
    return;
  }
  bool scaledText = (w->flags & kVXWindowScaled) || w->textScaleV != 100 || w->textScaleH != 100;
  if (!scaledText) {
    drawStyled(w, text, int16_t(n), kOneToOne, kOneToOne, true, false);
    return;
  }
  // The pen is held in window coordinates, but the drawing below works in scaled ones. It is
  // converted before the text and back after it, so the caller finds it past the text in its own
  // coordinates.
  Point pen;
  GetPen(&pen);
  PointsToScale(w, &pen, 1);
  MoveTo(pen.h, pen.v);
  // The text scale applies just when altView is -1. Otherwise the text is drawn one to one at the
  // scaled pen, without picture comments.
  if (w->altView == -1)
    drawStyled(w, text, int16_t(n), Point{w->textScaleV, w->textScaleH}, kHundred, true, true);
  else
    drawStyled(w, text, int16_t(n), kOneToOne, kOneToOne, false, false);
  GetPen(&pen);
  PointsFromScale(w, &pen, 1);
  MoveTo(pen.h, pen.v);
}

void VXLStdText(const char *text, int16_t length) {
  VXWindow *w = _vx.currentWindow;
  QZPort *qz = w ? VXGetWindowQZPort(w) : nullptr;
  // Without a Quartz port, the QuickDraw procedure does the whole job, including the length check.
  if (!qz) {
    VXStdText(text, length);
    return;
  }
  int32_t n = textLength(text, length);
  if (n <= 0)
    return;
  if (w->flags & kVXWindowScaled) {
    // The same round trip as in VXStdText, with 32-bit points: to scale, draw, and back. The
    // Quartz port's pen carries the position through the drawing.
    Point32 pen;
    VXLGetPenPosition(&pen);
    LPointsToScale(w, &pen, 1);
    QZMoveTo(qz, pen.h, pen.v);
    // One ratio, taken from the vertical text scale, serves for the whole text: 150 per cent gives
    // 150/100, and a window with another altView gives 1/1.
    int16_t numerator = w->altView == -1 ? w->textScaleV : 1;
    int16_t denominator = w->altView == -1 ? 100 : 1;
    QZDrawText(qz, text, int16_t(n), w->textRotation, w->textMirror != 0, numerator, denominator);
    // Point32 holds v before h, hence the order here, while the move calls take h first.
    pen = {qz->penV, qz->penH};
    LPointsFromScale(w, &pen, 1);
    VXMoveTo(pen.h, pen.v);
    return;
  }
  QZDrawText(qz, text, int16_t(n), w->textRotation, w->textMirror != 0, 1, 1);
  // Brings the QuickDraw pen to where Quartz ended, so later drawing goes on from the end of the
  // text.
  MoveTo(int16_t(qz->penH), int16_t(qz->penV));
}

// --- ATSUI text ----------------------------------------------------------------------------

void DrawTextATSUI(VXWindow *window, const char *text, int16_t length, Point numerator,
                   Point denominator) {
  if (length <= 0)
    return;
  if (window->type == kVXWindowOnScreen)
    SetupThePort();
  CGrafPtr port = GetQDGlobalsThePort();
  // Unrotated text does not go as a bitmap. Rotated text does in a printing window when
  // oldPrinterBitmaps asks for it, and in other windows while a picture is being recorded in the
  // port.
  bool asBitmap = window->textRotation != 0 &&
                  (window->type == kVXWindowPrinting ? oldPrinterBitmaps(window)
                                                     : IsPortPictureBeingDefined(port));
  if (asBitmap)
    (void)ATSDrawTextAsBitmap(text, length, window->textRotation, numerator, denominator);
  else
    (void)ATSDrawText(nullptr, text, length, window->textRotation, numerator, denominator,
                      nullptr);
}

// --- Picture comments ----------------------------------------------------------------------

bool MacTextBeginPicComment(const char *text, int16_t length, int16_t rotation, bool mirrored,
                            Point numerator, Point denominator) {
  VXWindow *w = _vx.currentWindow;
  // Upright, unmirrored text needs no comment; plain drawing describes it fully.
  if ((rotation == 0 && !mirrored) || !w)
    return false;
  CGrafPtr port = GetQDGlobalsThePort();
  // A printing window wants the comments for mirrored text or for old printers' bitmaps; another
  // window wants them just while its port records a picture.
  if (w->type == kVXWindowPrinting ? !(mirrored || oldPrinterBitmaps(w))
                                   : !IsPortPictureBeingDefined(port))
    return false;
  // The moves and the text below shift the pen. It is put back on both ways out from here, so that
  // the real drawing starts where the caller left it.
  Point saved;
  GetPen(&saved);
  int16_t r = NormalizeRotationDegrees(rotation);
  // One unit at the text scale: 200/100 gives 2. Mirrored text at 90 degrees then moves by (2, 2),
  // unmirrored by (2, 0), because l is 0 unless mirrored.
  int16_t g = MulDiv16(1, numerator.v, denominator.v);
  int16_t l = mirrored ? g : 0;
  switch (r) {
  case 0: Move(l, 0); break;
  case 90: Move(g, l); break;
  case 180: Move(int16_t(-l), g); break;
  case 270: Move(0, int16_t(-l)); break;
  default: break;
  }
  Point penSize;
  GetPortPenSize(port, &penSize);
  // A pen of no size lets the line be recorded without leaving a mark; the old size is restored
  // right after.
  PenSize(0, 0);
  Line(0, 0); // records the position in the picture
  PenSize(penSize.h, penSize.v);

  Handle begin = NewHandle(10);
  if (!begin) {
    // No comment was recorded yet, so the caller must be told false and not send the closing one.
    MoveTo(saved.h, saved.v);
    return false;
  }
  // TextBegin: justification, flip, angle, line, fixed-point angle, in the
  // printer's (little-endian) order, field by field.
  uint8_t flip = !mirrored ? 0 : (r == 0 || r == 180) ? 1 : 2;
  Fixed angle = FixRatio(r, 1);
  uint8_t *b = reinterpret_cast<uint8_t *>(*begin);
  // The low byte goes first. For r = 270, which is 0x010E, the angle field is 0E 01, and the
  // fixed-point angle 0x010E0000 is 00 00 0E 01.
  b[0] = 4;
  b[1] = flip;
  b[2] = uint8_t(r & 0xFF);
  b[3] = uint8_t(r >> 8);
  b[4] = 1;
  b[5] = 0;
  for (int k = 0; k < 4; ++k)
    b[6 + k] = uint8_t(uint32_t(angle) >> (8 * k));
  PicComment(kPicTextBegin, 10, begin);
  // PicComment does not take the handle over, so it is released here.
  DisposeHandle(begin);
  // A zero centre. If the handle cannot be had, this comment is left out and the text comment
  // already begun still stands.
  if (Handle centre = NewHandleClear(8)) {
    PicComment(kPicTextCenter, 8, centre);
    DisposeHandle(centre);
  }
  // The text itself goes into the picture invisibly.
  RgnHandle clip = NewRgn();
  if (clip) {
    // The port's clip is copied first, since ClipRect overwrites it; SetClip puts it back after
    // the text.
    GetClip(clip);
    Rect none = {0, 0, 0, 0};
    ClipRect(&none);
  }
  // Equal numerators and denominators mean no scaling, so plain DrawText is enough.
  if (numerator.v == denominator.v && numerator.h == denominator.h)
    DrawText(text, 0, length);
  else
    DrawJustified(text, length, 0, onlyStyleRun, numerator, denominator);
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  MoveTo(saved.h, saved.v);
  return true;
}

// --- Mirrored text -------------------------------------------------------------------------

void CalcTextImagingRect(const char *text, int16_t length, Point pen, int16_t rotation,
                         Point numerator, Point denominator, Rect *rect) {
  (void)ATSCalcTextBounds(text, length, rotation, numerator, denominator, rect);
  // The bounds come relative to the text's own start, so they are moved to the pen.
  OffsetRect(rect, pen.h, pen.v);
  // The first glyph's ink may begin a little off the pen: with the pen at 50 and ink from 52, left
  // becomes 50. DrawMirroredTextOffScreen reflects the image about this edge, so it has to lie on
  // the pen.
  switch (NormalizeRotationDegrees(rotation)) {
  case 0: rect->left = pen.h; break;
  case 90: rect->top = pen.v; break;
  case 180: rect->right = pen.h; break;
  case 270: rect->bottom = pen.v; break;
  default: break;
  }
}

VXPixelImageRecord *NewMirrorImage(int16_t width, int16_t height) {
  // One bit per pixel. The caller passes a width rounded up to a multiple of 8, destroys the image
  // when done, and gives up on null.
  return VXCreatePixelImageEx(nullptr, width, height, 1, 0, 0);
}

void DrawMirrorImageText(const char *text, int16_t length, int16_t rotation, Point numerator, Point denominator) {
  (void)ATSDrawText(nullptr, text, length, rotation, numerator, denominator, nullptr);
}

void DrawMirroredText(VXWindow *window, const char *text, int16_t length, Point numerator,
                      Point denominator) {
  // The off-screen form calls back into this file for the bounds, the image, the drawing and the
  // flips.
  DrawMirroredTextOffScreen(window, text, length, numerator, denominator);
}

// --- Image flips ---------------------------------------------------------------------------

void FlipImageX(VXPixelImageRecord *image) {
  // Whole bytes are reversed, so padding moves from the right end to the left: text 13 wide in a
  // 16-wide image then starts at column 3. DrawMirroredTextOffScreen shifts its source rect by
  // that pad.
  if (image && image->bits)
    (void)FlipRowsX(reinterpret_cast<uint8_t *>(*image->bits), image->rowBytes, image->width, image->height);
}

void FlipImageY(VXPixelImageRecord *image) {
  // Rows are swapped whole, so columns keep their place and the source rect needs no shift. With
  // an odd height the middle row stays where it is.
  if (image && image->bits)
    (void)FlipRowsY(reinterpret_cast<uint8_t *>(*image->bits), image->rowBytes, image->width, image->height);
}

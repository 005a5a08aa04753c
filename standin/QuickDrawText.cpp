// QuickDrawText.cpp - the stand-in's QuickDraw text: port text settings, drawing, measuring and truncation.
//
// Text goes through the port's text and measuring procedures to StdText and
// StdTxMeas. Widths are those of the port's font file at its size and face
// (FontEngine.cpp): each byte's whole-pixel advance, plus the port's
// character extra and, for spaces, its space extra (16.16 pixels, the total
// rounded). StdText paints the glyphs at exactly those positions, so what
// is measured is what is drawn; it also records the text in the drawing log
// with the pen position, the font, size and face.
#include "carbon/QuickDrawText.h"

#include "carbon/Fonts.h"
#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr UInt8 kEllipsis = 0xC9;

bool gFractEnable = false;
bool gAntiAliased = true;
SInt16 gAntiAliasMinSize = 4;

const FontFace *portFont(const OpaqueGrafPtr &port) {
  return FindFont(port.textFont, port.textSize, port.textFace);
}

// Width of count bytes in a port's settings, in 16.16 pixels.
int64_t fixedWidth(const OpaqueGrafPtr &port, const UInt8 *text, int32_t count) {
  const FontFace *font = portFont(port);
  int64_t width = 0;
  for (int32_t k = 0; k < count; ++k)
    width += FixedByteWidth(font, text[k], port.charExtra, port.spaceExtra);
  return width;
}

// Paints text at the pen, scaled by numer / denom about it, in the port's
// text mode: srcOr (and the modes not named) the glyphs in the fore
// colour, srcCopy the same over the text's box in the back colour, srcBic
// the glyphs in the back colour, srcXor the glyphs inverting what lies
// under them, grayishTextOr the glyphs at half strength.
void paintText(OpaqueGrafPtr &port, const UInt8 *text, int32_t count, Point numer, Point denom) {
  const FontFace *font = portFont(port);
  FontInfo info = FaceMetrics(font);
  ShapedRun run = ShapeBytes(font, text, size_t(count), port.charExtra, port.spaceExtra);
  double sx = denom.h > 0 && numer.h > 0 ? double(numer.h) / denom.h : 1;
  double sy = denom.v > 0 && numer.v > 0 ? double(numer.v) / denom.v : 1;
  Point pen = port.pen.pnLoc;
  Rect box{SInt16(pen.v - std::ceil(info.ascent * sy)), pen.h,
           SInt16(pen.v + std::ceil((info.descent + 1) * sy)),
           SInt16(pen.h + std::ceil(run.advance * sx))};
  Bands area = RectBands(box);
  PortCairo drawing(port, area);
  cairo_t *cr = drawing.get();
  if (!cr)
    return;
  auto source = [cr](const RGBColor &c) {
    cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
  };
  if (port.textMode == srcCopy) {
    source(port.back);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
  }
  switch (port.textMode) {
  case srcBic:
    source(port.back);
    break;
  case srcXor:
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    break;
  case grayishTextOr:
    cairo_set_source_rgba(cr, port.fore.red / 65535.0, port.fore.green / 65535.0,
                          port.fore.blue / 65535.0, 0.5);
    break;
  default:
    source(port.fore);
  }
  cairo_translate(cr, pen.h, pen.v);
  cairo_scale(cr, sx, sy);
  DrawRun(cr, font, run, 0, 0, false, port.textFace & underline, port.textMode != srcXor);
  AddDirty(port, ClipToPort(port, area));
}

int32_t roundFixed(int64_t fixed) { return int32_t((fixed + 0x8000) >> 16); }

// Scales a width by numer / denom (their h components), rounding.
int32_t scaled(int32_t width, Point numer, Point denom) {
  if (denom.h == 0 || numer.h == denom.h)
    return width;
  return int32_t((int64_t(width) * numer.h + denom.h / 2) / denom.h);
}

void textCall(const void *text, SInt16 count, Point numer, Point denom) {
  CallPortProc<&CQDProcs::textProc, StdText>(count, text, numer, denom);
}

SInt16 measureCall(const void *text, SInt16 count, Point numer, Point denom) {
  FontInfo info;
  return CallPortProc<&CQDProcs::txMeasProc, StdTxMeas>(count, text, &numer, &denom, &info);
}

constexpr Point kOne = {1, 1};

} // namespace

void TextFont(SInt16 font) { CurrentPort().textFont = font; }
void TextFace(StyleParameter face) { CurrentPort().textFace = Style(face); }
void TextMode(SInt16 mode) { CurrentPort().textMode = mode; }
void TextSize(SInt16 size) { CurrentPort().textSize = size; }
void SpaceExtra(Fixed extra) { CurrentPort().spaceExtra = extra; }
void CharExtra(Fixed extra) { CurrentPort().charExtra = extra; }

SInt16 GetPortTextFont(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->textFont : 0;
}

Style GetPortTextFace(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->textFace : 0;
}

SInt16 GetPortTextMode(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->textMode : SInt16(srcOr);
}

SInt16 GetPortTextSize(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->textSize : 0;
}

Fixed GetPortSpExtra(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->spaceExtra : 0;
}

SInt16 GetPortChExtra(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? SInt16(record->charExtra >> 16) : 0;
}

// --- Drawing and measuring -----------------------------------------------------------------------

void StdText(SInt16 count, const void *textAddr, Point numer, Point denom) {
  OpaqueGrafPtr &port = CurrentPort();
  if (count <= 0 || !textAddr)
    return;
  std::string text(static_cast<const char *>(textAddr), size_t(count));
  Point pen = port.pen.pnLoc;
  int32_t width = scaled(roundFixed(fixedWidth(port, static_cast<const UInt8 *>(textAddr), count)),
                         numer, denom);
  bool shown = port.penVisibility >= 0;
  if (shown)
    paintText(port, static_cast<const UInt8 *>(textAddr), count, numer, denom);
  // Text entries carry the text mode instead of the pen mode.
  LogDraw(&port, "DrawText",
          {pen.h, pen.v, port.textFont, port.textSize, port.textFace, numer.h, denom.h},
          std::move(text), shown)
      .mode = port.textMode;
  port.pen.pnLoc.h = SInt16(pen.h + width);
}

SInt16 StdTxMeas(SInt16 byteCount, const void *textAddr, Point *numer, Point *denom,
                 FontInfo *info) {
  OpaqueGrafPtr &port = CurrentPort();
  if (info)
    *info = FaceMetrics(portFont(port));
  if (byteCount <= 0)
    return 0;
  int32_t width = roundFixed(fixedWidth(port, static_cast<const UInt8 *>(textAddr), byteCount));
  if (numer && denom)
    width = scaled(width, *numer, *denom);
  return SInt16(std::clamp<int32_t>(width, -32768, 32767));
}

void DrawChar(CharParameter ch) {
  UInt8 byte = UInt8(ch);
  textCall(&byte, 1, kOne, kOne);
}

void DrawString(ConstStr255Param s) {
  if (s && s[0])
    textCall(s + 1, s[0], kOne, kOne);
}

void DrawText(const void *textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (textBuf && byteCount > 0)
    textCall(static_cast<const UInt8 *>(textBuf) + firstByte, byteCount, kOne, kOne);
}

SInt16 CharWidth(CharParameter ch) {
  UInt8 byte = UInt8(ch);
  return measureCall(&byte, 1, kOne, kOne);
}

SInt16 StringWidth(ConstStr255Param s) { return s ? measureCall(s + 1, s[0], kOne, kOne) : 0; }

SInt16 TextWidth(const void *textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || byteCount <= 0)
    return 0;
  return measureCall(static_cast<const UInt8 *>(textBuf) + firstByte, byteCount, kOne, kOne);
}

void GetFontInfo(FontInfo *info) {
  if (info)
    *info = FaceMetrics(portFont(CurrentPort()));
}

// --- Scaled and justified text -------------------------------------------------------------------

void DrawJustified(const void *textPtr, SInt32 textLength, Fixed slop,
                   JustStyleCode styleRunPosition, Point numer, Point denom) {
  (void)styleRunPosition;
  if (!textPtr || textLength <= 0)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  textCall(textPtr, SInt16(std::min<SInt32>(textLength, 32767)), numer, denom);
  // The slop widens the text's spaces: the pen ends that much further on.
  if (slop)
    port.pen.pnLoc.h = SInt16(port.pen.pnLoc.h + roundFixed(slop));
}

namespace {

// The position of each character edge of a run: edge k is where character k
// starts; the slop is spread evenly over the spaces.
std::vector<int32_t> edges(const OpaqueGrafPtr &port, const UInt8 *text, int32_t length,
                           Fixed slop, Point numer, Point denom) {
  int32_t spaces = int32_t(std::count(text, text + length, UInt8(' ')));
  std::vector<int32_t> out(size_t(length) + 1, 0);
  int64_t fixedPos = 0;
  for (int32_t k = 0; k < length; ++k) {
    fixedPos += fixedWidth(port, text + k, 1);
    if (text[k] == ' ' && spaces > 0)
      fixedPos += int64_t(slop) / spaces;
    out[size_t(k) + 1] = scaled(roundFixed(fixedPos), numer, denom);
  }
  return out;
}

} // namespace

void MeasureJustified(const void *textPtr, SInt32 textLength, Fixed slop, void *charLocs,
                      JustStyleCode styleRunPosition, Point numer, Point denom) {
  (void)styleRunPosition;
  if (!textPtr || !charLocs || textLength < 0)
    return;
  std::vector<int32_t> e =
      edges(CurrentPort(), static_cast<const UInt8 *>(textPtr), textLength, slop, numer, denom);
  auto *locs = static_cast<SInt16 *>(charLocs);
  for (size_t k = 0; k < e.size(); ++k)
    locs[k] = SInt16(std::clamp<int32_t>(e[k], -32768, 32767));
}

SInt16 CharToPixel(const void *textBuf, SInt32 textLength, Fixed slop, SInt32 offset,
                   SInt16 direction, JustStyleCode styleRunPosition, Point numer, Point denom) {
  (void)direction;
  (void)styleRunPosition;
  if (!textBuf || textLength <= 0)
    return 0;
  std::vector<int32_t> e =
      edges(CurrentPort(), static_cast<const UInt8 *>(textBuf), textLength, slop, numer, denom);
  offset = std::clamp<SInt32>(offset, 0, textLength);
  return SInt16(std::clamp<int32_t>(e[size_t(offset)], -32768, 32767));
}

SInt16 PixelToChar(const void *textBuf, SInt32 textLength, Fixed slop, Fixed pixelWidth,
                   Boolean *leadingEdge, Fixed *widthRemaining, JustStyleCode styleRunPosition,
                   Point numer, Point denom) {
  (void)styleRunPosition;
  if (leadingEdge)
    *leadingEdge = true;
  if (!textBuf || textLength <= 0) {
    if (widthRemaining)
      *widthRemaining = pixelWidth;
    return 0;
  }
  std::vector<int32_t> e =
      edges(CurrentPort(), static_cast<const UInt8 *>(textBuf), textLength, slop, numer, denom);
  int32_t x = roundFixed(pixelWidth);
  if (x >= e.back()) {
    if (widthRemaining)
      *widthRemaining = Fixed((x - e.back()) << 16);
    if (leadingEdge)
      *leadingEdge = false;
    return SInt16(textLength);
  }
  if (widthRemaining)
    *widthRemaining = -1;
  for (SInt32 k = 0; k < textLength; ++k)
    if (x < e[size_t(k) + 1]) {
      // The nearer edge of the character under x.
      bool nearerStart = x - e[size_t(k)] < e[size_t(k) + 1] - x;
      if (leadingEdge)
        *leadingEdge = nearerStart;
      return SInt16(nearerStart ? k : k + 1);
    }
  return SInt16(textLength);
}

// --- Truncation -----------------------------------------------------------------------------------

namespace {

// Truncates bytes to fit width, answering the new bytes and the result code.
SInt16 truncate(std::string &text, SInt16 width, TruncCode truncWhere) {
  auto widthOf = [](const std::string &s) {
    return s.empty() ? 0 : TextWidth(s.data(), 0, SInt16(s.size()));
  };
  if (widthOf(text) <= width)
    return notTruncated;
  SInt16 ellipsis = CharWidth(kEllipsis);
  if (ellipsis > width) {
    text.clear();
    return truncErr;
  }
  // Keep the most characters that fit with the ellipsis: all at the start
  // for truncEnd; half from each end (the extra one at the start) for
  // truncMiddle.
  for (size_t keep = text.size() - 1;; --keep) {
    std::string candidate;
    if (truncWhere == truncMiddle) {
      size_t head = (keep + 1) / 2, tail = keep / 2;
      candidate = text.substr(0, head) + char(kEllipsis) + text.substr(text.size() - tail);
    } else {
      candidate = text.substr(0, keep) + char(kEllipsis);
    }
    if (widthOf(candidate) <= width || keep == 0) {
      text = candidate;
      return truncated;
    }
  }
}

} // namespace

SInt16 TruncString(SInt16 width, Str255 theString, TruncCode truncWhere) {
  if (!theString)
    return truncErr;
  std::string text(reinterpret_cast<const char *>(theString + 1), theString[0]);
  SInt16 result = truncate(text, width, truncWhere);
  theString[0] = UInt8(text.size());
  std::copy(text.begin(), text.end(), theString + 1);
  return result;
}

SInt16 TruncText(SInt16 width, Ptr textPtr, SInt16 *length, TruncCode truncWhere) {
  if (!textPtr || !length || *length < 0)
    return truncErr;
  std::string text(textPtr, size_t(*length));
  SInt16 result = truncate(text, width, truncWhere);
  std::copy(text.begin(), text.end(), textPtr);
  *length = SInt16(text.size());
  return result;
}

// --- Rendering switches ---------------------------------------------------------------------------

void SetFractEnable(Boolean fractEnable) { gFractEnable = fractEnable; }

OSStatus SetAntiAliasedTextEnabled(Boolean enable, SInt16 minFontSize) {
  gAntiAliased = enable;
  gAntiAliasMinSize = minFontSize;
  return 0;
}

Boolean IsAntiAliasedTextEnabled(SInt16 *minFontSize) {
  if (minFontSize)
    *minFontSize = gAntiAliasMinSize;
  return gAntiAliased;
}

UInt32 QDSwapPortTextFlags(CGrafPtr port, UInt32 newFlags) {
  OpaqueGrafPtr *record = port ? PortRecord(port) : &CurrentPort();
  if (!record)
    return 0;
  UInt32 old = record->textFlags;
  if (newFlags != kQDDontChangeFlags)
    record->textFlags = newFlags & kQDSupportedFlags;
  return old;
}

UInt32 QDSwapTextFlags(UInt32 newFlags) { return QDSwapPortTextFlags(&CurrentPort(), newFlags); }

// QuickDrawText.h - text in QuickDraw ports: font settings, drawing, measuring and truncation.
//
// Text is 8-bit Mac Roman. A port's text settings are its font family, size
// in points (0: the family's default size), face (style bits) and transfer
// mode. Drawing starts at the pen, on the baseline, and moves the pen right
// by the text's width. Family numbers and names are the Font Manager's
// (carbon/Fonts.h).
#pragma once

#include "carbon/QuickDraw.h"

typedef SInt16 CharParameter;
typedef SInt16 StyleParameter;
typedef SInt16 JustStyleCode;
typedef SInt16 TruncCode;

// Face bits.
enum : Style {
  normal = 0,
  bold = 1,
  italic = 2,
  underline = 4,
  outline = 8,
  shadow = 0x10,
  condense = 0x20,
  extend = 0x40,
};

struct FontInfo {
  SInt16 ascent;  // pixels above the baseline
  SInt16 descent; // pixels below it
  SInt16 widMax;  // widest character
  SInt16 leading; // space between lines
};

void TextFont(SInt16 font);
void TextFace(StyleParameter face);
void TextMode(SInt16 mode);
void TextSize(SInt16 size);
/// Extra width (16.16 pixels) added to every space, and to every character.
void SpaceExtra(Fixed extra);
void CharExtra(Fixed extra);

SInt16 GetPortTextFont(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
SInt16 GetPortTextMode(CGrafPtr port);
SInt16 GetPortTextSize(CGrafPtr port);
Fixed GetPortSpExtra(CGrafPtr port);
SInt16 GetPortChExtra(CGrafPtr port);

void DrawChar(CharParameter ch);
void DrawString(ConstStr255Param s);
// In the Windows program DrawText, a Win32 name too, lives in the layer's
// namespace vdr.
#if VX_WINDOWS
namespace vdr {
#endif
/// Draws byteCount bytes of textBuf from firstByte on.
void DrawText(const void *textBuf, SInt16 firstByte, SInt16 byteCount);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
SInt16 CharWidth(CharParameter ch);
SInt16 StringWidth(ConstStr255Param s);
SInt16 TextWidth(const void *textBuf, SInt16 firstByte, SInt16 byteCount);
/// The metrics of the current port's font, size and face.
void GetFontInfo(FontInfo *info);
/// The width of text scaled by numer / denom (both {v, h}; h is used), and
/// info when given; the bottleneck behind the measuring calls.
SInt16 StdTxMeas(SInt16 byteCount, const void *textAddr, Point *numer, Point *denom,
                 FontInfo *info);

// --- Scaled and justified text --------------------------------------------------------

// Style run positions of a single run.
inline constexpr JustStyleCode onlyStyleRun = 0;
inline constexpr JustStyleCode leftStyleRun = 1;
inline constexpr JustStyleCode rightStyleRun = 2;
inline constexpr JustStyleCode middleStyleRun = 3;

/// Draws text scaled by numer / denom, with slop extra pixels (16.16)
/// spread over its spaces.
void DrawJustified(const void *textPtr, SInt32 textLength, Fixed slop,
                   JustStyleCode styleRunPosition, Point numer, Point denom);
/// charLocs receives textLength + 1 positions: the left edge of each
/// character and the end of the text, scaled as DrawJustified draws them.
void MeasureJustified(const void *textPtr, SInt32 textLength, Fixed slop, void *charLocs,
                      JustStyleCode styleRunPosition, Point numer, Point denom);
/// The pixel position of the edge before byte offset in the text (leading
/// edge for direction 0), scaled by numer / denom.
SInt16 CharToPixel(const void *textBuf, SInt32 textLength, Fixed slop, SInt32 offset,
                   SInt16 direction, JustStyleCode styleRunPosition, Point numer, Point denom);
/// The byte offset nearest to pixelWidth, and whether that is the leading
/// edge of a character.
SInt16 PixelToChar(const void *textBuf, SInt32 textLength, Fixed slop, Fixed pixelWidth,
                   Boolean *leadingEdge, Fixed *widthRemaining, JustStyleCode styleRunPosition,
                   Point numer, Point denom);

// --- Truncation ----------------------------------------------------------------------------

enum : TruncCode {
  truncEnd = 0,        // cut at the end
  truncMiddle = 0x4000, // cut in the middle
  smTruncEnd = 0,
  smTruncMiddle = 0x4000,
};
enum : SInt16 {
  notTruncated = 0,
  truncated = 1,
  truncErr = -1,
};

/// Shortens a length-byte string in place to fit width pixels in the current
/// port's font, putting an ellipsis (0xC9) where characters were cut.
/// Answers notTruncated, truncated or truncErr (width too small even for
/// the ellipsis: the string becomes empty).
SInt16 TruncString(SInt16 width, Str255 theString, TruncCode truncWhere);
/// The same for text in a buffer: *length shrinks to the new length.
SInt16 TruncText(SInt16 width, Ptr textPtr, SInt16 *length, TruncCode truncWhere);

// --- Rendering switches --------------------------------------------------------------------

/// Fractional character widths; the stand-in's metrics are whole pixels
/// either way.
void SetFractEnable(Boolean fractEnable);
/// Anti-aliased text from minFontSize points on.
OSStatus SetAntiAliasedTextEnabled(Boolean enable, SInt16 minFontSize);
Boolean IsAntiAliasedTextEnabled(SInt16 *minFontSize);

// Port text flags.
enum : UInt32 {
  kQDUseTrueTypeScalerGlyphs = 1 << 0,
  kQDUseCGTextRendering = 1 << 1,
  kQDUseCGTextMetrics = 1 << 2,
  kQDSupportedFlags = kQDUseTrueTypeScalerGlyphs | kQDUseCGTextRendering | kQDUseCGTextMetrics,
  kQDDontChangeFlags = 0xFFFFFFFF,
};

/// Sets the port's text flags (kQDDontChangeFlags leaves them) and answers
/// the previous ones.
UInt32 QDSwapPortTextFlags(CGrafPtr port, UInt32 newFlags);
/// The same for the current port.
UInt32 QDSwapTextFlags(UInt32 newFlags);

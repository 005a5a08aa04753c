// ATSUI.h - Unicode text styles and layouts: measuring and drawing UTF-16 text.
//
// A style holds attributes (font, size, colour, faces) by tag; a layout holds
// a run of UTF-16 text (by pointer: the caller keeps it alive), the styles
// of its runs and line controls (width, rotation, a Quartz context). Sizes,
// widths and angles are 16.16 fixed point (ATSUTextMeasurement, Fixed).
// Fonts are the Font Manager's (carbon/Fonts.h); a line is shaped as one
// run with the font's kerning, and measured as it is drawn.
#pragma once

#include "carbon/Fonts.h"
#include "carbon/Quartz.h"

typedef struct OpaqueATSUStyle *ATSUStyle;
typedef struct OpaqueATSUTextLayout *ATSUTextLayout;
typedef UInt32 ATSUAttributeTag;
typedef void *ATSUAttributeValuePtr;
typedef const void *ConstATSUAttributeValuePtr;
typedef UInt32 ATSUFontID;
typedef Fixed ATSUTextMeasurement;
typedef UInt32 UniCharArrayOffset;
typedef UniChar *UniCharArrayPtr;
typedef const UniChar *ConstUniCharArrayPtr;

inline constexpr UniCharArrayOffset kATSUFromTextBeginning = 0xFFFFFFFF;
inline constexpr UniCharCount kATSUToTextEnd = 0xFFFFFFFF;
/// Draw and measure at the layout's own position (x, y arguments).
inline constexpr ATSUTextMeasurement kATSUUseGrafPortPenLoc = (ATSUTextMeasurement)0x80000000;

enum : ATSUAttributeTag {
  kATSULineWidthTag = 1,           // ATSUTextMeasurement
  kATSULineRotationTag = 2,        // Fixed degrees, counter-clockwise
  kATSUQDBoldfaceTag = 256,        // Boolean
  kATSUQDItalicTag = 257,          // Boolean
  kATSUQDUnderlineTag = 258,       // Boolean
  kATSUQDCondensedTag = 259,       // Boolean
  kATSUQDExtendedTag = 260,        // Boolean
  kATSUFontTag = 261,              // ATSUFontID
  kATSUSizeTag = 262,              // Fixed points
  kATSUColorTag = 263,             // RGBColor
  kATSUCGContextTag = 32767,       // CGContextRef
};

inline constexpr OSStatus kATSUInvalidTextLayoutErr = -8790;
inline constexpr OSStatus kATSUInvalidStyleErr = -8791;
inline constexpr OSStatus kATSUInvalidTextRangeErr = -8792;
inline constexpr OSStatus kATSUInvalidFontErr = -8796;
inline constexpr OSStatus kATSUInvalidAttributeValueErr = -8797;
inline constexpr OSStatus kATSUInvalidAttributeSizeErr = -8798;
inline constexpr OSStatus kATSUInvalidAttributeTagErr = -8799;
inline constexpr OSStatus kATSUNotSetErr = -8801;

/// A style of the application font at 12 points, black, plain.
OSStatus ATSUCreateStyle(ATSUStyle *oStyle);
OSStatus ATSUDisposeStyle(ATSUStyle iStyle);
/// Sets count attributes; each value's size must be its tag's
/// (kATSUInvalidAttributeSizeErr otherwise; nothing is set then).
OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount,
                           const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                           const ATSUAttributeValuePtr iValue[]);
/// kATSUNotSetErr (the default copied) for an attribute never set.
OSStatus ATSUGetAttribute(ATSUStyle iStyle, ATSUAttributeTag iTag, ByteCount iExpectedValueSize,
                          ATSUAttributeValuePtr oValue, ByteCount *oActualValueSize);

OSStatus ATSUCreateTextLayout(ATSUTextLayout *oTextLayout);
OSStatus ATSUDisposeTextLayout(ATSUTextLayout iTextLayout);
/// The layout's text: iTextLength characters at iTextOffset of iText.
OSStatus ATSUSetTextPointerLocation(ATSUTextLayout iTextLayout, ConstUniCharArrayPtr iText,
                                    UniCharArrayOffset iTextOffset, UniCharCount iTextLength,
                                    UniCharCount iTextTotalLength);
OSStatus ATSUSetRunStyle(ATSUTextLayout iTextLayout, ATSUStyle iStyle,
                         UniCharArrayOffset iRunStart, UniCharCount iRunLength);
OSStatus ATSUSetLayoutControls(ATSUTextLayout iTextLayout, ItemCount iAttributeCount,
                               const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                               const ATSUAttributeValuePtr iValue[]);
OSStatus ATSUGetLayoutControl(ATSUTextLayout iTextLayout, ATSUAttributeTag iTag,
                              ByteCount iExpectedValueSize, ATSUAttributeValuePtr oValue,
                              ByteCount *oActualValueSize);
/// Draws the text with its line origin at (x, y): in the layout's Quartz
/// context when one is set (the text position then advances by the
/// rotated width), else into the current port at the pen.
OSStatus ATSUDrawText(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                      UniCharCount iLineLength, ATSUTextMeasurement iLocationX,
                      ATSUTextMeasurement iLocationY);
/// The pixel rectangle the text covers when drawn at (x, y) (QuickDraw
/// orientation, y down), rotated with the line.
OSStatus ATSUMeasureTextImage(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                              UniCharCount iLineLength, ATSUTextMeasurement iLocationX,
                              ATSUTextMeasurement iLocationY, Rect *oTextImageRect);
/// The unrotated advance, ascent and descent of the text.
OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart,
                                  UniCharCount iLineLength, ATSUTextMeasurement *oTextBefore,
                                  ATSUTextMeasurement *oTextAfter, ATSUTextMeasurement *oAscent,
                                  ATSUTextMeasurement *oDescent);
OSStatus ATSUSetTransientFontMatching(ATSUTextLayout iTextLayout, Boolean iTransientFontMatching);

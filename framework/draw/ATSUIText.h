// ATSUIText.h - the Mac program's Unicode text: Mac Roman to UTF-16, one style and one layout kept in line with the current port, measuring and drawing rotated text.
//
// One ATSUI style and one text layout serve the whole program; their
// attributes (font, face, size, colour) and line controls (rotation,
// Quartz context, width) are set only when they differ from what was set
// last. Lengths with bit 15 set mean NUL-terminated text. Numerator and
// denominator are text-scale points {v, h}; only v is used. Every function
// answers the first error it meets; an empty text draws nothing and is no
// error.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/ATSUI.h"
#include "carbon/Quartz.h"

/// Creates the style (the system font, plain, 9 points) and the layout; a
/// second call does nothing.
OSStatus ATSTextInit();
/// Converts length bytes of Mac Roman text (up to a NUL inside it) to at
/// most maximum UTF-16 characters; *count receives how many.
OSStatus ATSTextToUnicode(const char *text, int16_t length, UniChar *characters,
                          UniCharCount maximum, UniCharCount *count);
/// Brings the style in line with the current port's font, face and size
/// (size x numerator.v / denominator.v) and, unless withoutColour, its fore
/// colour.
OSStatus PrepATSUStyle(Point numerator, Point denominator, bool withoutColour);
/// Gives the layout the characters, the style, the Quartz context (or none)
/// and the rotation in degrees.
OSStatus PrepATSLayout(CGContextRef context, const UniChar *characters, UniCharCount count,
                       int16_t rotation);
/// Draws the prepared line at the pen (no context) or at the context's
/// origin, nudged by nudge pixels at 90 and 180 degrees; *advance receives
/// how far the text position moved (0 without a context).
OSStatus RenderATSLayout(CGContextRef context, int16_t nudge, CGPoint *advance);
/// The pixel rectangle the text covers when drawn at (0, 0).
OSStatus ATSCalcTextBounds(const char *text, int16_t length, int16_t rotation, Point numerator,
                           Point denominator, Rect *rect);
/// Draws text on context (null: the current port at the pen); advance
/// (optional) as RenderATSLayout.
OSStatus ATSDrawText(CGContextRef context, const char *text, int16_t length, int16_t rotation,
                     Point numerator, Point denominator, CGPoint *advance);
/// Draws text through a 1-bit offscreen image copied into the current port
/// at the pen in the port's text mode (for pictures).
OSStatus ATSDrawTextAsBitmap(const char *text, int16_t length, int16_t rotation, Point numerator,
                             Point denominator);
/// Sets the layout's line width control (16.16) when it changes.
void ATSSetTextWidth(Fixed width);
/// The font of a family in a face, and the face bits that must be applied
/// on top of it.
OSStatus ATSGetFontAndStyle(int16_t family, int16_t face, ATSUFontID *font,
                            int16_t *remainingFace);
/// One 4-byte attribute of a style.
OSStatus SetLongStyleAttribute(ATSUStyle style, ATSUAttributeTag tag, uint32_t value);
OSStatus SetFixedStyleAttribute(ATSUStyle style, ATSUAttributeTag tag, Fixed value);

/// The nudge of a text scale: numerator.v / denominator.v in whole pixels,
/// 0 below 100 per cent.
int16_t ATSNudge(Point numerator, Point denominator);

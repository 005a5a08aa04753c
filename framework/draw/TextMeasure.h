// TextMeasure.h - measuring text in the current drawing window, tab stops, lines of text with tabs drawn segment by segment, truncation to a width, and the printable font of printing windows.
//
// Widths follow the window's text scale and, when asked for unscaled, its
// drawing scale. Lengths with bit 15 set mean NUL-terminated text; lengths
// of 0 or less measure 0 and draw nothing.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/QuickDraw.h"

// Tab flags of VXMeasureTextLine and VXDrawTextLine.
inline constexpr uint16_t kVXTabsFixed = 0x7;        // any of these: fixed-width tabs
inline constexpr uint16_t kVXLineBackFull = 0x1;     // drawing: start the width back along the baseline
inline constexpr uint16_t kVXLineBackQuarter = 0x2;  // drawing: start a quarter of it back
inline constexpr uint16_t kVXLinePassword = 0x8;     // the run is a password (bullets)
inline constexpr uint16_t kVXLineUnscaled = 0x10;    // measure unscaled

inline constexpr int16_t kVXMinimumTabGap = 5;       // pixels the text code keeps before a tab stop
// The password bullet: 0xA5 in Mac Roman, 0x95 in Windows-1252 (where 0xA5
// is the yen sign).
#if VX_WINDOWS
inline constexpr char kVXBulletChar = char(0x95);
#else
inline constexpr char kVXBulletChar = char(0xA5);
#endif

// Character positions: 16-bit in the Mac program, 32-bit in the Windows one.
#if VX_WINDOWS
typedef int32_t VXTextPosition;
#else
typedef int16_t VXTextPosition;
#endif

int16_t VXMeasureText(const char *text, int16_t length, bool unscaled);
int16_t VXMeasureChar(char ch, bool unscaled);
/// positions receives count + 1 values: 0, then the end of each character.
void VXGetTextExtents(const char *text, int16_t count, VXTextPosition *positions, bool unscaled);
/// The wider of "W" and "_".
int16_t VXCalcFixedTabCharacterWidth();
/// The advance from position to the next tab stop at least minimumGap away.
int16_t VXCalcTabCharacterWidth(int16_t position, int16_t tabWidth, int16_t minimumGap);
int16_t VXMeasureTextLine(const char *text, int16_t length, int16_t tabWidth, uint16_t flags);
/// Draws the segments between tabs from origin along the baseline at
/// rotation, starting startOffset pixels along it.
void VXDrawTextLine(Point origin, int16_t startOffset, const char *text, int16_t length,
                    int16_t tabWidth, int16_t rotation, uint16_t flags);
/// Truncates a C string (at most 255 characters are considered) in place to
/// width; answers TruncString's result.
int16_t VXTruncString(char *text, int16_t width, int16_t truncationPlace);
/// A printing window's font that cannot be printed is replaced (Mac
/// program, systems 10.0 and later).
void VXValidatePrintFont();

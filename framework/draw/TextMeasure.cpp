// TextMeasure.cpp - tab stops, lines with tabs and truncation, shared by both programs; the widths themselves are the platform's.
#include "framework/draw/TextMeasure.h"

#include "framework/draw/Coordinates.h"
#include "framework/draw/DrawInterface.h"

#include "foundation/Strings.h"

#include "carbon/QuickDrawText.h"

#include <cstring>

namespace {

// A negative int16_t has bit 15 set, so a length of -1 asks for strlen. The answer is 32-bit, so a
// long string's count does not turn negative here.
int32_t lengthOf(const char *text, int16_t length) {
  return length & 0x8000 ? int32_t(std::strlen(text)) : length;
}

// The mask covers bits 0x1 and 0x2, so a line drawn with one of the back flags takes fixed tabs as
// well.
int16_t tabAdvance(int32_t position, int16_t tabWidth, uint16_t flags, int16_t fixedWidth) {
  return (flags & kVXTabsFixed) ? fixedWidth
                                : VXCalcTabCharacterWidth(int16_t(position), tabWidth,
                                                          kVXMinimumTabGap);
}

int16_t segmentWidth(const char *segment, int32_t n, uint16_t flags) {
  if (n <= 0)
    return 0;
  bool unscaled = flags & kVXLineUnscaled;
  // Measured as n bullets, as drawSegment draws them, so the next tab or segment lines up with
  // what is on screen.
  if (flags & kVXLinePassword)
    return int16_t(n * VXMeasureChar(kVXBulletChar, unscaled));
  return VXMeasureText(segment, int16_t(n), unscaled);
}

void drawSegment(const char *segment, int32_t n, uint16_t flags) {
  if (n <= 0)
    return;
  if (!(flags & kVXLinePassword)) {
    VXDrawText(segment, int16_t(n));
    return;
  }
  // Bullets go out in runs of at most 256, each from where the pen stands after the last: 300
  // characters draw 256, then 44.
  char bullets[256];
  std::memset(bullets, kVXBulletChar, sizeof bullets);
  for (int32_t left = n; left > 0; left -= int32_t(sizeof bullets))
    VXDrawText(bullets, int16_t(left < int32_t(sizeof bullets) ? left : sizeof bullets));
}

} // namespace

int16_t VXMeasureChar(char ch, bool unscaled) { return VXMeasureText(&ch, 1, unscaled); }

int16_t VXCalcFixedTabCharacterWidth() {
  int16_t w = VXMeasureChar('W', false), underscore = VXMeasureChar('_', false);
  return w > underscore ? w : underscore;
}

// A tab width of 0 or less has no stops: the advance is the minimum gap
// (the remainder would divide by zero).
int16_t VXCalcTabCharacterWidth(int16_t position, int16_t tabWidth, int16_t minimumGap) {
  if (tabWidth <= 0)
    return minimumGap;
  int32_t r = position % tabWidth;
  // With stops every 40 and a gap of 5, position 37 leaves 3, too little, so another 40 is added
  // and the text goes on at 80. Position 40 is on a stop and advances a full 40.
  int32_t advance = tabWidth - r;
  if (advance < minimumGap)
    advance += tabWidth;
  return int16_t(advance);
}

int16_t VXMeasureTextLine(const char *text, int16_t length, int16_t tabWidth, uint16_t flags) {
  int32_t n = lengthOf(text, length);
  if (n <= 0)
    return 0;
  int16_t fixed = (flags & kVXTabsFixed) ? VXCalcFixedTabCharacterWidth() : 0;
  int32_t sum = 0, start = 0;
  // i runs up to n itself, so the end of the line closes the last segment as a tab would. text[n]
  // is not read, because i < n is tested first.
  for (int32_t i = 0; i <= n; ++i) {
    if (i < n && text[i] != '\t')
      continue;
    sum += segmentWidth(text + start, i - start, flags);
    if (i < n)
      sum += tabAdvance(sum, tabWidth, flags, fixed);
    start = i + 1;
  }
  return int16_t(sum);
}

void VXDrawTextLine(Point origin, int16_t startOffset, const char *text, int16_t length,
                    int16_t tabWidth, int16_t rotation, uint16_t flags) {
  int32_t n = lengthOf(text, length);
  if (n <= 0)
    return;
  int16_t savedRotation = VXSetTextRotation(rotation);
  if (rotation != 0 || (flags & (kVXLineBackFull | kVXLineBackQuarter))) {
    flags |= kVXLineUnscaled;
    int16_t width = VXMeasureTextLine(text, int16_t(n), tabWidth, flags);
    // The full flag wins when both are set. For a width of 80 the origin moves 80 or 20 pixels
    // along rotation - 90, opposite to the rotation + 90 the segments follow.
    int16_t back = (flags & kVXLineBackFull) ? width : (flags & kVXLineBackQuarter) ? int16_t(width >> 2) : 0;
    if (back)
      GetRadiusPoint(origin, back, back, int16_t(rotation - 90), &origin);
  }
  flags |= kVXLineUnscaled; // segments advance by their unscaled widths
  int16_t fixed = (flags & kVXTabsFixed) ? VXCalcFixedTabCharacterWidth() : 0;
  // Counted from the origin with startOffset included, so tab stops are multiples of tabWidth from
  // the origin, not from where the text starts.
  int32_t offset = startOffset, start = 0;
  for (int32_t i = 0; i <= n; ++i) {
    if (i < n && text[i] != '\t')
      continue;
    int32_t count = i - start;
    // A leading tab or two tabs in a row give an empty segment: nothing is drawn, but the tab
    // below still advances.
    if (count > 0) {
      Point at;
      GetRadiusPoint(origin, int16_t(offset), int16_t(offset), int16_t(rotation + 90), &at);
      VXMoveTo(at.h, at.v);
      drawSegment(text + start, count, flags);
      offset += segmentWidth(text + start, count, flags);
    }
    if (i < n)
      offset += tabAdvance(offset, tabWidth, flags, fixed);
    start = i + 1;
  }
  VXSetTextRotation(savedRotation);
}

int16_t VXTruncString(char *text, int16_t width, int16_t truncationPlace) {
  Str255 p;
  // TruncString takes a Pascal string, hence the copy; it is written back whatever the result.
  StrCpyC2P(p, text);
  int16_t result = TruncString(width, p, truncationPlace);
  StrCpyP2C(text, p);
  return result;
}

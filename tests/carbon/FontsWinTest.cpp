// FontsWinTest.cpp - fonts and text measuring under Wine: family numbers and names, logical fonts, the font cache, truncation, and regions' cached bounds.
#include "tests/carbon/WinWindowFixture.h"

#include "carbon/Fonts.h"

#include <cstring>
#include <string>

// Checks the font and region calls by their visible results: returned codes, LOGFONTA fields, the
// GDI object type behind a handle, measured widths and point tests. The font cases go from family
// numbers to logical fonts to cached handles, and the text cases then measure through the
// fixture's window port, so TextFont and TextSize must come before any measuring. The region cases
// need no window. One of them compares this global counter before and after a run of queries to
// show that cached bounds are used.
extern long gVDRRgnBoxReads;

namespace {

// Byte 0 of a Pascal string is its length and the characters start at byte 1, so no terminating
// null is needed and a length of 0 gives an empty string.
std::string text(const unsigned char *s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

TEST(FontsWin, TheDefaultFamilyIsTheSansSerifFace) {
  Str255 name;
  ASSERT_EQ(FMGetFontFamilyName(kVDRDefaultFontFamily, name), noErr);
  std::string face = text(name);
  EXPECT_TRUE(face == "Microsoft Sans Serif" || face == "MS Sans Serif") << face;
  EXPECT_EQ(FMGetFontFamilyName(2000, name), kFMInvalidFontFamilyErr);
  // A failed lookup also empties the name, so the face read above does not linger in the buffer.
  EXPECT_EQ(name[0], 0);
  ASSERT_GT(VDRCountFontFamilies(), 0);
  Str255 first;
  SInt16 family = 0;
  Boolean scalable = false;
  ASSERT_EQ(VDRGetFamilyEntry(0, first, &family, &scalable), noErr);
  EXPECT_GE(family, 2) << "enumerated families count from 2";
  // The same name in other letter case finds the same family.
  for (int k = 1; k <= first[0]; ++k)
    first[k] = UInt8(std::islower(first[k]) ? std::toupper(first[k]) : std::tolower(first[k]));
  EXPECT_EQ(FMGetFontFamilyFromName(first), family);
  // Entries are numbered from 0, so the count itself is the first index past the end; the failure
  // also resets family to 0.
  EXPECT_EQ(VDRGetFamilyEntry(VDRCountFontFamilies(), first, &family, &scalable),
            kFMInvalidFontFamilyErr);
  EXPECT_EQ(family, 0);
}

TEST(FontsWin, LogicalFontsFollowSizeFaceAndRotation) {
  LOGFONTA lf = VDRMakeLogFont(kVDRDefaultFontFamily, 12, bold | underline, 0, 0);
  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; the minus sign makes GDI match the
  // character height rather than the cell height.
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  // Escapement is (360 - rotation) * 10 tenths of a degree, so rotation 0 gives 3600 rather than
  // 0, and 90 gives 2700 below.
  EXPECT_EQ(lf.lfEscapement, 3600);
  // 8 * 96 / 72 is 10.67, which is rounded to 11 and not cut to 10.
  EXPECT_EQ(VDRMakeLogFont(kVDRDefaultFontFamily, 0, 0, 0, 0).lfHeight, -11) << "size 0 means 8";
  EXPECT_EQ(VDRMakeLogFont(kVDRDefaultFontFamily, 12, 0, 90, 0).lfEscapement, 2700);
  LOGFONTA turned = lf;
  turned.lfEscapement = 900;
  SInt16 family = 0, size = 0, face = 0, rotation = 0;
  // The way back reverses both sums: 360 - 900 / 10 = 270 degrees, and 16 * 72 / 96 = 12 points.
  VDRLogFontToQD(&turned, &family, &size, &face, &rotation);
  EXPECT_EQ(rotation, 270);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(face, bold | underline);
}

TEST(FontsWin, TheCacheSharesFontsAndKeepsFiveIdle) {
  HFONT a = VDRGetCachedFont(kVDRDefaultFontFamily, 9, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(VDRGetCachedFont(kVDRDefaultFontFamily, 9, 0, 96), a) << "resolution 0 is 96";
  // The font was handed out twice, so it takes two releases to become idle.
  VDRReleaseCachedFont(a);
  VDRReleaseCachedFont(a);
  EXPECT_EQ(GetObjectType(a), DWORD(OBJ_FONT)) << "an idle font is kept";
  HFONT more[5];
  // Five different sizes give five separate fonts; one repeated size would share a single entry
  // and push nothing out.
  for (int k = 0; k < 5; ++k)
    more[k] = VDRGetCachedFont(kVDRDefaultFontFamily, SInt16(20 + k), 0, 0);
  for (HFONT f : more)
    VDRReleaseCachedFont(f); // the fifth release makes a the sixth idle font
  EXPECT_EQ(GetObjectType(a), 0u) << "the oldest idle font is deleted";
  EXPECT_EQ(GetObjectType(more[4]), DWORD(OBJ_FONT));
  HFONT foreign = CreateFontA(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  VDRReleaseCachedFont(foreign);
  EXPECT_EQ(GetObjectType(foreign), 0u) << "a font not from the cache is deleted at once";
}

using TextWin = WinWindowTest;

TEST_F(TextWin, TruncationKeepsWhatFitsAndAddsAnEllipsis) {
  TextFont(kVDRDefaultFontFamily);
  TextSize(9);
  Str255 s;
  // The literal is split because a hex escape takes every hex digit that follows, and "abcdef"
  // would be read as part of it. The 11 bytes are the length and ten letters.
  std::memcpy(s, "\x0A" "abcdefghij", 11);
  SInt16 full = StringWidth(s);
  EXPECT_EQ(TruncString(SInt16(full + 5), s, truncEnd), notTruncated);
  EXPECT_EQ(text(s), "abcdefghij");
  EXPECT_EQ(TruncString(SInt16(full * 2 / 3), s, truncEnd), truncated);
  std::string cut = text(s);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(StringWidth(s), full * 2 / 3);
  // Truncation rewrites the string in place, so the full text is restored before each new case.
  std::memcpy(s, "\x0A" "abcdefghij", 11);
  EXPECT_EQ(TruncString(SInt16(full * 2 / 3), s, truncMiddle), truncated);
  cut = text(s);
  EXPECT_EQ(cut.front(), 'a');
  EXPECT_EQ(cut.back(), 'j');
  EXPECT_NE(cut.find("..."), std::string::npos);
  std::memcpy(s, "\x0A" "abcdefghij", 11);
  const unsigned char dots[] = "\x03...";
  // One pixel more than the ellipsis leaves no room for a letter beside it, which is an error and
  // not a bare "...".
  EXPECT_EQ(TruncString(SInt16(StringWidth(dots) + 1), s, truncEnd), truncErr);
}

TEST_F(TextWin, FontInfoComesFromThePortsFont) {
  TextFont(kVDRDefaultFontFamily);
  TextSize(12);
  FontInfo big;
  GetFontInfo(&big);
  TextSize(8);
  FontInfo small;
  GetFontInfo(&small);
  EXPECT_GT(big.ascent, small.ascent);
  EXPECT_GT(small.ascent, 0);
  EXPECT_GT(small.descent, 0);
  FontInfo other;
  VDRGetFontInfoFor(kVDRDefaultFontFamily, 12, 0, &other);
  EXPECT_EQ(other.ascent, big.ascent);
  // The 12 point font was measured while the port stood at 8, so the port must still say 8.
  EXPECT_EQ(GetPortTextSize(GetWindowPort(window)), 8) << "the port's size is put back";
}

TEST(RegionsWin, UnchangedRegionsAnswerFromTheirCache) {
  RgnHandle a = NewRgn(), b = NewRgn();
  SetRectRgn(a, 0, 0, 20, 10);
  SetRectRgn(b, 10, 5, 30, 20);
  UnionRgn(a, b, a);
  // Taken after the union, so that reads made while building the region do not count.
  long reads = gVDRRgnBoxReads;
  Rect r;
  for (int k = 0; k < 10; ++k) {
    EXPECT_FALSE(EmptyRgn(a));
    EXPECT_FALSE(IsRegionRectangular(a));
    GetRegionBounds(a, &r);
  }
  EXPECT_EQ(gVDRRgnBoxReads, reads) << "no GDI call";
  EXPECT_EQ(r.right, 30);
  DisposeRgn(a);
  DisposeRgn(b);
}

TEST(RegionsWin, CoordinatesStayWithinTheGDIRange) {
  RgnHandle r = NewRgn();
  // 0x3000000 lies beyond the largest coordinate, 0x1FFFFFF, on every side, so each edge is pulled
  // in to the limit.
  Rect32 huge{-0x3000000, -0x3000000, 0x3000000, 0x3000000};
  VDRRectRgn32(r, &huge);
  Rect32 b;
  VDRUpdateRgnBounds(r, &b);
  EXPECT_EQ(b.left, -0x1FFFFFF);
  EXPECT_EQ(b.bottom, 0x1FFFFFF);
  DisposeRgn(r);
}

TEST(RegionsWin, CombineTakesTheDestinationFirst) {
  RgnHandle dst = NewRgn(), a = NewRgn(), b = NewRgn();
  SetRectRgn(a, 0, 0, 20, 10);
  SetRectRgn(b, 10, 0, 30, 10);
  // The order of the sources matters: 0..20 minus 10..30 leaves 0..10, while the reverse would
  // leave 20..30.
  EXPECT_EQ(VDRCombineRgn(dst, a, b, RGN_DIFF), SIMPLEREGION);
  Rect r;
  GetRegionBounds(dst, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 10) << "a minus b";
  // RGN_COPY uses just the first source, so the second may be null.
  EXPECT_EQ(VDRCombineRgn(dst, a, nullptr, RGN_COPY), SIMPLEREGION);
  // The overlap 10..20 drops out, leaving two separate pieces, 0..10 and 20..30.
  EXPECT_EQ(VDRCombineRgn(dst, a, b, RGN_XOR), COMPLEXREGION);
  DisposeRgn(dst);
  DisposeRgn(a);
  DisposeRgn(b);
}

TEST(RegionsWin, ScalingDownKeepsOnePixelStrips) {
  RgnHandle r = NewRgn(), strip = NewRgn();
  for (SInt16 h = 0; h < 40; h += 4) {
    SetRectRgn(strip, h, 0, SInt16(h + 1), 10);
    UnionRgn(r, strip, r);
  }
  Rect from = {0, 0, 10, 40}, to = {0, 0, 10, 20};
  // Halving the width maps the strip 4..5 to 2..2.5, which plain truncation would make empty; each
  // strip must still cover the pixel at half its old position.
  MapRgn(r, &from, &to);
  for (SInt16 h = 0; h < 20; h += 2)
    EXPECT_TRUE(PtInRgn(Point{5, h}, r)) << h;
  DisposeRgn(r);
  DisposeRgn(strip);
}

} // namespace

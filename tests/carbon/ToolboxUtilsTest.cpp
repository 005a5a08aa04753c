// ToolboxUtilsTest.cpp - rectangle and point arithmetic, rounding, angles,
// point mapping, hex stuffing and Toolbox bit numbering.
#include "carbon/ToolboxUtils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The routines are run against results worked out by hand, mostly from tables whose rows are named
// by SCOPED_TRACE when one fails. The tests share no state and need no window or port. Rectangles
// are written top, left, bottom, right and points v, h, whereas some of the routines take
// horizontal values first, so the order of arguments matters when a case is added.
Rect rect(short top, short left, short bottom, short right) { return {top, left, bottom, right}; }

::testing::AssertionResult sameRect(const Rect &actual, const Rect &expected) {
  // EqualRect makes the decision, and the failure text adds all four edges of both rectangles,
  // which a plain boolean check would not show.
  if (EqualRect(&actual, &expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.top << ", " << actual.left << ", " << actual.bottom << ", "
         << actual.right << "), want (" << expected.top << ", " << expected.left << ", "
         << expected.bottom << ", " << expected.right << ")";
}

TEST(ToolboxUtils, SectRectIntersectsOnlyOverlappingNonEmptyRectangles) {
  // Without a shared area the result is all zeros. Edges that merely touch at 10 share nothing,
  // and a source whose bottom lies above its top counts as empty.
  static const struct {
    const char *name;
    Rect a, b;
    bool overlap;
    Rect expected;
  } kCases[] = {
      {"overlap", rect(0, 0, 10, 10), rect(5, 5, 20, 20), true, rect(5, 5, 10, 10)},
      {"touching edges", rect(0, 0, 10, 10), rect(10, 0, 20, 10), false, rect(0, 0, 0, 0)},
      {"inside", rect(0, 0, 10, 10), rect(2, 3, 4, 5), true, rect(2, 3, 4, 5)},
      {"apart", rect(0, 0, 10, 10), rect(20, 20, 30, 30), false, rect(0, 0, 0, 0)},
      {"empty source", rect(5, 5, 5, 20), rect(0, 0, 10, 10), false, rect(0, 0, 0, 0)},
      {"inverted source", rect(10, 10, 0, 0), rect(0, 0, 10, 10), false, rect(0, 0, 0, 0)},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // The odd start value makes a SectRect that leaves its output alone fail the cases that expect
    // zeros.
    Rect out = rect(1, 2, 3, 4);
    EXPECT_EQ(bool(SectRect(&c.a, &c.b, &out)), c.overlap);
    EXPECT_TRUE(sameRect(out, c.expected));
  }
}

TEST(ToolboxUtils, SectRectMayWriteOverItsSource) {
  Rect a = rect(0, 0, 10, 10), b = rect(5, 5, 20, 20);
  // The destination is also the first source. The top is max(0, 5) = 5 and the bottom min(10, 20)
  // = 10, so the sources have to be read before they are overwritten.
  EXPECT_TRUE(SectRect(&a, &b, &a));
  EXPECT_TRUE(sameRect(a, rect(5, 5, 10, 10)));
  UnionRect(&a, &b, &b);
  EXPECT_TRUE(sameRect(b, rect(5, 5, 20, 20)));
}

TEST(ToolboxUtils, PointsOnTheBottomAndRightEdgesLieOutside) {
  static const struct {
    Point pt; // v, h
    bool inside;
  } kCases[] = {
      {{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 5}, false},
  };
  Rect r = rect(0, 0, 10, 10);
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << "v " << c.pt.v << " h " << c.pt.h);
    EXPECT_EQ(bool(PtInRect(c.pt, &r)), c.inside);
  }
  // Zero height is enough to make a rectangle empty, even with a width of 10.
  EXPECT_TRUE(EmptyRect(&(r = rect(3, 0, 3, 10))));
  EXPECT_FALSE(EmptyRect(&(r = rect(0, 0, 1, 1))));
}

TEST(ToolboxUtils, RectanglesAreBuiltMovedAndInset) {
  Rect r;
  SetRect(&r, 1, 2, 30, 40); // left, top, right, bottom
  EXPECT_TRUE(sameRect(r, rect(2, 1, 40, 30)));
  // The vertical edges go from 2 and 40 to 0 and 38, the horizontal ones from 1 and 30 to 11 and
  // 40.
  OffsetRect(&r, 10, -2); // dh, dv
  EXPECT_TRUE(sameRect(r, rect(0, 11, 38, 40)));
  // The horizontal inset comes first: left 11 + 5 = 16 and right 40 - 5 = 35, top 0 + 3 = 3 and
  // bottom 38 - 3 = 35. Negative insets grow the rectangle again by the same amounts.
  InsetRect(&r, 5, 3);
  EXPECT_TRUE(sameRect(r, rect(3, 16, 35, 35)));
  InsetRect(&r, -5, -3);
  EXPECT_TRUE(sameRect(r, rect(0, 11, 38, 40)));

  // The corners may come in either order: the smaller v, 10, becomes the top and the larger, 20,
  // the bottom.
  Pt2Rect({20, 5}, {10, 15}, &r); // points are v, h
  EXPECT_TRUE(sameRect(r, rect(10, 5, 20, 15)));
  Rect empty = rect(100, 100, 100, 100);
  UnionRect(&r, &empty, &r); // an empty rectangle still counts
  EXPECT_TRUE(sameRect(r, rect(10, 5, 100, 100)));

  Point p = {10, 20};
  // The first point is subtracted from the second, in place: 10 - 3 = 7 and 20 - 5 = 15.
  SubPt({3, 5}, &p);
  EXPECT_EQ(p.v, 7);
  EXPECT_EQ(p.h, 15);
  // Here the second point is subtracted from the first: 1 - 4 = -3 and 1 - (-6) = 7.
  VDRDeltaPoint({1, 1}, {4, -6}, &p);
  EXPECT_EQ(p.v, -3);
  EXPECT_EQ(p.h, 7);
}

TEST(ToolboxUtils, RoundingAnglesAndRatios) {
  static const struct {
    double x;
    long expected;
  } kRound[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2}, {0.0, 0}, {1e6 + 0.5, 1000001}};
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; adding 0.5 and taking the floor
  // would give -2 for the latter.
  for (const auto &c : kRound) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(roundtol(c.x), c.expected);
  }
  static const struct {
    short degrees, expected;
  } kAngles[] = {{-90, 270}, {720, 0}, {359, 359}, {360, 0}, {-720, 0}, {-1, 359}, {45, 45}};
  // Results lie in 0 to 359. The C++ remainder keeps the sign, so -90 % 360 is still -90 and needs
  // 360 added, while -720 leaves 0 and must not turn into 360.
  for (const auto &c : kAngles) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(VDRNormalizeAngle(c.degrees), c.expected);
  }
  // The ratio is 16.16 fixed point: 1/2 is 65536 / 2 = 0x8000. A quotient too large for it is
  // pinned to the maximum, and a zero denominator gives the extreme with the numerator's sign.
  EXPECT_EQ(FixRatio(1, 2), 0x8000);
  EXPECT_EQ(FixRatio(-3, 2), -0x18000);
  EXPECT_EQ(FixRatio(-32768, -1), 0x7FFFFFFF); // 32768.0 does not fit
  EXPECT_EQ(FixRatio(5, 0), 0x7FFFFFFF);
  EXPECT_EQ(FixRatio(-5, 0), -0x7FFFFFFF);
}

TEST(ToolboxUtils, BitsAreNumberedFromTheTopOfTheFirstByte) {
  uint8_t bytes[3] = {};
  // Bit 9 is in byte 9 / 8 = 1, at place 1 from the top: 0x80 >> 1 = 0x40. In the same way bit 23
  // is the lowest bit of byte 2.
  BitSet(bytes, 9);
  EXPECT_EQ(bytes[1], 0x40);
  EXPECT_TRUE(BitTst(bytes, 9));
  BitSet(bytes, 0);
  BitSet(bytes, 23);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[2], 0x01);
  BitClr(bytes, 9);
  EXPECT_FALSE(BitTst(bytes, 9));
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_TRUE(BitTst(bytes, 23));
}

TEST(ToolboxUtils, StuffHexReadsBothCasesAndIgnoresAnOddDigit) {
  static const struct {
    const char *hex;
    uint8_t expected[8];
    int count;
  } kCases[] = {
      {"AA55AA55AA55AA55", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 8},
      {"0f9aBc", {0x0F, 0x9A, 0xBC}, 3},
      {"123", {0x12}, 1}, // the third digit has no partner
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.hex);
    unsigned char text[256];
    // StuffHex takes a Pascal string, so the length goes into the first byte and no terminating
    // zero is copied.
    text[0] = static_cast<unsigned char>(std::strlen(c.hex));
    std::memcpy(text + 1, c.hex, text[0]);
    uint8_t out[9];
    // The fill value marks bytes that were not written. The buffer is one byte longer than the
    // longest result, so out[c.count] exists even for the row with 8 bytes.
    std::memset(out, 0xEE, sizeof out);
    StuffHex(out, text);
    for (int k = 0; k < c.count; ++k)
      EXPECT_EQ(out[k], c.expected[k]) << "byte " << k;
    EXPECT_EQ(out[c.count], 0xEE) << "written past the digits";
  }
}

TEST(ToolboxUtils, PointsMapBetweenRectanglesWithSymmetricRounding) {
  // A point keeps its relative place: h 15 is halfway from 10 to 20 and lands halfway from 100 to
  // 300, at 200. Halves round away from zero, so 5.5 gives 6 and 4.5 gives 5, and points outside
  // the source rectangle are mapped too, not clipped.
  static const struct {
    const char *name;
    Rect32 from, to;
    Point32 in, expected;
  } kCases[] = {
      {"scaled", {0, 10, 10, 20}, {0, 100, 10, 300}, {0, 15}, {0, 200}},
      {"same size moves", {5, 10, 15, 20}, {50, 100, 60, 110}, {7, 12}, {52, 102}},
      {"rounds to nearest", {0, 0, 3, 3}, {0, 0, 10, 10}, {1, 2}, {3, 7}},      // 3.33, 6.67
      {"symmetric below start", {0, 0, 3, 3}, {0, 0, 10, 10}, {-1, -2}, {-3, -7}},
      {"shrinks", {0, 0, 100, 100}, {0, 0, 10, 10}, {55, 45}, {6, 5}},         // 5.5, 4.5
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Point32 p = c.in;
    VDRMapPoints32(&p, 1, &c.from, &c.to);
    EXPECT_EQ(p.v, c.expected.v);
    EXPECT_EQ(p.h, c.expected.h);
  }
  Point32 untouched = {1, 2};
  Rect32 a = {0, 0, 1, 1}, b = {0, 0, 9, 9};
  // With a count of 0 the point must not be touched, although this mapping would otherwise scale
  // it by 9.
  VDRMapPoints32(&untouched, 0, &a, &b);
  EXPECT_EQ(untouched.v, 1);
  EXPECT_EQ(untouched.h, 2);
}

} // namespace

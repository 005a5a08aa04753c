// CoordinatesTest.cpp - fixed-point scaling arithmetic, 32-bit rectangles, rotation and radius points, in both programs.
#include "framework/draw/Coordinates.h"

#include <gtest/gtest.h>

namespace {

// Checks the coordinate helpers against results worked out by hand, mostly from tables whose rows
// name their input in the failure trace. The cases sit where such arithmetic goes wrong: halves,
// signs, 16-bit limits, touching edges and angles beyond a full turn. Points are written v before
// h and rectangles top, left, bottom, right, so the expected values must be read in that order.
bool sameRect(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The second factor counts in units of 1/2^24, so 0x800000 is a half. The negative row matters:
// adding a half and shifting right would turn -1.5 into -1, not -2.
TEST(Coordinates, MulShift24RoundsHalvesAwayFromZero) {
  static const struct {
    int32_t a, b, expected;
  } kCases[] = {
      {3, 0x800000, 2},           // 1.5
      {-3, 0x800000, -2},         // -1.5
      {1, 0x800000, 1},           // 0.5
      {5, 0x1000000, 5},          // 1.0
      {100, 0x1800000, 150},      // 1.5
      {1000000000, 0x2000000, 2000000000}, // the product needs 64 bits
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(MulShift24(c.a, c.b), c.expected);
  }
}

TEST(Coordinates, ClampsBetweenSizes) {
  Point32 p32 = {40000, -40000};
  Point p;
  Point32To16(&p32, &p);
  EXPECT_EQ(p.v, 32767);
  EXPECT_EQ(p.h, -32768);

  Rect32 r32 = {-70000, 5, 12, 99999};
  Rect r;
  EXPECT_EQ(Rect32To16(&r32, &r), &r);
  EXPECT_TRUE(sameRect(r, Rect{-32768, 5, 12, 32767}));
  Rect back = {-3, -4, 5, 6};
  Rect16To32(&back, &r32);
  EXPECT_EQ(r32.top, -3);
  EXPECT_EQ(r32.left, -4);
}

TEST(Coordinates, SectRect32WritesTheOverlapEvenWhenEmpty) {
  // The two rectangles share only the edge at 10, which counts as no overlap. The output starts as
  // ones, so the empty result must really be written.
  Rect32 a = {0, 0, 10, 10}, touching = {0, 10, 10, 20}, out = {1, 1, 1, 1};
  EXPECT_FALSE(SectRect32(&a, &touching, &out));
  EXPECT_TRUE(EmptyRect32(&out));
  EXPECT_EQ(out.left, 10);
  EXPECT_EQ(out.right, 10);
  Rect32 b = {5, -5, 50, 5};
  EXPECT_TRUE(SectRect32(&a, &b, &out));
  EXPECT_EQ(out.top, 5);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.bottom, 10);
  EXPECT_EQ(out.right, 5);
}

TEST(Coordinates, PinRect32KeepsThePointOnOrInsideTheEdge) {
  Rect32 r = {0, 0, 10, 20};
  Point32 p = {50, 70};
  PinRect32(&p, &r, 0);
  EXPECT_EQ(p.v, 10);
  EXPECT_EQ(p.h, 20);
  p = {50, 70};
  // The last argument pulls in the bottom and right edges only: the limits become 9 and 19, while
  // top and left stay at 0.
  PinRect32(&p, &r, 1);
  EXPECT_EQ(p.v, 9);
  EXPECT_EQ(p.h, 19);
  p = {-5, -6};
  PinRect32(&p, &r, 1);
  EXPECT_EQ(p.v, 0);
  EXPECT_EQ(p.h, 0);
}

TEST(Coordinates, InsetAndOffset32) {
  Rect32 r = {0, 0, 10, 20};
  // The horizontal amount comes first in both calls: top goes 0, 3, 2 and left goes 0, 2, 100002.
  InsetRect32(&r, 2, 3);
  OffsetRect32(&r, 100000, -1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.left, 100002);
  EXPECT_EQ(r.bottom, 6);
  EXPECT_EQ(r.right, 100018);
}

TEST(Coordinates, PointsBoundsStartFromTheEmptyUnion) {
  Rect out;
  VXGetPointsBounds(nullptr, 0, &out);
  EXPECT_TRUE(sameRect(out, kVXEmptyUnionRect));
  Rect any = {3, 4, 5, 6};
  UnionRect(&out, &any, &out); // any union overrides it
  EXPECT_TRUE(sameRect(out, any));

  Point one = {7, 9};
  VXGetPointsBounds(&one, 1, &out);
  EXPECT_TRUE(sameRect(out, Rect{7, 9, 7, 9}));
  const Point three[] = {{10, 10}, {2, 30}, {25, 5}};
  // The bounds are the plain minimum and maximum, with no extra pixel at the bottom or right.
  VXGetPointsBounds(three, 3, &out);
  EXPECT_TRUE(sameRect(out, Rect{2, 5, 25, 30}));
}

TEST(Coordinates, TransformsPointsAndRects) {
  static const struct {
    int16_t transform;
    Point expected; // of (v 2, h 5)
  } kPoints[] = {
      {0, {2, 5}}, {1, {5, -2}}, {2, {-2, -5}}, {3, {-5, 2}}, {4, {2, -5}}, {5, {5, 2}},
  };
  for (const auto &c : kPoints) {
    SCOPED_TRACE(c.transform);
    Point p = {2, 5};
    VXTransformPoints(c.transform, &p, 1);
    EXPECT_EQ(p.v, c.expected.v);
    EXPECT_EQ(p.h, c.expected.h);
  }
  // A quarter turn of {0, 0, 10, 20}: corners (0, 0) and (20, -10), shifted
  // one pixel right so that it covers the same pixels.
  Rect r = {0, 0, 10, 20};
  VXTransformGrafRect(1, &r);
  EXPECT_TRUE(sameRect(r, Rect{0, -9, 20, 1}));
  int16_t dh, dv;
  // This transform changes the sign of v alone, so only the vertical adjustment is 1.
  GetGrafRectTransformAdjustments(6, &dh, &dv); // half turn, mirrored
  EXPECT_EQ(dh, 0);
  EXPECT_EQ(dv, 1);
}

TEST(Coordinates, RotatesAndMirrorsAboutACentre) {
  // At 90 degrees d becomes (3, -2), giving (13, 8). The values 1 and 2 aren't degrees here: they
  // mirror h and v about the centre. 45 leaves the point alone.
  static const struct {
    int32_t angle;
    Point32 expected; // of (v 12, h 13) about (v 10, h 10): d = (2, 3)
  } kCases[] = {
      {90, {13, 8}}, {180, {8, 7}}, {270, {7, 12}}, {-90, {7, 12}}, {1, {12, 7}}, {2, {8, 13}},
      {45, {12, 13}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.angle);
    Point32 p = {12, 13}, centre = {10, 10};
    VXLRotatePoint(&p, &centre, c.angle);
    EXPECT_EQ(p.v, c.expected.v);
    EXPECT_EQ(p.h, c.expected.h);
  }
  Point far = {30000, 30000};
  // The exact result is -90000, far below the 16-bit range.
  VXRotatePoint(&far, Point{-30000, -30000}, 180); // clamps
  EXPECT_EQ(far.v, -32768);
}

TEST(Coordinates, RadiusPointsRunClockwiseFromTwelve) {
  // Angles wrap, so 4500 equals 900 and -900 equals 2700. At 450, v is 100 - 14.1 and h is 200 +
  // 7.1, rounded to 86 and 207.
  static const struct {
    int32_t tenths;
    Point32 expected; // about (100, 200), radii h 10, v 20
  } kCases[] = {
      {0, {80, 200}}, {900, {100, 210}}, {1800, {120, 200}}, {2700, {100, 190}},
      {-900, {100, 190}}, {4500, {100, 210}}, {450, {86, 207}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.tenths);
    Point32 centre = {100, 200}, out;
    LGetRadiusPointTenthDegrees(&centre, 10, 20, c.tenths, &out);
    EXPECT_EQ(out.v, c.expected.v);
    EXPECT_EQ(out.h, c.expected.h);
  }
  Point out;
  // This variant takes whole degrees, so 90 points straight right.
  GetRadiusPoint(Point{0, 0}, 5, 5, 90, &out);
  EXPECT_EQ(out.v, 0);
  EXPECT_EQ(out.h, 5);
}

} // namespace

// ScalingMacTest.cpp - the scaling of a framework window: the alt-view rule, points both ways, no-empty rects, lengths and logical origins.
#include "framework/draw/Scaling.h"

#include "framework/window/VXWindows.h"

#include <gtest/gtest.h>

namespace {

// Checks the scaling arithmetic on window records filled in by hand, so no real window is opened.
// The tests build an off-screen window with this helper, scale values in place and compare them
// with results worked out beforehand. Factors are fixed-point numbers with kVXScaleOne as 1.0,
// given vertical first, as in the points and rects.
VXWindow scaledWindow(int32_t v, int32_t h, int8_t altView = -1) {
  VXWindow w = {};
  w.type = kVXWindowOffScreen;
  w.flags = kVXWindowScaled;
  w.vScale = v;
  w.hScale = h;
  w.altView = altView;
  return w;
}

constexpr int32_t kHalf = kVXScaleOne / 2;
constexpr int32_t kTwice = 2 * kVXScaleOne;

TEST(Scaling, TheAltViewRuleFixesTheStripsAxis) {
  static const struct {
    int8_t altView;
    bool applies;
    int32_t v, h;
  } kCases[] = {
      {-1, true, kTwice, kHalf},
      {0, true, kVXScaleOne, kHalf}, // the top strip: not scaled vertically
      {1, true, kTwice, kVXScaleOne}, // the left strip: not horizontally
      {2, false, kVXScaleOne, kVXScaleOne}, // the corner: not at all
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(int(c.altView));
    VXWindow w = scaledWindow(kTwice, kHalf, c.altView);
    int32_t f[2];
    // The factors are filled in even when scaling does not apply: the corner gives false and 1.0
    // on both axes.
    EXPECT_EQ(GetScalingNumerators(&w, f), c.applies);
    EXPECT_EQ(f[0], c.v);
    EXPECT_EQ(f[1], c.h);
  }
  VXWindow off = scaledWindow(kTwice, kTwice);
  off.flags = 0;
  int32_t f[2];
  EXPECT_FALSE(GetScalingNumerators(&off, f));
  EXPECT_FALSE(GetScalingNumerators(nullptr, f));
}

TEST(Scaling, PointsBothWays) {
  VXWindow w = scaledWindow(kTwice, 0x1800000); // 2.0 and 1.5
  Point p[2] = {{10, 10}, {-3, 3}};
  PointsToScale(&w, p, 2);
  EXPECT_EQ(p[0].v, 20);
  EXPECT_EQ(p[0].h, 15);
  // 3 x 1.5 = 4.5.
  EXPECT_EQ(p[1].h, 5); // 4.5 rounded away from zero
  // The count of 1 leaves p[1] as it was.
  PointsFromScale(&w, p, 1);
  EXPECT_EQ(p[0].v, 10);
  EXPECT_EQ(p[0].h, 10);
  // The product of 100000 and a fixed-point factor is far beyond 32 bits, so the result is right
  // only if the multiplication is done wider.
  Point32 big = {100000, -100000};
  LPointsToScale(&w, &big, 1);
  EXPECT_EQ(big.v, 200000);
  EXPECT_EQ(big.h, -150000);
  LPointsFromScale(&w, &big, 1);
  EXPECT_EQ(big.h, -100000);
  int32_t lengths[2] = {7, 9};
  // The last argument chooses the axis; 1 is horizontal, factor 1.5. 9 x 1.5 = 13.5 gives 14.
  LDimensionsToScale(&w, lengths, 2, 1);
  EXPECT_EQ(lengths[0], 11); // 10.5 rounded away
  EXPECT_EQ(lengths[1], 14);
}

// The far edges follow the last pixel inside: one is taken off, the rest is scaled and rounded,
// and one is added back. At 0.5 a bottom of 10 gives 9 x 0.5 = 4.5, rounded to 5, then 6. A rect
// with at least one pixel thus never becomes empty.
TEST(Scaling, NoEmptyRects) {
  static const struct {
    const char *name;
    int32_t v, h;
    Rect in, out;
  } kCases[] = {
      {"factor 1.0 keeps the far edges", kVXScaleOne, kVXScaleOne, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {"a 1 x 1 rect at 0.5 stays 1 x 1", kHalf, kHalf, {5, 5, 6, 6}, {3, 3, 4, 4}},
      {"halved", kHalf, kHalf, {0, 0, 10, 20}, {0, 0, 6, 11}},
      {"doubled", kTwice, kTwice, {1, 2, 3, 4}, {2, 4, 5, 7}},
      {"empty is left alone", kHalf, kHalf, {5, 5, 5, 9}, {5, 5, 5, 9}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    VXWindow w = scaledWindow(c.v, c.h);
    Rect r = c.in;
    RectToNoEmptyScale(&w, &r);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.bottom, c.out.bottom);
    EXPECT_EQ(r.right, c.out.right);
    Rect32 r32 = {c.in.top, c.in.left, c.in.bottom, c.in.right};
    LRectToNoEmptyScale(&w, &r32);
    EXPECT_EQ(r32.bottom, c.out.bottom);
  }
  // The corner view is not scaled, so its rect keeps its size despite the factor of 0.5.
  VXWindow corner = scaledWindow(kHalf, kHalf, 2);
  Rect r = {0, 0, 10, 10};
  RectToNoEmptyScale(&corner, &r);
  EXPECT_EQ(r.bottom, 10);
}

TEST(Scaling, OffScreenWindowsHaveNoLogicalOrigin) {
  VXWindow w = scaledWindow(kTwice, kTwice);
  // Starts away from zero to show that the call writes the origin.
  Point32 origin = {9, 9};
  CalcLogicalOrigin(&w, &origin);
  EXPECT_EQ(origin.v, 0);
  EXPECT_EQ(origin.h, 0);
  Point32 p = {40, 60};
  LPointsToPad(&w, &p, 1);
  EXPECT_EQ(p.v, 20); // the scale taken out
  EXPECT_EQ(p.h, 30);
}

} // namespace

// RegionsTest.cpp - QuickDraw regions as the shared code sees them, on both platforms: set algebra, bounds, emptiness, insetting the whole region and walking it.
#include "carbon/Regions.h"
#include "carbon/ToolboxUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A region freed at the end of the test.
struct Rgn {
  RgnHandle h = NewRgn();
  Rgn() = default;
  Rgn(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) { SetRectRgn(h, left, top, right, bottom); }
  ~Rgn() { DisposeRgn(h); }
  Rgn(const Rgn &) = delete;
  Rgn &operator=(const Rgn &) = delete;
  operator RgnHandle() const { return h; }
};

Rect boundsOf(RgnHandle rgn) {
  Rect r;
  GetRegionBounds(rgn, &r);
  return r;
}

void expectRect(const Rect &r, SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.right, right);
}

bool has(RgnHandle rgn, SInt16 h, SInt16 v) { return PtInRgn(Point{v, h}, rgn); }

// The L shape: a bar 20 wide and 10 high with a leg 10 wide below its left half.
void makeL(RgnHandle rgn) {
  Rgn leg(0, 10, 10, 20);
  SetRectRgn(rgn, 0, 0, 20, 10);
  UnionRgn(rgn, leg, rgn);
}

TEST(Regions, AnEmptyRectangleMakesAnEmptyRegion) {
  Rgn r(5, 5, 50, 50);
  Rect empty = {10, 10, 10, 30};
  RectRgn(r, &empty);
  EXPECT_TRUE(EmptyRgn(r));
  EXPECT_TRUE(IsRegionRectangular(r));
  expectRect(boundsOf(r), 0, 0, 0, 0);
  Rgn other;
  EXPECT_TRUE(EqualRgn(r, other)) << "two empty regions are equal";
}

TEST(Regions, ARectangleHoldsItsPixelsButNotItsRightAndBottomEdges) {
  Rgn r(10, 20, 30, 40);
  expectRect(boundsOf(r), 20, 10, 40, 30);
  EXPECT_TRUE(IsRegionRectangular(r));
  EXPECT_TRUE(has(r, 10, 20));
  EXPECT_TRUE(has(r, 29, 39));
  EXPECT_FALSE(has(r, 30, 20));
  EXPECT_FALSE(has(r, 10, 40));
  Rect inside = {39, 29, 45, 45}, outside = {40, 30, 45, 45};
  EXPECT_TRUE(RectInRgn(&inside, r));
  EXPECT_FALSE(RectInRgn(&outside, r));
}

TEST(Regions, SetOperationsCombineTheirPixels) {
  struct Case {
    const char *name;
    void (*op)(RgnHandle, RgnHandle, RgnHandle);
    bool at5, at15, at25; // whether pixels (5, 5), (15, 5), (25, 5) are in the result
    bool rectangular;
  };
  // a = (0, 0)-(20, 10), b = (10, 0)-(30, 10).
  const Case cases[] = {
      {"union", UnionRgn, true, true, true, true},
      {"intersection", SectRgn, false, true, false, true},
      {"difference", DiffRgn, true, false, false, true},
      {"exclusive or", XorRgn, true, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Rgn a(0, 0, 20, 10), b(10, 0, 30, 10), out;
    c.op(a, b, out);
    EXPECT_EQ(bool(has(out, 5, 5)), c.at5);
    EXPECT_EQ(bool(has(out, 15, 5)), c.at15);
    EXPECT_EQ(bool(has(out, 25, 5)), c.at25);
    EXPECT_EQ(bool(IsRegionRectangular(out)), c.rectangular);
  }
}

TEST(Regions, TheDestinationMayBeASource) {
  Rgn a(0, 0, 20, 10), b(10, 0, 30, 10);
  SectRgn(a, b, a);
  expectRect(boundsOf(a), 0, 10, 10, 20);
  CopyRgn(b, a);
  EXPECT_TRUE(EqualRgn(a, b));
}

TEST(Regions, OffsettingMovesBoundsAndPixels) {
  Rgn r;
  makeL(r);
  OffsetRgn(r, 5, -3);
  expectRect(boundsOf(r), -3, 5, 17, 25);
  EXPECT_TRUE(has(r, 5, 16));
  EXPECT_FALSE(has(r, 20, 16));
  EXPECT_FALSE(IsRegionRectangular(r));
}

TEST(Regions, InsettingShrinksTheWholeRegionWithoutOpeningItsSeams) {
  Rgn r;
  makeL(r);
  InsetRgn(r, 2, 2);
  // Inside the corner where bar and leg meet: every neighbour within two
  // pixels belongs to the L, so the pixel stays (insetting each rectangle
  // alone would open a gap along rows 8 to 11 here).
  EXPECT_TRUE(has(r, 5, 9));
  EXPECT_TRUE(has(r, 5, 10));
  EXPECT_TRUE(has(r, 15, 5));
  // Two pixels in from every outer edge.
  EXPECT_FALSE(has(r, 1, 5));
  EXPECT_FALSE(has(r, 18, 5));
  EXPECT_FALSE(has(r, 15, 8)) << "within two pixels of the bar's lower edge";
  EXPECT_FALSE(has(r, 8, 15)) << "within two pixels of the leg's right edge";
  expectRect(boundsOf(r), 2, 2, 18, 18);
}

TEST(Regions, NegativeInsetsGrowTheRegion) {
  Rgn r(10, 10, 20, 20);
  InsetRgn(r, -3, -1);
  expectRect(boundsOf(r), 9, 7, 21, 23);
  EXPECT_TRUE(IsRegionRectangular(r));
  Rgn gone(10, 10, 13, 20);
  InsetRgn(gone, 2, 0);
  EXPECT_TRUE(EmptyRgn(gone)) << "a part narrower than twice the inset vanishes";
}

TEST(Regions, MappingScalesAndMovesARectangle) {
  Rgn r(10, 20, 30, 40);
  Rect from = {0, 0, 100, 100}, to = {100, 50, 300, 250};
  MapRgn(r, &from, &to);
  expectRect(boundsOf(r), 140, 70, 180, 110);
}

TEST(Regions, WalkingGivesTheBandsTopToBottomAndLeftToRight) {
  Rgn r;
  makeL(r);
  std::vector<Rect> seen;
  auto collect = [](UInt16 message, RgnHandle, const Rect *rect, void *data) -> OSStatus {
    if (message == kQDRegionToRectsMsgParse)
      static_cast<std::vector<Rect> *>(data)->push_back(*rect);
    return noErr;
  };
  ASSERT_EQ(QDRegionToRects(r, kQDParseRegionFromTopLeft, collect, &seen), noErr);
  ASSERT_EQ(seen.size(), 2u);
  expectRect(seen[0], 0, 0, 10, 20);
  expectRect(seen[1], 10, 0, 20, 10);
  seen.clear();
  ASSERT_EQ(QDRegionToRects(r, kQDParseRegionFromBottomRight, collect, &seen), noErr);
  ASSERT_EQ(seen.size(), 2u);
  expectRect(seen[0], 10, 0, 20, 10);
}

} // namespace

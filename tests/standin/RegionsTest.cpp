// Tests of the stand-in's regions: set algebra, offsets, whole-region insets, queries and walking.
#include "carbon/Regions.h"

#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

using Rects = std::vector<Rect>;

// Names the region call that CombinesRegionsExactly makes for a table row.
enum class Op { unite, sect, diff, exclusive };

// One row of the algebra table: a and b are the sources in argument order, which matters for the
// difference, where b is taken from a.
struct AlgebraCase {
  const char *name;
  Rects a;
  Rects b;
  Op op;
  Rects expected; // in band order
};

// Rectangles are top, left, bottom, right, with the bottom and right edges excluded. A result is
// cut into bands wherever its horizontal extent changes. In the first row, rows 0 to 5 span 0-10,
// rows 5 to 10 span 0-15 and rows 10 to 15 span 5-15. Neighbouring bands with equal spans merge,
// so squares that touch become one rectangle, while their intersection is empty.
const AlgebraCase kAlgebra[] = {
    {"union of overlapping squares", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, Op::unite,
     {{0, 0, 5, 10}, {5, 0, 10, 15}, {10, 5, 15, 15}}},
    {"union of disjoint squares shares a band", {{0, 0, 10, 10}}, {{0, 20, 10, 30}}, Op::unite,
     {{0, 0, 10, 10}, {0, 20, 10, 30}}},
    {"union of squares touching sideways is one rectangle", {{0, 0, 10, 10}}, {{0, 10, 10, 20}},
     Op::unite, {{0, 0, 10, 20}}},
    {"union of squares touching vertically is one rectangle", {{0, 0, 10, 10}}, {{10, 0, 20, 10}},
     Op::unite, {{0, 0, 20, 10}}},
    {"union with an empty region", {{0, 0, 10, 10}}, {}, Op::unite, {{0, 0, 10, 10}}},
    {"intersection of overlapping squares", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, Op::sect,
     {{5, 5, 10, 10}}},
    {"intersection of disjoint squares is empty", {{0, 0, 10, 10}}, {{20, 20, 30, 30}}, Op::sect, {}},
    {"intersection of touching squares is empty", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}, Op::sect, {}},
    {"difference of overlapping squares", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, Op::diff,
     {{0, 0, 5, 10}, {5, 0, 10, 5}}},
    {"difference punches a hole", {{0, 0, 30, 30}}, {{10, 10, 20, 20}}, Op::diff,
     {{0, 0, 10, 30}, {10, 0, 20, 10}, {10, 20, 20, 30}, {20, 0, 30, 30}}},
    {"difference of a square from itself is empty", {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, Op::diff, {}},
    {"difference with nothing to take away", {{0, 0, 10, 10}}, {{20, 20, 30, 30}}, Op::diff,
     {{0, 0, 10, 10}}},
    {"exclusive or of overlapping squares", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, Op::exclusive,
     {{0, 0, 5, 10}, {5, 0, 10, 5}, {5, 10, 10, 15}, {10, 5, 15, 15}}},
    {"exclusive or of a square with itself is empty", {{0, 0, 10, 10}}, {{0, 0, 10, 10}},
     Op::exclusive, {}},
    {"union filling a notch joins the bands", {{0, 0, 10, 10}, {10, 0, 20, 5}}, {{10, 5, 20, 10}},
     Op::unite, {{0, 0, 20, 10}}},
};

class RegionAlgebra : public ToolboxTest {};

TEST_F(RegionAlgebra, CombinesRegionsExactly) {
  for (const AlgebraCase &c : kAlgebra) {
    SCOPED_TRACE(c.name);
    // RegionGuard disposes of all three regions at the end of each pass, also when an expectation
    // fails. The default-constructed out holds a new, empty region to receive the result.
    RegionGuard a(RegionOf(c.a)), b(RegionOf(c.b)), out;
    switch (c.op) {
    case Op::unite:
      UnionRgn(a, b, out);
      break;
    case Op::sect:
      SectRgn(a, b, out);
      break;
    case Op::diff:
      DiffRgn(a, b, out);
      break;
    case Op::exclusive:
      XorRgn(a, b, out);
      break;
    }
    // The vectors are compared element by element, so the rectangles must match in number, order
    // and cutting, and not only in the area they cover.
    EXPECT_EQ(RegionRects(out), c.expected);
    // EmptyRgn's result is turned into a bool so that it compares with empty() as a truth value.
    EXPECT_EQ(bool(EmptyRgn(out)), c.expected.empty());
  }
}

TEST_F(RegionAlgebra, DestinationMayBeASource) {
  RegionGuard a(RegionOf({{0, 0, 10, 10}})), b(RegionOf({{5, 5, 15, 15}}));
  // The destination is also the first source, so the result must not overwrite a before all of it
  // has been read.
  SectRgn(a, b, a);
  EXPECT_EQ(RegionRects(a), (Rects{{5, 5, 10, 10}}));
  UnionRgn(b, a, b);
  // The region a now holds {5, 5, 10, 10}, which lies inside b, so the union leaves b as it was.
  EXPECT_EQ(RegionRects(b), (Rects{{5, 5, 15, 15}}));
}

TEST_F(RegionAlgebra, EqualRegionsMadeDifferentlyCompareEqual) {
  // Two squares side by side, and one wide rectangle cut and put back.
  RegionGuard pieces(RegionOf({{0, 0, 10, 5}, {0, 5, 10, 10}}));
  RegionGuard whole(RegionOf({{0, 0, 10, 10}}));
  RegionGuard cut(RegionOf({{4, 4, 6, 6}}));
  // The cut makes a hole in the middle and splits the square into several bands. Putting the piece
  // back must join them all into one rectangle again, or the comparison with pieces would fail.
  DiffRgn(whole, cut, whole);
  UnionRgn(whole, cut, whole);
  EXPECT_TRUE(EqualRgn(pieces, whole));
  EXPECT_TRUE(IsRegionRectangular(whole));
  // The shape stays the same and only the position changes, which shows that equality takes the
  // position into account.
  OffsetRgn(whole, 1, 0);
  EXPECT_FALSE(EqualRgn(pieces, whole));
}

// One row of the inset table. dh moves the left and right edges and dv the top and bottom ones;
// positive values shrink the region and negative ones grow it.
struct InsetCase {
  const char *name;
  Rects region;
  SInt16 dh, dv;
  Rects expected;
};

// In the first row dh 2 and dv 3 turn {0, 0, 20, 20} into {3, 2, 17, 18}. For the gaps, an outset
// of 1 moves both facing edges, so a gap of 10 to 12 closes, while one of 10 to 13 is left as 11
// to 12.
const InsetCase kInsets[] = {
    {"a rectangle shrinks on every side", {{0, 0, 20, 20}}, 2, 3, {{3, 2, 17, 18}}},
    {"a rectangle narrower than twice the inset vanishes", {{0, 0, 20, 4}}, 2, 0, {}},
    {"growing by the inset", {{0, 0, 10, 10}}, -1, -2, {{-2, -1, 12, 11}}},
    {"growing closes a gap of twice the outset", {{0, 0, 10, 10}, {0, 12, 10, 22}}, -1, 0,
     {{0, -1, 10, 23}}},
    {"growing keeps a wider gap open", {{0, 0, 10, 10}, {0, 13, 10, 23}}, -1, 0,
     {{0, -1, 10, 11}, {0, 12, 10, 24}}},
    // Insetting the two rectangles of an L one by one would open a gap
    // between them at rows 8 to 12; the whole L keeps its corner.
    {"an L shrinks as one shape", {{0, 0, 10, 30}, {10, 0, 30, 10}}, 2, 2,
     {{2, 2, 8, 28}, {8, 2, 28, 8}}},
    {"a slot of width two closes when the region grows", {{0, 0, 30, 10}, {0, 12, 30, 30}}, -1, -1,
     {{-1, -1, 31, 31}}},
    {"shrinking across and growing down", {{0, 0, 10, 10}}, 2, -2, {{-2, 2, 12, 8}}},
    {"an empty region stays empty", {}, -3, -3, {}},
};

TEST_F(RegionAlgebra, InsetsTheWholeRegion) {
  for (const InsetCase &c : kInsets) {
    SCOPED_TRACE(c.name);
    RegionGuard rgn(RegionOf(c.region));
    InsetRgn(rgn, c.dh, c.dv);
    EXPECT_EQ(RegionRects(rgn), c.expected);
  }
}

TEST_F(RegionAlgebra, InsetOfARingMovesBothEdges) {
  RegionGuard ring(RegionOf({{0, 0, 30, 30}})), hole(RegionOf({{10, 10, 20, 20}}));
  DiffRgn(ring, hole, ring);
  // The outer edge moves in from 0-30 to 1-29, while the hole grows from 10-20 to 9-21, because
  // the region shrinks away from every edge it has.
  InsetRgn(ring, 1, 1);
  RegionGuard expected(RegionOf({{1, 1, 29, 29}})), grownHole(RegionOf({{9, 9, 21, 21}}));
  DiffRgn(expected, grownHole, expected);
  EXPECT_TRUE(EqualRgn(ring, expected));
}

TEST_F(RegionAlgebra, OffsetsAndClipsToTheCoordinateRange) {
  RegionGuard rgn(RegionOf({{0, 0, 10, 10}}));
  // The arguments are dh then dv, so the square moves 5 right and 3 up, and its top and bottom go
  // from 0 and 10 to -3 and 7.
  OffsetRgn(rgn, 5, -3);
  EXPECT_EQ(RegionRects(rgn), (Rects{{-3, 5, 7, 15}}));

  RegionGuard edge(RegionOf({{0, 32700, 10, 32760}}));
  OffsetRgn(edge, 20, 0);
  // The right edge would be 32760 + 20 = 32780, past the largest 16-bit coordinate, so it stops at
  // 32767. The left edge still moves, which makes the region narrower.
  EXPECT_EQ(RegionRects(edge), (Rects{{0, 32720, 10, 32767}}));
  OffsetRgn(edge, 100, 0);
  // The left edge would now be 32820, beyond the range as well, so nothing of the region is left.
  EXPECT_TRUE(EmptyRgn(edge));
}

TEST_F(RegionAlgebra, MapsBetweenRectangles) {
  RegionGuard rgn(RegionOf({{10, 10, 20, 20}, {30, 40, 50, 60}}));
  // Heights go from 100 to 50 and widths from 100 to 200, starting at 100. So v is halved and h
  // becomes 2h + 100: {10, 10, 20, 20} maps to {5, 120, 10, 140}.
  Rect from{0, 0, 100, 100}, to{0, 100, 50, 300};
  MapRgn(rgn, &from, &to);
  EXPECT_EQ(RegionRects(rgn), (Rects{{5, 120, 10, 140}, {15, 180, 25, 220}}));
}

TEST(RegionQueries, PointsAndRectangles) {
  RegionGuard hole(RegionOf({{0, 0, 30, 30}})), cut(RegionOf({{10, 10, 20, 20}}));
  // From here on, hole is the 30 x 30 square with its middle missing, not the missing part itself.
  DiffRgn(hole, cut, hole);
  // Each point is v then h. Top and left edges count as inside, bottom and right ones as outside,
  // so (0, 0) is in and v 30 is out. (10, 9) and (9, 10) lie just beside and just above the hole.
  struct {
    Point pt;
    bool inside;
  } points[] = {{{0, 0}, true}, {{29, 29}, true}, {{30, 5}, false}, {{5, 30}, false},
                {{15, 15}, false}, {{10, 9}, true}, {{9, 10}, true}, {{-1, 0}, false}};
  for (const auto &p : points) {
    SCOPED_TRACE(testing::Message() << "v " << p.pt.v << " h " << p.pt.h);
    EXPECT_EQ(bool(PtInRgn(p.pt, hole)), p.inside);
  }
  // The first rectangle lies wholly within the hole, the second only shares the edge at row 30,
  // and the third reaches past the hole into the ring at rows and columns 20 to 25.
  Rect inHole{11, 11, 19, 19}, touching{30, 0, 40, 10}, across{15, 15, 25, 25};
  EXPECT_FALSE(RectInRgn(&inHole, hole));
  EXPECT_FALSE(RectInRgn(&touching, hole));
  EXPECT_TRUE(RectInRgn(&across, hole));

  Rect bounds;
  // The bounds take in the hole. The call also returns a pointer to the rectangle, which is what
  // is compared here.
  EXPECT_EQ(*GetRegionBounds(hole, &bounds), (Rect{0, 0, 30, 30}));
  EXPECT_FALSE(IsRegionRectangular(hole));
  RegionGuard empty;
  EXPECT_EQ(*GetRegionBounds(empty, &bounds), (Rect{0, 0, 0, 0}));
  // An empty region counts as rectangular, so callers that need an area must test for emptiness as
  // well.
  EXPECT_TRUE(IsRegionRectangular(empty));
}

TEST(RegionWalk, FollowsTheDirectionAndStopsWhenAsked) {
  RegionGuard rgn(RegionOf({{0, 0, 10, 10}, {0, 20, 10, 30}, {20, 0, 30, 10}}));
  // The callback captures nothing, so all it records and its stopping point travel through the
  // data pointer.
  struct Walk {
    std::vector<UInt16> messages;
    Rects rects;
    size_t stopAfter;
  };
  auto proc = [](UInt16 message, RgnHandle, const Rect *r, void *data) -> OSStatus {
    auto *walk = static_cast<Walk *>(data);
    walk->messages.push_back(message);
    // The opening and closing messages are only noted; the rectangle is read for parse messages
    // alone.
    if (message != kQDRegionToRectsMsgParse)
      return 0;
    walk->rects.push_back(*r);
    // A result other than 0 ends the walk, and QDRegionToRects hands that same value back to its
    // caller.
    return walk->rects.size() >= walk->stopAfter ? -128 : 0;
  };

  // A limit of 99 is far above the three rectangles, so this walk runs to its end.
  Walk fromBottomRight{{}, {}, 99};
  EXPECT_EQ(QDRegionToRects(rgn, kQDParseRegionFromBottomRight, proc, &fromBottomRight), 0);
  // Rows run from bottom to top and each row from right to left, the exact reverse of the order
  // from the top left.
  EXPECT_EQ(fromBottomRight.rects, (Rects{{20, 0, 30, 10}, {0, 20, 10, 30}, {0, 0, 10, 10}}));

  Walk stopped{{}, {}, 1};
  EXPECT_EQ(QDRegionToRects(rgn, kQDParseRegionFromTopLeft, proc, &stopped), -128);
  EXPECT_EQ(stopped.rects, (Rects{{0, 0, 10, 10}}));
  // The closing message arrives even though the walk was stopped, so a callback can rely on it for
  // cleaning up.
  EXPECT_EQ(stopped.messages, (std::vector<UInt16>{kQDRegionToRectsMsgInit, kQDRegionToRectsMsgParse,
                                                   kQDRegionToRectsMsgTerminate}));
}

TEST(RegionRecords, DisposalIsCountedAndStaleRegionsAreRefused) {
  // Counts are compared with this starting value, because regions from elsewhere may be alive
  // already.
  int before = StandinLiveRegions();
  RgnHandle rgn = NewRgn();
  EXPECT_EQ(StandinLiveRegions(), before + 1);
  DisposeRgn(rgn);
  EXPECT_EQ(StandinLiveRegions(), before);
  // A disposed region is no region: queries answer empty, nothing crashes.
  EXPECT_TRUE(EmptyRgn(rgn));
  DisposeRgn(rgn);
  // Disposing of the same region a second time must not lower the count again.
  EXPECT_EQ(StandinLiveRegions(), before);
}

} // namespace

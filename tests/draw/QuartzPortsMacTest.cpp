// QuartzPortsMacTest.cpp - QZ ports: the one live context, attribute tracking, strokes inside frames, arcs from 12 o'clock, rounded corners, hidden pens and text at the pen.
#include "framework/draw/QuartzPorts.h"

#include "carbon/QuickDrawText.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class QuartzPortsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StandinResetToolbox();
    port = CreateNewPort();
    // The order is top, left, bottom, right: the port is 200 wide and 100 high.
    Rect bounds = {0, 0, 100, 200};
    SetPortBounds(port, &bounds);
    SetPort(port);
    qz = QZPortAlloc(port);
    ASSERT_NE(qz, nullptr);
    // Comes last, so that calls made while setting up are not counted by the tests.
    StandinClearDrawLog();
  }
  void TearDown() override {
    QZPortFree(qz);
    DisposePort(port);
    StandinResetToolbox();
  }

  // The reals of the first entry named name from index from on; empty when none.
  static std::vector<double> realsOf(const char *name, size_t from = 0) {
    int i = StandinFindDrawCall(name, from);
    // An absent call gives an empty list, which then fails the size check in expectReals instead
    // of indexing the log with -1.
    return i < 0 ? std::vector<double>{} : StandinDrawLog()[size_t(i)].reals;
  }
  static void expectReals(const std::vector<double> &actual, const std::vector<double> &expected) {
    // The sizes are compared first so that the loop cannot run past the shorter list. A failure
    // here returns from this helper only; the test itself goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(actual[k], expected[k], 1e-6) << "argument " << k;
  }

  CGrafPtr port = nullptr;
  QZPort *qz = nullptr;
};

TEST_F(QuartzPortsTest, OneLiveContextRunsTopDownAtTheOrigin) {
  QZSetOrigin(qz, 5, 7);
  CGContextRef c = QZGetContext(qz);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(QZGetContext(qz), c); // kept live across calls
  EXPECT_EQ(StandinCountDrawCalls("QDBeginCGContext"), 1);
  CGAffineTransform m = CGContextGetCTM(c);
  // (5, 7) in drawing coordinates is the port's top-left pixel.
  EXPECT_NEAR(m.a * 5 + m.c * 7 + m.tx, 0, 1e-9);
  // Quartz counts y upwards from the bottom, so the top edge of the 100-high port is y = 100. At a
  // scale of 1 with y flipped, d is -1 and ty is 107: -7 + 107 = 100.
  EXPECT_NEAR(m.b * 5 + m.d * 7 + m.ty, 100, 1e-9);
  EXPECT_LT(m.d, 0);

  CGrafPtr other = CreateNewPort();
  QZPort *second = QZPortAlloc(other);
  // Asking for the second port's context has to end the first port's, since one context at most is
  // live at a time.
  ASSERT_NE(QZGetContext(second), nullptr);
  EXPECT_EQ(StandinCountDrawCalls("QDEndCGContext"), 1); // the first ended
  EXPECT_EQ(QZLivePort(), second);
  // Freeing the port that owns the live context also ends that context, so none is live
  // afterwards.
  QZPortFree(second);
  EXPECT_EQ(QZLiveContext(), nullptr);
  DisposePort(other);
}

TEST_F(QuartzPortsTest, HooksSeeTheContextBeginAndEnd) {
  // Static because the hook below is a lambda without captures and could not reach a local. It is
  // cleared so that a repeated run in the same process starts empty.
  static std::vector<int> codes;
  codes.clear();
  qz->hook = [](QZPort *, CGContextRef, int16_t code) { codes.push_back(code); };
  ASSERT_NE(QZGetContext(qz), nullptr);
  QZReleaseContext();
  QZReleaseContext(); // nothing live: nothing happens
  EXPECT_EQ(codes, (std::vector<int>{kQZHookBegun, kQZHookEnding}));
}

// Pens of 1 and 3 are moved by half a unit onto pixel centres: at size 1 a line at v = 20 runs
// along 20.5 and fills one pixel row. Sizes 2 and 0 are not moved. The offset goes into the Quartz
// coordinates and not into the pen, which ends at 30.
TEST_F(QuartzPortsTest, PenSizesGiveThinnerLinesAndPixelCentres) {
  static const struct {
    int32_t size;
    double width, offset;
  } kCases[] = {{1, 1.0, 0.5}, {2, 1.4, 0}, {3, 2.4, 0.5}, {0, 1.0, 0}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.size);
    StandinClearDrawLog();
    QZSetPenSize(qz, c.size);
    QZMoveTo(qz, 10, 20);
    QZLineTo(qz, 30, 20);
    expectReals(realsOf("CGContextSetLineWidth"), {c.width});
    EXPECT_EQ(QZStrokeOffset(), c.offset);
    expectReals(realsOf("CGContextMoveToPoint"), {10 + c.offset, 20 + c.offset});
    expectReals(realsOf("CGContextAddLineToPoint"), {30 + c.offset, 20 + c.offset});
    EXPECT_EQ(qz->penH, 30);
  }
}

TEST_F(QuartzPortsTest, UnchangedAttributesAreNotSetAgain) {
  QZLineTo(qz, 10, 10);
  // The first line has set the attributes; searching from this index covers just what later lines
  // add.
  size_t after = StandinDrawLog().size();
  QZLineTo(qz, 20, 10);
  for (const char *name : {"CGContextSetLineWidth", "CGContextSetRGBStrokeColor",
                           "CGContextSetLineCap", "CGContextSetAlpha"})
    EXPECT_EQ(StandinFindDrawCall(name, after), -1) << name;
  RGBColor red = {0xFFFF, 0, 0};
  // The colour is changed through QuickDraw, not through a QZ call, and the next line has to
  // notice it. 0xFFFF becomes 1.0.
  RGBForeColor(&red);
  QZLineTo(qz, 30, 10);
  expectReals(realsOf("CGContextSetRGBStrokeColor", after), {1, 0, 0, 1});
}

TEST_F(QuartzPortsTest, FramesLieInsideTheRectangle) {
  // The stroke is centred on its path, so the rectangle is drawn in by half the pen: 0.5 a side
  // for a pen of 1, giving 19 x 9. With the pen of 4 further down it is 2 a side, 20 - 4 = 16.
  QZFrameRect(qz, CGRectMake(10, 10, 20, 10));
  expectReals(realsOf("CGContextStrokeRect"), {10.5, 10.5, 19, 9});
  expectReals(realsOf("CGContextSetLineCap"), {kCGLineCapButt}); // square corners
  QZSetPenSize(qz, 4);
  StandinClearDrawLog();
  QZFrameRect(qz, CGRectMake(0, 0, 20, 20));
  expectReals(realsOf("CGContextStrokeRect"), {2, 2, 16, 16});
}

TEST_F(QuartzPortsTest, ArcsRunClockwiseFromTwelve) {
  QZFillEllipseArc(qz, CGRectMake(0, 0, 40, 20), 0, 90, false);
  const double deg = 0.0174532925;
  // The wedge starts at the centre; in the unit circle from Quartz angle 270
  // (12 o'clock in the top-down space) to 0 (3 o'clock).
  expectReals(realsOf("CGContextTranslateCTM", size_t(StandinFindDrawCall("CGContextSaveGState"))),
              {20, 10});
  expectReals(realsOf("CGContextMoveToPoint"), {0, 0});
  expectReals(realsOf("CGContextAddArc"), {0, 0, 1, 270 * deg, 0, 0});
  EXPECT_GE(StandinFindDrawCall("CGContextClosePath"), 0);
  StandinClearDrawLog();
  // A full turn is one closed circle from 0 to 360 degrees, with no wedge and so no path to close.
  QZFillEllipseArc(qz, CGRectMake(0, 0, 40, 20), 0, 360, true);
  expectReals(realsOf("CGContextAddArc"), {0, 0, 1, 0, 360 * deg, 0});
  EXPECT_EQ(StandinFindDrawCall("CGContextClosePath"), -1);
  StandinClearDrawLog();
  // A negative sweep runs the other way: from 90 (3 o'clock, Quartz angle 0) back to 0 (12
  // o'clock, Quartz angle 270), with the direction flag set to 1.
  QZFrameEllipseArc(qz, CGRectMake(0, 0, 40, 20), 90, -90);
  expectReals(realsOf("CGContextAddArc"), {0, 0, 1, 0, 270 * deg, 1});
}

TEST_F(QuartzPortsTest, RoundedCornersAreCutToTheShorterSide) {
  QZDrawRoundedRectangle(qz, 0, 0, 10, 40, 30, 0, kQZCodeFill);
  int i = StandinFindDrawCall("CGContextAddArcToPoint");
  ASSERT_GE(i, 0);
  // The fifth number of CGContextAddArcToPoint is the radius. The corner size of 30 is a diameter,
  // cut to the shorter side of 10 before it is halved.
  EXPECT_DOUBLE_EQ(StandinDrawLog()[size_t(i)].reals[4], 5); // corner 10, radius 5
  EXPECT_EQ(StandinCountDrawCalls("CGContextAddArcToPoint"), 4);
  EXPECT_EQ(StandinCountDrawCalls("CGContextFillPath"), 1);
  StandinClearDrawLog();
  QZDrawRoundedRectangle(qz, 0, 0, 10, 40, 0, 0, kQZCodeStroke); // no corners: a rectangle
  EXPECT_EQ(StandinCountDrawCalls("CGContextAddRect"), 1);
  EXPECT_EQ(StandinCountDrawCalls("CGContextStrokePath"), 1);
}

TEST_F(QuartzPortsTest, RotatedShapesTurnAboutTheirCentre) {
  // Angles are in tenths of a degree, so 900 is 90 degrees. The 40 x 20 rectangle is drawn around
  // the origin, from (-20, -10), because the context is first moved to its centre. Fill and stroke
  // together make a single CGContextDrawPath call.
  QZDrawRectangle(qz, 10, 20, 50, 40, 900, kQZCodeFill | kQZCodeStroke);
  expectReals(realsOf("CGContextRotateCTM"), {90 * 0.0174532925});
  expectReals(realsOf("CGContextAddRect"), {-20, -10, 40, 20});
  expectReals(realsOf("CGContextDrawPath"), {kCGPathFillStroke});
  // -4500 tenths are -450 degrees; the full turn is dropped and -90 remains.
  EXPECT_NEAR(RotationTenthDegreesToRadians(-4500), -90 * 0.0174532925, 1e-12);
  StandinClearDrawLog();
  QZDrawEllipse(qz, 50, 50, 0, 10, 0, 3600, 0, kQZCodeFill); // no width: nothing
  EXPECT_EQ(StandinCountDrawCalls("CGContextFillPath"), 0);
  // Equal width and height need no scaled unit circle: the arc is added at the real centre with
  // radius 10, and 3600 tenths are the whole 2 pi.
  QZDrawEllipse(qz, 50, 50, 20, 20, 0, 3600, 0, kQZCodeFill); // a circle directly
  expectReals(realsOf("CGContextAddArc"), {50, 50, 10, 0, 2 * 3.14159265358979323846, 0});
}

TEST_F(QuartzPortsTest, HiddenPenDrawsNothingButMovesThePen) {
  HidePen();
  QZMoveTo(qz, 1, 2);
  QZLineTo(qz, 40, 50);
  const Point32 points[] = {{0, 0}, {10, 10}, {20, 5}};
  // Point32 holds v before h, so the last point, {20, 5}, leaves the pen at v 20, h 5. The fill
  // after it does not move the pen.
  QZFramePath(qz, points, nullptr, 3);
  QZFillRect(qz, CGRectMake(0, 0, 5, 5), false);
  EXPECT_EQ(StandinCountDrawCalls("CGContextStrokePath"), 0);
  EXPECT_EQ(StandinCountDrawCalls("CGContextFillRect"), 0);
  EXPECT_EQ(qz->penH, 5);
  EXPECT_EQ(qz->penV, 20);
  // HidePen and ShowPen count in pairs, so this undoes the call at the start.
  ShowPen();
}

TEST_F(QuartzPortsTest, PathsRoundTheirCornersWhereRadiiAreGiven) {
  const Point32 points[] = {{0, 0}, {0, 40}, {30, 40}, {30, 0}};
  const int32_t radii[] = {9, 5, 0, 7};
  QZFillPath(qz, points, radii, 4, false);
  // The radii of the first and last points, 9 and 7, are passed over, and 0 at point 2 means a
  // sharp corner. That leaves one arc at point 1 and plain lines to points 2 and 3.
  EXPECT_EQ(StandinCountDrawCalls("CGContextAddArcToPoint"), 1); // only point 1
  EXPECT_EQ(StandinCountDrawCalls("CGContextAddLineToPoint"), 2);
  EXPECT_EQ(StandinCountDrawCalls("CGContextClosePath"), 1);
  StandinClearDrawLog();
  // Framing leaves the path open, unlike filling, and takes the pen to the last point: v 30, h 0.
  QZFramePath(qz, points, nullptr, 4);
  EXPECT_EQ(StandinCountDrawCalls("CGContextClosePath"), 0);
  EXPECT_EQ(qz->penH, 0);
  EXPECT_EQ(qz->penV, 30);
}

TEST_F(QuartzPortsTest, TextIsDrawnAtThePenAndAdvancesIt) {
  QZMoveTo(qz, 20, 30);
  QZDrawText(qz, "Hello", 5, 0, false, 1, 1);
  int i = StandinFindDrawCall("ATSUDrawText");
  ASSERT_GE(i, 0);
  EXPECT_EQ(StandinDrawLog()[size_t(i)].text, "Hello");
  SInt16 width = TextWidth("Hello", 0, 5);
  EXPECT_GT(qz->penH, 20);
  EXPECT_NEAR(qz->penH - 20, width, 5); // ATSUI measures the port's font (size may differ)
  EXPECT_EQ(qz->penV, 30);
  // Rotated text turns the context, clockwise on screen for positive
  // angles, and is drawn there unrotated.
  StandinClearDrawLog();
  QZDrawText(qz, "Up", 2, 90, false, 1, 1);
  // Quartz gets 360 - 90 = 270, the turn in the opposite sense.
  expectReals(realsOf("CGContextRotateCTM"), {270 * 0.0174532925});
  StandinClearDrawLog();
  QZDrawText(qz, "Back", 4, 30, true, 1, 1); // mirrored: negated angle
  expectReals(realsOf("CGContextScaleCTM"), {-1, -1});
  expectReals(realsOf("CGContextRotateCTM"), {30 * 0.0174532925});
  EXPECT_EQ(StandinCountDrawCalls("ATSUDrawText"), 1);
}

TEST_F(QuartzPortsTest, RegionsBecomeRectanglesUpToAMaximum) {
  RgnHandle a = NewRgn(), b = NewRgn();
  SetRectRgn(a, 0, 0, 10, 10);
  SetRectRgn(b, 20, 20, 30, 30);
  UnionRgn(a, b, a);
  CGRect rects[4];
  EXPECT_EQ(ExtractRgnCGRectangles(a, 100, 200, rects, 4), 2);
  // The offsets 100 and 200 are added to the region's own coordinates, so the second rectangle, at
  // 20, starts at 120.
  EXPECT_EQ(rects[0].origin.x, 100);
  EXPECT_EQ(rects[0].origin.y, 200);
  EXPECT_EQ(rects[1].origin.x, 120);
  EXPECT_EQ(rects[1].size.width, 10);
  // The region has two rectangles, but the count returned stops at the room given.
  EXPECT_EQ(ExtractRgnCGRectangles(a, 0, 0, rects, 1), 1);
  DisposeRgn(a);
  DisposeRgn(b);
}

} // namespace

// StdProcsMacTest.cpp - the standard procedures through the real table: tables, scaled shapes that never vanish, round lines, polygons, arcs, regions, pixels, and the 32-bit and render procedures on Quartz.
#include "DrawFixture.h"

#include "framework/draw/Scaling.h"
#include "framework/draw/StdProcs.h"

#include "carbon/QuickDrawText.h"
#include "carbon/Regions.h"

#include <cmath>
#include <vector>

namespace {

using StdProcs = DrawTest;

const VXGrafProcs &procs() { return *VXCurrentGrafProcs(); }

TEST(StdProcsTables, VerbsAndFortyFiveDegreePens) {
  const int16_t kCodes[] = {kQZCodeStroke, kQZCodeFill, kQZCodeFill | kQZCodeBackground, 0,
                            kQZCodeFill};
  for (int verb = 0; verb < 5; ++verb)
    EXPECT_EQ(gQZRenderCodeMap[verb], kCodes[verb]) << verb;
  const int16_t kWidths[] = {0, 1, 2, 3, 4, 4, 5, 6, 6, 7, 8, 9, 9, 10};
  for (int size = 0; size < 14; ++size)
    EXPECT_EQ(g45WidthTable[size], kWidths[size]) << size;
  VXGrafProcs table;
  VXSetStdGrafProcs(&table);
  EXPECT_EQ(table.text, VXStdText);
  EXPECT_EQ(table.rect, VXStdRect);
  EXPECT_EQ(table.lText, VXLStdText);
  EXPECT_EQ(table.renderEllipse, VXStdRenderEllipse);
}

TEST_F(StdProcs, ScaledRectsKeepTheirLastPixelAndNeverVanish) {
  window->flags |= kVXWindowScaled;
  Rect r = {0, 0, 10, 10};
  procs().rect(&r, kVXVerbPaint); // factor 1.0: all ten rows and columns
  EXPECT_EQ(inkInRow(5, 0, 20), 10);
  EXPECT_EQ(inkInColumn(5, 0, 20), 10);
  window->vScale = window->hScale = kVXScaleOne / 2;
  Rect dot = {50, 50, 51, 51};
  procs().rect(&dot, kVXVerbPaint); // a 1 x 1 rect at 0.5 stays 1 x 1, at (25, 25)
  EXPECT_EQ(pixel(25, 25), kBlack);
  EXPECT_EQ(inkIn(Rect{20, 20, 30, 30}), 1);
  Rect empty = {70, 70, 70, 90};
  procs().rect(&empty, kVXVerbPaint);
  EXPECT_EQ(inkIn(Rect{30, 30, 50, 50}), 0);
}

TEST_F(StdProcs, PenSizesScaleWithTheWindow) {
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = 2 * kVXScaleOne;
  VXSetPenWidth(2);
  Rect r = {10, 10, 40, 50};
  procs().rect(&r, kVXVerbFrame); // at 2.0: {20, 20, 80, 100} framed with a 4-pixel pen
  EXPECT_EQ(inkInRow(50, 0, 40), 4);
  Point pen;
  GetPortPenSize(port, &pen);
  EXPECT_EQ(pen.v, 2); // given back
  window->flags |= kVXWindowPenNotScaled;
  StandinFillPixels(port, kWhite);
  procs().rect(&r, kVXVerbFrame);
  EXPECT_EQ(inkInRow(50, 0, 40), 2);
}

TEST_F(StdProcs, AStraightRoundLineInCopyModeIsOneRoundRect) {
  VXSetPenWidth(6);
  VXMoveTo(10, 10);
  procs().roundLine(10, 40, 0);
  int i = StandinFindDrawCall("PaintRoundRect");
  ASSERT_GE(i, 0);
  EXPECT_EQ(StandinDrawLog()[size_t(i)].args, (std::vector<int32_t>{7, 7, 43, 13, 6, 6}));
  EXPECT_EQ(StandinCountDrawCalls("LineTo"), 0);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.v, 40);
  GetPortPenSize(port, &pen);
  EXPECT_EQ(pen.v, 6);
}

// A diagonal stroke of a w x w pen covers 2w - 1 pixels of a row.
TEST_F(StdProcs, FortyFiveDegreeRoundLinesUseTheWidthTable) {
  static const struct {
    int16_t size;
    int penWidth;
  } kCases[] = {{5, 4}, {7, 6}, {20, 15}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.size);
    StandinFillPixels(port, kWhite);
    VXSetPenWidth(c.size);
    VXMoveTo(30, 20);
    procs().roundLine(110, 100, kVXNoStartCap | kVXNoEndCap);
    EXPECT_EQ(inkInRow(60), 2 * c.penWidth - 1);
  }
}

// In xor mode the clip leaves out only the two cap ovals: the stroke shows
// along the whole line between them, and the caps are painted once.
TEST_F(StdProcs, AnXorRoundLineShowsItsWholeStroke) {
  VXSetPenWidth(8);
  VXSetDrawMode(2);
  VXMoveTo(20, 60);
  procs().roundLine(150, 60, 0);
  for (int x : {40, 85, 130})
    EXPECT_EQ(pixel(x, 60), kBlack) << x;
  EXPECT_EQ(pixel(18, 60), kBlack);  // in the start cap
  EXPECT_EQ(pixel(152, 60), kBlack); // in the end cap
  EXPECT_EQ(pixel(85, 50), kWhite);
  EXPECT_EQ(pixel(10, 60), kWhite);
}

TEST_F(StdProcs, PolygonsTooLargeForTheSizeWordAreRefused) {
  const Point triangle[] = {{10, 10}, {10, 60}, {50, 35}};
  procs().poly(triangle, 3, kVXVerbPaint);
  EXPECT_EQ(pixel(35, 20), kBlack);
  EXPECT_EQ((*gPoly)->polySize, 10 + 4 * 3);
  EXPECT_EQ((*gPoly)->polyBBox.bottom, 50);

  std::vector<Point> many(kVXMaxPolyPoints + 1, Point{100, 100});
  many[1] = {100, 190};
  many[2] = {115, 150};
  StandinFillPixels(port, kWhite);
  procs().poly(many.data(), int16_t(many.size()), kVXVerbPaint);
  EXPECT_EQ(inkIn(Rect{0, 0, kHeight, kWidth}), 0);
  EXPECT_EQ((*gPoly)->polySize, 10 + 4 * 3); // the handle was left alone

  VXMoveTo(0, 0);
  procs().poly(triangle, 3, kVXVerbFrame);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.v, 50); // framing leaves the pen at the last point
  EXPECT_EQ(pen.h, 35);
}

TEST_F(StdProcs, HalfTurnArcsAreTwoQuarters) {
  uint16_t saved = _vx.systemVersion;
  _vx.systemVersion = 0x1039; // 10.3.9
  Rect r = {10, 10, 90, 90};
  procs().angleArc(&r, 0, 180, kVXVerbPaint);
  EXPECT_EQ(StandinCountDrawCalls("PaintArc"), 2);
  procs().angleArc(&r, 0, 179, kVXVerbPaint);
  EXPECT_EQ(StandinCountDrawCalls("PaintArc"), 3);
  EXPECT_EQ(pixel(70, 50), kBlack); // the right half
  EXPECT_EQ(pixel(30, 50), kWhite);
  _vx.systemVersion = 0x0922; // before 10.0 the half turn is one arc
  procs().angleArc(&r, 0, 180, kVXVerbPaint);
  EXPECT_EQ(StandinCountDrawCalls("PaintArc"), 4);
  _vx.systemVersion = saved;
}

TEST_F(StdProcs, ShapesByVerb) {
  Rect r = {10, 10, 50, 50};
  procs().oval(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(30, 30), kBlack);
  EXPECT_EQ(pixel(11, 11), kWhite); // outside the oval's curve
  procs().rect(&r, kVXVerbInvert);
  EXPECT_EQ(pixel(30, 30), kWhite);
  EXPECT_EQ(pixel(11, 11), kBlack);
  Rect rr = {60, 60, 100, 120};
  procs().rRect(&rr, 20, 20, kVXVerbFrame);
  EXPECT_EQ(pixel(90, 60), kBlack);
  EXPECT_EQ(pixel(60, 60), kWhite); // the corner is cut
  procs().oval(&rr, kVXVerbInvert);  // the oval leaves invert alone
  EXPECT_EQ(pixel(90, 80), kWhite);
}

TEST_F(StdProcs, RegionsAreScaledAndDrawn) {
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 10, 10, 20, 20);
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = 3 * kVXScaleOne;
  procs().rgn(rgn, kVXVerbPaint);
  EXPECT_EQ(pixel(45, 45), kBlack);
  EXPECT_EQ(pixel(25, 25), kWhite);
  Rect bounds;
  GetRegionBounds(rgn, &bounds);
  EXPECT_EQ(bounds.right, 20); // the caller's region is left unscaled
  DisposeRgn(rgn);
}

TEST_F(StdProcs, PixelImagesAreCopiedInBlackAndWhite) {
  VXPixelImage *picture = VXCreatePixelImageEx(nullptr, 4, 2, 32, 1, 0);
  ASSERT_NE(picture, nullptr);
  auto *bits = reinterpret_cast<uint32_t *>(*picture->bits);
  for (int k = 0; k < 8; ++k)
    bits[k] = k < 4 ? 0x00FF0000 : 0x000000FF; // red over blue
  VXSetForeColor(kVXColorGreen);
  Rect dst = {20, 20, 40, 60};
  procs().pixels(picture, nullptr, &dst, srcCopy);
  EXPECT_EQ(pixel(30, 25), 0xFF0000u); // scaled 10 times, colours unchanged
  EXPECT_EQ(pixel(30, 35), 0x0000FFu);
  EXPECT_EQ(VXGetForeColor(), 0x008000u); // the colours are given back
  procs().pixels(image, nullptr, &dst, srcCopy); // the window's own image: nothing
  EXPECT_EQ(pixel(30, 25), 0xFF0000u);
  VXDestroyPixelImage(picture);
}

TEST_F(StdProcs, QuartzLinesRectsArcsAndTextDrawOnThePixels) {
  ASSERT_NE(window->quartzPort, nullptr);
  VXMoveTo(10, 10);
  procs().lLine(100, 10);
  EXPECT_EQ(pixel(50, 10), kBlack);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 100); // both pens at the end

  VXSetForeColor(kVXColorRed);
  Rect32 r = {20, 10, 60, 70};
  procs().lRect(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(40, 40), 0xFF0000u);
  VXSetBackColor(0x000000FF);
  procs().lRect(&r, kVXVerbErase);
  EXPECT_EQ(pixel(40, 40), 0x0000FFu);
  VXSetBackColor(kVXColorWhite);

  Rect32 wedge = {20, 100, 80, 160};
  procs().lAngleArc(&wedge, 0, 90, kVXVerbPaint); // 12 o'clock to 3 o'clock
  EXPECT_EQ(pixel(145, 35), 0xFF0000u);
  EXPECT_EQ(pixel(115, 65), kWhite);
  procs().lOval(&wedge, kVXVerbInvert); // invert draws nothing in Quartz
  EXPECT_EQ(pixel(115, 65), kWhite);

  VXSetForeColor(kVXColorBlack);
  TextSize(12);
  VXMoveTo(20, 105);
  procs().lText("Hello", 5);
  EXPECT_GT(inkIn(Rect{92, 20, 106, 60}), 10); // the glyphs above the baseline
  EXPECT_GT(window->quartzPort->penH, 40);
  GetPen(&pen);
  EXPECT_EQ(pen.h, window->quartzPort->penH);
}

TEST_F(StdProcs, ScaledThirtyTwoBitPolygonsOfManyPoints) {
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = kVXScaleOne / 2;
  std::vector<Point32> points;
  for (int i = 0; i < 100; ++i) { // a circle of 100 points: scaled in an allocated buffer
    double a = i * 2 * 3.14159265358979 / 100;
    points.push_back(Point32{int32_t(60 + 50 * std::sin(a)), int32_t(100 + 50 * std::cos(a))});
  }
  procs().lPoly(points.data(), nullptr, int16_t(points.size()), kVXVerbPaint);
  EXPECT_EQ(pixel(50, 30), kBlack); // at half size: centre (h 50, v 30), radius 25
  EXPECT_EQ(pixel(50, 2), kWhite);  // above its top at v 5
  EXPECT_EQ(pixel(100, 60), kWhite);
  const Point32 square[] = {{10, 10}, {10, 90}, {90, 90}, {90, 10}};
  const int32_t radii[] = {0, 20, 20, 0};
  StandinFillPixels(port, kWhite);
  procs().lPoly(square, radii, 4, kVXVerbFrame);
  Point32 pen;
  VXLGetPenPosition(&pen);
  EXPECT_EQ(pen.h, 10); // the last point as given
  EXPECT_EQ(pen.v, 90);
  EXPECT_GT(inkIn(Rect{0, 0, 50, 50}), 0);
}

TEST_F(StdProcs, ThirtyTwoBitProceduresNeedAQuartzPort) {
  QZPortFree(window->quartzPort);
  window->quartzPort = nullptr;
  Rect32 r = {10, 10, 50, 50};
  procs().lRect(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(30, 30), kWhite);
  procs().lLine(80, 90); // only the pen moves
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 80);
  EXPECT_EQ(pixel(50, 50), kWhite);
  VXMoveTo(10, 100);
  procs().lText("Text", 4); // falls back to the 16-bit text
  EXPECT_GT(inkIn(Rect{85, 10, 101, 50}), 10);
}

TEST_F(StdProcs, RenderProceduresDrawRotatedShapesButNeverInvert) {
  Point32 centre = {60, 100}, size = {40, 80};
  procs().renderRect(&centre, &size, 0, 0, kVXVerbInvert);
  EXPECT_EQ(pixel(100, 60), kWhite);
  procs().renderRect(&centre, &size, 0, 0, kVXVerbPaint);
  EXPECT_EQ(pixel(100, 60), kBlack);
  EXPECT_EQ(pixel(135, 45), kBlack);
  StandinFillPixels(port, kWhite);
  procs().renderRect(&centre, &size, 0, 900, kVXVerbPaint); // a quarter turn: 40 wide, 80 high
  EXPECT_EQ(pixel(100, 25), kBlack);
  EXPECT_EQ(pixel(135, 60), kWhite);
  StandinFillPixels(port, kWhite);
  procs().renderEllipse(&centre, &size, 0, 3600, 0, kVXVerbFill);
  EXPECT_EQ(pixel(100, 60), kBlack);
  EXPECT_EQ(pixel(62, 42), kWhite); // outside the curve
}

} // namespace

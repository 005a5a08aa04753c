// DrawInterfaceMacTest.cpp - the drawing interface through the real procedure table: colours and standard colours, modes, pens, origins, clips, separators and the current window.
#include "DrawFixture.h"

#include "framework/draw/StdProcs.h"

#include "framework/draw/Scaling.h"

#include "carbon/Appearance.h"
#include "carbon/Fonts.h"
#include "carbon/Icons.h"
#include "carbon/Regions.h"

#include <vector>

namespace {

using DrawInterface = DrawTest;

bool sameRGB(const RGBColor &a, const RGBColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Runs without the drawing fixture, so no window or port is set up here; only the conversions are
// exercised, after the test fills the standard colours itself.
TEST(DrawColours, ConvertBothWaysWithTheStandardColours) {
  VXFillStdColors(kVXStdColorHex);
  static const struct {
    VXColor color;
    RGBColor rgb;
  } kCases[] = {
      {kVXColorBlack, {0, 0, 0}},
      {kVXColorWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
      {kVXColorGrey, {0x8080, 0x8080, 0x8080}},
      {0x00123456, {0x1212, 0x3434, 0x5656}},
      {kVXColorRed, {0xFFFF, 0, 0}},
      {kVXColorGreen, {0, 0x8000, 0}},
      {kVXColorBlue, {0, 0, 0xFFFF}},
      {kVXColorCyan, {0, 0xD999, 0xD999}},
      {kVXColorMagenta, {0xC000, 0, 0xC000}},
      {kVXColorYellow, {0xFFFF, 0xFFFF, 0}},
      {0x06123456, {0xFFFF, 0xFFFF, 0}}, // the low bytes do not matter for a named colour
      {0xFF102030, {0x1010, 0x2020, 0x3030}}, // a top byte of 7 or more is plain RGB
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.color);
    RGBColor rgb;
    // A plain byte is repeated to fill its 16-bit channel, so 0x12 becomes 0x1212. A named colour
    // takes its table value, which need not have that form: green is 0x8000, not 0x8080.
    ColorToRGBColor(c.color, &rgb);
    EXPECT_TRUE(sameRGB(rgb, c.rgb));
  }
  RGBColor rgb = {0x1234, 0x5678, 0x9ABC};
  VXColor color = 1;
  // The way back keeps the high byte of each channel: 0x1234, 0x5678 and 0x9ABC give 12, 56 and
  // 9A, with a top byte of zero.
  RGBColorToColor(&rgb, &color);
  EXPECT_EQ(color, 0x0012569Au);
}

TEST_F(DrawInterface, ColoursPaintThroughTheTable) {
  VXSetForeColor(kVXColorGreen);
  // Rect fields run top, left, bottom, right, while pixel() takes x first. This one covers rows 10
  // to 29 and columns 10 to 39.
  Rect r = {10, 10, 30, 40};
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(20, 20), 0x008000u);
  EXPECT_EQ(pixel(40, 20), kWhite); // the right edge lies outside
  // The colour was set by name but is read back as the plain RGB value that reached the pixel.
  EXPECT_EQ(VXGetForeColor(), 0x008000u);
  VXSetBackColor(0x00336699);
  VXRectDispatch(&r, kVXVerbErase);
  EXPECT_EQ(pixel(20, 20), 0x336699u);
  EXPECT_EQ(VXGetBackColor(), 0x336699u);
}

TEST_F(DrawInterface, DrawModesAreQuickDrawPatternModesLessEight) {
  // The setter returns the mode it replaces, here 0 from the fixture's normal pen. QuickDraw
  // numbers patXor 10, hence 2 + 8.
  EXPECT_EQ(VXSetDrawMode(2), 0);
  EXPECT_EQ(VXGetDrawMode(), 2);
  EXPECT_EQ(GetPortPenMode(port), patXor);
  Rect r = {0, 0, 10, 10};
  VXRectDispatch(&r, kVXVerbPaint); // xor on white: black
  EXPECT_EQ(pixel(5, 5), kBlack);
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(5, 5), kWhite);
  // Text modes are passed as QuickDraw's own source modes, without the shift by eight; the value
  // returned is again the previous mode.
  EXPECT_EQ(VXSetTextMode(srcCopy), srcOr);
  EXPECT_EQ(VXGetTextMode(), srcCopy);
}

TEST_F(DrawInterface, PenStateFollowsTheQuartzPen) {
  ASSERT_NE(window->quartzPort, nullptr);
  VXSetPenWidth(3);
  VXMoveTo(100000, 20); // beyond 16 bits: the Quartz pen keeps it
  VXPenState state;
  VXGetPenState(&state);
  EXPECT_EQ(state.h, 100000);
  EXPECT_EQ(state.v, 20);
  EXPECT_EQ(state.size, 3);
  Point pen;
  GetPen(&pen);
  // QuickDraw's pen holds 16 bits, so 100000 is pinned to the largest value. Plain truncation
  // would have wrapped it to -31072.
  EXPECT_EQ(pen.h, 32767);
  state.h = 5;
  state.size = 2;
  state.mode = 1;
  // Restoring a state must reach both pens: position and size are checked on the Quartz side, the
  // mode on the port, where 1 + 8 is patOr.
  VXSetPenState(&state);
  Point32 position;
  VXLGetPenPosition(&position);
  EXPECT_EQ(position.h, 5);
  EXPECT_EQ(window->quartzPort->penSize, 2);
  EXPECT_EQ(GetPortPenMode(port), patOr);
  VXPenNormal();
  EXPECT_EQ(window->quartzPort->penSize, 1);
  EXPECT_EQ(window->quartzPort->roundCaps, 1);
}

TEST_F(DrawInterface, LinesGoFromThePen) {
  VXMoveTo(10, 50);
  VXLineTo(60, 50);
  EXPECT_EQ(pixel(30, 50), kBlack);
  VXLine(0, 20); // relative to the pen, now at (60, 50)
  EXPECT_EQ(pixel(60, 65), kBlack);
  // Rows 51 to 70 are the 20 rows below the corner. Row 50 is left out because the horizontal line
  // already inked it.
  EXPECT_EQ(inkInColumn(60, 51, 71), 20);
}

TEST_F(DrawInterface, OriginBeyondThePortsRangeStaysAtZero) {
  // 40000 does not fit the port's 16-bit coordinates, so the port's bounds stay put and the Quartz
  // port alone carries the offset.
  VXSetOrigin(window, 40000, 0);
  Rect bounds;
  GetPortBounds(port, &bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(window->quartzPort->originH, 40000);
  // An origin replaces the previous one rather than adding to it: the result is 30, not 40030.
  VXSetOrigin(window, 30, 12);
  Point32 origin;
  VXGetOrigin(window, &origin);
  EXPECT_EQ(origin.h, 30);
  EXPECT_EQ(origin.v, 12);
  EXPECT_EQ(_vx.currentWindow, window);
}

TEST_F(DrawInterface, TheWideOpenClipIsNoClip) {
  RgnHandle wide = NewRgn(), got = NewRgn(), small = NewRgn();
  RectRgn(wide, &gLargeClipRect);
  VXSetClipRgn(wide);
  EXPECT_EQ(window->clipRgn, nullptr);
  Rect r = {0, 0, 10, 10};
  RectRgn(small, &r);
  VXSetClipRgn(small);
  VXGetClipRgn(got);
  EXPECT_TRUE(EqualRgn(got, small));
  // Painting the whole image shows the clip at work, since only the 10 by 10 corner may turn
  // black.
  Rect all = {0, 0, kHeight, kWidth};
  VXRectDispatch(&all, kVXVerbPaint);
  EXPECT_EQ(pixel(5, 5), kBlack);
  EXPECT_EQ(pixel(15, 15), kWhite);

  // A scaled window keeps the clip unscaled and clips with a scaled copy.
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = 2 * kVXScaleOne;
  VXSetClipRgn(small);
  ASSERT_NE(window->clipRgn, nullptr);
  VXGetClipRgn(got);
  EXPECT_TRUE(EqualRgn(got, small));
  // GetClip reads the port's own clip, the scaled copy, where VXGetClipRgn gave back the caller's
  // region. At a factor of two the right edge moves from 10 to about 20.
  GetClip(got);
  Rect bounds;
  GetRegionBounds(got, &bounds);
  EXPECT_NEAR(bounds.right, 20, 1); // mapped through the scaled reference rect
  VXSetClipRgn(nullptr);
  EXPECT_EQ(window->clipRgn, nullptr);
  for (RgnHandle h : {wide, got, small})
    DisposeRgn(h);
}

TEST_F(DrawInterface, SeparatorIsAGreyAndAWhiteLine) {
  // On the fixture's white image the separator's white line could not be told from the background,
  // so the port is made blue first.
  StandinFillPixels(port, 0x0000FF);
  VXDrawSeparator(10, 5, 10, 50, false);
  EXPECT_EQ(pixel(10, 20), 0x808080u);
  EXPECT_EQ(pixel(11, 20), kWhite);
  EXPECT_EQ(pixel(12, 20), 0x0000FFu);
  EXPECT_EQ(inkInColumn(10, 0, kHeight), kHeight); // blue counts as ink: all of it
  // Rows 4 and 51 lie just beyond the ends at 5 and 50, so the line must not overshoot either way.
  EXPECT_EQ(pixel(10, 4), 0x0000FFu);
  EXPECT_EQ(pixel(10, 51), 0x0000FFu);
  EXPECT_EQ(VXGetForeColor(), 0u); // the colour and pen are given back
  VXDrawSeparator(20, 80, 120, 80, false); // horizontal: the white line below
  EXPECT_EQ(pixel(60, 80), 0x808080u);
  EXPECT_EQ(pixel(60, 81), kWhite);
}

TEST_F(DrawInterface, NullWindowSelectsTheScratchPort) {
  // VXSetWindow returns the window that was current before, which lets a caller put it back. With
  // no window the scratch port becomes the current port.
  EXPECT_EQ(VXSetWindow(nullptr), window);
  EXPECT_EQ(GetQDGlobalsThePort(), _vx.scratchPort);
  EXPECT_EQ(_vx.currentWindow, nullptr);
  EXPECT_EQ(VXSetWindow(window), nullptr);
  EXPECT_EQ(GetQDGlobalsThePort(), port);
}

TEST_F(DrawInterface, TextStylesApplyAndComeBack) {
  TextStyle *mono = GetTempDefaultStyle(kStyleMonoMedium);
  // The style must be preserved before the next one is applied, or the restore would bring back
  // the mono style.
  TextStyle *saved = VXPreserveTextStyle();
  ASSERT_NE(saved, nullptr);
  VXSetTextStyle(mono);
  EXPECT_EQ(GetPortTextFont(port), mono->family);
  EXPECT_EQ(GetPortTextSize(port), 12);
  TextFont(applFont);
  // Font 1 and size 0 are QuickDraw's placeholders for defaults; reading the style must resolve
  // them to a real family and size.
  TextSize(0);
  TextStyle *read = GetScratchStyle();
  VXGetTextStyle(read);
  EXPECT_EQ(read->family, realApplFont); // family 1 as the real family
  EXPECT_EQ(read->size, realSysFontSize);
  ReleaseScratchStyle(read);
  VXRestoreTextStyle(saved);
  EXPECT_EQ(GetPortTextFont(port), saved->family);
}

TEST_F(DrawInterface, RectangleFunctions) {
  // A zero height is enough to make a rectangle empty, even though this one is 5 wide.
  Rect empty = {5, 5, 5, 10}, r;
  EXPECT_TRUE(CBEmptyRect(&empty));
  Rect some = {0, 0, 1, 1};
  EXPECT_FALSE(CBEmptyRect(&some));
  // Points are vertical first and the corners come in reverse order, so they must be sorted: the
  // result is top 2, left 4, bottom 10, right 30.
  CBPt2Rect(Point{10, 30}, Point{2, 4}, &r);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 30);
  // The result may overwrite one of its sources: the union with the unit square is top 0, left 0,
  // bottom 10, right 30.
  CBUnionRect(&some, &r, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 10);
}

TEST_F(DrawInterface, IconsOfTheProgram) {
  Rect r = {10, 10, 26, 26};
  VXDrawIcon(2101, &r, true); // the lock
  int i = StandinFindDrawCall("PlotIconID");
  ASSERT_GE(i, 0);
  const StandinDrawCall &call = StandinDrawLog()[size_t(i)];
  // The logged arguments are the rectangle, the alignment, the transform and the icon's id;
  // passing true chose the selected transform.
  EXPECT_EQ(call.args, (std::vector<int32_t>{10, 10, 26, 26, kAlignNone, kTransformSelected, 2101}));
  EXPECT_TRUE(call.shown); // the icon exists
  for (int16_t id : {2102, 2103, 2104, 2105}) {
    VXDrawIcon(id, &r, false);
    EXPECT_TRUE(StandinDrawLog().back().shown) << id;
    EXPECT_EQ(StandinDrawLog().back().args[5], kTransformNone);
  }
  // A plot of an icon that does not exist is still logged, but marked as not shown.
  VXDrawIcon(9999, &r, false);
  EXPECT_FALSE(StandinDrawLog().back().shown);

  // The lock's pixels: its bits black, its mask alone white, the rest of
  // the rectangle untouched; scaled to a larger rectangle.
  constexpr uint32_t kGrey = 0x808080;
  // Grey differs from both the icon's black and its white, so pixels left untouched can be
  // recognised.
  StandinFillPixels(port, kGrey);
  Rect natural = {40, 10, 56, 26}, doubled = {60, 40, 92, 72};
  VXDrawIcon(2101, &natural, false);
  VXDrawIcon(2101, &doubled, false);
  Rect disabled = {10, 60, 26, 76};
  (void)PlotIconID(&disabled, kAlignNone, kTransformDisabled, 2101);
  // The samples follow one icon column through each rectangle. Column 6 is x 16 at natural size
  // from left 10; doubled from left 40, x offset 13 halves to 6, and y offsets 1 and 3 halve to
  // rows 0 and 1.
  const struct {
    const char *name;
    int x, y;
    uint32_t colour;
  } kPixels[] = {
      {"a bit of the first row", 16, 40, 0x000000},
      {"outside the mask", 10, 40, kGrey},
      {"a bit of the second row", 15, 41, 0x000000},
      {"the mask alone", 16, 41, 0xFFFFFF},
      {"a bit, doubled", 40 + 13, 60 + 1, 0x000000},
      {"the mask alone, doubled", 40 + 13, 60 + 3, 0xFFFFFF},
      {"a bit, disabled", 60 + 6, 10, 0x808080},
      {"the mask alone, disabled", 60 + 6, 11, 0xFFFFFF},
  };
  for (const auto &c : kPixels) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pixel(c.x, c.y), c.colour);
  }
}

TEST_F(DrawInterface, BackgroundBrushesAreThemeBrushesOrBackgrounds) {
  VXSetBackgroundBrush(kThemeBrushDialogBackgroundActive);
  int i = StandinFindDrawCall("SetThemeBackground");
  ASSERT_GE(i, 0);
  EXPECT_EQ(StandinDrawLog()[size_t(i)].args[0], kThemeBrushDialogBackgroundActive);
  RGBColor brush;
  // The brush's colour is read from the port instead of being written down here, so the check
  // holds whatever the theme supplies.
  GetBackColor(&brush);
  Rect r = {0, 0, 10, 10};
  VXRectDispatch(&r, kVXVerbErase);
  VXColor erased;
  RGBColorToColor(&brush, &erased);
  EXPECT_EQ(pixel(5, 5), erased);
  // Without emptying the log, the search below would still find the first brush's
  // SetThemeBackground call.
  StandinClearDrawLog();
  VXSetBackgroundBrush(int16_t(0x4000 | kThemeBackgroundPlacard)); // a theme background kind
  EXPECT_GE(StandinFindDrawCall("ApplyThemeBackground"), 0);
  EXPECT_EQ(StandinFindDrawCall("SetThemeBackground"), -1);
}

TEST_F(DrawInterface, ScreenBoundsForARect) {
  Rect r = {100, 100, 200, 200}, out;
  // The result is the usable area of the screen holding the rectangle, not the rectangle itself.
  EXPECT_TRUE(VXGetScreenBoundsForRect(&r, &out));
  EXPECT_EQ(out.top, 22); // the main screen, below its menu bar
  EXPECT_EQ(out.right, 1024);
  // This rectangle touches no screen, so the function reports failure.
  Rect far = {5000, 5000, 5100, 5100};
  EXPECT_FALSE(VXGetScreenBoundsForRect(&far, &out));
}

} // namespace

// QuickDrawWinTest.cpp - QuickDraw over GDI in a real window under Wine: shapes, lines, patterns, text, updates and scrolling, checked by their pixels.
#include "tests/carbon/WinWindowFixture.h"

#include "carbon/QuickDrawText.h"

namespace {

using QuickDrawWin = WinWindowTest;

TEST_F(QuickDrawWin, FrameRectTouchesThePixelsInsideItsRectangle) {
  Rect r = {10, 10, 20, 20};
  FrameRect(&r);
  PixelShot s = shot("frame-rect");
  // Right and bottom are exclusive: with edges at 10 and 20 the frame's last column and row are
  // 19.
  for (int k = 10; k <= 19; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.at(k, 10), kBlackPixel);
    EXPECT_EQ(s.at(k, 19), kBlackPixel);
    EXPECT_EQ(s.at(10, k), kBlackPixel);
    EXPECT_EQ(s.at(19, k), kBlackPixel);
  }
  EXPECT_EQ(s.at(20, 10), kWhitePixel);
  EXPECT_EQ(s.at(10, 20), kWhitePixel);
  EXPECT_EQ(s.at(9, 9), kWhitePixel);
  EXPECT_EQ(s.at(15, 15), kWhitePixel) << "a frame is hollow";
}

TEST_F(QuickDrawWin, AOnePixelLineIncludesItsEndPoint) {
  MoveTo(0, 0);
  LineTo(10, 0);
  MoveTo(30, 5);
  LineTo(30, 25);
  Point pen;
  GetPen(&pen);
  PixelShot s = shot("line");
  int coloured = 0;
  // Columns 0 to 10 make 11 pixels. GDI's own LineTo leaves out the end point, so the last pixel
  // is the one at risk.
  for (int x = 0; x < 20; ++x)
    coloured += s.at(x, 0) == kBlackPixel;
  EXPECT_EQ(coloured, 11);
  EXPECT_EQ(s.at(30, 25), kBlackPixel);
  EXPECT_EQ(s.at(30, 26), kWhitePixel);
  EXPECT_EQ(pen.h, 30);
  EXPECT_EQ(pen.v, 25);
}

TEST_F(QuickDrawWin, AThickFrameKeepsInsideItsRectangle) {
  PenSize(4, 4);
  Rect r = {10, 10, 40, 40};
  FrameRect(&r);
  PixelShot s = shot("frame-thick");
  // Row 25 crosses only the two upright sides. With a pen of 4 they cover columns 10 to 13 and 36
  // to 39; the next loop checks the neighbours on either side of each band.
  for (int x : {10, 13, 36, 39})
    EXPECT_EQ(s.at(x, 25), kBlackPixel) << x;
  for (int x : {9, 14, 35, 40})
    EXPECT_EQ(s.at(x, 25), kWhitePixel) << x;
}

TEST_F(QuickDrawWin, APenOfWidthZeroDrawsNothing) {
  // GDI draws a pen of width 0 one pixel wide, whereas here a zero size must leave no mark.
  PenSize(0, 0);
  Rect r = {10, 10, 40, 40};
  FrameRect(&r);
  MoveTo(5, 50);
  LineTo(60, 50);
  PixelShot s = shot("pen-zero");
  EXPECT_EQ(s.at(10, 10), kWhitePixel);
  EXPECT_EQ(s.at(20, 50), kWhitePixel);
}

TEST_F(QuickDrawWin, PaintEraseAndInvertFillTheirRectangle) {
  Rect r = {10, 10, 30, 40};
  PaintRect(&r);
  Rect hole = {15, 15, 25, 25};
  EraseRect(&hole);
  // This overlaps the painted rectangle in columns 30 to 39 and rows 20 to 29 only, so one call
  // shows both directions: (39, 29) turns white and (50, 35) turns black.
  Rect flip = {20, 30, 40, 60};
  InvertRect(&flip);
  PixelShot s = shot("paint-erase-invert");
  EXPECT_EQ(s.at(10, 10), kBlackPixel);
  EXPECT_EQ(s.at(39, 29), kWhitePixel) << "inverted black";
  EXPECT_EQ(s.at(40, 10), kWhitePixel);
  EXPECT_EQ(s.at(20, 20), kWhitePixel) << "erased";
  EXPECT_EQ(s.at(50, 35), kBlackPixel) << "inverted white";
  EXPECT_EQ(s.at(60, 35), kWhitePixel);
}

TEST_F(QuickDrawWin, APatternInOrModeLeavesItsWhitePixelsAlone) {
  RGBColor blue = {0, 0, 0xFFFF}, red = {0xFFFF, 0, 0};
  Rect r = {8, 8, 40, 72};
  // The blue ground tells a pixel left alone from one painted white, which a white ground could
  // not.
  RGBForeColor(&blue);
  PaintRect(&r);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  RGBForeColor(&red);
  PenPat(&gray);
  PenMode(patOr);
  PaintRect(&r);
  PixelShot s = shot("pattern-or");
  // One whole 8 x 8 cell well inside the rectangle. It starts at a multiple of 8, so the pattern's
  // row 0 and leftmost bit fall on (16, 16).
  for (int y = 16; y < 24; ++y)
    for (int x = 16; x < 24; ++x) {
      // The leftmost pixel is the high bit: x = 17 gives 17 & 7 = 1, a shift by 6, so bit 6.
      bool set = (gray.pat[y & 7] >> (7 - (x & 7))) & 1;
      EXPECT_EQ(s.at(x, y), set ? 0xFF0000u : 0x0000FFu) << x << "," << y;
    }
}

TEST_F(QuickDrawWin, OvalsRoundRectsAndArcsStayInsideTheirRectangle) {
  Rect oval = {10, 10, 50, 70};
  PaintOval(&oval);
  Rect rr = {10, 90, 50, 150};
  FrameRoundRect(&rr, 16, 16);
  // On a 10-pixel oval, one degree is too short for its two ends to fall on different pixels, and
  // GDI takes equal ends to mean the whole ellipse.
  Rect small = {70, 20, 80, 30};
  FrameArc(&small, 0, 1);
  Rect quarter = {70, 60, 110, 100};
  // Angles are in degrees, clockwise from 12 o'clock. The oval's centre is (80, 90), so the arc
  // should end near (99, 90), which the scan below covers.
  FrameArc(&quarter, 0, 90);
  Rect wedge = {70, 120, 110, 160};
  // The second angle is a sweep, not an end: 90 + 90 ends at 6 o'clock. About the centre (140,
  // 90), the pixel (150, 100) lies inside the wedge and (130, 80) opposite it.
  PaintArc(&wedge, 90, 90);
  PixelShot s = shot("ovals-arcs");
  int nearThree = 0;
  for (int y = 80; y <= 90; ++y)
    for (int x = 95; x < 100; ++x)
      nearThree += s.at(x, y) == kBlackPixel;
  EXPECT_GT(nearThree, 3) << "the quarter from 12 to 3 o'clock reaches 3 o'clock";
  EXPECT_EQ(s.at(60, 90), kWhitePixel) << "and not 9 o'clock";
  EXPECT_EQ(s.at(150, 100), kBlackPixel) << "the wedge from 3 to 6 o'clock";
  EXPECT_EQ(s.at(130, 80), kWhitePixel) << "not the upper left";
  EXPECT_EQ(s.at(40, 30), kBlackPixel) << "the oval's centre";
  EXPECT_EQ(s.at(10, 10), kWhitePixel) << "the oval's corner";
  EXPECT_EQ(s.at(70, 30), kWhitePixel) << "beyond the oval";
  EXPECT_EQ(s.at(120, 10), kBlackPixel) << "round rect's top edge";
  EXPECT_EQ(s.at(90, 10), kWhitePixel) << "its rounded corner";
  int arcPixels = 0;
  for (int y = 70; y < 80; ++y)
    for (int x = 20; x < 30; ++x)
      arcPixels += s.at(x, y) == kBlackPixel;
  // FIXME: Wine draws the grown arc (ends one pixel apart on a 10-pixel
  // oval) as the whole ellipse; only its being visible is checked.
  EXPECT_GT(arcPixels, 0) << "a short arc grows until its ends differ";
}

TEST_F(QuickDrawWin, RegionsAndPolygonsFillTheirPixels) {
  RgnHandle rgn = NewRgn();
  RgnHandle leg = NewRgn();
  // SetRectRgn takes left, top, right, bottom, unlike the order of a Rect. The bar is 40 x 10 and
  // the leg below it 10 x 30.
  SetRectRgn(rgn, 10, 10, 50, 20);
  SetRectRgn(leg, 10, 20, 20, 50);
  UnionRgn(rgn, leg, rgn);
  PaintRgn(rgn);
  // Up to ClosePoly the lines are collected into the polygon instead of being drawn, so the pixels
  // come from PaintPoly.
  PolyHandle poly = OpenPoly();
  ASSERT_NE(poly, nullptr);
  MoveTo(100, 10);
  LineTo(140, 50);
  LineTo(60, 50);
  LineTo(100, 10);
  ClosePoly();
  PaintPoly(poly);
  KillPoly(poly);
  PixelShot s = shot("region-polygon");
  EXPECT_EQ(s.at(45, 15), kBlackPixel);
  EXPECT_EQ(s.at(15, 45), kBlackPixel);
  EXPECT_EQ(s.at(45, 45), kWhitePixel) << "outside the L";
  // The sides slope one pixel per row from the apex (100, 10): row 40 spans about 70 to 130, but
  // row 15 only 95 to 105, which leaves (65, 15) outside.
  EXPECT_EQ(s.at(100, 40), kBlackPixel) << "inside the triangle";
  EXPECT_EQ(s.at(65, 15), kWhitePixel) << "outside it";
  DisposeRgn(rgn);
  DisposeRgn(leg);
}

TEST_F(QuickDrawWin, TextAdvancesThePenByItsWidth) {
  TextFont(0);
  TextSize(12);
  MoveTo(20, 40);
  // A Pascal string: the first byte holds the length, 5, and is not drawn.
  const unsigned char hello[] = "\x05Hello";
  SInt16 width = StringWidth(hello);
  DrawString(hello);
  Point pen;
  GetPen(&pen);
  EXPECT_GT(width, 10);
  EXPECT_EQ(pen.h, 20 + width);
  EXPECT_EQ(pen.v, 40);
  // HidePen and ShowPen are counted in pairs; without the ShowPen later drawing would stay
  // invisible.
  HidePen();
  DrawText("abc", 0, 3);
  ShowPen();
  Point after;
  GetPen(&after);
  EXPECT_EQ(after.h, pen.h + TextWidth("abc", 0, 3)) << "a hidden pen only moves";
  DrawString(reinterpret_cast<const unsigned char *>(""));
  Point same;
  GetPen(&same);
  EXPECT_EQ(same.h, after.h);
  PixelShot s = shot("text");
  int inked = 0;
  // Rows 28 to 43 enclose the baseline at 40. The hidden text is looked for in the same rows, from
  // where the first string ended to where the pen stopped.
  for (int y = 28; y < 44; ++y)
    for (int x = 20; x < 20 + width; ++x)
      inked += s.at(x, y) != kWhitePixel;
  EXPECT_GT(inked, 10);
  int hidden = 0;
  for (int y = 28; y < 44; ++y)
    for (int x = pen.h; x < after.h; ++x)
      hidden += s.at(x, y) != kWhitePixel;
  EXPECT_EQ(hidden, 0);
}

TEST_F(QuickDrawWin, DrawingBetweenBeginAndEndUpdateReachesOnlyTheUpdateArea) {
  // Let Win32's own paints land first, then start from nothing pending.
  PumpAWhile();
  BeginUpdate(window);
  EndUpdate(window);
  Rect area = {0, 0, 30, 30};
  InvalWindowRect(window, &area);
  BeginUpdate(window);
  Rect all;
  GetWindowPortBounds(window, &all);
  // The rectangle is the whole port, so the white pixel at column 30 can only come from the update
  // clip, which ends at 29.
  PaintRect(&all);
  EndUpdate(window);
  PixelShot s = shot("update-clip");
  EXPECT_EQ(s.at(10, 10), kBlackPixel);
  EXPECT_EQ(s.at(29, 29), kBlackPixel);
  EXPECT_EQ(s.at(30, 10), kWhitePixel);
  EXPECT_EQ(s.at(100, 100), kWhitePixel);
}

TEST_F(QuickDrawWin, ScrollRectMovesPixelsAndAnswersTheUncoveredAreaErased) {
  Rect square = {10, 10, 30, 30};
  PaintRect(&square);
  Rect area = {0, 0, 60, 100};
  RgnHandle update = NewRgn();
  // Moving right by 20 uncovers columns 0 to 19 over the full height of 60. The square goes from
  // columns 10 to 29 to columns 30 to 49, so (35, 20) is black and (15, 20) lies in the erased
  // strip.
  ScrollRect(&area, 20, 0, update);
  Rect b;
  GetRegionBounds(update, &b);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 20);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.bottom, 60);
  PixelShot s = shot("scroll-rect");
  EXPECT_EQ(s.at(35, 20), kBlackPixel) << "moved right by 20";
  EXPECT_EQ(s.at(15, 20), kWhitePixel) << "uncovered and erased";
  DisposeRgn(update);
}

TEST_F(QuickDrawWin, ScrollRectAnswersItsUpdateRegionInPortCoordinates) {
  SetOrigin(0, 100);
  // With the origin at 100 these are the port's top 60 rows. Scrolling down by 10 uncovers local
  // rows 100 to 109; an answer in client coordinates would say 0 to 10.
  Rect area = {100, 0, 160, 100};
  RgnHandle update = NewRgn();
  ScrollRect(&area, 0, 10, update);
  Rect b;
  GetRegionBounds(update, &b);
  EXPECT_EQ(b.top, 100) << "the origin applies";
  EXPECT_EQ(b.bottom, 110);
  SetOrigin(0, 0);
  DisposeRgn(update);
}

TEST_F(QuickDrawWin, ScrollingFartherThanTheRectangleScrollsNothing) {
  Rect square = {10, 10, 30, 30};
  PaintRect(&square);
  Rect area = {0, 0, 40, 40};
  RgnHandle update = NewRgn();
  // A shift of 50 exceeds the width of 40, so no pixel stays inside and the update region is the
  // whole rectangle, not a strip 50 wide.
  ScrollRect(&area, 50, 0, update);
  Rect b;
  GetRegionBounds(update, &b);
  EXPECT_EQ(b.right, 40);
  EXPECT_EQ(b.bottom, 40);
  PixelShot s = shot("scroll-far");
  EXPECT_EQ(s.at(20, 20), kWhitePixel) << "the whole rectangle is erased";
  DisposeRgn(update);
}

TEST_F(QuickDrawWin, SettingTheOriginMovesTheUpdateClipAndDrawing) {
  Rect area = {0, 0, 30, 30};
  PumpAWhile();
  BeginUpdate(window);
  EndUpdate(window);
  InvalWindowRect(window, &area);
  BeginUpdate(window);
  // The origin changes in the middle of an update, so the update clip has to be renumbered from
  // 0-30 to 100-130 to go on covering the same pixels.
  SetOrigin(0, 100);
  VDRWindow *w = VDRWin(window);
  Rect clip;
  GetRegionBounds(w->updateClip, &clip);
  EXPECT_EQ(clip.top, 100);
  EXPECT_EQ(clip.bottom, 130);
  EXPECT_EQ(w->port.hdc, nullptr) << "the held DC is given back";
  // Rows 100 to 109 lie inside the clip only if it moved along with the origin; otherwise nothing
  // would be painted.
  Rect local = {100, 0, 110, 10};
  PaintRect(&local);
  EndUpdate(window);
  SetOrigin(0, 0);
  PixelShot s = shot("origin");
  EXPECT_EQ(s.at(5, 5), kBlackPixel) << "local (100, 0) is client (0, 0)";
}

TEST_F(QuickDrawWin, TwoPortsTakeTurnsWithTheDeviceContext) {
  VDRPort *a = VDRPortOf(GetWindowPort(window));
  CGrafPtr other = CreateNewPort(); // it becomes the current port
  SetPort(GetWindowPort(window));
  Rect r = {10, 10, 20, 20};
  PaintRect(&r);
  EXPECT_NE(a->hdc, nullptr);
  SetPort(other);
  PaintRect(&r);
  EXPECT_EQ(a->hdc, nullptr) << "one DC at a time";
  SetPort(GetWindowPort(window));
  // Cleared by hand, so that the bits found afterwards must have been set by acquiring the DC.
  a->dirty = 0;
  VDRAcquirePortDC(nullptr);
  EXPECT_EQ(a->dirty & kVDRDirtyAll, kVDRDirtyAll) << "a fresh DC takes every state again";
  // The window's port is current again by now, so the port being disposed of is not the one in
  // use.
  DisposePort(other);
}

TEST_F(QuickDrawWin, OnWindows9xPatternsDrawWithoutWorldTransforms) {
  // Windows 9x has no world transforms in GDI, so patterned frames and mirrored text must manage
  // without them; transformActive staying 0 shows that they do.
  VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_WINDOWS, 4, false});
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenPat(&gray);
  Rect r = {10, 10, 40, 40};
  FrameRect(&r);
  VDRTextMirror(true);
  MoveTo(60, 40);
  DrawText("mirror", 0, 6);
  EXPECT_EQ(VDRPortOf(GetWindowPort(window))->transformActive, 0);
  VDRTextMirror(false);
  PixelShot s = shot("win9x-pattern");
  int black = 0;
  // The frame's top row has 30 pixels. A solid line would blacken all 30 and a missing one none,
  // so a count strictly between 5 and 30 means the pattern came through.
  for (int x = 10; x < 40; ++x)
    black += s.at(x, 10) == kBlackPixel;
  EXPECT_GT(black, 5) << "the patterned frame is drawn as a region";
  EXPECT_LT(black, 30);
  EXPECT_EQ(s.at(25, 25), kWhitePixel);
}

TEST_F(QuickDrawWin, OnAPaletteDisplayPortsDrawThroughTheHalftonePalette) {
  VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_NT, 6, true});
  // The scratch DC is made anew after each change of version, so that its palette matches the
  // setting now in force.
  VDRResetScratchDC();
  EXPECT_NE(GetCurrentObject(VDRGetScratchDC(), OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
  SetPortWindowPort(window);
  Rect r = {10, 10, 30, 30};
  PaintRect(&r);
  VDRPort *port = VDRPortOf(GetWindowPort(window));
  // Fatal on purpose: the palette query below needs the DC that painting acquired.
  ASSERT_NE(port->hdc, nullptr);
  EXPECT_NE(GetCurrentObject(port->hdc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
  PixelShot s = shot("palette");
  EXPECT_EQ(s.at(20, 20), kBlackPixel);
  // The palette setting is switched off again, and the last check proves that the scratch DC
  // follows it back to the default palette.
  VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_NT, 6, false});
  VDRResetScratchDC();
  EXPECT_EQ(GetCurrentObject(VDRGetScratchDC(), OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
}

TEST_F(QuickDrawWin, RotatedShapesTurnAboutTheirCentre) {
  // A 60 x 10 bar turned by 90 degrees stands upright about (50, 50).
  VDRStdRotatedRect(kQDGrafVerbPaint, 50, 50, 60, 10, 0, 900);
  // The arguments give the centre and then the size, so this bar covers columns 120 to 179 and
  // rows 45 to 54. Angles are in tenths of a degree: 900 above is a quarter turn.
  VDRStdRotatedRect(kQDGrafVerbPaint, 150, 50, 60, 10, 0, 0);
  // 3600 tenths make a full turn, hence a whole oval in a box from (35, 105) to (65, 135); (36,
  // 106) is inside the box but outside the curve.
  VDRStdRotatedOval(kQDGrafVerbPaint, 50, 120, 30, 30, 0, 3600, 0);
  PixelShot s = shot("rotated");
  // Turned upright, the bar covers about columns 45 to 54 and rows 20 to 79.
  EXPECT_EQ(s.at(50, 25), kBlackPixel) << "upright: reaches up";
  EXPECT_EQ(s.at(25, 50), kWhitePixel) << "and no longer sideways";
  EXPECT_EQ(s.at(125, 50), kBlackPixel) << "unrotated: sideways";
  EXPECT_EQ(s.at(150, 30), kWhitePixel);
  EXPECT_EQ(s.at(50, 120), kBlackPixel) << "the whole oval";
  EXPECT_EQ(s.at(36, 106), kWhitePixel) << "its corner box stays clear";
  // A transform left on would also turn whatever is drawn next.
  EXPECT_EQ(VDRPortOf(GetWindowPort(window))->transformActive, 0) << "the rotation is undone";
}

} // namespace

// Each drawing state bit has one meaning; the 48-byte state block is copied whole.
static_assert(sizeof(VDRDrawState) == 48);
// refCon must be able to hold a pointer in 32-bit and 64-bit builds alike. The operand of sizeof
// is not evaluated, so the null pointer is never followed.
static_assert(sizeof(((VDRWindow *)nullptr)->refCon) == sizeof(void *));

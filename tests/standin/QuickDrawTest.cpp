// Tests of the stand-in's QuickDraw: the drawing log, pixels through clips, pens and patterns, bottleneck procedures, bit copies.
#include "carbon/QuickDraw.h"

#include "carbon/MacWindows.h"
#include "carbon/QuickDrawText.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Colours are written 0xRRGGBB, the form in which StandinPixel's results are compared. kWhite also
// serves later as the mask that drops the top byte of a raw 32-bit pixel.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// A fresh 40 x 30 port, current for the test.
class Drawing : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    port_ = CreateNewPort();
    // Rect lists top, left, bottom, right, so this is 40 wide and 30 high. The same order holds
    // for the rectangles given to count().
    Rect bounds{0, 0, 30, 40};
    SetPortBounds(port_, &bounds);
    SetPort(port_);
    // Emptying the log last lets the tests count entries from zero, whatever the set-up calls
    // logged.
    StandinClearDrawLog();
  }

  // The coordinates count from the port's corner and ignore SetOrigin, so they match drawing
  // coordinates only while the origin is (0, 0).
  uint32_t pixel(int x, int y) const { return StandinPixel(port_, x, y); }

  // Counts the pixels of a colour in a rectangle of port coordinates.
  int count(Rect r, uint32_t rgb) const {
    // Right and bottom edges are excluded, as in QuickDraw, and each match adds 1 through the
    // bool. An empty rectangle gives 0.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += pixel(x, y) == rgb;
    return n;
  }

  CGrafPtr port_ = nullptr;
};

TEST_F(Drawing, RectanglesReachThePixelsAndTheLog) {
  Rect r{5, 10, 15, 20};
  PaintRect(&r);
  EXPECT_EQ(count({5, 10, 15, 20}, kBlack), 100);
  // Counting the whole port as well shows that nothing was painted outside the rectangle.
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 100);
  EraseRect(&r);
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 0);

  PenSize(2, 1);
  FrameRect(&r);
  // The 10 x 10 square less the 6 x 8 inside the 2 x 1 pen.
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 52);
  // Row 6 is just below the 1-pixel top edge, so only the sides are black there: columns 10 and 11
  // belong to the 2-wide left edge, and column 12 is interior.
  EXPECT_EQ(pixel(11, 6), kBlack);
  EXPECT_EQ(pixel(12, 6), kWhite);

  InvertRect(&r);
  // Inverting covers the whole rectangle, not just the frame: the white interior turns black and
  // the black frame turns white.
  EXPECT_EQ(pixel(12, 6), kBlack);
  EXPECT_EQ(pixel(10, 5), kWhite);

  // PenSize leaves no entry, so the four shape calls are the whole log. The assertion must stop
  // the test on a shorter log, because the loop indexes entries 0 to 3.
  ASSERT_EQ(StandinDrawLog().size(), 4u);
  const char *names[] = {"PaintRect", "EraseRect", "FrameRect", "InvertRect"};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(StandinDrawLog()[k].name, names[k]);
    EXPECT_EQ(StandinDrawLog()[k].port, port_);
    EXPECT_EQ(StandinDrawLog()[k].args, (std::vector<int32_t>{5, 10, 15, 20}));
  }
}

TEST_F(Drawing, LinesSweepThePenRectangle) {
  // MoveTo and LineTo take h before v, the reverse of Point and Rect. This line runs along row 3
  // from column 2 to 8, which is 7 pixels.
  MoveTo(2, 3);
  LineTo(8, 3);
  EXPECT_EQ(count({3, 2, 4, 9}, kBlack), 7); // both ends drawn
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 7);
  PenSize(3, 2);
  MoveTo(20, 10);
  LineTo(20, 14);
  // A 3 x 2 pen at 5 points down one column: 3 wide, rows 10 to 15.
  EXPECT_EQ(count({10, 20, 16, 23}, kBlack), 18);
  Point pen;
  GetPen(&pen);
  // The pen rests on the end point given to LineTo; its 3 x 2 size adds nothing to the position.
  EXPECT_EQ(pen.h, 20);
  EXPECT_EQ(pen.v, 14);
  // The search starts at entry 0 and so finds the first line, not the second. The index is checked
  // before it is used, and the arguments are the start h, v and then the end h, v.
  int line = StandinFindDrawCall("LineTo", 0);
  ASSERT_GE(line, 0);
  EXPECT_EQ(StandinDrawLog()[line].args, (std::vector<int32_t>{2, 3, 8, 3}));
}

TEST_F(Drawing, HiddenPensAndEmptyPensDrawNothingButAreLogged) {
  Rect r{0, 0, 10, 10};
  HidePen();
  PaintRect(&r);
  LineTo(20, 20);
  ShowPen();
  // A zero width alone makes the pen empty, although its height is 3.
  PenSize(0, 3);
  FrameRect(&r);
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 0);
  // The three entries are PaintRect and LineTo under the hidden pen and FrameRect with the empty
  // one. Each is logged with shown false.
  ASSERT_EQ(StandinDrawLog().size(), 3u);
  for (const StandinDrawCall &call : StandinDrawLog())
    EXPECT_FALSE(call.shown) << StandinDescribeDrawCall(call);
  // Erasing does not depend on the pen.
  PaintRect(&r);
  HidePen();
  EraseRect(&r);
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 0);
}

TEST_F(Drawing, TheClipAndTheVisibleRegionLimitDrawing) {
  Rect clip{0, 0, 10, 10}, all{0, 0, 30, 40};
  ClipRect(&clip);
  PaintRect(&all);
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 100);
  // The clip is opened to the full port again, so that only the visible region limits the next
  // call.
  ClipRect(&all);
  RegionGuard vis(RegionOf({{20, 30, 30, 40}}));
  SetPortVisibleRegion(port_, vis);
  InvertRect(&all);
  EXPECT_EQ(count({20, 30, 30, 40}, kBlack), 100);
  // The 100 pixels painted through the clip are still black, and the inversion added 100 more. Had
  // it reached the first square, that square would have turned white.
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 200);
}

TEST_F(Drawing, PatternsAndModesFollowTheForeAndBackColours) {
  Rect r{0, 0, 8, 8};
  RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  RGBBackColor(&blue);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenPat(&gray);
  PaintRect(&r);
  // The 8 x 8 rectangle holds one whole pattern tile. Half of its 64 bits are set, giving 32
  // pixels in the fore colour and 32 in the back colour.
  EXPECT_EQ(count(r, 0xFF0000), 32);
  EXPECT_EQ(count(r, 0x0000FF), 32);
  EXPECT_EQ(pixel(0, 0), 0xFF0000u); // 0xAA: the leftmost bit is set
  EXPECT_EQ(pixel(1, 0), 0x0000FFu);

  // patOr leaves the 0 bits alone; patXor inverts under the 1 bits.
  StandinFillPixels(port_, kWhite);
  PenMode(patOr);
  PaintRect(&r);
  // The port was filled with white first, so the pixels under 0 bits show as white; a copying mode
  // would have made them blue.
  EXPECT_EQ(count(r, kWhite), 32);
  PenMode(patXor);
  PaintRect(&r);
  EXPECT_EQ(count(r, 0x00FFFF), 32); // red inverted
  EXPECT_EQ(StandinDrawLog().back().mode, patXor);
  // The log keeps the 16-bit colour component as it was set, not the 8-bit value seen in the
  // pixel.
  EXPECT_EQ(StandinDrawLog().back().fore.red, 0xFFFF);

  // Erasing uses the background pattern in the back colour.
  EraseRect(&r);
  // The pen is still in patXor with a gray pattern, yet all 64 pixels turn blue: erasing uses
  // neither.
  EXPECT_EQ(count(r, 0x0000FF), 64);
}

TEST_F(Drawing, OvalsRoundRectsAndRegionsFillTheirShape) {
  Rect r{0, 0, 20, 20};
  PaintOval(&r);
  int oval = count({0, 0, 20, 20}, kBlack);
  EXPECT_GT(oval, 280); // about pi * 100
  EXPECT_LT(oval, 350);
  EXPECT_EQ(pixel(0, 0), kWhite);
  EXPECT_EQ(pixel(10, 10), kBlack);
  EraseRect(&r);

  PaintRoundRect(&r, 8, 8);
  // The 8 x 8 corner ovals cut off the corner pixel, while the middles of the top and left edges
  // are still reached.
  EXPECT_EQ(pixel(0, 0), kWhite);
  EXPECT_EQ(pixel(10, 0), kBlack);
  EXPECT_EQ(pixel(0, 10), kBlack);
  EraseRect(&r);

  RegionGuard ring(RegionOf({{0, 0, 10, 10}}));
  RegionGuard hole(RegionOf({{3, 3, 7, 7}}));
  DiffRgn(ring, hole, ring);
  PaintRgn(ring);
  // The 10 x 10 square less its 4 x 4 hole leaves 100 - 16 = 84 pixels. The logged arguments give
  // only the bounding box, so the hole does not show there.
  EXPECT_EQ(count({0, 0, 10, 10}, kBlack), 84);
  EXPECT_EQ(StandinDrawLog().back().name, "PaintRgn");
  EXPECT_EQ(StandinDrawLog().back().args, (std::vector<int32_t>{0, 0, 10, 10}));
}

TEST_F(Drawing, AProcedureRecordSeesEveryShapeFirst) {
  // The counter is static because a lambda used as a plain function pointer cannot capture locals.
  // It is set to 0 again below so that a repeated run starts afresh.
  static int intercepted = 0;
  intercepted = 0;
  CQDProcs procs;
  // This fills the record with the standard procedures, so it must come before rectProc is
  // replaced; afterwards it would overwrite the replacement.
  SetStdCProcs(&procs);
  procs.rectProc = [](GrafVerb verb, const Rect *r) {
    ++intercepted;
    if (verb == kQDGrafVerbPaint)
      StdRect(verb, r); // pass paints on, swallow the rest
  };
  SetPortGrafProcs(port_, &procs);
  Rect r{0, 0, 5, 5};
  PaintRect(&r);
  FrameRect(&r);
  EraseRect(&r);
  // The record is a local variable, so the port is detached from it before it goes out of scope.
  SetPortGrafProcs(port_, nullptr);
  EXPECT_EQ(intercepted, 3);
  EXPECT_EQ(count(r, kBlack), 25);
  // A call is logged only when it reaches the standard procedure. The swallowed FrameRect
  // therefore has no entry, and the swallowed EraseRect leaves the 25 painted pixels black.
  EXPECT_EQ(StandinCountDrawCalls("PaintRect"), 1);
  EXPECT_EQ(StandinCountDrawCalls("FrameRect"), 0);
}

TEST_F(Drawing, TheOriginMovesCoordinatesNotPixels) {
  Rect r{0, 0, 5, 5};
  PaintRect(&r);
  // The arguments are h then v, so the corner becomes top 200, left 100, and the rectangle erased
  // below covers the same pixels that were painted at (0, 0).
  SetOrigin(100, 200);
  Rect bounds;
  GetPortBounds(port_, &bounds);
  EXPECT_EQ(bounds, (Rect{200, 100, 230, 140}));
  EXPECT_EQ(pixel(0, 0), kBlack); // pixels count from the port's corner
  Rect there{200, 100, 205, 105};
  EraseRect(&there);
  EXPECT_EQ(pixel(0, 0), kWhite);
  // Point lists v before h. Taking off the origin gives 205 - 200 = 5 and 110 - 100 = 10.
  Point pt{205, 110};
  LocalToGlobal(&pt);
  EXPECT_EQ(pt.v, 5);
  EXPECT_EQ(pt.h, 10);
}

TEST_F(Drawing, ScrollRectMovesPixelsAndErasesWhatItUncovers) {
  Rect dot{2, 2, 4, 4};
  PaintRect(&dot);
  Rect area{0, 0, 10, 10};
  RegionGuard exposed;
  ScrollRect(&area, 3, 1, exposed);
  // The dot moves 3 right and 1 down, from {2, 2, 4, 4} to {3, 5, 5, 7}. The next count shows that
  // it was moved and not copied.
  EXPECT_EQ(count({3, 5, 5, 7}, kBlack), 4);
  EXPECT_EQ(count(area, kBlack), 4);
  // The uncovered part is an L: the full top row, then the left three columns of the rows below
  // it.
  EXPECT_EQ(RegionRects(exposed), (std::vector<Rect>{{0, 0, 1, 10}, {1, 0, 10, 3}}));
}

TEST_F(Drawing, CopyBitsCopiesFromAnOffscreenWorldWithScaling) {
  GWorldPtr world = nullptr;
  Rect worldBounds{0, 0, 4, 4};
  ASSERT_EQ(NewGWorld(&world, 32, &worldBounds, nullptr, nullptr, 0), 0);
  // Drawing goes to the offscreen world from here until SetPort makes the test's port current
  // again.
  SetGWorld(world, nullptr);
  Rect quarter{0, 0, 2, 2};
  PaintRect(&quarter);
  SetPort(port_);
  Rect to{10, 10, 18, 18};
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port_), &worldBounds, &to,
           srcCopy, nullptr);
  // A 4 x 4 source drawn into 8 x 8 doubles each side, so the black 2 x 2 quarter becomes 4 x 4.
  EXPECT_EQ(count({10, 10, 14, 14}, kBlack), 16);
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 16);
  EXPECT_EQ(StandinDrawLog().back().name, "CopyBits");
  // A copy logs nine values: the source rectangle, the destination rectangle and the mode.
  EXPECT_EQ(StandinDrawLog().back().args,
            (std::vector<int32_t>{0, 0, 4, 4, 10, 10, 18, 18, srcCopy}));

  // The world's pixel map shows its pixels.
  PixMapHandle pm = GetGWorldPixMap(world);
  ASSERT_TRUE(pm && *pm && (*pm)->baseAddr);
  EXPECT_EQ(reinterpret_cast<uint32_t *>((*pm)->baseAddr)[0], kBlack);
  DisposeGWorld(world);
}

TEST_F(Drawing, AnOffscreenWorldHasTheDepthAskedFor) {
  // Of the depths asked for here, 1 and 32 are made as they are, and 0, 8 and 16 give 32.
  static const struct {
    SInt16 asked, made;
  } kCases[] = {{1, 1}, {32, 32}, {0, 32}, {8, 32}, {16, 32}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.asked);
    GWorldPtr world = nullptr;
    Rect bounds{0, 0, 10, 40};
    ASSERT_EQ(NewGWorld(&world, c.asked, &bounds, nullptr, nullptr, 0), 0);
    PixMapHandle pm = GetGWorldPixMap(world);
    ASSERT_TRUE(pm && *pm && (*pm)->baseAddr);
    EXPECT_EQ((*pm)->pixelSize, c.made);
    // The top two bits of a pixel map's rowBytes are flags and must be masked off before it is
    // used as a row length.
    int32_t rowBytes = (*pm)->rowBytes & 0x3FFF;
    // A row may be padded, so this is a lower bound: 40 pixels need 5 bytes at depth 1 and 160
    // bytes at depth 32.
    EXPECT_GE(rowBytes * 8, 40 * c.made);
    // A mid grey paints black at one bit a pixel and stays grey at 32.
    SetGWorld(world, nullptr);
    const RGBColor grey = {0x4000, 0x4000, 0x4000};
    RGBForeColor(&grey);
    // Nine columns make the one-bit case run over a byte boundary: eight pixels fill the first
    // byte and the ninth takes the top bit of the second.
    Rect left{0, 0, 10, 9};
    PaintRect(&left);
    const auto *bits = reinterpret_cast<const uint8_t *>((*pm)->baseAddr);
    if (c.made == 1) {
      EXPECT_EQ(bits[rowBytes * 5], 0xFF); // pixels 0-7 of row 5
      EXPECT_EQ(bits[rowBytes * 5 + 1], 0x80); // pixel 8 only
      EXPECT_EQ(StandinPixel(world, 8, 5), kBlack);
      EXPECT_EQ(StandinPixel(world, 9, 5), kWhite);
    } else {
      // Index 8 is the last painted column. The mask leaves the top byte out of the comparison.
      EXPECT_EQ(reinterpret_cast<const uint32_t *>(bits + rowBytes * 5)[8] & kWhite, 0x404040u);
    }
    // Copied out, the world's pixels land as they are.
    SetPort(port_);
    // The port is shared by all the cases, so the previous copy is wiped first.
    StandinFillPixels(port_, kWhite);
    Rect to{0, 0, 10, 40};
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port_), &bounds, &to,
             srcCopy, nullptr);
    EXPECT_EQ(pixel(4, 4), c.made == 1 ? kBlack : 0x404040u);
    EXPECT_EQ(pixel(20, 4), kWhite);
    DisposeGWorld(world);
  }
}

TEST_F(Drawing, TheLogIsKeptOnlyWhileItIsOn) {
  Rect r{0, 0, 5, 5};
  StandinSetDrawLogging(false);
  PaintRect(&r);
  EXPECT_TRUE(StandinDrawLog().empty());
  EXPECT_EQ(pixel(2, 2), kBlack); // drawing itself goes on
  StandinClearDrawLog(); // turns it on
  PaintRect(&r);
  ASSERT_EQ(StandinDrawLog().size(), 1u);
  EXPECT_EQ(StandinDrawLog()[0].name, "PaintRect");
  // Switching logging off also drops the entry that was just recorded.
  StandinSetDrawLogging(false);
  EXPECT_TRUE(StandinDrawLog().empty());
  StandinResetToolbox(); // every test begins with the log on
  // The reset returns the Toolbox to its start state, so the test makes itself a new port instead
  // of using the old one.
  port_ = CreateNewPort();
  SetPort(port_);
  PaintRect(&r);
  EXPECT_EQ(StandinCountDrawCalls("PaintRect"), 1);
}

TEST_F(Drawing, PolygonsRecordTheirPointsAndFillEvenOdd) {
  PolyHandle poly = OpenPoly();
  ASSERT_NE(poly, nullptr);
  MoveTo(0, 0);
  LineTo(10, 0);
  LineTo(10, 10);
  LineTo(0, 10);
  LineTo(0, 0);
  ClosePoly();
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 0); // recording draws nothing
  // The header takes 10 bytes, 2 for the size and 8 for the bounding box. MoveTo gives the first
  // point and the four LineTo calls one each, so 5 points of 4 bytes make 30 in all.
  EXPECT_EQ((*poly)->polySize, 10 + 4 * 5);
  EXPECT_EQ((*poly)->polyBBox, (Rect{0, 0, 10, 10}));
  PaintPoly(poly);
  EXPECT_EQ(count({0, 0, 30, 40}, kBlack), 100);
  KillPoly(poly);
}

TEST_F(Drawing, TextIsLoggedAndMovesThePenByItsWidth) {
  TextFont(3);
  TextSize(9);
  TextFace(bold);
  MoveTo(5, 20);
  DrawString(PString("Hello"));
  const StandinDrawCall &call = StandinDrawLog().back();
  EXPECT_EQ(call.name, "DrawText");
  EXPECT_EQ(call.text, "Hello");
  // The first two values are the pen position before the text is drawn; font, size and face
  // follow.
  EXPECT_EQ(call.args, (std::vector<int32_t>{5, 20, 3, 9, bold, 1, 1}));
  Point pen;
  GetPen(&pen);
  // The width is measured with the same font, size and face that drew the text, so the pen moves
  // from 5 by exactly that much.
  EXPECT_EQ(pen.h, 5 + StringWidth(PString("Hello")));
}

TEST_F(Drawing, WindowPortsAreBufferedAndDrawOnlyWhereVisible) {
  WindowRef w = nullptr;
  // The content is placed in global coordinates, while the drawing below uses the window port's
  // own, which start at (0, 0).
  Rect content{100, 100, 130, 140};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &w), 0);
  CGrafPtr port = GetWindowPort(w);
  SetPort(port);
  Rect r{0, 0, 10, 10};
  PaintRect(&r);
  EXPECT_EQ(StandinPixel(port, 0, 0), kWhite); // hidden: no visible region
  ShowWindow(w);
  PaintRect(&r);
  EXPECT_EQ(StandinPixel(port, 0, 0), kBlack);
  // Drawing into the visible window marks its buffer as dirty, and the flush clears the mark.
  EXPECT_TRUE(QDIsPortBufferDirty(port));
  QDFlushPortBuffer(port, nullptr);
  EXPECT_FALSE(QDIsPortBufferDirty(port));
}

} // namespace

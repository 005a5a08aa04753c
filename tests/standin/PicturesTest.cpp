// Tests of what the stand-in paints: every QuickDraw shape and verb, polygons read within their handle, text from the font files, 1-bit images; each leaves a PNG picture in the build folder.
#include "carbon/Fonts.h"
#include "carbon/MacMemory.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

class Pictures : public PortPictureTest {
protected:
  Pictures() : PortPictureTest("Pictures") {}
};

// One shape drawn with one verb in a cell of 40 x 40 pixels.
using ShapeDraw = void (*)(const Rect &cell, GrafVerb verb, RgnHandle scratch, PolyHandle poly);

void drawRect(const Rect &r, GrafVerb verb, RgnHandle, PolyHandle) {
  switch (verb) {
  case kQDGrafVerbFrame: FrameRect(&r); break;
  case kQDGrafVerbPaint: PaintRect(&r); break;
  case kQDGrafVerbErase: EraseRect(&r); break;
  case kQDGrafVerbInvert: InvertRect(&r); break;
  default: { Pattern gray; FillRect(&r, GetQDGlobalsGray(&gray)); }
  }
}
void drawOval(const Rect &r, GrafVerb verb, RgnHandle, PolyHandle) {
  switch (verb) {
  case kQDGrafVerbFrame: FrameOval(&r); break;
  case kQDGrafVerbPaint: PaintOval(&r); break;
  case kQDGrafVerbErase: EraseOval(&r); break;
  case kQDGrafVerbInvert: InvertOval(&r); break;
  default: { Pattern gray; FillOval(&r, GetQDGlobalsGray(&gray)); }
  }
}
void drawRoundRect(const Rect &r, GrafVerb verb, RgnHandle, PolyHandle) {
  switch (verb) {
  case kQDGrafVerbFrame: FrameRoundRect(&r, 12, 12); break;
  case kQDGrafVerbPaint: PaintRoundRect(&r, 12, 12); break;
  case kQDGrafVerbErase: EraseRoundRect(&r, 12, 12); break;
  case kQDGrafVerbInvert: InvertRoundRect(&r, 12, 12); break;
  default: { Pattern gray; FillRoundRect(&r, 12, 12, GetQDGlobalsGray(&gray)); }
  }
}
// Three quarters of the oval, from 3 o'clock clockwise round to 12.
void drawArc(const Rect &r, GrafVerb verb, RgnHandle, PolyHandle) {
  switch (verb) {
  case kQDGrafVerbFrame: FrameArc(&r, 90, 270); break;
  case kQDGrafVerbPaint: PaintArc(&r, 90, 270); break;
  case kQDGrafVerbErase: EraseArc(&r, 90, 270); break;
  case kQDGrafVerbInvert: InvertArc(&r, 90, 270); break;
  default: { Pattern gray; FillArc(&r, 90, 270, GetQDGlobalsGray(&gray)); }
  }
}
// A diamond through the middles of the cell's sides.
void drawPoly(const Rect &r, GrafVerb verb, RgnHandle, PolyHandle poly) {
  OffsetPoly(poly, r.left, r.top);
  switch (verb) {
  case kQDGrafVerbFrame: FramePoly(poly); break;
  case kQDGrafVerbPaint: PaintPoly(poly); break;
  case kQDGrafVerbErase: ErasePoly(poly); break;
  case kQDGrafVerbInvert: InvertPoly(poly); break;
  default: { Pattern gray; FillPoly(poly, GetQDGlobalsGray(&gray)); }
  }
  OffsetPoly(poly, SInt16(-r.left), SInt16(-r.top));
}
void drawRgn(const Rect &r, GrafVerb verb, RgnHandle rgn, PolyHandle) {
  RectRgn(rgn, &r);
  switch (verb) {
  case kQDGrafVerbFrame: FrameRgn(rgn); break;
  case kQDGrafVerbPaint: PaintRgn(rgn); break;
  case kQDGrafVerbErase: EraseRgn(rgn); break;
  case kQDGrafVerbInvert: InvertRgn(rgn); break;
  default: { Pattern gray; FillRgn(rgn, GetQDGlobalsGray(&gray)); }
  }
}

// A diamond polygon in a 40 x 40 cell at the origin.
PolyHandle diamond() {
  PolyHandle poly = OpenPoly();
  MoveTo(20, 2);
  LineTo(38, 20);
  LineTo(20, 38);
  LineTo(2, 20);
  LineTo(20, 2);
  ClosePoly();
  return poly;
}

// Every shape, one row each, drawn with every verb, one column each, on a
// grey half: the centre of the shape tells what the verb did.
TEST_F(Pictures, EveryShapeDrawsWithEveryVerb) {
  open(5 * 40, 6 * 40);
  const struct {
    const char *name;
    ShapeDraw draw;
    Point edge; // a pixel of the frame, from the cell's top-left
  } shapes[] = {
      {"rect", drawRect, {4, 20}},       {"oval", drawOval, {4, 20}},
      {"round rect", drawRoundRect, {4, 20}}, {"arc", drawArc, {20, 35}},
      {"polygon", drawPoly, {29, 11}},    {"region", drawRgn, {4, 20}},
  };
  RegionGuard scratch;
  PolyHandle poly = diamond();
  ASSERT_NE(poly, nullptr);
  const GrafVerb verbs[] = {kQDGrafVerbFrame, kQDGrafVerbPaint, kQDGrafVerbErase,
                            kQDGrafVerbInvert, kQDGrafVerbFill};
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 5; ++col) {
      Rect cell{SInt16(row * 40), SInt16(col * 40), SInt16(row * 40 + 40), SInt16(col * 40 + 40)};
      // Erase and invert show on black: paint the cell's left half first.
      if (verbs[col] == kQDGrafVerbErase || verbs[col] == kQDGrafVerbInvert) {
        Rect half{cell.top, cell.left, cell.bottom, SInt16(cell.left + 20)};
        PaintRect(&half);
      }
      Rect shape{SInt16(cell.top + 4), SInt16(cell.left + 4), SInt16(cell.bottom - 4),
                 SInt16(cell.right - 4)};
      if (shapes[row].draw == drawPoly)
        shape = cell; // the diamond is placed by the cell
      shapes[row].draw(shape, verbs[col], scratch, poly);
    }
  }
  KillPoly(poly);
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(shapes[row].name);
    int top = row * 40;
    // Frame: the outline is black, the inside stays white.
    EXPECT_TRUE(dark(shapes[row].edge.h, top + shapes[row].edge.v));
    EXPECT_EQ(pixel(24, top + 24), kWhite);
    // Paint: the inside is black, the cell's corner white.
    EXPECT_EQ(pixel(40 + 24, top + 24), kBlack);
    EXPECT_EQ(pixel(40 + 1, top + 1), kWhite);
    // Erase: the black half is white where the shape lies, black outside it.
    EXPECT_EQ(pixel(80 + 16, top + 24), kWhite);
    EXPECT_EQ(pixel(80 + 1, top + 20), kBlack);
    // Invert: black becomes white and white black inside the shape.
    EXPECT_EQ(pixel(120 + 16, top + 24), kWhite);
    EXPECT_EQ(pixel(120 + 24, top + 24), kBlack);
    EXPECT_EQ(pixel(120 + 1, top + 20), kBlack);
    // Fill with the grey pattern: neighbouring pixels alternate.
    EXPECT_NE(pixel(160 + 24, top + 24), pixel(160 + 25, top + 24));
  }
}

TEST_F(Pictures, PenSizesAndModesPaintLinesAndFrames) {
  open(80, 60);
  PenSize(4, 2);
  MoveTo(10, 10);
  LineTo(60, 10);
  // The pen hangs below and right of the line: 4 wide at the end, 2 high.
  EXPECT_EQ(marked(Rect{10, 10, 12, 64}), 2 * 54);
  EXPECT_EQ(marked(Rect{0, 0, 60, 80}), 2 * 54);
  PenSize(3, 3);
  Rect frame{20, 10, 50, 40};
  FrameRect(&frame);
  EXPECT_EQ(pixel(10, 20), kBlack);
  EXPECT_EQ(pixel(12, 30), kBlack);
  EXPECT_EQ(pixel(13, 30), kWhite);
  // xor twice puts the pixels back.
  PenMode(patXor);
  PenSize(1, 1);
  for (int k = 0; k < 2; ++k) {
    MoveTo(0, 15);
    LineTo(79, 45);
  }
  EXPECT_EQ(marked(Rect{0, 0, 60, 80}), 2 * 54 + (30 * 30 - 24 * 24));
}

TEST_F(Pictures, APolygonIsReadOnlyAsFarAsItsHandleHoldsIt) {
  open(40, 40);
  PolyHandle poly = diamond();
  ASSERT_NE(poly, nullptr);
  SInt16 truth = (*poly)->polySize;
  const struct {
    const char *name;
    SInt16 size;
    bool draws;
  } cases[] = {
      {"the size it was made with", truth, true},
      {"more points than the handle holds", SInt16(truth + 4 * 100), false},
      {"a size below the header", 6, false},
      {"a negative size", -4, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Rect all{0, 0, 40, 40};
    EraseRect(&all);
    (*poly)->polySize = c.size;
    PaintPoly(poly);
    EXPECT_EQ(pixel(20, 20) == kBlack, c.draws);
  }
  (*poly)->polySize = truth;
  KillPoly(poly);
}

TEST_F(Pictures, TextIsPaintedWithinItsMeasuredBox) {
  open(200, 60);
  TextFont(applFont);
  TextSize(18);
  FontInfo info;
  GetFontInfo(&info);
  MoveTo(10, 30);
  DrawString(PString("Tolvane"));
  SInt16 width = StringWidth(PString("Tolvane"));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 10 + width);
  // Ink lies in the box of the measured width, ascent and descent; the
  // 'T' reaches the box's left part and the 'e' its right part.
  Rect box{SInt16(30 - info.ascent), 10, SInt16(30 + info.descent), SInt16(10 + width)};
  int inside = marked(box);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(marked(Rect{0, 0, 60, 200}), inside);
  EXPECT_GT(marked(Rect{box.top, 10, box.bottom, 20}), 0);
  EXPECT_GT(marked(Rect{box.top, SInt16(10 + width - 10), box.bottom, SInt16(10 + width)}), 0);
  // The crossbar of the T is dark on the row two pixels into the capital.
  EXPECT_TRUE(dark(15, 30 - 12));

  // srcCopy fills the box with the back colour; srcXor drawn twice leaves
  // nothing.
  RGBColor blue{0, 0, 0xFFFF};
  RGBBackColor(&blue);
  TextMode(srcCopy);
  MoveTo(10, 52);
  DrawString(PString("ab"));
  EXPECT_EQ(pixel(10, 52 - info.ascent), 0x0000FFu);
  TextMode(srcXor);
  Rect lower{40, 100, 60, 200};
  int before = marked(lower);
  MoveTo(110, 55);
  DrawString(PString("xor"));
  EXPECT_GT(marked(lower), before);
  MoveTo(110, 55);
  DrawString(PString("xor"));
  EXPECT_EQ(marked(lower), before);
}

TEST_F(Pictures, ScaledTextIsDrawnAsWideAsItIsMeasured) {
  open(160, 60);
  TextFont(4);
  TextSize(12);
  MoveTo(10, 40);
  Point twice{2, 2}, once{1, 1};
  DrawJustified("Mono", 4, 0, onlyStyleRun, twice, once);
  FontInfo info;
  Point numer = twice, denom = once;
  SInt16 width = StdTxMeas(4, "Mono", &numer, &denom, &info);
  EXPECT_EQ(width, 2 * TextWidth("Mono", 0, 4));
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 10 + width);
  // The ink reaches the last quarter of the doubled width and stands
  // about twice as tall as the font's ascent.
  EXPECT_GT(marked(Rect{0, SInt16(10 + width * 3 / 4), 60, SInt16(10 + width)}), 0);
  EXPECT_GT(marked(Rect{0, 0, SInt16(40 - info.ascent - 2), 160}), 0);
  EXPECT_EQ(marked(Rect{0, SInt16(10 + width + 1), 60, 160}), 0);
}

TEST_F(Pictures, AWindowIsWrittenAsWhatItsContentShows) {
  WindowRef w = nullptr;
  Rect content{100, 100, 160, 180};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &w), 0);
  ShowWindow(w);
  SetPort(GetWindowPort(w));
  Rect r{10, 10, 50, 70};
  RGBColor green{0, 0x8000, 0};
  RGBForeColor(&green);
  PaintOval(&r);
  EXPECT_EQ(StandinPixel(GetWindowPort(w), 40, 30), 0x008000u);
  std::string path = StandinPicturePath("Pictures-AWindowIsWrittenAsWhatItsContentShows");
  EXPECT_TRUE(StandinWriteWindowPNG(w, path.c_str()));
  EXPECT_FALSE(StandinWriteWindowPNG(nullptr, path.c_str()));
  DisposeWindow(w);
}

TEST_F(Pictures, ShapesAndTextReachAOneBitPixelMap) {
  open(40, 20);
  // A 1-bit image of 40 x 20 pixels, rows of 8 bytes, shown by the port.
  std::vector<uint8_t> bits(8 * 20, 0);
  PixMapHandle pm = NewPixMap();
  ASSERT_NE(pm, nullptr);
  (*pm)->baseAddr = reinterpret_cast<Ptr>(bits.data());
  (*pm)->rowBytes = SInt16(0x8000 | 8);
  (*pm)->bounds = Rect{0, 0, 20, 40};
  (*pm)->pixelSize = 1;
  PixMapHandle own = GetPortPixMap(port_);
  SetPortPix(pm);
  Rect r{2, 2, 6, 10};
  PaintRect(&r);
  EXPECT_EQ(bits[2 * 8], 0x3F); // columns 2 to 7 of row 2
  EXPECT_EQ(bits[2 * 8 + 1], 0xC0);
  TextFont(4);
  TextSize(12);
  MoveTo(14, 15);
  DrawString(PString("M"));
  int set = 0;
  for (int row = 4; row < 18; ++row)
    set += __builtin_popcount(bits[row * 8 + 1]) + __builtin_popcount(bits[row * 8 + 2]);
  EXPECT_GT(set, 10);
  // The picture is the 1-bit image's, while the port still shows it.
  std::string path = StandinPicturePath("Pictures-ShapesAndTextReachAOneBitPixelMap");
  EXPECT_TRUE(StandinWritePortPNG(port_, path.c_str()));
  SetPortPix(own);
  DisposePixMap(pm);
  port_ = nullptr;
}

} // namespace

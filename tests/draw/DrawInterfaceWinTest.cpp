// DrawInterfaceWinTest.cpp - the Windows drawing layer: shapes, lines, regions, pixels and text through the Windows Carbon layer into off-screen images and windows, read back at chosen pixels; colours, backgrounds and the end of a print job.
#include "DrawFixture.h"

#include "framework/draw/PrintSession.h"
#include "framework/draw/Scaling.h"
#include "framework/draw/StdProcs.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Geometry.h"

#include <algorithm>
#include <cstring>

namespace {

// The box of the black pixels within a rectangle of the image.
struct InkBox {
  int left = 10000, top = 10000, right = -1, bottom = -1;
  int width() const { return right < left ? 0 : right - left + 1; }
  int height() const { return bottom < top ? 0 : bottom - top + 1; }
};

class WindowsDrawing : public DrawTest {
protected:
  InkBox inkBox(int left, int top, int right, int bottom) const {
    InkBox box;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (pixel(x, y) == kBlack) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
};

// Makes the layer take a system version for the guard's lifetime.
class SystemVersionGuard {
public:
  explicit SystemVersionGuard(const VDRSystemVersion &version) : saved_(VDRGetSystemVersion()) {
    VDRSetSystemVersion(version);
  }
  ~SystemVersionGuard() { VDRSetSystemVersion(saved_); }
  SystemVersionGuard(const SystemVersionGuard &) = delete;
  SystemVersionGuard &operator=(const SystemVersionGuard &) = delete;

private:
  VDRSystemVersion saved_;
};

// --- Colours -------------------------------------------------------------------------------

TEST(WindowsColours, Win32ColoursAndTheStandardOnes) {
  EXPECT_EQ(ColorFromCOLORREF(0x00336699), 0x00996633u);
  VXFillStdColors(kVXStdColorHex);
  struct Case {
    int index;
    RGBColor rgb;
  } const cases[] = {
      {0, {0xFFFF, 0, 0}}, {1, {0, 0x8080, 0}},      {2, {0, 0, 0xDDDD}},
      {3, {0, 0xCCCC, 0xCCCC}}, {4, {0xFFFF, 0, 0xFFFF}}, {5, {0xFFFF, 0xFFFF, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index + 1);
    EXPECT_EQ(gStdFullColors[c.index].red, c.rgb.red);
    EXPECT_EQ(gStdFullColors[c.index].green, c.rgb.green);
    EXPECT_EQ(gStdFullColors[c.index].blue, c.rgb.blue);
  }
}

TEST_F(WindowsDrawing, BackgroundBrushesAreSystemColoursOrWhite) {
  struct Case {
    int16_t brush;
    int element; // -1: white
  } const cases[] = {{1, COLOR_BTNFACE}, {2, -1}, {3, COLOR_BTNFACE}, {4, COLOR_MENU},
                     {5, COLOR_HIGHLIGHT}, {0x4001, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.brush);
    VXSetBackColor(kVXColorBlack);
    VXSetBackgroundBrush(c.brush);
    const VXColor expected = c.element < 0 ? 0xFFFFFF : ColorFromCOLORREF(GetSysColor(c.element));
    EXPECT_EQ(VXGetBackColor() & 0xFFFFFF, expected);
  }
}

// --- Shapes --------------------------------------------------------------------------------

TEST_F(WindowsDrawing, ShapesFramePaintEraseAndInvert) {
  const Rect painted = {10, 10, 30, 40};
  VXRectDispatch(&painted, kVXVerbPaint);
  EXPECT_EQ(pixel(20, 15), kBlack);
  EXPECT_EQ(pixel(39, 29), kBlack);
  EXPECT_EQ(pixel(40, 30), kWhite); // the far edges are outside
  const Rect framed = {10, 60, 30, 90};
  VXRectDispatch(&framed, kVXVerbFrame);
  EXPECT_EQ(pixel(60, 20), kBlack);
  EXPECT_EQ(pixel(75, 20), kWhite);
  const Rect erased = {15, 15, 20, 20};
  VXRectDispatch(&erased, kVXVerbErase);
  EXPECT_EQ(pixel(17, 17), kWhite);
  const Rect oval = {40, 10, 80, 50};
  VXCurrentGrafProcs()->oval(&oval, kVXVerbPaint);
  EXPECT_EQ(pixel(30, 60), kBlack);
  EXPECT_EQ(pixel(11, 41), kWhite); // outside the curve
  // A 32-bit rectangle with verb 3 goes to the layer, which inverts.
  const Rect32 inverted = {50, 100, 70, 140};
  VXCurrentGrafProcs()->lRect(&inverted, kVXVerbInvert);
  EXPECT_EQ(pixel(120, 60), kBlack);
  VXCurrentGrafProcs()->lRect(&inverted, kVXVerbInvert);
  EXPECT_EQ(pixel(120, 60), kWhite);
  // Empty rectangles draw nothing.
  const Rect empty = {90, 90, 90, 120};
  VXRectDispatch(&empty, kVXVerbPaint);
  EXPECT_EQ(count(kBlack, 88, 88, 122, 92), 0);
}

TEST_F(WindowsDrawing, ColoursReachThePixels) {
  VXSetForeColor(kVXColorBlue);
  const Rect r = {10, 10, 20, 20};
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(15, 15), 0x0000DDu); // the Windows program's blue
  VXSetForeColor(0x336699);
  const Rect s = {10, 30, 20, 40};
  VXRectDispatch(&s, kVXVerbPaint);
  EXPECT_EQ(pixel(35, 15), 0x336699u);
}

TEST_F(WindowsDrawing, ScaledWindowsDrawAtTheirFactorAndKeepThePenAtTheUnscaledEnd) {
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = 2 * kVXScaleOne;
  const Rect r = {10, 10, 20, 20};
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(21, 21), kBlack);
  EXPECT_EQ(pixel(38, 38), kBlack); // the last pixel inside, scaled
  EXPECT_EQ(pixel(40, 40), kWhite);
  VXMoveTo(50, 10);
  VXLineTo(80, 10);
  EXPECT_EQ(pixel(130, 20), kBlack); // drawn at (100..160, 20)
  Point32 pen;
  VXLGetPenPosition(&pen);
  EXPECT_EQ(pen.h, 80); // the pen stays in the caller's coordinates
  EXPECT_EQ(pen.v, 10);
  window->flags &= ~kVXWindowScaled;
}

TEST_F(WindowsDrawing, PolygonsAndRegions) {
  const Point triangle[] = {{10, 10}, {10, 50}, {50, 10}};
  VXPolyDispatch(triangle, 3, kVXVerbPaint);
  EXPECT_EQ(pixel(15, 15), kBlack);
  EXPECT_EQ(pixel(45, 45), kWhite);
  RgnHandle region = NewRgn();
  const Rect a = {60, 100, 80, 120}, b = {70, 110, 100, 150};
  RgnHandle other = NewRgn();
  RectRgn(region, &a);
  RectRgn(other, &b);
  UnionRgn(region, other, region);
  VXRgnDispatch(region, kVXVerbPaint);
  EXPECT_EQ(pixel(105, 65), kBlack);
  EXPECT_EQ(pixel(140, 90), kBlack);
  EXPECT_EQ(pixel(140, 65), kWhite);
  DisposeRgn(other);
  DisposeRgn(region);
}

TEST_F(WindowsDrawing, ARoundLineShowsRoundEndsWhateverItsFlags) {
  VXSetPenWidth(11);
  VXMoveTo(40, 60);
  VXCurrentGrafProcs()->roundLine(140, 60, kVXNoStartCap | kVXNoEndCap);
  Point32 pen;
  VXLGetPenPosition(&pen);
  EXPECT_EQ(pen.h, 140);
  // The stroke is inked along its middle; its ends are rounded by the pen:
  // beyond the end on the middle line there is ink, at the square's corner
  // none.
  for (int x : {40, 90, 140})
    for (int y : {56, 60, 64}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(pixel(x, y), kBlack);
    }
  // Past each end on the middle line there is ink, at the square's corners
  // (half the pen out along and across) none.
  EXPECT_EQ(pixel(36, 60), kBlack);
  EXPECT_EQ(pixel(144, 60), kBlack);
  for (int x : {35, 145})
    for (int y : {55, 65}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(pixel(x, y), kWhite);
    }
  VXPenNormal();
}

TEST_F(WindowsDrawing, PixelsOfAnotherImageAreCopiedAndScaled) {
  VXPixelImage *tile = VXCreatePixelImageEx(nullptr, 4, 4, 24, 0);
  ASSERT_NE(tile, nullptr);
  std::vector<uint8_t> red(size_t(VXPixelImageRowBytes(tile)) * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      red[size_t(y * VXPixelImageRowBytes(tile) + 3 * x + 2)] = 0xFF; // blue, green, red
  VXSetPixelImageBits(tile, red.data(), int32_t(red.size()));
  const Rect dst = {20, 20, 40, 60}; // stretched to 40 x 20
  VXDrawPixels(tile, nullptr, &dst, srcCopy);
  EXPECT_EQ(pixel(21, 21), 0xFF0000u);
  EXPECT_EQ(pixel(58, 38), 0xFF0000u);
  EXPECT_EQ(pixel(61, 30), kWhite);
  // An image is never copied onto itself.
  VXDrawPixels(image, nullptr, &dst, srcCopy);
  VXDestroyPixelImage(tile);
}

// --- Text ----------------------------------------------------------------------------------

TEST_F(WindowsDrawing, TextIsDrawnForwardOrMirroredBackFromThePen) {
  VXMoveTo(100, 40);
  VXDrawText("Hello", 5);
  const int forward = count(kBlack, 100, 20, 200, 45), backward = count(kBlack, 0, 20, 100, 45);
  EXPECT_GT(forward, 20);
  EXPECT_EQ(backward, 0);
  Point32 pen;
  VXLGetPenPosition(&pen);
  EXPECT_EQ(pen.h, 100 + VXMeasureText("Hello", 5, false));
  window->textMirror = 1;
  VXMoveTo(100, 90);
  VXDrawText("Hello", int16_t(0x8000)); // NUL-terminated
  window->textMirror = 0;
  EXPECT_GT(count(kBlack, 0, 70, 100, 95), 20);
  EXPECT_EQ(count(kBlack, 101, 70, 200, 95), 0);
}

TEST_F(WindowsDrawing, WithoutWorldTransformsMirroredTextIsDrawnThroughAnImage) {
  window->textMirror = 1;
  Point32 imageEnd, layerEnd;
  {
    SystemVersionGuard win9x({VER_PLATFORM_WIN32_WINDOWS, 4, false});
    VXMoveTo(100, 90);
    VXDrawText("Hello", 5);
    VXLGetPenPosition(&imageEnd);
  }
  VXMoveTo(100, 40);
  VXDrawText("Hello", 5); // the layer mirrors it
  VXLGetPenPosition(&layerEnd);
  window->textMirror = 0;
  const InkBox layer = inkBox(0, 20, kWidth, 45), image = inkBox(0, 70, kWidth, 95);
  ASSERT_GT(layer.width(), 10);
  // The same text, ending left of the pen, with the pen moved back as far
  // (the layer smooths its letters, the 1-bit image cannot: a pixel apart).
  EXPECT_LE(image.right, 100);
  EXPECT_NEAR(image.right, layer.right, 2);
  EXPECT_NEAR(image.width(), layer.width(), 2);
  EXPECT_NEAR(image.top - 50, layer.top, 1);
  EXPECT_NEAR(image.height(), layer.height(), 1);
  EXPECT_NEAR(count(kBlack, 0, 70, kWidth, 95), count(kBlack, 0, 20, kWidth, 45), layer.width());
  EXPECT_EQ(imageEnd.h, layerEnd.h);
  EXPECT_EQ(imageEnd.v, 90);
}

TEST_F(WindowsDrawing, TextFollowsTheTextScaleAndTheRotation) {
  VXMoveTo(10, 30);
  VXDrawText("Hello", 5);
  const InkBox plain = inkBox(0, 0, 100, 40);
  ASSERT_GT(plain.width(), 10);
  // A window zoomed to twice its size: the layer places and sizes the text.
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = 2 * kVXScaleOne;
  window->textScaleV = window->textScaleH = 200;
  VXMoveTo(50, 30);
  VXDrawText("Hello", 5);
  window->flags &= ~kVXWindowScaled;
  window->textScaleV = window->textScaleH = 100;
  const InkBox doubled = inkBox(100, 0, 200, 70);
  EXPECT_GE(doubled.left, 100);
  EXPECT_GE(doubled.width(), 2 * plain.width() - 2);
  EXPECT_LE(doubled.width(), 2 * plain.width() + 4);
  EXPECT_GT(doubled.height(), plain.height() + 3);
  const int16_t previous = VXSetTextRotation(90);
  EXPECT_EQ(previous, 0);
  VXMoveTo(60, 70);
  VXDrawText("Hello", 5);
  EXPECT_EQ(VXSetTextRotation(0), 90);
  const InkBox turned = inkBox(30, 60, 100, 120);
  EXPECT_GT(turned.height(), 2 * turned.width()); // a quarter turn clockwise: down the image
  EXPECT_GE(turned.top, 68);
}

TEST_F(WindowsDrawing, ASeparatorIsAGreyLineWithAWhiteOneBelowOrRight) {
  const Rect dark = {40, 0, 80, kWidth};
  VXRectDispatch(&dark, kVXVerbPaint);
  VXDrawSeparator(10, 50, 150, 50, true); // the theme flag changes nothing
  EXPECT_EQ(pixel(80, 50), 0x808080u);
  EXPECT_EQ(pixel(80, 51), kWhite);
  EXPECT_EQ(pixel(80, 52), kBlack);
  VXDrawSeparator(170, 42, 170, 78, false);
  EXPECT_EQ(pixel(170, 60), 0x808080u);
  EXPECT_EQ(pixel(171, 60), kWhite);
  EXPECT_EQ(VXGetForeColor() & 0xFFFFFF, 0u); // the pen and colour are as they were
}

TEST_F(WindowsDrawing, TextStylesDefaultToWindowsSizes) {
  EXPECT_EQ(gStylVars.smallSize, 8);
  EXPECT_EQ(gStylVars.mediumSize, 10);
  EXPECT_EQ(gStylVars.largeSize, 12);
  TextFont(0);
  TextSize(0);
  TextStyle *style = GetScratchStyle();
  ASSERT_NE(style, nullptr);
  VXGetTextStyle(style);
  SInt16 family = 0, size = 0, face = 0;
  VDRGetDefaultFont(&family, &size, &face);
  EXPECT_EQ(style->family, family);
  EXPECT_EQ(style->size, 10);
  ReleaseScratchStyle(style);
  VXTextPosition positions[6] = {};
  VXGetTextExtents("Hello", 5, positions, false);
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[5], VXMeasureText("Hello", 5, false));
  EXPECT_GT(positions[1], 0);
  EXPECT_LT(positions[1], positions[2]);
}

// --- Ports and printing --------------------------------------------------------------------

TEST_F(WindowsDrawing, OriginsAreThirtyTwoBit) {
  VXSetOrigin(window, 40000, -40000);
  Point32 origin;
  VXGetOrigin(window, &origin);
  EXPECT_EQ(origin.h, 40000);
  EXPECT_EQ(origin.v, -40000);
  // The clip is set in the new coordinates, as a 32-bit rectangle.
  RgnHandle clip = NewRgn();
  const Rect32 all = {-40000, 40000, -40000 + kHeight, 40000 + kWidth};
  VDRRectRgn32(clip, &all);
  SetClip(clip);
  DisposeRgn(clip);
  const Rect32 r = {-40000 + 10, 40000 + 10, -40000 + 20, 40000 + 20};
  VXCurrentGrafProcs()->lRect(&r, kVXVerbPaint);
  EXPECT_EQ(pixel(15, 15), kBlack);
  VXSetOrigin(window, 0, 0);
}

TEST(WindowsPrinting, APortThatIsNotPrintingIsLeftAlone) {
  if (!gGenPool)
    InitMemoryManager(0, -1);
  CGrafPtr port = CreateNewPort();
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(ClosePrinterPort(port), kVXErrNotPrinting);
  EXPECT_TRUE(IsValidPort(port)); // not disposed
  DisposePort(port);
  EXPECT_EQ(ClosePrinterPort(nullptr), kVXErrNotPrinting);
}

// --- On screen -----------------------------------------------------------------------------

TEST_F(WindowsDrawing, AWindowShowsWhatIsDrawnIntoIt) {
  const Rect frame = {60, 60, 260, 360};
  VXWindow *screen = VXCreateDocumentWindow(0, &frame, "Drawing", 0, kVXWindowNoErase, 0, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  VXShowWindow(screen);
  WindowRef ref = screen->cxWindow->window;
  ASSERT_TRUE(TestPumpUntil([&] { return IsWindowVisible(ref); }));
  TestPumpEvents();
  VXSetWindow(screen);
  VXSetForeColor(kVXColorRed);
  const Rect r = {20, 30, 60, 90};
  VXRectDispatch(&r, kVXVerbPaint);
  VXSetForeColor(kVXColorBlack);
  VXMoveTo(10, 100);
  VXLineTo(150, 100);
  VXFlushGraphics(screen);
  VDRReleasePortDC();
  EXPECT_EQ(TestPixel(ref, 50, 40), 0xFF0000u);
  EXPECT_EQ(TestPixel(ref, 80, 100), 0x000000u);
  EXPECT_NE(TestPixel(ref, 120, 40), 0xFF0000u);
  EXPECT_TRUE(TestWritePicture(ref, "draw-WindowsDrawing-OnScreen"));
  VXSetWindow(window);
  VXDestroyWindow(screen);
}

} // namespace

// QuickDrawTest.cpp - QuickDraw as the shared code sees it, on both platforms: a window port's pen, colour and text state, its origin and clip, and the pixels that frames and lines cover.
#include "carbon/Fonts.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"
#include "tests/carbon/PortSetup.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own shown document window, draws into it through the current port, then reads
// the result back as port state or as single pixels. No test calls SetPort itself, so they all
// rely on the window's port being current once SetUp is done. TearDown disposes of the window
// first and then returns to the port that was current before.
class QuickDrawTest : public ::testing::Test {
protected:
  WindowRef window = nullptr;
  GrafPtr saved = nullptr;
  void SetUp() override {
    GetPort(&saved);
    // A Rect lists top, left, bottom, right, so the content is 200 wide and 120 high.
    Rect content = {100, 100, 220, 300};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &content, &window), noErr);
    ShowWindow(window);
    ResetPortToBlackOnWhite(window);
  }
  void TearDown() override {
    // TearDown also runs when the ASSERT in SetUp has failed, and then there may be no window.
    if (window)
      DisposeWindow(window);
    if (saved && IsValidPort(saved))
      SetPort(saved);
  }
  static bool black(SInt16 h, SInt16 v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    // Near-black passes too: each component need only be below a quarter of full scale.
    return c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
  }
};

TEST_F(QuickDrawTest, ThePenStateGoesOutAndBackWhole) {
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenSize(3, 3);
  PenMode(patXor);
  PenPat(&gray);
  MoveTo(12, 34);
  PenState state;
  GetPenState(&state);
  EXPECT_EQ(state.pnLoc.h, 12);
  EXPECT_EQ(state.pnLoc.v, 34);
  EXPECT_EQ(state.pnSize.h, 3);
  EXPECT_EQ(state.pnMode, patXor);
  EXPECT_EQ(state.pnPat.pat[0], gray.pat[0]);
  PenNormal();
  // Move is relative, so 12 + 1 gives 13 only if the location survived PenNormal.
  Move(1, 1);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 13) << "PenNormal keeps the location";
  SetPenState(&state);
  GetPen(&pen);
  EXPECT_EQ(pen.h, 12);
  EXPECT_EQ(GetPortPenMode(GetWindowPort(window)), patXor);
}

TEST_F(QuickDrawTest, ColoursAndTextSettingsBelongToThePort) {
  RGBColor red = {0xFFFF, 0, 0}, got;
  RGBForeColor(&red);
  GetForeColor(&got);
  EXPECT_EQ(got.red, 0xFFFF);
  EXPECT_EQ(got.green, 0);
  TextFont(applFont);
  TextSize(14);
  TextFace(bold | italic);
  TextMode(srcCopy);
  CGrafPtr port = GetWindowPort(window);
  EXPECT_EQ(GetPortTextFont(port), applFont);
  EXPECT_EQ(GetPortTextSize(port), 14);
  EXPECT_EQ(GetPortTextFace(port), bold | italic);
  EXPECT_EQ(GetPortTextMode(port), srcCopy);
  EXPECT_GT(TextWidth("MMMM", 0, 4), TextWidth("MM", 0, 2));
  EXPECT_EQ(TextWidth("abc", 0, 0), 0);
}

TEST_F(QuickDrawTest, SetOriginMovesThePortBoundsAndTheClipStays) {
  Rect clip = {0, 0, 50, 50};
  ClipRect(&clip);
  // The port is 120 high, so its bounds become 100 to 220, while the clip keeps its numbers 0 to
  // 50.
  SetOrigin(0, 100);
  Rect bounds;
  GetPortBounds(GetWindowPort(window), &bounds);
  EXPECT_EQ(bounds.top, 100);
  EXPECT_EQ(bounds.bottom, 220);
  EXPECT_EQ(bounds.left, 0);
  RgnHandle rgn = NewRgn();
  GetClip(rgn);
  Rect b;
  GetRegionBounds(rgn, &b);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.bottom, 50);
  // A Point lists v before h. Local v 100 is the top row here, and the content starts at global v
  // 100.
  Point p = {100, 0};
  LocalToGlobal(&p);
  EXPECT_EQ(p.v, 100) << "local (100, 0) is the content's top-left";
  SetOrigin(0, 0);
  DisposeRgn(rgn);
}

TEST_F(QuickDrawTest, AFrameCoversThePixelsInsideItsRectangle) {
  Rect r = {10, 10, 20, 20};
  FrameRect(&r);
  EXPECT_TRUE(black(10, 10));
  EXPECT_TRUE(black(19, 10));
  EXPECT_TRUE(black(10, 19));
  EXPECT_TRUE(black(19, 19));
  EXPECT_FALSE(black(20, 10));
  EXPECT_FALSE(black(10, 20));
  EXPECT_FALSE(black(15, 15));
}

TEST_F(QuickDrawTest, ALineIncludesBothEnds) {
  MoveTo(30, 40);
  LineTo(40, 40);
  int coloured = 0;
  // The scan runs past both ends, so 11 means 30 to 40 inclusive and nothing beyond.
  for (SInt16 h = 25; h < 50; ++h)
    coloured += black(h, 40);
  EXPECT_EQ(coloured, 11);
  EXPECT_TRUE(black(30, 40));
  EXPECT_TRUE(black(40, 40));
}

} // namespace

// OnScreenDrawMacTest.cpp - drawing into a framework document window: shapes through its pane, erasing before an update, scrolling a rect of the pad.
#include "tests/framework/FrameworkFixture.h"
#include "tests/draw/WindowInk.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/Scaling.h"

#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"

#include "carbon/Regions.h"

namespace {

class OnScreenDraw : public FrameworkWindowsTest {
protected:
  void TearDown() override {
    WriteWindowPicture(window, "OnScreenDraw");
    FrameworkWindowsTest::TearDown();
  }
  // The count of pixels of the window's port that are not white.
  int ink() const { return WindowInk(window); }
  VXWindow *window = nullptr;
};

TEST_F(OnScreenDraw, ShapesAreDrawnThroughThePane) {
  window = OpenDocument(Rect{100, 100, 300, 400}, 0);
  ASSERT_NE(window, nullptr);
  StandinFillPixels(VXGetWindowPort(window), 0xFFFFFF);
  VXSetWindow(window);
  VXSetForeColor(kVXColorBlack);
  Rect r = {10, 20, 30, 60};
  VXRectDispatch(&r, kVXVerbPaint);
  EXPECT_EQ(ink(), 20 * 40);
  VXMoveTo(20, 50);
  VXDrawText("On screen", -1);
  EXPECT_GT(ink(), 20 * 40 + 20);
}

TEST_F(OnScreenDraw, EraseBeforeAnUpdateClearsThePane) {
  window = OpenDocument(Rect{100, 100, 300, 400}, 0);
  ASSERT_NE(window, nullptr);
  CGrafPtr port = VXGetWindowPort(window);
  StandinFillPixels(port, 0x0000FF);
  VXSetWindow(nullptr);
  EXPECT_EQ(VXEraseUpdate(window, nullptr), nullptr);
  EXPECT_EQ(_vx.currentWindow, nullptr); // made current again
  Pane pane = VXGetCurrentPane(window);
  ASSERT_NE(pane, nullptr);
  Rect rect = (*pane)->rect;
  EXPECT_EQ(StandinPixel(port, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), 0xFFFFFFu);
}

TEST_F(OnScreenDraw, ScrollingMovesThePixelsAndGivesTheUncoveredPart) {
  window = OpenDocument(Rect{100, 100, 300, 400}, 0);
  ASSERT_NE(window, nullptr);
  StandinFillPixels(VXGetWindowPort(window), 0xFFFFFF);
  VXSetWindow(window);
  Rect r = {0, 0, 50, 50};
  VXRectDispatch(&r, kVXVerbPaint);
  RgnHandle update = NewRgn();
  Rect area = {0, 0, 100, 100};
  StandinClearDrawLog();
  VXScrollRect(window, &area, 10, 0, update, false);
  EXPECT_EQ(StandinCountDrawCalls("ScrollRect"), 1);
  Rect bounds;
  GetRegionBounds(update, &bounds);
  EXPECT_EQ(bounds.left, 0); // the strip uncovered at the left, in the caller's coordinates
  EXPECT_EQ(bounds.right, 10);
  EXPECT_EQ(ink(), 50 * 50); // moved, not lost
  DisposeRgn(update);
}

TEST_F(OnScreenDraw, OriginsOfAWindowWithAView) {
  window = OpenDocument(Rect{100, 100, 300, 400}, 0x30); // both scroll bars
  ASSERT_NE(window, nullptr);
  VXSetPadSize(window, 2000, 2000, 0);
  VXSetOrigin(window, 40, 25); // moves the main pane over the pad
  Point32 origin;
  VXGetOrigin(window, &origin);
  EXPECT_EQ(origin.h, 40);
  EXPECT_EQ(origin.v, 25);
  Point32 logical;
  CalcLogicalOrigin(window, &logical);
  const Rect &panel = (*window->panel)->rect;
  Pane pane = VXGetCurrentPane(window);
  EXPECT_EQ(logical.h, panel.left + 1 + (*pane)->originH);
  EXPECT_EQ(logical.v, panel.top + 1 + (*pane)->originV);
  Point global;
  GetVXWindowGlobalOrigin(window, &global);
  Point screen[1] = {{5, 7}};
  VXTranslatePoints(window, nullptr, screen, 1); // to global coordinates
  EXPECT_EQ(screen[0].v, 5 + global.v);
  EXPECT_EQ(screen[0].h, 7 + global.h);
  VXTranslatePoints(nullptr, window, screen, 1); // and back
  EXPECT_EQ(screen[0].v, 5);
  EXPECT_EQ(screen[0].h, 7);
}

} // namespace

// WindowLookupTest.cpp - window types and the front window of given types, the main loop's end, and the rectangle utilities of the Carbon-level layer, in both programs.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/WindowLookup.h"

#include "carbon/MacErrors.h"

namespace {

using WindowLookupTest = FrameworkWindowsTest;

TEST_F(WindowLookupTest, WindowsAreTypedByClassAndTheFrontOneIsFoundByType) {
  VXWindow *doc = OpenDocument();
  VXWindow *plain = NewWindow(kVXClassPlain, 0, {50, 50, 80, 200});
  ASSERT_TRUE(doc && plain);
  // The last row is a plain window made outside the framework. It gets kCXTypePlain, while the
  // framework's own plain window, checked after the loop, gets kCXTypeUntitled.
  static const struct {
    const char *name;
    WindowClass windowClass;
    uint16_t type;
  } kCases[] = {
      {"alert", kAlertWindowClass, kCXTypeModal},
      {"movable modal", kMovableModalWindowClass, kCXTypeModal},
      {"floating", kFloatingWindowClass, kCXTypeFloating},
      {"foreign plain", kPlainWindowClass, kCXTypePlain},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    WindowRef w = ForeignWindow(c.windowClass);
    EXPECT_EQ(CXGetWindowType(w), c.type);
    // Disposed on each turn, so no window from the table is left to be found by the front window
    // searches below.
    DisposeWindow(w);
  }
  EXPECT_EQ(CXGetWindowType(doc->cxWindow->window), kCXTypeDocument);
  EXPECT_EQ(CXGetWindowType(plain->cxWindow->window), kCXTypeUntitled) << "a framework plain window";

  // A foreign floating window in front is skipped unless any window will do.
  WindowRef floating = ForeignWindow(kFloatingWindowClass);
  EXPECT_EQ(CXGetFrontWindow(kCXTypeFloating), nullptr);
  EXPECT_EQ(CXGetFrontWindow(kCXTypeFloating | kCXTypeAny), floating);
  // Types combine as a mask. The framework plain window, opened after the document, is untyped by
  // either bit and so cannot be the answer.
  EXPECT_EQ(CXGetFrontWindow(kCXTypeDocument | kCXTypeModal), doc->cxWindow->window);
  DisposeWindow(floating);
}

TEST_F(WindowLookupTest, TheMainLoopEndsOnce) {
  gMainEventLoopID = 0x7FFF0000; // names no record: ending it only clears the id
  CXQuit();
  EXPECT_EQ(gMainEventLoopID, 0);
  CXQuit(); // the second does nothing
  EXPECT_EQ(gMainEventLoopID, 0);
  // Ending the main loop clears only the id here: the application's record is still found by its
  // own id.
  EXPECT_EQ(CXGetEventLoop(app_->id), app_);
}

TEST(WindowLookup, RectanglesAreMovedAndCentred) {
  // Rectangles read top, left, bottom, right. The offset is half the difference in size, truncated
  // before the outer edge is added: (200 - 101) / 2 gives 49, and (200 - 301) / 2 gives -50, so
  // left is 100 - 50 = 50, where rounding down would give 49.
  static const struct {
    const char *name;
    Rect rect, within;
    uint8_t horizontally, vertically;
    Rect expected;
  } kCases[] = {
      {"101 wide in 200", {0, 0, 10, 101}, {0, 0, 100, 200}, 1, 0, {0, 49, 10, 150}},
      {"both axes", {5, 5, 15, 15}, {0, 0, 100, 200}, 1, 1, {45, 95, 55, 105}},
      {"wider than within: truncated toward zero", {0, 0, 10, 301}, {0, 100, 10, 300}, 1, 0, {0, 50, 10, 351}},
      {"neither axis", {5, 5, 15, 15}, {0, 0, 100, 200}, 0, 0, {5, 5, 15, 15}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Rect r = c.rect;
    CXCenterRect(&r, &c.within, c.horizontally, c.vertically);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.top << " " << r.left << " " << r.bottom << " " << r.right;
  }
  Rect r = {10, 20, 30, 60};
  // The horizontal position comes first, the reverse of the field order in Rect. The size of 20 by
  // 40 is kept.
  CXMoveRectTo(&r, 0, 5);
  Rect moved = {5, 0, 25, 40};
  EXPECT_TRUE(EqualRect(&r, &moved));
  // The second point is subtracted from the first: 10 - 3 and 20 - 5.
  Point d = MXDiffPt(Point{10, 20}, Point{3, 5});
  EXPECT_EQ(d.v, 7);
  EXPECT_EQ(d.h, 15);
  Rect box = {1, 2, 3, 4};
  RgnHandle rgn = CXCreateRgn(&box);
  ASSERT_NE(rgn, nullptr);
  Rect bounds;
  GetRegionBounds(rgn, &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &box));
  DisposeRgn(rgn);
}

} // namespace

// GeometryWinTest.cpp - framework window geometry in the Windows program, under Wine: the frame metrics are those of the real windows Windows draws, the bar strips are the system's scroll bar width for every class, and a view's bars take that width.
#include "FrameworkFixture.h"
#include "tests/framework/PanelFixture.h"

#include "framework/window/Geometry.h"

#include "win/carbon/CarbonPrivate.h"

namespace {

using GeometryWin = FrameworkWindowsTest;

// The frame a real window has around its client area.
struct RealFrame {
  int side, bottom, top; // pixels from the client area to the outer edge
};

RealFrame realFrame(VXWindow *w) {
  HWND hwnd = VDRHwndOf(VDRLookupWindow(w->cxWindow->window));
  RECT outer, client;
  EXPECT_TRUE(GetWindowRect(hwnd, &outer));
  EXPECT_TRUE(GetClientRect(hwnd, &client));
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
  EXPECT_EQ(client.left - outer.left, outer.right - client.right) << "both sides alike";
  return {int(client.left - outer.left), int(outer.bottom - client.bottom), int(client.top - outer.top)};
}

TEST_F(GeometryWin, FrameMetricsAreTheFramesOfTheRealWindows) {
  static const struct {
    const char *name;
    int16_t windowClass, style;
    uint32_t creationFlags;
  } kCases[] = {
      {"document", kVXClassDocument, 0, 0},
      {"document with grow and zoom box", kVXClassDocument, 0, kVXCreateGrowBox | kVXCreateZoomBox},
      {"floating window", kVXClassFloating, 0, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Rect client = {120, 120, 320, 420};
    VXWindow *w = VXCreateWindow(nullptr, uint8_t(c.windowClass), uint8_t(c.style), c.creationFlags, 0, 0,
                                 nullptr, &client, "Frame", 0, nullptr, recordingHandler);
    ASSERT_NE(w, nullptr);
    VXShowWindow(w);
    RunEvents();
    int16_t left = -1, right = -1, title = -1;
    VXGetWindowMetrics(c.windowClass, c.style, c.creationFlags, &left, &right, &title);
    RealFrame real = realFrame(w);
    EXPECT_EQ(right, real.side);
    EXPECT_EQ(left, real.bottom);
    EXPECT_EQ(title, real.top - real.bottom);
    EXPECT_GT(title, 0) << "a caption";
    VXDestroyWindow(w);
  }
}

TEST_F(GeometryWin, BarStripsAreTheSystemsScrollBarWidthForEveryClass) {
  const int16_t v = int16_t(GetSystemMetrics(SM_CXVSCROLL));
  static const struct {
    const char *name;
    int16_t windowClass, style;
    uint32_t creationFlags;
    bool hStrip, vStrip;
  } kCases[] = {
      {"grow box only", kVXClassDocument, 0, kVXCreateGrowBox, true, true},
      {"grow box and horizontal bar", kVXClassDocument, 0, kVXCreateGrowBox | kVXCreateHBar, true, false},
      {"modal dialog keeps its flags", kVXClassDialog, 2, kVXCreateGrowBox, false, false},
      {"floating: no small bar", kVXClassFloating, 0, kVXCreateVBar, false, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Point strips = {-1, -1};
    CalcDecorationWidths(c.windowClass, c.style, c.creationFlags, &strips);
    EXPECT_EQ(strips.v, c.hStrip ? v : 0);
    EXPECT_EQ(strips.h, c.vStrip ? v : 0);
  }
  EXPECT_EQ(panelfixture::barWidth(), v);
}

TEST_F(GeometryWin, AViewsBarsAreTheSystemsWidthAndDrawnAsScrollBars) {
  VXWindow *w = OpenDocument(Rect{100, 100, 400, 500});
  ASSERT_NE(w, nullptr);
  VXSetPadSize(w, 1000, 2000, 0);
  RunEvents();
  ControlRef bar = (*(*w->view)->vBar)->control;
  ASSERT_TRUE(IsControlVisible(bar));
  Rect bounds;
  GetControlBounds(bar, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(bounds.left, 400) << "right of the client rectangle";
  // The bar shows the system's scroll bar colours, not the white of the pane.
  ASSERT_TRUE(TestPumpUntil([&] {
    return TestPixel(w->cxWindow->window, bounds.left + 2, (bounds.top + bounds.bottom) / 2) != 0xFFFFFFu;
  }));
  EXPECT_TRUE(TestWritePicture(w->cxWindow->window, "geometry-win-bars"));
}

} // namespace

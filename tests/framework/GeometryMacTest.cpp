// GeometryMacTest.cpp - framework window geometry: frame metrics, bar strips, client and largest rectangles.
#include "tests/framework/PanelFixture.h"

#include "framework/window/Geometry.h"
#include "framework/window/VXWindows.h"

namespace {

using namespace panelfixture;

// Checks window geometry against fixed pixel tables: frame thickness by class and style, the
// strips set aside for scroll bars, and the largest client rectangle on a screen. The tables
// depend on each other, since the expected largest rectangles are the screen less the frame and
// strip sizes and 2 more pixels per edge. The tests pass plain values and open no window.
class Geometry : public PanelTest {};

TEST_F(Geometry, FrameMetricsFollowTheClassAndStyle) {
  static const struct {
    int16_t windowClass, style;
    int16_t side, title; // title: the title height less the side
  } kCases[] = {
      {kVXClassDocument, 0, 7, 15}, {kVXClassDialog, 1, 7, 15}, {kVXClassDialog, 3, 7, 15},
      {kVXClassDialog, 2, 7, 0},    {kVXClassFloating, 0, 5, 11}, {kVXClassPlain, 4, 2, 0},
      {kVXClassChild, 5, 0, 0},     {kVXClassDividedChild, 0, 1, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << "class " << c.windowClass << " style " << c.style);
    // No case expects -1, so an output the call leaves unset fails even where 0 is expected.
    int16_t left = -1, right = -1, title = -1;
    VXGetWindowMetrics(c.windowClass, c.style, 0, &left, &right, &title);
    EXPECT_EQ(left, c.side);
    EXPECT_EQ(right, c.side);
    EXPECT_EQ(title, c.title);
  }
}

// The grow box flag alone takes both strips, but once a bar is also requested only that bar's
// strip counts, hence 14 and 0 in the second case.
TEST_F(Geometry, AGrowBoxWithoutBarsReservesBothStripsInDocuments) {
  static const struct {
    const char *name;
    int16_t windowClass, style;
    uint32_t creationFlags;
    int16_t hStrip, vStrip;
  } kCases[] = {
      {"grow box only", kVXClassDocument, 0, kVXCreateGrowBox, 14, 14},
      {"grow box and horizontal bar", kVXClassDocument, 0, kVXCreateGrowBox | kVXCreateHBar, 14, 0},
      {"both bars", kVXClassDocument, 0, kVXCreateHBar | kVXCreateVBar, 14, 14},
      {"document-like dialog", kVXClassDialog, 1, kVXCreateGrowBox, 14, 14},
      {"modal dialog keeps its flags", kVXClassDialog, 2, kVXCreateGrowBox, 0, 0},
      {"floating: the small bar", kVXClassFloating, 0, kVXCreateVBar, 0, 10},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Point strips = {-1, -1};
    CalcDecorationWidths(c.windowClass, c.style, c.creationFlags, &strips);
    // The point holds thicknesses: v is the height of the horizontal bar's strip, h the width of
    // the vertical bar's.
    EXPECT_EQ(strips.v, c.hStrip);
    EXPECT_EQ(strips.h, c.vStrip);
  }
}

// For a document, top is 7 + 15 + 2 = 24, left 7 + 2 = 9, bottom 768 - 7 - 2 = 759; both bars take
// 14 more off the bottom and right.
TEST_F(Geometry, TheLargestWindowKeepsItsFrameOnTheScreen) {
  static const struct {
    const char *name;
    int16_t windowClass, style;
    uint32_t creationFlags;
    Rect expected;
  } kCases[] = {
      {"document", kVXClassDocument, 0, 0, {24, 9, 759, 1015}},
      {"document with both bars", kVXClassDocument, 0, kVXCreateHBar | kVXCreateVBar, {24, 9, 745, 1001}},
      {"modal dialog", kVXClassDialog, 2, 0, {9, 9, 759, 1015}},
      {"floating", kVXClassFloating, 0, 0, {18, 7, 761, 1017}},
  };
  const Rect screen = {0, 0, 768, 1024};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Rect out;
    VXCalcMaxWindowRect(c.windowClass, c.style, c.creationFlags, &screen, &out);
    // Comparing as text makes a failure show all four edges.
    EXPECT_EQ(describe(out), describe(c.expected));
  }
  Rect main;
  VXCalcMaxWindowRect(kVXClassDocument, 0, 0, nullptr, &main); // the main screen: 1024 x 768
  EXPECT_EQ(describe(main), describe(Rect{24, 9, 759, 1015}));
}

} // namespace

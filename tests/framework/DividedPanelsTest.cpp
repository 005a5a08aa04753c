// DividedPanelsTest.cpp - divided top-level panels, in both programs: the division, size limits along and across a chain, relayout on a resize and removal.
#include "tests/framework/PanelFixture.h"

namespace {

using namespace panelfixture;

// Builds a window with one top-level panel, splits strips off it with DividePanel, and checks the
// rectangles and links that result. Strip and panel are siblings in a chain that shares out the
// window: sizes add up in the direction of the division, and a change to one member lays out the
// others. Panels reach one pixel past the window's top and left edges, hence the -1 coordinates.
class SharedDividedPanels : public PanelTest {};

TEST_F(SharedDividedPanels, OnlyATopLevelPanelCanBeDivided) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  const Rect r = {10, 10, 100, 100};
  Panel child = NewChildPanel(window->topPanels, &r, 0, nullptr);
  ASSERT_TRUE(child);
  // Kept to show that a refused division leaves the child's rectangle alone; the last check shows
  // that no strip was linked in beside the top panel.
  Rect before = (*child)->rect;
  EXPECT_EQ(DividePanel(child, 20, 0, &kNoLimits, 0, nullptr), nullptr);
  EXPECT_EQ(describe((*child)->rect), describe(before));
  EXPECT_EQ((*window->topPanels)->nextSibling, nullptr);
}

TEST_F(SharedDividedPanels, AStripAtTheLeftSharesItsFrameColumnWithThePanel) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel old = window->topPanels;
  Panel strip = DividePanel(old, 120, 0, &kNoLimits, 0, nullptr);
  ASSERT_TRUE(strip);
  EXPECT_EQ((*strip)->rect.left, -1);
  EXPECT_EQ((*strip)->rect.right, 120);
  EXPECT_EQ((*old)->rect.left, 120);
  EXPECT_EQ((*old)->rect.right, 400);
  EXPECT_EQ((*old)->neighbourLeft, strip);
  EXPECT_EQ((*old)->nextSibling, strip);
  EXPECT_EQ(GetAdjacentPanel(strip, 1), old);
  EXPECT_TRUE(PanelInfo(strip, kPanelDivided));
  // A Point is vertical first: 60 across lies left of the divider at 120, and 200 across lies
  // right of it.
  EXPECT_EQ(FindPanel(old, Point{100, 60}), strip);
  EXPECT_EQ(FindPanel(old, Point{100, 200}), old);
  Point size = PanelsSize(old);
  // The panel is 400 - 120 = 280 wide, and the strip, from -1 to 120, is 121.
  EXPECT_EQ(size.h, 280 + 121);
}

TEST_F(SharedDividedPanels, SizeLimitsAddUpAlongAChainAndTheLargerWinsAcrossIt) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel old = window->topPanels;
  ASSERT_TRUE(makeView(old, kViewVBar | kViewHBar, 1000, 1000));
  int16_t w = (*old)->scrollBarWidth;
  Rect limits;
  MinMaxPanelSize(old, &limits);
  EXPECT_EQ(limits.top, 52 + w);
  EXPECT_EQ(limits.left, 52 + w);
  EXPECT_EQ(limits.bottom, kPanelSizeLimit);

  // Top and left hold the smallest height and width, bottom and right the largest.
  const Rect stripLimits = {10, 100, 400, 100}; // fixed at 100 wide
  Panel strip = DividePanel(old, 100, 0, &stripLimits, 0, nullptr);
  ASSERT_TRUE(strip);
  MinMaxPanelSize(old, &limits);
  EXPECT_EQ(limits.left, 52 + w + 100); // along the chain: added
  // The strip asks for a height of at least 10 and the panel for 52 + w, so the panel's minimum
  // stands.
  EXPECT_EQ(limits.top, 52 + w);        // across it: the larger
  EXPECT_EQ(limits.right, kPanelSizeLimit); // capped
  // The plain sum would be 32010; it stops at the limit.
  EXPECT_EQ(AccumulateSize(31990, 20), kPanelSizeLimit);
}

TEST_F(SharedDividedPanels, AResizeLaysTheChainOutAgain) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel old = window->topPanels;
  Panel strip = DividePanel(old, 120, 0, &kNoLimits, 0, nullptr);
  ASSERT_TRUE(strip);
  SizePanel(old, 500, 350);
  // The strip keeps its width of 120 and takes the new height; the panel takes the remaining
  // width, 120 to 500.
  EXPECT_EQ(describe((*old)->rect), describe(rectOf(-1, 120, 350, 500)));
  EXPECT_EQ(describe((*strip)->rect), describe(rectOf(-1, -1, 350, 120)));
}


TEST_F(SharedDividedPanels, RemovingAStripGivesItsSpaceToThePanelAfterIt) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel old = window->topPanels;
  Panel strip = DividePanel(old, 50, 1, &kNoLimits, 0, nullptr); // at the top
  ASSERT_TRUE(strip);
  EXPECT_EQ((*old)->rect.top, 50);
  // The strip gets the keyboard so that its removal has to hand it on to the panel that stays.
  SetKeyboardPanel(strip);
  int32_t id = (*strip)->id;
  DisposeDividedPanel(strip);
  EXPECT_FALSE(CXGetPanelFromId(id));
  EXPECT_EQ((*old)->rect.top, -1);
  EXPECT_EQ((*old)->neighbourAbove, nullptr);
  EXPECT_EQ((*old)->nextSibling, nullptr);
  EXPECT_EQ(window->keyboardPanel, old);
  // This point lay in the strip, above 50, so the panel's visible region must have been worked out
  // again.
  EXPECT_TRUE(PtInRgn(Point{10, 10}, (*old)->visRgn));
  DisposeDividedPanel(old); // not a divided panel: ignored
  EXPECT_EQ(window->topPanels, old);
}

} // namespace

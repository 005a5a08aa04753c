// ViewsTest.cpp - views and panes on framework windows, in both programs: content and bar rects, the pad and its bars, the area outside the pad, split panes and clicks in them.
#include "tests/framework/PanelFixture.h"

#include "carbon/Controls.h"

namespace {

using namespace panelfixture;

class SharedViews : public PanelTest {
protected:
  // A window whose view with both bars has a main pane of 386 x 300.
  CXWindow *makeBarredWindow() { return makeWindow(int16_t(386 + barWidth()), int16_t(300 + barWidth())); }
};

constexpr uint32_t kBothBars = kViewVBar | kViewHBar;

TEST_F(SharedViews, AViewWithBothBarsGetsAGrowBoxAndThePaneLeavesRoomForTheBars) {
  CXWindow *window = makeBarredWindow();
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kBothBars, 1000, 2000);
  ASSERT_TRUE(view);
  EXPECT_TRUE(ViewInfo(view, kViewGrowBox));
  Pane main = (*view)->mainPane;
  EXPECT_EQ(describe((*main)->rect), describe(rectOf(0, 0, 300, 386)));
  EXPECT_EQ((*main)->padRect.bottom, 300);
  ASSERT_TRUE((*view)->vBar && (*view)->hBar);
  ScrollBar vBar = (*view)->vBar;
  EXPECT_FALSE(IsControlVisible((*vBar)->control)); // shown by the first structure pass
  EXPECT_FALSE(IsControlVisible((*(*view)->hBar)->control));
  EXPECT_EQ(GetControl32BitMaximum((*vBar)->control), 2000 - 300);
  EXPECT_EQ(GetControlViewSize((*vBar)->control), 300);
  EXPECT_EQ(GetControl32BitMaximum((*(*view)->hBar)->control), 1000 - 386);
  EXPECT_EQ(GetControlReference((*vBar)->control), static_cast<SRefCon>(vBar));
}

TEST_F(SharedViews, AGrowBoxWithoutBarsStillReservesNoStrip) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, 0, 100, 100);
  ASSERT_TRUE(view);
  EXPECT_TRUE(ViewInfo(view, kViewGrowBox)); // from the resizable window's panel
  EXPECT_EQ(describe((*(*view)->mainPane)->rect), describe(rectOf(0, 0, 300, 400)));
}

TEST_F(SharedViews, APadSmallerThanThePaneIsFramedInBlackOnGrey) {
  CXWindow *window = makeBarredWindow();
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kBothBars, 200, 100);
  ASSERT_TRUE(view);
  EXPECT_EQ(GetControl32BitMaximum((*(*view)->vBar)->control), 0);
  EXPECT_EQ(GetControl32BitMaximum((*(*view)->hBar)->control), 0);
  update(window);
  ASSERT_TRUE(TestPumpUntil([&] { return pixel(window, 300, 200) == 0x707070u; })) << std::hex << pixel(window, 300, 200);
  picture(window, "views-pad-outside");
  EXPECT_EQ(pixel(window, 50, 50), 0xFFFFFFu);  // inside the pad
  EXPECT_EQ(pixel(window, 201, 50), 0x000000u); // the 2-pixel border
  EXPECT_EQ(pixel(window, 50, 101), 0x000000u);
  EXPECT_EQ(pixel(window, 300, 200), 0x707070u); // beyond the pad
  EXPECT_EQ(pixel(window, 203, 50), 0x707070u);
}

TEST_F(SharedViews, ShrinkingThePadWhileAtItsEndKeepsThePaneFull) {
  CXWindow *window = makeBarredWindow();
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kBothBars, 1000, 2000);
  ASSERT_TRUE(view);
  Point32 end = {1700, 0};
  CXSendScrollMessageToView(view, kCXMsgScrollTo, 0, &end, 0);
  Pane main = (*view)->mainPane;
  ASSERT_EQ((*main)->padRect.top, 1700);
  SetPadSize(view, 1000, 1200, 0);
  EXPECT_EQ((*main)->padRect.top, 900);
  EXPECT_EQ((*main)->padRect.bottom, 1200);
  EXPECT_EQ((*main)->originV, 900);
  EXPECT_EQ(GetControl32BitValue((*(*view)->vBar)->control), 900);
  SetPadSize(view, 1000, 100, 0); // smaller than the pane: back to the top
  EXPECT_EQ((*main)->padRect.top, 0);
}

TEST_F(SharedViews, ABarShorterThanFortyEightPixelsIsHidden) {
  CXWindow *window = makeWindow(400, 50);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kBothBars, 1000, 1000);
  ASSERT_TRUE(view);
  update(window);
  EXPECT_FALSE(IsControlVisible((*(*view)->vBar)->control));
  EXPECT_TRUE(IsControlVisible((*(*view)->hBar)->control));
}

TEST_F(SharedViews, ATopStripSplitShowsThePadTopAndScrollsOnlyAcross) {
  CXWindow *window = makeBarredWindow();
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kBothBars, 1000, 2000);
  ASSERT_TRUE(view);
  Point32 target = {500, 100};
  CXSendScrollMessageToView(view, kCXMsgScrollTo, 0, &target, 0);
  CreateAltView(view, 1, 22, 6);
  Pane strip = GetThePaneList(view, 0);
  Pane main = (*view)->mainPane;
  ASSERT_TRUE(strip);
  EXPECT_EQ((*view)->splitSet, 1);
  EXPECT_EQ(describe((*strip)->rect), describe(rectOf(0, 0, 22, 386)));
  EXPECT_EQ(describe((*main)->rect), describe(rectOf(22, 0, 300, 386)));
  EXPECT_EQ((*strip)->padRect.top, 0);
  EXPECT_EQ((*strip)->padRect.left, 100);
  EXPECT_EQ((*main)->padRect.top, 522); // what the main pane shows stays where it was
  EXPECT_EQ((*strip)->hBar, (*view)->hBar);
  EXPECT_EQ((*strip)->vBar, nullptr);
  EXPECT_EQ(GetControlViewSize((*(*view)->vBar)->control), 278);
  // The strip follows the main pane on the axis of the cut only.
  EXPECT_EQ(PaneAdjacent(main, 1), strip);
  EXPECT_EQ(PaneAdjacent(main, 0), nullptr);
  EXPECT_EQ(LastPane(main, 1), strip);
  EXPECT_EQ(LastPane(main, 0), main);

  // Scrolling across moves both; scrolling down only the main pane.
  CXSendScrollMessageToView(view, kCXMsgLineDown, 1, nullptr, 0);
  EXPECT_EQ((*strip)->padRect.left, 116);
  EXPECT_EQ((*main)->padRect.left, 116);
  CXSendScrollMessageToView(view, kCXMsgLineDown, 0, nullptr, 0);
  EXPECT_EQ((*strip)->padRect.top, 0);
  EXPECT_EQ((*main)->padRect.top, 538);

  // Each pane is drawn with its own alt view, split panes first.
  gSeen.clear();
  CXInvalidateWindowRect(window, &(*main)->rect);
  CXInvalidateWindowRect(window, &(*strip)->rect);
  update(window);
  std::vector<int16_t> drawn;
  for (const SeenMessage &m : gSeen)
    if (m.kind == kCXMsgDrawContent)
      drawn.push_back(m.altView);
  EXPECT_EQ(drawn, (std::vector<int16_t>{0, -1}));
  EXPECT_EQ((*view)->altView, -1);

  DisposeAltView(view, 1);
  EXPECT_EQ(GetThePaneList(view, 0), nullptr);
  EXPECT_EQ(describe((*main)->rect), describe(rectOf(0, 0, 300, 386)));
  EXPECT_EQ((*main)->padRect.bottom, 816); // its visible end stays
  EXPECT_EQ((*main)->padRect.top, 516);
  EXPECT_EQ((*view)->splitSet, 0);
}

TEST_F(SharedViews, AClickInASplitPaneOnlySelectsItUnlessTheViewAsksForSuchClicks) {
  CXWindow *window = makeBarredWindow();
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kBothBars, 1000, 2000);
  ASSERT_TRUE(view);
  CreateAltView(view, 1, 22, 6);
  Panel top = window->topPanels;
  auto click = [&](Point where) {
    gSeen.clear();
    CXMessage message;
    std::memset(&message, 0, sizeof message);
    message.kind = kCXMsgHitContent;
    message.where = where;
    message.v = where.v;
    message.h = where.h;
    CXDefaultPanelMessage(top, &message);
  };
  click(Point{10, 50});
  EXPECT_EQ(countSeen(kCXMsgHitContent), 0);
  EXPECT_EQ((*view)->hitPane, GetThePaneList(view, 0));
  EXPECT_EQ((*view)->altView, -1);

  click(Point{100, 50}); // the main pane: delivered in pad coordinates
  ASSERT_EQ(countSeen(kCXMsgHitContent), 1);
  EXPECT_EQ(gSeen[0].v, 100);
  EXPECT_EQ(gSeen[0].h, 50);
  EXPECT_EQ((*view)->hitPane, (*view)->mainPane);

  (*view)->flags |= kViewSplitClicks;
  click(Point{10, 50});
  ASSERT_EQ(countSeen(kCXMsgHitContent), 1);
  EXPECT_EQ(gSeen[0].altView, 0);
}

} // namespace

// ScrollingTest.cpp - scrolling a view over its pad, in both programs: line, page, scroll-to, the wheel message, the bits moved and the strip redrawn, pending updates kept.
#include "tests/framework/PanelFixture.h"

#include "carbon/Controls.h"

namespace {

using namespace panelfixture;

using SharedScrolling = ScrolledViewTest;

TEST_F(SharedScrolling, LinesAndPagesMoveByTheViewsAmounts) {
  static const struct {
    const char *name;
    int32_t lineAmount, pageAmount;
    uint16_t kind;
    int32_t start, expected;
  } kCases[] = {
      {"a line amount of 0 moves 32", 0, 0, kCXMsgLineDown, 0, 32},
      {"line down", 16, 0, kCXMsgLineDown, 0, 16},
      {"line up", 16, 0, kCXMsgLineUp, 100, 84},
      {"a page is the pane less a line", 16, 0, kCXMsgPageDown, 0, 284},
      {"page up", 16, 0, kCXMsgPageUp, 1000, 716},
      {"a page amount of its own", 16, 50, kCXMsgPageDown, 0, 50},
      {"line up stops at the top", 16, 0, kCXMsgLineUp, 10, 0},
      {"page down stops at the bar's maximum", 16, 0, kCXMsgPageDown, 1600, 1700},
  };
  // With a 300-line pane and a line of 16, a page is 300 - 16 = 284, so paging up from 1000 gives
  // 716. Paging down from 1600 would give 1884 and is held at 1700.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    scrollTo(c.start, 0);
    (*view_)->lineAmount = c.lineAmount;
    (*view_)->pageAmount = c.pageAmount;
    CXSendScrollMessageToView(view_, c.kind, 0, nullptr, 0);
    // The view's position, the bar's value and the pane's origin must agree after each scroll,
    // including the clamped ones.
    EXPECT_EQ(top(), c.expected);
    EXPECT_EQ(GetControl32BitValue((*(*view_)->vBar)->control), c.expected);
    EXPECT_EQ((*(*view_)->mainPane)->originV, c.expected);
  }
}

TEST_F(SharedScrolling, ScrollingUpAtTheTopDoesNothingAndRedrawsNothing) {
  CXSendScrollMessageToView(view_, kCXMsgLineUp, 0, nullptr, 0);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(countSeen(kCXMsgDrawContent), 0);
  EXPECT_FALSE(ViewInfo(view_, kViewScrolled));
}

TEST_F(SharedScrolling, ScrollToIsClampedToThePad) {
  // Both axes start out of range here, and each is brought back to its own limit.
  scrollTo(-50, -10);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(left(), 0);
  scrollTo(5000, 5000);
  EXPECT_EQ(top(), 1700);
  // The pad is 1000 wide and the pane shows 386 of it, so the farthest left edge is 614.
  EXPECT_EQ(left(), 1000 - 386);
  scrollTo(40, 30);
  EXPECT_EQ(top(), 40);
  EXPECT_EQ(left(), 30);
}

TEST_F(SharedScrolling, AShortScrollMovesTheBitsAndDrawsOnlyTheExposedStrip) {
  // A marker in the pad row 40 moves up with the content.
  SetPort(window_->port);
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  const Rect marker = {40, 10, 42, 20};
  PaintRect(&marker);
  // Proves that the marker was painted before the scroll, as otherwise the checks below would say
  // nothing about moved bits.
  ASSERT_EQ(pixel(window_, 12, 40), 0xFF0000u);
  gSeen.clear();
  CXSendScrollMessageToView(view_, kCXMsgLineDown, 0, nullptr, 0); // 16 down
  picture(window_, "scrolling-line-down");
  // The marker's top row goes from 40 to 40 - 16 = 24, and its old place turns white.
  EXPECT_EQ(pixel(window_, 12, 24), 0xFF0000u);
  EXPECT_EQ(pixel(window_, 12, 40), 0xFFFFFFu);
  ASSERT_EQ(countSeen(kCXMsgDrawContent), 1);
  EXPECT_TRUE(gSeen.back().modifiers & 1); // drawn for scrolling: erased already
  EXPECT_TRUE(ViewInfo(view_, kViewScrolled));
}

TEST_F(SharedScrolling, EarlierPendingUpdatesSurviveTheScrollRedraw) {
  // Rows 250 to 259 lie well above the strip that a scroll of 16 exposes at the pane's bottom,
  // rows 284 to 299, so drawing the strip has no reason to validate them.
  const Rect pending = {250, 200, 260, 210};
  CXInvalidateWindowRect(window_, &pending);
  CXSendScrollMessageToView(view_, kCXMsgLineDown, 0, nullptr, 0);
  RgnHandle update = CXGetWindowUpdateRgn(window_, nullptr);
  EXPECT_TRUE(PtInRgn(Point{255, 205}, update));
  EXPECT_FALSE(PtInRgn(Point{295, 100}, update)); // the exposed strip was drawn
  // The region belongs to the caller and is released here.
  DisposeRgn(update);
}

TEST_F(SharedScrolling, TheWheelScrollsByItsDistanceAndPagesWithTheOptionKey) {
  static const struct {
    const char *name;
    int32_t distance;
    uint16_t modifiers;
    int32_t expectedTop, expectedLeft;
  } kCases[] = {
      {"up by the distance", 20, 0, 480, 0},
      {"down by the distance", -30, 0, 530, 0},
      {"option and a long turn pages up", 40, kOptionKey, 216, 0},
      {"option and a long turn down pages down", -40, kOptionKey, 784, 0},
      {"option and a short turn scrolls by the distance", 20, kOptionKey, 480, 0},
      {"across", -25, kWheelAcross, 500, 25},
  };
  // Each row starts from 500. A distance of 20 gives 480, and a page of 284 gives 216 or 784. With
  // the option key a distance of 40 pages while 20 does not, and the across row leaves the top at
  // 500.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    scrollTo(500, 0);
    (*view_)->lineAmount = 16;
    wheel(c.distance, c.modifiers);
    EXPECT_EQ(top(), c.expectedTop);
    EXPECT_EQ(left(), c.expectedLeft);
    EXPECT_EQ((*view_)->lineAmount, 16); // restored after the turn
  }
}

TEST_F(SharedScrolling, AnAxisWithoutABarIsNotScrolledByLineCalls) {
  CXWindow *window = makeWindow(300, 200);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kViewVBar, 1000, 1000);
  ASSERT_TRUE(view);
  // ScrollDown takes no view, so the panel set here decides which one it acts on.
  SetPanel(window->topPanels);
  gSeen.clear();
  // An argument of 1 picks the horizontal axis and 0 the vertical one. This view was made with a
  // vertical bar only, so the first call must not send any message.
  ScrollDown(1);
  EXPECT_EQ(gSeen.size(), 0u);
  ScrollDown(0);
  EXPECT_EQ(countSeen(kCXMsgLineDown), 1);
  (*view)->flags |= kViewOwnHScroll; // the view scrolls that axis itself
  ScrollDown(1);
  // The list was not cleared, so this is the vertical line down from before plus the horizontal
  // one now let through by the flag.
  EXPECT_EQ(countSeen(kCXMsgLineDown), 2);
  EXPECT_EQ((*(*view)->mainPane)->padRect.left, 0); // the default still needs a bar
}

} // namespace

// ScrollingMacTest.cpp - scrolling a view over its pad: line, page, scroll-to, the wheel, thumb tracking, and what is redrawn.
#include "tests/framework/PanelFixture.h"

#include "carbon/Controls.h"

namespace {

using namespace panelfixture;

constexpr uint32_t kBothBars = kViewVBar | kViewHBar;
constexpr uint16_t kOptionKey = 0x800;
constexpr uint16_t kWheelAcross = 0x200;

class Scrolling : public PanelTest {
protected:
  // A 400 x 314 window whose view's main pane is 300 high and 386 wide over
  // a pad of 1000 x 2000.
  void SetUp() override {
    PanelTest::SetUp();
    window_ = makeWindow(400, 314);
    ASSERT_TRUE(window_);
    view_ = makeView(window_->topPanels, kBothBars, 1000, 2000);
    ASSERT_TRUE(view_);
    SelectWindow(window_->window);
    update(window_);
    gSeen.clear();
  }
  int32_t top() const { return (*(*view_)->mainPane)->padRect.top; }
  int32_t left() const { return (*(*view_)->mainPane)->padRect.left; }
  void scrollTo(int32_t v, int32_t h) {
    Point32 target = {v, h};
    CXSendScrollMessageToView(view_, kCXMsgScrollTo, 0, &target, 0);
  }
  void wheel(int32_t distance, uint16_t modifiers) {
    CXMessage message;
    std::memset(&message, 0, sizeof message);
    message.kind = kCXMsgWheel;
    message.message = uintptr_t(uint32_t(distance));
    message.modifiers = modifiers;
    StdVwMouseWheelMsg(view_, &message);
  }
  // A point of the vertical bar that TestControl answers part for.
  Point barPoint(ControlPartCode part) {
    ControlRef bar = (*(*view_)->vBar)->control;
    Rect bounds;
    GetControlBounds(bar, &bounds);
    int16_t h = int16_t((bounds.left + bounds.right) / 2);
    for (int16_t v = bounds.top; v < bounds.bottom; ++v)
      if (TestControl(bar, Point{v, h}) == part)
        return Point{v, h};
    ADD_FAILURE() << "no point of part " << part;
    return Point{0, 0};
  }
  void clickBar(Point where) {
    CXMessage message;
    std::memset(&message, 0, sizeof message);
    message.kind = kCXMsgHitStructure;
    message.where = where;
    StdVwHStrucMsg(view_, &message);
  }

  CXWindow *window_ = nullptr;
  View view_ = nullptr;
};

TEST_F(Scrolling, LinesAndPagesMoveByTheViewsAmounts) {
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
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    scrollTo(c.start, 0);
    (*view_)->lineAmount = c.lineAmount;
    (*view_)->pageAmount = c.pageAmount;
    CXSendScrollMessageToView(view_, c.kind, 0, nullptr, 0);
    EXPECT_EQ(top(), c.expected);
    EXPECT_EQ(GetControl32BitValue((*(*view_)->vBar)->control), c.expected);
    EXPECT_EQ((*(*view_)->mainPane)->originV, c.expected);
  }
}

TEST_F(Scrolling, ScrollingUpAtTheTopDoesNothingAndRedrawsNothing) {
  StandinClearDrawLog();
  CXSendScrollMessageToView(view_, kCXMsgLineUp, 0, nullptr, 0);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(countSeen(kCXMsgDrawContent), 0);
  EXPECT_FALSE(ViewInfo(view_, kViewScrolled));
}

TEST_F(Scrolling, ScrollToIsClampedToThePad) {
  scrollTo(-50, -10);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(left(), 0);
  scrollTo(5000, 5000);
  EXPECT_EQ(top(), 1700);
  EXPECT_EQ(left(), 1000 - 386);
  scrollTo(40, 30);
  EXPECT_EQ(top(), 40);
  EXPECT_EQ(left(), 30);
}

TEST_F(Scrolling, AShortScrollMovesTheBitsAndDrawsOnlyTheExposedStrip) {
  // A marker in the pad row 40 moves up with the content.
  SetPort(window_->port);
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  const Rect marker = {40, 10, 42, 20};
  PaintRect(&marker);
  gSeen.clear();
  CXSendScrollMessageToView(view_, kCXMsgLineDown, 0, nullptr, 0); // 16 down
  EXPECT_TRUE(StandinWritePortPNG(window_->port, StandinPicturePath("scrolling-line-down").c_str()));
  EXPECT_EQ(StandinPixel(window_->port, 12, 24), 0xFF0000u);
  EXPECT_EQ(StandinPixel(window_->port, 12, 40), 0xFFFFFFu);
  ASSERT_EQ(countSeen(kCXMsgDrawContent), 1);
  EXPECT_TRUE(gSeen.back().modifiers & 1); // drawn for scrolling: erased already
  EXPECT_TRUE(ViewInfo(view_, kViewScrolled));
}

TEST_F(Scrolling, AScrollFartherThanThePaneRedrawsTheWholePane) {
  StandinClearDrawLog();
  scrollTo(1000, 0);
  int erase = StandinFindDrawCall("EraseRect");
  ASSERT_GE(erase, 0);
  EXPECT_EQ(StandinDrawLog()[size_t(erase)].args, (std::vector<int32_t>{0, 0, 300, 386}));
  EXPECT_EQ(countSeen(kCXMsgDrawContent), 1);
}

TEST_F(Scrolling, EarlierPendingUpdatesSurviveTheScrollRedraw) {
  const Rect pending = {250, 200, 260, 210};
  CXInvalidateWindowRect(window_, &pending);
  CXSendScrollMessageToView(view_, kCXMsgLineDown, 0, nullptr, 0);
  RgnHandle update = CXGetWindowUpdateRgn(window_, nullptr);
  EXPECT_TRUE(PtInRgn(Point{255, 205}, update));
  EXPECT_FALSE(PtInRgn(Point{295, 100}, update)); // the exposed strip was drawn
  DisposeRgn(update);
}

TEST_F(Scrolling, TheWheelScrollsByItsDistanceAndPagesWithTheOptionKey) {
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

TEST_F(Scrolling, TheArrowsScrollLiveWhileTheyAreHeld) {
  StandinScriptControlTracking(3, true, INT32_MIN);
  clickBar(barPoint(kControlDownButtonPart));
  EXPECT_EQ(top(), 3 * 16);
  EXPECT_EQ(countSeen(kCXMsgLineDown), 3);
  EXPECT_EQ(gScrollBarActionView, view_);
}

TEST_F(Scrolling, TheThumbScrollsLiveOrOnceAtReleaseWithoutLiveScrolling) {
  static const struct {
    const char *name;
    uint32_t flags;
    int liveThumbs, thumbs;
  } kCases[] = {
      {"live", 0, 1, 0},
      {"no live scrolling", kViewNoLiveThumb, 0, 1},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    scrollTo(0, 0);
    (*view_)->flags = ((*view_)->flags & ~kViewNoLiveThumb) | c.flags;
    gSeen.clear();
    StandinScriptControlTracking(2, true, 600);
    clickBar(barPoint(kControlIndicatorPart));
    EXPECT_EQ(top(), 600);
    EXPECT_EQ(countSeen(kCXMsgLiveThumb), c.liveThumbs);
    EXPECT_EQ(countSeen(kCXMsgThumb), c.thumbs);
  }
}

TEST_F(Scrolling, AnAxisWithoutABarIsNotScrolledByLineCalls) {
  CXWindow *window = makeWindow(300, 200);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kViewVBar, 1000, 1000);
  ASSERT_TRUE(view);
  SetPanel(window->topPanels);
  gSeen.clear();
  ScrollDown(1);
  EXPECT_EQ(gSeen.size(), 0u);
  ScrollDown(0);
  EXPECT_EQ(countSeen(kCXMsgLineDown), 1);
  (*view)->flags |= kViewOwnHScroll; // the view scrolls that axis itself
  ScrollDown(1);
  EXPECT_EQ(countSeen(kCXMsgLineDown), 2);
  EXPECT_EQ((*(*view)->mainPane)->padRect.left, 0); // the default still needs a bar
}

// A view procedure that disposes of its own panel at the first line down.
void disposingOnLineDown(View view, CXMessage *message) {
  gSeen.push_back(SeenMessage{message->kind, (*view)->altView, 0, 0, 0, 0});
  if (message->kind == kCXMsgLineDown)
    DisposeChildPanel((*view)->panel);
  else
    CXDefaultViewMessage(view, message);
}

TEST_F(Scrolling, AViewDisposedOfWhileItsBarIsTrackedEndsTheTracking) {
  const Rect r = {20, 20, 220, 220};
  Panel child = NewChildPanel(window_->topPanels, &r, 0, nullptr);
  ASSERT_TRUE(child);
  int32_t id = (*child)->id;
  View view = NewView(disposingOnLineDown, kViewVBar, child, 100, 1000);
  ASSERT_TRUE(view);
  update(window_);
  ControlRef bar = (*(*view)->vBar)->control;
  Rect bounds;
  GetControlBounds(bar, &bounds);
  Point down = {0, int16_t((bounds.left + bounds.right) / 2)};
  for (int16_t v = bounds.bottom - 1; v > bounds.top && !down.v; --v)
    if (TestControl(bar, Point{v, down.h}) == kControlDownButtonPart)
      down.v = v;
  ASSERT_NE(down.v, 0);
  gSeen.clear();
  StandinScriptControlTracking(3, true, INT32_MIN);
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  message.kind = kCXMsgHitStructure;
  message.where = down;
  StdVwHStrucMsg(view, &message);
  EXPECT_FALSE(CXGetPanelFromId(id));
  EXPECT_EQ(countSeen(kCXMsgLineDown), 1); // no message reached the freed view
  EXPECT_EQ(gScrollBarActionView, nullptr);
}

} // namespace

// ScrollingMacTest.cpp - scrolling a view over its pad on the stand-in: what a long scroll redraws, and the bars' arrows and thumb tracked as scripted.
#include "tests/framework/PanelFixture.h"

#include "carbon/Controls.h"

namespace {

using namespace panelfixture;

// Drives the view's scroll bars without a mouse: barPoint searches the vertical bar for a part,
// and clickBar hands the view's standard procedure a structure hit at that point. The tests that
// track a part script the tracking before the click, then read the scroll position and the
// messages the view recorded.
class Scrolling : public ScrolledViewTest {
protected:
  // A point of the vertical bar that TestControl answers part for.
  Point barPoint(ControlPartCode part) {
    ControlRef bar = (*(*view_)->vBar)->control;
    Rect bounds;
    GetControlBounds(bar, &bounds);
    int16_t h = int16_t((bounds.left + bounds.right) / 2);
    // The scan runs down the bar's middle column and stops at the first point that answers the
    // part. When none does, the failure is recorded but the caller still goes on, with the point
    // 0, 0.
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
};

TEST_F(Scrolling, AScrollFartherThanThePaneRedrawsTheWholePane) {
  StandinClearDrawLog();
  scrollTo(1000, 0);
  int erase = StandinFindDrawCall("EraseRect");
  ASSERT_GE(erase, 0);
  // A scroll of 1000 exceeds the pane's 300 lines, so no drawn bits can be reused and the erase
  // covers all of the 300 by 386 pane.
  EXPECT_EQ(StandinDrawLog()[size_t(erase)].args, (std::vector<int32_t>{0, 0, 300, 386}));
  EXPECT_EQ(countSeen(kCXMsgDrawContent), 1);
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
    // Cleared after the scroll back to 0, so that only messages sent during tracking are counted.
    gSeen.clear();
    StandinScriptControlTracking(2, true, 600);
    clickBar(barPoint(kControlIndicatorPart));
    EXPECT_EQ(top(), 600);
    EXPECT_EQ(countSeen(kCXMsgLiveThumb), c.liveThumbs);
    EXPECT_EQ(countSeen(kCXMsgThumb), c.thumbs);
  }
}

// A view procedure that disposes of its own panel at the first line down.
void disposingOnLineDown(View view, CXMessage *message) {
  // The message is recorded first because it reads the view, which must not be touched once its
  // panel is disposed of.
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
  // A down.v of 0 means not found yet. The search goes up from the bottom edge and ends at the
  // first point of the down arrow.
  for (int16_t v = bounds.bottom - 1; v > bounds.top && !down.v; --v)
    if (TestControl(bar, Point{v, down.h}) == kControlDownButtonPart)
      down.v = v;
  ASSERT_NE(down.v, 0);
  gSeen.clear();
  // Three steps are scripted, but the view is gone after the first, so just one line down may be
  // seen.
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

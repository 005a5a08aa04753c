// WindowLayoutTest.cpp - a framework document window with a divided strip, a split pane and both scroll bars, in both programs: its geometry, a resize, the wheel turned over it, automatic scrolling and updates of its parts.
#include "tests/framework/WindowLayoutFixture.h"

namespace {

using namespace windowlayout;
using SharedWindowLayout = WindowLayoutTest;

TEST_F(SharedWindowLayout, TheWindowOpensAtItsClientRectangleWithTheBarStripsOutside) {
  // The bar strips lie outside the client rectangle given.
  Rect bounds;
  ASSERT_EQ(GetWindowBounds(windowRef(), kWindowContentRgn, &bounds), noErr);
  EXPECT_EQ(describe(bounds), describe(Rect{100, 100, int16_t(400 + bar()), int16_t(500 + bar())}));
  Rect position;
  VXGetWindowPosition(doc_, &position);
  EXPECT_EQ(describe(position), describe(Rect{100, 100, 400, 500}));
  EXPECT_EQ(describe((*mainPane())->rect), describe(Rect{0, 0, 300, 400}));
  Rect content;
  VXGetContentRect(doc_, &content);
  EXPECT_EQ(describe(content), describe(Rect{0, 0, 300, 400}));

  // Moving it keeps the client size.
  const Rect moved = {150, 60, 350, 360};
  VXSetWindowPosition(doc_, &moved);
  VXGetWindowPosition(doc_, &position);
  EXPECT_EQ(describe(position), describe(moved));
}

TEST_F(SharedWindowLayout, AStripAndASplitPaneShareTheWindowAndFollowAResize) {
  VXWindow *strip = VXCreateDividedChildWindow(0, kVXCreateVBar, 0, doc_, 120, 0, nullptr, recordingHandler);
  ASSERT_TRUE(strip);
  EXPECT_EQ((*strip->panel)->rect.right, 120);
  EXPECT_EQ((*doc_->panel)->rect.left, 120);
  VXSetPadSize(doc_, 1000, 2000, 0);
  VXSetAltSize(doc_, 0, 22);
  View view = doc_->view;
  Pane top = GetThePaneList(view, 0); // a positive vertical size makes the top strip
  ASSERT_TRUE(top);
  EXPECT_EQ(GetThePaneList(view, 1), nullptr);
  EXPECT_EQ((*top)->rect.bottom - (*top)->rect.top, 22);
  VXSetAltView(doc_, 1); // no such pane: the main pane
  EXPECT_EQ((*view)->altView, -1);
  EXPECT_EQ(doc_->altView, -1);
  RunEvents();

  gSeen.clear();
  SizeWindow(windowRef(), 600, 450, true);
  EXPECT_EQ((*doc_->panel)->rect.right, 600);
  EXPECT_EQ((*doc_->panel)->rect.bottom, 450);
  EXPECT_EQ((*strip->panel)->rect.right, 120);
  EXPECT_EQ((*strip->panel)->rect.bottom, 450);
  EXPECT_EQ((*mainPane())->rect.right, 600 - bar());
  EXPECT_EQ((*mainPane())->rect.bottom, 450 - bar());
  EXPECT_EQ((*top)->rect.right, 600 - bar()); // the strip follows across
  EXPECT_GE(countEvents(kVXEventSize), 1);
  RunEvents(); // the update after the resize
  EXPECT_TRUE(TestWritePicture(windowRef(), "window-layout-divided"));

  // The size limits of the chain bound the window.
  Rect limits;
  MinMaxPanelSize(doc_->cxWindow->topPanels, &limits);
  EXPECT_GE(limits.left, 120);
}

// A framework window scrolls by its own line amounts (32 and 0, which stands
// for 32): the default scroll handling copies them into the view, so a turn
// moves one line whatever its distance.
TEST_F(SharedWindowLayout, AWheelTurnScrollsTheFrontDocumentByALine) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  RunEvents();
  const Point over = {50, 50};
  constexpr UInt16 kVertical = 1, kHorizontal = 0;
  ASSERT_EQ(TestWheel(windowRef(), over, -2, kVertical), noErr); // towards the user: down
  ASSERT_TRUE(TestPumpUntil([&] { return countEvents(kVXEventWheel) == 1; }));
  EXPECT_EQ((*mainPane())->padRect.top, 32);
  ASSERT_EQ(TestWheel(windowRef(), over, 1, kVertical), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return countEvents(kVXEventWheel) == 2; }));
  EXPECT_EQ((*mainPane())->padRect.top, 0);
  ASSERT_EQ(TestWheel(windowRef(), over, -1, kHorizontal), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return countEvents(kVXEventWheel) == 3; }));
  EXPECT_EQ((*mainPane())->padRect.left, 32);
  EXPECT_EQ(countEvents(kVXEventWheel), 3);
}

TEST_F(SharedWindowLayout, AutomaticScrollingMovesOnlyWhenTheMouseIsBeyondAnEdge) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  scrollToTop();
  static const struct {
    const char *name;
    int16_t v, h;     // the mouse in pad coordinates
    uint8_t scrolled;
    int32_t top, left; // where the main pane is afterwards
  } kCases[] = {
      {"inside the view", 150, 200, 0, 0, 0},
      {"below it", 350, 200, 1, 32, 0},
      {"right of it", 150, 450, 1, 32, 32},
      {"above it", -20, 200, 1, 0, 32},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    int16_t v = int16_t(c.v + (*mainPane())->padRect.top), h = int16_t(c.h + (*mainPane())->padRect.left);
    EXPECT_EQ(VXAutoScrollEx(doc_, h, v, nullptr, nullptr), c.scrolled);
    EXPECT_EQ((*mainPane())->padRect.top, c.top);
    EXPECT_EQ((*mainPane())->padRect.left, c.left);
    EXPECT_EQ(doc_->autoScroll, nullptr);
  }
}

TEST_F(SharedWindowLayout, AWindowClosedWhileItDrawsItsScrolledStripLeavesNothingInUse) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  RunEvents();
  gScript.window = docId_;
  gScript.destroyOn = kVXEventUpdate; // the handler closes the window as it draws the strip
  CXSendScrollMessageToView(doc_->view, kCXMsgLineDown, 0, nullptr, 0);
  EXPECT_EQ(VXGetWindowFromId(docId_), nullptr);
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, _vx.scratchPort); // the saved focus named the dead window's port
  EXPECT_EQ(gFocusStackDepth, 0);
  RunEvents();
}

TEST_F(SharedWindowLayout, AForcedUpdateOfAStripDrawsOnlyItsShareNow) {
  VXWindow *strip = VXCreateDividedChildWindow(0, kVXCreateVBar, 0, doc_, 120, 0, nullptr, recordingHandler);
  ASSERT_TRUE(strip);
  int32_t stripId = strip->id;
  RunEvents();
  const Rect all = {0, 0, 314, 414};
  CXInvalidateWindowRect(doc_->cxWindow, &all);
  gSeen.clear();
  VXUpdateWindow(strip, 0);
  int stripUpdates = 0, docUpdates = 0;
  for (const SeenEvent &e : gSeen) {
    stripUpdates += e.window == stripId && e.kind == kVXEventUpdate;
    docUpdates += e.window == docId_ && e.kind == kVXEventUpdate;
  }
  EXPECT_GE(stripUpdates, 1);
  EXPECT_EQ(docUpdates, 0);
  RgnHandle pending = CXGetWindowUpdateRgn(doc_->cxWindow, nullptr);
  EXPECT_FALSE(PtInRgn(Point{100, 50}, pending)); // the strip's share is drawn
  EXPECT_TRUE(PtInRgn(Point{100, 300}, pending)); // the rest waits for the next update
  DisposeRgn(pending);
  gSeen.clear();
  VXUpdateWindow(doc_, 1); // the whole window now
  RgnHandle after = CXGetWindowUpdateRgn(doc_->cxWindow, nullptr);
  EXPECT_TRUE(EmptyRgn(after));
  DisposeRgn(after);
}

} // namespace

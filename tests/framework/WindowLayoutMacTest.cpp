// WindowLayoutMacTest.cpp - a framework document window with a divided strip, a split pane and both scroll bars: its geometry, a resize, a zoom, and scrolling by the user's clicks.
#include "tests/framework/FrameworkFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/DividedPanels.h"
#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"
#include "framework/window/Scrolling.h"

#include <string>

namespace {

std::string describe(const Rect &r) {
  return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) +
         ", " + std::to_string(r.right) + ")";
}

int countEvents(uint8_t kind) {
  int n = 0;
  for (const SeenEvent &e : gSeen)
    n += e.kind == kind;
  return n;
}

class WindowLayout : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    doc_ = OpenDocument(Rect{100, 100, 400, 500});
    ASSERT_TRUE(doc_);
    docId_ = doc_->id;
    gSeen.clear();
  }
  WindowRef windowRef() const { return doc_->cxWindow->window; }
  Pane mainPane() const { return (*doc_->view)->mainPane; }
  void scrollToTop() {
    Point32 origin = {0, 0};
    CXSendScrollMessageToView(doc_->view, kCXMsgScrollTo, 0, &origin, 0);
  }

  VXWindow *doc_ = nullptr;
  int32_t docId_ = 0;
};

TEST_F(WindowLayout, TheWindowOpensAtItsClientRectangleWithTheBarStripsOutside) {
  StandinWindowInfo info = StandinWindowInfoOf(windowRef());
  EXPECT_EQ(describe(info.content), describe(Rect{100, 100, 414, 514}));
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

TEST_F(WindowLayout, AStripAndASplitPaneShareTheWindowAndFollowAResize) {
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
  EXPECT_EQ((*mainPane())->rect.right, 600 - 14);
  EXPECT_EQ((*mainPane())->rect.bottom, 450 - 14);
  EXPECT_EQ((*top)->rect.right, 600 - 14); // the strip follows across
  EXPECT_GE(countEvents(kVXEventSize), 1);
  RunEvents(); // the update after the resize
  EXPECT_TRUE(StandinWriteWindowPNG(windowRef(), StandinPicturePath("window-layout-divided").c_str()));

  // The size limits of the chain bound the window.
  Rect limits;
  MinMaxPanelSize(doc_->cxWindow->topPanels, &limits);
  EXPECT_GE(limits.left, 120);
}

TEST_F(WindowLayout, AZoomLaysThePanelsOutForTheNewSize) {
  RunEvents();
  ASSERT_EQ(StandinPostWindowEvent(windowRef(), kEventWindowZoom), noErr);
  RunEvents();
  Rect content;
  ASSERT_EQ(GetWindowBounds(windowRef(), kWindowContentRgn, &content), noErr);
  EXPECT_EQ((*doc_->panel)->rect.right, content.right - content.left);
  EXPECT_EQ((*doc_->panel)->rect.bottom, content.bottom - content.top);
  EXPECT_EQ((*mainPane())->rect.bottom, content.bottom - content.top - 14);
  EXPECT_EQ(countEvents(kVXEventZoom), 1);
}

TEST_F(WindowLayout, AClickOnTheDownArrowScrollsALine) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  RunEvents(); // the update shows the bars
  ControlRef bar = (*(*doc_->view)->vBar)->control;
  ASSERT_TRUE(StandinControlInfoOf(bar).visible);
  Rect bounds;
  GetControlBounds(bar, &bounds);
  // The top of the down arrow, away from the grow box below it.
  Point local = {0, int16_t((bounds.left + bounds.right) / 2)};
  for (int16_t v = bounds.top; v < bounds.bottom; ++v)
    if (TestControl(bar, Point{v, local.h}) == kControlDownButtonPart) {
      local.v = int16_t(v + 2);
      break;
    }
  ASSERT_EQ(TestControl(bar, local), kControlDownButtonPart);
  StandinWindowInfo info = StandinWindowInfoOf(windowRef());
  gSeen.clear();
  StandinScriptControlTracking(2, true, INT32_MIN);
  ASSERT_EQ(StandinClick(Point{int16_t(info.content.top + local.v), int16_t(info.content.left + local.h)}, 0),
            noErr);
  RunEvents();
  EXPECT_EQ((*mainPane())->padRect.top, 2 * 32); // the window's line amount
  EXPECT_EQ(GetControl32BitValue(bar), 64);
  int lineDowns = 0;
  for (const SeenEvent &e : gSeen)
    lineDowns += e.kind == kVXEventScroll && e.event.scroll.part == 1 && e.event.scroll.axis == 0;
  EXPECT_EQ(lineDowns, 2);
}

// A framework window scrolls by its own line amounts (32 and 0, which stands
// for 32): the default scroll handling copies them into the view, so a turn
// moves one line whatever its distance.
TEST_F(WindowLayout, AWheelTurnScrollsTheFrontDocumentByALine) {
  VXSetPadSize(doc_, 1000, 2000, 0);
  RunEvents();
  StandinWindowInfo info = StandinWindowInfoOf(windowRef());
  Point over = {int16_t(info.content.top + 50), int16_t(info.content.left + 50)};
  constexpr UInt16 kVertical = 1, kHorizontal = 0;
  ASSERT_EQ(StandinPostWheel(over, kVertical, -2, 0), noErr); // towards the user: down
  RunEvents();
  EXPECT_EQ((*mainPane())->padRect.top, 32);
  ASSERT_EQ(StandinPostWheel(over, kVertical, 1, 0), noErr);
  RunEvents();
  EXPECT_EQ((*mainPane())->padRect.top, 0);
  ASSERT_EQ(StandinPostWheel(over, kHorizontal, -1, 0), noErr);
  RunEvents();
  EXPECT_EQ((*mainPane())->padRect.left, 32);
  EXPECT_EQ(countEvents(kVXEventWheel), 3);
}

TEST_F(WindowLayout, AutomaticScrollingMovesOnlyWhenTheMouseIsBeyondAnEdge) {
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

TEST_F(WindowLayout, AWindowClosedWhileItDrawsItsScrolledStripLeavesNothingInUse) {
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

TEST_F(WindowLayout, AForcedUpdateOfAStripDrawsOnlyItsShareNow) {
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

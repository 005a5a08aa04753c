// CXWindowsMacTest.cpp - the Carbon-level window layer under a framework window on the stand-in: resizes and the dispatch depth, nested modal loops, Quartz and off-screen ports, and the cursor over the view.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Cursor.h"

#include "carbon/MacErrors.h"

namespace {

using CXWindowsTest = FrameworkWindowsTest;

// The size events a window saw: their live bytes, in order.
std::vector<int> sizeEvents(int32_t window) {
  std::vector<int> live;
  for (const SeenEvent &e : gSeen)
    if (e.window == window && e.kind == kVXEventSize)
      live.push_back(e.event.size.live);
  return live;
}

void resize(VXWindow *w, int16_t width, int16_t height) {
  Rect content;
  (void)GetWindowBounds(w->cxWindow->window, kWindowContentRgn, &content);
  content.right = int16_t(content.left + width);
  content.bottom = int16_t(content.top + height);
  (void)SetWindowBounds(w->cxWindow->window, kWindowContentRgn, &content);
}

TEST_F(CXWindowsTest, AResizeRaisesTheDepthUntilItEndsOrTheWindowGoes) {
  static const struct {
    const char *name;
    bool live;               // live resizing allowed
    std::vector<int> sizes;  // the size events' live bytes, resize and end
  } kCases[] = {
      {"live", true, {1, 0}},
      {"not live", false, {0}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    VXWindow *w = OpenDocument();
    ASSERT_NE(w, nullptr);
    if (!c.live)
      w->cxWindow->flags |= kCXWindowNoLiveResize;
    gSeen.clear();
    ASSERT_EQ(StandinPostWindowEvent(w->cxWindow->window, kEventWindowResizeStarted), noErr);
    RunEvents();
    EXPECT_EQ(app_->dispatchDepth, 1);
    EXPECT_TRUE(CXTimersDeferred()) << "timers wait for the resize";
    resize(w, 320, 240);
    RunEvents();
    ASSERT_EQ(StandinPostWindowEvent(w->cxWindow->window, kEventWindowResizeCompleted), noErr);
    RunEvents();
    EXPECT_EQ(app_->dispatchDepth, 0);
    EXPECT_EQ(sizeEvents(w->id), c.sizes);
    ASSERT_FALSE(gSeen.empty());
    VXDestroyWindow(w);
  }

  // A resize cut short by the window's destruction gives its depth back.
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(StandinPostWindowEvent(w->cxWindow->window, kEventWindowResizeStarted), noErr);
  RunEvents();
  ASSERT_EQ(app_->dispatchDepth, 1);
  VXDestroyWindow(w);
  EXPECT_EQ(app_->dispatchDepth, 0);
  EXPECT_FALSE(CXTimersDeferred());
}

struct NestedScript {
  VXWindow *outer = nullptr;
  VXWindow *inner = nullptr;
  bool innerStarted = false;
  bool innerDone = false;
  int steps = 0;
  std::vector<int> depths; // loops on the stack at each step
};

int stackDepth() {
  int n = 0;
  for (CXEventLoop *loop = gEventLoopStack; loop; loop = loop->next)
    ++n;
  return n;
}

// In the outer loop: runs the inner dialog's loop.
void runInner(CXTimer *, void *data) {
  auto *s = static_cast<NestedScript *>(data);
  if (s->innerStarted)
    return;
  s->innerStarted = true;
  s->depths.push_back(stackDepth());
  (void)CXBeginEventLoop(s->inner->cxWindow->window, &s->inner->modalLoopId, 1);
  s->depths.push_back(stackDepth()); // back in the outer loop
  s->innerDone = true;
}

// Inside the inner loop the inner dialog goes, its loop with it; back in the
// outer loop, the outer one ends.
void endLoops(CXTimer *, void *data) {
  auto *s = static_cast<NestedScript *>(data);
  if (++s->steps > 20) {
    ADD_FAILURE() << "a loop kept running";
    CXKillEventLoop(-1, 1);
    return;
  }
  if (stackDepth() == 3) {
    s->depths.push_back(3);
    VXDestroyWindow(s->inner);
  } else if (s->innerDone && stackDepth() == 2) {
    CXKillEventLoop(s->outer->modalLoopId, 0);
    s->innerDone = false;
  }
}

TEST_F(CXWindowsTest, NestedModalLoopsEndFromTheInsideOut) {
  Rect r = {200, 200, 300, 400};
  NestedScript script;
  script.outer = VXCreateWindow(nullptr, kVXClassDialog, 3, 0, 0, 0, nullptr, &r, "Outer", 0,
                                nullptr, recordingHandler);
  script.inner = VXCreateWindow(nullptr, kVXClassDialog, 2, 0, 0, 0, nullptr, &r, "Inner", 0,
                                nullptr, recordingHandler);
  ASSERT_TRUE(script.outer && script.inner);
  WindowRef innerWindow = script.inner->cxWindow->window;
  CXTimer *starter = nullptr, *ender = nullptr;
  ASSERT_EQ(CXInstallTimer(100, 0, runInner, &script, &starter), noErr);
  ASSERT_EQ(CXInstallTimer(150, 0, endLoops, &script, &ender), noErr);
  EXPECT_EQ(CXBeginEventLoop(script.outer->cxWindow->window, &script.outer->modalLoopId, 1), nullptr);
  CXKillTimer(starter);
  CXKillTimer(ender);
  // Outer running (2 loops with the application's), inner running (3), back
  // in the outer (2).
  EXPECT_EQ(script.depths, (std::vector<int>{2, 3, 2}));
  EXPECT_EQ(stackDepth(), 1) << "only the application loop is left";
  EXPECT_EQ(app_->dispatchDepth, 0);
  EXPECT_FALSE(StandinWindowInfoOf(script.outer->cxWindow->window).modal);
  // The inner dialog, destroyed while its loop held it, went when the loop
  // let it go.
  EXPECT_FALSE(IsValidWindowPtr(innerWindow));
}

TEST_F(CXWindowsTest, QuartzAndOffScreenWindowsGiveTheirPortsBack) {
  Rect r = {100, 100, 200, 300};
  VXWindow *q = VXCreateDocumentWindow(kVXCreateQuartz, &r, "Quartz", 0, 0, 0, nullptr, recordingHandler);
  ASSERT_NE(q, nullptr);
  ASSERT_NE(q->cxWindow->quartzPort, nullptr);
  EXPECT_EQ(VXGetWindowQZPort(q), q->cxWindow->quartzPort);
  VXDestroyWindow(q);

  int ports = StandinLivePorts();
  VXWindow *off = VXCreateOffScreenWindow(nullptr, 0, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->type, kVXWindowOffScreen);
  EXPECT_EQ(VXGetWindowPort(off), off->port);
  EXPECT_EQ(StandinLivePorts(), ports + 1);
  VXDestroyWindow(off);
  EXPECT_EQ(StandinLivePorts(), ports);
}


TEST_F(CXWindowsTest, AWheelTurnWithShiftHeldStaysVertical) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  std::vector<SeenEvent> wheels = TurnWheel(w, -1, 1, kTestShift);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].event.mouse.shift, 0);
}

TEST_F(CXWindowsTest, TheCursorFollowsTheViewUnderTheMouse) {
  VXWindow *w = OpenDocument({100, 100, 300, 400});
  ASSERT_NE(w, nullptr);
  VXSetWindowCursor(w, 1); // the I-beam over the view
  Rect content;
  (void)GetWindowBounds(w->cxWindow->window, kWindowContentRgn, &content);
  StandinSetMouse(Point{int16_t(content.top + 50), int16_t(content.left + 50)});
  CXInvalidateCursor();
  StandinCursorState over = StandinCursor();
  EXPECT_EQ(over.kind, StandinCursorKind::blackWhite);
  EXPECT_EQ(over.id, 1);
  StandinSetMouse(Point{700, 1000}); // the desktop
  CXInvalidateCursor();
  EXPECT_EQ(StandinCursor().kind, StandinCursorKind::arrow);

  // An id without a cursor resource shows the arrow.
  VXSetCursor(1);
  VXSetCursor(4242);
  EXPECT_EQ(StandinCursor().kind, StandinCursorKind::arrow);
}

} // namespace

// ToolTipsMacTest.cpp - tooltip tables and the tooltip window: tool sizes and the text limit, hit testing by pane, the show delay on the test clock, placement on the screen, the tip's picture, and removal.
#include "tests/draw/ControlsFixture.h"
#include "tests/draw/ToolTipsReset.h"

#include "framework/draw/ToolTips.h"
#include "framework/window/EventLoops.h"

#include "tests/support/TestInput.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/core/CarbonTest.h"

#include <functional>

namespace {

// Hangs tools on a view's tooltip table, brings up their tip and checks the shared tooltip window
// through its globals and its pixels. Tools enter through CXAddViewToolTip; a tip then appears
// either at once through CXShowToolTip or, after a cursor message, when the test clock passes the
// delay. gActiveToolTip names the table whose tip is current, while gToolTipWindow is one window
// reused for every tip, so hidden and closed are separate states. Both globals outlive a test, so
// the teardown resets them while the fixture's window can still be looked up.
class ToolTips : public ControlsTest {
protected:
  // The reset comes first because it finds the window by its id and goes through its view to free
  // the table. After the base teardown that pointer could no longer be relied on.
  void TearDown() override {
    ResetToolTips(window);
    ControlsTest::TearDown();
  }
  // Read afresh on every call, because the view's table comes into being with its first tool and
  // the field is null again once the last one is gone.
  ToolTipTable table() const { return static_cast<ToolTipTable>((*window->view)->tooltips); }

  // A cursor message at a window point over the main pane.
  CXMessage cursorAt(Point where) {
    // The message carries only the address of this member, so the container has to outlive the
    // call. A second cursorAt overwrites it, which also changes what an earlier message points to.
    container = {};
    container.v = where.v;
    container.h = where.h;
    container.window = window->cxWindow;
    container.panel = window->panel;
    container.altView = -1;
    CXMessage m = {};
    m.kind = kCXMsgCursor;
    m.message = reinterpret_cast<uintptr_t>(&container);
    m.v = where.v;
    m.h = where.h;
    m.where = where;
    return m;
  }
  CXContainer container{};
};

// Tool sizes show the layout: 12 bytes of header, then the text with its terminator, padded to an
// even length. "hello" needs 6 bytes, giving 18; a null text still takes 2, giving 14; the cut
// text takes 255 + 1, giving 268.
TEST_F(ToolTips, ToolsTakeTheirTextPaddedAndCutTo255) {
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  const Rect r = {40, 10, 60, 90};
  EXPECT_EQ(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "hello"), 0);
  EXPECT_EQ(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "again"), 0); // one tool a control
  EXPECT_EQ(CXAddViewToolTip(window->view, 255, 2, &r, 7, nullptr), 1);
  // 300 characters is 45 more than a tool keeps, so the stored length shows the cut rather than
  // the input's own end.
  const std::string long300(300, 'y');
  EXPECT_EQ(CXAddViewToolTip(window->view, 255, 2, &r, 0, long300.c_str()), 2);
  const int32_t header = int32_t(sizeof(ToolTipTableRec));
  EXPECT_EQ(CalcToolTipToolOffset(table(), 1) - CalcToolTipToolOffset(table(), 0), 18);
  EXPECT_EQ(CalcToolTipToolOffset(table(), 2) - CalcToolTipToolOffset(table(), 1), 14);
  EXPECT_EQ(SizeOfHandle(reinterpret_cast<Handle>(table())), header + 18 + 14 + 12 + 256);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char *>(GetToolTipToolPtr(table(), 2)) + kToolHeaderBytes), 255u);
  // The pane argument given for this control was 0, yet the tool reports -1, so the argument does
  // not decide the pane of a control tool.
  EXPECT_EQ(GetToolTipToolViewNumber(table(), 0), -1); // a control tool lives in the main pane
}

// Whatever destroys every CX window takes the tooltip window too; the
// tips forget it and make a new one when next asked.
TEST_F(ToolTips, ATooltipWindowDestroyedWithTheOthersIsForgotten) {
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 100}, "B", 1);
  ASSERT_GE(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "hello"), 0);
  CXShowToolTip(table(), 0);
  ASSERT_NE(gToolTipWindow, nullptr);
  CXDestroyWindow(gToolTipWindow); // the global still names it
  CXHideToolTip(1);
  // The hide and show together must notice that the window is gone and drop the stale pointer.
  // They do not build a replacement, so the global is null here.
  CXShowToolTip(table(), 0);
  EXPECT_EQ(gToolTipWindow, nullptr);
  // Emptying the table lets the same button be added as a new tool. That add alone, without a
  // show, makes the window again.
  CXDestroyViewsToolTips(window->view);
  ASSERT_GE(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "again"), 0);
  EXPECT_NE(gToolTipWindow, nullptr);
}

// Points are given as vertical, then horizontal. {50, 20} lies inside the rectangle, whose rows
// run from 40 to 60, and {70, 20} lies below it, so the last check fails on position and the first
// on the pane alone.
TEST_F(ToolTips, ARectangleToolIsFoundOnlyInItsPaneOrAnyPane) {
  const Rect r = {40, 10, 60, 90};
  ASSERT_EQ(CXAddViewToolTip(window->view, 0, 2, &r, 0, "split"), 0);
  EXPECT_EQ(CXHitTestToolTip(table(), -1, {50, 20}), -1);
  EXPECT_EQ(CXHitTestToolTip(table(), 0, {50, 20}), 0);
  EXPECT_EQ(CXHitTestToolTip(table(), kVXAnyPane, {50, 20}), 0);
  EXPECT_EQ(CXHitTestToolTip(table(), kVXAnyPane, {70, 20}), -1);
}

TEST_F(ToolTips, Resting500MillisecondsOverAToolShowsItsTip) {
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_EQ(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "Sends the file"), 0);
  CXMessage over = cursorAt({20, 20});
  // Entering the tool makes its table active and arms the delay, but the window stays hidden until
  // the timer has run.
  CXEnterToolTipCursorMsg(window->view, &over);
  EXPECT_EQ(gActiveToolTip, table());
  EXPECT_EQ((*table())->armed, 1);
  EXPECT_FALSE(IsWindowVisible(gToolTipWindow->window));
  // 0.4 seconds is short of the 500 milliseconds, and the further 0.2 brings the total to 0.6. The
  // clock only moves time on; RunEvents is what gives the due timer its turn.
  VDRTestAdvanceClock(0.4);
  RunEvents();
  EXPECT_FALSE(IsWindowVisible(gToolTipWindow->window));
  VDRTestAdvanceClock(0.2);
  RunEvents();
  ASSERT_TRUE(IsWindowVisible(gToolTipWindow->window));
  // Showing the tip uses up the arming, so the same rest does not bring it up twice.
  EXPECT_EQ((*table())->armed, 0);
  RunEvents(); // the update of the shown window

  // The tip: pale yellow inside a black frame, the text in black.
  const StandinWindowInfo tip = StandinWindowInfoOf(gToolTipWindow->window);
  const int width = tip.content.right - tip.content.left;
  const int height = tip.content.bottom - tip.content.top;
  EXPECT_GT(width, 40);
  StandinWriteWindowPNG(gToolTipWindow->window, StandinPicturePath("ToolTips-Shown").c_str());
  CGrafPtr port = gToolTipWindow->port;
  // The frame is one pixel wide: the outermost column is black and the pixel one step inside it
  // already has the fill colour.
  EXPECT_EQ(StandinPixel(port, 0, 0), 0x000000u);
  EXPECT_EQ(StandinPixel(port, width - 1, height / 2), 0x000000u);
  EXPECT_EQ(StandinPixel(port, width - 2, 1), 0xFFFFCCu);
  int ink = 0;
  // The loops stay two pixels away from every edge, so the frame cannot count as ink and a tip
  // without text would give 0.
  for (int x = 2; x < width - 2; ++x)
    for (int y = 2; y < height - 2; ++y)
      ink += StandinPixel(port, x, y) != 0xFFFFCCu;
  EXPECT_GT(ink, 20); // the text

  // Leaving the tool closes it.
  CXMessage away = cursorAt({100, 200});
  // {100, 200} is outside the button. Leaving clears the active table and hides the window but
  // keeps it for the next tip.
  CXExitToolTipCursorMsg(&away);
  EXPECT_EQ(gActiveToolTip, nullptr);
  EXPECT_FALSE(IsWindowVisible(gToolTipWindow->window));
}

// The mouse moving within the tool keeps the tip, also when the cursor is
// brought in step without an event; moving off the tool closes it.
TEST_F(ToolTips, TheTipStaysWhileTheMouseMovesOverItsTool) {
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_EQ(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "Sends the file"), 0);
  // Shown directly, so this test does not depend on the delay or the clock.
  CXShowToolTip(table(), 0);
  ASSERT_TRUE(IsWindowVisible(gToolTipWindow->window));
  ASSERT_EQ(TestMoveMouse(window->cxWindow->window, {20, 40}), noErr);
  RunEvents();
  // The sync recomputes the cursor with no event to go by. It has to find the same tool under the
  // mouse, or the tip would close although the mouse never left the button.
  CXSyncCursor(nullptr, nullptr);
  EXPECT_EQ(gActiveToolTip, table());
  EXPECT_TRUE(IsWindowVisible(gToolTipWindow->window));
  ASSERT_EQ(TestMoveMouse(window->cxWindow->window, {100, 200}), noErr);
  RunEvents();
  CXSyncCursor(nullptr, nullptr);
  EXPECT_EQ(gActiveToolTip, nullptr);
}

TEST_F(ToolTips, TheWindowLayersInputHidesOrClosesTheTip) {
  VXWindow *other = nullptr;
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_EQ(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "Sends the file"), 0);
  // CXLocalToGlobal is given no window and converts from the current port, so the port is focused
  // on the test window first. The guard puts the earlier focus back on return.
  auto global = [&](Point p) {
    FocusGuard keep;
    FocusWindow(window->cxWindow, nullptr);
    CXLocalToGlobal(&p);
    return p;
  };
  struct Case {
    const char *what;
    bool stillActive; // hidden but kept, or closed
    std::function<void()> act;
  } const cases[] = {
      {"a press on the tool", true,
       [&] {
         // A press on the tool hides the window but leaves the table active, so the tip is not
         // treated as left.
         ASSERT_EQ(StandinPostMouseDown(global({20, 50}), 0), noErr);
         RunEvents();
       }},
      {"the wheel away from the tool", false,
       [&] {
         // The wheel is turned at {150, 200}, outside the button, and this closes the tip fully.
         ASSERT_EQ(StandinPostWheel(global({150, 200}), 1, 1, 0), noErr);
         RunEvents();
       }},
      {"a new window", false, [&] {
         Rect client = {300, 300, 400, 400};
         other = VXCreateDocumentWindow(0x37, &client, "Other", 0, 0, 0, nullptr, nullptr);
         ASSERT_NE(other, nullptr);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Shown again in each round, because the case before has hidden or closed it.
    CXShowToolTip(table(), 0);
    ASSERT_TRUE(IsWindowVisible(gToolTipWindow->window));
    c.act();
    EXPECT_FALSE(IsWindowVisible(gToolTipWindow->window));
    EXPECT_EQ(gActiveToolTip == table(), c.stillActive);
    // The press case leaves the table active. Closing it here, and releasing the mouse below, lets
    // the next case start without a tip or a held button.
    CXCloseToolTip();
    (void)StandinPostMouseUp(global({150, 200}), 0);
    RunEvents();
  }
  VXDestroyWindow(other);
}

// A placement hook that answers only the placement question; 0 for other codes leaves them to the
// default. It puts the tip 5 pixels from the right edge of the screen, where a long text cannot
// fit.
uint32_t atPoint(ToolTipTable, int16_t, int16_t code, void *out) {
  if (code != kToolTipHookPlacement)
    return 0;
  Rect screen;
  GetMainScreenBounds(true, &screen);
  *static_cast<Point *>(out) = {100, int16_t(screen.right - 5)};
  return kToolTipPlaceAtPoint;
}

// Left at the hook's point, the tip would run off the screen. It is shifted left until its right
// edge is 2 pixels inside, so even a place chosen by a hook is corrected.
TEST_F(ToolTips, ATipAtTheScreensEdgeIsPulledInside) {
  const Rect r = {40, 10, 60, 90};
  ASSERT_EQ(CXAddViewToolTip(window->view, 255, 2, &r, 0, "A rather long tooltip text"), 0);
  (*table())->hook = atPoint;
  CXShowToolTip(table(), 0);
  Rect screen;
  GetMainScreenBounds(true, &screen);
  const StandinWindowInfo tip = StandinWindowInfoOf(gToolTipWindow->window);
  EXPECT_TRUE(tip.visible);
  EXPECT_EQ(tip.content.right, screen.right - 2);
}

TEST_F(ToolTips, RemovingTheLastControlToolFreesTheTableAndClosesTheTip) {
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_EQ(CXAddViewToolTip(window->view, 0, kToolControl, button, 0, "tip"), 0);
  CXShowToolTip(table(), 0);
  ASSERT_TRUE(IsWindowVisible(gToolTipWindow->window));
  // Destroying the control takes its tool along. As that was the last tool, the table is freed
  // too, so from here on table() is null and must not be dereferenced.
  VXDestroyControlRef(button);
  EXPECT_EQ((*window->view)->tooltips, nullptr);
  EXPECT_EQ(gActiveToolTip, nullptr);
  EXPECT_FALSE(IsWindowVisible(gToolTipWindow->window));
  CXRemoveToolTipTool(nullptr, 0); // out of range: nothing
}

} // namespace

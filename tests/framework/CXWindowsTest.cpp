// CXWindowsTest.cpp - the Carbon-level window layer under a framework window, in both programs: wheel turns carry their axis, and the mouse is read in pad coordinates with the pane under it.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Cursor.h"


namespace {

using SharedCXWindows = FrameworkWindowsTest;

TEST_F(SharedCXWindows, WheelTurnsCarryTheirAxisInTheShiftBit) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  static const struct {
    const char *name;
    uint16_t axis; // 'mwax': 0 horizontal, 1 vertical
    uint8_t shift; // the event's shift byte
  } kCases[] = {
      {"vertical", 1, 0},
      {"horizontal", 0, 1},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<SeenEvent> wheels = TurnWheel(w, -1, c.axis);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].event.mouse.shift, c.shift);
    EXPECT_EQ(wheels[0].event.mouse.delta, -60) << "the delta carried times 60";
  }
}

TEST_F(SharedCXWindows, TheMouseIsReadInPadCoordinatesWithThePaneUnderIt) {
  VXWindow *w = OpenDocument({100, 100, 300, 400});
  ASSERT_NE(w, nullptr);
  Rect content;
  (void)GetWindowBounds(w->cxWindow->window, kWindowContentRgn, &content);
  VXMakeWindowCurrent(w);
  ASSERT_EQ(TestMoveMouse(w->cxWindow->window, Point{30, 40}), noErr);
  Point at;
  EXPECT_EQ(VXGetMouse(&at), kVXMainPane);
  EXPECT_EQ(at.v, 30);
  EXPECT_EQ(at.h, 40);
  ASSERT_EQ(TestMoveMouse(w->cxWindow->window, Point{-30, 40}), noErr); // the title bar
  EXPECT_EQ(VXGetMouse(&at), kVXNoPane);
  VXMakeWindowCurrent(nullptr);
  Point32 global;
  EXPECT_EQ(VXLGetMouse(&global), kVXNoPane) << "without a window: the global mouse";
  EXPECT_EQ(global.v, content.top - 30);
}

} // namespace

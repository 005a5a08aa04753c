// CXWindowsWinTest.cpp - the Carbon-level window layer under a framework window in the Windows program, under Wine: a wheel turned with shift held scrolls across, as Windows programs read it.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"

namespace {

using CXWindowsWin = FrameworkWindowsTest;

TEST_F(CXWindowsWin, AWheelTurnWithShiftHeldIsATurnAcross) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  std::vector<SeenEvent> wheels = TurnWheel(w, -1, 1, kTestShift);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].event.mouse.shift, 1) << "horizontal";
  EXPECT_EQ(wheels[0].event.mouse.delta, -60);
}

} // namespace

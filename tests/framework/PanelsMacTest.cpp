// PanelsMacTest.cpp - panels on stand-in windows: the frame of a framed child is one drawing call of the structure pass.
#include "tests/framework/PanelFixture.h"

namespace {

using namespace panelfixture;

class Panels : public PanelTest {};

TEST_F(Panels, AFramedChildDrawsItsFrameInTheStructurePass) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  const Rect r = {20, 20, 120, 220};
  ASSERT_TRUE(NewChildPanel(window->topPanels, &r, kPanelFramed, nullptr));
  StandinClearDrawLog();
  update(window);
  int frame = StandinFindDrawCall("FrameRect");
  ASSERT_GE(frame, 0);
  const StandinDrawCall &call = StandinDrawLog()[size_t(frame)];
  // Child rects are relative to the parent's rect, whose top-left is the
  // top-level panel's frame line at -1, -1.
  EXPECT_EQ(call.args, (std::vector<int32_t>{19, 19, 120, 220})) << StandinDescribeDrawCall(call);
}

} // namespace

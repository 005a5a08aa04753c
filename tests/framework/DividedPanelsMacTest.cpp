// DividedPanelsMacTest.cpp - divided top-level panels on the stand-in: the divider drag, with the drag's answer scripted.
#include "tests/framework/PanelFixture.h"

namespace {

using namespace panelfixture;

class DividedPanels : public PanelTest {};

TEST_F(DividedPanels, TheDividerDragResizesTheStripUnlessReleasedOutside) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel old = window->topPanels;
  Panel strip = DividePanel(old, 120, 0, &kNoLimits, 0, nullptr);
  ASSERT_TRUE(strip);
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  message.kind = kCXMsgHitStructure;
  message.where = Point{100, 118};

  StandinScriptDragGrayRgn(SInt32(0x80008000)); // released beyond the slop
  CXResizePanel(strip, &message);
  EXPECT_EQ((*strip)->dividedSize, 120);
  EXPECT_EQ((*old)->rect.left, 120);

  StandinScriptDragGrayRgn(30); // 30 to the right
  CXResizePanel(strip, &message);
  EXPECT_EQ((*strip)->dividedSize, 150);
  EXPECT_EQ((*strip)->rect.right, 150);
  EXPECT_EQ((*old)->rect.left, 150);
  EXPECT_FALSE(PanelInfo(strip, kPanelDividerMoved0)); // cleared after the relayout
}

} // namespace

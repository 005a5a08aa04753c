// ViewsMacTest.cpp - views on stand-in windows: a view's bars are the window's scroll bar controls.
#include "tests/framework/PanelFixture.h"

namespace {

using namespace panelfixture;

class Views : public PanelTest {};

TEST_F(Views, AViewsBarsAreTheWindowsScrollBarControlsHiddenUntilDrawn) {
  CXWindow *window = makeWindow(400, 314);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kViewVBar | kViewHBar, 1000, 2000);
  ASSERT_TRUE(view);
  std::vector<StandinControlInfo> controls = StandinControls(window->window);
  int bars = 0;
  for (const StandinControlInfo &c : controls)
    if (c.procID == kViewScrollBarProcID) {
      ++bars;
      EXPECT_FALSE(c.visible); // shown by the first structure pass
    }
  EXPECT_EQ(bars, 2);
}

} // namespace

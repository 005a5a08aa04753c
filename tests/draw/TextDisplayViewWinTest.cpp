// TextDisplayViewWinTest.cpp - a text display view in the Windows program: the native scroll bar as each appended line leaves it.
#include "tests/draw/TextDisplayFixture.h"

#include "framework/window/Focus.h"

#include <string>
#include <vector>

namespace {

class WinTextDisplay : public SharedTextDisplay {};

// The pixels the window shows down the middle of the view's scroll bar,
// through its arrows, track and thumb.
std::vector<uint32_t> barPixels(VXWindow *window, ControlRef bar) {
  Rect r;
  GetControlBounds(bar, &r);
  std::vector<uint32_t> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    pixels.push_back(TestPixel(window->cxWindow->window, (r.left + r.right) / 2, y));
  return pixels;
}

// After each line appended and drawn, the bar shows its new range and
// thumb: what a drawing of the bar afresh shows, and not what it showed
// before the line.
TEST_F(WinTextDisplay, EachAppendedLineLeavesTheBarShowingItsThumb) {
  install(lines(40));
  ControlRef bar = view->scrollBar;
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 3; ++i) {
    std::vector<uint32_t> before = barPixels(window, bar);
    std::string line = "appended " + std::to_string(i) + "\r";
    ASSERT_EQ(AppendTextDisplayData(window, line.data(), int32_t(line.size()), 1), noErr);
    std::vector<uint32_t> shown = barPixels(window, bar);
    EXPECT_NE(shown, before) << i;
    {
      FocusGuard keep;
      FocusScrollBars(window->view);
      Draw1Control(bar);
    }
    EXPECT_EQ(shown, barPixels(window, bar)) << i;
  }
}

} // namespace

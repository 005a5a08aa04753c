// WindowLayoutMacTest.cpp - a framework document window on the stand-in: a zoom posted as the window's event, and a click on the down arrow with the arrow's tracking scripted.
#include "tests/framework/WindowLayoutFixture.h"

namespace {

using namespace windowlayout;
using WindowLayout = WindowLayoutTest;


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
} // namespace

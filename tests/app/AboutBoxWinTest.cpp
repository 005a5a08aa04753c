// AboutBoxWinTest.cpp - the Windows about box as the user opens it: the
// 24-bit picture of 587 x 298 from the program's resources fills it, the
// name and version are drawn over it, and a click in it ends it.
#include "app/AboutBox.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Geometry.h"
#include "tests/draw/DrawFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr UINT kStepMilliseconds = 100;
constexpr int kGiveUpTicks = 300;
constexpr int kPaintedAfterTicks = 3;

struct Seen {
  int ticks = 0, shownTicks = 0;
  Rect content = {};
  std::set<uint32_t> colours;  // down a line of the picture (a gradient)
  uint32_t textPixels = 0;      // dark pixels where the text stands
  bool photographed = false, clicked = false, clickPosted = false;
};
Seen *gSeen = nullptr;

void CALLBACK watch(HWND, UINT, UINT_PTR, DWORD) {
  Seen *s = gSeen;
  if (!s || s->clicked || ++s->ticks > kGiveUpTicks)
    return;
  VXWindow *box = VXGetNextVisibleWindow(nullptr, kVXClassDialog, 0);
  if (!box || ++s->shownTicks < kPaintedAfterTicks)
    return;
  WindowRef ref = box->cxWindow->window;
  VXGetContentRect(box, &s->content);
  for (int y = 0; y < 298; y += 7)
    s->colours.insert(TestPixel(ref, 20, y));
  for (int y = 135; y < 155; ++y)
    for (int x = 44; x < 200; ++x) {
      const uint32_t p = TestPixel(ref, x, y);
      s->textPixels += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 120;
    }
  s->photographed = TestWritePicture(ref, "app-win-about-box");
  // The click's input is taken at once, and this timer's ticks with it:
  // they find the box clicked already.
  s->clicked = true;
  s->clickPosted = TestClick(ref, Point{100, 300}) == noErr;
}

class AboutBox : public DrawTest {};

TEST_F(AboutBox, ShowsThePictureWithTheTextAndCloses) {
  Seen seen;
  gSeen = &seen;
  UINT_PTR timer = SetTimer(nullptr, 0, kStepMilliseconds, watch);
  OpenAboutBox();
  KillTimer(nullptr, timer);
  gSeen = nullptr;
  ASSERT_TRUE(seen.clicked) << "the about box never appeared";
  EXPECT_TRUE(seen.clickPosted);
  EXPECT_EQ(seen.content.right - seen.content.left, 587);
  EXPECT_EQ(seen.content.bottom - seen.content.top, 298);
  EXPECT_GT(seen.colours.size(), 3u) << "no picture";
  EXPECT_GT(seen.textPixels, 50u) << "no text";
  EXPECT_TRUE(seen.photographed);
  EXPECT_EQ(VXGetNextVisibleWindow(nullptr, kVXClassDialog, 0), nullptr);
}

} // namespace

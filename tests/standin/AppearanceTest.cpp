// Tests of the stand-in's Appearance Manager: metrics, backgrounds, drawing states and theme drawing.
#include "carbon/Appearance.h"

#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks theme calls through what they leave behind: metric values, the colours of the current
// port, and the draw log, which records theme drawing by name and arguments. The tests that set
// colours or draw first make a new port current with SetPort, since the colours are read back from
// it. Changed metrics last until StandinResetToolbox.
class Appearance : public ToolboxTest {};

TEST_F(Appearance, MetricsHaveDefaultsThatTestsMayChange) {
  SInt32 value = -1;
  struct {
    ThemeMetric metric;
    SInt32 value;
  } defaults[] = {{kThemeMetricScrollBarWidth, 15},
                  {kThemeMetricSmallScrollBarWidth, 11},
                  {kThemeMetricScrollBarOverlap, 1},
                  {kThemeMetricFocusRectOutset, 3}};
  for (const auto &d : defaults) {
    EXPECT_EQ(GetThemeMetric(d.metric, &value), 0);
    EXPECT_EQ(value, d.value) << d.metric;
  }
  StandinSetThemeMetric(kThemeMetricScrollBarWidth, 16);
  GetThemeMetric(kThemeMetricScrollBarWidth, &value);
  EXPECT_EQ(value, 16);
  StandinRemoveThemeMetric(kThemeMetricFocusRectOutset);
  // A missing metric both fails and writes 0: value still held 16 from the call before.
  EXPECT_NE(GetThemeMetric(kThemeMetricFocusRectOutset, &value), 0);
  EXPECT_EQ(value, 0);
  StandinResetToolbox();
  GetThemeMetric(kThemeMetricScrollBarWidth, &value);
  EXPECT_EQ(value, 15);
}

TEST_F(Appearance, BackgroundsAndTextColoursSetThePort) {
  CGrafPtr port = CreateNewPort();
  SetPort(port);
  EXPECT_EQ(SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true), 0);
  RGBColor back;
  GetBackColor(&back);
  EXPECT_EQ(back.red, 0xEEEE);
  EXPECT_EQ(SetThemeTextColor(kThemeTextColorMenuItemSelected, 32, true), 0);
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 0xFFFF);
  // An unknown brush fails and leaves the background alone; the state saved next still brings back
  // 0xEEEE.
  EXPECT_EQ(SetThemeBackground(999, 32, true), appearanceBadBrushIndexErr);

  // A drawing state saves and restores the port's colours and pen.
  ThemeDrawingState state = nullptr;
  ASSERT_EQ(GetThemeDrawingState(&state), 0);
  NormalizeThemeDrawingState();
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 0);
  // Passing true also disposes of the state, so it must not be used again.
  SetThemeDrawingState(state, true);
  GetForeColor(&fore);
  GetBackColor(&back);
  EXPECT_EQ(fore.red, 0xFFFF);
  EXPECT_EQ(back.red, 0xEEEE);
}

TEST_F(Appearance, ThemeDrawingIsLogged) {
  CGrafPtr port = CreateNewPort();
  SetPort(port);
  StandinClearDrawLog();
  Rect r{10, 20, 30, 200};
  ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOn, kThemeAdornmentNone};
  DrawThemeButton(&r, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, nullptr);
  DrawThemeFocusRect(&r, true);
  // A lambda passed as a plain procedure cannot capture, so the counter is static and is reset for
  // repeated runs.
  static int drawn = 0;
  drawn = 0;
  DrawThemeMenuItem(&r, &r, 0, 100, kThemeMenuSelected, kThemeMenuItemPlain,
                    [](const Rect *, SInt16, Boolean, URefCon) { ++drawn; }, nullptr);
  EXPECT_EQ(drawn, 1);
  ASSERT_EQ(StandinDrawLog().size(), 3u);
  EXPECT_EQ(StandinDrawLog()[0].name, "DrawThemeButton");
  // The arguments are the rectangle as top, left, bottom, right, then the button kind, then the
  // state, value and adornment from info.
  EXPECT_EQ(StandinDrawLog()[0].args,
            (std::vector<int32_t>{10, 20, 30, 200, kThemeSmallBevelButton, kThemeStateActive,
                                  kThemeButtonOn, kThemeAdornmentNone}));
  EXPECT_EQ(StandinDrawLog()[1].args.back(), 1);
  // The item's drawing procedure sees the selected text colour.
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.blue, 0xFFFF);
}

} // namespace

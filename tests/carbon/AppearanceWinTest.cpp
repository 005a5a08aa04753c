// AppearanceWinTest.cpp - theme metrics and colours in the system's terms,
// and the theme frames and focus ring drawn into a port over a bitmap.
#include "carbon/Appearance.h"

#include "tests/carbon/BitmapPort.h"
#include "tests/support/TestInput.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

namespace {

TEST(AppearanceWin, MetricsAndColoursComeFromTheSystem) {
  SInt32 metric = 0;
  EXPECT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, &metric), noErr);
  EXPECT_EQ(metric, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(GetThemeMetric(kThemeMetricFocusRectOutset, &metric), noErr);
  EXPECT_EQ(metric, 3);
  EXPECT_EQ(GetThemeMetric(999, &metric), 87);
  RGBColor colour = {};
  EXPECT_EQ(GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &colour), noErr);
  EXPECT_EQ(VDRRGBToColorRef(&colour), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetThemeTextColor(kThemeTextColorMenuItemSelected, 32, true, &colour), noErr);
  EXPECT_EQ(VDRRGBToColorRef(&colour), GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(GetThemeBrushAsColor(77, 32, true, &colour), appearanceBadBrushIndexErr);
  EXPECT_EQ(SetThemeCursor(kThemeIBeamCursor), noErr);
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
  EXPECT_EQ(SetThemeCursor(99), appearanceBadCursorIndexErr);
  Str255 name;
  SInt16 size = 0;
  Style face = 0;
  EXPECT_EQ(GetThemeFont(kThemeEmphasizedSystemFont, 0, name, &size, &face), noErr);
  EXPECT_GT(name[0], 0);
  EXPECT_GT(size, 0);
  EXPECT_TRUE(face & bold);
}

TEST(AppearanceWin, FramesAndTheFocusRingKeepThePortsColours) {
  wintest::Canvas canvas(200, 90);
  canvas.fill(RGB(255, 255, 255));
  const Rect edit = {20, 20, 40, 60}, list = {20, 80, 40, 120}, focus = {60, 20, 80, 60},
             erased = {60, 80, 80, 120}, header = {55, 140, 80, 190}, inactive = {20, 140, 40, 190};
  {
    BitmapPort port(canvas);
    RGBColor red = {0xFFFF, 0, 0}, grey = {0xC0C0, 0xC0C0, 0xC0C0};
    RGBForeColor(&red);
    EXPECT_EQ(DrawThemeEditTextFrame(&edit, kThemeStateActive), noErr);
    EXPECT_EQ(DrawThemeEditTextFrame(&inactive, kThemeStateInactive), noErr);
    EXPECT_EQ(DrawThemeListBoxFrame(&list, kThemeStateActive), noErr);
    EXPECT_EQ(DrawThemeFocusRect(&focus, true), noErr);
    EXPECT_EQ(DrawThemeFocusRect(&erased, true), noErr);
    RGBBackColor(&grey);
    EXPECT_EQ(DrawThemeFocusRect(&erased, false), noErr); // erases in the background colour
    EXPECT_EQ(DrawThemeWindowHeader(&header, kThemeStateActive), noErr);
    RGBColor after = {};
    GetForeColor(&after);
    EXPECT_EQ(VDRRGBToColorRef(&after), RGB(255, 0, 0));
  }
  EXPECT_TRUE(canvas.writePng(TestPicturePath("appearance-theme")));

  // The focus ring: 2 pixels from 3 to 1 outside, dark blue (COLORREF 0x880000).
  EXPECT_EQ(canvas.at(focus.left - 3, 70), COLORREF(0x880000));
  EXPECT_EQ(canvas.at(focus.left - 2, 70), COLORREF(0x880000));
  EXPECT_EQ(canvas.at(focus.left - 1, 70), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(40, focus.bottom + 2), COLORREF(0x880000));
  EXPECT_EQ(canvas.at(erased.left - 3, 70), RGB(0xC0, 0xC0, 0xC0));
  // The sunken edit frame 2 outside; the inactive one flat.
  EXPECT_EQ(canvas.at(30, edit.top - 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.at(160, inactive.top - 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.at(160, inactive.top - 1), GetSysColor(COLOR_GRAYTEXT));
  // The list frame: black 1 outside, grey top-left and white bottom-right 2 outside.
  EXPECT_EQ(canvas.at(100, list.top - 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.at(100, list.top - 2), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(canvas.at(100, list.bottom + 1), RGB(255, 255, 255));
  // The header: the button face inside a raised edge.
  EXPECT_EQ(canvas.at(165, 67), GetSysColor(COLOR_BTNFACE));
}

} // namespace

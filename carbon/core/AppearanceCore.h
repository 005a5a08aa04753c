// AppearanceCore.h - private to the Carbon layers: the theme's metrics and the platform seam of the Appearance Manager calls written once in AppearanceCore.cpp.
//
// AppearanceCore.cpp holds the calls whose logic both layers share: reading
// a metric or a font, setting the pen or text colour from the theme, and a
// window's theme background. Each platform layer answers the metrics and
// fonts its own way (the stand-in lets tests change its metrics; the
// Windows program takes the system's scroll bar width and fonts) and its
// own theme colours (GetThemeBrushAsColor, GetThemeTextColor).
#pragma once

#include "carbon/Appearance.h"

struct VDRThemeMetricEntry {
  ThemeMetric metric;
  SInt32 value; // pixels; kVDRSystemScrollBarWidth: the platform's scroll bar width
};

inline constexpr SInt32 kVDRSystemScrollBarWidth = -1;

/// The theme's metrics. The Windows program's scroll bars are the system's,
/// so that the framework's views fit the native bars; its edit-text and
/// list-box frames lie 2 pixels outside their rectangles (as its theme
/// drawing draws them), the Mac's 1.
inline constexpr VDRThemeMetricEntry kVDRThemeMetrics[] = {
    {kThemeMetricScrollBarWidth, VX_WINDOWS ? kVDRSystemScrollBarWidth : 15},
    {kThemeMetricSmallScrollBarWidth, 11},
    {kThemeMetricCheckBoxHeight, 18},
    {kThemeMetricRadioButtonHeight, 18},
    {kThemeMetricEditTextWhitespace, 3},
    {kThemeMetricEditTextFrameOutset, VX_WINDOWS ? 2 : 1},
    {kThemeMetricListBoxFrameOutset, VX_WINDOWS ? 2 : 1},
    {kThemeMetricFocusRectOutset, 3},
    {kThemeMetricImageWellThickness, 4},
    {kThemeMetricScrollBarOverlap, 1},
    {kThemeMetricLargeTabHeight, 23},
    {kThemeMetricLargeTabCapsWidth, 8},
    {kThemeMetricTabFrameOverlap, 2},
    {kThemeMetricTabIndentOrStyle, 0},
    {kThemeMetricTabOverlap, 0},
    {kThemeMetricSmallTabHeight, 16},
    {kThemeMetricSmallTabCapsWidth, 5},
    {kThemeMetricPushButtonHeight, 20},
    {kThemeMetricListHeaderHeight, 18},
};

/// A metric's value in pixels into *value; false for a metric the layer
/// does not have.
bool VDRThemeMetricValue(ThemeMetric metric, SInt32 *value);
/// A theme font's family, size and face; false for an unknown font id.
bool VDRThemeFontOf(ThemeFontID font, SInt16 *family, SInt16 *size, Style *face);

/// Looks a theme colour up with get (GetThemeBrushAsColor or
/// GetThemeTextColor) and gives it to the current port with set
/// (RGBForeColor or RGBBackColor): noErr, or get's status with the port
/// unchanged.
OSStatus VDRApplyThemeColor(OSStatus (*get)(SInt16, SInt16, Boolean, RGBColor *), SInt16 index,
                            SInt16 depth, Boolean colorDevice, void (*set)(const RGBColor *));

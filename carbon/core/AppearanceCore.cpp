// AppearanceCore.cpp - the Appearance Manager calls both Carbon layers share: metrics, fonts, the theme's pen and text colours, and a window's theme background.
#include "carbon/core/AppearanceCore.h"

#include "carbon/Fonts.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"
#include "carbon/core/CarbonCore.h"

OSStatus VDRApplyThemeColor(OSStatus (*get)(SInt16, SInt16, Boolean, RGBColor *), SInt16 index,
                            SInt16 depth, Boolean colorDevice, void (*set)(const RGBColor *)) {
  RGBColor rgb;
  if (OSStatus err = get(index, depth, colorDevice, &rgb); err != noErr)
    return err;
  set(&rgb);
  return noErr;
}

// GetThemeMetric: 0 and kVDRParamErr for a metric the layer does not have.
OSStatus GetThemeMetric(ThemeMetric inMetric, SInt32 *outMetric) {
  SInt32 value = 0;
  const bool known = VDRThemeMetricValue(inMetric, &value);
  if (outMetric)
    *outMetric = known ? value : 0;
  return known ? noErr : kVDRParamErr;
}

// GetThemeFont: kVDRParamErr, nothing written, for an unknown font id.
OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode, Str255 outFontName, SInt16 *outFontSize,
                      Style *outStyle) {
  SInt16 family = 0, size = 0;
  Style face = 0;
  if (!VDRThemeFontOf(inFontID, &family, &size, &face))
    return kVDRParamErr;
  if (outFontName)
    GetFontName(family, outFontName);
  if (outFontSize)
    *outFontSize = size;
  if (outStyle)
    *outStyle = face;
  return noErr;
}

OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice) {
  return VDRApplyThemeColor(GetThemeBrushAsColor, inBrush, inDepth, inIsColorDevice, RGBForeColor);
}

OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inIsColorDevice) {
  return VDRApplyThemeColor(GetThemeTextColor, inColor, inDepth, inIsColorDevice, RGBForeColor);
}

// SetThemeWindowBackground: the brush's colour becomes the window's content
// colour; with inUpdate the whole window is to be redrawn.
OSStatus SetThemeWindowBackground(WindowRef inWindow, ThemeBrush inBrush, Boolean inUpdate) {
  RGBColor rgb;
  if (OSStatus err = GetThemeBrushAsColor(inBrush, 32, true, &rgb); err != noErr)
    return err;
  if (OSStatus err = SetWindowContentColor(inWindow, &rgb); err != noErr)
    return err;
  if (inUpdate) {
    Rect bounds;
    GetWindowPortBounds(inWindow, &bounds);
    (void)InvalWindowRect(inWindow, &bounds);
  }
  return noErr;
}

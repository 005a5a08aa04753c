// Appearance.cpp - the stand-in's Appearance Manager: theme metrics, fonts, colours, drawing states and theme drawing.
//
// Metrics start as the theme's (carbon/core/AppearanceCore.h); tests may
// change them or take them away. GetThemeMetric, GetThemeFont, the pen and
// text colours and a window's background are carbon/core/AppearanceCore.cpp's. Theme drawing changes no pixels: each call is an entry of the
// drawing log named after it, with its rectangle and state. Backgrounds and
// text colours set the current port's colours.
#include "carbon/Appearance.h"
#include "carbon/MacErrors.h"

#include "carbon/Fonts.h"
#include "carbon/QuickDraw.h"
#include "carbon/ToolboxUtils.h"
#include "carbon/core/AppearanceCore.h"
#include "standin/ToolboxPrivate.h"

#include <cstring>
#include <map>
#include <string>

using namespace standin;

struct OpaqueThemeDrawingState {
  RGBColor fore;
  RGBColor back;
  PenState pen;
  Pattern backPat;
  SInt16 textMode;
};

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kPanel = {0xEEEE, 0xEEEE, 0xEEEE};
constexpr RGBColor kDimmed = {0x7F7F, 0x7F7F, 0x7F7F};
constexpr RGBColor kSeparator = {0xDDDD, 0xDDDD, 0xDDDD};
constexpr Pattern kSolidWhite = {{0, 0, 0, 0, 0, 0, 0, 0}};

// The theme's metrics as the stand-in starts with them (tests may change them).
std::map<ThemeMetric, SInt32> defaultMetrics() {
  std::map<ThemeMetric, SInt32> metrics;
  for (const VDRThemeMetricEntry &e : kVDRThemeMetrics)
    metrics[e.metric] = e.value;
  return metrics;
}

std::map<ThemeMetric, SInt32> gMetrics = defaultMetrics();

bool brushColor(ThemeBrush brush, RGBColor *out) {
  switch (brush) {
  case kThemeBrushBlack:
    *out = kBlack;
    return true;
  case kThemeBrushWhite:
  case kThemeBrushListViewBackground:
  case kThemeBrushIconLabelBackground:
  case kThemeBrushDocumentWindowBackground:
  case kThemeBrushFinderWindowBackground:
    *out = kWhite;
    return true;
  case kThemeBrushListViewSeparator:
  case kThemeBrushListViewSortColumnBackground:
    *out = kSeparator;
    return true;
  case kThemeBrushChasingArrows:
  case kThemeBrushDragHilite:
    *out = kDimmed;
    return true;
  default:
    if (brush >= kThemeBrushDialogBackgroundActive &&
        brush <= kThemeBrushUtilityWindowBackgroundInactive) {
      *out = kPanel;
      return true;
    }
    return false;
  }
}

bool textColor(ThemeTextColor color, RGBColor *out) {
  switch (color) {
  case kThemeTextColorWhite:
  case kThemeTextColorMenuItemSelected:
    *out = kWhite;
    return true;
  case kThemeTextColorDialogInactive:
  case kThemeTextColorAlertInactive:
  case kThemeTextColorModelessDialogInactive:
  case kThemeTextColorWindowHeaderInactive:
  case kThemeTextColorPlacardInactive:
  case kThemeTextColorPushButtonInactive:
  case kThemeTextColorMenuItemDisabled:
    *out = kDimmed;
    return true;
  default:
    if (color == kThemeTextColorBlack || (color >= 1 && color <= 14) ||
        color == kThemeTextColorMenuItemActive) {
      *out = kBlack;
      return true;
    }
    return false;
  }
}

// A theme colour found by find into *out (when given): noErr, or unknown
// for a key the theme does not have (*out untouched).
template <typename Key>
OSStatus themeColor(bool (*find)(Key, RGBColor *), Key key, OSStatus unknown, RGBColor *out) {
  RGBColor color;
  if (!find(key, &color))
    return unknown;
  if (out)
    *out = color;
  return 0;
}

void logRect(const char *name, const Rect *r, std::vector<int32_t> more) {
  std::vector<int32_t> args;
  if (r)
    args = {r->top, r->left, r->bottom, r->right};
  args.insert(args.end(), more.begin(), more.end());
  LogDraw(&CurrentPort(), name, std::move(args));
}

// Logs a theme shape drawn in a rectangle: noErr, or paramErr (-50) without one.
OSStatus drawInRect(const char *name, const Rect *r, std::vector<int32_t> more) {
  logRect(name, r, std::move(more));
  return r ? 0 : -50;
}

void useBackground(const RGBColor &color, int tag) {
  OpaqueGrafPtr &port = CurrentPort();
  port.back = color;
  port.backPat = kSolidWhite;
  port.themeBackground = tag;
}

} // namespace

namespace standin {

void ResetAppearance() { gMetrics = defaultMetrics(); }

} // namespace standin

bool VDRThemeMetricValue(ThemeMetric metric, SInt32 *value) {
  auto it = gMetrics.find(metric);
  if (it == gMetrics.end())
    return false;
  *value = it->second;
  return true;
}

void StandinSetThemeMetric(ThemeMetric metric, SInt32 value) { gMetrics[metric] = value; }

void StandinRemoveThemeMetric(ThemeMetric metric) { gMetrics.erase(metric); }

// The system font (family 2) in 13, 11 or 10 points, or the application
// font (family 3) in 12.
bool VDRThemeFontOf(ThemeFontID font, SInt16 *outFamily, SInt16 *outSize, Style *outFace) {
  SInt16 size;
  Style face = 0;
  FMFontFamily family = 2; // the system font
  switch (font) {
  case kThemeSystemFont:
    size = 13;
    break;
  case kThemeEmphasizedSystemFont:
    size = 13;
    face = bold;
    break;
  case kThemeSmallSystemFont:
    size = 11;
    break;
  case kThemeSmallEmphasizedSystemFont:
    size = 11;
    face = bold;
    break;
  case kThemeViewsFont:
  case kThemeApplicationFont:
    size = 12;
    family = 3;
    break;
  case kThemeLabelFont:
    size = 10;
    break;
  case kThemeMenuTitleFont:
  case kThemeMenuItemFont:
  case kThemeMenuItemMarkFont:
  case kThemeMenuItemCmdKeyFont:
  case kThemeWindowTitleFont:
  case kThemePushButtonFont:
  case kThemeAlertHeaderFont:
    size = 13;
    break;
  case kThemeUtilityWindowTitleFont:
    size = 11;
    break;
  default:
    return false;
  }
  *outFamily = family;
  *outSize = size;
  *outFace = face;
  return true;
}

// --- Colours and backgrounds ---------------------------------------------------------------

OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice) {
  (void)inDepth;
  (void)inIsColorDevice;
  RGBColor color;
  if (!brushColor(inBrush, &color))
    return appearanceBadBrushIndexErr;
  useBackground(color, inBrush);
  LogDraw(&CurrentPort(), "SetThemeBackground", {inBrush});
  return 0;
}

OSStatus ApplyThemeBackground(ThemeBackgroundKind inKind, const Rect *bounds,
                              ThemeDrawState inState, SInt16 inDepth, Boolean inColorDev) {
  (void)inDepth;
  (void)inColorDev;
  if (inKind < kThemeBackgroundTabPane || inKind > kThemeBackgroundMetal)
    return paramErr;
  // Backgrounds of kinds are told apart from brushes by 1000 + kind.
  useBackground(kPanel, int(1000 + inKind));
  logRect("ApplyThemeBackground", bounds, {int32_t(inKind), int32_t(inState)});
  return 0;
}

OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SInt16 inDepth, Boolean inColorDev,
                              RGBColor *outColor) {
  (void)inDepth;
  (void)inColorDev;
  return themeColor(brushColor, inBrush, appearanceBadBrushIndexErr, outColor);
}

OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inColorDev,
                           RGBColor *outColor) {
  (void)inDepth;
  (void)inColorDev;
  return themeColor(textColor, inColor, appearanceBadTextColorIndexErr, outColor);
}

OSStatus GetThemeDrawingState(ThemeDrawingState *outState) {
  if (!outState)
    return paramErr;
  const OpaqueGrafPtr &port = CurrentPort();
  *outState = new OpaqueThemeDrawingState{port.fore, port.back, port.pen, port.backPat, port.textMode};
  return 0;
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow) {
  if (!inState)
    return paramErr;
  OpaqueGrafPtr &port = CurrentPort();
  port.fore = inState->fore;
  port.back = inState->back;
  port.pen = inState->pen;
  port.backPat = inState->backPat;
  port.textMode = inState->textMode;
  if (inDisposeNow)
    delete inState;
  return 0;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState inState) {
  delete inState;
  return 0;
}

OSStatus NormalizeThemeDrawingState() {
  OpaqueGrafPtr &port = CurrentPort();
  port.fore = kBlack;
  port.back = kWhite;
  PenNormal();
  port.backPat = kSolidWhite;
  port.textMode = srcOr;
  return 0;
}

// --- Drawing -------------------------------------------------------------------------------------

OSStatus DrawThemeButton(const Rect *inBounds, ThemeButtonKind inKind,
                         const ThemeButtonDrawInfo *inNewInfo,
                         const ThemeButtonDrawInfo *inPrevInfo, ThemeEraseUPP inEraseProc,
                         ThemeButtonDrawUPP inLabelProc, URefCon inUserData) {
  (void)inPrevInfo;
  if (!inBounds || !inNewInfo)
    return paramErr;
  if (inEraseProc)
    inEraseProc(inBounds, 0, 32, true);
  logRect("DrawThemeButton", inBounds,
          {inKind, int32_t(inNewInfo->state), inNewInfo->value, inNewInfo->adornment});
  if (inLabelProc)
    inLabelProc(inBounds, inKind, inNewInfo, inUserData, 32, true);
  return 0;
}

namespace {

// Paints a frame of the pen size outside a rectangle, at the given outset,
// so that pictures show the theme's frames and rings.
void paintFrame(const Rect &r, int16_t outset, int16_t width, const RGBColor &color) {
  (void)SetDrawLogSuspended(true); // the theme call is logged, not its strokes
  PenState pen;
  RGBColor fore;
  GetPenState(&pen);
  GetForeColor(&fore);
  PenNormal();
  PenSize(width, width);
  RGBForeColor(&color);
  Rect f = r;
  InsetRect(&f, SInt16(-outset), SInt16(-outset));
  FrameRect(&f);
  RGBForeColor(&fore);
  SetPenState(&pen);
  (void)SetDrawLogSuspended(false);
}

} // namespace

// A focus ring is painted 3 pixels wide around the rectangle; erasing it is
// the caller's (with its background).
OSStatus DrawThemeFocusRect(const Rect *inRect, Boolean inHasFocus) {
  OSStatus err = drawInRect("DrawThemeFocusRect", inRect, {inHasFocus});
  if (inRect && inHasFocus)
    paintFrame(*inRect, 3, 2, RGBColor{0x3333, 0x6666, 0xCCCC});
  return err;
}

OSStatus DrawThemeListBoxFrame(const Rect *inRect, ThemeDrawState inState) {
  return drawInRect("DrawThemeListBoxFrame", inRect, {int32_t(inState)});
}

// An edit-text frame is a one-pixel line just outside the rectangle, grey
// when inactive.
OSStatus DrawThemeEditTextFrame(const Rect *inRect, ThemeDrawState inState) {
  OSStatus err = drawInRect("DrawThemeEditTextFrame", inRect, {int32_t(inState)});
  if (inRect)
    paintFrame(*inRect, 1, 1, inState == kThemeStateActive ? RGBColor{0x6666, 0x6666, 0x6666}
                                                           : RGBColor{0xBBBB, 0xBBBB, 0xBBBB});
  return err;
}

OSStatus DrawThemeWindowHeader(const Rect *inRect, ThemeDrawState inState) {
  return drawInRect("DrawThemeWindowHeader", inRect, {int32_t(inState)});
}

OSStatus DrawThemePlacard(const Rect *inRect, ThemeDrawState inState) {
  return drawInRect("DrawThemePlacard", inRect, {int32_t(inState)});
}

OSStatus DrawThemePrimaryGroup(const Rect *inRect, ThemeDrawState inState) {
  return drawInRect("DrawThemePrimaryGroup", inRect, {int32_t(inState)});
}

OSStatus DrawThemeSecondaryGroup(const Rect *inRect, ThemeDrawState inState) {
  return drawInRect("DrawThemeSecondaryGroup", inRect, {int32_t(inState)});
}

OSStatus DrawThemeSeparator(const Rect *inRect, ThemeDrawState inState) {
  return drawInRect("DrawThemeSeparator", inRect, {int32_t(inState)});
}

OSStatus DrawThemeMenuItem(const Rect *inMenuRect, const Rect *inItemRect, SInt16 inVirtualMenuTop,
                           SInt16 inVirtualMenuBottom, ThemeMenuState inState,
                           ThemeMenuItemType inItemType, MenuItemDrawingUPP inDrawProc,
                           URefCon inUserData) {
  (void)inMenuRect;
  (void)inVirtualMenuTop;
  (void)inVirtualMenuBottom;
  if (!inItemRect)
    return paramErr;
  logRect("DrawThemeMenuItem", inItemRect, {inState, inItemType});
  if (inDrawProc) {
    ThemeTextColor color = inState == kThemeMenuSelected   ? kThemeTextColorMenuItemSelected
                           : inState == kThemeMenuDisabled ? kThemeTextColorMenuItemDisabled
                                                           : kThemeTextColorMenuItemActive;
    SetThemeTextColor(color, 32, true);
    inDrawProc(inItemRect, 32, true, inUserData);
  }
  return 0;
}

OSStatus RegisterAppearanceClient() { return 0; }

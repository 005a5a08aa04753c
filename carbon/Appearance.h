// Appearance.h - the Appearance Manager: theme metrics, fonts, colours, backgrounds and drawing.
//
// Theme drawing calls draw into the current port. The theme colours named
// by brushes and text colours are fixed in the stand-in: dialog, alert,
// window header and placard backgrounds light grey {0xEEEE, 0xEEEE, 0xEEEE},
// list, document and white brushes white, black brushes and every text
// colour black except the selected menu item's (white) and the inactive and
// disabled ones (grey 0x7F7F).
#pragma once

#include "carbon/MacWindows.h"

typedef SInt32 ThemeMetric;
typedef SInt16 ThemeBrush;
typedef SInt16 ThemeTextColor;
typedef UInt32 ThemeDrawState;
typedef UInt32 ThemeBackgroundKind;
typedef UInt16 ThemeButtonKind;
typedef UInt16 ThemeButtonValue;
typedef UInt16 ThemeButtonAdornment;
typedef UInt16 ThemeFontID;
typedef UInt32 ThemeCursor;
typedef UInt16 ThemeMenuState;
typedef UInt16 ThemeMenuItemType;
typedef struct OpaqueThemeDrawingState *ThemeDrawingState;

inline constexpr OSStatus appearanceBadBrushIndexErr = -30560;
inline constexpr OSStatus appearanceBadTextColorIndexErr = -30561;
inline constexpr OSStatus appearanceThemeHasNoAccents = -30562;
inline constexpr OSStatus appearanceBadCursorIndexErr = -30565;

// --- Metrics ----------------------------------------------------------------------------

enum : ThemeMetric {
  kThemeMetricScrollBarWidth = 0,        // 15
  kThemeMetricSmallScrollBarWidth = 1,   // 11
  kThemeMetricCheckBoxHeight = 2,        // 18
  kThemeMetricRadioButtonHeight = 3,     // 18
  kThemeMetricEditTextWhitespace = 4,    // 3
  kThemeMetricEditTextFrameOutset = 5,   // 1
  kThemeMetricListBoxFrameOutset = 6,    // 1
  kThemeMetricFocusRectOutset = 7,       // 3
  kThemeMetricImageWellThickness = 8,    // 4
  kThemeMetricScrollBarOverlap = 9,      // 1
  kThemeMetricLargeTabHeight = 10,       // 23
  kThemeMetricLargeTabCapsWidth = 11,    // 8
  kThemeMetricTabFrameOverlap = 12,      // 2
  kThemeMetricTabIndentOrStyle = 13,     // 0
  kThemeMetricTabOverlap = 14,           // 0
  kThemeMetricSmallTabHeight = 15,       // 16
  kThemeMetricSmallTabCapsWidth = 16,    // 5
  kThemeMetricPushButtonHeight = 19,     // 20
  kThemeMetricListHeaderHeight = 20,     // 18
};

/// A metric's value (the defaults above); paramErr (0) for a metric the
/// theme does not have.
OSStatus GetThemeMetric(ThemeMetric inMetric, SInt32 *outMetric);

// --- Fonts ----------------------------------------------------------------------------------

enum : ThemeFontID {
  kThemeSystemFont = 0,                 // 13 points plain
  kThemeSmallSystemFont = 1,            // 11 points plain
  kThemeSmallEmphasizedSystemFont = 2,  // 11 points bold
  kThemeViewsFont = 3,                  // 12 points plain
  kThemeEmphasizedSystemFont = 4,       // 13 points bold
  kThemeApplicationFont = 5,            // 12 points plain
  kThemeLabelFont = 6,                  // 10 points plain
  kThemeMenuTitleFont = 100,
  kThemeMenuItemFont = 101,
  kThemeMenuItemMarkFont = 102,
  kThemeMenuItemCmdKeyFont = 103,
  kThemeWindowTitleFont = 104,
  kThemePushButtonFont = 105,
  kThemeUtilityWindowTitleFont = 106,
  kThemeAlertHeaderFont = 107,
};

/// The font of a theme font id: the family name of the system font (the
/// monospaced font for none), its size and face. paramErr for an unknown id.
OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode inScript, Str255 outFontName,
                      SInt16 *outFontSize, Style *outStyle);

// --- Colours and backgrounds ------------------------------------------------------------

enum : ThemeBrush {
  kThemeBrushBlack = -2,
  kThemeBrushWhite = -3,
  kThemeBrushDialogBackgroundActive = 1,
  kThemeBrushDialogBackgroundInactive = 2,
  kThemeBrushAlertBackgroundActive = 3,
  kThemeBrushAlertBackgroundInactive = 4,
  kThemeBrushModelessDialogBackgroundActive = 5,
  kThemeBrushModelessDialogBackgroundInactive = 6,
  kThemeBrushUtilityWindowBackgroundActive = 7,
  kThemeBrushUtilityWindowBackgroundInactive = 8,
  kThemeBrushListViewSortColumnBackground = 9,
  kThemeBrushListViewBackground = 10,
  kThemeBrushIconLabelBackground = 11,
  kThemeBrushListViewSeparator = 12,
  kThemeBrushChasingArrows = 13,
  kThemeBrushDragHilite = 14,
  kThemeBrushDocumentWindowBackground = 15,
  kThemeBrushFinderWindowBackground = 16,
};

enum : ThemeTextColor {
  kThemeTextColorBlack = -2,
  kThemeTextColorWhite = -3,
  kThemeTextColorDialogActive = 1,
  kThemeTextColorDialogInactive = 2,
  kThemeTextColorAlertActive = 3,
  kThemeTextColorAlertInactive = 4,
  kThemeTextColorModelessDialogActive = 5,
  kThemeTextColorModelessDialogInactive = 6,
  kThemeTextColorWindowHeaderActive = 7,
  kThemeTextColorWindowHeaderInactive = 8,
  kThemeTextColorPlacardActive = 9,
  kThemeTextColorPlacardInactive = 10,
  kThemeTextColorPlacardPressed = 11,
  kThemeTextColorPushButtonActive = 12,
  kThemeTextColorPushButtonInactive = 13,
  kThemeTextColorPushButtonPressed = 14,
  kThemeTextColorMenuItemActive = 34,
  kThemeTextColorMenuItemSelected = 35,
  kThemeTextColorMenuItemDisabled = 36,
};

enum : ThemeBackgroundKind {
  kThemeBackgroundTabPane = 1,
  kThemeBackgroundPlacard = 2,
  kThemeBackgroundWindowHeader = 3,
  kThemeBackgroundListViewWindowHeader = 4,
  kThemeBackgroundSecondaryGroupBox = 5,
  kThemeBackgroundMetal = 6,
};

enum : ThemeDrawState {
  kThemeStateInactive = 0,
  kThemeStateActive = 1,
  kThemeStatePressed = 2,
  kThemeStateRollover = 6,
  kThemeStateUnavailable = 7,
  kThemeStateUnavailableInactive = 8,
  kThemeStateDisabled = 0,
};

/// The current port's background becomes a brush's colour (its background
/// pattern solid).
OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
/// The current port's fore colour becomes a text colour.
OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inIsColorDevice);
/// The background for drawing inside a kind of theme element over inBounds.
OSStatus ApplyThemeBackground(ThemeBackgroundKind inKind, const Rect *bounds,
                              ThemeDrawState inState, SInt16 inDepth, Boolean inColorDev);
OSStatus SetThemeWindowBackground(WindowRef inWindow, ThemeBrush inBrush, Boolean inUpdate);
OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SInt16 inDepth, Boolean inColorDev,
                              RGBColor *outColor);
OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inColorDev,
                           RGBColor *outColor);

/// The current port's colours, pens, background and text mode as one state.
OSStatus GetThemeDrawingState(ThemeDrawingState *outState);
/// Applies a state to the current port; with inDisposeNow the state is freed.
OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState);
/// Black on white, normal pen, copy text mode.
OSStatus NormalizeThemeDrawingState();

// --- Drawing ------------------------------------------------------------------------------------

enum : ThemeButtonKind {
  kThemePushButton = 0,
  kThemeCheckBox = 1,
  kThemeRadioButton = 2,
  kThemeBevelButton = 3,
  kThemeArrowButton = 4,
  kThemePopupButton = 5,
  kThemeDisclosureButton = 6,
  kThemeIncDecButton = 7,
  kThemeSmallBevelButton = 8,
  kThemeLargeBevelButton = 9,
  kThemeListHeaderButton = 10,
  kThemeRoundButton = 11,
};

enum : ThemeButtonValue {
  kThemeButtonOff = 0,
  kThemeButtonOn = 1,
  kThemeButtonMixed = 2,
};

enum : ThemeButtonAdornment {
  kThemeAdornmentNone = 0,
  kThemeAdornmentDefault = 1 << 0,
  kThemeAdornmentFocus = 1 << 2,
  kThemeAdornmentRightToLeft = 1 << 4,
  kThemeAdornmentDrawIndicatorOnly = 1 << 5,
};

struct ThemeButtonDrawInfo {
  ThemeDrawState state;            // kThemeState...
  ThemeButtonValue value;          // kThemeButtonOff ...
  ThemeButtonAdornment adornment;  // kThemeAdornment... bits
};

typedef void (*ThemeEraseProcPtr)(const Rect *bounds, UInt32 eraseData, SInt16 depth,
                                  Boolean isColorDev);
typedef ThemeEraseProcPtr ThemeEraseUPP;
typedef void (*ThemeButtonDrawProcPtr)(const Rect *bounds, ThemeButtonKind kind,
                                       const ThemeButtonDrawInfo *info, URefCon userData,
                                       SInt16 depth, Boolean isColorDev);
typedef ThemeButtonDrawProcPtr ThemeButtonDrawUPP;

OSStatus DrawThemeButton(const Rect *inBounds, ThemeButtonKind inKind,
                         const ThemeButtonDrawInfo *inNewInfo,
                         const ThemeButtonDrawInfo *inPrevInfo, ThemeEraseUPP inEraseProc,
                         ThemeButtonDrawUPP inLabelProc, URefCon inUserData);
/// A focus ring around inRect (hasFocus), or its removal.
OSStatus DrawThemeFocusRect(const Rect *inRect, Boolean inHasFocus);
OSStatus DrawThemeListBoxFrame(const Rect *inRect, ThemeDrawState inState);
OSStatus DrawThemeEditTextFrame(const Rect *inRect, ThemeDrawState inState);
OSStatus DrawThemeWindowHeader(const Rect *inRect, ThemeDrawState inState);
OSStatus DrawThemePlacard(const Rect *inRect, ThemeDrawState inState);
OSStatus DrawThemePrimaryGroup(const Rect *inRect, ThemeDrawState inState);
OSStatus DrawThemeSecondaryGroup(const Rect *inRect, ThemeDrawState inState);
/// A separator line along the long side of inRect.
OSStatus DrawThemeSeparator(const Rect *inRect, ThemeDrawState inState);

enum : ThemeMenuState {
  kThemeMenuActive = 0,
  kThemeMenuSelected = 1,
  kThemeMenuDisabled = 3,
};
enum : ThemeMenuItemType {
  kThemeMenuItemPlain = 0,
  kThemeMenuItemHierarchical = 1,
  kThemeMenuItemScrollUpArrow = 2,
  kThemeMenuItemScrollDownArrow = 3,
  kThemeMenuItemPopUpBackground = 0x0800,
};
typedef void (*MenuItemDrawingProcPtr)(const Rect *inBounds, SInt16 inDepth,
                                       Boolean inIsColorDevice, URefCon inUserData);
typedef MenuItemDrawingProcPtr MenuItemDrawingUPP;

/// A menu item's background in itemRect; inDrawProc (optional) draws its
/// contents with the theme text colour set.
OSStatus DrawThemeMenuItem(const Rect *inMenuRect, const Rect *inItemRect, SInt16 inVirtualMenuTop,
                           SInt16 inVirtualMenuBottom, ThemeMenuState inState,
                           ThemeMenuItemType inItemType, MenuItemDrawingUPP inDrawProc,
                           URefCon inUserData);

// --- Cursors ------------------------------------------------------------------------------------

enum : ThemeCursor {
  kThemeArrowCursor = 0,
  kThemeCopyArrowCursor = 1,
  kThemeAliasArrowCursor = 2,
  kThemeContextualMenuArrowCursor = 3,
  kThemeIBeamCursor = 4,
  kThemeCrossCursor = 5,
  kThemePlusCursor = 6,
  kThemeWatchCursor = 7,
  kThemeClosedHandCursor = 8,
  kThemeOpenHandCursor = 9,
  kThemePointingHandCursor = 10,
  kThemeCountingUpHandCursor = 11,
  kThemeCountingDownHandCursor = 12,
  kThemeCountingUpAndDownHandCursor = 13,
  kThemeSpinningCursor = 14,
  kThemeResizeLeftCursor = 15,
  kThemeResizeRightCursor = 16,
  kThemeResizeLeftRightCursor = 17,
  kThemeNotAllowedCursor = 18,
};

/// appearanceBadCursorIndexErr for an unknown cursor.
OSStatus SetThemeCursor(ThemeCursor inCursor);

/// Announces the program to the Appearance Manager.
OSStatus RegisterAppearanceClient();

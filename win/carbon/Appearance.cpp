// Appearance.cpp - the Appearance Manager over the Windows system colours and GDI: metrics, fonts, colours and theme drawing.
//
// Theme colours are the system colours, read at every use. The theme
// drawing calls draw straight into the current port's device context (with
// its clip and origin) and keep the port's pen state and fore colour as
// they were.
//
// Divisions: metrics and fonts; colours and backgrounds; drawing states;
// theme drawing; cursors.
#include "carbon/Appearance.h"

#include "carbon/Cursors.h"
#include "carbon/Fonts.h"
#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cstring>

namespace {

// --- Metrics and fonts -----------------------------------------------------------------------

struct MetricEntry {
  ThemeMetric metric;
  SInt32 value;     // pixels; -1: the system's scroll bar width
};

// The edit-text and list-box frames and the focus ring lie 2, 2 and 3
// pixels outside their rectangles (DrawThemeEditTextFrame and the others).
constexpr MetricEntry kMetrics[] = {
    {kThemeMetricScrollBarWidth, -1},     {kThemeMetricSmallScrollBarWidth, 11},
    {kThemeMetricCheckBoxHeight, 18},     {kThemeMetricRadioButtonHeight, 18},
    {kThemeMetricEditTextWhitespace, 3},  {kThemeMetricEditTextFrameOutset, 2},
    {kThemeMetricListBoxFrameOutset, 2},  {kThemeMetricFocusRectOutset, 3},
    {kThemeMetricImageWellThickness, 4},  {kThemeMetricScrollBarOverlap, 1},
    {kThemeMetricLargeTabHeight, 23},     {kThemeMetricLargeTabCapsWidth, 8},
    {kThemeMetricTabFrameOverlap, 2},     {kThemeMetricTabIndentOrStyle, 0},
    {kThemeMetricTabOverlap, 0},          {kThemeMetricSmallTabHeight, 16},
    {kThemeMetricSmallTabCapsWidth, 5},   {kThemeMetricPushButtonHeight, 20},
    {kThemeMetricListHeaderHeight, 18},
};

// --- Colours ------------------------------------------------------------------------------------

struct ColourEntry {
  SInt16 index;  // brush or text colour
  int sysColour; // COLOR_...; -1 black, -2 white
};

constexpr ColourEntry kBrushes[] = {
    {kThemeBrushBlack, -1},
    {kThemeBrushWhite, -2},
    {kThemeBrushDialogBackgroundActive, COLOR_BTNFACE},
    {kThemeBrushDialogBackgroundInactive, COLOR_BTNFACE},
    {kThemeBrushAlertBackgroundActive, COLOR_BTNFACE},
    {kThemeBrushAlertBackgroundInactive, COLOR_BTNFACE},
    {kThemeBrushModelessDialogBackgroundActive, COLOR_BTNFACE},
    {kThemeBrushModelessDialogBackgroundInactive, COLOR_BTNFACE},
    {kThemeBrushUtilityWindowBackgroundActive, COLOR_BTNFACE},
    {kThemeBrushUtilityWindowBackgroundInactive, COLOR_BTNFACE},
    {kThemeBrushListViewSortColumnBackground, COLOR_WINDOW},
    {kThemeBrushListViewBackground, COLOR_WINDOW},
    {kThemeBrushIconLabelBackground, COLOR_WINDOW},
    {kThemeBrushListViewSeparator, COLOR_BTNSHADOW},
    {kThemeBrushChasingArrows, COLOR_BTNTEXT},
    {kThemeBrushDragHilite, COLOR_HIGHLIGHT},
    {kThemeBrushDocumentWindowBackground, COLOR_WINDOW},
    {kThemeBrushFinderWindowBackground, COLOR_WINDOW},
};

constexpr ColourEntry kTextColours[] = {
    {kThemeTextColorBlack, -1},
    {kThemeTextColorWhite, -2},
    {kThemeTextColorDialogActive, COLOR_BTNTEXT},
    {kThemeTextColorDialogInactive, COLOR_GRAYTEXT},
    {kThemeTextColorAlertActive, COLOR_BTNTEXT},
    {kThemeTextColorAlertInactive, COLOR_GRAYTEXT},
    {kThemeTextColorModelessDialogActive, COLOR_BTNTEXT},
    {kThemeTextColorModelessDialogInactive, COLOR_GRAYTEXT},
    {kThemeTextColorWindowHeaderActive, COLOR_BTNTEXT},
    {kThemeTextColorWindowHeaderInactive, COLOR_GRAYTEXT},
    {kThemeTextColorPlacardActive, COLOR_BTNTEXT},
    {kThemeTextColorPlacardInactive, COLOR_GRAYTEXT},
    {kThemeTextColorPlacardPressed, COLOR_BTNTEXT},
    {kThemeTextColorPushButtonActive, COLOR_BTNTEXT},
    {kThemeTextColorPushButtonInactive, COLOR_GRAYTEXT},
    {kThemeTextColorPushButtonPressed, COLOR_BTNTEXT},
    {kThemeTextColorMenuItemActive, COLOR_MENUTEXT},
    {kThemeTextColorMenuItemSelected, COLOR_HIGHLIGHTTEXT},
    {kThemeTextColorMenuItemDisabled, COLOR_GRAYTEXT},
};

RGBColor rgbOf(COLORREF colour) {
  RGBColor rgb;
  VDRColorRefToRGB(colour, &rgb);
  return rgb;
}

// The colour of an entry of a colour table as an RGBColor (optional);
// unknown for an index the table does not have.
template <size_t N>
OSStatus colourOf(const ColourEntry (&table)[N], SInt16 index, RGBColor *out, OSStatus unknown) {
  for (const ColourEntry &e : table)
    if (e.index == index) {
      COLORREF colour = e.sysColour == -1   ? RGB(0, 0, 0)
                        : e.sysColour == -2 ? RGB(255, 255, 255)
                                            : GetSysColor(e.sysColour);
      if (out)
        *out = rgbOf(colour);
      return noErr;
    }
  return unknown;
}

// The current port's DC with its clip and origin, for drawing with GDI.
HDC portDC() { return VDRPreparePortDC(nullptr, true, 0); }

void frameWith(HDC dc, const RECT &r, COLORREF colour) {
  FrameRect(dc, &r, VDRGetSolidBrush(colour));
}

void fillWith(HDC dc, const RECT &r, COLORREF colour) {
  FillRect(dc, &r, VDRGetSolidBrush(colour));
}

RECT grown(const Rect *r, int by) {
  return RECT{r->left - by, r->top - by, r->right + by, r->bottom + by};
}

// Runs draw(dc, rect) with the current port's DC; nothing without a DC or
// a rectangle. Theme drawing always answers noErr.
template <typename Draw> OSStatus drawInPort(const Rect *rect, Draw draw) {
  if (HDC dc = rect ? portDC() : nullptr)
    draw(dc, grown(rect, 0));
  return noErr;
}

} // namespace

// GetThemeMetric: the scroll bar width is the system's, so that the
// framework's views fit the native scroll bars.
OSStatus GetThemeMetric(ThemeMetric inMetric, SInt32 *outMetric) {
  for (const MetricEntry &e : kMetrics)
    if (e.metric == inMetric) {
      if (outMetric)
        *outMetric = e.value < 0 ? GetSystemMetrics(SM_CXVSCROLL) : e.value;
      return noErr;
    }
  if (outMetric)
    *outMetric = 0;
  return kVDRParamErr;
}

// GetThemeFont: the default font (bold for the emphasized ones) or the
// menu font; kVDRParamErr for an unknown id.
OSStatus GetThemeFont(ThemeFontID inFontID, ScriptCode, Str255 outFontName, SInt16 *outFontSize,
                      Style *outStyle) {
  SInt16 family = 0, size = 0, face = 0;
  switch (inFontID) {
  case kThemeSystemFont:
  case kThemeSmallSystemFont:
  case kThemeViewsFont:
  case kThemeApplicationFont:
  case kThemeLabelFont:
  case kThemePushButtonFont:
  case kThemeWindowTitleFont:
  case kThemeUtilityWindowTitleFont:
    VDRGetDefaultFont(&family, &size, &face);
    break;
  case kThemeSmallEmphasizedSystemFont:
  case kThemeEmphasizedSystemFont:
  case kThemeAlertHeaderFont:
    VDRGetDefaultFont(&family, &size, &face);
    face |= bold;
    break;
  case kThemeMenuTitleFont:
  case kThemeMenuItemFont:
  case kThemeMenuItemMarkFont:
  case kThemeMenuItemCmdKeyFont:
    VDRGetMenuFont(false, &family, &size, &face);
    break;
  default:
    return kVDRParamErr;
  }
  if (outFontName)
    GetFontName(family, outFontName);
  if (outFontSize)
    *outFontSize = size;
  if (outStyle)
    *outStyle = Style(face);
  return noErr;
}

// --- Colours and backgrounds -----------------------------------------------------------------

// VDRSetForeColorRef: a COLORREF as the fore colour, each byte doubled.
void VDRSetForeColorRef(COLORREF colour) {
  RGBColor rgb = rgbOf(colour);
  RGBForeColor(&rgb);
}

OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SInt16, Boolean, RGBColor *outColor) {
  return colourOf(kBrushes, inBrush, outColor, appearanceBadBrushIndexErr);
}

OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16, Boolean, RGBColor *outColor) {
  return colourOf(kTextColours, inColor, outColor, appearanceBadTextColorIndexErr);
}

namespace {

// Looks a theme colour up and gives it to the port (fore or back colour).
OSStatus applyColour(OSStatus (*get)(SInt16, SInt16, Boolean, RGBColor *), SInt16 index,
                     SInt16 depth, Boolean colourDevice, void (*set)(const RGBColor *)) {
  RGBColor rgb;
  if (OSStatus err = get(index, depth, colourDevice, &rgb); err != noErr)
    return err;
  set(&rgb);
  return noErr;
}

} // namespace

OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice) {
  return applyColour(GetThemeBrushAsColor, inBrush, inDepth, inIsColorDevice, RGBBackColor);
}

OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice) {
  return applyColour(GetThemeBrushAsColor, inBrush, inDepth, inIsColorDevice, RGBForeColor);
}

OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inIsColorDevice) {
  return applyColour(GetThemeTextColor, inColor, inDepth, inIsColorDevice, RGBForeColor);
}

// ApplyThemeBackground: every theme element lies on the button face.
OSStatus ApplyThemeBackground(ThemeBackgroundKind inKind, const Rect *, ThemeDrawState, SInt16,
                              Boolean) {
  if (inKind < kThemeBackgroundTabPane || inKind > kThemeBackgroundMetal)
    return kVDRParamErr;
  RGBColor rgb = rgbOf(GetSysColor(COLOR_BTNFACE));
  RGBBackColor(&rgb);
  return noErr;
}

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

// --- Drawing states ---------------------------------------------------------------------------

OSStatus GetThemeDrawingState(ThemeDrawingState *outState) {
  auto *state = reinterpret_cast<VDRDrawState *>(AllocPtr(nullptr, int32_t(sizeof(VDRDrawState))));
  if (outState)
    *outState = reinterpret_cast<ThemeDrawingState>(state);
  if (!state)
    return kVDRNoMemory;
  VDRGetPortDrawState(state);
  return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow) {
  if (!inState)
    return kVDRParamErr;
  VDRSetPortDrawState(reinterpret_cast<const VDRDrawState *>(inState));
  if (inDisposeNow)
    MemFreePtr(inState);
  return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState inState) {
  if (inState)
    MemFreePtr(inState);
  return noErr;
}

OSStatus NormalizeThemeDrawingState() {
  RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  PenNormal();
  TextMode(srcCopy);
  return noErr;
}

// --- Theme drawing ------------------------------------------------------------------------------

// DrawThemeWindowHeader: the button face with a raised edge; the state is not used.
OSStatus DrawThemeWindowHeader(const Rect *inRect, ThemeDrawState) {
  return drawInPort(inRect, [&](HDC dc, RECT r) {
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  });
}

// DrawThemeEditTextFrame: active, a sunken edge 2 pixels outside; else two
// flat frames.
OSStatus DrawThemeEditTextFrame(const Rect *inRect, ThemeDrawState inState) {
  return drawInPort(inRect, [&](HDC dc, RECT) {
    RECT outer = grown(inRect, 2);
    if (inState == kThemeStateActive) {
      DrawEdge(dc, &outer, EDGE_SUNKEN, BF_RECT);
    } else {
      frameWith(dc, outer, GetSysColor(COLOR_BTNFACE));
      frameWith(dc, grown(inRect, 1), GetSysColor(COLOR_GRAYTEXT));
    }
  });
}

// DrawThemeListBoxFrame: black 1 pixel outside, white 2 outside with grey
// left and top edges.
OSStatus DrawThemeListBoxFrame(const Rect *inRect, ThemeDrawState) {
  return drawInPort(inRect, [&](HDC dc, RECT) {
    frameWith(dc, grown(inRect, 1), RGB(0, 0, 0));
    RECT outer = grown(inRect, 2);
    frameWith(dc, outer, RGB(255, 255, 255));
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    fillWith(dc, RECT{outer.left, outer.top, outer.right, outer.top + 1}, grey);
    fillWith(dc, RECT{outer.left, outer.top, outer.left + 1, outer.bottom}, grey);
  });
}

// DrawThemeFocusRect: a ring 2 pixels wide from 3 to 1 pixels outside the
// rectangle, in dark blue; without the focus, in the port's background
// colour, which erases the ring.
OSStatus DrawThemeFocusRect(const Rect *inRect, Boolean inHasFocus) {
  return drawInPort(inRect, [&](HDC dc, RECT) {
    COLORREF colour = inHasFocus ? COLORREF(0x880000) : VDRRGBToColorRef(&VDRCurrentPort()->state.backColor);
    RECT o = grown(inRect, 3);
    const RECT strips[4] = {
        {o.left, o.top, o.right, o.top + 2},         // top
        {o.right - 2, o.top, o.right, o.bottom},     // right
        {o.left, o.bottom - 2, o.right, o.bottom},   // bottom
        {o.left, o.top, o.left + 2, o.bottom},       // left
    };
    for (const RECT &strip : strips)
      fillWith(dc, strip, colour);
  });
}

OSStatus DrawThemePlacard(const Rect *inRect, ThemeDrawState) {
  return drawInPort(inRect, [&](HDC dc, RECT r) {
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  });
}

// DrawThemePrimaryGroup and DrawThemeSecondaryGroup: an etched frame.
OSStatus DrawThemePrimaryGroup(const Rect *inRect, ThemeDrawState) {
  return drawInPort(inRect, [&](HDC dc, RECT r) {
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
  });
}

OSStatus DrawThemeSecondaryGroup(const Rect *inRect, ThemeDrawState inState) {
  return DrawThemePrimaryGroup(inRect, inState);
}

// DrawThemeSeparator: an etched line along the long side.
OSStatus DrawThemeSeparator(const Rect *inRect, ThemeDrawState) {
  return drawInPort(inRect, [&](HDC dc, RECT r) {
    bool horizontal = (r.right - r.left) >= (r.bottom - r.top);
    DrawEdge(dc, &r, EDGE_ETCHED, horizontal ? BF_TOP : BF_LEFT);
  });
}

// DrawThemeButton: the system's frame controls.
OSStatus DrawThemeButton(const Rect *inBounds, ThemeButtonKind inKind,
                         const ThemeButtonDrawInfo *inNewInfo, const ThemeButtonDrawInfo *,
                         ThemeEraseUPP, ThemeButtonDrawUPP inLabelProc, URefCon inUserData) {
  HDC dc = portDC();
  if (!dc || !inBounds || !inNewInfo)
    return noErr;
  RECT r = grown(inBounds, 0);
  UINT state = inKind == kThemeCheckBox ? DFCS_BUTTONCHECK
               : inKind == kThemeRadioButton ? DFCS_BUTTONRADIO
                                            : DFCS_BUTTONPUSH;
  if (inNewInfo->value == kThemeButtonOn)
    state |= DFCS_CHECKED;
  if (inNewInfo->state == kThemeStatePressed)
    state |= DFCS_PUSHED;
  if (inNewInfo->state == kThemeStateInactive || inNewInfo->state == kThemeStateUnavailable ||
      inNewInfo->state == kThemeStateUnavailableInactive)
    state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &r, DFC_BUTTON, state);
  if (inLabelProc)
    inLabelProc(inBounds, inKind, inNewInfo, inUserData, 32, true);
  return noErr;
}

// DrawThemeMenuItem: the item's background in the highlight or the menu
// colour; the procedure draws its contents with the text colour set.
OSStatus DrawThemeMenuItem(const Rect *, const Rect *inItemRect, SInt16, SInt16,
                           ThemeMenuState inState, ThemeMenuItemType,
                           MenuItemDrawingUPP inDrawProc, URefCon inUserData) {
  HDC dc = portDC();
  if (!dc || !inItemRect)
    return noErr;
  bool selected = inState == kThemeMenuSelected;
  fillWith(dc, grown(inItemRect, 0), GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (inDrawProc) {
    RGBColor saved;
    GetForeColor(&saved);
    (void)SetThemeTextColor(selected                      ? kThemeTextColorMenuItemSelected
                            : inState == kThemeMenuDisabled ? kThemeTextColorMenuItemDisabled
                                                            : kThemeTextColorMenuItemActive,
                            32, true);
    inDrawProc(inItemRect, 32, true, inUserData);
    RGBForeColor(&saved);
  }
  return noErr;
}

// --- Cursors ---------------------------------------------------------------------------------------

// SetThemeCursor: the Windows cursor nearest to each theme cursor.
OSStatus SetThemeCursor(ThemeCursor inCursor) {
  static const LPCSTR kCursors[] = {
      IDC_ARROW,  IDC_ARROW, IDC_ARROW, IDC_ARROW,  // arrow, copy, alias, contextual menu
      IDC_IBEAM,  IDC_CROSS, IDC_CROSS, IDC_WAIT,   // I-beam, cross, plus, watch
      IDC_HAND,   IDC_HAND,  IDC_HAND,              // closed, open and pointing hands
      IDC_WAIT,   IDC_WAIT,  IDC_WAIT,  IDC_WAIT,   // counting hands, spinning
      IDC_SIZEWE, IDC_SIZEWE, IDC_SIZEWE,           // resize left, right, left-right
      IDC_NO,                                       // not allowed
  };
  if (inCursor >= sizeof kCursors / sizeof kCursors[0])
    return appearanceBadCursorIndexErr;
  ::SetCursor(LoadCursorA(nullptr, kCursors[inCursor]));
  return noErr;
}

OSStatus RegisterAppearanceClient() { return noErr; }

// --- Appearance control definitions -------------------------------------------------------------

// VDRUserPaneDef: draws by calling its 'draw' procedure (kept in the
// control's data handle slot) with the control and the part; its region is
// its bounds.
SInt32 VDRUserPaneDef(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t param) {
  typedef void (*DrawProc)(ControlRef, SInt16);
  auto drawProc = [&]() { return reinterpret_cast<DrawProc>(GetControlDataHandle(control)); };
  switch (message) {
  case drawCntl:
    if (IsControlVisible(control) && drawProc())
      drawProc()(control, SInt16(param));
    return 0;
  case testCntl: {
    Point pt = {SInt16(param >> 16), SInt16(param & 0xFFFF)};
    Rect bounds;
    GetControlBounds(control, &bounds);
    return IsControlVisible(control) && IsControlActive(control) && PtInRect(pt, &bounds) ? 1 : 0;
  }
  case initCntl:
    SetControlDataHandle(control, nullptr);
    return 0;
  case calcCntlRgn:
  case calcThumbRgn: {
    Rect bounds;
    GetControlBounds(control, &bounds);
    RectRgn(reinterpret_cast<RgnHandle>(param), &bounds);
    return 0;
  }
  case kControlMsgGetFeatures:
    return kControlSupportsDataAccess;
  case kControlMsgSetData:
  case kControlMsgGetData: {
    auto *rec = reinterpret_cast<ControlDataAccessRec *>(param);
    if (rec->tag != kControlUserPaneDrawProcTag)
      return errDataNotSupported;
    constexpr Size kSize = sizeof(DrawProc);
    if (message == kControlMsgSetData) {
      if (rec->size != kSize || !rec->dataPtr)
        return errDataSizeMismatch;
      Handle proc;
      std::memcpy(&proc, rec->dataPtr, sizeof proc);
      SetControlDataHandle(control, proc);
      return noErr;
    }
    Size room = rec->size;
    rec->size = kSize;
    if (!rec->dataPtr)
      return noErr;
    if (room < kSize)
      return errDataSizeMismatch;
    Handle proc = GetControlDataHandle(control);
    std::memcpy(rec->dataPtr, &proc, sizeof proc);
    return noErr;
  }
  default:
    return 0;
  }
}

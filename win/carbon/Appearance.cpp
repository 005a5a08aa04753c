// Appearance.cpp - the Appearance Manager over the Windows system colours and GDI: metrics, fonts, colours and theme drawing.
//
// Theme colours are the system colours, read at every use. The theme
// drawing calls draw straight into the current port's device context (with
// its clip and origin) and keep the port's pen state and fore colour as
// they were.
//
// Divisions: metrics and fonts; colours and backgrounds; drawing states;
// theme drawing; cursors. GetThemeMetric, GetThemeFont, the pen and text
// colours and a window's background are carbon/core/AppearanceCore.cpp's.
#include "carbon/Appearance.h"

#include "carbon/Cursors.h"
#include "carbon/Fonts.h"
#include "carbon/Icons.h"
#include "carbon/core/AppearanceCore.h"
#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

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

// --- Metrics and fonts -----------------------------------------------------------------------

// The scroll bar width is the system's, so that the framework's views fit
// the native scroll bars.
bool VDRThemeMetricValue(ThemeMetric metric, SInt32 *value) {
  for (const VDRThemeMetricEntry &e : kVDRThemeMetrics)
    if (e.metric == metric) {
      *value = e.value == kVDRSystemScrollBarWidth ? GetSystemMetrics(SM_CXVSCROLL) : e.value;
      return true;
    }
  return false;
}

// The default font (bold for the emphasized ones) or the menu font.
bool VDRThemeFontOf(ThemeFontID font, SInt16 *outFamily, SInt16 *outSize, Style *outFace) {
  SInt16 face = 0;
  switch (font) {
  case kThemeSystemFont:
  case kThemeSmallSystemFont:
  case kThemeViewsFont:
  case kThemeApplicationFont:
  case kThemeLabelFont:
  case kThemePushButtonFont:
  case kThemeWindowTitleFont:
  case kThemeUtilityWindowTitleFont:
    VDRGetDefaultFont(outFamily, outSize, &face);
    break;
  case kThemeSmallEmphasizedSystemFont:
  case kThemeEmphasizedSystemFont:
  case kThemeAlertHeaderFont:
    VDRGetDefaultFont(outFamily, outSize, &face);
    face |= bold;
    break;
  case kThemeMenuTitleFont:
  case kThemeMenuItemFont:
  case kThemeMenuItemMarkFont:
  case kThemeMenuItemCmdKeyFont:
    VDRGetMenuFont(false, outFamily, outSize, &face);
    break;
  default:
    return false;
  }
  *outFace = Style(face);
  return true;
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

OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice) {
  return VDRApplyThemeColor(GetThemeBrushAsColor, inBrush, inDepth, inIsColorDevice, RGBBackColor);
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

namespace {

// The answer of a definition's data messages for one tag: set takes
// exactly size bytes (errDataSizeMismatch otherwise); get reports the size
// and copies into a large enough buffer; without a buffer a get answers
// noErr, or errDataNotSupported for definitions that say so.
OSStatus tagData(ControlDataAccessRec *rec, bool set, void *field, Size size, bool noBufferFails) {
  if (set) {
    if (rec->size != size || !rec->dataPtr)
      return errDataSizeMismatch;
    std::memcpy(field, rec->dataPtr, size_t(size));
    return noErr;
  }
  Size room = rec->size;
  rec->size = size;
  if (!rec->dataPtr)
    return noBufferFails ? errDataNotSupported : noErr;
  if (room < size)
    return errDataSizeMismatch;
  std::memcpy(rec->dataPtr, field, size_t(size));
  return noErr;
}

Rect boundsOf(ControlRef control) {
  Rect r;
  GetControlBounds(control, &r);
  return r;
}

Point pointOf(intptr_t param) { return Point{SInt16(param >> 16), SInt16(param & 0xFFFF)}; }

// Definition message 1 for every definition: 0 when invisible, inactive or outside.
bool hittable(ControlRef control, Point pt) {
  Rect r = boundsOf(control);
  return IsControlVisible(control) && IsControlActive(control) && PtInRect(pt, &r);
}

// The data slot of a custom control holds a small value.
intptr_t slotOf(ControlRef control) { return reinterpret_cast<intptr_t>(GetControlDataHandle(control)); }
void setSlot(ControlRef control, intptr_t value) {
  SetControlDataHandle(control, reinterpret_cast<Handle>(value));
}

// The data messages of a definition whose one tag is a 16-bit value kept
// in the data slot.
OSStatus slotTagData(ControlRef control, ControlDefProcMessage message, intptr_t param, UInt32 tag) {
  auto *rec = reinterpret_cast<ControlDataAccessRec *>(param);
  if (rec->tag != tag)
    return errDataNotSupported;
  SInt16 value = SInt16(slotOf(control));
  OSStatus err = tagData(rec, message == kControlMsgSetData, &value, 2, false);
  if (message == kControlMsgSetData && err == noErr)
    setSlot(control, value);
  return err;
}

// Follows the mouse while the button is down, redrawing through
// look(inside) whenever it crosses the rectangle; answers whether it was
// released inside.
template <typename Look> bool followMouse(const Rect &r, Look look) {
  bool inside = true;
  while (StillDown(0)) {
    Point mouse;
    GetMouse(&mouse);
    bool now = PtInRect(mouse, &r);
    if (now != inside)
      look(now);
    inside = now;
  }
  return inside;
}

// Definition message 10 and 11: the region is a rectangle.
SInt32 rectRegion(intptr_t region, Rect r) {
  RectRgn(reinterpret_cast<RgnHandle>(region), &r);
  return 0;
}

// Keeps the current port's draw state for as long as it lives.
class DrawStateGuard {
public:
  DrawStateGuard() { VDRGetPortDrawState(&saved_); }
  ~DrawStateGuard() { VDRSetPortDrawState(&saved_); }
  DrawStateGuard(const DrawStateGuard &) = delete;
  DrawStateGuard &operator=(const DrawStateGuard &) = delete;

private:
  VDRDrawState saved_;
};

// A closed polygon of points (v, h): the first point repeats at the end.
// Made once per shape and kept for the program's life.
PolyHandle polygon(std::initializer_list<Point> points) {
  int count = int(points.size()) + 1;
  int32_t bytes = int32_t(offsetof(struct Polygon, polyPoints) + sizeof(Point) * size_t(count));
  Handle h = AllocHandleClear(nullptr, bytes);
  if (!h)
    return nullptr;
  auto poly = reinterpret_cast<PolyHandle>(h);
  struct Polygon *p = *poly;
  p->polySize = SInt16(bytes);
  p->polyBBox = Rect{32767, 32767, -32768, -32768};
  int i = 0;
  for (Point pt : points)
    p->polyPoints[i++] = pt;
  p->polyPoints[i] = *points.begin();
  for (int k = 0; k < count; ++k) {
    Point pt = p->polyPoints[k];
    p->polyBBox.top = std::min(p->polyBBox.top, pt.v);
    p->polyBBox.left = std::min(p->polyBBox.left, pt.h);
    p->polyBBox.bottom = std::max(p->polyBBox.bottom, pt.v);
    p->polyBBox.right = std::max(p->polyBBox.right, pt.h);
  }
  return poly;
}

void paintAndFrame(PolyHandle poly, Point at, COLORREF paint, COLORREF frame, bool framed) {
  if (!poly)
    return;
  OffsetPoly(poly, at.h, at.v);
  VDRSetForeColorRef(paint);
  PaintPoly(poly);
  if (framed) {
    VDRSetForeColorRef(frame);
    FramePoly(poly);
  }
  OffsetPoly(poly, SInt16(-at.h), SInt16(-at.v));
}

// --- The disclosure triangle ------------------------------------------------------------------------

struct DisclosureShapes {
  PolyHandle collapsed, expanded, turning;
} gDisclosure = {nullptr, nullptr, nullptr};

constexpr UInt32 kTagLast = 0x6C617374; // 'last'

void drawDisclosure(ControlRef control, PolyHandle shape) {
  Rect r = boundsOf(control);
  Rect box = {r.top, r.left, SInt16(r.top + 12), SInt16(r.left + 12)};
  EraseRect(&box);
  bool active = IsControlActive(control);
  COLORREF paint = !active ? GetSysColor(COLOR_GRAYTEXT)
                   : GetControlHilite(control) ? RGB(0, 0, 0)
                                               : RGB(0x99, 0x99, 0xE6);
  paintAndFrame(shape, Point{r.top, r.left}, paint, active ? RGB(0, 0, 0) : paint, true);
}

} // namespace

// VDRDisclosureDef: a value that changed since it was last drawn shows the
// turning triangle for 3 ticks first.
SInt32 VDRDisclosureDef(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t param) {
  switch (message) {
  case drawCntl: {
    if (!IsControlVisible(control))
      return 0;
    DrawStateGuard state;
    PenNormal();
    bool value = GetControl32BitValue(control) != 0;
    if (!GetControlHilite(control) && IsControlActive(control) && value != (slotOf(control) != 0)) {
      drawDisclosure(control, gDisclosure.turning);
      UInt32 final = 0;
      Delay(3, &final);
    }
    drawDisclosure(control, value ? gDisclosure.expanded : gDisclosure.collapsed);
    setSlot(control, value ? 1 : 0);
    return 0;
  }
  case testCntl: {
    Point pt = pointOf(param);
    if (!hittable(control, pt))
      return 0;
    Rect r = boundsOf(control);
    int v = pt.v - r.top, h = pt.h - r.left;
    bool expanded = GetControl32BitValue(control) != 0;
    bool hit = expanded ? (v >= 3 && v <= 11 && h < 13) : (h >= 3 && h <= 11 && v < 12);
    return hit ? kControlTrianglePart : 0;
  }
  case initCntl:
    if (!gDisclosure.collapsed) {
      gDisclosure.collapsed = polygon({{0, 4}, {5, 9}, {10, 4}});
      gDisclosure.expanded = polygon({{4, 0}, {4, 10}, {9, 5}});
      gDisclosure.turning = polygon({{2, 8}, {8, 8}, {8, 2}});
    }
    setSlot(control, GetControl32BitValue(control) != 0 ? 1 : 0);
    return 0;
  case calcCntlRgn:
  case calcThumbRgn:
    return rectRegion(param, boundsOf(control));
  case kControlMsgGetFeatures:
    return kControlSupportsDataAccess;
  case kControlMsgSetData:
  case kControlMsgGetData:
    return slotTagData(control, message, param, kTagLast);
  default:
    return 0;
  }
}

// --- The icon control --------------------------------------------------------------------------------

// VDRIconControlDef: the icon of the id its value named at creation.
SInt32 VDRIconControlDef(SInt16 variant, ControlRef control, ControlDefProcMessage message,
                         intptr_t param) {
  Rect r = boundsOf(control);
  auto plot = [&](SInt16 transform) { (void)PlotIconID(&r, 0, transform, SInt16(slotOf(control))); };
  switch (message) {
  case drawCntl:
    if (IsControlVisible(control))
      plot(IsControlActive(control) ? 0 : 2);
    return 0;
  case testCntl:
    return hittable(control, pointOf(param)) ? kControlIconPart : 0;
  case initCntl:
    setSlot(control, GetControl32BitValue(control));
    SetControl32BitMinimum(control, 0);
    SetControl32BitMaximum(control, 0);
    SetControl32BitValue(control, 0);
    return 0;
  case calcCntlRgn:
  case calcThumbRgn:
    return rectRegion(param, r);
  case kControlMsgHandleTracking: {
    if (variant != 0)
      return kControlIconPart;
    plot(1);
    bool inside = followMouse(r, [&](bool in) { plot(in ? 1 : 0); });
    plot(0);
    return inside ? kControlIconPart : 0;
  }
  case kControlMsgGetFeatures:
    return kControlSupportsDataAccess | kControlHandlesTracking;
  case kControlMsgSetData:
  case kControlMsgGetData:
    return slotTagData(control, message, param, kControlIconResourceIDTag);
  default:
    return 0;
  }
}

// --- The bevel button ------------------------------------------------------------------------------

namespace {

constexpr intptr_t kBevelSticky = 1;

COLORREF shade(COLORREF c, int by) {
  auto wrap = [by](int v) { return (v + by) & 0xFF; };
  return RGB(wrap(GetRValue(c)), wrap(GetGValue(c)), wrap(GetBValue(c)));
}

} // namespace

// VDRDrawBevelButton: state 0 inactive, else value + 1 (2 looks pressed).
void VDRDrawBevelButton(ControlRef control, SInt16 iconId, SInt16 state, bool offset) {
  DrawStateGuard saved;
  PenNormal();
  Rect bounds = boundsOf(control), inner = bounds;
  InsetRect(&inner, 1, 1);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF dark = shade(shadow, -43), light = shade(shadow, 42);
  VDRSetForeColorRef(GetSysColor(state == 2 ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  PaintRect(&inner);
  if (state != 0) {
    VDRSetForeColorRef(state == 2 ? dark : RGB(255, 255, 255));
    FrameRect(&inner);
    VDRSetForeColorRef(state == 2 ? light : shadow);
    MoveTo(SInt16(inner.right - 1), inner.top);
    LineTo(SInt16(inner.right - 1), SInt16(inner.bottom - 1));
    LineTo(inner.left, SInt16(inner.bottom - 1));
    VDRSetForeColorRef(RGB(0, 0, 0));
    FrameRect(&bounds);
    if (state != 2) {
      VDRSetForeColorRef(dark);
      MoveTo(bounds.left, SInt16(bounds.bottom - 1));
      LineTo(bounds.left, bounds.top);
      LineTo(SInt16(bounds.right - 1), bounds.top);
    }
  } else {
    VDRSetForeColorRef(shadow);
    FrameRect(&bounds);
  }
  Rect area = bounds;
  InsetRect(&area, 2, 2);
  int size = (area.right - area.left < 32 || area.bottom - area.top < 32) ? 16 : 32;
  VDRIconEntry *icon = iconId ? VDRGetIcon(iconId, size, size) : nullptr;
  if (!icon)
    return;
  RgnHandle savedClip = NewRgn(), clip = NewRgn();
  GetClip(savedClip);
  RectRgn(clip, &area);
  SectRgn(clip, savedClip, clip);
  SetClip(clip);
  SInt16 top = SInt16((area.top + area.bottom - size) / 2), left = SInt16((area.left + area.right - size) / 2);
  Rect at = {top, left, SInt16(top + size), SInt16(left + size)};
  bool pressedLook = offset && state == 2;
  if (pressedLook)
    OffsetRect(&at, 1, 1);
  // Selected when pressed in, disabled (blended with white) when inactive.
  VDRDrawIcon(&at, icon, pressedLook ? 1 : state == 0 ? 2 : 0, false);
  VDRReleaseIcon(icon);
  SetClip(savedClip);
  DisposeRgn(clip);
  DisposeRgn(savedClip);
}

// VDRBevelButtonDef: the data slot holds the icon id (low 16 bits) and the
// behaviour (high 16 bits, 1 sticky).
SInt32 VDRBevelButtonDef(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t param) {
  intptr_t slot = slotOf(control);
  SInt16 iconId = SInt16(slot & 0xFFFF);
  auto valueState = [&]() { return SInt16(IsControlActive(control) ? GetControl32BitValue(control) + 1 : 0); };
  switch (message) {
  case drawCntl:
    if (IsControlVisible(control))
      VDRDrawBevelButton(control, iconId, GetControlHilite(control) ? SInt16(2) : valueState(), false);
    return 0;
  case testCntl:
    return hittable(control, pointOf(param)) ? kControlButtonPart : 0;
  case initCntl: {
    intptr_t behaviour = (GetControl32BitMinimum(control) & kControlBehaviorSticky) ? kBevelSticky : 0;
    setSlot(control, (GetControl32BitMaximum(control) & 0xFFFF) | behaviour << 16);
    SetControl32BitMinimum(control, 0);
    SetControl32BitMaximum(control, 1);
    SetControl32BitValue(control, 0);
    return 0;
  }
  case calcCntlRgn:
  case calcThumbRgn:
    return rectRegion(param, boundsOf(control));
  case kControlMsgHandleTracking: {
    Rect r = boundsOf(control);
    VDRDrawBevelButton(control, iconId, 2, true);
    bool inside = followMouse(r, [&](bool in) {
      VDRDrawBevelButton(control, iconId, in ? SInt16(2) : valueState(), true);
    });
    if (!inside)
      return 0;
    if ((slot >> 16) & kBevelSticky)
      SetControl32BitValue(control, 1);
    else
      VDRDrawBevelButton(control, iconId, valueState(), false);
    return kControlButtonPart;
  }
  case kControlMsgGetFeatures:
    return kControlSupportsDataAccess | kControlHandlesTracking;
  case kControlMsgSetData:
  case kControlMsgGetData: {
    auto *rec = reinterpret_cast<ControlDataAccessRec *>(param);
    if (rec->tag != kControlIconResourceIDTag)
      return errDataNotSupported;
    SInt16 id = iconId;
    OSStatus err = tagData(rec, message == kControlMsgSetData, &id, 2, true);
    if (message == kControlMsgSetData && err == noErr && id != iconId) {
      setSlot(control, (slot & ~intptr_t(0xFFFF)) | UInt16(id));
      if (IsControlVisible(control)) {
        Rect r = boundsOf(control);
        (void)InvalWindowRect(GetControlOwner(control), &r);
      }
    }
    return err;
  }
  default:
    return 0;
  }
}

// --- The popup button ------------------------------------------------------------------------------

namespace {

// The popup button's data, behind its data slot.
struct PopupData {
  MenuRef menu;               // its menu; kNoPopupMenu none
  ControlFontStyleRec font;   // the style its menu and title use
  SInt16 metrics[6];          // the menu font's ascent, descent, leading, text top, key column, width
  SInt16 itemHeight;          // the menu's item height
};

const MenuRef kNoPopupMenu = reinterpret_cast<MenuRef>(intptr_t(-1));
constexpr UInt32 kTagMenuHandle = 0x6D68616E; // 'mhan'

struct PopupArrows {
  PolyHandle upLarge, downLarge, upSmall, downSmall;
} gArrows = {nullptr, nullptr, nullptr, nullptr};

PopupData *popupOf(ControlRef control) { return reinterpret_cast<PopupData *>(GetControlDataHandle(control)); }
bool hasMenu(const PopupData *p) { return p && p->menu && p->menu != kNoPopupMenu; }

Rect popupBox(ControlRef control) {
  Rect r = boundsOf(control);
  PopupData *p = popupOf(control);
  int height = (p ? p->itemHeight : 0) + 4;
  int top = (r.top + r.bottom - height) / 2;
  return Rect{SInt16(top), r.left, SInt16(top + height), r.right};
}

// The family, size and face of the popup's style over the default font.
void popupFont(const PopupData *p, SInt16 *family, SInt16 *size, SInt16 *face) {
  VDRGetDefaultFont(family, size, face);
  if (p->font.flags & kControlUseFontMask)
    *family = p->font.font;
  if (p->font.flags & kControlUseSizeMask)
    *size = p->font.size;
  if (p->font.flags & kControlUseFaceMask)
    *face = p->font.style;
}

void measurePopup(PopupData *p) {
  MenuRef temp = NewMenu(1000, reinterpret_cast<ConstStr255Param>("\0"));
  if (!temp)
    return;
  SInt16 family = 0, size = 0, face = 0;
  popupFont(p, &family, &size, &face);
  VDRSetMenuFont(temp, family, size, Style(face), -1);
  VDRGetMenuMetrics(temp, p->metrics, &p->itemHeight);
  DisposeMenu(temp);
}

void setPopupMenu(ControlRef control, PopupData *p, MenuRef menu) {
  p->menu = menu;
  SInt32 count = hasMenu(p) ? CountMenuItems(menu) : 0;
  SetControl32BitMaximum(control, count);
  SetControl32BitMinimum(control, count ? 1 : 0);
  SetControl32BitValue(control, count ? 1 : 0);
}

void line(SInt16 h1, SInt16 v1, SInt16 h2, SInt16 v2) {
  MoveTo(h1, v1);
  LineTo(h2, v2);
}

// VDRDrawPopupButton: state 0 inactive, 1 normal, 2 pressed.
void drawPopup(ControlRef control, int state) {
  PopupData *p = popupOf(control);
  if (!p)
    return;
  DrawStateGuard saved;
  PenNormal();
  Rect box = popupBox(control), inner = box;
  InsetRect(&inner, 1, 1);
  bool pressed = state == 2;
  VDRSetForeColorRef(GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  PaintRect(&inner);
  if (state != 0) {
    VDRSetForeColorRef(pressed ? GetSysColor(COLOR_3DDKSHADOW) : RGB(255, 255, 255));
    FrameRect(&inner);
    line(SInt16(box.right - 16), SInt16(box.top + 1), SInt16(box.right - 16), SInt16(box.bottom - 1));
    VDRSetForeColorRef(GetSysColor(pressed ? COLOR_3DLIGHT : COLOR_BTNSHADOW));
    MoveTo(SInt16(box.right - 1), box.top);
    LineTo(SInt16(box.right - 1), SInt16(box.bottom - 1));
    LineTo(box.left, SInt16(box.bottom - 1));
  } else {
    VDRSetForeColorRef(GetSysColor(COLOR_GRAYTEXT));
  }
  line(SInt16(box.right - 18), SInt16(box.top + 1), SInt16(box.right - 18), SInt16(box.bottom - 1));
  VDRSetForeColorRef(state == 0 ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  FrameRoundRect(&box, 6, 6);
  bool large = box.bottom - box.top > 16;
  Point at = {SInt16((box.top + box.bottom) / 2), SInt16(box.right - 13)};
  COLORREF arrow = pressed ? RGB(255, 255, 255) : RGB(0, 0, 0);
  paintAndFrame(large ? gArrows.upLarge : gArrows.upSmall, at, arrow, arrow, true);
  paintAndFrame(large ? gArrows.downLarge : gArrows.downSmall, at, arrow, arrow, true);
  SInt32 item = GetControl32BitValue(control);
  if (!hasMenu(p) || item < 1)
    return;
  Str255 text;
  GetMenuItemText(p->menu, MenuItemIndex(item), text);
  SInt16 family = 0, size = 0, face = 0;
  popupFont(p, &family, &size, &face);
  TextFont(family);
  TextSize(size);
  TextFace(StyleParameter(face));
  TextMode(state == 0 ? 257 : 1);
  if (state == 0)
    VDRSetForeColorRef(GetSysColor(COLOR_GRAYTEXT));
  else
    VDRSetForeColorRef(RGB(0, 0, 0));
  (void)TruncString(SInt16(box.right - box.left - 26), text, smTruncEnd);
  MoveTo(SInt16(box.left + 6), SInt16(box.top + 2 + p->metrics[0] + p->metrics[2] + p->metrics[3]));
  DrawString(text);
}

// VDRTrackPopupButton: the menu pops up over the box with the current item
// checked; a choice becomes the value.
SInt16 trackPopup(ControlRef control) {
  PopupData *p = popupOf(control);
  if (!hasMenu(p) || GetControl32BitMinimum(control) <= 0)
    return 0;
  Rect box = popupBox(control);
  SInt16 family = 0, size = 0, face = 0;
  popupFont(p, &family, &size, &face);
  VDRSetMenuFont(p->menu, family, size, Style(face), -1);
  VDRSetMenuMinimumWidth(p->menu, SInt16(box.right - box.left - 22));
  MenuItemIndex current = MenuItemIndex(GetControl32BitValue(control));
  SetItemMark(p->menu, current, checkMark);
  drawPopup(control, 2);
  Point where = {box.top, box.left};
  LocalToGlobal(&where);
  SInt32 choice = PopUpMenuSelect(p->menu, where.v, where.h, SInt16(current));
  SInt16 part = 0;
  if (choice) {
    SetControl32BitValue(control, choice & 0x7FFF);
    part = kControlMenuPart;
  }
  SetItemMark(p->menu, current, noMark);
  VDRSetMenuMinimumWidth(p->menu, 0);
  VDRSetMenuFont(p->menu, 0, 0, 0, 0);
  drawPopup(control, IsControlActive(control) ? 1 : 0);
  return part;
}

void invalBox(ControlRef control) {
  Rect box = popupBox(control);
  (void)InvalWindowRect(GetControlOwner(control), &box);
}

} // namespace

// VDRPopupButtonDef: the minimum names the RT_MENU of its menu (0 and
// kControlPopupButtonNoMenuID: none).
SInt32 VDRPopupButtonDef(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t param) {
  switch (message) {
  case drawCntl:
    if (IsControlVisible(control))
      drawPopup(control, !IsControlActive(control) ? 0 : GetControlHilite(control) ? 2 : 1);
    return 0;
  case testCntl: {
    Point pt = pointOf(param);
    Rect box = popupBox(control);
    return hittable(control, pt) && PtInRect(pt, &box) ? kControlMenuPart : 0;
  }
  case initCntl: {
    auto *p = reinterpret_cast<PopupData *>(AllocPtrClear(nullptr, int32_t(sizeof(PopupData))));
    SetControlDataHandle(control, reinterpret_cast<Handle>(p));
    if (!p)
      return 0;
    p->menu = kNoPopupMenu;
    SInt32 id = GetControl32BitMinimum(control);
    setPopupMenu(control, p, id != 0 && id != kControlPopupButtonNoMenuID ? vdr::GetMenu(SInt16(id)) : nullptr);
    measurePopup(p);
    if (!gArrows.upLarge) {
      gArrows.upLarge = polygon({{-1, 0}, {-4, 3}, {-1, 6}});
      gArrows.downLarge = polygon({{2, 0}, {2, 6}, {5, 3}});
      gArrows.upSmall = polygon({{-1, 1}, {-3, 3}, {-1, 5}});
      gArrows.downSmall = polygon({{2, 1}, {2, 5}, {4, 3}});
    }
    return 0;
  }
  case dispCntl:
    if (PopupData *p = popupOf(control))
      MemFreePtr(p);
    SetControlDataHandle(control, nullptr);
    return 0;
  case calcCntlRgn:
  case calcThumbRgn:
    return rectRegion(param, popupBox(control));
  case kControlMsgHandleTracking: {
    auto *rec = reinterpret_cast<ControlTrackingRec *>(param);
    return hittable(control, rec->startPt) ? trackPopup(control) : 0;
  }
  case kControlMsgGetFeatures:
    return kControlSupportsDataAccess | kControlHandlesTracking;
  case kControlMsgSetData:
  case kControlMsgGetData: {
    auto *rec = reinterpret_cast<ControlDataAccessRec *>(param);
    PopupData *p = popupOf(control);
    bool set = message == kControlMsgSetData;
    if (!p)
      return errDataNotSupported;
    if (rec->tag == kTagMenuHandle) {
      MenuRef menu = hasMenu(p) ? p->menu : nullptr;
      OSStatus err = tagData(rec, set, &menu, Size(sizeof menu), true);
      if (set && err == noErr)
        setPopupMenu(control, p, menu);
      return err;
    }
    if (rec->tag == kControlFontStyleTag) {
      if (set && IsControlVisible(control))
        invalBox(control);
      OSStatus err = tagData(rec, set, &p->font, Size(sizeof p->font), true);
      if (set && err == noErr) {
        measurePopup(p);
        if (IsControlVisible(control))
          invalBox(control);
      }
      return err;
    }
    return errDataNotSupported;
  }
  default:
    return 0;
  }
}

// DrawInterface.cpp - the drawing interface shared by both programs: dispatch into the current window's table, colours and modes, text styles, origins, clip, scrolling, erasing and the rectangle functions.
//
// Divisions: globals; dispatch; colours and modes; text style; origin,
// clip and scrolling; erasing; rectangle functions.
#include "framework/draw/DrawInterface.h"

#include "framework/draw/Scaling.h"
#include "framework/draw/StdProcs.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"
#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/Icons.h"
#include "carbon/QuickDrawText.h"

// --- Globals -------------------------------------------------------------------------------

RGBColor gStdFullColors[kVXStdColorCount] = {};
// VXSetClipRgn takes a region with exactly these bounds to mean no clipping, so the two must stay
// in step.
const Rect gLargeClipRect = {-32767, -32767, 32767, 32767};
uint8_t gDrawingCaretLine = 0;
RgnHandle gScaledDrawRgn = nullptr;
GDHandle gLastScreenDevice = nullptr;
int16_t realSystemFont = -1; // -1: not read yet
int16_t realSysFontSize = 0;
int16_t realApplFont = 0;

namespace {

// Its corner is at 0, 0, so mapping scales without shifting. If scaling turns 3200 into 4800, a
// region edge at 100 moves to 150.
constexpr Rect kScaleReference = {0, 0, 3200, 3200}; // regions are scaled by mapping this

// Does not check its input: a character that is not a hex digit yields a meaningless number.
int hexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}

uint16_t hexWord(const char *p) {
  return uint16_t(hexDigit(p[0]) << 12 | hexDigit(p[1]) << 8 | hexDigit(p[2]) << 4 |
                  hexDigit(p[3]));
}

CGrafPtr currentPort() { return GetQDGlobalsThePort(); }

} // namespace

// Takes twelve digits for each colour, four each for red, green and blue, with no separators. The
// string must hold kVXStdColorCount times twelve digits, as no end is looked for.
void VXFillStdColors(const char *hex) {
  for (int i = 0; i < kVXStdColorCount; ++i, hex += 12)
    gStdFullColors[i] = {hexWord(hex), hexWord(hex + 4), hexWord(hex + 8)};
}

// --- Dispatch ------------------------------------------------------------------------------

const VXGrafProcs *VXCurrentGrafProcs() {
  // Looked up on every call, so a change of current window takes effect with the next drawing
  // call. A window without its own table uses the standard one, so callers get a usable pointer.
  VXWindow *window = _vx.currentWindow;
  return window && window->grafProcs ? window->grafProcs : &_vx.stdGrafProcs;
}

void VXDrawText(const char *text, int16_t length) { VXCurrentGrafProcs()->text(text, length); }

void VXLineTo(int16_t h, int16_t v) { VXCurrentGrafProcs()->line(h, v); }

void VXLine(int16_t dh, int16_t dv) {
  // The tables take only absolute end points, so the distance is added to the port's pen here.
  Point pen;
  GetPen(&pen);
  VXCurrentGrafProcs()->line(int16_t(pen.h + dh), int16_t(pen.v + dv));
}

void VXRectDispatch(const Rect *rect, VXVerb verb) { VXCurrentGrafProcs()->rect(rect, verb); }

void VXPolyDispatch(const Point *points, int16_t count, VXVerb verb) {
  VXCurrentGrafProcs()->poly(points, count, verb);
}

void VXRgnDispatch(RgnHandle region, VXVerb verb) { VXCurrentGrafProcs()->rgn(region, verb); }

void VXDrawPixels(VXPixelImageRecord *image, const Rect *source, const Rect *destination,
                  uint8_t mode) {
  VXCurrentGrafProcs()->pixels(image, source, destination, mode);
}

// --- Colours and modes ---------------------------------------------------------------------

void ColorToRGBColor(VXColor color, RGBColor *out) {
  // A top byte from 1 to kVXStdColorCount picks a table entry, counted from 1, and the low bytes
  // are ignored. With another top byte the low 24 bits are the colour: multiplying by 0x101
  // repeats each byte, so 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
  uint32_t top = color >> 24;
  if (top >= 1 && top <= kVXStdColorCount) {
    *out = gStdFullColors[top - 1];
    return;
  }
  *out = {uint16_t(((color >> 16) & 0xFF) * 0x101), uint16_t(((color >> 8) & 0xFF) * 0x101),
          uint16_t((color & 0xFF) * 0x101)};
}

// The top byte stays 0, so the result is never read back as a table entry. A standard colour that
// makes the round trip returns as plain RGB, cut to eight bits per component.
void RGBColorToColor(const RGBColor *rgb, VXColor *out) {
  *out = VXColor(rgb->red >> 8) << 16 | VXColor(rgb->green >> 8) << 8 | VXColor(rgb->blue >> 8);
}

void VXSetForeColor(VXColor color) {
  RGBColor rgb;
  ColorToRGBColor(color, &rgb);
  RGBForeColor(&rgb);
}

void VXSetBackColor(VXColor color) {
  // QuickDraw erases with the background pattern, and only a white one shows the plain background
  // colour; a leftover pattern would mix in the foreground.
  Pattern white;
  BackPat(GetQDGlobalsWhite(&white));
  RGBColor rgb;
  ColorToRGBColor(color, &rgb);
  RGBBackColor(&rgb);
}

namespace {

// The colour a QuickDraw colour getter gives, as 0x00RRGGBB.
VXColor colorFrom(void (*get)(RGBColor *rgb)) {
  RGBColor rgb;
  get(&rgb);
  VXColor color;
  RGBColorToColor(&rgb, &color);
  return color;
}

} // namespace

VXColor VXGetForeColor() { return colorFrom(GetForeColor); }

VXColor VXGetBackColor() { return colorFrom(GetBackColor); }

VXColor VXGetMacHiliteColor() { return colorFrom(LMGetHiliteRGB); }

// Mode 0 is patCopy. The former mode is returned in the same numbering, so it can be passed
// straight back to restore it.
uint8_t VXSetDrawMode(uint8_t mode) {
  uint8_t previous = VXGetDrawMode();
  PenMode(int16_t(mode + patCopy));
  return previous;
}

uint8_t VXGetDrawMode() { return uint8_t(GetPortPenMode(currentPort()) - patCopy); }

int16_t VXSetTextMode(int16_t mode) {
  int16_t previous = VXGetTextMode();
  TextMode(mode);
  return previous;
}

int16_t VXGetTextMode() { return GetPortTextMode(currentPort()); }

// --- Text style ----------------------------------------------------------------------------

void VXSetTextStyle(const TextStyle *style) {
  TextFont(style->family);
  TextSize(style->size);
  TextFace(style->face);
}

// The style is borrowed from the scratch styles and may be null. Each call needs a matching
// VXRestoreTextStyle, which gives the style back.
TextStyle *VXPreserveTextStyle() {
  TextStyle *style = GetScratchStyle();
  if (style)
    VXGetTextStyle(style);
  return style;
}

void VXRestoreTextStyle(TextStyle *style) {
  // Null means that nothing was preserved, so the port keeps its present style.
  if (!style)
    return;
  VXSetTextStyle(style);
  ReleaseScratchStyle(style);
}

// --- Origin, clip and scrolling ------------------------------------------------------------

void VXGetOrigin(VXWindow *window, Point32 *out) {
  if (window && window->type == kVXWindowOnScreen && window->view) {
    // For an on-screen window with a view the origin is the corner of the main pane's pad
    // rectangle, not the port's, which depends on the pane that drew last.
    const Rect32 &pad = (*(*window->view)->mainPane)->padRect;
    *out = {pad.top, pad.left};
    return;
  }
  GetPortOrigin(window ? VXGetWindowPort(window) : currentPort(), out); // 32-bit on Windows
}

// The result may be the caller's own region, either with inPlace or when no copy could be made.
// Callers must compare the two before disposing, as VXSetClipRgn does.
RgnHandle VXScaleRgn(VXWindow *window, RgnHandle region, bool inPlace) {
  RgnHandle work = region;
  if (!inPlace) {
    work = NewRgn();
    if (!work)
      return region;
    CopyRgn(region, work);
  }
  int32_t factors[2];
  if (GetScalingNumerators(window, factors)) {
    Rect scaled = kScaleReference;
    RectToNoEmptyScale(window, &scaled);
    // With no scaling in force this is skipped, but a copy is still returned unless inPlace is
    // set.
    MapRgn(work, &kScaleReference, &scaled);
  }
  return work;
}

void VXSetClipRgn(RgnHandle region) {
  VXWindow *window = _vx.currentWindow;
  if (region && IsRegionRectangular(region)) {
    Rect bounds;
    GetRegionBounds(region, &bounds);
    if (EqualRect(&bounds, &gLargeClipRect))
      region = nullptr; // wide open: no clip
  }
  int32_t factors[2];
  RgnHandle scaled = nullptr;
  // The window keeps the unscaled region, so VXGetClipRgn can return what was set without rounding
  // from scaling back. If there is no clip or no scaling the kept copy is dropped, or a stale one
  // would be reported later.
  if (window && region && GetScalingNumerators(window, factors)) {
    if (!window->clipRgn)
      window->clipRgn = NewRgn();
    if (window->clipRgn)
      CopyRgn(region, window->clipRgn);
    scaled = VXScaleRgn(window, region, false);
  } else if (window && window->clipRgn) {
    DisposeRgn(window->clipRgn);
    window->clipRgn = nullptr;
  }
  RgnHandle use = scaled ? scaled : region;
  // An on-screen window's view is given the region even when it is null; SetClip needs a real
  // region, so elsewhere null becomes the large rectangle.
  if (window && window->type == kVXWindowOnScreen) {
    CXViewSetClip(use);
  } else if (use) {
    SetClip(use);
  } else {
    ClipRect(&gLargeClipRect);
  }
  // When the copy failed, scaled is the caller's region, which is not ours to dispose.
  if (scaled && scaled != region)
    DisposeRgn(scaled);
}

void VXGetClipRgn(RgnHandle region) {
  VXWindow *window = _vx.currentWindow;
  int32_t factors[2];
  // The kept copy counts only while scaling is on; otherwise the real clip is asked for. The
  // result is copied into region, which the caller must already have created.
  if (window && window->clipRgn && GetScalingNumerators(window, factors))
    CopyRgn(window->clipRgn, region);
  else if (window && window->type == kVXWindowOnScreen)
    CXViewGetClip(region);
  else
    GetClip(region);
}

void VXScrollRect(VXWindow *window, const Rect *rect, int16_t dh, int16_t dv,
                  RgnHandle updateRgn, bool invalidate) {
  if (!window || window->type != kVXWindowOnScreen || !window->view)
    return;
  Pane pane = VXGetCurrentPane(window);
  if (!pane)
    return;
  // Point holds v first, the reverse of the parameter order.
  Point distance = {dv, dh};
  PointsToScale(window, &distance, 1);
  Rect moved = *rect;
  RectToNoEmptyScale(window, &moved);
  // Goes from content to window coordinates after scaling: with originV at 40, a top of 100
  // becomes 60. The result is then cut to the pane.
  OffsetRect(&moved, int16_t(-(*pane)->originH), int16_t(-(*pane)->originV));
  (void)SectRect(&moved, &(*pane)->rect, &moved);
  {
    // The moved rect is in window coordinates: the port must be too, not
    // at the origin of whichever pane drew last.
    FocusGuard focus;
    (void)FocusWindow(window->cxWindow, window->panel);
    // The panel's background is set only between this and the matching restore, so later drawing
    // finds the former one.
    CXSaveBackgroundState();
    (void)SetBackgroundFromPanel(window->panel, 0, nullptr);
    (void)CXScrollRect(&moved, distance.h, distance.v, invalidate ? 1 : 0, updateRgn);
    CXRestoreBackgroundState();
  }
  if (updateRgn)
    MapRgn(updateRgn, &moved, rect);
}

// --- Erasing -------------------------------------------------------------------------------

VXWindow *VXEraseUpdate(VXWindow *window, VXEvent *updateEvent) {
  // Without a window nothing is erased. Otherwise the result is the window that was current
  // before, and it is already current again on return.
  if (!window)
    return _vx.currentWindow;
  VXWindow *previous = VXSetWindow(window);
  VXSetOverlayState(window, 2);
  VXSetOverlayState(window, 0);
  CGrafPtr port = VXGetWindowPort(window);
  // There are three ways to erase: the whole port when there is no view, a message to the view
  // when the window asks for it, or else the current pane's rectangle.
  if (window->type != kVXWindowOnScreen || !window->view) {
    Rect bounds;
    GetPortBounds(port, &bounds);
    EraseRect(&bounds);
  } else if (window->flags & kVXWindowEraseByView) {
    CXMessage message = {};
    message.kind = kCXMsgDrawContent;
    message.message = reinterpret_cast<uintptr_t>(port);
    // Tells the view's procedure whether the update comes from scrolling; a missing event counts
    // as not scrolling.
    message.modifiers = updateEvent && updateEvent->update.scrolling ? 1 : 0;
    (*window->view)->proc(window->view, &message);
  } else if (!((*window->panel)->flags & kPanelEraseBackground)) {
    // Reached only when the panel lacks kPanelEraseBackground; with that flag nothing is erased
    // here.
    if (Pane pane = VXGetCurrentPane(window)) {
      FocusGuard focus;
      (void)FocusWindow(window->cxWindow, window->panel); // window coordinates
      CXSaveBackgroundState();
      (void)SetBackgroundFromPanel(window->panel, 0, nullptr);
      Rect r = (*pane)->rect;
      EraseRect(&r);
      CXRestoreBackgroundState();
    }
  }
  VXSetWindow(previous);
  return previous;
}

// --- Rectangle functions -------------------------------------------------------------------

bool CBEmptyRect(const Rect *rect) { return !(rect->left < rect->right && rect->top < rect->bottom); }

void CBPt2Rect(Point pt1, Point pt2, Rect *out) { Pt2Rect(pt1, pt2, out); }

void CBUnionRect(const Rect *a, const Rect *b, Rect *out) { UnionRect(a, b, out); }

void VXDrawIcon(int16_t iconId, const Rect *rect, bool selected) {
  // Only on-screen windows have the port set up first; others draw in the port as it stands.
  if (_vx.currentWindow && _vx.currentWindow->type == kVXWindowOnScreen)
    SetupThePort();
  (void)PlotIconID(rect, kAlignNone, selected ? kTransformSelected : kTransformNone, iconId);
}

// --- What the two programs' forms share -------------------------------------------------------------

void SetViewOrigin32(VXWindow *window, int32_t h, int32_t v) {
  // The window must have a view, since the offsets below use it unchecked.
  Point32 current;
  VXGetOrigin(window, &current);
  // Panes are moved by distance, so the origin must be read before the first offset: from h 100 to
  // h 250 dh is 150. The three calls then pass both distances, the horizontal one alone and the
  // vertical one alone.
  const int32_t dh = h - current.h, dv = v - current.v;
  OffsetPane32(window->view, -1, dh, dv);
  OffsetPane32(window->view, 0, dh, 0);
  OffsetPane32(window->view, 1, 0, dv);
}

void StorePortTextStyle(TextStyle *style, int16_t family, int16_t size, int16_t face) {
  // The family number now identifies the font, so the name and the mark of a failed lookup no
  // longer apply.
  style->fontName = 0;
  style->flags &= uint16_t(~kStyleFontNotFound);
  // Metrics are marked stale only for a real change of family, which spares measuring again; size
  // and face go through their own setters.
  if (style->family != family) {
    style->family = family;
    style->flags |= kStyleMetricsStale;
  }
  SetStyleSize(style, size);
  SetStyleFace(style, face);
}

void DrawSeparatorLines(const Rect *rect, bool vertical) {
  // Pen and foreground colour are saved here and put back at the end, so callers see no change in
  // the drawing state.
  VXPenState pen;
  VXGetPenState(&pen);
  const VXColor fore = VXGetForeColor();
  VXPenNormal();
  // For a horizontal separator from left 10 to right 110 at top 5, this is 100: a grey line at 5
  // and a white one just below it at 6.
  const int16_t along = vertical ? int16_t(rect->bottom - rect->top) : int16_t(rect->right - rect->left);
  VXSetForeColor(kVXColorGrey);
  VXMoveTo(rect->left, rect->top);
  vertical ? VXLine(0, along) : VXLine(along, 0);
  VXSetForeColor(kVXColorWhite);
  VXMoveTo(rect->left + (vertical ? 1 : 0), rect->top + (vertical ? 0 : 1));
  vertical ? VXLine(0, along) : VXLine(along, 0);
  VXSetForeColor(fore);
  VXSetPenState(&pen);
}

void InitDrawingState() {
  InitStdProcsState();
  // Until this has run the standard colours are all zero, so ColorToRGBColor would give black for
  // them.
  VXFillStdColors(kVXStdColorHex);
  // The region is created only once, so a second call does not leak the first.
  if (!gScaledDrawRgn)
    gScaledDrawRgn = NewRgn();
  VXInstallControlCalls(); // keys, clicks and releases reach the controls
}

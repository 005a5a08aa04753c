// QuickDraw.cpp - QuickDraw ports over GDI device contexts.
//
// A port (VDRPort) keeps QuickDraw's state: pen, colours, text settings,
// clip and origin. It turns that state into the state of a GDI device
// context lazily: each change sets a dirty flag, and just before a drawing
// operation VDRPreparePortDC applies the flags that operation needs. At
// most one port holds a DC at a time; drawing in another port gives the
// first one's DC back, and the next drawing there starts from a fresh DC
// with every flag set.
//
// The DC maps logical units (the port's local coordinates) to pixels in
// MM_ANISOTROPIC with a 100 x 100 window extent: the viewport extent
// carries the scale and the viewport origin minus the port's origin.
//
// The drawing procedures live in QuickDrawShapes.cpp.
//
// Divisions: globals and colours; port records; device contexts; port
// calls; pen and colour state; coordinates and scrolling.
#include "carbon/QuickDraw.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/MacMemory.h"
#include "foundation/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- Globals and colours ------------------------------------------------------------------

VDRPort *gVDRCurrentPort = nullptr;
// Created by InitGraf on Windows 9x alone; elsewhere it stays null, so code that uses it has to be
// on the Windows 9x path.
RgnHandle gVDRScratchRgn2 = nullptr;

// Where this is true, mirroring and rotation are skipped, and a change of pattern or origin marks
// the brush but not the pen.
bool VDRNoWorldTransforms() { return VDRIsWin9x(); }

namespace {

VDRQDGlobals gOwnGlobals;              // used when the program calls no InitGraf
VDRQDGlobals *gGlobals = nullptr;      // the globals InitGraf was given
// VDRAcquirePortDC sets this and VDRReleasePortDC clears it. A printer port never gets here
// through VDRAcquirePortDC, because it keeps a DC of its own.
VDRPort *gHolder = nullptr;            // the port holding a DC
HDC gScratchDC = nullptr;              // shared memory DC
HPALETTE gHalftone = nullptr;          // halftone palette on palette devices
HBITMAP gPatternBitmap = nullptr;      // the 8 x 8 pattern shared by all ports
HBRUSH gSolidBrush = nullptr;          // cached solid brush
COLORREF gSolidBrushColour = 0;
RgnHandle gScratchRgn = nullptr;       // scratch region of the port layer
// RealizePalette can send palette messages to windows before it returns. While this count is above
// zero VDRReleasePortDC does nothing, so a handler that draws cannot take away the DC being
// realised.
int gRealizing = 0;                    // non-zero while a palette is being realised

constexpr Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
// The flag that PALETTERGB sets in a COLORREF: GDI then picks the nearest entry of the DC's
// logical palette instead of dithering.
constexpr COLORREF kPaletteRelative = 0x02000000;

// Indexed by the low three bits of a transfer mode. Entry 1 is R2_MASKPEN, where black draws and
// white leaves the destination alone; entry 2 is R2_NOTXORPEN, where black inverts and white
// leaves it alone.
const int kRop2[8] = {R2_COPYPEN,   R2_MASKPEN,    R2_NOTXORPEN, R2_MERGEPEN,
                      R2_NOTCOPYPEN, R2_NOTMASKPEN, R2_XORPEN,    R2_NOTMERGEPEN};



// The cast relies on the port record lying at the very start of its VDRWindow. Null and ports of
// another kind give null, which callers use as the test for "not a window".
VDRWindow *windowOf(VDRPort *port) {
  return port && port->kind == kVDRPortWindow ? reinterpret_cast<VDRWindow *>(port) : nullptr;
}

bool samePattern(const Pattern &a, const Pattern &b) { return std::memcmp(a.pat, b.pat, 8) == 0; }

// --- Port records --------------------------------------------------------------------------

void defaultState(VDRDrawState *s) {
  // The zero fill also gives a black foreground, a pen at (0, 0) and a visibility count of 0; the
  // lines below set what must differ from zero.
  std::memset(s, 0, sizeof *s);
  s->backColor = kVDRWhiteRGB;
  s->penWidth = 1;
  s->penPat = kBlack;
  s->textSize = 12;
  s->textMode = srcOr;
}

} // namespace

// Falls back to the layer's own globals on first use. Because the first InitGraf wins, a program
// that passes its own record must do so before anything here calls VDRQD.
VDRQDGlobals &VDRQD() {
  if (!gGlobals)
    InitGraf(&gOwnGlobals);
  return *gGlobals;
}

// Later calls, and a null record, are ignored. The record is kept by address, so it has to outlive
// all use of the port layer.
void InitGraf(VDRQDGlobals *globals) {
  if (gGlobals || !globals)
    return;
  // Set before the other steps, so that a VDRQD call made on the way finds the globals and does
  // not start InitGraf again.
  gGlobals = globals;
  std::memset(globals, 0, sizeof *globals);
  globals->noWorldTransforms = VDRIsWin9x();
  globals->arrow = LoadCursor(nullptr, IDC_ARROW);
  gScratchRgn = NewRgn();
  if (VDRIsWin9x())
    gVDRScratchRgn2 = NewRgn();
  globals->black = kBlack;
  // The strings are Pascal strings: the leading \x10 is the length, 16 hex digits, which fill the
  // 8 bytes of a Pattern.
  StuffHex(&globals->ltGray, reinterpret_cast<ConstStr255Param>("\x10" "8822882288228822"));
  StuffHex(&globals->gray, reinterpret_cast<ConstStr255Param>("\x10" "AA55AA55AA55AA55"));
  StuffHex(&globals->dkGray, reinterpret_cast<ConstStr255Param>("\x10" "77DD77DD77DD77DD"));
  VDRResetScratchDC();
}

// Keeps the high byte of each 16-bit component, so 0xF37D becomes 0xF3.
COLORREF VDRRGBToColorRef(const RGBColor *rgb) {
  return RGB(rgb->red >> 8, rgb->green >> 8, rgb->blue >> 8);
}

// Multiplying by 0x101 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes the
// full 0xFFFF. VDRRGBToColorRef therefore gets the same byte back.
void VDRColorRefToRGB(COLORREF color, RGBColor *rgb) {
  rgb->red = UInt16(GetRValue(color) * 0x101);
  rgb->green = UInt16(GetGValue(color) * 0x101);
  rgb->blue = UInt16(GetBValue(color) * 0x101);
}

// The cache owns the brush. Callers must not delete it, nor keep it past the next call, since a
// call with another colour deletes it. If creation fails the result is null and the next call
// tries again.
HBRUSH VDRGetSolidBrush(COLORREF color) {
  if (gSolidBrush && gSolidBrushColour == color)
    return gSolidBrush;
  if (gSolidBrush)
    DeleteObject(gSolidBrush);
  gSolidBrush = CreateSolidBrush(color);
  gSolidBrushColour = color;
  return gSolidBrush;
}

HDC VDRGetScratchDC() {
  VDRQD();
  return gScratchDC;
}

// Rebuilds the scratch DC and the halftone palette. The port DC goes first because it may have the
// old palette selected, and GDI objects should be out of every DC before they are deleted.
void VDRResetScratchDC() {
  VDRReleasePortDC();
  if (gScratchDC) {
    if (gHalftone)
      SelectPalette(gScratchDC, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(gScratchDC);
  }
  if (gHalftone)
    DeleteObject(gHalftone);
  gHalftone = nullptr;
  gScratchDC = CreateCompatibleDC(nullptr);
  // The assignment inside the condition is intended. Without a palette display gHalftone stays
  // null, and that null is what switches off palette handling in the rest of the layer.
  if (VDRHasPaletteDisplay() && (gHalftone = CreateHalftonePalette(gScratchDC)))
    SelectPalette(gScratchDC, gHalftone, FALSE);
}

HPALETTE VDRGetLayerPalette() {
  VDRQD();
  return gHalftone;
}

// Answers the palette that was selected before, or null when there is no layer palette or no DC
// and nothing was done.
HPALETTE VDRSelectLayerPalette(HDC dc) {
  HPALETTE palette = VDRGetLayerPalette();
  if (!palette || !dc)
    return nullptr;
  ++gRealizing;
  HPALETTE previous = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  --gRealizing;
  return previous;
}

// ClipRect, VDRPreparePortDC and VDRSelectUpdateClip overwrite this region, so its contents do not
// last across calls to them.
RgnHandle VDRPortScratchRgn() {
  VDRQD();
  return gScratchRgn;
}

VDRPort *VDRCurrentPort() { return gVDRCurrentPort; }

// For a record that owns nothing yet: the zero fill drops any handles it held without freeing
// them. The clip region must exist before InitCPort, which fills it in.
void OpenCPort(GrafPtr port) {
  VDRPort *p = VDRPortOf(port);
  if (!p)
    return;
  std::memset(p, 0, sizeof *p);
  p->clip = NewRgn();
  InitCPort(port);
}

// Resets the drawing state and makes the port current. Device, DC, origin and GDI objects are left
// as they are, so it can be used on a port that is already open.
void InitCPort(GrafPtr port) {
  VDRPort *p = VDRPortOf(port);
  if (!p)
    return;
  VDRQD();
  // 10000 stands for a scale of 1:1. An applied scale of 0 matches no normal scale, so the next
  // VDRPreparePortDC sets the viewport extent.
  p->scaleH = p->scaleV = 10000;
  p->appliedScaleH = p->appliedScaleV = 0;
  Rect32 wide{-32767, -32767, 32767, 32767};
  VDRRectRgn32(p->clip, &wide);
  defaultState(&p->state);
  // The COLORREF copies must follow the RGB values in the state, because drawing takes its colours
  // from the copies.
  p->foreColor = VDRRGBToColorRef(&p->state.foreColor);
  p->backColor = VDRRGBToColorRef(&p->state.backColor);
  p->penFillKind = kVDRPenSolid;
  // -1 means no mirroring, 1 flips horizontally and any other value from 0 up flips vertically;
  // see applyMirror.
  p->mirrorAxis = -1;
  p->mirrorOffset = 1;
  p->dirty = kVDRDirtyAll;
  gVDRCurrentPort = p;
}

// The DC is given up before the pen, brush and font are deleted, so that they are no longer
// selected anywhere. A printer's DC is deleted here, since VDRReleasePortDC leaves it to the port.
// The port owns its bitmap or printer record and frees it, but not its window.
void CloseCPort(GrafPtr port) {
  VDRPort *p = VDRPortOf(port);
  if (!p)
    return;
  if (gHolder == p)
    VDRReleasePortDC();
  if (p->kind == kVDRPortPrinter && p->hdc)
    DeleteDC(p->hdc);
  DisposeRgn(p->clip);
  if (p->pen)
    DeleteObject(p->pen);
  if (p->brush)
    DeleteObject(p->brush);
  if (p->font)
    DeleteObject(p->font);
  // Read out before the record is cleared below. Clearing also nulls the clip handle, which makes
  // IsValidPort answer false.
  HANDLE device = p->device;
  UInt8 kind = p->kind;
  if (kind == kVDRPortPrinter && device)
    MemFreePtr(device);
  else if (kind == kVDRPortBitmap && device)
    DeleteObject(HBITMAP(device));
  if (gVDRCurrentPort == p)
    gVDRCurrentPort = nullptr;
  std::memset(p, 0, sizeof *p);
  if (kind == kVDRPortWindow) // a window keeps its HWND
    p->device = device;
}

// Hands back the previous device without freeing it. A printer port that already has its DC
// refuses the change and answers the device it keeps.
HANDLE VDRSetPortDevice(GrafPtr port, UInt8 kind, HANDLE device) {
  VDRPort *p = VDRPortOf(port);
  if (!p)
    return nullptr;
  if (p->kind == kVDRPortPrinter && p->hdc)
    return p->device;
  // Has to come before the new device and kind are stored: the release uses the old kind to choose
  // between ReleaseDC and DeleteDC, and the old window handle.
  if (p->hdc && gHolder == p)
    VDRReleasePortDC();
  HANDLE previous = p->device;
  p->device = device;
  // A null device turns the port into one of no kind, except that a bitmap port may be without its
  // bitmap for a while.
  p->kind = (device || kind == kVDRPortBitmap) ? kind : UInt8(kVDRPortNone);
  return previous;
}

// --- Device contexts ------------------------------------------------------------------------

void VDRReleasePortDC() {
  VDRPort *p = gHolder;
  // During palette realisation the DC is still in use, so the holder keeps it; see gRealizing.
  if (!p || gRealizing)
    return;
  if (p->hdc) {
    // Takes the shared palette out of the DC so that VDRResetScratchDC can delete it.
    if (gHalftone)
      SelectPalette(p->hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    // The port's GDI objects stay alive; the DC gives back the stock ones.
    SelectObject(p->hdc, GetStockObject(BLACK_PEN));
    SelectObject(p->hdc, GetStockObject(WHITE_BRUSH));
    SelectObject(p->hdc, GetStockObject(SYSTEM_FONT));
    // A window's DC is on loan from the window system and goes back to it; a memory DC was created
    // here and is deleted.
    if (p->kind == kVDRPortWindow)
      ReleaseDC(HWND(p->device), p->hdc);
    else if (p->kind != kVDRPortPrinter)
      DeleteDC(p->hdc);
  }
  if (p->kind != kVDRPortPrinter)
    p->hdc = nullptr;
  // A world transform belongs to the DC, so nothing of it is left for the next one.
  p->transformActive = 0;
  gHolder = nullptr;
}

// A null port means the current one. A DC the port already has is returned unchanged; a printer
// port is never given one here, so its result may be null.
HDC VDRAcquirePortDC(GrafPtr port) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (!p)
    return nullptr;
  if (p->hdc || p->kind == kVDRPortPrinter)
    return p->hdc;
  if (gHolder && gHolder != p)
    VDRReleasePortDC();
  HDC hdc = nullptr;
  if (p->kind == kVDRPortWindow) {
    HWND hwnd = HWND(p->device);
    // The update clip goes into the DC's clip (VDRPreparePortDC), not into
    // its visible region: a cached DC asked for with a region of its own has
    // its visible region worked out by the window system every time, one
    // without keeps it while the window stays as it is.
    hdc = GetDCEx(hwnd, nullptr, DCX_CLIPSIBLINGS | DCX_CACHE);
  } else {
    // A port with no device gets a bare memory DC as well, enough for measuring text though not
    // for visible drawing.
    hdc = CreateCompatibleDC(nullptr);
    if (hdc && p->kind == kVDRPortBitmap && p->device)
      SelectObject(hdc, HBITMAP(p->device));
  }
  if (!hdc)
    return nullptr;
  p->hdc = hdc;
  gHolder = p;
  SetMapMode(hdc, MM_ANISOTROPIC);
  // With this extent fixed at 100, a viewport extent of 100 means one pixel per unit and 200 means
  // two.
  SetWindowExtEx(hdc, 100, 100, nullptr);
  // Text is placed by its baseline and starts at the DC's current position, which GDI moves on
  // after each string. The coordinates given to a text call are ignored.
  SetTextAlign(hdc, TA_BASELINE | TA_UPDATECP);
  (void)VDRSelectLayerPalette(hdc);
  // A new DC has GDI's default settings, so nothing applied to an earlier one counts any more.
  p->dirty |= kVDRDirtyAll;
  return hdc;
}

namespace {

void applyMirror(VDRPort *p, HDC hdc) {
  if (p->mirrorAxis < 0) {
    // The order matters: GDI refuses to return to GM_COMPATIBLE while the world transform is
    // anything but the identity.
    ModifyWorldTransform(hdc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(hdc, GM_COMPATIBLE);
    p->transformActive = 0;
    return;
  }
  // Both offsets stay zero, so the flip is about the logical origin: with axis 1 a point at 10
  // lands at -10. The drawing code has to place its coordinates with that in mind.
  XFORM x{};
  x.eM11 = p->mirrorAxis == 1 ? -1.0f : 1.0f;
  x.eM22 = p->mirrorAxis == 1 ? 1.0f : -1.0f;
  SetGraphicsMode(hdc, GM_ADVANCED);
  SetWorldTransform(hdc, &x);
  p->transformActive = 1;
}

// A set bit in a QuickDraw pattern is foreground, while in a GDI monochrome pattern a clear bit
// takes the text colour; hence the inversion, 0xAA to 0x55. Rows are 16 bits wide because GDI
// aligns bitmap rows to words. All ports share the bitmap, so it is filled again right before each
// use.
void setPatternBitmap(const Pattern &pat) {
  WORD rows[8];
  for (int k = 0; k < 8; ++k)
    rows[k] = WORD(UInt8(~pat.pat[k]));
  if (!gPatternBitmap)
    gPatternBitmap = CreateBitmap(8, 8, 1, 1, rows);
  else
    SetBitmapBits(gPatternBitmap, sizeof rows, rows);
}

// Builds the pen from penStyle, penColor and appliedPenWidth, which must be up to date before
// VDRPreparePortDC is called. If GDI fails, the previous pen stays in place.
void makePen(VDRPort *p, HDC hdc) {
  HPEN pen = nullptr;
  LOGBRUSH lb{BS_SOLID, p->penColor, 0};
  // Zero means round joins and round end caps, GDI's defaults for a geometric pen.
  DWORD geometricExtras = p->squarePen ? (PS_JOIN_MITER | PS_ENDCAP_SQUARE) : 0;
  switch (p->penStyle) {
  case kVDRPenNone:
    pen = ExtCreatePen(PS_COSMETIC | PS_NULL, 1, &lb, 0, nullptr);
    break;
  case kVDRPenPlain:
    pen = ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &lb, 0, nullptr);
    break;
  case kVDRPenPattern:
    setPatternBitmap(p->state.penPat);
    lb.lbStyle = BS_PATTERN;
    lb.lbHatch = ULONG_PTR(gPatternBitmap);
    // Only a geometric pen can carry a pattern brush, so even a one-unit line is geometric here.
    pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | geometricExtras, DWORD(std::max(1, p->appliedPenWidth)),
                       &lb, 0, nullptr);
    break;
  default:
    // A cosmetic pen is one pixel wide at any scale; a geometric pen's width is in logical units
    // and grows with the port's scale.
    if (p->appliedPenWidth < 2)
      pen = ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &lb, 0, nullptr);
    else
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | geometricExtras, DWORD(p->appliedPenWidth),
                         &lb, 0, nullptr);
    break;
  }
  if (!pen)
    return;
  // The new pen is selected before the old one is deleted, since a pen must not be deleted while a
  // DC has it selected. makeBrush and makeFont keep the same order.
  SelectObject(hdc, pen);
  if (p->pen)
    DeleteObject(p->pen);
  p->pen = pen;
}

void makeBrush(VDRPort *p, HDC hdc) {
  LOGBRUSH lb{BS_SOLID, p->brushColor, 0};
  if (p->brushStyle == kVDRBrushHollow) {
    lb.lbStyle = BS_HOLLOW;
  } else if (p->brushStyle == kVDRBrushPattern) {
    setPatternBitmap(p->state.penPat);
    lb.lbStyle = BS_PATTERN;
    lb.lbHatch = ULONG_PTR(gPatternBitmap);
  }
  HBRUSH brush = CreateBrushIndirect(&lb);
  if (!brush)
    return;
  SelectObject(hdc, brush);
  if (p->brush)
    DeleteObject(p->brush);
  p->brush = brush;
}

void makeFont(VDRPort *p, HDC hdc) {
  LOGFONTA lf = VDRMakeLogFont(p->state.textFont, p->state.textSize, p->state.textFace,
                               p->normalisedRotation, p->state.textResolution);
  HFONT font = CreateFontIndirectA(&lf);
  if (!font)
    return;
  SelectObject(hdc, font);
  if (p->font)
    DeleteObject(p->font);
  p->font = font;
  // Records what the font was made from, so that other code can tell whether the selected font
  // still matches the state.
  p->appliedFont = p->state.textFont;
  p->appliedSize = p->state.textSize;
  p->appliedFace = p->state.textFace;
  p->appliedRotation = p->normalisedRotation;
  p->appliedResolution = p->state.textResolution;
}

} // namespace

// Does nothing for a port that is no window, has no update clip or is hidden. With RGN_AND the
// update clip narrows the clip already in the DC. Uses gScratchRgn.
void VDRSelectUpdateClip(VDRPort *p, HDC hdc, int mode) {
  VDRWindow *w = windowOf(p);
  if (!w || !w->updateClip || !IsWindowVisible(HWND(p->device)))
    return;
  // The update clip is in port coordinates, the DC's clip in the window's.
  HRGN device = VDRHRGN(gScratchRgn);
  // Works on a copy, as the window's own region must stay in port coordinates. With a horizontal
  // origin of 20, a left edge at 30 becomes client pixel 10.
  CombineRgn(device, VDRHRGN(w->updateClip), nullptr, RGN_COPY);
  ::OffsetRgn(device, -p->originH, -p->originV);
  ExtSelectClipRgn(hdc, device, mode);
  // The GDI calls above changed the region behind the region layer's back, so its recorded bounds
  // are brought up to date.
  VDRUpdateRgnBounds(gScratchRgn, nullptr);
}

// Makes the DC ready for one drawing operation. The flags name what the operation depends on; only
// what is both named and dirty is applied, and the rest stays dirty for a later operation. Scale
// is the exception and is checked on each call. Returns null if no DC can be had.
HDC VDRPreparePortDC(GrafPtr port, Boolean clipAndOrigin, UInt16 flags) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  HDC hdc = VDRAcquirePortDC(VDRPortRef(p));
  if (!hdc)
    return nullptr;
  if (p->scaleH != p->appliedScaleH || p->scaleV != p->appliedScaleV ||
      (p->dirty & kVDRDirtyScale)) {
    // A scale of 10000 gives an extent of 100, or 1:1, and 15000 gives 150. The lower limit of 1
    // keeps a tiny scale from yielding a zero extent.
    SetViewportExtEx(hdc, std::max(1, MulDiv(100, p->scaleH, 10000)),
                     std::max(1, MulDiv(100, p->scaleV, 10000)), nullptr);
    p->appliedScaleH = p->scaleH;
    p->appliedScaleV = p->scaleV;
    p->dirty &= ~kVDRDirtyScale;
  }
  if (!VDRNoWorldTransforms()) {
    // Mirroring has to be asked for. An operation that does not name it cancels a mirror left on
    // the port, which must then be set again before the next mirrored drawing.
    if (flags & kVDRDirtyMirror) {
      if (p->dirty & kVDRDirtyMirror)
        applyMirror(p, hdc);
    } else if (p->mirrorAxis >= 0) {
      p->mirrorAxis = -1;
      applyMirror(p, hdc);
    }
  }
  p->dirty &= ~kVDRDirtyMirror;
  if (clipAndOrigin)
    flags |= kVDRDirtyClip | kVDRDirtyOrigin;
  UInt16 apply = flags & p->dirty;
  if (apply & kVDRDirtyOrigin) {
    // Pattern brushes are lined up with local coordinates, so the brush origin follows the port's
    // origin modulo the 8-pixel pattern: an origin of 3 gives -3 & 7 = 5, the client pixel where
    // local 8 falls. GDI uses a new brush origin for brushes selected afterwards, so this must
    // come before makeBrush.
    if (p->brush)
      UnrealizeObject(p->brush);
    SetBrushOrgEx(hdc, -p->originH & 7, -p->originV & 7, nullptr);
    SetViewportOrgEx(hdc, -p->originH, -p->originV, nullptr);
  }
  if (apply & kVDRDirtyClip) {
    // At origin zero, local coordinates and device pixels agree and the clip can be used as it is.
    // Otherwise it is first cut to the port's bounds and then shifted into device pixels, which is
    // what SelectClipRgn expects.
    if (p->originH == 0 && p->originV == 0) {
      SelectClipRgn(hdc, VDRHRGN(p->clip));
    } else {
      Rect32 bounds;
      VDRGetPortBounds32(VDRPortRef(p), &bounds);
      VDRRectRgn32(gScratchRgn, &bounds);
      VDRCombineRgn(gScratchRgn, gScratchRgn, p->clip, RGN_AND);
      ::OffsetRgn(VDRHRGN(gScratchRgn), -p->originH, -p->originV);
      SelectClipRgn(hdc, VDRHRGN(gScratchRgn));
      VDRUpdateRgnBounds(gScratchRgn, nullptr);
    }
    // gScratchRgn can be reused at once, because SelectClipRgn has taken a copy of it.
    VDRSelectUpdateClip(p, hdc, RGN_AND);
  }
  // A missing pen is made even when its flag is clear, so an operation that needs one does not run
  // with the stock pen. Brush and font are treated alike.
  if ((apply & kVDRDirtyPen) || ((flags & kVDRDirtyPen) && !p->pen))
    makePen(p, hdc);
  if ((apply & kVDRDirtyBrush) || ((flags & kVDRDirtyBrush) && !p->brush))
    makeBrush(p, hdc);
  if ((apply & kVDRDirtyFont) || ((flags & kVDRDirtyFont) && !p->font))
    makeFont(p, hdc);
  if (apply & kVDRDirtyColours) {
    // These are the operation's colours, chosen by VDRSetOperationColours, and not directly the
    // port's own.
    SetTextColor(hdc, p->opTextColor | kPaletteRelative);
    SetBkColor(hdc, p->opBkColor | kPaletteRelative);
    p->appliedTextColor = p->opTextColor;
    p->appliedBkColor = p->opBkColor;
  }
  if (apply & kVDRDirtyModes) {
    SetROP2(hdc, kRop2[p->opMode & 7]);
    // In the "or" modes the white parts of text and patterns must leave the destination showing
    // through.
    SetBkMode(hdc, (p->opMode & 7) == 1 ? TRANSPARENT : OPAQUE);
    p->appliedRasterMode = p->opMode;
  }
  p->dirty &= ~apply;
  // Pen, brush and font are current after a (re)selection.
  if (flags & kVDRDirtyPen)
    p->dirty &= ~kVDRDirtyPen;
  if (flags & kVDRDirtyBrush)
    p->dirty &= ~kVDRDirtyBrush;
  return hdc;
}

// The angle is in tenths of a degree. The port must already have its DC, so this is called after
// preparing it. The transform replaces a mirror rather than adding to it.
void VDRSetRotationTransform(VDRPort *port, SInt32 cx, SInt32 cy, SInt32 angle) {
  if (!port || !port->hdc || VDRNoWorldTransforms())
    return;
  // Brings negative angles into range: -900 becomes 2700.
  while (angle < 0)
    angle += 3600;
  if (angle % 3600 == 0) {
    ModifyWorldTransform(port->hdc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(port->hdc, GM_COMPATIBLE);
    return;
  }
  double x = (angle % 3600) / kVDRTenthsPerRadian;
  XFORM t{};
  // At 900, a quarter turn, the point (10, 0) maps to (cx, cy + 10): clockwise on the screen,
  // since y grows downwards.
  t.eM11 = t.eM22 = float(std::cos(x));
  t.eM12 = float(std::sin(x));
  t.eM21 = float(-std::sin(x));
  t.eDx = float(cx);
  t.eDy = float(cy);
  SetGraphicsMode(port->hdc, GM_ADVANCED);
  SetWorldTransform(port->hdc, &t);
  port->transformActive = 1;
}

// Multiplies the port's scale by numer/denom on each axis: 3 over 2 turns 10000 into 15000. An
// axis with equal terms or a zero denominator is left alone. The old scale is saved with the
// vertical value first, for the caller to put back. No dirty flag is needed, as VDRPreparePortDC
// compares scales itself.
void VDRScalePortText(GrafPtr port, Point numer, Point denom, Point32 *saved) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (!p)
    return;
  if (saved)
    *saved = Point32{p->scaleV, p->scaleH};
  if (numer.h != denom.h && denom.h != 0)
    p->scaleH = MulDiv(p->scaleH, numer.h, denom.h);
  if (numer.v != denom.v && denom.v != 0)
    p->scaleV = MulDiv(p->scaleV, numer.v, denom.v);
}

// --- Port calls --------------------------------------------------------------------------------

void GetPort(GrafPtr *port) {
  if (port)
    *port = VDRPortRef(gVDRCurrentPort);
}

// Changes just the pointer; the DC moves to the new port when something is drawn there. Null
// leaves the current port in place.
void SetPort(GrafPtr port) {
  if (port)
    gVDRCurrentPort = VDRPortOf(port);
}

Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr *outOldPort) {
  VDRPort *old = gVDRCurrentPort;
  if (outOldPort)
    *outOldPort = VDRPortRef(old);
  SetPort(inNewPort);
  return old != gVDRCurrentPort;
}

// The new port also becomes the current one, through InitCPort. Release it with DisposePort.
CGrafPtr CreateNewPort() {
  auto *p = reinterpret_cast<VDRPort *>(AllocPtr(nullptr, sizeof(VDRPort)));
  if (!p)
    return nullptr;
  OpenCPort(VDRPortRef(p));
  return VDRPortRef(p);
}

// If this port was current, there is no current port afterwards until one is set.
void DisposePort(CGrafPtr port) {
  if (!port)
    return;
  CloseCPort(port);
  MemFreePtr(VDRPortOf(port));
}

// Reads the record, so the pointer must refer to memory that still exists; it tells an open port
// from a closed one, not from a freed one.
Boolean IsValidPort(CGrafPtr port) { return port && VDRPortOf(port)->clip != nullptr; }

// The device's size in pixels, moved by the origin: a client area 300 wide with a horizontal
// origin of 10 runs from 10 to 310. A port without a device gives an empty rectangle at its
// origin.
void VDRGetPortBounds32(GrafPtr port, Rect32 *rect) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (!rect)
    return;
  *rect = Rect32{0, 0, 0, 0};
  if (!p)
    return;
  switch (p->kind) {
  case kVDRPortWindow: {
    RECT rc{0, 0, 0, 0};
    GetClientRect(HWND(p->device), &rc);
    *rect = Rect32{rc.top, rc.left, rc.bottom, rc.right};
    break;
  }
  case kVDRPortPrinter:
    if (p->hdc)
      *rect = Rect32{0, 0, GetDeviceCaps(p->hdc, VERTRES), GetDeviceCaps(p->hdc, HORZRES)};
    break;
  case kVDRPortBitmap:
    if (p->device) {
      BITMAP bm{};
      GetObjectA(HBITMAP(p->device), sizeof bm, &bm);
      *rect = Rect32{0, 0, bm.bmHeight, bm.bmWidth};
    }
    break;
  default:
    break;
  }
  rect->top += p->originV;
  rect->bottom += p->originV;
  rect->left += p->originH;
  rect->right += p->originH;
}

Rect *GetPortBounds(CGrafPtr port, Rect *rect) {
  if (!rect)
    return rect;
  Rect32 r;
  VDRGetPortBounds32(port, &r);
  *rect = VDRRect32To16(r);
  return rect;
}

// The port's bounds, cut to the update clip if there is one. Other windows lying on top are not
// taken out.
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (!visRgn)
    return visRgn;
  Rect32 r;
  VDRGetPortBounds32(port, &r);
  VDRRectRgn32(visRgn, &r);
  VDRWindow *w = windowOf(port ? VDRPortOf(port) : gVDRCurrentPort);
  if (w && w->updateClip)
    SectRgn(visRgn, w->updateClip, visRgn);
  return visRgn;
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (p && clipRgn)
    CopyRgn(p->clip, clipRgn);
  return clipRgn;
}

// Copies the region, so the caller keeps its own. An equal clip is not marked dirty, which spares
// the DC a needless clip change.
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (!p || !clipRgn || EqualRgn(p->clip, clipRgn))
    return;
  CopyRgn(clipRgn, p->clip);
  p->dirty |= kVDRDirtyClip;
}

void SetClip(RgnHandle rgn) { SetPortClipRegion(VDRPortRef(gVDRCurrentPort), rgn); }

void GetClip(RgnHandle rgn) { GetPortClipRegion(VDRPortRef(gVDRCurrentPort), rgn); }

void ClipRect(const Rect *r) {
  if (!r)
    return;
  // Makes sure the scratch region exists before it is filled.
  VDRQD();
  RectRgn(gScratchRgn, r);
  SetClip(gScratchRgn);
}

// The clip keeps its numbers and so moves over the window with the coordinates. The update clip
// must stay on the same pixels, so it is shifted instead: going from origin 0 to 10, an edge at 5
// becomes 15, still client pixel 5.
void SetOrigin32(SInt32 h, SInt32 v) {
  VDRPort *p = gVDRCurrentPort;
  if (!p || (p->originH == h && p->originV == v))
    return;
  SInt32 dh = h - p->originH, dv = v - p->originV;
  p->originH = h;
  p->originV = v;
  VDRWindow *w = windowOf(p);
  if (w && w->updateClip) {
    Rect32 b;
    VDRUpdateRgnBounds(w->updateClip, &b);
    ::OffsetRgn(VDRHRGN(w->updateClip), dh, dv); // the same place of the window
    VDRUpdateRgnBounds(w->updateClip, nullptr);
  }
  p->dirty |= kVDRDirtyClip | kVDRDirtyOrigin;
  // A pattern's alignment depends on the origin, so patterned brushes and pens must be made again.
  if (p->brushStyle == kVDRBrushPattern)
    p->dirty |= kVDRDirtyBrush;
  if (p->penStyle == kVDRPenPattern && !VDRNoWorldTransforms())
    p->dirty |= kVDRDirtyPen;
}

void SetOrigin(SInt16 h, SInt16 v) { SetOrigin32(h, v); }

void VDRGetOrigin32(GrafPtr port, Point32 *origin) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (origin)
    *origin = p ? Point32{p->originV, p->originH} : Point32{0, 0};
}

// The port keeps a single pen width, reported here for both directions.
Point *GetPortPenSize(CGrafPtr port, Point *penSize) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (penSize)
    *penSize = p ? Point{SInt16(p->state.penWidth), SInt16(p->state.penWidth)} : Point{0, 0};
  return penSize;
}

Point *GetPortPenLocation(CGrafPtr port, Point *penLocation) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (penLocation)
    *penLocation = p ? Point{SInt16(p->state.penV), SInt16(p->state.penH)} : Point{0, 0};
  return penLocation;
}

SInt16 GetPortPenVisibility(CGrafPtr port) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  return p ? p->state.penVisibility : 0;
}

SInt32 GetPortPenMode(CGrafPtr port) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  return p ? p->state.penMode : 0;
}

RGBColor *GetPortForeColor(CGrafPtr port, RGBColor *foreColor) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (p && foreColor)
    *foreColor = p->state.foreColor;
  return foreColor;
}

RGBColor *GetPortBackColor(CGrafPtr port, RGBColor *backColor) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  if (p && backColor)
    *backColor = p->state.backColor;
  return backColor;
}

void VDRGetPortDrawState(VDRDrawState *block) {
  if (block && gVDRCurrentPort)
    *block = gVDRCurrentPort->state;
}

// The setters come first because they refresh what is derived from the state: COLORREFs, pattern
// kind and dirty flags. PenPat compares against the old pattern, so copying the block before it
// would hide the change. Pen width and text settings arrive without a comparison, hence the flags
// at the end.
void VDRSetPortDrawState(const VDRDrawState *block) {
  if (!block || !gVDRCurrentPort)
    return;
  PenPat(&block->penPat);
  RGBForeColor(&block->foreColor);
  RGBBackColor(&block->backColor);
  gVDRCurrentPort->state = *block;
  gVDRCurrentPort->dirty |= kVDRDirtyFont | kVDRDirtyPen;
}

// In the xor modes the operation uses black on white whatever the port's colours are, so that set
// pixels invert and clear ones change nothing; drawing twice then restores the picture.
void VDRSetOperationColours(VDRPort *port, SInt16 mode) {
  COLORREF text = (mode & 7) == 2 ? kVDRBlackRef : port->foreColor;
  COLORREF bk = (mode & 7) == 2 ? kVDRWhiteRef : port->backColor;
  if (text != port->opTextColor || bk != port->opBkColor) {
    port->opTextColor = text;
    port->opBkColor = bk;
    port->dirty |= kVDRDirtyColours;
  }
}

CGrafPtr GetQDGlobalsThePort() { return VDRPortRef(gVDRCurrentPort); }

// The pattern getters write through their argument, which must not be null, and set up the globals
// if nobody has yet.
Pattern *GetQDGlobalsWhite(Pattern *white) {
  *white = VDRQD().white;
  return white;
}
Pattern *GetQDGlobalsBlack(Pattern *black) {
  *black = VDRQD().black;
  return black;
}
Pattern *GetQDGlobalsGray(Pattern *gray) {
  *gray = VDRQD().gray;
  return gray;
}
Pattern *GetQDGlobalsLightGray(Pattern *ltGray) {
  *ltGray = VDRQD().ltGray;
  return ltGray;
}
Pattern *GetQDGlobalsDarkGray(Pattern *dkGray) {
  *dkGray = VDRQD().dkGray;
  return dkGray;
}

// --- Pen and colour state ------------------------------------------------------------------------

void PenSize(SInt16 width, SInt16 height) {
  if (!gVDRCurrentPort)
    return;
  // The larger dimension wins: a 3 by 1 pen becomes 3 wide in both directions.
  SInt32 w = std::max(width, height);
  if (gVDRCurrentPort->state.penWidth != w) {
    gVDRCurrentPort->state.penWidth = w;
    gVDRCurrentPort->dirty |= kVDRDirtyPen;
  }
}

// Needs no dirty flag, as VDRPreparePortDC works from opMode and not from this field.
void PenMode(SInt16 mode) {
  if (gVDRCurrentPort)
    gVDRCurrentPort->state.penMode = mode;
}

void PenPat(const Pattern *pat) {
  VDRPort *p = gVDRCurrentPort;
  if (!p || !pat)
    return;
  // Must be worked out before the new pattern overwrites the old one. The kind and the white test
  // below are refreshed in any case.
  bool changed = !samePattern(p->state.penPat, *pat);
  p->state.penPat = *pat;
  p->penFillKind = samePattern(*pat, kBlack) ? kVDRPenSolid : kVDRPenPattern;
  p->patternIsWhite = std::all_of(pat->pat, pat->pat + 8, [](UInt8 b) { return b == 0; });
  if (changed) {
    p->dirty |= kVDRDirtyBrush;
    if (!VDRNoWorldTransforms())
      p->dirty |= kVDRDirtyPen;
  }
}

// Leaves the pen's location and visibility alone.
void PenNormal() {
  if (!gVDRCurrentPort)
    return;
  PenSize(1, 1);
  PenMode(patCopy);
  PenPat(&kBlack);
}

// Hiding nests: each HidePen lowers the count by one and needs its own ShowPen to return to the
// earlier level.
void HidePen() {
  if (gVDRCurrentPort)
    --gVDRCurrentPort->state.penVisibility;
}

void ShowPen() {
  if (gVDRCurrentPort)
    ++gVDRCurrentPort->state.penVisibility;
}

void GetPen(Point *pt) {
  if (pt && gVDRCurrentPort)
    *pt = Point{SInt16(gVDRCurrentPort->state.penV), SInt16(gVDRCurrentPort->state.penH)};
}

void GetPenState(PenState *pnState) {
  if (!pnState || !gVDRCurrentPort)
    return;
  const VDRDrawState &s = gVDRCurrentPort->state;
  pnState->pnLoc = Point{SInt16(s.penV), SInt16(s.penH)};
  pnState->pnSize = Point{SInt16(s.penWidth), SInt16(s.penWidth)};
  pnState->pnMode = s.penMode;
  pnState->pnPat = s.penPat;
}

// Goes through the setters so that width and pattern mark the port dirty; the location needs no
// flag.
void SetPenState(const PenState *pnState) {
  if (!pnState || !gVDRCurrentPort)
    return;
  gVDRCurrentPort->state.penV = pnState->pnLoc.v;
  gVDRCurrentPort->state.penH = pnState->pnLoc.h;
  PenSize(pnState->pnSize.h, pnState->pnSize.v);
  PenMode(pnState->pnMode);
  PenPat(&pnState->pnPat);
}

void MoveTo(SInt16 h, SInt16 v) {
  if (gVDRCurrentPort) {
    gVDRCurrentPort->state.penH = h;
    gVDRCurrentPort->state.penV = v;
  }
}

void Move(SInt16 dh, SInt16 dv) {
  if (gVDRCurrentPort) {
    gVDRCurrentPort->state.penH += dh;
    gVDRCurrentPort->state.penV += dv;
  }
}

// Sets no dirty flag: VDRSetOperationColours notices the difference, so it has to run before the
// DC is prepared. The full 16-bit value is kept beside the COLORREF, so GetForeColor answers
// exactly what was set.
void RGBForeColor(const RGBColor *color) {
  if (!gVDRCurrentPort || !color)
    return;
  gVDRCurrentPort->state.foreColor = *color;
  gVDRCurrentPort->foreColor = VDRRGBToColorRef(color);
}

void RGBBackColor(const RGBColor *color) {
  if (!gVDRCurrentPort || !color)
    return;
  gVDRCurrentPort->state.backColor = *color;
  gVDRCurrentPort->backColor = VDRRGBToColorRef(color);
}

// BackPat: the port erases with its back colour alone; a GDI port keeps no
// background pattern, so the pattern is not looked at.
void BackPat(const Pattern *) {}

// LMGetHiliteRGB: the system's highlight colour.
void LMGetHiliteRGB(RGBColor *hiliteRGBValue) {
  if (hiliteRGBValue)
    VDRColorRefToRGB(GetSysColor(COLOR_HIGHLIGHT), hiliteRGBValue);
}

void GetForeColor(RGBColor *color) {
  if (color && gVDRCurrentPort)
    *color = gVDRCurrentPort->state.foreColor;
}

void GetBackColor(RGBColor *color) {
  if (color && gVDRCurrentPort)
    *color = gVDRCurrentPort->state.backColor;
}

namespace {

// Any value not listed, black among them, gives black.
RGBColor classicColour(SInt32 color) {
  switch (color) {
  case whiteColor:
    return {0xFFFF, 0xFFFF, 0xFFFF};
  case yellowColor:
    return {0xFC00, 0xF37D, 0x052F};
  case magentaColor:
    return {0xF2D7, 0x0856, 0x84EC};
  case redColor:
    return {0xDD6B, 0x08C2, 0x06A2};
  case cyanColor:
    return {0x0241, 0xAB54, 0xEAFF};
  case greenColor:
    return {0x0000, 0x8000, 0x11B0};
  case blueColor:
    return {0x0000, 0x0000, 0xD400};
  default:
    return {0, 0, 0};
  }
}

} // namespace

void ForeColor(SInt32 color) {
  RGBColor c = classicColour(color);
  RGBForeColor(&c);
}

void BackColor(SInt32 color) {
  RGBColor c = classicColour(color);
  RGBBackColor(&c);
}

// --- Coordinates and scrolling ----------------------------------------------------------------------
//
// Local coordinates are client pixels plus the port's origin; global ones
// are client coordinates of the MDI client. Ports that are no window's
// leave points unchanged.

void VDRLocalToGlobal32(Point32 *pt) {
  VDRWindow *w = windowOf(gVDRCurrentPort);
  if (!pt || !w)
    return;
  // The origin is taken off first, giving client pixels, the only thing MapWindowPoints
  // understands.
  POINT p{pt->h - gVDRCurrentPort->originH, pt->v - gVDRCurrentPort->originV};
  MapWindowPoints(HWND(gVDRCurrentPort->device), VDRGetMDIClient(), &p, 1);
  *pt = Point32{p.y, p.x};
}

void VDRGlobalToLocal32(Point32 *pt) {
  VDRWindow *w = windowOf(gVDRCurrentPort);
  if (!pt || !w)
    return;
  // The reverse of VDRLocalToGlobal32: map to client pixels first, then add the origin.
  POINT p{pt->h, pt->v};
  MapWindowPoints(VDRGetMDIClient(), HWND(gVDRCurrentPort->device), &p, 1);
  *pt = Point32{p.y + gVDRCurrentPort->originV, p.x + gVDRCurrentPort->originH};
}

void LocalToGlobal(Point *pt) {
  if (!pt)
    return;
  // Widened for the mapping and cut back to 16 bits afterwards, so results outside that range do
  // not survive.
  Point32 p{pt->v, pt->h};
  VDRLocalToGlobal32(&p);
  *pt = Point{SInt16(p.v), SInt16(p.h)};
}

void GlobalToLocal(Point *pt) {
  if (!pt)
    return;
  Point32 p{pt->v, pt->h};
  VDRGlobalToLocal32(&p);
  *pt = Point{SInt16(p.v), SInt16(p.h)};
}

namespace {

Rect *mapRect(CGrafPtr port, Rect *bounds, void (*map)(Point32 *)) {
  if (!bounds)
    return bounds;
  // The mapping functions work on the current port, so it is switched directly for the two calls
  // and then put back. A null port means the current one.
  VDRPort *saved = gVDRCurrentPort;
  if (port)
    gVDRCurrentPort = VDRPortOf(port);
  Point32 a{bounds->top, bounds->left}, b{bounds->bottom, bounds->right};
  map(&a);
  map(&b);
  gVDRCurrentPort = saved;
  *bounds = VDRRect32To16(Rect32{a.v, a.h, b.v, b.h});
  return bounds;
}

} // namespace

Rect *QDLocalToGlobalRect(CGrafPtr port, Rect *bounds) { return mapRect(port, bounds, VDRLocalToGlobal32); }

Rect *QDGlobalToLocalRect(CGrafPtr port, Rect *bounds) { return mapRect(port, bounds, VDRGlobalToLocal32); }

// ScrollRect: the update region it answers is in port coordinates (the
// origin applied), so that it can be erased through the port and added to
// the window's update region as it stands.
void ScrollRect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle updateRgn) {
  VDRPort *p = gVDRCurrentPort;
  VDRWindow *w = windowOf(p);
  // Without a window or with an empty rectangle nothing happens, and the caller's region keeps its
  // old contents.
  if (!r || EmptyRect(r) || !w)
    return;
  RgnHandle update = updateRgn ? updateRgn : NewRgn();
  if (!update)
    return;
  Rect32 bounds;
  VDRGetPortBounds32(VDRPortRef(p), &bounds);
  Rect32 rect = VDRRect16To32(*r);
  // The part whose image still lies inside the rectangle after the move. For 0 to 100 scrolled by
  // 10 it is 0 to 90, landing on 10 to 100; scrolled by -10 it is 10 to 100, landing on 0 to 90.
  Rect32 stays = rect;
  if (dh < 0)
    stays.left -= dh;
  else
    stays.right -= dh;
  if (dv < 0)
    stays.top -= dv;
  else
    stays.bottom -= dv;
  RgnHandle scratch = NewRgn();
  // Scrolled by its whole size or more: no pixel can be kept, so all of the rectangle that is
  // within the bounds and the clip needs redrawing.
  if (VDREmptyRect32(&stays)) {
    VDRRectRgn32(update, &rect);
    VDRRectRgn32(scratch, &bounds);
    SectRgn(update, scratch, update);
    SectRgn(update, p->clip, update);
  } else {
    SetEmptyRgn(update);
    if (dh || dv) {
      Rect32 moved{stays.top + dv, stays.left + dh, stays.bottom + dv, stays.right + dh};
      // Covers both source and destination, cut to the port's bounds, so that the strip being
      // uncovered is part of the scrolled area.
      Rect32 area{std::min(stays.top, moved.top), std::min(stays.left, moved.left),
                  std::max(stays.bottom, moved.bottom), std::max(stays.right, moved.right)};
      area = Rect32{std::max(area.top, bounds.top), std::max(area.left, bounds.left),
                    std::min(area.bottom, bounds.bottom), std::min(area.right, bounds.right)};
      VDRRectRgn32(update, &area);
      SectRgn(update, p->clip, update);
      Rect32 got = {0, 0, 0, 0};
      VDRUpdateRgnBounds(update, &got);
      HWND hwnd = HWND(p->device);
      // True when the clip takes nothing away from the area. The window itself can then be
      // scrolled; otherwise the scroll goes through the DC, whose clip keeps pixels outside it
      // untouched.
      if (IsRegionRectangular(update) && std::memcmp(&got, &area, sizeof got) == 0) {
        RECT client{area.left - p->originH, area.top - p->originV, area.right - p->originH,
                    area.bottom - p->originV};
        // The port's DC is given back before the window system moves the window's contents; the
        // next drawing fetches a new one.
        if (p->hdc)
          VDRReleasePortDC();
        ScrollWindowEx(hwnd, dh, dv, &client, &client, VDRHRGN(update), nullptr, 0);
      } else if (HDC hdc = VDRPreparePortDC(VDRPortRef(p), true, 0)) {
        RECT logical{area.left, area.top, area.right, area.bottom};
        ScrollDC(hdc, dh, dv, &logical, &logical, VDRHRGN(update), nullptr);
      }
      // The uncovered area comes back in client pixels: into port coordinates.
      ::OffsetRgn(VDRHRGN(update), p->originH, p->originV);
    }
  }
  DisposeRgn(scratch);
  // GDI wrote the region directly, so its recorded bounds are refreshed before EraseRgn and the
  // caller use it.
  VDRUpdateRgnBounds(update, nullptr);
  EraseRgn(update);
  // A region made here for want of the caller's is disposed of once the erasing is done.
  if (update != updateRgn)
    DisposeRgn(update);
}

// --- Port buffers ------------------------------------------------------------------------------------
//
// Windows ports draw straight into their window: there is no buffer to
// mark dirty, lock or flush, so these succeed without doing anything.

OSStatus QDAddRegionToDirtyRegion(CGrafPtr, RgnHandle) { return noErr; }
OSErr LockPortBits(GrafPtr) { return noErr; }
OSErr UnlockPortBits(GrafPtr) { return noErr; }

// DrawInterfaceMac.cpp - the Mac program's part of the drawing interface: graphics devices of off-screen images, the Quartz pen beside QuickDraw's, the Quartz origin, flushing, theme backgrounds and separators, screens and the start-up.
#include "framework/draw/DrawInterface.h"

#include "framework/draw/PixelImages.h"
#include "framework/draw/QuartzPorts.h"
#include "framework/draw/Scaling.h"
#include "framework/draw/StdProcs.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"
#include "framework/window/Views.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/Appearance.h"
#include "carbon/Displays.h"
#include "carbon/Fonts.h"
#include "carbon/Icons.h"
#include "carbon/MacMemory.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"

#include <cstdlib>

// Keeps QuickDraw's 16-bit port in step with the current window's QZ port, if it has one. Pen
// calls set the port first, with clamped values, then give the QZ port the unclamped ones. Both
// depend on _vx.currentWindow, which VXSetWindow changes together with the port or panel and the
// graphics device. gLastScreenDevice holds the screen's device while an off-screen image's is
// current, until ResetGDevice puts it back. VXInitGraf prepares the shared state and gives the
// focus layer its release hook.
const char *const kVXStdColorHex =
    "ffff0000000000008000000000000000ffff0000d999d999c0000000c000ffffffff0000";

namespace {

// QuickDraw coordinates end at 32767, so this leaves 167 units to spare beyond the largest origin.
constexpr int32_t kMaxPortOrigin = 32600; // beyond this the port origin stays at 0, 0

// Null without a current window or when that window has no QZ port, so callers test the result
// before using it.
QZPort *currentQZ() { return _vx.currentWindow ? VXGetWindowQZPort(_vx.currentWindow) : nullptr; }

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t clamp16(int32_t x) { return int16_t(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

// A non-negative realSystemFont marks all three values as read, so later calls return at once.
void readRealFonts() {
  if (realSystemFont >= 0)
    return;
  // One result packs the family in the high word and the size in the low word: 0x0003000C gives
  // family 3, size 12.
  uint32_t sys = uint32_t(GetScriptVariable(smSystemScript, smScriptSysFondSize));
  realSystemFont = int16_t(sys >> 16);
  realSysFontSize = int16_t(sys & 0xFFFF);
  realApplFont = int16_t(GetScriptVariable(smSystemScript, smScriptAppFond));
}

} // namespace

// --- Current window --------------------------------------------------------------------------

void ResetGDevice() {
  if (gLastScreenDevice) {
    SetGDevice(gLastScreenDevice);
    // Forgetting the device makes a repeated call harmless and lets the next off-screen switch
    // save afresh.
    gLastScreenDevice = nullptr;
  }
}

VXWindow *VXSetWindow(VXWindow *window) {
  VXWindow *previous = _vx.currentWindow;
  _vx.currentWindow = window;
  if (!window) {
    ResetGDevice();
    if (_vx.scratchPort)
      SetPort(_vx.scratchPort);
    return previous;
  }
  switch (window->type) {
  case kVXWindowOffScreen:
    SetPort(window->port);
    if (window->image && window->image->device) {
      // When one off-screen window follows another, the current device already belongs to an
      // image. Saving it again would lose the screen's device.
      if (!gLastScreenDevice)
        gLastScreenDevice = GetGDevice();
      SetGDevice(window->image->device);
    }
    break;
  case kVXWindowPrinting:
    ResetGDevice();
    SetPort(window->port);
    break;
  default:
    ResetGDevice();
    SetPanel(window->panel);
    break;
  }
  return previous;
}

// --- Pen -------------------------------------------------------------------------------------

void VXMoveTo(int32_t h, int32_t v) {
  MoveTo(clamp16(h), clamp16(v));
  if (QZPort *qz = currentQZ())
    QZMoveTo(qz, h, v);
}

void VXMove(int32_t dh, int32_t dv) {
  Move(clamp16(dh), clamp16(dv));
  if (QZPort *qz = currentQZ())
    QZMove(qz, dh, dv);
}

void VXSetPenWidth(int16_t width) {
  PenSize(width, width);
  if (QZPort *qz = currentQZ())
    QZSetPenSize(qz, width);
}

void VXPenNormal() {
  PenNormal();
  // PenNormal resets only QuickDraw's pen, so the QZ size, dash and cap are reset separately.
  if (QZPort *qz = currentQZ()) {
    QZSetPenSize(qz, 1);
    QZSetLineDash(qz, 0, 0, 0);
    (void)QZSetCapRound(qz, 1);
  }
}

void VXGetPenState(VXPenState *state) {
  PenState pen;
  GetPenState(&pen);
  state->pattern = pen.pnPat;
  // QuickDraw numbers pattern modes from patCopy, 8, so patXor, 10, is stored as 2.
  state->mode = uint8_t(pen.pnMode - patCopy);
  // The QZ values are preferred because the port's location may have been clamped. Pattern and
  // mode come from QuickDraw in either case.
  if (QZPort *qz = currentQZ()) {
    state->v = qz->penV;
    state->h = qz->penH;
    state->size = qz->penSize;
  } else {
    state->v = pen.pnLoc.v;
    state->h = pen.pnLoc.h;
    state->size = pen.pnSize.v;
  }
}

void VXSetPenState(const VXPenState *state) {
  PenMode(int16_t(state->mode + patCopy));
  PenPat(&state->pattern);
  PenSize(clamp16(state->size), clamp16(state->size));
  Point32 location = {state->v, state->h};
  Point pen;
  Point32To16(&location, &pen);
  MoveTo(pen.h, pen.v);
  if (QZPort *qz = currentQZ()) {
    QZMoveTo(qz, state->h, state->v);
    QZSetPenSize(qz, state->size);
  }
}

void VXLGetPenPosition(Point32 *point32) {
  if (QZPort *qz = currentQZ()) {
    *point32 = {qz->penV, qz->penH};
    return;
  }
  Point pen;
  GetPen(&pen);
  *point32 = {pen.v, pen.h};
}

// --- Text style ------------------------------------------------------------------------------

void VXGetTextStyle(TextStyle *style) {
  // Must run before the family and size substitutions below, which read the values it fills.
  readRealFonts();
  CGrafPtr port = _vx.currentWindow ? VXGetWindowPort(_vx.currentWindow) : GetQDGlobalsThePort();
  int16_t family = GetPortTextFont(port);
  if (family == systemFont)
    family = realSystemFont;
  else if (family == applFont)
    family = realApplFont;
  int16_t size = GetPortTextSize(port);
  if (size == 0)
    size = realSysFontSize;
  StorePortTextStyle(style, family, size, int16_t(GetPortTextFace(port)));
}

int16_t VXSetTextRotation(int16_t degrees) {
  VXWindow *window = _vx.currentWindow;
  // Without a window nothing is stored, and the answer 0 looks the same as an unrotated window's.
  if (!window)
    return 0;
  int16_t previous = window->textRotation;
  window->textRotation = degrees;
  return previous;
}

// --- Origin and flushing ---------------------------------------------------------------------

void VXSetOrigin(VXWindow *window, int32_t h, int32_t v) {
  if (!window)
    return;
  // SetOrigin acts on the current port, so the window is made current first and the caller's
  // window is restored at the end.
  VXWindow *previous = VXSetWindow(window);
  if (window->type != kVXWindowOnScreen || !window->view) {
    if (QZPort *qz = VXGetWindowQZPort(window))
      QZSetOrigin(qz, h, v);
    // Both axes must fit, or both become 0: h 40000 with v 10 leaves the port at 0, 0, while the
    // QZ port still gets 40000, 10.
    bool fits = std::abs(h) <= kMaxPortOrigin && std::abs(v) <= kMaxPortOrigin;
    int16_t left = fits ? int16_t(h) : 0, top = fits ? int16_t(v) : 0;
    SetOrigin(left, top);
    // The image shown moves with the port's coordinates, as a port's own
    // pixel map does.
    if (window->type == kVXWindowOffScreen && window->image && window->image->pixmap) {
      // Moves the bounds without resizing them: top 0, left 0, bottom 100, right 200 with origin h
      // 30, v 20 becomes 20, 30, 120, 230.
      Rect &bounds = (*window->image->pixmap)->bounds;
      OffsetRect(&bounds, int16_t(left - bounds.left), int16_t(top - bounds.top));
    }
  } else {
    SetViewOrigin32(window, h, v);
  }
  VXSetWindow(previous);
}

void VXFlushGraphics(VXWindow *window) {
  if (!window)
    return;
  // QZFlush takes no port, so it is called only while this window's QZ port is the live one.
  if (QZPort *qz = VXGetWindowQZPort(window); qz && QZLivePort() == qz)
    QZFlush();
  QDFlushPortBuffer(VXGetWindowPort(window), nullptr);
}

// --- Icons, backgrounds and separators -------------------------------------------------------

void VXSetBackgroundBrush(int16_t brush) {
  SInt16 depth = GetMainScreenDepth();
  Boolean colour = IsMainScreenColor();
  // Bit 0x4000 selects a background kind held in the low 14 bits: 0x4002 means kind 2. Other
  // values go on as a ThemeBrush.
  if (brush & 0x4000) {
    static const Rect kArea = {0, 0, 100, 100};
    (void)ApplyThemeBackground(ThemeBackgroundKind(brush & 0x3FFF), &kArea, kThemeStateActive,
                               depth, colour);
  } else {
    (void)SetThemeBackground(ThemeBrush(brush), depth, colour);
  }
  if (_vx.currentWindow && _vx.currentWindow->type == kVXWindowOnScreen && _vx.currentWindow->view)
    CXSynchControlBackground(_vx.currentWindow->view);
}

void VXDrawSeparator(int16_t firstH, int16_t firstV, int16_t secondH, int16_t secondV,
                     bool theme) {
  Rect r;
  Pt2Rect(Point{firstV, firstH}, Point{secondV, secondH}, &r);
  // A square, or two equal points, counts as vertical.
  bool vertical = r.bottom - r.top >= r.right - r.left;
  if (theme) {
    if (vertical) {
      // Collapses to the left edge, then widens by one pixel each way: left 10 gives a strip from
      // 9 to 11.
      r.right = r.left;
      InsetRect(&r, -1, 0);
    } else {
      r.bottom = r.top;
      InsetRect(&r, 0, -1);
    }
    if (_vx.currentWindow && _vx.currentWindow->type == kVXWindowOnScreen)
      SetupThePort();
    (void)DrawThemeSeparator(&r, kThemeStateActive);
    return;
  }
  DrawSeparatorLines(&r, vertical);
}

bool VXGetScreenBoundsForRect(const Rect *rect, Rect *out) {
  // Presets out to the main screen, so a rect that touches no screen still yields bounds beside
  // the false answer.
  GetMainScreenBounds(true, out);
  GDHandle main = GetMainDevice();
  int64_t best = 0;
  bool found = false;
  for (GDHandle device = DMGetFirstScreenDevice(true); device;
       device = DMGetNextScreenDevice(device, true)) {
    Rect bounds = (*device)->gdRect, overlap;
    if (!SectRect(rect, &bounds, &overlap))
      continue;
    // Computed in 64 bits because two sides of up to 65535 multiply past the 32-bit range.
    int64_t area = int64_t(overlap.bottom - overlap.top) * (overlap.right - overlap.left);
    // The strict comparison keeps the earlier device on a tie.
    if (!found || area > best) {
      best = area;
      found = true;
      *out = bounds;
      // The menu bar is taken off the answer only; the overlap was measured against the full
      // screen.
      if (device == main)
        out->top = int16_t(out->top + GetMBarHeight());
    }
  }
  return found;
}

// --- Start-up --------------------------------------------------------------------------------

void VXInitGraf() {
  InitDrawingState();
  gCXReleaseQuartzContext = QZReleaseContext; // the focus layer ends the live context
}

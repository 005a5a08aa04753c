// DrawInterfaceWin.cpp - the Windows program's part of the drawing interface: ports without device switching, the 32-bit pen and origin of the Windows Carbon layer, system colours for backgrounds, plain separators, screens and the start-up.
#include "framework/draw/DrawInterface.h"

#include "framework/draw/PixelImages.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"
#include "framework/window/Views.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/Fonts.h"

#include <algorithm>

const char *const kVXStdColorHex =
    "ffff0000000000008080000000000000dddd0000ccccccccffff0000ffffffffffff0000";

namespace {

constexpr int16_t kDefaultTextSize = 10; // what size 0 stands for

int16_t clamp16(int32_t x) { return int16_t(std::clamp<int32_t>(x, -32768, 32767)); }

// The layer's own pen of the current port, 32-bit.
VDRDrawState &penOf() { return VDRCurrentPort()->state; }

} // namespace

VXColor ColorFromCOLORREF(uint32_t colorref) {
  return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// --- Current window --------------------------------------------------------------------------

// There are no graphics devices to switch: nothing is ever saved.
void ResetGDevice() { gLastScreenDevice = nullptr; }

VXWindow *VXSetWindow(VXWindow *window) {
  VXWindow *previous = _vx.currentWindow;
  _vx.currentWindow = window;
  if (!window) {
    if (_vx.scratchPort)
      SetPort(_vx.scratchPort);
  } else if (window->type == kVXWindowOffScreen || window->type == kVXWindowPrinting) {
    SetPort(window->port);
  } else {
    SetPanel(window->panel);
  }
  return previous;
}

// --- Pen -------------------------------------------------------------------------------------

void VXMoveTo(int32_t h, int32_t v) {
  penOf().penH = h;
  penOf().penV = v;
}

void VXMove(int32_t dh, int32_t dv) {
  penOf().penH += dh;
  penOf().penV += dv;
}

void VXSetPenWidth(int16_t width) { PenSize(width, width); }

void VXPenNormal() { PenNormal(); }

void VXGetPenState(VXPenState *state) {
  PenState pen;
  GetPenState(&pen);
  state->pattern = pen.pnPat;
  state->mode = uint8_t(pen.pnMode - patCopy);
  state->v = penOf().penV;
  state->h = penOf().penH;
  state->size = penOf().penWidth;
}

void VXSetPenState(const VXPenState *state) {
  PenMode(int16_t(state->mode + patCopy));
  PenPat(&state->pattern);
  PenSize(clamp16(state->size), clamp16(state->size));
  VXMoveTo(state->h, state->v);
}

void VXLGetPenPosition(Point32 *point32) { *point32 = {penOf().penV, penOf().penH}; }

// --- Text style ------------------------------------------------------------------------------

// VXGetTextStyle: fonts 0 and 1 are both the layer's system face; size 0
// is 10 points.
void VXGetTextStyle(TextStyle *style) {
  CGrafPtr port = _vx.currentWindow ? VXGetWindowPort(_vx.currentWindow) : GetQDGlobalsThePort();
  int16_t family = GetPortTextFont(port);
  if (family == systemFont || family == applFont) {
    SInt16 size = 0, face = 0;
    VDRGetDefaultFont(&family, &size, &face);
  }
  const int16_t size = GetPortTextSize(port);
  StorePortTextStyle(style, family, size ? size : kDefaultTextSize, int16_t(GetPortTextFace(port)));
}

int16_t VXSetTextRotation(int16_t degrees) {
  VXWindow *window = _vx.currentWindow;
  if (!window)
    return 0;
  const int16_t previous = window->textRotation;
  window->textRotation = degrees;
  VDRTextRotation(degrees); // the layer's text drawing turns the text itself
  return previous;
}

// --- Origin and flushing ---------------------------------------------------------------------

// VXSetOrigin: a port's origin is 32-bit here, so it is set as asked.
void VXSetOrigin(VXWindow *window, int32_t h, int32_t v) {
  if (!window)
    return;
  VXWindow *previous = VXSetWindow(window);
  if (window->type != kVXWindowOnScreen || !window->view)
    SetOrigin32(h, v);
  else
    SetViewOrigin32(window, h, v);
  VXSetWindow(previous);
}

void VXFlushGraphics(VXWindow *window) {
  if (window)
    GdiFlush();
}

// --- Icons, backgrounds and separators -------------------------------------------------------

// VXSetBackgroundBrush: the system colour that stands for the brush; the
// theme's kinds (bit 0x4000) mean nothing here.
void VXSetBackgroundBrush(int16_t brush) {
  int element = -1;
  switch (brush) {
  case 1:
  case 3: element = COLOR_BTNFACE; break;
  case 4: element = COLOR_MENU; break;
  case 5: element = COLOR_HIGHLIGHT; break;
  default: break;
  }
  VXSetBackColor(element < 0 ? kVXColorWhite : ColorFromCOLORREF(GetSysColor(element)));
  if (_vx.currentWindow && _vx.currentWindow->type == kVXWindowOnScreen && _vx.currentWindow->view)
    CXSynchControlBackground(_vx.currentWindow->view);
}

// VXDrawSeparator: always the two plain lines; there is no theme separator.
void VXDrawSeparator(int16_t firstH, int16_t firstV, int16_t secondH, int16_t secondV, bool) {
  Rect r;
  Pt2Rect(Point{firstV, firstH}, Point{secondV, secondH}, &r);
  DrawSeparatorLines(&r, r.bottom - r.top >= r.right - r.left);
}

// VXGetScreenBoundsForRect: the work area of the monitor that shows most
// of rect.
bool VXGetScreenBoundsForRect(const Rect *rect, Rect *out) {
  const RECT r = {rect->left, rect->top, rect->right, rect->bottom};
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
  const bool found = monitor && GetMonitorInfoA(monitor, &info);
  if (!found) {
    monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!monitor || !GetMonitorInfoA(monitor, &info))
      return false;
  }
  *out = {clamp16(info.rcWork.top), clamp16(info.rcWork.left), clamp16(info.rcWork.bottom),
          clamp16(info.rcWork.right)};
  return found;
}

// --- Start-up --------------------------------------------------------------------------------

void VXInitGraf() { InitDrawingState(); }

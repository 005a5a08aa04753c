// GeometryMac.cpp - the Mac program's part of window geometry: the theme's frame metrics and bar widths, outer and client rectangles, the largest window on a screen, a printing window's page and the flush of a window's port buffer.
#include "framework/window/Geometry.h"

#include "framework/window/VXWindows.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PrintSession.h"

#include "framework/window/Framework.h"
#include "framework/window/Panels.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/Appearance.h"
#include "carbon/QuickDraw.h"

namespace {

constexpr int16_t kMaxRectInset = 2;     // the largest rectangle keeps off the screen's edges

// Frame metrics of a class and style: side width and title height.
struct FrameMetrics {
  int16_t side;
  int16_t title;
};

FrameMetrics frameMetrics(int16_t windowClass, int16_t style) {
  switch (windowClass) {
  case kVXClassDocument:
    return {7, 22};
  case kVXClassDialog:
    return style == 1 || style == 3 ? FrameMetrics{7, 22} : FrameMetrics{7, 0};
  case kVXClassFloating:
    return {5, 16};
  default:
    return style == 4 ? FrameMetrics{2, 0} : style == 5 ? FrameMetrics{0, 0} : FrameMetrics{1, 0};
  }
}

// Whether the class draws a title bar whose height the client loses.
bool hasTitleBar(int16_t windowClass, int16_t style) {
  return windowClass == kVXClassDocument || windowClass == kVXClassFloating ||
         (windowClass == kVXClassDialog && (style == 1 || style == 3));
}

int16_t overlap() { return _mx.scrollBarOverlap > 0 ? _mx.scrollBarOverlap : 1; }

bool onScreen(VXWindow *window) { return window && window->type == kVXWindowOnScreen && window->panel; }

} // namespace

// --- Frame metrics and bar strips --------------------------------------------------------------

void VXGetWindowMetrics(int16_t windowClass, int16_t style, uint32_t, int16_t *outLeft, int16_t *outRight,
                        int16_t *outTitle) {
  FrameMetrics m = frameMetrics(windowClass, style);
  if (outLeft)
    *outLeft = m.side;
  if (outRight)
    *outRight = m.side;
  if (outTitle)
    *outTitle = m.title ? int16_t(m.title - m.side) : 0;
}

int16_t VXCalcStructureBarWidth(VXWindow *window, int16_t windowClass) {
  if (onScreen(window))
    return int16_t((*window->panel)->scrollBarWidth - overlap());
  SInt32 metric = 0;
  int16_t width;
  if (windowClass == kVXClassFloating)
    width = GetThemeMetric(kThemeMetricSmallScrollBarWidth, &metric) == noErr ? int16_t(metric) : 11;
  else if (_mx.scrollBarWidth > 0)
    width = _mx.scrollBarWidth;
  else
    width = GetThemeMetric(kThemeMetricScrollBarWidth, &metric) == noErr ? int16_t(metric) : 15;
  return int16_t(width - overlap());
}

void OuterRectToClientRect(int16_t windowClass, int16_t style, uint32_t creationFlags, Rect *rect) {
  FrameMetrics m = frameMetrics(windowClass, style);
  InsetRect(rect, m.side, m.side);
  Point strips;
  CalcDecorationWidths(windowClass, style, creationFlags, &strips);
  rect->bottom = int16_t(rect->bottom - strips.v);
  rect->right = int16_t(rect->right - strips.h);
  if (hasTitleBar(windowClass, style) && m.title)
    rect->top = int16_t(rect->top + m.title - m.side);
}

void VXCalcMaxWindowRect(int16_t windowClass, int16_t style, uint32_t creationFlags, const Rect *screenRect,
                         Rect *out) {
  if (screenRect)
    *out = *screenRect;
  else
    GetMainScreenBounds(true, out);
  OuterRectToClientRect(windowClass, style, creationFlags, out);
  InsetRect(out, kMaxRectInset, kMaxRectInset);
}


void GetPrintingPageRect(VXWindow *window, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  VXPrintMetrics metrics;
  if (!window || !window->printRecord || !VXGetPrintingMetrics(window->printRecord, &metrics))
    return;
  auto clamp16 = [](int32_t x) { return int16_t(x < 0 ? 0 : x > 32767 ? 32767 : x); };
  *out = Rect{0, 0, clamp16(metrics.pageHeight), clamp16(metrics.pageWidth)};
}

// Positions are global coordinates, the screen's.
void GetWindowContentCorner(VXWindow *window, Point *out) {
  Rect content = {0, 0, 0, 0};
  (void)GetWindowBounds(window->cxWindow->window, kWindowContentRgn, &content);
  *out = Point{content.top, content.left};
}

void WindowPositionToGlobal(VXWindow *, Rect *) {}

void FlushDirtyPortBuffer(VXWindow *window) {
  if (window && QDIsPortBufferDirty(VXGetWindowPort(window)))
    VXFlushGraphics(window);
}

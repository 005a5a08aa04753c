// Scaling.cpp - the scaling of a framework window's drawing and its origins, shared by both programs; the rounding of one coordinate is the platform's (VXScaleValue).
#include "framework/draw/Scaling.h"

#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"
#include "framework/window/VXWindows.h"
#include "framework/window/Views.h"

#include "carbon/QuickDraw.h"

namespace {

// Limits to the 16-bit range instead of wrapping: 40000 becomes 32767, where a plain cast would
// give a negative coordinate.
int16_t clamp16(int32_t x) { return int16_t(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

} // namespace

// --- Scaling of a framework window -----------------------------------------------------------

bool GetScalingNumerators(const VXWindow *window, int32_t out[2]) {
  // Both factors are set before any return, so the caller has valid numbers even when the answer
  // is false. Index 0 is vertical and index 1 horizontal, the order of v and h in a Point.
  out[0] = out[1] = kVXScaleOne;
  if (!window || !(window->flags & kVXWindowScaled))
    return false;
  out[0] = window->vScale;
  out[1] = window->hScale;
  switch (window->altView) {
  case 0: out[0] = kVXScaleOne; break; // the top strip scrolls only horizontally
  case 1: out[1] = kVXScaleOne; break; // the left strip only vertically
  // The corner pane scrolls on neither axis, so the answer is false and the conversion functions
  // leave their values untouched.
  case 2: out[0] = out[1] = kVXScaleOne; return false;
  default: break;
  }
  return true;
}

void PointsToScale(const VXWindow *window, Point *points, int32_t n) {
  int32_t f[2];
  // When no scaling applies the points stay exactly as they are, without passing through any
  // rounding.
  if (n <= 0 || !GetScalingNumerators(window, f))
    return;
  for (int32_t i = 0; i < n; ++i)
    points[i] = {clamp16(VXScaleValue(points[i].v, f[0])), clamp16(VXScaleValue(points[i].h, f[1]))};
}

void LPointsToScale(const VXWindow *window, Point32 *points32, int32_t n) {
  int32_t f[2];
  if (n <= 0 || !GetScalingNumerators(window, f))
    return;
  for (int32_t i = 0; i < n; ++i)
    points32[i] = {VXScaleValue(points32[i].v, f[0]), VXScaleValue(points32[i].h, f[1])};
}

// Reverses PointsToScale, with the same limits: a small factor can push a 16-bit coordinate out of
// range, as 20000 divided by 0.5 gives 40000 and is held at 32767.
void PointsFromScale(const VXWindow *window, Point *points, int32_t n) {
  int32_t f[2];
  if (n <= 0 || !GetScalingNumerators(window, f))
    return;
  for (int32_t i = 0; i < n; ++i)
    points[i] = {clamp16(VXUnscaleValue(points[i].v, f[0])),
                 clamp16(VXUnscaleValue(points[i].h, f[1]))};
}

void LPointsFromScale(const VXWindow *window, Point32 *points32, int32_t n) {
  int32_t f[2];
  if (n <= 0 || !GetScalingNumerators(window, f))
    return;
  for (int32_t i = 0; i < n; ++i)
    points32[i] = {VXUnscaleValue(points32[i].v, f[0]), VXUnscaleValue(points32[i].h, f[1])};
}

void LDimensionsToScale(const VXWindow *window, int32_t *values32, int32_t n, int16_t axis) {
  int32_t f[2];
  if (n <= 0 || !GetScalingNumerators(window, f))
    return;
  // Any non-zero axis counts as horizontal.
  for (int32_t i = 0; i < n; ++i)
    values32[i] = VXScaleValue(values32[i], f[axis ? 1 : 0]);
}

// The far edges get 1 added after scaling the last pixel inside, for the
// main pane as for split panes: with 0 a rect at factor 1.0 would lose its
// last row and column.
void LRectToNoEmptyScale(const VXWindow *window, Rect32 *rect32) {
  int32_t f[2];
  if (EmptyRect32(rect32) || !GetScalingNumerators(window, f))
    return;
  Rect32 r = *rect32;
  r.top = VXScaleValue(r.top, f[0]);
  r.left = VXScaleValue(r.left, f[1]);
  // At factor 2.0, edges 0 and 10 become 0 and 9 * 2 + 1 = 19. At 0.5, edges 10 and 11 become 5
  // and 6, so a one-pixel row is still there.
  r.bottom = VXScaleValue(r.bottom - 1, f[0]) + kVXFarEdgeAdjustment;
  r.right = VXScaleValue(r.right - 1, f[1]) + kVXFarEdgeAdjustment;
  if (r.bottom <= r.top && f[0] < kVXScaleOne)
    r.bottom = r.top + 1;
  if (r.right <= r.left && f[1] < kVXScaleOne)
    r.right = r.left + 1;
  *rect32 = r;
}

void RectToNoEmptyScale(const VXWindow *window, Rect *rect) {
  Rect32 r;
  Rect16To32(rect, &r);
  // Works through the 32-bit version, so both kinds of rect follow the same edge rule.
  LRectToNoEmptyScale(window, &r);
  Rect32To16(&r, rect);
}

// --- Origins and translation -----------------------------------------------------------------

void CalcLogicalOrigin(VXWindow *window, Point32 *out32) {
  *out32 = {0, 0};
  if (!window || window->type != kVXWindowOnScreen || !window->view)
    return;
  // The 1 added to each edge steps over the panel's border. A panel at top 20, left 30 with a pane
  // scrolled down by 100 gives v = 121 and h = 31.
  const Rect &panelRect = (*window->panel)->rect;
  *out32 = {panelRect.top + 1, panelRect.left + 1};
  if (Pane pane = VXGetCurrentPane(window)) {
    out32->v += (*pane)->originV;
    out32->h += (*pane)->originH;
  }
}

void LPointsToPad(VXWindow *window, Point32 *points32, int32_t n) {
  Point32 origin;
  CalcLogicalOrigin(window, &origin);
  for (int32_t i = 0; i < n; ++i) {
    points32[i].v += origin.v;
    points32[i].h += origin.h;
  }
  // The origin is in scaled units, so it must be added before the scale is removed. At factor 2.0,
  // point v = 9 with origin 121 gives 130, then 65.
  LPointsFromScale(window, points32, n);
}

void GetVXWindowGlobalOrigin(VXWindow *window, Point *out) {
  *out = {0, 0};
  if (!window)
    return;
  CGrafPtr port = VXGetWindowPort(window);
  Rect bounds;
  GetPortBounds(port, &bounds);
  Point p = {bounds.top, bounds.left};
  // Other windows, and those with no panel, answer the corner of the port itself.
  if (window->type == kVXWindowOnScreen && window->panel) {
    p.v = int16_t(p.v + (*window->panel)->rect.top + 1);
    p.h = int16_t(p.h + (*window->panel)->rect.left + 1);
  }
  CGrafPtr previous = nullptr;
  // LocalToGlobal converts from the current port, so the window's port is made current for that
  // one call and the previous one is put back.
  QDSwapPort(port, &previous);
  LocalToGlobal(&p);
  QDSwapPort(previous, nullptr);
  *out = p;
}

void VXTranslatePoints(VXWindow *fromWindow, VXWindow *toWindow, Point *points, int32_t n) {
  // Null takes part as the screen, because GetVXWindowGlobalOrigin answers 0,0 for it. If either
  // window is of another type, the points are left unchanged.
  auto takesPart = [](VXWindow *w) { return !w || w->type == kVXWindowOnScreen; };
  if (fromWindow == toWindow || n <= 0 || !takesPart(fromWindow) || !takesPart(toWindow))
    return;
  Point from, to;
  {
    FocusGuard focus;
    GetVXWindowGlobalOrigin(fromWindow, &from);
    GetVXWindowGlobalOrigin(toWindow, &to);
  }
  // Each point goes through global coordinates: with the source at v = 100 and the target at 40, v
  // = 5 becomes 65.
  for (int32_t i = 0; i < n; ++i)
    points[i] = {int16_t(points[i].v + from.v - to.v), int16_t(points[i].h + from.h - to.h)};
}

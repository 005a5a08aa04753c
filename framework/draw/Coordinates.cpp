// Coordinates.cpp - point and rectangle arithmetic, 32-bit conversions, rotation and mirroring, shared by both programs.
//
// Divisions: fixed point; 16-bit operations; 32-bit rectangles and points;
// rotation and mirroring.
#include "framework/draw/Coordinates.h"

#include <cmath>
#include <cstdlib>

namespace {

// Stateless arithmetic on points and rectangles, with most results written through pointers. Plain
// 16-bit sums are cast back and so wrap, while conversions from 32 bits go through this clamp and
// stop at the ends of the range. The 16-bit rotation and radius functions widen their input, call
// the 32-bit form and clamp what comes back. Rectangle transforms turn two opposite corners, let
// Pt2Rect order them again and then shift by up to one pixel.
int16_t clamp16(int32_t x) { return int16_t(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

} // namespace

// --- Fixed point ---------------------------------------------------------------------------

int32_t MulShift24(int32_t a, int32_t b) {
  // Widening a before llabs keeps even the most negative value representable. The added 0x800000
  // is half of 2^24: a = -3 with b = 0x800000 (0.5) gives magnitude 2 and so -2.
  int64_t magnitude = (std::llabs(int64_t(a)) * int64_t(b) + 0x800000) >> 24;
  return int32_t(a < 0 ? -magnitude : magnitude);
}

// --- 16-bit operations ---------------------------------------------------------------------

void VXSetRect(Rect *rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *rect = {top, left, bottom, right};
}

void VXSetEmptyRect(Rect *rect) { *rect = kVXEmptyUnionRect; }

bool VXEqualRect(const Rect *a, const Rect *b) {
  return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

void VXOffsetRect(Rect *rect, int16_t dh, int16_t dv) {
  rect->top = int16_t(rect->top + dv);
  rect->bottom = int16_t(rect->bottom + dv);
  rect->left = int16_t(rect->left + dh);
  rect->right = int16_t(rect->right + dh);
}

void VXAddPt(Point *out, Point a, Point b) { *out = {int16_t(a.v + b.v), int16_t(a.h + b.h)}; }

void VXDiffPt(Point *out, Point a, Point b) { *out = {int16_t(a.v - b.v), int16_t(a.h - b.h)}; }

void VXLDiffPt(Point32 *out, const Point32 *a, const Point32 *b) {
  *out = {a->v - b->v, a->h - b->h};
}

void VXGetPointsBounds(const Point *points, int32_t n, Rect *out) {
  if (n < 1) {
    VXSetEmptyRect(out);
    return;
  }
  Pt2Rect(points[0], points[0], out);
  for (int32_t i = 1; i < n; ++i) {
    Rect spanned;
    Pt2Rect(points[0], points[i], &spanned);
    UnionRect(out, &spanned, out);
  }
}

// --- 32-bit rectangles and points ----------------------------------------------------------

void Point32To16(const Point32 *p32, Point *out) { *out = {clamp16(p32->v), clamp16(p32->h)}; }

void Rect16To32(const Rect *r, Rect32 *out32) { *out32 = {r->top, r->left, r->bottom, r->right}; }

Rect *Rect32To16(const Rect32 *r32, Rect *out) {
  *out = {clamp16(r32->top), clamp16(r32->left), clamp16(r32->bottom), clamp16(r32->right)};
  return out;
}

void OffsetRect32(Rect32 *r, int32_t dh, int32_t dv) {
  r->top += dv;
  r->bottom += dv;
  r->left += dh;
  r->right += dh;
}

// Nothing stops the edges from crossing: 0 and 10 inset by 6 become 6 and 4, which EmptyRect32
// reports as empty.
void InsetRect32(Rect32 *r, int32_t dh, int32_t dv) {
  r->top += dv;
  r->bottom -= dv;
  r->left += dh;
  r->right -= dh;
}

bool SectRect32(const Rect32 *a, const Rect32 *b, Rect32 *out) {
  // Built in a local first, so out may be the same rectangle as a or b. Rectangles that only share
  // an edge do not overlap.
  Rect32 s = {a->top > b->top ? a->top : b->top, a->left > b->left ? a->left : b->left,
              a->bottom < b->bottom ? a->bottom : b->bottom,
              a->right < b->right ? a->right : b->right};
  *out = s;
  return s.top < s.bottom && s.left < s.right;
}

void PinRect32(Point32 *point32, const Rect32 *rect, uint32_t flags) {
  int32_t inside = int32_t(flags & 1);
  if (point32->h < rect->left)
    point32->h = rect->left;
  if (point32->v < rect->top)
    point32->v = rect->top;
  // Tested after the left edge, so in an empty rectangle the right edge wins. With right at 10, a
  // point at 12 goes to 9 when bit 0 is set, the last column inside, else to 10.
  if (point32->h >= rect->right)
    point32->h = rect->right - inside;
  if (point32->v >= rect->bottom)
    point32->v = rect->bottom - inside;
}

bool EmptyRect32(const Rect32 *r) { return r->bottom <= r->top || r->right <= r->left; }

// --- Rotation and mirroring ----------------------------------------------------------------

void VXTransformPoints(int16_t transform, Point *points, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    Point p = points[i];
    switch (transform & kVXTransformTurnMask) {
    case 1: p = {p.h, int16_t(-p.v)}; break;
    case 2: p = {int16_t(-p.v), int16_t(-p.h)}; break;
    case 3: p = {int16_t(-p.h), p.v}; break;
    default: break;
    }
    if (transform & kVXTransformMirror)
      p.h = int16_t(-p.h);
    points[i] = p;
  }
}

void GetGrafRectTransformAdjustments(int16_t transform, int16_t *dh, int16_t *dv) {
  // Negating an axis turns pixels 2 to 4, edges 2 and 5, into -4 to -2, but the negated edges are
  // -5 and -2, one too low. Each negated axis therefore needs 1 added: h for turn 1, both for turn
  // 2, v for turn 3.
  static const int16_t kShift[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; // {dh, dv} by turn
  *dh = kShift[transform & kVXTransformTurnMask][0];
  *dv = kShift[transform & kVXTransformTurnMask][1];
  // The mirror negates h once more, which cancels an earlier negation or adds the only one.
  if (transform & kVXTransformMirror)
    *dh = int16_t(*dh ^ 1);
}

void VXAdjustTransformedGrafRect(int16_t transform, Rect *rect) {
  int16_t dh, dv;
  GetGrafRectTransformAdjustments(transform, &dh, &dv);
  VXOffsetRect(rect, dh, dv);
}

void VXTransformGrafRect(int16_t transform, Rect *rect) {
  // The corners are copied out before rect is overwritten. With turn 1, top, left, bottom, right
  // of 0, 0, 2, 3 become 0, -2, 3, 0, and the shift makes them 0, -1, 3, 1.
  Point corners[2] = {{rect->top, rect->left}, {rect->bottom, rect->right}};
  VXTransformPoints(transform, corners, 2);
  Pt2Rect(corners[0], corners[1], rect);
  VXAdjustTransformedGrafRect(transform, rect);
}

void VXLRotatePoint(Point32 *point32, const Point32 *centre32, int32_t angle) {
  int32_t dv = point32->v - centre32->v, dh = point32->h - centre32->h;
  switch (angle) {
  case 90: *point32 = {centre32->v + dh, centre32->h - dv}; break;
  case 180: *point32 = {centre32->v - dv, centre32->h - dh}; break;
  case 270:
  case -90: *point32 = {centre32->v - dh, centre32->h + dv}; break;
  case 1: point32->h = centre32->h - dh; break;
  case 2: point32->v = centre32->v - dv; break;
  default: break;
  }
}

void VXRotatePoint(Point *point, Point centre, int16_t angle) {
  // In 32 bits the turned point may leave the 16-bit range before it is clamped: h 20000 turned
  // 180 about 30000 gives 40000, stored as 32767.
  Point32 p = {point->v, point->h}, c = {centre.v, centre.h};
  VXLRotatePoint(&p, &c, angle);
  Point32To16(&p, point);
}

void LGetRadiusPointTenthDegrees(const Point32 *centre32, int32_t radiusH, int32_t radiusV,
                                 int32_t angle, Point32 *out32) {
  angle %= 3600;
  if (angle < 0)
    angle += 3600;
  // Turns clockwise from 12 o'clock into counterclockwise from 3 o'clock, as sin and cos expect: 0
  // becomes 900, straight up, and 2700 becomes -1800, then 1800.
  int32_t a = 900 - angle;
  if (a < 0)
    a += 3600;
  double radians = a / 572.95827909;
  *out32 = {int32_t(centre32->v - roundtol(radiusV * std::sin(radians))),
            int32_t(centre32->h + roundtol(radiusH * std::cos(radians)))};
}

void GetRadiusPoint(Point centre, int16_t radiusH, int16_t radiusV, int16_t degrees, Point *out) {
  Point32 c = {centre.v, centre.h}, p;
  LGetRadiusPointTenthDegrees(&c, radiusH, radiusV, int32_t(degrees) * 10, &p);
  Point32To16(&p, out);
}


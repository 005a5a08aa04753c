// Coordinates.h - 16- and 32-bit points and rectangles, 8.24 fixed-point arithmetic, rotation and mirroring of points.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/ToolboxUtils.h"

inline constexpr int32_t kVXScaleOne = 0x1000000; // 1.0 in 8.24 fixed point

/// The start value for accumulating bounds: any union overrides it.
inline constexpr Rect kVXEmptyUnionRect = {32767, 32767, -32767, -32767};

// Transform codes of rotated drawing: bits 0-1 quarter turns, bit 2 mirror.
inline constexpr int16_t kVXTransformTurnMask = 3;
inline constexpr int16_t kVXTransformMirror = 4;

// --- Fixed-point arithmetic ---------------------------------------------------------------

/// a x b / 2^24 with a 64-bit product, rounded half away from zero.
int32_t MulShift24(int32_t a, int32_t b);

// --- 16-bit operations ---------------------------------------------------------------------

void VXSetRect(Rect *rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void VXSetEmptyRect(Rect *rect);
bool VXEqualRect(const Rect *a, const Rect *b);
void VXOffsetRect(Rect *rect, int16_t dh, int16_t dv);
void VXAddPt(Point *out, Point a, Point b);
/// out = a - b.
void VXDiffPt(Point *out, Point a, Point b);
void VXLDiffPt(Point32 *out, const Point32 *a, const Point32 *b);
/// n below 1: the empty-union rect; otherwise the union of the rects spanned
/// by the first point and each other (one point: both corners that point).
void VXGetPointsBounds(const Point *points, int32_t n, Rect *out);

// --- 32-bit rectangles and points ----------------------------------------------------------

/// Each coordinate clamped to -32768..32767.
void Point32To16(const Point32 *p32, Point *out);
void Rect16To32(const Rect *r, Rect32 *out32);
/// Both corners clamped; answers out.
Rect *Rect32To16(const Rect32 *r32, Rect *out);
void OffsetRect32(Rect32 *r, int32_t dh, int32_t dv);
/// Top and bottom move toward each other by dv, left and right by dh.
void InsetRect32(Rect32 *r, int32_t dh, int32_t dv);
/// out = the overlap (written even when empty); true when it is not empty.
bool SectRect32(const Rect32 *a, const Rect32 *b, Rect32 *out);
/// Pins a point into rect: at or past the right (bottom) edge it becomes
/// right (bottom) minus flags bit 0.
void PinRect32(Point32 *point32, const Rect32 *rect, uint32_t flags);
bool EmptyRect32(const Rect32 *r);

// --- Rotation and mirroring ----------------------------------------------------------------

/// Rotation 1 maps (v, h) to (h, -v), 2 to (-v, -h), 3 to (-h, v); then the
/// mirror bit negates h.
void VXTransformPoints(int16_t transform, Point *points, int32_t n);
/// The one-pixel shift that keeps a transformed rect on the same pixels.
void GetGrafRectTransformAdjustments(int16_t transform, int16_t *dh, int16_t *dv);
void VXTransformGrafRect(int16_t transform, Rect *rect);
void VXAdjustTransformedGrafRect(int16_t transform, Rect *rect);
/// The point turned about centre by 90, 180 or 270 (-90) degrees, or
/// mirrored across it (angle 1 horizontally, 2 vertically); other angles
/// leave it. The 16-bit form clamps.
void VXLRotatePoint(Point32 *point32, const Point32 *centre32, int32_t angle);
void VXRotatePoint(Point *point, Point centre, int16_t angle);
/// The point on the ellipse of radii (radiusH, radiusV) about centre at an
/// angle in tenths of a degree clockwise from 12 o'clock.
void LGetRadiusPointTenthDegrees(const Point32 *centre32, int32_t radiusH, int32_t radiusV,
                                 int32_t angle, Point32 *out32);
/// The same in whole degrees and 16-bit points.
void GetRadiusPoint(Point centre, int16_t radiusH, int16_t radiusV, int16_t degrees, Point *out);


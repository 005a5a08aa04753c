// Scaling.h - the 8.24 fixed-point scaling of a framework window, its logical origin, and points between windows.
//
// A framework window may draw at a zoom factor per axis: two 8.24 numbers
// (kVXScaleOne = 1.0) that apply while its scaling flag is set. While a
// split pane is current the factor along the pane's fixed axis is 1.0
// (pane 0, the top strip, is not scaled vertically; pane 1, the left strip,
// not horizontally; the corner pane 2 not at all).
#pragma once

#include "framework/draw/Coordinates.h"

struct VXWindow;

/// Added to the far edges of a scaled rect (after scaling the last pixel
/// inside), in the main pane as in split panes.
inline constexpr int32_t kVXFarEdgeAdjustment = 1;

// --- Scaling of a framework window -----------------------------------------------------------

/// One coordinate multiplied by an 8.24 factor, and divided by it: the
/// platform's rounding (MulShift24 and MulDiv32 in the Mac program).
int32_t VXScaleValue(int32_t x, int32_t factor);
int32_t VXUnscaleValue(int32_t x, int32_t factor);

/// out = the window's vertical and horizontal factors after the alt-view
/// rule; answers whether scaling applies (false for the corner pane).
bool GetScalingNumerators(const VXWindow *window, int32_t out[2]);
void PointsToScale(const VXWindow *window, Point *points, int32_t n);
void LPointsToScale(const VXWindow *window, Point32 *points32, int32_t n);
void PointsFromScale(const VXWindow *window, Point *points, int32_t n);
void LPointsFromScale(const VXWindow *window, Point32 *points32, int32_t n);
/// Lengths scaled by the factor of one axis (0 vertical, 1 horizontal).
void LDimensionsToScale(const VXWindow *window, int32_t *values32, int32_t n, int16_t axis);
/// Scales a rect for drawing so that a non-empty rect never vanishes: the
/// far edges are scaled as the last pixel inside and then one past it, and
/// a rect shrunk by a factor below 1.0 keeps at least one pixel on each
/// axis. An empty rect is left as it is.
void RectToNoEmptyScale(const VXWindow *window, Rect *rect);
void LRectToNoEmptyScale(const VXWindow *window, Rect32 *rect32);

// --- Origins and translation -----------------------------------------------------------------

/// 0,0 unless an on-screen window with a view: its panel's interior
/// top-left plus the current pane's scroll origin.
void CalcLogicalOrigin(VXWindow *window, Point32 *out32);
/// Window points to pad points: the logical origin added, the scale removed.
void LPointsToPad(VXWindow *window, Point32 *points32, int32_t n);
/// The global position of the window's panel interior; 0,0 for none.
void GetVXWindowGlobalOrigin(VXWindow *window, Point *out);
/// Points from one window's local coordinates to another's (null: the
/// screen); only on-screen windows take part.
void VXTranslatePoints(VXWindow *fromWindow, VXWindow *toWindow, Point *points, int32_t n);

// StdProcs.h - the standard drawing procedures: shapes, lines, polygons, regions, pixels and round lines on the current drawing window.
//
// The 16-bit procedures scale their coordinates by the window's scale and
// draw with QuickDraw on its port; while the window records a display list
// they hand their arguments to the recorder instead. The 32-bit and render
// procedures draw only through the window's QZ port (without one they draw
// nothing; the 32-bit line still moves the pen). Empty rectangles, counts
// of 0 and failed allocations draw nothing. Every procedure leaves the
// pen size as it found it, and lines and framed polygons leave the pen at
// the unscaled end point.
#pragma once

#include "framework/draw/GrafProcs.h"

struct QZPort;
struct VXWindow;

/// Verb -> Quartz drawing code of the render procedures (frame strokes,
/// paint fills, erase fills with the background colour, invert draws
/// nothing, fill fills).
extern const int16_t gQZRenderCodeMap[5];
/// Pen sizes of lines at 45 degrees, by pen size 0-13.
extern const int16_t g45WidthTable[14];
/// The one QuickDraw polygon every 16-bit polygon call reuses, and its size.
extern PolyHandle gPoly;
extern int32_t gPolySize;

/// The most points a 16-bit polygon can hold (its size word is 16-bit).
inline constexpr int32_t kVXMaxPolyPoints = (32767 - 10) / 4;

void VXStdLine(int16_t h, int16_t v);
void VXStdRect(const Rect *rect, VXVerb verb);
void VXStdOval(const Rect *rect, VXVerb verb);
void VXStdRRect(const Rect *rect, int16_t ovalWidth, int16_t ovalHeight, VXVerb verb);
void VXStdAngleArc(const Rect *rect, int16_t startAngle, int16_t arcAngle, VXVerb verb);
void VXStdPoly(const Point *points, int16_t count, VXVerb verb);
void VXStdRgn(RgnHandle region, VXVerb verb);
void VXStdPixels(VXPixelImageRecord *image, const Rect *source, const Rect *destination,
                 uint8_t mode);
void VXStdRoundLine(int16_t h, int16_t v, uint8_t flags);
void VXLStdLine(int32_t h, int32_t v);
void VXLStdRect(const Rect32 *rect, VXVerb verb);
void VXLStdOval(const Rect32 *rect, VXVerb verb);
void VXLStdAngleArc(const Rect32 *rect, int32_t startAngle, int32_t arcAngle, VXVerb verb);
void VXLStdPoly(const Point32 *points, const int32_t *radii, int16_t count, VXVerb verb);
void VXStdRenderRect(const Point32 *centre, const Point32 *size, int32_t cornerSize,
                     int16_t rotation, VXVerb verb);
void VXStdRenderEllipse(const Point32 *centre, const Point32 *size, int32_t startAngle,
                        int32_t arcAngle, int32_t rotation, VXVerb verb);

/// Sets the port's pen (and the QZ port's, when given) to the window's
/// scaled size for one stroke; answers whether it changed them, and then
/// the caller restores both from *savedPenSize and *savedSize.
bool ScalePenSize(QZPort *qz, const VXWindow *window, Point *savedPenSize, int32_t *savedSize);

/// Makes the polygon handle (VXInitGraf).
void InitStdProcsState();

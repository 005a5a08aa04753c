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

// --- Steps both programs' procedures share --------------------------------------------------

/// Applies the pen rule to the port's pen (ScalePenSize without a Quartz
/// port) for one stroke, and restores the pen at scope exit.
class PenRuleGuard {
public:
  PenRuleGuard();
  PenRuleGuard(const PenRuleGuard &) = delete;
  PenRuleGuard &operator=(const PenRuleGuard &) = delete;
  ~PenRuleGuard();
  /// The pen's vertical size before the rule.
  int32_t savedSize() const { return size_; }

private:
  Point pen_ = {0, 0}; // the port's pen size before the rule
  int32_t size_ = 0;   // its vertical size, as ScalePenSize saved it
  bool changed_ = false;
};

/// The rectangle a 16-bit shape is drawn in: false for an empty one (which
/// draws nothing), else *scaled holds it at the current window's scale,
/// never vanishing.
bool VXScaleShapeRect(const Rect *rect, Rect *scaled);

/// The common path of the 16-bit shapes: an empty rectangle draws nothing;
/// the rectangle is scaled without vanishing, and draw(&scaled, verb) is
/// called, under the pen rule when it frames.
template <typename Draw> void VXDrawScaledShape(const Rect *rect, VXVerb verb, Draw draw) {
  Rect r;
  if (!VXScaleShapeRect(rect, &r))
    return;
  if (verb != kVXVerbFrame)
    return draw(&r, verb);
  PenRuleGuard pen;
  draw(&r, verb);
}

/// The platform's step of VXStdLine: how far a caret line drawn with a
/// pen of penSize (before the pen rule) moves along h.
int16_t VXCaretLineShift(int32_t penSize);

/// The region a 16-bit region call draws: region itself, or its copy at
/// the current window's scale in the scratch region of scaled drawing.
RgnHandle VXScaleDrawRgn(RgnHandle region);

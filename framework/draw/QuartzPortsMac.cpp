// QuartzPortsMac.cpp - QZ ports, the one live Quartz context, attribute tracking and the Quartz drawing calls.
//
// Divisions: module state; ports and contexts; attributes; lines and
// rectangles; ellipses; paths; rotated shapes; text; regions.
#include "framework/draw/QuartzPorts.h"

#include "framework/draw/ATSUIText.h"

#include "foundation/Memory.h"

#include "carbon/QuickDraw.h"

#include <cmath>

namespace {

// --- Module state --------------------------------------------------------------------------

constexpr CGFloat kDegreesToRadians = 0.0174532925;
constexpr CGFloat kPi = 3.14159265358979323846;

// The attributes last applied to the live context.
struct TrackingState {
  int32_t originH, originV; // the origin applied
  int32_t penSize;          // -1: none applied
  int16_t caps;             // -1: none applied
  int16_t dashOn, dashOff, dashPhase; // -1: none applied
  RGBColor fill, stroke;    // applied colours
  // False means no colour has been applied yet. The zeroed RGBColor is black, so without these
  // flags a black fill or stroke would be taken as already set and skipped.
  bool fillSet, strokeSet;
  CGFloat alpha;            // -1 forces the next call
  int16_t blendMode;        // -1: none applied
  CGFloat flatness;         // -1: none applied
  // A bool has no spare value for "none applied", so ResetTrackingState sets this field and the
  // context together.
  bool antialias;
};

CGContextRef gQZContext = nullptr; // the live context
QZPort *gQZPort = nullptr;         // its QZ port
// True while QZReleaseContext runs, so an ending hook that asks for a release returns at once
// instead of ending the same context twice.
bool gQZInRelease = false;
CGFloat gQZStrokeOffset = 0;       // 0.5 for odd pens: strokes on pixel centres
CGFloat gQZAdjustTopLeftInsideFrame = 0; // pen size / 2
// While true, QZPathLineTo may append to the current path. A fill or stroke sync and the release
// of the context both turn it off.
bool gQZPathMode = false;
TrackingState gQZTrackingState = {};

bool penHidden(const QZPort *qz) { return GetPortPenVisibility(qz->port) < 0; }

// The live context for drawing on qz, or null when nothing may be drawn.
CGContextRef drawingContext(QZPort *qz) {
  // Null is tested first because penHidden reads the port. Callers treat a null result as "skip
  // the drawing", and several still move the pen afterwards.
  if (!qz || penHidden(qz))
    return nullptr;
  return QZGetContext(qz);
}

bool sameColor(const RGBColor &a, const RGBColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void setLineWidth(CGContextRef c, int32_t size) {
  // A Quartz line of the pen's full width looks heavier than QuickDraw's.
  CGContextSetLineWidth(c, size <= 1 ? 1.0 : size - 0.6);
  // An odd pen straddles a pixel centre and an even one a pixel edge. Pen 3 gives width 2.4,
  // offset 0.5 and an adjustment of 1 (integer division); pen 4 gives 3.4, 0 and 2.
  gQZStrokeOffset = (size & 1) ? 0.5 : 0;
  gQZAdjustTopLeftInsideFrame = size / 2;
}

// Synchronises with the cap style forced to round or not for one call.
void syncWithCaps(QZPort *qz, uint32_t what, uint8_t round) {
  // Only the port's own setting is restored. The context keeps the forced style and the tracking
  // state records it, so the next line sync sees the difference and sets the port's style again.
  uint8_t saved = qz->roundCaps;
  qz->roundCaps = round;
  QZSyncAttributes(what);
  qz->roundCaps = saved;
}

// Quartz empties the current path when it paints it, so fill and stroke together must go through
// one combined call; a fill followed by a stroke would find no path left. With neither bit set
// nothing is painted.
void drawPath(CGContextRef c, int16_t code) {
  bool fill = code & kQZCodeFill, stroke = code & kQZCodeStroke;
  if (fill && stroke)
    CGContextDrawPath(c, kCGPathFillStroke);
  else if (fill)
    CGContextFillPath(c);
  else if (stroke)
    CGContextStrokePath(c);
}

// Turns a shape's drawing code into the attributes to sync. The background bit only chooses the
// colour source, so it has an effect only beside fill or stroke.
uint32_t syncPartsOf(int16_t code) {
  uint32_t what = 0;
  if (code & kQZCodeFill)
    what |= kQZSyncFill;
  if (code & kQZCodeStroke)
    what |= kQZSyncStroke | kQZSyncLine;
  if (code & kQZCodeBackground)
    what |= kQZSyncBackground;
  return what;
}

} // namespace

// --- Ports and contexts --------------------------------------------------------------------

QZPort *QZPortAlloc(CGrafPtr port) {
  // The block comes cleared, so origin, pen position, dashes, hook and layer state start at zero
  // and only the non-zero defaults are set below.
  auto *qz = reinterpret_cast<QZPort *>(AllocPtrClear(nullptr, sizeof(QZPort)));
  if (!qz)
    return nullptr;
  qz->port = port;
  qz->penSize = 1;
  qz->alpha = 1.0;
  qz->roundCaps = 1;
  qz->antialias = 1;
  return qz;
}

void QZPortFree(QZPort *qz) {
  if (!qz)
    return;
  // The release must come before the memory is freed, because it calls the port's hook and reads
  // its fields.
  if (gQZPort == qz)
    QZReleaseContext();
  MemFreePtr(qz);
}

CGContextRef QZGetContext(QZPort *qz) {
  // Repeated calls for the same port reuse the open context. A call for another port closes the
  // first, since one context is live at a time.
  if (gQZContext && gQZPort == qz)
    return gQZContext;
  QZReleaseContext();
  Rect bounds;
  GetPortBounds(qz->port, &bounds);
  CGrafPtr previous = nullptr;
  // SetOrigin acts on the current port, so the port is made current first. Its origin is put at
  // 0,0 while the context begins; the old origin and the previous port come back below, whether or
  // not the begin succeeded.
  QDSwapPort(qz->port, &previous);
  SetOrigin(0, 0);
  CGContextRef context = nullptr;
  if (QDBeginCGContext(qz->port, &context) == noErr && context) {
    gQZContext = context;
    gQZPort = qz;
    // Quartz counts y upwards from the bottom. Moving up by the port height and flipping y gives
    // QuickDraw's layout: in a port 300 high, y = 0 lands on the top edge and y = 300 on the
    // bottom.
    CGContextTranslateCTM(context, 0, bounds.bottom - bounds.top);
    CGContextScaleCTM(context, 1, -1);
    // The reset has to precede QZSetOrigin: that function translates by the difference from the
    // tracked origin, which must be 0,0 for a fresh context.
    ResetTrackingState(context);
    if (qz->hook)
      qz->hook(qz, context, kQZHookBegun);
    QZSetOrigin(qz, qz->originH, qz->originV);
  }
  SetOrigin(bounds.left, bounds.top);
  QDSwapPort(previous, nullptr);
  // Both globals are checked, so a failed begin gives null.
  return gQZContext && gQZPort == qz ? gQZContext : nullptr;
}

void QZReleaseContext() {
  if (!gQZContext || gQZInRelease)
    return;
  gQZInRelease = true;
  QZPort *qz = gQZPort;
  // The hook runs while the context and port are still live, so it can finish its own drawing. An
  // open transparency layer is then closed before the context is synchronised and ended.
  if (qz->hook)
    qz->hook(qz, gQZContext, kQZHookEnding);
  QZLayerEnd(qz);
  CGContextSynchronize(gQZContext);
  // QDEndCGContext takes the address of the reference, so it gets a local copy and the global is
  // cleared separately.
  CGContextRef context = gQZContext;
  (void)QDEndCGContext(qz->port, &context);
  gQZContext = nullptr;
  gQZPort = nullptr;
  gQZPathMode = false;
  gQZInRelease = false;
}

void QZFlush() {
  if (gQZContext)
    CGContextFlush(gQZContext);
}

CGContextRef QZLiveContext() { return gQZContext; }
QZPort *QZLivePort() { return gQZPort; }
CGFloat QZStrokeOffset() { return gQZStrokeOffset; }

void QZSetOrigin(QZPort *qz, int32_t h, int32_t v) {
  qz->originH = h;
  qz->originV = v;
  // For a port that isn't live the origin is just stored, and QZGetContext applies it later. For
  // the live one the matrix moves by old minus new: going from 0,0 to 10,20 translates by -10,-20,
  // so the point 10,20 lands in the top-left corner.
  if (gQZContext && gQZPort == qz &&
      (h != gQZTrackingState.originH || v != gQZTrackingState.originV)) {
    CGContextTranslateCTM(gQZContext, gQZTrackingState.originH - h,
                          gQZTrackingState.originV - v);
    gQZTrackingState.originH = h;
    gQZTrackingState.originV = v;
  }
}

void QZSetPenSize(QZPort *qz, int32_t size) { qz->penSize = size; }

// The pattern is only stored here; QZSyncAttributes hands it to Quartz. A zero on or off length
// means a solid line.
void QZSetLineDash(QZPort *qz, uint8_t on, uint8_t off, uint8_t phase) {
  qz->dashOn = on;
  qz->dashOff = off;
  qz->dashPhase = phase;
}

// Answers the previous setting so that a caller can put it back.
uint8_t QZSetCapRound(QZPort *qz, uint8_t round) {
  uint8_t previous = qz->roundCaps;
  qz->roundCaps = round;
  return previous;
}

void QZMoveTo(QZPort *qz, int32_t h, int32_t v) {
  qz->penH = h;
  qz->penV = v;
}

void QZMove(QZPort *qz, int32_t dh, int32_t dv) {
  qz->penH += dh;
  qz->penV += dv;
}

void QZSetPathMode(bool on) { gQZPathMode = on; }

// --- Attributes ----------------------------------------------------------------------------

void ResetTrackingState(CGContextRef context) {
  // The -1 and false entries match no real setting, so the next sync sends each attribute it
  // covers. The origin is zeroed too, so a caller whose context is already translated must set it
  // again.
  gQZTrackingState = TrackingState{0, 0, -1, -1, -1, -1, -1, {}, {}, false, false,
                                   -1, -1, -1, true};
  CGContextSetShouldAntialias(context, true);
}

// Copies the live port's settings to the context, sending only those that differ from the tracked
// ones. It works on whichever port is live, so callers obtain their context first. The flags
// select line, fill and stroke work; alpha, blend mode, flatness, antialiasing and a requested
// layer are handled on every call.
void QZSyncAttributes(uint32_t what) {
  CGContextRef c = gQZContext;
  QZPort *qz = gQZPort;
  if (!c)
    return;
  TrackingState &t = gQZTrackingState;
  if (what & kQZSyncLine) {
    if (qz->penSize != t.penSize) {
      setLineWidth(c, qz->penSize);
      t.penSize = qz->penSize;
    }
    if (qz->roundCaps != t.caps) {
      CGContextSetLineJoin(c, qz->roundCaps ? kCGLineJoinRound : kCGLineJoinMiter);
      CGContextSetLineCap(c, qz->roundCaps ? kCGLineCapRound : kCGLineCapButt);
      t.caps = qz->roundCaps;
    }
    // Both lengths must be non-zero. Otherwise all three values become 0, so every form of solid
    // line compares equal and the dash is cleared once.
    bool dashed = qz->dashOn && qz->dashOff;
    int16_t on = dashed ? qz->dashOn : 0, off = dashed ? qz->dashOff : 0,
            phase = dashed ? qz->dashPhase : 0;
    if (on != t.dashOn || off != t.dashOff || phase != t.dashPhase) {
      const CGFloat lengths[2] = {CGFloat(on), CGFloat(off)};
      CGContextSetLineDash(c, phase, dashed ? lengths : nullptr, dashed ? 2 : 0);
      t.dashOn = on;
      t.dashOff = off;
      t.dashPhase = phase;
    }
  }
  // The port's clear flag overrides its blend mode. The background case below may override both.
  int16_t blend = qz->clear ? int16_t(kCGBlendModeClear) : int16_t(qz->blendMode);
  if (what & (kQZSyncFill | kQZSyncStroke)) {
    // Syncing a colour starts a new drawing step, so path mode has to be switched on after the
    // sync, not before it.
    gQZPathMode = false;
    RGBColor colour;
    if (what & kQZSyncBackground) {
      GetPortBackColor(qz->port, &colour);
      // Inside an active layer, background drawing erases what the layer holds instead of painting
      // the back colour over it.
      if (qz->layerState == kQZLayerActive)
        blend = kCGBlendModeClear;
    } else {
      GetPortForeColor(qz->port, &colour);
    }
    // QuickDraw components run from 0 to 65535 and Quartz wants 0 to 1, so 65535 becomes 1.0.
    CGFloat r = colour.red / 65535.0, g = colour.green / 65535.0, b = colour.blue / 65535.0;
    if ((what & kQZSyncFill) && (!t.fillSet || !sameColor(colour, t.fill))) {
      CGContextSetRGBFillColor(c, r, g, b, 1);
      t.fill = colour;
      t.fillSet = true;
    }
    if ((what & kQZSyncStroke) && (!t.strokeSet || !sameColor(colour, t.stroke))) {
      CGContextSetRGBStrokeColor(c, r, g, b, 1);
      t.stroke = colour;
      t.strokeSet = true;
    }
  }
  if (qz->alpha != t.alpha) {
    CGContextSetAlpha(c, qz->alpha);
    t.alpha = qz->alpha;
  }
  if (blend != t.blendMode) {
    CGContextSetBlendMode(c, blend);
    t.blendMode = blend;
  }
  // A flatness of 0 in the port stands for the default of 1.0.
  CGFloat flatness = qz->flatness == 0 ? 1.0 : qz->flatness;
  if (flatness != t.flatness) {
    CGContextSetFlatness(c, flatness);
    t.flatness = flatness;
  }
  if (bool(qz->antialias) != t.antialias) {
    CGContextSetShouldAntialias(c, qz->antialias != 0);
    t.antialias = qz->antialias != 0;
  }
  // The layer opens last, so that the alpha set above applies to the finished layer as a whole.
  // Quartz starts the inside of a layer at alpha 1.
  if (qz->layerState == kQZLayerAsked) {
    CGContextBeginTransparencyLayer(c, nullptr);
    qz->layerState = kQZLayerActive;
  }
}

void QZLayerEnd(QZPort *qz) {
  if (qz->layerState == kQZLayerActive && gQZContext && gQZPort == qz) {
    // Ending a layer brings back the graphics state from before it began, so the tracked values
    // may no longer match the context and are forgotten.
    CGContextEndTransparencyLayer(gQZContext);
    ResetTrackingState(gQZContext);
    // The origin stays applied: only the cached attributes are forgotten.
    gQZTrackingState.originH = qz->originH;
    gQZTrackingState.originV = qz->originV;
  }
  qz->layerState = kQZLayerNone;
}

// --- Lines and rectangles ------------------------------------------------------------------

CGRect Rect16ToCG(const Rect *r) {
  return CGRectMake(r->left, r->top, r->right - r->left, r->bottom - r->top);
}

CGRect Rect32ToCG(const Rect32 *r) {
  // The edges are converted before subtracting, because the difference of two far-apart 32-bit
  // edges can overflow int32_t.
  return CGRectMake(r->left, r->top, CGFloat(r->right) - r->left, CGFloat(r->bottom) - r->top);
}

void QZLineTo(QZPort *qz, int32_t h, int32_t v) {
  if (CGContextRef c = drawingContext(qz)) {
    // The sync must come before the points are built, since it updates gQZStrokeOffset for the
    // current pen size.
    QZSyncAttributes(kQZSyncStroke | kQZSyncLine);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, qz->penH + gQZStrokeOffset, qz->penV + gQZStrokeOffset);
    CGContextAddLineToPoint(c, h + gQZStrokeOffset, v + gQZStrokeOffset);
    CGContextStrokePath(c);
  }
  // The pen moves even when nothing was drawn, so later relative moves and lines start from the
  // right place.
  QZMoveTo(qz, h, v);
}

// Appends to a path that is already under construction, and neither strokes it nor moves the pen.
void QZPathLineTo(QZPort *qz, int32_t h, int32_t v) {
  if (!gQZPathMode)
    return;
  if (CGContextRef c = drawingContext(qz))
    CGContextAddLineToPoint(c, h + gQZStrokeOffset, v + gQZStrokeOffset);
}

void QZFrameRect(QZPort *qz, CGRect rect) {
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  syncWithCaps(qz, kQZSyncStroke | kQZSyncLine, 0);
  // Quartz centres a stroke on its path, while a QuickDraw frame lies inside the rectangle. For
  // pen 3 and a rectangle from 0 to 10, the inset is 0.5 + 1 = 1.5 and the size 7, so the path
  // runs from 1.5 to 8.5.
  CGFloat inset = gQZStrokeOffset + qz->penSize / 2;
  CGContextStrokeRect(c, CGRectMake(rect.origin.x + inset, rect.origin.y + inset,
                                    rect.size.width - qz->penSize,
                                    rect.size.height - qz->penSize));
}

void QZFillRect(QZPort *qz, CGRect rect, bool background) {
  if (CGContextRef c = drawingContext(qz)) {
    QZSyncAttributes(kQZSyncFill | (background ? kQZSyncBackground : 0));
    CGContextFillRect(c, rect);
  }
}

void QZClearRect(QZPort *qz, const CGRect *rect) {
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  CGRect area;
  if (rect) {
    area = *rect;
  } else {
    Rect bounds;
    GetPortBounds(qz->port, &bounds);
    // The context is translated by minus the origin, so the port's visible area begins at originH,
    // originV and not at 0,0.
    area = CGRectMake(qz->originH, qz->originV, bounds.right - bounds.left,
                      bounds.bottom - bounds.top);
  }
  // No colour or line work is asked for, but alpha, blend mode, flatness and a pending layer are
  // still brought up to date.
  QZSyncAttributes(0);
  CGContextClearRect(c, area);
}

// --- Ellipses ------------------------------------------------------------------------------

void AddEllipseArcToPath(CGContextRef c, CGFloat cx, CGFloat cy, CGFloat rx, CGFloat ry,
                         int32_t start, int32_t arc, uint32_t flags) {
  // The path is built from a unit circle under a scaled matrix. The current path is not part of
  // the saved state, so it survives the restore while the scale does not, and a later stroke keeps
  // an even width.
  CGContextSaveGState(c);
  CGContextTranslateCTM(c, cx, cy);
  CGContextScaleCTM(c, rx, ry);
  int32_t from = 0, to = 360;
  bool partial = arc > -360 && arc < 360;
  if (partial) {
    int32_t s = start % 360;
    if (s < 0)
      s += 360;
    // QuickDraw measures angles from twelve o'clock and Quartz from three o'clock; with y pointing
    // down, 270 degrees is the top. Start 0 with arc 90 runs from 270 to 0, top to right. Start
    // -30 first becomes 330, then 240.
    from = (s + 270) % 360;
    to = (from + arc) % 360;
    if (to < 0)
      to += 360;
  }
  // Flag 2 makes a wedge by joining the arc to the centre. A full ellipse skips this, as it would
  // gain a line from the centre to its edge. Flag 1 reverses the direction for negative arcs.
  if ((flags & 2) && partial)
    CGContextMoveToPoint(c, 0, 0);
  CGContextAddArc(c, 0, 0, 1, from * kDegreesToRadians, to * kDegreesToRadians,
                  (flags & 1) ? 1 : 0);
  if ((flags & 2) && partial)
    CGContextClosePath(c);
  CGContextRestoreGState(c);
}

void QZFrameEllipseArc(QZPort *qz, CGRect rect, int32_t start, int32_t arc) {
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  syncWithCaps(qz, kQZSyncStroke | kQZSyncLine, 0);
  // The same inset as in QZFrameRect keeps the stroke inside the rectangle. A 20 by 20 rectangle
  // with pen 3 gives a path diameter of 17 around the centre 10,10.
  CGFloat inset = gQZStrokeOffset + qz->penSize / 2;
  CGFloat w = rect.size.width - qz->penSize, h = rect.size.height - qz->penSize;
  CGContextBeginPath(c);
  AddEllipseArcToPath(c, rect.origin.x + inset + w / 2, rect.origin.y + inset + h / 2, w / 2,
                      h / 2, start, arc, arc < 0 ? 1 : 0);
  CGContextStrokePath(c);
}

void QZFillEllipseArc(QZPort *qz, CGRect rect, int32_t start, int32_t arc, bool background) {
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  QZSyncAttributes(kQZSyncFill | (background ? kQZSyncBackground : 0));
  CGFloat w = rect.size.width, h = rect.size.height;
  CGContextBeginPath(c);
  // No inset or stroke offset is needed for a fill. Flag 2 makes a partial arc a pie slice instead
  // of a segment cut off by a chord.
  AddEllipseArcToPath(c, rect.origin.x + w / 2, rect.origin.y + h / 2, w / 2, h / 2, start, arc,
                      2 | (arc < 0 ? 1 : 0));
  CGContextFillPath(c);
}

// --- Paths ---------------------------------------------------------------------------------

namespace {

// Needs at least one point, which both callers check. The path is left open, so a framed polygon
// closes only if its last point repeats the first.
void addPolygon(CGContextRef c, const Point32 *points, const int32_t *radii, int32_t count,
                CGFloat offset) {
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, points[0].h + offset, points[0].v + offset);
  for (int32_t i = 1; i < count; ++i) {
    // Rounding a corner needs the point after it to give the outgoing direction, so the last point
    // is joined by a straight line. The first point's radius isn't used, and radii may be null.
    if (radii && i + 1 < count && radii[i] > 0)
      CGContextAddArcToPoint(c, points[i].h + offset, points[i].v + offset,
                             points[i + 1].h + offset, points[i + 1].v + offset, radii[i]);
    else
      CGContextAddLineToPoint(c, points[i].h + offset, points[i].v + offset);
  }
}

} // namespace

void QZFramePath(QZPort *qz, const Point32 *points, const int32_t *radii, int32_t count) {
  if (count <= 0)
    return;
  if (CGContextRef c = drawingContext(qz)) {
    QZSyncAttributes(kQZSyncStroke | kQZSyncLine);
    addPolygon(c, points, radii, count, gQZStrokeOffset);
    CGContextStrokePath(c);
  }
  QZMoveTo(qz, points[count - 1].h, points[count - 1].v);
}

void QZFillPath(QZPort *qz, const Point32 *points, const int32_t *radii, int32_t count,
                bool background) {
  if (count <= 0)
    return;
  if (CGContextRef c = drawingContext(qz)) {
    QZSyncAttributes(kQZSyncFill | (background ? kQZSyncBackground : 0));
    addPolygon(c, points, radii, count, 0);
    CGContextClosePath(c);
    CGContextFillPath(c);
  }
}

// --- Rotated shapes ------------------------------------------------------------------------

CGFloat RotationTenthDegreesToRadians(int32_t tenths) {
  // Whole turns are dropped first: 4500 tenths becomes 900, then 90 degrees, about 1.571 radians.
  // With y pointing down, a positive angle turns clockwise on screen.
  return (tenths % 3600) / 10.0 * kDegreesToRadians;
}

void QZDrawRectangle(QZPort *qz, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t rotation, int16_t code) {
  if (right <= left || bottom <= top)
    return;
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  bool stroke = code & kQZCodeStroke;
  // The sync stays outside the save and restore below. Inside, the restore would undo the
  // attributes while the tracking state still counted them as applied.
  syncWithCaps(qz, syncPartsOf(code), 0);
  CGFloat x = left, y = top, w = CGFloat(right) - left, h = CGFloat(bottom) - top;
  if (stroke) {
    x += gQZStrokeOffset;
    y += gQZStrokeOffset;
  }
  CGContextSaveGState(c);
  // To turn the rectangle about its own centre, the origin moves there and the rectangle is laid
  // out from minus half its size.
  if (rotation) {
    CGContextTranslateCTM(c, x + w / 2, y + h / 2);
    CGContextRotateCTM(c, RotationTenthDegreesToRadians(rotation));
    x = -w / 2;
    y = -h / 2;
  }
  CGContextBeginPath(c);
  CGContextAddRect(c, CGRectMake(x, y, w, h));
  drawPath(c, code);
  CGContextRestoreGState(c);
}

void QZDrawRoundedRectangle(QZPort *qz, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t cornerSize, int32_t rotation, int16_t code) {
  if (cornerSize <= 0) {
    QZDrawRectangle(qz, left, top, right, bottom, rotation, code);
    return;
  }
  if (right <= left || bottom <= top)
    return;
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  syncWithCaps(qz, syncPartsOf(code), 1);
  CGFloat w = CGFloat(right) - left, h = CGFloat(bottom) - top;
  CGFloat corner = cornerSize;
  // cornerSize is a diameter, limited to the shorter side. A 100 by 20 shape with corner size 30
  // gets 20, so the radius is 10 and the ends are half circles.
  if (corner > w || corner > h)
    corner = w < h ? w : h;
  CGFloat r = corner / 2, hw = w / 2, hh = h / 2;
  CGContextSaveGState(c);
  CGContextTranslateCTM(c, left + hw, top + hh);
  if (rotation)
    CGContextRotateCTM(c, RotationTenthDegreesToRadians(rotation));
  CGContextBeginPath(c);
  // The outline starts in the middle of the left side and goes round by the top. Each arc aims at
  // the middle of the next side, so the straight parts between corners are added by Quartz.
  CGContextMoveToPoint(c, -hw, 0);
  CGContextAddArcToPoint(c, -hw, -hh, 0, -hh, r);
  CGContextAddArcToPoint(c, hw, -hh, hw, 0, r);
  CGContextAddArcToPoint(c, hw, hh, 0, hh, r);
  CGContextAddArcToPoint(c, -hw, hh, -hw, 0, r);
  CGContextClosePath(c);
  drawPath(c, code);
  CGContextRestoreGState(c);
}

void QZDrawEllipse(QZPort *qz, int32_t centreH, int32_t centreV, int32_t width, int32_t height,
                   int32_t start, int32_t arc, int32_t rotation, int16_t code) {
  if (width <= 0 || height <= 0)
    return;
  CGContextRef c = drawingContext(qz);
  if (!c)
    return;
  syncWithCaps(qz, syncPartsOf(code), 1);
  bool stroke = code & kQZCodeStroke;
  // Angles here are tenths of a degree, so a full turn is 3600. The conversion is otherwise that
  // of AddEllipseArcToPath: start 0 with arc 900 gives 2700 and 0, from the top to the right.
  bool partial = arc > -3600 && arc < 3600;
  CGFloat from = 0, to = 2 * kPi;
  if (partial) {
    int32_t s = start % 3600;
    if (s < 0)
      s += 3600;
    s = (s + 2700) % 3600;
    int32_t e = (s + arc) % 3600;
    if (e < 0)
      e += 3600;
    from = s / 10.0 * kDegreesToRadians;
    to = e / 10.0 * kDegreesToRadians;
  }
  // Only an unstroked partial arc is joined to the centre; with a stroke, the two radii would be
  // drawn as lines.
  bool wedge = partial && !stroke;
  CGFloat w = width, h = height, cx = centreH, cy = centreV;
  if (stroke) {
    w -= 1;
    h -= 1;
    cx += gQZStrokeOffset - 0.5;
    cy += gQZStrokeOffset - 0.5;
  }
  int clockwise = arc < 0 ? 1 : 0;
  CGContextSaveGState(c);
  CGContextBeginPath(c);
  if (w == h && rotation == 0) {
    if (wedge)
      CGContextMoveToPoint(c, cx, cy);
    CGContextAddArc(c, cx, cy, w / 2, from, to, clockwise);
  } else {
    CGContextTranslateCTM(c, cx, cy);
    if (rotation)
      CGContextRotateCTM(c, RotationTenthDegreesToRadians(rotation));
    CGContextScaleCTM(c, w, h);
    if (wedge)
      CGContextMoveToPoint(c, 0, 0);
    CGContextAddArc(c, 0, 0, 0.5, from, to, clockwise);
  }
  if (wedge)
    CGContextClosePath(c);
  drawPath(c, code);
  CGContextRestoreGState(c);
}

// --- Text ----------------------------------------------------------------------------------

void QZDrawText(QZPort *qz, const char *text, int16_t length, int16_t rotation, bool mirrored,
                int16_t numerator, int16_t denominator) {
  if (length == 0 || !qz)
    return;
  // drawingContext isn't used here because a hidden pen must still advance by the width of the
  // text.
  CGContextRef c = QZGetContext(qz);
  if (!c)
    return;
  QZSyncAttributes(kQZSyncFill | kQZSyncStroke);
  CGContextSaveGState(c);
  if (penHidden(qz)) {
    CGContextClipToRect(c, CGRectMake(0, 0, 0, 0)); // measured, not shown
  }
  CGContextTranslateCTM(c, qz->penH, qz->penV);
  // The context is already flipped for QuickDraw coordinates, so y is flipped back or the glyphs
  // would stand upside down. Mirroring flips x as well.
  CGContextScaleCTM(c, mirrored ? -1 : 1, -1);
  // After the flip a positive Quartz angle turns anticlockwise, so a clockwise 90 is passed as
  // 270. Mirroring reverses the sense of rotation, and negating the angle keeps it clockwise on
  // screen.
  int32_t r = mirrored ? -rotation : rotation;
  if (r > 0)
    CGContextRotateCTM(c, (360 - r % 360) * kDegreesToRadians);
  else if (r < 0)
    CGContextRotateCTM(c, ((-r) % 360) * kDegreesToRadians);
  CGPoint advance = CGPointMake(0, 0);
  (void)ATSDrawText(c, text, length, 0, Point{numerator, numerator},
                    Point{denominator, denominator}, &advance);
  CGContextRestoreGState(c);
  // The advance has y pointing up and the pen has it pointing down, hence the minus. Fractions are
  // dropped, so 12.7 moves the pen by 12.
  QZMove(qz, int32_t(advance.x), -int32_t(advance.y));
}

// --- Regions -------------------------------------------------------------------------------

namespace {

struct RectCollector {
  // The caller's array, with room for maximum rectangles; h and v are added to each rectangle's
  // position.
  CGRect *out;
  int32_t maximum, count, h, v;
};

OSStatus RgnToCGRectParser(UInt16 message, RgnHandle, const Rect *rect, void *refCon) {
  auto *collector = static_cast<RectCollector *>(refCon);
  // QDRegionToRects also calls at the start and end of the walk, when there is no rectangle to
  // store.
  if (message != kQDRegionToRectsMsgParse)
    return noErr;
  if (collector->count >= collector->maximum)
    return -128; // enough: stop the walk
  collector->out[collector->count++] =
      CGRectMake(rect->left + collector->h, rect->top + collector->v, rect->right - rect->left,
                 rect->bottom - rect->top);
  // Stopping as soon as the array is full saves walking the rest of a complex region.
  return collector->count >= collector->maximum ? -128 : noErr;
}

} // namespace

int32_t ExtractRgnCGRectangles(RgnHandle region, int32_t hOffset, int32_t vOffset,
                               CGRect *rectangles, int32_t maximum) {
  if (maximum <= 0)
    return 0;
  RectCollector collector = {rectangles, maximum, 0, hOffset, vOffset};
  (void)QDRegionToRects(region, kQDParseRegionFromTopLeft, RgnToCGRectParser, &collector);
  // The walk's result is ignored because an early stop reports an error by design. A count equal
  // to maximum can mean that the region had more rectangles.
  return collector.count;
}

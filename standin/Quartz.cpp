// Quartz.cpp - the stand-in's Quartz contexts over QuickDraw ports, drawn with Cairo on the ports' pixels.
//
// A context draws with one Cairo context on the port's pixel store (the
// same pixels QuickDraw paints), clipped by the port as it stood when the
// context began. Its user space starts at the port's bottom-left corner
// with y running up; Cairo's matrix is that flip followed by the context's
// own transform, which the context also keeps (with the fill and stroke
// colours, alpha and blend mode, which Cairo does not hold apart) in a
// stack of graphics states beside Cairo's. Paths are Cairo's. Every call
// that changes state or draws is also an entry of the drawing log named
// after it, with its arguments as given (user space).
//
// Divisions: contexts; graphics state; paths and drawing.
#include "carbon/Quartz.h"
#include "carbon/MacErrors.h"

#include "standin/QuickDrawPrivate.h"

#include <memory>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace standin;

namespace {

struct Color {
  double red, green, blue, alpha; // 0 to 1
};

// What of a graphics state Cairo does not keep for us.
struct GState {
  CGAffineTransform ctm{1, 0, 0, 1, 0, 0};
  Color fill{0, 0, 0, 1};
  Color stroke{0, 0, 0, 1};
  double alpha = 1;                  // CGContextSetAlpha, applied to both colours
  CGBlendMode blend = kCGBlendModeNormal;
};

} // namespace

struct CGContext {
  CGrafPtr port;                      // the port it draws into
  std::unique_ptr<PortCairo> drawing; // Cairo on the port's pixels (get() null: none)
  GState state;                       // the current graphics state
  std::vector<GState> saved;          // CGContextSaveGState stack
  CGPoint textPosition;               // CGContextSetTextPosition
  bool pathEmpty;                     // no path elements since the last draw
  int layers;                         // transparency layers begun and not ended
};

namespace {

std::map<CGrafPtr, CGContextRef> &contexts() {
  static std::map<CGrafPtr, CGContextRef> live;
  return live;
}

bool live(CGContextRef c) {
  for (const auto &entry : contexts())
    if (entry.second == c)
      return true;
  Warn("quartz", "not a context: %p", static_cast<void *>(c));
  return false;
}

void record(CGContextRef c, const char *name, std::vector<double> args) {
  LogDrawReals(c->port, name, std::move(args));
}

CGAffineTransform concat(const CGAffineTransform &t, const CGAffineTransform &m) {
  // t' = t applied after m: points go through m's space into t's.
  return CGAffineTransform{m.a * t.a + m.b * t.c,  m.a * t.b + m.b * t.d,
                           m.c * t.a + m.d * t.c,  m.c * t.b + m.d * t.d,
                           m.tx * t.a + m.ty * t.c + t.tx, m.tx * t.b + m.ty * t.d + t.ty};
}

cairo_t *cairoOf(CGContextRef c) { return c->drawing ? c->drawing->get() : nullptr; }

cairo_operator_t cairoOperator(CGBlendMode mode) {
  switch (mode) {
  case kCGBlendModeMultiply:
    return CAIRO_OPERATOR_MULTIPLY;
  case kCGBlendModeClear:
    return CAIRO_OPERATOR_CLEAR;
  case kCGBlendModeCopy:
    return CAIRO_OPERATOR_SOURCE;
  default:
    return CAIRO_OPERATOR_OVER;
  }
}

// Makes the fill or the stroke colour Cairo's source, with the state's
// alpha and blend mode.
cairo_t *withSource(CGContextRef c, bool fill) {
  cairo_t *cr = cairoOf(c);
  if (!cr)
    return nullptr;
  const Color &color = fill ? c->state.fill : c->state.stroke;
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * c->state.alpha);
  cairo_set_operator(cr, cairoOperator(c->state.blend));
  return cr;
}

// Cairo's matrix: the context's transform, then the flip from user space
// (bottom-left, y up) to the port's local coordinates, then the pixels.
void applyMatrix(CGContextRef c) {
  cairo_t *cr = cairoOf(c);
  OpaqueGrafPtr *port = PortRecord(c->port);
  if (!cr || !port)
    return;
  const CGAffineTransform &t = c->state.ctm;
  cairo_matrix_t user, flip, device, both;
  cairo_matrix_init(&user, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_matrix_init(&flip, 1, 0, 0, -1, port->bounds.left, port->bounds.bottom);
  device = c->drawing->localToDevice();
  cairo_matrix_multiply(&both, &user, &flip);
  cairo_matrix_multiply(&both, &both, &device);
  cairo_set_matrix(cr, &both);
}

} // namespace

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef *outContext) {
  if (!outContext || !IsValidPort(inPort))
    return paramErr;
  *outContext = nullptr;
  if (contexts().count(inPort))
    return paramErr;
  OpaqueGrafPtr &port = *PortRecord(inPort);
  auto *c = new CGContext{inPort, std::make_unique<PortCairo>(port, RectBands(port.bounds)), {},
                          {}, {0, 0}, true, 0};
  applyMatrix(c);
  contexts()[inPort] = c;
  *outContext = c;
  LogDrawReals(inPort, "QDBeginCGContext", {});
  return 0;
}

OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef *inoutContext) {
  auto it = contexts().find(inPort);
  if (!inoutContext || it == contexts().end() || it->second != *inoutContext)
    return paramErr;
  // What the context drew is owed to the screen.
  if (OpaqueGrafPtr *port = PortRecord(inPort))
    AddDirty(*port, ClipToPort(*port, RectBands(port->bounds)));
  delete it->second;
  contexts().erase(it);
  *inoutContext = nullptr;
  LogDrawReals(inPort, "QDEndCGContext", {});
  return 0;
}

// --- Graphics state ------------------------------------------------------------------------

void CGContextSaveGState(CGContextRef c) {
  if (!live(c))
    return;
  c->saved.push_back(c->state);
  if (cairo_t *cr = cairoOf(c))
    cairo_save(cr);
  record(c, "CGContextSaveGState", {});
}

void CGContextRestoreGState(CGContextRef c) {
  if (!live(c))
    return;
  if (!c->saved.empty()) {
    c->state = c->saved.back();
    c->saved.pop_back();
    if (cairo_t *cr = cairoOf(c))
      cairo_restore(cr);
  }
  record(c, "CGContextRestoreGState", {});
}

namespace {

void concatCTM(CGContextRef c, const CGAffineTransform &m) {
  c->state.ctm = concat(c->state.ctm, m);
  applyMatrix(c);
}

} // namespace

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (!live(c))
    return;
  concatCTM(c, CGAffineTransform{1, 0, 0, 1, tx, ty});
  record(c, "CGContextTranslateCTM", {tx, ty});
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (!live(c))
    return;
  concatCTM(c, CGAffineTransform{sx, 0, 0, sy, 0, 0});
  record(c, "CGContextScaleCTM", {sx, sy});
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  if (!live(c))
    return;
  CGFloat cs = std::cos(angle), sn = std::sin(angle);
  concatCTM(c, CGAffineTransform{cs, sn, -sn, cs, 0, 0});
  record(c, "CGContextRotateCTM", {angle});
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  return live(c) ? c->state.ctm : CGAffineTransform{1, 0, 0, 1, 0, 0};
}

// A call that logs its arguments and then, with the context's Cairo
// context cr (when it has pixels), runs the statement that follows.
#define LOG_CALL(name, ...)                                                                        \
  if (!live(c))                                                                                    \
    return;                                                                                        \
  record(c, name, {__VA_ARGS__})

#define STATE_CALL(name, ...)                                                                      \
  if (!live(c))                                                                                    \
    return;                                                                                        \
  record(c, name, {__VA_ARGS__});                                                                  \
  if (cairo_t *cr = cairoOf(c))

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
  STATE_CALL("CGContextSetLineWidth", width) cairo_set_line_width(cr, width);
}
void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  STATE_CALL("CGContextSetLineCap", double(cap))
  cairo_set_line_cap(cr, cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                         : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_BUTT);
}
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
  STATE_CALL("CGContextSetLineJoin", double(join))
  cairo_set_line_join(cr, join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                          : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                     : CAIRO_LINE_JOIN_MITER);
}
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count) {
  if (!live(c))
    return;
  std::vector<double> args{phase};
  for (size_t k = 0; lengths && k < count; ++k)
    args.push_back(lengths[k]);
  record(c, "CGContextSetLineDash", args);
  if (cairo_t *cr = cairoOf(c))
    cairo_set_dash(cr, args.data() + 1, lengths ? int(count) : 0, phase);
}
void CGContextSetFlatness(CGContextRef c, CGFloat flatness) {
  STATE_CALL("CGContextSetFlatness", flatness) cairo_set_tolerance(cr, flatness > 0 ? flatness / 10 : 0.1);
}
void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  LOG_CALL("CGContextSetAlpha", alpha);
  c->state.alpha = std::clamp(alpha, 0.0, 1.0);
}
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
  LOG_CALL("CGContextSetBlendMode", double(mode));
  c->state.blend = mode;
}
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
  STATE_CALL("CGContextSetShouldAntialias", shouldAntialias ? 1.0 : 0.0)
  cairo_set_antialias(cr, shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha) {
  LOG_CALL("CGContextSetRGBFillColor", red, green, blue, alpha);
  c->state.fill = Color{red, green, blue, alpha};
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha) {
  LOG_CALL("CGContextSetRGBStrokeColor", red, green, blue, alpha);
  c->state.stroke = Color{red, green, blue, alpha};
}

// A layer draws into a group that is laid onto the page when it ends.
void CGContextBeginTransparencyLayer(CGContextRef c, const void *) {
  STATE_CALL("CGContextBeginTransparencyLayer") {
    cairo_push_group(cr);
    ++c->layers;
  }
}
void CGContextEndTransparencyLayer(CGContextRef c) {
  STATE_CALL("CGContextEndTransparencyLayer") {
    if (c->layers > 0) {
      --c->layers;
      cairo_pop_group_to_source(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_paint_with_alpha(cr, c->state.alpha);
    }
  }
}

// --- Paths and drawing -------------------------------------------------------------------------

namespace {

// A corner of radius between the lines from the current point to p1 and
// from p1 to p2: a line to where the arc touches the first line, then the
// arc. A corner that cannot be rounded (no current point, no radius, the
// points in a line) is a line to p1.
void arcToPoint(cairo_t *cr, double x1, double y1, double x2, double y2, double radius) {
  double x0, y0;
  if (!cairo_has_current_point(cr)) {
    cairo_move_to(cr, x1, y1);
    return;
  }
  cairo_get_current_point(cr, &x0, &y0);
  double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
  double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  double cross = ax * by - ay * bx;
  if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-9) {
    cairo_line_to(cr, x1, y1);
    return;
  }
  double angle = std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0));
  double along = radius / std::tan(angle / 2); // from p1 to each touching point
  double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
  double t0x = x1 + ux * along, t0y = y1 + uy * along;
  double t1x = x1 + vx * along, t1y = y1 + vy * along;
  // The centre lies on the bisector, radius / sin(angle / 2) from p1.
  double bisx = ux + vx, bisy = uy + vy, lbis = std::hypot(bisx, bisy);
  double dist = radius / std::sin(angle / 2);
  double cx = x1 + bisx / lbis * dist, cy = y1 + bisy / lbis * dist;
  double start = std::atan2(t0y - cy, t0x - cx), end = std::atan2(t1y - cy, t1x - cx);
  cairo_line_to(cr, t0x, t0y);
  if (cross > 0)
    cairo_arc_negative(cr, cx, cy, radius, start, end);
  else
    cairo_arc(cr, cx, cy, radius, start, end);
}

// Draws the current path (which drawing consumes).
void drawPath(CGContextRef c, CGPathDrawingMode mode) {
  c->pathEmpty = true;
  cairo_t *cr = cairoOf(c);
  if (!cr)
    return;
  bool fill = mode != kCGPathStroke, stroke = mode >= kCGPathStroke && mode != kCGPathEOFill;
  if (fill) {
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    withSource(c, true);
    if (stroke)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (stroke) {
    withSource(c, false);
    cairo_stroke(cr);
  }
}

void rectPath(cairo_t *cr, CGRect rect) {
  cairo_new_path(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

} // namespace

void CGContextBeginPath(CGContextRef c) {
  STATE_CALL("CGContextBeginPath") cairo_new_path(cr);
  c->pathEmpty = true;
}
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  STATE_CALL("CGContextMoveToPoint", x, y) cairo_move_to(cr, x, y);
  c->pathEmpty = false;
}
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  STATE_CALL("CGContextAddLineToPoint", x, y) cairo_line_to(cr, x, y);
  c->pathEmpty = false;
}
// Angles grow counter-clockwise in user space (y up), as Cairo's grow in
// its own user space: clockwise arcs are Cairo's negative ones.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
  STATE_CALL("CGContextAddArc", x, y, radius, startAngle, endAngle, double(clockwise)) {
    if (clockwise)
      cairo_arc_negative(cr, x, y, radius, startAngle, endAngle);
    else
      cairo_arc(cr, x, y, radius, startAngle, endAngle);
  }
  c->pathEmpty = false;
}
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
  STATE_CALL("CGContextAddArcToPoint", x1, y1, x2, y2, radius) arcToPoint(cr, x1, y1, x2, y2, radius);
  c->pathEmpty = false;
}
void CGContextAddRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextAddRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height)
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  c->pathEmpty = false;
}
void CGContextClosePath(CGContextRef c) { STATE_CALL("CGContextClosePath") cairo_close_path(cr); }
bool CGContextIsPathEmpty(CGContextRef c) { return !live(c) || c->pathEmpty; }

void CGContextStrokePath(CGContextRef c) {
  LOG_CALL("CGContextStrokePath");
  drawPath(c, kCGPathStroke);
}
void CGContextFillPath(CGContextRef c) {
  LOG_CALL("CGContextFillPath");
  drawPath(c, kCGPathFill);
}
void CGContextEOFillPath(CGContextRef c) {
  LOG_CALL("CGContextEOFillPath");
  drawPath(c, kCGPathEOFill);
}
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
  LOG_CALL("CGContextDrawPath", double(mode));
  drawPath(c, mode);
}
// The rectangle calls replace the current path.
void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextStrokeRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height)
  rectPath(cr, rect);
  drawPath(c, kCGPathStroke);
}
void CGContextFillRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextFillRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height)
  rectPath(cr, rect);
  drawPath(c, kCGPathFill);
}
// The store keeps no alpha: a cleared pixel reads as 0 (black).
void CGContextClearRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextClearRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height) {
    rectPath(cr, rect);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    c->pathEmpty = true;
  }
}
void CGContextClipToRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextClipToRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height) {
    rectPath(cr, rect);
    cairo_clip(cr);
    c->pathEmpty = true;
  }
}
void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count) {
  if (!live(c))
    return;
  std::vector<double> args;
  for (size_t k = 0; rects && k < count; ++k) {
    args.push_back(rects[k].origin.x);
    args.push_back(rects[k].origin.y);
    args.push_back(rects[k].size.width);
    args.push_back(rects[k].size.height);
  }
  record(c, "CGContextClipToRects", std::move(args));
  if (cairo_t *cr = cairoOf(c)) {
    cairo_new_path(cr);
    for (size_t k = 0; rects && k < count; ++k)
      cairo_rectangle(cr, rects[k].origin.x, rects[k].origin.y, rects[k].size.width,
                      rects[k].size.height);
    cairo_clip(cr);
    c->pathEmpty = true;
  }
}

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y) {
  LOG_CALL("CGContextSetTextPosition", x, y);
  c->textPosition = CGPoint{x, y};
}

CGPoint CGContextGetTextPosition(CGContextRef c) {
  return live(c) ? c->textPosition : CGPoint{0, 0};
}

void CGContextFlush(CGContextRef c) {
  STATE_CALL("CGContextFlush") cairo_surface_flush(cairo_get_target(cr));
}
void CGContextSynchronize(CGContextRef c) {
  STATE_CALL("CGContextSynchronize") cairo_surface_flush(cairo_get_target(cr));
}

#undef STATE_CALL
#undef LOG_CALL

namespace standin {

// Text drawn by ATSUI moves a context's text position.
void AdvanceTextPosition(CGContextRef c, CGFloat dx, CGFloat dy) {
  if (!live(c))
    return;
  c->textPosition.x += dx;
  c->textPosition.y += dy;
}

CGrafPtr ContextPort(CGContextRef c) { return live(c) ? c->port : nullptr; }

cairo_t *ContextCairo(CGContextRef c) { return live(c) ? cairoOf(c) : nullptr; }

void ResetQuartz() {
  for (auto &entry : contexts())
    delete entry.second;
  contexts().clear();
}

} // namespace standin

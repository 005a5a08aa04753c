// Quartz.cpp - the stand-in's Quartz contexts over QuickDraw ports: graphics state and recorded drawing.
//
// A context keeps its transform, text position, path state and a stack of
// saved graphics states, so that the getters answer what was set. Every
// call that changes state or draws is an entry of the drawing log named
// after it, with its arguments as given (user space); no pixels change.
#include "carbon/Quartz.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace standin;

namespace {

struct GState {
  CGAffineTransform ctm{1, 0, 0, 1, 0, 0};
};

} // namespace

struct CGContext {
  CGrafPtr port;               // the port it draws into
  GState state;                // the current graphics state
  std::vector<GState> saved;   // CGContextSaveGState stack
  CGPoint textPosition;        // CGContextSetTextPosition
  bool pathEmpty;              // no path elements since the last draw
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

} // namespace

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef *outContext) {
  if (!outContext || !IsValidPort(inPort))
    return paramErr;
  *outContext = nullptr;
  if (contexts().count(inPort))
    return paramErr;
  auto *c = new CGContext{inPort, {}, {}, {0, 0}, true};
  contexts()[inPort] = c;
  *outContext = c;
  LogDrawReals(inPort, "QDBeginCGContext", {});
  return 0;
}

OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef *inoutContext) {
  auto it = contexts().find(inPort);
  if (!inoutContext || it == contexts().end() || it->second != *inoutContext)
    return paramErr;
  delete it->second;
  contexts().erase(it);
  *inoutContext = nullptr;
  LogDrawReals(inPort, "QDEndCGContext", {});
  return 0;
}

void CGContextSaveGState(CGContextRef c) {
  if (!live(c))
    return;
  c->saved.push_back(c->state);
  record(c, "CGContextSaveGState", {});
}

void CGContextRestoreGState(CGContextRef c) {
  if (!live(c))
    return;
  if (!c->saved.empty()) {
    c->state = c->saved.back();
    c->saved.pop_back();
  }
  record(c, "CGContextRestoreGState", {});
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (!live(c))
    return;
  c->state.ctm = concat(c->state.ctm, CGAffineTransform{1, 0, 0, 1, tx, ty});
  record(c, "CGContextTranslateCTM", {tx, ty});
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (!live(c))
    return;
  c->state.ctm = concat(c->state.ctm, CGAffineTransform{sx, 0, 0, sy, 0, 0});
  record(c, "CGContextScaleCTM", {sx, sy});
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  if (!live(c))
    return;
  CGFloat cs = std::cos(angle), sn = std::sin(angle);
  c->state.ctm = concat(c->state.ctm, CGAffineTransform{cs, sn, -sn, cs, 0, 0});
  record(c, "CGContextRotateCTM", {angle});
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  return live(c) ? c->state.ctm : CGAffineTransform{1, 0, 0, 1, 0, 0};
}

#define STATE_CALL(name, ...)                                                                      \
  if (!live(c))                                                                                    \
    return;                                                                                        \
  record(c, name, {__VA_ARGS__})

void CGContextSetLineWidth(CGContextRef c, CGFloat width) { STATE_CALL("CGContextSetLineWidth", width); }
void CGContextSetLineCap(CGContextRef c, CGLineCap cap) { STATE_CALL("CGContextSetLineCap", double(cap)); }
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
  STATE_CALL("CGContextSetLineJoin", double(join));
}
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count) {
  if (!live(c))
    return;
  std::vector<double> args{phase};
  for (size_t k = 0; lengths && k < count; ++k)
    args.push_back(lengths[k]);
  record(c, "CGContextSetLineDash", std::move(args));
}
void CGContextSetFlatness(CGContextRef c, CGFloat flatness) { STATE_CALL("CGContextSetFlatness", flatness); }
void CGContextSetAlpha(CGContextRef c, CGFloat alpha) { STATE_CALL("CGContextSetAlpha", alpha); }
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
  STATE_CALL("CGContextSetBlendMode", double(mode));
}
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
  STATE_CALL("CGContextSetShouldAntialias", shouldAntialias ? 1.0 : 0.0);
}
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha) {
  STATE_CALL("CGContextSetRGBFillColor", red, green, blue, alpha);
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha) {
  STATE_CALL("CGContextSetRGBStrokeColor", red, green, blue, alpha);
}
void CGContextBeginTransparencyLayer(CGContextRef c, const void *) {
  STATE_CALL("CGContextBeginTransparencyLayer");
}
void CGContextEndTransparencyLayer(CGContextRef c) { STATE_CALL("CGContextEndTransparencyLayer"); }

void CGContextBeginPath(CGContextRef c) {
  STATE_CALL("CGContextBeginPath");
  c->pathEmpty = true;
}
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  STATE_CALL("CGContextMoveToPoint", x, y);
  c->pathEmpty = false;
}
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  STATE_CALL("CGContextAddLineToPoint", x, y);
  c->pathEmpty = false;
}
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
  STATE_CALL("CGContextAddArc", x, y, radius, startAngle, endAngle, double(clockwise));
  c->pathEmpty = false;
}
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
  STATE_CALL("CGContextAddArcToPoint", x1, y1, x2, y2, radius);
  c->pathEmpty = false;
}
void CGContextAddRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextAddRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  c->pathEmpty = false;
}
void CGContextClosePath(CGContextRef c) { STATE_CALL("CGContextClosePath"); }
bool CGContextIsPathEmpty(CGContextRef c) { return !live(c) || c->pathEmpty; }

// Drawing a path consumes it.
void CGContextStrokePath(CGContextRef c) {
  STATE_CALL("CGContextStrokePath");
  c->pathEmpty = true;
}
void CGContextFillPath(CGContextRef c) {
  STATE_CALL("CGContextFillPath");
  c->pathEmpty = true;
}
void CGContextEOFillPath(CGContextRef c) {
  STATE_CALL("CGContextEOFillPath");
  c->pathEmpty = true;
}
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
  STATE_CALL("CGContextDrawPath", double(mode));
  c->pathEmpty = true;
}
void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextStrokeRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}
void CGContextFillRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextFillRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}
void CGContextClearRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextClearRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}
void CGContextClipToRect(CGContextRef c, CGRect rect) {
  STATE_CALL("CGContextClipToRect", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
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
}

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y) {
  STATE_CALL("CGContextSetTextPosition", x, y);
  c->textPosition = CGPoint{x, y};
}

CGPoint CGContextGetTextPosition(CGContextRef c) {
  return live(c) ? c->textPosition : CGPoint{0, 0};
}

void CGContextFlush(CGContextRef c) { STATE_CALL("CGContextFlush"); }
void CGContextSynchronize(CGContextRef c) { STATE_CALL("CGContextSynchronize"); }

#undef STATE_CALL

namespace standin {

// Text drawn by ATSUI moves a context's text position.
void AdvanceTextPosition(CGContextRef c, CGFloat dx, CGFloat dy) {
  if (!live(c))
    return;
  c->textPosition.x += dx;
  c->textPosition.y += dy;
}

CGrafPtr ContextPort(CGContextRef c) { return live(c) ? c->port : nullptr; }

void ResetQuartz() {
  for (auto &entry : contexts())
    delete entry.second;
  contexts().clear();
}

} // namespace standin

// Quartz.h - Quartz 2D drawing contexts over QuickDraw ports.
//
// QDBeginCGContext gives a context that draws into a port; until
// QDEndCGContext the port is not to be drawn into with QuickDraw. A new
// context's coordinate system has its origin at the port's bottom-left
// corner with y running up; its graphics state (transform, colours, line
// attributes, clip) is saved and restored as a stack. The stand-in draws
// on the port's pixels (the ones QuickDraw paints) and also records the
// drawing calls in the drawing log (standin/StandinTest.h) with the
// coordinates as given.
#pragma once

#include "carbon/QuickDraw.h"

typedef double CGFloat;
typedef struct CGContext *CGContextRef;

struct CGPoint {
  CGFloat x;
  CGFloat y;
};
struct CGSize {
  CGFloat width;
  CGFloat height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
struct CGAffineTransform {
  CGFloat a, b, c, d; // x' = a x + c y + tx, y' = b x + d y + ty
  CGFloat tx, ty;
};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{{x, y}, {width, height}};
}

typedef SInt32 CGLineCap;
enum : CGLineCap {
  kCGLineCapButt = 0,
  kCGLineCapRound = 1,
  kCGLineCapSquare = 2,
};
typedef SInt32 CGLineJoin;
enum : CGLineJoin {
  kCGLineJoinMiter = 0,
  kCGLineJoinRound = 1,
  kCGLineJoinBevel = 2,
};
typedef SInt32 CGBlendMode;
enum : CGBlendMode {
  kCGBlendModeNormal = 0,
  kCGBlendModeMultiply = 1,
  kCGBlendModeClear = 16,
  kCGBlendModeCopy = 17,
};
typedef SInt32 CGPathDrawingMode;
enum : CGPathDrawingMode {
  kCGPathFill = 0,
  kCGPathEOFill = 1,
  kCGPathStroke = 2,
  kCGPathFillStroke = 3,
  kCGPathEOFillStroke = 4,
};

/// A context drawing into port; paramErr when the port has one already.
OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef *outContext);
/// Ends it; *inoutContext becomes null.
OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef *inoutContext);

void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
/// Rotates the user space by angle radians (counter-clockwise).
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
CGAffineTransform CGContextGetCTM(CGContextRef c);

void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
/// count lengths (0: no dash) starting phase into the pattern.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count);
void CGContextSetFlatness(CGContextRef c, CGFloat flatness);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha);

void CGContextBeginTransparencyLayer(CGContextRef c, const void *auxiliaryInfo);
void CGContextEndTransparencyLayer(CGContextRef c);

void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
/// An arc of radius around (x, y) from startAngle to endAngle (radians);
/// clockwise 1 runs clockwise.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
/// A corner of radius between the lines from the current point to (x1, y1)
/// and from there to (x2, y2).
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextClosePath(CGContextRef c);
bool CGContextIsPathEmpty(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextFillPath(CGContextRef c);
void CGContextEOFillPath(CGContextRef c);
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextClearRect(CGContextRef c, CGRect rect);

void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count);

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y);
CGPoint CGContextGetTextPosition(CGContextRef c);

void CGContextFlush(CGContextRef c);
void CGContextSynchronize(CGContextRef c);

// QuartzPorts.h - the Mac program's Quartz back end: QZ ports that shadow QuickDraw ports with a Quartz pen, origin and line attributes, one live Quartz context, and the drawing calls of the 32-bit procedures.
//
// A QZ port obtains a Quartz context for its QuickDraw port when something
// is drawn; only one context is live in the whole program, so asking for
// another port's ends the live one first, and QuickDraw drawing, focusing
// and port changes end it too (QZReleaseContext). The live context runs
// top-down like QuickDraw, with the QZ port's origin (the drawing
// coordinate shown at the port's top-left corner) applied. Attributes are
// tracked so that each Quartz attribute call is made only when its value
// changes. A drawing call does nothing while the port's pen is hidden or
// no context can be had; the pen still moves where the call moves it.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/Quartz.h"
#include "carbon/ToolboxUtils.h"

struct QZPort;
/// Called with code 1 just after a context has begun and 2 just before it ends.
typedef void (*QZContextHook)(QZPort *qz, CGContextRef context, int16_t code);

inline constexpr int16_t kQZHookBegun = 1;
inline constexpr int16_t kQZHookEnding = 2;

// Drawing codes (QZDrawRectangle and its siblings; the render procedures).
inline constexpr int16_t kQZCodeFill = 1;
inline constexpr int16_t kQZCodeStroke = 2;
inline constexpr int16_t kQZCodeBackground = 4;

// QZSyncAttributes parts.
inline constexpr uint32_t kQZSyncFill = 1;
inline constexpr uint32_t kQZSyncStroke = 2;
inline constexpr uint32_t kQZSyncBackground = 4;
inline constexpr uint32_t kQZSyncLine = 8;

// Transparency layer states.
inline constexpr uint8_t kQZLayerNone = 0;
inline constexpr uint8_t kQZLayerAsked = 1;  // begun at the next attribute synchronisation
inline constexpr uint8_t kQZLayerActive = 2; // ended when the context ends

struct QZPort {
  CGrafPtr port;          // the QuickDraw port it shadows
  QZContextHook hook;     // told when a context begins and ends, or null
  void *hookData;         // the hook's
  int32_t originV;        // the drawing coordinate at the port's top-left corner
  int32_t originH;
  int32_t penV;           // the Quartz pen
  int32_t penH;
  int32_t penSize;        // pixels, 1 by default
  CGFloat alpha;          // 1.0 by default
  CGFloat flatness;       // 0 means 1.0
  uint8_t blendMode;      // 0 normal
  uint8_t roundCaps;      // 1 round caps and joins; 0 butt caps, miter joins
  uint8_t antialias;      // 1 by default
  uint8_t clear;          // draw in the clear blend mode
  uint8_t dashOn;         // dash lengths: dashing only when both are non-zero
  uint8_t dashOff;
  uint8_t dashPhase;
  uint8_t reserved;
  uint8_t layerState;     // kQZLayer...
};

// --- Ports and contexts --------------------------------------------------------------------

/// A QZ port for port with the default attributes, or null.
QZPort *QZPortAlloc(CGrafPtr port);
/// Ends the live context when it is this port's, then frees the port.
void QZPortFree(QZPort *qz);
/// The port's context, begun when another (or none) is live; null when
/// Quartz cannot draw into the port.
CGContextRef QZGetContext(QZPort *qz);
/// Ends the live context, if any.
void QZReleaseContext();
/// Flushes the live context.
void QZFlush();
/// The live context and its QZ port (null: none).
CGContextRef QZLiveContext();
QZPort *QZLivePort();

void QZSetOrigin(QZPort *qz, int32_t h, int32_t v);
void QZSetPenSize(QZPort *qz, int32_t size);
void QZSetLineDash(QZPort *qz, uint8_t on, uint8_t off, uint8_t phase);
/// Answers the previous setting.
uint8_t QZSetCapRound(QZPort *qz, uint8_t round);
void QZMoveTo(QZPort *qz, int32_t h, int32_t v);
void QZMove(QZPort *qz, int32_t dh, int32_t dv);
/// Brings the live context's attributes in line with its QZ port
/// (kQZSync... parts).
void QZSyncAttributes(uint32_t what);
void QZLayerEnd(QZPort *qz);
void ResetTrackingState(CGContextRef context);
/// Path building: QZPathLineTo adds lines only while it is on.
void QZSetPathMode(bool on);

// --- Drawing -------------------------------------------------------------------------------

CGRect Rect16ToCG(const Rect *r);
CGRect Rect32ToCG(const Rect32 *r);

/// Strokes from the pen to (h, v); the pen moves there in any case.
void QZLineTo(QZPort *qz, int32_t h, int32_t v);
void QZPathLineTo(QZPort *qz, int32_t h, int32_t v);
/// Strokes inside the rectangle, as a QuickDraw frame lies.
void QZFrameRect(QZPort *qz, CGRect rect);
void QZFillRect(QZPort *qz, CGRect rect, bool background);
/// Clears to transparent; null: the port's visible area.
void QZClearRect(QZPort *qz, const CGRect *rect);
/// Angles in degrees clockwise from 12 o'clock.
void QZFrameEllipseArc(QZPort *qz, CGRect rect, int32_t start, int32_t arc);
void QZFillEllipseArc(QZPort *qz, CGRect rect, int32_t start, int32_t arc, bool background);
/// An open polyline, corners rounded where radii (optional) are positive;
/// the pen ends at the last point.
void QZFramePath(QZPort *qz, const Point32 *points, const int32_t *radii, int32_t count);
void QZFillPath(QZPort *qz, const Point32 *points, const int32_t *radii, int32_t count,
                bool background);
/// Rotated shapes; rotation and angles in tenths of a degree; code
/// kQZCode... bits.
void QZDrawRectangle(QZPort *qz, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t rotation, int16_t code);
void QZDrawRoundedRectangle(QZPort *qz, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t cornerSize, int32_t rotation, int16_t code);
void QZDrawEllipse(QZPort *qz, int32_t centreH, int32_t centreV, int32_t width, int32_t height,
                   int32_t start, int32_t arc, int32_t rotation, int16_t code);
/// Text at the pen (rotation in degrees), and the pen advanced.
void QZDrawText(QZPort *qz, const char *text, int16_t length, int16_t rotation, bool mirrored,
                int16_t numerator, int16_t denominator);

// --- Regions and geometry ------------------------------------------------------------------

/// The region's rectangles (top-left first) as Quartz rectangles offset by
/// (h, v), at most maximum; answers how many were stored.
int32_t ExtractRgnCGRectangles(RgnHandle region, int32_t hOffset, int32_t vOffset,
                               CGRect *rectangles, int32_t maximum);
/// Adds an ellipse arc (flags 1 clockwise, 2 wedge) about (cx, cy).
void AddEllipseArcToPath(CGContextRef context, CGFloat cx, CGFloat cy, CGFloat rx, CGFloat ry,
                         int32_t start, int32_t arc, uint32_t flags);
CGFloat RotationTenthDegreesToRadians(int32_t tenths);

// The pen offset the last line synchronisation set (0.5 for odd pens) and
// the frame inset (pen size / 2), read by tests.
CGFloat QZStrokeOffset();

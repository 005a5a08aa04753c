// GrafProcs.h - the table of 18 drawing procedures that every window's drawing goes through.
//
// 16-bit coordinates are QuickDraw Point {v, h} and Rect; 32-bit ones
// Point32 and Rect32. verb: 0 frame, 1 paint, 2 erase, 3 invert, 4 fill.
// Text lengths with bit 15 set mean NUL-terminated text.
#pragma once

#include "carbon/QuickDraw.h"
#include "carbon/ToolboxUtils.h"

struct VXPixelImageRecord;

typedef uint8_t VXVerb;
enum : VXVerb {
  kVXVerbFrame = 0,
  kVXVerbPaint = 1,
  kVXVerbErase = 2,
  kVXVerbInvert = 3,
  kVXVerbFill = 4,
};

// Round-line flags.
inline constexpr uint8_t kVXNoStartCap = 1;
inline constexpr uint8_t kVXNoEndCap = 2;

struct VXGrafProcs {
  void (*text)(const char *text, int16_t length);                        // 0 VXStdText
  void (*line)(int16_t h, int16_t v);                                    // 1 VXStdLine: pen to (h, v)
  void (*rect)(const Rect *rect, VXVerb verb);                           // 2 VXStdRect
  void (*oval)(const Rect *rect, VXVerb verb);                           // 3 VXStdOval
  void (*rRect)(const Rect *rect, int16_t ovalWidth, int16_t ovalHeight, VXVerb verb); // 4 VXStdRRect
  void (*angleArc)(const Rect *rect, int16_t startAngle, int16_t arcAngle, VXVerb verb); // 5 VXStdAngleArc
  void (*poly)(const Point *points, int16_t count, VXVerb verb);         // 6 VXStdPoly
  void (*rgn)(RgnHandle region, VXVerb verb);                            // 7 VXStdRgn
  void (*pixels)(VXPixelImageRecord *image, const Rect *source, const Rect *destination,
                 uint8_t mode);                                          // 8 VXStdPixels
  void (*roundLine)(int16_t h, int16_t v, uint8_t flags);                // 9 VXStdRoundLine
  void (*lText)(const char *text, int16_t length);                       // 10 VXLStdText
  void (*lLine)(int32_t h, int32_t v);                                   // 11 VXLStdLine
  void (*lRect)(const Rect32 *rect, VXVerb verb);                        // 12 VXLStdRect
  void (*lOval)(const Rect32 *rect, VXVerb verb);                        // 13 VXLStdOval
  void (*lAngleArc)(const Rect32 *rect, int32_t startAngle, int32_t arcAngle, VXVerb verb); // 14 VXLStdAngleArc
  void (*lPoly)(const Point32 *points, const int32_t *radii, int16_t count, VXVerb verb); // 15 VXLStdPoly
  void (*renderRect)(const Point32 *centre, const Point32 *size, int32_t cornerSize,
                     int16_t rotation, VXVerb verb);                     // 16 VXStdRenderRect
  void (*renderEllipse)(const Point32 *centre, const Point32 *size, int32_t startAngle,
                        int32_t arcAngle, int32_t rotation, VXVerb verb); // 17 VXStdRenderEllipse
};

/// Fills table with the 18 standard procedures and answers it.
VXGrafProcs *VXSetStdGrafProcs(VXGrafProcs *table);

// StdProcsWin.cpp - the Windows program's standard drawing procedures: every shape, line, region and pixel copy at the window's scale through the Windows Carbon layer's QuickDraw over GDI, the 32-bit and render ones through its 32-bit and rotated calls.
//
// Every verb other than frame (invert and fill too) goes to the layer as it
// is, and the layer decides what it draws. There is no Quartz port: the
// 32-bit and render procedures draw here as the 16-bit ones do.
//
// Divisions: shared steps (the window, the pen rule, shape verbs); 16-bit
// shapes; polygons and regions; lines; pixels; round lines; 32-bit
// procedures; render procedures.
#include "framework/draw/StdProcs.h"

#include "framework/draw/DisplayList.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/Scaling.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"

#include "win/carbon/CarbonPrivate.h"

#include <algorithm>
#include <cstring>
#include <optional>

PolyHandle gPoly = nullptr;
int32_t gPolySize = 0;

namespace {

constexpr int32_t kPolyHeader = 10;      // size word and bounding box
constexpr int32_t kLocalPolyPoints = 64; // 32-bit polygons scaled on the stack up to this

// --- Shared steps --------------------------------------------------------------------------

VXWindow *current() { return _vx.currentWindow; }

bool scaling(const VXWindow *w) {
  int32_t f[2];
  return GetScalingNumerators(w, f);
}

int16_t clamp16(int32_t x) { return int16_t(std::clamp<int32_t>(x, -32768, 32767)); }

// Every call draws with the layer's standard procedure, past the port's
// procedure table: while the focus layer's intercepting table is armed
// (lazy pane preparation), the port is first made ready for the current
// pane (its origin and clip), as the table's procedures would; a prepared
// port costs one test.
void preparePane() {
  const VDRPort *port = VDRCurrentPort();
  if (port && port->procs)
    SetupThePort();
}

} // namespace

void InitStdProcsState() {
  if (gPoly)
    return;
  gPoly = reinterpret_cast<PolyHandle>(AllocHandleClear(nullptr, kPolyHeader));
  if (gPoly) {
    (*gPoly)->polySize = kPolyHeader;
    gPolySize = kPolyHeader;
  }
}

// ScalePenSize: one size for both axes, since the layer's pen keeps the
// larger of the two; the Quartz port argument is never given here.
bool ScalePenSize(QZPort *, const VXWindow *window, Point *savedPenSize, int32_t *savedSize) {
  if (!window || !(window->flags & kVXWindowScaled) || (window->flags & kVXWindowPenNotScaled) ||
      window->altView != -1)
    return false;
  Point pen;
  GetPortPenSize(GetQDGlobalsThePort(), &pen);
  const int32_t base = pen.v;
  *savedSize = base;
  *savedPenSize = pen;
  if (base == 0)
    return false;
  int32_t s = MulDiv(base, window->vScale, kVXScaleOne);
  if (s < 1 && window->vScale < kVXScaleOne)
    s = 1;
  if (gDrawingCaretLine)
    s = std::max(s / 2, int32_t(1));
  PenSize(clamp16(s), clamp16(s));
  return s != base;
}

// --- 16-bit shapes -------------------------------------------------------------------------

void VXStdRect(const Rect *rect, VXVerb verb) {
  if (DLRecording())
    return DLRecordRect(rect, verb);
  VXDrawScaledShape(rect, verb, [](const Rect *r, VXVerb v) {
    preparePane();
    StdRect(GrafVerb(v), r);
  });
}

void VXStdOval(const Rect *rect, VXVerb verb) {
  if (DLRecording())
    return DLRecordOval(rect, verb);
  VXDrawScaledShape(rect, verb, [](const Rect *r, VXVerb v) {
    preparePane();
    StdOval(GrafVerb(v), r);
  });
}

void VXStdRRect(const Rect *rect, int16_t ovalWidth, int16_t ovalHeight, VXVerb verb) {
  if (DLRecording())
    return DLRecordRRect(rect, ovalWidth, ovalHeight, verb);
  Point oval = {ovalHeight, ovalWidth}; // height by the vertical factor, width by the horizontal
  PointsToScale(current(), &oval, 1);
  VXDrawScaledShape(rect, verb, [&](const Rect *r, VXVerb v) {
    preparePane();
    StdRRect(GrafVerb(v), r, oval.h, oval.v);
  });
}

void VXStdAngleArc(const Rect *rect, int16_t startAngle, int16_t arcAngle, VXVerb verb) {
  if (DLRecording())
    return DLRecordArc(rect, startAngle, arcAngle, verb);
  VXDrawScaledShape(rect, verb, [&](const Rect *r, VXVerb v) {
    preparePane();
    StdArc(GrafVerb(v), r, startAngle, arcAngle);
  });
}

// --- Polygons and regions ------------------------------------------------------------------

// A polygon whose size no longer fits its 16-bit size word is refused, and
// so is one whose handle cannot grow: nothing is copied or drawn.
void VXStdPoly(const Point *points, int16_t count, VXVerb verb) {
  if (DLRecording())
    return DLRecordPoly(points, count, verb);
  if (count <= 0 || count > kVXMaxPolyPoints || !gPoly)
    return;
  const int32_t size = kPolyHeader + 4 * int32_t(count);
  if (size != gPolySize) {
    if (!ResizeHandle(reinterpret_cast<Handle>(gPoly), size))
      return;
    gPolySize = size;
  }
  struct Polygon *poly = *gPoly; // "struct": Win32 has a Polygon function
  poly->polySize = int16_t(size);
  std::memcpy(poly->polyPoints, points, size_t(count) * sizeof(Point));
  PointsToScale(current(), poly->polyPoints, count);
  preparePane();
  if (verb != kVXVerbFrame) {
    StdPoly(GrafVerb(verb), gPoly);
    return;
  }
  {
    PenRuleGuard pen;
    StdPoly(GrafVerb(verb), gPoly);
  }
  MoveTo(points[count - 1].h, points[count - 1].v);
}

void VXStdRgn(RgnHandle region, VXVerb verb) {
  if (DLRecording())
    return DLRecordRgn();
  RgnHandle use = VXScaleDrawRgn(region);
  std::optional<PenRuleGuard> pen;
  if (verb == kVXVerbFrame)
    pen.emplace();
  VDRRgnVerb(GrafVerb(verb), use);
}

// --- Lines ---------------------------------------------------------------------------------

// The caret line is drawn with the halved pen where it is drawn (no shift
// along the line).
int16_t VXCaretLineShift(int32_t) { return 0; }

void VXLStdLine(int32_t h, int32_t v) {
  VXWindow *w = current();
  if (scaling(w)) {
    Point32 ends[2];
    VXLGetPenPosition(&ends[0]);
    ends[1] = {v, h};
    LPointsToScale(w, ends, 2);
    {
      PenRuleGuard pen;
      VXMoveTo(ends[0].h, ends[0].v);
      VDRLineTo32(ends[1].h, ends[1].v);
    }
    VXMoveTo(h, v);
    return;
  }
  VDRLineTo32(h, v);
}

// --- Pixels --------------------------------------------------------------------------------

// VXStdPixels: the image's bitmap goes to the layer with the mode and no
// mask; the port's colours stay as they are.
void VXStdPixels(VXPixelImageRecord *image, const Rect *source, const Rect *destination,
                 uint8_t mode) {
  if (DLRecording())
    return DLRecordPixels();
  VXWindow *w = current();
  if (!image || !image->bitmap || (w && w->type == kVXWindowOffScreen && w->image == image))
    return;
  Rect dst = *destination;
  RectToNoEmptyScale(w, &dst);
  const Rect src = source ? *source : Rect{0, 0, image->height, image->width};
  preparePane();
  VDRDrawBits(static_cast<HBITMAP>(image->bitmap), &src, &dst, mode, nullptr);
}

// --- Round lines ---------------------------------------------------------------------------

// VXStdRoundLine: no caps are drawn (the flags mean nothing); a pen wider
// than a pixel is moved back by half its width less the half-pixel offset
// (which undoes the layer's shift of the pen below and to the right), and
// the layer's round-ended pen draws the whole stroke.
void VXStdRoundLine(int16_t h, int16_t v, uint8_t) {
  if (DLRecording())
    return DLRecordLine(h, v, 0, true);
  VXWindow *w = current();
  CGrafPtr port = GetQDGlobalsThePort();
  Point ends[2];
  GetPen(&ends[0]);
  ends[1] = {v, h};
  Point penBefore;
  GetPortPenSize(port, &penBefore);
  int32_t o = 0;
  std::optional<PenRuleGuard> rule;
  if (scaling(w)) {
    PointsToScale(w, ends, 2);
    rule.emplace();
    if (w->vScale > kVXScaleOne && (penBefore.v & 1))
      o = MulDiv(1, w->vScale, kVXScaleOne) / 2;
  }
  Point pen; // in effect, after the pen rule
  GetPortPenSize(port, &pen);
  const int32_t d = pen.v;
  const int32_t back = d > 1 ? d / 2 - o : -o;
  MoveTo(clamp16(ends[0].h - back), clamp16(ends[0].v - back));
  preparePane();
  VDRStdRoundLine(Point{clamp16(ends[1].v - back), clamp16(ends[1].h - back)});
  rule.reset();
  MoveTo(h, v);
}

// --- 32-bit procedures ---------------------------------------------------------------------

namespace {

template <typename Draw> void drawShape32(const Rect32 *rect, VXVerb verb, Draw draw) {
  if (EmptyRect32(rect))
    return;
  preparePane();
  Rect32 r = *rect;
  LRectToNoEmptyScale(current(), &r);
  std::optional<PenRuleGuard> pen;
  if (verb == kVXVerbFrame)
    pen.emplace();
  draw(&r, GrafVerb(verb));
}

SInt16 angle16(int32_t degrees) { return clamp16(degrees); }

} // namespace

void VXLStdRect(const Rect32 *rect, VXVerb verb) {
  drawShape32(rect, verb, [](const Rect32 *r, GrafVerb v) { VDRRect32Verb(v, r); });
}

void VXLStdOval(const Rect32 *rect, VXVerb verb) {
  drawShape32(rect, verb, [](const Rect32 *r, GrafVerb v) { VDRStdOval32(v, r); });
}

void VXLStdAngleArc(const Rect32 *rect, int32_t startAngle, int32_t arcAngle, VXVerb verb) {
  drawShape32(rect, verb, [&](const Rect32 *r, GrafVerb v) {
    VDRStdArc32(v, r, angle16(startAngle), angle16(arcAngle));
  });
}

// VXLStdPoly: drawn by the layer's 32-bit polygon call, whose corners are
// straight: the Windows program draws no corner radii (the Mac program
// rounds them only on its Quartz ports, which Windows windows do not have).
void VXLStdPoly(const Point32 *points, const int32_t *, int16_t count, VXVerb verb) {
  if (count <= 0)
    return;
  VXWindow *w = current();
  Point32 local[kLocalPolyPoints];
  Ptr block = nullptr;
  const Point32 *use = points;
  if (scaling(w)) {
    Point32 *scaled = local;
    if (count > kLocalPolyPoints) {
      block = AllocPtr(nullptr, int32_t(sizeof(Point32)) * count);
      if (!block)
        return;
      scaled = reinterpret_cast<Point32 *>(block);
    }
    std::memcpy(scaled, points, sizeof(Point32) * size_t(count));
    LPointsToScale(w, scaled, count);
    use = scaled;
  }
  PtrGuard keep(block);
  preparePane();
  if (verb != kVXVerbFrame) {
    VDRStdPoly32(GrafVerb(verb), use, count);
    return;
  }
  {
    PenRuleGuard pen;
    VDRStdPoly32(GrafVerb(verb), use, count);
  }
  VXMoveTo(points[count - 1].h, points[count - 1].v);
}

// --- Render procedures ---------------------------------------------------------------------

void VXStdRenderRect(const Point32 *centre, const Point32 *size, int32_t cornerSize,
                     int16_t rotation, VXVerb verb) {
  Point32 geometry[2] = {*centre, *size};
  VXWindow *w = current();
  LPointsToScale(w, geometry, 2);
  LDimensionsToScale(w, &cornerSize, 1, 0);
  std::optional<PenRuleGuard> pen;
  if (verb == kVXVerbFrame)
    pen.emplace();
  preparePane();
  VDRStdRotatedRect(GrafVerb(verb), geometry[0].h, geometry[0].v, geometry[1].h, geometry[1].v, cornerSize,
                    rotation); // tenths of a degree, as the layer takes them
}

void VXStdRenderEllipse(const Point32 *centre, const Point32 *size, int32_t startAngle,
                        int32_t arcAngle, int32_t rotation, VXVerb verb) {
  Point32 geometry[2] = {*centre, *size};
  VXWindow *w = current();
  LPointsToScale(w, geometry, 2);
  std::optional<PenRuleGuard> pen;
  if (verb == kVXVerbFrame)
    pen.emplace();
  preparePane();
  VDRStdRotatedOval(GrafVerb(verb), geometry[0].h, geometry[0].v, geometry[1].h, geometry[1].v,
                    startAngle, arcAngle, rotation);
}

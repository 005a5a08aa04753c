// QuickDrawShapes.cpp - the stand-in's QuickDraw rasterisers: shapes as areas of pixels, and areas painted in a pattern and mode.
//
// Each shape becomes the set of pixels QuickDraw would touch: rows of spans
// for ovals, corners made of oval quarters, pen rectangles swept along
// lines, even-odd spans for polygons. Painting clips an area by the port
// and fills its rectangles row by row in the port's pixel store, a whole
// span at a time.
//
// Divisions: shapes as areas; painting.
#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// --- Shapes as areas ---------------------------------------------------------------------------

bool emptyRect(const Rect &r) { return r.bottom <= r.top || r.right <= r.left; }

Rect insetRect(const Rect &r, int dh, int dv) {
  return Rect{SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom - dv),
              SInt16(r.right - dh)};
}

// The pixels whose centres lie inside the ellipse inscribed in r.
Bands ovalArea(const Rect &r) {
  if (emptyRect(r))
    return {};
  std::vector<Rect> rows;
  double a = (r.right - r.left) / 2.0, b = (r.bottom - r.top) / 2.0;
  double cx = r.left + a, cy = r.top + b;
  for (int32_t v = r.top; v < r.bottom; ++v) {
    double y = (v + 0.5 - cy) / b;
    double half = a * std::sqrt(std::max(0.0, 1.0 - y * y));
    int32_t left = int32_t(std::lround(cx - half)), right = int32_t(std::lround(cx + half));
    if (left < right)
      rows.push_back(Rect{SInt16(v), SInt16(left), SInt16(v + 1), SInt16(right)});
  }
  return BandsFromRects(rows);
}

Bands roundRectArea(const Rect &r, int ovalWidth, int ovalHeight) {
  if (emptyRect(r))
    return {};
  int ow = std::min<int>(std::max(ovalWidth, 0), r.right - r.left);
  int oh = std::min<int>(std::max(ovalHeight, 0), r.bottom - r.top);
  if (ow < 2 || oh < 2)
    return RectBands(r);
  Bands out = UniteBands(RectBands(insetRect(r, ow / 2, 0)), RectBands(insetRect(r, 0, oh / 2)));
  const Rect corners[4] = {
      {r.top, r.left, SInt16(r.top + oh), SInt16(r.left + ow)},
      {r.top, SInt16(r.right - ow), SInt16(r.top + oh), r.right},
      {SInt16(r.bottom - oh), r.left, r.bottom, SInt16(r.left + ow)},
      {SInt16(r.bottom - oh), SInt16(r.right - ow), r.bottom, r.right},
  };
  for (const Rect &corner : corners)
    out = UniteBands(out, ovalArea(corner));
  return out;
}

// The pixels of an area around the oval r whose direction from its centre
// lies in the arc, angles clockwise from 12 o'clock; runs of such pixels in
// a row become one span.
Bands wedgeArea(const Bands &area, const Rect &r, int startAngle, int arcAngle) {
  if (arcAngle >= 360 || arcAngle <= -360)
    return area;
  if (arcAngle < 0) {
    startAngle += arcAngle;
    arcAngle = -arcAngle;
  }
  double start = std::fmod(std::fmod(double(startAngle), 360.0) + 360.0, 360.0);
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  double sx = r.right - r.left, sy = r.bottom - r.top;
  std::vector<Rect> spans;
  for (const Rect &piece : BandsRects(area))
    for (int32_t v = piece.top; v < piece.bottom; ++v) {
      int32_t runStart = -1;
      for (int32_t h = piece.left; h <= piece.right; ++h) {
        bool inside = false;
        if (h < piece.right) {
          // Angles are taken on the oval stretched to a circle.
          double x = (h + 0.5 - cx) / sx, y = (v + 0.5 - cy) / sy;
          double angle = std::atan2(x, -y) * 180.0 / M_PI;
          inside = std::fmod(angle - start + 720.0, 360.0) < arcAngle;
        }
        if (inside && runStart < 0)
          runStart = h;
        else if (!inside && runStart >= 0) {
          spans.push_back(Rect{SInt16(v), SInt16(runStart), SInt16(v + 1), SInt16(h)});
          runStart = -1;
        }
      }
    }
  return BandsFromRects(spans);
}

// Even-odd filling: a pixel is inside when its centre lies left of an odd
// number of edges crossing its row.
Bands polygonArea(const std::vector<Point> &points) {
  if (points.size() < 3)
    return {};
  int32_t top = points[0].v, bottom = points[0].v;
  for (const Point &p : points) {
    top = std::min<int32_t>(top, p.v);
    bottom = std::max<int32_t>(bottom, p.v);
  }
  std::vector<Rect> rows;
  std::vector<double> xs;
  for (int32_t v = top; v < bottom; ++v) {
    double y = v + 0.5;
    xs.clear();
    for (size_t k = 0; k < points.size(); ++k) {
      const Point &p = points[k], &q = points[(k + 1) % points.size()];
      if ((p.v <= y) != (q.v <= y))
        xs.push_back(p.h + (y - p.v) * (q.h - p.h) / double(q.v - p.v));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      int32_t left = int32_t(std::ceil(xs[k] - 0.5)), right = int32_t(std::ceil(xs[k + 1] - 0.5));
      if (left < right)
        rows.push_back(Rect{SInt16(v), SInt16(left), SInt16(v + 1), SInt16(right)});
    }
  }
  return BandsFromRects(rows);
}

} // namespace

Bands LineArea(Point a, Point b, Point penSize) {
  // Straight lines are one rectangle.
  if (a.h == b.h || a.v == b.v)
    return RectBands(Rect{std::min(a.v, b.v), std::min(a.h, b.h),
                          SInt16(std::max(a.v, b.v) + penSize.v),
                          SInt16(std::max(a.h, b.h) + penSize.h)});
  std::vector<Rect> rects;
  int32_t x0 = a.h, y0 = a.v, x1 = b.h, y1 = b.v;
  int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    rects.push_back(Rect{SInt16(y0), SInt16(x0), SInt16(y0 + penSize.v), SInt16(x0 + penSize.h)});
    if (x0 == x1 && y0 == y1)
      break;
    int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return BandsFromRects(rects);
}

Bands ShapeArea(const Shape &shape) {
  switch (shape.kind) {
  case ShapeKind::rect:
    return RectBands(shape.bounds);
  case ShapeKind::oval:
    return ovalArea(shape.bounds);
  case ShapeKind::roundRect:
    return roundRectArea(shape.bounds, shape.first, shape.second);
  case ShapeKind::arc:
    return wedgeArea(ovalArea(shape.bounds), shape.bounds, shape.first, shape.second);
  case ShapeKind::polygon:
    return shape.points ? polygonArea(*shape.points) : Bands{};
  case ShapeKind::region:
    return shape.area ? *shape.area : Bands{};
  }
  return {};
}

Bands ShapeFrame(const Shape &shape, Point pen) {
  const Rect inner = insetRect(shape.bounds, pen.h, pen.v);
  switch (shape.kind) {
  case ShapeKind::rect:
    return SubtractBands(RectBands(shape.bounds), RectBands(inner));
  case ShapeKind::oval:
    return SubtractBands(ovalArea(shape.bounds), ovalArea(inner));
  case ShapeKind::roundRect:
    return SubtractBands(roundRectArea(shape.bounds, shape.first, shape.second),
                         roundRectArea(inner, shape.first - 2 * pen.h, shape.second - 2 * pen.v));
  case ShapeKind::arc:
    // The oval's frame within the wedge.
    return wedgeArea(SubtractBands(ovalArea(shape.bounds), ovalArea(inner)), shape.bounds,
                     shape.first, shape.second);
  case ShapeKind::polygon: {
    Bands out;
    if (shape.points)
      for (size_t k = 0; k + 1 < shape.points->size(); ++k)
        out = UniteBands(out, LineArea((*shape.points)[k], (*shape.points)[k + 1], pen));
    return out;
  }
  case ShapeKind::region:
    return shape.area ? SubtractBands(*shape.area, InsetBands(*shape.area, pen.h, pen.v)) : Bands{};
  }
  return {};
}

// --- Painting -------------------------------------------------------------------------------------

Bands ClipToPort(const OpaqueGrafPtr &port, const Bands &shape) {
  Bands out = IntersectBands(shape, RectBands(port.bounds));
  if (const Bands *vis = RegionBands(port.visRgn))
    out = IntersectBands(out, *vis);
  if (const Bands *clip = RegionBands(port.clipRgn))
    out = IntersectBands(out, *clip);
  return out;
}

namespace {

// What a pattern mode does with a pixel under a 1 bit and under a 0 bit.
enum class Op { keep, fore, back, invert };

struct ModeOps {
  Op set;   // under a 1 bit of the pattern
  Op clear; // under a 0 bit
};

ModeOps modeOps(SInt16 mode) {
  switch (mode) {
  case patOr:
    return {Op::fore, Op::keep};
  case patXor:
    return {Op::invert, Op::keep};
  case patBic:
    return {Op::back, Op::keep};
  case notPatCopy:
    return {Op::back, Op::fore};
  case notPatOr:
    return {Op::keep, Op::fore};
  case notPatXor:
    return {Op::keep, Op::invert};
  case notPatBic:
    return {Op::keep, Op::back};
  default: // patCopy; the arithmetic and other modes draw as copy
    return {Op::fore, Op::back};
  }
}

uint32_t apply(Op op, uint32_t pixel, uint32_t fore, uint32_t back) {
  switch (op) {
  case Op::fore:
    return fore;
  case Op::back:
    return back;
  case Op::invert:
    return pixel ^ kWhite;
  case Op::keep:
    break;
  }
  return pixel;
}

// One row of 32-bit pixels from x0 (raster column) for n pixels; the
// pattern row's bits are taken from column phase on.
void paintRow32(uint32_t *row, int32_t n, UInt8 bits, int phase, ModeOps ops, uint32_t fore,
                uint32_t back) {
  if (bits == 0xFF || bits == 0x00) {
    // A solid row of the pattern: one operation for the whole span.
    Op op = bits ? ops.set : ops.clear;
    if (op == Op::fore || op == Op::back)
      std::fill(row, row + n, op == Op::fore ? fore : back);
    else if (op == Op::invert)
      for (int32_t x = 0; x < n; ++x)
        row[x] ^= kWhite;
    return;
  }
  for (int32_t x = 0; x < n; ++x) {
    bool bit = bits & (0x80 >> ((phase + x) & 7));
    row[x] = apply(bit ? ops.set : ops.clear, row[x], fore, back);
  }
}

// The same for a 1-bit row: a dark colour sets the bit.
bool isDark(uint32_t rgb) { return IsDark(rgb); }

void paintRow1(uint8_t *row, int32_t x0, int32_t n, UInt8 bits, int phase, ModeOps ops,
               uint32_t fore, uint32_t back) {
  for (int32_t x = 0; x < n; ++x) {
    int32_t col = x0 + x;
    uint8_t mask = uint8_t(0x80 >> (col & 7));
    uint32_t pixel = (row[col >> 3] & mask) ? 0 : kWhite;
    bool bit = bits & (0x80 >> ((phase + x) & 7));
    if (isDark(apply(bit ? ops.set : ops.clear, pixel, fore, back)))
      row[col >> 3] |= mask;
    else
      row[col >> 3] &= uint8_t(~mask);
  }
}

} // namespace

// Pattern rows align with the port's top-left pixel, so a pattern stays put
// when the origin moves.
Bands PaintBands(OpaqueGrafPtr &port, const Bands &shape, const Pattern &pat, SInt16 mode) {
  Bands painted = ClipToPort(port, shape);
  Raster raster;
  if (painted.empty() || !PortRaster(port, &raster))
    return painted;
  painted = IntersectBands(painted, RectBands(raster.bounds));
  uint32_t fore = PackRGB(port.fore), back = PackRGB(port.back);
  ModeOps ops = modeOps(mode);
  int count = 0;
  const pixman_box32_t *boxes = painted.boxes(&count);
  for (int k = 0; k < count; ++k) {
    const pixman_box32_t &b = boxes[k];
    int phase = int(uint32_t(b.x1 - port.bounds.left) & 7);
    for (int32_t v = b.y1; v < b.y2; ++v) {
      UInt8 bits = pat.pat[uint32_t(v - port.bounds.top) & 7];
      uint8_t *row = raster.base + size_t(v - raster.bounds.top) * size_t(raster.rowBytes);
      int32_t x0 = b.x1 - raster.bounds.left;
      if (raster.depth == 32)
        paintRow32(reinterpret_cast<uint32_t *>(row) + x0, b.x2 - b.x1, bits, phase, ops, fore,
                   back);
      else
        paintRow1(row, x0, b.x2 - b.x1, bits, phase, ops, fore, back);
    }
  }
  AddDirty(port, painted);
  return painted;
}

} // namespace standin

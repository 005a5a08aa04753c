// DrawingLog.cpp - the stand-in's record of drawing: the call log and the ports' pixels.
//
// Each port may keep a raster of 32-bit pixels (0x00RRGGBB), made white at
// its first drawing with the port's size; a port whose pixel map has pixels
// of its own (an offscreen world, or a pixel map given with SetPortPix)
// draws into them instead, at depth 32 or 1. Shapes reach the pixels as
// bands, clipped by the port's bounds, visible region and clip region.
//
// Divisions: the log; pixels; painting.
#include "standin/StandinTest.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstdio>

namespace {

std::vector<StandinDrawCall> &drawLog() {
  static std::vector<StandinDrawCall> log;
  return log;
}

constexpr int kMaxRasterSide = 4096;
constexpr uint32_t kWhite = 0x00FFFFFF;

} // namespace

namespace standin {

// --- The log --------------------------------------------------------------------------------

StandinDrawCall &LogDraw(CGrafPtr port, const char *name, std::vector<int32_t> args,
                         std::string text, bool shown) {
  StandinDrawCall call{name, port, std::move(args), {}, std::move(text), {}, {}, 0, shown};
  if (OpaqueGrafPtr *record = port ? PortRecord(port) : nullptr) {
    call.fore = record->fore;
    call.back = record->back;
    call.mode = record->pen.pnMode;
  }
  drawLog().push_back(std::move(call));
  return drawLog().back();
}

void LogDrawReals(CGrafPtr port, const char *name, std::vector<double> reals, std::string text) {
  StandinDrawCall call{name, port, {}, std::move(reals), std::move(text), {}, {}, 0, true};
  drawLog().push_back(std::move(call));
}

// --- Pixels ---------------------------------------------------------------------------------------

uint32_t PackRGB(const RGBColor &c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

RGBColor UnpackRGB(uint32_t rgb) {
  auto widen = [](uint32_t byte) { return UInt16(byte * 0x101); };
  return RGBColor{widen((rgb >> 16) & 0xFF), widen((rgb >> 8) & 0xFF), widen(rgb & 0xFF)};
}

namespace {

// The pixel map a port draws into, when it has pixels of a depth we draw.
PixMap *drawingPixMap(OpaqueGrafPtr &port) {
  if (!port.pixMap || !*port.pixMap)
    return nullptr;
  PixMap *pm = *port.pixMap;
  if (!pm->baseAddr || (pm->pixelSize != 32 && pm->pixelSize != 1))
    return nullptr;
  return pm;
}

bool ensureRaster(OpaqueGrafPtr &port) {
  int width = port.bounds.right - port.bounds.left;
  int height = port.bounds.bottom - port.bounds.top;
  if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide)
    return false;
  if (port.pixelWidth == width && port.pixelHeight == height)
    return true;
  std::vector<uint32_t> grown(size_t(width) * size_t(height), kWhite);
  for (int y = 0; y < std::min(height, port.pixelHeight); ++y)
    for (int x = 0; x < std::min(width, port.pixelWidth); ++x)
      grown[size_t(y) * width + x] = port.pixels[size_t(y) * port.pixelWidth + x];
  port.pixels = std::move(grown);
  port.pixelWidth = width;
  port.pixelHeight = height;
  return true;
}

uint8_t luminance(uint32_t rgb) {
  return uint8_t((((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100);
}

} // namespace

uint32_t ReadPixel(OpaqueGrafPtr &port, int32_t h, int32_t v) {
  if (PixMap *pm = drawingPixMap(port)) {
    int32_t x = h - pm->bounds.left, y = v - pm->bounds.top;
    if (x < 0 || y < 0 || x >= pm->bounds.right - pm->bounds.left ||
        y >= pm->bounds.bottom - pm->bounds.top)
      return kWhite;
    const uint8_t *row = reinterpret_cast<const uint8_t *>(pm->baseAddr) +
                         size_t(y) * size_t(pm->rowBytes & 0x3FFF);
    if (pm->pixelSize == 32)
      return reinterpret_cast<const uint32_t *>(row)[x] & 0x00FFFFFF;
    return (row[x / 8] & (0x80 >> (x % 8))) ? 0 : kWhite;
  }
  int32_t x = h - port.bounds.left, y = v - port.bounds.top;
  if (port.pixels.empty() || x < 0 || y < 0 || x >= port.pixelWidth || y >= port.pixelHeight)
    return kWhite;
  return port.pixels[size_t(y) * port.pixelWidth + x];
}

void WritePixel(OpaqueGrafPtr &port, int32_t h, int32_t v, uint32_t rgb) {
  if (PixMap *pm = drawingPixMap(port)) {
    int32_t x = h - pm->bounds.left, y = v - pm->bounds.top;
    if (x < 0 || y < 0 || x >= pm->bounds.right - pm->bounds.left ||
        y >= pm->bounds.bottom - pm->bounds.top)
      return;
    uint8_t *row = reinterpret_cast<uint8_t *>(pm->baseAddr) + size_t(y) * size_t(pm->rowBytes & 0x3FFF);
    if (pm->pixelSize == 32)
      reinterpret_cast<uint32_t *>(row)[x] = rgb & 0x00FFFFFF;
    else if (luminance(rgb) < 0x80)
      row[x / 8] |= uint8_t(0x80 >> (x % 8));
    else
      row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    return;
  }
  if (!ensureRaster(port))
    return;
  int32_t x = h - port.bounds.left, y = v - port.bounds.top;
  if (x < 0 || y < 0 || x >= port.pixelWidth || y >= port.pixelHeight)
    return;
  port.pixels[size_t(y) * port.pixelWidth + x] = rgb & 0x00FFFFFF;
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

// Pattern rows align with the port's top-left pixel, so a pattern stays put
// when the origin moves.
Bands PaintBands(OpaqueGrafPtr &port, const Bands &shape, const Pattern &pat, SInt16 mode) {
  uint32_t fore = PackRGB(port.fore), back = PackRGB(port.back);
  Bands painted = ClipToPort(port, shape);
  for (const Rect &r : BandsRects(painted)) {
    for (int32_t v = r.top; v < r.bottom; ++v) {
      UInt8 row = pat.pat[uint32_t(v - port.bounds.top) & 7];
      for (int32_t h = r.left; h < r.right; ++h) {
        bool bit = row & (0x80 >> (uint32_t(h - port.bounds.left) & 7));
        switch (mode) {
        case patCopy:
          WritePixel(port, h, v, bit ? fore : back);
          break;
        case patOr:
          if (bit)
            WritePixel(port, h, v, fore);
          break;
        case patXor:
          if (bit)
            WritePixel(port, h, v, ReadPixel(port, h, v) ^ kWhite);
          break;
        case patBic:
          if (bit)
            WritePixel(port, h, v, back);
          break;
        case notPatCopy:
          WritePixel(port, h, v, bit ? back : fore);
          break;
        case notPatOr:
          if (!bit)
            WritePixel(port, h, v, fore);
          break;
        case notPatXor:
          if (!bit)
            WritePixel(port, h, v, ReadPixel(port, h, v) ^ kWhite);
          break;
        case notPatBic:
          if (!bit)
            WritePixel(port, h, v, back);
          break;
        default: // arithmetic and other modes draw as copy
          WritePixel(port, h, v, bit ? fore : back);
          break;
        }
      }
    }
  }
  return painted;
}

} // namespace standin

using namespace standin;

// --- Test interface --------------------------------------------------------------------------------

const std::vector<StandinDrawCall> &StandinDrawLog() { return drawLog(); }

void StandinClearDrawLog() { drawLog().clear(); }

int StandinFindDrawCall(const char *name, size_t from) {
  for (size_t k = from; k < drawLog().size(); ++k)
    if (drawLog()[k].name == name)
      return int(k);
  return -1;
}

int StandinCountDrawCalls(const char *name) {
  int count = 0;
  for (const StandinDrawCall &call : drawLog())
    count += call.name == name;
  return count;
}

std::string StandinDescribeDrawCall(const StandinDrawCall &call) {
  char port[32];
  std::snprintf(port, sizeof port, " port %p", static_cast<void *>(call.port));
  std::string line = call.name + port;
  for (int32_t a : call.args)
    line += " " + std::to_string(a);
  for (double r : call.reals) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", r);
    line += text;
  }
  if (!call.text.empty())
    line += " \"" + call.text + "\"";
  if (!call.shown)
    line += " (hidden)";
  return line;
}

uint32_t StandinPixel(CGrafPtr port, int x, int y) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return kWhite;
  return ReadPixel(*record, record->bounds.left + x, record->bounds.top + y);
}

void StandinFillPixels(CGrafPtr port, uint32_t rgb) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  for (int32_t v = record->bounds.top; v < record->bounds.bottom; ++v)
    for (int32_t h = record->bounds.left; h < record->bounds.right; ++h)
      WritePixel(*record, h, v, rgb);
}

// PixMaps.cpp - the stand-in's pixel store, pixel maps, colour tables, offscreen worlds and bit copies.
//
// Every port draws into one store of pixels. A port whose pixel map has
// pixels of its own at depth 32 or 1 (an offscreen world, or a pixel map
// given with SetPortPix) draws into them; any other port keeps a raster of
// its own, a 32-bit Cairo image surface (0x00RRGGBB words) made white at
// its first drawing with the port's size, whose top-left pixel is the
// port's top-left corner. QuickDraw paints the store row by row; Quartz
// and text draw on it with Cairo through PortSurface.
//
// Bit copies read the whole source area first (the source may be the
// destination), a row at a time, and then write it through the transfer
// mode, so that overlapping copies see the old pixels.
//
// Divisions: the pixel store; pixel maps and colour tables; offscreen
// worlds; bit copies.
#include "carbon/QuickDraw.h"
#include "carbon/MacErrors.h"

#include "carbon/MacMemory.h"
#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cstring>

using namespace standin;

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr uint32_t kWhite = 0x00FFFFFF;

QDErr gQDError = 0;

bool isDark(uint32_t rgb) { return standin::IsDark(rgb); }

// --- The pixel store -----------------------------------------------------------------------

// The pixel map a port draws into, when it has pixels of a depth we draw.
PixMap *drawingPixMap(OpaqueGrafPtr &port) {
  if (!port.pixMap || !*port.pixMap)
    return nullptr;
  PixMap *pm = *port.pixMap;
  if (!pm->baseAddr || (pm->pixelSize != 32 && pm->pixelSize != 1))
    return nullptr;
  return pm;
}

int rasterWidth(cairo_surface_t *s) { return s ? cairo_image_surface_get_width(s) : 0; }
int rasterHeight(cairo_surface_t *s) { return s ? cairo_image_surface_get_height(s) : 0; }

// Makes (or resizes) the port's own raster to its bounds' size; the pixels
// keep their top-left corner, new ones are white.
bool ensureRaster(OpaqueGrafPtr &port) {
  int width = port.bounds.right - port.bounds.left;
  int height = port.bounds.bottom - port.bounds.top;
  if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide)
    return false;
  if (rasterWidth(port.raster) == width && rasterHeight(port.raster) == height)
    return true;
  cairo_surface_t *grown = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(grown) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(grown);
    return false;
  }
  auto *data = cairo_image_surface_get_data(grown);
  int stride = cairo_image_surface_get_stride(grown);
  for (int y = 0; y < height; ++y)
    std::fill_n(reinterpret_cast<uint32_t *>(data + size_t(y) * stride), width, kWhite);
  if (port.raster) {
    // A surface still held by a Quartz context keeps its old pixels alive.
    cairo_surface_flush(port.raster);
    const auto *old = cairo_image_surface_get_data(port.raster);
    int oldStride = cairo_image_surface_get_stride(port.raster);
    int rows = std::min(height, rasterHeight(port.raster));
    int cols = std::min(width, rasterWidth(port.raster));
    for (int y = 0; y < rows; ++y)
      std::memcpy(data + size_t(y) * stride, old + size_t(y) * oldStride, size_t(cols) * 4);
    cairo_surface_destroy(port.raster);
  }
  cairo_surface_mark_dirty(grown);
  port.raster = grown;
  return true;
}

} // namespace

namespace standin {

bool PortRaster(OpaqueGrafPtr &port, Raster *out) {
  if (PixMap *pm = drawingPixMap(port)) {
    *out = Raster{reinterpret_cast<uint8_t *>(pm->baseAddr), pm->rowBytes & 0x3FFF, pm->pixelSize,
                  pm->bounds};
    return true;
  }
  if (!ensureRaster(port))
    return false;
  cairo_surface_flush(port.raster);
  SInt16 width = SInt16(rasterWidth(port.raster)), height = SInt16(rasterHeight(port.raster));
  *out = Raster{cairo_image_surface_get_data(port.raster),
                cairo_image_surface_get_stride(port.raster), 32,
                Rect{port.bounds.top, port.bounds.left, SInt16(port.bounds.top + height),
                     SInt16(port.bounds.left + width)}};
  return true;
}

cairo_surface_t *PortSurface(OpaqueGrafPtr &port, Raster *raster) {
  if (!PortRaster(port, raster) || raster->depth != 32)
    return nullptr;
  if (port.raster && raster->base == cairo_image_surface_get_data(port.raster))
    return port.raster;
  int width = raster->bounds.right - raster->bounds.left;
  int height = raster->bounds.bottom - raster->bounds.top;
  if (width <= 0 || height <= 0 || raster->rowBytes % 4 || raster->rowBytes < width * 4)
    return nullptr;
  cairo_surface_t *&map = port.mapSurface;
  if (map && (cairo_image_surface_get_data(map) != raster->base ||
              cairo_image_surface_get_stride(map) != raster->rowBytes ||
              rasterWidth(map) != width || rasterHeight(map) != height)) {
    cairo_surface_destroy(map);
    map = nullptr;
  }
  if (!map)
    map = cairo_image_surface_create_for_data(raster->base, CAIRO_FORMAT_RGB24, width, height,
                                              raster->rowBytes);
  return map;
}

void FreePortPixels(OpaqueGrafPtr &port) {
  if (port.raster)
    cairo_surface_destroy(port.raster);
  if (port.mapSurface)
    cairo_surface_destroy(port.mapSurface);
  port.raster = port.mapSurface = nullptr;
}

void ClipCairoToPort(cairo_t *cr, const OpaqueGrafPtr &port, const Raster &raster,
                     const Bands &area) {
  Bands clip = IntersectBands(ClipToPort(port, area), RectBands(raster.bounds));
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  int count = 0;
  const pixman_box32_t *boxes = clip.boxes(&count);
  for (int k = 0; k < count; ++k)
    cairo_rectangle(cr, boxes[k].x1 - raster.bounds.left, boxes[k].y1 - raster.bounds.top,
                    boxes[k].x2 - boxes[k].x1, boxes[k].y2 - boxes[k].y1);
  if (count == 0)
    cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_clip(cr);
  cairo_set_matrix(cr, &user);
}

PortCairo::PortCairo(OpaqueGrafPtr &port, const Bands &area)
    : raster_{}, scratch_(nullptr), cr_(nullptr) {
  cairo_surface_t *surface = PortSurface(port, &raster_);
  if (!surface && raster_.base && raster_.depth == 1) {
    int width = raster_.bounds.right - raster_.bounds.left;
    int height = raster_.bounds.bottom - raster_.bounds.top;
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto *data = cairo_image_surface_get_data(scratch_);
    int stride = cairo_image_surface_get_stride(scratch_);
    for (int y = 0; y < height; ++y) {
      const uint8_t *bits = raster_.base + size_t(y) * size_t(raster_.rowBytes);
      auto *row = reinterpret_cast<uint32_t *>(data + size_t(y) * stride);
      for (int x = 0; x < width; ++x)
        row[x] = (bits[x / 8] & (0x80 >> (x % 8))) ? 0 : kWhite;
    }
    cairo_surface_mark_dirty(scratch_);
    surface = scratch_;
  }
  if (!surface)
    return;
  cr_ = cairo_create(surface);
  ClipCairoToPort(cr_, port, raster_, area);
  cairo_translate(cr_, -raster_.bounds.left, -raster_.bounds.top);
}

cairo_matrix_t PortCairo::localToDevice() const {
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -raster_.bounds.left, -raster_.bounds.top);
  return m;
}

PortCairo::~PortCairo() {
  if (cr_)
    cairo_destroy(cr_);
  if (!scratch_)
    return;
  cairo_surface_flush(scratch_);
  const auto *data = cairo_image_surface_get_data(scratch_);
  int stride = cairo_image_surface_get_stride(scratch_);
  for (int y = 0; y < cairo_image_surface_get_height(scratch_); ++y) {
    uint8_t *bits = raster_.base + size_t(y) * size_t(raster_.rowBytes);
    const auto *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * stride);
    for (int x = 0; x < cairo_image_surface_get_width(scratch_); ++x)
      if (isDark(row[x] & kWhite))
        bits[x / 8] |= uint8_t(0x80 >> (x % 8));
      else
        bits[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
  }
  cairo_surface_destroy(scratch_);
}

uint32_t ReadPixel(OpaqueGrafPtr &port, int32_t h, int32_t v) {
  Raster r;
  if (!PortRaster(port, &r) || h < r.bounds.left || v < r.bounds.top || h >= r.bounds.right ||
      v >= r.bounds.bottom)
    return kWhite;
  const uint8_t *row = r.base + size_t(v - r.bounds.top) * size_t(r.rowBytes);
  int32_t x = h - r.bounds.left;
  if (r.depth == 32)
    return reinterpret_cast<const uint32_t *>(row)[x] & kWhite;
  return (row[x / 8] & (0x80 >> (x % 8))) ? 0 : kWhite;
}

void WritePixel(OpaqueGrafPtr &port, int32_t h, int32_t v, uint32_t rgb) {
  Raster r;
  if (!PortRaster(port, &r) || h < r.bounds.left || v < r.bounds.top || h >= r.bounds.right ||
      v >= r.bounds.bottom)
    return;
  uint8_t *row = r.base + size_t(v - r.bounds.top) * size_t(r.rowBytes);
  int32_t x = h - r.bounds.left;
  if (r.depth == 32)
    reinterpret_cast<uint32_t *>(row)[x] = rgb & kWhite;
  else if (isDark(rgb))
    row[x / 8] |= uint8_t(0x80 >> (x % 8));
  else
    row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
}

uint32_t PackRGB(const RGBColor &c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

RGBColor UnpackRGB(uint32_t rgb) {
  auto widen = [](uint32_t byte) { return UInt16(byte * 0x101); };
  return RGBColor{widen((rgb >> 16) & 0xFF), widen((rgb >> 8) & 0xFF), widen(rgb & 0xFF)};
}

void ResetQDError() { gQDError = 0; }

} // namespace standin

// --- Pixel maps and colour tables -----------------------------------------------------------

namespace {

// The entries of a grey or colour ramp of a depth.
CTabHandle makeColorTable(int entries, bool grey) {
  Handle h = NewHandleClear(Size(offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * entries));
  if (!h)
    return nullptr;
  auto *table = reinterpret_cast<ColorTable *>(*h);
  table->ctSeed = entries;
  table->ctSize = SInt16(entries - 1);
  for (int k = 0; k < entries; ++k) {
    ColorSpec &spec = table->ctTable[k];
    spec.value = SInt16(k);
    if (grey || entries <= 2) {
      // Index 0 is white and the last index black, as the Mac tables have it.
      UInt16 level = UInt16(0xFFFF - (entries > 1 ? 0xFFFF * k / (entries - 1) : 0));
      spec.rgb = RGBColor{level, level, level};
    } else {
      // A colour table: a cube of levels, then white to black at the ends.
      int levels = entries >= 256 ? 6 : entries >= 16 ? 2 : 1;
      int cube = levels * levels * levels;
      if (k < cube && levels > 1) {
        auto level = [&](int i) { return UInt16(0xFFFF - 0xFFFF * i / (levels - 1)); };
        spec.rgb = RGBColor{level(k / (levels * levels)), level((k / levels) % levels),
                            level(k % levels)};
      } else {
        UInt16 grey = UInt16(0xFFFF - 0xFFFF * k / (entries - 1));
        spec.rgb = RGBColor{grey, grey, grey};
      }
    }
  }
  return reinterpret_cast<CTabHandle>(h);
}

} // namespace

PixMapHandle NewPixMap() {
  Handle h = NewHandleClear(sizeof(PixMap));
  if (!h) {
    gQDError = cNoMemErr;
    return nullptr;
  }
  auto pm = reinterpret_cast<PixMapHandle>(h);
  PixMap &map = **pm;
  map.rowBytes = SInt16(0x8000 | 4);
  map.bounds = Rect{0, 0, 1, 1};
  map.pmVersion = 4;
  map.hRes = map.vRes = 0x00480000;
  map.pixelType = RGBDirect;
  map.pixelSize = 32;
  map.cmpCount = 3;
  map.cmpSize = 8;
  map.pixelFormat = 32;
  map.pmTable = GetCTable(72);
  gQDError = 0;
  return pm;
}

void DisposePixMap(PixMapHandle pm) {
  if (!pm)
    return;
  if (*pm && (*pm)->pmTable)
    DisposeCTable((*pm)->pmTable);
  DisposeHandle(reinterpret_cast<Handle>(pm));
}

CTabHandle GetCTable(SInt16 ctID) {
  switch (ctID) {
  case 1:
  case 2:
  case 4:
  case 8:
    return makeColorTable(1 << ctID, ctID == 1);
  case 33:
  case 34:
  case 36:
  case 40:
    return makeColorTable(1 << (ctID - 32), true);
  case 66:
  case 68:
  case 72:
    // 72 (32-bit direct) carries no entries of use; give it the 8-bit colours.
    return makeColorTable(ctID == 72 ? 256 : 1 << (ctID - 64), false);
  default:
    return nullptr;
  }
}

void DisposeCTable(CTabHandle cTable) {
  if (cTable)
    DisposeHandle(reinterpret_cast<Handle>(cTable));
}

void MakeITable(CTabHandle, ITabHandle, SInt16) { gQDError = 0; }

// --- Offscreen worlds ---------------------------------------------------------------------------

QDErr NewGWorld(GWorldPtr *offscreenGWorld, SInt16 pixelDepth, const Rect *boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  (void)cTable;
  (void)aGDevice;
  (void)flags;
  if (!offscreenGWorld || !boundsRect || boundsRect->bottom <= boundsRect->top ||
      boundsRect->right <= boundsRect->left)
    return gQDError = paramErr;
  *offscreenGWorld = nullptr;
  int width = boundsRect->right - boundsRect->left, height = boundsRect->bottom - boundsRect->top;
  if (width > kMaxRasterSide || height > kMaxRasterSide)
    return gQDError = cNoMemErr;
  OpaqueGrafPtr *port = MakePort(nullptr, *boundsRect);
  port->offscreen = true;
  if (pixelDepth == 1) {
    // One bit a pixel, rows of whole 32-bit words, white (0) at first: the
    // world's own bits, which its pixel map describes and drawing thresholds.
    int32_t rowBytes = (width + 31) / 32 * 4;
    port->worldBits = port->pixMap ? NewHandleClear(rowBytes * height) : nullptr;
    if (!port->worldBits) {
      FreePort(port);
      return gQDError = cNoMemErr;
    }
    HLock(port->worldBits);
    PixMap &map = **port->pixMap;
    map.baseAddr = *port->worldBits;
    map.rowBytes = SInt16(0x8000 | rowBytes);
    map.bounds = *boundsRect;
    map.pixelType = 0; // indexed
    map.pixelSize = map.cmpSize = map.pixelFormat = 1;
    map.cmpCount = 1;
    if (map.pmTable)
      DisposeCTable(map.pmTable);
    map.pmTable = GetCTable(33); // white and black
    *offscreenGWorld = port;
    return gQDError = 0;
  }
  Raster raster;
  if (!port->pixMap || !PortRaster(*port, &raster)) {
    FreePort(port);
    return gQDError = cNoMemErr;
  }
  // Every other depth (0, the main screen's, included) gets 32-bit pixels:
  // the port's own raster, which its pixel map describes as 32-bit, so a
  // caller reading the map sees what it holds.
  PixMap &map = **port->pixMap;
  map.baseAddr = reinterpret_cast<Ptr>(raster.base);
  map.rowBytes = SInt16(0x8000 | raster.rowBytes);
  map.bounds = *boundsRect;
  *offscreenGWorld = port;
  return gQDError = 0;
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
  OpaqueGrafPtr *record = PortRecord(offscreenGWorld);
  if (!record || !record->offscreen)
    return;
  DisposePortRecord(offscreenGWorld);
}

void GetGWorld(CGrafPtr *port, GDHandle *gdh) {
  if (port)
    *port = &CurrentPort();
  if (gdh)
    *gdh = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh) {
  SetPort(port);
  if (gdh)
    SetGDevice(gdh);
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) { return GetPortPixMap(offscreenGWorld); }

Boolean LockPixels(PixMapHandle pm) { return pm != nullptr; }

void UnlockPixels(PixMapHandle) {}

Ptr GetPixBaseAddr(PixMapHandle pm) { return pm && *pm ? (*pm)->baseAddr : nullptr; }

QDErr QDError() { return gQDError; }

// --- Bit copies --------------------------------------------------------------------------------------

namespace {

// Pixels to read or write: a port's store, a pixel map of depth 1, 8
// (through its colour table) or 32, or a one-bit bit map.
struct Image {
  uint8_t *base;    // null: no pixels (reads white, writes nothing)
  int32_t rowBytes; // bytes per row
  int depth;        // bits per pixel
  Rect bounds;      // local coordinates of the pixels
  CTabHandle table; // depth 8: the colours of the indexes
};

Image imageOf(const BitMap *bits) {
  if (OpaqueGrafPtr *port = PortOfBits(bits)) {
    Raster r;
    if (PortRaster(*port, &r))
      return Image{r.base, r.rowBytes, r.depth, r.bounds, nullptr};
    return Image{nullptr, 0, 32, bits->bounds, nullptr};
  }
  bool isPixMap = bits->rowBytes & 0x8000;
  const auto *pm = reinterpret_cast<const PixMap *>(bits);
  return Image{reinterpret_cast<uint8_t *>(bits->baseAddr), bits->rowBytes & 0x3FFF,
               isPixMap ? pm->pixelSize : 1, bits->bounds, isPixMap ? pm->pmTable : nullptr};
}

// Reads source row sv at the columns cols (n of them) into out.
void readRow(const Image &img, int32_t sv, const int32_t *cols, int32_t n, uint32_t *out) {
  if (!img.base || sv < img.bounds.top || sv >= img.bounds.bottom) {
    std::fill_n(out, n, kWhite);
    return;
  }
  const uint8_t *row = img.base + size_t(sv - img.bounds.top) * size_t(img.rowBytes);
  const int32_t width = img.bounds.right - img.bounds.left;
  const ColorTable *table = img.table && *img.table ? *img.table : nullptr;
  for (int32_t k = 0; k < n; ++k) {
    int32_t x = cols[k] - img.bounds.left;
    if (x < 0 || x >= width) {
      out[k] = kWhite;
      continue;
    }
    switch (img.depth) {
    case 32:
      out[k] = reinterpret_cast<const uint32_t *>(row)[x] & kWhite;
      break;
    case 8:
      out[k] = table && row[x] <= table->ctSize ? PackRGB(table->ctTable[row[x]].rgb)
                                                : kWhite - uint32_t(row[x]) * 0x010101;
      break;
    case 1:
      out[k] = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : kWhite;
      break;
    default:
      out[k] = kWhite;
    }
  }
}

// The pixel a source transfer mode leaves from src over dst; false when
// the destination stays.
bool transfer(SInt16 mode, uint32_t src, uint32_t dst, uint32_t fore, uint32_t back,
              uint32_t *out) {
  switch (mode & 0x3F) {
  case srcOr:
    *out = fore;
    return src == 0;
  case srcXor:
    *out = dst ^ (~src & kWhite);
    return src != kWhite;
  case srcBic:
    *out = back;
    return src == 0;
  case notSrcCopy:
    *out = src ^ kWhite;
    return true;
  case transparent:
    *out = src;
    return src != back;
  default: // srcCopy, dither copy and the arithmetic modes copy
    // A one-bit source takes the port's colours.
    *out = src == 0 ? fore : src == kWhite ? back : src;
    return true;
  }
}

// Writes n pixels of row v from column h on through the mode.
void writeRow(Image &img, int32_t v, int32_t h, int32_t n, const uint32_t *src, SInt16 mode,
              uint32_t fore, uint32_t back) {
  uint8_t *row = img.base + size_t(v - img.bounds.top) * size_t(img.rowBytes);
  int32_t x0 = h - img.bounds.left;
  if (img.depth == 32) {
    auto *pixels = reinterpret_cast<uint32_t *>(row) + x0;
    if ((mode & 0x3F) == srcCopy && fore == 0 && back == kWhite) {
      std::memcpy(pixels, src, size_t(n) * 4);
      return;
    }
    for (int32_t k = 0; k < n; ++k) {
      uint32_t out;
      if (transfer(mode, src[k], pixels[k] & kWhite, fore, back, &out))
        pixels[k] = out;
    }
    return;
  }
  if (img.depth != 1)
    return;
  for (int32_t k = 0; k < n; ++k) {
    int32_t x = x0 + k;
    uint8_t mask = uint8_t(0x80 >> (x & 7));
    uint32_t out;
    if (transfer(mode, src[k], (row[x >> 3] & mask) ? 0 : kWhite, fore, back, &out)) {
      if (isDark(out))
        row[x >> 3] |= mask;
      else
        row[x >> 3] &= uint8_t(~mask);
    }
  }
}

// Copies srcRect of src onto dstRect of dst, scaled, where area (local to
// the destination) allows.
void copyPixels(const Image &src, Image dst, const Rect &srcRect, const Rect &dstRect,
                const Bands &area, SInt16 mode, uint32_t fore, uint32_t back) {
  int32_t srcW = srcRect.right - srcRect.left, srcH = srcRect.bottom - srcRect.top;
  int32_t dstW = dstRect.right - dstRect.left, dstH = dstRect.bottom - dstRect.top;
  if (!dst.base || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
    return;
  Bands target = IntersectBands(area, RectBands(dst.bounds));
  int count = 0;
  const pixman_box32_t *boxes = target.boxes(&count);
  // Read everything first: the source may be the destination. The buffers
  // are kept from call to call: a scroll of a whole window would otherwise
  // take fresh pages from the system every time.
  static std::vector<uint32_t> pixels;
  static std::vector<int32_t> cols;
  pixels.clear();
  for (int k = 0; k < count; ++k) {
    const pixman_box32_t &b = boxes[k];
    cols.resize(size_t(b.x2 - b.x1));
    for (int32_t h = b.x1; h < b.x2; ++h)
      cols[size_t(h - b.x1)] = srcRect.left + int32_t(int64_t(h - dstRect.left) * srcW / dstW);
    for (int32_t v = b.y1; v < b.y2; ++v) {
      int32_t sv = srcRect.top + int32_t(int64_t(v - dstRect.top) * srcH / dstH);
      size_t at = pixels.size();
      pixels.resize(at + cols.size());
      readRow(src, sv, cols.data(), int32_t(cols.size()), pixels.data() + at);
    }
  }
  const uint32_t *next = pixels.data();
  for (int k = 0; k < count; ++k) {
    const pixman_box32_t &b = boxes[k];
    for (int32_t v = b.y1; v < b.y2; ++v, next += b.x2 - b.x1)
      writeRow(dst, v, b.x1, b.x2 - b.x1, next, mode, fore, back);
  }
}

} // namespace

namespace standin {

void MovePortPixels(OpaqueGrafPtr &port, const Bands &area, SInt16 dh, SInt16 dv) {
  Raster r;
  if (area.empty() || !PortRaster(port, &r))
    return;
  Image img{r.base, r.rowBytes, r.depth, r.bounds, nullptr};
  Rect to = BandsBounds(area);
  Rect from{SInt16(to.top - dv), SInt16(to.left - dh), SInt16(to.bottom - dv), SInt16(to.right - dh)};
  copyPixels(img, img, from, to, area, srcCopy, 0, kWhite);
  if (port.raster)
    cairo_surface_mark_dirty(port.raster);
}

} // namespace standin

void StdBits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode,
             RgnHandle maskRgn) {
  OpaqueGrafPtr &port = CurrentPort();
  if (!srcBits || !srcRect || !dstRect)
    return;
  Bands area = ClipToPort(port, RectBands(*dstRect));
  if (maskRgn)
    if (const Bands *mask = RegionBands(maskRgn))
      area = IntersectBands(area, *mask);
  Raster r;
  if (PortRaster(port, &r)) {
    copyPixels(imageOf(srcBits), Image{r.base, r.rowBytes, r.depth, r.bounds, nullptr}, *srcRect,
               *dstRect, area, mode, PackRGB(port.fore), PackRGB(port.back));
    if (port.raster)
      cairo_surface_mark_dirty(port.raster);
    AddDirty(port, area);
  }
  LogDraw(&port, "CopyBits",
          {srcRect->top, srcRect->left, srcRect->bottom, srcRect->right, dstRect->top,
           dstRect->left, dstRect->bottom, dstRect->right, mode});
}

void CopyBits(const BitMap *srcBits, const BitMap *dstBits, const Rect *srcRect,
              const Rect *dstRect, SInt16 mode, RgnHandle maskRgn) {
  if (!srcBits || !dstBits || !srcRect || !dstRect)
    return;
  OpaqueGrafPtr &current = CurrentPort();
  // A copy into the current port goes through its procedures; a copy into
  // another port draws there as if it were current; a copy into a plain
  // image writes its pixels.
  OpaqueGrafPtr *dstPort = PortOfBits(dstBits);
  if (!dstPort && current.pixMap && *current.pixMap &&
      dstBits == reinterpret_cast<const BitMap *>(*current.pixMap))
    dstPort = &current;
  if (dstPort == &current) {
    CallPortProc<&CQDProcs::bitsProc, StdBits>(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  if (dstPort) {
    OpaqueGrafPtr *saved = &current;
    SetPort(dstPort);
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    SetPort(saved);
    return;
  }
  Bands area = RectBands(*dstRect);
  if (maskRgn)
    if (const Bands *mask = RegionBands(maskRgn))
      area = IntersectBands(area, *mask);
  copyPixels(imageOf(srcBits), imageOf(dstBits), *srcRect, *dstRect, area, mode, 0, kWhite);
  LogDraw(nullptr, "CopyBits",
          {srcRect->top, srcRect->left, srcRect->bottom, srcRect->right, dstRect->top,
           dstRect->left, dstRect->bottom, dstRect->right, mode});
}

// QuickDraw.cpp - the stand-in's QuickDraw: ports, pens, colours, shapes, polygons, pixel maps and bit copies.
//
// Ports are records of our own (OpaqueGrafPtr, ToolboxPrivate.h) kept in a
// registry, so that a stale port is caught instead of being written. The
// screen port is current at start and is never disposed of. Every shape call
// goes through the port's procedure record to its bottleneck procedure; the
// bottleneck turns the shape into bands, paints them into the port's pixels
// (DrawingLog.cpp) and adds an entry to the drawing log.
//
// Divisions: port records; ports; pen; colours and patterns; shapes as bands;
// bottleneck procedures; the shape calls; polygons; coordinates, clip and
// scrolling; pixel maps and offscreen worlds; bit copies; pictures and
// buffering.
#include "carbon/QuickDraw.h"

#include "carbon/MacMemory.h"
#include "carbon/QuickDrawText.h"
#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

using namespace standin;

namespace {

constexpr Rect kWideOpen = {-32768, -32768, 32767, 32767};
constexpr Pattern kBlackPat = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhitePat = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Pattern kGrayPat = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLightGrayPat = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDarkGrayPat = {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kHilite = {0xB5B5, 0xD5D5, 0xFFFF};
constexpr OSErr kParamErr = -50;

// --- Port records ------------------------------------------------------------------------

std::unordered_set<OpaqueGrafPtr *> &livePorts() {
  static std::unordered_set<OpaqueGrafPtr *> live;
  return live;
}

OpaqueGrafPtr *gCurrentPort = nullptr;
QDErr gQDError = 0;

// Polygon recording (OpenPoly to ClosePoly) in the port it began in.
struct PolyRecording {
  OpaqueGrafPtr *port = nullptr; // the recording port, null when none
  PolyHandle handle = nullptr;   // the polygon OpenPoly answered, filled by ClosePoly
  std::vector<Point> points;     // the points so far
} gPoly;

OpaqueGrafPtr *makePort(WindowRef window, const Rect &bounds) {
  auto *port = new OpaqueGrafPtr{};
  port->bounds = bounds;
  port->globalTopLeft = Point{0, 0};
  port->visRgn = NewRgn();
  port->clipRgn = NewRgn();
  SetRectRgn(port->visRgn, bounds.left, bounds.top, bounds.right, bounds.bottom);
  RectRgn(port->clipRgn, &kWideOpen);
  port->pen.pnLoc = Point{0, 0};
  port->pen.pnSize = Point{1, 1};
  port->pen.pnMode = patCopy;
  port->pen.pnPat = kBlackPat;
  port->penVisibility = 0;
  port->fore = kBlack;
  port->back = kWhite;
  port->backPat = kWhitePat;
  port->fillPat = kBlackPat;
  port->textMode = srcOr;
  port->window = window;
  port->pixMap = NewPixMap();
  port->dirtyRgn = NewRgn();
  livePorts().insert(port);
  return port;
}

void freePort(OpaqueGrafPtr *port) {
  livePorts().erase(port);
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  DisposeRgn(port->dirtyRgn);
  if (port->pixMap)
    DisposePixMap(port->pixMap);
  if (gPoly.port == port)
    gPoly = PolyRecording{};
  delete port;
}

OpaqueGrafPtr &screenPort() {
  static OpaqueGrafPtr *screen = makePort(nullptr, MainScreenBounds());
  return *screen;
}

// Window ports are buffered: what is drawn waits in the dirty region.
void addDirty(OpaqueGrafPtr &port, const Bands &drawn) {
  if (!port.window || drawn.empty())
    return;
  if (const Bands *dirty = RegionBands(port.dirtyRgn))
    SetRegionBands(port.dirtyRgn, UniteBands(*dirty, drawn));
}

void paint(OpaqueGrafPtr &port, const Bands &shape, const Pattern &pat, SInt16 mode) {
  addDirty(port, PaintBands(port, shape, pat, mode));
}

// The pixels of a grey or colour ramp of a depth.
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

// Stores value in *out when out is given; answers out (the QuickDraw
// globals' accessors).
template <class T> T *copyOut(T *out, const T &value) {
  if (out)
    *out = value;
  return out;
}

} // namespace

namespace standin {

OpaqueGrafPtr *PortRecord(CGrafPtr port) {
  if (port && livePorts().count(port))
    return port;
  Warn("quickdraw", "not a port: %p", static_cast<void *>(port));
  return nullptr;
}

OpaqueGrafPtr &CurrentPort() {
  if (!gCurrentPort)
    gCurrentPort = &screenPort();
  return *gCurrentPort;
}

CGrafPtr NewWindowPort(WindowRef window, const Rect &contentGlobal) {
  OpaqueGrafPtr *port = makePort(
      window, Rect{0, 0, SInt16(contentGlobal.bottom - contentGlobal.top),
                   SInt16(contentGlobal.right - contentGlobal.left)});
  port->globalTopLeft = Point{contentGlobal.top, contentGlobal.left};
  SetEmptyRgn(port->visRgn);
  return port;
}

void DisposePortRecord(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || record == &screenPort())
    return;
  if (gCurrentPort == record)
    gCurrentPort = &screenPort();
  freePort(record);
}

void SetWindowPortGeometry(CGrafPtr port, const Rect &contentGlobal) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  record->bounds.right = SInt16(record->bounds.left + contentGlobal.right - contentGlobal.left);
  record->bounds.bottom = SInt16(record->bounds.top + contentGlobal.bottom - contentGlobal.top);
  record->globalTopLeft = Point{contentGlobal.top, contentGlobal.left};
}

void SetPortVisBands(CGrafPtr port, const Bands &bands) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    SetRegionBands(record->visRgn, OffsetBands(bands, record->bounds.left, record->bounds.top));
}

OpaqueGrafPtr *PortOfBits(const BitMap *bits) {
  for (OpaqueGrafPtr *port : livePorts())
    if (bits == &port->portBits)
      return port;
  return nullptr;
}

void ResetPorts() {
  std::vector<OpaqueGrafPtr *> ports(livePorts().begin(), livePorts().end());
  for (OpaqueGrafPtr *port : ports)
    if (port != &screenPort() && !port->window)
      freePort(port);
  gCurrentPort = &screenPort();
  OpaqueGrafPtr &screen = screenPort();
  Rect bounds = MainScreenBounds();
  screen.bounds = bounds;
  SetRectRgn(screen.visRgn, bounds.left, bounds.top, bounds.right, bounds.bottom);
  RectRgn(screen.clipRgn, &kWideOpen);
  screen.pen = PenState{{0, 0}, {1, 1}, patCopy, kBlackPat};
  screen.penVisibility = 0;
  screen.fore = kBlack;
  screen.back = kWhite;
  screen.backPat = kWhitePat;
  screen.textFont = screen.textSize = 0;
  screen.textFace = 0;
  screen.textMode = srcOr;
  screen.procs = nullptr;
  screen.pixels.clear();
  screen.pixelWidth = screen.pixelHeight = 0;
  gQDError = 0;
}

} // namespace standin

int StandinLivePorts() { return int(livePorts().size()); }

// --- Ports -------------------------------------------------------------------------------------

void GetPort(GrafPtr *port) {
  if (port)
    *port = &CurrentPort();
}

void SetPort(GrafPtr port) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    gCurrentPort = record;
}

Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr *outOldPort) {
  OpaqueGrafPtr *old = &CurrentPort();
  if (outOldPort)
    *outOldPort = old;
  SetPort(inNewPort);
  return &CurrentPort() != old;
}

CGrafPtr CreateNewPort() { return makePort(nullptr, MainScreenBounds()); }

void DisposePort(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  if (record->window) {
    Warn("quickdraw", "DisposePort of a window's port");
    return;
  }
  DisposePortRecord(port);
}

Boolean IsValidPort(CGrafPtr port) { return port && livePorts().count(port); }

Rect *GetPortBounds(CGrafPtr port, Rect *rect) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (rect)
    *rect = record ? record->bounds : Rect{0, 0, 0, 0};
  return rect;
}

void SetPortBounds(CGrafPtr port, const Rect *rect) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !rect)
    return;
  record->bounds = *rect;
  if (!record->window)
    SetRectRgn(record->visRgn, rect->left, rect->top, rect->right, rect->bottom);
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(record->visRgn, visRgn);
  return visRgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(visRgn, record->visRgn);
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(record->clipRgn, clipRgn);
  return clipRgn;
}

void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    CopyRgn(clipRgn, record->clipRgn);
}

Point *GetPortPenSize(CGrafPtr port, Point *penSize) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (penSize)
    *penSize = record ? record->pen.pnSize : Point{0, 0};
  return penSize;
}

void SetPortPenSize(CGrafPtr port, Point penSize) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    record->pen.pnSize = penSize;
}

Point *GetPortPenLocation(CGrafPtr port, Point *penLocation) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (penLocation)
    *penLocation = record ? record->pen.pnLoc : Point{0, 0};
  return penLocation;
}

SInt16 GetPortPenVisibility(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->penVisibility : 0;
}

SInt32 GetPortPenMode(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->pen.pnMode : SInt16(patCopy);
}

void SetPortPenMode(CGrafPtr port, SInt32 penMode) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    record->pen.pnMode = SInt16(penMode);
}

RGBColor *GetPortForeColor(CGrafPtr port, RGBColor *foreColor) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (foreColor)
    *foreColor = record ? record->fore : kBlack;
  return foreColor;
}

RGBColor *GetPortBackColor(CGrafPtr port, RGBColor *backColor) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (backColor)
    *backColor = record ? record->back : kWhite;
  return backColor;
}

PixMapHandle GetPortPixMap(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->pixMap : nullptr;
}

const BitMap *GetPortBitMapForCopyBits(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return nullptr;
  // A pixel map with pixels of its own is the port's image; otherwise the
  // port's record stands for its pixels.
  if (record->pixMap && *record->pixMap && (*record->pixMap)->baseAddr)
    return reinterpret_cast<const BitMap *>(*record->pixMap);
  record->portBits = BitMap{nullptr, 0, record->bounds};
  return &record->portBits;
}

void SetPortPix(PixMapHandle pm) { CurrentPort().pixMap = pm; }

Boolean IsPortOffscreen(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && record->offscreen;
}

Boolean IsPortColor(CGrafPtr port) { return PortRecord(port) != nullptr; }

// --- Pen -------------------------------------------------------------------------------------

void PenSize(SInt16 width, SInt16 height) { CurrentPort().pen.pnSize = Point{height, width}; }

void PenMode(SInt16 mode) { CurrentPort().pen.pnMode = mode; }

void PenPat(const Pattern *pat) {
  if (pat)
    CurrentPort().pen.pnPat = *pat;
}

void PenNormal() {
  PenState &pen = CurrentPort().pen;
  pen.pnSize = Point{1, 1};
  pen.pnMode = patCopy;
  pen.pnPat = kBlackPat;
}

void HidePen() { --CurrentPort().penVisibility; }

void ShowPen() { ++CurrentPort().penVisibility; }

void GetPen(Point *pt) {
  if (pt)
    *pt = CurrentPort().pen.pnLoc;
}

void GetPenState(PenState *pnState) {
  if (pnState)
    *pnState = CurrentPort().pen;
}

void SetPenState(const PenState *pnState) {
  if (pnState)
    CurrentPort().pen = *pnState;
}

void MoveTo(SInt16 h, SInt16 v) { CurrentPort().pen.pnLoc = Point{v, h}; }

void Move(SInt16 dh, SInt16 dv) {
  Point &loc = CurrentPort().pen.pnLoc;
  loc = Point{SInt16(loc.v + dv), SInt16(loc.h + dh)};
}

void LineTo(SInt16 h, SInt16 v) {
  OpaqueGrafPtr &port = CurrentPort();
  Point to{v, h};
  if (port.procs && port.procs->lineProc)
    port.procs->lineProc(to);
  else
    StdLine(to);
}

void Line(SInt16 dh, SInt16 dv) {
  Point loc = CurrentPort().pen.pnLoc;
  LineTo(SInt16(loc.h + dh), SInt16(loc.v + dv));
}

// --- Colours and patterns ---------------------------------------------------------------------

void RGBForeColor(const RGBColor *color) {
  if (color)
    CurrentPort().fore = *color;
}

void RGBBackColor(const RGBColor *color) {
  if (color)
    CurrentPort().back = *color;
}

void GetForeColor(RGBColor *color) {
  if (color)
    *color = CurrentPort().fore;
}

void GetBackColor(RGBColor *color) {
  if (color)
    *color = CurrentPort().back;
}

namespace {

RGBColor classicColor(SInt32 color) {
  switch (color) {
  case whiteColor:
    return kWhite;
  case yellowColor:
    return RGBColor{0xFFFF, 0xFFFF, 0};
  case magentaColor:
    return RGBColor{0xFFFF, 0, 0xFFFF};
  case redColor:
    return RGBColor{0xFFFF, 0, 0};
  case cyanColor:
    return RGBColor{0, 0xFFFF, 0xFFFF};
  case greenColor:
    return RGBColor{0, 0xFFFF, 0};
  case blueColor:
    return RGBColor{0, 0, 0xFFFF};
  default:
    return kBlack;
  }
}

} // namespace

void ForeColor(SInt32 color) {
  RGBColor rgb = classicColor(color);
  RGBForeColor(&rgb);
}

void BackColor(SInt32 color) {
  RGBColor rgb = classicColor(color);
  RGBBackColor(&rgb);
}

void BackPat(const Pattern *pat) {
  if (pat)
    CurrentPort().backPat = *pat;
}

void GetCPixel(SInt16 h, SInt16 v, RGBColor *cPix) {
  if (cPix)
    *cPix = UnpackRGB(ReadPixel(CurrentPort(), h, v));
}

void LMGetHiliteRGB(RGBColor *hiliteRGBValue) {
  if (hiliteRGBValue)
    *hiliteRGBValue = kHilite;
}

Pattern *GetQDGlobalsWhite(Pattern *white) {
  return copyOut(white, kWhitePat);
}

Pattern *GetQDGlobalsBlack(Pattern *black) {
  return copyOut(black, kBlackPat);
}

Pattern *GetQDGlobalsGray(Pattern *gray) {
  return copyOut(gray, kGrayPat);
}

Pattern *GetQDGlobalsLightGray(Pattern *ltGray) {
  return copyOut(ltGray, kLightGrayPat);
}

Pattern *GetQDGlobalsDarkGray(Pattern *dkGray) {
  return copyOut(dkGray, kDarkGrayPat);
}

BitMap *GetQDGlobalsScreenBits(BitMap *screenBits) {
  return copyOut(screenBits, BitMap{nullptr, 0, MainScreenBounds()});
}

CGrafPtr GetQDGlobalsThePort() { return &CurrentPort(); }

// --- Shapes as bands ---------------------------------------------------------------------------
//
// Each shape becomes the set of pixels QuickDraw would touch: rows of spans
// for ovals, corners made of oval quarters, pen rectangles swept along lines,
// even-odd spans for polygons.

namespace {

bool emptyRect(const Rect &r) { return r.bottom <= r.top || r.right <= r.left; }

Rect insetRect(const Rect &r, int dh, int dv) {
  return Rect{SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom - dv),
              SInt16(r.right - dh)};
}

// The pixels whose centres lie inside the ellipse inscribed in r.
Bands ovalBands(const Rect &r) {
  std::vector<Rect> rows;
  if (emptyRect(r))
    return {};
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

Bands roundRectBands(const Rect &r, int ovalWidth, int ovalHeight) {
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
    out = UniteBands(out, ovalBands(corner));
  return out;
}

// The pixels of the oval whose direction from its centre lies in the arc,
// angles clockwise from 12 o'clock.
Bands wedgeBands(const Bands &oval, const Rect &r, int startAngle, int arcAngle) {
  if (arcAngle >= 360 || arcAngle <= -360)
    return oval;
  if (arcAngle < 0) {
    startAngle += arcAngle;
    arcAngle = -arcAngle;
  }
  double start = std::fmod(std::fmod(double(startAngle), 360.0) + 360.0, 360.0);
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  double sx = r.right - r.left, sy = r.bottom - r.top;
  std::vector<Rect> pixels;
  for (const Rect &piece : BandsRects(oval))
    for (int32_t v = piece.top; v < piece.bottom; ++v)
      for (int32_t h = piece.left; h < piece.right; ++h) {
        // Angles are taken on the oval stretched to a circle.
        double x = (h + 0.5 - cx) / sx, y = (v + 0.5 - cy) / sy;
        double angle = std::atan2(x, -y) * 180.0 / M_PI;
        angle = std::fmod(angle - start + 720.0, 360.0);
        if (angle < arcAngle)
          pixels.push_back(Rect{SInt16(v), SInt16(h), SInt16(v + 1), SInt16(h + 1)});
      }
  return BandsFromRects(pixels);
}

// The pen rectangle at every point of the line from a to b.
Bands lineBands(Point a, Point b, Point penSize) {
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

// Whether the pen leaves a mark: shown, and neither of its sides zero.
bool penDraws(const OpaqueGrafPtr &port) {
  return port.penVisibility >= 0 && port.pen.pnSize.h > 0 && port.pen.pnSize.v > 0;
}

// Paints the pen along the line from a to b.
void strokeLine(OpaqueGrafPtr &port, Point a, Point b) {
  paint(port, lineBands(a, b, port.pen.pnSize), port.pen.pnPat, port.pen.pnMode);
}

// Even-odd filling: a pixel is inside when its centre lies left of an odd
// number of edges crossing its row.
Bands polygonBands(const std::vector<Point> &points) {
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

std::vector<Point> polygonPoints(PolyHandle poly) {
  std::vector<Point> points;
  if (!poly || !*poly)
    return points;
  int count = ((*poly)->polySize - 10) / 4;
  for (int k = 0; k < count; ++k)
    points.push_back((*poly)->polyPoints[k]);
  return points;
}

// Draws a shape by verb: the frame is the shape less the shape inset by the pen.
struct VerbDraw {
  const char *name; // the log name
  bool shown;       // whether anything shows
};

VerbDraw drawByVerb(OpaqueGrafPtr &port, GrafVerb verb, const Bands &shape, const Bands &inner,
                    const char *const names[5]) {
  bool penShown = port.penVisibility >= 0;
  bool framed = penDraws(port);
  switch (verb) {
  case kQDGrafVerbFrame:
    if (framed)
      paint(port, SubtractBands(shape, inner), port.pen.pnPat, port.pen.pnMode);
    return {names[0], framed};
  case kQDGrafVerbPaint:
    if (penShown)
      paint(port, shape, port.pen.pnPat, port.pen.pnMode);
    return {names[1], penShown};
  case kQDGrafVerbErase:
    paint(port, shape, port.backPat, patCopy);
    return {names[2], true};
  case kQDGrafVerbInvert:
    paint(port, shape, kBlackPat, patXor);
    return {names[3], true};
  case kQDGrafVerbFill:
    paint(port, shape, port.fillPat, patCopy);
    return {names[4], true};
  default:
    return {names[1], false};
  }
}

const char *const kRectNames[5] = {"FrameRect", "PaintRect", "EraseRect", "InvertRect", "FillRect"};
const char *const kOvalNames[5] = {"FrameOval", "PaintOval", "EraseOval", "InvertOval", "FillOval"};
const char *const kRRectNames[5] = {"FrameRoundRect", "PaintRoundRect", "EraseRoundRect",
                                    "InvertRoundRect", "FillRoundRect"};
const char *const kArcNames[5] = {"FrameArc", "PaintArc", "EraseArc", "InvertArc", "FillArc"};
const char *const kPolyNames[5] = {"FramePoly", "PaintPoly", "ErasePoly", "InvertPoly", "FillPoly"};
const char *const kRgnNames[5] = {"FrameRgn", "PaintRgn", "EraseRgn", "InvertRgn", "FillRgn"};

std::vector<int32_t> rectArgs(const Rect &r) { return {r.top, r.left, r.bottom, r.right}; }

} // namespace

// --- Bottleneck procedures ----------------------------------------------------------------------

void StdLine(Point newPt) {
  OpaqueGrafPtr &port = CurrentPort();
  Point from = port.pen.pnLoc;
  port.pen.pnLoc = newPt;
  if (gPoly.port == &port) {
    if (gPoly.points.empty())
      gPoly.points.push_back(from);
    gPoly.points.push_back(newPt);
    return;
  }
  bool shown = penDraws(port);
  if (shown)
    strokeLine(port, from, newPt);
  LogDraw(&port, "LineTo", {from.h, from.v, newPt.h, newPt.v}, {}, shown);
}

void StdRect(GrafVerb verb, const Rect *r) {
  if (!r)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Bands shape = RectBands(*r);
  Bands inner = RectBands(insetRect(*r, port.pen.pnSize.h, port.pen.pnSize.v));
  VerbDraw done = drawByVerb(port, verb, shape, inner, kRectNames);
  LogDraw(&port, done.name, rectArgs(*r), {}, done.shown);
}

void StdRRect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight) {
  if (!r)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Point pen = port.pen.pnSize;
  Bands shape = roundRectBands(*r, ovalWidth, ovalHeight);
  Bands inner = roundRectBands(insetRect(*r, pen.h, pen.v), ovalWidth - 2 * pen.h,
                               ovalHeight - 2 * pen.v);
  VerbDraw done = drawByVerb(port, verb, shape, inner, kRRectNames);
  std::vector<int32_t> args = rectArgs(*r);
  args.push_back(ovalWidth);
  args.push_back(ovalHeight);
  LogDraw(&port, done.name, std::move(args), {}, done.shown);
}

void StdOval(GrafVerb verb, const Rect *r) {
  if (!r)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Bands shape = ovalBands(*r);
  Bands inner = ovalBands(insetRect(*r, port.pen.pnSize.h, port.pen.pnSize.v));
  VerbDraw done = drawByVerb(port, verb, shape, inner, kOvalNames);
  LogDraw(&port, done.name, rectArgs(*r), {}, done.shown);
}

void StdArc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle) {
  if (!r)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Bands oval = ovalBands(*r);
  Bands shape = wedgeBands(oval, *r, startAngle, arcAngle);
  // A framed arc is the oval's frame within the wedge.
  Bands inner = SubtractBands(
      shape, SubtractBands(oval, ovalBands(insetRect(*r, port.pen.pnSize.h, port.pen.pnSize.v))));
  VerbDraw done = drawByVerb(port, verb, shape, inner, kArcNames);
  std::vector<int32_t> args = rectArgs(*r);
  args.push_back(startAngle);
  args.push_back(arcAngle);
  LogDraw(&port, done.name, std::move(args), {}, done.shown);
}

void StdPoly(GrafVerb verb, PolyHandle poly) {
  OpaqueGrafPtr &port = CurrentPort();
  std::vector<Point> points = polygonPoints(poly);
  std::vector<int32_t> args;
  for (const Point &p : points) {
    args.push_back(p.h);
    args.push_back(p.v);
  }
  if (verb == kQDGrafVerbFrame) {
    bool shown = penDraws(port);
    if (shown)
      for (size_t k = 0; k + 1 < points.size(); ++k)
        strokeLine(port, points[k], points[k + 1]);
    LogDraw(&port, kPolyNames[0], std::move(args), {}, shown);
    return;
  }
  VerbDraw done = drawByVerb(port, verb, polygonBands(points), {}, kPolyNames);
  LogDraw(&port, done.name, std::move(args), {}, done.shown);
}

void StdRgn(GrafVerb verb, RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  if (!bands)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Bands inner = InsetBands(*bands, port.pen.pnSize.h, port.pen.pnSize.v);
  VerbDraw done = drawByVerb(port, verb, *bands, inner, kRgnNames);
  LogDraw(&port, done.name, rectArgs(BandsBounds(*bands)), {}, done.shown);
}

void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
  (void)dataHandle;
  LogDraw(&CurrentPort(), "PicComment", {kind, dataSize});
}

void SetStdCProcs(CQDProcs *procs) {
  if (!procs)
    return;
  *procs = CQDProcs{};
  procs->textProc = StdText;
  procs->lineProc = StdLine;
  procs->rectProc = StdRect;
  procs->rRectProc = StdRRect;
  procs->ovalProc = StdOval;
  procs->arcProc = StdArc;
  procs->polyProc = StdPoly;
  procs->rgnProc = StdRgn;
  procs->bitsProc = StdBits;
  procs->commentProc = StdComment;
  procs->txMeasProc = StdTxMeas;
}

void SetPortGrafProcs(CGrafPtr port, CQDProcs *procs) {
  if (OpaqueGrafPtr *record = PortRecord(port))
    record->procs = procs;
}

CQDProcsPtr GetPortGrafProcs(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record ? record->procs : nullptr;
}

// --- The shape calls -----------------------------------------------------------------------------

namespace {

void rectCall(GrafVerb verb, const Rect *r) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->rectProc)
    port.procs->rectProc(verb, r);
  else
    StdRect(verb, r);
}

void ovalCall(GrafVerb verb, const Rect *r) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->ovalProc)
    port.procs->ovalProc(verb, r);
  else
    StdOval(verb, r);
}

void rrectCall(GrafVerb verb, const Rect *r, SInt16 w, SInt16 h) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->rRectProc)
    port.procs->rRectProc(verb, r, w, h);
  else
    StdRRect(verb, r, w, h);
}

void arcCall(GrafVerb verb, const Rect *r, SInt16 start, SInt16 arc) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->arcProc)
    port.procs->arcProc(verb, r, start, arc);
  else
    StdArc(verb, r, start, arc);
}

void polyCall(GrafVerb verb, PolyHandle poly) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->polyProc)
    port.procs->polyProc(verb, poly);
  else
    StdPoly(verb, poly);
}

void rgnCall(GrafVerb verb, RgnHandle rgn) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->rgnProc)
    port.procs->rgnProc(verb, rgn);
  else
    StdRgn(verb, rgn);
}

void setFill(const Pattern *pat) { CurrentPort().fillPat = pat ? *pat : kBlackPat; }

} // namespace

void FrameRect(const Rect *r) { rectCall(kQDGrafVerbFrame, r); }
void PaintRect(const Rect *r) { rectCall(kQDGrafVerbPaint, r); }
void EraseRect(const Rect *r) { rectCall(kQDGrafVerbErase, r); }
void InvertRect(const Rect *r) { rectCall(kQDGrafVerbInvert, r); }
void FillRect(const Rect *r, const Pattern *pat) {
  setFill(pat);
  rectCall(kQDGrafVerbFill, r);
}

void FrameOval(const Rect *r) { ovalCall(kQDGrafVerbFrame, r); }
void PaintOval(const Rect *r) { ovalCall(kQDGrafVerbPaint, r); }
void EraseOval(const Rect *r) { ovalCall(kQDGrafVerbErase, r); }
void InvertOval(const Rect *r) { ovalCall(kQDGrafVerbInvert, r); }
void FillOval(const Rect *r, const Pattern *pat) {
  setFill(pat);
  ovalCall(kQDGrafVerbFill, r);
}

void FrameRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbFrame, r, w, h); }
void PaintRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbPaint, r, w, h); }
void EraseRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbErase, r, w, h); }
void InvertRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectCall(kQDGrafVerbInvert, r, w, h); }
void FillRoundRect(const Rect *r, SInt16 w, SInt16 h, const Pattern *pat) {
  setFill(pat);
  rrectCall(kQDGrafVerbFill, r, w, h);
}

void FrameArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect *r, SInt16 s, SInt16 a) { arcCall(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect *r, SInt16 s, SInt16 a, const Pattern *pat) {
  setFill(pat);
  arcCall(kQDGrafVerbFill, r, s, a);
}

void FrameRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbFrame, rgn); }
void PaintRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbPaint, rgn); }
void EraseRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbErase, rgn); }
void InvertRgn(RgnHandle rgn) { rgnCall(kQDGrafVerbInvert, rgn); }
void FillRgn(RgnHandle rgn, const Pattern *pat) {
  setFill(pat);
  rgnCall(kQDGrafVerbFill, rgn);
}

// --- Polygons -----------------------------------------------------------------------------------

PolyHandle OpenPoly() {
  if (gPoly.port)
    return nullptr;
  Handle h = NewHandleClear(10);
  if (!h)
    return nullptr;
  auto poly = reinterpret_cast<PolyHandle>(h);
  (*poly)->polySize = 10;
  gPoly = PolyRecording{&CurrentPort(), poly, {}};
  return poly;
}

void ClosePoly() {
  if (!gPoly.port)
    return;
  PolyHandle poly = gPoly.handle;
  Handle h = reinterpret_cast<Handle>(poly);
  SetHandleSize(h, Size(10 + 4 * gPoly.points.size()));
  if (MemError() == 0) {
    Polygon &p = **poly;
    p.polySize = SInt16(10 + 4 * gPoly.points.size());
    Rect box = gPoly.points.empty() ? Rect{0, 0, 0, 0}
                                    : Rect{gPoly.points[0].v, gPoly.points[0].h,
                                           gPoly.points[0].v, gPoly.points[0].h};
    for (size_t k = 0; k < gPoly.points.size(); ++k) {
      const Point &pt = gPoly.points[k];
      p.polyPoints[k] = pt;
      box = Rect{std::min(box.top, pt.v), std::min(box.left, pt.h), std::max(box.bottom, pt.v),
                 std::max(box.right, pt.h)};
    }
    p.polyBBox = box;
  }
  gPoly = PolyRecording{};
}

void KillPoly(PolyHandle poly) {
  if (!poly)
    return;
  if (gPoly.handle == poly)
    gPoly = PolyRecording{};
  DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv) {
  if (!poly || !*poly)
    return;
  Polygon &p = **poly;
  int count = (p.polySize - 10) / 4;
  for (int k = 0; k < count; ++k) {
    p.polyPoints[k].h = SInt16(p.polyPoints[k].h + dh);
    p.polyPoints[k].v = SInt16(p.polyPoints[k].v + dv);
  }
  p.polyBBox = Rect{SInt16(p.polyBBox.top + dv), SInt16(p.polyBBox.left + dh),
                    SInt16(p.polyBBox.bottom + dv), SInt16(p.polyBBox.right + dh)};
}

void FramePoly(PolyHandle poly) { polyCall(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { polyCall(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { polyCall(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { polyCall(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern *pat) {
  setFill(pat);
  polyCall(kQDGrafVerbFill, poly);
}

// --- Coordinates, clip and scrolling --------------------------------------------------------------

void SetOrigin(SInt16 h, SInt16 v) {
  OpaqueGrafPtr &port = CurrentPort();
  SInt16 dh = SInt16(h - port.bounds.left), dv = SInt16(v - port.bounds.top);
  if (!dh && !dv)
    return;
  port.bounds = Rect{SInt16(port.bounds.top + dv), SInt16(port.bounds.left + dh),
                     SInt16(port.bounds.bottom + dv), SInt16(port.bounds.right + dh)};
  OffsetRgn(port.visRgn, dh, dv);
  OffsetRgn(port.dirtyRgn, dh, dv);
}

void LocalToGlobal(Point *pt) {
  if (!pt)
    return;
  const OpaqueGrafPtr &port = CurrentPort();
  pt->h = SInt16(pt->h - port.bounds.left + port.globalTopLeft.h);
  pt->v = SInt16(pt->v - port.bounds.top + port.globalTopLeft.v);
}

void GlobalToLocal(Point *pt) {
  if (!pt)
    return;
  const OpaqueGrafPtr &port = CurrentPort();
  pt->h = SInt16(pt->h + port.bounds.left - port.globalTopLeft.h);
  pt->v = SInt16(pt->v + port.bounds.top - port.globalTopLeft.v);
}

Rect *QDLocalToGlobalRect(CGrafPtr port, Rect *bounds) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !bounds)
    return bounds;
  int dh = record->globalTopLeft.h - record->bounds.left;
  int dv = record->globalTopLeft.v - record->bounds.top;
  *bounds = Rect{SInt16(bounds->top + dv), SInt16(bounds->left + dh), SInt16(bounds->bottom + dv),
                 SInt16(bounds->right + dh)};
  return bounds;
}

Rect *QDGlobalToLocalRect(CGrafPtr port, Rect *bounds) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !bounds)
    return bounds;
  int dh = record->bounds.left - record->globalTopLeft.h;
  int dv = record->bounds.top - record->globalTopLeft.v;
  *bounds = Rect{SInt16(bounds->top + dv), SInt16(bounds->left + dh), SInt16(bounds->bottom + dv),
                 SInt16(bounds->right + dh)};
  return bounds;
}

void ClipRect(const Rect *r) {
  if (r)
    RectRgn(CurrentPort().clipRgn, r);
}

void SetClip(RgnHandle rgn) { CopyRgn(rgn, CurrentPort().clipRgn); }

void GetClip(RgnHandle rgn) { CopyRgn(CurrentPort().clipRgn, rgn); }

void ScrollRect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle updateRgn) {
  if (!r)
    return;
  OpaqueGrafPtr &port = CurrentPort();
  Bands area = ClipToPort(port, RectBands(*r));
  Bands moved = IntersectBands(OffsetBands(area, dh, dv), area);
  Bands exposed = SubtractBands(area, moved);
  // Copy through a buffer so that overlapping source and destination read
  // the old pixels.
  std::vector<std::pair<Point, uint32_t>> copies;
  for (const Rect &piece : BandsRects(moved))
    for (int32_t v = piece.top; v < piece.bottom; ++v)
      for (int32_t h = piece.left; h < piece.right; ++h)
        copies.push_back({Point{SInt16(v), SInt16(h)}, ReadPixel(port, h - dh, v - dv)});
  for (const auto &copy : copies)
    WritePixel(port, copy.first.h, copy.first.v, copy.second);
  PaintBands(port, exposed, port.backPat, patCopy);
  addDirty(port, area);
  if (updateRgn)
    SetRegionBands(updateRgn, exposed);
  LogDraw(&port, "ScrollRect", {r->top, r->left, r->bottom, r->right, dh, dv});
}

// --- Pixel maps and offscreen worlds ----------------------------------------------------------------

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

QDErr NewGWorld(GWorldPtr *offscreenGWorld, SInt16 pixelDepth, const Rect *boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  (void)pixelDepth;
  (void)cTable;
  (void)aGDevice;
  (void)flags;
  if (!offscreenGWorld || !boundsRect || emptyRect(*boundsRect))
    return gQDError = kParamErr;
  *offscreenGWorld = nullptr;
  int width = boundsRect->right - boundsRect->left, height = boundsRect->bottom - boundsRect->top;
  if (width > 4096 || height > 4096)
    return gQDError = cNoMemErr;
  OpaqueGrafPtr *port = makePort(nullptr, *boundsRect);
  port->offscreen = true;
  if (!port->pixMap) {
    freePort(port);
    return gQDError = cNoMemErr;
  }
  // The world's pixels are the port's own raster, at 32 bits whatever depth
  // was asked; its pixel map describes them.
  port->pixels.assign(size_t(width) * size_t(height), 0x00FFFFFF);
  port->pixelWidth = width;
  port->pixelHeight = height;
  PixMap &map = **port->pixMap;
  map.baseAddr = reinterpret_cast<Ptr>(port->pixels.data());
  map.rowBytes = SInt16(0x8000 | (width * 4));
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

// Reads pixels from any image CopyBits takes: a port, a pixel map of depth
// 1, 8 (through its colour table) or 32, or a one-bit bit map.
struct ImageReader {
  const BitMap *bits;
  OpaqueGrafPtr *port;

  uint32_t at(int32_t h, int32_t v) const {
    if (port)
      return ReadPixel(*port, h, v);
    const Rect &b = bits->bounds;
    if (!bits->baseAddr || h < b.left || v < b.top || h >= b.right || v >= b.bottom)
      return 0x00FFFFFF;
    bool isPixMap = bits->rowBytes & 0x8000;
    int depth = isPixMap ? reinterpret_cast<const PixMap *>(bits)->pixelSize : 1;
    size_t rowBytes = size_t(bits->rowBytes & 0x3FFF);
    const uint8_t *row = reinterpret_cast<const uint8_t *>(bits->baseAddr) + size_t(v - b.top) * rowBytes;
    int32_t x = h - b.left;
    switch (depth) {
    case 32:
      return reinterpret_cast<const uint32_t *>(row)[x] & 0x00FFFFFF;
    case 8: {
      CTabHandle table = reinterpret_cast<const PixMap *>(bits)->pmTable;
      uint8_t index = row[x];
      if (table && *table && index <= (*table)->ctSize)
        return PackRGB((*table)->ctTable[index].rgb);
      return 0x00FFFFFF - uint32_t(index) * 0x010101;
    }
    case 1:
      return (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 0x00FFFFFF;
    default:
      return 0x00FFFFFF;
    }
  }
};

// Writes pixels into a plain pixel map or bit map (ports go through WritePixel).
void writeImage(const BitMap *bits, int32_t h, int32_t v, uint32_t rgb) {
  const Rect &b = bits->bounds;
  if (!bits->baseAddr || h < b.left || v < b.top || h >= b.right || v >= b.bottom)
    return;
  bool isPixMap = bits->rowBytes & 0x8000;
  int depth = isPixMap ? reinterpret_cast<const PixMap *>(bits)->pixelSize : 1;
  uint8_t *row = reinterpret_cast<uint8_t *>(bits->baseAddr) + size_t(v - b.top) * size_t(bits->rowBytes & 0x3FFF);
  int32_t x = h - b.left;
  if (depth == 32)
    reinterpret_cast<uint32_t *>(row)[x] = rgb & 0x00FFFFFF;
  else if (depth == 1) {
    uint32_t level = (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
    if (level < 0x80)
      row[x / 8] |= uint8_t(0x80 >> (x % 8));
    else
      row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
  }
}

uint32_t transfer(SInt16 mode, uint32_t src, uint32_t dst, uint32_t fore, uint32_t back,
                  bool *write) {
  *write = true;
  bool black = src == 0;
  switch (mode & 0x3F) {
  case srcOr:
    *write = black;
    return fore;
  case srcXor:
    *write = src != 0x00FFFFFF;
    return dst ^ (~src & 0x00FFFFFF);
  case srcBic:
    *write = black;
    return back;
  case notSrcCopy:
    return src ^ 0x00FFFFFF;
  case transparent:
    *write = src != back;
    return src;
  default: // srcCopy, dither copy and the arithmetic modes copy
    // A one-bit source takes the port's colours.
    return src == 0 ? fore : src == 0x00FFFFFF ? back : src;
  }
}

} // namespace

void StdBits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode,
             RgnHandle maskRgn) {
  OpaqueGrafPtr &port = CurrentPort();
  if (!srcBits || !srcRect || !dstRect)
    return;
  ImageReader reader{srcBits, PortOfBits(srcBits)};
  Bands area = ClipToPort(port, RectBands(*dstRect));
  if (maskRgn)
    if (const Bands *mask = RegionBands(maskRgn))
      area = IntersectBands(area, *mask);
  int32_t srcW = srcRect->right - srcRect->left, srcH = srcRect->bottom - srcRect->top;
  int32_t dstW = dstRect->right - dstRect->left, dstH = dstRect->bottom - dstRect->top;
  uint32_t fore = PackRGB(port.fore), back = PackRGB(port.back);
  if (srcW > 0 && srcH > 0 && dstW > 0 && dstH > 0) {
    // Read everything first: the source may be this very port.
    std::vector<std::pair<Point, uint32_t>> pixels;
    for (const Rect &piece : BandsRects(area))
      for (int32_t v = piece.top; v < piece.bottom; ++v)
        for (int32_t h = piece.left; h < piece.right; ++h) {
          int32_t sh = srcRect->left + (h - dstRect->left) * srcW / dstW;
          int32_t sv = srcRect->top + (v - dstRect->top) * srcH / dstH;
          pixels.push_back({Point{SInt16(v), SInt16(h)}, reader.at(sh, sv)});
        }
    for (const auto &p : pixels) {
      bool write;
      uint32_t rgb = transfer(mode, p.second, ReadPixel(port, p.first.h, p.first.v), fore, back, &write);
      if (write)
        WritePixel(port, p.first.h, p.first.v, rgb);
    }
    addDirty(port, area);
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
    if (current.procs && current.procs->bitsProc)
      current.procs->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
    else
      StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  if (dstPort) {
    OpaqueGrafPtr *saved = &current;
    SetPort(dstPort);
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    SetPort(saved);
    return;
  }
  ImageReader reader{srcBits, PortOfBits(srcBits)};
  int32_t srcW = srcRect->right - srcRect->left, srcH = srcRect->bottom - srcRect->top;
  int32_t dstW = dstRect->right - dstRect->left, dstH = dstRect->bottom - dstRect->top;
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
    return;
  const Bands *mask = maskRgn ? RegionBands(maskRgn) : nullptr;
  for (int32_t v = dstRect->top; v < dstRect->bottom; ++v)
    for (int32_t h = dstRect->left; h < dstRect->right; ++h) {
      if (mask && !RegionHolds(*mask, h, v))
        continue;
      int32_t sh = srcRect->left + (h - dstRect->left) * srcW / dstW;
      int32_t sv = srcRect->top + (v - dstRect->top) * srcH / dstH;
      writeImage(dstBits, h, v, reader.at(sh, sv));
    }
  LogDraw(nullptr, "CopyBits",
          {srcRect->top, srcRect->left, srcRect->bottom, srcRect->right, dstRect->top,
           dstRect->left, dstRect->bottom, dstRect->right, mode});
}

// --- Pictures and buffering ---------------------------------------------------------------------------

namespace {
std::vector<Handle> gPictures; // pictures made by OpenCPicture and not yet killed
} // namespace

PicHandle OpenCPicture(const OpenCPicParams *newHeader) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.recordingPicture || !newHeader)
    return nullptr;
  Handle h = NewHandleClear(10);
  if (!h)
    return nullptr;
  port.recordingPicture = true;
  gPictures.push_back(h);
  return reinterpret_cast<PicHandle>(h);
}

void ClosePicture() { CurrentPort().recordingPicture = false; }

void KillPicture(PicHandle myPicture) {
  Handle h = reinterpret_cast<Handle>(myPicture);
  auto it = std::find(gPictures.begin(), gPictures.end(), h);
  if (it == gPictures.end())
    return;
  gPictures.erase(it);
  DisposeHandle(h);
}

Boolean IsPortPictureBeingDefined(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && record->recordingPicture;
}

void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
  OpaqueGrafPtr &port = CurrentPort();
  if (port.procs && port.procs->commentProc)
    port.procs->commentProc(kind, dataSize, dataHandle);
  else
    StdComment(kind, dataSize, dataHandle);
}

Boolean QDIsPortBuffered(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && record->window;
}

Boolean QDIsPortBufferDirty(CGrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  return record && !EmptyRgn(record->dirtyRgn);
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return;
  if (region)
    DiffRgn(record->dirtyRgn, region, record->dirtyRgn);
  else
    SetEmptyRgn(record->dirtyRgn);
  LogDraw(port, "QDFlushPortBuffer", {});
}

OSStatus QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle dirtyRegion) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !RegionBands(dirtyRegion))
    return kParamErr;
  UnionRgn(record->dirtyRgn, dirtyRegion, record->dirtyRgn);
  return 0;
}

OSStatus QDAddRectToDirtyRegion(CGrafPtr port, const Rect *bounds) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || !bounds)
    return kParamErr;
  if (const Bands *dirty = RegionBands(record->dirtyRgn))
    SetRegionBands(record->dirtyRgn, UniteBands(*dirty, RectBands(*bounds)));
  return 0;
}

OSErr LockPortBits(GrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record)
    return kParamErr;
  ++record->lockCount;
  return 0;
}

OSErr UnlockPortBits(GrafPtr port) {
  OpaqueGrafPtr *record = PortRecord(port);
  if (!record || record->lockCount == 0)
    return kParamErr;
  --record->lockCount;
  return 0;
}

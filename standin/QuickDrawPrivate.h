// QuickDrawPrivate.h - what the stand-in's drawing files share: shapes as areas, the pixel store, painting and text.
//
// Not part of the Carbon interface. QuickDraw.cpp draws every shape through
// one path: the shape (Shape) becomes an area of pixels here
// (QuickDrawShapes.cpp), the area is clipped by the port and painted into
// the port's pixel store (PixMaps.cpp) with a pattern and a mode, and the
// call is logged. Quartz (Quartz.cpp) and text (FontEngine.cpp) draw with
// Cairo on the same store.
#pragma once

#include "standin/ToolboxPrivate.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace standin {

// --- Shapes (QuickDrawShapes.cpp) --------------------------------------------------------------

enum class ShapeKind { rect, oval, roundRect, arc, polygon, region };

// One QuickDraw shape, as its bottleneck procedure receives it.
struct Shape {
  ShapeKind kind;
  Rect bounds;                      // rect, oval, round rect, arc
  SInt16 first;                     // round rect: oval width; arc: start angle
  SInt16 second;                    // round rect: oval height; arc: arc angle
  const std::vector<Point> *points; // polygon: its points in order
  const Bands *area;                // region: its area
};

/// The pixels a shape covers (polygons even-odd, closed).
Bands ShapeArea(const Shape &shape);
/// The pixels its frame covers with a pen of penSize: the outline inside
/// the shape, or the pen swept along a polygon's edges.
Bands ShapeFrame(const Shape &shape, Point penSize);
/// The pen rectangle (below and right of each point) swept from a to b.
Bands LineArea(Point a, Point b, Point penSize);

// --- Port records (QuickDraw.cpp) -----------------------------------------------------------------

/// A new port record of window (or none) with bounds, in the registry.
OpaqueGrafPtr *MakePort(WindowRef window, const Rect &bounds);
/// Frees a port record and its pixels.
void FreePort(OpaqueGrafPtr *port);

// --- The pixel store (PixMaps.cpp) ---------------------------------------------------------------

// The pixels a port draws into: its own raster (32 bits, made at the first
// drawing), or its pixel map's pixels at depth 32 or 1.
struct Raster {
  uint8_t *base;    // the row of bounds.top, the pixel of bounds.left
  int32_t rowBytes; // bytes per row
  int depth;        // 32 (0x00RRGGBB words) or 1 (most significant bit leftmost, 1 black)
  Rect bounds;      // the local coordinates the pixels cover
};

/// The port's pixels (making its own raster when it has none); false when
/// it can have none (larger than 4096 x 4096).
bool PortRaster(OpaqueGrafPtr &port, Raster *out);
/// A Cairo surface over a 32-bit raster's pixels, device pixel (0, 0) at
/// bounds.topLeft; borrowed from the port, valid until its pixels move.
/// Null for a 1-bit raster.
cairo_surface_t *PortSurface(OpaqueGrafPtr &port, Raster *raster);
/// Frees the port's own raster and its surfaces.
void FreePortPixels(OpaqueGrafPtr &port);
/// Sets a Cairo clip to the port's clip (bounds, visible region and clip
/// region) within area (local), in device pixels of the port's surface.
void ClipCairoToPort(cairo_t *cr, const OpaqueGrafPtr &port, const Raster &raster,
                     const Bands &area);
// Cairo drawing on a port's pixels, for one drawing call: user space is
// the port's local coordinates, clipped by the port within an area. A
// 1-bit store is drawn through a 32-bit copy, written back (dark pixels
// black) when the drawing ends.
class PortCairo {
public:
  PortCairo(OpaqueGrafPtr &port, const Bands &area);
  ~PortCairo();
  PortCairo(const PortCairo &) = delete;
  PortCairo &operator=(const PortCairo &) = delete;
  /// Null when the port has no pixels to draw on.
  cairo_t *get() const { return cr_; }
  /// The matrix from the port's local coordinates to the pixels.
  cairo_matrix_t localToDevice() const;

private:
  Raster raster_;
  cairo_surface_t *scratch_; // the 32-bit copy of a 1-bit store, or null
  cairo_t *cr_;
};

/// Adds what was drawn to a window port's dirty region.
void AddDirty(OpaqueGrafPtr &port, const Bands &drawn);
/// Moves the pixels of area (local) by dh, dv from where they were.
void MovePortPixels(OpaqueGrafPtr &port, const Bands &area, SInt16 dh, SInt16 dv);
/// Whether a colour counts as black in a 1-bit image.
inline bool IsDark(uint32_t rgb) {
  return (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100 < 0x80;
}
void ResetQDError();

// --- Text (FontEngine.cpp) --------------------------------------------------------------------------

struct FontFace; // a font file at a size, with its shaper and Cairo face

// The installed families: DejaVu Sans is the system and the application
// font (families 0 and 1 stand for it), DejaVu Sans Mono the monospaced.
inline constexpr SInt16 kSansFamily = 2;
inline constexpr SInt16 kSerifFamily = 3;
inline constexpr SInt16 kMonoFamily = 4;
inline constexpr SInt16 kSystemFamily = kSansFamily;
inline constexpr SInt16 kApplicationFamily = kSansFamily;

struct FontFamily {
  SInt16 id;             // family number
  const char *name;      // Mac Roman
  const char *files[4];  // plain, bold, italic, bold italic (face & 3)
};

/// Every installed family, by number.
const std::vector<FontFamily> &InstalledFamilies();
/// A family by number (0 and 1 the real families they stand for), or null.
const FontFamily *FindFamily(SInt16 family);

/// The face of a family, size (0: 12) and face bits: the family's file for
/// the bold and italic bits (the others are drawn on top). Never null: an
/// unknown family is the application font.
const FontFace *FindFont(SInt16 family, SInt16 size, Style face);
/// Metrics in whole pixels (the font's own at the size).
FontInfo FaceMetrics(const FontFace *font);
/// The whole-pixel advance of each Mac Roman byte, as QuickDraw text draws
/// it (condense and extend included).
const int32_t *ByteAdvances(const FontFace *font);
/// The pixel size of the face (its point size at 72 dpi).
double FaceSize(const FontFace *font);
/// The width of one byte with the port's extras, 16.16 pixels; a run's
/// width is the sum, rounded once.
int64_t FixedByteWidth(const FontFace *font, UInt8 byte, Fixed charExtra, Fixed spaceExtra);

// A run of UTF-16 text shaped with the font's kerning: glyphs and their
// pen offsets in pixels (fractional), and the whole advance.
struct ShapedRun {
  std::vector<cairo_glyph_t> glyphs; // x offsets from the run's origin, y 0
  double advance;                    // pixels along the baseline
};
ShapedRun ShapeText(const FontFace *font, const UniChar *text, size_t count);
/// Glyphs of Mac Roman bytes at whole-pixel positions from the origin.
ShapedRun ShapeBytes(const FontFace *font, const UInt8 *text, size_t count, Fixed charExtra,
                     Fixed spaceExtra);
/// Draws a run with cr's source with its origin at (x, y) in user space,
/// the baseline along user +x; flipY draws upright in a y-up user space.
/// Without antialiasing every pixel is covered wholly or not at all (text
/// that inverts must come off again when drawn twice).
void DrawRun(cairo_t *cr, const FontFace *font, const ShapedRun &run, double x, double y,
             bool flipY, bool underline, bool antialias = true);

} // namespace standin

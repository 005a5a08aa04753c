// PixelImages.h - off-screen pixel images: the pixels of off-screen windows, of the about box's picture and of mirrored text.
//
// Mac program: an image is a pixel map with its pixels in a Memory Manager
// handle, a colour table shared per (depth, colour) and an off-screen
// graphics device shared per (depth, colour), so that drawing into it
// renders at its own depth. Rows are padded to whole 32-bit words; an image
// whose rows need kVXMaxRowBytes bytes or more cannot be made. An
// off-screen window shows one image at a time; an image is shown by one
// window at a time, and an off-screen window without an image of its own
// shows the default image (1 x 1 at depth 1, no pixels).
//
// Windows program: an image is a GDI bitmap, monochrome and device-
// dependent at depth 1 (rows padded to 16 bits), else a top-down DIB
// section whose pixels are reachable directly (rows padded to 32 bits);
// there are no shared tables or devices and no default image. Images can
// also be read from BMP data (files and the program's RT_BITMAP resources).
#pragma once

#include "foundation/Memory.h"
#include "foundation/VXTypes.h"

#include "carbon/QuickDraw.h"

#include <array>
#include <cstdint>

struct Stream;

struct VXWindow;

#if defined(_WIN32)

struct VXPixelImageRecord {
  int16_t height;        // pixels
  int16_t width;         // pixels
  VXWindow *window;      // the off-screen window that shows the image, or null
  void *bitmap;          // the GDI bitmap (HBITMAP), owned
  void *bits;            // the DIB section's pixels, top row first; null for depth 1
  int16_t depth;         // bits per pixel: 1, 4, 8, 16, 24 or 32
};
typedef VXPixelImageRecord VXPixelImage;

/// An image of width x height at depth (0: the screen's, 32 taken as 24),
/// filled white, or null. 4- and 8-bit images get the program's standard
/// colour table with standardColours, else a grey ramp from white.
VXPixelImage *VXCreatePixelImageEx(Pool pool, int16_t width, int16_t height, int16_t depth,
                                   uint8_t standardColours);
/// Bytes of one row of the image: (width + 15) / 16 x 2 at depth 1, else
/// VXCalcPixelRowBytes.
int32_t VXPixelImageRowBytes(const VXPixelImage *image);
/// A new pointer block (from pool) of row bytes x height bytes holding the
/// pixels, top row first; null when it cannot be had.
Ptr VXGetPixelImageBits(Pool pool, const VXPixelImage *image);

// The standard colour tables of 4- and 8-bit images: 16 entries (the
// standard colours, then the dark ones), and 256 (those 16, a 6 x 6 x 6
// colour cube and a 24-step grey ramp). Values 0x00RRGGBB.
extern const std::array<uint32_t, 16> gVXStdColorTable16;
extern const std::array<uint32_t, 256> gVXStdColorTable256;

// --- BMP data -----------------------------------------------------------------------------------
//
// An optional 14-byte file header ("BM" first), a BITMAPINFOHEADER of 40
// bytes or more (its extra bytes skipped), the palette (colours used, or
// 2^bit count for 8 bits or less; more than 256 entries are skipped), then
// rows padded to 4 bytes, bottom-up unless the height is negative. All
// little-endian. Refused with kVXErrWrongFileType: a missing "BM", planes
// other than 1, compression, widths or heights of 0 or over 32767, bit
// counts other than 1, 4, 8, 24 and 32, and pixels of 2 GB or more.

/// Reads count bytes into dst (null: skips them); answers a status.
typedef VXErrorCode (*VXDIBReadProc)(intptr_t data, void *dst, int32_t count);

inline constexpr int32_t kVXDIBMaxSide = 32767;     // the most pixels across or down
inline constexpr int32_t kVXDIBMaxPalette = 256;    // palette entries kept

// A BMP's header and palette, and where its rows come from.
struct VXDIBInfo {
  uint32_t headerSize;      // bytes of the information header as stored
  int32_t width;            // pixels
  int32_t height;           // pixels; negative: rows from the top
  uint16_t planes;          // 1
  uint16_t bitCount;        // 1, 4, 8, 24 or 32
  uint32_t compression;     // 0 (uncompressed)
  uint32_t imageSize;       // bytes of the pixels as stored, or 0
  int32_t xPelsPerMeter;    // horizontal resolution
  int32_t yPelsPerMeter;    // vertical resolution
  uint32_t colorsUsed;      // palette entries as stored (0: the default)
  uint32_t colorsImportant;
  int32_t paletteCount;     // entries kept in palette (0 when skipped)
  uint32_t palette[kVXDIBMaxPalette]; // 0x00RRGGBB
  VXDIBReadProc readProc;   // the source of the rows
  intptr_t data;            // readProc's first argument
};

/// Reads the headers and the palette into info; kVXErrWrongFileType for
/// data this reader refuses, or readProc's status.
VXErrorCode ReadDIBHeader(VXDIBReadProc readProc, intptr_t data, bool withFileHeader, VXDIBInfo *info);
/// Reads |height| rows into destination in an image's row layout (rows of
/// 2-byte units at 1 bit, else as stored), top row first; topDown takes the
/// source rows in the order they come.
VXErrorCode ReadDIBPixels(const VXDIBInfo *info, void *destination, bool topDown);
/// Reads BMP data from stream into a new image (*image, null on failure);
/// resolution, when given, receives {vertical, horizontal} dots per inch.
/// reserved is not looked at.
VXErrorCode VXReadPixelImage(Stream *stream, bool withFileHeader, int32_t reserved, Point *resolution,
                             VXPixelImage **image);
/// The program's RT_BITMAP resource id as a new image, or null.
VXPixelImage *VXLoadPixelImageResource(int16_t id);

#else

inline constexpr int32_t kVXMaxRowBytes = 0x4000;      // row bytes from which on no image is made
inline constexpr uint16_t kVXImageSharedTable = 1;     // the pixel map's colour table is shared
inline constexpr uint16_t kVXImageFileMapped = 2;      // the bits are file-mapped
inline constexpr int32_t kVXMapThreshold = 16384;      // mapThreshold 1 to 16383 means this

struct VXPixelImageRecord {
  int16_t height;        // pixels
  int16_t width;         // pixels
  VXWindow *window;      // the off-screen window that shows the image, or null
  PixMapHandle pixmap;   // its pixel map
  GDHandle device;       // the shared off-screen device of its depth, or null
  Handle bits;           // the pixels (a Memory Manager handle in the Mac program)
  int32_t size;          // height x row bytes
  int16_t rowBytes;      // bytes per row
  int16_t depth;         // bits per pixel
  uint16_t flags;        // kVXImage...
};
typedef VXPixelImageRecord VXPixelImage;

/// An image of width x height at depth (0: the main screen's; 1 always
/// grey) in colour or grey, or null. mapThreshold 0 keeps the bits in a
/// handle; from that size on (1 to 16383 mean 16384) file-mapped memory is
/// asked for first, which the Mac program does not give.
VXPixelImage *VXCreatePixelImageEx(Pool pool, int16_t width, int16_t height, int16_t depth,
                                   uint8_t colour, int32_t mapThreshold);
/// The size (depth 0: the main screen's depth) and, through rowBytes, the
/// row bytes of an image.
int32_t CalcMacImageSize(int32_t width, int32_t height, int16_t depth, int32_t *rowBytes);
/// Gives the pixel map its row bytes and bounds {0, 0, height, width} and
/// the record its sizes.
void SetupMacImage(VXPixelImage *image, int16_t width, int16_t height, int16_t depth,
                   int16_t rowBytes);
/// The default image (null before VXInitPixelImages).
VXPixelImage *VXDefaultPixelImage();

#endif

/// An image at depth 1 (monochrome) or the screen's depth, in colour.
VXPixelImage *VXCreatePixelImage(Pool pool, int16_t width, int16_t height, uint8_t monochrome);
/// Detaches the image from its window and frees it; null does nothing.
void VXDestroyPixelImage(VXPixelImage *image);
/// ((width x depth + 31) / 32) x 4, computed in 32 bits.
int32_t VXCalcPixelRowBytes(int32_t width, int32_t depth);
/// Copies len bytes into the pixels: a len above the image's size is
/// refused; a shorter one leaves the rest of the pixels as they were.
void VXSetPixelImageBits(VXPixelImage *image, const void *src, int32_t len);
/// The image an off-screen window shows, else null.
VXPixelImage *VXGetWindowImage(VXWindow *window);
/// Shows image (null: the default image, none on Windows) in an off-screen window; answers
/// the window's previous image (null for a window that is not off-screen).
VXPixelImage *VXSetWindowImage(VXWindow *window, VXPixelImage *image);
/// Makes the default image once (Mac); turns on the inversion of white-on-
/// black monochrome BMP data (Windows).
void VXInitPixelImages();

// PixelImages.h - off-screen pixel images: the pixels of off-screen windows, of the about box's picture and of mirrored text.
//
// An image is a pixel map with its pixels in a Memory Manager handle, a
// colour table shared per (depth, colour) and an off-screen graphics device
// shared per (depth, colour), so that drawing into it renders at its own
// depth. Rows are padded to whole 32-bit words; an image whose rows need
// kVXMaxRowBytes bytes or more cannot be made. An off-screen window shows
// one image at a time; an image is shown by one window at a time, and an
// off-screen window without an image of its own shows the default image
// (1 x 1 at depth 1, no pixels).
#pragma once

#include "foundation/Memory.h"
#include "foundation/VXTypes.h"

#include "carbon/QuickDraw.h"

struct VXWindow;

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
/// VXCreatePixelImageEx(pool, width, height, monochrome ? 1 : 0, 1, 0).
VXPixelImage *VXCreatePixelImage(Pool pool, int16_t width, int16_t height, uint8_t monochrome);
/// Detaches the image from its window and frees it; null does nothing.
void VXDestroyPixelImage(VXPixelImage *image);
/// ((width x depth + 31) / 32) x 4, computed in 32 bits.
int32_t VXCalcPixelRowBytes(int32_t width, int32_t depth);
/// The size (depth 0: the main screen's depth) and, through rowBytes, the
/// row bytes of an image.
int32_t CalcMacImageSize(int32_t width, int32_t height, int16_t depth, int32_t *rowBytes);
/// Gives the pixel map its row bytes and bounds {0, 0, height, width} and
/// the record its sizes.
void SetupMacImage(VXPixelImage *image, int16_t width, int16_t height, int16_t depth,
                   int16_t rowBytes);
/// Copies len bytes into the pixels: a len above the image's size is
/// refused; a shorter one leaves the rest of the pixels as they were.
void VXSetPixelImageBits(VXPixelImage *image, const void *src, int32_t len);
/// The image an off-screen window shows, else null.
VXPixelImage *VXGetWindowImage(VXWindow *window);
/// Shows image (null: the default image) in an off-screen window; answers
/// the window's previous image (null for a window that is not off-screen).
VXPixelImage *VXSetWindowImage(VXWindow *window, VXPixelImage *image);
/// Makes the default image once.
void VXInitPixelImages();
/// The default image (null before VXInitPixelImages).
VXPixelImage *VXDefaultPixelImage();

// PixelImagesWin.cpp - the Windows program's pixel images: GDI bitmaps (monochrome at depth 1, top-down DIB sections otherwise), the standard colour tables, and images read from BMP data.
//
// Divisions: colour tables; making and showing images; pixels in and out;
// BMP headers; BMP rows; reading images.
#include "framework/draw/PixelImages.h"

#include "framework/window/VXWindows.h"

#include "foundation/ByteOrder.h"
#include "foundation/Signal.h"
#include "foundation/Streams.h"

#include "win/carbon/CarbonPrivate.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// --- Colour tables ------------------------------------------------------------------------------

// The standard colours by their framework numbers first (white, black, red,
// green, blue, yellow, cyan, magenta, light grey, grey), then the dark ones.
constexpr std::array<uint32_t, 16> kStd16 = {
    0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
    0xBBBBBB, 0x808080, 0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080,
};

constexpr int kCubeSteps = 6;  // levels per component of the colour cube
constexpr int kGreySteps = 24; // the grey ramp after the cube

constexpr std::array<uint32_t, 256> makeTable256() {
  std::array<uint32_t, 256> t{};
  int n = 0;
  for (uint32_t c : kStd16)
    t[n++] = c;
  for (int r = 0; r < kCubeSteps; ++r)
    for (int g = 0; g < kCubeSteps; ++g)
      for (int b = 0; b < kCubeSteps; ++b)
        t[n++] = uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51);
  for (int k = 0; k < kGreySteps; ++k) {
    const uint32_t v = uint32_t(8 + k * 10); // 8 ... 238, between the cube's greys
    t[n++] = v << 16 | v << 8 | v;
  }
  return t;
}

static_assert(16 + kCubeSteps * kCubeSteps * kCubeSteps + kGreySteps == 256);

bool gInvertMonochrome = false; // VXInitPixelImages: white-on-black 1-bit BMPs are flipped

RGBQUAD quadOf(uint32_t rgb) {
  return RGBQUAD{BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
}

// A BITMAPINFO with room for 256 colours.
struct InfoWithColours {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The colour table of a new 4- or 8-bit image: the standard one, else a
// grey ramp from white (8 bits: 255, 254, ... 0; 4 bits: steps of 17).
int fillColourTable(RGBQUAD *colours, int16_t depth, bool standard) {
  const int count = depth == 4 ? 16 : depth == 8 ? 256 : 0;
  for (int k = 0; k < count; ++k) {
    if (standard) {
      colours[k] = quadOf(count == 16 ? gVXStdColorTable16[k] : gVXStdColorTable256[k]);
    } else {
      const BYTE v = BYTE(255 - k * (count == 16 ? 17 : 1));
      colours[k] = RGBQUAD{v, v, v, 0};
    }
  }
  return count;
}

// --- Making and showing images ----------------------------------------------------------------------

// The screen's bits per pixel, 32 taken as 24.
int16_t screenDepth() {
  HDC screen = GetDC(nullptr);
  int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return int16_t(bits == 32 ? 24 : bits);
}

bool depthIsKnown(int16_t depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

int32_t rowBytesOf(int32_t width, int16_t depth) {
  return depth == 1 ? (width + 15) / 16 * 2 : VXCalcPixelRowBytes(width, depth);
}

// Whether rows x row bytes of an image of width x height fit in 31 bits.
bool sizeFits(int32_t width, int32_t height, int16_t depth) {
  return int64_t(rowBytesOf(width, depth)) * height <= INT32_MAX;
}

void fillWhite(HBITMAP bitmap, int16_t width, int16_t height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// A top-down DIB section of info's size on the screen's DC; *bits gets its
// pixels.
HBITMAP createSection(InfoWithColours *info, void **bits) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO *>(info), DIB_RGB_COLORS, bits,
                                    nullptr, 0);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

VXPixelImage *newImage(Pool pool, int16_t width, int16_t height, int16_t depth) {
  auto *image = reinterpret_cast<VXPixelImage *>(AllocPtrClear(pool, sizeof(VXPixelImage)));
  if (image) {
    image->width = width;
    image->height = height;
    image->depth = depth;
  }
  return image;
}

void detach(VXPixelImage *image) {
  if (!image || !image->window)
    return;
  VXWindow *window = image->window;
  image->window = nullptr;
  if (window->image == image) {
    window->image = nullptr;
    (void)VDRSetPortDevice(window->port, kVDRPortBitmap, nullptr);
  }
}

} // namespace

const std::array<uint32_t, 16> gVXStdColorTable16 = kStd16;
const std::array<uint32_t, 256> gVXStdColorTable256 = makeTable256();

VXPixelImage *VXCreatePixelImageEx(Pool pool, int16_t width, int16_t height, int16_t depth,
                                   uint8_t standardColours) {
  if (depth == 0)
    depth = screenDepth();
  if (width <= 0 || height <= 0 || !depthIsKnown(depth) || !sizeFits(width, height, depth))
    return nullptr;
  VXPixelImage *image = newImage(pool, width, height, depth);
  if (!image)
    return nullptr;
  if (depth == 1) {
    image->bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  } else {
    InfoWithColours info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height; // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(depth);
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = DWORD(height) * DWORD(rowBytesOf(width, depth));
    info.header.biClrUsed = DWORD(fillColourTable(info.colours, depth, standardColours != 0));
    image->bitmap = createSection(&info, &image->bits);
  }
  if (!image->bitmap) {
    MemFreePtr(image);
    return nullptr;
  }
  fillWhite(static_cast<HBITMAP>(image->bitmap), width, height);
  return image;
}

VXPixelImage *VXCreatePixelImage(Pool pool, int16_t width, int16_t height, uint8_t monochrome) {
  return VXCreatePixelImageEx(pool, width, height, monochrome ? 1 : 0, 1);
}

void VXDestroyPixelImage(VXPixelImage *image) {
  if (!image)
    return;
  detach(image);
  if (image->bitmap)
    DeleteObject(static_cast<HBITMAP>(image->bitmap));
  MemFreePtr(image);
}

// VXSetWindowImage: the port of the off-screen window draws into the
// image's bitmap; without an image it draws into nothing.
VXPixelImage *VXSetWindowImage(VXWindow *window, VXPixelImage *image) {
  if (!window || window->type != kVXWindowOffScreen)
    return nullptr;
  VXPixelImage *old = window->image;
  if (image == old)
    return old;
  detach(old);
  if (image) {
    detach(image);
    image->window = window;
  }
  window->image = image;
  (void)VDRSetPortDevice(window->port, kVDRPortBitmap, image ? image->bitmap : nullptr);
  return old;
}

void VXInitPixelImages() { gInvertMonochrome = true; }

// --- Pixels in and out ----------------------------------------------------------------------------------

int32_t VXPixelImageRowBytes(const VXPixelImage *image) {
  return image ? rowBytesOf(image->width, image->depth) : 0;
}

void VXSetPixelImageBits(VXPixelImage *image, const void *src, int32_t len) {
  if (!image || !image->bitmap || len < 0 || len > VXPixelImageRowBytes(image) * image->height)
    return;
  if (image->bits) {
    GdiFlush(); // drawing still queued for the section lands before the copy
    std::memcpy(image->bits, src, size_t(len));
  } else {
    SetBitmapBits(static_cast<HBITMAP>(image->bitmap), DWORD(len), src);
  }
}

Ptr VXGetPixelImageBits(Pool pool, const VXPixelImage *image) {
  if (!image || !image->bitmap)
    return nullptr;
  const int32_t size = VXPixelImageRowBytes(image) * image->height;
  Ptr copy = AllocPtr(pool, size);
  if (!copy)
    return nullptr;
  if (image->bits) {
    GdiFlush();
    std::memcpy(copy, image->bits, size_t(size));
  } else if (GetBitmapBits(static_cast<HBITMAP>(image->bitmap), size, copy) != size) {
    MemFreePtr(copy);
    return nullptr;
  }
  return copy;
}

// --- BMP headers ------------------------------------------------------------------------------------------

namespace {

constexpr uint16_t kBMPMagic = 0x4D42;    // "BM", little-endian
constexpr int kFileHeaderBytes = 14;      // magic, size, two reserved words, pixel offset
constexpr uint32_t kInfoHeaderBytes = 40; // BITMAPINFOHEADER
constexpr VXErrorCode kNoMemory = 8;      // ERROR_NOT_ENOUGH_MEMORY
constexpr int32_t kLocalRowBytes = 768;   // rows up to this are read on the stack
constexpr double kMetresPerInch = 39.37;

VXErrorCode readOrSignal(const VXDIBInfo *info, void *dst, int32_t count) {
  return Signal(info->readProc(info->data, dst, count));
}

bool bitCountIsKnown(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

int32_t sourceRowBytes(const VXDIBInfo *info) { return VXCalcPixelRowBytes(info->width, info->bitCount); }

int32_t rowCount(const VXDIBInfo *info) { return info->height < 0 ? -info->height : info->height; }

} // namespace

VXErrorCode ReadDIBHeader(VXDIBReadProc readProc, intptr_t data, bool withFileHeader, VXDIBInfo *info) {
  std::memset(info, 0, sizeof *info);
  info->readProc = readProc;
  info->data = data;
  return CatchSignals([&] {
    uint8_t bytes[kInfoHeaderBytes];
    if (withFileHeader) {
      readOrSignal(info, bytes, kFileHeaderBytes);
      if (ReadLE16(bytes) != kBMPMagic)
        Signal(kVXErrWrongFileType);
    }
    // The header's own size first: a shorter (older) header is refused
    // before any of its fields is taken for one of this layout.
    readOrSignal(info, bytes, 4);
    info->headerSize = ReadLE32(bytes);
    if (info->headerSize < kInfoHeaderBytes || info->headerSize > INT32_MAX)
      Signal(kVXErrWrongFileType);
    readOrSignal(info, bytes + 4, kInfoHeaderBytes - 4);
    info->width = int32_t(ReadLE32(bytes + 4));
    info->height = int32_t(ReadLE32(bytes + 8));
    info->planes = ReadLE16(bytes + 12);
    info->bitCount = ReadLE16(bytes + 14);
    info->compression = ReadLE32(bytes + 16);
    info->imageSize = ReadLE32(bytes + 20);
    info->xPelsPerMeter = int32_t(ReadLE32(bytes + 24));
    info->yPelsPerMeter = int32_t(ReadLE32(bytes + 28));
    info->colorsUsed = ReadLE32(bytes + 32);
    info->colorsImportant = ReadLE32(bytes + 36);
    // The sizes are checked before any arithmetic on them: the image keeps
    // 16-bit sides, and rows x row bytes must fit a 32-bit count.
    const bool fits = info->width > 0 && info->width <= kVXDIBMaxSide && info->height != 0 &&
                      info->height >= -kVXDIBMaxSide && info->height <= kVXDIBMaxSide &&
                      bitCountIsKnown(info->bitCount) &&
                      int64_t(sourceRowBytes(info)) * rowCount(info) <= INT32_MAX;
    if (info->planes != 1 || info->compression != BI_RGB || !fits)
      Signal(kVXErrWrongFileType);
    if (info->headerSize > kInfoHeaderBytes)
      readOrSignal(info, nullptr, int32_t(info->headerSize - kInfoHeaderBytes));
    uint32_t entries = info->colorsUsed;
    if (entries == 0 && info->bitCount <= 8)
      entries = 1u << info->bitCount;
    if (entries > uint32_t(INT32_MAX / 4))
      Signal(kVXErrWrongFileType);
    if (entries > uint32_t(kVXDIBMaxPalette)) {
      readOrSignal(info, nullptr, int32_t(entries * 4)); // too many to keep: skipped
      return;
    }
    for (uint32_t k = 0; k < entries; ++k) {
      uint8_t quad[4];
      readOrSignal(info, quad, 4);
      info->palette[k] = uint32_t(quad[2]) << 16 | uint32_t(quad[1]) << 8 | quad[0];
    }
    info->paletteCount = int32_t(entries);
  });
}

// --- BMP rows ------------------------------------------------------------------------------------------------

VXErrorCode ReadDIBPixels(const VXDIBInfo *info, void *destination, bool topDown) {
  const int32_t s = sourceRowBytes(info);
  const int32_t d = info->bitCount == 1 ? (info->width + 15) / 16 * 2 : s;
  const int32_t rows = rowCount(info);
  auto *out = static_cast<uint8_t *>(destination);
  const bool inOrder = topDown || info->height < 0;
  if (s == d && inOrder)
    return info->readProc(info->data, out, s * rows);
  uint8_t local[kLocalRowBytes];
  Ptr block = s > kLocalRowBytes ? AllocPtr(nullptr, s) : nullptr;
  PtrGuard keep(block);
  if (s > kLocalRowBytes && !block)
    return kNoMemory;
  uint8_t *row = block ? reinterpret_cast<uint8_t *>(block) : local;
  for (int32_t k = 0; k < rows; ++k) {
    if (VXErrorCode err = info->readProc(info->data, row, s); err != noErr)
      return err;
    const int32_t target = inOrder ? k : rows - 1 - k;
    std::memcpy(out + int64_t(target) * d, row, size_t(d));
  }
  return noErr;
}

// --- Reading images -----------------------------------------------------------------------------------------------

namespace {

VXErrorCode readPixelStreamProc(intptr_t data, void *dst, int32_t count) {
  int32_t n = count;
  return StreamRead(reinterpret_cast<Stream *>(data), dst, &n);
}

int16_t dotsPerInch(int32_t pelsPerMeter) { return int16_t(std::lround(pelsPerMeter / kMetresPerInch)); }

// A 1-bit BMP as a monochrome image: its rows, inverted when the palette is
// white on black, since a monochrome bitmap's set bits are white.
VXErrorCode readMonochrome(const VXDIBInfo *info, VXPixelImage **image) {
  VXPixelImage *made = VXCreatePixelImageEx(nullptr, int16_t(info->width), int16_t(rowCount(info)), 1, 0);
  if (!made)
    return kNoMemory;
  *image = made;
  const int32_t size = VXPixelImageRowBytes(made) * made->height;
  Ptr rows = AllocPtr(nullptr, size);
  if (!rows)
    return kNoMemory;
  PtrGuard keep(rows);
  if (VXErrorCode err = ReadDIBPixels(info, rows, false); err != noErr)
    return err;
  if (gInvertMonochrome && info->paletteCount >= 2 && info->palette[0] == 0xFFFFFF && info->palette[1] == 0)
    for (int32_t k = 0; k < size; ++k)
      rows[k] = char(~rows[k]);
  VXSetPixelImageBits(made, rows, size);
  return noErr;
}

// Any other depth as a DIB section made from the BMP's own header and
// palette (a 4- or 8-bit BMP without a kept palette gets the grey ramp).
VXErrorCode readSection(const VXDIBInfo *info, VXPixelImage **image) {
  VXPixelImage *made = newImage(nullptr, int16_t(info->width), int16_t(rowCount(info)), int16_t(info->bitCount));
  if (!made)
    return kNoMemory;
  *image = made;
  InfoWithColours header = {};
  header.header.biSize = sizeof(BITMAPINFOHEADER);
  header.header.biWidth = info->width;
  header.header.biHeight = -rowCount(info);
  header.header.biPlanes = 1;
  header.header.biBitCount = info->bitCount;
  header.header.biCompression = BI_RGB;
  header.header.biSizeImage = DWORD(sourceRowBytes(info)) * DWORD(rowCount(info));
  header.header.biXPelsPerMeter = info->xPelsPerMeter;
  header.header.biYPelsPerMeter = info->yPelsPerMeter;
  if (info->bitCount <= 8) {
    if (info->paletteCount > 0) {
      for (int32_t k = 0; k < info->paletteCount; ++k)
        header.colours[k] = quadOf(info->palette[k]);
      header.header.biClrUsed = DWORD(info->paletteCount);
    } else {
      header.header.biClrUsed = DWORD(fillColourTable(header.colours, int16_t(info->bitCount), false));
    }
  }
  made->bitmap = createSection(&header, &made->bits);
  if (!made->bitmap)
    return VXErrorCode(GetLastError());
  return ReadDIBPixels(info, made->bits, false);
}

} // namespace

VXErrorCode VXReadPixelImage(Stream *stream, bool withFileHeader, int32_t, Point *resolution,
                             VXPixelImage **image) {
  *image = nullptr;
  VXPixelImage *made = nullptr;
  VXErrorCode err = CatchSignals([&] {
    VXDIBInfo info;
    Signal(ReadDIBHeader(readPixelStreamProc, reinterpret_cast<intptr_t>(stream), withFileHeader, &info));
    if (resolution)
      *resolution = {dotsPerInch(info.yPelsPerMeter), dotsPerInch(info.xPelsPerMeter)};
    Signal(info.bitCount == 1 ? readMonochrome(&info, &made) : readSection(&info, &made));
  });
  if (err != noErr) {
    VXDestroyPixelImage(made);
    return err;
  }
  *image = made;
  return noErr;
}

VXPixelImage *VXLoadPixelImageResource(int16_t id) {
  Handle copy = id >= 1 ? VDRCopyProgramResource(RT_BITMAP, WORD(id)) : nullptr;
  if (!copy)
    return nullptr;
  VXPixelImage *image = nullptr;
  Stream *stream = nullptr;
  if (CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(copy), &stream) == noErr) {
    (void)VXReadPixelImage(stream, false, 0, nullptr, &image);
    DisposeStream(stream);
  }
  MemFree(copy);
  return image;
}

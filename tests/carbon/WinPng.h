// WinPng.h - Windows tests: a 32-bit top-down DIB section to draw into,
// its pixels, and the picture written as a PNG file in the build folder.
#pragma once

#include "win/carbon/CarbonPrivate.h"

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wintest {

// A colour as 0x00RRGGBB, the form in which the tests compare pixels.
inline uint32_t rgbOf(COLORREF colour) { return VDRColorRefToRGBValue(colour); }

// A system colour (COLOR_...) as 0x00RRGGBB.
inline uint32_t systemRgb(int element) { return rgbOf(GetSysColor(element)); }

// A memory DC with a 32-bit top-down DIB section selected.
class Canvas {
public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = VDRTopDownInfo32(width, height);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&bits_),
                               nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  HDC dc() const { return dc_; }
  // Takes the bitmap out of the canvas's DC, so that another DC (a port)
  // can draw into it; takeBack puts it in again.
  HBITMAP handOver() {
    SelectObject(dc_, old_);
    return bitmap_;
  }
  void takeBack() { SelectObject(dc_, bitmap_); }
  int width() const { return width_; }
  int height() const { return height_; }
  void fill(COLORREF colour) {
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i)
      bits_[i] = rgbOf(colour);
  }
  // The pixel as a COLORREF.
  COLORREF at(int x, int y) const {
    GdiFlush();
    uint32_t p = bits_[y * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Writes the picture as an RGB PNG; false when the file cannot be written.
  bool writePng(const std::string &path) const {
    GdiFlush();
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height_) * (1 + 3 * size_t(width_)));
    for (int y = 0; y < height_; ++y) {
      raw.push_back(0); // no filter
      for (int x = 0; x < width_; ++x) {
        uint32_t p = bits_[y * width_ + x];
        raw.push_back(uint8_t(p >> 16));
        raw.push_back(uint8_t(p >> 8));
        raw.push_back(uint8_t(p));
      }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
      return false;
    packed.resize(packedSize);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
      return false;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(kSignature, 1, 8, f);
    uint8_t header[13] = {};
    put32(header, uint32_t(width_));
    put32(header + 4, uint32_t(height_));
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    chunk(f, "IHDR", header, sizeof header);
    chunk(f, "IDAT", packed.data(), packed.size());
    chunk(f, "IEND", nullptr, 0);
    return std::fclose(f) == 0;
  }

private:
  static void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
  }
  static void chunk(FILE *f, const char *type, const uint8_t *data, size_t size) {
    uint8_t word[4];
    put32(word, uint32_t(size));
    std::fwrite(word, 1, 4, f);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    std::fwrite(type, 1, 4, f);
    if (size) {
      std::fwrite(data, 1, size, f);
      crc = crc32(crc, data, uInt(size));
    }
    put32(word, uint32_t(crc));
    std::fwrite(word, 1, 4, f);
  }

  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t *bits_ = nullptr;
};

} // namespace wintest

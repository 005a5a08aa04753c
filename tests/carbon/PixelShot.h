// PixelShot.h - a picture of what a test drew: 0x00RRGGBB pixels, saved as a PNG file in the build folder for a person to look at.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PixelShot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels; // rows from the top, 0x00RRGGBB

  uint32_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * width + x] : 0xFFFFFFFFu;
  }

  /// Writes an 8-bit RGB PNG; answers whether the whole file was written.
  bool savePng(const std::string &path) const {
    std::vector<unsigned char> raw;
    raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
    for (int y = 0; y < height; ++y) {
      raw.push_back(0); // filter: none
      for (int x = 0; x < width; ++x) {
        uint32_t p = at(x, y);
        raw.push_back(uint8_t(p >> 16));
        raw.push_back(uint8_t(p >> 8));
        raw.push_back(uint8_t(p));
      }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())) != Z_OK)
      return false;
    packed.resize(packedSize);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
      return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok = std::fwrite(kSignature, 1, 8, f) == 8;
    unsigned char header[13] = {0};
    put32(header, uint32_t(width));
    put32(header + 4, uint32_t(height));
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    ok = ok && chunk(f, "IHDR", header, sizeof header);
    ok = ok && chunk(f, "IDAT", packed.data(), packed.size());
    ok = ok && chunk(f, "IEND", nullptr, 0);
    return std::fclose(f) == 0 && ok;
  }

private:
  static void put32(unsigned char *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
  }
  static bool chunk(std::FILE *f, const char *type, const unsigned char *data, size_t size) {
    unsigned char head[8];
    put32(head, uint32_t(size));
    for (int k = 0; k < 4; ++k)
      head[4 + k] = uint8_t(type[k]);
    uLong crc = crc32(0, head + 4, 4);
    if (size)
      crc = crc32(crc, data, uInt(size));
    unsigned char tail[4];
    put32(tail, uint32_t(crc));
    return std::fwrite(head, 1, 8, f) == 8 && (size == 0 || std::fwrite(data, 1, size, f) == size) &&
           std::fwrite(tail, 1, 4, f) == 4;
  }
};

// TextProcs.cpp - the text procedures' logic shared by both programs: rotations and the flips of 1-bit rows.
#include "framework/draw/TextProcs.h"

#include "foundation/Memory.h"

#include <cstring>

int16_t NormalizeRotationDegrees(int16_t degrees) {
  int32_t d = degrees;
  while (d < 0)
    d += 360;
  return int16_t(d % 360);
}

// --- Flips of 1-bit rows ---------------------------------------------------------------------

namespace {

constexpr int32_t kStackRow = 128;

uint8_t reverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// A scratch row: on the stack up to kStackRow bytes.
class RowBuffer {
public:
  explicit RowBuffer(int32_t bytes)
      : data_(bytes <= kStackRow ? stack_ : reinterpret_cast<uint8_t *>(AllocPtr(nullptr, bytes))) {}
  RowBuffer(const RowBuffer &) = delete;
  RowBuffer &operator=(const RowBuffer &) = delete;
  ~RowBuffer() {
    if (data_ && data_ != stack_)
      MemFreePtr(data_);
  }
  uint8_t *get() { return data_; }

private:
  uint8_t stack_[kStackRow];
  uint8_t *data_;
};

} // namespace

bool FlipRowsX(uint8_t *base, int32_t rowBytes, int32_t width, int32_t height) {
  const int32_t n = (width + 7) / 8;
  RowBuffer row(n);
  if (!row.get())
    return false;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t *bytes = base + int64_t(y) * rowBytes;
    std::memcpy(row.get(), bytes, size_t(n));
    for (int32_t i = 0; i < n; ++i)
      bytes[i] = reverseBits(row.get()[n - 1 - i]);
  }
  return true;
}

bool FlipRowsY(uint8_t *base, int32_t rowBytes, int32_t width, int32_t height) {
  const int32_t n = (width + 7) / 8;
  RowBuffer row(n);
  if (!row.get())
    return false;
  for (int32_t y = 0; y < height / 2; ++y) {
    uint8_t *top = base + int64_t(y) * rowBytes, *bottom = base + int64_t(height - 1 - y) * rowBytes;
    std::memcpy(row.get(), top, size_t(n));
    std::memcpy(top, bottom, size_t(n));
    std::memcpy(bottom, row.get(), size_t(n));
  }
  return true;
}

// TextProcs.cpp - the text procedures' logic shared by both programs: rotations, mirrored text through a 1-bit image, and the flips of 1-bit rows.
#include "framework/draw/TextProcs.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/StdProcs.h"

#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/QuickDraw.h"
#include "carbon/QuickDrawText.h"

#include <cstring>

VXWindow *gOffScreenMirrorWindow = nullptr;

namespace {

constexpr int32_t kMaxMirrorImageBytes = 65536;  // the mirror image is shrunk below this
constexpr int16_t kMaxMirrorDenominator = 16000; // and its scale's denominators to at most this

} // namespace

int16_t NormalizeRotationDegrees(int16_t degrees) {
  int32_t d = degrees;
  while (d < 0)
    d += 360;
  return int16_t(d % 360);
}

// --- Mirrored text through a 1-bit image -----------------------------------------------------

// DrawMirroredTextOffScreen: the text is drawn into a 1-bit image of its
// bounds (halving its scale until the image fits 64 KB), in the target
// port's font, size and face, then the image is flipped along the text's
// axis and copied back reflected about the pen, unscaled.
void DrawMirroredTextOffScreen(VXWindow *window, const char *text, int16_t length, Point numerator,
                               Point denominator) {
  int16_t r = NormalizeRotationDegrees(window->textRotation);
  Point pen;
  GetPen(&pen);
  Point adjusted = denominator;
  Rect rect;
  CalcTextImagingRect(text, length, pen, r, numerator, adjusted, &rect);
  auto imageBytes = [&] {
    return int64_t(VXCalcPixelRowBytes(rect.right - rect.left, 1)) * (rect.bottom - rect.top);
  };
  while (imageBytes() > kMaxMirrorImageBytes && adjusted.v <= kMaxMirrorDenominator &&
         adjusted.h <= kMaxMirrorDenominator) {
    adjusted = {int16_t(adjusted.v * 2), int16_t(adjusted.h * 2)};
    CalcTextImagingRect(text, length, pen, r, numerator, adjusted, &rect);
  }
  int16_t width = int16_t(rect.right - rect.left), height = int16_t(rect.bottom - rect.top);
  if (width <= 0 || height <= 0)
    return;
  int16_t rounded = int16_t((width + 7) & ~7), pad = int16_t(rounded - width);
  VXPixelImage *image = NewMirrorImage(rounded, height);
  if (!image)
    return;
  CGrafPtr target = GetQDGlobalsThePort();
  int16_t font = GetPortTextFont(target), size = GetPortTextSize(target);
  Style face = GetPortTextFace(target);
  if (!gOffScreenMirrorWindow)
    gOffScreenMirrorWindow = VXCreateOffScreenWindow(image, 0, nullptr);
  else
    (void)VXSetWindowImage(gOffScreenMirrorWindow, image);
  if (!gOffScreenMirrorWindow || VXGetWindowImage(gOffScreenMirrorWindow) != image) {
    VXDestroyPixelImage(image);
    return;
  }
  VXSetWindow(gOffScreenMirrorWindow);
  VXSetOrigin(gOffScreenMirrorWindow, rect.left, rect.top);
  MoveTo(pen.h, pen.v);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  DrawMirrorImageText(text, length, r, numerator, adjusted);
  Point rendered;
  GetPen(&rendered);
  VXSetWindow(window);
  (void)VXSetWindowImage(gOffScreenMirrorWindow, nullptr);

  // Mirrored text runs backwards from the pen.
  MoveTo(int16_t(pen.h + MulDiv16(int16_t(pen.h - rendered.h), adjusted.h, denominator.h)),
         int16_t(pen.v + MulDiv16(int16_t(pen.v - rendered.v), adjusted.v, denominator.v)));

  Rect dst = rect;
  int16_t offset = pad;
  switch (r) {
  case 0:
    FlipImageX(image);
    dst.right = int16_t(2 * dst.left - dst.right + 1);
    dst.left = int16_t(dst.left + 1);
    break;
  case 90:
    FlipImageY(image);
    dst.bottom = int16_t(2 * dst.top - dst.bottom + 1);
    dst.top = int16_t(dst.top + 1);
    offset = 0;
    break;
  case 180:
    FlipImageX(image);
    dst.left = int16_t(2 * dst.right - dst.left - 1);
    dst.right = int16_t(dst.right - 1);
    break;
  case 270:
    FlipImageY(image);
    dst.top = int16_t(2 * dst.bottom - dst.top - 1);
    dst.bottom = int16_t(dst.bottom - 1);
    offset = 0;
    break;
  default: break;
  }
  CBPt2Rect(Point{dst.top, dst.left}, Point{dst.bottom, dst.right}, &dst);
  Rect src = {0, offset, height, int16_t(offset + width)};
  uint32_t flags = window->flags;
  window->flags &= ~kVXWindowScaled;
  VXStdPixels(image, &src, &dst, uint8_t(GetPortTextMode(target)));
  window->flags = flags;
  VXDestroyPixelImage(image);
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

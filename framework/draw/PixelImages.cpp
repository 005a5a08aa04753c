// PixelImages.cpp - the row arithmetic of pixel images, shared by both programs.
#include "framework/draw/PixelImages.h"

int32_t VXCalcPixelRowBytes(int32_t width, int32_t depth) {
  return int32_t((int64_t(width) * depth + 31) / 32 * 4);
}

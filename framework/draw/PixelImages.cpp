// PixelImages.cpp - the row arithmetic of pixel images and the image an off-screen window shows, shared by both programs.
#include "framework/draw/PixelImages.h"

#include "framework/window/VXWindows.h"

int32_t VXCalcPixelRowBytes(int32_t width, int32_t depth) {
  return int32_t((int64_t(width) * depth + 31) / 32 * 4);
}

VXPixelImage *VXGetWindowImage(VXWindow *window) {
  return window && window->type == kVXWindowOffScreen ? window->image : nullptr;
}

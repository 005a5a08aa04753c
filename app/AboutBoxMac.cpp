// AboutBoxMac.cpp - the Mac program's about picture: a 32-bit colour image.
#include "app/AboutBox.h"

#include "foundation/Memory.h"
#include "framework/draw/PixelImages.h"

VXPixelImage *NewAboutImage(int16_t width, int16_t height) {
  return VXCreatePixelImageEx(gGenPool, width, height, kAboutPixelDepth, 1, 0);
}

int32_t AboutImageBytes(const VXPixelImage *image) { return image->size; }

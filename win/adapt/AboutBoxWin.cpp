// AboutBoxWin.cpp - the Windows program's about picture: a 24-bit DIB section.
#include "app/AboutBox.h"

#include "foundation/Memory.h"
#include "framework/draw/PixelImages.h"

#include "win/carbon/CarbonPrivate.h"

VXPixelImage *NewAboutImage(int16_t width, int16_t height) {
  return VXCreatePixelImageEx(gGenPool, width, height, kAboutPixelDepth, 0);
}

int32_t AboutImageBytes(const VXPixelImage *image) { return VXPixelImageRowBytes(image) * image->height; }

Handle CopyAboutPictureResource() { return VDRCopyProgramResource("IMAG", WORD(kAboutPictureId)); }

// AboutBoxMac.cpp - the Mac program's about picture: a 32-bit colour image.
#include "app/AboutBox.h"

#include "foundation/Memory.h"
#include "framework/draw/PixelImages.h"

#include "carbon/Resources.h"

// Makes the 32-bit image for the picture and copies the picture's resource into a handle the
// caller must free.
VXPixelImage *NewAboutImage(int16_t width, int16_t height) {
  return VXCreatePixelImageEx(gGenPool, width, height, kAboutPixelDepth, 1, 0);
}

int32_t AboutImageBytes(const VXPixelImage *image) { return image->size; }

Handle CopyAboutPictureResource() {
  Handle resource = GetResource(kAboutPictureType, kAboutPictureId);
  if (!resource)
    return nullptr;
  LoadResource(resource);
  // The copy is made before the release, and a resource without data gives null.
  Handle copy = *resource ? AllocHandleWithData(gGenPool, *resource, int32_t(GetHandleSize(resource))) : nullptr;
  ReleaseResource(resource);
  return copy;
}

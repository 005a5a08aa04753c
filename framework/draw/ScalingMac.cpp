// ScalingMac.cpp - the Mac program's scaling arithmetic: 8.24 multiplication rounded half away from zero, division rounded to the nearest.
#include "framework/draw/Scaling.h"

#include "foundation/PlatformHelpers.h"

int32_t VXScaleValue(int32_t x, int32_t factor) { return MulShift24(x, factor); }

int32_t VXUnscaleValue(int32_t x, int32_t factor) {
  return MulDiv32(x, kVXScaleOne, uint32_t(factor));
}

// ScalingWin.cpp - the Windows program's scaling arithmetic: the 8.24 factors applied with MulDiv, which rounds half away from zero.
#include "framework/draw/Scaling.h"

#include <windows.h>

int32_t VXScaleValue(int32_t x, int32_t factor) { return MulDiv(x, factor, kVXScaleOne); }

// MulDiv answers -1 for a zero factor; a window never has one.
int32_t VXUnscaleValue(int32_t x, int32_t factor) { return MulDiv(x, kVXScaleOne, factor); }

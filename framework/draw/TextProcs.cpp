// TextProcs.cpp - the text procedures' logic shared by both programs.
#include "framework/draw/TextProcs.h"

int16_t NormalizeRotationDegrees(int16_t degrees) {
  int32_t d = degrees;
  while (d < 0)
    d += 360;
  return int16_t(d % 360);
}

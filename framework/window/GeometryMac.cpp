// GeometryMac.cpp - the Mac program's part of window geometry: a printing window's page and the flush of a window's port buffer.
#include "framework/window/Geometry.h"

#include "framework/window/VXWindows.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PrintSession.h"

#include "carbon/QuickDraw.h"

void GetPrintingPageRect(VXWindow *window, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  VXPrintMetrics metrics;
  if (!window || !window->printRecord || !VXGetPrintingMetrics(window->printRecord, &metrics))
    return;
  auto clamp16 = [](int32_t x) { return int16_t(x < 0 ? 0 : x > 32767 ? 32767 : x); };
  *out = Rect{0, 0, clamp16(metrics.pageHeight), clamp16(metrics.pageWidth)};
}

void FlushDirtyPortBuffer(VXWindow *window) {
  if (window && QDIsPortBufferDirty(VXGetWindowPort(window)))
    VXFlushGraphics(window);
}

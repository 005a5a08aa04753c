// ViewsMac.cpp - the Mac program's resize grip of a divided view: the 1-bit pictures of 'RSZE' 256.
//
// 'RSZE' is outside data: it holds 16 x 16 grips at 1 bit per pixel, 2
// bytes a row, the grip of an axis starting at byte 16 x axis; a resource
// too short for the axis's grip draws the framed square instead.
#include "framework/window/Views.h"

#include "carbon/MacMemory.h"
#include "carbon/QuickDraw.h"
#include "carbon/Resources.h"

namespace {

constexpr ResType kGripType = 0x52535A45; // 'RSZE'
constexpr ResID kGripId = 256;
constexpr int kGripSide = 16;      // pixels
constexpr int kGripRowBytes = 2;   // 1 bit per pixel

} // namespace

void CXDrawResizeGrip(CGrafPtr port, const Rect &square, uint8_t axis) {
  Handle grip = GetResource(kGripType, kGripId);
  int32_t offset = kGripSide * axis;
  if (!grip || GetHandleSize(grip) < offset + kGripSide * kGripRowBytes) {
    FrameRect(&square);
    return;
  }
  HLock(grip);
  BitMap bits;
  bits.baseAddr = *grip + offset;
  bits.rowBytes = kGripRowBytes;
  SetRect(&bits.bounds, 0, 0, kGripSide, kGripSide);
  Rect source = bits.bounds;
  Rect target = square;
  target.right = int16_t(target.left + kGripSide);
  target.bottom = int16_t(target.top + kGripSide);
  CopyBits(&bits, GetPortBitMapForCopyBits(port), &source, &target, srcCopy, nullptr);
  HUnlock(grip);
}

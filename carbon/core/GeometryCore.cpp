// GeometryCore.cpp - rectangle and point arithmetic, rounding, angles, point mapping, hex stuffing and Toolbox bits, shared by both Carbon layers.
#include "carbon/ToolboxUtils.h"

#include <cstdlib>

namespace {

// Works on 16-bit rectangles and points, 16.16 fixed ratios, single bits and hex text, and scales
// 32-bit points between rectangles. Rectangles are half-open: bottom and right lie just outside,
// so a rectangle with bottom <= top or right <= left is empty. SectRect and EmptyRect share that
// test, and VDRMapPoints32 hands each coordinate to a one-axis helper. Nothing is kept between
// calls; results go to the caller's memory.
bool isEmpty(const Rect &r) { return r.bottom <= r.top || r.right <= r.left; }

// One axis of VDRMapPoints32: value from [fromStart, fromEnd) to [toStart, toEnd).
int32_t mapAxis(int32_t value, int32_t fromStart, int32_t fromEnd, int32_t toStart,
                int32_t toEnd) {
  // Sizes are taken in 64 bits because the difference of two int32_t edges can exceed 32 bits.
  int64_t fromSize = int64_t(fromEnd) - fromStart, toSize = int64_t(toEnd) - toStart;
  // Equal sizes mean a plain shift; testing this first also covers two zero sizes.
  if (fromSize == toSize)
    return int32_t(int64_t(value) + toStart - fromStart);
  if (fromSize == 0)
    return toStart; // nothing to scale from
  int64_t d = int64_t(value) - fromStart;
  // Adding half the divisor rounds to nearest, and working on the distance's magnitude mirrors
  // both sides of the start: from size 4 to size 2, distances 1 and -1 become 1 and -1.
  int64_t magnitude = (toSize * std::llabs(d) + fromSize / 2) / fromSize;
  return int32_t(d >= 0 ? toStart + magnitude : toStart - magnitude);
}

// The value of one hex digit: characters below 'A' stand for themselves
// (the digits), the others are letters (+9 makes 'A' and 'a' both 10 in
// the low nibble).
unsigned hexValue(unsigned char c) { return c < 'A' ? c : c + 9u; }

} // namespace

#if VX_WINDOWS
namespace vdr {
#endif

void SetRect(Rect *r, short left, short top, short right, short bottom) {
  *r = {top, left, bottom, right};
}

void OffsetRect(Rect *r, short dh, short dv) {
  r->top = short(r->top + dv);
  r->bottom = short(r->bottom + dv);
  r->left = short(r->left + dh);
  r->right = short(r->right + dh);
}

// Each dimension shrinks by twice the amount, and negative amounts grow it. Edges may cross: a
// width of 10 inset by 6 becomes -2, which counts as empty.
void InsetRect(Rect *r, short dh, short dv) {
  r->top = short(r->top + dv);
  r->left = short(r->left + dh);
  r->bottom = short(r->bottom - dv);
  r->right = short(r->right - dh);
}

Boolean EqualRect(const Rect *rect1, const Rect *rect2) {
  return rect1->top == rect2->top && rect1->left == rect2->left &&
         rect1->bottom == rect2->bottom && rect1->right == rect2->right;
}

Boolean PtInRect(Point pt, const Rect *r) {
  return r->top <= pt.v && pt.v < r->bottom && r->left <= pt.h && pt.h < r->right;
}

void UnionRect(const Rect *src1, const Rect *src2, Rect *dstRect) {
  // Copies let dstRect be a source. Empty sources still stretch the result.
  Rect a = *src1, b = *src2;
  *dstRect = {a.top < b.top ? a.top : b.top, a.left < b.left ? a.left : b.left,
              a.bottom > b.bottom ? a.bottom : b.bottom, a.right > b.right ? a.right : b.right};
}

#if VX_WINDOWS
} // namespace vdr
#endif

Boolean EmptyRect(const Rect *r) { return isEmpty(*r); }

void Pt2Rect(Point pt1, Point pt2, Rect *dstRect) {
  *dstRect = {pt1.v < pt2.v ? pt1.v : pt2.v, pt1.h < pt2.h ? pt1.h : pt2.h,
              pt1.v > pt2.v ? pt1.v : pt2.v, pt1.h > pt2.h ? pt1.h : pt2.h};
}

Boolean SectRect(const Rect *src1, const Rect *src2, Rect *dstRect) {
  Rect a = *src1, b = *src2; // dstRect may be a source
  Rect s = {a.top > b.top ? a.top : b.top, a.left > b.left ? a.left : b.left,
            a.bottom < b.bottom ? a.bottom : b.bottom, a.right < b.right ? a.right : b.right};
  // Rectangles that only touch, such as 0..10 and 10..20, give 10..10 and so count as not meeting.
  if (isEmpty(a) || isEmpty(b) || isEmpty(s)) {
    *dstRect = {0, 0, 0, 0};
    return false;
  }
  *dstRect = s;
  return true;
}

void SubPt(Point src, Point *dst) {
  dst->v = short(dst->v - src.v);
  dst->h = short(dst->h - src.h);
}

Fixed FixRatio(short numer, short denom) {
  if (denom == 0)
    return numer < 0 ? Fixed(-0x7FFFFFFF) : Fixed(0x7FFFFFFF);
  // 1/2 gives 65536 / 2 = 0x8000; the division truncates toward zero.
  int64_t q = (int64_t(numer) << 16) / denom;
  if (q > 0x7FFFFFFF)
    return 0x7FFFFFFF;
  // -32768/1 would be -0x80000000, so it is pinned to keep the limits symmetric.
  if (q < -0x7FFFFFFF)
    return Fixed(-0x7FFFFFFF);
  return Fixed(q);
}

void BitSet(void *bytePtr, long bitNum) {
  // Bit 0 is the top bit of the first byte: bit 10 is mask 0x20 in byte 1.
  static_cast<UInt8 *>(bytePtr)[bitNum >> 3] |= UInt8(0x80 >> (bitNum & 7));
}

void BitClr(void *bytePtr, long bitNum) {
  static_cast<UInt8 *>(bytePtr)[bitNum >> 3] &= UInt8(~(0x80 >> (bitNum & 7)));
}

Boolean BitTst(const void *bytePtr, long bitNum) {
  return (static_cast<const UInt8 *>(bytePtr)[bitNum >> 3] & (0x80 >> (bitNum & 7))) != 0;
}

void StuffHex(void *thingPtr, ConstStr255Param s) {
  auto *out = static_cast<UInt8 *>(thingPtr);
  unsigned length = s[0];
  // An odd last digit is dropped.
  for (unsigned i = 0; i < length / 2; ++i)
    out[i] = UInt8((hexValue(s[2 * i + 1]) << 4) | (hexValue(s[2 * i + 2]) & 0xF));
}

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
long roundtol(double x) { return long(x < 0 ? x - 0.5 : x + 0.5); }

void VDRDeltaPoint(Point a, Point b, Point *dst) {
  dst->v = short(a.v - b.v);
  dst->h = short(a.h - b.h);
}

short VDRNormalizeAngle(short degrees) {
  int angle = degrees;
  // In C++ % keeps the sign of a negative operand, so -90 is first raised to 270.
  while (angle < 0)
    angle += 360;
  return short(angle % 360);
}

void VDRMapPoints32(Point32 *points, long count, const Rect32 *from, const Rect32 *to) {
  for (long k = 0; k < count; ++k) {
    points[k].v = mapAxis(points[k].v, from->top, from->bottom, to->top, to->bottom);
    points[k].h = mapAxis(points[k].h, from->left, from->right, to->left, to->right);
  }
}

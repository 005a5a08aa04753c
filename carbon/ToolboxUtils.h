// ToolboxUtils.h - rectangle and point arithmetic, rounding, angles, point mapping, hex stuffing and Toolbox bit numbering.
//
// A Rect is {top, left, bottom, right}; its bottom and right edges lie
// outside it, so it is empty when bottom <= top or right <= left. Toolbox
// bit n lies in byte n / 8 under the mask 0x80 >> (n mod 8): bit 0 is the
// most significant bit of the first byte.
//
// In the Windows program the rectangle calls whose names Win32 also uses
// (SetRect, OffsetRect, InsetRect, EqualRect, PtInRect, UnionRect) live in
// the layer's namespace vdr; their argument types tell them apart from the
// Win32 calls, so callers write them unqualified in both programs.
#pragma once

#include "carbon/MacTypes.h"

// The 32-bit forms of points and rectangles, field for field as Point and Rect.
struct Point32 {
  int32_t v; // vertical coordinate
  int32_t h; // horizontal coordinate
};
struct Rect32 {
  int32_t top;    // vertical coordinate of the top edge
  int32_t left;   // horizontal coordinate of the left edge
  int32_t bottom; // vertical coordinate of the bottom edge (exclusive)
  int32_t right;  // horizontal coordinate of the right edge (exclusive)
};

#if VX_WINDOWS
namespace vdr {
#endif

void SetRect(Rect *r, short left, short top, short right, short bottom);
/// Adds dv to top and bottom, dh to left and right.
void OffsetRect(Rect *r, short dh, short dv);
/// Moves top and left in by dv and dh, bottom and right out by them.
void InsetRect(Rect *r, short dh, short dv);
Boolean EqualRect(const Rect *rect1, const Rect *rect2);
/// top <= v < bottom and left <= h < right.
Boolean PtInRect(Point pt, const Rect *r);
/// The smaller top and left, the larger bottom and right (empty rectangles
/// take part like any other).
void UnionRect(const Rect *src1, const Rect *src2, Rect *dstRect);

#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif

Boolean EmptyRect(const Rect *r);
/// The smallest rectangle with both points as corners.
void Pt2Rect(Point pt1, Point pt2, Rect *dstRect);
/// The intersection and true when both are non-empty and overlap; else
/// (0, 0, 0, 0) and false. dstRect may be one of the sources.
Boolean SectRect(const Rect *src1, const Rect *src2, Rect *dstRect);
/// dst -= src, per coordinate.
void SubPt(Point src, Point *dst);
/// a / b as a 16.16 fixed-point number; 0x7FFFFFFF (or -0x7FFFFFFF for a
/// negative quotient) when b is 0 or the quotient does not fit.
Fixed FixRatio(short numer, short denom);

/// Sets, clears or tests bit n (Toolbox numbering) of the bytes at bytePtr.
void BitSet(void *bytePtr, long bitNum);
void BitClr(void *bytePtr, long bitNum);
Boolean BitTst(const void *bytePtr, long bitNum);
/// Writes bytes from a length-byte string of hex digits ("0"-"9", "A"-"F",
/// "a"-"f"), two digits a byte; an odd last digit is ignored.
void StuffHex(void *thingPtr, ConstStr255Param s);

/// Nearest integer, halves away from zero.
long roundtol(double x);
/// dst = a - b, per coordinate.
void VDRDeltaPoint(Point a, Point b, Point *dst);
/// The angle in 0-359 degrees.
short VDRNormalizeAngle(short degrees);
/// Maps count points from one rectangle to the other, each axis on its own:
/// by the offset of the starting edges where both have the same size, else
/// scaled with rounding to the nearest, symmetric about the starting edge.
void VDRMapPoints32(Point32 *points, long count, const Rect32 *from, const Rect32 *to);

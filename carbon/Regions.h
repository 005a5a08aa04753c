// Regions.h - QuickDraw regions: arbitrary pixel areas and their set algebra.
//
// A region is an opaque set of pixels in 16-bit coordinates, made with NewRgn
// and freed with DisposeRgn. Every call that produces a region writes it into
// a region the caller made (dstRgn may be one of the sources). A region that
// would reach beyond the 16-bit coordinate range is clipped to it. Pixel
// (h, v) is the square whose top-left corner is the point (h, v): the region
// of rectangle {top, left, bottom, right} holds the pixels left <= h < right,
// top <= v < bottom. Drawing with regions is in carbon/QuickDraw.h.
#pragma once

#include "carbon/MacTypes.h"

typedef struct OpaqueRgnHandle *RgnHandle;

/// A new empty region, or null when memory runs out.
RgnHandle NewRgn();
/// Frees a region; null does nothing.
void DisposeRgn(RgnHandle rgn);
/// Makes dstRgn a copy of srcRgn.
void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn);
void SetEmptyRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect *r);

/// Shrinks the whole region by dh pixels on the left and right and dv pixels
/// at the top and bottom (negative values grow it). A pixel stays when every
/// pixel within dh across and dv down or up of it belongs to the region, so
/// parts narrower than 2 dh vanish and gaps narrower than 2 |dh| close when
/// growing.
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
/// The pixels of srcRgnA that are not in srcRgnB.
void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
/// The pixels in exactly one of the two regions.
void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
/// Maps the region from the rectangle srcRect onto dstRect (each edge scaled
/// by the ratio of the two rectangles' sizes).
void MapRgn(RgnHandle rgn, const Rect *srcRect, const Rect *dstRect);

Boolean EmptyRgn(RgnHandle rgn);
/// Whether pixel pt belongs to the region.
Boolean PtInRgn(Point pt, RgnHandle rgn);
/// Whether any pixel of r belongs to the region.
Boolean RectInRgn(const Rect *r, RgnHandle rgn);
/// The smallest rectangle around the region ({0, 0, 0, 0} when empty).
/// Answers bounds.
Rect *GetRegionBounds(RgnHandle region, Rect *bounds);
/// Whether the region is one rectangle (an empty region counts as one).
Boolean IsRegionRectangular(RgnHandle region);

// In the Windows program the calls whose names Win32 also uses live in the
// layer's namespace vdr; their argument types tell them apart from Win32's.
#if VX_WINDOWS
namespace vdr {
#endif

/// The rectangle (left, top) - (right, bottom); empty when it is empty.
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
/// Moves the region by dh pixels right and dv pixels down.
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
/// Whether both hold the same pixels.
Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB);

#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif

// --- Walking a region as rectangles ----------------------------------------

typedef UInt16 QDRegionParseDirection;
enum : QDRegionParseDirection {
  kQDParseRegionFromTop = 1 << 0,
  kQDParseRegionFromBottom = 1 << 1,
  kQDParseRegionFromLeft = 1 << 2,
  kQDParseRegionFromRight = 1 << 3,
  kQDParseRegionFromTopLeft = kQDParseRegionFromTop | kQDParseRegionFromLeft,
  kQDParseRegionFromBottomRight = kQDParseRegionFromBottom | kQDParseRegionFromRight,
};

enum : UInt16 {
  kQDRegionToRectsMsgInit = 1,
  kQDRegionToRectsMsgParse = 2,
  kQDRegionToRectsMsgTerminate = 3,
};

typedef OSStatus (*RegionToRectsProcPtr)(UInt16 message, RgnHandle rgn, const Rect *rect,
                                         void *refCon);
typedef RegionToRectsProcPtr RegionToRectsUPP;
inline RegionToRectsUPP NewRegionToRectsUPP(RegionToRectsProcPtr proc) { return proc; }
inline void DisposeRegionToRectsUPP(RegionToRectsUPP) {}

/// Calls proc with Init, then Parse once per rectangle of the region (bands
/// of rectangles that do not overlap, in the order of dir), then Terminate.
/// A non-zero answer to Init or Parse stops the walk (Terminate still comes)
/// and is answered.
OSStatus QDRegionToRects(RgnHandle rgn, QDRegionParseDirection dir, RegionToRectsUPP proc,
                         void *userData);

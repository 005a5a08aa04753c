// Regions.cpp - QuickDraw regions over GDI regions.
//
// A RgnHandle is a VDRRegion: a GDI region plus its bounding box and
// complexity as GDI last reported them. Every call that changes the GDI
// region reads them again right away (VDRUpdateRgnBounds), so the frequent
// questions (empty? one rectangle? bounds?) are answered from the record
// without a GDI call. Rectangles given to GDI stay within +-0x1FFFFFF.
//
// Insetting works on the whole region, not rectangle by rectangle: a pixel
// stays when its neighbours up to dh across and dv up and down belong to
// the region (an erosion, built from intersections of shifted copies), and
// an outset is the union of shifted copies. So the seams between the GDI
// rectangles of an L shape never open.
//
// Divisions: the region record; the Region calls; mapping and insetting;
// walking.
#include "carbon/Regions.h"

#include "win/carbon/CarbonPrivate.h"

#include "foundation/Memory.h"

#include <algorithm>
#include <cstdlib>

long gVDRRgnBoxReads = 0;

namespace {

// Rectangle lists up to this size are read on the stack.
constexpr size_t kStackRegionData = 2080;

int32_t clampCoord(int32_t v) { return std::clamp(v, -kVDRMaxCoord, kVDRMaxCoord); }

// --- The region record -----------------------------------------------------------------

VDRRegion *rec(RgnHandle rgn) { return VDRRgn(rgn); }

void setRect32(VDRRegion *r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = clampCoord(left);
  top = clampCoord(top);
  right = clampCoord(right);
  bottom = clampCoord(bottom);
  if (right <= left || bottom <= top)
    SetRectRgn(r->region, 0, 0, 0, 0);
  else
    SetRectRgn(r->region, left, top, right, bottom);
}

// The region's rectangles: in a stack buffer when they fit, else in a block
// that the holder frees.
struct RegionRects {
  alignas(RGNDATAHEADER) unsigned char stack[kStackRegionData];
  RGNDATA *data = nullptr;
  Ptr block = nullptr;
  DWORD count = 0;
  const RECT *rects() const { return reinterpret_cast<const RECT *>(data->Buffer); }
  RegionRects() = default;
  RegionRects(const RegionRects &) = delete;
  RegionRects &operator=(const RegionRects &) = delete;
  ~RegionRects() {
    if (block)
      MemFreePtr(block);
  }
  bool read(HRGN rgn) {
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (size == 0)
      return false;
    if (size <= sizeof stack) {
      data = reinterpret_cast<RGNDATA *>(stack);
    } else {
      block = AllocPtr(nullptr, int32_t(size));
      if (!block)
        return false;
      data = reinterpret_cast<RGNDATA *>(block);
    }
    if (GetRegionData(rgn, size, data) == 0)
      return false;
    count = data->rdh.nCount;
    return true;
  }
};

} // namespace

Boolean VDREmptyRect32(const Rect32 *r) { return r->bottom <= r->top || r->right <= r->left; }

Rect32 VDRRect16To32(const Rect &r) { return Rect32{r.top, r.left, r.bottom, r.right}; }

Rect VDRRect32To16(const Rect32 &r) {
  auto n = [](int32_t v) { return SInt16(std::clamp<int32_t>(v, -32768, 32767)); };
  return Rect{n(r.top), n(r.left), n(r.bottom), n(r.right)};
}

// VDRUpdateRgnBounds: the one place the cache is read from GDI.
int32_t VDRUpdateRgnBounds(RgnHandle rgn, Rect32 *out32) {
  VDRRegion *r = rec(rgn);
  if (!r)
    return NULLREGION;
  RECT box;
  ++gVDRRgnBoxReads;
  int kind = GetRgnBox(r->region, &box);
  if (kind == RGN_ERROR || kind == NULLREGION) {
    r->bounds = Rect32{0, 0, 0, 0};
    r->complexity = NULLREGION;
  } else {
    r->bounds = Rect32{box.top, box.left, box.bottom, box.right};
    r->complexity = kind;
  }
  if (out32)
    *out32 = r->bounds;
  return r->complexity;
}

// --- The Region calls ---------------------------------------------------------------------

RgnHandle NewRgn() {
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (!h)
    return nullptr;
  auto *r = reinterpret_cast<VDRRegion *>(AllocPtr(nullptr, sizeof(VDRRegion)));
  if (!r) {
    DeleteObject(h);
    return nullptr;
  }
  r->region = h;
  r->bounds = Rect32{0, 0, 0, 0};
  r->complexity = NULLREGION;
  return VDRRgnRef(r);
}

void DisposeRgn(RgnHandle rgn) {
  if (!rgn)
    return;
  DeleteObject(rec(rgn)->region);
  MemFreePtr(rec(rgn));
}

int32_t VDRCombineRgn(RgnHandle dst, RgnHandle a, RgnHandle b, int mode) {
  if (!dst || !a || (mode != RGN_COPY && !b))
    return NULLREGION;
  CombineRgn(rec(dst)->region, rec(a)->region, mode == RGN_COPY ? nullptr : rec(b)->region,
             mode);
  return VDRUpdateRgnBounds(dst, nullptr);
}

void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn) {
  if (srcRgn != dstRgn)
    VDRCombineRgn(dstRgn, srcRgn, nullptr, RGN_COPY);
}

void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  VDRCombineRgn(dstRgn, srcRgnA, srcRgnB, RGN_AND);
}

void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  VDRCombineRgn(dstRgn, srcRgnA, srcRgnB, RGN_OR);
}

void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  VDRCombineRgn(dstRgn, srcRgnA, srcRgnB, RGN_DIFF);
}

void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  VDRCombineRgn(dstRgn, srcRgnA, srcRgnB, RGN_XOR);
}

void SetEmptyRgn(RgnHandle rgn) {
  if (!rgn)
    return;
  SetRectRgn(rec(rgn)->region, 0, 0, 0, 0);
  rec(rgn)->bounds = Rect32{0, 0, 0, 0};
  rec(rgn)->complexity = NULLREGION;
}

void RectRgn(RgnHandle rgn, const Rect *r) {
  if (!rgn || !r)
    return;
  Rect32 r32 = VDRRect16To32(*r);
  VDRRectRgn32(rgn, &r32);
}

void VDRRectRgn32(RgnHandle rgn, const Rect32 *r) {
  if (!rgn || !r)
    return;
  if (VDREmptyRect32(r)) {
    SetEmptyRgn(rgn);
    return;
  }
  setRect32(rec(rgn), r->left, r->top, r->right, r->bottom);
  VDRUpdateRgnBounds(rgn, nullptr);
}

void vdr::SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  Rect32 r{top, left, bottom, right};
  VDRRectRgn32(rgn, &r);
}

void vdr::OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (!rgn || (dh == 0 && dv == 0))
    return;
  if (rec(rgn)->complexity == NULLREGION)
    return;
  ::OffsetRgn(rec(rgn)->region, dh, dv);
  VDRUpdateRgnBounds(rgn, nullptr);
}

Boolean vdr::EqualRgn(RgnHandle rgnA, RgnHandle rgnB) {
  if (!rgnA || !rgnB)
    return false;
  if (rgnA == rgnB)
    return true;
  // Two empty regions are equal whatever GDI thinks of their boxes.
  bool emptyA = EmptyRgn(rgnA), emptyB = EmptyRgn(rgnB);
  if (emptyA || emptyB)
    return emptyA == emptyB;
  return ::EqualRgn(rec(rgnA)->region, rec(rgnB)->region) != 0;
}

Boolean EmptyRgn(RgnHandle rgn) {
  if (!rgn || rec(rgn)->complexity == NULLREGION)
    return true;
  return VDREmptyRect32(&rec(rgn)->bounds);
}

Boolean IsRegionRectangular(RgnHandle region) {
  return !region || rec(region)->complexity != COMPLEXREGION;
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
  if (!rgn || EmptyRgn(rgn))
    return false;
  return PtInRegion(rec(rgn)->region, pt.h, pt.v) != 0;
}

Boolean RectInRgn(const Rect *r, RgnHandle rgn) {
  if (!r || !rgn || EmptyRgn(rgn) || EmptyRect(r))
    return false;
  RECT rc{r->left, r->top, r->right, r->bottom};
  return RectInRegion(rec(rgn)->region, &rc) != 0;
}

Rect *GetRegionBounds(RgnHandle region, Rect *bounds) {
  if (!bounds)
    return bounds;
  *bounds = region ? VDRRect32To16(rec(region)->bounds) : Rect{0, 0, 0, 0};
  return bounds;
}

// --- Mapping and insetting -----------------------------------------------------------------

namespace {

// One step of an erosion (shrink) or dilation (grow) by one pixel along an
// axis: the region against its copies shifted one pixel each way.
void stepAxis(HRGN region, HRGN scratch, int dh, int dv, int mode) {
  CombineRgn(scratch, region, nullptr, RGN_COPY);
  ::OffsetRgn(scratch, dh, dv);
  CombineRgn(region, region, scratch, mode);
  ::OffsetRgn(scratch, -2 * dh, -2 * dv);
  CombineRgn(region, region, scratch, mode);
}

} // namespace

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (!rgn || (dh == 0 && dv == 0) || EmptyRgn(rgn))
    return;
  HRGN scratch = CreateRectRgn(0, 0, 0, 0);
  if (!scratch) {
    VDRUpdateRgnBounds(rgn, nullptr);
    return;
  }
  HRGN region = rec(rgn)->region;
  for (int k = 0; k < std::abs(dh); ++k)
    stepAxis(region, scratch, 1, 0, dh > 0 ? RGN_AND : RGN_OR);
  for (int k = 0; k < std::abs(dv); ++k)
    stepAxis(region, scratch, 0, 1, dv > 0 ? RGN_AND : RGN_OR);
  DeleteObject(scratch);
  VDRUpdateRgnBounds(rgn, nullptr);
  // The grown region keeps to the coordinate range.
  if (dh < 0 || dv < 0) {
    Rect32 b = rec(rgn)->bounds;
    if (b.left < -kVDRMaxCoord || b.top < -kVDRMaxCoord || b.right > kVDRMaxCoord ||
        b.bottom > kVDRMaxCoord) {
      HRGN limit = CreateRectRgn(-kVDRMaxCoord, -kVDRMaxCoord, kVDRMaxCoord, kVDRMaxCoord);
      if (limit) {
        CombineRgn(region, region, limit, RGN_AND);
        DeleteObject(limit);
      }
      VDRUpdateRgnBounds(rgn, nullptr);
    }
  }
}

void VDRMapRgn32(RgnHandle rgn, const Rect32 *src, const Rect32 *dst) {
  if (!rgn || !src || !dst || EmptyRgn(rgn))
    return;
  VDRRegion *r = rec(rgn);
  if (r->complexity != COMPLEXREGION) {
    Point32 corners[2] = {{r->bounds.top, r->bounds.left}, {r->bounds.bottom, r->bounds.right}};
    VDRMapPoints32(corners, 2, src, dst);
    Rect32 mapped{corners[0].v, corners[0].h, corners[1].v, corners[1].h};
    VDRRectRgn32(rgn, &mapped);
    return;
  }
  RegionRects list;
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  if (!piece || !list.read(r->region)) {
    if (piece)
      DeleteObject(piece);
    VDRUpdateRgnBounds(rgn, nullptr);
    return;
  }
  bool narrowerH = dst->right - dst->left < src->right - src->left;
  bool narrowerV = dst->bottom - dst->top < src->bottom - src->top;
  SetRectRgn(r->region, 0, 0, 0, 0);
  for (DWORD k = 0; k < list.count; ++k) {
    const RECT &rc = list.rects()[k];
    Point32 corners[2] = {{rc.top, rc.left}, {rc.bottom, rc.right}};
    VDRMapPoints32(corners, 2, src, dst);
    // A strip that scaling made empty keeps one pixel.
    if (narrowerH && corners[1].h <= corners[0].h)
      corners[1].h = corners[0].h + 1;
    if (narrowerV && corners[1].v <= corners[0].v)
      corners[1].v = corners[0].v + 1;
    int32_t left = clampCoord(corners[0].h), top = clampCoord(corners[0].v);
    int32_t right = clampCoord(corners[1].h), bottom = clampCoord(corners[1].v);
    if (right <= left || bottom <= top)
      continue;
    SetRectRgn(piece, left, top, right, bottom);
    CombineRgn(r->region, r->region, piece, RGN_OR);
  }
  DeleteObject(piece);
  VDRUpdateRgnBounds(rgn, nullptr);
}

void MapRgn(RgnHandle rgn, const Rect *srcRect, const Rect *dstRect) {
  if (!srcRect || !dstRect)
    return;
  Rect32 src = VDRRect16To32(*srcRect), dst = VDRRect16To32(*dstRect);
  VDRMapRgn32(rgn, &src, &dst);
}

// --- Walking ----------------------------------------------------------------------------------

OSStatus QDRegionToRects(RgnHandle rgn, QDRegionParseDirection dir, RegionToRectsUPP proc,
                         void *userData) {
  if (!rgn || !proc)
    return kVDRParamErr;
  RegionRects list;
  if (!EmptyRgn(rgn) && !list.read(rec(rgn)->region))
    return kVDRNoMemory;
  // GDI lists bands top to bottom and each band left to right; the other
  // directions walk one order or both backwards.
  bool fromBottom = dir & kQDParseRegionFromBottom;
  bool fromRight = dir & kQDParseRegionFromRight;
  OSStatus err = proc(kQDRegionToRectsMsgInit, rgn, nullptr, userData);
  DWORD n = list.count;
  DWORD band = 0;
  // Bands as index ranges [start, end) of equal top.
  struct Range {
    DWORD start, end;
  };
  Range *ranges = nullptr;
  Ptr block = nullptr;
  Range stackRanges[64];
  DWORD nBands = 0;
  if (n) {
    ranges = stackRanges;
    if (n > 64) {
      block = AllocPtr(nullptr, int32_t(n * sizeof(Range)));
      ranges = reinterpret_cast<Range *>(block);
    }
    if (!ranges)
      err = err ? err : OSStatus(kVDRNoMemory);
    else
      for (DWORD k = 0; k < n; k = band) {
        band = k;
        while (band < n && list.rects()[band].top == list.rects()[k].top)
          ++band;
        ranges[nBands++] = Range{k, band};
      }
  }
  for (DWORD b = 0; err == 0 && b < nBands; ++b) {
    const Range &range = ranges[fromBottom ? nBands - 1 - b : b];
    for (DWORD i = 0; err == 0 && i < range.end - range.start; ++i) {
      const RECT &rc = list.rects()[fromRight ? range.end - 1 - i : range.start + i];
      Rect r = VDRRect32To16(Rect32{rc.top, rc.left, rc.bottom, rc.right});
      err = proc(kQDRegionToRectsMsgParse, rgn, &r, userData);
    }
  }
  if (block)
    MemFreePtr(block);
  proc(kQDRegionToRectsMsgTerminate, rgn, nullptr, userData);
  return err;
}

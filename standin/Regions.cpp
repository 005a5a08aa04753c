// Regions.cpp - the stand-in's regions over pixman's 32-bit regions.
//
// A region record holds one area (Bands, ToolboxPrivate.h): pixman's y-x
// banded rectangles, which pixman keeps in one canonical form, so that
// equality is pixman's comparison. Rules that hold after every call: (1) the
// area lies within the 16-bit coordinate range (clipped after every move or
// growth); (2) a region handle is live from NewRgn to DisposeRgn, and a
// stale one is refused with a warning.
//
// Insetting works on the whole area: growing is the union of every
// rectangle grown (a dilation), shrinking the complement of the dilated
// complement within a frame wide enough that its edge never reaches the
// area (an erosion), one axis at a time.
//
// Divisions: areas; region records; the Region calls; walking.
#include "carbon/Regions.h"
#include "carbon/MacErrors.h"

#include "standin/StandinTest.h"
#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_set>
#include <vector>

using standin::Bands;

namespace {

// The coordinate range regions are clipped to.
constexpr int32_t kMinCoord = -32768;
constexpr int32_t kMaxCoord = 32767;

// --- Areas ------------------------------------------------------------------------------

pixman_box32_t boxOf(const Rect &r) { return pixman_box32_t{r.left, r.top, r.right, r.bottom}; }

Rect rectOf(const pixman_box32_t &b) {
  return Rect{SInt16(b.y1), SInt16(b.x1), SInt16(b.y2), SInt16(b.x2)};
}

// An area made of boxes that may overlap; empty boxes are left out.
Bands fromBoxes(std::vector<pixman_box32_t> &boxes) {
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                             [](const pixman_box32_t &b) { return b.x1 >= b.x2 || b.y1 >= b.y2; }),
              boxes.end());
  Bands out;
  if (!boxes.empty())
    pixman_region32_init_rects(out.get(), boxes.data(), int(boxes.size()));
  return out;
}

// Cuts an area to the 16-bit coordinate range (rule 1).
Bands clipToRange(Bands bands) {
  const pixman_box32_t *e = pixman_region32_extents(bands.get());
  if (e->x1 < kMinCoord || e->y1 < kMinCoord || e->x2 > kMaxCoord || e->y2 > kMaxCoord)
    pixman_region32_intersect_rect(bands.get(), bands.get(), kMinCoord, kMinCoord,
                                   unsigned(kMaxCoord - kMinCoord), unsigned(kMaxCoord - kMinCoord));
  return bands;
}

// Every rectangle grown by dh across and dv down and up (both >= 0).
Bands dilate(const Bands &bands, int32_t dh, int32_t dv) {
  int count = 0;
  const pixman_box32_t *boxes = bands.boxes(&count);
  std::vector<pixman_box32_t> grown(boxes, boxes + count);
  for (pixman_box32_t &b : grown)
    b = pixman_box32_t{b.x1 - dh, b.y1 - dv, b.x2 + dh, b.y2 + dv};
  return fromBoxes(grown);
}

// Shrinks by dh across and dv down and up (both >= 0): what stays is what
// the grown complement does not reach.
Bands erode(const Bands &bands, int32_t dh, int32_t dv) {
  if (bands.empty())
    return bands;
  const pixman_box32_t *e = pixman_region32_extents(bands.get());
  std::vector<pixman_box32_t> frameBox{{e->x1 - dh - 1, e->y1 - dv - 1, e->x2 + dh + 1,
                                        e->y2 + dv + 1}};
  Bands frame = fromBoxes(frameBox);
  Bands outside = SubtractBands(frame, bands);
  return SubtractBands(frame, dilate(outside, dh, dv));
}

// Insets one axis at a time, so that a shrink across and a growth down mix.
Bands insetBands(const Bands &bands, int32_t dh, int32_t dv) {
  Bands out = dh < 0 ? dilate(bands, -dh, 0) : dh > 0 ? erode(bands, dh, 0) : bands;
  return dv < 0 ? dilate(out, 0, -dv) : dv > 0 ? erode(out, 0, dv) : out;
}

// Maps a coordinate from the span [from0, from0 + fromSize) onto [to0, to0 + toSize).
int32_t mapCoord(int32_t x, int32_t from0, int32_t fromSize, int32_t to0, int32_t toSize) {
  return to0 + int32_t((int64_t(x) - from0) * toSize / fromSize);
}

// --- Region records ---------------------------------------------------------------------

std::unordered_set<const OpaqueRgnHandle *> &liveRegions() {
  static std::unordered_set<const OpaqueRgnHandle *> live;
  return live;
}

} // namespace

struct OpaqueRgnHandle {
  Bands bands;
};

namespace standin {

Bands::Bands(const Rect &r) {
  if (r.left < r.right && r.top < r.bottom)
    pixman_region32_init_rect(&region_, r.left, r.top, unsigned(r.right - r.left),
                              unsigned(r.bottom - r.top));
  else
    pixman_region32_init(&region_);
}

Bands::Bands(const Bands &other) : Bands() { pixman_region32_copy(&region_, other.get()); }

Bands &Bands::operator=(const Bands &other) {
  if (this != &other)
    pixman_region32_copy(&region_, other.get());
  return *this;
}

bool Bands::empty() const { return !pixman_region32_not_empty(get()); }

void Bands::clear() {
  pixman_region32_fini(&region_);
  pixman_region32_init(&region_);
}

const pixman_box32_t *Bands::boxes(int *count) const {
  return pixman_region32_rectangles(get(), count);
}

const Bands *RegionBands(RgnHandle rgn) {
  if (!rgn || !liveRegions().count(rgn)) {
    Warn("regions", "not a region: %p", static_cast<const void *>(rgn));
    return nullptr;
  }
  return &rgn->bands;
}

bool SetRegionBands(RgnHandle rgn, Bands bands) {
  if (!RegionBands(rgn))
    return false;
  rgn->bands = clipToRange(std::move(bands));
  return true;
}

bool RegionHolds(const Bands &bands, int32_t h, int32_t v) {
  return pixman_region32_contains_point(bands.get(), h, v, nullptr);
}

Bands RectBands(const Rect &r) { return Bands(r); }

Bands IntersectBands(const Bands &a, const Bands &b) {
  Bands out;
  pixman_region32_intersect(out.get(), a.get(), b.get());
  return out;
}

Bands SubtractBands(const Bands &a, const Bands &b) {
  Bands out;
  pixman_region32_subtract(out.get(), a.get(), b.get());
  return out;
}

Bands UniteBands(const Bands &a, const Bands &b) {
  Bands out;
  pixman_region32_union(out.get(), a.get(), b.get());
  return out;
}

Bands OffsetBands(const Bands &bands, int32_t dh, int32_t dv) {
  Bands out = bands;
  pixman_region32_translate(out.get(), dh, dv);
  return clipToRange(std::move(out));
}

Bands InsetBands(const Bands &bands, int32_t dh, int32_t dv) {
  return clipToRange(insetBands(bands, dh, dv));
}

Bands BandsFromRects(const std::vector<Rect> &rects) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const Rect &r : rects)
    boxes.push_back(boxOf(r));
  return fromBoxes(boxes);
}

Rect BandsBounds(const Bands &bands) {
  if (bands.empty())
    return Rect{0, 0, 0, 0};
  return rectOf(*pixman_region32_extents(bands.get()));
}

std::vector<Rect> BandsRects(const Bands &bands) {
  int count = 0;
  const pixman_box32_t *boxes = bands.boxes(&count);
  std::vector<Rect> out;
  out.reserve(size_t(count));
  for (int k = 0; k < count; ++k)
    out.push_back(rectOf(boxes[k]));
  return out;
}

int LiveRegionCount() { return int(liveRegions().size()); }

} // namespace standin

using namespace standin;

// --- The Region calls ---------------------------------------------------------------------

RgnHandle NewRgn() {
  auto *rgn = new (std::nothrow) OpaqueRgnHandle;
  if (rgn)
    liveRegions().insert(rgn);
  return rgn;
}

void DisposeRgn(RgnHandle rgn) {
  if (!rgn)
    return;
  if (!liveRegions().erase(rgn)) {
    Warn("regions", "DisposeRgn of a region that is not live: %p", static_cast<void *>(rgn));
    return;
  }
  delete rgn;
}

void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn) {
  const Bands *src = RegionBands(srcRgn);
  if (src && srcRgn != dstRgn)
    SetRegionBands(dstRgn, *src);
}

void SetEmptyRgn(RgnHandle rgn) { SetRegionBands(rgn, Bands{}); }

void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  SetRegionBands(rgn, Bands(Rect{top, left, bottom, right}));
}

void RectRgn(RgnHandle rgn, const Rect *r) {
  if (r)
    SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (const Bands *bands = RegionBands(rgn))
    SetRegionBands(rgn, OffsetBands(*bands, dh, dv));
}

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (const Bands *bands = RegionBands(rgn))
    SetRegionBands(rgn, insetBands(*bands, dh, dv));
}

namespace {

void combineInto(RgnHandle a, RgnHandle b, RgnHandle dst, Bands (*op)(const Bands &, const Bands &)) {
  const Bands *ba = RegionBands(a);
  const Bands *bb = RegionBands(b);
  if (ba && bb)
    SetRegionBands(dst, op(*ba, *bb));
}

Bands exclusiveBands(const Bands &a, const Bands &b) {
  return SubtractBands(UniteBands(a, b), IntersectBands(a, b));
}

} // namespace

void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, IntersectBands);
}

void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, UniteBands);
}

void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, SubtractBands);
}

void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, exclusiveBands);
}

// MapRgn: each rectangle of the region is mapped edge by edge and the results
// united, so that a region made of several rectangles keeps their shares.
void MapRgn(RgnHandle rgn, const Rect *srcRect, const Rect *dstRect) {
  const Bands *bands = RegionBands(rgn);
  if (!bands || !srcRect || !dstRect)
    return;
  int32_t srcW = srcRect->right - srcRect->left, srcH = srcRect->bottom - srcRect->top;
  int32_t dstW = dstRect->right - dstRect->left, dstH = dstRect->bottom - dstRect->top;
  if (srcW <= 0 || srcH <= 0)
    return;
  int count = 0;
  const pixman_box32_t *boxes = bands->boxes(&count);
  std::vector<pixman_box32_t> mapped;
  mapped.reserve(size_t(count));
  for (int k = 0; k < count; ++k) {
    const pixman_box32_t &b = boxes[k];
    mapped.push_back(pixman_box32_t{mapCoord(b.x1, srcRect->left, srcW, dstRect->left, dstW),
                                    mapCoord(b.y1, srcRect->top, srcH, dstRect->top, dstH),
                                    mapCoord(b.x2, srcRect->left, srcW, dstRect->left, dstW),
                                    mapCoord(b.y2, srcRect->top, srcH, dstRect->top, dstH)});
  }
  SetRegionBands(rgn, fromBoxes(mapped));
}

Boolean EmptyRgn(RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  return !bands || bands->empty();
}

Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB) {
  const Bands *a = RegionBands(rgnA);
  const Bands *b = RegionBands(rgnB);
  return a && b && pixman_region32_equal(a->get(), b->get());
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  return bands && RegionHolds(*bands, pt.h, pt.v);
}

Boolean RectInRgn(const Rect *r, RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  if (!bands || !r || r->left >= r->right || r->top >= r->bottom)
    return false;
  pixman_box32_t box = boxOf(*r);
  return pixman_region32_contains_rectangle(bands->get(), &box) != PIXMAN_REGION_OUT;
}

Rect *GetRegionBounds(RgnHandle region, Rect *bounds) {
  if (!bounds)
    return bounds;
  const Bands *bands = RegionBands(region);
  *bounds = bands ? BandsBounds(*bands) : Rect{0, 0, 0, 0};
  return bounds;
}

Boolean IsRegionRectangular(RgnHandle region) {
  const Bands *bands = RegionBands(region);
  if (!bands)
    return false;
  int count = 0;
  bands->boxes(&count);
  return count <= 1;
}

// --- Walking -----------------------------------------------------------------------------

OSStatus QDRegionToRects(RgnHandle rgn, QDRegionParseDirection dir, RegionToRectsUPP proc,
                         void *userData) {
  const Bands *bands = RegionBands(rgn);
  if (!bands || !proc)
    return paramErr;
  std::vector<Rect> rects = BandsRects(*bands);
  // The bands come top to bottom and the rectangles of a band left to
  // right; the other directions reverse one order or both.
  bool fromBottom = dir & kQDParseRegionFromBottom;
  bool fromRight = dir & kQDParseRegionFromRight;
  std::stable_sort(rects.begin(), rects.end(), [&](const Rect &a, const Rect &b) {
    if (a.top != b.top)
      return fromBottom ? a.top > b.top : a.top < b.top;
    return fromRight ? a.left > b.left : a.left < b.left;
  });
  OSStatus err = proc(kQDRegionToRectsMsgInit, rgn, nullptr, userData);
  for (size_t k = 0; err == 0 && k < rects.size(); ++k)
    err = proc(kQDRegionToRectsMsgParse, rgn, &rects[k], userData);
  proc(kQDRegionToRectsMsgTerminate, rgn, nullptr, userData);
  return err;
}

int StandinLiveRegions() { return LiveRegionCount(); }

// Regions.cpp - the stand-in's regions: banded rectangles with exact set algebra.
//
// A region is a list of bands, top to bottom. A band covers the rows
// top <= v < bottom and holds the same sorted, disjoint, non-touching spans
// left <= h < right on every one of them. Rules that hold after every call:
// (1) bands are sorted and do not overlap; (2) no band is empty; (3) two
// bands that touch (one's bottom is the next one's top) differ in their
// spans, so every region has exactly one form and equality is a comparison
// of the lists; (4) all coordinates lie within the 16-bit range.
//
// Every boolean operation goes through one routine (combineRegions) that
// cuts both regions at every band edge of either and combines the spans of
// each slab; offsetting, insetting and mapping are built on it.
//
// Divisions: band algebra; region records; the Region calls; walking.
#include "carbon/Regions.h"

#include "standin/StandinTest.h"
#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

using standin::Band;
using standin::Bands;

namespace {

// The coordinate range regions are clipped to.
constexpr int32_t kMinCoord = -32768;
constexpr int32_t kMaxCoord = 32767;

// --- Band algebra -------------------------------------------------------------------

enum class SetOp { unite, intersect, subtract, exclusive };

bool keep(SetOp op, bool inA, bool inB) {
  switch (op) {
  case SetOp::unite:
    return inA || inB;
  case SetOp::intersect:
    return inA && inB;
  case SetOp::subtract:
    return inA && !inB;
  case SetOp::exclusive:
    return inA != inB;
  }
  return false;
}

// Combines two span lists ({left, right} pairs, sorted, disjoint) of one slab.
std::vector<int32_t> combineSpans(const std::vector<int32_t> &a, const std::vector<int32_t> &b,
                                  SetOp op) {
  std::vector<int32_t> out;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  while (i < a.size() || j < b.size()) {
    int32_t x;
    if (j >= b.size() || (i < a.size() && a[i] <= b[j]))
      x = a[i];
    else
      x = b[j];
    // Every edge at x flips its list's state; an edge of each list may fall
    // on the same x.
    while (i < a.size() && a[i] == x) {
      inA = !inA;
      ++i;
    }
    while (j < b.size() && b[j] == x) {
      inB = !inB;
      ++j;
    }
    bool now = keep(op, inA, inB);
    if (now != inOut) {
      // An edge that closes a span exactly where the previous one ended
      // would leave two touching spans: join them instead.
      if (now && !out.empty() && out.back() == x)
        out.pop_back();
      else
        out.push_back(x);
      inOut = now;
    }
  }
  return out;
}

// Appends a band, joining it to the previous one when they touch with equal
// spans (rule 3) and dropping it when it is empty (rule 2).
void appendBand(Bands &out, int32_t top, int32_t bottom, std::vector<int32_t> spans) {
  if (spans.empty() || bottom <= top)
    return;
  if (!out.empty() && out.back().bottom == top && out.back().spans == spans) {
    out.back().bottom = bottom;
    return;
  }
  out.push_back(Band{top, bottom, std::move(spans)});
}

Bands combineRegions(const Bands &a, const Bands &b, SetOp op) {
  std::vector<int32_t> edges;
  edges.reserve(2 * (a.size() + b.size()));
  for (const Band &band : a) {
    edges.push_back(band.top);
    edges.push_back(band.bottom);
  }
  for (const Band &band : b) {
    edges.push_back(band.top);
    edges.push_back(band.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  static const std::vector<int32_t> kNone;
  Bands out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    int32_t top = edges[k], bottom = edges[k + 1];
    while (ia < a.size() && a[ia].bottom <= top)
      ++ia;
    while (ib < b.size() && b[ib].bottom <= top)
      ++ib;
    const std::vector<int32_t> &sa = (ia < a.size() && a[ia].top <= top) ? a[ia].spans : kNone;
    const std::vector<int32_t> &sb = (ib < b.size() && b[ib].top <= top) ? b[ib].spans : kNone;
    if (sa.empty() && sb.empty())
      continue;
    appendBand(out, top, bottom, combineSpans(sa, sb, op));
  }
  return out;
}

Bands rectBands(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Bands out;
  if (left < right && top < bottom)
    out.push_back(Band{top, bottom, {left, right}});
  return out;
}

// Cuts a region to the 16-bit coordinate range (rule 4).
Bands clipToRange(const Bands &bands) {
  for (const Band &band : bands)
    if (band.top < kMinCoord || band.bottom > kMaxCoord || band.spans.front() < kMinCoord ||
        band.spans.back() > kMaxCoord)
      return combineRegions(bands, rectBands(kMinCoord, kMinCoord, kMaxCoord, kMaxCoord),
                            SetOp::intersect);
  return bands;
}

// Moves every span by dh and every band by dv.
Bands shifted(const Bands &bands, int32_t dh, int32_t dv) {
  Bands out = bands;
  for (Band &band : out) {
    band.top += dv;
    band.bottom += dv;
    for (int32_t &x : band.spans)
      x += dh;
  }
  return out;
}

// Grows every span by d on both sides (d >= 0), joining spans that meet.
Bands dilateAcross(const Bands &bands, int32_t d) {
  Bands out;
  for (const Band &band : bands) {
    std::vector<int32_t> grown;
    for (size_t k = 0; k < band.spans.size(); k += 2) {
      int32_t left = band.spans[k] - d, right = band.spans[k + 1] + d;
      if (!grown.empty() && grown.back() >= left)
        grown.back() = std::max(grown.back(), right);
      else {
        grown.push_back(left);
        grown.push_back(right);
      }
    }
    // Growing may make two touching bands equal: appendBand joins them.
    appendBand(out, band.top, band.bottom, std::move(grown));
  }
  return out;
}

Bands rectBandsWithSpans(int32_t top, int32_t bottom, const std::vector<int32_t> &spans) {
  Bands out;
  if (top < bottom && !spans.empty())
    out.push_back(Band{top, bottom, spans});
  return out;
}

// Grows every band by d rows up and down (d >= 0): a row then holds every
// pixel that some row within d of it held.
Bands dilateDown(const Bands &bands, int32_t d) {
  Bands out;
  for (const Band &band : bands)
    out = combineRegions(out, rectBandsWithSpans(band.top - d, band.bottom + d, band.spans),
                         SetOp::unite);
  return out;
}

// The region frame - bands, for a frame that holds bands.
Bands complementIn(const Bands &bands, const Bands &frame) {
  return combineRegions(frame, bands, SetOp::subtract);
}

Bands boundsFrame(const Bands &bands, int32_t margin) {
  int32_t left = bands.front().spans.front(), right = bands.front().spans.back();
  for (const Band &band : bands) {
    left = std::min(left, band.spans.front());
    right = std::max(right, band.spans.back());
  }
  return rectBands(left - margin, bands.front().top - margin, right + margin,
                   bands.back().bottom + margin);
}

// Insets the whole region by dh across and dv down (negative values grow
// it). Growing is a dilation by a rectangle, done one axis at a time;
// shrinking is the complement of the dilation of the complement, taken in a
// frame wide enough that its edge never reaches the region.
Bands insetBands(const Bands &bands, int32_t dh, int32_t dv) {
  Bands out = bands;
  if (dh < 0)
    out = dilateAcross(out, -dh);
  else if (dh > 0 && !out.empty()) {
    Bands frame = boundsFrame(out, dh + 1);
    out = complementIn(dilateAcross(complementIn(out, frame), dh), frame);
  }
  if (dv < 0)
    out = dilateDown(out, -dv);
  else if (dv > 0 && !out.empty()) {
    Bands frame = boundsFrame(out, dv + 1);
    out = complementIn(dilateDown(complementIn(out, frame), dv), frame);
  }
  return out;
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
  rgn->bands = clipToRange(bands);
  return true;
}

bool RegionHolds(const Bands &bands, int32_t h, int32_t v) {
  auto band = std::upper_bound(bands.begin(), bands.end(), v,
                               [](int32_t y, const Band &b) { return y < b.bottom; });
  if (band == bands.end() || band->top > v)
    return false;
  // Spans alternate left, right: h is inside when an odd number of edges lie
  // at or before it.
  auto edge = std::upper_bound(band->spans.begin(), band->spans.end(), h);
  return (edge - band->spans.begin()) % 2 == 1;
}

Bands RectBands(const Rect &r) { return rectBands(r.left, r.top, r.right, r.bottom); }

Bands IntersectBands(const Bands &a, const Bands &b) {
  return combineRegions(a, b, SetOp::intersect);
}

Bands SubtractBands(const Bands &a, const Bands &b) {
  return combineRegions(a, b, SetOp::subtract);
}

Bands UniteBands(const Bands &a, const Bands &b) { return combineRegions(a, b, SetOp::unite); }

Bands OffsetBands(const Bands &bands, int32_t dh, int32_t dv) {
  return clipToRange(shifted(bands, dh, dv));
}

Bands InsetBands(const Bands &bands, int32_t dh, int32_t dv) {
  return clipToRange(insetBands(bands, dh, dv));
}

// Sweeps the rows once: each slab between two rectangle edges gets the
// merged spans of the rectangles that cover it.
Bands BandsFromRects(const std::vector<Rect> &rects) {
  std::vector<int32_t> edges;
  for (const Rect &r : rects)
    if (r.left < r.right && r.top < r.bottom) {
      edges.push_back(r.top);
      edges.push_back(r.bottom);
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Bands out;
  std::vector<std::pair<int32_t, int32_t>> pieces;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    pieces.clear();
    for (const Rect &r : rects)
      if (r.left < r.right && r.top <= edges[k] && r.bottom >= edges[k + 1])
        pieces.emplace_back(r.left, r.right);
    std::sort(pieces.begin(), pieces.end());
    std::vector<int32_t> spans;
    for (const auto &piece : pieces) {
      if (!spans.empty() && spans.back() >= piece.first)
        spans.back() = std::max(spans.back(), piece.second);
      else {
        spans.push_back(piece.first);
        spans.push_back(piece.second);
      }
    }
    appendBand(out, edges[k], edges[k + 1], std::move(spans));
  }
  return clipToRange(out);
}

Rect BandsBounds(const Bands &bands) {
  if (bands.empty())
    return Rect{0, 0, 0, 0};
  int32_t left = bands.front().spans.front(), right = bands.front().spans.back();
  for (const Band &band : bands) {
    left = std::min(left, band.spans.front());
    right = std::max(right, band.spans.back());
  }
  return Rect{SInt16(bands.front().top), SInt16(left), SInt16(bands.back().bottom),
              SInt16(right)};
}

std::vector<Rect> BandsRects(const Bands &bands) {
  std::vector<Rect> out;
  for (const Band &band : bands)
    for (size_t k = 0; k < band.spans.size(); k += 2)
      out.push_back(Rect{SInt16(band.top), SInt16(band.spans[k]), SInt16(band.bottom),
                         SInt16(band.spans[k + 1])});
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
  SetRegionBands(rgn, rectBands(left, top, right, bottom));
}

void RectRgn(RgnHandle rgn, const Rect *r) {
  if (r)
    SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (const Bands *bands = RegionBands(rgn))
    SetRegionBands(rgn, shifted(*bands, dh, dv));
}

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (const Bands *bands = RegionBands(rgn))
    SetRegionBands(rgn, insetBands(*bands, dh, dv));
}

namespace {

void combineInto(RgnHandle a, RgnHandle b, RgnHandle dst, SetOp op) {
  const Bands *ba = RegionBands(a);
  const Bands *bb = RegionBands(b);
  if (ba && bb)
    SetRegionBands(dst, combineRegions(*ba, *bb, op));
}

} // namespace

void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, SetOp::intersect);
}

void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, SetOp::unite);
}

void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, SetOp::subtract);
}

void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn) {
  combineInto(srcRgnA, srcRgnB, dstRgn, SetOp::exclusive);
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
  Bands out;
  for (const Rect &r : BandsRects(*bands))
    out = combineRegions(out,
                         rectBands(mapCoord(r.left, srcRect->left, srcW, dstRect->left, dstW),
                                   mapCoord(r.top, srcRect->top, srcH, dstRect->top, dstH),
                                   mapCoord(r.right, srcRect->left, srcW, dstRect->left, dstW),
                                   mapCoord(r.bottom, srcRect->top, srcH, dstRect->top, dstH)),
                         SetOp::unite);
  SetRegionBands(rgn, out);
}

Boolean EmptyRgn(RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  return !bands || bands->empty();
}

Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB) {
  const Bands *a = RegionBands(rgnA);
  const Bands *b = RegionBands(rgnB);
  if (!a || !b)
    return false;
  if (a->size() != b->size())
    return false;
  for (size_t k = 0; k < a->size(); ++k)
    if ((*a)[k].top != (*b)[k].top || (*a)[k].bottom != (*b)[k].bottom ||
        (*a)[k].spans != (*b)[k].spans)
      return false;
  return true;
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  return bands && RegionHolds(*bands, pt.h, pt.v);
}

Boolean RectInRgn(const Rect *r, RgnHandle rgn) {
  const Bands *bands = RegionBands(rgn);
  return bands && r && !IntersectBands(*bands, RectBands(*r)).empty();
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
  return bands && (bands->empty() || (bands->size() == 1 && bands->front().spans.size() == 2));
}

// --- Walking -----------------------------------------------------------------------------

OSStatus QDRegionToRects(RgnHandle rgn, QDRegionParseDirection dir, RegionToRectsUPP proc,
                         void *userData) {
  const Bands *bands = RegionBands(rgn);
  if (!bands || !proc)
    return -50; // paramErr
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

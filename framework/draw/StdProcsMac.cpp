// StdProcsMac.cpp - the Mac program's standard drawing procedures: QuickDraw for the 16-bit ones at the window's scale, the QZ port for the 32-bit and render ones.
//
// Divisions: shared steps (the window, the pen rule, shape verbs); 16-bit
// shapes; polygons and regions; lines; pixels; round lines; 32-bit
// procedures; render procedures.
#include "framework/draw/StdProcs.h"

#include "framework/draw/DisplayList.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/QuartzPorts.h"
#include "framework/draw/Scaling.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/MacMemory.h"
#include "carbon/MacWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

// Turns drawing requests into QuickDraw calls on the current port or into calls on the current
// window's QZ port. The 16-bit entries first divert to the display-list recorder, then scale their
// geometry and draw it; strokes run under a temporarily scaled pen. The 32-bit and render entries
// do not ask about recording; they scale the same way and then look up the QZ port. ScalePenSize
// computes the temporary pen for both guard classes, whose destructors undo it, so a stroke has to
// finish inside its guard's scope. InitStdProcsState has to succeed before a 16-bit polygon can be
// drawn, because those polygons share one global handle.
PolyHandle gPoly = nullptr;
// Bytes the shared handle held after its last successful resize. VXStdPoly compares against it to
// skip the Memory Manager when consecutive polygons have equal counts; 4 points take 10 + 4 * 4 =
// 26 bytes.
int32_t gPolySize = 0;

namespace {

constexpr int32_t kPolyHeader = 10;               // size word and bounding box
constexpr int32_t kLocalPolyPoints = 64;          // 32-bit polygons scaled on the stack up to this
constexpr uint16_t kFirstSplitArcSystem = 0x1000; // 10.0: half-turn arcs as two quarters
constexpr WindowClass kOverlayClass = 14;

// --- Shared steps --------------------------------------------------------------------------

VXWindow *current() { return _vx.currentWindow; }

// The factors are thrown away; callers here need just the answer whether the window scales at all.
bool scaling(const VXWindow *w) {
  int32_t f[2];
  return GetScalingNumerators(w, f);
}

// Null without a current window as well, so one test of the result covers both cases.
QZPort *currentQZ() { return current() ? VXGetWindowQZPort(current()) : nullptr; }

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and put
// the coordinate on the opposite side.
int16_t clamp16(int32_t x) { return int16_t(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

// Applies the pen rule to the port's and the QZ port's pens for one stroke
// and restores both at scope exit (PenRuleGuard for the port's alone).
class ScaledPen {
public:
  // The stroke belongs inside the lifetime of this object. qz may be null, in which case only the
  // port's pen is handled.
  explicit ScaledPen(QZPort *qz) : qz_(qz) { changed_ = ScalePenSize(qz, current(), &pen_, &size_); }
  ScaledPen(const ScaledPen &) = delete;
  ScaledPen &operator=(const ScaledPen &) = delete;
  // The two pens are restored from different saves: the port's from pen_, the QZ port's from
  // size_, because ScalePenSize takes its base from the QZ pen when one is given.
  ~ScaledPen() {
    if (!changed_)
      return;
    PenSize(pen_.h, pen_.v);
    if (qz_)
      QZSetPenSize(qz_, size_);
  }

private:
  QZPort *qz_;
  Point pen_ = {0, 0};
  // The QZ port's pen size when qz_ is set, otherwise the port's vertical pen size.
  int32_t size_ = 0;
  bool changed_ = false;
};

// The QuickDraw calls of one shape kind, by verb (null: not drawn), with
// the shape's own arguments after the rect.
template <typename... Args> struct ShapeCalls {
  void (*frame)(const Rect *r, Args...);
  void (*paint)(const Rect *r, Args...);
  void (*erase)(const Rect *r, Args...);
  void (*invert)(const Rect *r, Args...);
};

const ShapeCalls<> kRectCalls = {FrameRect, PaintRect, EraseRect, InvertRect};
// The null entry makes invert a no-op for ovals; round rects and arcs below do the same, so
// rectangles are the one kind here that inverts.
const ShapeCalls<> kOvalCalls = {FrameOval, PaintOval, EraseOval, nullptr};
// The two extra arguments are the corner oval's width and height here, and the start and arc
// angles in the arc table.
const ShapeCalls<SInt16, SInt16> kRRectCalls = {FrameRoundRect, PaintRoundRect, EraseRoundRect, nullptr};
const ShapeCalls<SInt16, SInt16> kArcCalls = {FrameArc, PaintArc, EraseArc, nullptr};

// The common path of the 16-bit shapes (recording is done by the caller)
// with the QuickDraw call of the verb; other verbs draw nothing.
template <typename... Args>
void drawShape(const ShapeCalls<Args...> &calls, const Rect *rect, VXVerb verb, std::type_identity_t<Args>... args) {
  // VXDrawScaledShape rejects empty rectangles, scales the rest and holds the pen guard while
  // framing, so the lambda merely picks the call. The extra arguments are kept out of template
  // deduction by type_identity_t, so the table fixes their types and a literal such as 90 converts
  // to SInt16.
  VXDrawScaledShape(rect, verb, [&](const Rect *r, VXVerb v) {
    void (*call)(const Rect *, Args...) = v == kVXVerbFrame    ? calls.frame
                                          : v == kVXVerbPaint  ? calls.paint
                                          : v == kVXVerbErase  ? calls.erase
                                          : v == kVXVerbInvert ? calls.invert
                                                               : nullptr;
    if (call)
      call(r, args...);
  });
}

} // namespace

// Repeated calls are harmless once the handle exists. If allocation fails gPoly stays null,
// VXStdPoly then draws nothing, and a later call tries again.
void InitStdProcsState() {
  if (gPoly)
    return;
  gPoly = reinterpret_cast<PolyHandle>(NewHandleClear(kPolyHeader));
  if (gPoly) {
    (*gPoly)->polySize = kPolyHeader;
    gPolySize = kPolyHeader;
  }
}

// The vertical size follows vScale and the width hScale, both in 8.24: a pen of 3 at 2.0 becomes
// 6. The first early return leaves both outputs unwritten, so callers initialise them beforehand.
bool ScalePenSize(QZPort *qz, const VXWindow *window, Point *savedPenSize, int32_t *savedSize) {
  if (!window || !(window->flags & kVXWindowScaled) || (window->flags & kVXWindowPenNotScaled) ||
      window->altView != -1)
    return false;
  CGrafPtr port = GetQDGlobalsThePort();
  Point pen;
  GetPortPenSize(port, &pen);
  // With a QZ port its own pen is the base, and it may differ from the port's pen read above.
  int32_t base = qz ? qz->penSize : pen.v;
  *savedSize = base;
  *savedPenSize = pen;
  // A zero pen draws nothing and has to stay zero; the floor of 1 below would make it visible when
  // scaling down.
  if (base == 0)
    return false;
  int32_t s = MulShift24(base, window->vScale);
  // Keeps a reduced line from vanishing: a pen of 1 at 0.25 rounds to 0 and is raised to 1.
  if (s <= 0 && window->vScale < kVXScaleOne)
    s = 1;
  if (qz)
    QZSetPenSize(qz, s);
  // The caret gets half the scaled thickness in the port's pen, at least 1: a pen of 2 at 3.0
  // scales to 6 and is drawn with 3.
  if (gDrawingCaretLine) {
    s /= 2;
    if (s < 1)
      s = 1;
    PenSize(clamp16(s), clamp16(s));
    return s != base;
  }
  // A square pen under equal factors stays square by using one result for both sides.
  if (pen.h == pen.v && window->vScale == window->hScale) {
    PenSize(clamp16(s), clamp16(s));
    return s != base;
  }
  // Otherwise the width is scaled on its own, with the same floor: a width of 3 at 0.5 gives 1.5,
  // which rounds to 2.
  int32_t width = MulShift24(pen.h, window->hScale);
  if (width < 1 && window->hScale < kVXScaleOne)
    width = 1;
  PenSize(clamp16(width), clamp16(s));
  return width != pen.h || s != pen.v;
}

// --- 16-bit shapes -------------------------------------------------------------------------

void VXStdRect(const Rect *rect, VXVerb verb) {
  // Tested before any scaling, here and in the other 16-bit procedures, so the recorder receives
  // the caller's unscaled coordinates.
  if (DLRecording())
    return DLRecordRect(rect, verb);
  drawShape(kRectCalls, rect, verb);
}

void VXStdOval(const Rect *rect, VXVerb verb) {
  if (DLRecording())
    return DLRecordOval(rect, verb);
  drawShape(kOvalCalls, rect, verb);
}

void VXStdRRect(const Rect *rect, int16_t ovalWidth, int16_t ovalHeight, VXVerb verb) {
  if (DLRecording())
    return DLRecordRRect(rect, ovalWidth, ovalHeight, verb);
  Point oval = {ovalHeight, ovalWidth}; // height by the vertical factor, width by the horizontal
  // drawShape scales the rectangle but passes the extra arguments through untouched, so the corner
  // oval has to be scaled here to stay in proportion.
  PointsToScale(current(), &oval, 1);
  drawShape(kRRectCalls, rect, verb, oval.h, oval.v);
}

void VXStdAngleArc(const Rect *rect, int16_t startAngle, int16_t arcAngle, VXVerb verb) {
  if (DLRecording())
    return DLRecordArc(rect, startAngle, arcAngle, verb);
  // Only an arc of exactly 180 is split; -180 goes through whole. A start of 0 gives the quarters
  // 0 to 90 and 90 to 180, each drawn as a complete shape with its own pen guard when framed.
  if (arcAngle == 180 && _vx.systemVersion >= kFirstSplitArcSystem) {
    drawShape(kArcCalls, rect, verb, startAngle, 90);
    drawShape(kArcCalls, rect, verb, int16_t(startAngle + 90), 90);
    return;
  }
  drawShape(kArcCalls, rect, verb, startAngle, arcAngle);
}

// --- Polygons and regions ------------------------------------------------------------------

// A polygon whose size no longer fits its 16-bit size word is refused, and
// so is one whose handle cannot grow: nothing is copied or drawn.
void VXStdPoly(const Point *points, int16_t count, VXVerb verb) {
  if (DLRecording())
    return DLRecordPoly(points, count, verb);
  // The limit works out at 8189 points, which need 10 + 4 * 8189 = 32766 bytes and still fit the
  // signed 16-bit size word.
  if (count <= 0 || count > kVXMaxPolyPoints || !gPoly)
    return;
  int32_t size = kPolyHeader + 4 * int32_t(count);
  if (size != gPolySize) {
    SetHandleSize(reinterpret_cast<Handle>(gPoly), size);
    // Both the error code and the real size are checked before the copy below, which would
    // otherwise write past the block. gPolySize is updated only once the resize is confirmed.
    if (MemError() != noErr || GetHandleSize(reinterpret_cast<Handle>(gPoly)) != size)
      return;
    gPolySize = size;
  }
  // Dereferenced after the resize, since SetHandleSize may move the block and leave an earlier
  // pointer stale.
  Polygon *poly = *gPoly;
  poly->polySize = int16_t(size);
  std::memcpy(poly->polyPoints, points, size_t(count) * sizeof(Point));
  // Scaling works on the copy, leaving the caller's points alone. The bounding box has to be
  // computed afterwards so that it encloses the scaled points QuickDraw will draw.
  PointsToScale(current(), poly->polyPoints, count);
  VXGetPointsBounds(poly->polyPoints, count, &poly->polyBBox);
  switch (verb) {
  case kVXVerbPaint: PaintPoly(gPoly); break;
  case kVXVerbErase: ErasePoly(gPoly); break;
  case kVXVerbFrame: {
    {
      PenRuleGuard pen;
      FramePoly(gPoly);
    }
    // Reads the caller's array, because the polygon's own points now hold scaled coordinates.
    MoveTo(points[count - 1].h, points[count - 1].v);
    break;
  }
  default: break;
  }
}

void VXStdRgn(RgnHandle region, VXVerb verb) {
  if (DLRecording())
    return DLRecordRgn();
  // May be the shared scratch region instead of the caller's, so it is neither kept nor disposed
  // of here.
  RgnHandle use = VXScaleDrawRgn(region);
  switch (verb) {
  case kVXVerbFrame: {
    PenRuleGuard pen;
    FrameRgn(use);
    break;
  }
  case kVXVerbPaint: PaintRgn(use); break;
  case kVXVerbErase: EraseRgn(use); break;
  case kVXVerbInvert: InvertRgn(use); break;
  default: break;
  }
}

// --- Lines ---------------------------------------------------------------------------------

int16_t VXCaretLineShift(int32_t penSize) {
  // The divisor is 1.75 in 8.24, so a pen of 2 at scale 2.0 shifts by 4 / 1.75 = 2.29, rounded to
  // 2. The window is dereferenced untested: VXStdLine calls this only after finding that the
  // current window scales.
  return int16_t(MulDiv32(penSize, current()->vScale, 0x1C00000)); // size x scale / 1.75
}

// When scaling, the start point is fetched and scaled too, because the pen is kept in unscaled
// coordinates between calls. The QZ pen is moved to the scaled start, drawn from, and then set
// back to the unscaled end, or the next line would be scaled twice.
void VXLStdLine(int32_t h, int32_t v) {
  QZPort *qz = currentQZ();
  VXWindow *w = current();
  if (qz) {
    bool toPath = w && (w->flags & kVXWindowLinesToPath);
    if (scaling(w)) {
      Point32 ends[2];
      VXLGetPenPosition(&ends[0]);
      ends[1] = {v, h};
      LPointsToScale(w, ends, 2);
      // Adding to a path strokes nothing yet, so this branch needs neither the scaled pen nor the
      // scaled start.
      if (toPath) {
        QZPathLineTo(qz, ends[1].h, ends[1].v);
      } else {
        ScaledPen pen(qz);
        QZMoveTo(qz, ends[0].h, ends[0].v);
        QZLineTo(qz, ends[1].h, ends[1].v);
      }
      QZMoveTo(qz, h, v);
    } else if (toPath) {
      QZPathLineTo(qz, h, v);
      QZMoveTo(qz, h, v);
    } else {
      QZLineTo(qz, h, v);
    }
  }
  // The QuickDraw pen follows even without a QZ port; ends outside the 16-bit range stop at its
  // limits.
  MoveTo(clamp16(h), clamp16(v));
}

// --- Pixels --------------------------------------------------------------------------------

void VXStdPixels(VXPixelImageRecord *image, const Rect *source, const Rect *destination,
                 uint8_t mode) {
  if (DLRecording())
    return DLRecordPixels();
  VXWindow *w = current();
  // The last condition refuses to copy an off-screen window's image onto itself.
  if (!image || !image->pixmap || !image->bits || (w && w->type == kVXWindowOffScreen && w->image == image))
    return;
  Rect dst = *destination;
  // Only the destination is scaled; the source stays in image pixels, and a null source means the
  // whole image.
  RectToNoEmptyScale(w, &dst);
  Rect src = source ? *source : Rect{0, 0, image->height, image->width};
  CGrafPtr port = GetQDGlobalsThePort();
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  // CopyBits colours its result with the port's foreground and background, so images deeper than 1
  // bit need black on white to keep their own colours. One-bit images keep the port's colours and
  // are drawn in them, and srcBic and modes above notSrcXor are also left alone.
  bool forceColours = image->depth > 1 && mode != srcBic && mode <= notSrcXor;
  if (forceColours) {
    VXSetForeColor(kVXColorBlack);
    VXSetBackColor(kVXColorWhite);
  }
  // baseAddr below is a raw pointer into the bits, so a handle must be locked until CopyBits
  // returns. File-mapped images skip the handle calls altogether.
  bool lock = !(image->flags & kVXImageFileMapped);
  SInt8 state = lock ? HGetState(image->bits) : 0;
  if (lock)
    HLock(image->bits);
  PixMap *pm = *image->pixmap;
  pm->baseAddr = *image->bits;
  // Callers count source pixels from 0, whereas CopyBits expects the pixmap's own coordinates:
  // with bounds.left at 10, columns 0 to 5 become 10 to 15.
  OffsetRect(&src, pm->bounds.left, pm->bounds.top);
  SInt16 packType = pm->packType;
  // packType is cleared only for the copy into a picture; the pixmap belongs to the image, so the
  // old value is put back afterwards.
  if (IsPortPictureBeingDefined(port))
    pm->packType = 0;
  CopyBits(reinterpret_cast<const BitMap *>(pm), GetPortBitMapForCopyBits(port), &src, &dst, mode,
           nullptr);
  pm->packType = packType;
  // Restoring the saved state, rather than unlocking, leaves a handle locked if it was locked on
  // entry.
  if (lock)
    HSetState(image->bits, state);
  if (forceColours) {
    RGBForeColor(&fore);
    RGBBackColor(&back);
  }
}

// --- Round lines ---------------------------------------------------------------------------

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
long roundAway(double x) { return x < 0 ? -long(-x + 0.5) : long(x + 0.5); }

// Adds the pixels of the oval inscribed in r to rgn, a row at a time.
void addOvalToRgn(const Rect *r, RgnHandle rgn) {
  // Each row's width is taken at its pixel centre, y + 0.5. For a 4 by 4 oval at the origin, row 0
  // has t = -0.75 and half = 1.32, so it covers columns 1 to 3, while row 1 covers 0 to 4. An
  // empty rectangle adds nothing.
  double cx = (r->left + r->right) / 2.0, cy = (r->top + r->bottom) / 2.0;
  double rx = (r->right - r->left) / 2.0, ry = (r->bottom - r->top) / 2.0;
  RgnHandle row = NewRgn();
  if (!row || rx <= 0 || ry <= 0) {
    if (row)
      DisposeRgn(row);
    return;
  }
  for (int16_t y = r->top; y < r->bottom; ++y) {
    double t = (y + 0.5 - cy) / ry;
    double half = rx * std::sqrt(std::max(0.0, 1 - t * t));
    int16_t left = int16_t(std::lround(cx - half)), right = int16_t(std::lround(cx + half));
    if (right <= left)
      continue;
    SetRectRgn(row, left, y, right, int16_t(y + 1));
    UnionRgn(rgn, row, rgn);
  }
  DisposeRgn(row);
}

} // namespace

// Thin pens become plain lines; thicker ones are a stroke with an oval cap at each end, or one
// round rect when the line is straight. Everything is computed from the pen in effect after the
// pen rule, and the position ends at the unscaled (h, v).
void VXStdRoundLine(int16_t h, int16_t v, uint8_t flags) {
  if (DLRecording())
    return DLRecordLine(h, v, flags, true);
  VXWindow *w = current();
  CGrafPtr port = GetQDGlobalsThePort();
  Point ends[2];
  GetPen(&ends[0]);
  ends[1] = {v, h};
  // Read before the pen rule applies, because the offset below depends on whether the unscaled pen
  // size was odd.
  Point penBefore;
  GetPortPenSize(port, &penBefore);
  int32_t o = 0;
  bool scaled = scaling(w);
  // Optional so that it exists only when scaling and can be ended before the final move.
  std::optional<PenRuleGuard> rule;
  if (scaled) {
    PointsToScale(w, ends, 2);
    rule.emplace();
    // An odd pen on an enlarged window is shifted by half a scaled pixel: at scale 2.0 or 3.0, o
    // is 1.
    if (w->vScale > kVXScaleOne && (penBefore.v & 1))
      o = MulShift24(1, w->vScale) / 2;
  }
  Point pen; // in effect, after the pen rule
  GetPortPenSize(port, &pen);
  int32_t d = pen.v;
  Point start = {int16_t(ends[0].v + o), int16_t(ends[0].h + o)};
  Point end = {int16_t(ends[1].v + o), int16_t(ends[1].h + o)};
  if (d <= 1) {
    MoveTo(start.h, start.v);
    LineTo(end.h, end.v);
  } else if (d == 2) {
    // A QuickDraw pen hangs below and to the right of its position, so stepping back by 1 makes
    // the 2-pixel pen cover the pixels on both sides of the point.
    MoveTo(int16_t(start.h - 1), int16_t(start.v - 1));
    LineTo(int16_t(end.h - 1), int16_t(end.v - 1));
  } else {
    // o is already in the end points and is taken off the radius again, which moves the caps by 2
    // * o, matching the stroke's start below. A pen of 3 at 2.0 gives d = 6, o = 1 and radius 2:
    // an end at 10 becomes 11 and its cap covers 9 to 15, just as a 6-wide stroke does.
    int32_t radius = d / 2 - o;
    bool xorMode = GetPortPenMode(port) == patXor;
    int32_t dv = end.v - start.v, dh = end.h - start.h;
    int32_t penH = d, penV = d;
    Rect caps[2];
    int32_t adjustStart[2] = {0, 0}, adjustEnd[2] = {0, 0}; // {v, h} moves of the cap corners
    if (dv != 0 && dh != 0) {
      // Lines within a pixel of 45 degrees use a square pen: d = 5 takes 4 from the table, and d =
      // 20 computes 14.14 + 0.55, rounded to 15.
      if (std::abs(std::abs(dv) - std::abs(dh)) <= 1) {
        penH = penV = d <= 13 ? g45WidthTable[d] : int32_t(roundAway(std::fabs(std::sin(0.7853975) * d) + 0.55));
      } else {
        // The angle is that of the line's perpendicular, so shallow lines get a tall pen and steep
        // ones a wide pen. With dh = 40, dv = 30 and d = 10, penV is 8 and penH is 6. dh cannot be
        // 0 in this branch.
        double a = std::atan(double(dv) / dh) + 1.570795;
        penV = int32_t(std::labs(roundAway(std::sin(a) * d)));
        penH = int32_t(std::labs(roundAway(std::cos(a) * d)));
        if (penV < 1)
          penV = 1;
        if (penH < 1)
          penH = 1;
        // Unequal sides are raised to at least 2, so a nearly horizontal line with a computed penH
        // of 0 ends up with 2, not 1.
        if (penV != penH) {
          if (penV < 2)
            penV = 2;
          if (penH < 2)
            penH = 2;
        }
      }
    } else if (!xorMode && !(w && (w->flags & kVXWindowRoundLineStrokes))) {
      // One painted round rect holds the stroke and both caps.
      Rect r;
      // Corner ovals as wide as the pen form the caps. With d = 6 and o = 0, a line from 10 to 30
      // at v = 50 fills 7 to 33 across and 47 to 53 down. A line of zero length also comes here
      // and becomes a single dot.
      if (dv == 0) { // horizontal
        int16_t lo = start.h < end.h ? start.h : end.h, hi = start.h < end.h ? end.h : start.h;
        r = {int16_t(end.v - radius), int16_t(lo - radius), int16_t(end.v - radius + d),
             int16_t(hi - radius + d)};
      } else {
        int16_t lo = start.v < end.v ? start.v : end.v, hi = start.v < end.v ? end.v : start.v;
        r = {int16_t(lo - radius), int16_t(end.h - radius), int16_t(hi - radius + d),
             int16_t(end.h - radius + d)};
      }
      PaintRoundRect(&r, int16_t(d), int16_t(d));
      rule.reset();
      MoveTo(h, v);
      return;
    } else {
      // Xor or strokes: d across the line, 2 along it; the far end pulled
      // back by a pixel and its cap moved one further along.
      int axis = dv == 0 ? 1 : 0; // 1: horizontal line (along h)
      if (axis) {
        penH = 2;
        penV = d;
      } else {
        penH = d;
        penV = 2;
      }
      // The far end is the one with the larger coordinate, whichever way the line was drawn. For a
      // horizontal line from 10 to 30 with radius 3, far.h becomes 29 and its cap starts at 29 - 3
      // + 2 = 28 instead of 27.
      bool startFar = axis ? start.h > end.h : start.v > end.v;
      Point &far = startFar ? start : end;
      int32_t *capAdjust = startFar ? adjustStart : adjustEnd;
      if (axis) {
        far.h = int16_t(far.h - 1);
        capAdjust[1] = 2; // back by one with the point, then one further along
      } else {
        far.v = int16_t(far.v - 1);
        capAdjust[0] = 2;
      }
    }
    for (int i = 0; i < 2; ++i) {
      const Point &p = i == 0 ? start : end;
      const int32_t *adjust = i == 0 ? adjustStart : adjustEnd;
      // Each cap's box is a square of side d, so the caps stay round even when the stroke's pen is
      // not square.
      int16_t top = int16_t(p.v - radius + adjust[0]), left = int16_t(p.h - radius + adjust[1]);
      caps[i] = {top, left, int16_t(top + d), int16_t(left + d)};
    }
    RgnHandle savedClip = nullptr;
    if (xorMode) {
      if (w && w->type == kVXWindowOnScreen)
        SetupThePort();
      savedClip = NewRgn();
      RgnHandle capsRgn = NewRgn(), clip = NewRgn();
      if (savedClip && capsRgn && clip) {
        GetClip(savedClip);
        addOvalToRgn(&caps[0], capsRgn);
        addOvalToRgn(&caps[1], capsRgn);
        // The current clip minus both cap ovals: the stroke never overlaps
        // the caps, and shows everywhere between them.
        DiffRgn(savedClip, capsRgn, clip);
        SetClip(clip);
      }
      if (capsRgn)
        DisposeRgn(capsRgn);
      if (clip)
        DisposeRgn(clip);
    }
    PenSize(int16_t(penH), int16_t(penV));
    MoveTo(int16_t(start.h - penH / 2 + o), int16_t(start.v - penV / 2 + o));
    LineTo(int16_t(end.h - penH / 2 + o), int16_t(end.v - penV / 2 + o));
    // The clip has to come back before the caps are painted, since their ovals were cut out of it.
    if (savedClip) {
      SetClip(savedClip);
      DisposeRgn(savedClip);
    }
    // Goes back to the pen in effect on entry to the stroke; if a pen rule is active, its end
    // below restores the unscaled size.
    PenSize(pen.h, pen.v);
    if (!(flags & kVXNoStartCap))
      PaintOval(&caps[0]);
    if (!(flags & kVXNoEndCap))
      PaintOval(&caps[1]);
  }
  rule.reset();
  MoveTo(h, v);
}

// --- 32-bit procedures ---------------------------------------------------------------------

namespace {

enum class Shape32 { rect, oval, arc };

// Scales a local copy of the rectangle and dispatches by shape and verb; without a QZ port or for
// verbs outside the switch, nothing is drawn.
void drawShape32(Shape32 shape, const Rect32 *rect, int32_t start, int32_t arc, VXVerb verb) {
  if (EmptyRect32(rect))
    return;
  Rect32 r = *rect;
  LRectToNoEmptyScale(current(), &r);
  QZPort *qz = currentQZ();
  if (!qz)
    return;
  CGRect cg = Rect32ToCG(&r);
  // An oval is drawn as an arc through the full 360 degrees, so both shapes share the ellipse
  // calls.
  if (shape == Shape32::oval) {
    start = 0;
    arc = 360;
  }
  switch (verb) {
  case kVXVerbFrame: {
    ScaledPen pen(qz);
    if (shape == Shape32::rect)
      QZFrameRect(qz, cg);
    else
      QZFrameEllipseArc(qz, cg, start, arc);
    break;
  }
  case kVXVerbPaint:
  case kVXVerbErase: {
    bool background = verb == kVXVerbErase;
    if (shape != Shape32::rect) {
      QZFillEllipseArc(qz, cg, start, arc, background);
      break;
    }
    VXWindow *w = current();
    WindowClass windowClass = 0;
    // Only rectangle erases get this far with background set; ovals and arcs left the switch above
    // and are filled with the background even on overlays. The on-screen and cxWindow tests come
    // first because the class query dereferences cxWindow.
    if (background && w && w->type == kVXWindowOnScreen && w->cxWindow &&
        GetWindowClass(w->cxWindow->window, &windowClass) == noErr &&
        windowClass == kOverlayClass)
      QZClearRect(qz, &cg); // overlays erase to transparent
    else
      QZFillRect(qz, cg, background);
    break;
  }
  default: break;
  }
}

} // namespace

void VXLStdRect(const Rect32 *rect, VXVerb verb) { drawShape32(Shape32::rect, rect, 0, 0, verb); }

void VXLStdOval(const Rect32 *rect, VXVerb verb) { drawShape32(Shape32::oval, rect, 0, 360, verb); }

void VXLStdAngleArc(const Rect32 *rect, int32_t startAngle, int32_t arcAngle, VXVerb verb) {
  drawShape32(Shape32::arc, rect, startAngle, arcAngle, verb);
}

// Scaling needs private copies because the inputs are const: up to 64 points use the stack arrays,
// more use one allocated block. Unscaled windows pass the caller's arrays straight through.
void VXLStdPoly(const Point32 *points, const int32_t *radii, int16_t count, VXVerb verb) {
  if (count <= 0)
    return;
  VXWindow *w = current();
  Point32 localPoints[kLocalPolyPoints];
  int32_t localRadii[kLocalPolyPoints];
  Point32 *scaledPoints = nullptr;
  int32_t *scaledRadii = nullptr;
  Ptr block = nullptr;
  const Point32 *usePoints = points;
  const int32_t *useRadii = radii;
  if (scaling(w)) {
    if (count <= kLocalPolyPoints) {
      scaledPoints = localPoints;
      scaledRadii = localRadii;
    } else {
      int32_t perPoint = int32_t(sizeof(Point32)) + (radii ? int32_t(sizeof(int32_t)) : 0);
      // One block holds the points first and then the radii, if there are any. On failure nothing
      // is drawn and the pen stays put.
      block = AllocPtr(nullptr, perPoint * count);
      if (!block)
        return;
      scaledPoints = reinterpret_cast<Point32 *>(block);
      // Without radii this address is the end of the block, and it is not written to.
      scaledRadii = reinterpret_cast<int32_t *>(block + sizeof(Point32) * size_t(count));
    }
    std::memcpy(scaledPoints, points, sizeof(Point32) * size_t(count));
    LPointsToScale(w, scaledPoints, count);
    usePoints = scaledPoints;
    if (radii) {
      std::memcpy(scaledRadii, radii, sizeof(int32_t) * size_t(count));
      LDimensionsToScale(w, scaledRadii, count, 0);
      useRadii = scaledRadii;
    }
  }
  if (QZPort *qz = currentQZ()) {
    switch (verb) {
    case kVXVerbPaint: QZFillPath(qz, usePoints, useRadii, count, false); break;
    case kVXVerbErase: QZFillPath(qz, usePoints, useRadii, count, true); break;
    case kVXVerbFrame: {
      {
        ScaledPen pen(qz);
        QZFramePath(qz, usePoints, useRadii, count);
      }
      // Takes the caller's last point, not the scaled copy, so the pen stays in unscaled
      // coordinates.
      VXMoveTo(points[count - 1].h, points[count - 1].v);
      break;
    }
    default: break;
    }
  }
  if (block)
    MemFreePtr(block);
}

// --- Render procedures ---------------------------------------------------------------------

void VXStdRenderRect(const Point32 *centre, const Point32 *size, int32_t cornerSize,
                     int16_t rotation, VXVerb verb) {
  Point32 corners[2];
  // The far corner adds the full size to the near one, so an odd size survives the halving: centre
  // 10 and size 5 give 8 and 13.
  corners[0] = {centre->v - size->v / 2, centre->h - size->h / 2};
  corners[1] = {corners[0].v + size->v, corners[0].h + size->h};
  VXWindow *w = current();
  LPointsToScale(w, corners, 2);
  LDimensionsToScale(w, &cornerSize, 1, 0);
  // Verbs past the end of the map get code 0, which draws nothing, as invert does.
  int16_t code = verb < 5 ? gQZRenderCodeMap[verb] : 0;
  QZPort *qz = currentQZ();
  if (!qz || code == 0)
    return;
  // Declared outside the test so that a stroke's pen remains scaled through the draw call and is
  // restored on return; fills leave it empty.
  std::optional<ScaledPen> pen;
  if (code == kQZCodeStroke)
    pen.emplace(qz);
  // Tested after scaling, so a corner size that has shrunk to 0 gives square corners.
  if (cornerSize <= 0)
    QZDrawRectangle(qz, corners[0].h, corners[0].v, corners[1].h, corners[1].v, rotation, code);
  else
    QZDrawRoundedRectangle(qz, corners[0].h, corners[0].v, corners[1].h, corners[1].v, cornerSize,
                           rotation, code);
}

void VXStdRenderEllipse(const Point32 *centre, const Point32 *size, int32_t startAngle,
                        int32_t arcAngle, int32_t rotation, VXVerb verb) {
  // Both pairs are scaled in a local copy and passed on as centre and size, unlike the rectangle,
  // which is turned into corners. The angles go through unscaled.
  Point32 geometry[2] = {*centre, *size};
  VXWindow *w = current();
  LPointsToScale(w, geometry, 2);
  int16_t code = verb < 5 ? gQZRenderCodeMap[verb] : 0;
  QZPort *qz = currentQZ();
  if (!qz || code == 0)
    return;
  std::optional<ScaledPen> pen;
  if (code == kQZCodeStroke)
    pen.emplace(qz);
  QZDrawEllipse(qz, geometry[0].h, geometry[0].v, geometry[1].h, geometry[1].v, startAngle,
                arcAngle, rotation, code);
}

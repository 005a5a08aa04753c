// QuickDrawShapes.cpp - QuickDraw's drawing procedures over GDI.
//
// The standard procedures reproduce QuickDraw's pixel rules on GDI: the pen
// hangs below and right of the outline, frames lie inside their rectangle,
// one-pixel lines include their end point, a pen of width 0 draws nothing,
// and patterned drawing in Or mode leaves the pattern's white pixels
// untouched (two passes: mask with black on white, then merge the fore
// colour). Ports, device contexts and state live in QuickDraw.cpp.
//
// Divisions: preparing operations; standard procedures; rotated shapes;
// shape calls; polygons; pixels.
#include "carbon/QuickDraw.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/MacMemory.h"
#include "foundation/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- Preparing operations -----------------------------------------------------------------------------

namespace {

// Up to 64 items on the stack, more in a block of the layer's pool.
template <typename T> struct ScratchArray {
  // Holds counts up to 64 without touching the pool. For more, items points into block, and it is
  // null when AllocPtr fails, so users of the array test items before writing.
  T stack[64];
  T *items = stack;
  Ptr block = nullptr;
  explicit ScratchArray(SInt32 count) {
    if (count > 64) {
      block = AllocPtr(nullptr, int32_t(count * sizeof(T)));
      items = reinterpret_cast<T *>(block);
    }
  }
  ~ScratchArray() {
    if (block)
      MemFreePtr(block);
  }
  // A copy would free block twice, and its items would still point into the other object's stack
  // array.
  ScratchArray(const ScratchArray &) = delete;
  ScratchArray &operator=(const ScratchArray &) = delete;
};

// Pen offsets of the operation being prepared: the shift is added to left
// and top, the inset taken from right and bottom.
SInt32 gPenShift = 0;
// Both offsets are set by the prepare functions and read by the drawing code straight afterwards,
// so nothing may prepare another operation in between.
SInt32 gPenInset = 0;
bool gSecondPass = false;              // the operation needs the merge pass

// Raster operations for StretchBlt, indexed by the low three bits of the transfer mode: mode 0
// copies, 1 masks with SRCAND, 3 merges with SRCPAINT, 4 copies inverted.
const DWORD kBitsRop[8] = {SRCCOPY,    SRCAND,  0x990066,  SRCPAINT,
                           NOTSRCCOPY, 0x7700E6, SRCINVERT, NOTSRCERASE};

// With a black fore colour the masking pass already leaves the right result, since merging black
// changes no pixel. Patterned Or drawing then needs one pass only.
bool foreIsBlack(const VDRPort *p) { return p->foreColor == kVDRBlackRef; }

// Records the wanted pen and marks it dirty only when something differs or no pen exists yet. No
// GDI object is made here; the dirty bit is passed on through kDrawFlags when the DC is prepared.
void setPen(VDRPort *p, SInt16 style, COLORREF colour, SInt32 width, bool square) {
  if (p->penStyle != style || p->penColor != colour || p->appliedPenWidth != width ||
      p->squarePen != square || !p->pen) {
    p->penStyle = style;
    p->penColor = colour;
    p->appliedPenWidth = width;
    p->squarePen = square;
    p->dirty |= kVDRDirtyPen;
  }
}

void setBrush(VDRPort *p, SInt16 style, COLORREF colour) {
  if (p->brushStyle != style || p->brushColor != colour || !p->brush) {
    p->brushStyle = style;
    p->brushColor = colour;
    p->dirty |= kVDRDirtyBrush;
  }
}

// Modes are compared after reduction to 0 to 7, so repeated drawing in one mode does not mark the
// port dirty again.
void setMode(VDRPort *p, SInt16 mode) {
  if (p->opMode != mode) {
    p->opMode = mode;
    p->dirty |= kVDRDirtyModes;
  }
}

constexpr UInt16 kDrawFlags = kVDRDirtyPen | kVDRDirtyBrush | kVDRDirtyColours | kVDRDirtyModes;

// The pen for frames and lines; answers the DC, null when nothing is drawn.
HDC preparePen(VDRPort *p, bool rectFrame, bool squarePen) {
  // The low three bits drop the offset between pattern and source modes, so patCopy (8) becomes 0
  // and patOr (9) becomes 1.
  SInt16 mode = p->state.penMode & 7;
  SInt32 width = p->state.penWidth;
  // Frames are drawn with Rectangle and RoundRect, which also fill the inside with the current
  // brush. The hollow brush keeps the inside untouched.
  setBrush(p, kVDRBrushHollow, p->brushColor);
  (void)rectFrame;
  SInt16 style = p->penFillKind;
  if (style == kVDRPenPattern && VDRIsWin9x())
    style = kVDRPenSolid;
  gSecondPass = false;
  COLORREF colour;
  if (style == kVDRPenPattern) {
    VDRSetOperationColours(p, mode);
    if (mode == 1) {
      // First pass of patterned Or: black on white is masked into the destination, so white
      // pattern pixels keep what is there and black ones clear it. The fore colour follows in
      // prepareSecondPass unless it is black.
      gSecondPass = !foreIsBlack(p);
      p->opTextColor = kVDRBlackRef;
      p->opBkColor = kVDRWhiteRef;
      p->dirty |= kVDRDirtyColours;
    }
    colour = p->foreColor;
  } else {
    colour = mode == 2 ? kVDRBlackRef : p->foreColor;
    VDRSetOperationColours(p, mode);
    // A solid pen has no white pattern pixels to leave alone, so Or gives the same result as copy
    // and needs no second pass.
    if (mode == 1)
      mode = 0;
  }
  setMode(p, mode);
  setPen(p, style, colour, width, squarePen);
  if (rectFrame) {
    // GDI centres a wide pen on the outline, so the outline moves inwards to keep the stroke
    // inside the box. With width 5 and a box from 10 to 30, left becomes 12 and right 28;
    // Rectangle puts its right edge at 27, and the stroke covers 10 to 14 and 25 to 29. Width 4
    // gives a shift of 2 and an inset of 1.
    gPenShift = width / 2;
    gPenInset = p->transformActive + (width - 1) / 2;
  } else {
    // Lines hang below and right of their points, so only the shift matters here. A width of 5
    // moves the line by 2; on Win9x a width of 7 moves it by 4 instead of 3.
    gPenShift = (VDRIsWin9x() && width > 6) ? (width + 1) / 2 : width / 2;
  }
  return VDRPreparePortDC(VDRPortRef(p), true, kDrawFlags);
}

// Paint, erase, invert and fill; answers the DC.
HDC prepareFill(VDRPort *p, GrafVerb verb, bool polygon) {
  SInt16 mode = p->state.penMode & 7;
  gSecondPass = false;
  COLORREF colour;
  SInt16 style;
  if (verb == kQDGrafVerbErase) {
    // Erasing is a plain copy of the back colour, whatever the pen mode. The operation colours are
    // set by hand here rather than through VDRSetOperationColours.
    colour = p->backColor;
    style = kVDRBrushSolid;
    mode = 0;
    p->opTextColor = p->foreColor;
    p->opBkColor = p->backColor;
    p->dirty |= kVDRDirtyColours;
  } else if (verb == kQDGrafVerbInvert) {
    // Inverting uses black in mode 2 and never needs a merge pass, so gSecondPass stays false.
    colour = kVDRBlackRef;
    style = kVDRBrushSolid;
    mode = 2;
    VDRSetOperationColours(p, mode);
  } else {
    colour = mode == 2 ? kVDRBlackRef : p->foreColor;
    // penFillKind is read as a brush style here and as a pen style in preparePen, so its values
    // must mean the same kind of fill in both sets.
    style = p->penFillKind;
    VDRSetOperationColours(p, mode);
    if (style == kVDRBrushPattern) {
      if (mode == 1) {
        gSecondPass = !foreIsBlack(p);
        p->opTextColor = kVDRBlackRef;
        p->opBkColor = kVDRWhiteRef;
        p->dirty |= kVDRDirtyColours;
      }
    } else if (mode == 1) {
      mode = 0;
    }
  }
  setMode(p, mode);
  setBrush(p, style, colour);
  // GDI outlines filled shapes with the current pen. Rectangles, ovals and arcs get a one-pixel
  // pen that matches the brush, so that the border pixels belong to the fill; polygons get no
  // outline at all.
  if (polygon)
    setPen(p, kVDRPenNone, colour, 1, false);
  else if (VDRIsWin9x() && style == kVDRBrushPattern)
    setPen(p, kVDRPenSolid, p->patternIsWhite ? p->backColor : colour, 1, false);
  else
    setPen(p, style == kVDRBrushPattern ? kVDRPenPattern : kVDRPenSolid, colour, 1, false);
  gPenShift = 0;
  // The box keeps its left and top edges. Right and bottom give way only by transformActive.
  gPenInset = p->transformActive;
  return VDRPreparePortDC(VDRPortRef(p), true, kDrawFlags);
}

// The merge pass of patterned Or drawing: the fore colour into the pixels
// the first pass made black.
HDC prepareSecondPass(VDRPort *p) {
  // Black pattern pixels take the text colour and white ones the back colour. Over a green pixel
  // with a red fore colour, a black pattern pixel was masked to black and now becomes red; a white
  // one stayed green, and merging black leaves it green.
  p->opTextColor = p->foreColor;
  p->opBkColor = kVDRBlackRef;
  p->dirty |= kVDRDirtyColours | kVDRDirtyModes;
  // SetROP2 must come after this call, because the modes are marked dirty and preparing the DC
  // would put the port's own mode back over R2_MERGEPEN.
  HDC hdc = VDRPreparePortDC(VDRPortRef(p), true, kDrawFlags);
  if (hdc)
    SetROP2(hdc, R2_MERGEPEN);
  p->dirty |= kVDRDirtyModes; // the next operation sets its own mode again
  return hdc;
}

// A negative penVisibility hides all drawing. A null port counts as hidden, so callers may pass
// the current port untested.
bool penVisible(const VDRPort *p) { return p && p->state.penVisibility >= 0; }

void drawLineSegment(VDRPort *p, HDC hdc, Point32 from, Point32 to, bool withShift) {
  if (withShift) {
    from.h += gPenShift;
    from.v += gPenShift;
    to.h += gPenShift;
    to.v += gPenShift;
  }
  // Each segment starts with its own MoveToEx, so the DC's current position left by earlier
  // drawing has no effect.
  MoveToEx(hdc, from.h, from.v, nullptr);
  if (p->state.penWidth <= 1 && p->kind != kVDRPortPrinter) {
    // GDI leaves out a line's last pixel; QuickDraw draws it.
    if (from.h == to.h) {
      // A line from v 5 to v 9 is asked to go to 10 and so covers 5 to 9; going up from 9 to 5 it
      // aims at 4. A line of no length goes one step down and draws its single pixel.
      LineTo(hdc, to.h, to.v + (to.v >= from.v ? 1 : -1));
    } else if (from.v == to.v) {
      LineTo(hdc, to.h + (to.h >= from.h ? 1 : -1), to.v);
    } else {
      // A slanted line cannot simply be lengthened without changing its slope. A second line, one
      // pixel long, draws just the end point, which the first left out, so no pixel is drawn twice
      // in an inverting mode.
      LineTo(hdc, to.h, to.v);
      LineTo(hdc, to.h + 1, to.v);
      MoveToEx(hdc, to.h, to.v, nullptr);
    }
  } else {
    LineTo(hdc, to.h, to.v);
  }
}

void strokeLine(VDRPort *p, SInt32 h, SInt32 v, bool withShift, bool squarePen = true) {
  // The start is taken before the pen moves. The move comes ahead of the visibility and width
  // tests, so a hidden or zero-width pen still ends at the new point and later lines start from
  // the right place.
  Point32 from{p->state.penV, p->state.penH};
  p->state.penH = h;
  p->state.penV = v;
  if (!penVisible(p) || p->state.penWidth <= 0)
    return;
  HDC hdc = preparePen(p, false, squarePen);
  if (!hdc)
    return;
  bool second = gSecondPass;
  // Point32 is built as v, then h, the opposite order to this function's parameters.
  drawLineSegment(p, hdc, from, Point32{v, h}, withShift);
  if (second && (hdc = prepareSecondPass(p)))
    drawLineSegment(p, hdc, from, Point32{v, h}, withShift);
}

// A rectangle-shaped figure: GDI's Rectangle or RoundRect.
void drawBox(VDRPort *p, GrafVerb verb, const Rect32 &r, SInt32 ovalW, SInt32 ovalH, bool round) {
  // An empty rectangle draws nothing for any verb. This must be tested before GDI sees it, since
  // the offsets below would otherwise work on a box without an inside.
  if (!penVisible(p) || VDREmptyRect32(&r))
    return;
  HDC hdc;
  if (verb == kQDGrafVerbFrame) {
    if (p->state.penWidth <= 0)
      return; // a pen of width 0 draws nothing
    hdc = preparePen(p, true, !round);
  } else {
    hdc = prepareFill(p, verb, false);
  }
  if (!hdc)
    return;
  // The offsets are read when the lambda runs, so both passes use the values the prepare call has
  // just set and hit exactly the same pixels.
  auto draw = [&](HDC dc) {
    int left = r.left + gPenShift, top = r.top + gPenShift;
    int right = r.right - gPenInset, bottom = r.bottom - gPenInset;
    if (round) {
      RoundRect(dc, left, top, right, bottom, ovalW, ovalH);
    } else if (right - left == 1 && bottom - top == 1) {
      // Rectangle draws nothing of a one-pixel box; the pen, which has the
      // box's colour and mode, draws its pixel.
      MoveToEx(dc, left, top, nullptr);
      LineTo(dc, left + 1, top);
    } else {
      Rectangle(dc, left, top, right, bottom);
    }
  };
  bool second = gSecondPass;
  draw(hdc);
  if (second && (hdc = prepareSecondPass(p)))
    draw(hdc);
}

Point32 arcPoint(const Point32 &centre, SInt32 rh, SInt32 rv, SInt32 tenths) {
  // QuickDraw counts angles clockwise from twelve o'clock, while sine and cosine count
  // anticlockwise from three o'clock. So 0 becomes 900 (top) and 900 becomes 0 (right). 2700 first
  // gives -1800, because % keeps the sign, and the correction makes it 1800 (left).
  SInt32 a = (900 - tenths % 3600) % 3600;
  if (a < 0)
    a += 3600;
  // The radii scale each axis on its own, so 45 degrees points at the corner of the box rather
  // than along a true diagonal: with rh 20 and rv 10 the point lies about 14 across and 7 up.
  double x = a / kVDRTenthsPerRadian;
  return Point32{SInt32(std::lround(centre.v - std::sin(x) * rv)),
                 SInt32(std::lround(centre.h + std::cos(x) * rh))};
}

// The start and end points of an arc (tenths of degrees): a short arc
// whose ends fall on one pixel grows until they differ; a negative arc
// gives its ends the other way round.
void arcEnds(const Point32 &centre, SInt32 rh, SInt32 rv, SInt32 start, SInt32 arc, Point32 *a,
             Point32 *b) {
  *a = arcPoint(centre, rh, rv, start);
  *b = arcPoint(centre, rh, rv, start + arc);
  // GDI draws the whole ellipse when both ends coincide, which would turn a tiny arc into a full
  // one. With radius 20 at the top, one degree rounds to the same pixel and two degrees move one
  // pixel right, so the arc grows from 10 to 20 tenths. The 450 limit ends the loop and leaves a
  // full turn, whose ends should meet, alone.
  while (a->h == b->h && a->v == b->v && std::abs(arc) <= 450) {
    arc += arc < 0 ? -10 : 10;
    *b = arcPoint(centre, rh, rv, start + arc);
  }
  if (arc < 0)
    std::swap(*a, *b);
}

} // namespace

// --- Standard procedures --------------------------------------------------------------------------

void VDRStdLine32(SInt32 h, SInt32 v) {
  // The 32-bit call does not shift, so a wide pen is centred on the line instead of hanging below
  // and right as in StdLine.
  if (gVDRCurrentPort)
    strokeLine(gVDRCurrentPort, h, v, false);
}

void StdLine(Point newPt) {
  if (gVDRCurrentPort)
    strokeLine(gVDRCurrentPort, newPt.h, newPt.v, true);
}

// VDRStdRoundLine: a wide pen ends and joins round here (GDI's geometric
// pen with its own round caps); one-pixel lines are as StdLine's.
void VDRStdRoundLine(Point newPt) {
  if (gVDRCurrentPort)
    strokeLine(gVDRCurrentPort, newPt.h, newPt.v, true, false);
}

void VDRStdRect32(GrafVerb verb, const Rect32 *r) {
  if (!gVDRCurrentPort || !r)
    return;
  // On Win9x preparePen turns a pattern pen into a solid one, so patterned rectangles are painted
  // as regions with the pattern brush instead. The scratch region is made on first use and kept;
  // if it cannot be made, the normal path below draws the box.
  if (VDRIsWin9x() && gVDRCurrentPort->penFillKind == kVDRPenPattern &&
      (verb == kQDGrafVerbFrame || verb == kQDGrafVerbPaint) &&
      (gVDRScratchRgn2 || (gVDRScratchRgn2 = NewRgn()))) {
    VDRRectRgn32(gVDRScratchRgn2, r);
    if (verb == kQDGrafVerbFrame && gVDRCurrentPort->state.penWidth > 0) {
      // A frame becomes the rectangle less a hole inset by the pen width: a box from 0 to 20 with
      // a pen of 3 loses the part from 3 to 17.
      Rect32 inner{r->top + gVDRCurrentPort->state.penWidth, r->left + gVDRCurrentPort->state.penWidth,
                   r->bottom - gVDRCurrentPort->state.penWidth, r->right - gVDRCurrentPort->state.penWidth};
      RgnHandle hole = NewRgn();
      if (hole) {
        VDRRectRgn32(hole, &inner);
        DiffRgn(gVDRScratchRgn2, hole, gVDRScratchRgn2);
        DisposeRgn(hole);
      }
    }
    StdRgn(kQDGrafVerbPaint, gVDRScratchRgn2);
    return;
  }
  drawBox(gVDRCurrentPort, verb, *r, 0, 0, false);
}

void StdRect(GrafVerb verb, const Rect *r) {
  if (!r)
    return;
  Rect32 r32 = VDRRect16To32(*r);
  VDRStdRect32(verb, &r32);
}

void VDRStdRRect32(GrafVerb verb, const Rect32 *r, SInt32 ovalW, SInt32 ovalH) {
  if (gVDRCurrentPort && r)
    drawBox(gVDRCurrentPort, verb, *r, ovalW, ovalH, true);
}

void StdRRect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight) {
  if (!r)
    return;
  Rect32 r32 = VDRRect16To32(*r);
  VDRStdRRect32(verb, &r32, ovalWidth, ovalHeight);
}

void VDRStdOval32(GrafVerb verb, const Rect32 *r) {
  // An oval is a round rectangle whose corner ellipse is as large as the box, so it shares
  // drawBox's rules for pen offsets and the second pass.
  if (gVDRCurrentPort && r)
    drawBox(gVDRCurrentPort, verb, *r, r->right - r->left, r->bottom - r->top, true);
}

void StdOval(GrafVerb verb, const Rect *r) {
  if (!r)
    return;
  Rect32 r32 = VDRRect16To32(*r);
  VDRStdOval32(verb, &r32);
}

void VDRStdArc32(GrafVerb verb, const Rect32 *r, SInt16 startAngle, SInt16 arcAngle) {
  VDRPort *p = gVDRCurrentPort;
  if (!p || !r || !penVisible(p) || VDREmptyRect32(r))
    return;
  if (verb == kQDGrafVerbFrame && p->state.penWidth <= 0)
    return;
  Point32 centre{(r->top + r->bottom) / 2, (r->left + r->right) / 2};
  // The radii are measured from right and bottom, so an odd size gives the larger half: from 0 to
  // 11 the centre is 5 and rh is 6.
  SInt32 rh = r->right - centre.h, rv = r->bottom - centre.v;
  // The angles arrive in whole degrees here, while arcEnds works in tenths.
  SInt32 start = startAngle * 10, arc = arcAngle * 10;
  Point32 a, b;
  arcEnds(centre, rh, rv, start, arc, &a, &b);
  HDC hdc = verb == kQDGrafVerbFrame ? preparePen(p, false, false) : prepareFill(p, verb, false);
  if (!hdc)
    return;
  int evenShift = (verb == kQDGrafVerbFrame && !VDRIsWin9x() && p->state.penWidth % 2 == 0) ? 1 : 0;
  auto draw = [&](HDC dc) {
    // GDI runs anticlockwise from the first point to the second, and QuickDraw clockwise from
    // start to end. Hence b goes first and a second below: for start 0 and arc 90, GDI runs from
    // the right to the top, which is the upper right quarter. The old direction is put back
    // because the DC is used for other drawing too.
    int oldDirection = SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    int left = r->left + gPenShift - evenShift, top = r->top + gPenShift - evenShift;
    int right = r->right - gPenInset, bottom = r->bottom - gPenInset;
    if (verb == kQDGrafVerbFrame)
      Arc(dc, left, top, right, bottom, b.h, b.v, a.h, a.v);
    else
      Pie(dc, left, top, right, bottom, b.h, b.v, a.h, a.v);
    SetArcDirection(dc, oldDirection);
  };
  bool second = gSecondPass;
  draw(hdc);
  if (second && (hdc = prepareSecondPass(p)))
    draw(hdc);
}

// --- Rotated shapes -----------------------------------------------------------------------------
//
// The framework's rotated rectangles and ovals: drawn centred on the
// origin under a rotation about (cx, cy) (angles in tenths of degrees), or
// centred on (cx, cy) without one.

namespace {

// The box of a width x height shape centred on (cx, cy), less the pixel a
// world transform takes off right and bottom.
RECT centredBox(const VDRPort *p, SInt32 cx, SInt32 cy, SInt32 width, SInt32 height) {
  // The halves are whole numbers, so an odd size puts its extra pixel right and below: width 5
  // about 10 runs from 8 to 13.
  SInt32 left = cx - width / 2, top = cy - height / 2;
  return RECT{left, top, left + width - p->transformActive, top + height - p->transformActive};
}

// The callback receives the centre to draw about: the origin while a rotation is set, otherwise
// (cx, cy). It must use these values rather than the outer cx and cy, or a rotated shape would be
// moved twice.
template <typename Draw>
void drawRotated(VDRPort *p, GrafVerb verb, bool square, SInt32 cx, SInt32 cy, SInt32 angle,
                 Draw draw) {
  if (!p || !penVisible(p))
    return;
  if (verb == kQDGrafVerbFrame && p->state.penWidth <= 0)
    return;
  HDC hdc = verb == kQDGrafVerbFrame ? preparePen(p, true, square) : prepareFill(p, verb, false);
  if (!hdc)
    return;
  // Full turns, and systems without world transforms, draw the shape upright at its own centre.
  bool rotated = angle % 3600 != 0 && !VDRNoWorldTransforms();
  bool second = gSecondPass;
  for (int pass = 0; pass < (second ? 2 : 1); ++pass) {
    if (pass == 1 && !(hdc = prepareSecondPass(p)))
      break;
    // The transform is set only around the drawing itself. Both prepare steps run without it, so
    // it has to be set again for the second pass.
    if (rotated)
      VDRSetRotationTransform(p, cx, cy, angle);
    draw(hdc, rotated ? 0 : cx, rotated ? 0 : cy);
    if (rotated) {
      VDRSetRotationTransform(p, 0, 0, 0);
      // transformActive feeds the insets of later operations, so it must be zero again once the
      // rotation is gone.
      p->transformActive = 0;
    }
  }
}

} // namespace

void VDRStdRotatedRect(GrafVerb verb, SInt32 cx, SInt32 cy, SInt32 width, SInt32 height,
                       SInt32 cornerDiameter, SInt32 angle) {
  VDRPort *p = gVDRCurrentPort;
  // A corner diameter of 0 selects the square pen and Rectangle. The callback may use p freely,
  // because drawRotated returns before calling it when there is no port.
  drawRotated(p, verb, cornerDiameter == 0, cx, cy, angle, [&](HDC dc, SInt32 x, SInt32 y) {
    RECT b = centredBox(p, x, y, width, height);
    if (cornerDiameter > 0)
      RoundRect(dc, b.left, b.top, b.right, b.bottom, cornerDiameter, cornerDiameter);
    else
      Rectangle(dc, b.left, b.top, b.right, b.bottom);
  });
}

void VDRStdRotatedOval(GrafVerb verb, SInt32 cx, SInt32 cy, SInt32 width, SInt32 height,
                       SInt32 startAngle, SInt32 arcAngle, SInt32 angle) {
  VDRPort *p = gVDRCurrentPort;
  bool whole = std::abs(arcAngle) >= 3600 || (width == height && angle % 3600 != 0);
  drawRotated(p, verb, false, cx, cy, angle, [&](HDC dc, SInt32 x, SInt32 y) {
    RECT b = centredBox(p, x, y, width, height);
    if (whole) {
      RoundRect(dc, b.left, b.top, b.right, b.bottom, width, height);
      return;
    }
    Point32 centre{(b.top + b.bottom) / 2, (b.left + b.right) / 2};
    SInt32 rh = b.right - centre.h, rv = b.bottom - centre.v;
    Point32 s, e;
    // Angles are already in tenths of degrees here, unlike in VDRStdArc32. The ends are found
    // within the box passed to GDI, so under a rotation they turn together with the shape.
    arcEnds(centre, rh, rv, startAngle, arcAngle, &s, &e);
    int even = (verb == kQDGrafVerbFrame && !VDRIsWin9x() && p->state.penWidth % 2 == 0) ? 1 : 0;
    int oldDirection = SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    if (verb == kQDGrafVerbFrame)
      Arc(dc, b.left - even, b.top - even, b.right, b.bottom, e.h, e.v, s.h, s.v);
    else
      Pie(dc, b.left, b.top, b.right, b.bottom, e.h, e.v, s.h, s.v);
    SetArcDirection(dc, oldDirection);
  });
}

void StdArc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle) {
  if (!r)
    return;
  Rect32 r32 = VDRRect16To32(*r);
  VDRStdArc32(verb, &r32, startAngle, arcAngle);
}

namespace {

// withShift affects only the frame. Filled polygons go to GDI's Polygon with their points
// unchanged.
void polyPoints(VDRPort *p, GrafVerb verb, const Point32 *points, SInt32 count, bool withShift) {
  if (!penVisible(p) || !points || count < 2)
    return;
  if (verb == kQDGrafVerbFrame) {
    if (p->state.penWidth <= 0)
      return;
    HDC hdc = preparePen(p, false, true);
    if (!hdc)
      return;
    bool second = gSecondPass;
    for (int pass = 0; pass < (second ? 2 : 1); ++pass) {
      if (pass == 1 && !(hdc = prepareSecondPass(p)))
        break;
      // Draws only the lines between neighbouring points, so the frame is open unless the last
      // point repeats the first. Filling closes the figure by itself.
      for (SInt32 k = 0; k + 1 < count; ++k)
        drawLineSegment(p, hdc, points[k], points[k + 1], withShift);
    }
    // Framing leaves the pen at the last point, as drawing the lines one by one would.
    p->state.penV = points[count - 1].v;
    p->state.penH = points[count - 1].h;
    return;
  }
  ScratchArray<POINT> buffer(count);
  POINT *pts = buffer.items;
  if (!pts)
    return;
  for (SInt32 k = 0; k < count; ++k)
    pts[k] = POINT{points[k].h, points[k].v};
  HDC hdc = prepareFill(p, verb, true);
  if (hdc) {
    // ALTERNATE fills by the even-odd rule, so areas that the outline encloses twice stay empty.
    SetPolyFillMode(hdc, ALTERNATE);
    bool second = gSecondPass;
    ::Polygon(hdc, pts, count);
    if (second && (hdc = prepareSecondPass(p)))
      ::Polygon(hdc, pts, count);
  }
}

} // namespace

void VDRStdPoly32(GrafVerb verb, const Point32 *points, SInt32 count) {
  if (gVDRCurrentPort)
    polyPoints(gVDRCurrentPort, verb, points, count, false);
}

void StdPoly(GrafVerb verb, PolyHandle poly) {
  if (!gVDRCurrentPort || !poly || !*poly)
    return;
  // The header takes 10 bytes, the size field and the bounding box, and each point 4. A polySize
  // of 30 therefore means 5 points.
  SInt32 count = ((*poly)->polySize - 10) / 4;
  if (count < 2)
    return;
  ScratchArray<Point32> buffer(count);
  Point32 *pts = buffer.items;
  if (!pts)
    return;
  for (SInt32 k = 0; k < count; ++k)
    pts[k] = Point32{(*poly)->polyPoints[k].v, (*poly)->polyPoints[k].h};
  polyPoints(gVDRCurrentPort, verb, pts, count, true);
}

void StdRgn(GrafVerb verb, RgnHandle rgn) {
  VDRPort *p = gVDRCurrentPort;
  if (!p || !rgn || !penVisible(p) || EmptyRgn(rgn))
    return;
  if (verb == kQDGrafVerbFrame && p->state.penWidth <= 0)
    return;
  // GDI frames a region with a brush, not a pen, so framing is prepared as a paint and takes the
  // pen's pattern and colour through p->brush.
  HDC hdc = prepareFill(p, verb == kQDGrafVerbFrame ? GrafVerb(kQDGrafVerbPaint) : verb, false);
  if (!hdc)
    return;
  // The leading :: picks GDI's functions, as this file defines vdr functions with the same names.
  // FrameRgn needs the brush passed in, PaintRgn uses the one selected in the DC, and InvertRgn
  // uses none.
  auto draw = [&](HDC dc) {
    switch (verb) {
    case kQDGrafVerbFrame:
      ::FrameRgn(dc, VDRHRGN(rgn), p->brush, p->state.penWidth, p->state.penWidth);
      break;
    case kQDGrafVerbInvert:
      ::InvertRgn(dc, VDRHRGN(rgn));
      break;
    case kQDGrafVerbPaint:
    case kQDGrafVerbErase:
    case kQDGrafVerbFill:
      ::PaintRgn(dc, VDRHRGN(rgn));
      break;
    default:
      break;
    }
  };
  bool second = gSecondPass && verb != kQDGrafVerbInvert;
  draw(hdc);
  if (second && (hdc = prepareSecondPass(p)))
    draw(hdc);
}

// The standard procedure takes no notice of the mask region; only a replacement in the port's
// table can use it.
void VDRStdBits(HBITMAP bitmap, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle) {
  VDRPort *p = gVDRCurrentPort;
  if (!p || !bitmap || !src || !dst || !penVisible(p))
    return;
  HDC scratch = VDRGetScratchDC();
  HGDIOBJ old = SelectObject(scratch, bitmap);
  DIBSECTION dib{};
  // GetObject fills just the leading BITMAP part for an ordinary bitmap and the whole structure
  // for a DIB section. Either size gives a valid bit depth.
  bool oneBit = GetObjectA(bitmap, sizeof dib, &dib) >= int(sizeof(BITMAP)) &&
                dib.dsBm.bmBitsPixel == 1;
  SInt16 m = mode & 7;
  VDRSetOperationColours(p, m);
  if (m == 2) {
    p->opBkColor = kVDRWhiteRef;
    p->dirty |= kVDRDirtyColours;
  }
  HDC hdc = VDRPreparePortDC(VDRPortRef(p), true, kVDRDirtyColours);
  if (hdc) {
    SetStretchBltMode(hdc, oneBit ? BLACKONWHITE : HALFTONE);
    // HALFTONE requires the brush origin to be set again after the stretch mode. The origin
    // follows the port in an 8-pixel cycle: an originH of 3 gives 5.
    SetBrushOrgEx(hdc, -p->originH & 7, -p->originV & 7, nullptr);
    int dw = dst->right - dst->left, dh = dst->bottom - dst->top;
    int sw = src->right - src->left, sh = src->bottom - src->top;
    if (m == 1 && oneBit) {
      // A one-bit source in Or mode takes the same two steps as patterned drawing: mask with black
      // on white, then merge the fore colour over black, leaving the source's white pixels
      // untouched.
      SetTextColor(hdc, kVDRBlackRef);
      SetBkColor(hdc, kVDRWhiteRef);
      StretchBlt(hdc, dst->left, dst->top, dw, dh, scratch, src->left, src->top, sw, sh, SRCAND);
      SetTextColor(hdc, p->foreColor);
      SetBkColor(hdc, kVDRBlackRef);
      StretchBlt(hdc, dst->left, dst->top, dw, dh, scratch, src->left, src->top, sw, sh,
                 SRCPAINT);
      // The colours were set directly on the DC, so the port's record no longer matches it and
      // they must be applied again.
      p->dirty |= kVDRDirtyColours;
    } else {
      StretchBlt(hdc, dst->left, dst->top, dw, dh, scratch, src->left, src->top, sw, sh,
                 kBitsRop[m]);
    }
  }
  // Reached even when no DC could be prepared. A bitmap can be selected into only one DC at a time
  // and cannot be deleted while selected, so it must not stay in the scratch DC.
  SelectObject(scratch, old);
  if (m == 1 || m == 2) {
    p->opBkColor = p->backColor;
    p->dirty |= kVDRDirtyColours;
  }
}

// The table is filled by position, so the entries must keep the order of the fields in
// VDRGrafProcs. A caller can fill a table here, replace single entries and install it with
// VDRSetPortProcs.
void VDRSetStdProcs(VDRGrafProcs *procs) {
  if (!procs)
    return;
  *procs = VDRGrafProcs{StdText,       VDRStdLine32, StdLine,      VDRStdRect32,
                        StdRect,       VDRStdRRect32, StdRRect,    VDRStdOval32,
                        StdOval,       VDRStdArc32,  StdArc,       VDRStdPoly32,
                        StdPoly,       StdRgn,       VDRStdBits,   [] {}};
}

void VDRSetPortProcs(GrafPtr port, const VDRGrafProcs *procs) {
  VDRPort *p = port ? VDRPortOf(port) : gVDRCurrentPort;
  // Only the pointer is kept, so the table must live as long as the port uses it. Null brings back
  // the standard procedures.
  if (p)
    p->procs = procs;
}

void VDRCallPrepareProc() {
  if (gVDRCurrentPort && gVDRCurrentPort->procs && gVDRCurrentPort->procs->prepare)
    gVDRCurrentPort->procs->prepare();
}

// --- Shape calls ------------------------------------------------------------------------------------

namespace {

// A null result, or a null entry in the table, makes the calls below use the standard procedure.
// StdRect and its kind do not look at the table, so a replacement may call them without looping.
const VDRGrafProcs *procsOf() { return gVDRCurrentPort ? gVDRCurrentPort->procs : nullptr; }

void rectVerb(GrafVerb verb, const Rect *r) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->rect)
    procs->rect(verb, r);
  else
    StdRect(verb, r);
}

void ovalVerb(GrafVerb verb, const Rect *r) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->oval)
    procs->oval(verb, r);
  else
    StdOval(verb, r);
}

void rrectVerb(GrafVerb verb, const Rect *r, SInt16 w, SInt16 h) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->rrect)
    procs->rrect(verb, r, w, h);
  else
    StdRRect(verb, r, w, h);
}

void arcVerb(GrafVerb verb, const Rect *r, SInt16 start, SInt16 arc) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->arc)
    procs->arc(verb, r, start, arc);
  else
    StdArc(verb, r, start, arc);
}

void polyVerb(GrafVerb verb, PolyHandle poly) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->poly)
    procs->poly(verb, poly);
  else
    StdPoly(verb, poly);
}

// Fill: the pattern in copy mode through the paint path.
struct FillPenGuard {
  PenState saved;
  explicit FillPenGuard(const Pattern *pat) {
    GetPenState(&saved);
    PenPat(pat);
    PenMode(patCopy);
  }
  ~FillPenGuard() { SetPenState(&saved); }
  FillPenGuard(const FillPenGuard &) = delete;
  FillPenGuard &operator=(const FillPenGuard &) = delete;
};

} // namespace

// Uses the rect32 entry, which is separate from rect: replacing one does not affect calls that go
// through the other.
void VDRRect32Verb(GrafVerb verb, const Rect32 *r) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->rect32)
    procs->rect32(verb, r);
  else
    VDRStdRect32(verb, r);
}

void VDRRgnVerb(GrafVerb verb, RgnHandle rgn) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->rgn)
    procs->rgn(verb, rgn);
  else
    StdRgn(verb, rgn);
}

namespace {

// Polygon recording (OpenPoly to ClosePoly): LineTo and Line add points to
// the handle instead of drawing.
PolyHandle gRecording = nullptr;
// Lines are recorded only while this port is current. Drawing in another port goes on as usual
// during a recording.
VDRPort *gRecordingPort = nullptr;

bool addPolyPoint(SInt16 h, SInt16 v) {
  struct Polygon *p = *gRecording;
  // polySize is a signed 16-bit field, so the size may not pass 0x7FFF. That allows 8189 points,
  // 32766 bytes. On failure the polygon keeps its old size and points.
  SInt32 size = p->polySize + SInt32(sizeof(Point));
  if (size > 0x7FFF || !ResizeHandle(reinterpret_cast<Handle>(gRecording), size))
    return false;
  // Resizing may move the block, so the pointer has to be read again. The index comes from the old
  // polySize, which is raised only after the point is stored.
  p = *gRecording;
  SInt32 count = (p->polySize - 10) / 4;
  p->polyPoints[count] = Point{v, h};
  p->polySize = SInt16(size);
  return true;
}

bool recordLine(SInt16 h, SInt16 v) {
  if (!gRecording || gRecordingPort != gVDRCurrentPort)
    return false;
  // The first line also records where the pen stands, so a MoveTo before it sets the polygon's
  // starting point. True tells the caller that the line is dealt with and must not be drawn.
  if ((*gRecording)->polySize == 10)
    addPolyPoint(SInt16(gVDRCurrentPort->state.penH), SInt16(gVDRCurrentPort->state.penV));
  addPolyPoint(h, v);
  gVDRCurrentPort->state.penH = h;
  gVDRCurrentPort->state.penV = v;
  return true;
}

} // namespace

// Only one polygon can be recorded at a time; a second call returns null and leaves the first
// running. The caller keeps the handle and releases it with KillPoly.
PolyHandle OpenPoly() {
  if (gRecording || !gVDRCurrentPort)
    return nullptr;
  Handle h = AllocHandleClear(nullptr, 10);
  if (!h)
    return nullptr;
  gRecording = reinterpret_cast<PolyHandle>(h);
  (*gRecording)->polySize = 10;
  gRecordingPort = gVDRCurrentPort;
  return gRecording;
}

void ClosePoly() {
  if (!gRecording)
    return;
  struct Polygon *p = *gRecording;
  SInt32 count = (p->polySize - 10) / 4;
  Rect box = {0, 0, 0, 0};
  for (SInt32 k = 0; k < count; ++k) {
    Point pt = p->polyPoints[k];
    // The first point starts the box, so the origin is not drawn into it. Points (10, 20) and (30,
    // 5), given as h and v, yield left 10, top 5, right 30, bottom 20. A polygon without points
    // keeps an all-zero box.
    if (k == 0) {
      box = Rect{pt.v, pt.h, pt.v, pt.h};
      continue;
    }
    box.top = std::min(box.top, pt.v);
    box.left = std::min(box.left, pt.h);
    box.bottom = std::max(box.bottom, pt.v);
    box.right = std::max(box.right, pt.h);
  }
  p->polyBBox = box;
  gRecording = nullptr;
  gRecordingPort = nullptr;
}

void KillPoly(PolyHandle poly) {
  // Ends a recording still in progress, so that gRecording does not go on pointing at a freed
  // handle.
  if (poly == gRecording)
    ClosePoly();
  MemFree(reinterpret_cast<Handle>(poly));
}

void vdr::LineTo(SInt16 h, SInt16 v) {
  // Recording comes before the port's procedures, so a replaced line procedure sees nothing of a
  // polygon being built.
  if (recordLine(h, v))
    return;
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->line)
    procs->line(Point{v, h});
  else
    StdLine(Point{v, h});
}

void Line(SInt16 dh, SInt16 dv) {
  if (gVDRCurrentPort)
    LineTo(SInt16(gVDRCurrentPort->state.penH + dh), SInt16(gVDRCurrentPort->state.penV + dv));
}

// Unlike LineTo, this call does not look at the recording: it draws even while a polygon is open
// and adds no point.
void VDRLineTo32(SInt32 h, SInt32 v) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->line32)
    procs->line32(h, v);
  else
    VDRStdLine32(h, v);
}

void vdr::FrameRect(const Rect *r) { rectVerb(kQDGrafVerbFrame, r); }
void vdr::PaintRect(const Rect *r) { rectVerb(kQDGrafVerbPaint, r); }
void vdr::EraseRect(const Rect *r) { rectVerb(kQDGrafVerbErase, r); }
void vdr::InvertRect(const Rect *r) { rectVerb(kQDGrafVerbInvert, r); }
void vdr::FillRect(const Rect *r, const Pattern *pat) {
  FillPenGuard guard(pat);
  rectVerb(kQDGrafVerbPaint, r);
}

void FrameOval(const Rect *r) { ovalVerb(kQDGrafVerbFrame, r); }
void PaintOval(const Rect *r) { ovalVerb(kQDGrafVerbPaint, r); }
void EraseOval(const Rect *r) { ovalVerb(kQDGrafVerbErase, r); }
void InvertOval(const Rect *r) { ovalVerb(kQDGrafVerbInvert, r); }
void FillOval(const Rect *r, const Pattern *pat) {
  FillPenGuard guard(pat);
  ovalVerb(kQDGrafVerbPaint, r);
}

void FrameRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectVerb(kQDGrafVerbFrame, r, w, h); }
void PaintRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectVerb(kQDGrafVerbPaint, r, w, h); }
void EraseRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectVerb(kQDGrafVerbErase, r, w, h); }
void InvertRoundRect(const Rect *r, SInt16 w, SInt16 h) { rrectVerb(kQDGrafVerbInvert, r, w, h); }
void FillRoundRect(const Rect *r, SInt16 w, SInt16 h, const Pattern *pat) {
  FillPenGuard guard(pat);
  rrectVerb(kQDGrafVerbPaint, r, w, h);
}

void FrameArc(const Rect *r, SInt16 s, SInt16 a) { arcVerb(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect *r, SInt16 s, SInt16 a) { arcVerb(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect *r, SInt16 s, SInt16 a) { arcVerb(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect *r, SInt16 s, SInt16 a) { arcVerb(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect *r, SInt16 s, SInt16 a, const Pattern *pat) {
  FillPenGuard guard(pat);
  arcVerb(kQDGrafVerbPaint, r, s, a);
}

void vdr::FrameRgn(RgnHandle rgn) { VDRRgnVerb(kQDGrafVerbFrame, rgn); }
void vdr::PaintRgn(RgnHandle rgn) { VDRRgnVerb(kQDGrafVerbPaint, rgn); }
void vdr::EraseRgn(RgnHandle rgn) { VDRRgnVerb(kQDGrafVerbErase, rgn); }
void vdr::InvertRgn(RgnHandle rgn) { VDRRgnVerb(kQDGrafVerbInvert, rgn); }
void vdr::FillRgn(RgnHandle rgn, const Pattern *pat) {
  FillPenGuard guard(pat);
  VDRRgnVerb(kQDGrafVerbPaint, rgn);
}

void VDRDrawBits(HBITMAP bitmap, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle mask) {
  const VDRGrafProcs *procs = procsOf();
  if (procs && procs->bits)
    procs->bits(bitmap, src, dst, mode, mask);
  else
    VDRStdBits(bitmap, src, dst, mode, mask);
}

// --- Polygons -------------------------------------------------------------------------------------

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv) {
  if (!poly || !*poly)
    return;
  struct Polygon *p = *poly;
  // The box moves with the points, so it need not be worked out again after an offset.
  SInt32 count = (p->polySize - 10) / 4;
  for (SInt32 k = 0; k < count; ++k) {
    p->polyPoints[k].h = SInt16(p->polyPoints[k].h + dh);
    p->polyPoints[k].v = SInt16(p->polyPoints[k].v + dv);
  }
  OffsetRect(&p->polyBBox, dh, dv);
}

void FramePoly(PolyHandle poly) { polyVerb(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { polyVerb(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { polyVerb(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { polyVerb(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern *pat) {
  FillPenGuard guard(pat);
  polyVerb(kQDGrafVerbPaint, poly);
}

// --- Pixels ---------------------------------------------------------------------------------------

void GetCPixel(SInt16 h, SInt16 v, RGBColor *cPix) {
  if (!cPix)
    return;
  *cPix = kVDRWhiteRGB;
  HDC hdc = VDRPreparePortDC(nullptr, true, 0);
  if (!hdc)
    return;
  // White stays as the answer when there is no DC or when GetPixel fails, as it does for a point
  // outside the clipping region.
  COLORREF c = GetPixel(hdc, h, v);
  if (c != CLR_INVALID)
    VDRColorRefToRGB(c, cPix);
}


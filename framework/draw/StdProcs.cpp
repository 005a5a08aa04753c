// StdProcs.cpp - the standard procedure table, the tables of the procedures and the steps the two programs' procedures share (the pen rule's guard, scaled shapes, line ends and regions).
#include "framework/draw/StdProcs.h"

#include "framework/draw/DisplayList.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/Scaling.h"
#include "framework/draw/TextProcs.h"

#include "framework/window/Framework.h"

const int16_t gQZRenderCodeMap[5] = {2, 1, 5, 0, 1};
const int16_t g45WidthTable[14] = {0, 1, 2, 3, 4, 4, 5, 6, 6, 7, 8, 9, 9, 10};

VXGrafProcs *VXSetStdGrafProcs(VXGrafProcs *table) {
  *table = VXGrafProcs{
      VXStdText,          // 0 text
      VXStdLine,          // 1 line
      VXStdRect,          // 2 rect
      VXStdOval,          // 3 oval
      VXStdRRect,         // 4 rRect
      VXStdAngleArc,      // 5 angleArc
      VXStdPoly,          // 6 poly
      VXStdRgn,           // 7 rgn
      VXStdPixels,        // 8 pixels
      VXStdRoundLine,     // 9 roundLine
      VXLStdText,         // 10 lText
      VXLStdLine,         // 11 lLine
      VXLStdRect,         // 12 lRect
      VXLStdOval,         // 13 lOval
      VXLStdAngleArc,     // 14 lAngleArc
      VXLStdPoly,         // 15 lPoly
      VXStdRenderRect,    // 16 renderRect
      VXStdRenderEllipse, // 17 renderEllipse
  };
  return table;
}

// --- Shared steps ------------------------------------------------------------------------------

PenRuleGuard::PenRuleGuard() { changed_ = ScalePenSize(nullptr, _vx.currentWindow, &pen_, &size_); }

PenRuleGuard::~PenRuleGuard() {
  if (changed_)
    PenSize(pen_.h, pen_.v);
}

bool VXScaleShapeRect(const Rect *rect, Rect *scaled) {
  if (CBEmptyRect(rect))
    return false;
  *scaled = *rect;
  RectToNoEmptyScale(_vx.currentWindow, scaled);
  return true;
}

// A line from the pen to (h, v) at the window's scale is drawn with its
// ends scaled under the pen rule (the caret line moved by the platform's
// shift), and the pen is left at the unscaled end.
void VXStdLine(int16_t h, int16_t v) {
  if (DLRecording())
    return DLRecordLine(h, v, 0, false);
  VXWindow *w = _vx.currentWindow;
  int32_t factors[2];
  if (!GetScalingNumerators(w, factors)) {
    LineTo(h, v);
    return;
  }
  Point ends[2];
  GetPen(&ends[0]);
  ends[1] = {v, h};
  PointsToScale(w, ends, 2);
  {
    PenRuleGuard pen;
    if (gDrawingCaretLine) {
      gDrawingCaretLine = 0;
      const int16_t shift = VXCaretLineShift(pen.savedSize());
      ends[0].h = int16_t(ends[0].h + shift);
      ends[1].h = int16_t(ends[1].h + shift);
    }
    MoveTo(ends[0].h, ends[0].v);
    LineTo(ends[1].h, ends[1].v);
  }
  MoveTo(h, v);
}

RgnHandle VXScaleDrawRgn(RgnHandle region) {
  VXWindow *w = _vx.currentWindow;
  int32_t factors[2];
  if (!GetScalingNumerators(w, factors) || !gScaledDrawRgn)
    return region;
  CopyRgn(region, gScaledDrawRgn);
  return VXScaleRgn(w, gScaledDrawRgn, true);
}

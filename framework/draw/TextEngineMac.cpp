// TextEngineMac.cpp - the Mac program's form of the text engine's caret and selection: one XOR stroke left of the caret point, the selection inverted in the highlight colour, and rows as tall as the style's metrics.
//
// Both the caret and the highlight are XOR operations here: drawing the
// same thing twice takes it off, so showing and removing a selection are
// one operation.
#include "framework/draw/TextEnginePrivate.h"

#include "framework/draw/DrawInterface.h"

namespace {

constexpr uint8_t kXorMode = 2; // framework draw mode of an XOR pen

} // namespace

void DrawTECaretStroke(VXTEHandle te) {
  VXPenNormal();
  VXSetDrawMode(kXorMode);
  gDrawingCaretLine = 1;
  const Point p = (*te)->caretPoint;
  VXMoveTo(p.h - 1, p.v - (*te)->ascent);
  VXLine(0, int16_t((*te)->ascent - 1));
  gDrawingCaretLine = 0;
}

// PaintTESelection: an active record inverts the area in the highlight
// colour; an inactive one frames it with an XOR pen when it shows inactive
// selections, else draws nothing.
void PaintTESelection(VXTEHandle te, RgnHandle region, bool) {
  const VXTERecord *r = *te;
  if (r->active) {
    VXRgnDispatch(region, kVXVerbInvert);
    return;
  }
  if (!(r->features & kVXTEOutlineInactive))
    return;
  VXPenState pen;
  VXGetPenState(&pen);
  VXPenNormal();
  VXSetDrawMode(kXorMode);
  VXRgnDispatch(region, kVXVerbFrame);
  VXSetPenState(&pen);
}

int16_t TEExtraDescent(TextStyle *) { return 0; }

// TextEngineWin.cpp - the Windows program's form of the text engine's caret and selection: a caret of three XOR strokes, the selection painted in the system's highlight colours instead of inverted, and one pixel more below each row of "MS Sans Serif".
//
// Showing a selection erases its area in the highlight colour and draws
// its characters again in the highlight text colour; removing it erases
// the area in the record's back colour and draws them in the record's
// colours. Neither is an XOR operation, so the engine says which it wants.
// An inactive record shows no selection at all.
#include "framework/draw/TextEnginePrivate.h"

#include "framework/draw/DrawInterface.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr uint8_t kXorMode = 2;                      // framework draw mode of an XOR pen
constexpr int16_t kCaretPens[] = {2, 1, 2};          // pen sizes of the caret's three strokes
constexpr char kTallerFont[] = "MS Sans Serif";      // rows one pixel taller (descent + 1)

} // namespace

void DrawTECaretStroke(VXTEHandle te) {
  VXPenNormal();
  VXSetDrawMode(kXorMode);
  const Point p = (*te)->caretPoint;
  const int16_t ascent = (*te)->ascent;
  for (int16_t size : kCaretPens) {
    VXSetPenWidth(size);
    gDrawingCaretLine = 1; // the scaled line clears it after each stroke
    VXMoveTo(p.h, p.v - ascent);
    VXLine(0, int16_t(ascent - 1));
  }
  gDrawingCaretLine = 0;
}

void PaintTESelection(VXTEHandle te, RgnHandle region, bool show) {
  const VXTERecord *r = *te;
  if (!r->active)
    return;
  if (show) {
    VXSetBackColor(ColorFromCOLORREF(GetSysColor(COLOR_HIGHLIGHT)));
    VXSetForeColor(ColorFromCOLORREF(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  }
  RgnHandle saved = NewRgn(), clip = NewRgn();
  VXGetClipRgn(saved);
  SectRgn(region, saved, clip);
  VXSetClipRgn(clip);
  VXRgnDispatch(region, kVXVerbErase);
  Rect bounds;
  GetRegionBounds(region, &bounds);
  DrawTELines(te, &bounds);
  VXSetClipRgn(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
  r = *te;
  VXSetForeColor(r->foreColor);
  VXSetBackColor(r->backColor);
}

int16_t TEExtraDescent(TextStyle *style) {
  char name[256] = "";
  GetStyleFont(style, name);
  return _stricmp(name, kTallerFont) == 0 ? 1 : 0;
}

// StdProcs.cpp - the standard procedure table and the tables of the procedures, shared by both programs.
#include "framework/draw/StdProcs.h"

#include "framework/draw/TextProcs.h"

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

// ViewsWin.cpp - the Windows program's resize grip of a divided view.
#include "framework/window/Views.h"

#include "carbon/QuickDraw.h"

// The Windows program has no grip pictures: the square is framed, as the
// Mac program frames it when its picture is missing.
void CXDrawResizeGrip(CGrafPtr, const Rect &square, uint8_t) { FrameRect(&square); }

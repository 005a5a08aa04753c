// GeometryWin.cpp - the Windows program's part of window geometry: a printing window's page and the port buffer, which Windows ports do not have.
#include "framework/window/Geometry.h"

#include "framework/window/VXWindows.h"

// FIXME: printing windows get their page from the Windows printing session
// once it is built; until then a printing window has no page.
void GetPrintingPageRect(VXWindow *, Rect *out) { *out = Rect{0, 0, 0, 0}; }

// Windows ports draw straight into the window: nothing is held back.
void FlushDirtyPortBuffer(VXWindow *) {}

// PortSetup.h - the start state of the drawing tests: the window's port current, a plain black pen on white, the content erased.
#pragma once

#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"

inline void ResetPortToBlackOnWhite(WindowRef window) {
  SetPortWindowPort(window);
  PenNormal();
  RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  Rect all;
  GetWindowPortBounds(window, &all);
  EraseRect(&all);
}

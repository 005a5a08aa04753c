// WindowLookupWin.cpp - the Windows program's window of a port (the layer's window record is its port) and overlay windows, which it does not have.
#include "framework/window/WindowLookup.h"

CXWindow *GetCXWindowFromOverlay(WindowRef) { return nullptr; }

WindowRef CBGetWindowFromPort(CGrafPtr port) {
  for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
    if (GetWindowPort(window) == port)
      return window;
  return nullptr;
}

// WindowLookupMac.cpp - the Mac program's overlay windows and the window of a port.
//
// The framework lays transparent overlay windows (class 14) over its
// windows; an overlay names its CX window in its 'CORX'/'CXWi' property,
// which holds the pointer itself (pointer-sized).
#include "framework/window/WindowLookup.h"

#include "framework/window/Framework.h"

#include "carbon/Gestalt.h"
#include "carbon/MacErrors.h"

CXWindow *GetCXWindowFromOverlay(WindowRef window) {
  WindowClass windowClass = 0;
  if (!window || GetWindowClass(window, &windowClass) != noErr || windowClass != kOverlayWindowClass)
    return nullptr;
  CXWindow *cx = nullptr;
  if (GetWindowProperty(window, kCXOverlayCreator, kCXOverlayTag, sizeof cx, nullptr, &cx) != noErr)
    return nullptr;
  return cx;
}

WindowRef CBGetWindowFromPort(CGrafPtr port) {
  static SInt32 version = -1;
  if (version < 0 && Gestalt(gestaltSystemVersion, &version) != noErr)
    version = 0;
  if (version >= 0x1000)
    return GetWindowFromPort(port);
  for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
    if (GetWindowPort(window) == port)
      return window;
  return nullptr;
}

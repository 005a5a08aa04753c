// WindowLookupMac.cpp - the Mac program's lookup of the CX window of a Carbon window or port, overlay windows included.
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

CXWindow *GetCXWindowFromWindow(WindowRef window) {
  if (!window)
    return nullptr;
  for (CXWindow *cx = _mx.windowList; cx; cx = cx->next)
    if (cx->window == window)
      return cx;
  return GetCXWindowFromOverlay(window);
}

CXWindow *GetCXWindowFromPort(CGrafPtr port) {
  if (!port)
    return nullptr;
  for (CXWindow *cx = _mx.windowList; cx; cx = cx->next)
    if (cx->port == port)
      return cx;
  return GetCXWindowFromOverlay(CBGetWindowFromPort(port));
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

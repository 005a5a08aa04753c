// CXWindowsWin.cpp - the Windows program's CX windows: creation in two halves (the record, then the Carbon handler), destruction, zooming and window drags.
//
// The layer's window record is the port itself. Document windows are MDI
// children of the frame, floating windows and dialogs pop-up windows; the
// framework sets the cursor itself, so a new window's class cursor is
// cleared (the class slot holds a handle: it is written pointer-sized).
#include "framework/window/CXWindows.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"

#include "framework/draw/ToolTips.h"

#include "foundation/Memory.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/Controls.h"
#include "carbon/MacErrors.h"
#include "carbon/Regions.h"

namespace {

// Clears the class cursor of the window, so that Windows does not set it
// over the framework's (the slot is pointer-sized on a 64-bit system).
void clearClassCursor(WindowRef window) {
  VDRWindow *w = VDRLookupWindow(window);
  if (HWND hwnd = w ? VDRHwndOf(w) : nullptr)
    (void)SetClassLongPtrA(hwnd, GCLP_HCURSOR, 0);
}

} // namespace

void CXAdaptNewWindow(CXWindow *cx, uint32_t cxFlags) {
  if (cxFlags & kCXWindowTooltipLike)
    return;
  clearClassCursor(cx->window);
  VDRSetWindowFileDrop(cx->window, true); // files dropped on it come as drop requests
}

void CXReleaseWindowPorts(CXWindow *) {} // no Quartz port

// Windows zooms between the restored and the maximised state; there is no
// ideal size.
void CXZoomWindow(CXWindow *cxWindow, WindowPartCode part, uint8_t select) {
  FocusGuard focus;
  ZoomWindow(cxWindow->window, part, select);
}

// The layer drags within the MDI client area (or the screen) itself.
void StdMXDragMsg(CXWindow *cxWindow, CXMessage *message) { DragWindow(cxWindow->window, message->where, nullptr); }

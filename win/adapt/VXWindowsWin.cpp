// VXWindowsWin.cpp - the Windows program's creation of framework windows: classes to the layer's window classes, the top-level path, the shared record set-up, off-screen windows, and the windows a modal window disables.
//
// No window here has a Quartz port. While a modal loop runs for an
// on-screen window, the record holds the list of windows it disabled: a
// ChunkyBlock of 32-bit window ids, -1 standing for the main frame window
// (which takes every MDI child with it).
#include "framework/window/VXWindows.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"
#include "framework/window/VXEvents.h"
#include "framework/window/Views.h"

#include "framework/draw/PixelImages.h"

#include "foundation/ChunkyBlocks.h"
#include "foundation/Memory.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/MacErrors.h"
#include "carbon/QuickDrawText.h"

#include <cstring>

namespace {

constexpr int32_t kFrameWindowId = -1;   // a disabled-list entry: the main frame window
constexpr int32_t kIdsPerChunk = 4;

HWND hwndOfWindow(VXWindow *window) {
  VDRWindow *w = window && window->cxWindow ? VDRLookupWindow(window->cxWindow->window) : nullptr;
  return w ? VDRHwndOf(w) : nullptr;
}

ChunkyBlock &disabledList(VXWindow *window) { return window->disabledWindows; }

void recordDisabled(ChunkyBlock list, int32_t id) {
  if (auto *slot = static_cast<int32_t *>(VXChunkyAlloc(list, 1, nullptr)))
    *slot = id;
}

} // namespace

VXWindow *VXCreateWindow(Pool pool, uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                         int32_t, uint32_t windowFlags, VXWindow *behind, const Rect *clientRect,
                         const char *title, int32_t reserved, void *userData, VXEventHandler handler) {
  uint32_t oneShotFlags = _vx.oneShotPanelFlags;
  _vx.oneShotPanelFlags = 0;
  if (!clientRect)
    return nullptr;
  const VXTopLevelFrame frame = VXCalcTopLevelFrame(windowClass, style, creationFlags, *clientRect);
  if (reserved > 0 && windowClass == kVXClassDocument)
    VDRSetNextWindowIcon(int16_t(reserved)); // the document window's icon resource
  CXWindow *cx = nullptr;
  if (CXCreateNewWindow(frame.carbonClass, frame.attributes, &frame.content, nullptr, frame.cxFlags,
                        VXCoreWindowMsgProc, &cx) != noErr)
    return nullptr;
  VXPlaceNewWindow(cx->window, behind, title);
  return VXMakeTopLevelWindow(cx, pool, windowClass, frame.style, creationFlags, oneShotFlags, windowFlags,
                              userData, handler);
}

void VXAttachOffScreenImage(VXWindow *window, VXPixelImageRecord *image) {
  (void)VXSetWindowImage(window, image);
}

void VXReleaseWindowPorts(VXWindow *window) {
  if (window->type == kVXWindowOnScreen) {
    EnableOtherWindows(window); // a modal window that goes gives the others back
    return;
  }
  if (window->type != kVXWindowOffScreen || !window->port)
    return;
  (void)VXSetWindowImage(window, nullptr);
  CXUnregisterPort(window->port);
  DisposePort(window->port);
  window->port = nullptr;
}

// --- Modal windows ----------------------------------------------------------------------------------

void DisableOtherWindows(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen || !window->cxWindow)
    return;
  ChunkyBlock &list = disabledList(window);
  if (!list && !(list = VXCreateChunkyBlock(gGenPool, sizeof(int32_t), kIdsPerChunk, 0)))
    return;
  HWND modal = hwndOfWindow(window);
  bool modalIsChild = modal && VDRIsMDIChild(modal);
  for (VXWindow *other = VXGetNextVisibleWindow(nullptr, 8, 1); other;
       other = VXGetNextVisibleWindow(other, 8, 1)) {
    HWND hwnd = other == window ? nullptr : hwndOfWindow(other);
    if (!hwnd)
      continue;
    if (!modalIsChild && VDRIsMDIChild(hwnd))
      break; // the frame below takes the MDI children with it
    (void)VDRNestedEnableWindow(hwnd, false);
    recordDisabled(list, other->id);
  }
  if (!modalIsChild)
    if (HWND frame = VDRGetFrameWindow()) {
      (void)VDRNestedEnableWindow(frame, false);
      recordDisabled(list, kFrameWindowId);
    }
}

void EnableOtherWindows(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen)
    return;
  ChunkyBlock &list = disabledList(window);
  if (!list)
    return;
  int32_t count = ChunkyHeader(list)->count;
  for (int32_t k = 0; k < count; ++k) {
    int32_t id = *static_cast<const int32_t *>(VXChunkyItemPtr(list, k));
    HWND hwnd = id == kFrameWindowId ? VDRGetFrameWindow() : hwndOfWindow(VXGetWindowFromId(id));
    if (hwnd) // a window destroyed meanwhile is skipped
      (void)VDRNestedEnableWindow(hwnd, true);
  }
  VXDestroyChunkyBlock(list);
  list = nullptr;
}

void VXWaitUpdateWindows() { CXWaitUpdateWindows(); }

void VXInitWindowPorts(VXWindow *) {} // Windows windows have no Quartz ports

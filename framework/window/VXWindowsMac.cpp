// VXWindowsMac.cpp - the Mac program's creation of framework windows: classes to Carbon classes and attributes, the top-level path, the shared record set-up and off-screen windows.
#include "framework/window/VXWindows.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/Panels.h"
#include "framework/window/VXEvents.h"
#include "framework/window/Views.h"

#include "framework/draw/PixelImages.h"
#include "framework/draw/PrintSession.h"
#include "framework/draw/QuartzPorts.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/MacErrors.h"
#include "carbon/QuickDrawText.h"

#include <cstring>

namespace {


} // namespace

VXWindow *VXCreateWindow(Pool pool, uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                         int32_t, uint32_t windowFlags, VXWindow *behind, const Rect *clientRect,
                         const char *title, int32_t, void *userData, VXEventHandler handler) {
  uint32_t oneShotFlags = _vx.oneShotPanelFlags;
  _vx.oneShotPanelFlags = 0;
  if (!clientRect)
    return nullptr;
  const VXTopLevelFrame frame = VXCalcTopLevelFrame(windowClass, style, creationFlags, *clientRect);
  CXWindow *cx = nullptr;
  if (CXCreateNewWindow(frame.carbonClass, frame.attributes, &frame.content, nullptr, frame.cxFlags,
                        VXCoreWindowMsgProc, &cx) != noErr)
    return nullptr;
  WindowRef carbonWindow = cx->window;
  if (windowClass == kVXClassPlain) {
    (void)SetWindowActivationScope(carbonWindow, kWindowActivationScopeNone);
    (void)SetWindowGroup(carbonWindow, GetWindowGroupOfClass(kHelpWindowClass));
  }
  VXPlaceNewWindow(carbonWindow, behind, title);

  Rect largest;
  VXCalcMaxWindowRect(windowClass, frame.style, creationFlags, nullptr, &largest);
  cx->idealWidth = int16_t(largest.right - largest.left + frame.strips.h);
  cx->idealHeight = int16_t(largest.bottom - largest.top + frame.strips.v);

  return VXMakeTopLevelWindow(cx, pool, windowClass, frame.style, creationFlags, oneShotFlags, windowFlags,
                              userData, handler);
}

// The port's own pixel map goes once the image's has taken its place.
void VXAttachOffScreenImage(VXWindow *window, VXPixelImageRecord *image) {
  PixMapHandle own = GetPortPixMap(window->port);
  (void)VXSetWindowImage(window, image);
  if (own && own != GetPortPixMap(window->port))
    DisposePixMapExceptTable(own);
}

void VXReleaseWindowPorts(VXWindow *window) {
  if (window->type == kVXWindowOnScreen)
    return; // its ports are its CX window's
  if (window->type == kVXWindowOffScreen) {
    // The image goes back to its owner (the port shows the default image);
    // the port is given a fresh pixel map of its own, with the main
    // device's colour table, so that disposing of it takes no image's.
    (void)VXSetWindowImage(window, nullptr);
    if (window->quartzPort)
      QZPortFree(window->quartzPort);
    window->quartzPort = nullptr;
    if (window->port) {
      CXUnregisterPort(window->port);
      CGrafPtr previous = nullptr;
      QDSwapPort(window->port, &previous);
      SetPortPix(NewPixMap());
      QDSwapPort(previous, nullptr);
      DisposePort(window->port);
      window->port = nullptr;
    }
    return;
  }
  if (window->printQZPort)
    QZPortFree(window->printQZPort);
  window->printQZPort = nullptr;
  if (PMPrintSession session = VXGetPrintSession())
    (void)PMSessionEndDocument(session);
}

void VXInitWindowPorts(VXWindow *window) {
  if (!_mx.quartzAllowed)
    return;
  if (window->type == kVXWindowOffScreen)
    window->quartzPort = QZPortAlloc(window->port);
  else if (window->type == kVXWindowPrinting)
    window->printQZPort = QZPortAlloc(window->port);
}

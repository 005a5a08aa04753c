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

constexpr int32_t kScaleOne = 0x1000000; // 1.0 in 8.24 fixed point
constexpr int16_t kPanelLimit = 32000;

struct CarbonClass {
  WindowClass windowClass;
  WindowAttributes attributes;
};

// The Carbon class and attributes of a framework class and style.
CarbonClass carbonClassFor(uint8_t windowClass, uint8_t style, uint32_t creationFlags) {
  auto when = [creationFlags](uint32_t flag, WindowAttributes attribute) {
    return (creationFlags & flag) ? attribute : WindowAttributes(kWindowNoAttributes);
  };
  WindowAttributes grow = when(kVXCreateGrowBox, kWindowResizableAttribute);
  WindowAttributes close = when(kVXCreateCloseBox, kWindowCloseBoxAttribute);
  WindowAttributes zoom = when(kVXCreateZoomBox, kWindowFullZoomAttribute);
  switch (windowClass) {
  case kVXClassDocument:
    return {kDocumentWindowClass, grow | zoom | kWindowCollapseBoxAttribute | close};
  case kVXClassDialog:
    if (style == 1)
      return {kDocumentWindowClass, grow | close};
    if (style == 3)
      return {kMovableModalWindowClass, grow};
    return {kModalWindowClass, kWindowNoAttributes};
  case kVXClassFloating:
    return {kFloatingWindowClass, grow | zoom | close | kWindowHideOnSuspendAttribute};
  case kVXClassPlain:
    return {kPlainWindowClass, kWindowNoActivatesAttribute};
  default:
    return {kDocumentWindowClass, 0x1F};
  }
}

void pstringFrom(const char *text, Str255 out) {
  size_t length = text ? std::strlen(text) : 0;
  if (length > 255)
    length = 255;
  out[0] = uint8_t(length);
  if (length)
    std::memcpy(out + 1, text, length);
}

} // namespace

VXWindow *CreateWindowRecord(Pool pool, uint8_t type, uint8_t windowClass, uint8_t style,
                             void *object) {
  auto *window = reinterpret_cast<VXWindow *>(AllocPtrClear(pool, sizeof(VXWindow)));
  if (!window)
    return nullptr;
  window->type = type;
  window->windowClass = windowClass;
  window->style = style;
  if (!(window->id = RegisterWindowId(window))) {
    MemFreePtr(window);
    return nullptr;
  }
  window->grafProcs = &_vx.stdGrafProcs;
  window->altView = -1;
  window->vScale = window->hScale = kScaleOne;
  window->textScaleV = window->textScaleH = 100;
  switch (type) {
  case kVXWindowOffScreen:
    window->port = static_cast<CGrafPtr>(object);
    (void)CXRegisterPort(window->port); // a restored focus finds it while the window lives
    if (_mx.quartzAllowed)
      window->quartzPort = QZPortAlloc(window->port);
    break;
  case kVXWindowPrinting:
    window->printRecord = static_cast<VXPrintRecord *>(object);
    window->port = _vx.scratchPort;
    if (!CXLivePortSerial(window->port)) // the scratch port outlives the window
      (void)CXRegisterPort(window->port);
    if (_mx.quartzAllowed)
      window->printQZPort = QZPortAlloc(window->port);
    break;
  default: {
    auto panel = static_cast<Panel>(object);
    window->panel = panel;
    window->cxWindow = (*panel)->window;
    window->view = (*panel)->view;
    (*panel)->owner = window;
    if (window->view)
      (*window->view)->window = window;
    if (windowClass <= kVXClassPlain)
      window->cxWindow->vxWindow = window;
    if (_vx.trackMouse)
      window->flags |= kVXWindowMouseMoved;
    break;
  }
  }
  return window;
}

VXWindow *VXCreateWindow(Pool pool, uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                         int32_t, uint32_t windowFlags, VXWindow *behind, const Rect *clientRect,
                         const char *title, int32_t, void *userData, VXEventHandler handler) {
  uint32_t oneShotFlags = _vx.oneShotPanelFlags;
  _vx.oneShotPanelFlags = 0;
  if (!clientRect)
    return nullptr;
  style = ValidateWindowStyle(windowClass, style);
  CarbonClass carbon = carbonClassFor(windowClass, style, creationFlags);
  Point strips = {0, 0};
  CalcDecorationWidths(windowClass, style, creationFlags, &strips);
  Rect content = *clientRect;
  content.bottom = int16_t(content.bottom + strips.v);
  content.right = int16_t(content.right + strips.h);

  uint32_t cxFlags = 0;
  if (windowClass == kVXClassPlain)
    cxFlags |= kCXWindowFrameworkPlain;
  if (creationFlags & kVXCreateQuartz)
    cxFlags |= kCXWindowQuartz;
  CXWindow *cx = nullptr;
  if (CXCreateNewWindow(carbon.windowClass, carbon.attributes, &content, nullptr, cxFlags,
                        VXCoreWindowMsgProc, &cx) != noErr)
    return nullptr;
  WindowRef carbonWindow = cx->window;
  if (windowClass == kVXClassPlain) {
    (void)SetWindowActivationScope(carbonWindow, kWindowActivationScopeNone);
    (void)SetWindowGroup(carbonWindow, GetWindowGroupOfClass(kHelpWindowClass));
  }
  if (behind && behind != reinterpret_cast<VXWindow *>(-1) && behind->type == kVXWindowOnScreen)
    SendBehind(carbonWindow, VXGetTopParent(behind)->cxWindow->window);
  Str255 ptitle;
  pstringFrom(title, ptitle);
  SetWTitle(carbonWindow, ptitle);

  Rect largest;
  VXCalcMaxWindowRect(windowClass, style, creationFlags, nullptr, &largest);
  cx->idealWidth = int16_t(largest.right - largest.left + strips.h);
  cx->idealHeight = int16_t(largest.bottom - largest.top + strips.v);

  Rect limits = {0, 0, kPanelLimit, kPanelLimit};
  Panel panel = NewPanel(cx, &limits, oneShotFlags, CXDefaultPanelMessage);
  View view = panel ? NewView(VXCoreViewMsgProc, VXViewFlagsForCreation(creationFlags), panel, 0, 0)
                    : nullptr;
  VXWindow *window = view ? CreateWindowRecord(pool, kVXWindowOnScreen, windowClass, style, panel)
                          : nullptr;
  if (!window) {
    CXDestroyWindow(cx);
    return nullptr;
  }
  if (windowClass == kVXClassDialog) {
    VXMakeWindowCurrent(window);
    TextFont(0);
  }
  return VXFinishTopLevelWindow(window, handler, windowFlags, creationFlags, userData);
}

VXWindow *VXCreateDocumentWindow(uint32_t creationFlags, const Rect *clientRect, const char *title,
                                 int32_t reserved, uint32_t windowFlags, int32_t value,
                                 void *userData, VXEventHandler handler) {
  Rect largest;
  if (!clientRect) {
    VXCalcMaxWindowRect(kVXClassDocument, 0, creationFlags, nullptr, &largest);
    clientRect = &largest;
  }
  return VXCreateWindow(gGenPool, kVXClassDocument, 0, creationFlags, value, windowFlags, nullptr,
                        clientRect, title, reserved, userData, handler);
}

VXWindow *VXCreateOffScreenWindow(VXPixelImageRecord *image, uint32_t windowFlags, void *userData) {
  CGrafPtr port = CreateNewPort();
  if (!port)
    return nullptr;
  VXWindow *window = CreateWindowRecord(gGenPool, kVXWindowOffScreen, 0, 0, port);
  if (!window) {
    DisposePort(port);
    return nullptr;
  }
  window->flags |= windowFlags;
  window->userData = userData;
  PixMapHandle own = GetPortPixMap(port);
  (void)VXSetWindowImage(window, image);
  if (own && own != GetPortPixMap(port))
    DisposePixMapExceptTable(own);
  VXMakeWindowCurrent(window);
  return window;
}

void VXReleaseWindowPorts(VXWindow *window) {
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

// WindowLookup.cpp - window types, the front window of given types, and the region and rectangle utilities of the Carbon-level layer, shared by both programs.
//
// Overlay windows (the Mac program's) and the window of a port are each
// program's own (WindowLookupMac.cpp, WindowLookupWin.cpp).
#include "framework/window/WindowLookup.h"

#include "framework/window/Framework.h"

#include "carbon/MacErrors.h"
#include "carbon/Regions.h"
#include "carbon/ToolboxUtils.h"

// Links Carbon windows and ports to the framework's CXWindow records and sorts windows into type
// bits. Lookups by window or port walk the shared list in _mx first and then try the overlay
// route, so an overlay resolves to the CXWindow it names. CXGetFrontWindow builds on both, testing
// the type bits first and then ownership. The region and rectangle helpers at the end keep no
// state.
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

uint8_t CXIsWindowOurs(WindowRef window) { return GetCXWindowFromWindow(window) != nullptr; }

// CXGetWindowType: the framework's type bits of a Carbon window's class.
uint16_t CXGetWindowType(WindowRef window) {
  WindowClass windowClass = 0;
  if (!window || GetWindowClass(window, &windowClass) != noErr)
    return 0;
  switch (windowClass) {
  case kAlertWindowClass:
  case kMovableAlertWindowClass:
  case kModalWindowClass:
  case kMovableModalWindowClass:
    return kCXTypeModal;
  case kFloatingWindowClass:
  case kUtilityWindowClass:
  case kToolbarWindowClass:
    return kCXTypeFloating;
  case kDocumentWindowClass: {
    UInt32 features = 0;
    // When the features can't be read, the window counts as titled.
    if (GetWindowFeatures(window, &features) != noErr || (features & kWindowHasTitleBar))
      return kCXTypeDocument;
    return kCXTypeUntitled;
  }
  case kHelpWindowClass:
  case kPlainWindowClass:
  case kAltPlainWindowClass: {
    // These classes alone can't tell a framework window from a foreign one, so the CXWindow's own
    // flag decides.
    CXWindow *cx = GetCXWindowFromWindow(window);
    return cx && (cx->flags & kCXWindowFrameworkPlain) ? kCXTypeUntitled : kCXTypePlain;
  }
  default:
    return 0;
  }
}

WindowRef CXGetFrontWindow(uint16_t mask) {
  for (WindowRef window = GetFrontWindowOfClass(kAllWindowClasses, true); window;
       window = GetNextWindowOfClass(window, kAllWindowClasses, true)) {
    // Overlays have type 0, so the search passes through them to the window behind. kCXTypeAny
    // only waives ownership: no window has that type, so a mask of 0x40 alone finds nothing.
    if ((CXGetWindowType(window) & mask) && ((mask & kCXTypeAny) || CXIsWindowOurs(window)))
      return window;
  }
  return nullptr;
}

uint8_t WindInfo(CXWindow *cxWindow, uint32_t mask) {
  // A mask of 0 holds for any non-null window.
  return cxWindow && (cxWindow->flags & mask) == mask;
}

void SetMXSuspendResumeProc(CXSuspendResumeProcPtr proc) { _mx.suspendResume = proc; }

RgnHandle CXCreateRgn(const Rect *rect) {
  RgnHandle rgn = NewRgn();
  // Without a rect the new region stays empty.
  if (rgn && rect)
    RectRgn(rgn, rect);
  return rgn;
}

OSStatus CXScrollRect(const Rect *rect, int16_t dh, int16_t dv, uint16_t flags, RgnHandle updateRgn) {
  ScrollRect(rect, dh, dv, updateRgn);
  if (flags & 1) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (WindowRef window = GetWindowFromPort(port))
      (void)InvalWindowRgn(window, updateRgn);
  }
  return noErr;
}

void CXMoveRectTo(Rect *rect, int16_t left, int16_t top) {
  if (rect->left != left || rect->top != top)
    OffsetRect(rect, int16_t(left - rect->left), int16_t(top - rect->top));
}

void CXCenterRect(Rect *rect, const Rect *within, uint8_t horizontally, uint8_t vertically) {
  int16_t left = rect->left, top = rect->top;
  // A rect 30 wide within 0 to 100 gets left = 35; one 120 wide gets -10, overhanging equally on
  // both sides.
  if (horizontally)
    left = int16_t(within->left + ((within->right - within->left) - (rect->right - rect->left)) / 2);
  if (vertically)
    top = int16_t(within->top + ((within->bottom - within->top) - (rect->bottom - rect->top)) / 2);
  CXMoveRectTo(rect, left, top);
}

Point MXDiffPt(Point a, Point b) {
  // SubPt subtracts its first argument from its second, giving a - b; a is a copy, so the caller's
  // point is unchanged.
  SubPt(b, &a);
  return a;
}

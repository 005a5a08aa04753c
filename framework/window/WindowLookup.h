// WindowLookup.h - Carbon-level window lookup and rectangle utilities: the CXWindow of a window or port (overlay windows included), window types, the front window of given types, region creation, rect scrolling and small rectangle operations.
#pragma once

#include "foundation/VXTypes.h"

#include "framework/window/CXWindows.h"

// Window type bits (CXGetWindowType).
enum : uint16_t {
  kCXTypeDocument = 1,
  kCXTypeFloating = 2,
  kCXTypeModal = 4,
  kCXTypePlain = 8,     // help and plain windows that are not framework plain ones
  kCXTypeUntitled = 16, // untitled documents and framework plain windows
  kCXTypeAny = 0x40,    // CXGetFrontWindow: foreign windows count too
};

/// The overlay window property holding the CXWindow.
inline constexpr PropertyCreator kCXOverlayCreator = 0x434F5258; // 'CORX'
inline constexpr PropertyTag kCXOverlayTag = 0x43585769;         // 'CXWi'

CXWindow *GetCXWindowFromWindow(WindowRef window);
CXWindow *GetCXWindowFromPort(CGrafPtr port);
CXWindow *GetCXWindowFromOverlay(WindowRef window);
uint8_t CXIsWindowOurs(WindowRef window);
WindowRef CBGetWindowFromPort(CGrafPtr port);
uint16_t CXGetWindowType(WindowRef window);
/// The front-most visible window whose type shares a bit with mask and
/// that is a CX window (any such window with kCXTypeAny).
WindowRef CXGetFrontWindow(uint16_t mask);
/// Whether all bits of mask are set in the CX window's flags.
uint8_t WindInfo(CXWindow *cxWindow, uint32_t mask);
typedef void (*CXSuspendResumeProcPtr)(uint8_t suspending, uint8_t forceScrap);
void SetMXSuspendResumeProc(CXSuspendResumeProcPtr proc);
/// A new region, set to rect when given; null when none can be made.
RgnHandle CXCreateRgn(const Rect *rect);
/// Scrolls rect of the current port; the exposed area goes to updateRgn,
/// and with flag 1 into the window's update region too. Answers 0.
OSStatus CXScrollRect(const Rect *rect, int16_t dh, int16_t dv, uint16_t flags, RgnHandle updateRgn);
void CXMoveRectTo(Rect *rect, int16_t left, int16_t top);
void CXCenterRect(Rect *rect, const Rect *within, uint8_t horizontally, uint8_t vertically);
Point MXDiffPt(Point a, Point b);

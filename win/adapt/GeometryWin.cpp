// GeometryWin.cpp - the Windows program's part of window geometry: frame metrics measured by Win32 for each window's definition, the system's scroll-bar width, outer and client rectangles, the largest window (the MDI client area or the work area), where a window rectangle lies, a printing window's page and the port buffer, which Windows ports do not have.
//
// Global coordinates are those of the MDI client area; floating windows
// and dialogs other than style 1 are pop-up windows placed on the screen.
#include "framework/window/Geometry.h"

#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/VXWindows.h"

#include "framework/draw/Scaling.h"

#include "win/carbon/CarbonPrivate.h"

namespace {

constexpr int16_t kMaxRectInset = 2; // the largest rectangle keeps off the area's edges

// The measured frame of a class and style.
struct FrameWidths {
  int16_t side;   // left and right border
  int16_t bottom; // bottom border
  int16_t title;  // title height less the bottom border; 0 without a title
};

bool hasTitleBar(int16_t windowClass, int16_t style) {
  return windowClass == kVXClassDocument || windowClass == kVXClassFloating ||
         (windowClass == kVXClassDialog && (style == 1 || style == 3));
}

// Floating windows and dialogs other than style 1 lie on the screen.
bool onTheScreen(int16_t windowClass, int16_t style) {
  return windowClass == kVXClassFloating || (windowClass == kVXClassDialog && style != 1);
}

FrameWidths frameWidths(int16_t windowClass, int16_t style, uint32_t creationFlags) {
  if (windowClass > kVXClassFloating) {
    int16_t side = style == 4 ? 2 : style == 5 ? 0 : 1;
    return {side, side, 0};
  }
  VDRWindowClassInfo info = {};
  if (!VDRGetWindowClassInfo(GetWindowDefProcId(windowClass, style, creationFlags), 0, false, &info))
    return {0, 0, 0};
  RECT r = {100, 100, 200, 200};
  (void)AdjustWindowRectEx(&r, info.style, FALSE, info.exStyle);
  int16_t side = int16_t(r.right - 200), bottom = int16_t(r.bottom - 200), title = int16_t(100 - r.top);
  return {side, bottom, int16_t(title > bottom ? title - bottom : 0)};
}

Rect rectOf(const RECT &r) { return Rect{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)}; }

// The area a window of the class lies in: the screen, or the MDI client
// area (global coordinates).
Rect areaFor(int16_t windowClass, int16_t style) {
  RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND client = VDRGetMDIClient();
  if (!onTheScreen(windowClass, style) && client)
    GetClientRect(client, &r);
  return rectOf(r);
}

} // namespace

int16_t GetWindowDefProcId(int16_t windowClass, int16_t style, uint32_t creationFlags) {
  bool grow = creationFlags & kVXCreateGrowBox, zoom = creationFlags & kVXCreateZoomBox;
  switch (windowClass) {
  case kVXClassDocument:
    return !grow ? 1024 : zoom ? 1031 : 1025;
  case kVXClassDialog:
    if (style == 1)
      return grow ? 1025 : 1024;
    if (style == 3)
      return grow ? 1046 : 1043;
    return 1042;
  case kVXClassFloating:
    return !grow ? 1057 : zoom ? 1071 : 1059;
  case kVXClassPlain:
    return 1040;
  default:
    return 1024;
  }
}

void VXGetWindowMetrics(int16_t windowClass, int16_t style, uint32_t creationFlags, int16_t *outLeft,
                        int16_t *outRight, int16_t *outTitle) {
  FrameWidths f = frameWidths(windowClass, style, creationFlags);
  if (outLeft)
    *outLeft = f.bottom;
  if (outRight)
    *outRight = f.side;
  if (outTitle)
    *outTitle = f.title;
}

int16_t VXCalcStructureBarWidth(VXWindow *window, int16_t) {
  if (window && window->type == kVXWindowOnScreen && window->panel)
    return (*window->panel)->scrollBarWidth;
  return int16_t(GetSystemMetrics(SM_CXVSCROLL));
}

void OuterRectToClientRect(int16_t windowClass, int16_t style, uint32_t creationFlags, Rect *rect) {
  FrameWidths f = frameWidths(windowClass, style, creationFlags);
  InsetRect(rect, f.side, f.bottom);
  Point strips;
  CalcDecorationWidths(windowClass, style, creationFlags, &strips);
  rect->bottom = int16_t(rect->bottom - strips.v);
  rect->right = int16_t(rect->right - strips.h);
  if (hasTitleBar(windowClass, style))
    rect->top = int16_t(rect->top + f.title);
}

void ClientRectToOuterRect(int16_t windowClass, int16_t style, uint32_t creationFlags, Rect *rect) {
  FrameWidths f = frameWidths(windowClass, style, creationFlags);
  InsetRect(rect, int16_t(-f.side), int16_t(-f.bottom));
  Point strips;
  CalcDecorationWidths(windowClass, style, creationFlags, &strips);
  rect->bottom = int16_t(rect->bottom + strips.v);
  rect->right = int16_t(rect->right + strips.h);
  if (hasTitleBar(windowClass, style))
    rect->top = int16_t(rect->top - f.title);
}

// The screen argument has no meaning here: the area follows the class.
void VXCalcMaxWindowRect(int16_t windowClass, int16_t style, uint32_t creationFlags, const Rect *, Rect *out) {
  bool client = windowClass == kVXClassDocument || windowClass == kVXClassPlain ||
                (windowClass == kVXClassDialog && style == 1);
  RECT r = {0, 0, 0, 0};
  HWND mdi = VDRGetMDIClient();
  if (client && mdi)
    GetClientRect(mdi, &r);
  else if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0))
    GetClientRect(GetDesktopWindow(), &r);
  *out = rectOf(r);
  OuterRectToClientRect(windowClass, style, creationFlags, out);
  InsetRect(out, kMaxRectInset, kMaxRectInset);
}

uint8_t VXCheckWindowRect(int16_t windowClass, int16_t style, uint32_t creationFlags, const Rect *clientRect) {
  if (!clientRect || EmptyRect(clientRect))
    return 0;
  Rect outer = *clientRect;
  ClientRectToOuterRect(windowClass, style, creationFlags, &outer);
  Rect area = areaFor(windowClass, style);
  Rect common;
  if (!SectRect(&outer, &area, &common))
    return 0;
  return EqualRect(&common, &outer) ? 1 : 2;
}

void VXTranslatePointsToScreen(VXWindow *window, Point *points, int32_t n) {
  if (n <= 0)
    return;
  VXTranslatePoints(window, nullptr, points, n); // into global (MDI client) coordinates
  POINT corner = {0, 0};
  if (HWND client = VDRGetMDIClient())
    ClientToScreen(client, &corner);
  for (int32_t k = 0; k < n; ++k) {
    points[k].h = int16_t(points[k].h + corner.x);
    points[k].v = int16_t(points[k].v + corner.y);
  }
}

// FIXME: a printing window would get its page from the Windows printing
// session, which the program does not have (VXOpenPrinter answers that it
// is not implemented: the server never prints), so no printing window is
// ever made and none asks for a page.
void GetPrintingPageRect(VXWindow *, Rect *out) { *out = Rect{0, 0, 0, 0}; }

// Windows ports draw straight into the window: nothing is held back.
void FlushDirtyPortBuffer(VXWindow *) {}

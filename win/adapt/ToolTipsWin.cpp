// ToolTipsWin.cpp - the Windows program's part of the tooltips: the system's tooltip colours, and the tip placed in screen coordinates from the frame window.
//
// The framework's global coordinates are the frame window's client
// coordinates; the tip is a popup window whose bounds are screen
// coordinates, so every point is mapped from the frame to the desktop once.
// The window layer's SetWindowBounds maps every top-level window's bounds
// from the MDI client to the screen, so the tip is placed with the system
// call instead: its bounds are converted exactly once. The tip is kept
// inside the whole screen, not the work area.
#include "framework/draw/ToolTipsPrivate.h"

#include "win/carbon/CarbonPrivate.h"

void GetDefaultToolTipColor(uint8_t isText, RGBColor *outColor) {
  VDRColorRefToRGB(GetSysColor(isText ? COLOR_INFOTEXT : COLOR_INFOBK), outColor);
}

void ToolTipGlobalToScreen(Point *point) {
  POINT p = {point->h, point->v};
  if (HWND frame = VDRGetFrameWindow())
    MapWindowPoints(frame, HWND_DESKTOP, &p, 1);
  *point = Point{SInt16(p.y), SInt16(p.x)};
}

void GetToolTipScreenBounds(Rect *outScreen) {
  *outScreen = Rect{0, 0, SInt16(GetSystemMetrics(SM_CYSCREEN)), SInt16(GetSystemMetrics(SM_CXSCREEN))};
}

void PlaceToolTipWindow(WindowRef window, const Rect *screenBounds) {
  HWND hwnd = VDRWindowHWND(window);
  if (!hwnd)
    return;
  // The tip draws no frame: the popup class's one-pixel border goes.
  if (LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE); style & WS_BORDER) {
    SetWindowLongPtrA(hwnd, GWL_STYLE, style & ~LONG_PTR(WS_BORDER));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  // The content bounds grow by the non-client edges, should the tip have any.
  RECT outer, client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINT *>(&client), 2);
  RECT rc = {screenBounds->left - (client.left - outer.left), screenBounds->top - (client.top - outer.top),
             screenBounds->right + (outer.right - client.right), screenBounds->bottom + (outer.bottom - client.bottom)};
  SetWindowPos(hwnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOACTIVATE | SWP_NOZORDER);
  (void)VDRCollectUpdateRgn(window);
}

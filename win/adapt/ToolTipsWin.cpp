// ToolTipsWin.cpp - the Windows program's part of the tooltips: the system's tooltip colours, and the tip placed in screen coordinates from the frame window.
//
// The framework's global coordinates are the frame window's client
// coordinates; the tip is a popup window whose bounds are screen
// coordinates, so every point is mapped from the frame to the desktop once
// (the window layer takes popup bounds as they are). The tip is kept inside
// the whole screen, not the work area.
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

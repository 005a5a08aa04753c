// PlatformHelpersWin.cpp - the Windows program's platform helpers that the framework uses: the port origin, the menus of the menu bar and the main screen.
//
// The layer's global coordinates are those of the frame's MDI client area,
// so the main screen is that area: its origin is (0, 0) and it has no menu
// bar of its own (the menu bar belongs to the frame, above the area).
#include "foundation/PlatformHelpers.h"

#include "win/carbon/CarbonPrivate.h"

void GetPortOrigin(CGrafPtr port, Point32 *origin) {
  Point32 o = {0, 0};
  VDRGetOrigin32(port, &o);
  *origin = o;
}

SInt16 CountBarMenus() {
  Handle bar = GetMenuBar();
  SInt16 count = bar ? SInt16(VDRBarCount(bar)) : 0;
  if (bar)
    (void)DisposeMenuBar(bar);
  return count;
}

MenuRef GetIndexedMenu(SInt16 index) {
  Handle bar = GetMenuBar();
  MenuRef menu = bar && index >= 0 && index < VDRBarCount(bar) ? VDRBarMenus(bar)[index] : nullptr;
  if (bar)
    (void)DisposeMenuBar(bar);
  return menu;
}

void GetMainScreenBounds(Boolean, Rect *rect) {
  *rect = Rect{0, 0, 0, 0};
  RECT area;
  HWND client = VDRGetMDIClient();
  if (client ? GetClientRect(client, &area) : SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
    *rect = Rect{0, 0, SInt16(area.bottom - area.top), SInt16(area.right - area.left)};
}

SInt16 GetMainScreenDepth() {
  HDC screen = GetDC(nullptr);
  SInt16 depth = SInt16(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  ReleaseDC(nullptr, screen);
  return depth;
}

Boolean IsMainScreenColor() { return GetMainScreenDepth() > 3; }

// A custom control of defProc: the layer makes it invisible with all values
// 0 (it takes no initial data), so they are set here, and it is shown last.
ControlRef NewCustomControl(WindowRef window, const Rect *bounds, ConstStr255Param title,
                            Boolean visible, SInt16 value, SInt16 minimum, SInt16 maximum,
                            SRefCon refCon, ControlDefUPP defProc) {
  ControlDefSpec def = {};
  def.defType = kControlDefProcPtr;
  def.u.defProc = defProc;
  ControlRef control = nullptr;
  if (CreateCustomControl(window, bounds, &def, nullptr, &control) != noErr || !control)
    return nullptr;
  if (title)
    SetControlTitle(control, title);
  SetControl32BitMaximum(control, maximum);
  SetControl32BitMinimum(control, minimum);
  SetControl32BitValue(control, value);
  SetControlReference(control, refCon);
  if (visible)
    ShowControl(control);
  return control;
}

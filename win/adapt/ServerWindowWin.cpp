// ServerWindowWin.cpp - the Windows server window lives in the program's
// frame: it is made without maximize box, minimize box or system menu,
// maximised inside the frame once shown, and the frame is shown then.
#include "app/ServerWindow.h"

#include "framework/window/CXWindows.h"

#include "carbon/MacWindows.h"
#include "win/carbon/CarbonPrivate.h"

namespace {

constexpr UInt32 kNoBoxesNoSystemMenu = 7;

} // namespace

void PrepareServerWindowFrame() { VDRSetNextWindowFlags(kNoBoxesNoSystemMenu); }

void ShowServerWindowFrame(VXWindow *window) {
  if (window->cxWindow)
    ZoomWindow(window->cxWindow->window, inZoomOut, true);
  if (HWND frame = VDRGetFrameWindow())
    ::ShowWindow(frame, SW_SHOWDEFAULT);
}

// ErrorReportWin.cpp - the Windows program's message alert: the system message box, task-modal, with the information icon and the program's name as caption.
#include "framework/draw/ErrorReport.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "win/carbon/CarbonPrivate.h"

namespace {

constexpr EventMask kKeyEventsMask = 0x38; // key down, key up and auto-key

} // namespace

// VXDisplayMessage: the MessageBoxA result (IDOK once closed), or 0 while
// the framework's drawing is not set up. Keys typed before the box opened
// are dropped, so that none of them closes it unread.
VXErrorCode VXDisplayMessage(const char *text) {
  if (!_vx.scratchPort)
    return noErr; // too early: nothing can be drawn yet
  FlushEvents(kKeyEventsMask, 0);
  VXWaitUpdateWindows(); // the windows behind the box are drawn before it blocks them
  return MessageBoxA(VDRGetFrontHWND(), text, _vx.appName, MB_TASKMODAL | MB_ICONINFORMATION);
}

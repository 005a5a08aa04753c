// CXWindowsMac.cpp - the Mac program's CX windows: creation with a Quartz port and the ideal size, destruction, zooming and window drags (path menus and proxy icons included).
#include "framework/window/CXWindows.h"

#include "framework/window/DividedPanels.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/WindowLookup.h"

#include "framework/draw/QuartzPorts.h"
#include "framework/draw/ToolTips.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/Processes.h"
#include "carbon/Regions.h"

#include <iterator>

namespace {

constexpr OSType kFinderSignature = 0x4D414353; // 'MACS'

bool isLive(const CXWindow *cxWindow) { return CXIsLiveWindow(cxWindow); }

// The system version is binary-coded decimal: 9.2.2 is 0x0922 and fails the test, 10.0 is 0x1000
// and passes.
bool onOSX() { return _mx.systemVersion > 0x0FFF; }

} // namespace

void CXAdaptNewWindow(CXWindow *cx, uint32_t cxFlags) {
  WindowRef window = cx->window;
  // The window must ask for Quartz and the program must allow it. The hook is set only when the
  // port was really allocated.
  if ((cxFlags & kCXWindowQuartz) && _mx.quartzAllowed)
    if ((cx->quartzPort = QZPortAlloc(cx->port)))
      cx->quartzPort->hook = CXQuartzContextHook; // fits each context to the pane being drawn
  if ((cxFlags & kCXWindowTooltipLike) && onOSX())
    (void)ChangeWindowAttributes(window, kWindowNoShadowAttribute, 0);
  Rect ideal = {0, 0, 0, 0};
  // When the call fails, the ideal size keeps the value it had in the record, and CXZoomWindow
  // still raises it to the panels' minimum.
  if (GetWindowIdealUserState(window, &ideal) == noErr) {
    cx->idealWidth = int16_t(ideal.right - ideal.left);
    cx->idealHeight = int16_t(ideal.bottom - ideal.top);
  }
}

void CXReleaseWindowPorts(CXWindow *cxWindow) {
  QZPortFree(cxWindow->quartzPort);
  cxWindow->quartzPort = nullptr;
}

void CXZoomWindow(CXWindow *cxWindow, WindowPartCode part, uint8_t select) {
  FocusGuard focus;
  if (select)
    SelectWindow(cxWindow->window);
  Rect limits = {0, 0, 0, 0};
  MinMaxPanelSize(cxWindow->topPanels, &limits);
  // A Point holds v before h, so the height comes first. Each side is then raised to the panels'
  // minimum, read from the top and left of limits: an ideal height of 300 with limits.top at 400
  // zooms to 400. No maximum is applied here.
  Point size = {cxWindow->idealHeight, cxWindow->idealWidth};
  if (size.v < limits.top)
    size.v = limits.top;
  if (size.h < limits.left)
    size.h = limits.left;
  (void)ZoomWindowIdeal(cxWindow->window, part, &size);
  // Zooming can run window handlers that destroy the window, so the record is looked up in the
  // window list before it is used again.
  if (!onOSX() && isLive(cxWindow))
    EraseBackground(cxWindow, 0);
}

void StdMXDragMsg(CXWindow *cxWindow, CXMessage *message) {
  EventRecord record = {};
  record.what = mouseDown;
  record.where = message->where;
  record.when = message->when;
  record.modifiers = message->modifiers;
  OSStatus err = errUserWantsToDragWindow;
  if (message->modifiers & cmdKey && IsWindowPathSelectClick(cxWindow->window, &record)) {
    SInt32 chosen = 0;
    err = WindowPathSelect(cxWindow->window, nullptr, &chosen);
    if (err == noErr) {
      // The low word of the result is the chosen path item. Item 1 is the window's own object, so
      // only a result such as 3 brings the Finder forward.
      if ((chosen & 0xFFFF) > 1) {
        ProcessInfoRec finder = {};
        if (GetProcessWithSignature(kFinderSignature, &finder) == noErr)
          (void)SetFrontProcess(&finder.processNumber);
      }
      // A finished path menu uses up the click. On an error, including errUserWantsToDragWindow,
      // control falls through to the plain drag below.
      return;
    }
  } else if (message->modifiers & 1) {
    err = TrackWindowProxyDrag(cxWindow->window, message->where);
    if (err == noErr)
      return;
  }
  Rect limit;
  GetRegionBounds(GetGrayRgn(), &limit);
  // Bounds running from 0 to 1024 become 4 to 1020, which keeps the pointer 4 pixels inside the
  // desktop's edges during the drag.
  InsetRect(&limit, 4, 4);
  DragWindow(cxWindow->window, message->where, &limit);
}

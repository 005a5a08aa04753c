// Framework.cpp - framework start-up and quit shared by both programs: the global records, InitVX, StartVX, VXQuit and VXCloseApplication.
//
// The platform start-up (system check, Carbon-level layer, platform glue,
// main loop) is FrameworkMac.cpp in the Mac program and the Windows
// start-up in the Windows program.
#include "framework/window/Framework.h"

#include "framework/window/EventLoops.h"

#include "foundation/Memory.h"
#include "foundation/Signal.h"

#include "carbon/Menus.h"
#include "carbon/Regions.h"
#include "carbon/Scrap.h"

#include <cstring>

VXGlobals _vx = {};
MXGlobals _mx = {};
uint8_t gToolboxInited = 0;
int16_t gMacFilenameScript = 0;

namespace {

constexpr size_t kAppNameChars = sizeof(_vx.appName) - 1;

// Sets _vx.closing for its lifetime, so that an error unwinding through a
// close-all cannot leave every later quit refused.
class ClosingGuard {
public:
  ClosingGuard() { _vx.closing = 1; }
  ClosingGuard(const ClosingGuard &) = delete;
  ClosingGuard &operator=(const ClosingGuard &) = delete;
  ~ClosingGuard() { _vx.closing = 0; }
};

ScrapRef gScrapAtSuspend = nullptr; // the scrap when the application went to the back

// Windows keep the scratch port's own bounds and visible region.
void emptyScratchPort() {
  if (VX_WINDOWS || !_vx.scratchPort)
    return;
  Rect none = {0, 0, 0, 0};
  SetPortBounds(_vx.scratchPort, &none);
  if (RgnHandle empty = NewRgn()) {
    SetPortVisibleRegion(_vx.scratchPort, empty);
    DisposeRgn(empty);
  }
}

} // namespace

void InitVX(const char *name, int16_t menuBarId) {
  if (!gGenPool)
    InitMemoryManager(0, -1);
  (void)InitSignals(0);

  std::strncpy(_vx.appName, name ? name : kVXDefaultAppName, kAppNameChars);
  _vx.appName[kAppNameChars] = 0;

  // FIXME: the standard drawing procedures (VXSetStdGrafProcs) come with
  // the drawing interface, which is not built yet.

  InitToolboxAPI();
  CXInit(kCXInitFlags);

  _mx.suspendResume = CXSuspendResumeProc;
  // FIXME: the raw key-down filter of framework events (RawKeyDownFilter)
  // is installed with CXSetRawKeyDownFilter once framework events exist.

  VXPlatformInit();

  // FIXME: VXInitGraf, VXInitPixelImages, VXInitStyles, VXInitMenus,
  // VXTEInit and VXTEFromScrap run here once the drawing, image, style,
  // menu and text-editing layers exist.

  _vx.scratchPort = CreateNewPort();
  if (_vx.scratchPort) {
    SetPort(_vx.scratchPort);
    HidePen();
  }

  // FIXME: hot keys 33000 and 33001 (previous and next tab page: command
  // with the left and right arrows) are registered once framework events
  // exist.

  emptyScratchPort();

  if (menuBarId != 0) {
    // FIXME: the menu bar is loaded through the menu layer (VXLoadMenuBar,
    // VXSetCurrentMenuBar, VXDestroyMenuBar), which is not built yet; until
    // then the program runs without it, as when it does not load.
    DrawMenuBar();
  }
}

void StartVX() {
  DrawMenuBar();
  StartMX();
  // FIXME: every remaining window is destroyed here (VXDestroyAllWindows)
  // once the framework windows exist.
}

uint8_t VXCloseApplication() {
  if (_vx.closing)
    return 0;
  ClosingGuard closing;
  // FIXME: every document, dialog and floating window gets its close
  // request (VXCloseAllWindows) once the framework windows exist; that
  // call answers 1 in any case.
  return 1;
}

uint8_t VXQuit() {
  if (!VXCloseApplication())
    return 0;
  CXQuit();
  return 1;
}

void CXSuspendResumeProc(uint8_t suspending, uint8_t forceScrap) {
  ScrapRef current = nullptr;
  (void)GetCurrentScrap(&current);
  if (suspending) {
    gScrapAtSuspend = current;
    return;
  }
  if (forceScrap || current != gScrapAtSuspend) {
    // FIXME: the text-editing scrap is reloaded (VXTEFromScrap) once the
    // text-editing engine exists.
  }
}

bool VXIsSystemSupported(bool versionKnown, uint16_t version, int32_t carbonLibVersion) {
  if (!versionKnown)
    return true;
  if (version <= 0x085F || (version >= 0x1000 && version <= 0x100F))
    return false;
  return version > 0x0FFF || carbonLibVersion > 0x15F;
}

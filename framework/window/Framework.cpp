// Framework.cpp - framework start-up and quit shared by both programs: the global records, InitVX, StartVX, VXQuit and VXCloseApplication.
//
// The platform start-up (system check, Carbon-level layer, platform glue,
// main loop) is FrameworkMac.cpp in the Mac program and the Windows
// start-up in the Windows program.
#include "framework/window/Framework.h"

#include "framework/window/EventLoops.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/TextEngine.h"
#include "framework/draw/TextStyles.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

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
constexpr uint16_t kLeftArrowKey = VX_WINDOWS ? 37 : 123; // platform key codes
constexpr uint16_t kRightArrowKey = VX_WINDOWS ? 39 : 124;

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

  VXSetStdGrafProcs(&_vx.stdGrafProcs);

  InitToolboxAPI();
  CXInit(kCXInitFlags);

  _mx.suspendResume = CXSuspendResumeProc;
  (void)CXSetRawKeyDownFilter(RawKeyDownFilter);

  VXPlatformInit();

  VXInitGraf();
  VXInitPixelImages();
  (void)VXInitStyles();
  VXInitMenus();
  VXTEInit();
  // The clipboard may hold no text: the text-edit scrap then starts empty.
  (void)VXTEFromScrap();

  _vx.scratchPort = CreateNewPort();
  if (_vx.scratchPort) {
    SetPort(_vx.scratchPort);
    HidePen();
  }

  // Previous and next tab page: command with the left and right arrows.
  (void)VXRegisterHotKey(kLeftArrowKey, kVXModifierCommand, kVXHotKeyPreviousTab);
  (void)VXRegisterHotKey(kRightArrowKey, kVXModifierCommand, kVXHotKeyNextTab);

  emptyScratchPort();

  // A menu bar that does not load is skipped: the program runs without it.
  if (menuBarId != 0) {
    if (MenuBarList bar = VXLoadMenuBar(menuBarId)) {
      VXSetCurrentMenuBar(bar);
      VXDestroyMenuBar(bar);
      DrawMenuBar();
    }
  }
}

void StartVX() {
  DrawMenuBar();
  StartMX();
  (void)VXDestroyAllWindows();
}

uint8_t VXCloseApplication() {
  if (_vx.closing)
    return 0;
  ClosingGuard closing;
  return VXCloseAllWindows();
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
  // Another program may have put new text on the clipboard meanwhile.
  if (forceScrap || current != gScrapAtSuspend)
    (void)VXTEFromScrap();
}

bool VXIsSystemSupported(bool versionKnown, uint16_t version, int32_t carbonLibVersion) {
  if (!versionKnown)
    return true;
  if (version <= 0x085F || (version >= 0x1000 && version <= 0x100F))
    return false;
  return version > 0x0FFF || carbonLibVersion > 0x15F;
}

bool VXIsWindowsSupported(uint32_t platformId, uint32_t majorVersion, uint32_t minorVersion) {
  constexpr uint32_t kWin9xPlatform = 1; // VER_PLATFORM_WIN32_WINDOWS
  if (majorVersion < 4)
    return false;
  return !(majorVersion == 4 && minorVersion < 10 && platformId == kWin9xPlatform);
}

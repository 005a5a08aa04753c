// FrameworkMac.cpp - the Mac program's start-up: the system check, the Carbon-level layer, the platform glue, termination signals and the main loop.
//
// Termination signals: SIGTERM and SIGQUIT only note that the program is
// asked to end (nothing else is safe in a signal handler); a deferring
// timer of the main loop sees the note and quits as the Quit command does,
// so main still saves its settings. The timer looks once a second: an idle
// program then wakes for it only once a second, and a signalled one ends
// within that second. SIGABRT keeps its default action: an
// abort must not pass for a normal end.
#include "framework/window/Framework.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/ShellMessages.h"

#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/Appearance.h"
#include "carbon/Events.h"
#include "carbon/Files.h"
#include "carbon/Gestalt.h"
#include "carbon/Menus.h"
#include "carbon/Processes.h"
#include "carbon/QuickDrawText.h"

#include <csignal>
#include <cstring>

namespace {

constexpr OSType kGestaltCarbonVersion = 0x63626F6E; // 'cbon': CarbonLib's version
constexpr SInt16 kUnsupportedSystemAlert = 8999;
constexpr SInt16 kStartupMenuBar = 256;
constexpr uint32_t kTerminationCheckMs = 1000;

volatile std::sig_atomic_t gTerminationSignal = 0;
CXTimer *gTerminationTimer = nullptr;

extern "C" void noteTerminationSignal(int) { gTerminationSignal = 1; }

void installTerminationSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = noteTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0; // no restart: a wait in poll() ends at once
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
}

// Quits once a termination signal has come and the main loop runs; before
// that, or while a close-all is under way (VXQuit answers 0), it tries
// again at the next check.
void checkTermination(CXTimer *, void *) {
  if (gTerminationSignal && gMainEventLoopID != 0 && VXQuit())
    gTerminationSignal = 0;
}

void pstring(const char *text, Str255 out) {
  size_t length = std::strlen(text);
  if (length > 255)
    length = 255;
  out[0] = static_cast<unsigned char>(length);
  std::memcpy(out + 1, text, length);
}

// The folder that holds the application bundle, as a directory spec.
DirSpec applicationFolder() {
  Directory folder;
  std::memset(&folder, 0, sizeof folder);
  ProcessSerialNumber self = {0, kCurrentProcess};
  FSRef bundle;
  if (GetProcessBundleLocation(&self, &bundle) == noErr) {
    FSRef parent;
    if (FSGetCatalogInfo(&bundle, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) == noErr)
      std::memcpy(folder.ref, &parent, sizeof folder.ref);
  }
  return CreateDirSpec(&folder);
}

} // namespace

bool VXTerminationRequested() { return gTerminationSignal != 0; }

void InitToolboxAPI() {
  if (gToolboxInited)
    return;
  UInt32 version = 0;
  Boolean classic = false;
  bool versionKnown = GetMacOSVersion(&version, &classic) == noErr && version != 0;
  _vx.systemVersion = uint16_t(versionKnown ? version : 0);
  SInt32 carbonLib = 0;
  if (Gestalt(kGestaltCarbonVersion, &carbonLib) != noErr)
    carbonLib = 0;
  SetFractEnable(false);

  if (!VXIsSystemSupported(versionKnown, _vx.systemVersion, carbonLib)) {
    (void)StopAlert(kUnsupportedSystemAlert, nullptr);
    ExitToShell();
    return;
  }
  if (classic) {
    Str255 text;
    pstring("This application cannot run in the Classic environment on Mac OS X. Please run the "
            "OS X version instead.",
            text);
    SInt16 item = 0;
    (void)StandardAlert(kAlertStopAlert, text, nullptr, nullptr, &item);
    ExitToShell();
    return;
  }
  gToolboxInited = 1;
}

void CXInit(uint32_t) {
  if (_mx.scratchRegion) // a second start keeps no stale region
    DisposeRgn(_mx.scratchRegion);
  std::memset(&_mx, 0, sizeof _mx);
  _mx.quartzAllowed = 1;
  GetQDGlobalsArrow(&_mx.arrow);
  GetQDGlobalsWhite(&_mx.white);
  CXInitGraf();

  if (Handle bar = GetNewMBar(kStartupMenuBar)) {
    SetMenuBar(bar);
    (void)DisposeMenuBar(bar); // SetMenuBar keeps its own copy
  }
  DrawMenuBar();

  SInt32 version = 0;
  if (Gestalt(gestaltSystemVersion, &version) == noErr)
    _mx.systemVersion = uint16_t(version);

  _mx.defaultIdleInterval = -1;
  _mx.scratchRegion = NewRgn();

  (void)CXInstallEventHandlers();

  SInt32 metric = 0;
  if (GetThemeMetric(kThemeMetricScrollBarWidth, &metric) == noErr)
    _mx.scrollBarWidth = int16_t(metric);
  _mx.scrollBarOverlap =
      GetThemeMetric(kThemeMetricScrollBarOverlap, &metric) == noErr ? int16_t(metric) : 1;
  _mx.windowState = &gDefaultWindState; // taken by CXInitGraf
  GetQDGlobalsDarkGray(&_mx.darkGray);

  if (_mx.systemVersion > 0x0FFF)
    (void)SetAntiAliasedTextEnabled(false, 12);
  _mx.is104OrLater = _mx.systemVersion > 0x103F;

  SetStdCProcs(&_mx.qdProcs);
  CXSetInterceptProcs(&_mx.qdProcs); // the text, line, shape, region and bits wrappers
  (void)GetStdFilterProc(&_mx.stdFilterProc);

  FlushEvents(everyEvent, 0);
  InitCursor();
}

// Resource data are read field by field in big-endian order wherever the
// framework reads them, so no byte-order flippers are installed.
void VXPlatformInit() {
  installTerminationSignals();
  CXKillTimer(gTerminationTimer);
  gTerminationTimer = nullptr;
  (void)CXInstallTimer(kTerminationCheckMs, 1, checkTermination, nullptr, &gTerminationTimer);

  gMacFilenameScript = -1;

  if (_vx.appFolder)
    MemFree(_vx.appFolder);
  _vx.appFolder = applicationFolder();

  MXInitAppleEvents(MXOpenAppAEHandler, MXOpenDocAEHandler, MXPrintDocAEHandler, MXQuitAppAEHandler);
}

void StartMX() {
  DispatchedQueuedShellMessages();
  (void)CXBeginEventLoop(nullptr, &gMainEventLoopID, 1);
  gMainEventLoopID = 0;
}

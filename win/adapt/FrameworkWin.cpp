// FrameworkWin.cpp - the Windows program's start-up: the version check, the start of the Carbon layer, the Carbon-level layer, the platform glue (program folder, quit procedure, hot-key accelerators, face colour, default font, the standard colours, shell requests) and the main loop.
//
// The Carbon layer is started once, by InitToolboxAPI: QuickDraw, the font
// table, the main frame window, the menus and TextEdit. CXInit is called
// with flag 2 and so does not start it again. Closing the frame window (or
// logging off) asks the frame's quit procedure, which VXPlatformInit makes
// VXQuit: the close requests are sent and the main loop ends as for Quit.
#include "framework/window/Framework.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/ShellMessages.h"
#include "framework/window/VXEvents.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/ListBox.h"

#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "foundation/ShellLinks.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/Appearance.h"
#include "carbon/Events.h"
#include "carbon/Menus.h"
#include "carbon/TextEdit.h"

#include <cstring>

uint32_t gVXStandardColors[kVXStandardColorCount];

namespace {

constexpr SInt16 kStartupMenuBar = 256;
constexpr MenuID kStartupMenu = 100;
constexpr SInt16 kApplicationFont = 0x7FF0;
constexpr SInt16 kDefaultFontSize = 8;
constexpr uint32_t kCXStartsNoToolbox = 2; // CXInit flag: InitToolboxAPI started the layer

// The standard colours: top byte the standard colour number, low 24 bits
// 0xRRGGBB.
constexpr uint32_t kStandardColors[kVXStandardColorCount] = {
    0x0BFFFFFF, // white
    0x07000000, // black
    0x01FF0000, // red
    0x0200FF00, // green
    0x030000FF, // blue
    0x06FFFF00, // yellow
    0x0400FFFF, // cyan
    0x05FF00FF, // magenta
    0x0ABBBBBB, // light grey
    0x09808080, // grey
    0x00800000, // dark red
    0x00008000, // dark green
    0x00000080, // dark blue
    0x00808000, // olive
    0x00008080, // teal
    0x00800080, // purple
};

VDRQDGlobals gQDGlobals; // the layer's QuickDraw globals

COLORREF colorRefOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The quit procedure until VXPlatformInit installs VXQuit: the frame may
// close.
Boolean quitAllowed() { return true; }
Boolean quitAsCommand() { return VXQuit() != 0; }

void acceleratorCommand(WPARAM command) { (void)HotKeyAcceleratorProc(uint16_t(LOWORD(command))); }

void startCarbonLayer() {
  InitGraf(&gQDGlobals);
  VDRInitFonts();
  (void)VDRCreateFrameWindow();
  InitMenus();
  TEInit();
}

// The folder of the program file, as a directory spec.
DirSpec programFolder() {
  Directory folder;
  std::memset(&folder, 0, sizeof folder);
  char path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length > 0 && length < sizeof path) {
    path[length] = 0;
    if (char *slash = std::strrchr(path, '\\'))
      slash[1] = 0;
    if (std::strlen(path) < sizeof folder.path)
      std::strcpy(folder.path, path);
  }
  return CreateDirSpec(&folder);
}

} // namespace

bool VXTerminationRequested() { return false; } // Windows ends the program through the frame's quit procedure

void InitToolboxAPI() {
  if (gToolboxInited)
    return;
  OSVERSIONINFOA info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  if (GetVersionExA(&info)) {
    _vx.windows9x = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    if (!VXIsWindowsSupported(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion)) {
      MessageBoxA(nullptr,
                  "This application will not run on operating systems prior to Windows 98 or Windows NT 4.0",
                  _vx.appName[0] ? _vx.appName : kVXDefaultAppName, MB_ICONERROR);
      ExitProcess(1);
    }
  }
  startCarbonLayer();
  gToolboxInited = 1;
}

void CXInit(uint32_t flags) {
  if (_mx.scratchRegion) // a second start keeps no stale region
    DisposeRgn(_mx.scratchRegion);
  std::memset(&_mx, 0, sizeof _mx);
  if (!(flags & kCXStartsNoToolbox))
    startCarbonLayer();
  GetQDGlobalsArrow(&_mx.arrow);
  GetQDGlobalsWhite(&_mx.white);
  GetQDGlobalsDarkGray(&_mx.darkGray);
  CXInitGraf(); // the intercepting drawing procedures and the default text state
  if (Handle bar = GetNewMBar(kStartupMenuBar)) {
    SetMenuBar(bar);
    (void)DisposeMenuBar(bar);
  }
  (void)GetMenuHandle(kStartupMenu);
  DrawMenuBar();

  _mx.defaultIdleInterval = -1;
  _mx.scratchRegion = NewRgn();
  (void)CXInstallEventHandlers();

  _mx.scrollBarWidth = int16_t(GetSystemMetrics(SM_CXVSCROLL));
  _mx.scrollBarOverlap = 0;
  _mx.windowState = &gDefaultWindState; // taken by CXInitGraf

  VDRSetQuitProc(quitAllowed);
  FlushEvents(everyEvent, 0);
  InitCursor();
}

void VXPlatformInit() {
  if (_vx.appFolder)
    MemFree(_vx.appFolder);
  _vx.appFolder = programFolder();

  VDRSetQuitProc(quitAsCommand);
  (void)VDRSetAcceleratorProc(acceleratorCommand);

  _vx.faceColor = VDRColorRefToRGBValue(GetSysColor(COLOR_BTNFACE));

  VDRSetDefaultFont(kApplicationFont, kDefaultFontSize, 0);

  for (size_t k = 0; k < kVXStandardColorCount; ++k)
    gVXStandardColors[k] = colorRefOf(kStandardColors[k]);

  // Control definitions 17 (the edit control) and 22 (the list box).
  (void)EditControlDefinition();
  VDRRegisterControlDefinition(kListBoxDefinitionId, ListBoxControlDefProc);

  static const EventTypeSpec kDropEvent = {kEventClassAppleEvent, kEventEppcShellRequest};
  (void)InstallEventHandler(GetApplicationEventTarget(), MXDropFilesAEHandler, 1, &kDropEvent, nullptr,
                            nullptr);
  MXInitAppleEvents(MXOpenAppAEHandler, MXOpenDocAEHandler, MXPrintDocAEHandler, nullptr);
}

void StartMX() {
  (void)CXBeginEventLoop(nullptr, &gMainEventLoopID, 1);
  gMainEventLoopID = 0;
  TermShellLinkSupport();
}

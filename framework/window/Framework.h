// Framework.h - framework start-up and quit: the two global records, InitVX, StartVX, VXQuit and the platform start-up.
//
// Lifecycle: uninitialised -> initialised [InitVX] -> running [StartVX, in
// the main loop] -> quitting [VXQuit accepted: close requests sent, main
// loop told to end] -> torn down [all windows destroyed; StartVX returns].
// InitVX runs once; a second InitToolboxAPI does nothing.
#pragma once

#include "foundation/DirSpecs.h"
#include "foundation/VXTypes.h"

#include "framework/draw/GrafProcs.h"

#include "carbon/Cursors.h"
#include "carbon/Dialogs.h"
#include "carbon/QuickDraw.h"

struct VXWindow; // the framework's window record
struct CXWindow; // the Carbon-level window record
struct WindState; // a saved text and pen state

// A procedure slot whose type belongs to the module that installs it.
typedef void (*VXProcPtr)();

// The global record of the portable layer (zeroed at load).
struct VXGlobals {
  VXWindow *currentWindow;                 // the window drawing addresses; null: the scratch port
  CGrafPtr scratchPort;                    // hidden, empty bounds and visible region (InitVX)
  VXGrafProcs stdGrafProcs;                // the drawing procedures every new window copies
  VXProcPtr prepCommandProc;               // the application's prepare-command procedure
  VXProcPtr openAppProc;                   // shell: open the application
  VXProcPtr openDocProc;                   // shell: open a document
  VXProcPtr printDocProc;                  // shell: print a document
  VXProcPtr quitProc;                      // shell: quit
  VXProcPtr dropProc;                      // shell: files dropped (the Windows program)
  DirSpec appFolder;                       // the folder that holds the application
  uint32_t oneShotPanelFlags;              // added to the next window's panel, then cleared
  char appName[64];                        // NUL-terminated, at most 63 characters
  uint16_t systemVersion;                  // Gestalt 'sysv' (0x1039 for 10.3.9); 0 unknown
  uint8_t closing;                         // VXCloseApplication is under way
  uint8_t trackMouse;                      // new windows receive mouse-moved events
  uint8_t windows9x;                       // the Windows program runs on Windows 9x
  uint32_t faceColor;                      // the Windows program: the button face, 0x00RRGGBB
};

typedef void (*CXSuspendResumeProcPtr)(uint8_t suspending, uint8_t forceScrap);

// The global record of the Carbon-level layer (cleared by CXInit).
struct MXGlobals {
  CXWindow *windowList;                 // head of the CX window list
  VXProcPtr menuCommandProc;            // menu layer: carries out a command
  VXProcPtr menuEnableProc;             // menu layer: enables the items
  VXProcPtr menuHandlerProc;            // menu layer: its event handler
  CXSuspendResumeProcPtr suspendResume; // called on activation and deactivation
  CQDProcs qdProcs;                     // standard procedures with the layer's wrappers
  ModalFilterUPP stdFilterProc;         // GetStdFilterProc
  RgnHandle scratchRegion;              // for the panel code
  Cursor arrow;                         // the arrow cursor
  Pattern white;                        // the white pattern
  CXWindow *mouseDownWindow;            // got the last content click; owed the mouse-up
  int32_t defaultIdleInterval;          // ticks; -1 none
  WindState *windowState;               // the default text and pen state of the layer's ports
  Pattern darkGray;                     // the dark grey pattern
  uint32_t appleEventState;             // bit 1: the required-events handler is installed
  int16_t scrollBarWidth;               // pixels (theme metric)
  int16_t scrollBarOverlap;             // pixels (theme metric; 1 when unknown)
  uint16_t systemVersion;               // Gestalt 'sysv'
  uint8_t closeCancelled;               // a close was refused
  uint8_t appSuspended;                 // another application is in front
  uint8_t cursorOutOfDate;              // the cursor must be brought in step with the mouse
  uint8_t menusNeedPreparing;           // the menus must be enabled again
  uint8_t criticalFocus;                // critical focus mode
  uint8_t quartzAllowed;                // windows asking for Quartz get a Quartz port
  uint8_t is104OrLater;                 // system version above 0x103F
};

extern VXGlobals _vx;
extern MXGlobals _mx;
extern uint8_t gToolboxInited;     // InitToolboxAPI has passed
extern int16_t gMacFilenameScript; // -1: file names use the system script

/// The application name when InitVX gets none.
inline constexpr const char *kVXDefaultAppName = "QN Application";

// Platform differences of the start-up.
#if VX_WINDOWS
inline constexpr uint32_t kCXInitFlags = 2;     // the Carbon layer is started by InitToolboxAPI
#else
inline constexpr uint32_t kCXInitFlags = 0;
#endif

/// Starts the framework: memory and signal frames, the application name
/// (null: kVXDefaultAppName), the Toolbox and the Carbon-level layer, the
/// platform, the scratch port and the menu bar menuBarId (0: none). No
/// result; unrecoverable conditions end the process.
void InitVX(const char *name, int16_t menuBarId);
/// Runs the application until it quits; returns after every window is
/// destroyed.
void StartVX();
/// 1 when the application quits (close requests sent, main loop told to
/// end); 0 when a close-all is already under way.
uint8_t VXQuit();
/// Asks every document, dialog and floating window to close: 1 when the
/// requests were sent, 0 when a close-all is already under way.
uint8_t VXCloseApplication();

/// The one-time system check and Toolbox start-up (InitVX calls it).
void InitToolboxAPI();
/// Starts the Carbon-level layer (InitVX calls it).
void CXInit(uint32_t flags);
/// Starts the platform glue (InitVX calls it).
void VXPlatformInit();
/// The main loop: begins the blocking application loop.
void StartMX();
/// The suspend/resume procedure of the Carbon-level layer.
void CXSuspendResumeProc(uint8_t suspending, uint8_t forceScrap);

/// Whether the system version (and, below 10.0, CarbonLib's) can run the
/// program. versionKnown false: the version could not be read, which does
/// not count against it.
bool VXIsSystemSupported(bool versionKnown, uint16_t version, int32_t carbonLibVersion);

#if VX_WINDOWS
/// The standard colours of the drawing layer, as Windows colours
/// (0x00BBGGRR), set up by VXPlatformInit: white, black, red, green, blue,
/// yellow, cyan, magenta, light grey, grey, then dark red, dark green, dark
/// blue, olive, teal and purple.
inline constexpr size_t kVXStandardColorCount = 16;
extern uint32_t gVXStandardColors[kVXStandardColorCount];
#endif

/// Whether a Windows version can run the program: Windows 98 (4.10 on the
/// 9x platform), NT 4.0 and every later version can, Windows 95 and
/// anything before 4.0 cannot.
bool VXIsWindowsSupported(uint32_t platformId, uint32_t majorVersion, uint32_t minorVersion);

/// Set (async-signal-safely) when the program is asked to terminate; the
/// main loop then quits normally.
bool VXTerminationRequested();

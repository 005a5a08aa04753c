// ShellMessages.h - requests of the system shell (open application, open and print documents, quit), queued as shell messages and delivered when the program is idle in its main loop.
//
// On the Mac the requests arrive as the required Apple events. They are not
// acted on at once: each becomes a ShellMessage at the tail of one queue,
// and the queue is delivered only from the application loop with no
// dispatch under way and no modal or plain window in front, never inside
// a delivery. Documents of one batch are delivered one after another with
// their index and the batch count, even when other messages came between.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"

#include "carbon/AppleEvents.h"
#include "carbon/CarbonEvents.h"
#include "carbon/Files.h"

struct VXWindow;

// One queued request (AllocPtrClear, default pool; file only for documents).
struct ShellMessage {
  ShellMessage *next; // the next message of the queue
  OSType kind;        // 'oapp', 'odoc', 'pdoc' or 'quit'
  FSRef file;         // 'odoc' and 'pdoc' only
};

extern ShellMessage *gShellMsgQueueHead;
extern ShellMessage *gShellMsgQueueTail;

// The application's procedures (each may be null).
typedef void (*VXOpenAppProc)();
typedef void (*VXOpenDocProc)(const FileSpec *file, int32_t index, int32_t count);
typedef void (*VXQuitAppProc)();
typedef void (*VXDropProc)(const FileSpec *file, VXWindow *window, int32_t index, int32_t count);

/// Stores the procedures (print documents get (file, 0, 1)) and installs
/// the Apple event handling once. The drop procedure is the Windows
/// program's; the Mac takes drops through the Drag Manager.
void VXSetShellMessageProcs(VXOpenAppProc openApplication, VXOpenDocProc openDocument,
                            VXOpenDocProc printDocument, VXQuitAppProc quit, VXDropProc drop);

// The item of a request: an FSRef on the Mac, a NUL-terminated path on
// Windows.
#if VX_WINDOWS
typedef const char *MXShellItem;
#else
typedef const FSRef *MXShellItem;
#endif

// The layer's handlers of the request kinds; each answers 1.
typedef uint8_t (*MXOpenAppHandler)();
typedef uint8_t (*MXOpenDocHandler)(MXShellItem file, int32_t index, int32_t count);
typedef uint8_t (*MXPrintDocHandler)(MXShellItem file);
typedef uint8_t (*MXQuitAppHandler)();

// The handlers MXInitAppleEvents installed (each may be null).
struct MXShellHandlers {
  MXOpenAppHandler openApp;
  MXOpenDocHandler openDoc;
  MXPrintDocHandler printDoc;
  MXQuitAppHandler quit;
};
extern MXShellHandlers gMXShellHandlers;
/// _mx.appleEventState bit 1: the required events reach the handlers.
inline constexpr uint32_t kMXRequiredEventsInstalled = 2;

void MXInitAppleEvents(MXOpenAppHandler openApp, MXOpenDocHandler openDoc,
                       MXPrintDocHandler printDoc, MXQuitAppHandler quit);
OSErr MXRequiredAEHandler(const AppleEvent *appleEvent, AppleEvent *reply, SRefCon refCon);
/// Appends a message (fsRef only for documents); dropped when it cannot be
/// allocated.
void AddShellMessageToQueue(OSType kind, const FSRef *fsRef);
/// Delivers the queue when nothing holds it.
void DispatchedQueuedShellMessages();
/// Hands a Carbon 'eppc' event to the Apple Event Manager.
OSStatus CXProcessHighLevelEvent(EventRef event);

uint8_t MXOpenAppAEHandler();
uint8_t MXOpenDocAEHandler(MXShellItem file, int32_t index, int32_t count);
uint8_t MXPrintDocAEHandler(MXShellItem file);
uint8_t MXQuitAppAEHandler();

#if VX_WINDOWS
// --- The Windows program's shell requests --------------------------------------------------------
//
// Requests arrive as ('eppc', 1) events of the Carbon layer and are
// delivered at once, one item an event. Parameters: 'evti' (the kind:
// 0 open application, 1 open document, 2 print document, 3 drop), 'Path'
// (the item's path, NUL-terminated, at most kShellPathBytes bytes with its
// NUL), and for drops 'wind' (the window dropped on), 'DrpI' (the item's
// index in the drop) and 'DrpC' (the drop's item count).

inline constexpr UInt32 kEventEppcShellRequest = 1;
inline constexpr EventParamName kEventParamShellKind = 0x65767469; // 'evti'
inline constexpr EventParamName kEventParamShellPath = 0x50617468; // 'Path'
inline constexpr EventParamName kEventParamDropIndex = 0x44727049; // 'DrpI'
inline constexpr EventParamName kEventParamDropCount = 0x44727043; // 'DrpC'
inline constexpr size_t kShellPathBytes = 512;
enum : UInt32 {
  kShellOpenApplication = 0,
  kShellOpenDocument = 1,
  kShellPrintDocument = 2,
  kShellDrop = 3,
};

/// The request handler the dispatcher hook calls for ('eppc', 1):
/// eventNotHandledErr before the handlers are installed and for drops and
/// unknown kinds; the error of a document request without a usable path.
OSStatus EppcShellEvent(EventRef event);
/// The application target's handler of drops: noErr for a drop (delivered
/// to the drop procedure, when there is one), else eventNotHandledErr.
OSStatus MXDropFilesAEHandler(EventHandlerCallRef callRef, EventRef event, void *userData);
void DispatchShellFileDrop(EventRef event);
/// The 'Path' parameter into path (room for kShellPathBytes): noErr, the
/// parameter's error, or errAECoercionFail for a path that does not fit with
/// its NUL (a cut path would name another item).
OSStatus GetShellRequestPath(EventRef event, char *path);
/// Fills spec from a path: folders get the type "Fldr", files carrying a
/// file type header the header's type. 1 for a folder or a file that opens.
uint8_t ShellPathToFileSpec(const char *path, FileSpec *outFileSpec);
#endif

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

// The layer's handlers of the queued kinds; each answers 1.
typedef uint8_t (*MXOpenAppHandler)();
typedef uint8_t (*MXOpenDocHandler)(const FSRef *file, int32_t index, int32_t count);
typedef uint8_t (*MXPrintDocHandler)(const FSRef *file);
typedef uint8_t (*MXQuitAppHandler)();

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
uint8_t MXOpenDocAEHandler(const FSRef *file, int32_t index, int32_t count);
uint8_t MXPrintDocAEHandler(const FSRef *file);
uint8_t MXQuitAppAEHandler();

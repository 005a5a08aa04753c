// ShellMessagesWin.cpp - the Windows program's shell requests: open application, open and print document and file drops, which arrive as ('eppc', 1) events of the Carbon layer and are delivered at once.
//
// Rules:
//  1. Nothing is queued: each request event carries one item and reaches
//     its procedure while the event is dispatched (index 0, count 1 for
//     documents; the drop's own index and count for drops).
//  2. 'Path' is outside data: it is taken only when it fits, with its NUL,
//     in kShellPathBytes bytes; a longer one is refused, since a cut path
//     would name another item.
//  3. A path that does not convert to a FileSpec calls nothing.
#include "framework/window/ShellMessages.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"
#include "framework/window/WindowLookup.h"

#include "foundation/FileTypeHeader.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

#include <cstring>

namespace {

constexpr const char *kFolderType = "Fldr";

bool requestKind(EventRef event, UInt32 *kind) {
  return GetEventParameter(event, kEventParamShellKind, typeUInt32, nullptr, sizeof *kind, nullptr, kind) ==
         noErr;
}

bool isShellRequest(EventRef event) {
  return GetEventClass(event) == kEventClassAppleEvent && GetEventKind(event) == kEventEppcShellRequest;
}

// The type of a file from its file type header, when it has one.
void typeFromHeader(FileRef ref, FileSpec *spec) {
  Stream *stream = nullptr;
  if (CreateStream(kStreamKindFile, 0, &stream) != noErr)
    return;
  FourCharCode type = 0;
  if (AttachFileStream(stream, ref) == noErr && ReadLeadHeader(stream, &type, nullptr, nullptr) == noErr &&
      type != 0) {
    for (int k = 0; k < 4; ++k)
      spec->type[k] = char(type >> (24 - 8 * k));
    spec->type[4] = 0;
  }
  DisposeStream(stream);
}

// A 16-bit parameter of a drop, 0 when absent.
SInt16 dropNumber(EventRef event, EventParamName name) {
  SInt16 value = 0;
  (void)GetEventParameter(event, name, typeSInt16, nullptr, sizeof value, nullptr, &value);
  return value;
}

} // namespace

void MXInitAppleEvents(MXOpenAppHandler openApp, MXOpenDocHandler openDoc,
                       MXPrintDocHandler printDoc, MXQuitAppHandler quit) {
  gMXShellHandlers = {openApp, openDoc, printDoc, quit};
  _mx.appleEventState |= kMXRequiredEventsInstalled;
}

void VXSetShellMessageProcs(VXOpenAppProc openApplication, VXOpenDocProc openDocument,
                            VXOpenDocProc printDocument, VXQuitAppProc quit, VXDropProc drop) {
  if (!(_mx.appleEventState & kMXRequiredEventsInstalled))
    MXInitAppleEvents(MXOpenAppAEHandler, MXOpenDocAEHandler, MXPrintDocAEHandler, nullptr);
  _vx.openAppProc = reinterpret_cast<VXProcPtr>(openApplication);
  _vx.openDocProc = reinterpret_cast<VXProcPtr>(openDocument);
  _vx.printDocProc = reinterpret_cast<VXProcPtr>(printDocument);
  _vx.quitProc = reinterpret_cast<VXProcPtr>(quit);
  _vx.dropProc = reinterpret_cast<VXProcPtr>(drop);
}

OSStatus GetShellRequestPath(EventRef event, char *path) {
  path[0] = 0;
  ByteCount size = 0;
  OSStatus err = GetEventParameter(event, kEventParamShellPath, typeChar, nullptr, kShellPathBytes, &size, path);
  if (err == kEventErrBufferTooSmall || (err == noErr && (size == 0 || size > kShellPathBytes))) {
    path[0] = 0;
    return errAECoercionFail;
  }
  if (err != noErr)
    return err;
  if (path[size - 1] != 0) { // the sender left out the NUL: room for it is needed
    if (size == kShellPathBytes) {
      path[0] = 0;
      return errAECoercionFail;
    }
    path[size] = 0;
  }
  return noErr;
}

uint8_t ShellPathToFileSpec(const char *path, FileSpec *outFileSpec) {
  std::memset(outFileSpec, 0, sizeof *outFileSpec);
  if (!path || !path[0] || !PathNameToFileSpec(nullptr, path, outFileSpec))
    return 0;
  bool isFolder = false;
  if (!VXFileExists(outFileSpec, &isFolder))
    return 0;
  if (isFolder) {
    std::strcpy(outFileSpec->type, kFolderType);
    return 1;
  }
  FileRef ref = kNoFileRef;
  if (OpenDataFile(outFileSpec, true, &ref) != noErr)
    return 0;
  typeFromHeader(ref, outFileSpec);
  (void)CloseAndOrFlushDataFile(ref, true, false);
  return 1;
}

OSStatus EppcShellEvent(EventRef event) {
  UInt32 kind = 0;
  if (!(_mx.appleEventState & kMXRequiredEventsInstalled) || !isShellRequest(event) || !requestKind(event, &kind))
    return eventNotHandledErr;
  if (kind == kShellOpenApplication) {
    if (gMXShellHandlers.openApp)
      (void)gMXShellHandlers.openApp();
    return noErr;
  }
  if (kind != kShellOpenDocument && kind != kShellPrintDocument)
    return eventNotHandledErr; // drops reach the window's target and MXDropFilesAEHandler
  char path[kShellPathBytes];
  if (OSStatus err = GetShellRequestPath(event, path); err != noErr)
    return err;
  if (kind == kShellOpenDocument && gMXShellHandlers.openDoc)
    (void)gMXShellHandlers.openDoc(path, 0, 1);
  else if (kind == kShellPrintDocument && gMXShellHandlers.printDoc)
    (void)gMXShellHandlers.printDoc(path);
  return noErr;
}

OSStatus MXDropFilesAEHandler(EventHandlerCallRef, EventRef event, void *) {
  UInt32 kind = 0;
  if (!isShellRequest(event) || !requestKind(event, &kind) || kind != kShellDrop)
    return eventNotHandledErr;
  DispatchShellFileDrop(event);
  return noErr;
}

void DispatchShellFileDrop(EventRef event) {
  auto drop = reinterpret_cast<VXDropProc>(_vx.dropProc);
  if (!drop)
    return;
  char path[kShellPathBytes];
  FileSpec spec;
  if (GetShellRequestPath(event, path) != noErr || !ShellPathToFileSpec(path, &spec))
    return;
  WindowRef window = nullptr;
  (void)GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
  CXWindow *cx = window ? GetCXWindowFromWindow(window) : nullptr;
  drop(&spec, cx ? cx->vxWindow : nullptr, dropNumber(event, kEventParamDropIndex),
       dropNumber(event, kEventParamDropCount));
}

OSStatus CXProcessHighLevelEvent(EventRef event) { return EppcShellEvent(event); }

// The Mac program queues its requests; here every request is delivered as
// it comes, so there is never anything to deliver.
void AddShellMessageToQueue(OSType, const FSRef *) {}
void DispatchedQueuedShellMessages() {}
OSErr MXRequiredAEHandler(const AppleEvent *, AppleEvent *, SRefCon) { return errAEEventNotHandled; }

uint8_t MXOpenDocAEHandler(MXShellItem file, int32_t index, int32_t count) {
  FileSpec spec;
  if (!ShellPathToFileSpec(file, &spec))
    return 1;
  if (auto proc = reinterpret_cast<VXOpenDocProc>(_vx.openDocProc))
    proc(&spec, index, count);
  return 1;
}

uint8_t MXPrintDocAEHandler(MXShellItem file) {
  FileSpec spec;
  if (!ShellPathToFileSpec(file, &spec))
    return 1;
  if (auto proc = reinterpret_cast<VXOpenDocProc>(_vx.printDocProc))
    proc(&spec, 0, 1);
  return 1;
}

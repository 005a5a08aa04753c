// ShellMessagesMac.cpp - the Mac program's shell requests: the required Apple events queued as shell messages and delivered from the application loop.
//
// Queue (rules):
//  1. Every request is appended at the tail; nothing acts on it at once.
//  2. The queue is delivered only when the application loop is on top with
//     no dispatch under way (or when the main loop starts), and no modal,
//     plain or foreign non-document window is in front; a delivery never
//     runs inside another.
//  3. The documents of one batch are delivered one after another with
//     index 0, 1, ... and the batch's count, even when other requests came
//     between them; requests queued by the procedures themselves are
//     delivered in the same pass.
#include "framework/window/ShellMessages.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/WindowLookup.h"

#include "foundation/FileSystemMac.h"
#include "foundation/Memory.h"

#include "carbon/Events.h"
#include "carbon/MacErrors.h"

#include <cstddef>
#include <cstring>

namespace {

bool gAppleEventsInited = false;
bool gDelivering = false; // a delivery is under way

bool hasFile(OSType kind) { return kind == kAEOpenDocuments || kind == kAEPrintDocuments; }

// Sets the nested-delivery flag for its lifetime.
class DeliveringGuard {
public:
  DeliveringGuard() { gDelivering = true; }
  DeliveringGuard(const DeliveringGuard &) = delete;
  DeliveringGuard &operator=(const DeliveringGuard &) = delete;
  ~DeliveringGuard() { gDelivering = false; }
};

// Whether the front window holds the queue: anything but a document or a
// floating window (no front window at all holds nothing).
bool queueHeld() {
  WindowRef front = CXGetFrontWindow(kCXTypeDocument | kCXTypeModal | kCXTypeAny);
  return front && CXGetWindowType(front) > kCXTypeFloating;
}

ShellMessage *takeHead() {
  ShellMessage *message = gShellMsgQueueHead;
  if (message) {
    gShellMsgQueueHead = message->next;
    if (!gShellMsgQueueHead)
      gShellMsgQueueTail = nullptr;
    message->next = nullptr;
  }
  return message;
}

// Moves the next 'odoc' message to the head of the queue.
void nextDocumentToHead() {
  ShellMessage *before = nullptr;
  for (ShellMessage *m = gShellMsgQueueHead; m; before = m, m = m->next) {
    if (m->kind != kAEOpenDocuments)
      continue;
    if (!before)
      return; // already at the head
    before->next = m->next;
    if (gShellMsgQueueTail == m)
      gShellMsgQueueTail = before;
    m->next = gShellMsgQueueHead;
    gShellMsgQueueHead = m;
    return;
  }
}

int32_t countDocuments() {
  int32_t count = 0;
  for (ShellMessage *m = gShellMsgQueueHead; m; m = m->next)
    if (m->kind == kAEOpenDocuments)
      ++count;
  return count;
}

} // namespace

void MXInitAppleEvents(MXOpenAppHandler openApp, MXOpenDocHandler openDoc,
                       MXPrintDocHandler printDoc, MXQuitAppHandler quit) {
  if (!(_mx.appleEventState & kMXRequiredEventsInstalled) &&
      AEInstallEventHandler(kCoreEventClass, typeWildCard, MXRequiredAEHandler, 0, false) == noErr)
    _mx.appleEventState |= kMXRequiredEventsInstalled;
  gMXShellHandlers = {openApp, openDoc, printDoc, quit};
}

void VXSetShellMessageProcs(VXOpenAppProc openApplication, VXOpenDocProc openDocument,
                            VXOpenDocProc printDocument, VXQuitAppProc quit, VXDropProc drop) {
  if (!gAppleEventsInited || !(_mx.appleEventState & kMXRequiredEventsInstalled)) {
    MXInitAppleEvents(MXOpenAppAEHandler, MXOpenDocAEHandler, MXPrintDocAEHandler, MXQuitAppAEHandler);
    gAppleEventsInited = true;
  }
  _vx.openAppProc = reinterpret_cast<VXProcPtr>(openApplication);
  _vx.openDocProc = reinterpret_cast<VXProcPtr>(openDocument);
  _vx.printDocProc = reinterpret_cast<VXProcPtr>(printDocument);
  _vx.quitProc = reinterpret_cast<VXProcPtr>(quit);
  _vx.dropProc = reinterpret_cast<VXProcPtr>(drop); // drops come through the Drag Manager here
}

OSStatus CXProcessHighLevelEvent(EventRef event) {
  if (!(_mx.appleEventState & kMXRequiredEventsInstalled))
    return eventNotHandledErr;
  EventRecord record = {};
  record.what = kHighLevelEvent;
  record.when = TickCount();
  record.modifiers = EventModifiers(GetCurrentKeyModifiers());
  (void)event;
  return AEProcessAppleEvent(&record) == noErr ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

OSErr MXRequiredAEHandler(const AppleEvent *appleEvent, AppleEvent *, SRefCon) {
  OSType kind = 0;
  DescType type = 0;
  Size size = 0;
  if (AEGetAttributePtr(appleEvent, keyEventIDAttr, typeType, &type, &kind, sizeof kind, &size) != noErr)
    return errAEEventNotHandled;
  if (hasFile(kind)) {
    AEDescList list;
    AEInitializeDesc(&list);
    if (AEGetParamDesc(appleEvent, keyDirectObject, typeAEList, &list) == noErr) {
      SInt32 count = 0;
      (void)AECountItems(&list, &count);
      for (SInt32 k = 1; k <= count; ++k) {
        FSRef ref;
        AEKeyword keyword = 0;
        if (AEGetNthPtr(&list, k, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) != noErr ||
            size != Size(sizeof ref))
          break;
        AddShellMessageToQueue(kind, &ref);
      }
      (void)AEDisposeDesc(&list);
    }
  } else if (kind == kAEOpenApplication || kind == kAEQuitApplication) {
    AddShellMessageToQueue(kind, nullptr);
  } else {
    return errAEEventNotHandled;
  }
  CXEventLoop *top = gEventLoopStack;
  if (top && !top->window && top->dispatchDepth == 0)
    DispatchedQueuedShellMessages();
  return noErr;
}

void AddShellMessageToQueue(OSType kind, const FSRef *fsRef) {
  int32_t bytes = int32_t(fsRef ? sizeof(ShellMessage) : offsetof(ShellMessage, file));
  auto *message = reinterpret_cast<ShellMessage *>(AllocPtrClear(nullptr, bytes));
  if (!message)
    return; // dropped: nothing can hold it
  message->kind = kind;
  if (fsRef)
    std::memcpy(&message->file, fsRef, sizeof(FSRef));
  if (gShellMsgQueueTail)
    gShellMsgQueueTail->next = message;
  else
    gShellMsgQueueHead = message;
  gShellMsgQueueTail = message;
}

void DispatchedQueuedShellMessages() {
  if (gDelivering || !gShellMsgQueueHead || queueHeld())
    return;
  DeliveringGuard delivering;
  int32_t count = countDocuments();
  int32_t index = 0;
  while (ShellMessage *message = takeHead()) {
    switch (message->kind) {
    case kAEOpenApplication:
      if (gMXShellHandlers.openApp)
        (void)gMXShellHandlers.openApp();
      break;
    case kAEOpenDocuments:
      if (gMXShellHandlers.openDoc) {
        (void)gMXShellHandlers.openDoc(&message->file, index, count);
        ++index;
        if (index < count)
          nextDocumentToHead();
      }
      break;
    case kAEPrintDocuments:
      if (gMXShellHandlers.printDoc)
        (void)gMXShellHandlers.printDoc(&message->file);
      break;
    case kAEQuitApplication:
      if (gMXShellHandlers.quit)
        (void)gMXShellHandlers.quit();
      break;
    default:
      break;
    }
    MemFreePtr(message);
    if (index >= count && index > 0) { // documents queued meanwhile form a batch of their own
      index = 0;
      count = countDocuments();
    }
  }
}

uint8_t MXOpenDocAEHandler(MXShellItem file, int32_t index, int32_t count) {
  FileSpec spec;
  bool isFolder = false;
  if (FSRefToFileSpec(file, &spec, &isFolder) != noErr)
    return 1;
  if (auto proc = reinterpret_cast<VXOpenDocProc>(_vx.openDocProc))
    proc(&spec, index, count);
  return 1;
}

uint8_t MXPrintDocAEHandler(MXShellItem file) {
  auto proc = reinterpret_cast<VXOpenDocProc>(_vx.printDocProc);
  FileSpec spec;
  bool isFolder = false;
  if (proc && FSRefToFileSpec(file, &spec, &isFolder) == noErr && !isFolder)
    proc(&spec, 0, 1);
  return 1;
}

// SerialLink.cpp - the request loop.
//
// Divisions: the request table; the request loop.
#include "server/SerialLink.h"

#include "foundation/Ticks.h"
#include "server/Requests.h"

// --- The request table ---------------------------------------------------------------------

namespace {

typedef VXErrorCode (*RequestHandlerProc)(ServerEngine *engine, const Request *request,
                                          const char *name);

struct RequestCommand {
  uint8_t letter;             // the command letter
  uint8_t firstByte;          // where in the Request the parameter bytes go
  uint8_t parameterCount;     // parameter bytes after the letter
  bool readsName;             // a name of the length in byte 3 follows
  RequestHandlerProc handler; // serves the request; answers its reply's write error
};

VXErrorCode dirStringRequest(ServerEngine *engine, const Request *, const char *) {
  return ReturnDirString(engine);
}

VXErrorCode changeDirectoryRequest(ServerEngine *engine, const Request *request, const char *name) {
  // An empty name asks nothing: no change, no reply.
  if (request->bytes[kRequestCount] == 0)
    return noErr;
  return ChangeDirectory(engine, request, name);
}

VXErrorCode blockDataRequest(ServerEngine *engine, const Request *request, const char *) {
  return BlockDataRequest(engine, request->bytes[kRequestCount]);
}

VXErrorCode nextBlockRequest(ServerEngine *engine, const Request *request, const char *) {
  return NextBlockRequest(engine, request->bytes[kRequestCount]);
}

VXErrorCode openFileRequest(ServerEngine *engine, const Request *request, const char *name) {
  if (request->bytes[kRequestMode] & kModeOutput)
    return OpenOutputRequest(engine, request, name);
  return OpenInputRequest(engine, request, name);
}

VXErrorCode printerCharRequest(ServerEngine *engine, const Request *request, const char *) {
  if (!engine->printerSaveFlag)
    RecordPrinterChar(engine, int8_t(request->bytes[kRequestCount]));
  return noErr;
}

VXErrorCode writeBlockRequest(ServerEngine *engine, const Request *request, const char *) {
  return WriteBlockRequest(engine, request);
}

// Requests that carry a file number or a single byte keep it in byte 3, as
// "W" and "w" keep theirs before the block size; the others start with the
// mode byte or start flag in byte 2.
const RequestCommand kRequestCommands[] = {
    {kRequestDirString, kRequestCount, 1, false, dirStringRequest},
    {kRequestChangeDirectory, kRequestMode, 2, true, changeDirectoryRequest},
    {kRequestDirectoryList, kRequestMode, 2, true, DirRequest},
    {kRequestFileList, kRequestMode, 2, true, DirRequest},
    {kRequestBlockData, kRequestCount, 1, false, blockDataRequest},
    {kRequestLoadFile, kRequestMode, 2, true, LoadFileRequest},
    {kRequestNextBlock, kRequestCount, 1, false, nextBlockRequest},
    {kRequestOpenFile, kRequestMode, 2, true, openFileRequest},
    {kRequestPrinterChar, kRequestCount, 1, false, printerCharRequest},
    {kRequestSaveFile, kRequestMode, 6, true, OpenOutputRequest},
    {kRequestWriteBlock, kRequestCount, 3, false, writeBlockRequest},
    {kRequestRewriteBlock, kRequestCount, 3, false, writeBlockRequest},
};

const RequestCommand *findCommand(uint8_t letter) {
  for (const RequestCommand &command : kRequestCommands)
    if (command.letter == letter)
      return &command;
  return nullptr;
}

} // namespace

// --- The request loop ------------------------------------------------------------------------

namespace {

// Serves requests until a read fails, a reply cannot be written or the poll
// budget has passed. The budget is checked before every byte of the hunt
// for "!", that is between requests.
VXErrorCode serveRequests(ServerEngine *engine, uint32_t start, bool *replyFailed) {
  ServerPort *port = &engine->port;
  Request request = {};
  char name[kRequestNameSize];
  uint8_t byte = 0;
  bool haveStart = false; // a "!" came where a command letter was expected
  for (;;) {
    if (!haveStart) {
      if (GetElapsedTicks(start) >= kPollBudgetTicks)
        return noErr;
      if (VXErrorCode err = PortRead(port, &byte, 1); err != noErr)
        return err;
      if (byte != kRequestStart)
        continue;
    }
    haveStart = false;
    request.bytes[0] = kRequestStart;
    if (VXErrorCode err = PortRead(port, &byte, 1); err != noErr)
      return err;
    // A "!" here starts a request of its own: the one before was garbage.
    if (byte == kRequestStart) {
      haveStart = true;
      continue;
    }
    const RequestCommand *command = (byte & kRequestNotALetter) ? nullptr : findCommand(byte);
    if (!command)
      continue;
    request.bytes[kRequestLetter] = byte;
    name[0] = 0;
    if (VXErrorCode err = PortRead(port, request.bytes + command->firstByte, command->parameterCount);
        err != noErr)
      return err;
    if (command->readsName) {
      if (VXErrorCode err = PortReadString(port, name, request.bytes[kRequestCount]); err != noErr)
        return err;
    }
    // A reply that could not go out is a line failure, even a time-out: the
    // client is waiting for it.
    if (VXErrorCode err = command->handler(engine, &request, name); err != noErr) {
      *replyFailed = true;
      return err;
    }
  }
}

} // namespace

void PollRequests(ServerEngine *engine) {
  uint32_t start = VXGetTicks();
  bool replyFailed = false;
  uint32_t writesBefore = engine->port.writesDone;
  int32_t pending = 0;
  VXErrorCode err = PortCountWaiting(&engine->port, &pending);
  if (err == noErr && pending > 0)
    err = serveRequests(engine, start, &replyFailed);
  // The client has stopped sending: the normal end of a poll. It shows that
  // the line reads again; that replies go out again only a reply shows.
  if (err == noErr || (!replyFailed && (err == kVXErrTimedOut || err == kVXErrNoData))) {
    if (!engine->lastErrorInReply || engine->port.writesDone != writesBefore) {
      engine->lastPortError = noErr;
      engine->lastErrorInReply = false;
    }
    return;
  }
  // A lasting failure (a device that went away, replies that cannot go out)
  // is reported once, not on every tick, until the line works again or
  // fails differently.
  if (err == engine->lastPortError)
    return;
  engine->lastPortError = err;
  engine->lastErrorInReply = replyFailed;
  LogErrorLine(engine, "Error:  ", err);
}

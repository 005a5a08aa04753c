// SerialLink.cpp - the port calls of the engine and the request loop.
//
// Divisions: port calls; helpers the requests share; the request table;
// the request loop.
#include "server/SerialLink.h"

#include "foundation/ByteOrder.h"
#include "foundation/ErrorStrings.h"
#include "foundation/Strings.h"
#include "foundation/Ticks.h"
#include "server/Requests.h"

#include <algorithm>

// --- Port calls ------------------------------------------------------------------------

uint32_t PortTimeout(uint16_t length) { return (uint32_t(length) + 20) / 40 + 2; }

VXErrorCode PortOpen(const char *name, uint32_t speed, SerialPortRef *ref) {
  *ref = kNoSerialPort;
  if (!name || !name[0])
    return kStatusCancelled;
  SerialPortRef opened = kNoSerialPort;
  if (VXErrorCode err = OpenSerialPort(name, &opened); err != noErr)
    return err;
  if (VXErrorCode err = ConfigureSerialPort(opened, speed, 8, 1, 0); err != noErr) {
    (void)CloseSerialPort(opened);
    return err;
  }
  *ref = opened;
  return noErr;
}

void PortClose(SerialPortRef ref) {
  if (ref != kNoSerialPort)
    (void)CloseSerialPort(ref);
}

VXErrorCode PortFlush(SerialPortRef ref) {
  uint32_t start = VXGetTicks();
  uint8_t chunk[kFlushChunkSize];
  for (;;) {
    int32_t pending = 0;
    VXErrorCode err = CountPendingSerialData(ref, &pending);
    if (err == kVXErrNoData || (err == noErr && pending <= 0))
      return noErr;
    if (err != noErr)
      return err;
    // A line that never goes quiet is left to the next request's hunt.
    if (GetElapsedTicks(start) >= kPollBudgetTicks)
      return noErr;
    // Only what is waiting: a longer read would sit out its time-out.
    int32_t count = std::min(pending, kFlushChunkSize);
    err = ReadSerialPort(ref, chunk, &count, kFlushReadTimeout);
    if (err == kVXErrTimedOut)
      return noErr;
    if (err != noErr)
      return err;
  }
}

VXErrorCode PortWrite(SerialPortRef ref, const void *data, uint16_t length) {
  int32_t count = length;
  return WriteSerialPort(ref, data, &count, PortTimeout(length));
}

VXErrorCode PortRead(SerialPortRef ref, void *buffer, uint16_t length) {
  int32_t count = length;
  return ReadSerialPort(ref, buffer, &count, PortTimeout(length));
}

VXErrorCode PortReadString(SerialPortRef ref, char *buffer, uint8_t length) {
  VXErrorCode err = PortRead(ref, buffer, length);
  buffer[err == noErr ? length : 0] = 0;
  return err;
}

// --- Helpers the requests share --------------------------------------------------------------

uint16_t RequestWord(const Request *request, int offset) { return ReadBE16(request->bytes + offset); }

bool IsStatusIn(VXErrorCode err, std::span<const VXErrorCode> statuses) {
  for (VXErrorCode status : statuses)
    if (status == err)
      return true;
  return false;
}

bool SameExtension(const char *a, const char *b) {
  constexpr uint16_t kExtensionCompareLimit = 8;
  return StrCINCmp(a, b, kExtensionCompareLimit) == 0;
}

void LogErrorLine(ServerEngine *engine, const char *lead, VXErrorCode err) {
  char text[kErrorStringSize];
  if (VXGetErrorString(err, text))
    LogOut(engine, "%s%s\r", lead, text);
  else
    LogOut(engine, "%s%d\r", lead, int(err));
}

// --- The request table ---------------------------------------------------------------------

namespace {

typedef void (*RequestHandlerProc)(ServerEngine *engine, const Request *request, const char *name);

struct RequestCommand {
  uint8_t letter;             // the command letter
  uint8_t firstByte;          // where in the Request the parameter bytes go
  uint8_t parameterCount;     // parameter bytes after the letter
  bool readsName;             // a name of the length in byte 3 follows
  RequestHandlerProc handler; // serves the request
};

void dirStringRequest(ServerEngine *engine, const Request *, const char *) {
  ReturnDirString(engine);
}

void changeDirectoryRequest(ServerEngine *engine, const Request *request, const char *name) {
  // An empty name asks nothing: no change, no reply.
  if (request->bytes[kRequestCount] != 0)
    ChangeDirectory(engine, request, name);
}

void blockDataRequest(ServerEngine *engine, const Request *request, const char *) {
  BlockDataRequest(engine, request->bytes[kRequestCount]);
}

void nextBlockRequest(ServerEngine *engine, const Request *request, const char *) {
  NextBlockRequest(engine, request->bytes[kRequestCount]);
}

void openFileRequest(ServerEngine *engine, const Request *request, const char *name) {
  if (request->bytes[kRequestMode] & 0x80)
    OpenOutputRequest(engine, request, name);
  else
    OpenInputRequest(engine, request, name);
}

void printerCharRequest(ServerEngine *engine, const Request *request, const char *) {
  if (!engine->printerSaveFlag)
    RecordPrinterChar(engine, int8_t(request->bytes[kRequestCount]));
}

void writeBlockRequest(ServerEngine *engine, const Request *request, const char *) {
  WriteBlockRequest(engine, request);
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

// Serves requests until a read fails or the poll budget has passed; *lineWorked
// is set once any byte arrived. The budget is checked before every byte of
// the hunt for "!", that is between requests.
VXErrorCode serveRequests(ServerEngine *engine, uint32_t start, bool *lineWorked) {
  SerialPortRef port = engine->port;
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
      *lineWorked = true;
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
    const RequestCommand *command = (byte & 0x80) ? nullptr : findCommand(byte);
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
    command->handler(engine, &request, name);
  }
}

} // namespace

void PollRequests(ServerEngine *engine) {
  uint32_t start = VXGetTicks();
  bool lineWorked = false;
  int32_t pending = 0;
  VXErrorCode err = CountPendingSerialData(engine->port, &pending);
  if (err == noErr && pending > 0)
    err = serveRequests(engine, start, &lineWorked);
  // The client has stopped sending: the normal end of a poll.
  if (err == noErr || err == kVXErrTimedOut || err == kVXErrNoData) {
    engine->lastPortError = noErr;
    return;
  }
  // A lasting failure (a device that went away) is reported once, not on
  // every tick, until the line has worked again or fails differently.
  if (err == engine->lastPortError && !lineWorked)
    return;
  engine->lastPortError = err;
  LogErrorLine(engine, "Error:  ", err);
}

// SerialLink.cpp - the port calls of the engine and the request loop.
//
// Divisions: port calls; helpers the requests share; the request table;
// the request loop.
#include "server/SerialLink.h"

#include "foundation/ByteOrder.h"
#include "foundation/ErrorStrings.h"
#include "foundation/Strings.h"
#include "foundation/Ticks.h"
#include "server/DirPaths.h"
#include "server/Requests.h"

#include <algorithm>
#include <cstring>

// --- Read-ahead ----------------------------------------------------------------------------

// The request loop reads its framing byte by byte, and a serial call costs
// far more than a byte (most of all through the Windows program's
// overlapped transfers). So the port calls read what the line has waiting
// in one piece into a read-ahead and hand it out from there. A read-ahead
// belongs to a port that PortOpen opened and goes with PortClose, so bytes
// of a closed port never reach a port opened later under the same
// reference. A port without one (all slots taken, or not opened by
// PortOpen) is read directly.

namespace {

constexpr int32_t kReadAheadSize = 2048; // more than a "W" request with its full block
constexpr int kReadAheadSlots = 4;       // ports open at once with a read-ahead

struct ReadAhead {
  SerialPortRef port;             // the port its bytes came from; kNoSerialPort = free
  int32_t start;                  // the first byte not yet handed out
  int32_t end;                    // the end of the bytes read
  uint8_t bytes[kReadAheadSize];  // bytes read from the port, in order
};

ReadAhead gReadAheads[kReadAheadSlots];

ReadAhead *readAheadOf(SerialPortRef ref) {
  if (ref == kNoSerialPort)
    return nullptr;
  for (ReadAhead &ahead : gReadAheads)
    if (ahead.port == ref)
      return &ahead;
  return nullptr;
}

// A reference that still has a read-ahead (its port was closed without
// PortClose) starts with an empty one.
void claimReadAhead(SerialPortRef ref) {
  ReadAhead *ahead = readAheadOf(ref);
  for (int i = 0; !ahead && i < kReadAheadSlots; ++i)
    if (gReadAheads[i].port == kNoSerialPort)
      ahead = &gReadAheads[i];
  if (ahead) {
    ahead->port = ref;
    ahead->start = ahead->end = 0;
  }
}

void releaseReadAhead(SerialPortRef ref) {
  if (ReadAhead *ahead = readAheadOf(ref)) {
    ahead->port = kNoSerialPort;
    ahead->start = ahead->end = 0;
  }
}

int32_t bufferedCount(const ReadAhead *ahead) { return ahead ? ahead->end - ahead->start : 0; }

// Hands out up to *remaining buffered bytes at *out and moves both past them.
void takeBuffered(ReadAhead *ahead, uint8_t **out, int32_t *remaining) {
  int32_t taken = std::min(*remaining, bufferedCount(ahead));
  if (taken > 0) {
    std::memcpy(*out, ahead->bytes + ahead->start, size_t(taken));
    ahead->start += taken;
    *out += taken;
    *remaining -= taken;
  }
}

// The bytes waiting for the port's reader: those read ahead and those the
// line holds. The line's own answer (kVXErrNoData on an idle line, or its
// error) stands when nothing is buffered.
VXErrorCode countWaiting(SerialPortRef ref, int32_t *count) {
  int32_t buffered = bufferedCount(readAheadOf(ref));
  VXErrorCode err = CountPendingSerialData(ref, count);
  if (buffered == 0)
    return err;
  *count = buffered + (err == noErr ? *count : 0);
  return noErr;
}

} // namespace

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
  claimReadAhead(opened);
  *ref = opened;
  return noErr;
}

void PortClose(SerialPortRef ref) {
  if (ref == kNoSerialPort)
    return;
  releaseReadAhead(ref);
  (void)CloseSerialPort(ref);
}

VXErrorCode PortFlush(SerialPortRef ref) {
  if (ReadAhead *ahead = readAheadOf(ref))
    ahead->start = ahead->end = 0;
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
  const uint32_t timeout = PortTimeout(length);
  ReadAhead *ahead = readAheadOf(ref);
  if (!ahead) {
    int32_t count = length;
    return ReadSerialPort(ref, buffer, &count, timeout);
  }
  auto *out = static_cast<uint8_t *>(buffer);
  int32_t remaining = length;
  // The request loop reads byte by byte: a read the read-ahead answers
  // needs neither the clock nor the line.
  takeBuffered(ahead, &out, &remaining);
  if (remaining == 0)
    return noErr;
  const uint32_t start = VXGetTicks();
  for (;;) {
    // What the line holds is read at once: into the read-ahead, or for a
    // long read straight into the caller's buffer.
    int32_t pending = 0;
    if (CountPendingSerialData(ref, &pending) == noErr && pending > 0) {
      bool direct = remaining >= kReadAheadSize;
      int32_t count = std::min(pending, direct ? remaining : kReadAheadSize);
      uint8_t *into = direct ? out : ahead->bytes;
      ahead->start = ahead->end = 0;
      if (VXErrorCode err = ReadSerialPort(ref, into, &count, timeout); err != noErr)
        return err;
      if (direct) {
        out += count;
        remaining -= count;
      } else {
        ahead->end = count;
        takeBuffered(ahead, &out, &remaining);
      }
      if (remaining == 0)
        return noErr;
      continue;
    }
    // Nothing waits: the rest must arrive within what is left of the
    // transfer's time-out (an idle line, or its error, ends it there).
    uint32_t elapsed = GetElapsedTicks(start);
    if (elapsed >= timeout) {
      std::memset(out, 0, size_t(remaining));
      return kVXErrTimedOut;
    }
    int32_t count = remaining;
    return ReadSerialPort(ref, out, &count, timeout - elapsed);
  }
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
    LogOut(engine, "%s%s" VX_LINE_END, lead, text);
  else
    LogOut(engine, "%s%d" VX_LINE_END, lead, int(err));
}

namespace {

void logHostPathText(ServerEngine *engine, bool made, const char *path) {
  if (made)
    LogOut(engine, "  Host Path:  %s" VX_LINE_END, path);
}

} // namespace

void LogFileHostPath(ServerEngine *engine, const FileSpec *spec) {
  char path[kLogPathSize];
  logHostPathText(engine, MyGetFilePathName(spec, path, sizeof path), path);
}

void LogFolderHostPath(ServerEngine *engine, const Directory *dir) {
  char path[kLogPathSize];
  logHostPathText(engine, MyDirectoryToPathName(dir, path, sizeof path), path);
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
  VXErrorCode err = countWaiting(engine->port, &pending);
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

// ServerPort.cpp - the engine's port calls: opening and closing, timed
// reads through the read-ahead, writes, and reading waiting input away.
#include "server/ServerPort.h"

#include "foundation/Ticks.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t bufferedCount(const ServerPort *port) { return port->aheadEnd - port->aheadStart; }

void dropReadAhead(ServerPort *port) { port->aheadStart = port->aheadEnd = 0; }

// Hands out up to *remaining buffered bytes at *out and moves both past them.
void takeBuffered(ServerPort *port, uint8_t **out, int32_t *remaining) {
  int32_t taken = std::min(*remaining, bufferedCount(port));
  if (taken > 0) {
    std::memcpy(*out, port->ahead + port->aheadStart, size_t(taken));
    port->aheadStart += taken;
    *out += taken;
    *remaining -= taken;
  }
}

} // namespace

uint32_t PortTimeout(uint16_t length) { return (uint32_t(length) + 20) / 40 + 2; }

VXErrorCode PortOpen(const char *name, uint32_t speed, ServerPort *port) {
  port->ref = kNoSerialPort;
  dropReadAhead(port);
  if (!name || !name[0])
    return kStatusCancelled;
  SerialPortRef opened = kNoSerialPort;
  if (VXErrorCode err = OpenSerialPort(name, &opened); err != noErr)
    return err;
  if (VXErrorCode err = ConfigureSerialPort(opened, speed, 8, 1, 0); err != noErr) {
    (void)CloseSerialPort(opened);
    return err;
  }
  port->ref = opened;
  return noErr;
}

void PortClose(ServerPort *port) {
  dropReadAhead(port);
  if (port->ref == kNoSerialPort)
    return;
  (void)CloseSerialPort(port->ref);
  port->ref = kNoSerialPort;
}

VXErrorCode PortCountWaiting(ServerPort *port, int32_t *count) {
  int32_t buffered = bufferedCount(port);
  VXErrorCode err = CountPendingSerialData(port->ref, count);
  if (buffered == 0)
    return err;
  *count = buffered + (err == noErr ? *count : 0);
  return noErr;
}

VXErrorCode PortFlush(ServerPort *port) {
  dropReadAhead(port);
  uint32_t start = VXGetTicks();
  uint8_t chunk[kFlushChunkSize];
  for (;;) {
    int32_t pending = 0;
    VXErrorCode err = CountPendingSerialData(port->ref, &pending);
    if (err == kVXErrNoData || (err == noErr && pending <= 0))
      return noErr;
    if (err != noErr)
      return err;
    // A line that never goes quiet is left to the next request's hunt.
    if (GetElapsedTicks(start) >= kPollBudgetTicks)
      return noErr;
    // Only what is waiting, asked for by its count.
    int32_t count = std::min(pending, kFlushChunkSize);
    err = ReadSerialPortAvailable(port->ref, chunk, &count, kFlushReadTimeout);
    if (err == kVXErrTimedOut)
      return noErr;
    if (err != noErr)
      return err;
  }
}

VXErrorCode PortWrite(ServerPort *port, const void *data, uint16_t length) {
  int32_t count = length;
  VXErrorCode err = WriteSerialPort(port->ref, data, &count, PortTimeout(length));
  if (err == noErr)
    ++port->writesDone;
  return err;
}

VXErrorCode PortRead(ServerPort *port, void *buffer, uint16_t length) {
  const uint32_t timeout = PortTimeout(length);
  auto *out = static_cast<uint8_t *>(buffer);
  int32_t remaining = length;
  // The request loop reads byte by byte: a read the read-ahead answers
  // needs neither the clock nor the line.
  takeBuffered(port, &out, &remaining);
  if (remaining == 0)
    return noErr;
  const uint32_t start = VXGetTicks();
  for (;;) {
    int32_t pending = 0;
    bool waiting = CountPendingSerialData(port->ref, &pending) == noErr && pending > 0;
    uint32_t elapsed = GetElapsedTicks(start);
    // Nothing waits: the rest must arrive within what is left of the
    // transfer's time-out (an idle line, or its error, ends it there).
    if (!waiting && elapsed >= timeout) {
      std::memset(out, 0, size_t(remaining));
      return kVXErrTimedOut;
    }
    if (!waiting && remaining > 1) {
      int32_t count = remaining;
      return ReadSerialPort(port->ref, out, &count, timeout - elapsed);
    }
    // One read takes what the line holds: into the read-ahead, or for a long
    // read straight into the caller's buffer. Bytes known to be waiting are
    // asked for by their count, which a port can answer without looking
    // again. A single byte not yet there (the framing between requests) is
    // waited for in that read, which then takes what came with it, the rest
    // of its request.
    bool direct = remaining >= kReadAheadSize;
    int32_t count = direct ? remaining : kReadAheadSize;
    if (waiting)
      count = std::min(count, pending);
    uint8_t *into = direct ? out : port->ahead;
    dropReadAhead(port);
    if (VXErrorCode err = ReadSerialPortAvailable(port->ref, into, &count,
                                                  waiting ? timeout : timeout - elapsed);
        err != noErr) {
      std::memset(out, 0, size_t(remaining));
      return err;
    }
    if (direct) {
      out += count;
      remaining -= count;
    } else {
      port->aheadEnd = count;
      takeBuffered(port, &out, &remaining);
    }
    if (remaining == 0)
      return noErr;
  }
}

VXErrorCode PortReadString(ServerPort *port, char *buffer, uint8_t length) {
  VXErrorCode err = PortRead(port, buffer, length);
  buffer[err == noErr ? length : 0] = 0;
  return err;
}

// ServerPort.h - the engine's port calls over the serial layer.
//
// The engine keeps its open port in a ServerPort record: the serial layer's
// reference and a read-ahead. The request loop reads its framing byte by
// byte, and a serial call costs far more than a byte (most of all through
// the Windows program's overlapped transfers), so the port calls read what
// the line has waiting in one piece into the read-ahead and hand it out
// from there. The read-ahead belongs to the record, not to the reference:
// a port opened later under the same reference, or a second engine, never
// sees bytes another port delivered.
#pragma once

#include "foundation/Serial.h"
#include "foundation/VXTypes.h"

inline constexpr uint32_t kClientLineSpeed = 38400; // bits per second
inline constexpr int32_t kReadAheadSize = 2048;     // more than a "W" request with its full block

// Reading waiting input away: at most this much a read, and this long a wait.
inline constexpr int32_t kFlushChunkSize = 256;
inline constexpr uint32_t kFlushReadTimeout = 10; // ticks
// The longest one poll or one flush keeps the event loop: a line that keeps
// delivering bytes leaves the rest to the next timer tick.
inline constexpr uint32_t kPollBudgetTicks = 15; // 250 ms

// The engine's open port. Zero-filled it is a port that is not open.
struct ServerPort {
  SerialPortRef ref;             // the serial layer's reference; kNoSerialPort when not open
  int32_t aheadStart;            // the first byte of the read-ahead not yet handed out
  int32_t aheadEnd;              // the end of the bytes read ahead
  uint32_t writesDone;           // writes that went out whole (wraps)
  uint8_t ahead[kReadAheadSize]; // bytes read from the port before their reader asked, in order
};

/// The port time-out of a transfer of n bytes: n / 40 rounded to the
/// nearest whole number (halves up), plus 2 ticks.
uint32_t PortTimeout(uint16_t length);

/// Opens and configures the named port (8 data bits, 1 stop bit, no flow
/// control) into port, with an empty read-ahead. An empty name gives the
/// cancelled status and opens nothing; a port that cannot be configured is
/// closed again. port->ref is kNoSerialPort on failure.
[[nodiscard]] VXErrorCode PortOpen(const char *name, uint32_t speed, ServerPort *port);
/// Closes the port unless it is not open, drops what was read ahead, and
/// leaves the record not open.
void PortClose(ServerPort *port);
/// Drops the bytes read ahead and reads away all waiting input, up to 256
/// bytes of what is waiting at a time with a 10-tick time-out, until the line is idle, a
/// read times out, or the poll budget has passed. Returns 0 or the line's
/// error.
[[nodiscard]] VXErrorCode PortFlush(ServerPort *port);
/// Writes length bytes within the port time-out of that length; a write
/// that goes out whole is counted in port->writesDone.
[[nodiscard]] VXErrorCode PortWrite(ServerPort *port, const void *data, uint16_t length);
/// Reads exactly length bytes within the port time-out of that length. Bytes
/// read ahead come first; whatever else the line holds then is read in one
/// piece (into the read-ahead, up to its size), and only a rest that has not
/// arrived yet is waited for: a single byte in a read that also takes what
/// comes with it, a longer rest in one read of its length. On failure the
/// missing bytes are cleared.
[[nodiscard]] VXErrorCode PortRead(ServerPort *port, void *buffer, uint16_t length);
/// Reads a text of length bytes into buffer (length + 1 bytes) and ends it
/// with a NUL; on failure buffer holds "".
[[nodiscard]] VXErrorCode PortReadString(ServerPort *port, char *buffer, uint8_t length);
/// The bytes waiting for the port's reader: those read ahead and those the
/// line holds. The line's own answer (kVXErrNoData on an idle line, or its
/// error) stands when nothing is read ahead.
[[nodiscard]] VXErrorCode PortCountWaiting(ServerPort *port, int32_t *count);

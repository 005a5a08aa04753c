// SerialLink.h - the serial conversation with the client: the port calls,
// the request record and the request loop.
//
// The client talks at 38400 bits per second, 8 data bits, 1 stop bit, no
// parity, no flow control. The server never sends anything unasked: each
// request is "!" (0x21), a command letter and its parameter bytes, and the
// server answers it completely before it reads the next one.
//
//   letter  parameter bytes                       reply
//   "$"     1, ignored                            the current listing name
//   "C"     2: ignored, n; the directory name     status (nothing when n = 0)
//   "D"     2: start flag, n; a name when n > 0   status, name length
//   "F"     2: start flag, n; the directory name  status, name length
//   "G"     1: file number                        the prepared block's bytes
//   "L"     2: mode, n; the file name             block header
//   "N"     1: file number                        block header
//   "O"     2: mode, n; the file name             status
//   "P"     1: the printed character              none
//   "S"     6: mode, n, exec, load; the file name status
//   "W"/"w" 3: file number, block size; the data  checksum
//
// Words are big-endian on the wire. A block header is the block's load
// address, size and checksum; a header of size 0 ends the file or reports a
// failure, with the status as its last byte.
#pragma once

#include "foundation/Serial.h"
#include "foundation/VXTypes.h"
#include "server/ServerContext.h"

inline constexpr uint32_t kClientLineSpeed = 38400; // bits per second

// Request letters.
inline constexpr uint8_t kRequestStart = '!';
inline constexpr uint8_t kRequestDirString = '$';
inline constexpr uint8_t kRequestChangeDirectory = 'C';
inline constexpr uint8_t kRequestDirectoryList = 'D';
inline constexpr uint8_t kRequestFileList = 'F';
inline constexpr uint8_t kRequestBlockData = 'G';
inline constexpr uint8_t kRequestLoadFile = 'L';
inline constexpr uint8_t kRequestNextBlock = 'N';
inline constexpr uint8_t kRequestOpenFile = 'O';
inline constexpr uint8_t kRequestPrinterChar = 'P';
inline constexpr uint8_t kRequestSaveFile = 'S';
inline constexpr uint8_t kRequestWriteBlock = 'W';
inline constexpr uint8_t kRequestRewriteBlock = 'w';

// Offsets of the fields in a Request's bytes.
inline constexpr int kRequestLetter = 1;     // command letter
inline constexpr int kRequestMode = 2;       // mode byte, listing start flag
inline constexpr int kRequestCount = 3;      // name length, or file number
inline constexpr int kRequestExec = 4;       // "S": exec address, big-endian
inline constexpr int kRequestBlockSize = 4;  // "W", "w": block size, big-endian
inline constexpr int kRequestLoad = 6;       // "S": load address, big-endian
inline constexpr int kRequestSize = 8;

inline constexpr int32_t kRequestNameSize = 256; // name buffer: 255 characters and a NUL

// The parameter record of one request, filled as its bytes arrive. Bytes a
// request does not read keep what an earlier request of the same poll left.
struct Request {
  uint8_t bytes[kRequestSize]; // "!", the letter, then the parameter bytes as received
};

/// A 16-bit big-endian field of the request (kRequestExec, kRequestLoad,
/// kRequestBlockSize).
uint16_t RequestWord(const Request *request, int offset);

// Reading waiting input away: at most this much a read, and this long a wait.
inline constexpr int32_t kFlushChunkSize = 256;
inline constexpr uint32_t kFlushReadTimeout = 10; // ticks
// The longest one poll or one flush keeps the event loop: a line that keeps
// delivering bytes leaves the rest to the next timer tick.
inline constexpr uint32_t kPollBudgetTicks = 15; // 250 ms

/// The port time-out of a transfer of n bytes: n / 40 rounded to the
/// nearest whole number (halves up), plus 2 ticks.
uint32_t PortTimeout(uint16_t length);

/// Opens and configures the named port (8 data bits, 1 stop bit, no flow
/// control) and gives it a read-ahead. An empty name gives the cancelled
/// status and opens nothing; a port that cannot be configured is closed
/// again. *ref is 0 on failure.
[[nodiscard]] VXErrorCode PortOpen(const char *name, uint32_t speed, SerialPortRef *ref);
/// Closes the port unless ref is 0; bytes read ahead from it are dropped.
void PortClose(SerialPortRef ref);
/// Drops the bytes read ahead and reads away all waiting input, min(waiting,
/// 256) bytes at a time with a 10-tick time-out, until the line is idle, a
/// read times out, or the poll budget has passed. Returns 0 or the line's
/// error.
[[nodiscard]] VXErrorCode PortFlush(SerialPortRef ref);
/// Writes length bytes within the port time-out of that length.
[[nodiscard]] VXErrorCode PortWrite(SerialPortRef ref, const void *data, uint16_t length);
/// Reads exactly length bytes within the port time-out of that length. Bytes
/// read ahead come first; whatever else the line holds then is read in one
/// piece (into the read-ahead, up to its size), and only a rest that has not
/// arrived yet is waited for.
[[nodiscard]] VXErrorCode PortRead(SerialPortRef ref, void *buffer, uint16_t length);
/// Reads a text of length bytes into buffer (length + 1 bytes) and ends it
/// with a NUL; on failure buffer holds "".
[[nodiscard]] VXErrorCode PortReadString(SerialPortRef ref, char *buffer, uint8_t length);

/// Serves every request that arrives on the engine's port while the line
/// keeps delivering bytes, for at most the poll budget. A time-out or an
/// idle line ends the poll silently; any other serial error is logged as
/// "Error:  " and its text, once until the line's state changes.
void PollRequests(ServerEngine *engine);

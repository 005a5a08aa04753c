// SerialLink.h - the serial conversation with the client: the request
// record and the request loop (the port calls are in ServerPort.h).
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

#include "foundation/VXTypes.h"
#include "server/ServerContext.h"
#include "server/ServerPort.h"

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
inline constexpr uint8_t kRequestNotALetter = 0x80; // a byte with bit 7 set is no command letter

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

/// Serves every request that arrives on the engine's port while the line
/// keeps delivering bytes, for at most the poll budget. A time-out or an
/// idle line ends the poll silently; any other serial error, and any
/// failure to write a reply, is logged as "Error:  " and its text, once
/// until the line works again or fails differently.
void PollRequests(ServerEngine *engine);

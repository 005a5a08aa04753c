// MemoryLine.h - a serial line in memory, for the request loop's harness.
//
// MemoryLine.cpp is a serial platform form of its own: it defines the calls
// that foundation/SerialMac.cpp defines for a real port (OpenSerialPort,
// ConfigureSerialPort, CloseSerialPort, TransferSerialBytes,
// CountPendingSerialData), and a harness that links it gets these in place
// of the termios ones, so the engine's port calls, read-ahead and request
// loop run unchanged over a byte buffer.
//
// The client speaks in lock-step, as a real one does: its bytes are a
// series of messages (split at kMemoryLineTurn), and the line shows the
// server one message at a time. The next one arrives when the server has
// written a reply, or when MemoryLineNextMessage is called (the client
// going on without one). A read that finds nothing fails at once, as a
// time-out would after its wait, or, after the last message, as a hang-up
// when the line is set to end that way. Writes are counted and dropped, and
// one of them can be made to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The port name under which the line opens.
inline constexpr char kMemoryLinePortName[] = "memory-line";
/// Where the client's bytes split into messages.
inline constexpr std::string_view kMemoryLineTurn = "~~~";

// How the line behaves once the client's last message is read.
enum class MemoryLineEnd : uint8_t {
  kTimeOut, // the client went quiet: reads time out
  kHangUp,  // the device went away: reads fail with an I/O error
};

/// Gives the line the client's bytes (copied) and shows their first
/// message. failingWrite is the 1-based number of the write that fails (0:
/// none does).
void MemoryLineLoad(const uint8_t *bytes, size_t size, MemoryLineEnd end, int failingWrite);
/// Bytes of the shown messages that the server has not read.
size_t MemoryLineWaiting();
/// Shows the next message; false when there is none.
bool MemoryLineNextMessage();
/// Bytes the server wrote.
uint64_t MemoryLineBytesWritten();
/// True while the line's port is open.
bool MemoryLineIsOpen();

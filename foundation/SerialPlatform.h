// SerialPlatform.h - what each program's serial form gives the shared serial code.
#pragma once

#include "foundation/Serial.h"

// What one transfer does.
enum class SerialTransfer : uint8_t {
  kWrite,         // writes all wanted bytes
  kRead,          // reads all wanted bytes
  kReadAvailable, // reads at least one byte and what else is waiting, up to wanted
};

/// Moves wanted (above 0) bytes to or from the open port ref, waiting at most
/// timeout ticks (0: no time-out); *done becomes the bytes moved. Called by
/// ReadSerialPort, ReadSerialPortAvailable and WriteSerialPort after their
/// checks.
[[nodiscard]] VXErrorCode TransferSerialBytes(SerialPortRef ref, char *bytes, int32_t wanted,
                                              int32_t *done, uint32_t timeout, SerialTransfer kind);

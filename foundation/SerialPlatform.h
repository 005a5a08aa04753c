// SerialPlatform.h - what each program's serial form gives the shared serial code.
#pragma once

#include "foundation/Serial.h"

/// Moves wanted (above 0) bytes to or from the open port ref, waiting at most
/// timeout ticks (0: no time-out); *done becomes the bytes moved. Called by
/// ReadSerialPort and WriteSerialPort after their checks.
[[nodiscard]] VXErrorCode TransferSerialBytes(SerialPortRef ref, char *bytes, int32_t wanted,
                                              int32_t *done, uint32_t timeout, bool reading);

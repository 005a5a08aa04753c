// SerialChecks.h - checks of an open serial port that both programs' serial
// tests run the same way, whatever plays the far end of their line.
#pragma once

#include "foundation/Serial.h"

#include <string>

/// Asks for twice the bytes that have arrived (arrived, already waiting)
/// and expects the read to time out after timeout ticks with exactly those
/// bytes, the rest of the buffer cleared.
void ExpectShortReadTimesOut(SerialPortRef port, uint32_t timeout, const std::string &arrived);
/// Expects nothing to be waiting: kVXErrNoData with a count of 0.
void ExpectIdleLine(SerialPortRef port);

// SerialChecks.h - checks of an open serial port that both programs' serial
// tests run the same way, whatever plays the far end of their line.
#pragma once

#include "foundation/Serial.h"

#include <string>

/// Asks for twice the bytes that have arrived (arrived, already waiting)
/// and expects the read to time out after timeout ticks with exactly those
/// bytes, the rest of the buffer cleared.
void ExpectShortReadTimesOut(SerialPortRef port, uint32_t timeout, const std::string &arrived);
/// With arrived (at least 3 bytes) waiting, expects reads of what is
/// available to take 2 of them when 2 are asked for, then the rest when more
/// are asked for, leaving the buffer behind them as it was, and then, on the
/// idle line, to time out after timeout ticks with nothing.
void ExpectAvailableReads(SerialPortRef port, uint32_t timeout, const std::string &arrived);
/// While the far end sends total bytes, the first firstAtMost of them at
/// once: expects a read of what is available (with timeout) to take 1 to
/// firstAtMost of them, and a read of the rest's whole length without
/// time-out to take the others. Answers all the bytes read.
std::string ReadAvailableThenTheRest(SerialPortRef port, int32_t total, int32_t firstAtMost,
                                     uint32_t timeout);
/// Expects nothing to be waiting: kVXErrNoData with a count of 0.
void ExpectIdleLine(SerialPortRef port);

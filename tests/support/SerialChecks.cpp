// SerialChecks.cpp - checks of an open serial port shared by both programs'
// serial tests.
#include "tests/support/SerialChecks.h"

#include "foundation/Ticks.h"

#include <gtest/gtest.h>

#include <vector>

// Checks a port's two kinds of read, one that waits for the full length and one that takes what is
// there, by status, byte count, elapsed ticks and buffer contents. The bytes named in arrived must
// already be waiting, as nothing here sends, and the reads consume them.
void ExpectShortReadTimesOut(SerialPortRef port, uint32_t timeout, const std::string &arrived) {
  // Filled with a non-zero byte so that clearing shows: with "ABC" waiting, 6 bytes are asked for,
  // 3 arrive and the last 3 must turn to zero.
  std::vector<char> buffer(arrived.size() * 2, 0x5A);
  int32_t length = int32_t(buffer.size());
  uint32_t start = VXGetTicks();
  EXPECT_EQ(ReadSerialPort(port, buffer.data(), &length, timeout), kVXErrTimedOut);
  EXPECT_GE(GetElapsedTicks(start), timeout);
  ASSERT_EQ(length, int32_t(arrived.size()));
  EXPECT_EQ(std::string(buffer.data(), arrived.size()), arrived);
  // No stale bytes behind the ones that arrived.
  EXPECT_EQ(std::string(buffer.data() + arrived.size(), arrived.size()),
            std::string(arrived.size(), '\0'));
}

void ExpectAvailableReads(SerialPortRef port, uint32_t timeout, const std::string &arrived) {
  std::string buffer(arrived.size() * 2, 'Z');
  // The length goes in as the bytes wanted and comes back as the bytes read, so it is set anew
  // before each call.
  int32_t length = 2;
  EXPECT_EQ(ReadSerialPortAvailable(port, buffer.data(), &length, timeout), noErr);
  ASSERT_EQ(length, 2);
  length = int32_t(buffer.size());
  EXPECT_EQ(ReadSerialPortAvailable(port, buffer.data() + 2, &length, timeout), noErr);
  ASSERT_EQ(length, int32_t(arrived.size()) - 2);
  // Unlike the timed-out full read, this one must leave the 'Z' filling behind the data untouched.
  EXPECT_EQ(buffer, arrived + std::string(arrived.size(), 'Z'));

  length = 8;
  uint32_t start = VXGetTicks();
  EXPECT_EQ(ReadSerialPortAvailable(port, buffer.data(), &length, timeout), kVXErrTimedOut);
  EXPECT_GE(GetElapsedTicks(start), timeout);
  EXPECT_EQ(length, 0);
}

std::string ReadAvailableThenTheRest(SerialPortRef port, int32_t total, int32_t firstAtMost,
                                     uint32_t timeout) {
  std::string buffer(size_t(total) * 2, 0);
  int32_t length = int32_t(buffer.size());
  EXPECT_EQ(ReadSerialPortAvailable(port, buffer.data(), &length, timeout), noErr);
  EXPECT_GE(length, 1);
  EXPECT_LE(length, firstAtMost);
  // A failed EXPECT doesn't end the function, so this keeps a bad length out of the offset and the
  // subtraction below.
  if (length < 1 || length > firstAtMost) return {};
  int32_t rest = total - length;
  EXPECT_EQ(ReadSerialPort(port, buffer.data() + length, &rest, 0), noErr);
  return buffer.substr(0, size_t(length + rest));
}

void ExpectIdleLine(SerialPortRef port) {
  // Starts at -1 so that the check for 0 proves the call stored a count even though it reports no
  // data.
  int32_t pending = -1;
  EXPECT_EQ(CountPendingSerialData(port, &pending), kVXErrNoData);
  EXPECT_EQ(pending, 0);
}

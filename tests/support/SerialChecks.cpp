// SerialChecks.cpp - checks of an open serial port shared by both programs'
// serial tests.
#include "tests/support/SerialChecks.h"

#include "foundation/Ticks.h"

#include <gtest/gtest.h>

#include <vector>

void ExpectShortReadTimesOut(SerialPortRef port, uint32_t timeout, const std::string &arrived) {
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

void ExpectIdleLine(SerialPortRef port) {
  int32_t pending = -1;
  EXPECT_EQ(CountPendingSerialData(port, &pending), kVXErrNoData);
  EXPECT_EQ(pending, 0);
}

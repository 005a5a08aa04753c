// SerialTest.cpp - what both programs' serial ports answer without a line.
#include "foundation/Serial.h"

#include "foundation/Ticks.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialPort, CallsOnAClosedPortFail) {
  // The outputs start with values other than 0, so the zeros expected below must have been stored
  // by the failing calls.
  int32_t count = 7;
  char byte = 0x11;
  int32_t length = 1;
  EXPECT_EQ(CloseSerialPort(kNoSerialPort), kStatusNotOpen);
  EXPECT_EQ(ConfigureSerialPort(kNoSerialPort, 9600, 8, 1, 0), kStatusNotOpen);
  EXPECT_EQ(CountPendingSerialData(kNoSerialPort, &count), kStatusNotOpen);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadSerialPort(kNoSerialPort, &byte, &length, 1), kStatusNotOpen);
  EXPECT_EQ(length, 0);
  // A failing read also clears the caller's buffer, so stale bytes cannot pass for received ones.
  EXPECT_EQ(byte, 0);
  // The call before has set the length to 0, and a length of 0 would succeed without looking at
  // the port.
  length = 1;
  EXPECT_EQ(ReadSerialPortAvailable(kNoSerialPort, &byte, &length, 1), kStatusNotOpen);
  EXPECT_EQ(length, 0);
  length = 1;
  EXPECT_EQ(WriteSerialPort(kNoSerialPort, &byte, &length, 1), kStatusNotOpen);
  EXPECT_EQ(length, 0);
}

TEST(SerialPort, ZeroAndNegativeLengths) {
  // A length of 0 returns at once, without looking at the port.
  int32_t length = 0;
  EXPECT_EQ(ReadSerialPort(kNoSerialPort, nullptr, &length, 0), noErr);
  EXPECT_EQ(ReadSerialPortAvailable(kNoSerialPort, nullptr, &length, 0), noErr);
  EXPECT_EQ(WriteSerialPort(kNoSerialPort, nullptr, &length, 0), noErr);
  EXPECT_EQ(length, 0);
  // A negative length is reported as a bad parameter even though the port is not open, so the
  // length is checked first.
  length = -1;
  EXPECT_EQ(ReadSerialPort(kNoSerialPort, nullptr, &length, 0), kStatusParam);
  EXPECT_EQ(length, 0);
  length = -1;
  EXPECT_EQ(ReadSerialPortAvailable(kNoSerialPort, nullptr, &length, 0), kStatusParam);
  EXPECT_EQ(length, 0);
}

// The clock is a global because the tick source is a plain function without an argument.
uint32_t gFakeNow = 0;
uint32_t fakeTicks() { return gFakeNow; }

TEST(SerialPort, ElapsedTicksSurvivesTheWrap) {
  static const struct {
    uint32_t start, now, elapsed;
  } kCases[] = {{100, 160, 60}, {0xFFFFFFF0u, 0x10, 0x20}, {0xFFFFFFFFu, 0, 1}, {5, 5, 0}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.start);
    gFakeNow = c.now;
    SetTickSource(fakeTicks);
    EXPECT_EQ(ElapsedTicks(c.start), c.elapsed);
  }
  // Later tests would otherwise see a clock that stands still.
  SetTickSource(nullptr);
}

} // namespace

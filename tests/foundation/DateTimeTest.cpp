// DateTimeTest.cpp - conversions between VXDateTime, UTC dates and legacy times.
#include "foundation/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Checks conversions between VXDateTime, a signed count of seconds from 2001, and two forms that
// count from 1904: an unsigned 32-bit legacy time and a UTC date with a high word and a fraction.
// The cases sit at the edges, where a date is absent, precedes 2001 or does not fit.
constexpr uint32_t k2001 = 3061152000u; // 2001-01-01 00:00:00 in seconds since 1904

TEST(DateTime, LegacyTimes) {
  struct Case {
    const char *name;
    uint32_t legacy;
    VXDateTime dt;
  } fromLegacy[] = {
      {"no date", 0, 0},
      {"before 2001", k2001 - 1, 0},
      {"one day after 2001", k2001 + 86400, 86400},
      {"last legacy second", 0xFFFFFFFF, VXDateTime(0xFFFFFFFFu - k2001)},
  };
  for (const Case &c : fromLegacy) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXDateTimeFromMacLegacyTime(c.legacy), c.dt);
  }
  // The directions are not exact inverses: -86400 gives a legacy time before 2001, yet such a time
  // reads back as 0. INT32_MAX would need 5208635647, so it is held at 0xFFFFFFFF.
  struct Back {
    const char *name;
    VXDateTime dt;
    uint32_t legacy;
  } toLegacy[] = {
      {"no date", 0, 0},
      {"one day after 2001", 86400, k2001 + 86400},
      {"before 2001", -86400, k2001 - 86400},
      {"beyond 2040", INT32_MAX, 0xFFFFFFFF},
  };
  for (const Back &c : toLegacy) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXDateTimeToMacLegacyTime(c.dt), c.legacy);
  }
}

TEST(DateTime, UtcDates) {
  UTCDateTime utc;
  VXDateTimeToMacUTCTime(0, &utc);
  // Date 0 means no date and becomes all zeros, not k2001, which is why the loop below leaves 0
  // out.
  EXPECT_EQ(utc.highSeconds | utc.lowSeconds | utc.fraction, 0u);
  EXPECT_EQ(VXDateTimeFromMacUTCTime(&utc), 0);

  // 2040 needs the high word: 2^32 seconds after 1904 is 2040-02-06.
  for (VXDateTime dt : {1, 86400, -86400, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(dt);
    VXDateTimeToMacUTCTime(dt, &utc);
    EXPECT_EQ(int64_t(utc.highSeconds) << 32 | utc.lowSeconds, int64_t(dt) + k2001);
    EXPECT_EQ(utc.fraction, 0);
    EXPECT_EQ(VXDateTimeFromMacUTCTime(&utc), dt);
  }

  // Fractions round to the nearest second.
  UTCDateTime half = {0, k2001 + 10, 0x8000};
  UTCDateTime less = {0, k2001 + 10, 0x7FFF};
  EXPECT_EQ(VXDateTimeFromMacUTCTime(&half), 11);
  EXPECT_EQ(VXDateTimeFromMacUTCTime(&less), 10);
}

} // namespace

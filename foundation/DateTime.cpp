// DateTime.cpp - conversions between VXDateTime, UTC dates and legacy times.
//
// Shared by both programs: plain arithmetic on seconds. A VXDateTime of 0
// and a zero UTCDateTime both mean "no date" and map to each other.
#include "foundation/DateTime.h"

#include <cmath>

namespace {

int64_t utcSeconds(const UTCDateTime &utc) {
  return int64_t(utc.highSeconds) << 32 | utc.lowSeconds;
}

VXDateTime clampDateTime(int64_t seconds) {
  if (seconds > INT32_MAX)
    return INT32_MAX;
  if (seconds < INT32_MIN)
    return INT32_MIN;
  return VXDateTime(seconds);
}

} // namespace

void VXDateTimeToMacUTCTime(VXDateTime dt, UTCDateTime *utc) {
  *utc = {};
  if (dt == 0)
    return;
  // Every VXDateTime lies after 1904, within 48 bits of seconds.
  int64_t seconds = int64_t(dt) + kSecondsFrom1904To2001;
  utc->highSeconds = uint16_t(seconds >> 32);
  utc->lowSeconds = uint32_t(seconds);
}

VXDateTime VXDateTimeFromMacUTCTime(const UTCDateTime *utc) {
  if (utc->highSeconds == 0 && utc->lowSeconds == 0 && utc->fraction == 0)
    return 0;
  double seconds = double(utcSeconds(*utc) - kSecondsFrom1904To2001) + utc->fraction / 65536.0;
  return clampDateTime(std::llround(seconds));
}

uint32_t VXDateTimeToMacLegacyTime(VXDateTime dt) {
  UTCDateTime utc;
  VXDateTimeToMacUTCTime(dt, &utc);
  return utc.highSeconds != 0 ? 0xFFFFFFFF : utc.lowSeconds;
}

VXDateTime VXDateTimeFromMacLegacyTime(uint32_t t) {
  if (t == 0)
    return 0;
  int64_t seconds = int64_t(t) - kSecondsFrom1904To2001;
  return seconds < 0 ? 0 : VXDateTime(seconds);
}

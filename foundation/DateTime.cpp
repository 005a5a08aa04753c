// DateTime.cpp - conversions between VXDateTime, UTC dates and legacy times.
//
// FIXME: first compiling form.
#include "foundation/DateTime.h"

void VXDateTimeToMacUTCTime(VXDateTime, UTCDateTime *utc) { *utc = {}; }
VXDateTime VXDateTimeFromMacUTCTime(const UTCDateTime *) { return 0; }
uint32_t VXDateTimeToMacLegacyTime(VXDateTime) { return 0; }
VXDateTime VXDateTimeFromMacLegacyTime(uint32_t) { return 0; }

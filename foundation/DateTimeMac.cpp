// DateTimeMac.cpp - the time zone and the dates of files in the Mac program.
//
// File dates are the catalog's UTC dates (FSGetCatalogInfo and
// FSSetCatalogInfo); the legacy forms add the local offset from GMT, which
// is asked of the system at most once a second. An absent date (0) stays 0
// in both directions, whatever the offset.
#include "foundation/DateTime.h"

#include "foundation/FileSystemMac.h"
#include "foundation/Ticks.h"

#include "carbon/CoreFoundation.h"
#include "carbon/MacErrors.h"

namespace {

constexpr uint32_t kTimeDifferenceLifetime = kTicksPerSecond; // ticks a cached offset is kept

struct TimeDifferenceCache {
  bool valid;       // an offset has been taken
  int32_t offset;   // seconds east of GMT
  uint32_t takenAt; // tick count when it was taken
};
TimeDifferenceCache gTimeDifference = {};

// A global date in legacy local form, and back.
uint32_t toLegacy(uint32_t global, int32_t offset) {
  if (global == 0)
    return 0;
  int64_t seconds = int64_t(VXDateTime(global)) + offset + kSecondsFrom1904To2001;
  return seconds < 0 || seconds > int64_t(UINT32_MAX) ? 0xFFFFFFFF : uint32_t(seconds);
}

uint32_t toGlobal(uint32_t legacy, int32_t offset) {
  VXDateTime local = VXDateTimeFromMacLegacyTime(legacy);
  if (local == 0)
    return 0;
  return uint32_t(VXDateTime(int64_t(local) - offset));
}

} // namespace

int32_t VXGetGlobalTimeDifference() {
  if (!gTimeDifference.valid ||
      GetElapsedTicks(gTimeDifference.takenAt) > kTimeDifferenceLifetime) {
    CFTimeZoneRef zone = CFTimeZoneCopyDefault();
    gTimeDifference.offset = int32_t(CFTimeZoneGetSecondsFromGMT(zone, CFAbsoluteTimeGetCurrent()));
    CFRelease(zone);
    gTimeDifference.takenAt = VXGetTicks();
    gTimeDifference.valid = true;
  }
  return gTimeDifference.offset;
}

VXErrorCode VXGetGlobalFileTimes(const FileSpec *spec, FileTimes *times) {
  *times = {};
  FSRef ref;
  if (VXErrorCode err = FileSpecToFSRef(spec, &ref); err != noErr)
    return err;
  FSCatalogInfo info;
  if (VXErrorCode err = FSGetCatalogInfo(&ref,
                                         kFSCatInfoCreateDate | kFSCatInfoContentMod |
                                             kFSCatInfoAccessDate,
                                         &info, nullptr, nullptr, nullptr);
      err != noErr)
    return err;
  times->creation = uint32_t(VXDateTimeFromMacUTCTime(&info.createDate));
  times->modification = uint32_t(VXDateTimeFromMacUTCTime(&info.contentModDate));
  times->access = uint32_t(VXDateTimeFromMacUTCTime(&info.accessDate));
  return noErr;
}

VXErrorCode VXSetGlobalFileTimes(const FileSpec *spec, const FileTimes *times, uint32_t which) {
  FSCatalogInfoBitmap bitmap = kFSCatInfoNone;
  FSCatalogInfo info = {};
  if (which & kFileTimeCreation) {
    VXDateTimeToMacUTCTime(VXDateTime(times->creation), &info.createDate);
    bitmap |= kFSCatInfoCreateDate;
  }
  if (which & kFileTimeModification) {
    VXDateTimeToMacUTCTime(VXDateTime(times->modification), &info.contentModDate);
    bitmap |= kFSCatInfoContentMod;
  }
  if (which & kFileTimeAccess) {
    VXDateTimeToMacUTCTime(VXDateTime(times->access), &info.accessDate);
    bitmap |= kFSCatInfoAccessDate;
  }
  if (bitmap == kFSCatInfoNone)
    return noErr;
  FSRef ref;
  if (VXErrorCode err = FileSpecToFSRef(spec, &ref); err != noErr)
    return err;
  return FSSetCatalogInfo(&ref, bitmap, &info);
}

VXErrorCode GetFileTimes(const FileSpec *spec, FileTimes *times) {
  if (VXErrorCode err = VXGetGlobalFileTimes(spec, times); err != noErr)
    return err;
  int32_t offset = VXGetGlobalTimeDifference();
  times->creation = toLegacy(times->creation, offset);
  times->modification = toLegacy(times->modification, offset);
  times->access = toLegacy(times->access, offset);
  return noErr;
}

VXErrorCode SetFileTimes(const FileSpec *spec, const FileTimes *times, uint32_t which) {
  int32_t offset = VXGetGlobalTimeDifference();
  FileTimes global;
  global.creation = toGlobal(times->creation, offset);
  global.modification = toGlobal(times->modification, offset);
  global.access = toGlobal(times->access, offset);
  return VXSetGlobalFileTimes(spec, &global, which);
}

VXErrorCode VXAllocFileMappedMemory(int32_t, Handle *handleOut) {
  *handleOut = nullptr;
  return kVXErrUnimplemented;
}

VXErrorCode VXDestroyFileMappedMemory(Handle) { return kVXErrUnimplemented; }

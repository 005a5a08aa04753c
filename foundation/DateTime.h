// DateTime.h - dates as seconds since 2001, and the dates of files.
//
// A VXDateTime counts whole seconds since 2001-01-01 00:00:00 GMT; 0 also
// means "no date". Legacy times are the classic local-time seconds since
// 1904-01-01 (0xFFFFFFFF when out of range). The conversions between them
// (DateTime.cpp) are shared; the time zone, the file dates and file-mapped
// memory are the Mac program's (DateTimeMac.cpp). The Windows program keeps
// no file dates (its CreateDataFile never replaces a file) and has no
// file-mapped memory, so it has none of them.
#pragma once

#include "foundation/Files.h"

#include "carbon/MacTypes.h"

typedef int32_t VXDateTime;

// Three dates of a file; the same shape carries VXDateTime values (global
// form, as their 32-bit pattern) or legacy times (local form).
struct FileTimes {
  uint32_t creation;     // creation date
  uint32_t modification; // last change of the contents
  uint32_t access;       // last access
};

// Which dates VXSetGlobalFileTimes and SetFileTimes set.
inline constexpr uint32_t kFileTimeCreation = 1;
inline constexpr uint32_t kFileTimeModification = 2;
inline constexpr uint32_t kFileTimeAccess = 4;

// Seconds from 1904-01-01 to 2001-01-01.
inline constexpr int64_t kSecondsFrom1904To2001 = 3061152000;

// --- Conversions (both programs) ---------------------------------------------------

/// 0 gives the zero (absent) UTCDateTime.
void VXDateTimeToMacUTCTime(VXDateTime dt, UTCDateTime *utc);
/// The zero UTCDateTime gives 0; else rounded to the nearest second.
VXDateTime VXDateTimeFromMacUTCTime(const UTCDateTime *utc);
/// The low 32 bits of dt's seconds since 1904; 0xFFFFFFFF when those do not
/// fit in 32 bits; 0 stays 0.
uint32_t VXDateTimeToMacLegacyTime(VXDateTime dt);
/// 0 for 0 and for times before 2001.
VXDateTime VXDateTimeFromMacLegacyTime(uint32_t t);

#if VX_MAC
// --- The time zone and file dates (Mac program) -------------------------------------

/// Seconds east of GMT of the local time zone now; asked of the system at
/// most once a second.
int32_t VXGetGlobalTimeDifference();
/// The creation, modification and access dates (all 0 on failure).
[[nodiscard]] VXErrorCode VXGetGlobalFileTimes(const FileSpec *spec, FileTimes *times);
/// Sets the dates chosen by which (kFileTime... bits); none does nothing.
[[nodiscard]] VXErrorCode VXSetGlobalFileTimes(const FileSpec *spec, const FileTimes *times,
                                               uint32_t which);
/// The dates as legacy local times; an absent date stays 0 (all 0 on failure).
[[nodiscard]] VXErrorCode GetFileTimes(const FileSpec *spec, FileTimes *times);
/// Sets dates given as legacy local times; an absent date (0) stays absent.
[[nodiscard]] VXErrorCode SetFileTimes(const FileSpec *spec, const FileTimes *times,
                                       uint32_t which);

// --- File-mapped memory ---------------------------------------------------------------

/// Not available: kVXErrUnimplemented with *handleOut null; callers use
/// ordinary handles.
[[nodiscard]] VXErrorCode VXAllocFileMappedMemory(int32_t size, Handle *handleOut);
[[nodiscard]] VXErrorCode VXDestroyFileMappedMemory(Handle h);
#endif

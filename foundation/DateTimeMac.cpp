// DateTimeMac.cpp - the time zone and the dates of files in the Mac program.
//
// FIXME: first compiling form.
#include "foundation/DateTime.h"

int32_t VXGetGlobalTimeDifference() { return 0; }
VXErrorCode VXGetGlobalFileTimes(const FileSpec *, FileTimes *times) { *times = {}; return kStatusParam; }
VXErrorCode VXSetGlobalFileTimes(const FileSpec *, const FileTimes *, uint32_t) { return kStatusParam; }
VXErrorCode GetFileTimes(const FileSpec *, FileTimes *times) { *times = {}; return kStatusParam; }
VXErrorCode SetFileTimes(const FileSpec *, const FileTimes *, uint32_t) { return kStatusParam; }
VXErrorCode VXAllocFileMappedMemory(int32_t, Handle *handleOut) { *handleOut = nullptr; return kVXErrUnimplemented; }
VXErrorCode VXDestroyFileMappedMemory(Handle) { return kVXErrUnimplemented; }

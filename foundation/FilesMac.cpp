// FilesMac.cpp - files, folders and file specifications over the File Manager.
//
// FIXME: first compiling form; the File Manager calls follow.
#include "foundation/Files.h"
#include "foundation/FileSystemMac.h"

#include <cstring>

bool IsDirectoryInvalid(const Directory *dir) {
  for (uint8_t b : dir->ref)
    if (b != 0)
      return false;
  return true;
}
int FolderSpecToDirectory(const FileSpec *, Directory *dir) { *dir = {}; return 0; }
int GetDirectoryName(const Directory *, char *name) { name[0] = 0; return 0; }
bool EqualDirectories(const Directory *a, const Directory *b) { return std::memcmp(a, b, sizeof *a) == 0; }
bool VXFileExists(const FileSpec *, bool *isFolder) { if (isFolder) *isFolder = false; return false; }
VXErrorCode ResolveFileSpec(FileSpec *, bool *, bool *) { return kStatusParam; }
VXErrorCode VXCreateDirectory(FileSpec *) { return kStatusParam; }
void GetApplicationFileSpec(FileSpec *) {}
VXErrorCode VXBuildPreferenceFileSpec(const char *, const char *, bool, FileSpec *spec) { *spec = {}; return kStatusParam; }
int PathNameToFileSpec(const Directory *, const char *, FileSpec *spec) { *spec = {}; return 0; }
int PathNameToDirectory(const Directory *, const char *, Directory *dir) { *dir = {}; return 0; }
int32_t FileSpecToFullPath(const FileSpec *, char *buf, bool, int32_t) { if (buf) buf[0] = 0; return 0; }
int16_t DirectoryToPathName(const Directory *, char *buf, int32_t) { if (buf) buf[0] = 0; return 0; }
VXErrorCode OpenDataFile(const FileSpec *, bool, FileRef *ref) { *ref = 0; return kStatusParam; }
VXErrorCode CloseAndOrFlushDataFile(FileRef, bool, bool) { return kStatusNotOpen; }
VXErrorCode ReadFromFile(FileRef, void *, int32_t *count) { *count = 0; return kStatusNotOpen; }
VXErrorCode WriteToFile(FileRef, const void *, int32_t *count) { *count = 0; return kStatusNotOpen; }
VXErrorCode GetFileMark(FileRef, int32_t *pos) { *pos = 0; return kStatusNotOpen; }
VXErrorCode SetFileMark(FileRef, int32_t, bool) { return kStatusNotOpen; }
VXErrorCode GetFileEOF(FileRef, int32_t *length) { *length = 0; return kStatusNotOpen; }
VXErrorCode SetFileEOF(FileRef, int32_t) { return kStatusNotOpen; }
VXErrorCode CreateDataFile(FileSpec *, const char *, const char *, bool) { return kStatusParam; }
VXErrorCode MakeTemporaryFileSpec(const FileSpec *, FileSpec *temp) { *temp = {}; return kStatusParam; }
VXErrorCode ReplaceDataFile(const FileSpec *, const FileSpec *) { return kStatusParam; }
VXErrorCode DeleteDataFile(const FileSpec *) { return kStatusParam; }
VXErrorCode EnumFiles(const Directory *, EnumFilesProc proc, bool, void *) { return proc ? kStatusParam : kStatusParam; }

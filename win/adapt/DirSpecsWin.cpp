// DirSpecsWin.cpp - directory specs of the Windows program: a tag and a path.
//
// Windows only. A spec's handle holds a 32-bit tag, then a zero-terminated
// text. The tag -1 says the text is the folder's path ("D:\Folder"); the
// empty spec holds the tag 0 and an empty text (5 bytes). Both tags read the
// same in either byte order, so the bytes are compared as they are.
#include "foundation/DirSpecs.h"

#include "foundation/Memory.h"

#include <cstring>

namespace {

constexpr int32_t kTagSize = 4;      // the tag word before the text
constexpr uint8_t kPathTagByte = 0xFF; // every byte of the tag -1
constexpr VXErrorCode kStatusNoPathForm = 15; // ERROR_INVALID_DRIVE: no path in the spec

// Stores tag and text, replacing what the spec held; false when it cannot
// grow (the spec is then unchanged).
bool storeSpec(DirSpec spec, uint8_t tagByte, const char *text, size_t len) {
  if (!ResizeHandleEx(spec, int32_t(kTagSize + len + 1)))
    return false;
  std::memset(*spec, tagByte, kTagSize);
  std::memcpy(*spec + kTagSize, text, len);
  (*spec)[kTagSize + len] = 0;
  return true;
}

} // namespace

// DirectoryToDirSpec: any valid folder path is stored; whether it exists is
// asked when the spec is resolved.
VXErrorCode DirectoryToDirSpec(const Directory *dir, DirSpec spec) {
  if (SizeOfHandle(spec) < 0)
    return kStatusParam;
  size_t len = dir ? strnlen(dir->path, sizeof dir->path) : 0;
  bool valid = dir && !IsDirectoryInvalid(dir) && len < sizeof dir->path;
  if (valid && storeSpec(spec, kPathTagByte, dir->path, len))
    return noErr;
  // Shrinking to the 5-byte empty form needs no memory.
  (void)storeSpec(spec, 0, "", 0);
  return valid ? kStatusNoMemory : noErr;
}

// ResolveDirSpec: 15 for a spec without the path tag, 3 when the path is no
// existing folder.
VXErrorCode ResolveDirSpec(DirSpec spec, Directory *dir) {
  std::memset(dir, 0, sizeof *dir);
  int32_t size = SizeOfHandle(spec);
  if (size < kTagSize + 1)
    return kStatusNoPathForm;
  const char *bytes = *spec;
  for (int32_t i = 0; i < kTagSize; ++i)
    if (uint8_t(bytes[i]) != kPathTagByte)
      return kStatusNoPathForm;
  const char *text = bytes + kTagSize;
  size_t len = strnlen(text, size_t(size - kTagSize));
  if (len == size_t(size - kTagSize))
    return kStatusNoPathForm; // no terminator inside the handle
  if (len >= sizeof dir->path)
    return kVXErrPathTooLong;

  FileSpec folder;
  std::memset(&folder, 0, sizeof folder);
  std::memcpy(folder.directory.path, text, len);
  return FolderSpecToDirectory(&folder, dir) ? noErr : kStatusFolderNotFound;
}

// DirPathsMac.cpp - host path texts in the Mac program: the file system's
// own (POSIX) path of a folder, from a URL of its folder reference.
#include "server/DirPaths.h"

#include "carbon/CFURLPaths.h"

#include <cstring>

bool FolderPathText(const Directory *dir, char *buffer, int32_t bufferSize) {
  FSRef ref;
  static_assert(sizeof ref.hidden == sizeof dir->ref);
  std::memcpy(ref.hidden, dir->ref, sizeof ref.hidden);
  CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
  if (!url)
    return false;
  bool made = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8 *>(buffer),
                                               bufferSize);
  CFRelease(url);
  return made;
}

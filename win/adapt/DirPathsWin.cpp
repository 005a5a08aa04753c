// DirPathsWin.cpp - host path texts in the Windows program: a folder's drive
// path, which ends in a backslash.
#include "server/DirPaths.h"

bool FolderPathText(const Directory *dir, char *buffer, int32_t bufferSize) {
  int32_t needed = DirectoryToPathName(dir, buffer, bufferSize);
  return needed > 0 && needed <= bufferSize;
}

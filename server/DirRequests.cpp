// DirRequests.cpp - listings of the served directories and of a directory's
// files, and the change of the current directory.
//
// One listing exists at a time, for the whole program: gDirItems holds its
// names (sorted ignoring case; a name equal to one already there ignoring
// case is not added again) and gDirItemIndex the name that "$" sends next.
//   none -> listing  [DirRequest with start flag 0]
//   listing -> empty [ChangeDirectory]
// Emptying destroys the table and makes a new one, so that the names of old
// listings do not pile up in its string storage.
#include "server/Requests.h"

#include "foundation/ChunkyBlocks.h"
#include "foundation/Strings.h"
#include "server/DirPaths.h"

#include <algorithm>
#include <cstring>

NameTable gDirItems = nullptr; // the listing being served; null before the first one
int32_t gDirItemIndex = 0;     // the name "$" sends next

namespace {

// Empties the listing. When the new table cannot be made the listing is
// simply absent: every request then sees no names.
void resetDirItems() {
  VXDestroyNameTable(gDirItems);
  gDirItems = VXCreateNameTable(nullptr, 0, nullptr);
  gDirItemIndex = 0;
}

// The current name, at most 63 characters, into name (64 bytes); false when
// none is left.
bool currentDirItem(char *name) {
  name[0] = 0;
  if (!gDirItems || gDirItemIndex < 0 || gDirItemIndex >= ChunkyHeader(gDirItems)->count)
    return false;
  VXNameTableGetIndexedName(gDirItems, gDirItemIndex, name, kMaxListedNameLength + 1, nullptr);
  return true;
}

VXErrorCode replyByte(ServerEngine *engine, uint8_t status) { return PortWrite(&engine->port, &status, 1); }

} // namespace

void DisposeDirItems() {
  VXDestroyNameTable(gDirItems);
  gDirItems = nullptr;
  gDirItemIndex = 0;
}

bool CollectDirItems(const FileSpec *spec, bool isFolder, bool, const void *, void *) {
  // A temporary file of a save that could not be removed is the server's
  // own, not the client's.
  if (!isFolder && gDirItems && !IsTemporaryFileName(spec->name))
    (void)VXNameTableAdd(gDirItems, spec->name, 0, nullptr);
  return true;
}

VXErrorCode DirRequest(ServerEngine *engine, const Request *request, const char *name) {
  uint8_t status = kClientStatusOK;
  if (request->bytes[kRequestMode] == 0) {
    resetDirItems();
    if (request->bytes[kRequestLetter] == kRequestDirectoryList) {
      for (DirPath *p = FirstDirPath(engine->directories); p && gDirItems; p = p->next)
        (void)VXNameTableAdd(gDirItems, p->clientName, 0, nullptr);
    } else {
      char dirName[kRequestNameSize];
      StrNCpy(dirName, name, int16_t(kRequestNameSize - 1));
      if (char *slash = std::strchr(dirName, '/'))
        *slash = 0;
      const DirPath *dir =
          dirName[0] ? FindDirectory(engine->directories, dirName) : FirstDirPath(engine->directories);
      // A folder that cannot be read lists nothing, with status 0.
      if (dir && gDirItems)
        (void)EnumFiles(&dir->directory, CollectDirItems, false, nullptr);
      else if (!dir)
        status = kClientStatusNotFound;
    }
  }
  char current[kMaxListedNameLength + 1];
  currentDirItem(current);
  uint8_t reply[2] = {status, uint8_t(std::strlen(current))};
  return PortWrite(&engine->port, reply, sizeof reply);
}

VXErrorCode ReturnDirString(ServerEngine *engine) {
  char current[kMaxListedNameLength + 1];
  if (!currentDirItem(current))
    return noErr;
  StrToUpper(current);
  ++gDirItemIndex;
  return PortWrite(&engine->port, current, uint16_t(std::strlen(current)));
}

VXErrorCode ChangeDirectory(ServerEngine *engine, const Request *, const char *name) {
  resetDirItems();
  char dirName[kRequestNameSize];
  StrNCpy(dirName, name, int16_t(kRequestNameSize - 1));
  if (char *slash = std::strchr(dirName, '/'))
    *slash = 0;
  LogOut(engine, "Set Current Directory: \"%s\"" VX_LINE_END, dirName);
  uint8_t status = kClientStatusOK;
  if (DirPath *dir = FindDirectory(engine->directories, dirName)) {
    MoveDirPathToFront(engine->directories, dir);
    LogFolderHostPath(engine, &dir->directory);
  } else {
    status = kClientStatusNotFound;
    LogOut(engine, "  Not Found" VX_LINE_END);
  }
  InvalDirectoryList(engine);
  return replyByte(engine, status);
}

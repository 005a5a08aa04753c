// DirPaths.cpp - the list of served directories, client names, and the
// translation of client paths into host FileSpec records.
//
// Divisions: the list and its records; client names; client paths; host
// path texts.
#include "server/DirPaths.h"

#include "foundation/Lists.h"
#include "foundation/Memory.h"
#include "foundation/Strings.h"

#include <cstdio>
#include <cstring>

// --- The list and its records --------------------------------------------------------

DirPathList *CreateDirPathList() {
  auto *list = reinterpret_cast<DirPathList *>(AllocPtrClear(nullptr, sizeof(DirPathList)));
  if (!list)
    return nullptr;
  list->paths = LLCreate(nullptr, sizeof(DirPath), 0);
  if (!list->paths) {
    MemFreePtr(list);
    return nullptr;
  }
  return list;
}

void DestroyDirPathList(DirPathList *list) {
  if (!list)
    return;
  LLDispose(list->paths, true);
  MemFreePtr(list);
}

DirPath *CreateDirPath(DirPathList *list) {
  if (!list)
    return reinterpret_cast<DirPath *>(AllocPtrClear(nullptr, sizeof(DirPath)));
  void *path = LLAlloc(list->paths);
  if (!path)
    return nullptr;
  return static_cast<DirPath *>(LLAppend(list->paths, path));
}

void DestroyDirPath(DirPath *path) { MemFreePtr(path); }

DirPath *FirstDirPath(const DirPathList *list) {
  return list ? static_cast<DirPath *>(list->paths->head) : nullptr;
}

DirPath *NextDirPath(const DirPath *path) { return path ? path->next : nullptr; }

void MoveDirPathToFront(DirPathList *list, DirPath *moved) {
  if (FirstDirPath(list) == moved)
    return;
  if (LLRemoveOrFree(list->paths, moved, nullptr, false))
    LLPush(list->paths, moved);
}

// --- Client names ----------------------------------------------------------------------

bool IsValidClientNameChar(uint16_t ch) {
  return ch == 0x08 || ch == 0x20 || ch == 0x21 || (ch >= 0x23 && ch <= 0x29) ||
         (ch >= 0x2B && ch <= 0x2D) || (ch >= 0x30 && ch <= 0x5A) || ch == 0x5E ||
         (ch >= 0x61 && ch <= 0x7A);
}

namespace {

constexpr int kMaxClientNameLength = kClientNameSize - 1;
constexpr int kExaminedPositions = 32; // characters kept before the filter stops looking
constexpr uint16_t kNameCompareLimit = 0x7FFF;

bool sameClientName(const char *a, const char *b) { return StrCINCmp(a, b, kNameCompareLimit) == 0; }

// The client name a folder's own name reduces to: refused characters
// deleted (up to 32 kept), blanks trimmed, upper case, up to the first
// blank, at most 31 characters; "D0" when nothing is left.
void reduceFolderName(const char *folderName, char *clientName) {
  char work[kFileSpecNameSize];
  StrNCpy(work, folderName, int16_t(kFileSpecNameSize - 1));
  int16_t pos = 0;
  while (work[pos] && pos < kExaminedPositions) {
    if (IsValidClientNameChar(uint8_t(work[pos])))
      ++pos;
    else
      StrDelete(work, pos, 1);
  }
  TrimSpacesC(work);
  StrToUpper(work);
  if (char *blank = std::strchr(work, ' '))
    *blank = 0;
  StrNCpy(clientName, work, int16_t(kMaxClientNameLength));
  if (!clientName[0])
    std::strcpy(clientName, "D0");
}

bool nameInUse(const DirPathList *list, const char *name) {
  for (DirPath *p = FirstDirPath(list); p; p = p->next)
    if (sameClientName(p->clientName, name))
      return true;
  return false;
}

} // namespace

DirPath *AddPathToList(DirPath *path, DirPathList *list) {
  for (DirPath *p = FirstDirPath(list); p; p = p->next) {
    if (EqualDirectories(&p->directory, &path->directory)) {
      DestroyDirPath(path);
      return p;
    }
  }
  char folderName[kFileSpecNameSize];
  if (!GetDirectoryName(&path->directory, folderName))
    folderName[0] = 0;
  reduceFolderName(folderName, path->clientName);
  for (int counter = 1; nameInUse(list, path->clientName); ++counter)
    std::snprintf(path->clientName, sizeof path->clientName, "D%d", counter);
  return static_cast<DirPath *>(LLAppend(list->paths, path));
}

DirPath *FindDirectory(const DirPathList *list, const char *name) {
  for (DirPath *p = FirstDirPath(list); p; p = p->next)
    if (sameClientName(p->clientName, name))
      return p;
  return nullptr;
}

// --- Client paths ------------------------------------------------------------------------

namespace {

// Names the Windows program's file calls take for devices, whatever
// extension follows; refused in both programs so that a client's files mean
// the same everywhere.
bool isDeviceName(const char *name) {
  static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  // The device part ends at the first dot; blanks before it do not count.
  size_t length = std::strcspn(name, ".");
  while (length > 0 && name[length - 1] == ' ')
    --length;
  char base[8];
  if (length == 0 || length >= sizeof base)
    return false;
  for (size_t i = 0; i < length; ++i)
    base[i] = char(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 0x20 : name[i]);
  base[length] = 0;
  for (const char *device : kDevices)
    if (std::strcmp(base, device) == 0)
      return true;
  return length == 4 && (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

} // namespace

bool IsSafeClientFileName(const char *name) {
  if (!name[0] || std::strlen(name) >= kFileSpecNameSize)
    return false;
  bool onlyDotsAndBlanks = true;
  for (const char *p = name; *p; ++p) {
    auto ch = uint8_t(*p);
    if (ch < 0x20 || ch == 0x7F || ch == '/' || ch == '\\' || ch == ':')
      return false;
    if (ch != '.' && ch != ' ')
      onlyDotsAndBlanks = false;
  }
  return !onlyDotsAndBlanks && !isDeviceName(name);
}

bool BuildFileSpec(const char *clientPath, const DirPathList *list, FileSpec *spec,
                   uint8_t *locked) {
  if (locked)
    *locked = 0;
  *spec = {};
  // The client's path is at most 255 characters; a longer one is no path.
  if (std::strlen(clientPath) >= sizeof spec->name)
    return false;
  std::strcpy(spec->name, clientPath);
  const DirPath *dir;
  if (char *slash = std::strrchr(spec->name, '/')) {
    *slash = 0;
    dir = FindDirectory(list, spec->name);
    std::memmove(spec->name, slash + 1, std::strlen(slash + 1) + 1);
  } else {
    dir = FirstDirPath(list);
  }
  if (!dir || !IsSafeClientFileName(spec->name) || IsDirectoryInvalid(&dir->directory)) {
    *spec = {};
    return false;
  }
  spec->directory = dir->directory;
  if (locked)
    *locked = dir->locked;
  return true;
}

void MatchHostName(FileSpec *spec) {
  if (!spec->name[0] || IsDirectoryInvalid(&spec->directory))
    return;
  // A folder that cannot be read leaves the name as the client gave it.
  char found[kFileSpecNameSize];
  if (GetHostItemName(spec, found))
    std::strcpy(spec->name, found);
}

// --- Host path texts -----------------------------------------------------------------------

bool MyDirectoryToPathName(const Directory *dir, char *buffer, int32_t bufferSize) {
  if (bufferSize <= 0)
    return false;
  buffer[0] = 0;
  if (IsDirectoryInvalid(dir))
    return false;
  if (!FolderPathText(dir, buffer, bufferSize) || !buffer[0]) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

bool MyGetFilePathName(const FileSpec *spec, char *buffer, int32_t bufferSize) {
  if (bufferSize <= 0)
    return false;
  buffer[0] = 0;
  // The folder's path leaves room for the separator and the name.
  int32_t nameLength = int32_t(std::strlen(spec->name));
  int32_t folderRoom = bufferSize - nameLength - 1;
  if (folderRoom <= 0 || !MyDirectoryToPathName(&spec->directory, buffer, folderRoom))
    return false;
  size_t length = std::strlen(buffer);
  if (buffer[length - 1] != kHostPathSeparator)
    buffer[length++] = kHostPathSeparator;
  std::memcpy(buffer + length, spec->name, size_t(nameLength) + 1);
  return true;
}

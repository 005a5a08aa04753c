// FilesWin.cpp - files, folders and FileSpec records over the Win32 file calls.
//
// Windows only. A Directory is a folder path ("D:\Folder", or "D:" for a
// drive's root, or "\\server\share\Folder"), a FileSpec adds the item's name
// in that folder. Every call that touches an item by name makes the spec's
// folder the process's current directory, works on the bare name and puts the
// previous current directory back before it returns (CurrentDirectoryGuard),
// so names need no joining and keep their own 255-character limit.
//
// Limits: a folder path or a name holds at most 255 characters; a path that
// would need more gives kVXErrPathTooLong (or 0 from the 1/0 functions). Path
// texts from callers may be longer while they are being resolved: the work
// buffers grow on the heap when a stack buffer is too small.
//
// Names are looked up in the layer's index of folder names first
// (FilesIndexWin.cpp): a name spelt unlike the disk gets the folder's own
// spelling, and a name the folder does not hold is answered without asking
// the system. The calls that change files go through a table that tests
// replace (FilesTest.h), and tell the index what they changed.
//
// Divisions: path text helpers; the current directory; specs and folders;
// paths; open files; replacing files; enumeration; application and
// preferences folders.
#include "foundation/Files.h"

#include "foundation/DirSpecs.h"
#include "foundation/FilesIndex.h"
#include "foundation/FilesTest.h"
#include "foundation/Memory.h"
#include "foundation/ShellLinks.h"
#include "foundation/Strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <windows.h>
#include <shlobj.h>

namespace {

constexpr size_t kTypeChars = kFileSpecTypeSize - 1;
constexpr size_t kCreatorChars = 4;
constexpr VXErrorCode kStatusNoMoreFiles = ERROR_NO_MORE_FILES;  // 18: end of a listing
constexpr VXErrorCode kStatusDiskFull = ERROR_HANDLE_DISK_FULL;  // 39: a write took fewer bytes
constexpr VXErrorCode kStatusFileTooLarge = ERROR_FILE_TOO_LARGE; // 223: beyond the 32-bit mark

FilesSystemCalls gCalls = {
    CreateFileA,      // createFile
    WriteFile,        // writeFile
    SetEndOfFile,     // setEndOfFile
    FlushFileBuffers, // flushFileBuffers
    CloseHandle,      // closeHandle
    MoveFileExA,      // moveFile
    DeleteFileA,      // deleteFile
    CreateDirectoryA, // createDirectory
};

// ===== Path text helpers ======================================================

VXErrorCode lastError() { return VXErrorCode(GetLastError()); }

// The length of the text in a field of fieldSize bytes; fieldSize when the
// field holds no terminator (such a field is refused by every caller).
size_t fieldLength(const char *text, size_t fieldSize) { return strnlen(text, fieldSize); }

size_t folderLength(const Directory *dir) { return fieldLength(dir->path, sizeof dir->path); }
size_t nameLength(const FileSpec *spec) { return fieldLength(spec->name, sizeof spec->name); }

// A usable folder: valid and terminated within its field.
bool isUsableFolder(const Directory *dir) {
  return dir && !IsDirectoryInvalid(dir) && folderLength(dir) <= kMaxPathChars;
}

// Copies at most maxChars characters of src and terminates dst; no text
// leaves dst empty.
void copyTruncated(char *dst, const char *src, size_t maxChars) {
  StrNCpy(dst, src ? src : "", int16_t(maxChars));
}

// Names and paths compare ignoring case, as the file system matches them.
bool equalIgnoringCase(const char *a, const char *b) { return StrCINCmp(a, b, 32767) == 0; }

bool hasDrive(const char *path) {
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The length of the part of path that no ".." can climb above: a network
// prefix, or "X:\" (backslash mode); the volume name and its colon (Mac form).
size_t rootLength(const char *path, bool backslashMode) {
  if (!backslashMode) {
    const char *colon = std::strchr(path, ':');
    return colon ? size_t(colon - path) + 1 : 0;
  }
  if (int32_t unc = VDRGetUNCPrefixLength(path); unc > 0)
    return size_t(unc);
  return hasDrive(path) && path[2] == '\\' ? 3 : 0;
}

// The item's extension from its last dot, with or without the dot, cut to
// the type field.
void setTypeFromName(FileSpec *spec, bool withDot) {
  const char *dot = std::strrchr(spec->name, '.');
  if (!dot) {
    spec->type[0] = 0;
    return;
  }
  copyTruncated(spec->type, withDot ? dot : dot + 1, kTypeChars);
}

// A text buffer on the stack that moves to a pointer block when a longer
// text is needed. data() is null when that allocation failed.
class WorkBuffer {
public:
  explicit WorkBuffer(size_t size) : size_(size) {
    if (size > sizeof local_) {
      heap_ = size <= 0x7FFFFFFF ? AllocPtr(nullptr, int32_t(size)) : nullptr;
      data_ = heap_;
    }
    if (data_)
      data_[0] = 0;
  }
  WorkBuffer(const WorkBuffer &) = delete;
  WorkBuffer &operator=(const WorkBuffer &) = delete;
  ~WorkBuffer() { MemFreePtr(heap_); }
  char *data() { return data_; }
  size_t size() const { return size_; }

private:
  char local_[520];
  Ptr heap_ = nullptr;
  char *data_ = local_;
  size_t size_;
};

// folder + "\" + name into out (outSize bytes); false for an unusable
// folder or when the path does not fit.
bool joinFolderAndName(const Directory *dir, const char *name, char *out, size_t outSize) {
  if (!isUsableFolder(dir))
    return false;
  size_t folderLen = folderLength(dir);
  size_t nameLen = std::strlen(name);
  bool slash = folderLen > 0 && dir->path[folderLen - 1] != '\\';
  if (folderLen + slash + nameLen + 1 > outSize)
    return false;
  std::memcpy(out, dir->path, folderLen);
  if (slash)
    out[folderLen] = '\\';
  std::memcpy(out + folderLen + slash, name, nameLen + 1);
  return true;
}

// The folder path as the system wants it: a drive root "D:" or a share
// root "\\server\share" gets its trailing backslash (a bare "D:" would mean
// the drive's current directory). False for an unusable folder.
bool systemFolderPath(const Directory *dir, char (&out)[kMaxPathChars + 2]) {
  if (!isUsableFolder(dir))
    return false;
  size_t len = folderLength(dir);
  std::memcpy(out, dir->path, len);
  out[len] = '\\';
  out[len + 1] = 0;
  bool isRoot = (len == 2 && hasDrive(out)) || VDRGetUNCPrefixLength(out) == int32_t(len + 1);
  if (!isRoot || dir->path[len - 1] == '\\')
    out[len] = 0;
  return true;
}

bool isExistingFolder(const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isExistingFolder(const Directory *dir) {
  char path[kMaxPathChars + 2];
  return systemFolderPath(dir, path) && isExistingFolder(path);
}

// What the index of the spec's folder knows of its name; unknown for a
// spec of the folder itself.
fileswin::IndexAnswer lookUpIndexed(const FileSpec *spec, char *hostName, bool *isFolder) {
  char folder[kMaxPathChars + 2];
  if (!spec->name[0] || nameLength(spec) > kMaxPathChars || !systemFolderPath(&spec->directory, folder))
    return fileswin::IndexAnswer::kUnknown;
  return fileswin::LookUpIndexedName(folder, spec->name, hostName, isFolder);
}

// Tells the index of the spec's folder that this program made or removed
// the spec's item.
void noteAdded(const FileSpec *spec, bool isFolder) {
  char folder[kMaxPathChars + 2];
  if (systemFolderPath(&spec->directory, folder))
    fileswin::NoteNameAdded(folder, spec->name, isFolder);
}

void noteRemoved(const FileSpec *spec) {
  char folder[kMaxPathChars + 2];
  if (systemFolderPath(&spec->directory, folder))
    fileswin::NoteNameRemoved(folder, spec->name);
}

// The name a call hands to the system; an empty name stands for the folder
// itself. Null for an unterminated name.
const char *systemName(const FileSpec *spec) {
  if (nameLength(spec) > kMaxPathChars)
    return nullptr;
  return spec->name[0] ? spec->name : ".";
}

// ===== The current directory ====================================================

void storeCurrentDirectory(Directory *previous) {
  std::memset(previous, 0, sizeof *previous);
  char buf[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf)
    return;
  if (buf[n - 1] == '\\')
    buf[--n] = 0;
  if (n <= kMaxPathChars)
    std::memcpy(previous->path, buf, n + 1);
}

VXErrorCode setCurrentDirectory(const Directory *dir) {
  char path[kMaxPathChars + 2];
  if (!systemFolderPath(dir, path))
    return kStatusFolderNotFound;
  return SetCurrentDirectoryA(path) ? noErr : lastError();
}

// Makes a spec's folder current for the guard's lifetime and puts the
// previous current directory back on every exit. The previous one is kept
// as the system gave it, so a path of any length is restored.
class CurrentDirectoryGuard {
public:
  explicit CurrentDirectoryGuard(const FileSpec *spec) {
    DWORD n = GetCurrentDirectoryA(sizeof previous_, previous_);
    if (n == 0 || n >= sizeof previous_)
      previous_[0] = 0;
    status_ = spec ? setCurrentDirectory(&spec->directory) : kStatusFolderNotFound;
  }
  CurrentDirectoryGuard(const CurrentDirectoryGuard &) = delete;
  CurrentDirectoryGuard &operator=(const CurrentDirectoryGuard &) = delete;
  ~CurrentDirectoryGuard() {
    if (status_ == noErr && previous_[0])
      SetCurrentDirectoryA(previous_);
  }
  /// 0 when the folder became current, else why not.
  VXErrorCode status() const { return status_; }

private:
  char previous_[MAX_PATH + 1];
  VXErrorCode status_;
};

// Runs action(name) with the spec's folder current and answers its status.
// The spec must name an item.
template <class Action> VXErrorCode inSpecFolder(const FileSpec *spec, Action action) {
  const char *name = spec ? systemName(spec) : nullptr;
  if (!name || spec->name[0] == 0)
    return kStatusParam;
  CurrentDirectoryGuard cwd(spec);
  if (VXErrorCode err = cwd.status(); err != noErr)
    return err;
  return action(name);
}

} // namespace

// ===== Path text helpers (public) ==================================================

// VDRGetUNCPrefixLength: two backslashes, a server name, a backslash, a
// share name and a backslash; both names must be present.
int32_t VDRGetUNCPrefixLength(const char *path) {
  if (!path || path[0] != '\\' || path[1] != '\\')
    return 0;
  const char *serverEnd = std::strchr(path + 2, '\\');
  if (!serverEnd || serverEnd == path + 2)
    return 0;
  const char *shareEnd = std::strchr(serverEnd + 1, '\\');
  if (!shareEnd || shareEnd == serverEnd + 1)
    return 0;
  return int32_t(shareEnd - path) + 1;
}

// AppendRelativePath
int AppendRelativePath(char *base, int32_t baseSize, const char *relative, bool backslashMode) {
  if (!base || baseSize <= 0)
    return 0;
  const char sep = backslashMode ? '\\' : ':';
  size_t size = size_t(baseSize);
  size_t len = strnlen(base, size);
  auto fail = [&] {
    base[0] = 0;
    return 0;
  };
  if (!relative || len == 0 || len >= size || base[len - 1] != sep)
    return fail();

  // Appends text and an optional separator; false when base has no room.
  auto append = [&](const char *text, size_t textLen, bool withSep) {
    if (len + textLen + withSep + 1 > size)
      return false;
    std::memcpy(base + len, text, textLen);
    len += textLen;
    if (withSep)
      base[len++] = sep;
    base[len] = 0;
    return true;
  };

  const char *p = relative;
  if (backslashMode) {
    const char *colon = std::strchr(relative, ':');
    int32_t unc = VDRGetUNCPrefixLength(relative);
    if (unc > 0) { // a network path replaces the base
      len = 0;
      if (!append(relative, size_t(unc), false))
        return fail();
      p = relative + unc;
    } else if (colon) { // a drive path replaces the base; its root is "X:\"
      len = 0;
      if (!append(relative, size_t(colon - relative) + 1, true))
        return fail();
      p = colon + 1;
      if (*p == '\\')
        ++p;
    } else if (*p == '\\') { // from the root of the base's drive or share
      len = rootLength(base, true);
      if (len == 0)
        return fail();
      base[len] = 0;
      ++p;
    }
  } else {
    const char *colon = std::strchr(relative, ':');
    if (colon && colon != relative) { // an absolute path replaces the base
      len = 0;
      if (!append(relative, size_t(colon - relative), true))
        return fail();
      p = colon + 1;
    } else if (*p == ':') {
      ++p;
    }
  }
  const size_t root = rootLength(base, backslashMode);

  // Drops the base's last element, keeping its separator before it.
  auto climb = [&] {
    if (len <= root)
      return false;
    size_t i = len - 1;
    while (i > root && base[i - 1] != sep)
      --i;
    len = i;
    base[len] = 0;
    return true;
  };

  for (;;) {
    const char *end = std::strchr(p, sep);
    bool last = end == nullptr;
    size_t elementLen = last ? std::strlen(p) : size_t(end - p);
    if (elementLen > kMaxPathChars)
      return fail();
    if (elementLen == 0) {
      if (last)
        break;
      if (backslashMode || !climb()) // "\\" is no path; "::" climbs
        return fail();
    } else if (backslashMode && elementLen == 1 && p[0] == '.') {
      // "." stays in the folder
    } else if (backslashMode && elementLen == 2 && p[0] == '.' && p[1] == '.') {
      if (!climb())
        return fail();
    } else if (!append(p, elementLen, !last)) {
      return fail();
    }
    if (last)
      break;
    p = end + 1;
  }
  return 1;
}

// ===== The current directory (public) ================================================

// SetCurrentDirectoryToSpec
VXErrorCode SetCurrentDirectoryToSpec(const FileSpec *spec, Directory *previous) {
  if (previous)
    storeCurrentDirectory(previous);
  if (!spec)
    return kStatusFolderNotFound;
  return setCurrentDirectory(&spec->directory);
}

// ===== Specs and folders =============================================================

// IsDirectoryInvalid
bool IsDirectoryInvalid(const Directory *dir) {
  return !dir || (dir->path[0] == 0 && dir->path[1] == 0 && dir->path[2] == 0 && dir->path[3] == 0);
}

// FolderSpecToDirectory: folder + "\" + name must be an existing folder; an
// empty name names the spec's folder itself.
int FolderSpecToDirectory(const FileSpec *spec, Directory *dir) {
  Directory result;
  std::memset(&result, 0, sizeof result);
  const char *name = spec ? systemName(spec) : nullptr;
  bool found = false;
  if (name && isUsableFolder(&spec->directory)) {
    if (spec->name[0] == 0) {
      result = spec->directory;
      found = isExistingFolder(&result);
    } else if (joinFolderAndName(&spec->directory, name, result.path, kMaxPathChars + 1)) {
      result.reserved = spec->directory.reserved;
      found = isExistingFolder(result.path);
    }
  }
  if (!found)
    std::memset(&result, 0, sizeof result);
  *dir = result;
  return found;
}

// GetDirectoryName: the text after the path's last backslash ("D:" for a
// drive's root).
int GetDirectoryName(const Directory *dir, char *name) {
  name[0] = 0;
  if (!isExistingFolder(dir))
    return 0;
  const char *slash = std::strrchr(dir->path, '\\');
  copyTruncated(name, slash ? slash + 1 : dir->path, kFileSpecNameSize - 1);
  return 1;
}

// EqualDirectories: the paths compared without regard to case; an invalid
// folder equals nothing, as no folder is named by it.
bool EqualDirectories(const Directory *a, const Directory *b) {
  if (!isUsableFolder(a) || !isUsableFolder(b))
    return false;
  return equalIgnoringCase(a->path, b->path);
}

// VXFileExists
bool VXFileExists(const FileSpec *spec, bool *isFolder) {
  if (isFolder)
    *isFolder = false;
  const char *name = spec ? systemName(spec) : nullptr;
  if (!name)
    return false;
  if (fileswin::IndexAnswer known = lookUpIndexed(spec, nullptr, isFolder);
      known != fileswin::IndexAnswer::kUnknown)
    return known == fileswin::IndexAnswer::kFound;
  CurrentDirectoryGuard cwd(spec);
  if (cwd.status() != noErr)
    return false;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return false;
  if (isFolder)
    *isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

// GetHostItemName: the directory entry's own name, as a search for the
// exact name finds it. A name with a wildcard would find other items.
bool GetHostItemName(const FileSpec *spec, char *name) {
  const char *wanted = spec->name[0] ? systemName(spec) : nullptr;
  if (!wanted || std::strpbrk(wanted, "*?"))
    return false;
  if (fileswin::IndexAnswer known = lookUpIndexed(spec, name, nullptr);
      known != fileswin::IndexAnswer::kUnknown)
    return known == fileswin::IndexAnswer::kFound;
  CurrentDirectoryGuard cwd(spec);
  if (cwd.status() != noErr)
    return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(wanted, &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  FindClose(search);
  if (std::strlen(found.cFileName) > kMaxPathChars)
    return false;
  std::strcpy(name, found.cFileName);
  return true;
}

// ResolveFileSpec: only a name ending in ".lnk" (any case) is a shortcut;
// the spec then becomes its target's. Either way the item must exist.
VXErrorCode ResolveFileSpec(FileSpec *spec, bool *wasAlias, bool *isFolder) {
  if (wasAlias)
    *wasAlias = false;
  if (isFolder)
    *isFolder = false;
  size_t len = nameLength(spec);
  if (len > kMaxPathChars)
    return kStatusParam;
  if (len > 4 && equalIgnoringCase(spec->name + len - 4, ".lnk")) {
    char linkPath[kMaxPathChars * 2 + 2];
    char target[kShellLinkTargetSize];
    FileSpec resolved;
    if (!joinFolderAndName(&spec->directory, spec->name, linkPath, sizeof linkPath) ||
        !ResolveShellLink(nullptr, linkPath, target, sizeof target))
      return kStatusNotFound;
    // A target path that names no spec (a folder above 255 characters).
    if (!PathNameToFileSpec(nullptr, target, &resolved))
      return kStatusFolderNotFound;
    *spec = resolved;
    if (wasAlias)
      *wasAlias = true;
  }
  return VXFileExists(spec, isFolder) ? noErr : kStatusNotFound;
}

// VXCreateDirectory
VXErrorCode VXCreateDirectory(FileSpec *spec) {
  if (!isUsableFolder(&spec->directory) || nameLength(spec) > kMaxPathChars)
    return kStatusParam;
  Directory created;
  std::memset(&created, 0, sizeof created);
  if (!joinFolderAndName(&spec->directory, spec->name, created.path, kMaxPathChars + 1))
    return kVXErrPathTooLong;
  created.reserved = spec->directory.reserved;
  if (VXErrorCode err = inSpecFolder(spec, [](const char *name) {
        return gCalls.createDirectory(name, nullptr) ? noErr : lastError();
      });
      err != noErr)
    return err;
  noteAdded(spec, true);
  spec->directory = created;
  spec->name[0] = 0;
  return noErr;
}

// ===== Paths ==================================================================

// PathNameToFileSpec: the path is made absolute (from base when relative),
// its "." and ".." elements are resolved, and the last element becomes the
// name. Nothing is looked up on disk.
int PathNameToFileSpec(const Directory *base, const char *path, FileSpec *spec) {
  std::memset(spec, 0, sizeof *spec);
  if (!path || !*path)
    return 0;

  size_t pathLen = std::strlen(path);
  WorkBuffer work(pathLen + kMaxPathChars + 8);
  char *buf = work.data();
  if (!buf)
    return 0;

  uint16_t reserved = 0;
  const char *rest = path;
  if (int32_t unc = VDRGetUNCPrefixLength(path); unc > 0) {
    std::memcpy(buf, path, size_t(unc));
    buf[unc] = 0;
    rest = path + unc;
  } else if (hasDrive(path)) {
    buf[0] = path[0];
    std::memcpy(buf + 1, ":\\", 3);
    rest = path[2] == '\\' ? path + 3 : path + 2;
  } else {
    // Relative: only from a drive path.
    if (!isUsableFolder(base) || !hasDrive(base->path))
      return 0;
    reserved = base->reserved;
    if (path[0] == '\\') {
      buf[0] = base->path[0];
      std::memcpy(buf + 1, ":\\", 3);
      rest = path + 1;
    } else {
      size_t baseLen = folderLength(base);
      std::memcpy(buf, base->path, baseLen);
      if (buf[baseLen - 1] != '\\')
        buf[baseLen++] = '\\';
      buf[baseLen] = 0;
    }
  }
  // A colon past the root is a stream name or a second drive: no such item.
  if (std::strchr(rest, ':') || !AppendRelativePath(buf, int32_t(work.size()), rest, true))
    return 0;

  char *slash = std::strrchr(buf, '\\');
  size_t folderLen = size_t(slash - buf);
  size_t nameLen = std::strlen(slash + 1);
  if (folderLen == 0 || folderLen > kMaxPathChars || nameLen > kMaxPathChars)
    return 0;
  std::memcpy(spec->directory.path, buf, folderLen);
  spec->directory.reserved = reserved;
  std::memcpy(spec->name, slash + 1, nameLen + 1);
  setTypeFromName(spec, true);
  return 1;
}

// PathNameToDirectory: a path ending in a backslash names that folder.
int PathNameToDirectory(const Directory *base, const char *path, Directory *dir) {
  FileSpec spec;
  int ok = PathNameToFileSpec(base, path, &spec);
  *dir = spec.directory; // zeroed on failure
  return ok;
}

// FileSpecToFullPath: the folder, a backslash, then the name; written only
// when all of it fits.
int32_t FileSpecToFullPath(const FileSpec *spec, char *buf, bool folderOnly, int32_t bufSize) {
  if (buf && bufSize > 0)
    buf[0] = 0;
  if (!spec || !isExistingFolder(&spec->directory))
    return 0;
  size_t nameLen = folderOnly ? 0 : nameLength(spec);
  if (nameLen > kMaxPathChars)
    return 0;
  size_t folderLen = folderLength(&spec->directory);
  bool slash = spec->directory.path[folderLen - 1] != '\\';
  int32_t total = int32_t(folderLen + slash + nameLen + 1);
  if (buf && bufSize >= total) {
    std::memcpy(buf, spec->directory.path, folderLen);
    if (slash)
      buf[folderLen] = '\\';
    std::memcpy(buf + folderLen + slash, spec->name, nameLen);
    buf[total - 1] = 0;
  }
  return total;
}

// DirectoryToPathName: the folder's path with its trailing backslash.
int16_t DirectoryToPathName(const Directory *dir, char *buf, int32_t bufSize) {
  FileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  if (dir)
    spec.directory = *dir;
  return int16_t(FileSpecToFullPath(&spec, buf, true, bufSize));
}

// ===== Open files ===============================================================

// OpenDataFile: read-only lets others read and write; read/write lets
// others only read.
VXErrorCode OpenDataFile(const FileSpec *spec, bool readOnly, FileRef *ref) {
  *ref = kNoFileRef;
  return inSpecFolder(spec, [&](const char *name) {
    HANDLE h = gCalls.createFile(name, readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                           readOnly ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return lastError();
    *ref = reinterpret_cast<FileRef>(h);
    return noErr;
  });
}

// CloseAndOrFlushDataFile: a read-only file cannot be flushed (access
// denied), which does not matter when it is being closed anyway.
VXErrorCode CloseAndOrFlushDataFile(FileRef ref, bool close, bool flushVolume) {
  HANDLE h = reinterpret_cast<HANDLE>(ref);
  if (ref == kNoFileRef)
    return kStatusNotOpen;
  SetLastError(NO_ERROR);
  if (GetFileType(h) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
    return kStatusNotOpen;
  VXErrorCode err = noErr;
  if (flushVolume && !gCalls.flushFileBuffers(h)) {
    err = lastError();
    if (err == kStatusAccessDenied && close)
      err = noErr;
  }
  if (close && !gCalls.closeHandle(h) && err == noErr)
    err = lastError();
  return err;
}

namespace {

// Runs one ReadFile or WriteFile of *count bytes; *count becomes the bytes
// moved. A transfer that moves fewer bytes than asked answers shortStatus.
template <class Transfer>
VXErrorCode transferBytes(int32_t *count, VXErrorCode shortStatus, Transfer transfer) {
  int32_t wanted = *count;
  *count = 0;
  if (wanted == 0)
    return noErr;
  if (wanted < 0)
    return kStatusParam;
  DWORD moved = 0;
  BOOL ok = transfer(DWORD(wanted), &moved);
  *count = int32_t(moved);
  if (!ok)
    return lastError();
  return moved < DWORD(wanted) ? shortStatus : noErr;
}

} // namespace

// ReadFromFile
VXErrorCode ReadFromFile(FileRef ref, void *buf, int32_t *count) {
  return transferBytes(count, kStatusEndOfFile, [&](DWORD n, DWORD *moved) {
    return ReadFile(reinterpret_cast<HANDLE>(ref), buf, n, moved, nullptr);
  });
}

// WriteToFile: a disk file takes all bytes or fails; fewer bytes taken
// means the disk is full.
VXErrorCode WriteToFile(FileRef ref, const void *buf, int32_t *count) {
  return transferBytes(count, kStatusDiskFull, [&](DWORD n, DWORD *moved) {
    return gCalls.writeFile(reinterpret_cast<HANDLE>(ref), buf, n, moved, nullptr);
  });
}

namespace {

// Moves the file pointer; the new position must fit the 32-bit mark.
VXErrorCode movePointer(FileRef ref, int64_t distance, DWORD method, int32_t *newPos) {
  LARGE_INTEGER to, at;
  to.QuadPart = distance;
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(ref), to, &at, method))
    return lastError();
  if (at.QuadPart > 0x7FFFFFFF)
    return kStatusFileTooLarge;
  if (newPos)
    *newPos = int32_t(at.QuadPart);
  return noErr;
}

} // namespace

// GetFileMark
VXErrorCode GetFileMark(FileRef ref, int32_t *pos) {
  *pos = 0;
  return movePointer(ref, 0, FILE_CURRENT, pos);
}

// SetFileMark
VXErrorCode SetFileMark(FileRef ref, int32_t pos, bool fromMark) {
  return movePointer(ref, pos, fromMark ? FILE_CURRENT : FILE_BEGIN, nullptr);
}

// GetFileEOF
VXErrorCode GetFileEOF(FileRef ref, int32_t *length) {
  *length = 0;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(ref), &size))
    return lastError();
  if (size.QuadPart > 0x7FFFFFFF)
    return kStatusFileTooLarge;
  *length = int32_t(size.QuadPart);
  return noErr;
}

// SetFileEOF: the mark stays where it was unless it now lies past the end,
// where it moves to the new end.
VXErrorCode SetFileEOF(FileRef ref, int32_t length) {
  int32_t mark = 0;
  if (VXErrorCode err = GetFileMark(ref, &mark); err != noErr)
    return err;
  if (VXErrorCode err = SetFileMark(ref, length, false); err != noErr)
    return err;
  VXErrorCode err = gCalls.setEndOfFile(reinterpret_cast<HANDLE>(ref)) ? noErr : lastError();
  if (mark < length || err != noErr)
    (void)SetFileMark(ref, mark, false);
  return err;
}

// CreateDataFile: the codes live only in the spec; an existing file is kept
// with its contents (keepIfSameType does not matter on Windows).
VXErrorCode CreateDataFile(FileSpec *spec, const char *creator, const char *type,
                           bool /*keepIfSameType*/) {
  copyTruncated(spec->creator, creator, kCreatorChars);
  copyTruncated(spec->type, type, kTypeChars);
  VXErrorCode err = inSpecFolder(spec, [](const char *name) {
    HANDLE h = gCalls.createFile(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return lastError();
    return gCalls.closeHandle(h) ? noErr : lastError();
  });
  if (err == noErr)
    noteAdded(spec, false);
  return err;
}

// ===== Replacing files =============================================================

// MakeTemporaryFileSpec: "~VX" and eight hex digits, ".tmp", not yet used
// in the target's folder.
VXErrorCode MakeTemporaryFileSpec(const FileSpec *target, FileSpec *temp) {
  static uint32_t gTempCounter = 0; // mixed into every name tried
  FileSpec spec = *target;
  if (!isExistingFolder(&spec.directory))
    return kStatusFolderNotFound;
  uint32_t seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    uint32_t n = seed + ++gTempCounter * 40503u;
    std::snprintf(spec.name, sizeof spec.name, "~VX%08lX.tmp", static_cast<unsigned long>(n));
    if (!VXFileExists(&spec, nullptr)) {
      *temp = spec;
      return noErr;
    }
  }
  return kStatusDuplicate;
}

// IsTemporaryFileName: "~VX", eight hex digits and ".tmp".
bool IsTemporaryFileName(const char *name) {
  if (std::strlen(name) != 15 || std::strncmp(name, "~VX", 3) != 0 ||
      StrCINCmp(name + 11, ".tmp", 4) != 0)
    return false;
  for (int i = 3; i < 11; ++i)
    if (!std::isxdigit(uint8_t(name[i])))
      return false;
  return true;
}

// ReplaceDataFile: one rename that overwrites the target, written through
// to the disk before it returns. Both files are named relative to the
// current directory when they share a folder.
VXErrorCode ReplaceDataFile(const FileSpec *temp, const FileSpec *target) {
  const char *tempName = systemName(temp);
  const char *targetName = systemName(target);
  if (!tempName || !targetName || temp->name[0] == 0 || target->name[0] == 0)
    return kStatusParam;
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  VXErrorCode err = noErr;
  if (EqualDirectories(&temp->directory, &target->directory)) {
    err = inSpecFolder(target, [&](const char *name) {
      return gCalls.moveFile(tempName, name, kFlags) ? noErr : lastError();
    });
  } else {
    char from[MAX_PATH], to[MAX_PATH];
    if (!joinFolderAndName(&temp->directory, tempName, from, sizeof from) ||
        !joinFolderAndName(&target->directory, targetName, to, sizeof to))
      return kVXErrPathTooLong;
    err = gCalls.moveFile(from, to, kFlags) ? noErr : lastError();
  }
  if (err == noErr) {
    noteRemoved(temp);
    noteAdded(target, false);
  }
  return err;
}

// DeleteDataFile: folders are refused by the system (access denied).
VXErrorCode DeleteDataFile(const FileSpec *spec) {
  VXErrorCode err = inSpecFolder(spec, [](const char *name) {
    return gCalls.deleteFile(name) ? noErr : lastError();
  });
  if (err == noErr)
    noteRemoved(spec);
  return err;
}

// ===== Enumeration =================================================================

namespace {

// Closes a find handle at scope exit.
class FindGuard {
public:
  explicit FindGuard(HANDLE h) : h_(h) {}
  FindGuard(const FindGuard &) = delete;
  FindGuard &operator=(const FindGuard &) = delete;
  ~FindGuard() {
    if (h_ != INVALID_HANDLE_VALUE)
      FindClose(h_);
  }

private:
  HANDLE h_;
};

// A folder item's spec names the folder itself: its folder becomes
// folder\name, the name stays.
bool moveIntoFolderItem(FileSpec *spec) {
  Directory inner;
  std::memset(&inner, 0, sizeof inner);
  if (!joinFolderAndName(&spec->directory, spec->name, inner.path, kMaxPathChars + 1))
    return false;
  inner.reserved = spec->directory.reserved;
  spec->directory = inner;
  return true;
}

// Walks a folder's entries (without "." and ".."): each is handed to
// visit(spec, found) as a spec of dir and the entry's name, in storage the
// walk owns. visit answers 1 to go on, 0 to stop (the cancelled status),
// or -1 for an entry whose folder path does not fit (the path-too-long
// status).
template <class Visit> VXErrorCode walkFolderEntries(const Directory *dir, Visit visit) {
  auto *spec = reinterpret_cast<FileSpec *>(AllocPtr(nullptr, sizeof(FileSpec)));
  if (!spec)
    return kStatusNoMemory;
  PtrGuard specGuard(spec);
  // The folder's path with its backslash, then "*.*".
  char pattern[kMaxPathChars + 8];
  int16_t pathSize = isUsableFolder(dir) ? DirectoryToPathName(dir, pattern, sizeof pattern) : 0;
  if (pathSize <= 0)
    return kStatusFolderNotFound;
  if (size_t(pathSize) + 3 > sizeof pattern)
    return kVXErrPathTooLong;
  std::memcpy(pattern + pathSize - 1, "*.*", 4);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) {
    VXErrorCode err = lastError();
    return err == kStatusNotFound || err == kStatusNoMoreFiles ? noErr : err;
  }
  FindGuard findGuard(find);
  do {
    const char *name = found.cFileName;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    std::memset(spec, 0, sizeof *spec);
    spec->directory = *dir;
    copyTruncated(spec->name, name, kMaxPathChars);
    if (int going = visit(spec, found); going <= 0)
      return going == 0 ? kStatusCancelled : kVXErrPathTooLong;
  } while (FindNextFileA(find, &found));
  VXErrorCode err = lastError();
  return err == kStatusNoMoreFiles ? noErr : err;
}

} // namespace

// EnumFiles: the items of dir except "." and "..". Files are given by
// their folder and name with the extension (without its dot) as type;
// folders, and shortcuts that resolve to folders, as the folder itself.
VXErrorCode EnumFiles(const Directory *dir, EnumFilesProc proc, bool resolveAliases,
                      void *userData) {
  if (!proc)
    return kStatusParam;
  return walkFolderEntries(dir, [&](FileSpec *spec, const WIN32_FIND_DATAA &found) {
    setTypeFromName(spec, false);
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool wasAlias = false;
    if (isFolder) {
      if (!moveIntoFolderItem(spec))
        return -1;
    } else if (resolveAliases) {
      if (ResolveFileSpec(spec, &wasAlias, &isFolder) != noErr)
        return 1;
      setTypeFromName(spec, false);
      if (isFolder && !moveIntoFolderItem(spec))
        return 1;
    }
    return proc(spec, isFolder, wasAlias, &found, userData) ? 1 : 0;
  });
}

// EnumFileNames: the names come from the folder's index (read once, kept by
// its change notifications), with no catalog record; a folder without an
// index is searched, each entry with its attributes in one step. A folder is
// named in dir, so no folder path is made for it.
VXErrorCode EnumFileNames(const Directory *dir, EnumFilesProc proc, void *userData) {
  if (!proc)
    return kStatusParam;
  char folder[kMaxPathChars + 2];
  if (isUsableFolder(dir) && systemFolderPath(dir, folder)) {
    struct Walk {
      FileSpec spec;
      EnumFilesProc proc;
      void *userData;
    } walk;
    std::memset(&walk.spec, 0, sizeof walk.spec);
    walk.spec.directory = *dir;
    walk.proc = proc;
    walk.userData = userData;
    auto visit = [](const char *name, bool isFolder, void *data) {
      auto *w = static_cast<Walk *>(data);
      copyTruncated(w->spec.name, name, kMaxPathChars);
      return w->proc(&w->spec, isFolder, false, nullptr, w->userData);
    };
    bool stopped = false;
    if (fileswin::WalkIndexedNames(folder, visit, &walk, &stopped))
      return stopped ? kStatusCancelled : noErr;
  }
  return walkFolderEntries(dir, [&](FileSpec *spec, const WIN32_FIND_DATAA &found) {
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return proc(spec, isFolder, false, &found, userData) ? 1 : 0;
  });
}

// ===== Application and preferences folders ===========================================

namespace {

Handle gApplicationDirSpec = nullptr; // borrowed from the framework; null = the executable's folder
char gApplicationName[64];            // with gApplicationDirSpec

// The folder and file name of the running executable.
bool executableFileSpec(FileSpec *spec) {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path)
    return false;
  FileSpec found;
  if (!PathNameToFileSpec(nullptr, path, &found))
    return false;
  *spec = found;
  return true;
}

typedef HRESULT(WINAPI *SHGetFolderPathAProc)(HWND, int, HANDLE, DWORD, LPSTR);

// SHGetFolderPathA, looked up once: older systems have it only in SHFolder.dll.
SHGetFolderPathAProc folderPathProc() {
  static bool gLookedUp = false;
  static SHGetFolderPathAProc gProc = nullptr;
  if (!gLookedUp) {
    gLookedUp = true;
    for (const char *dll : {"Shell32.dll", "SHFolder.dll"}) {
      if (HMODULE module = LoadLibraryA(dll)) {
        gProc = reinterpret_cast<SHGetFolderPathAProc>(
            reinterpret_cast<void *>(GetProcAddress(module, "SHGetFolderPathA")));
        if (gProc)
          break;
      }
    }
  }
  return gProc;
}

// The user's local application-data folder, else the application's folder.
bool preferencesFolder(bool create, Directory *dir) {
  std::memset(dir, 0, sizeof *dir);
  char path[MAX_PATH + 1];
  if (SHGetFolderPathAProc proc = folderPathProc();
      proc && proc(nullptr, CSIDL_LOCAL_APPDATA | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0,
                   path) == S_OK) {
    size_t len = strnlen(path, sizeof path);
    if (len > 0 && path[len - 1] == '\\')
      path[--len] = 0;
    if (len > 0 && len <= kMaxPathChars) {
      std::memcpy(dir->path, path, len + 1);
      return true;
    }
  }
  FileSpec app;
  std::memset(&app, 0, sizeof app);
  GetApplicationFileSpec(&app);
  *dir = app.directory;
  return isUsableFolder(dir);
}

} // namespace

// SetApplicationDirSpec
void SetApplicationDirSpec(Handle folder, const char *name) {
  gApplicationDirSpec = folder;
  copyTruncated(gApplicationName, name, sizeof gApplicationName - 1);
}

// GetApplicationFileSpec: the framework's application folder and name, or
// the running executable before the framework has set them.
void GetApplicationFileSpec(FileSpec *spec) {
  if (!gApplicationDirSpec) {
    (void)executableFileSpec(spec);
    return;
  }
  Directory dir;
  if (ResolveDirSpec(gApplicationDirSpec, &dir) != noErr)
    return;
  std::memset(spec, 0, sizeof *spec);
  spec->directory = dir;
  copyTruncated(spec->name, gApplicationName, kMaxPathChars);
  setTypeFromName(spec, true);
}

// VXBuildPreferenceFileSpec
VXErrorCode VXBuildPreferenceFileSpec(const char *fileName, const char *subfolder, bool create,
                                      FileSpec *spec) {
  std::memset(spec, 0, sizeof *spec);
  if (!fileName)
    return kStatusParam;
  if (strnlen(fileName, kMaxPathChars + 1) > kMaxPathChars ||
      (subfolder && strnlen(subfolder, kMaxPathChars + 1) > kMaxPathChars))
    return kVXErrPathTooLong;
  FileSpec result;
  std::memset(&result, 0, sizeof result);
  if (!preferencesFolder(create, &result.directory))
    return kStatusFolderNotFound;

  VXErrorCode err = noErr;
  if (subfolder && *subfolder) {
    std::strcpy(result.name, subfolder);
    bool isFolder = false;
    if (VXFileExists(&result, &isFolder)) {
      if (!isFolder)
        err = kStatusDuplicate;
      else if (!FolderSpecToDirectory(&result, &result.directory))
        err = kStatusFolderNotFound;
    } else if (!create) {
      err = kStatusFolderNotFound;
    } else {
      err = VXCreateDirectory(&result);
    }
  }
  if (err != noErr)
    return err;
  std::strcpy(result.name, fileName);
  *spec = result;
  return noErr;
}

// ===== Test hooks ===================================================================

FilesSystemCalls *GetFilesSystemCalls() { return &gCalls; }

void ForgetFilesIndex() { fileswin::ForgetFolderIndexes(); }

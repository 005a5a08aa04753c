// FilesIndexWin.cpp - the Windows files layer's index of folder names: the
// names a folder holds, found ignoring case without asking the system.
//
// Windows only. The system matches a name ignoring case; under Wine, on a
// host whose file system tells case apart, every name spelt unlike the disk,
// and every name that does not exist, makes it read the whole folder. The
// index answers those itself: a folder is read once (one directory search)
// and then kept current from its change notifications (ReadDirectoryChangesW,
// one request always outstanding), and this program's own changes are
// entered as they are made. Before each use:
//  - the folder at the path is marked (its volume, file index and last-write
//    time, from one open): another folder standing there now is read afresh
//    under a new watch;
//  - the changes the system has delivered are applied in order;
//  - when the last-write time moved and no change came, the notification is
//    waited for a while, and a folder that changed without a word is read
//    afresh under a new watch;
//  - a folder whose notifications overflowed or failed is read afresh, and
//    one that is gone, or cannot be watched, has no index (the system is
//    asked).
// So an index never answers for a folder as it was before a change that has
// completed, and a file added or removed between two requests is seen at the
// second.
//
// The index is the layer's cache of the host's catalog, like the system's
// own: it lives on the C++ allocator, outside the program's pointer and
// handle blocks, so it neither shows in their counts nor meets their
// injected failures; when the allocator fails, every index is dropped and
// the system is asked.
//
// Divisions: names and their keys; reading and watching a folder; the index
// table; entry points.
#include "foundation/FilesIndex.h"

#include "foundation/FilesTest.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <windows.h>

namespace fileswin {

namespace {

constexpr size_t kMaxIndexedFolders = 64;     // beyond this the folder used longest ago is dropped
constexpr DWORD kChangeBufferSize = 64 * 1024; // one notification request's records
constexpr DWORD kLateChangeWaitMs = 200;       // how long a change the folder's time shows is waited for
constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

// ===== Names and their keys =========================================================

// The kind of an indexed item; a name a notification reported is looked at
// only when its kind is asked for.
enum class Kind : uint8_t { kFile, kFolder, kUnknown };

struct Entry {
  std::string host; // the item's own name, in the program's code page
  Kind kind;
};

std::wstring wide(const char *text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1)
    return {};
  std::wstring out(size_t(n - 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  return out;
}

bool isAscii(const wchar_t *text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] >= 0x80)
      return false;
  return true;
}

// A host name in the program's code page; false for a name that has no
// exact form there (the program cannot name it). Names of ASCII alone,
// nearly all of them, need no system call.
bool narrow(const wchar_t *text, size_t length, std::string *out) {
  if (length == 0)
    return false;
  if (isAscii(text, length)) {
    out->assign(length, '\0');
    for (size_t i = 0; i < length; ++i)
      (*out)[i] = char(text[i]);
    return true;
  }
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, int(length), nullptr, 0, nullptr,
                              &lossy);
  if (n <= 0 || lossy)
    return false;
  out->assign(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, int(length), out->data(), n, nullptr,
                      nullptr);
  return true;
}

// The key a name is found by: its characters in upper case, as the system
// compares names, in UTF-8. ASCII is folded here without a system call; it
// folds to ASCII, so either way a name has one key.
std::string keyOf(const wchar_t *text, size_t length) {
  std::string key(length, '\0');
  if (isAscii(text, length)) {
    for (size_t i = 0; i < length; ++i)
      key[i] = char(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]);
    return key;
  }
  std::wstring upper(text, length);
  CharUpperBuffW(upper.data(), DWORD(length));
  int n = WideCharToMultiByte(CP_UTF8, 0, upper.data(), int(length), nullptr, 0, nullptr, nullptr);
  key.assign(size_t(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, upper.data(), int(length), key.data(), n, nullptr, nullptr);
  return key;
}

std::string keyOf(const char *name) {
  std::wstring w = wide(name);
  return keyOf(w.data(), w.size());
}

// A device name (CON, NUL, COM1, ...), with any extension: the system
// opens the device, whatever the folder holds.
bool isDeviceName(const char *name) {
  static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  size_t base = std::strcspn(name, ".");
  for (const char *device : kDevices)
    if (base == 3 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, 3, device, 3) == CSTR_EQUAL)
      return true;
  return base == 4 &&
         (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, 3, "COM", 3) == CSTR_EQUAL ||
          CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, 3, "LPT", 3) == CSTR_EQUAL) &&
         name[3] >= '1' && name[3] <= '9';
}

// A name the system reads in a way of its own, which the index leaves to
// it: trailing dots and blanks are dropped, wildcards and reserved signs
// match other names or none, device names name devices, and a short name
// with "~" may stand for a long one.
bool isPlainName(const char *name) {
  size_t length = std::strlen(name);
  if (length == 0 || length > kMaxPathChars || name[length - 1] == '.' || name[length - 1] == ' ')
    return false;
  if (std::strpbrk(name, "<>:\"/\\|?*") || isDeviceName(name))
    return false;
  for (const char *p = name; *p; ++p)
    if (uint8_t(*p) < 0x20)
      return false;
  if (std::strchr(name, '~')) {
    const char *dot = std::strrchr(name, '.');
    size_t base = dot ? size_t(dot - name) : length;
    size_t extension = dot ? length - base - 1 : 0;
    if (base <= 8 && extension <= 3)
      return false;
  }
  return true;
}

// ===== Reading and watching a folder ================================================

// Which folder stands at a path, and when it last changed.
struct FolderMark {
  DWORD volume;       // the volume's serial number
  DWORD indexHigh;    // the folder's file index on it
  DWORD indexLow;
  FILETIME lastWrite; // an item was added, removed or renamed
};

struct Folder {
  std::wstring path;     // the folder as the system takes it
  HANDLE watch;          // the folder opened for notifications; INVALID_HANDLE_VALUE when none
  OVERLAPPED request;    // the notification request outstanding on watch
  bool requested;        // a request is outstanding
  bool stale;            // read afresh at the next use
  FolderMark mark;       // the folder's identity and last-write time when its index was last known current
  uint64_t lastUse;      // for dropping the folder used longest ago
  std::unique_ptr<DWORD[]> changes; // the records of the outstanding request (DWORD-aligned)
  std::unordered_multimap<std::string, Entry> names; // key -> items of that name
};

std::wstring childPath(const Folder &folder, const wchar_t *name, size_t length) {
  std::wstring path = folder.path;
  if (!path.empty() && path.back() != L'\\')
    path += L'\\';
  path.append(name, length);
  return path;
}

// The mark of the folder at path; false when there is none.
bool markFolder(const std::wstring &path, FolderMark *mark) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  if (!ok)
    return false;
  *mark = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.ftLastWriteTime};
  return true;
}

bool sameFolder(const FolderMark &a, const FolderMark &b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

bool sameTime(const FILETIME &a, const FILETIME &b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The item spelt exactly host, or the end.
auto findExact(Folder &folder, const std::string &key, const std::string &host) {
  auto [first, last] = folder.names.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (it->second.host == host)
      return it;
  return folder.names.end();
}

// Enters a name; unless fresh (the folder is being read whole, so the name
// cannot be there yet), a name already there keeps its entry.
void addName(Folder &folder, const wchar_t *name, size_t length, Kind kind, bool fresh = false) {
  std::string host;
  if (!narrow(name, length, &host) || host == "." || host == "..")
    return;
  std::string key = keyOf(name, length);
  if (auto it = fresh ? folder.names.end() : findExact(folder, key, host); it != folder.names.end()) {
    if (kind != Kind::kUnknown)
      it->second.kind = kind;
    return;
  }
  folder.names.emplace(std::move(key), Entry{std::move(host), kind});
}

void removeName(Folder &folder, const wchar_t *name, size_t length) {
  std::string host;
  if (!narrow(name, length, &host))
    return;
  if (auto it = findExact(folder, keyOf(name, length), host);
      it != folder.names.end())
    folder.names.erase(it);
}

// Asks for the next batch of changes; false when the folder cannot be
// watched any more.
bool requestChanges(Folder &folder) {
  folder.requested = false;
  ResetEvent(folder.request.hEvent);
  if (!ReadDirectoryChangesW(folder.watch, folder.changes.get(), kChangeBufferSize, FALSE,
                             kWatchedChanges, nullptr, &folder.request, nullptr))
    return false;
  folder.requested = true;
  return true;
}

void stopWatching(Folder &folder) {
  if (folder.watch == INVALID_HANDLE_VALUE)
    return;
  if (folder.requested) {
    CancelIoEx(folder.watch, &folder.request);
    DWORD ignored = 0;
    GetOverlappedResult(folder.watch, &folder.request, &ignored, TRUE);
  }
  CloseHandle(folder.watch);
  CloseHandle(folder.request.hEvent);
  folder.watch = INVALID_HANDLE_VALUE;
  folder.requested = false;
}

// Opens the folder for notifications with a request outstanding, before it
// is read, so that no change made while it is read is missed.
bool startWatching(Folder &folder) {
  folder.watch = CreateFileW(folder.path.c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (folder.watch == INVALID_HANDLE_VALUE)
    return false;
  std::memset(&folder.request, 0, sizeof folder.request);
  folder.request.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!folder.request.hEvent) {
    CloseHandle(folder.watch);
    folder.watch = INVALID_HANDLE_VALUE;
    return false;
  }
  if (!requestChanges(folder)) {
    stopWatching(folder);
    return false;
  }
  return true;
}

int gFolderReads = 0; // folders read whole, for tests

// Reads the folder's names afresh; false when it cannot be read.
bool readFolder(Folder &folder) {
  ++gFolderReads;
  size_t before = folder.names.size();
  folder.names.clear();
  folder.names.reserve(before);
  std::wstring pattern = childPath(folder, L"*", 1);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_NO_MORE_FILES;
  do {
    addName(folder, found.cFileName, wcsnlen(found.cFileName, MAX_PATH),
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kFile, true);
  } while (FindNextFileW(search, &found));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  folder.stale = !complete;
  return complete;
}

// Applies the records of a finished request, in order.
void applyChanges(Folder &folder, DWORD bytes) {
  const auto *base = reinterpret_cast<const uint8_t *>(folder.changes.get());
  constexpr DWORD kHeaderSize = offsetof(FILE_NOTIFY_INFORMATION, FileName);
  for (DWORD offset = 0; offset + kHeaderSize <= bytes;) {
    const auto *record = reinterpret_cast<const FILE_NOTIFY_INFORMATION *>(base + offset);
    size_t length = record->FileNameLength / sizeof(WCHAR);
    if (offset + kHeaderSize + record->FileNameLength > bytes) {
      folder.stale = true; // a record cut short: the changes cannot be trusted
      return;
    }
    switch (record->Action) {
    case FILE_ACTION_ADDED:
    case FILE_ACTION_RENAMED_NEW_NAME:
      addName(folder, record->FileName, length, Kind::kUnknown);
      break;
    case FILE_ACTION_REMOVED:
    case FILE_ACTION_RENAMED_OLD_NAME:
      removeName(folder, record->FileName, length);
      break;
    default:
      break;
    }
    if (record->NextEntryOffset == 0)
      return;
    offset += record->NextEntryOffset;
  }
}

// Applies every finished request and asks for the next; true when any
// change came. A request that overflowed or failed leaves the folder stale.
bool applyDeliveredChanges(Folder &folder) {
  bool changed = false;
  while (folder.requested) {
    DWORD bytes = 0;
    if (!GetOverlappedResult(folder.watch, &folder.request, &bytes, FALSE)) {
      if (GetLastError() == ERROR_IO_INCOMPLETE)
        break;
      folder.stale = true; // failed, or too many changes to report (ERROR_NOTIFY_ENUM_DIR)
    } else if (bytes == 0) {
      folder.stale = true; // the records did not fit
    } else {
      applyChanges(folder, bytes);
    }
    changed = true;
    if (!requestChanges(folder))
      folder.stale = true;
  }
  return changed;
}

// ===== The index table ================================================================

struct IndexTable {
  uint64_t useCounter = 0;
  std::unordered_map<std::string, std::unique_ptr<Folder>> byPath; // key of the folder's path -> index
};

IndexTable &table() {
  static IndexTable t;
  return t;
}

void forget(IndexTable &t, const std::string &key) {
  auto it = t.byPath.find(key);
  if (it == t.byPath.end())
    return;
  stopWatching(*it->second);
  t.byPath.erase(it);
}

void dropOldest(IndexTable &t) {
  if (t.byPath.size() < kMaxIndexedFolders)
    return;
  auto oldest = t.byPath.begin();
  for (auto it = t.byPath.begin(); it != t.byPath.end(); ++it)
    if (it->second->lastUse < oldest->second->lastUse)
      oldest = it;
  std::string key = oldest->first;
  forget(t, key);
}

// A new index of the folder, read and watched; null when the folder cannot
// be watched or read.
Folder *startIndex(IndexTable &t, const std::string &key, const std::wstring &path,
                   const FolderMark &mark) {
  dropOldest(t);
  auto folder = std::make_unique<Folder>();
  folder->path = path;
  folder->watch = INVALID_HANDLE_VALUE;
  folder->requested = false;
  folder->stale = false;
  folder->mark = mark;
  folder->changes.reset(new DWORD[kChangeBufferSize / sizeof(DWORD)]);
  if (!startWatching(*folder))
    return nullptr;
  if (!readFolder(*folder)) {
    stopWatching(*folder);
    return nullptr;
  }
  // What changed while the folder was read.
  applyDeliveredChanges(*folder);
  Folder *result = folder.get();
  t.byPath[key] = std::move(folder);
  return result;
}

// The folder's current index, brought up to date (made when it has none);
// null when it cannot have one.
Folder *currentIndex(const char *folderPath) {
  IndexTable &t = table();
  std::wstring path = wide(folderPath);
  if (path.empty())
    return nullptr;
  std::string key = keyOf(path.data(), path.size());
  FolderMark mark;
  if (!markFolder(path, &mark)) {
    forget(t, key);
    return nullptr;
  }
  auto it = t.byPath.find(key);
  if (it == t.byPath.end())
    return startIndex(t, key, path, mark);
  Folder &folder = *it->second;
  folder.lastUse = ++t.useCounter;
  // Another folder stands at the path now: the watch is on the old one.
  bool moved = !sameFolder(mark, folder.mark);
  bool changed = !moved && applyDeliveredChanges(folder);
  bool silent = false; // changed without a word
  if (!moved && !changed && !sameTime(mark.lastWrite, folder.mark.lastWrite) && folder.requested) {
    // The folder changed, and its notification is still on its way.
    WaitForSingleObject(folder.request.hEvent, kLateChangeWaitMs);
    silent = !applyDeliveredChanges(folder);
  }
  folder.mark = mark;
  if (folder.stale || moved || silent || !folder.requested) {
    if (moved || silent || !folder.requested) {
      stopWatching(folder);
      if (!startWatching(folder)) {
        forget(t, key);
        return nullptr;
      }
    }
    if (!readFolder(folder)) {
      forget(t, key);
      return nullptr;
    }
  }
  return &folder;
}

// The folder's index as it stands, without bringing it up to date; null
// when it has none.
Folder *existingIndex(const char *folderPath) {
  IndexTable &t = table();
  auto it = t.byPath.find(keyOf(folderPath));
  return it == t.byPath.end() ? nullptr : it->second.get();
}

// The kind of an entry, asked of the system for a name a notification
// reported; false when the item is gone after all.
bool resolveKind(Folder &folder, Entry &entry) {
  if (entry.kind != Kind::kUnknown)
    return true;
  std::wstring name = wide(entry.host.c_str());
  DWORD attributes = GetFileAttributesW(childPath(folder, name.data(), name.size()).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return false;
  entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kFile;
  return true;
}

// The entry that stands for name: the one spelt exactly so, else the first
// of its spellings in byte order. Null when none.
Entry *entryFor(Folder &folder, const char *name) {
  for (;;) {
    auto [first, last] = folder.names.equal_range(keyOf(name));
    auto chosen = folder.names.end();
    for (auto it = first; it != last; ++it) {
      if (it->second.host == name) {
        chosen = it;
        break;
      }
      if (chosen == folder.names.end() || it->second.host < chosen->second.host)
        chosen = it;
    }
    if (chosen == folder.names.end())
      return nullptr;
    if (resolveKind(folder, chosen->second))
      return &chosen->second;
    folder.names.erase(chosen); // reported added, gone since
  }
}

// Runs an index operation; a failed allocation drops every index, so that
// the system is asked instead.
template <class Operation, class Result>
Result guarded(Operation operation, Result onFailure) {
  try {
    return operation();
  } catch (const std::bad_alloc &) {
    ForgetFolderIndexes();
    return onFailure;
  }
}

} // namespace

// ===== Entry points ======================================================================

IndexAnswer LookUpIndexedName(const char *folderPath, const char *name, char *hostName,
                              bool *isFolder) {
  if (!isPlainName(name))
    return IndexAnswer::kUnknown;
  return guarded(
      [&] {
        Folder *folder = currentIndex(folderPath);
        if (!folder)
          return IndexAnswer::kUnknown;
        Entry *entry = entryFor(*folder, name);
        if (!entry)
          return IndexAnswer::kMissing;
        if (hostName)
          std::memcpy(hostName, entry->host.c_str(), entry->host.size() + 1);
        if (isFolder)
          *isFolder = entry->kind == Kind::kFolder;
        return IndexAnswer::kFound;
      },
      IndexAnswer::kUnknown);
}

bool WalkIndexedNames(const char *folderPath, IndexedNameProc proc, void *userData, bool *stopped) {
  *stopped = false;
  return guarded(
      [&] {
        Folder *folder = currentIndex(folderPath);
        if (!folder)
          return false;
        // The names first: proc may use the files layer, which may change the index.
        std::vector<Entry> items;
        items.reserve(folder->names.size());
        for (auto it = folder->names.begin(); it != folder->names.end();) {
          if (!resolveKind(*folder, it->second)) {
            it = folder->names.erase(it);
            continue;
          }
          items.push_back(it->second);
          ++it;
        }
        for (const Entry &item : items)
          if (!proc(item.host.c_str(), item.kind == Kind::kFolder, userData)) {
            *stopped = true;
            break;
          }
        return true;
      },
      false);
}

void NoteNameAdded(const char *folderPath, const char *name, bool isFolder) {
  guarded(
      [&] {
        if (Folder *folder = existingIndex(folderPath)) {
          // The system opened an item of the name in another case, if any.
          if (entryFor(*folder, name))
            return 0;
          std::wstring w = wide(name);
          addName(*folder, w.data(), w.size(), isFolder ? Kind::kFolder : Kind::kFile);
        }
        return 0;
      },
      0);
}

void NoteNameRemoved(const char *folderPath, const char *name) {
  guarded(
      [&] {
        if (Folder *folder = existingIndex(folderPath))
          if (Entry *entry = entryFor(*folder, name)) {
            std::wstring w = wide(entry->host.c_str());
            removeName(*folder, w.data(), w.size());
          }
        return 0;
      },
      0);
}

void ForgetFolderIndexes() {
  IndexTable &t = table();
  for (auto &[key, folder] : t.byPath)
    stopWatching(*folder);
  t.byPath.clear();
}

} // namespace fileswin

int CountFilesIndexReads() { return fileswin::gFolderReads; }

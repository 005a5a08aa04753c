// FolderIndex.cpp - the stand-in File Manager's index of host folders: the
// names of a folder in catalog order with a look-up ignoring case, kept
// between calls so that a large folder is not read again for every name.
//
// A folder is read once (readdir, one sort) and then kept up to date from
// the host's change notifications (inotify): every name added to or taken
// from the folder, by this program or any other, is queued by the host
// before the call that made the change returns, and applied here before the
// next use of the index. A folder whose queue overflowed, that went away or
// was moved, or that the host cannot watch, is read afresh on its next use.
// So an index never answers for a folder as it was before a change that
// has completed.
#include "standin/FilesPrivate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace standin {

namespace {

constexpr size_t kMaxIndexedFolders = 64; // beyond this the oldest index is dropped
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFolderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

struct IndexedFolder {
  std::string path;        // host path of the folder
  dev_t dev;               // its host identity when it was read
  ino_t ino;
  int watch;               // its inotify watch; -1 when none (read afresh on every use)
  bool stale;              // read afresh on the next use
  uint64_t lastUse;        // for dropping the oldest
  std::shared_ptr<FolderNames> names;
};

struct IndexState {
  int notify = -2;                                    // the inotify descriptor; -2 before the first use, -1 when none
  uint64_t useCounter = 0;
  std::unordered_map<std::string, IndexedFolder> byPath; // folder path -> index
  std::unordered_map<int, std::string> byWatch;          // watch -> folder path
};

IndexState &state() {
  static IndexState s;
  return s;
}

bool catalogLess(const FolderNames::Entry &a, const FolderNames::Entry &b) {
  return a.folded != b.folded ? a.folded < b.folded : a.host < b.host;
}

// The catalog entry of a host name; false for a name with no HFS form (it
// cannot be reached by name) and for "." and "..".
bool entryFor(const std::string &host, uint8_t hostType, FolderNames::Entry *entry) {
  if (host == "." || host == "..")
    return false;
  std::u16string hfs;
  if (!hostToHfs(host, &hfs))
    return false;
  entry->folded = foldCase(hfs);
  entry->host = host;
  entry->hostType = hostType;
  return true;
}

uint8_t hostTypeOf(const struct stat &st) {
  if (S_ISDIR(st.st_mode))
    return DT_DIR;
  if (S_ISLNK(st.st_mode))
    return DT_LNK;
  return S_ISREG(st.st_mode) ? uint8_t(DT_REG) : uint8_t(DT_UNKNOWN);
}

bool readFolder(const std::string &path, FolderNames *names) {
  DIR *d = opendir(path.c_str());
  if (!d)
    return false;
  names->sorted.clear();
  while (struct dirent *e = readdir(d)) {
    FolderNames::Entry entry;
    if (entryFor(e->d_name, e->d_type, &entry))
      names->sorted.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(names->sorted.begin(), names->sorted.end(), catalogLess);
  return true;
}

void forget(IndexState &s, const std::string &path) {
  auto it = s.byPath.find(path);
  if (it == s.byPath.end())
    return;
  if (it->second.watch >= 0) {
    inotify_rm_watch(s.notify, it->second.watch);
    s.byWatch.erase(it->second.watch);
  }
  s.byPath.erase(it);
}

// A name the host reports added to, taken from or moved in an indexed
// folder: whether the folder holds it is asked again, so that the index
// follows the folder whatever order the events of a change come in (an
// exchange of two files reports each name both gone and added). The index
// is shared with open iterators only through copies, so it is changed in
// place only when nobody else holds it.
void recheckName(IndexedFolder &folder, const char *name) {
  struct stat st;
  bool exists = lstat((folder.path + "/" + name).c_str(), &st) == 0;
  FolderNames::Entry entry;
  if (!entryFor(name, exists ? hostTypeOf(st) : uint8_t(DT_UNKNOWN), &entry))
    return;
  const auto &sorted = folder.names->sorted;
  auto at = std::lower_bound(sorted.begin(), sorted.end(), entry, catalogLess);
  bool present = at != sorted.end() && at->folded == entry.folded && at->host == entry.host;
  if (!exists && !present)
    return;
  if (exists && present && at->hostType == entry.hostType)
    return;
  size_t offset = size_t(at - sorted.begin());
  if (folder.names.use_count() > 1)
    folder.names = std::make_shared<FolderNames>(*folder.names);
  auto &names = folder.names->sorted;
  auto pos = names.begin() + ptrdiff_t(offset);
  if (!exists)
    names.erase(pos);
  else if (present)
    pos->hostType = entry.hostType; // the name now stands for another kind of item
  else
    names.insert(pos, std::move(entry));
}

// Applies every change the host has queued.
void drainNotifications(IndexState &s) {
  if (s.notify < 0)
    return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(s.notify, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return; // EAGAIN: nothing more is queued
    for (char *p = buffer; p < buffer + n;) {
      auto *event = reinterpret_cast<struct inotify_event *>(p);
      p += sizeof(struct inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        // Changes were lost: every index is read afresh.
        for (auto &[path, folder] : s.byPath)
          folder.stale = true;
        continue;
      }
      auto watched = s.byWatch.find(event->wd);
      if (watched == s.byWatch.end())
        continue;
      IndexedFolder &folder = s.byPath.at(watched->second);
      if (event->mask & kFolderGoneEvents)
        folder.stale = true;
      else if (event->len > 0)
        recheckName(folder, event->name);
    }
  }
}

void dropOldest(IndexState &s) {
  if (s.byPath.size() < kMaxIndexedFolders)
    return;
  auto oldest = s.byPath.begin();
  for (auto it = s.byPath.begin(); it != s.byPath.end(); ++it)
    if (it->second.lastUse < oldest->second.lastUse)
      oldest = it;
  std::string path = oldest->first;
  forget(s, path);
}

} // namespace

std::shared_ptr<const FolderNames> folderNames(const std::string &path) {
  IndexState &s = state();
  if (s.notify == -2)
    s.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  drainNotifications(s);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    forget(s, path);
    return nullptr;
  }
  auto it = s.byPath.find(path);
  // Another folder now stands at the path, or changes were missed.
  if (it != s.byPath.end() &&
      (it->second.stale || it->second.watch < 0 || it->second.dev != st.st_dev ||
       it->second.ino != st.st_ino)) {
    forget(s, path);
    it = s.byPath.end();
  }
  if (it == s.byPath.end()) {
    dropOldest(s);
    IndexedFolder folder;
    folder.path = path;
    folder.dev = st.st_dev;
    folder.ino = st.st_ino;
    folder.stale = false;
    // The watch is set before the folder is read, so that no change falls
    // between the two.
    folder.watch = s.notify >= 0 ? inotify_add_watch(s.notify, path.c_str(), kWatchedEvents) : -1;
    folder.names = std::make_shared<FolderNames>();
    if (!readFolder(path, folder.names.get())) {
      if (folder.watch >= 0)
        inotify_rm_watch(s.notify, folder.watch);
      return nullptr;
    }
    if (folder.watch >= 0) {
      // A folder watched twice (two paths to it) shares one watch: the
      // later path takes it over.
      if (auto other = s.byWatch.find(folder.watch); other != s.byWatch.end())
        s.byPath.erase(other->second);
      s.byWatch[folder.watch] = path;
    }
    // Changes made while the folder was read are in it already, or queued:
    // checking their names again is harmless.
    it = s.byPath.emplace(path, std::move(folder)).first;
    drainNotifications(s);
    it = s.byPath.find(path);
    if (it == s.byPath.end())
      return nullptr;
  }
  it->second.lastUse = ++s.useCounter;
  std::shared_ptr<const FolderNames> names = it->second.names;
  // Without a watch nothing keeps the index true: it serves this call only.
  if (it->second.watch < 0)
    forget(s, path);
  return names;
}

bool FolderNames::find(std::u16string_view folded, std::string *host) const {
  auto at = std::lower_bound(sorted.begin(), sorted.end(), folded,
                             [](const Entry &e, std::u16string_view key) { return e.folded < key; });
  if (at == sorted.end() || at->folded != folded)
    return false;
  *host = at->host;
  return true;
}

void resetFolderIndex() {
  IndexState &s = state();
  while (!s.byPath.empty())
    forget(s, s.byPath.begin()->first);
}

} // namespace standin

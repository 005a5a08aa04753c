// FileNodes.cpp - the plumbing under the stand-in File Manager's entry
// points: volumes and node ids, Finder records (in the extended attribute
// "user.tolvane.finderinfo", or a table in memory where the host keeps no
// attributes) and dates, catalog records, names, the fork table with the
// faults tests inject, and the iterator table. Files.cpp holds the entry
// points.
//
// Divisions: volumes and node ids; Finder information; dates; catalog
// information; forks; iterators; mounting volumes; volumes and nodes.
#include "standin/FileNodes.h"

#include "carbon/MacErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace standin {

// --- Volumes and node ids ---------------------------------------------------------------

constexpr uint32_t kRefMagic = 0x54765266; // 'TvRf'
// Ordinary nodes are numbered from here up. The root takes kRootNodeID and never uses the counter.
constexpr uint32_t kFirstNodeID = 16;
constexpr const char *kFinderInfoAttribute = "user.tolvane.finderinfo";
constexpr int64_t kUnixTo1904 = 2082844800; // seconds from 1904 to 1970

// Nodes hold plain Volume pointers. Each volume has its own allocation, so they stay good when the
// vector grows, but not when addVolume replaces the volume.
std::vector<std::unique_ptr<Volume>> gVolumes;
bool gVolumesReady = false;
// Numbers run downwards and are not handed out twice, which leaves 0 free as addVolume's failure
// result.
FSVolumeRefNum gNextVRefNum = -1;
// The serial goes into every FSRef and is checked again by resolveRef.
uint32_t gNextSerial = 1;

void mountDefaultVolumes();

// The flag is set before mounting, so a lookup made during the mount would not start it again.
void ensureVolumes() {
  if (!gVolumesReady) {
    gVolumesReady = true;
    mountDefaultVolumes();
  }
}

// Relative paths have no leading slash, and the empty string is the volume's root. Root and "a"
// give "a", not "/a".
std::string joinRel(const std::string &rel, const std::string &name) {
  return rel.empty() ? name : rel + "/" + name;
}

// "a/b/c" gives "a/b". A top-level item gives the empty string, which is the root.
std::string parentRel(const std::string &rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string leafName(const std::string &rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// An id is given out the first time a path is asked for and kept from then on. ids and paths are
// inverse maps and must change together. The disk is not consulted, so the path need not exist.
uint32_t nodeIDFor(Volume &volume, const std::string &rel) {
  if (rel.empty())
    return kRootNodeID;
  auto it = volume.ids.find(rel);
  if (it != volume.ids.end())
    return it->second;
  uint32_t id = volume.nextNodeID++;
  volume.ids[rel] = id;
  volume.paths[id] = rel;
  return id;
}

// After a rename: every node at or below from moves below to.
void renameNodes(Volume &volume, const std::string &from, const std::string &to) {
  // Moved entries are gathered first and put back after the loop, so the walk cannot meet one
  // again under its new name.
  std::vector<std::pair<std::string, uint32_t>> moved;
  for (auto it = volume.ids.begin(); it != volume.ids.end();) {
    const std::string &rel = it->first;
    // The slash test keeps neighbours out: renaming "docs" to "old" turns "docs/a" into "old/a"
    // but leaves "docs2" alone.
    if (rel == from || (rel.size() > from.size() && rel.compare(0, from.size(), from) == 0 &&
                        rel[from.size()] == '/')) {
      // The id goes along with the new path, which is why an FSRef made before the rename still
      // finds the item.
      moved.emplace_back(to + rel.substr(from.size()), it->second);
      it = volume.ids.erase(it);
    } else {
      ++it;
    }
  }
  for (auto &[rel, id] : moved) {
    volume.ids[rel] = id;
    volume.paths[id] = rel;
  }
}

// FSRefs that carry this id now resolve to fnfErr. The counter only goes up, so a new item at the
// same path gets a new id. Nodes below a folder are not touched.
void forgetNode(Volume &volume, const std::string &rel) {
  auto it = volume.ids.find(rel);
  if (it == volume.ids.end())
    return;
  volume.paths.erase(it->second);
  volume.ids.erase(it);
}

// --- Finder information ---------------------------------------------------------

bool gUseExtendedAttributes = true;
// The key is device and inode rather than path, so a record follows its file through a rename. The
// table lasts only as long as the process.
std::map<std::pair<dev_t, ino_t>, FinderRecord> gFinderTable; // where attributes fail

namespace {

// The most significant byte goes first on every host, so the stored block reads the same
// everywhere: 0x54455854 becomes 54 45 58 54.
void putU32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
uint32_t getU32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

// The table is consulted before the attribute, because it holds what writeFinderRecord could not
// store there. Without either, the record is all zeros.
FinderRecord readFinderRecord(const std::string &path, const struct stat &st) {
  FinderRecord rec = {};
  auto it = gFinderTable.find({st.st_dev, st.st_ino});
  if (it != gFinderTable.end())
    return it->second;
  if (!gUseExtendedAttributes)
    return rec;
  uint8_t block[16];
  // The "l" form reads the attribute of a symbolic link itself, not of its target.
  ssize_t n = lgetxattr(path.c_str(), kFinderInfoAttribute, block, sizeof block);
  // Bytes 0-3 hold the type and 4-7 the creator. The 16-byte form adds a creation date: high
  // seconds in 8-9, low seconds in 10-13, fraction in 14-15. An attribute of another length is
  // ignored.
  if (n == 8 || n == 16) {
    rec.type = getU32(block);
    rec.creator = getU32(block + 4);
    if (n == 16) {
      rec.hasCreateDate = true;
      rec.createDate.highSeconds = uint16_t(block[8] << 8 | block[9]);
      rec.createDate.lowSeconds = getU32(block + 10);
      rec.createDate.fraction = uint16_t(block[14] << 8 | block[15]);
    }
  }
  return rec;
}

OSErr writeFinderRecord(const std::string &path, const struct stat &st, const FinderRecord &rec) {
  auto key = std::make_pair(st.st_dev, st.st_ino);
  if (gUseExtendedAttributes) {
    uint8_t block[16];
    putU32(block, rec.type);
    putU32(block + 4, rec.creator);
    // Without a creation date only the first 8 bytes are written, and the length alone tells the
    // reader so.
    size_t size = 8;
    if (rec.hasCreateDate) {
      block[8] = uint8_t(rec.createDate.highSeconds >> 8);
      block[9] = uint8_t(rec.createDate.highSeconds);
      putU32(block + 10, rec.createDate.lowSeconds);
      block[14] = uint8_t(rec.createDate.fraction >> 8);
      block[15] = uint8_t(rec.createDate.fraction);
      size = 16;
    }
    if (lsetxattr(path.c_str(), kFinderInfoAttribute, block, size, 0) == 0) {
      // An older table entry must go, since readFinderRecord would prefer it to the attribute just
      // written.
      gFinderTable.erase(key);
      return noErr;
    }
    // Symbolic links and some host file systems keep no user attributes.
    if (errno != ENOTSUP && errno != EPERM)
      return errnoToOSErr(errno);
  }
  // Reached when attributes are switched off or the host refuses them. The caller sees success
  // either way.
  gFinderTable[key] = rec;
  return noErr;
}

bool readPackageInfo(const std::string &folder, OSType *type, OSType *creator) {
  uint8_t info[8];
  int fd = open((folder + "/Contents/PkgInfo").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  ssize_t n = read(fd, info, sizeof info);
  close(fd);
  if (n != ssize_t(sizeof info))
    return false;
  if (type)
    *type = getU32(info);
  if (creator)
    *creator = getU32(info + 4);
  return true;
}

// --- Dates ------------------------------------------------------------------------

UTCDateTime utcFromTimespec(const struct timespec &ts) {
  UTCDateTime utc = {};
  int64_t seconds = int64_t(ts.tv_sec) + kUnixTo1904;
  // highSeconds and lowSeconds together hold 48 bits. A time before 1904 or beyond that range
  // becomes the zero date.
  if (seconds < 0 || seconds >= (int64_t(1) << 48))
    return utc;
  // The Unix epoch is 2082844800 seconds, 0x7C25B080, so it gives 0 here and 0x7C25B080 in
  // lowSeconds.
  utc.highSeconds = uint16_t(seconds >> 32);
  utc.lowSeconds = uint32_t(seconds);
  // The fraction counts 1/65536 seconds: 500000000 ns becomes 32768.
  utc.fraction = uint16_t((int64_t(ts.tv_nsec) << 16) / 1000000000);
  return utc;
}

// The reverse of utcFromTimespec. Dates between 1904 and 1970 give negative seconds. Both
// directions round the fraction down, so a round trip may come back slightly early.
struct timespec timespecFromUTC(const UTCDateTime &utc) {
  int64_t seconds = (int64_t(utc.highSeconds) << 32 | utc.lowSeconds) - kUnixTo1904;
  struct timespec ts;
  ts.tv_sec = time_t(seconds);
  ts.tv_nsec = long((int64_t(utc.fraction) * 1000000000) >> 16);
  return ts;
}

// --- Catalog information ------------------------------------------------------------

void fillCatalogInfo(const Node &node, const std::string &path, const struct stat &st,
                     FSCatalogInfoBitmap which, FSCatalogInfo *info) {
  *info = {};
  // Whatever is not a directory is treated as a file below. The structure was cleared first, so
  // fields not asked for, or not fitting the kind of item, read as zero.
  bool isDir = S_ISDIR(st.st_mode);
  if (which & kFSCatInfoNodeFlags)
    info->nodeFlags = isDir ? kFSNodeIsDirectoryMask : 0;
  if (which & kFSCatInfoVolume)
    info->volume = node.volume->vRefNum;
  // Asking for the parent may give that folder its id for the first time, so this can change the
  // volume's maps.
  if (which & kFSCatInfoParentDirID)
    info->parentDirID =
        node.rel.empty() ? kRootParentNodeID : nodeIDFor(*node.volume, parentRel(node.rel));
  if (which & kFSCatInfoNodeID)
    info->nodeID = node.id;
  FinderRecord rec = {};
  // Two of the fields come from the Finder record, so it is read once, and only when one of them
  // is wanted.
  if (which & (kFSCatInfoFinderInfo | kFSCatInfoCreateDate))
    rec = readFinderRecord(path, st);
  // With no recorded creation date the status-change time takes its place, and that time moves
  // whenever the file's attributes change.
  if (which & kFSCatInfoCreateDate)
    info->createDate = rec.hasCreateDate ? rec.createDate : utcFromTimespec(st.st_ctim);
  if (which & kFSCatInfoContentMod)
    info->contentModDate = utcFromTimespec(st.st_mtim);
  if (which & kFSCatInfoAttrMod)
    info->attributeModDate = utcFromTimespec(st.st_ctim);
  if (which & kFSCatInfoAccessDate)
    info->accessDate = utcFromTimespec(st.st_atim);
  if (which & kFSCatInfoPermissions) {
    info->permissions.userID = st.st_uid;
    info->permissions.groupID = st.st_gid;
    info->permissions.mode = uint16_t(st.st_mode);
  }
  if ((which & kFSCatInfoFinderInfo) && !isDir) {
    FileInfo finder = {};
    finder.fileType = rec.type;
    finder.fileCreator = rec.creator;
    // Symbolic links are presented as aliases.
    finder.finderFlags = S_ISLNK(st.st_mode) ? kIsAlias : 0;
    std::memcpy(info->finderInfo, &finder, sizeof finder);
  }
  if ((which & kFSCatInfoFinderInfo) && isDir) {
    FolderInfo finder = {};
    // A folder counts as a bundle when readPackageInfo finds its eight bytes. Their values are not
    // used here.
    finder.finderFlags = readPackageInfo(path, nullptr, nullptr) ? kHasBundle : 0;
    std::memcpy(info->finderInfo, &finder, sizeof finder);
  }
  if ((which & kFSCatInfoDataSizes) && !isDir) {
    info->dataLogicalSize = uint64_t(st.st_size);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so a sparse file
    // can show less than its logical size.
    info->dataPhysicalSize = uint64_t(st.st_blocks) * 512;
  }
  // The valence is counted by walking the folder, so it costs time in large ones. Hidden names
  // count, "." and ".." do not, and an unreadable folder reports 0.
  if ((which & kFSCatInfoValence) && isDir) {
    if (DIR *d = opendir(path.c_str())) {
      while (struct dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          ++info->valence;
      closedir(d);
    }
  }
}

// The HFS name of a node: the volume's name for its root.
bool nodeName(const Node &node, std::u16string *name) {
  if (node.rel.empty()) {
    *name = node.volume->name;
    return true;
  }
  return hostToHfs(leafName(node.rel), name);
}

// Names beyond 255 units are cut to what the fixed array holds.
void copyUniName(std::u16string_view name, HFSUniStr255 *out) {
  out->length = uint16_t(std::min<size_t>(name.size(), 255));
  std::copy_n(name.begin(), out->length, out->unicode);
}

void fillFSSpec(const Node &node, const std::u16string &name, FSSpec *spec) {
  *spec = {};
  spec->vRefNum = node.volume->vRefNum;
  spec->parID =
      SInt32(node.rel.empty() ? kRootParentNodeID : nodeIDFor(*node.volume, parentRel(node.rel)));
  std::string roman;
  // A name that MacRoman cannot express leaves spec->name empty, while the volume and parent are
  // still filled in.
  if (utf16ToMacRoman(name, &roman)) {
    // This is a Pascal string: the length byte comes first, and at most 63 characters follow.
    size_t n = std::min<size_t>(roman.size(), 63);
    spec->name[0] = uint8_t(n);
    std::memcpy(spec->name + 1, roman.data(), n);
  }
}

// The host name in folder path that an HFS name means: the exact name, else
// the first name in byte order that equals it ignoring case; false when none.
bool findHostName(const std::string &folder, std::u16string_view hfs, std::string *found) {
  std::string host;
  if (!hfsToHost(hfs, &host))
    return false;
  struct stat st;
  // Trying the exact name first saves reading the folder and lets it win over a name that differs
  // only in case. lstat also finds a link whose target is missing.
  if (lstat((folder + "/" + host).c_str(), &st) == 0) {
    *found = host;
    return true;
  }
  std::shared_ptr<const FolderNames> names = folderNames(folder);
  // Only the wanted name is folded here, so the keys in FolderNames must be folded by foldCase
  // too.
  return names && names->find(foldCase(hfs), found);
}

// Resolves a reference and insists on a folder. A symbolic link to a folder yields dirNFErr,
// because lstat looks at the link. The node is already filled in by then.
OSErr folderNode(const FSRef *ref, Node *node) {
  if (OSErr err = resolveRef(ref, node); err != noErr)
    return err;
  struct stat st;
  if (lstat(node->host().c_str(), &st) != 0)
    return fnfErr;
  return S_ISDIR(st.st_mode) ? noErr : dirNFErr;
}

// Two items that a call relates to each other; diffVolErr when they lie on
// different volumes.
OSErr resolvePair(const FSRef *ref1, const FSRef *ref2, Node *a, Node *b) {
  if (OSErr err = resolveRef(ref1, a); err != noErr)
    return err;
  if (OSErr err = resolveRef(ref2, b); err != noErr)
    return err;
  // Comparing pointers is enough, since each mounted volume is a single object.
  return a->volume == b->volume ? noErr : diffVolErr;
}

// Checks a caller's counted name by trying the host conversion and discarding its result. Empty
// names, ".", "..", colons, zeros and unpaired surrogates all end as bdNamErr.
OSErr nameFromUnicode(UniCharCount length, const UniChar *name, std::u16string *out) {
  if (!name || length == 0 || length > 255)
    return bdNamErr;
  out->assign(reinterpret_cast<const char16_t *>(name), length);
  std::string host;
  return hfsToHost(*out, &host) ? noErr : bdNamErr;
}

// --- Forks ---------------------------------------------------------------------------

std::map<FSIORefNum, Fork> gForks;
// Numbering starts at 1, so 0 does not name a fork.
FSIORefNum gNextForkRef = 1;

std::map<std::string, Fault> gFaults;

// callsLeft counts down on each call of that name. With 3, two calls pass and the third gets the
// error. The entry is then removed, so the fourth passes again.
OSErr takeFault(const char *call) {
  auto it = gFaults.find(call);
  if (it == gFaults.end() || --it->second.callsLeft > 0)
    return noErr;
  OSErr err = it->second.err;
  gFaults.erase(it);
  return err;
}

// The pointer stays good while other forks open and close, but not once this fork's own entry is
// erased.
Fork *lookupFork(FSIORefNum ref) {
  auto it = gForks.find(ref);
  return it == gForks.end() ? nullptr : &it->second;
}

// A fork that may be changed now: open for writing, on an unlocked volume.
OSErr writableFork(FSIORefNum ref, Fork **fork) {
  *fork = lookupFork(ref);
  if (!*fork)
    return rfNumErr;
  if (!(*fork)->canWrite)
    return wrPermErr;
  // The lock is tested at each use, so locking a volume also stops writes through forks opened
  // earlier. A fork whose volume is no longer mounted skips this test.
  if (Volume *volume = volumeByRefNum((*fork)->volume))
    return checkWritable(*volume);
  return noErr;
}

// Files are compared by device and inode, so one opened under another hard link or since renamed
// is still recognised.
bool fileIsOpen(dev_t dev, ino_t ino) {
  for (auto &[ref, fork] : gForks)
    if (fork.dev == dev && fork.ino == ino)
      return true;
  return false;
}

// The position a call means; posErr before the start.
OSErr forkPosition(const Fork &fork, UInt16 mode, SInt64 offset, int64_t *pos) {
  int64_t base = 0;
  // Only the two low bits choose the base, and other bits in the mode are ignored here.
  switch (mode & 3) {
  // At the mark the offset is ignored, unlike fsFromMark.
  case fsAtMark:
    *pos = fork.mark;
    return noErr;
  case fsFromStart:
    base = 0;
    break;
  case fsFromLEOF: {
    struct stat st;
    // The size is asked of the host each time, so growth through another fork or program is seen.
    if (fstat(fork.fd, &st) != 0)
      return errnoToOSErr(errno);
    base = st.st_size;
    break;
  }
  case fsFromMark:
    base = fork.mark;
    break;
  }
  *pos = base + offset;
  // With a size of 100, an offset of -120 from the end gives -20 and posErr. A position past the
  // end is accepted here.
  return *pos < 0 ? posErr : noErr;
}

// --- Iterators -----------------------------------------------------------------------

std::set<FSIterator> gIterators;

// --- Mounting volumes --------------------------------------------------------------------

FSVolumeRefNum addVolume(const std::u16string &name, const std::string &root) {
  // The root is stored with links and ".." resolved, because volumeForHostPath compares it with
  // canonical paths character by character.
  char *canonical = realpath(root.c_str(), nullptr);
  if (!canonical)
    return 0;
  std::string path = canonical;
  std::free(canonical);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return 0;
  std::u16string folded = foldCase(name);
  // A volume of the same name, ignoring case, is replaced. Its object is freed, so pointers to it
  // must not be kept, and its FSRefs then fail with nsvErr. Failed mounts return earlier and
  // replace nothing.
  std::erase_if(gVolumes, [&](const auto &v) { return foldCase(v->name) == folded; });
  auto volume = std::make_unique<Volume>();
  volume->name = name;
  volume->root = path;
  volume->vRefNum = gNextVRefNum--;
  volume->serial = gNextSerial++;
  volume->hardwareLocked = false;
  volume->softwareLocked = false;
  volume->openDeny = true;
  volume->nextNodeID = kFirstNodeID;
  // The number is copied out first, because the move below leaves volume empty.
  FSVolumeRefNum vRefNum = volume->vRefNum;
  gVolumes.push_back(std::move(volume));
  return vRefNum;
}

// The default volume covers the whole host file system, so an absolute path has a home even when
// no other volume contains it.
void mountDefaultVolumes() { addVolume(u"Disk", "/"); }

Volume *volumeByUtf8Name(const char *name) {
  std::u16string hfs;
  if (!name || !utf8ToUtf16(name, &hfs))
    return nullptr;
  return volumeByName(hfs);
}

// --- Volumes and nodes ---------------------------------------------------------------

std::string Node::host() const {
  if (rel.empty())
    return volume->root;
  // A root of "/" already ends in the separator, so joining it the usual way would give "//a".
  return volume->root == "/" ? "/" + rel : volume->root + "/" + rel;
}

// gVolumes keeps ownership of the result. Like the other lookups, this mounts the default volume
// on first use.
Volume *volumeByRefNum(FSVolumeRefNum vRefNum) {
  ensureVolumes();
  for (auto &v : gVolumes)
    if (v->vRefNum == vRefNum)
      return v.get();
  return nullptr;
}

Volume *volumeByName(std::u16string_view name) {
  ensureVolumes();
  std::u16string folded = foldCase(name);
  for (auto &v : gVolumes)
    if (foldCase(v->name) == folded)
      return v.get();
  return nullptr;
}

// Indexes start at 1 and follow the mounting order. Replacing a volume removes it and puts the new
// one last.
Volume *volumeByIndex(ItemCount index) {
  ensureVolumes();
  if (index < 1 || index > gVolumes.size())
    return nullptr;
  return gVolumes[index - 1].get();
}

// Turns an FSRef back into a volume and path, then checks that the item still exists. The bytes
// are those makeRef writes: magic at 0, volume number at 4, serial at 8, node id at 12. On an
// error node may be partly filled.
OSErr resolveRef(const FSRef *ref, Node *node) {
  if (!ref)
    return paramErr;
  uint32_t magic, serial, id;
  FSVolumeRefNum vRefNum;
  // memcpy is used because hidden is a plain byte array with no promise of alignment.
  std::memcpy(&magic, ref->hidden, 4);
  std::memcpy(&vRefNum, ref->hidden + 4, 2);
  std::memcpy(&serial, ref->hidden + 8, 4);
  std::memcpy(&id, ref->hidden + 12, 4);
  if (magic != kRefMagic)
    return paramErr;
  Volume *volume = volumeByRefNum(vRefNum);
  if (!volume || volume->serial != serial)
    return nsvErr;
  node->volume = volume;
  node->id = id;
  // The root is not kept in paths, so it needs its own branch. It is also not checked on disk.
  if (id == kRootNodeID) {
    node->rel.clear();
    return noErr;
  }
  auto it = volume->paths.find(id);
  if (it == volume->paths.end())
    return fnfErr;
  // The path comes from the map at each call, so a rename recorded by renameNodes takes effect for
  // references made before it.
  node->rel = it->second;
  struct stat st;
  if (lstat(node->host().c_str(), &st) != 0)
    return fnfErr;
  return noErr;
}

void makeRef(Volume &volume, const std::string &rel, FSRef *ref) {
  *ref = {};
  // The id has meaning only in this process's maps, so an FSRef cannot be saved and used in a
  // later run.
  uint32_t id = nodeIDFor(volume, rel);
  std::memcpy(ref->hidden, &kRefMagic, 4);
  std::memcpy(ref->hidden + 4, &volume.vRefNum, 2);
  std::memcpy(ref->hidden + 8, &volume.serial, 4);
  std::memcpy(ref->hidden + 12, &id, 4);
}

// The volume with the longest matching root wins. With roots "/" and "/mnt/a", "/mnt/a/x" belongs
// to the second with rel "x", while "/mnt/ab" belongs to the first. The path must already be
// canonical.
Volume *volumeForHostPath(const std::string &canonical, std::string *rel) {
  ensureVolumes();
  Volume *best = nullptr;
  for (auto &v : gVolumes) {
    const std::string &root = v->root;
    bool inside;
    if (root == "/")
      inside = !canonical.empty() && canonical[0] == '/';
    else
      inside = canonical == root || (canonical.size() > root.size() &&
                                     canonical.compare(0, root.size(), root) == 0 &&
                                     canonical[root.size()] == '/');
    if (inside && (!best || root.size() > best->root.size()))
      best = v.get();
  }
  if (best && rel) {
    // The skip covers the root and the slash after it. For "/mnt/a" it is 7, and the root's own
    // path is only 6 long, so rel becomes empty.
    size_t skip = best->root == "/" ? 1 : best->root.size() + 1;
    *rel = canonical.size() > skip ? canonical.substr(skip) : std::string();
  }
  return best;
}

// realpath needs an existing item and follows links, so a path to a symbolic link gives a
// reference to its target.
OSErr refForHostPath(const std::string &path, FSRef *ref) {
  char *canonical = realpath(path.c_str(), nullptr);
  if (!canonical)
    return errnoToOSErr(errno);
  std::string rel;
  Volume *volume = volumeForHostPath(canonical, &rel);
  std::free(canonical);
  if (!volume)
    return nsvErr;
  makeRef(*volume, rel, ref);
  return noErr;
}

OSErr lookupChild(const Node &parent, std::u16string_view name, FSRef *ref) {
  std::string folder = parent.host();
  std::string host;
  if (!findHostName(folder, name, &host))
    return fnfErr;
  // The path uses the spelling found on disk, not the caller's, so names differing only in case
  // lead to the same node id.
  std::string rel = joinRel(parent.rel, host);
  // A folder that is another volume's root is that volume.
  std::string inner;
  Volume *volume = volumeForHostPath(folder == "/" ? "/" + host : folder + "/" + host, &inner);
  // An empty inner path means the child is exactly the other volume's root, and the reference must
  // then name that volume.
  if (volume && volume != parent.volume && inner.empty()) {
    makeRef(*volume, "", ref);
    return noErr;
  }
  // The child is not passed through realpath, so a symbolic link keeps a node of its own, unlike
  // in refForHostPath.
  makeRef(*parent.volume, rel, ref);
  return noErr;
}

// When both locks are set, the hardware lock is the one reported.
OSErr checkWritable(const Volume &volume) {
  if (volume.hardwareLocked)
    return wPrErr;
  if (volume.softwareLocked)
    return vLckdErr;
  return noErr;
}

// Several host errors share one Mac result, so the original errno cannot be recovered from it.
OSErr errnoToOSErr(int err) {
  switch (err) {
  case 0:
    return noErr;
  case ENOENT:
  case ELOOP:
    return fnfErr;
  case ENOTDIR:
    return dirNFErr;
  case EEXIST:
    return dupFNErr;
  case EACCES:
  case EPERM:
    return permErr;
  case EROFS:
    return wPrErr;
  case ENOSPC:
  case EDQUOT:
    return dskFulErr;
  case ENAMETOOLONG:
    return bdNamErr;
  case EISDIR:
    return notAFileErr;
  case EBUSY:
  // A folder that still has contents is reported as busy.
  case ENOTEMPTY:
    return fBsyErr;
  case EMFILE:
  case ENFILE:
    return tmfoErr;
  case ENOMEM:
    return memFullErr;
  case EXDEV:
    return diffVolErr;
  // An errno not listed here becomes a general I/O error, so no failure is passed on as noErr.
  default:
    return ioErr;
  }
}

} // namespace standin

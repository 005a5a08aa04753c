// Files.cpp - the stand-in File Manager: host folders served as volumes.
//
// Each volume is a host folder; an FSRef names an item through its volume's
// node table (FilesPrivate.h). Names are HFS names at the interface and host
// names below it, matched ignoring case as the Mac does: an exact host name
// first, else the first name in sorted order that equals it ignoring case.
// Finder information (type and creator) and a creation date set through
// FSSetCatalogInfo live in the extended attribute "user.tolvane.finderinfo"
// (type and creator, big-endian, then optionally the creation date as a
// UTCDateTime); where the host cannot keep extended attributes they live in
// a table in memory. An item without them has type and creator 0 and its
// host change time as creation date. Symbolic links are alias files. A
// package is a folder holding "Contents/PkgInfo" (its type and creator, 8
// bytes); such a folder carries the has-bundle Finder flag.
//
// Forks are host file descriptors in a table of reference numbers from 1.
// Access and deny modes are checked across the open forks of one file: a
// write (fsWrPerm, fsRdWrPerm) denies other writers unless it is shared
// (fsRdWrShPerm), and explicit deny bits deny what they name. Conflicts
// answer opWrErr.
//
// Divisions: volumes and nodes; catalog information; items; iteration;
// forks; volume calls; test interface.
#include "standin/FilesPrivate.h"
#include "standin/StandinFiles.h"

#include "carbon/MacErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace standin {

namespace {

constexpr uint32_t kRefMagic = 0x54765266; // 'TvRf'
constexpr uint32_t kFirstNodeID = 16;
constexpr const char *kFinderInfoAttribute = "user.tolvane.finderinfo";
constexpr int64_t kUnixTo1904 = 2082844800; // seconds from 1904 to 1970

std::vector<std::unique_ptr<Volume>> gVolumes;
bool gVolumesReady = false;
FSVolumeRefNum gNextVRefNum = -1;
uint32_t gNextSerial = 1;

void mountDefaultVolumes();

void ensureVolumes() {
  if (!gVolumesReady) {
    gVolumesReady = true;
    mountDefaultVolumes();
  }
}

std::string joinRel(const std::string &rel, const std::string &name) {
  return rel.empty() ? name : rel + "/" + name;
}

std::string parentRel(const std::string &rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string leafName(const std::string &rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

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
  std::vector<std::pair<std::string, uint32_t>> moved;
  for (auto it = volume.ids.begin(); it != volume.ids.end();) {
    const std::string &rel = it->first;
    if (rel == from || (rel.size() > from.size() && rel.compare(0, from.size(), from) == 0 &&
                        rel[from.size()] == '/')) {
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

void forgetNode(Volume &volume, const std::string &rel) {
  auto it = volume.ids.find(rel);
  if (it == volume.ids.end())
    return;
  volume.paths.erase(it->second);
  volume.ids.erase(it);
}

// --- Finder information ---------------------------------------------------------

struct FinderRecord {
  OSType type;
  OSType creator;
  bool hasCreateDate;
  UTCDateTime createDate;
};

bool gUseExtendedAttributes = true;
std::map<std::pair<dev_t, ino_t>, FinderRecord> gFinderTable; // where attributes fail

void putU32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
uint32_t getU32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

FinderRecord readFinderRecord(const std::string &path, const struct stat &st) {
  FinderRecord rec = {};
  auto it = gFinderTable.find({st.st_dev, st.st_ino});
  if (it != gFinderTable.end())
    return it->second;
  if (!gUseExtendedAttributes)
    return rec;
  uint8_t block[16];
  ssize_t n = lgetxattr(path.c_str(), kFinderInfoAttribute, block, sizeof block);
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
      gFinderTable.erase(key);
      return noErr;
    }
    // Symbolic links and some host file systems keep no user attributes.
    if (errno != ENOTSUP && errno != EPERM)
      return errnoToOSErr(errno);
  }
  gFinderTable[key] = rec;
  return noErr;
}

} // namespace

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

namespace {

// --- Dates ------------------------------------------------------------------------

UTCDateTime utcFromTimespec(const struct timespec &ts) {
  UTCDateTime utc = {};
  int64_t seconds = int64_t(ts.tv_sec) + kUnixTo1904;
  if (seconds < 0 || seconds >= (int64_t(1) << 48))
    return utc;
  utc.highSeconds = uint16_t(seconds >> 32);
  utc.lowSeconds = uint32_t(seconds);
  utc.fraction = uint16_t((int64_t(ts.tv_nsec) << 16) / 1000000000);
  return utc;
}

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
  bool isDir = S_ISDIR(st.st_mode);
  if (which & kFSCatInfoNodeFlags)
    info->nodeFlags = isDir ? kFSNodeIsDirectoryMask : 0;
  if (which & kFSCatInfoVolume)
    info->volume = node.volume->vRefNum;
  if (which & kFSCatInfoParentDirID)
    info->parentDirID =
        node.rel.empty() ? kRootParentNodeID : nodeIDFor(*node.volume, parentRel(node.rel));
  if (which & kFSCatInfoNodeID)
    info->nodeID = node.id;
  FinderRecord rec = {};
  if (which & (kFSCatInfoFinderInfo | kFSCatInfoCreateDate))
    rec = readFinderRecord(path, st);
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
    finder.finderFlags = S_ISLNK(st.st_mode) ? kIsAlias : 0;
    std::memcpy(info->finderInfo, &finder, sizeof finder);
  }
  if ((which & kFSCatInfoFinderInfo) && isDir) {
    FolderInfo finder = {};
    finder.finderFlags = readPackageInfo(path, nullptr, nullptr) ? kHasBundle : 0;
    std::memcpy(info->finderInfo, &finder, sizeof finder);
  }
  if ((which & kFSCatInfoDataSizes) && !isDir) {
    info->dataLogicalSize = uint64_t(st.st_size);
    info->dataPhysicalSize = uint64_t(st.st_blocks) * 512;
  }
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
  if (utf16ToMacRoman(name, &roman)) {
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
  if (lstat((folder + "/" + host).c_str(), &st) == 0) {
    *found = host;
    return true;
  }
  std::shared_ptr<const FolderNames> names = folderNames(folder);
  return names && names->find(foldCase(hfs), found);
}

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
  return a->volume == b->volume ? noErr : diffVolErr;
}

OSErr nameFromUnicode(UniCharCount length, const UniChar *name, std::u16string *out) {
  if (!name || length == 0 || length > 255)
    return bdNamErr;
  out->assign(reinterpret_cast<const char16_t *>(name), length);
  std::string host;
  return hfsToHost(*out, &host) ? noErr : bdNamErr;
}

// --- Forks ---------------------------------------------------------------------------

struct Fork {
  int fd;                 // host descriptor
  FSVolumeRefNum volume;  // the file's volume
  uint32_t nodeID;        // the file's node id
  dev_t dev;              // host identity of the file
  ino_t ino;
  bool canRead;
  bool canWrite;
  bool denyRead;
  bool denyWrite;
  SInt8 permissions;      // as asked
  int64_t mark;           // position in bytes
};

std::map<FSIORefNum, Fork> gForks;
FSIORefNum gNextForkRef = 1;

// Faults a test asked for: the n-th call from then of the named entry point
// fails, once.
struct Fault {
  int callsLeft; // calls until the failing one, that one included
  OSErr err;     // what it answers
};
std::map<std::string, Fault> gFaults;

OSErr takeFault(const char *call) {
  auto it = gFaults.find(call);
  if (it == gFaults.end() || --it->second.callsLeft > 0)
    return noErr;
  OSErr err = it->second.err;
  gFaults.erase(it);
  return err;
}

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
  if (Volume *volume = volumeByRefNum((*fork)->volume))
    return checkWritable(*volume);
  return noErr;
}

bool fileIsOpen(dev_t dev, ino_t ino) {
  for (auto &[ref, fork] : gForks)
    if (fork.dev == dev && fork.ino == ino)
      return true;
  return false;
}

// The position a call means; posErr before the start.
OSErr forkPosition(const Fork &fork, UInt16 mode, SInt64 offset, int64_t *pos) {
  int64_t base = 0;
  switch (mode & 3) {
  case fsAtMark:
    *pos = fork.mark;
    return noErr;
  case fsFromStart:
    base = 0;
    break;
  case fsFromLEOF: {
    struct stat st;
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
  return *pos < 0 ? posErr : noErr;
}

// --- Iterators -----------------------------------------------------------------------

} // namespace
} // namespace standin

struct OpaqueFSIterator {
  FSRef container;                                 // the folder
  std::shared_ptr<const standin::FolderNames> names; // its names in catalog order when opened
  size_t next;                                     // index of the next name
};

namespace standin {
namespace {

std::set<FSIterator> gIterators;

FSVolumeRefNum addVolume(const std::u16string &name, const std::string &root) {
  char *canonical = realpath(root.c_str(), nullptr);
  if (!canonical)
    return 0;
  std::string path = canonical;
  std::free(canonical);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return 0;
  std::u16string folded = foldCase(name);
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
  FSVolumeRefNum vRefNum = volume->vRefNum;
  gVolumes.push_back(std::move(volume));
  return vRefNum;
}

void mountDefaultVolumes() { addVolume(u"Disk", "/"); }

Volume *volumeByUtf8Name(const char *name) {
  std::u16string hfs;
  if (!name || !utf8ToUtf16(name, &hfs))
    return nullptr;
  return volumeByName(hfs);
}

} // namespace

// --- Volumes and nodes ---------------------------------------------------------------

std::string Node::host() const {
  if (rel.empty())
    return volume->root;
  return volume->root == "/" ? "/" + rel : volume->root + "/" + rel;
}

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

Volume *volumeByIndex(ItemCount index) {
  ensureVolumes();
  if (index < 1 || index > gVolumes.size())
    return nullptr;
  return gVolumes[index - 1].get();
}

OSErr resolveRef(const FSRef *ref, Node *node) {
  if (!ref)
    return paramErr;
  uint32_t magic, serial, id;
  FSVolumeRefNum vRefNum;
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
  if (id == kRootNodeID) {
    node->rel.clear();
    return noErr;
  }
  auto it = volume->paths.find(id);
  if (it == volume->paths.end())
    return fnfErr;
  node->rel = it->second;
  struct stat st;
  if (lstat(node->host().c_str(), &st) != 0)
    return fnfErr;
  return noErr;
}

void makeRef(Volume &volume, const std::string &rel, FSRef *ref) {
  *ref = {};
  uint32_t id = nodeIDFor(volume, rel);
  std::memcpy(ref->hidden, &kRefMagic, 4);
  std::memcpy(ref->hidden + 4, &volume.vRefNum, 2);
  std::memcpy(ref->hidden + 8, &volume.serial, 4);
  std::memcpy(ref->hidden + 12, &id, 4);
}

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
    size_t skip = best->root == "/" ? 1 : best->root.size() + 1;
    *rel = canonical.size() > skip ? canonical.substr(skip) : std::string();
  }
  return best;
}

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
  std::string rel = joinRel(parent.rel, host);
  // A folder that is another volume's root is that volume.
  std::string inner;
  Volume *volume = volumeForHostPath(folder == "/" ? "/" + host : folder + "/" + host, &inner);
  if (volume && volume != parent.volume && inner.empty()) {
    makeRef(*volume, "", ref);
    return noErr;
  }
  makeRef(*parent.volume, rel, ref);
  return noErr;
}

OSErr checkWritable(const Volume &volume) {
  if (volume.hardwareLocked)
    return wPrErr;
  if (volume.softwareLocked)
    return vLckdErr;
  return noErr;
}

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
  case ENOTEMPTY:
    return fBsyErr;
  case EMFILE:
  case ENFILE:
    return tmfoErr;
  case ENOMEM:
    return memFullErr;
  case EXDEV:
    return diffVolErr;
  default:
    return ioErr;
  }
}

} // namespace standin

using namespace standin;

// --- Items ----------------------------------------------------------------------------

OSErr FSMakeFSRefUnicode(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                         TextEncoding, FSRef *newRef) {
  if (!newRef)
    return paramErr;
  Node parent;
  if (OSErr err = folderNode(parentRef, &parent); err != noErr)
    return err;
  std::u16string hfs;
  if (OSErr err = nameFromUnicode(nameLength, name, &hfs); err != noErr)
    return err;
  return lookupChild(parent, hfs, newRef);
}

OSErr FSCompareFSRefs(const FSRef *ref1, const FSRef *ref2) {
  Node a, b;
  if (OSErr err = resolvePair(ref1, ref2, &a, &b); err != noErr)
    return err;
  return a.id == b.id ? noErr : errFSRefsDifferent;
}

OSErr FSGetCatalogInfo(const FSRef *ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo *catalogInfo,
                       HFSUniStr255 *outName, FSSpecPtr fsSpec, FSRef *parentRef) {
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  std::string path = node.host();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  std::u16string name;
  if ((outName || fsSpec) && !nodeName(node, &name))
    return bdNamErr;
  if (catalogInfo)
    fillCatalogInfo(node, path, st, whichInfo, catalogInfo);
  if (outName)
    copyUniName(name, outName);
  if (fsSpec)
    fillFSSpec(node, name, fsSpec);
  if (parentRef) {
    if (node.rel.empty())
      *parentRef = {};
    else
      makeRef(*node.volume, parentRel(node.rel), parentRef);
  }
  return noErr;
}

OSErr FSSetCatalogInfo(const FSRef *ref, FSCatalogInfoBitmap whichInfo,
                       const FSCatalogInfo *catalogInfo) {
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  if (!catalogInfo)
    return paramErr;
  if (OSErr err = checkWritable(*node.volume); err != noErr)
    return err;
  std::string path = node.host();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoCreateDate)) {
    FinderRecord rec = readFinderRecord(path, st);
    if ((whichInfo & kFSCatInfoFinderInfo) && !S_ISDIR(st.st_mode)) {
      FileInfo finder;
      std::memcpy(&finder, catalogInfo->finderInfo, sizeof finder);
      rec.type = finder.fileType;
      rec.creator = finder.fileCreator;
    }
    if (whichInfo & kFSCatInfoCreateDate) {
      rec.hasCreateDate = true;
      rec.createDate = catalogInfo->createDate;
    }
    if (OSErr err = writeFinderRecord(path, st, rec); err != noErr)
      return err;
  }
  if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (whichInfo & kFSCatInfoAccessDate)
      times[0] = timespecFromUTC(catalogInfo->accessDate);
    if (whichInfo & kFSCatInfoContentMod)
      times[1] = timespecFromUTC(catalogInfo->contentModDate);
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
      return errnoToOSErr(errno);
  }
  return noErr;
}

namespace {

// Shared by the two create calls: checks the folder, the name and the lock.
OSErr prepareCreate(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                    Node *parent, std::string *host) {
  if (OSErr err = folderNode(parentRef, parent); err != noErr)
    return err;
  std::u16string hfs;
  if (OSErr err = nameFromUnicode(nameLength, name, &hfs); err != noErr)
    return err;
  if (OSErr err = checkWritable(*parent->volume); err != noErr)
    return err;
  std::string existing;
  if (findHostName(parent->host(), hfs, &existing))
    return dupFNErr;
  hfsToHost(hfs, host);
  return noErr;
}

OSErr finishCreate(const Node &parent, const std::string &host, FSCatalogInfoBitmap whichInfo,
                   const FSCatalogInfo *catalogInfo, FSRef *newRef, FSSpecPtr newSpec) {
  FSRef ref;
  makeRef(*parent.volume, joinRel(parent.rel, host), &ref);
  OSErr err = noErr;
  if (catalogInfo && whichInfo != kFSCatInfoNone)
    err = FSSetCatalogInfo(&ref, whichInfo, catalogInfo);
  if (newSpec && err == noErr)
    err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
  if (err != noErr) {
    FSDeleteObject(&ref);
    return err;
  }
  if (newRef)
    *newRef = ref;
  return noErr;
}

} // namespace

OSErr FSCreateFileUnicode(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo *catalogInfo,
                          FSRef *newRef, FSSpecPtr newSpec) {
  Node parent;
  std::string host;
  if (OSErr err = prepareCreate(parentRef, nameLength, name, &parent, &host); err != noErr)
    return err;
  std::string path = joinRel(parent.host(), host);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return errnoToOSErr(errno);
  close(fd);
  return finishCreate(parent, host, whichInfo, catalogInfo, newRef, newSpec);
}

OSErr FSCreateDirectoryUnicode(const FSRef *parentRef, UniCharCount nameLength,
                               const UniChar *name, FSCatalogInfoBitmap whichInfo,
                               const FSCatalogInfo *catalogInfo, FSRef *newRef, FSSpecPtr newSpec,
                               UInt32 *newDirID) {
  Node parent;
  std::string host;
  if (OSErr err = prepareCreate(parentRef, nameLength, name, &parent, &host); err != noErr)
    return err;
  std::string path = joinRel(parent.host(), host);
  if (mkdir(path.c_str(), 0777) != 0)
    return errnoToOSErr(errno);
  FSRef ref;
  if (OSErr err = finishCreate(parent, host, whichInfo, catalogInfo, &ref, newSpec); err != noErr)
    return err;
  if (newDirID)
    *newDirID = nodeIDFor(*parent.volume, joinRel(parent.rel, host));
  if (newRef)
    *newRef = ref;
  return noErr;
}

OSErr FSDeleteObject(const FSRef *ref) {
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  if (node.rel.empty())
    return fBsyErr; // a volume's root
  if (OSErr err = checkWritable(*node.volume); err != noErr)
    return err;
  std::string path = node.host();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  if (S_ISDIR(st.st_mode)) {
    if (rmdir(path.c_str()) != 0)
      return errnoToOSErr(errno);
  } else {
    if (fileIsOpen(st.st_dev, st.st_ino))
      return fBsyErr;
    if (unlink(path.c_str()) != 0)
      return errnoToOSErr(errno);
  }
  gFinderTable.erase({st.st_dev, st.st_ino});
  forgetNode(*node.volume, node.rel);
  return noErr;
}

OSErr FSRenameUnicode(const FSRef *ref, UniCharCount nameLength, const UniChar *name,
                      TextEncoding, FSRef *newRef) {
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  if (node.rel.empty())
    return paramErr; // volumes are renamed by the test interface only
  std::u16string hfs;
  if (OSErr err = nameFromUnicode(nameLength, name, &hfs); err != noErr)
    return err;
  if (OSErr err = checkWritable(*node.volume); err != noErr)
    return err;
  std::string folderRel = parentRel(node.rel);
  Node parent{node.volume, 0, folderRel};
  std::string host, existing;
  hfsToHost(hfs, &host);
  // Another item of that name (ignoring case) is in the way; the item itself
  // may change the case of its own name.
  if (findHostName(parent.host(), hfs, &existing) && existing != leafName(node.rel))
    return dupFNErr;
  std::string to = joinRel(folderRel, host);
  if (rename(node.host().c_str(), (parent.host() + "/" + host).c_str()) != 0)
    return errnoToOSErr(errno);
  renameNodes(*node.volume, node.rel, to);
  if (newRef)
    makeRef(*node.volume, to, newRef);
  return noErr;
}

OSErr FSExchangeObjects(const FSRef *ref, const FSRef *destRef) {
  Node a, b;
  if (OSErr err = resolvePair(ref, destRef, &a, &b); err != noErr)
    return err;
  if (OSErr err = checkWritable(*a.volume); err != noErr)
    return err;
  if (OSErr fault = takeFault("FSExchangeObjects"); fault != noErr)
    return fault;
  std::string pathA = a.host(), pathB = b.host();
  struct stat stA, stB;
  if (lstat(pathA.c_str(), &stA) != 0 || lstat(pathB.c_str(), &stB) != 0)
    return errnoToOSErr(errno);
  if (S_ISDIR(stA.st_mode) || S_ISDIR(stB.st_mode))
    return notAFileErr;
  if (renameat2(AT_FDCWD, pathA.c_str(), AT_FDCWD, pathB.c_str(), RENAME_EXCHANGE) == 0)
    return noErr;
  if (errno != EINVAL && errno != ENOSYS)
    return errnoToOSErr(errno);
  // The host cannot swap in one step: keep b under a third name, move a
  // over b (one step, so b's name always holds a whole file), then move the
  // kept b to a's name.
  std::string keep = pathB + ".exchange";
  if (link(pathB.c_str(), keep.c_str()) != 0)
    return errnoToOSErr(errno);
  if (rename(pathA.c_str(), pathB.c_str()) != 0) {
    int saved = errno;
    unlink(keep.c_str());
    return errnoToOSErr(saved);
  }
  if (rename(keep.c_str(), pathA.c_str()) != 0)
    return errnoToOSErr(errno);
  return noErr;
}

OSErr FSMakeFSRef(FSVolumeRefNum volRefNum, SInt32 dirID, ConstStr255Param name, FSRef *ref) {
  if (!ref)
    return paramErr;
  Volume *volume = volRefNum == 0 ? volumeByIndex(1) : volumeByRefNum(volRefNum);
  if (!volume)
    return nsvErr;
  std::u16string hfs;
  if (name && name[0] > 0)
    hfs = macRomanToUtf16(std::string_view(reinterpret_cast<const char *>(name + 1), name[0]));
  if (dirID == SInt32(kRootParentNodeID)) {
    // The volume itself holds only its root, named as the volume.
    if (foldCase(hfs) != foldCase(volume->name))
      return fnfErr;
    makeRef(*volume, "", ref);
    return noErr;
  }
  Node folder{volume, uint32_t(dirID), ""};
  if (uint32_t(dirID) != kRootNodeID) {
    auto it = volume->paths.find(uint32_t(dirID));
    if (it == volume->paths.end())
      return dirNFErr;
    folder.rel = it->second;
  }
  struct stat st;
  if (lstat(folder.host().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return dirNFErr;
  if (hfs.empty()) {
    makeRef(*volume, folder.rel, ref);
    return noErr;
  }
  std::string host;
  if (!hfsToHost(hfs, &host))
    return bdNamErr;
  return lookupChild(folder, hfs, ref);
}

OSErr FSPathMakeRef(const UInt8 *path, FSRef *ref, Boolean *isDirectory) {
  if (!path || !ref)
    return paramErr;
  if (OSErr err = refForHostPath(reinterpret_cast<const char *>(path), ref); err != noErr)
    return err;
  if (isDirectory) {
    struct stat st;
    *isDirectory = stat(reinterpret_cast<const char *>(path), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return noErr;
}

OSErr FSRefMakePath(const FSRef *ref, UInt8 *path, UInt32 maxPathSize) {
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  std::string host = node.host();
  if (!path || host.size() + 1 > maxPathSize)
    return paramErr;
  std::memcpy(path, host.c_str(), host.size() + 1);
  return noErr;
}

// --- Iteration --------------------------------------------------------------------------

OSErr FSOpenIterator(const FSRef *container, FSIteratorFlags iteratorFlags, FSIterator *iterator) {
  if (!iterator)
    return paramErr;
  *iterator = nullptr;
  if (iteratorFlags != kFSIterateFlat)
    return paramErr;
  Node folder;
  if (OSErr err = folderNode(container, &folder); err != noErr)
    return err;
  auto it = std::make_unique<OpaqueFSIterator>();
  it->container = *container;
  it->next = 0;
  it->names = folderNames(folder.host());
  if (!it->names)
    return errnoToOSErr(errno);
  *iterator = it.release();
  gIterators.insert(*iterator);
  return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
  if (!gIterators.erase(iterator))
    return paramErr;
  delete iterator;
  return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount *actualObjects,
                           Boolean *containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo *catalogInfos, FSRef *refs, FSSpecPtr specs,
                           HFSUniStr255 *names) {
  if (actualObjects)
    *actualObjects = 0;
  if (containerChanged)
    *containerChanged = false;
  if (!gIterators.count(iterator) || !actualObjects)
    return paramErr;
  Node folder;
  if (OSErr err = folderNode(&iterator->container, &folder); err != noErr)
    return err;
  // Items are looked at relative to their folder; a node id is handed out
  // only when the caller asks for something that names the item.
  int folderFD = open(folder.host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFD < 0)
    return errnoToOSErr(errno);
  bool named = refs || specs || (whichInfo & kFSCatInfoNodeID);
  // A walk for names and kinds alone takes the kind the folder's index
  // holds, kept true by the host's change notifications, and asks the host
  // nothing per item.
  bool kindsOnly = !named && (whichInfo & ~FSCatalogInfoBitmap(kFSCatInfoNodeFlags)) == 0;
  ItemCount count = 0;
  while (count < maximumObjects && iterator->next < iterator->names->sorted.size()) {
    const FolderNames::Entry &entry = iterator->names->sorted[iterator->next++];
    const std::string &host = entry.host;
    std::u16string hfs;
    if (kindsOnly && entry.hostType != DT_UNKNOWN && hostToHfs(host, &hfs)) {
      if (catalogInfos) {
        catalogInfos[count] = {};
        if (whichInfo & kFSCatInfoNodeFlags)
          catalogInfos[count].nodeFlags = entry.hostType == DT_DIR ? kFSNodeIsDirectoryMask : 0;
      }
      if (names)
        copyUniName(hfs, &names[count]);
      ++count;
      continue;
    }
    Node node{folder.volume, 0, joinRel(folder.rel, host)};
    struct stat st;
    if (fstatat(folderFD, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !hostToHfs(host, &hfs)) {
      if (containerChanged)
        *containerChanged = true; // gone since the folder was listed
      continue;
    }
    std::string path = node.host();
    FSRef ref = {};
    if (named) {
      makeRef(*node.volume, node.rel, &ref);
      std::memcpy(&node.id, ref.hidden + 12, sizeof node.id);
    }
    if (catalogInfos)
      fillCatalogInfo(node, path, st, whichInfo, &catalogInfos[count]);
    if (refs)
      refs[count] = ref;
    if (specs)
      fillFSSpec(node, hfs, &specs[count]);
    if (names)
      copyUniName(hfs, &names[count]);
    ++count;
  }
  close(folderFD);
  *actualObjects = count;
  return count == 0 ? errFSNoMoreItems : noErr;
}

// --- Forks -------------------------------------------------------------------------------

namespace {
constexpr char16_t kDataForkName[] = u"";
constexpr char16_t kResourceForkName[] = u"RESOURCE_FORK";
} // namespace

OSErr FSGetDataForkName(HFSUniStr255 *dataForkName) {
  if (!dataForkName)
    return paramErr;
  copyUniName(kDataForkName, dataForkName);
  return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255 *resourceForkName) {
  if (!resourceForkName)
    return paramErr;
  copyUniName(kResourceForkName, resourceForkName);
  return noErr;
}

OSErr FSOpenFork(const FSRef *ref, UniCharCount forkNameLength, const UniChar *,
                 SInt8 permissions, FSIORefNum *forkRefNum) {
  if (!forkRefNum)
    return paramErr;
  *forkRefNum = 0;
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  if (forkNameLength != 0)
    return errFSForkNotFound; // only data forks are kept (their name is empty)
  std::string path = node.host();
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  if (S_ISDIR(st.st_mode))
    return notAFileErr;

  Fork fork = {};
  int mode = permissions & 0x07;
  bool denyBits = (permissions & (fsRdDenyPerm | fsWrDenyPerm)) != 0;
  if (mode == fsCurPerm)
    mode = access(path.c_str(), W_OK) == 0 && checkWritable(*node.volume) == noErr ? fsRdWrPerm
                                                                                    : fsRdPerm;
  if (mode > fsRdWrShPerm)
    return paramErr;
  fork.canRead = mode != fsWrPerm;
  fork.canWrite = mode != fsRdPerm;
  fork.denyRead = (permissions & fsRdDenyPerm) != 0;
  // An exclusive write (not shared) keeps other writers out.
  fork.denyWrite = (permissions & fsWrDenyPerm) != 0 ||
                   (!denyBits && (mode == fsWrPerm || mode == fsRdWrPerm));
  if (fork.canWrite)
    if (OSErr err = checkWritable(*node.volume); err != noErr)
      return err;
  for (auto &[other, open] : gForks) {
    if (open.dev != st.st_dev || open.ino != st.st_ino)
      continue;
    if ((fork.canWrite && open.denyWrite) || (fork.denyWrite && open.canWrite))
      return opWrErr;
    if ((fork.canRead && open.denyRead) || (fork.denyRead && open.canRead))
      return permErr;
  }
  int flags = (fork.canRead && fork.canWrite) ? O_RDWR : fork.canWrite ? O_WRONLY : O_RDONLY;
  fork.fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fork.fd < 0)
    return errnoToOSErr(errno);
  fork.volume = node.volume->vRefNum;
  fork.nodeID = node.id;
  fork.dev = st.st_dev;
  fork.ino = st.st_ino;
  fork.permissions = permissions;
  fork.mark = 0;
  FSIORefNum refNum = gNextForkRef++;
  gForks[refNum] = fork;
  *forkRefNum = refNum;
  return noErr;
}

namespace {

// FSReadFork and FSWriteFork: moves requestCount bytes between buffer and
// the fork at the position asked; the mark ends after the bytes moved. A
// read that meets the end of the file answers eofErr.
OSErr transferFork(FSIORefNum forkRefNum, bool writing, UInt16 positionMode, SInt64 positionOffset,
                   ByteCount requestCount, char *buffer, ByteCount *actualCount) {
  if (actualCount)
    *actualCount = 0;
  Fork *fork = lookupFork(forkRefNum);
  if (writing) {
    if (OSErr err = writableFork(forkRefNum, &fork); err != noErr)
      return err;
  } else if (!fork) {
    return rfNumErr;
  } else if (!fork->canRead) {
    return permErr;
  }
  int64_t pos;
  if (OSErr err = forkPosition(*fork, positionMode, positionOffset, &pos); err != noErr)
    return err;
  if (requestCount > 0 && !buffer)
    return paramErr;
  OSErr err = writing ? takeFault("FSWriteFork") : noErr;
  ByteCount done = 0;
  while (err == noErr && done < requestCount) {
    off_t at = off_t(pos + int64_t(done));
    ssize_t n = writing ? pwrite(fork->fd, buffer + done, requestCount - done, at)
                        : pread(fork->fd, buffer + done, requestCount - done, at);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      err = errnoToOSErr(errno);
    else if (n == 0)
      err = writing ? ioErr : eofErr;
    else
      done += ByteCount(n);
  }
  fork->mark = pos + int64_t(done);
  if (actualCount)
    *actualCount = done;
  return err;
}

} // namespace

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void *buffer, ByteCount *actualCount) {
  return transferFork(forkRefNum, false, positionMode, positionOffset, requestCount,
                      static_cast<char *>(buffer), actualCount);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void *buffer, ByteCount *actualCount) {
  // The bytes are only read from when writing.
  return transferFork(forkRefNum, true, positionMode, positionOffset, requestCount,
                      const_cast<char *>(static_cast<const char *>(buffer)), actualCount);
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64 *position) {
  Fork *fork = lookupFork(forkRefNum);
  if (!fork)
    return rfNumErr;
  if (!position)
    return paramErr;
  *position = fork->mark;
  return noErr;
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
  Fork *fork = lookupFork(forkRefNum);
  if (!fork)
    return rfNumErr;
  int64_t pos;
  if (OSErr err = forkPosition(*fork, positionMode, positionOffset, &pos); err != noErr)
    return err;
  struct stat st;
  if (fstat(fork->fd, &st) != 0)
    return errnoToOSErr(errno);
  if (pos > st.st_size) {
    fork->mark = st.st_size;
    return eofErr;
  }
  fork->mark = pos;
  return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64 *forkSize) {
  Fork *fork = lookupFork(forkRefNum);
  if (!fork)
    return rfNumErr;
  if (!forkSize)
    return paramErr;
  struct stat st;
  if (fstat(fork->fd, &st) != 0)
    return errnoToOSErr(errno);
  *forkSize = st.st_size;
  return noErr;
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
  Fork *fork;
  if (OSErr err = writableFork(forkRefNum, &fork); err != noErr)
    return err;
  int64_t size;
  if (OSErr err = forkPosition(*fork, positionMode, positionOffset, &size); err != noErr)
    return err;
  if (OSErr fault = takeFault("FSSetForkSize"); fault != noErr)
    return fault;
  if (ftruncate(fork->fd, off_t(size)) != 0)
    return errnoToOSErr(errno);
  if (fork->mark > size)
    fork->mark = size;
  return noErr;
}

OSErr FSFlushFork(FSIORefNum forkRefNum) {
  Fork *fork = lookupFork(forkRefNum);
  if (!fork)
    return rfNumErr;
  if (OSErr fault = takeFault("FSFlushFork"); fault != noErr)
    return fault;
  return fsync(fork->fd) == 0 ? noErr : errnoToOSErr(errno);
}

OSErr FSCloseFork(FSIORefNum forkRefNum) {
  auto it = gForks.find(forkRefNum);
  if (it == gForks.end())
    return rfNumErr;
  int fd = it->second.fd;
  gForks.erase(it);
  return close(fd) == 0 ? noErr : ioErr;
}

OSErr FSGetForkCBInfo(FSIORefNum desiredRefNum, FSVolumeRefNum, short *iterator,
                      FSIORefNum *actualRefNum, FSForkInfo *forkInfo, FSRef *ref,
                      HFSUniStr255 *outForkName) {
  if (iterator || desiredRefNum == 0)
    return paramErr;
  Fork *fork = lookupFork(desiredRefNum);
  if (!fork)
    return rfNumErr;
  if (actualRefNum)
    *actualRefNum = desiredRefNum;
  if (forkInfo) {
    *forkInfo = {};
    struct stat st;
    if (fstat(fork->fd, &st) != 0)
      return errnoToOSErr(errno);
    forkInfo->permissions = fork->permissions;
    forkInfo->volume = fork->volume;
    forkInfo->nodeID = fork->nodeID;
    forkInfo->currentPosition = uint64_t(fork->mark);
    forkInfo->logicalEOF = uint64_t(st.st_size);
    forkInfo->physicalEOF = uint64_t(st.st_blocks) * 512;
  }
  if (ref) {
    Volume *volume = volumeByRefNum(fork->volume);
    if (!volume)
      return nsvErr;
    auto it = volume->paths.find(fork->nodeID);
    if (fork->nodeID == kRootNodeID || it == volume->paths.end())
      return fnfErr;
    makeRef(*volume, it->second, ref);
  }
  if (outForkName)
    copyUniName(kDataForkName, outForkName);
  return noErr;
}

// --- Volume calls ---------------------------------------------------------------------------

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum *actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo *info, HFSUniStr255 *volumeName,
                      FSRef *rootDirectory) {
  Volume *v = volumeIndex > 0 ? volumeByIndex(volumeIndex) : volumeByRefNum(volume);
  if (!v)
    return nsvErr;
  if (actualVolume)
    *actualVolume = v->vRefNum;
  if (info) {
    *info = {};
    if (whichInfo & kFSVolInfoFlags)
      info->flags = uint16_t((v->hardwareLocked ? kFSVolFlagHardwareLockedMask : 0) |
                             (v->softwareLocked ? kFSVolFlagSoftwareLockedMask : 0));
    if (whichInfo & (kFSVolInfoSizes | kFSVolInfoBlocks)) {
      struct statvfs fs;
      if (statvfs(v->root.c_str(), &fs) == 0) {
        info->blockSize = uint32_t(fs.f_frsize);
        info->totalBytes = uint64_t(fs.f_blocks) * fs.f_frsize;
        info->freeBytes = uint64_t(fs.f_bavail) * fs.f_frsize;
        info->totalBlocks = uint32_t(std::min<uint64_t>(fs.f_blocks, UINT32_MAX));
        info->freeBlocks = uint32_t(std::min<uint64_t>(fs.f_bavail, UINT32_MAX));
      }
    }
  }
  if (volumeName)
    copyUniName(v->name, volumeName);
  if (rootDirectory)
    makeRef(*v, "", rootDirectory);
  return noErr;
}

OSErr FSFlushVolume(FSVolumeRefNum vRefNum) {
  Volume *v = volumeByRefNum(vRefNum);
  if (!v)
    return nsvErr;
  // File data is flushed by FSFlushFork; the volume's part is its catalog,
  // the host folder entries below the root.
  int fd = open(v->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return errnoToOSErr(errno);
  int rc = fsync(fd);
  int saved = errno;
  close(fd);
  return rc == 0 ? noErr : errnoToOSErr(saved);
}

OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer *buffer, ByteCount bufferSize) {
  Volume *v = volumeByRefNum(volume);
  if (!v)
    return nsvErr;
  if (!buffer)
    return paramErr;
  GetVolParmsInfoBuffer parms = {};
  parms.vMVersion = 4;
  parms.vMAttrib = (v->openDeny ? SInt32(1) << bHasOpenDeny : 0) | SInt32(1) << bHasFileIDs;
  parms.vMMaxNameLength = 255;
  std::memcpy(buffer, &parms, std::min<ByteCount>(bufferSize, sizeof parms));
  return noErr;
}

// --- Test interface ---------------------------------------------------------------------------

FSVolumeRefNum StandinAddVolume(const char *name, const char *root) {
  ensureVolumes();
  std::u16string hfs;
  if (!name || !root || !utf8ToUtf16(name, &hfs) || hfs.empty() || hfs.size() > 255 ||
      hfs.find(u':') != std::u16string::npos)
    return 0;
  return addVolume(hfs, root);
}

bool StandinRemoveVolume(const char *name) {
  Volume *v = volumeByUtf8Name(name);
  if (!v)
    return false;
  std::erase_if(gVolumes, [&](const auto &p) { return p.get() == v; });
  return true;
}

bool StandinSetLocked(const char *name, bool hardware, bool software) {
  Volume *v = volumeByUtf8Name(name);
  if (!v)
    return false;
  v->hardwareLocked = hardware;
  v->softwareLocked = software;
  return true;
}

bool StandinSetOpenDeny(const char *name, bool supported) {
  Volume *v = volumeByUtf8Name(name);
  if (!v)
    return false;
  v->openDeny = supported;
  return true;
}

void StandinSetExtendedAttributes(bool enabled) { gUseExtendedAttributes = enabled; }

void StandinFailNextCall(const char *call, OSErr err) { StandinFailNthCall(call, 1, err); }

void StandinFailNthCall(const char *call, int n, OSErr err) {
  if (err == noErr || n < 1)
    gFaults.erase(call);
  else
    gFaults[call] = {n, err};
}

int StandinCountOpenForks() { return int(gForks.size()); }

void StandinResetFiles() {
  gVolumes.clear();
  gVolumesReady = false;
  gUseExtendedAttributes = true;
  gFinderTable.clear();
  gFaults.clear();
  resetFolderIndex();
  resetFolders();
  resetBundleLocation();
}

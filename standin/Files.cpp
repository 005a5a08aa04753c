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
// Divisions: items; iteration; forks; volume calls; test interface. The
// plumbing under them (volumes and node ids, Finder records, catalog
// records, the fork and iterator tables) is in FileNodes.cpp.
#include "standin/FileNodes.h"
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

using namespace standin;

// --- Items ----------------------------------------------------------------------------

OSErr FSMakeFSRefUnicode(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                         TextEncoding, FSRef *newRef) {
  // The output pointer is checked before any lookup. Then the folder, the form of the name and the
  // child are checked in that order, so a bad folder is reported ahead of a bad name.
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
  // Node ids are handed out per volume, so comparing them means something only once resolvePair
  // has made sure both items lie on one volume.
  if (OSErr err = resolvePair(ref1, ref2, &a, &b); err != noErr)
    return err;
  return a.id == b.id ? noErr : errFSRefsDifferent;
}

// Each output pointer may be null and is then skipped. The item is resolved and looked up on the
// host even when all are null, so such a call still tells whether the item exists.
OSErr FSGetCatalogInfo(const FSRef *ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo *catalogInfo,
                       HFSUniStr255 *outName, FSSpecPtr fsSpec, FSRef *parentRef) {
  Node node;
  if (OSErr err = resolveRef(ref, &node); err != noErr)
    return err;
  std::string path = node.host();
  struct stat st;
  // lstat, not stat: a symbolic link is described as itself, an alias file, and not as the item it
  // points to.
  if (lstat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  std::u16string name;
  // The name is worked out only when an output needs it, so an item whose host name has no HFS
  // form can still be asked for its catalog information.
  if ((outName || fsSpec) && !nodeName(node, &name))
    return bdNamErr;
  if (catalogInfo)
    fillCatalogInfo(node, path, st, whichInfo, catalogInfo);
  if (outName)
    copyUniName(name, outName);
  if (fsSpec)
    fillFSSpec(node, name, fsSpec);
  if (parentRef) {
    // A volume's root has no parent item. The caller gets an FSRef of zero bytes and the call
    // still succeeds.
    if (node.rel.empty())
      *parentRef = {};
    else
      makeRef(*node.volume, parentRel(node.rel), parentRef);
  }
  return noErr;
}

// Handles Finder information, creation date, modification date and access date; other bits in
// whichInfo are passed over without an error. The Finder record is written before the host times,
// so when setting the times fails the record has already changed.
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
    // The stored record is read first because type, creator and creation date are written as one
    // unit. Setting only the date must carry the old type and creator along, and the other way
    // round.
    FinderRecord rec = readFinderRecord(path, st);
    // Type and creator belong to files. For a folder the Finder bits are skipped and the rest of
    // the call goes on.
    if ((whichInfo & kFSCatInfoFinderInfo) && !S_ISDIR(st.st_mode)) {
      FileInfo finder;
      // finderInfo is copied out bytewise into a FileInfo, which avoids reading it through a
      // pointer of another type.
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
    // UTIME_OMIT tells utimensat to leave that time alone. Both slots start this way and only the
    // ones asked for are overwritten: slot 0 is the access time, slot 1 the modification time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (whichInfo & kFSCatInfoAccessDate)
      times[0] = timespecFromUTC(catalogInfo->accessDate);
    if (whichInfo & kFSCatInfoContentMod)
      times[1] = timespecFromUTC(catalogInfo->contentModDate);
    // AT_SYMLINK_NOFOLLOW keeps the change on the link itself, in line with the lstat above.
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
      return errnoToOSErr(errno);
  }
  return noErr;
}

namespace {

// Shared by the two create calls: checks the folder, the name and the lock.
OSErr prepareCreate(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                    Node *parent, std::string *host) {
  // parent and host are for use only after noErr. parent is already filled when a later check
  // fails, while host is set last.
  if (OSErr err = folderNode(parentRef, parent); err != noErr)
    return err;
  std::u16string hfs;
  if (OSErr err = nameFromUnicode(nameLength, name, &hfs); err != noErr)
    return err;
  if (OSErr err = checkWritable(*parent->volume); err != noErr)
    return err;
  std::string existing;
  // This match ignores case, which a case-sensitive host would not do: with "README" in the
  // folder, creating "readme" answers dupFNErr instead of making a second file.
  if (findHostName(parent->host(), hfs, &existing))
    return dupFNErr;
  hfsToHost(hfs, host);
  return noErr;
}

// Second half of both create calls, run once the item exists on the host. It applies the catalog
// information and fills the FSSpec; if either fails the new item is deleted again, so the caller
// sees a complete item or none.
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
    // The result of the deletion is dropped on purpose of the return value: the caller gets the
    // error that stopped the creation. newRef has not been written at this point.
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
  // O_EXCL makes the host refuse a name that appeared after prepareCreate looked, so an existing
  // file is never opened or emptied here.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return errnoToOSErr(errno);
  // Creating a file does not open a fork. The descriptor served only to make the file, and
  // FSOpenFork gets its own.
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
  // A local FSRef receives the result, and newRef is written only at the very end, after
  // finishCreate has succeeded.
  FSRef ref;
  if (OSErr err = finishCreate(parent, host, whichInfo, catalogInfo, &ref, newSpec); err != noErr)
    return err;
  // makeRef in finishCreate has already named this folder, so nodeIDFor finds the id given then.
  // The directory id and the FSRef therefore speak of the same node.
  if (newDirID)
    *newDirID = nodeIDFor(*parent.volume, joinRel(parent.rel, host));
  if (newRef)
    *newRef = ref;
  return noErr;
}

// Removes one item and never a tree: a folder goes through rmdir, which the host refuses while it
// has entries. Bookkeeping is cleared only after the host has removed the item, so a failed
// deletion leaves the FSRef usable.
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
    // The host would let an open file be unlinked. The check keeps the Mac rule that a file with
    // an open fork is busy.
    if (fileIsOpen(st.st_dev, st.st_ino))
      return fBsyErr;
    if (unlink(path.c_str()) != 0)
      return errnoToOSErr(errno);
  }
  // The host may give the same inode number to a later file, which would then inherit this type
  // and creator if the entry stayed.
  gFinderTable.erase({st.st_dev, st.st_ino});
  // The path leaves the node table too, so an item created later under this name is not taken for
  // the deleted one.
  forgetNode(*node.volume, node.rel);
  return noErr;
}

// Renames within the same folder. The host is changed first and the node table second, so when the
// host refuses, the existing FSRefs still match what is on disk.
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
  // The id 0 is only a filler. This node is used for its host path, which comes from the volume
  // and the relative path.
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
  // Node ids survive the rename and only their paths change, so FSRefs handed out earlier keep
  // naming the item. For a folder this covers the items below it as well.
  renameNodes(*node.volume, node.rel, to);
  if (newRef)
    makeRef(*node.volume, to, newRef);
  return noErr;
}

// Swaps the files behind two names. The node table is not touched: each FSRef keeps its path and
// now finds the other file's contents there. Finder records belong to the inode in either store,
// so type and creator move with the contents.
OSErr FSExchangeObjects(const FSRef *ref, const FSRef *destRef) {
  Node a, b;
  if (OSErr err = resolvePair(ref, destRef, &a, &b); err != noErr)
    return err;
  if (OSErr err = checkWritable(*a.volume); err != noErr)
    return err;
  // The requested fault is answered before anything on the host has changed, so a test sees a
  // failed exchange with both files as they were.
  if (OSErr fault = takeFault("FSExchangeObjects"); fault != noErr)
    return fault;
  std::string pathA = a.host(), pathB = b.host();
  struct stat stA, stB;
  if (lstat(pathA.c_str(), &stA) != 0 || lstat(pathB.c_str(), &stB) != 0)
    return errnoToOSErr(errno);
  if (S_ISDIR(stA.st_mode) || S_ISDIR(stB.st_mode))
    return notAFileErr;
  // RENAME_EXCHANGE swaps the two names in one step, so no other process can see one of them
  // missing.
  if (renameat2(AT_FDCWD, pathA.c_str(), AT_FDCWD, pathB.c_str(), RENAME_EXCHANGE) == 0)
    return noErr;
  // EINVAL and ENOSYS say that the file system or the kernel has no such swap. Other errors
  // concern the files themselves, and the slower way would not help.
  if (errno != EINVAL && errno != ENOSYS)
    return errnoToOSErr(errno);
  // The host cannot swap in one step: keep b under a third name, move a
  // over b (one step, so b's name always holds a whole file), then move the
  // kept b to a's name.
  std::string keep = pathB + ".exchange";
  // link fails when the third name is already taken, so a file of that name is not overwritten.
  // With a holding "new" and b holding "old", the third name now also holds "old"; the next rename
  // puts "new" at b, and the last puts "old" at a.
  if (link(pathB.c_str(), keep.c_str()) != 0)
    return errnoToOSErr(errno);
  if (rename(pathA.c_str(), pathB.c_str()) != 0) {
    // errno is saved because unlink may change it. Removing the extra link brings both names back
    // to their state before the call.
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
  // Volume reference number 0 stands for the first volume in the table.
  Volume *volume = volRefNum == 0 ? volumeByIndex(1) : volumeByRefNum(volRefNum);
  if (!volume)
    return nsvErr;
  std::u16string hfs;
  // name is a Pascal string: its first byte is the length and the characters follow, with no
  // terminating zero. A null pointer and a length of 0 both leave hfs empty.
  if (name && name[0] > 0)
    hfs = macRomanToUtf16(std::string_view(reinterpret_cast<const char *>(name + 1), name[0]));
  if (dirID == SInt32(kRootParentNodeID)) {
    // The volume itself holds only its root, named as the volume.
    if (foldCase(hfs) != foldCase(volume->name))
      return fnfErr;
    makeRef(*volume, "", ref);
    return noErr;
  }
  // An empty relative path means the volume's root, so the root needs no entry in paths. Any other
  // directory id must have been handed out before; an unknown one answers dirNFErr.
  Node folder{volume, uint32_t(dirID), ""};
  if (uint32_t(dirID) != kRootNodeID) {
    auto it = volume->paths.find(uint32_t(dirID));
    if (it == volume->paths.end())
      return dirNFErr;
    folder.rel = it->second;
  }
  struct stat st;
  // The table may hold a path that has since vanished from the host, or one that names a file, so
  // the host is asked before the path is used as a folder.
  if (lstat(folder.host().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return dirNFErr;
  // A directory id without a name means that folder itself.
  if (hfs.empty()) {
    makeRef(*volume, folder.rel, ref);
    return noErr;
  }
  std::string host;
  // Only the success of the conversion matters here. The child is looked up by its HFS name, since
  // the host name found may differ in case.
  if (!hfsToHost(hfs, &host))
    return bdNamErr;
  return lookupChild(folder, hfs, ref);
}

OSErr FSPathMakeRef(const UInt8 *path, FSRef *ref, Boolean *isDirectory) {
  if (!path || !ref)
    return paramErr;
  if (OSErr err = refForHostPath(reinterpret_cast<const char *>(path), ref); err != noErr)
    return err;
  // This uses stat, which follows links, so a path to a link that points to a folder reports true.
  // If the item cannot be examined the answer is false and the call still succeeds.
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
  // maxPathSize counts the terminating zero: a path of 10 bytes needs a buffer of 11. A path that
  // does not fit is refused whole, never cut short.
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
  // The unique_ptr frees the iterator if the folder cannot be listed. Ownership passes to the
  // caller at release, and FSCloseIterator deletes it.
  auto it = std::make_unique<OpaqueFSIterator>();
  it->container = *container;
  it->next = 0;
  // The iterator shares a constant list of names fixed at this moment, so its index stays valid
  // however the folder changes during the walk.
  it->names = folderNames(folder.host());
  if (!it->names)
    return errnoToOSErr(errno);
  *iterator = it.release();
  gIterators.insert(*iterator);
  return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
  // Membership in gIterators is what makes a handle valid. A null, unknown or already closed one
  // is not in the set, so it is rejected without being dereferenced or deleted twice.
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
  // actualObjects is required, because it is the only way to tell how many array slots were
  // filled.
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
  // count numbers the caller's array slots, while iterator->next numbers the names. They part when
  // an item is skipped: asked for 3 with the second name gone, the loop uses up four names and
  // fills slots 0, 1 and 2 without a gap.
  ItemCount count = 0;
  while (count < maximumObjects && iterator->next < iterator->names->sorted.size()) {
    const FolderNames::Entry &entry = iterator->names->sorted[iterator->next++];
    const std::string &host = entry.host;
    std::u16string hfs;
    // An entry of unknown kind, or one whose name does not convert, falls through to the full path
    // below, which asks the host or skips it.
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
    // The lookup starts at the open folder, so the host need not walk the whole path again for
    // each item. A name with no HFS form is skipped in the same way as a vanished item.
    if (fstatat(folderFD, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !hostToHfs(host, &hfs)) {
      if (containerChanged)
        *containerChanged = true; // gone since the folder was listed
      continue;
    }
    std::string path = node.host();
    FSRef ref = {};
    if (named) {
      makeRef(*node.volume, node.rel, &ref);
      // Reads back the node id that makeRef has stored in the FSRef, so that the catalog
      // information and the FSSpec carry it. The offset 12 must agree with the layout makeRef
      // writes.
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
  // A short batch is still a success. Five names read three at a time give 3, then 2, both with
  // noErr, and the third call answers errFSNoMoreItems with a count of 0.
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

// Opens a data fork in three stages: the permission byte is turned into can and deny flags, these
// are checked against the open forks of the same file, and only then is the host file opened and
// entered in gForks.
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
  // stat follows links, as open does below. An alias therefore opens its target, and the identity
  // recorded is the target's, so forks opened through either name are checked against each other.
  if (stat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  if (S_ISDIR(st.st_mode))
    return notAFileErr;

  Fork fork = {};
  // The low three bits hold the access mode and the deny bits lie above them. fsCurPerm is
  // replaced by read and write where file and volume allow it, else by read only.
  int mode = permissions & 0x07;
  // Explicit deny bits replace the built-in exclusivity of a write. fsRdWrPerm alone denies other
  // writers; fsRdWrPerm with fsRdDenyPerm denies readers only.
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
  // An explicit request to write on a locked volume fails here, whereas fsCurPerm has already
  // settled for reading.
  if (fork.canWrite)
    if (OSErr err = checkWritable(*node.volume); err != noErr)
      return err;
  for (auto &[other, open] : gForks) {
    // Files are matched by device and inode, not by path, so two hard links to one file count as
    // the same file.
    if (open.dev != st.st_dev || open.ino != st.st_ino)
      continue;
    // Both directions are tested: what the new fork wants against what the open one denies, and
    // the reverse. After one fsRdWrPerm open, an fsRdPerm open passes but a second fsRdWrPerm gets
    // opWrErr; two fsRdWrShPerm opens get along.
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
  // The number is taken only after the host open has succeeded, so a refused open uses up none.
  // From here the table entry owns the descriptor until FSCloseFork.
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
  // Cleared first, so that a call refused before any transfer reports 0 bytes.
  if (actualCount)
    *actualCount = 0;
  Fork *fork = lookupFork(forkRefNum);
  // writableFork does its own lookup and sets fork, so the null test is needed only on the reading
  // side.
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
  // A null buffer is accepted with a count of 0. Such a call moves no bytes and just sets the mark
  // to the position asked for.
  if (requestCount > 0 && !buffer)
    return paramErr;
  // The fault is taken after the arguments have passed, so an invalid call does not use it up. The
  // loop is then skipped and no bytes are written.
  OSErr err = writing ? takeFault("FSWriteFork") : noErr;
  ByteCount done = 0;
  // The host may move fewer bytes than asked, so the loop goes on from where it stopped. Reading
  // 50 bytes at 100 from a file of 120 gets 20, then 0: the answer is eofErr, with a count of 20
  // and the mark at 120.
  while (err == noErr && done < requestCount) {
    // pread and pwrite take the position as an argument and leave the descriptor's own offset
    // alone, so fork->mark is the one position that counts.
    off_t at = off_t(pos + int64_t(done));
    ssize_t n = writing ? pwrite(fork->fd, buffer + done, requestCount - done, at)
                        : pread(fork->fd, buffer + done, requestCount - done, at);
    // A signal interrupted the call before any byte moved, so it is repeated with the same values.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      err = errnoToOSErr(errno);
    else if (n == 0)
      err = writing ? ioErr : eofErr;
    else
      done += ByteCount(n);
  }
  // The mark also moves after an error, by the bytes that did get through, and so agrees with
  // actualCount.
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
  // The end itself is a valid position. Beyond it the mark still moves, but only to the end:
  // asking for 150 in a file of 100 bytes sets 100 and answers eofErr.
  if (pos > st.st_size) {
    fork->mark = st.st_size;
    return eofErr;
  }
  fork->mark = pos;
  return noErr;
}

// The size is asked of the host each time and not kept in the table, so growth through another
// fork of the file shows at once.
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
  // The new size is given in the form of a position, so it may be relative to the mark or the end
  // as well as the start.
  if (OSErr err = forkPosition(*fork, positionMode, positionOffset, &size); err != noErr)
    return err;
  if (OSErr fault = takeFault("FSSetForkSize"); fault != noErr)
    return fault;
  // ftruncate works both ways: it cuts the file, or extends it with bytes that read as zero.
  if (ftruncate(fork->fd, off_t(size)) != 0)
    return errnoToOSErr(errno);
  // Keeps this fork's mark inside the file: with the mark at 70 and a new size of 40, the mark
  // becomes 40. The marks of other forks on the file are not changed.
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
  // The entry goes before the descriptor is closed, so the reference number is dead even if close
  // reports an error. A second attempt could otherwise close a descriptor the host has since given
  // to another file.
  gForks.erase(it);
  return close(fd) == 0 ? noErr : ioErr;
}

OSErr FSGetForkCBInfo(FSIORefNum desiredRefNum, FSVolumeRefNum, short *iterator,
                      FSIORefNum *actualRefNum, FSForkInfo *forkInfo, FSRef *ref,
                      HFSUniStr255 *outForkName) {
  // Only the lookup of one fork by its reference number is served. Stepping through the open
  // forks, by iterator or with reference number 0, answers paramErr.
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
    // st_blocks counts units of 512 bytes whatever the file system's block size, so this is the
    // space really allocated. It can be smaller than logicalEOF for a file with holes.
    forkInfo->physicalEOF = uint64_t(st.st_blocks) * 512;
  }
  if (ref) {
    Volume *volume = volumeByRefNum(fork->volume);
    if (!volume)
      return nsvErr;
    // The FSRef is built from the node id, not from a path kept at opening, so after a rename it
    // names the file where it is now. Outputs above may already be filled when this part fails.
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
  // A volumeIndex above 0 takes precedence and counts volumes from 1; otherwise the reference
  // number decides.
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
      // If the host cannot answer, the size fields stay 0 and the call still succeeds.
      if (statvfs(v->root.c_str(), &fs) == 0) {
        info->blockSize = uint32_t(fs.f_frsize);
        // f_blocks counts units of f_frsize bytes. It is widened to 64 bits before the
        // multiplication so that the product is not cut off.
        info->totalBytes = uint64_t(fs.f_blocks) * fs.f_frsize;
        info->freeBytes = uint64_t(fs.f_bavail) * fs.f_frsize;
        // The block counts have only 32 bits, so they stop at the largest value instead of
        // wrapping round. With blocks of 4096 bytes that happens at about 16 TiB, while totalBytes
        // stays exact.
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
  // close may overwrite errno, so the result of fsync is kept before the descriptor is given back.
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
  // At most bufferSize bytes are copied, so a caller with a shorter structure gets the leading
  // fields and nothing is written past its end.
  std::memcpy(buffer, &parms, std::min<ByteCount>(bufferSize, sizeof parms));
  return noErr;
}

// --- Test interface ---------------------------------------------------------------------------

FSVolumeRefNum StandinAddVolume(const char *name, const char *root) {
  // The default volumes are mounted first. Otherwise they would be mounted by some later call, on
  // top of the volume added here.
  ensureVolumes();
  std::u16string hfs;
  // The name must convert to 1 to 255 UTF-16 units, the room in an HFSUniStr255, and hold no
  // colon, which separates the parts of a Mac path.
  if (!name || !root || !utf8ToUtf16(name, &hfs) || hfs.empty() || hfs.size() > 255 ||
      hfs.find(u':') != std::u16string::npos)
    return 0;
  return addVolume(hfs, root);
}

bool StandinRemoveVolume(const char *name) {
  Volume *v = volumeByUtf8Name(name);
  if (!v)
    return false;
  // gVolumes owns the volumes, so erasing the entry destroys this one together with its node
  // table, and v must not be used afterwards. Forks open on it keep their descriptors in gForks
  // until closed.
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

// Only the flag changes here; records already stored are not moved between the attributes and the
// table.
void StandinSetExtendedAttributes(bool enabled) { gUseExtendedAttributes = enabled; }

void StandinFailNextCall(const char *call, OSErr err) { StandinFailNthCall(call, 1, err); }

// With n at 1 the next call fails; with 3, two calls pass and the third fails. A new request
// replaces the pending one of that name, and noErr or an n below 1 cancels it. The entry points
// above that look for a fault are FSExchangeObjects, FSWriteFork, FSSetForkSize and FSFlushFork.
void StandinFailNthCall(const char *call, int n, OSErr err) {
  if (err == noErr || n < 1)
    gFaults.erase(call);
  else
    gFaults[call] = {n, err};
}

int StandinCountOpenForks() { return int(gForks.size()); }

void StandinResetFiles() {
  gVolumes.clear();
  // Clearing the flag along with the table lets the next ensureVolumes mount the default volumes
  // again.
  gVolumesReady = false;
  gUseExtendedAttributes = true;
  gFinderTable.clear();
  gFaults.clear();
  // These three drop state kept outside the tables above, which could otherwise still refer to the
  // volumes just removed.
  resetFolderIndex();
  resetFolders();
  resetBundleLocation();
}

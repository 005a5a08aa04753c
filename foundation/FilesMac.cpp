// FilesMac.cpp - files, folders and FileSpec records over the File Manager.
//
// The Mac program's file module: a Directory is the 80 bytes of a folder's
// FSRef, names are MacRoman text converted to HFS Unicode names through one
// shared conversion string, and paths follow the HFS rules ("Disk:Folder:
// File": a path with a ":" that does not begin with one is absolute and
// starts with a volume name; an empty element climbs to the parent folder;
// a final ":" makes the last element a folder).
//
// Divisions: name conversion and references; FileSpec records and
// folders; paths; open files; creating and replacing files; enumeration;
// the File Manager queries of FileSystemMac.h.
//
// A file is replaced safely: the new file is made under a temporary name
// in the same folder and then swapped in (FSExchangeObjects) in one step, so
// the old file is gone only once its replacement is in place.
#include "foundation/Files.h"

#include "foundation/ByteOrder.h"
#include "foundation/FileSystemMac.h"
#include "foundation/Memory.h"
#include "foundation/Strings.h"

#include "carbon/Aliases.h"
#include "carbon/CoreFoundation.h"
#include "carbon/Folders.h"
#include "carbon/Gestalt.h"
#include "carbon/LaunchServices.h"
#include "carbon/MacErrors.h"
#include "carbon/Processes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxNameLength = kMaxPathChars;
constexpr int kMaxFolderDepth = 4096; // guards the walk to the volume root
constexpr int kMaxTemporaryNames = 1000;
constexpr int32_t kMaxVolumeNameScan = 250;
constexpr const char *kFolderType = "Fldr";
constexpr const char *kFolderCreator = "MACS";

// --- Name conversion and references ----------------------------------------------------

// The shared conversion string, over a buffer of 256 characters; made on
// first use and emptied before every conversion (so not re-entrant).
UniChar gCFStringBackBuffer[256];
CFMutableStringRef gTempCFString = nullptr;

bool SetupTempCFString() {
  if (!gTempCFString)
    gTempCFString = CFStringCreateMutableWithExternalCharactersNoCopy(
        kCFAllocatorDefault, gCFStringBackBuffer, 0, 256, kCFAllocatorNull);
  if (!gTempCFString)
    return false;
  CFStringSetExternalCharactersNoCopy(gTempCFString, gCFStringBackBuffer, 0, 256);
  return true;
}

FSRef toFSRef(const Directory &dir) {
  static_assert(sizeof(FSRef::hidden) == sizeof(Directory::ref));
  FSRef ref;
  std::memcpy(ref.hidden, dir.ref, sizeof ref.hidden);
  return ref;
}

void toDirectory(const FSRef &ref, Directory *dir) {
  std::memcpy(dir->ref, ref.hidden, sizeof dir->ref);
}

bool nameTooLong(const char *name) { return std::strlen(name) > kMaxNameLength; }

// The text form of a code: four characters and a terminator; null gives "".
void setCodeText(char *text, const char *code) {
  std::memset(text, 0, 5);
  if (code)
    for (int i = 0; i < 4 && code[i]; ++i)
      text[i] = code[i];
}

OSType codeFromText(const char *code) { return code ? StringToFourChar(code) : 0; }

void setFolderCodes(FileSpec *spec) {
  setCodeText(spec->type, kFolderType);
  setCodeText(spec->creator, kFolderCreator);
}

// Copies a name of at most 255 characters; false (and nothing copied) for a
// longer one.
bool copyName(char *dst, const char *src) {
  if (nameTooLong(src))
    return false;
  StrNCpy(dst, src, int16_t(kMaxNameLength));
  return true;
}

// The HFS name of spec-style MacRoman text; bdNamErr when too long.
VXErrorCode toUnicodeName(const char *name, HFSUniStr255 *uni) {
  if (nameTooLong(name))
    return bdNamErr;
  return CStringToHFSUnicodeString(name, uni) ? noErr : memFullErr;
}

bool isFolderRef(const FSRef &ref) {
  bool folder = false;
  return FSRefToCNID(&ref, nullptr, nullptr, &folder) == noErr && folder;
}

// The parent folder of a folder; fails at a volume's root.
bool parentFolder(const FSRef &folder, FSRef *parent) {
  FSCatalogInfo info;
  if (FSGetCatalogInfo(&folder, kFSCatInfoParentDirID, &info, nullptr, nullptr, parent) != noErr)
    return false;
  return info.parentDirID != 1;
}

// Closes a folder iterator at scope exit.
class IteratorGuard {
public:
  explicit IteratorGuard(FSIterator it) : it_(it) {}
  IteratorGuard(const IteratorGuard &) = delete;
  IteratorGuard &operator=(const IteratorGuard &) = delete;
  ~IteratorGuard() { FSCloseIterator(it_); }

private:
  FSIterator it_;
};

// Items the walk of a folder asks the File Manager for in one call.
constexpr ItemCount kWalkBatchSize = 32;

// The catalog records of one batch of a folder's items.
struct WalkBatch {
  FSCatalogInfo infos[kWalkBatchSize];
  FSRef refs[kWalkBatchSize];
  HFSUniStr255 names[kWalkBatchSize];
};

// Walks the items of folder in catalog order, with the catalog information
// asked for (and their references when wantRefs is set; else the references
// visit sees are not filled): visit(info, ref, name) answers true to go on. noErr once every
// item was visited or visit stopped the walk, else the File Manager's error.
template <class Visit>
VXErrorCode walkFolder(const FSRef &folder, FSCatalogInfoBitmap which, bool wantRefs, Visit visit) {
  FSIterator iterator;
  if (VXErrorCode err = FSOpenIterator(&folder, kFSIterateFlat, &iterator); err != noErr)
    return err;
  IteratorGuard closeIterator(iterator);
  auto *batch = reinterpret_cast<WalkBatch *>(AllocPtr(nullptr, sizeof(WalkBatch)));
  if (!batch)
    return memFullErr;
  VXErrorCode result = noErr;
  for (bool going = true; going;) {
    ItemCount count = 0;
    VXErrorCode err = FSGetCatalogInfoBulk(iterator, kWalkBatchSize, &count, nullptr, which,
                                           batch->infos, wantRefs ? batch->refs : nullptr,
                                           nullptr, batch->names);
    if (err != noErr && err != errFSNoMoreItems)
      result = err;
    for (ItemCount i = 0; i < count && going; ++i)
      going = visit(batch->infos[i], batch->refs[i], batch->names[i]);
    if (err != noErr)
      going = false;
  }
  MemFreePtr(batch);
  return result;
}

// --- Paths -------------------------------------------------------------------------------

// One element of an HFS path at p: copies the text up to the next ":" into
// element and answers its length (0 for an empty element), or -1 when it is
// longer than 255 characters.
int nextPathElement(const char *p, char *element) {
  size_t n = std::strcspn(p, ":");
  if (n > kMaxNameLength)
    return -1;
  std::memcpy(element, p, n);
  element[n] = 0;
  return int(n);
}

bool pathToSpec(const Directory *base, const char *path, FileSpec *spec) {
  if (!path)
    return false;
  const char *colon = std::strchr(path, ':');
  bool absolute = colon && colon != path;
  FileSpec out = {};
  const char *p = path;
  if (absolute) {
    FSRef root;
    if (MacVolumeNameToFSRef(path, &root, nullptr) != noErr)
      return false;
    toDirectory(root, &out.directory);
    p = colon + 1;
  } else {
    if (!base)
      return false;
    out.directory = *base;
    if (*p == ':')
      ++p;
  }
  while (*p) {
    if (*p == ':') {
      // An empty element: the parent folder.
      FSRef parent;
      if (!parentFolder(toFSRef(out.directory), &parent))
        return false;
      toDirectory(parent, &out.directory);
      ++p;
      continue;
    }
    int n = nextPathElement(p, out.name);
    if (n < 0)
      return false;
    p += n;
    if (*p == ':') {
      // A folder on the way: it must exist.
      Directory folder;
      if (!FolderSpecToDirectory(&out, &folder))
        return false;
      out.directory = folder;
      out.name[0] = 0;
      ++p;
    }
  }
  *spec = out;
  return true;
}

// --- Creating files ------------------------------------------------------------------------

// Creates the file spec names with the codes and, when given, a creation date.
VXErrorCode createFile(const FileSpec *spec, OSType type, OSType creator,
                       const UTCDateTime *createDate) {
  HFSUniStr255 uni;
  if (VXErrorCode err = toUnicodeName(spec->name, &uni); err != noErr)
    return err;
  FSCatalogInfo info = {};
  FileInfo finder = {};
  finder.fileType = type;
  finder.fileCreator = creator;
  std::memcpy(info.finderInfo, &finder, sizeof finder);
  FSCatalogInfoBitmap which = kFSCatInfoFinderInfo;
  if (createDate) {
    info.createDate = *createDate;
    which |= kFSCatInfoCreateDate;
  }
  FSRef dir = toFSRef(spec->directory);
  return FSCreateFileUnicode(&dir, uni.length, uni.unicode, which, &info, nullptr, nullptr);
}

} // namespace

// --- File Manager queries -----------------------------------------------------------------

bool CStringToHFSUnicodeString(const char *text, HFSUniStr255 *uniName) {
  uniName->length = 0;
  if (nameTooLong(text) || !SetupTempCFString())
    return false;
  CFStringAppendCString(gTempCFString, text, kCFStringEncodingMacRoman);
  CFIndex n = CFStringGetLength(gTempCFString);
  if (n > CFIndex(kMaxNameLength))
    return false;
  CFStringGetCharacters(gTempCFString, CFRangeMake(0, n), uniName->unicode);
  uniName->length = UInt16(n);
  return true;
}

bool HFSUnicodeStringToCString(const HFSUniStr255 *uniName, char *text) {
  text[0] = 0;
  if (uniName->length == 0)
    return true;
  if (uniName->length > kMaxNameLength || !SetupTempCFString())
    return false;
  CFStringAppendCharacters(gTempCFString, uniName->unicode, uniName->length);
  if (!CFStringGetCString(gTempCFString, text, 256, kCFStringEncodingMacRoman)) {
    text[0] = 0;
    return false;
  }
  return true;
}

VXErrorCode FileSpecToFSRef(const FileSpec *spec, FSRef *ref) {
  FSRef dir = toFSRef(spec->directory);
  FSRef found = {};
  VXErrorCode err;
  if (spec->name[0] == 0) {
    err = FSGetCatalogInfo(&dir, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr);
    found = dir;
  } else {
    HFSUniStr255 uni;
    err = toUnicodeName(spec->name, &uni);
    if (err == noErr)
      err = FSMakeFSRefUnicode(&dir, uni.length, uni.unicode, 0, &found);
  }
  *ref = err == noErr ? found : FSRef{};
  return err;
}

VXErrorCode FSRefToFileSpec(const FSRef *ref, FileSpec *spec, bool *isFolder) {
  *spec = {};
  if (isFolder)
    *isFolder = false;
  FSCatalogInfo info;
  HFSUniStr255 uni;
  FSRef parent;
  if (VXErrorCode err = FSGetCatalogInfo(ref,
                                         kFSCatInfoNodeFlags | kFSCatInfoVolume |
                                             kFSCatInfoParentDirID | kFSCatInfoFinderInfo,
                                         &info, &uni, nullptr, &parent);
      err != noErr)
    return err;
  bool folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
  if (info.parentDirID == 1) {
    // A volume's root has no folder above it: the spec is the folder itself.
    toDirectory(*ref, &spec->directory);
  } else {
    if (!HFSUnicodeStringToCString(&uni, spec->name)) {
      *spec = {};
      return bdNamErr;
    }
    toDirectory(parent, &spec->directory);
  }
  if (folder) {
    setFolderCodes(spec);
  } else {
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    FourCharToString(finder.fileType, spec->type);
    FourCharToString(finder.fileCreator, spec->creator);
  }
  if (isFolder)
    *isFolder = folder;
  return noErr;
}

VXErrorCode MacFSSpecToFileSpec(const FSSpec *fsSpec, const char *creator, const char *type,
                                FileSpec *spec) {
  *spec = {};
  FSRef dir;
  if (VXErrorCode err = HMakeFSRef(fsSpec->vRefNum, fsSpec->parID, nullptr, &dir); err != noErr)
    return err;
  toDirectory(dir, &spec->directory);
  size_t n = std::min<size_t>(fsSpec->name[0], 63);
  std::memcpy(spec->name, fsSpec->name + 1, n);
  spec->name[n] = 0;
  setCodeText(spec->creator, creator);
  setCodeText(spec->type, type);
  return noErr;
}

bool FSObjectExists(const Directory *dir, const char *name, FSRef *ref, bool *isFolder) {
  if (ref)
    *ref = {};
  if (isFolder)
    *isFolder = false;
  FileSpec spec = {};
  spec.directory = *dir;
  if (name && !copyName(spec.name, name))
    return false;
  FSRef found;
  FSCatalogInfo info;
  if (FileSpecToFSRef(&spec, &found) != noErr ||
      FSGetCatalogInfo(&found, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
    return false;
  if (ref)
    *ref = found;
  if (isFolder)
    *isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
  return true;
}

VXErrorCode FSRefToCNID(const FSRef *ref, FSVolumeRefNum *vRefNum, UInt32 *nodeID,
                        bool *isFolder) {
  FSCatalogInfo info = {};
  VXErrorCode err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoNodeID,
                                     &info, nullptr, nullptr, nullptr);
  if (err != noErr)
    info = {};
  if (vRefNum)
    *vRefNum = info.volume;
  if (nodeID)
    *nodeID = info.nodeID;
  if (isFolder)
    *isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
  return err;
}

VXErrorCode HMakeFSRef(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param name, FSRef *ref) {
  return FSMakeFSRef(vRefNum, dirID, name, ref);
}

VXErrorCode GetMacVolumeName(FSVolumeRefNum vRefNum, const FSRef *ref, char *name) {
  name[0] = 0;
  if (ref)
    if (VXErrorCode err = FSRefToCNID(ref, &vRefNum, nullptr, nullptr); err != noErr)
      return err;
  HFSUniStr255 uni;
  if (VXErrorCode err = FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoNone, nullptr, &uni, nullptr);
      err != noErr)
    return err;
  return HFSUnicodeStringToCString(&uni, name) ? noErr : bdNamErr;
}

VXErrorCode MacVolumeNameToFSRef(const char *path, FSRef *ref, FSVolumeRefNum *vRefNum) {
  *ref = {};
  if (vRefNum)
    *vRefNum = 0;
  // The volume's name, and ":" so that it names the root folder.
  char text[kMaxVolumeNameScan + 2];
  int32_t n = 0;
  while (n < kMaxVolumeNameScan && path[n] && path[n] != ':') {
    text[n] = path[n];
    ++n;
  }
  if (n == 0)
    return nsvErr;
  text[n] = ':';
  text[n + 1] = 0;
  CFStringRef hfsPath = CFStringCreateWithCString(kCFAllocatorDefault, text,
                                                  kCFStringEncodingMacRoman);
  if (!hfsPath)
    return bdNamErr;
  CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, hfsPath, kCFURLHFSPathStyle,
                                               true);
  CFRelease(hfsPath);
  FSRef root;
  bool found = url && CFURLGetFSRef(url, &root);
  if (url)
    CFRelease(url);
  FSVolumeRefNum volume;
  UInt32 nodeID;
  bool folder;
  if (!found || FSRefToCNID(&root, &volume, &nodeID, &folder) != noErr || !folder || nodeID != 2)
    return nsvErr;
  *ref = root;
  if (vRefNum)
    *vRefNum = volume;
  return noErr;
}

VXErrorCode GetMacVolumeParms(const FSRef *ref, FSVolumeRefNum vRefNum,
                              GetVolParmsInfoBuffer *buf) {
  if (ref)
    if (VXErrorCode err = FSRefToCNID(ref, &vRefNum, nullptr, nullptr); err != noErr)
      return err;
  return FSGetVolumeParms(vRefNum, buf, sizeof *buf);
}

VXErrorCode FSOpenForkDeny(const FSRef *ref, bool resourceFork, SInt8 permission,
                           FSIORefNum *forkRef) {
  *forkRef = 0;
  GetVolParmsInfoBuffer parms;
  bool hasDeny = GetMacVolumeParms(ref, 0, &parms) == noErr &&
                 (parms.vMAttrib & (SInt32(1) << bHasOpenDeny)) != 0;
  if (!hasDeny) {
    // Without deny modes the deny bits go: a plain write becomes a shared
    // one, and a write that denied others becomes the exclusive fsRdWrPerm.
    bool writes = (permission & fsWrPerm) != 0 || (permission & 0x07) == fsRdWrShPerm;
    permission = SInt8(permission == fsWrPerm || permission == fsRdWrPerm ? fsRdWrShPerm
                                                                          : permission & 0x07);
    if (writes) {
      FSVolumeRefNum volume;
      FSVolumeInfo info;
      if (VXErrorCode err = FSRefToCNID(ref, &volume, nullptr, nullptr); err != noErr)
        return err;
      if (VXErrorCode err =
              FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr);
          err != noErr)
        return err;
      if (info.flags & kFSVolFlagHardwareLockedMask)
        return wPrErr;
      if (info.flags & kFSVolFlagSoftwareLockedMask)
        return vLckdErr;
    }
  }
  HFSUniStr255 forkName;
  VXErrorCode err = resourceFork ? FSGetResourceForkName(&forkName) : FSGetDataForkName(&forkName);
  if (err != noErr)
    return err;
  return FSOpenFork(ref, forkName.length, forkName.unicode, permission, forkRef);
}

namespace {

// The type and creator of the target of the first alias file in folder:
// the codes of a package before Mac OS X, whose Finder knew a package by
// the alias to its application inside it.
VXErrorCode firstAliasTargetCodes(const FSRef &folder, OSType *creator, OSType *type) {
  VXErrorCode result = fnfErr; // no alias file inside
  VXErrorCode err = walkFolder(
      folder, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, true,
      [&](const FSCatalogInfo &info, const FSRef &item, const HFSUniStr255 &) {
        FileInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        if ((info.nodeFlags & kFSNodeIsDirectoryMask) || !(finder.finderFlags & kIsAlias))
          return true;
        FSRef target = item;
        Boolean targetIsFolder = false, aliased = false;
        FSCatalogInfo targetInfo;
        result = FSResolveAliasFileWithMountFlags(&target, true, &targetIsFolder, &aliased,
                                                  kResolveAliasFileNoUI);
        if (result == noErr)
          result = FSGetCatalogInfo(&target, kFSCatInfoFinderInfo, &targetInfo, nullptr, nullptr,
                                    nullptr);
        if (result == noErr) {
          std::memcpy(&finder, targetInfo.finderInfo, sizeof finder);
          *creator = targetIsFolder ? 0 : finder.fileCreator;
          *type = targetIsFolder ? 0 : finder.fileType;
        }
        return false;
      });
  return err != noErr ? err : result;
}

} // namespace

VXErrorCode FSGetPackageType(const FSRef *ref, OSType *creator, OSType *type) {
  OSType foundCreator = 0, foundType = 0;
  if (creator)
    *creator = 0;
  if (type)
    *type = 0;
  SInt32 version = 0;
  if (Gestalt(gestaltSystemVersion, &version) != noErr)
    version = 0;
  if (version >= kMacOSXFirstSystemVersion) {
    LSItemInfoRecord info;
    if (VXErrorCode err = LSCopyItemInfoForRef(ref, kLSRequestTypeCreator, &info); err != noErr)
      return err;
    foundCreator = info.creator;
    foundType = info.filetype;
  } else {
    FSCatalogInfo info;
    if (VXErrorCode err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info,
                                           nullptr, nullptr, nullptr);
        err != noErr)
      return err;
    FolderInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    if (!(info.nodeFlags & kFSNodeIsDirectoryMask) || !(finder.finderFlags & kHasBundle))
      return dirNFErr;
    if (VXErrorCode err = firstAliasTargetCodes(*ref, &foundCreator, &foundType); err != noErr)
      return err;
  }
  if (creator)
    *creator = foundCreator;
  if (type)
    *type = foundType;
  return noErr;
}

// --- FileSpec records and folders -------------------------------------------------------------

bool IsDirectoryInvalid(const Directory *dir) {
  for (uint8_t b : dir->ref)
    if (b != 0)
      return false;
  return true;
}

int FolderSpecToDirectory(const FileSpec *spec, Directory *dir) {
  FSRef ref;
  if (std::strchr(spec->name, ':') || FileSpecToFSRef(spec, &ref) != noErr || !isFolderRef(ref)) {
    *dir = {};
    return 0;
  }
  toDirectory(ref, dir);
  return 1;
}

int GetDirectoryName(const Directory *dir, char *name) {
  name[0] = 0;
  FSRef ref = toFSRef(*dir);
  FSCatalogInfo info;
  HFSUniStr255 uni;
  if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, &uni, nullptr, nullptr) != noErr ||
      !(info.nodeFlags & kFSNodeIsDirectoryMask))
    return 0;
  return HFSUnicodeStringToCString(&uni, name) ? 1 : 0;
}

bool EqualDirectories(const Directory *a, const Directory *b) {
  FSRef refA = toFSRef(*a), refB = toFSRef(*b);
  return FSCompareFSRefs(&refA, &refB) == noErr;
}

bool VXFileExists(const FileSpec *spec, bool *isFolder) {
  return FSObjectExists(&spec->directory, spec->name, nullptr, isFolder);
}

bool GetHostItemName(const FileSpec *spec, char *name) {
  FSRef ref;
  HFSUniStr255 uni;
  char found[kFileSpecNameSize];
  if (!spec->name[0] || FileSpecToFSRef(spec, &ref) != noErr ||
      FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &uni, nullptr, nullptr) != noErr ||
      !HFSUnicodeStringToCString(&uni, found))
    return false;
  std::strcpy(name, found);
  return true;
}

VXErrorCode ResolveFileSpec(FileSpec *spec, bool *wasAlias, bool *isFolder) {
  if (wasAlias)
    *wasAlias = false;
  if (isFolder)
    *isFolder = false;
  FSRef ref;
  if (VXErrorCode err = FileSpecToFSRef(spec, &ref); err != noErr)
    return err;
  Boolean targetIsFolder = false, aliased = false;
  if (VXErrorCode err = FSResolveAliasFileWithMountFlags(&ref, true, &targetIsFolder, &aliased,
                                                         kResolveAliasFileNoUI);
      err != noErr)
    return err;
  if (aliased) {
    FileSpec target;
    if (VXErrorCode err = FSRefToFileSpec(&ref, &target, nullptr); err != noErr)
      return err;
    *spec = target;
  }
  if (wasAlias)
    *wasAlias = aliased;
  if (isFolder)
    *isFolder = targetIsFolder;
  return noErr;
}

VXErrorCode VXCreateDirectory(FileSpec *spec) {
  HFSUniStr255 uni;
  if (nameTooLong(spec->name) || !CStringToHFSUnicodeString(spec->name, &uni))
    return bdNamErr;
  FSRef dir = toFSRef(spec->directory);
  FSRef folder;
  if (VXErrorCode err = FSCreateDirectoryUnicode(&dir, uni.length, uni.unicode, kFSCatInfoNone,
                                                 nullptr, &folder, nullptr, nullptr);
      err != noErr)
    return err;
  toDirectory(folder, &spec->directory);
  spec->name[0] = 0;
  return noErr;
}

void GetApplicationFileSpec(FileSpec *spec) {
  ProcessSerialNumber psn = {0, kCurrentProcess};
  FSRef bundle;
  FileSpec found;
  if (GetProcessBundleLocation(&psn, &bundle) == noErr &&
      FSRefToFileSpec(&bundle, &found, nullptr) == noErr)
    *spec = found;
}

VXErrorCode VXBuildPreferenceFileSpec(const char *fileName, const char *subfolder, bool create,
                                      FileSpec *spec) {
  *spec = {};
  if (!fileName)
    fileName = "";
  FSRef prefs;
  VXErrorCode err = FSFindFolder(kUserDomain, kPreferencesFolderType, create, &prefs);
  if (err == nsvErr)
    err = FSFindFolder(kOnSystemDisk, kPreferencesFolderType, create, &prefs);
  if (err != noErr)
    return err;
  FileSpec out = {};
  toDirectory(prefs, &out.directory);
  if (subfolder && *subfolder) {
    if (!copyName(out.name, subfolder))
      return bdNamErr;
    bool isFolder = false;
    if (VXFileExists(&out, &isFolder)) {
      if (!isFolder)
        return dupFNErr;
      if (!FolderSpecToDirectory(&out, &out.directory))
        return dirNFErr;
    } else {
      if (!create)
        return dirNFErr;
      if (err = VXCreateDirectory(&out); err != noErr)
        return err;
    }
  }
  if (!copyName(out.name, fileName))
    return bdNamErr;
  *spec = out;
  return noErr;
}

// --- Paths ----------------------------------------------------------------------------------

int PathNameToFileSpec(const Directory *base, const char *path, FileSpec *spec) {
  FileSpec out;
  if (!pathToSpec(base, path, &out)) {
    *spec = {};
    return 0;
  }
  *spec = out;
  return 1;
}

int PathNameToDirectory(const Directory *base, const char *path, Directory *dir) {
  FileSpec out;
  if (!pathToSpec(base, path, &out)) {
    *dir = {};
    return 0;
  }
  *dir = out.directory;
  return 1;
}

int32_t FileSpecToFullPath(const FileSpec *spec, char *buf, bool folderOnly, int32_t bufSize) {
  if (buf && bufSize > 0)
    buf[0] = 0;
  if (bufSize <= 0)
    buf = nullptr;
  int32_t total = 1; // the terminator
  size_t used = 0;   // characters in buf
  FSRef folder = toFSRef(spec->directory);
  for (int depth = 0;; ++depth) {
    FSCatalogInfo info;
    HFSUniStr255 uni;
    FSRef parent;
    char name[256];
    if (depth >= kMaxFolderDepth ||
        FSGetCatalogInfo(&folder, kFSCatInfoParentDirID, &info, &uni, nullptr, &parent) != noErr ||
        !HFSUnicodeStringToCString(&uni, name)) {
      if (buf)
        buf[0] = 0;
      return 0;
    }
    size_t n = std::strlen(name);
    total += int32_t(n + 1);
    if (buf && bufSize >= total) {
      // Folders are met from the inside out: each goes in front.
      std::memmove(buf + n + 1, buf, used + 1);
      std::memcpy(buf, name, n);
      buf[n] = ':';
      used += n + 1;
    }
    if (info.parentDirID == 1)
      break;
    folder = parent;
  }
  if (!folderOnly) {
    size_t n = std::strlen(spec->name);
    total += int32_t(n);
    if (buf && bufSize >= total)
      std::memcpy(buf + used, spec->name, n + 1);
  }
  // A path without its outer folders would name another item: all or nothing.
  if (buf && bufSize < total)
    buf[0] = 0;
  return total;
}

int16_t DirectoryToPathName(const Directory *dir, char *buf, int32_t bufSize) {
  FileSpec spec = {};
  spec.directory = *dir;
  return int16_t(FileSpecToFullPath(&spec, buf, true, bufSize));
}

// --- Open files -------------------------------------------------------------------------------

VXErrorCode OpenDataFile(const FileSpec *spec, bool readOnly, FileRef *ref) {
  *ref = kNoFileRef;
  FSRef file;
  if (VXErrorCode err = FileSpecToFSRef(spec, &file); err != noErr)
    return err;
  FSIORefNum fork;
  SInt8 permission = readOnly ? SInt8(fsRdPerm) : SInt8(fsRdWrPerm | fsWrDenyPerm);
  if (VXErrorCode err = FSOpenForkDeny(&file, false, permission, &fork); err != noErr)
    return err;
  *ref = FileRef(fork);
  return noErr;
}

VXErrorCode CloseAndOrFlushDataFile(FileRef ref, bool close, bool flushVolume) {
  auto fork = FSIORefNum(ref);
  VXErrorCode err = noErr;
  FSVolumeRefNum volume = 0;
  if (flushVolume) {
    err = FSFlushFork(fork);
    FSForkInfo info;
    if (err == noErr)
      err = FSGetForkCBInfo(fork, 0, nullptr, nullptr, &info, nullptr, nullptr);
    if (err == noErr)
      volume = info.volume;
  }
  // A file whose flush failed is closed all the same: its caller lets go of
  // the reference, and a fork left open would keep later writers out.
  if (close)
    if (VXErrorCode closeErr = FSCloseFork(fork); err == noErr)
      err = closeErr;
  if (flushVolume && err == noErr)
    err = FSFlushVolume(volume);
  return err;
}

VXErrorCode ReadFromFile(FileRef ref, void *buf, int32_t *count) {
  if (*count < 0) {
    *count = 0;
    return paramErr;
  }
  ByteCount actual = 0;
  VXErrorCode err = FSReadFork(FSIORefNum(ref), fsAtMark, 0, ByteCount(*count), buf, &actual);
  *count = int32_t(actual);
  return err;
}

VXErrorCode WriteToFile(FileRef ref, const void *buf, int32_t *count) {
  if (*count < 0) {
    *count = 0;
    return paramErr;
  }
  ByteCount actual = 0;
  VXErrorCode err = FSWriteFork(FSIORefNum(ref), fsAtMark, 0, ByteCount(*count), buf, &actual);
  *count = int32_t(actual);
  return err;
}

namespace {

// A fork position or length for the 32-bit interface; posErr beyond it.
VXErrorCode to32(VXErrorCode err, SInt64 value, int32_t *out) {
  if (err == noErr && value > INT32_MAX)
    err = posErr;
  *out = err == noErr ? int32_t(value) : 0;
  return err;
}

} // namespace

VXErrorCode GetFileMark(FileRef ref, int32_t *pos) {
  SInt64 mark = 0;
  VXErrorCode err = FSGetForkPosition(FSIORefNum(ref), &mark);
  return to32(err, mark, pos);
}

VXErrorCode SetFileMark(FileRef ref, int32_t pos, bool fromMark) {
  return FSSetForkPosition(FSIORefNum(ref), fromMark ? fsFromMark : fsFromStart, pos);
}

VXErrorCode GetFileEOF(FileRef ref, int32_t *length) {
  SInt64 size = 0;
  VXErrorCode err = FSGetForkSize(FSIORefNum(ref), &size);
  return to32(err, size, length);
}

VXErrorCode SetFileEOF(FileRef ref, int32_t length) {
  return FSSetForkSize(FSIORefNum(ref), fsFromStart, length);
}

// --- Creating and replacing files -----------------------------------------------------------

VXErrorCode CreateDataFile(FileSpec *spec, const char *creator, const char *type,
                           bool keepIfSameType) {
  setCodeText(spec->creator, creator);
  setCodeText(spec->type, type);
  OSType wantCreator = codeFromText(creator), wantType = codeFromText(type);
  FSRef existing;
  VXErrorCode err = FileSpecToFSRef(spec, &existing);
  if (err == fnfErr)
    return createFile(spec, wantType, wantCreator, nullptr);
  if (err != noErr)
    return err;
  FSCatalogInfo info;
  if (err = FSGetCatalogInfo(&existing, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo |
                                            kFSCatInfoCreateDate,
                             &info, nullptr, nullptr, nullptr);
      err != noErr)
    return err;
  if (info.nodeFlags & kFSNodeIsDirectoryMask)
    return dupFNErr; // a folder of that name is never replaced
  FileInfo finder;
  std::memcpy(&finder, info.finderInfo, sizeof finder);
  if (finder.fileType == wantType && (keepIfSameType || finder.fileCreator == wantCreator))
    return noErr;
  // The empty replacement, with the old file's creation date, is made beside
  // it and then swapped in: the old file stays whole until that step.
  FileSpec temp;
  if (err = MakeTemporaryFileSpec(spec, &temp); err != noErr)
    return err;
  if (err = createFile(&temp, wantType, wantCreator, &info.createDate); err != noErr)
    return err;
  if (err = ReplaceDataFile(&temp, spec); err != noErr) {
    (void)DeleteDataFile(&temp); // the old file is untouched; the failure is err
    return err;
  }
  return noErr;
}

VXErrorCode MakeTemporaryFileSpec(const FileSpec *target, FileSpec *temp) {
  FileSpec out = *target;
  // ".name-n.tmp", the name cut so that the whole stays within 255.
  for (int n = 1; n <= kMaxTemporaryNames; ++n) {
    char suffix[16];
    int suffixLength = std::snprintf(suffix, sizeof suffix, "-%d.tmp", n);
    int keep = int(kMaxNameLength) - 1 - suffixLength;
    std::snprintf(out.name, sizeof out.name, ".%.*s%s", keep, target->name, suffix);
    if (!VXFileExists(&out, nullptr)) {
      *temp = out;
      return noErr;
    }
  }
  *temp = {};
  return dupFNErr;
}

bool IsTemporaryFileName(const char *name) {
  // ".name-n.tmp": a dot, a name, a dash and digits, then ".tmp".
  constexpr char kSuffix[] = ".tmp";
  size_t length = std::strlen(name);
  size_t suffixLength = sizeof kSuffix - 1;
  if (length < suffixLength + 3 || name[0] != '.' ||
      std::strcmp(name + length - suffixLength, kSuffix) != 0)
    return false;
  size_t digitsEnd = length - suffixLength, digitsStart = digitsEnd;
  while (digitsStart > 1 && name[digitsStart - 1] >= '0' && name[digitsStart - 1] <= '9')
    --digitsStart;
  return digitsStart < digitsEnd && digitsStart > 2 && name[digitsStart - 1] == '-';
}

VXErrorCode ReplaceDataFile(const FileSpec *temp, const FileSpec *target) {
  if (!EqualDirectories(&temp->directory, &target->directory))
    return paramErr;
  FSRef tempRef, targetRef;
  if (VXErrorCode err = FileSpecToFSRef(temp, &tempRef); err != noErr)
    return err;
  VXErrorCode err = FileSpecToFSRef(target, &targetRef);
  if (err == fnfErr) {
    HFSUniStr255 uni;
    if (err = toUnicodeName(target->name, &uni); err != noErr)
      return err;
    return FSRenameUnicode(&tempRef, uni.length, uni.unicode, 0, nullptr);
  }
  if (err != noErr)
    return err;
  if (FSCompareFSRefs(&tempRef, &targetRef) == noErr)
    return paramErr;
  if (err = FSExchangeObjects(&tempRef, &targetRef); err != noErr)
    return err;
  // The temporary name now holds the old file. When it cannot go (it is
  // open elsewhere) it stays behind; the replacement has happened.
  (void)FSDeleteObject(&tempRef);
  return noErr;
}

VXErrorCode DeleteDataFile(const FileSpec *spec) {
  FSRef ref;
  if (VXErrorCode err = FileSpecToFSRef(spec, &ref); err != noErr)
    return err;
  bool folder = false;
  if (VXErrorCode err = FSRefToCNID(&ref, nullptr, nullptr, &folder); err != noErr)
    return err;
  if (folder)
    return notAFileErr;
  return FSDeleteObject(&ref);
}

// --- Enumeration --------------------------------------------------------------------------------

namespace {

// The reference of a folder to walk; dirNFErr when dir is no folder.
VXErrorCode folderToWalk(const Directory *dir, FSRef *folder) {
  *folder = toFSRef(*dir);
  bool isFolder = false;
  if (VXErrorCode err = FSRefToCNID(folder, nullptr, nullptr, &isFolder); err != noErr)
    return err;
  return isFolder ? noErr : dirNFErr;
}

} // namespace

VXErrorCode EnumFiles(const Directory *dir, EnumFilesProc proc, bool resolveAliases,
                      void *userData) {
  if (!proc)
    return paramErr;
  FileSpec item = {}; // the spec handed to proc
  FileSpec *work = &item;
  FSRef folder;
  if (VXErrorCode err = folderToWalk(dir, &folder); err != noErr)
    return err;
  bool cancelled = false;
  VXErrorCode err = walkFolder(
      folder, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoParentDirID | kFSCatInfoFinderInfo,
      true, [&](const FSCatalogInfo &info, const FSRef &itemRef, const HFSUniStr255 &uni) {
        *work = {};
        if (!HFSUnicodeStringToCString(&uni, work->name))
          return true; // a name without a MacRoman form cannot be named by a spec
        bool folderItem = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        bool wasAlias = false;
        if (folderItem) {
          // A folder is given as the folder itself, with its name.
          toDirectory(itemRef, &work->directory);
          setFolderCodes(work);
        } else {
          work->directory = *dir;
          FileInfo finder;
          std::memcpy(&finder, info.finderInfo, sizeof finder);
          FourCharToString(finder.fileType, work->type);
          FourCharToString(finder.fileCreator, work->creator);
          if (resolveAliases) {
            bool targetIsFolder = false;
            if (ResolveFileSpec(work, &wasAlias, &targetIsFolder) != noErr)
              return true;
            if (targetIsFolder) {
              if (!FolderSpecToDirectory(work, &work->directory))
                return true;
              folderItem = true;
            }
          }
        }
        cancelled = !proc(work, folderItem, wasAlias, &info, userData);
        return !cancelled;
      });
  return cancelled ? userCanceledErr : err;
}

VXErrorCode EnumFileNames(const Directory *dir, EnumFilesProc proc, void *userData) {
  if (!proc)
    return paramErr;
  FSRef folder;
  if (VXErrorCode err = folderToWalk(dir, &folder); err != noErr)
    return err;
  FileSpec item = {}; // the spec handed to proc
  item.directory = *dir;
  bool cancelled = false;
  // Only the node flags: the File Manager need not look at each item's Finder
  // information or hand out references.
  VXErrorCode err = walkFolder(
      folder, kFSCatInfoNodeFlags, false,
      [&](const FSCatalogInfo &info, const FSRef &, const HFSUniStr255 &uni) {
        if (!HFSUnicodeStringToCString(&uni, item.name))
          return true; // a name without a MacRoman form cannot be named by a spec
        bool folderItem = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        cancelled = !proc(&item, folderItem, false, &info, userData);
        return !cancelled;
      });
  return cancelled ? userCanceledErr : err;
}

// DirSpecsMac.cpp - directory specs of the Mac program.
//
// A spec holds the folder's node id (i32, this machine's byte order: specs
// live in memory only), its volume's name with a terminator, then the bytes
// of the folder's minimal alias record. It resolves through the alias
// record first, which follows a folder that has moved, and else through the
// node id on the volume of that name.
#include "foundation/DirSpecs.h"

#include "foundation/FileSystemMac.h"
#include "foundation/Memory.h"

#include "carbon/Aliases.h"
#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"

#include <cstring>

namespace {

constexpr int32_t kIDSize = 4;
constexpr int32_t kEmptySpecSize = kIDSize + 1;

bool makeEmpty(DirSpec spec) {
  if (!ResizeHandle(spec, kEmptySpecSize))
    return false;
  std::memset(*spec, 0, kEmptySpecSize);
  return true;
}

// Disposes of a Memory Manager handle at scope exit.
class MacHandleGuard {
public:
  explicit MacHandleGuard(Handle h) : h_(h) {}
  MacHandleGuard(const MacHandleGuard &) = delete;
  MacHandleGuard &operator=(const MacHandleGuard &) = delete;
  ~MacHandleGuard() { DisposeHandle(h_); }

private:
  Handle h_;
};

bool isFolder(const FSRef &ref) {
  bool folder = false;
  return FSRefToCNID(&ref, nullptr, nullptr, &folder) == noErr && folder;
}

VXErrorCode resolveAlias(const char *bytes, int32_t size, FSRef *ref) {
  Handle alias = NewHandle(size);
  if (!alias)
    return memFullErr;
  MacHandleGuard dispose(alias);
  std::memcpy(*alias, bytes, size_t(size));
  Boolean changed = false;
  return FSResolveAliasWithMountFlags(nullptr, reinterpret_cast<AliasHandle>(alias), ref,
                                      &changed, kResolveAliasFileNoUI);
}

VXErrorCode resolveByID(const char *volumeName, int32_t id, FSRef *ref) {
  FSRef root;
  FSVolumeRefNum volume;
  if (VXErrorCode err = MacVolumeNameToFSRef(volumeName, &root, &volume); err != noErr)
    return err;
  return HMakeFSRef(volume, id, nullptr, ref);
}

} // namespace

VXErrorCode DirectoryToDirSpec(const Directory *dir, DirSpec spec) {
  if (!spec || !makeEmpty(spec))
    return memFullErr;
  if (IsDirectoryInvalid(dir))
    return noErr;
  FSRef ref;
  std::memcpy(ref.hidden, dir->ref, sizeof ref.hidden);
  AliasHandle alias = nullptr;
  if (VXErrorCode err = FSNewAliasMinimal(&ref, &alias); err != noErr)
    return err;
  MacHandleGuard dispose(reinterpret_cast<Handle>(alias));
  UInt32 id = 0;
  bool folder = false;
  if (VXErrorCode err = FSRefToCNID(&ref, nullptr, &id, &folder); err != noErr)
    return err;
  if (!folder)
    return dirNFErr;
  char volume[256];
  if (VXErrorCode err = GetMacVolumeName(0, &ref, volume); err != noErr)
    return err;
  auto nameSize = int32_t(std::strlen(volume) + 1);
  auto aliasSize = int32_t(GetAliasSize(alias));
  if (!ResizeHandle(spec, kIDSize + nameSize + aliasSize)) {
    makeEmpty(spec);
    return memFullErr;
  }
  auto nodeID = int32_t(id);
  std::memcpy(*spec, &nodeID, kIDSize);
  std::memcpy(*spec + kIDSize, volume, size_t(nameSize));
  std::memcpy(*spec + kIDSize + nameSize, *reinterpret_cast<Handle>(alias), size_t(aliasSize));
  return noErr;
}

VXErrorCode ResolveDirSpec(DirSpec spec, Directory *dir) {
  *dir = {};
  int32_t size = spec ? SizeOfHandle(spec) : -1;
  if (size < kEmptySpecSize)
    return paramErr;
  const char *bytes = *spec;
  int32_t id;
  std::memcpy(&id, bytes, kIDSize);
  const char *volume = bytes + kIDSize;
  auto nameLength = int32_t(strnlen(volume, size_t(size - kIDSize)));
  if (nameLength == size - kIDSize)
    return paramErr; // no terminator
  int32_t aliasOffset = kIDSize + nameLength + 1;
  VXErrorCode err = dirNFErr;
  FSRef ref;
  if (size > aliasOffset) {
    err = resolveAlias(bytes + aliasOffset, size - aliasOffset, &ref);
    if (err == noErr && !isFolder(ref))
      err = dirNFErr;
  }
  if (err != noErr && id != 0 && nameLength > 0) {
    err = resolveByID(volume, id, &ref);
    if (err == noErr && !isFolder(ref))
      err = dirNFErr;
  }
  if (err != noErr)
    return err;
  std::memcpy(dir->ref, ref.hidden, sizeof dir->ref);
  return noErr;
}

// Aliases.cpp - the stand-in Alias Manager: alias records and alias files.
//
// An alias record holds, big-endian: a user type (u32), the record's length
// (u16), the format (u16, 1), the item's node id (u32), then the volume's
// name and the item's path below the volume root, each as a u16 length and
// UTF-8 bytes. It resolves by path first and by node id when the item has
// moved. An alias file is a host symbolic link.
#include "carbon/Aliases.h"

#include "standin/FilesPrivate.h"

#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace standin;

namespace {

constexpr uint16_t kAliasFormat = 1;
constexpr size_t kAliasHeaderSize = 12;
constexpr int kMaxAliasChain = 32;

void putU16(std::vector<uint8_t> &out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void putU32(std::vector<uint8_t> &out, uint32_t v) {
  putU16(out, uint16_t(v >> 16));
  putU16(out, uint16_t(v));
}

// Reads the record field by field; false when it is damaged.
struct AliasFields {
  uint32_t nodeID;
  std::string volume; // UTF-8
  std::string rel;    // UTF-8, below the root
};

bool parseAlias(const uint8_t *p, size_t size, AliasFields *out) {
  if (size < kAliasHeaderSize)
    return false;
  size_t recorded = size_t(p[4]) << 8 | p[5];
  uint16_t format = uint16_t(p[6] << 8 | p[7]);
  if (recorded != size || format != kAliasFormat)
    return false;
  out->nodeID = uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11];
  size_t at = kAliasHeaderSize;
  for (std::string *text : {&out->volume, &out->rel}) {
    if (at + 2 > size)
      return false;
    size_t n = size_t(p[at]) << 8 | p[at + 1];
    at += 2;
    if (n > size - at)
      return false;
    text->assign(reinterpret_cast<const char *>(p + at), n);
    at += n;
  }
  return at == size;
}

// A stored path may only walk down from the root.
bool safeRelativePath(const std::string &rel) {
  if (rel.empty())
    return true;
  if (rel.front() == '/' || rel.back() == '/' || rel.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos)
      end = rel.size();
    std::string element = rel.substr(start, end - start);
    if (element.empty() || element == "." || element == "..")
      return false;
    start = end + 1;
  }
  return true;
}

// One step of a symbolic link: the target's host path, with the folders
// above it resolved but the target itself kept as it is.
bool linkTarget(const std::string &link, std::string *target) {
  std::vector<char> buf(4096);
  ssize_t n = readlink(link.c_str(), buf.data(), buf.size() - 1);
  if (n < 0)
    return false;
  std::string text(buf.data(), size_t(n));
  if (text.empty() || text[0] != '/')
    text = link.substr(0, link.rfind('/') + 1) + text;
  size_t slash = text.rfind('/');
  std::string folder = slash == 0 ? "/" : text.substr(0, slash);
  std::string leaf = text.substr(slash + 1);
  char *resolved = realpath(folder.c_str(), nullptr);
  if (!resolved)
    return false;
  std::string base = resolved;
  std::free(resolved);
  if (leaf.empty() || leaf == "." || leaf == "..") {
    resolved = realpath(text.c_str(), nullptr);
    if (!resolved)
      return false;
    *target = resolved;
    std::free(resolved);
    return true;
  }
  *target = (base == "/" ? "" : base) + "/" + leaf;
  return true;
}

} // namespace

OSErr FSNewAliasMinimal(const FSRef *target, AliasHandle *inAlias) {
  if (!inAlias)
    return paramErr;
  *inAlias = nullptr;
  Node node;
  if (OSErr err = resolveRef(target, &node); err != noErr)
    return err;
  std::string volume;
  if (!utf16ToUtf8(node.volume->name, &volume))
    return bdNamErr;
  std::vector<uint8_t> bytes;
  putU32(bytes, 0);
  putU16(bytes, 0); // length, below
  putU16(bytes, kAliasFormat);
  putU32(bytes, node.id);
  for (const std::string *text : {&volume, &node.rel}) {
    if (text->size() > 0xFFFF)
      return paramErr;
    putU16(bytes, uint16_t(text->size()));
    bytes.insert(bytes.end(), text->begin(), text->end());
  }
  if (bytes.size() > 0xFFFF)
    return paramErr;
  bytes[4] = uint8_t(bytes.size() >> 8);
  bytes[5] = uint8_t(bytes.size());
  Handle h = NewHandle(Size(bytes.size()));
  if (!h)
    return memFullErr;
  std::memcpy(*h, bytes.data(), bytes.size());
  *inAlias = reinterpret_cast<AliasHandle>(h);
  return noErr;
}

OSErr FSResolveAliasWithMountFlags(const FSRef *, AliasHandle inAlias, FSRef *target,
                                   Boolean *wasChanged, unsigned long) {
  if (wasChanged)
    *wasChanged = false;
  if (!inAlias || !*inAlias || !target)
    return paramErr;
  *target = {};
  Handle h = reinterpret_cast<Handle>(inAlias);
  AliasFields fields;
  if (!parseAlias(reinterpret_cast<const uint8_t *>(*h), size_t(GetHandleSize(h)), &fields) ||
      !safeRelativePath(fields.rel))
    return paramErr;
  std::u16string volumeName;
  if (!utf8ToUtf16(fields.volume, &volumeName))
    return paramErr;
  Volume *volume = volumeByName(volumeName);
  if (!volume)
    return nsvErr;
  Node node{volume, 0, fields.rel};
  struct stat st;
  if (lstat(node.host().c_str(), &st) == 0) {
    makeRef(*volume, fields.rel, target);
    return noErr;
  }
  // Moved: find it by its node id, as long as this run knows it.
  auto it = volume->paths.find(fields.nodeID);
  if (it != volume->paths.end()) {
    node.rel = it->second;
    if (lstat(node.host().c_str(), &st) == 0) {
      makeRef(*volume, node.rel, target);
      if (wasChanged)
        *wasChanged = true;
      return noErr;
    }
  }
  return fnfErr;
}

OSErr FSResolveAliasFileWithMountFlags(FSRef *theRef, Boolean resolveAliasChains,
                                       Boolean *targetIsFolder, Boolean *wasAliased,
                                       unsigned long) {
  if (targetIsFolder)
    *targetIsFolder = false;
  if (wasAliased)
    *wasAliased = false;
  Node node;
  if (OSErr err = resolveRef(theRef, &node); err != noErr)
    return err;
  std::string path = node.host();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return errnoToOSErr(errno);
  if (!S_ISLNK(st.st_mode)) {
    if (targetIsFolder)
      *targetIsFolder = S_ISDIR(st.st_mode);
    return noErr;
  }
  int steps = 0;
  do {
    if (++steps > kMaxAliasChain || !linkTarget(path, &path))
      return fnfErr;
    if (lstat(path.c_str(), &st) != 0)
      return fnfErr;
  } while (resolveAliasChains && S_ISLNK(st.st_mode));
  std::string rel;
  Volume *volume = volumeForHostPath(path, &rel);
  if (!volume)
    return nsvErr;
  makeRef(*volume, rel, theRef);
  if (targetIsFolder)
    *targetIsFolder = S_ISDIR(st.st_mode);
  if (wasAliased)
    *wasAliased = true;
  return noErr;
}

Size GetAliasSize(AliasHandle alias) {
  return alias ? GetHandleSize(reinterpret_cast<Handle>(alias)) : 0;
}

// FilesPrivate.h - what the stand-in's File, Alias, Folder and Process
// Managers and its Core Foundation share: volumes, node ids and names.
//
// A volume is a host folder. Each item the stand-in has handed out an FSRef
// for has a node id in its volume's table, which maps it to the item's path
// relative to the volume root (host names, UTF-8). An FSRef holds the magic
// word, the volume's reference number, the volume's mount serial and the
// node id; it goes stale when the volume is unmounted.
#pragma once

#include "carbon/Files.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace standin {

struct Volume {
  std::u16string name;             // HFS name
  std::string root;                // host path of the root folder, canonical
  FSVolumeRefNum vRefNum;          // never reused
  uint32_t serial;                 // mount serial, checked against FSRefs
  bool hardwareLocked;             // read-only medium
  bool softwareLocked;             // locked by the user
  bool openDeny;                   // supports deny modes
  uint32_t nextNodeID;             // next id to hand out (from 16)
  std::unordered_map<std::string, uint32_t> ids;   // relative path -> node id
  std::unordered_map<uint32_t, std::string> paths; // node id -> relative path
};

// An item reached through an FSRef.
struct Node {
  Volume *volume;
  uint32_t id;     // 2 for the root
  std::string rel; // path below the root; empty for the root
  std::string host() const; // full host path
};

inline constexpr uint32_t kRootNodeID = 2;
inline constexpr uint32_t kRootParentNodeID = 1;

Volume *volumeByRefNum(FSVolumeRefNum vRefNum);
/// Ignoring case.
Volume *volumeByName(std::u16string_view name);
/// The index-th volume (from 1), or null.
Volume *volumeByIndex(ItemCount index);

/// Resolves an FSRef: paramErr for a malformed one, nsvErr for an unmounted
/// volume, fnfErr when its item is gone.
OSErr resolveRef(const FSRef *ref, Node *node);
/// The FSRef of rel in volume (registering a node id).
void makeRef(Volume &volume, const std::string &rel, FSRef *ref);
/// The FSRef of an existing host path (symbolic links followed); nsvErr when
/// no volume holds it.
OSErr refForHostPath(const std::string &path, FSRef *ref);
/// The volume holding a canonical host path and the path below its root.
Volume *volumeForHostPath(const std::string &canonical, std::string *rel);
/// The child of a folder node by HFS name, matched ignoring case.
OSErr lookupChild(const Node &parent, std::u16string_view name, FSRef *ref);
/// vLckdErr or wPrErr for a locked volume, else noErr.
OSErr checkWritable(const Volume &volume);
OSErr errnoToOSErr(int err);
/// True when the host folder is a package (it holds "Contents/PkgInfo"),
/// with the package's type and creator (each optional).
bool readPackageInfo(const std::string &folder, OSType *type, OSType *creator);

// Names.
/// An HFS name to a host name ('/' becomes ':'); false for a name that is
/// empty, longer than 255, holds ':' or NUL, or is "." or "..".
bool hfsToHost(std::u16string_view hfs, std::string *host);
/// A host name to an HFS name (':' becomes '/'); false when it is not UTF-8
/// or longer than 255 UTF-16 characters.
bool hostToHfs(std::string_view host, std::u16string *hfs);
bool utf8ToUtf16(std::string_view in, std::u16string *out);
bool utf16ToUtf8(std::u16string_view in, std::string *out);
/// MacRoman <-> UTF-16; false when a character has no MacRoman form.
std::u16string macRomanToUtf16(std::string_view in);
bool utf16ToMacRoman(std::u16string_view in, std::string *out);
/// Case folding for name comparison.
std::u16string foldCase(std::u16string_view in);

// The names of a host folder in catalog order (FolderIndex.cpp).
struct FolderNames {
  struct Entry {
    std::u16string folded; // the HFS name, case folded
    std::string host;      // the host name
    uint8_t hostType;      // what the host calls it (DT_DIR, DT_REG, DT_LNK ...; DT_UNKNOWN)
  };
  std::vector<Entry> sorted; // by folded name, then by host name's bytes
  /// The first host name (in byte order) whose folded HFS name is folded.
  bool find(std::u16string_view folded, std::string *host) const;
};
/// The names of the host folder at path, from an index kept up to date with
/// the host's change notifications; null when the folder cannot be read.
/// The names returned stay as they are while held.
std::shared_ptr<const FolderNames> folderNames(const std::string &path);
void resetFolderIndex();

// Test-interface resets of the other managers.
void resetFolders();        // Folders.cpp
void resetBundleLocation(); // Processes.cpp

} // namespace standin

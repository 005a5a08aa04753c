// FileNodes.h - the plumbing under the stand-in File Manager's entry points
// (Files.cpp), in FileNodes.cpp: the volume table and node ids, Finder
// records and dates, catalog records, names, the fork table and the
// iterator table.
#pragma once

#include "standin/FilesPrivate.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

struct OpaqueFSIterator {
  FSRef container;                                   // the folder
  std::shared_ptr<const standin::FolderNames> names; // its names in catalog order when opened
  size_t next;                                       // index of the next name
};

namespace standin {

// --- Volumes and node ids ----------------------------------------------------------

extern std::vector<std::unique_ptr<Volume>> gVolumes;
extern bool gVolumesReady; // the default volumes are mounted

/// Mounts the default volumes on first use.
void ensureVolumes();
/// Mounts root as a volume named name (a volume of that name goes first);
/// 0 when root is no folder.
FSVolumeRefNum addVolume(const std::u16string &name, const std::string &root);
Volume *volumeByUtf8Name(const char *name);
/// rel/name, or name below the root.
std::string joinRel(const std::string &rel, const std::string &name);
std::string parentRel(const std::string &rel);
std::string leafName(const std::string &rel);
/// The node id of rel, handed out on first use.
uint32_t nodeIDFor(Volume &volume, const std::string &rel);
/// After a rename: every node at or below from moves below to.
void renameNodes(Volume &volume, const std::string &from, const std::string &to);
void forgetNode(Volume &volume, const std::string &rel);

// --- Finder records and dates --------------------------------------------------------

struct FinderRecord {
  OSType type;
  OSType creator;
  bool hasCreateDate;
  UTCDateTime createDate;
};

extern bool gUseExtendedAttributes; // false: Finder records live in gFinderTable only
extern std::map<std::pair<dev_t, ino_t>, FinderRecord> gFinderTable; // where attributes fail

FinderRecord readFinderRecord(const std::string &path, const struct stat &st);
OSErr writeFinderRecord(const std::string &path, const struct stat &st, const FinderRecord &rec);
UTCDateTime utcFromTimespec(const struct timespec &ts);
struct timespec timespecFromUTC(const UTCDateTime &utc);

// --- Catalog records and names -------------------------------------------------------

void fillCatalogInfo(const Node &node, const std::string &path, const struct stat &st,
                     FSCatalogInfoBitmap which, FSCatalogInfo *info);
/// The HFS name of a node: the volume's name for its root.
bool nodeName(const Node &node, std::u16string *name);
void copyUniName(std::u16string_view name, HFSUniStr255 *out);
void fillFSSpec(const Node &node, const std::u16string &name, FSSpec *spec);
/// The host name in folder path that an HFS name means: the exact name, else
/// the first name in byte order that equals it ignoring case.
bool findHostName(const std::string &folder, std::u16string_view hfs, std::string *found);
/// A node that must be a folder: dirNFErr for a file.
OSErr folderNode(const FSRef *ref, Node *node);
/// Two items a call relates; diffVolErr when they lie on different volumes.
OSErr resolvePair(const FSRef *ref1, const FSRef *ref2, Node *a, Node *b);
/// A name from a Unicode argument; bdNamErr when it cannot name an item.
OSErr nameFromUnicode(UniCharCount length, const UniChar *name, std::u16string *out);

// --- Forks, faults and iterators -----------------------------------------------------------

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

extern std::map<FSIORefNum, Fork> gForks;
extern FSIORefNum gNextForkRef;

// A fault a test asked for: the n-th call from then of an entry point fails.
struct Fault {
  int callsLeft; // calls until the failing one, that one included
  OSErr err;     // what it answers
};
extern std::map<std::string, Fault> gFaults; // by entry point name

/// The fault of this call of the named entry point, or noErr.
OSErr takeFault(const char *call);
Fork *lookupFork(FSIORefNum ref);
/// A fork that may be changed now: open for writing, on an unlocked volume.
OSErr writableFork(FSIORefNum ref, Fork **fork);
bool fileIsOpen(dev_t dev, ino_t ino);
/// The position a call means; posErr before the start.
OSErr forkPosition(const Fork &fork, UInt16 mode, SInt64 offset, int64_t *pos);

extern std::set<FSIterator> gIterators; // the open iterators

} // namespace standin

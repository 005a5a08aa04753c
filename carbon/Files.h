// Files.h - the File Manager: items by FSRef, catalog information, forks, volumes.
//
// An FSRef names an existing file or folder on a mounted volume by value
// (80 opaque bytes). Names are HFS Unicode names (UTF-16, at most 255
// characters, ":" not allowed). A volume's root folder has node id 2; its
// parent, the volume itself, has id 1. Calls answer File Manager statuses
// (carbon/MacErrors.h).
#pragma once

#include "carbon/MacTypes.h"

typedef SInt16 FSVolumeRefNum;
typedef SInt32 FSIORefNum;

inline constexpr FSVolumeRefNum kFSInvalidVolumeRefNum = 0;

struct FSRef {
  UInt8 hidden[80]; // opaque
};
typedef FSRef *FSRefPtr;

struct HFSUniStr255 {
  UInt16 length;        // characters in unicode
  UniChar unicode[255]; // UTF-16
};

// A classic file record (FSSpec): volume, parent folder id and MacRoman name.
struct FSSpec {
  FSVolumeRefNum vRefNum; // volume
  SInt32 parID;           // parent folder's node id
  Str63 name;             // length-byte name
};
typedef FSSpec *FSSpecPtr;

// --- Catalog information ------------------------------------------------------

typedef UInt32 FSCatalogInfoBitmap;
enum : FSCatalogInfoBitmap {
  kFSCatInfoNone = 0x00000000,
  kFSCatInfoTextEncoding = 0x00000001,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoCreateDate = 0x00000020,
  kFSCatInfoContentMod = 0x00000040,
  kFSCatInfoAttrMod = 0x00000080,
  kFSCatInfoAccessDate = 0x00000100,
  kFSCatInfoBackupDate = 0x00000200,
  kFSCatInfoPermissions = 0x00000400,
  kFSCatInfoFinderInfo = 0x00000800,
  kFSCatInfoFinderXInfo = 0x00001000,
  kFSCatInfoValence = 0x00002000,
  kFSCatInfoDataSizes = 0x00004000,
  kFSCatInfoRsrcSizes = 0x00008000,
  kFSCatInfoAllDates = 0x000003E0,
};

// nodeFlags bits.
enum : UInt16 {
  kFSNodeLockedMask = 0x0001,
  kFSNodeIsDirectoryMask = 0x0010,
};

// Finder flags (FileInfo.finderFlags, FolderInfo.finderFlags).
enum : UInt16 {
  kIsAlias = 0x8000,
  kHasBundle = 0x2000,
};

// The Finder information of a file, as it lies in FSCatalogInfo.finderInfo.
struct FileInfo {
  OSType fileType;     // file type code
  OSType fileCreator;  // creator code
  UInt16 finderFlags;  // kIsAlias, ...
  Point location;      // position in its folder's window
  UInt16 reservedField;
};

// The Finder information of a folder, as it lies in FSCatalogInfo.finderInfo.
struct FolderInfo {
  SInt16 windowBounds[4]; // top, left, bottom, right of its window
  UInt16 finderFlags;     // kHasBundle, ...
  Point location;         // position in its parent's window
  UInt16 reservedField;
};

struct FSPermissionInfo {
  UInt32 userID;  // owner
  UInt32 groupID; // group
  UInt8 reserved1;
  UInt8 userAccess; // access of the calling user
  UInt16 mode;      // POSIX mode bits
  UInt32 reserved2;
};

struct FSCatalogInfo {
  UInt16 nodeFlags;         // kFSNode... bits
  FSVolumeRefNum volume;    // the item's volume
  UInt32 parentDirID;       // node id of the parent folder (1 for a volume root)
  UInt32 nodeID;            // the item's node id (2 for a volume root)
  UInt8 sharingFlags;
  UInt8 userPrivileges;
  UInt8 reserved1;
  UInt8 reserved2;
  UTCDateTime createDate;       // creation
  UTCDateTime contentModDate;   // last change of the contents
  UTCDateTime attributeModDate; // last change of the catalog information
  UTCDateTime accessDate;       // last access
  UTCDateTime backupDate;       // last backup
  FSPermissionInfo permissions; // owner, group and mode
  UInt8 finderInfo[16];         // FileInfo for files, FolderInfo for folders
  UInt8 extFinderInfo[16];
  UInt64 dataLogicalSize;  // data fork length in bytes
  UInt64 dataPhysicalSize; // data fork allocation in bytes
  UInt64 rsrcLogicalSize;  // resource fork length in bytes
  UInt64 rsrcPhysicalSize; // resource fork allocation in bytes
  UInt32 valence;          // items in a folder
  TextEncoding textEncodingHint;
};

// --- Items ----------------------------------------------------------------------

OSErr FSMakeFSRefUnicode(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                         TextEncoding textEncodingHint, FSRef *newRef);
/// noErr when both name the same item, else errFSRefsDifferent or diffVolErr.
OSErr FSCompareFSRefs(const FSRef *ref1, const FSRef *ref2);
/// Any output may be null. The parentRef of a volume root is all zero.
OSErr FSGetCatalogInfo(const FSRef *ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo *catalogInfo,
                       HFSUniStr255 *outName, FSSpecPtr fsSpec, FSRef *parentRef);
OSErr FSSetCatalogInfo(const FSRef *ref, FSCatalogInfoBitmap whichInfo,
                       const FSCatalogInfo *catalogInfo);
OSErr FSCreateFileUnicode(const FSRef *parentRef, UniCharCount nameLength, const UniChar *name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo *catalogInfo,
                          FSRef *newRef, FSSpecPtr newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef *parentRef, UniCharCount nameLength,
                               const UniChar *name, FSCatalogInfoBitmap whichInfo,
                               const FSCatalogInfo *catalogInfo, FSRef *newRef, FSSpecPtr newSpec,
                               UInt32 *newDirID);
/// Deletes a file or an empty folder; fBsyErr for an open file or a folder
/// that is not empty.
OSErr FSDeleteObject(const FSRef *ref);
OSErr FSRenameUnicode(const FSRef *ref, UniCharCount nameLength, const UniChar *name,
                      TextEncoding textEncodingHint, FSRef *newRef);
/// Swaps two files of one volume in one step: each name then holds the
/// other file's contents and catalog information.
OSErr FSExchangeObjects(const FSRef *ref, const FSRef *destRef);
/// A classic reference: name null or empty means the folder dirID itself.
OSErr FSMakeFSRef(FSVolumeRefNum volRefNum, SInt32 dirID, ConstStr255Param name, FSRef *ref);
/// The FSRef of a host path (UTF-8).
OSErr FSPathMakeRef(const UInt8 *path, FSRef *ref, Boolean *isDirectory);
/// The host path (UTF-8) of an item.
OSErr FSRefMakePath(const FSRef *ref, UInt8 *path, UInt32 maxPathSize);

// --- Folder iteration -------------------------------------------------------------

typedef struct OpaqueFSIterator *FSIterator;
typedef UInt32 FSIteratorFlags;
inline constexpr FSIteratorFlags kFSIterateFlat = 0;

OSErr FSOpenIterator(const FSRef *container, FSIteratorFlags iteratorFlags, FSIterator *iterator);
OSErr FSCloseIterator(FSIterator iterator);
/// The next items of the folder, in catalog order; errFSNoMoreItems at the end.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount *actualObjects,
                           Boolean *containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo *catalogInfos, FSRef *refs, FSSpecPtr specs,
                           HFSUniStr255 *names);

// --- Forks ---------------------------------------------------------------------------

// Fork permissions: access in the low bits, deny modes above.
enum : SInt8 {
  fsCurPerm = 0x00,
  fsRdPerm = 0x01,
  fsWrPerm = 0x02,
  fsRdWrPerm = 0x03,
  fsRdWrShPerm = 0x04,
  fsRdDenyPerm = 0x10,
  fsWrDenyPerm = 0x20,
};

// Position modes of the fork calls.
enum : UInt16 {
  fsAtMark = 0,
  fsFromStart = 1,
  fsFromLEOF = 2,
  fsFromMark = 3,
};

struct FSForkInfo {
  SInt8 flags;
  SInt8 permissions;       // as opened
  FSVolumeRefNum volume;   // the file's volume
  UInt32 reserved2;
  UInt32 nodeID;           // the file's node id
  UInt32 forkID;
  UInt64 currentPosition;  // the mark
  UInt64 logicalEOF;       // length in bytes
  UInt64 physicalEOF;      // allocation in bytes
  UInt64 process;
};

OSErr FSGetDataForkName(HFSUniStr255 *dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255 *resourceForkName);
/// opWrErr when another fork of the file holds or denies the access asked.
OSErr FSOpenFork(const FSRef *ref, UniCharCount forkNameLength, const UniChar *forkName,
                 SInt8 permissions, FSIORefNum *forkRefNum);
/// eofErr when fewer than requestCount bytes were read.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void *buffer, ByteCount *actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void *buffer, ByteCount *actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64 *position);
/// posErr before the start; eofErr (mark at the end) beyond it.
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64 *forkSize);
/// A mark beyond the new end moves to the end.
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSFlushFork(FSIORefNum forkRefNum);
/// Closes the fork; its reference number is invalid afterwards even when an
/// error is answered.
OSErr FSCloseFork(FSIORefNum forkRefNum);
/// Information on one open fork (desiredRefNum); iterating is not supported.
OSErr FSGetForkCBInfo(FSIORefNum desiredRefNum, FSVolumeRefNum volume, short *iterator,
                      FSIORefNum *actualRefNum, FSForkInfo *forkInfo, FSRef *ref,
                      HFSUniStr255 *outForkName);

// --- Volumes -----------------------------------------------------------------------------

typedef UInt32 FSVolumeInfoBitmap;
enum : FSVolumeInfoBitmap {
  kFSVolInfoNone = 0x0000,
  kFSVolInfoSizes = 0x0040,
  kFSVolInfoBlocks = 0x0080,
  kFSVolInfoFlags = 0x2000,
};

// FSVolumeInfo.flags bits.
enum : UInt16 {
  kFSVolFlagDefaultVolumeMask = 0x0020,
  kFSVolFlagFilesOpenMask = 0x0040,
  kFSVolFlagHardwareLockedMask = 0x0080,
  kFSVolFlagSoftwareLockedMask = 0x8000,
};

struct FSVolumeInfo {
  UTCDateTime createDate;
  UTCDateTime modifyDate;
  UTCDateTime backupDate;
  UTCDateTime checkedDate;
  UInt32 fileCount;
  UInt32 folderCount;
  UInt64 totalBytes; // capacity in bytes
  UInt64 freeBytes;  // free space in bytes
  UInt32 blockSize;  // allocation block in bytes
  UInt32 totalBlocks;
  UInt32 freeBlocks;
  UInt32 nextAllocation;
  UInt32 rsrcClumpSize;
  UInt32 dataClumpSize;
  UInt32 nextCatalogID;
  UInt8 finderInfo[32];
  UInt16 flags; // kFSVolFlag... bits
  UInt16 filesystemID;
  UInt16 signature;
  UInt16 driveNumber;
  SInt16 driverRefNum;
};

/// By volume (volumeIndex 0) or by index (1, 2, ...; volume ignored). Any
/// output may be null; nsvErr when there is no such volume.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum *actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo *info,
                      HFSUniStr255 *volumeName, FSRef *rootDirectory);
/// Flushes the volume's catalog.
OSErr FSFlushVolume(FSVolumeRefNum vRefNum);

// The volume's capabilities (vMAttrib bits).
enum : SInt32 {
  bHasOpenDeny = 15,  // forks can be opened with deny modes
  bHasFileIDs = 6,
};

struct GetVolParmsInfoBuffer {
  SInt16 vMVersion;            // 4
  SInt32 vMAttrib;             // capability bits (bHas...)
  Handle vMLocalHand;
  SInt32 vMServerAdr;
  SInt32 vMVolumeGrade;
  SInt16 vMForeignPrivID;
  SInt32 vMExtendedAttributes;
  void *vMDeviceID;
  UniCharCount vMMaxNameLength; // longest name in characters
};

/// Fills at most bufferSize bytes of buffer.
OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer *buffer, ByteCount bufferSize);

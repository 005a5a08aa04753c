// FileSystemMac.h - the File Manager queries of the Mac file module.
//
// Mac program only: the conversions between FileSpec, FSRef, FSSpec and the
// volumes' names and parameters that Files.cpp's Mac form, directory specs
// and file times share. Names are MacRoman text in the framework and HFS
// Unicode names at the File Manager.
#pragma once

#include "foundation/Files.h"

#include "carbon/Files.h"

/// The FSRef of the item spec names (its folder itself for an empty name).
/// On failure *ref is zeroed: bdNamErr for a name that cannot be an HFS
/// name, memFullErr when the shared conversion string cannot be made.
[[nodiscard]] VXErrorCode FileSpecToFSRef(const FileSpec *spec, FSRef *ref);
/// Zeroes *spec, then fills it from the item: its parent folder, its name,
/// and its type and creator ("Fldr" / "MACS" for a folder; a volume root
/// becomes the folder itself with an empty name). isFolder is optional.
[[nodiscard]] VXErrorCode FSRefToFileSpec(const FSRef *ref, FileSpec *spec, bool *isFolder);
/// A spec from a classic FSSpec with the given codes (null = none).
[[nodiscard]] VXErrorCode MacFSSpecToFileSpec(const FSSpec *fsSpec, const char *creator,
                                              const char *type, FileSpec *spec);
/// True when name in dir (dir itself for a null name) exists; ref (zeroed
/// when missing) and isFolder are optional.
bool FSObjectExists(const Directory *dir, const char *name, FSRef *ref, bool *isFolder);
/// The volume, node id and folder bit of an item; zeros on failure. Each
/// output is optional.
[[nodiscard]] VXErrorCode FSRefToCNID(const FSRef *ref, FSVolumeRefNum *vRefNum, UInt32 *nodeID,
                                      bool *isFolder);
/// The FSRef of name (length-byte MacRoman; null = the folder itself) in the
/// folder dirID of volume vRefNum.
[[nodiscard]] VXErrorCode HMakeFSRef(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param name,
                                     FSRef *ref);
/// The name of ref's volume (of vRefNum when ref is null) as MacRoman text
/// in name (256 bytes); bdNamErr when it has no MacRoman form.
[[nodiscard]] VXErrorCode GetMacVolumeName(FSVolumeRefNum vRefNum, const FSRef *ref, char *name);
/// The root folder of the volume named by path's first element (the text up
/// to its first ":"); nsvErr when there is no such volume, bdNamErr when the
/// name cannot be made into text. vRefNum is optional.
[[nodiscard]] VXErrorCode MacVolumeNameToFSRef(const char *path, FSRef *ref,
                                               FSVolumeRefNum *vRefNum);
/// The parameters of ref's volume (of vRefNum when ref is null).
[[nodiscard]] VXErrorCode GetMacVolumeParms(const FSRef *ref, FSVolumeRefNum vRefNum,
                                            GetVolParmsInfoBuffer *buf);
/// Opens a fork with a deny-mode permission. On a volume without deny modes
/// the deny bits are dropped, and a request to write on a locked volume
/// answers wPrErr (hardware) or vLckdErr (software). *forkRef is 0 unless
/// the fork was opened.
[[nodiscard]] VXErrorCode FSOpenForkDeny(const FSRef *ref, bool resourceFork, SInt8 permission,
                                         FSIORefNum *forkRef);
/// The creator and type of a package (each output optional, 0 on failure):
/// on Mac OS X Launch Services' codes of the item; before, the item must be
/// a folder with the has-bundle Finder flag (else dirNFErr) and the codes
/// are those of the target of the first alias file inside it (fnfErr when
/// there is none).
[[nodiscard]] VXErrorCode FSGetPackageType(const FSRef *ref, OSType *creator, OSType *type);
/// MacRoman text (at most 255 characters) to an HFS Unicode name; false when
/// the text is longer or the shared conversion string cannot be made.
bool CStringToHFSUnicodeString(const char *text, HFSUniStr255 *uniName);
/// An HFS Unicode name to MacRoman text (256 bytes); false with text empty
/// when a character has no MacRoman form.
bool HFSUnicodeStringToCString(const HFSUniStr255 *uniName, char *text);

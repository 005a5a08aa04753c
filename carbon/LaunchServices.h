// LaunchServices.h - what Launch Services tells about an item: its kind and codes.
//
// For a package (an application or document bundle: a folder that the
// Finder shows as one item) the type and creator are the package's own,
// not those of a folder.
#pragma once

#include "carbon/CoreFoundation.h"
#include "carbon/Files.h"

typedef UInt32 LSRequestedInfo;
inline constexpr LSRequestedInfo kLSRequestTypeCreator = 0x00000002; // filetype and creator

typedef UInt32 LSItemInfoFlags;
inline constexpr LSItemInfoFlags kLSItemInfoIsPlainFile = 0x00000001;
inline constexpr LSItemInfoFlags kLSItemInfoIsPackage = 0x00000002;
inline constexpr LSItemInfoFlags kLSItemInfoIsContainer = 0x00000008; // a folder or volume
inline constexpr LSItemInfoFlags kLSItemInfoIsAliasFile = 0x00000100;

inline constexpr OSType kLSUnknownType = 0;
inline constexpr OSType kLSUnknownCreator = 0;

struct LSItemInfoRecord {
  LSItemInfoFlags flags; // kLSItemInfo... bits
  OSType filetype;       // with kLSRequestTypeCreator: the type code (kLSUnknownType when none)
  OSType creator;        // with kLSRequestTypeCreator: the creator code (kLSUnknownCreator when none)
  CFStringRef extension; // always null: extensions are never asked for
};

/// Fills outItemInfo for the item; the codes only when inWhichInfo asks for
/// them (else they are unknown). The File Manager's error for a bad or
/// stale reference, paramErr for a null record.
OSStatus LSCopyItemInfoForRef(const FSRef *inItemRef, LSRequestedInfo inWhichInfo,
                              LSItemInfoRecord *outItemInfo);

// Aliases.h - the Alias Manager: stored references to items, and alias files.
#pragma once

#include "carbon/Files.h"

// An alias record: opaque bytes (GetAliasSize long) that may be stored and
// resolved later.
struct AliasRecord;
typedef AliasRecord *AliasPtr;
typedef AliasPtr *AliasHandle; // a Memory Manager handle (carbon/MacMemory.h)

// Mount flags.
inline constexpr unsigned long kResolveAliasFileNoUI = 0x00000001;

/// A new alias record of target in *inAlias (free it with DisposeHandle).
OSErr FSNewAliasMinimal(const FSRef *target, AliasHandle *inAlias);
/// The item an alias record names; wasChanged tells whether the record was
/// out of date. fromFile (optional) is the base of relative searches.
OSErr FSResolveAliasWithMountFlags(const FSRef *fromFile, AliasHandle inAlias, FSRef *target,
                                   Boolean *wasChanged, unsigned long mountFlags);
/// When theRef is an alias file, replaces it by its target (following
/// chains of aliases when resolveAliasChains). A file that is no alias is
/// left as it is with *wasAliased false.
OSErr FSResolveAliasFileWithMountFlags(FSRef *theRef, Boolean resolveAliasChains,
                                       Boolean *targetIsFolder, Boolean *wasAliased,
                                       unsigned long mountFlags);
/// The length of an alias record in bytes.
Size GetAliasSize(AliasHandle alias);

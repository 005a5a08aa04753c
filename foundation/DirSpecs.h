// DirSpecs.h - directory specs: folder references that survive a restart.
//
// A DirSpec is a handle that stores a folder in a form that can be kept and
// resolved again later. An empty spec is 5 bytes: a zero 32-bit word and an
// empty text. Making a spec and storing a text are shared (DirSpecs.cpp);
// the Mac form holds the folder's node id, its volume's name
// and the folder's alias record (DirSpecsMac.cpp); the Windows form holds
// the tag -1 and the folder's path (win/adapt/DirSpecsWin.cpp). Specs are
// freed with MemFree.
#pragma once

#include "foundation/Files.h"

typedef Handle DirSpec;

/// A new spec, filled from dir when dir is given; null when it cannot be
/// allocated.
DirSpec CreateDirSpec(const Directory *dir);
/// Makes spec describe dir. An invalid dir gives the empty spec and 0; any
/// failure leaves the empty spec and answers the status.
[[nodiscard]] VXErrorCode DirectoryToDirSpec(const Directory *dir, DirSpec spec);
/// Stores text after the spec's first word; anything after it is dropped.
/// The parameter status for an invalid spec or a null text; the
/// out-of-memory status leaves the spec unchanged.
[[nodiscard]] VXErrorCode SetDirSpecPath(DirSpec spec, const char *text);
/// The folder a spec describes; on failure *dir is emptied and the status
/// answered (the folder-not-found status for an empty spec or a folder that
/// is gone).
[[nodiscard]] VXErrorCode ResolveDirSpec(DirSpec spec, Directory *dir);

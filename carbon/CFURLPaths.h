// CFURLPaths.h - file URLs made from FSRefs, and their file-system paths.
//
// Companions of the URL calls in CoreFoundation.h: a URL for an existing
// item named by an FSRef, and the URL's path in the file system's own
// (POSIX) form, as the system's file calls take it.
#pragma once

#include "carbon/CoreFoundation.h"

/// A URL for the item fsRef names (a folder's URL says it is a folder); null
/// when fsRef names no existing item. The caller releases it.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef *fsRef);
/// Writes the URL's file-system path, NUL-terminated, into buffer (maxBufLen
/// bytes). False, with nothing written, when the URL names no existing item
/// or the path does not fit. resolveAgainstBase is taken as true: file URLs
/// made here have no base.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8 *buffer,
                                         CFIndex maxBufLen);

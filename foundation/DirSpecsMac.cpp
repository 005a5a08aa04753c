// DirSpecsMac.cpp - directory specs of the Mac program: node id, volume name, alias.
//
// FIXME: first compiling form; the alias records follow.
#include "foundation/DirSpecs.h"

#include "foundation/Memory.h"

DirSpec CreateDirSpec(const Directory *) { return AllocHandleClear(gGenPool, 5); }
VXErrorCode DirectoryToDirSpec(const Directory *, DirSpec) { return noErr; }
VXErrorCode SetDirSpecPath(DirSpec, const char *) { return noErr; }
VXErrorCode ResolveDirSpec(DirSpec, Directory *dir) { *dir = {}; return kStatusFolderNotFound; }

// FilesIndex.h - the Windows files layer's index of folder names
// (win/adapt/FilesIndexWin.cpp), which win/adapt/FilesWin.cpp asks before
// it asks the system. Windows only: in the Mac program the stand-in's File
// Manager keeps its own.
#pragma once

#include "foundation/Files.h"

#if VX_WINDOWS

namespace fileswin {

// --- The index of folder names ---------------------------------------------------
// A folder is named by its path as the system takes it (a drive or share
// root with its backslash, any other folder without one). Names are the
// program's ANSI names; they match ignoring case, as the system matches them.

/// What the index knows of a name.
enum class IndexAnswer {
  kUnknown, // the index cannot say (no index for the folder, or a name the system reads its own way): ask the system
  kMissing, // the folder holds no item of that name in any case
  kFound,   // the folder holds it: hostName and isFolder tell its spelling and kind
};

/// Looks name up in folder's index, reading the folder first when it has
/// none. hostName (256 bytes, optional) receives the folder's own spelling.
IndexAnswer LookUpIndexedName(const char *folder, const char *name, char *hostName, bool *isFolder);

/// Called for each item of a walk with the item's own name; false stops.
typedef bool (*IndexedNameProc)(const char *name, bool isFolder, void *userData);

/// Walks folder's names from its index (reading the folder when it has
/// none). false when the folder has no index (the caller then asks the
/// system); otherwise true, with *stopped telling whether proc stopped it.
bool WalkIndexedNames(const char *folder, IndexedNameProc proc, void *userData, bool *stopped);

/// This program made an item of that name in folder (when an item of the
/// name exists in another case, the system used that one, and the index
/// keeps it).
void NoteNameAdded(const char *folder, const char *name, bool isFolder);
/// This program removed the item of that name from folder.
void NoteNameRemoved(const char *folder, const char *name);

/// Drops every index (for tests: the next use reads each folder afresh).
void ForgetFolderIndexes();

} // namespace fileswin
#endif

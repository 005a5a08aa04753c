// DirPaths.h - served directories, their client names, and client paths.
//
// The client never sees host paths. Each served host folder has a short
// client name, and the client names a file as "NAME/FILE", or as "FILE" in
// its current directory: the first entry of the list. Changing directory
// moves an entry to the front, and that order is also the order on screen
// and in the settings file.
//
// A client name never leads outside its served folder: the file part of a
// client path may hold no path separator ("/", "\", ":"), no control
// character, must not consist of dots and blanks only (".", ".."), and must
// not name a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension,
// in any case). Such paths name no file.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"

struct LinkedList;

inline constexpr int32_t kClientNameSize = 32; // 31 characters and a NUL

// One served directory: a node of the DirPathList.
struct DirPath {
  DirPath *next;                    // list link: the next served directory
  Directory directory;              // the host folder; an invalid one stays in the list
  char clientName[kClientNameSize]; // the client's name for it, NUL-terminated
  uint8_t locked;                   // 1 = the client may not save into it
};

// The served directories in order; the first is the client's current
// directory. Owned by the program's start-up code for the whole run.
struct DirPathList {
  LinkedList *paths; // DirPath records, linked through their first field
};

/// A new empty list, or null when memory is short.
DirPathList *CreateDirPathList();
/// Frees the list and every record in it; null does nothing.
void DestroyDirPathList(DirPathList *list);
/// A new zeroed record, appended at the end of list when one is given; null
/// when memory is short.
DirPath *CreateDirPath(DirPathList *list);
/// Frees a record that is not linked into a list; null does nothing.
void DestroyDirPath(DirPath *path);
/// The first record of the list (the current directory), or null.
DirPath *FirstDirPath(const DirPathList *list);
/// The record after path, or null.
DirPath *NextDirPath(const DirPath *path);

/// Adds the folder of path (its Directory set, not yet in the list): when a
/// record already serves that folder, path is freed and that record is
/// returned; otherwise path gets a unique client name made from the folder's
/// name, is appended and returned.
DirPath *AddPathToList(DirPath *path, DirPathList *list);
/// The first record whose client name equals name ignoring case, or null.
DirPath *FindDirectory(const DirPathList *list, const char *name);
/// Makes moved the list's first record (the current directory).
void MoveDirPathToFront(DirPathList *list, DirPath *moved);

/// true when clientPath names a file in a served directory whose folder is
/// valid: spec then holds that folder and the file name (type and creator
/// empty), and *locked (optional) the directory's locked flag. On false,
/// *locked is 0.
bool BuildFileSpec(const char *clientPath, const DirPathList *list, FileSpec *spec,
                   uint8_t *locked);
/// Gives spec the spelling its folder holds for its name, when the folder
/// holds the name ignoring case: the item every file call finds under that
/// name (where several spellings exist, the exact one, else the first in
/// byte order). The name stays as it is otherwise.
void MatchHostName(FileSpec *spec);
/// true when name may be used as a host file name inside a served folder
/// (the rules above).
bool IsSafeClientFileName(const char *name);
/// true for the characters a client directory name may hold: backspace,
/// blank, ! # $ % & ' ( ) + , - digits : ; < = > ? @ capitals ^ small
/// letters.
bool IsValidClientNameChar(uint16_t ch);

// What joins a folder's path text and a name: folder paths of the Windows
// program already end in it.
#if VX_WINDOWS
inline constexpr char kHostPathSeparator = '\\';
#else
inline constexpr char kHostPathSeparator = '/';
#endif

/// The host path text of a folder into buffer (bufferSize bytes): the file
/// system's own (POSIX) path in the Mac program, the drive path with its
/// closing backslash in the Windows program. False, with buffer empty, for
/// an invalid folder or a path that does not fit.
bool MyDirectoryToPathName(const Directory *dir, char *buffer, int32_t bufferSize);
/// The platform's path text of a valid folder (DirPathsMac.cpp,
/// DirPathsWin.cpp): false when it cannot be made or does not fit.
bool FolderPathText(const Directory *dir, char *buffer, int32_t bufferSize);
/// The host path text of a file into buffer: its folder's path, the
/// separator unless that path ends in it, and the name. False, with buffer
/// empty, when the folder's path cannot be made or the whole does not fit.
bool MyGetFilePathName(const FileSpec *spec, char *buffer, int32_t bufferSize);

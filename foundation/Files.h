// Files.h - files, folders and FileSpec records.
//
// A FileSpec names a file by value: the folder that holds it, its type and
// creator as text, and its name (empty for the folder itself); it may name a
// file that does not exist yet. The Mac form (FilesMac.cpp) works on the
// File Manager with HFS path rules ("Disk:Folder:File"); the Windows form
// (win/adapt/FilesWin.cpp) works on path strings ("D:\Folder\File") and the
// Win32 file calls. Both keep one interface; statuses are the platform's
// numbers (see VXTypes.h).
//
// Names are matched ignoring case, as on both target systems.
#pragma once

#include "foundation/VXTypes.h"

// The longest name a spec holds (and, on Windows, the longest folder path):
// its 256-byte field less the terminator. Every path and name limit is
// checked against this one number.
inline constexpr size_t kMaxPathChars = 255;

#if VX_WINDOWS
// A folder path of at most 255 characters ("D:\Folder", no trailing
// backslash; a drive root may be "D:"), and a reserved word copied along.
struct Directory {
  char path[kMaxPathChars + 1]; // zero-terminated; invalid when the first 4 bytes are 0
  uint16_t reserved;            // copied with the path, otherwise unused
};
inline constexpr size_t kFileSpecTypeSize = 24; // type text: up to 23 characters
inline constexpr size_t kFileSpecCreatorSize = 6;
#else
// A folder reference: the 80 opaque bytes of the folder's FSRef. All zero
// means no folder.
struct Directory {
  uint8_t ref[80];
};
inline constexpr size_t kFileSpecTypeSize = 5; // four characters and a terminator
inline constexpr size_t kFileSpecCreatorSize = 5;
#endif

inline constexpr size_t kFileSpecNameSize = kMaxPathChars + 1; // at most 255 characters

struct FileSpec {
  Directory directory;                  // the folder that holds the item
  char type[kFileSpecTypeSize];         // file type text ("Fldr" for folders on the Mac)
  char creator[kFileSpecCreatorSize];   // creator text ("MACS" for folders on the Mac)
  char name[kFileSpecNameSize];         // the item's name; empty = the folder itself
};

// An open data file: the fork reference number (Mac) or the file HANDLE
// (Windows), in a pointer-sized slot. 0 = none.
typedef intptr_t FileRef;
inline constexpr FileRef kNoFileRef = 0;

// --- FileSpec records and folders -------------------------------------------

bool IsDirectoryInvalid(const Directory *dir);
/// 1 when spec names an existing folder, with *dir that folder; else *dir
/// is emptied and 0. spec and dir may overlap.
int FolderSpecToDirectory(const FileSpec *spec, Directory *dir);
/// 1 with the folder's own name in name (256 bytes), 0 when dir is no folder.
int GetDirectoryName(const Directory *dir, char *name);
bool EqualDirectories(const Directory *a, const Directory *b);
/// True when the item exists; *isFolder (optional) tells whether it is a folder.
bool VXFileExists(const FileSpec *spec, bool *isFolder);
/// The spelling spec's folder holds for its name, matched ignoring case as
/// every file call matches it, into name (256 bytes); false, with name
/// untouched, when the folder holds no item of that name.
bool GetHostItemName(const FileSpec *spec, char *name);
/// Resolves an alias (Mac) or shortcut (.lnk, Windows) in place.
[[nodiscard]] VXErrorCode ResolveFileSpec(FileSpec *spec, bool *wasAlias, bool *isFolder);
/// Creates the folder spec names; on success spec becomes the new folder.
[[nodiscard]] VXErrorCode VXCreateDirectory(FileSpec *spec);
/// The running application (left unchanged when unknown).
void GetApplicationFileSpec(FileSpec *spec);
/// The spec of fileName in the preferences folder (optionally in subfolder,
/// created when create is set). Failures zero the spec.
[[nodiscard]] VXErrorCode VXBuildPreferenceFileSpec(const char *fileName, const char *subfolder,
                                                    bool create, FileSpec *spec);

// --- Paths ------------------------------------------------------------------

/// 1 with spec filled, 0 on failure. Relative paths need base.
int PathNameToFileSpec(const Directory *base, const char *path, FileSpec *spec);
int PathNameToDirectory(const Directory *base, const char *path, Directory *dir);
/// The full path of spec (of its folder alone with folderOnly) into buf;
/// answers the size needed including the terminator, 0 on failure. A buffer
/// that is too small is left empty.
int32_t FileSpecToFullPath(const FileSpec *spec, char *buf, bool folderOnly, int32_t bufSize);
int16_t DirectoryToPathName(const Directory *dir, char *buf, int32_t bufSize);

// --- Open files (the position is the mark) -------------------------------------

/// Opens the data file read-only, or for reading and writing while denying
/// other writers. On failure *ref = 0.
[[nodiscard]] VXErrorCode OpenDataFile(const FileSpec *spec, bool readOnly, FileRef *ref);
/// Flushes (flushVolume) and/or closes. With close set the file is closed
/// even when the flush fails; the flush error is then returned.
[[nodiscard]] VXErrorCode CloseAndOrFlushDataFile(FileRef ref, bool close, bool flushVolume);
/// Reads up to *count bytes; *count = bytes read; end-of-file status when short.
[[nodiscard]] VXErrorCode ReadFromFile(FileRef ref, void *buf, int32_t *count);
[[nodiscard]] VXErrorCode WriteToFile(FileRef ref, const void *buf, int32_t *count);
[[nodiscard]] VXErrorCode GetFileMark(FileRef ref, int32_t *pos);
[[nodiscard]] VXErrorCode SetFileMark(FileRef ref, int32_t pos, bool fromMark);
[[nodiscard]] VXErrorCode GetFileEOF(FileRef ref, int32_t *length);
[[nodiscard]] VXErrorCode SetFileEOF(FileRef ref, int32_t length);
/// Creates an empty data file with the given codes (null = none). An existing
/// file is kept (Mac: when the type matches and keepIfSameType is set or the
/// creator matches; Windows: always); otherwise it is replaced by an empty
/// one with its creation date, and never lost when the new one cannot be made.
[[nodiscard]] VXErrorCode CreateDataFile(FileSpec *spec, const char *creator, const char *type,
                                         bool keepIfSameType);

// --- Replacing files safely ------------------------------------------------------

/// A spec for a fresh, unused name in target's folder, for writing a file
/// that will replace target.
[[nodiscard]] VXErrorCode MakeTemporaryFileSpec(const FileSpec *target, FileSpec *temp);
/// true when name has the form MakeTemporaryFileSpec gives its names, so
/// that listings can leave out a temporary file that was left behind.
bool IsTemporaryFileName(const char *name);
/// Puts temp in the place of target in one step (target may not exist); the
/// old target is gone only once the new one is in place.
[[nodiscard]] VXErrorCode ReplaceDataFile(const FileSpec *temp, const FileSpec *target);
/// Deletes a file (not a folder).
[[nodiscard]] VXErrorCode DeleteDataFile(const FileSpec *spec);

// --- Enumeration ------------------------------------------------------------------

/// Called for each item; catalogBlock is the platform's record of the item.
/// Returns true to go on.
typedef bool (*EnumFilesProc)(const FileSpec *spec, bool isFolder, bool wasAlias,
                              const void *catalogBlock, void *userData);
/// Walks dir's items. 0 at the end, the cancelled status when proc answered
/// false, else the error.
[[nodiscard]] VXErrorCode EnumFiles(const Directory *dir, EnumFilesProc proc, bool resolveAliases,
                                    void *userData);
/// Walks dir's items for their names alone, as a listing needs them: proc
/// gets a spec of dir and the item's name (type and creator empty; folders
/// too are named in dir; no alias is resolved) and whether it is a folder.
/// What the platform must look up for each item beyond that is skipped, and
/// catalogBlock may be null (on Windows the names come from an index).
/// Results as EnumFiles.
[[nodiscard]] VXErrorCode EnumFileNames(const Directory *dir, EnumFilesProc proc, void *userData);

#if VX_WINDOWS
// --- Windows paths ------------------------------------------------------------
// The Windows form touches an item by its name relative to the process's
// current directory: each call makes the spec's folder current and restores
// the previous one before it returns.

/// Makes spec's folder the current directory ("D:" means the drive's root).
/// With previous, the current directory is stored there first (without its
/// trailing backslash; left empty when it is longer than 255 characters).
/// 3 for an invalid folder, else 0 or the system's error.
[[nodiscard]] VXErrorCode SetCurrentDirectoryToSpec(const FileSpec *spec, Directory *previous);
/// Joins relative onto base, a path ending in its separator ("\" in
/// backslash mode, ":" in the Mac form) held in baseSize bytes. An absolute
/// relative path replaces base; "..\" (an empty element in the Mac form)
/// climbs one folder but never above the drive, share or volume. 1, or 0
/// with base emptied (no separator at its end, a climb past the root, an
/// empty element in backslash mode, an element above 255 characters, no room).
int AppendRelativePath(char *base, int32_t baseSize, const char *relative, bool backslashMode);
/// The length of a network prefix "\\server\share\" at the start of path,
/// its last backslash included; 0 when path has none.
int32_t VDRGetUNCPrefixLength(const char *path);
/// Where GetApplicationFileSpec finds the application: the directory spec
/// of its folder (borrowed: it must stay valid until replaced) and its name
/// (at most 63 characters, copied). Until this is called, or after a null
/// folder, the folder and file name of the running executable are used.
void SetApplicationDirSpec(Handle folder, const char *name);
#endif

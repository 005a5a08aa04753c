// Settings.h - the settings file: the served directories between runs.
//
// The file "Tolvane Server Settings" in the user's preferences folder holds
// the served-directory list, read once at start-up and written once at quit.
// All numbers are big-endian:
//
//   32 zero bytes (not read back)
//   per served directory, in list order (the current directory first):
//     host path     u16 length + bytes: the folder's full path
//                   (DirectoryToPathName), no terminator
//     client name   u16 length + bytes, at most 31 characters
//     flag count    byte, written as 1
//     flags         flag count bytes; the first is the locked flag (1 locked)
//   u16 0: an empty path ends the records
//
// The file is replaced whole: it is written under a temporary name in the
// same folder and renamed over the old one only once complete, so a failed
// write leaves the previous settings as they were.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"

struct DirPathList;
struct Stream;

inline constexpr char kSettingsFileName[] = "Tolvane Server Settings";
inline constexpr char kSettingsFileType[] = "pref";    // the Mac file type
inline constexpr char kSettingsFileCreator[] = "TOLV"; // the Mac creator
inline constexpr int32_t kSettingsHeaderSize = 32;     // zero bytes before the records
// The longest host path kept: a path read back is cut to this length, and
// every path up to it is written.
inline constexpr int32_t kSettingsMaxPathLength = 499;

/// Writes list to the settings file in the preferences folder (made when
/// missing). Returns 0 or the first error; nothing is done without a list.
/// The caller shows a failure to the user.
[[nodiscard]] VXErrorCode SavePathList(const DirPathList *list);
/// Reads the settings file into a new list in *list (see LoadPathListFrom).
[[nodiscard]] VXErrorCode LoadPathList(DirPathList **list);

/// Writes list as a settings file to spec, through a temporary file in
/// spec's folder. A directory whose path cannot be made (its folder is gone)
/// or is longer than kSettingsMaxPathLength is left out. 0 or the first
/// error; on an error spec's old file is untouched.
[[nodiscard]] VXErrorCode SavePathListTo(const FileSpec *spec, const DirPathList *list);
/// Reads the settings file spec into a new list in *list, owned by the
/// caller. Returns 0 when the whole file was read. When the file is damaged
/// or cut short, the records before the damage are in the list and the
/// error is returned; *list is null only when the file cannot be opened or
/// memory is short.
[[nodiscard]] VXErrorCode LoadPathListFrom(const FileSpec *spec, DirPathList **list);
/// Empties list and appends the records read from stream, at the first
/// record, up to the empty path that ends them. On an error the records
/// read before it stay in the list; a record cut short is dropped. A path
/// that names no folder gives an invalid Directory, kept in the list.
[[nodiscard]] VXErrorCode ReadDirPaths(Stream *stream, DirPathList *list);

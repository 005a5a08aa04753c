// Requests.h - the handlers of the client's requests and the host file-type
// tables.
//
// Directory requests (DirRequests.cpp): "D" lists the served directories,
// "F" the files of one, "$" hands out the listing one name at a time, "C"
// changes the current directory. Loading and input (LoadRequests.cpp): "L"
// loads a whole file under file number 0, "O" with an input mode opens one
// for sequential reading, "N" prepares the next block, "G" sends it. Saving
// and output (SaveRequests.cpp): "S" and "O" with an output mode open a
// file, "W" hands over a block ("w" again after a checksum mismatch), and
// the empty block stores the file.
//
// Handlers answer on the engine's port, report each step to the activity log
// and never end the request loop themselves; their failures reach the client
// as status bytes. Each answers noErr, or the line's error when its reply
// could not be written (the request loop then ends and logs it).
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"
#include "server/FCB.h"
#include "server/Providers.h"
#include "server/SerialLink.h"
#include "server/ServerContext.h"

#include <span>

// Platform statuses that the requests turn into status bytes.
#if VX_WINDOWS
inline constexpr VXErrorCode kReadBusyStatuses[] = {32, 170};   // sharing violation, busy
inline constexpr VXErrorCode kSaveBusyStatuses[] = {32};        // sharing violation
inline constexpr VXErrorCode kSaveLockedStatuses[] = {5, 19, 33}; // access denied, write protect, lock violation
#else
inline constexpr VXErrorCode kReadBusyStatuses[] = {-47, -49};  // file busy, open for writing
inline constexpr VXErrorCode kSaveBusyStatuses[] = {-49};       // open for writing
inline constexpr VXErrorCode kSaveLockedStatuses[] = {-54, -46, -44}; // locked file, locked or write-protected volume
#endif

// Buffer of a host path text for the log: room for any path the host makes,
// so that a path too long for a log line is cut there, not left out.
inline constexpr int32_t kLogPathSize = 2048;
inline constexpr int32_t kMaxListedNameLength = 63; // characters of a listing name the client takes

// One row of a host file-type table: which requested types a host file
// with that extension serves, and how it is read or written.
struct FileTypeEntry {
  char extension[8];     // with its dot, NUL-padded; empty = any extension
  FileTypeMask typeMask; // the requested types (FileTypeMask bits) the row may serve
  uint8_t reserved;      // 0
  FileOpenerProc opener; // reading rows: opens the file; null in saving rows
  FileSaverProc saver;   // saving rows: writes the file; null in reading rows
};

// The type masks of the file-type tables' rows: the whole-file types a row
// serves, and kFileTypeAppend for every sequential access.
inline constexpr FileTypeMask kRecordingTypes =
    kFileTypeAppend | kFileTypeBasic | kFileTypeData | kFileTypeMachineCode | kFileTypeArray;
inline constexpr FileTypeMask kCassetteTypes =
    kFileTypeAppend | kFileTypeBasic | kFileTypeData | kFileTypeMachineCode;
inline constexpr FileTypeMask kC10Types = kFileTypeBasic | kFileTypeMachineCode | kFileTypeArray;
inline constexpr FileTypeMask kDataTypes = kFileTypeAppend | kFileTypeData;

inline constexpr int kFileTypeCount = 14;
inline constexpr int kSaveFileTypeCount = 9;
/// How host files are read: rows with extensions first, then one row per type.
extern const FileTypeEntry gFileTypesTable[kFileTypeCount];
/// How saved files are written.
extern const FileTypeEntry gSaveFileTypesTable[kSaveFileTypeCount];

/// The status byte of an opener's failure: 52 when the file is busy or open
/// for writing, 50 when its data is damaged, 36 for anything else.
uint8_t OpenerErrorStatus(VXErrorCode err);
/// The status byte of a failure to make a host file ready for saving: 0 for
/// success, 42 when the file is locked or its volume locked or
/// write-protected, 52 when it is open for writing elsewhere, 46 otherwise.
uint8_t SaveOpenErrorStatus(VXErrorCode err);

/// true when err is one of statuses.
bool IsStatusIn(VXErrorCode err, std::span<const VXErrorCode> statuses);
/// true when two extensions (with their dots) are equal ignoring case.
bool SameExtension(const char *a, const char *b);

/// Logs lead and the error's text (or its number) as one line.
void LogErrorLine(ServerEngine *engine, const char *lead, VXErrorCode err);
/// Logs the "  Host Path:  " line of a file, when its path can be made.
void LogFileHostPath(ServerEngine *engine, const FileSpec *spec);
/// Logs the "  Host Path:  " line of a folder, when its path can be made.
void LogFolderHostPath(ServerEngine *engine, const Directory *dir);

// --- Directory requests ----------------------------------------------------------------

/// "D" and "F": with start flag 0 builds a new listing (the served
/// directories' client names, or the files of the named or current
/// directory); then replies the status (0, or 40 for an unlisted directory)
/// and the length of the current name (at most 63; 0 when none is left).
[[nodiscard]] VXErrorCode DirRequest(ServerEngine *engine, const Request *request, const char *name);
/// "$": sends the current listing name, upper-cased (at most 63 characters),
/// and moves on; nothing when no name is left.
[[nodiscard]] VXErrorCode ReturnDirString(ServerEngine *engine);
/// "C": empties the listing, makes the named directory current (moving it to
/// the front of the list), and replies 0, or 40 when there is none.
[[nodiscard]] VXErrorCode ChangeDirectory(ServerEngine *engine, const Request *request, const char *name);
/// Enumeration procedure of "F" (userData: the engine): adds a file's name
/// to the listing being built; folders and the server's own temporary
/// files are left out. Always goes on.
bool CollectDirItems(const FileSpec *spec, bool isFolder, bool wasAlias, const void *catalogBlock,
                     void *userData);
/// Frees the engine's listing (the engine's end).
void DisposeDirItems(ServerEngine *engine);

// --- Loading and input ------------------------------------------------------------------

/// Opens the host file for reading under the file number of the request's
/// mode and builds its provider chain. Returns the status byte; *fcb is the
/// opened FCB, or null (the FCB of that number is then closed).
uint8_t OpenRead(ServerEngine *engine, const Request *request, const char *name, FCB **fcb);
/// Reads the next block into the FCB. Returns 0, or the failure status (the
/// conversion error 2 or 56, 50 for damaged data, 46 for other errors),
/// which the FCB then also keeps as the status of its empty block.
uint8_t PrepNextBlock(FCB *fcb);
/// "L": opens the file and replies the header of its first block, or five 0
/// bytes and the status.
[[nodiscard]] VXErrorCode LoadFileRequest(ServerEngine *engine, const Request *request, const char *name);
/// "O" with an input mode: opens the file and replies the status.
[[nodiscard]] VXErrorCode OpenInputRequest(ServerEngine *engine, const Request *request, const char *name);
/// "N": replies the header of the next block; the empty block closes the
/// file. Nothing for a file that is not open.
[[nodiscard]] VXErrorCode NextBlockRequest(ServerEngine *engine, uint8_t fileNumber);
/// "G": sends the prepared block's bytes; a file without one is logged.
[[nodiscard]] VXErrorCode BlockDataRequest(ServerEngine *engine, uint8_t fileNumber);

// --- Saving and output ----------------------------------------------------------------------

/// "S", and "O" with an output or append mode: opens the host file for
/// saving (creating it empty when it is new) and replies the status.
[[nodiscard]] VXErrorCode OpenOutputRequest(ServerEngine *engine, const Request *request, const char *name);
/// "W" and "w": reads a block into the FCB and replies its checksum; the
/// empty block stores the file. Nothing for a file that is not open for
/// saving or a block above 1024 bytes (waiting input is then read away).
[[nodiscard]] VXErrorCode WriteBlockRequest(ServerEngine *engine, const Request *request);

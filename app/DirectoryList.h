// DirectoryList.h - the Directories view: the served directories as an
// editable list of three columns (a lock, the client name, the host path).
// Row n is the n-th record of the context's DirPathList. The user adds
// folders (the Add Directory button or command), removes the selected rows
// (a deletion key or Clear), toggles a row's lock by clicking its first
// column, edits a client name in place, and re-chooses a row's folder by
// double-clicking it.
#pragma once

#include "foundation/Files.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListView.h"
#include "framework/window/VXEvents.h"

#include <cstdint>

struct ServerContext;
struct DirPathList;

// Columns and layout of the list (pixels).
inline constexpr int16_t kLockColumnLeft = 0;
inline constexpr int16_t kNameColumnLeft = 24;
inline constexpr int16_t kPathColumnLeft = 180;
inline constexpr int16_t kListHeaderHeight = 22;
inline constexpr int32_t kListPadWidth = 1200;
inline constexpr int32_t kListPadHeight = 20;
inline constexpr int16_t kLockIconId = 2101;
inline constexpr uint32_t kPathListFlags = kListMultipleSelection | kListEditableCells | kListClickToggles;
inline constexpr char kInvalidPathText[] = " -- invalid path --";

/// Redraws the whole list when the Directories view is shown.
void InvalDirectoryList(ServerContext *context);
/// Serves a folder, shows the Directories view and starts editing the
/// row's client name.
void AddDirectory(ServerContext *context, const Directory *directory);
/// Asks for a folder ("Choose a Directory"); true with *directory set when
/// one was chosen. With rechoose the dialog starts at *directory.
bool AskSelectFolder(Directory *directory, bool rechoose);
/// Asks for a folder and serves it.
void AskAddDirectory(ServerContext *context);
/// Removes the selected rows and their records.
void DeleteSelectedPaths(ServerContext *context);
/// Whether a character may be pasted into a client name.
uint8_t ClientNamePasteFilter(const char *character);
/// The text of a cell (column 1 the client name, 2 the host path) into
/// buffer; false when the row's folder is invalid (its path cell then
/// reads kInvalidPathText).
bool GetPathFieldString(const DirPathList *list, int32_t row, int16_t column, char *buffer,
                        int32_t size);
/// The rectangle of a cell in the view (row < 0: relative to its row).
void CalcPathFieldRect(VXWindow *window, int32_t row, int16_t column, int16_t width,
                       int16_t rowHeight, Rect *out);
/// The view handler of the Directories view.
uint8_t PathListViewHandler(VXWindow *window, VXEvent *event);
/// The list's hook.
int32_t PathListViewHook(VXWindow *window, int16_t message, ListViewHookRecord *record);
/// Fills the list view with one row per served directory.
void FillDirectoryRows(ServerContext *context);

/// A served folder that is gone is drawn in red.
inline constexpr VXColor kInvalidPathColor = kVXColorRed | 0xFF0000;
/// A selected row's colour: the Mac's highlight colour, or the system's
/// highlight colour in the Windows program (each program's form).
VXColor SelectedRowColor();
/// The colour of a row's texts: a path that is gone in red on the Mac; every
/// text of a selected row in the system's highlight text colour in the
/// Windows program (each program's form).
VXColor RowTextColor(bool selected, bool valid);
/// The shell's file-drop procedure: the Windows program serves dropped
/// folders; the Mac takes drops through the Drag Manager and ignores it.
void ShellDropHandler(const FileSpec *file, VXWindow *window, int32_t index, int32_t count);
/// Folders dropped on the window (the Mac's Drag Manager handlers): on
/// while the Directories view is shown.
void InstallDirectoryDrop(ServerContext *context, bool on);

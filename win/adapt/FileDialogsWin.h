// FileDialogsWin.h - the Windows program's file dialogs: the folder dialog, filter lists, and the entry points tests replace.
//
// The type argument of the file dialogs is a filter text here: pairs of a
// description and a pattern, each followed by "|" ("Text (*.txt)|*.txt|");
// a text without "|" (a type code such as "TEXT") lists all files.
#pragma once

#include "framework/draw/FileDialogs.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#undef DrawText
#undef FindWindow

/// One folder; spec is in-out (its folder). Answers whether one was chosen.
bool VXAskFolder(HWND owner, const char *title, bool startAtSpec, FileSpec *spec);

/// The common dialog's double-NUL filter list of a filter text into list
/// (listSize bytes) and the default extension into extension (extSize
/// bytes; empty when the first pattern lists several or has a wildcard).
/// False, with both empty, when the text has no "|" or does not fit.
bool BuildFileFilterList(const char *filterText, char *list, size_t listSize, char *extension, size_t extSize);
/// Appends a backslash when missing and size allows.
void DlgAddBackslash(char *path, size_t size);
/// Removes one trailing backslash.
void DlgStripBackslash(char *path);

/// The folder the dialogs remember (empty at start), without a trailing backslash.
const char *VXRememberedDialogFolder();
void VXSetRememberedDialogFolder(const char *path);

// --- For tests ------------------------------------------------------------------------------------

/// The system calls of the dialogs; tests replace them to answer without
/// a dialog, or to inject a failure.
struct VXFileDialogCalls {
  BOOL(WINAPI *getOpenFileName)(LPOPENFILENAMEA);      // GetOpenFileNameA
  BOOL(WINAPI *getSaveFileName)(LPOPENFILENAMEA);      // GetSaveFileNameA
  DWORD(WINAPI *extendedError)();                      // CommDlgExtendedError
  PIDLIST_ABSOLUTE(WINAPI *browseForFolder)(LPBROWSEINFOA); // SHBrowseForFolderA
};
/// The calls in use; null restores the system's.
void VXSetFileDialogCalls(const VXFileDialogCalls *calls);

enum : int {
  kVXDialogOpen = 0,   // an open dialog is ready
  kVXDialogSave = 1,   // a save dialog is ready
  kVXDialogFolder = 2, // a folder dialog is ready
};
/// Called once a real dialog is shown and ready, with its window, so that a
/// test can fill it in and close it as a person would.
typedef void (*VXFileDialogReadyHook)(HWND dialog, int kind, void *reference);
void VXSetFileDialogReadyHook(VXFileDialogReadyHook hook, void *reference);

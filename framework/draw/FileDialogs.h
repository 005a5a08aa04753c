// FileDialogs.h - asking the user for files and folders: the open, open-several and save dialogs, with a filter and a popup of the client's for the next dialog.
//
// Every call takes the caller's FileSpec in and out: the dialog may start
// at its folder, and the folder the user last looked at is written back so
// that the next dialog, asked to start there, opens there.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"

// VXAskFileOpen and VXAskOpenFiles flags.
inline constexpr uint32_t kVXAskStartAtSpec = 0x1;     // start at the spec's folder
inline constexpr uint32_t kVXAskMultipleFiles = 0x2;   // allow several files
inline constexpr uint32_t kVXAskSelectLocation = 0x4;  // select the folder inside its parent
inline constexpr uint32_t kVXAskDefaultName = 0x8;     // the spec's name is the default name (Windows)

/// The type that asks for a folder.
inline constexpr const char *kVXFolderType = "Fldr";
/// At most this many four-character codes of a type list are used.
inline constexpr int kVXMaxDialogTypes = 16;
/// At most this many labels of a client popup are shown.
inline constexpr int kVXMaxPopupItems = 16;
/// No initial popup item.
inline constexpr int16_t kVXNoPopupItem = 255;

/// Whether an item is shown in the next open dialog.
typedef bool (*VXOpenFilesFilterProc)(const FileSpec *item, void *reference);
/// One entry of a client popup.
struct VXNavPopupItem {
  int32_t value;     // the client's value
  const char *label; // the label shown
};
/// A popup item was chosen: index and value of the entry; in a save dialog
/// name (256 bytes) holds the file name, which the handler may change, and
/// range (two values) receives the part of it to select. Answers whether
/// the name changed.
typedef bool (*VXNavPopupHandler)(int16_t index, int32_t value, char *name, int16_t *range,
                                  void *reference);
/// One chosen file of VXAskOpenFiles, index from 0 of count; a non-zero
/// answer stops the walk and becomes the result.
typedef VXErrorCode (*VXOpenFilesCallback)(const FileSpec *spec, int32_t index, int32_t count,
                                           void *userData);

/// One existing file of the types (a string of four-character codes; null
/// or empty: all), or a folder for the type "Fldr". Answers whether one
/// was chosen; spec receives it.
bool VXAskFileOpen(const char *title, const char *typeList, uint32_t flags, FileSpec *spec,
                   int16_t *filterIndex);
/// One or more files, each handed to callback. Answers 0, the first error,
/// or what the callback answered; a cancelled dialog is 0 with no call.
VXErrorCode VXAskOpenFiles(const char *title, const char *typeList, uint32_t flags, FileSpec *start,
                           int16_t *filterIndex, const char *defaultName, const char *actionLabel,
                           VXOpenFilesCallback callback, void *userData);
/// A folder and a name for a new file of the creator and type texts. spec
/// is cleared and receives them; answers whether a folder and a non-empty
/// name were chosen. filterIndex is the Windows program's.
bool VXAskFileSave(const char *title, const char *defaultName, const char *creator,
                   const char *type, bool startAtSpec, FileSpec *spec, int16_t *filterIndex);
/// A filter for the next open dialog (null: none).
void VXInstallMacOpenFilesFilter(VXOpenFilesFilterProc filter, void *reference);
/// A popup for the next dialog; the entries must live until it ends.
void VXInstallMacNavPopup(const VXNavPopupItem *entries, int16_t count, int16_t initialItem,
                          VXNavPopupHandler handler, void *reference);
/// Copies the chosen spec to destination (a FileSpec); answers 0.
VXErrorCode SimpleOpenFileHandler(const FileSpec *spec, int32_t index, int32_t count,
                                  void *destination);

// The client's filter and popup for the next dialog.
extern VXOpenFilesFilterProc gClientFilterProc;
extern void *gClientFilterReference;
extern const VXNavPopupItem *gClientPopupItems;
extern int16_t gClientPopupCount;
extern VXNavPopupHandler gClientPopupHandler;
extern void *gClientPopupReference;
extern int16_t gClientInitialPopupItem;

// FileDialogsWin.cpp - the open, save and folder dialogs over the system's common dialogs (the Windows program).
//
// One remembered folder serves every dialog: it is where a dialog starts
// unless it is asked to start at the caller's spec, and it follows the
// folder the user looks at. A dialog answered false is a cancel only when
// CommDlgExtendedError says 0; any other answer is an error, and is
// reported as one. The client's filter and popup are the Mac program's;
// the Windows dialogs list files by the filter text instead.
//
// Divisions: filter lists and paths; the remembered and start folders; the
// dialog hook; open; folder; save.
#include "win/adapt/FileDialogsWin.h"

#include "framework/draw/ErrorReport.h"

#include "foundation/Memory.h"

#include <cderr.h>
#include <commctrl.h>

#include <cstring>

namespace {

constexpr VXErrorCode kCancelled = 995;            // ERROR_OPERATION_ABORTED
constexpr VXErrorCode kBufferTooSmall = 122;       // ERROR_INSUFFICIENT_BUFFER
constexpr VXErrorCode kBadName = 123;              // ERROR_INVALID_NAME
constexpr VXErrorCode kDialogFailed = 1359;        // ERROR_INTERNAL_ERROR
constexpr int32_t kOpenResultBytes = 2048;         // the open dialog's result buffer
constexpr int32_t kOpenResultSlack = 4;            // kept zero after the usable part
constexpr size_t kSaveNameBytes = 400;             // the save dialog's name buffer
constexpr size_t kFolderBytes = kMaxPathChars + 1; // a folder path and its terminator
constexpr size_t kFilterBytes = 1024;              // a filter list
constexpr size_t kExtensionBytes = 32;             // a default extension

constexpr DWORD kOpenFlags =
    OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
static_assert(kOpenFlags == 0x881824 && kSaveFlags == 0x80826);

const VXFileDialogCalls kSystemCalls = {
    GetOpenFileNameA,     // getOpenFileName
    GetSaveFileNameA,     // getSaveFileName
    CommDlgExtendedError, // extendedError
    SHBrowseForFolderA,   // browseForFolder
};
const VXFileDialogCalls *gCalls = &kSystemCalls;

VXFileDialogReadyHook gReadyHook = nullptr;
void *gReadyReference = nullptr;

char gRememberedFolder[kFolderBytes]; // empty at start

// Copies at most size - 1 bytes of src and terminates.
void copyBounded(char *dst, const char *src, size_t size) {
  if (!size)
    return;
  const size_t n = src ? strnlen(src, size - 1) : 0;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

bool hasWildcard(const char *text, size_t length) {
  for (size_t k = 0; k < length; ++k)
    if (text[k] == '*' || text[k] == '?')
      return true;
  return false;
}

} // namespace

// --- Filter lists and paths --------------------------------------------------------------------------

// BuildFileFilterList: every piece that ends in "|", then a last piece
// without one, each followed by a NUL, and one more NUL; a description
// without its pattern is dropped, since the dialog reads the list in pairs.
bool BuildFileFilterList(const char *filterText, char *list, size_t listSize, char *extension,
                         size_t extSize) {
  if (listSize)
    list[0] = 0;
  if (extSize)
    extension[0] = 0;
  if (!filterText || !std::strchr(filterText, '|') || listSize < 2)
    return false;
  size_t used = 0;
  int pieces = 0;
  size_t lastPairEnd = 0;
  const char *firstPattern = nullptr;
  size_t firstPatternLength = 0;
  for (const char *p = filterText; *p;) {
    const char *bar = std::strchr(p, '|');
    const size_t length = bar ? size_t(bar - p) : std::strlen(p);
    if (used + length + 2 > listSize) {
      list[0] = list[1] = 0;
      return false;
    }
    std::memcpy(list + used, p, length);
    used += length;
    list[used++] = 0;
    if (++pieces % 2 == 0)
      lastPairEnd = used;
    if (pieces == 2) {
      firstPattern = p;
      firstPatternLength = length;
    }
    p = bar ? bar + 1 : p + length;
  }
  used = lastPairEnd;
  list[used] = 0;
  if (used == 0)
    return false;
  if (const char *dot = firstPattern ? static_cast<const char *>(std::memchr(firstPattern, '.', firstPatternLength))
                                     : nullptr) {
    const size_t length = firstPatternLength - size_t(dot + 1 - firstPattern);
    const char *ext = dot + 1;
    if (!std::memchr(ext, ';', length) && !hasWildcard(ext, length) && length < extSize) {
      std::memcpy(extension, ext, length);
      extension[length] = 0;
    }
  }
  return true;
}

void DlgAddBackslash(char *path, size_t size) {
  const size_t length = strnlen(path, size);
  if (length + 1 < size && (length == 0 || path[length - 1] != '\\')) {
    path[length] = '\\';
    path[length + 1] = 0;
  }
}

void DlgStripBackslash(char *path) {
  const size_t length = std::strlen(path);
  if (length && path[length - 1] == '\\')
    path[length - 1] = 0;
}

// --- The remembered and start folders ----------------------------------------------------------------

const char *VXRememberedDialogFolder() { return gRememberedFolder; }

void VXSetRememberedDialogFolder(const char *path) {
  char folder[kFolderBytes];
  copyBounded(folder, path, sizeof folder);
  DlgStripBackslash(folder);
  std::memcpy(gRememberedFolder, folder, sizeof folder);
}

void VXSetFileDialogCalls(const VXFileDialogCalls *calls) { gCalls = calls ? calls : &kSystemCalls; }

void VXSetFileDialogReadyHook(VXFileDialogReadyHook hook, void *reference) {
  gReadyHook = hook;
  gReadyReference = reference;
}

namespace {

void programFolder(Directory *out) {
  FileSpec program;
  std::memset(&program, 0, sizeof program);
  GetApplicationFileSpec(&program);
  *out = program.directory;
}

// The start folder into path (kFolderBytes): the spec's when asked, else
// the remembered one, else the program's (also written into the spec when
// intoSpec).
void startFolder(FileSpec *spec, bool atSpec, bool intoSpec, char *path) {
  if (atSpec && spec && spec->directory.path[0]) {
    copyBounded(path, spec->directory.path, kFolderBytes);
    return;
  }
  if (gRememberedFolder[0]) {
    copyBounded(path, gRememberedFolder, kFolderBytes);
    return;
  }
  Directory program;
  programFolder(&program);
  copyBounded(path, program.path, kFolderBytes);
  if (intoSpec && spec)
    spec->directory = program;
}

// The caller's spec follows the remembered folder.
void moveSpecToRememberedFolder(FileSpec *spec) {
  if (spec && gRememberedFolder[0]) {
    copyBounded(spec->directory.path, gRememberedFolder, sizeof spec->directory.path);
  }
}

// The program's front window: the active one (the frame, for documents).
HWND ownerWindow() { return GetActiveWindow(); }

// A false answer: a cancel when the extended error is 0, else the error.
VXErrorCode failureOf(DWORD extended) {
  switch (extended) {
  case 0:
    return kCancelled;
  case CDERR_MEMALLOCFAILURE:
  case CDERR_MEMLOCKFAILURE:
    return kStatusNoMemory;
  case FNERR_BUFFERTOOSMALL:
    return kBufferTooSmall;
  case FNERR_INVALIDFILENAME:
    return kBadName;
  default:
    return kDialogFailed;
  }
}

// --- The dialog hook -----------------------------------------------------------------------------------

void rememberViewedFolder(HWND dialog) {
  char folder[MAX_PATH] = {};
  // The folder the dialog shows; the process's current directory follows it
  // on the system, but not under every implementation of the dialog.
  if (SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, LPARAM(folder)) <= 0)
    GetCurrentDirectoryA(sizeof folder, folder);
  if (folder[0] && std::strlen(folder) < kFolderBytes)
    VXSetRememberedDialogFolder(folder);
}

// Centres the dialog over its owner when that place lies wholly on a
// screen (the rect narrowed by 4 pixels a side horizontally and 8
// vertically), without sizing, ordering or activating it.
void centreOverOwner(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  RECT d, o;
  if (!owner || !GetWindowRect(dialog, &d) || !GetWindowRect(owner, &o))
    return;
  const LONG width = d.right - d.left, height = d.bottom - d.top;
  RECT centred;
  centred.left = o.left + ((o.right - o.left) - width) / 2;
  centred.top = o.top + ((o.bottom - o.top) - height) / 2;
  centred.right = centred.left + width;
  centred.bottom = centred.top + height;
  RECT narrowed = {centred.left + 4, centred.top + 8, centred.right - 4, centred.bottom - 8};
  HMONITOR monitor = MonitorFromRect(&narrowed, MONITOR_DEFAULTTONULL);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoA(monitor, &info))
    return;
  const RECT &screen = info.rcMonitor;
  if (narrowed.left < screen.left || narrowed.top < screen.top || narrowed.right > screen.right ||
      narrowed.bottom > screen.bottom)
    return;
  SetWindowPos(dialog, nullptr, centred.left, centred.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// The hook of the open and save dialogs; hdlg is the hook's child of the
// explorer dialog. It lets the dialog handle every message.
UINT_PTR CALLBACK dialogHook(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    SetWindowLongPtrA(hdlg, DWLP_USER, LONG_PTR(reinterpret_cast<const OPENFILENAMEA *>(lParam)->lCustData));
    break;
  case WM_NOTIFY: {
    const auto *note = reinterpret_cast<const OFNOTIFYA *>(lParam);
    HWND dialog = GetParent(hdlg);
    if (note->hdr.code == CDN_INITDONE) {
      centreOverOwner(dialog);
      if (gReadyHook)
        gReadyHook(dialog, int(GetWindowLongPtrA(hdlg, DWLP_USER)), gReadyReference);
    } else if (note->hdr.code == CDN_FOLDERCHANGE) {
      rememberViewedFolder(dialog);
    }
    break;
  }
  case WM_COMMAND:
    if (HIWORD(wParam) == 0 || HIWORD(wParam) == 2)
      rememberViewedFolder(GetParent(hdlg));
    break;
  default:
    break;
  }
  return 0;
}

void prepareDialog(OPENFILENAMEA *ofn, const char *filterList, const char *extension, int16_t *filterIndex,
                   const char *title, const char *initialFolder, int kind) {
  std::memset(ofn, 0, sizeof *ofn);
  ofn->lStructSize = sizeof *ofn;
  ofn->hwndOwner = ownerWindow();
  ofn->lpstrFilter = filterList[0] ? filterList : nullptr;
  ofn->nFilterIndex = DWORD(filterIndex && *filterIndex > 0 ? *filterIndex : 1);
  ofn->lpstrInitialDir = initialFolder[0] ? initialFolder : nullptr;
  ofn->lpstrTitle = title;
  ofn->lpstrDefExt = extension[0] ? extension : nullptr;
  ofn->lpfnHook = dialogHook;
  ofn->lCustData = LPARAM(kind);
}

// A full path as a FileSpec; false when it does not fit one.
bool pathToSpec(const char *path, FileSpec *spec) { return PathNameToFileSpec(nullptr, path, spec) != 0; }

// Hands each chosen file of the result buffer to the callback.
VXErrorCode walkChosenFiles(const char *buffer, int32_t usable, WORD nameOffset, VXOpenFilesCallback callback,
                            void *userData) {
  FileSpec spec;
  if (nameOffset == 0 || nameOffset >= usable || buffer[nameOffset - 1] != 0) {
    // One path.
    if (!pathToSpec(buffer, &spec))
      return kVXErrPathTooLong;
    return callback(&spec, 0, 1, userData);
  }
  // A folder, then the names, each terminated, then an empty one.
  const char *folder = buffer;
  int32_t count = 0;
  for (const char *name = buffer + nameOffset; name < buffer + usable && *name; name += std::strlen(name) + 1)
    ++count;
  int32_t index = 0;
  for (const char *name = buffer + nameOffset; name < buffer + usable && *name;
       name += std::strlen(name) + 1, ++index) {
    char path[MAX_PATH + kMaxPathChars + 2];
    const size_t folderLength = std::strlen(folder), nameLength = std::strlen(name);
    if (nameLength > kMaxPathChars || folderLength + 1 + nameLength >= sizeof path)
      return kVXErrPathTooLong;
    std::memcpy(path, folder, folderLength);
    path[folderLength] = '\\';
    std::memcpy(path + folderLength + 1, name, nameLength + 1);
    if (!pathToSpec(path, &spec))
      return kVXErrPathTooLong;
    if (VXErrorCode answer = callback(&spec, index, count, userData))
      return answer;
  }
  return noErr;
}

} // namespace

// --- Open -------------------------------------------------------------------------------------------------

VXErrorCode VXAskOpenFiles(const char *title, const char *typeList, uint32_t flags, FileSpec *start,
                           int16_t *filterIndex, const char *defaultName, const char *, VXOpenFilesCallback callback,
                           void *userData) {
  char *buffer = AllocPtrClear(nullptr, kOpenResultBytes);
  if (!buffer)
    return kStatusNoMemory;
  const int32_t usable = kOpenResultBytes - kOpenResultSlack;
  if (!start || !start->directory.path[0])
    flags &= ~kVXAskStartAtSpec;
  char filterList[kFilterBytes], extension[kExtensionBytes], initial[kFolderBytes];
  (void)BuildFileFilterList(typeList, filterList, sizeof filterList, extension, sizeof extension);
  startFolder(start, flags & kVXAskStartAtSpec, false, initial);
  if (defaultName)
    copyBounded(buffer, defaultName, size_t(usable));
  OPENFILENAMEA ofn;
  prepareDialog(&ofn, filterList, extension, filterIndex, title, initial, kVXDialogOpen);
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = DWORD(usable);
  ofn.Flags = kOpenFlags | ((flags & kVXAskMultipleFiles) ? OFN_ALLOWMULTISELECT : 0);
  const bool chosen = gCalls->getOpenFileName(&ofn);
  VXErrorCode result = chosen ? noErr : failureOf(gCalls->extendedError());
  if (filterIndex)
    *filterIndex = int16_t(ofn.nFilterIndex);
  moveSpecToRememberedFolder(start);
  if (chosen && callback)
    result = walkChosenFiles(buffer, usable, ofn.nFileOffset, callback, userData);
  MemFreePtr(buffer);
  return result;
}

bool VXAskFileOpen(const char *title, const char *typeList, uint32_t flags, FileSpec *spec, int16_t *filterIndex) {
  if (typeList && std::strcmp(typeList, kVXFolderType) == 0) {
    const bool atSpec = (flags & kVXAskStartAtSpec) && spec->directory.path[0];
    spec->name[0] = 0;
    return VXAskFolder(ownerWindow(), title, atSpec, spec);
  }
  char defaultName[kFileSpecNameSize];
  copyBounded(defaultName, (flags & kVXAskDefaultName) ? spec->name : "", sizeof defaultName);
  FileSpec folder;
  std::memset(&folder, 0, sizeof folder);
  folder.directory = spec->directory;
  const VXErrorCode result = VXAskOpenFiles(title, typeList, flags & ~kVXAskMultipleFiles, &folder, filterIndex,
                                            defaultName, nullptr, SimpleOpenFileHandler, spec);
  if (result != noErr)
    *spec = folder;
  if (result != noErr && result != kCancelled)
    (void)VXErrorReport(result);
  return result == noErr;
}

// --- Folder -----------------------------------------------------------------------------------------------

namespace {

constexpr int kSelectAttempts = 3; // walks of the dialog's tree towards the start folder

// The folder dialog's state: the folder it is to start at, and the one
// selected now, which follows the user's selection.
struct BrowseState {
  char start[kFolderBytes + 1]; // the start folder as asked
  char *selected;               // the start path, then each folder selected (kFolderBytes + 1)
};

// Whether two folder paths name one folder: ignoring case and a trailing
// backslash.
bool sameFolder(const char *a, const char *b) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (la && a[la - 1] == '\\')
    --la;
  if (lb && b[lb - 1] == '\\')
    --lb;
  return la == lb && _strnicmp(a, b, la) == 0;
}

HWND findTree(HWND dialog) {
  HWND tree = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM found) -> BOOL {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::strcmp(name, WC_TREEVIEWA) != 0)
          return TRUE;
        *reinterpret_cast<HWND *>(found) = child;
        return FALSE;
      },
      LPARAM(&tree));
  return tree;
}

// Selects the start folder. The dialog walks its tree from the top, one
// folder of the path at a time, listing each folder as it goes. Under Wine
// the first walk down a path whose folders the tree has not listed yet
// often ends with nothing selected, so that the dialog later shows the
// drive or a folder on the way; a second walk, through the folders now
// listed, arrives. The walk is made until the start folder is selected,
// a few times at most (a folder that is gone is never reached).
void selectStartFolder(HWND dialog, BrowseState *state) {
  HWND tree = findTree(dialog);
  for (int attempt = 0; attempt < kSelectAttempts; ++attempt) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(state->start));
    if (!tree || (TreeView_GetSelection(tree) && sameFolder(state->selected, state->start)))
      return;
  }
}

// Selects the start folder when the dialog is ready, then follows the
// folder the user selects.
int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  auto *state = reinterpret_cast<BrowseState *>(data);
  switch (message) {
  case BFFM_INITIALIZED:
    selectStartFolder(dialog, state);
    if (gReadyHook)
      gReadyHook(dialog, kVXDialogFolder, gReadyReference);
    break;
  case BFFM_SELCHANGED: {
    char selected[MAX_PATH] = {};
    if (lParam && SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), selected) &&
        std::strlen(selected) < kFolderBytes)
      copyBounded(state->selected, selected, kFolderBytes);
    break;
  }
  default:
    break;
  }
  return 0;
}

} // namespace

bool VXAskFolder(HWND owner, const char *title, bool startAtSpec, FileSpec *spec) {
  char path[kFolderBytes + 1];
  startFolder(spec, startAtSpec, true, path);
  const size_t length = std::strlen(path);
  if (length && path[length - 1] == ':')
    DlgAddBackslash(path, sizeof path);
  // The new dialog style needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  BrowseState state;
  copyBounded(state.start, path, sizeof state.start);
  state.selected = path;
  info.lpfn = browseCallback;
  info.lParam = LPARAM(&state);
  bool chosen = false;
  if (PIDLIST_ABSOLUTE item = gCalls->browseForFolder(&info)) {
    char selected[MAX_PATH] = {};
    if (SHGetPathFromIDListA(item, selected) && std::strlen(selected) < kFolderBytes)
      copyBounded(path, selected, kFolderBytes);
    CoTaskMemFree(item);
    chosen = true;
  }
  if (SUCCEEDED(com))
    CoUninitialize();
  if (path[0]) {
    DlgStripBackslash(path);
    VXSetRememberedDialogFolder(path);
  }
  moveSpecToRememberedFolder(spec);
  return chosen && path[0];
}

// --- Save -------------------------------------------------------------------------------------------------

bool VXAskFileSave(const char *title, const char *defaultName, const char *, const char *type, bool startAtSpec,
                   FileSpec *spec, int16_t *filterIndex) {
  char name[kSaveNameBytes];
  copyBounded(name, defaultName, sizeof name);
  char filterList[kFilterBytes], extension[kExtensionBytes], initial[kFolderBytes], titleText[256];
  (void)BuildFileFilterList(type, filterList, sizeof filterList, extension, sizeof extension);
  copyBounded(titleText, title, sizeof titleText);
  if (const size_t length = std::strlen(titleText); length && titleText[length - 1] == ':')
    titleText[length - 1] = 0;
  if (!spec->directory.path[0])
    startAtSpec = false;
  startFolder(spec, startAtSpec, true, initial);
  OPENFILENAMEA ofn;
  prepareDialog(&ofn, filterList, extension, filterIndex, titleText, initial, kVXDialogSave);
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.Flags = kSaveFlags;
  const bool chosen = gCalls->getSaveFileName(&ofn);
  const VXErrorCode failure = chosen ? noErr : failureOf(gCalls->extendedError());
  if (filterIndex)
    *filterIndex = int16_t(ofn.nFilterIndex);
  if (chosen) {
    FileSpec result;
    if (pathToSpec(name, &result) && result.name[0]) {
      *spec = result;
      return true;
    }
    (void)VXErrorReport(kVXErrPathTooLong);
  } else if (failure != kCancelled) {
    (void)VXErrorReport(failure);
  }
  moveSpecToRememberedFolder(spec);
  return false;
}

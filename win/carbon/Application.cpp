// Application.cpp - the application shell: start-up, the command line, the single instance and the quit procedure.
//
// The program's entry procedure hands over to VDRStartApplication before
// any shared code runs. It records the instance, the process id and the
// system version, stores the application information the frame window is
// made from, initialises the common controls, turns the command line into
// open-document or print-document requests, calls main and, when main
// returns, destroys the frame.
//
// A second instance (when a single-instance name is given) forwards its
// command line to the first in pieces of at most 200 characters, each a
// global atom sent with the registered hand-over message; the receiver
// collects them into a buffer bounded by the length the first piece
// announced, drops pieces that come without a first piece, and never
// matches message 0 (no name given).
//
// Divisions: process state; start-up; the single instance; the command
// line; long path names; quitting.
#include "carbon/Processes.h"

#include "win/carbon/CarbonPrivate.h"

#include "foundation/Files.h"
#include "foundation/Memory.h"

#include <commctrl.h>

#include <cstring>

int main(int argc, char **argv);

UINT gVDRHandOverMessage = 0;

namespace {

// --- Process state -------------------------------------------------------------------------------

HINSTANCE gInstance = nullptr;
DWORD gProcessId = 0;
bool gVersionRead = false;
VDRSystemVersion gVersion{VER_PLATFORM_WIN32_NT, 6, false};
VDRApplicationInfo gAppInfo{"", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 1};
VDRQuitProc gQuitProc = nullptr;

// The hand-over buffer between a first piece and the matching last one.
char *gHandOver = nullptr;
size_t gHandOverSize = 0; // bytes of the buffer
size_t gHandOverUsed = 0; // bytes appended so far

constexpr UINT kFirstPiece = 0x8000;
constexpr UINT kLastPiece = 0x4000;
constexpr UINT kLengthMask = 0x3FFF;
constexpr size_t kPieceChars = 200;
constexpr size_t kLongestForwarded = 16379;
constexpr size_t kLongestWord = 319;
constexpr size_t kPathLimit = 320;

void readVersion() {
  OSVERSIONINFOA info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info; // 148
  HDC screen = GetDC(nullptr);
  bool palette = screen && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  if (screen)
    ReleaseDC(nullptr, screen);
  if (GetVersionExA(&info))
    gVersion = VDRSystemVersion{info.dwPlatformId, info.dwMajorVersion, palette};
  gVersionRead = true;
}

void freeHandOver() {
  if (gHandOver)
    MemFreePtr(gHandOver);
  gHandOver = nullptr;
  gHandOverSize = gHandOverUsed = 0;
}

} // namespace

DWORD VDRGetProcessId() {
  if (!gProcessId)
    gProcessId = GetCurrentProcessId();
  return gProcessId;
}

HINSTANCE VDRGetInstance() {
  if (!gInstance)
    gInstance = GetModuleHandleA(nullptr);
  return gInstance;
}

const VDRSystemVersion &VDRGetSystemVersion() {
  if (!gVersionRead)
    readVersion();
  return gVersion;
}

void VDRSetSystemVersion(const VDRSystemVersion &version) {
  gVersion = version;
  gVersionRead = true;
}

const VDRApplicationInfo &VDRGetApplicationInfo() { return gAppInfo; }

void VDRSetApplicationInfo(const char *title, SInt16 iconId, int x, int y, int width, int height,
                           Boolean show) {
  if (title) {
    std::strncpy(gAppInfo.title, title, sizeof gAppInfo.title - 1);
    gAppInfo.title[sizeof gAppInfo.title - 1] = 0;
  }
  gAppInfo.iconId = iconId;
  gAppInfo.x = x;
  gAppInfo.y = y;
  gAppInfo.width = width;
  gAppInfo.height = height;
  gAppInfo.show = show;
}

// --- Start-up --------------------------------------------------------------------------------------

int VDRStartApplication(HINSTANCE instance, const char *title, SInt16 iconId,
                        const char *singleInstanceName) {
  gInstance = instance;
  gProcessId = GetCurrentProcessId();
  readVersion();
  VDRSetApplicationInfo(title, iconId, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        1);
  InitCommonControls();
  if (singleInstanceName)
    VDRCheckSingleInstance(singleInstanceName);
  if (!VDRProcessCommandLine(GetCommandLineA(), false)) {
    if (VDRAppEventElem *open = VDRNewAppEventElem(0))
      VDRPostAppEvent(0, open);
  }
  int result = main(0, nullptr);
  if (HWND frame = VDRGetFrameWindow())
    DestroyWindow(frame);
  return result;
}

// --- The single instance -------------------------------------------------------------------------

void VDRCheckSingleInstance(const char *name) {
  if (!name)
    return;
  gVDRHandOverMessage = RegisterWindowMessageA(name);
  HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (!existing) {
    CreateMutexA(nullptr, FALSE, name); // held for the life of the process
    return;
  }
  CloseHandle(existing);
  const char *line = GetCommandLineA();
  size_t length = std::strlen(line);
  if (length <= kLongestForwarded && gVDRHandOverMessage) {
    for (size_t at = 0; at < length || at == 0; at += kPieceChars) {
      size_t n = std::min(kPieceChars, length - at);
      bool first = at == 0, last = at + n >= length;
      WPARAM flags = WPARAM(0xC0DE) << 16;
      if (first)
        flags |= kFirstPiece | ((length + 4) & kLengthMask);
      if (last) {
        flags |= kLastPiece;
        const VDRSystemVersion &v = VDRGetSystemVersion();
        if (v.platformId >= VER_PLATFORM_WIN32_NT && v.majorVersion >= 5) {
          typedef BOOL(WINAPI * AllowProc)(DWORD);
          static auto allow = reinterpret_cast<AllowProc>(reinterpret_cast<void *>(
              GetProcAddress(GetModuleHandleA("User32.dll"), "AllowSetForegroundWindow")));
          if (allow)
            allow(ASFW_ANY);
        }
      }
      char piece[kPieceChars + 1];
      std::memcpy(piece, line + at, n);
      piece[n] = 0;
      ATOM atom = GlobalAddAtomA(piece);
      SendMessageA(HWND_BROADCAST, gVDRHandOverMessage, flags, LPARAM(atom));
      GlobalDeleteAtom(atom);
      if (last)
        break;
    }
  }
  ExitProcess(1);
}

void VDRReceiveCommandLinePiece(ATOM atom, UINT flags) {
  char piece[256];
  UINT n = GlobalGetAtomNameA(atom, piece, sizeof piece);
  if (flags & kFirstPiece) {
    freeHandOver();
    gHandOverSize = (flags & kLengthMask) + 2;
    gHandOver = reinterpret_cast<char *>(AllocPtrClear(nullptr, int32_t(gHandOverSize)));
    if (!gHandOver)
      gHandOverSize = 0;
  }
  if (!gHandOver)
    return; // a piece without its first piece
  // The buffer keeps room for its terminator: a longer text is cut.
  size_t room = gHandOverSize - 1 - gHandOverUsed;
  size_t take = std::min<size_t>(n, room);
  std::memcpy(gHandOver + gHandOverUsed, piece, take);
  gHandOverUsed += take;
  if (flags & kLastPiece) {
    gHandOver[gHandOverUsed] = 0;
    VDRProcessCommandLine(gHandOver, true);
    freeHandOver();
  }
}

// --- The command line -------------------------------------------------------------------------------

namespace {

bool isSeparator(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

// The next word of text from *at into word (at most kLongestWord
// characters); false at the end, or for an empty or too long word.
bool nextWord(const char *&at, char (&word)[kPathLimit + 1]) {
  while (*at && isSeparator(*at))
    ++at;
  size_t n = 0;
  bool quoted = false;
  while (*at && (quoted || !isSeparator(*at))) {
    if (*at == '"') {
      quoted = !quoted;
      ++at;
      continue;
    }
    if (n == kLongestWord)
      return false;
    word[n++] = *at++;
  }
  word[n] = 0;
  return n > 0;
}

void bringToFront() {
  HWND frame = VDRGetFrameWindow();
  if (!frame || GetForegroundWindow() == frame)
    return;
  HWND target = frame;
  WindowRef front = GetFrontWindowOfClass(kAllWindowClasses, true);
  if (VDRWindow *w = VDRLookupWindow(front); w && !VDRIsMDIChild(VDRHwndOf(w)))
    target = VDRHwndOf(w);
  SetForegroundWindow(target);
  if (target == frame && IsIconic(frame))
    ::ShowWindow(frame, SW_RESTORE);
}

} // namespace

Boolean VDRProcessCommandLine(const char *commandLine, Boolean bringToFrontFlag) {
  if (!commandLine)
    return false;
  const char *at = commandLine;
  char word[kPathLimit + 1];
  if (!nextWord(at, word)) // the program's own path
    return false;
  UInt16 kind = 1; // open documents
  bool posted = false;
  while (nextWord(at, word)) {
    if (_stricmp(word, "-p") == 0) {
      kind = 2; // print documents from here on
      continue;
    }
    if (!VDRGetLongPathName(word, kPathLimit))
      continue;
    size_t length = std::strlen(word) + 1;
    VDRAppEventElem *e = VDRNewAppEventElem(length);
    if (!e)
      continue;
    std::memcpy(VDRAppEventData(e), word, length);
    VDRPostAppEvent(kind, e);
    posted = true;
  }
  if (bringToFrontFlag)
    bringToFront();
  return posted;
}

// --- Program resources -------------------------------------------------------------------------

// VDRCopyProgramResource: the data are copied out, since a loaded resource
// stays read-only and belongs to the module.
Handle VDRCopyProgramResource(LPCSTR type, WORD id) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
  if (!found)
    return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const void *data = loaded ? LockResource(loaded) : nullptr;
  Handle copy = data && size <= DWORD(INT32_MAX) ? AllocHandleWithData(nullptr, data, int32_t(size)) : nullptr;
  if (loaded)
    FreeResource(loaded);
  return copy;
}

// --- Long path names --------------------------------------------------------------------------------

Boolean VDRGetLongPathName(char *path, size_t size) {
  if (!path)
    return false;
  constexpr size_t kWork = 512;
  const char *colon = std::strchr(path, ':');
  const char *start = colon ? (colon > path ? colon - 1 : colon) : std::strchr(path, '\\');
  if (!start)
    return false;
  char copy[kWork];
  size_t length = std::strlen(start);
  if (length >= kWork)
    return false;
  std::memcpy(copy, start, length + 1);
  const size_t unc = size_t(VDRGetUNCPrefixLength(copy));
  char result[kWork] = "";
  size_t used = 0;
  for (;;) {
    char *slash = std::strrchr(copy, '\\');
    if (!slash)
      return false;
    size_t cut = size_t(slash - copy);
    bool atRoot = (unc && cut + 1 == unc) || (cut > 0 && copy[cut - 1] == ':');
    if (slash[1]) {
      WIN32_FIND_DATAA found;
      HANDLE h = FindFirstFileA(copy, &found);
      if (h == INVALID_HANDLE_VALUE)
        return false;
      FindClose(h);
      size_t n = std::strlen(found.cFileName);
      size_t extra = n + (used ? 1 : 0);
      if (used + extra + 1 >= kWork)
        return false;
      std::memmove(result + extra, result, used + 1);
      std::memcpy(result, found.cFileName, n);
      if (used)
        result[n] = '\\';
      used += extra;
    }
    if (atRoot) {
      size_t root = cut + 1;
      if (used + root + 1 >= kWork)
        return false;
      std::memmove(result + root, result, used + 1);
      std::memcpy(result, copy, root);
      used += root;
      break;
    }
    *slash = 0;
  }
  if (used >= size)
    return false;
  std::memcpy(path, result, used + 1);
  return true;
}

// --- Quitting -------------------------------------------------------------------------------------

void VDRSetQuitProc(VDRQuitProc proc) { gQuitProc = proc; }

Boolean VDRCallQuitProc() { return gQuitProc ? gQuitProc() : false; }

void ExitToShell() { ExitProcess(0); }

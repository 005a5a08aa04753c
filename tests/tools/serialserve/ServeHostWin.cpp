// ServeHostWin.cpp - serial-serve's platform part in the Windows program:
// console control events and the end of a piped standard input stop it, and
// host folders are named by drive paths.
#include "tests/tools/serialserve/ServeHost.h"

#include <atomic>
#include <windows.h>

namespace {

std::atomic<bool> gStopRequested{false};

BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
  case CTRL_CLOSE_EVENT:
    gStopRequested = true;
    return TRUE;
  default:
    return FALSE;
  }
}

// Reads standard input until it ends; the end of the input is a stop
// request. Runs on its own thread, touching nothing but the flag.
DWORD WINAPI watchStandardInput(void *input) {
  char scratch[256];
  DWORD got = 0;
  while (ReadFile(static_cast<HANDLE>(input), scratch, sizeof scratch, &got, nullptr) && got > 0) {
  }
  gStopRequested = true;
  return 0;
}

} // namespace

bool InstallStopRequests() {
  if (!SetConsoleCtrlHandler(onConsoleControl, TRUE))
    return false;
  // Only a pipe ends when its writer goes; a console or the null device
  // would end at once or never.
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_PIPE) {
    HANDLE thread = CreateThread(nullptr, 0, watchStandardInput, input, 0, nullptr);
    if (!thread)
      return false;
    CloseHandle(thread);
  }
  return true;
}

bool StopRequested() { return gStopRequested; }

void SleepMilliseconds(uint32_t ms) {
  // Short naps, so that a stop request is seen within a few milliseconds.
  for (uint32_t slept = 0; slept < ms && !gStopRequested; slept += 10)
    Sleep(ms - slept < 10 ? ms - slept : 10);
}

std::string PlatformFolderPath(const char *hostPath) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(hostPath, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full - 1)
    return {};
  std::string text(full, length);
  if (text.back() != '\\')
    text += '\\'; // the final backslash names the folder itself
  return text;
}

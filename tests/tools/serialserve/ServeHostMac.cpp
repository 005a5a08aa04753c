// ServeHostMac.cpp - serial-serve's platform part in the Mac program: POSIX
// signals stop it, and host folders are named on the stand-in's volume
// "Disk", which is the host's "/".
#include "tests/tools/serialserve/ServeHost.h"

#include <csignal>
#include <filesystem>
#include <system_error>
#include <time.h>

namespace {

volatile sig_atomic_t gStopRequested = 0;

void onStopSignal(int) { gStopRequested = 1; }

} // namespace

bool InstallStopRequests() {
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal cuts the wait between polls short.
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

bool StopRequested() { return gStopRequested != 0; }

void SleepMilliseconds(uint32_t ms) {
  timespec wait = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
  nanosleep(&wait, nullptr); // ends early (EINTR) on a stop signal
}

std::string PlatformFolderPath(const char *hostPath) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(hostPath, ec).lexically_normal();
  if (ec)
    return {};
  std::string text = path.generic_string();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  // ":" separates the elements of the program's paths: such a folder has no name there.
  if (text.find(':') != std::string::npos)
    return {};
  if (text == "/")
    text.clear();
  std::string platform = "Disk" + text + ":"; // the final ":" names the folder itself
  for (char &c : platform)
    if (c == '/')
      c = ':';
  return platform;
}

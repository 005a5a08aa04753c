// SerialServe.cpp - serial-serve: the file server engine on one serial port,
// without a window, for end-to-end tests and benchmarks.
//
//   serial-serve [--printer FILE] [--locked N] PORT DIR...
//
// Opens PORT at 38400 bits per second (the Mac program takes a device path
// such as a pseudo-terminal's, the Windows program "##N" for COM port N),
// serves each host folder DIR in the order given (the first is the client's
// current directory; --locked N refuses saves into the Nth, counted from 1)
// and polls the line every 100 ms, as the server window's timer does, until
// a stop request (SIGINT or SIGTERM; on Windows Ctrl-C or the end of a piped
// standard input). Then it closes every open file and the port and exits
// with status 0.
//
// Each activity-log line goes to standard output as one line, flushed at
// once; the pieces of a line that the engine logs in steps (an open and its
// status) are joined first. Printed characters go to the --printer file,
// flushed after each one. Failures to start exit non-zero with a one-line
// reason on standard error.
#include "tests/tools/serialserve/ServeHost.h"

#include "foundation/ErrorStrings.h"
#include "foundation/Files.h"
#include "server/DirPaths.h"
#include "server/FCB.h"
#include "server/Requests.h"
#include "server/SerialLink.h"
#include "server/ServerContext.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr uint32_t kPollIntervalMs = 100;

enum ExitStatus {
  kExitStopped = 0,
  kExitUsage = 2,
  kExitPortFailed = 3,
  kExitFolderFailed = 4,
  kExitPrinterFailed = 5,
};

struct Options {
  const char *port = nullptr;
  std::vector<const char *> folders;
  const char *printerFile = nullptr;
  long lockedIndex = 0; // 1-based; 0 = none locked
};

// The host of the engine: the activity log on standard output, printed
// characters in the printer file.
struct ToolHost {
  std::string pendingLine; // a log line not yet ended
  bool lastWasCR = false;  // the previous character ended a line with CR
  std::FILE *printer = nullptr;
};

void logText(void *hostData, const char *text) {
  ToolHost *host = static_cast<ToolHost *>(hostData);
  for (const char *c = text; *c; ++c) {
    if (*c == '\n' && host->lastWasCR) { // the LF of a CR LF line end
      host->lastWasCR = false;
      continue;
    }
    host->lastWasCR = *c == '\r';
    if (*c == '\r' || *c == '\n') {
      std::fprintf(stdout, "%s\n", host->pendingLine.c_str());
      std::fflush(stdout);
      host->pendingLine.clear();
    } else {
      host->pendingLine += *c;
    }
  }
}

void recordPrinterChar(void *hostData, int8_t ch) {
  ToolHost *host = static_cast<ToolHost *>(hostData);
  if (!host->printer)
    return;
  std::fputc(static_cast<unsigned char>(ch), host->printer);
  std::fflush(host->printer);
}

void invalDirectoryList(void *) {} // no list on screen

const ServerHostProcs kToolHostProcs = {
    logText,            // logText
    recordPrinterChar,  // recordPrinterChar
    invalDirectoryList, // invalDirectoryList
};

int usage(const char *why) {
  std::fprintf(stderr, "serial-serve: %s\n", why);
  std::fprintf(stderr, "usage: serial-serve [--printer FILE] [--locked N] PORT DIR...\n");
  return kExitUsage;
}

// Parses the command line; returns 0 or the exit status of a usage error.
int parseOptions(int argc, char **argv, Options *options) {
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--printer") == 0 || std::strcmp(arg, "--locked") == 0) {
      if (i + 1 >= argc)
        return usage("an option lacks its value");
      const char *value = argv[++i];
      if (arg[2] == 'p') {
        options->printerFile = value;
      } else {
        char *end = nullptr;
        options->lockedIndex = std::strtol(value, &end, 10);
        if (!*value || *end || options->lockedIndex < 1)
          return usage("--locked takes a directory number from 1");
      }
    } else if (!options->port) {
      options->port = arg;
    } else {
      options->folders.push_back(arg);
    }
  }
  if (!options->port || options->folders.empty())
    return usage("a port and at least one directory are needed");
  if (options->lockedIndex > long(options->folders.size()))
    return usage("--locked names a directory that is not given");
  return 0;
}

// Adds the folders to the list in order and locks the chosen one; returns 0
// or the exit status of a folder that cannot be served.
int addFolders(const Options &options, DirPathList *list) {
  for (size_t i = 0; i < options.folders.size(); ++i) {
    const char *folder = options.folders[i];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      std::fprintf(stderr, "serial-serve: %s is not a folder\n", folder);
      return kExitFolderFailed;
    }
    std::string platformPath = PlatformFolderPath(folder);
    DirPath *entry = CreateDirPath(nullptr);
    if (!entry || platformPath.empty() ||
        !PathNameToDirectory(nullptr, platformPath.c_str(), &entry->directory)) {
      DestroyDirPath(entry);
      std::fprintf(stderr, "serial-serve: cannot name the folder %s\n", folder);
      return kExitFolderFailed;
    }
    // A folder given twice is served once: the list answers the first entry.
    DirPath *served = AddPathToList(entry, list);
    if (options.lockedIndex == long(i) + 1)
      served->locked = 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  Options options;
  if (int status = parseOptions(argc, argv, &options); status != 0)
    return status;

  ToolHost host;
  if (options.printerFile) {
    host.printer = std::fopen(options.printerFile, "wb");
    if (!host.printer) {
      std::fprintf(stderr, "serial-serve: cannot write the printer file %s\n", options.printerFile);
      return kExitPrinterFailed;
    }
  }

  DirPathList *list = CreateDirPathList();
  if (!list) {
    std::fprintf(stderr, "serial-serve: out of memory\n");
    return kExitFolderFailed;
  }
  if (int status = addFolders(options, list); status != 0) {
    DestroyDirPathList(list);
    return status;
  }

  static ServerEngine engine; // large (16 FCBs with their buffers): not on the stack
  InitServerEngine(&engine, &kToolHostProcs, &host, list);
  if (VXErrorCode err = PortOpen(options.port, kClientLineSpeed, &engine.port); err != noErr) {
    char text[kErrorStringSize];
    if (VXGetErrorString(err, text))
      std::fprintf(stderr, "serial-serve: cannot open the port %s: %s (error %d)\n", options.port,
                   text, int(err));
    else
      std::fprintf(stderr, "serial-serve: cannot open the port %s (error %d)\n", options.port,
                   int(err));
    DestroyDirPathList(list);
    return kExitPortFailed;
  }
  if (!InstallStopRequests()) {
    std::fprintf(stderr, "serial-serve: cannot watch for stop requests\n");
    PortClose(&engine.port);
    DestroyDirPathList(list);
    return kExitUsage;
  }

  // A repeating timer: a poll that ran past its tick (a long transfer ends
  // a poll when its budget is spent) is followed by the next one at once.
  using Clock = std::chrono::steady_clock;
  Clock::time_point nextPoll = Clock::now();
  while (!StopRequested()) {
    PollRequests(&engine);
    nextPoll += std::chrono::milliseconds(kPollIntervalMs);
    Clock::time_point now = Clock::now();
    if (nextPoll <= now)
      nextPoll = now;
    else if (!StopRequested())
      SleepMilliseconds(uint32_t(
          std::chrono::ceil<std::chrono::milliseconds>(nextPoll - now).count()));
  }

  // Files the client left open are dropped, as when the server window closes.
  CloseAllFCBs(&engine);
  DisposeDirItems(&engine);
  PortClose(&engine.port);
  DestroyDirPathList(list);
  if (!host.pendingLine.empty())
    std::fprintf(stdout, "%s\n", host.pendingLine.c_str());
  std::fflush(stdout);
  if (host.printer)
    std::fclose(host.printer);
  return kExitStopped;
}

// ServeHost.h - what serial-serve needs of its platform: stop requests,
// the wait between polls, and host folder paths in the program's form.
#pragma once

#include <cstdint>
#include <string>

/// Arranges for the platform's stop requests to be noticed: SIGINT and
/// SIGTERM in the Mac program; Ctrl-C, Ctrl-Break, closing the console, and
/// the end of a piped standard input in the Windows program. false when
/// that cannot be arranged.
bool InstallStopRequests();
/// true once a stop has been requested.
bool StopRequested();
/// Sleeps for ms milliseconds, or less when a stop request arrives.
void SleepMilliseconds(uint32_t ms);

/// The absolute path, in the program's own form, that names the host folder
/// hostPath (which may be relative to the working folder): the Mac program
/// names the host's "/" as the volume "Disk" ("/tmp/x" is "Disk:tmp:x:"),
/// the Windows program takes drive paths ("Z:\tmp\x\"). Empty when the
/// folder cannot be named so.
std::string PlatformFolderPath(const char *hostPath);

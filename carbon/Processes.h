// Processes.h - the Process Manager: the running process and its bundle.
#pragma once

#include "carbon/Files.h"

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};

inline constexpr UInt32 kCurrentProcess = 2;

OSErr GetCurrentProcess(ProcessSerialNumber *PSN);
/// The application bundle of a process (procNotFound for an unknown one).
OSStatus GetProcessBundleLocation(const ProcessSerialNumber *psn, FSRef *location);

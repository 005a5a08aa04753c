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

// --- Running processes and quitting ----------------------------------------------------
//
// The processes are walked with GetNextProcess from {0, kNoProcess}; the
// stand-in lists the program itself and the Finder ('MACS', type 'FNDR').

inline constexpr UInt32 kNoProcess = 0;
inline constexpr UInt32 kSystemProcess = 1;

// GetProcessInformation's record; the caller sets processInfoLength and the
// two optional buffers.
struct ProcessInfoRec {
  UInt32 processInfoLength;          // sizeof(ProcessInfoRec)
  StringPtr processName;             // buffer for the name (Str31), or null
  ProcessSerialNumber processNumber; // the process
  UInt32 processType;                // file type of the application ('APPL', 'FNDR')
  OSType processSignature;           // creator code
  UInt32 processMode;                // mode flags
  Ptr processLocation;               // where its memory lies
  UInt32 processSize;                // bytes
  UInt32 processFreeMem;             // bytes free
  ProcessSerialNumber processLauncher; // who launched it
  UInt32 processLaunchDate;          // ticks at launch
  UInt32 processActiveTime;          // ticks it has run
  FSSpecPtr processAppSpec;          // buffer for the application's file, or null
};

/// The process after *pPSN ({0, kNoProcess}: the first); procNotFound after
/// the last.
OSErr GetNextProcess(ProcessSerialNumber *pPSN);
OSErr GetProcessInformation(const ProcessSerialNumber *PSN, ProcessInfoRec *info);
OSErr GetFrontProcess(ProcessSerialNumber *PSN);
OSErr SetFrontProcess(const ProcessSerialNumber *PSN);
OSErr SameProcess(const ProcessSerialNumber *PSN1, const ProcessSerialNumber *PSN2,
                  Boolean *result);
/// Ends the program. (The stand-in's tests may catch the end: see
/// standin/StandinTest.h.)
void ExitToShell();

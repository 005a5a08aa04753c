// ProcessList.cpp - the stand-in's running processes: the program and the Finder, the front process, and quitting.
#include "carbon/Processes.h"

#include "carbon/MacErrors.h"
#include "standin/StandinTest.h"
#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr UInt32 kFinderProcess = 3;
constexpr OSType kProgramSignature = 0x3F3F3F3F; // '????'
constexpr OSType kFinderSignature = 0x4D414353;  // 'MACS'
constexpr OSType kApplicationType = 0x4150504C;  // 'APPL'
constexpr OSType kFinderType = 0x464E4452;       // 'FNDR'

struct ProcessEntry {
  UInt32 low;        // low long of its serial number
  const char *name;  // its name
  OSType signature;  // creator code
  OSType type;       // file type
};

constexpr ProcessEntry kProcesses[] = {
    {kCurrentProcess, "Program", kProgramSignature, kApplicationType},
    {kFinderProcess, "Finder", kFinderSignature, kFinderType},
};

UInt32 gFront = kCurrentProcess;
void (*gExitHandler)() = nullptr;

const ProcessEntry *find(const ProcessSerialNumber *psn) {
  if (!psn || psn->highLongOfPSN != 0)
    return nullptr;
  for (const ProcessEntry &p : kProcesses)
    if (p.low == psn->lowLongOfPSN)
      return &p;
  return nullptr;
}

} // namespace

namespace standin {

void ResetProcesses() {
  gFront = kCurrentProcess;
  gExitHandler = nullptr;
}

} // namespace standin

OSErr GetNextProcess(ProcessSerialNumber *pPSN) {
  if (!pPSN)
    return paramErr;
  if (pPSN->highLongOfPSN == 0 && pPSN->lowLongOfPSN == kNoProcess) {
    *pPSN = {0, kProcesses[0].low};
    return noErr;
  }
  for (size_t k = 0; k + 1 < std::size(kProcesses); ++k)
    if (pPSN->highLongOfPSN == 0 && pPSN->lowLongOfPSN == kProcesses[k].low) {
      *pPSN = {0, kProcesses[k + 1].low};
      return noErr;
    }
  *pPSN = {0, kNoProcess};
  return procNotFound;
}

OSErr GetProcessInformation(const ProcessSerialNumber *PSN, ProcessInfoRec *info) {
  const ProcessEntry *p = find(PSN);
  if (!info)
    return paramErr;
  if (!p)
    return procNotFound;
  StringPtr nameBuffer = info->processName;
  FSSpecPtr specBuffer = info->processAppSpec;
  UInt32 length = info->processInfoLength;
  std::memset(info, 0, sizeof *info);
  info->processInfoLength = length;
  info->processName = nameBuffer;
  info->processAppSpec = specBuffer;
  info->processNumber = *PSN;
  info->processType = p->type;
  info->processSignature = p->signature;
  if (nameBuffer) {
    size_t n = std::min<size_t>(std::strlen(p->name), 31);
    nameBuffer[0] = UInt8(n);
    std::memcpy(nameBuffer + 1, p->name, n);
  }
  return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber *PSN) {
  if (!PSN)
    return paramErr;
  *PSN = {0, gFront};
  return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber *PSN) {
  const ProcessEntry *p = find(PSN);
  if (!p)
    return procNotFound;
  gFront = p->low;
  return noErr;
}

OSErr SameProcess(const ProcessSerialNumber *PSN1, const ProcessSerialNumber *PSN2,
                  Boolean *result) {
  if (!PSN1 || !PSN2 || !result)
    return paramErr;
  *result = PSN1->highLongOfPSN == PSN2->highLongOfPSN && PSN1->lowLongOfPSN == PSN2->lowLongOfPSN;
  return noErr;
}

void ExitToShell() {
  if (gExitHandler) {
    gExitHandler();
    return;
  }
  std::exit(0);
}

OSType StandinFrontProcessSignature() {
  ProcessSerialNumber front{0, gFront};
  const ProcessEntry *p = find(&front);
  return p ? p->signature : 0;
}

void StandinSetExitHandler(void (*handler)()) { gExitHandler = handler; }

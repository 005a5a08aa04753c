// Processes.cpp - the stand-in Process Manager: the running process only.
//
// The application bundle is the running executable, or the host path a test
// names.
#include "standin/FilesPrivate.h"
#include "standin/StandinFiles.h"

#include "carbon/MacErrors.h"
#include "carbon/Processes.h"

namespace standin {

namespace {
std::string gBundlePath; // empty: the executable
} // namespace

void resetBundleLocation() { gBundlePath.clear(); }

} // namespace standin

using namespace standin;

OSErr GetCurrentProcess(ProcessSerialNumber *PSN) {
  if (!PSN)
    return paramErr;
  *PSN = {0, kCurrentProcess};
  return noErr;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber *psn, FSRef *location) {
  if (!psn || !location)
    return paramErr;
  *location = {};
  if (psn->highLongOfPSN != 0 || psn->lowLongOfPSN != kCurrentProcess)
    return procNotFound;
  return refForHostPath(gBundlePath.empty() ? "/proc/self/exe" : gBundlePath, location);
}

void StandinSetBundleLocation(const char *path) { gBundlePath = path ? path : ""; }

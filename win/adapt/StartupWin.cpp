// StartupWin.cpp - the Windows program's start: its frame window carries the
// application's title and icon, is 560 x 340 at the system's default place,
// and stays hidden until the server window has been made inside it.
#include "app/Startup.h"

#include "win/carbon/CarbonPrivate.h"

namespace {

constexpr int kFrameWidth = 560;
constexpr int kFrameHeight = 340;

} // namespace

void PreparePlatformStart() {
  VDRSetApplicationInfo(kApplicationName, kApplicationIcon, CW_USEDEFAULT, CW_USEDEFAULT, kFrameWidth,
                        kFrameHeight, false);
}

void InstallPlatformHooks() {}

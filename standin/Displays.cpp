// Displays.cpp - the stand-in's screens: graphics devices, the device list and the Display Manager walk.
//
// The main screen is 1024 x 768 at 32 bits with a 22-pixel menu bar at its
// top unless a test says otherwise; tests may add screens after it. Each
// screen is a graphics device of our own with a pixel map of its bounds and
// depth. The main device's handle stays the same across resets, since the
// program may keep it.
#include "carbon/Displays.h"

#include "carbon/MacMemory.h"
#include "standin/ToolboxPrivate.h"

#include <vector>

using namespace standin;

namespace {

constexpr Rect kDefaultScreen = {0, 0, 768, 1024};
constexpr SInt16 kDefaultDepth = 32;
constexpr SInt16 kMenuBarHeight = 22;

GDHandle makeDevice(const Rect &bounds, SInt16 depth, bool main) {
  auto gd = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
  if (!gd)
    return nullptr;
  PixMapHandle pm = NewPixMap();
  GDevice &dev = **gd;
  dev.gdType = depth > 8 ? directType : clutType;
  dev.gdPMap = pm;
  dev.gdRect = bounds;
  dev.gdMode = -1;
  dev.gdFlags = SInt16((1 << gdDevType) | (1 << screenDevice) | (1 << screenActive) |
                       (1 << allInit) | (main ? (1 << mainScreen) : 0));
  if (pm && *pm) {
    (*pm)->bounds = bounds;
    (*pm)->pixelSize = depth;
  }
  return gd;
}

void setDevice(GDHandle gd, const Rect &bounds, SInt16 depth) {
  GDevice &dev = **gd;
  dev.gdRect = bounds;
  dev.gdType = depth > 8 ? directType : clutType;
  if (dev.gdPMap && *dev.gdPMap) {
    (*dev.gdPMap)->bounds = bounds;
    (*dev.gdPMap)->pixelSize = depth;
  }
}

struct Screens {
  std::vector<GDHandle> devices; // the main device first
  GDHandle current = nullptr;    // SetGDevice
};

Screens &screens() {
  static Screens all = [] {
    Screens s;
    s.devices.push_back(makeDevice(kDefaultScreen, kDefaultDepth, true));
    s.current = s.devices.front();
    return s;
  }();
  return all;
}

void linkDevices() {
  std::vector<GDHandle> &list = screens().devices;
  for (size_t k = 0; k < list.size(); ++k)
    (*list[k])->gdNextGD = k + 1 < list.size() ? list[k + 1] : nullptr;
}

bool known(GDHandle gd) {
  for (GDHandle d : screens().devices)
    if (d == gd)
      return true;
  return false;
}

} // namespace

namespace standin {

Rect MainScreenBounds() { return (*screens().devices.front())->gdRect; }

SInt16 MenuBarHeight() { return kMenuBarHeight; }

void ResetScreens() {
  Screens &s = screens();
  for (size_t k = 1; k < s.devices.size(); ++k) {
    DisposePixMap((*s.devices[k])->gdPMap);
    DisposeHandle(reinterpret_cast<Handle>(s.devices[k]));
  }
  s.devices.resize(1);
  setDevice(s.devices.front(), kDefaultScreen, kDefaultDepth);
  s.current = s.devices.front();
  linkDevices();
}

} // namespace standin

void StandinSetMainScreen(Rect bounds, SInt16 depth) {
  setDevice(screens().devices.front(), bounds, depth);
}

void StandinAddScreen(Rect bounds, SInt16 depth) {
  if (GDHandle gd = makeDevice(bounds, depth, false)) {
    screens().devices.push_back(gd);
    linkDevices();
  }
}

GDHandle GetMainDevice() { return screens().devices.front(); }

GDHandle GetDeviceList() { return screens().devices.front(); }

GDHandle GetNextDevice(GDHandle curDevice) {
  return curDevice && *curDevice ? (*curDevice)->gdNextGD : nullptr;
}

// The current device may be any device a program made (an offscreen
// device), not only a screen.
GDHandle GetGDevice() { return screens().current; }

void SetGDevice(GDHandle gd) {
  if (gd)
    screens().current = gd;
}

Boolean TestDeviceAttribute(GDHandle gdh, SInt16 attribute) {
  if (!gdh || !*gdh || attribute < 0 || attribute > 15)
    return false;
  return ((*gdh)->gdFlags >> attribute) & 1;
}

GDHandle DMGetFirstScreenDevice(Boolean activeOnly) {
  (void)activeOnly;
  return screens().devices.front();
}

GDHandle DMGetNextScreenDevice(GDHandle theDevice, Boolean activeOnly) {
  (void)activeOnly;
  if (!known(theDevice))
    return nullptr;
  return (*theDevice)->gdNextGD;
}

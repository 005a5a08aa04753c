// FakeSetupAPI.h - Windows tests: a fake SetupAPI and device registry that
// list the devices a test gives, checking that every device key and device
// list is given back.
#pragma once

#include "win/adapt/SerialWin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fakesetupapi {


struct FakeDevice {
  std::string portName;     // the "PortName" value
  DWORD valueType;          // its registry type
  const char *friendlyName; // null: the property cannot be read
  bool hasKey;              // false: the device key cannot be opened
};

inline std::vector<FakeDevice> gDevices;
inline int gOpenKeys = 0;     // device keys opened and not yet closed
inline int gOpenLists = 0;    // device lists made and not yet destroyed
inline bool gNoClass = false; // the class "Ports" is unknown
inline const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline HDEVINFO const kFakeList = reinterpret_cast<HDEVINFO>(intptr_t(0x5E71));

// A device key is 0x1000 + the device's member index.
inline const FakeDevice *deviceOfKey(HKEY key) {
  size_t index = size_t(reinterpret_cast<intptr_t>(key) - 0x1000);
  return index < gDevices.size() ? &gDevices[index] : nullptr;
}

inline BOOL WINAPI fakeClassGuids(PCSTR name, LPGUID guids, DWORD size, PDWORD required) {
  if (gNoClass || strcmp(name, "Ports") != 0) {
    *required = 0;
    SetLastError(ERROR_INVALID_CLASS);
    return FALSE;
  }
  *required = 1;
  if (size < 1) return FALSE;
  guids[0] = kPortsClass;
  return TRUE;
}

inline HDEVINFO WINAPI fakeClassDevs(const GUID *cls, PCSTR, HWND, DWORD flags) {
  if (!cls || memcmp(cls, &kPortsClass, sizeof *cls) != 0 || flags != DIGCF_PRESENT)
    return INVALID_HANDLE_VALUE;
  ++gOpenLists;
  return kFakeList;
}

inline BOOL WINAPI fakeEnum(HDEVINFO list, DWORD member, PSP_DEVINFO_DATA data) {
  // As SetupAPI does, a record of the wrong size is refused.
  if (list != kFakeList || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (member >= gDevices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  data->DevInst = member;
  return TRUE;
}

inline HKEY WINAPI fakeOpenKey(HDEVINFO, PSP_DEVINFO_DATA data, DWORD scope, DWORD, DWORD type, REGSAM) {
  if (scope != DICS_FLAG_GLOBAL || type != DIREG_DEV || data->DevInst >= gDevices.size() ||
      !gDevices[data->DevInst].hasKey)
    return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  ++gOpenKeys;
  return reinterpret_cast<HKEY>(intptr_t(0x1000 + data->DevInst));
}

inline LSTATUS WINAPI fakeQueryValue(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                              LPDWORD size) {
  const FakeDevice *device = deviceOfKey(key);
  if (!device || strcmp(name, "PortName") != 0) return ERROR_FILE_NOT_FOUND;
  // Like the registry, the value is stored with its NUL when there is room,
  // and without one when it fills the buffer exactly.
  size_t stored = device->portName.size() + 1;
  if (stored > *size) {
    if (device->portName.size() > *size) return ERROR_MORE_DATA;
    stored = *size;
  }
  memcpy(data, device->portName.c_str(), stored);
  *size = DWORD(stored);
  *type = device->valueType;
  return ERROR_SUCCESS;
}

inline LSTATUS WINAPI fakeCloseKey(HKEY key) {
  if (!deviceOfKey(key)) return ERROR_INVALID_HANDLE;
  --gOpenKeys;
  return ERROR_SUCCESS;
}

inline BOOL WINAPI fakeProperty(HDEVINFO, PSP_DEVINFO_DATA data, DWORD property, PDWORD, PBYTE buffer,
                         DWORD size, PDWORD) {
  const char *name = gDevices[data->DevInst].friendlyName;
  if (property != SPDRP_FRIENDLYNAME || !name) return FALSE;
  size_t length = strlen(name) + 1;
  if (length > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, name, length);
  return TRUE;
}

inline BOOL WINAPI fakeDestroy(HDEVINFO list) {
  if (list != kFakeList) return FALSE;
  --gOpenLists;
  return TRUE;
}

inline const SetupAPIProcs kFakeProcs = {
    fakeOpenKey,    // openDevRegKey
    fakeClassGuids, // classGuidsFromName
    fakeDestroy,    // destroyDeviceInfoList
    fakeEnum,       // enumDeviceInfo
    fakeClassDevs,  // getClassDevs
    fakeProperty,   // getDeviceRegistryProperty
    fakeQueryValue, // regQueryValueEx
    fakeCloseKey,   // regCloseKey
};

// Puts the fake SetupAPI in place for one test, with the given devices.
class FakeSetupAPI {
public:
  explicit FakeSetupAPI(std::vector<FakeDevice> devices) {
    gDevices = std::move(devices);
    gOpenKeys = gOpenLists = 0;
    gNoClass = false;
    SetSetupAPIProcs(&kFakeProcs);
  }
  ~FakeSetupAPI() {
    EXPECT_EQ(gOpenKeys, 0) << "device keys left open";
    EXPECT_EQ(gOpenLists, 0) << "device lists left";
    SetSetupAPIProcs(nullptr);
  }
};

} // namespace fakesetupapi

// SerialWin.h - the entry points the Windows serial ports find COM ports with.
//
// SetupAPI is loaded at run time; the registry calls read each device's
// "PortName". Tests replace the whole table, since a machine (or Wine) may
// list no ports at all.
#pragma once

#include <windows.h>
#include <setupapi.h>

struct SetupAPIProcs {
  decltype(&SetupDiOpenDevRegKey) openDevRegKey;                         // "SetupDiOpenDevRegKey"
  decltype(&SetupDiClassGuidsFromNameA) classGuidsFromName;              // "SetupDiClassGuidsFromNameA"
  decltype(&SetupDiDestroyDeviceInfoList) destroyDeviceInfoList;         // "SetupDiDestroyDeviceInfoList"
  decltype(&SetupDiEnumDeviceInfo) enumDeviceInfo;                       // "SetupDiEnumDeviceInfo"
  decltype(&SetupDiGetClassDevsA) getClassDevs;                          // "SetupDiGetClassDevsA"
  decltype(&SetupDiGetDeviceRegistryPropertyA) getDeviceRegistryProperty; // "SetupDiGetDeviceRegistryPropertyA"
  decltype(&RegQueryValueExA) regQueryValueEx;                           // reads a device key's value
  decltype(&RegCloseKey) regCloseKey;                                    // closes a device key
};

/// Test seam: makes the port list use procs (copied; every slot must be
/// set); null goes back to SETUPAPI.DLL and the registry.
void SetSetupAPIProcs(const SetupAPIProcs *procs);

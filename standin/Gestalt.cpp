// Gestalt.cpp - the stand-in's Gestalt Manager: a table of selectors with
// fixed answers, which tests may change. The system reports itself as
// version 10.4.9 ('sysv' 0x1049).
#include "carbon/Gestalt.h"

#include <map>

namespace {

constexpr SInt32 kStandinSystemVersion = 0x1049;

std::map<OSType, SInt32> &answers() {
  static std::map<OSType, SInt32> table{{gestaltSystemVersion, kStandinSystemVersion}};
  return table;
}

} // namespace

OSErr Gestalt(OSType selector, SInt32 *response) {
  auto it = answers().find(selector);
  if (it == answers().end()) {
    if (response) *response = 0;
    return gestaltUndefSelectorErr;
  }
  if (response) *response = it->second;
  return 0;
}

void StandinSetGestalt(OSType selector, SInt32 value) { answers()[selector] = value; }

void StandinRemoveGestalt(OSType selector) { answers().erase(selector); }

void StandinResetGestalt() {
  answers().clear();
  answers()[gestaltSystemVersion] = kStandinSystemVersion;
}

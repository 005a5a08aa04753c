// ErrorReport.cpp - the message of an error report, shared by both programs; the alert itself is the platform's.
#include "framework/draw/ErrorReport.h"

#include "foundation/ErrorStrings.h"

#include <cstdio>

namespace {

constexpr uint32_t kFrameworkNumberMask = 0x1FFFFFF; // a framework code's number: 0x20002715 -> 10005

} // namespace

char *VXErrorMessage(VXErrorCode code, char *message) {
  message[0] = 0;
  if (code == noErr || code == kStatusCancelled)
    return message;
  char text[kErrorStringSize];
  if (VXGetErrorString(code, text))
    std::snprintf(message, kVXErrorMessageSize, "Error:  %s", text);
  else
    std::snprintf(message, kVXErrorMessageSize, "Error:  #%d",
                  code < 0 ? int(code) : int(uint32_t(code) & kFrameworkNumberMask));
  return message;
}

VXErrorCode VXErrorReport(VXErrorCode code) {
  char message[kVXErrorMessageSize];
  if (!VXErrorMessage(code, message)[0])
    return noErr;
  return VXDisplayMessage(message);
}

// PlatformHelpersEvents.cpp - BulkGetEventParams, shared by both programs.
//
// Kept apart from PlatformHelpers.cpp because it calls the Carbon Event
// Manager: programs that use only the arithmetic and the tables need not
// link the Carbon layer.
#include "foundation/PlatformHelpers.h"


#include <cstdarg>
#include <cstring>

namespace {

// One parameter into buffer, zero-filled when the event lacks it.
OSStatus getParam(EventRef event, EventParamName name, EventParamType type, void *buffer) {
  uint32_t size = TableLookup(gTypeSizesTable, kTypeSizesCount, type);
  if (size == 0)
    return kStatusParam;
  OSStatus err = GetEventParameter(event, name, type, nullptr, size, nullptr, buffer);
  if (err == eventParameterNotFoundErr)
    std::memset(buffer, 0, size);
  return err;
}

} // namespace

OSStatus BulkGetEventParams(EventRef event, EventParamType directType, void *directBuffer, ...) {
  OSStatus status = noErr;
  if (directType && directBuffer)
    status = getParam(event, kEventParamDirectObject, directType, directBuffer);
  va_list args;
  va_start(args, directBuffer);
  for (;;) {
    EventParamName name = va_arg(args, unsigned int);
    if (name == 0)
      break;
    void *buffer = va_arg(args, void *);
    EventParamType type = TableLookup(gParamNamesTable, kParamNamesCount, name);
    status = type ? getParam(event, name, type, buffer) : OSStatus(kStatusParam);
  }
  va_end(args);
  return status;
}

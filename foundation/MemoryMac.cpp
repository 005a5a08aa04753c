// MemoryMac.cpp - the Mac program's wrappers over the Memory Manager's own
// handles (carbon/MacMemory.h). The copying calls are made of NewHandle,
// SetHandleSize and a copy, which is what the Memory Manager does for them.
#include "foundation/Memory.h"

#include "carbon/MacErrors.h"
#include "carbon/MacMemory.h"

#include <cstring>

int32_t MacGetHandleSize(MacHandle h) { return int32_t(GetHandleSize(h)); }

VXErrorCode MacHandToHand(MacHandle *h) {
  if (!h || !*h)
    return kStatusParam;
  Size len = GetHandleSize(*h);
  if (OSErr err = MemError(); err != noErr)
    return err;
  if (!**h)
    return nilHandleErr; // an empty handle has nothing to copy
  MacHandle copy = NewHandle(len);
  if (!copy)
    return MemError();
  std::memcpy(*copy, **h, size_t(len));
  *h = copy;
  return noErr;
}

VXErrorCode MacPtrToHand(const void *src, MacHandle *dst, int32_t len) {
  if (!dst || len < 0 || (!src && len > 0))
    return kStatusParam;
  MacHandle h = NewHandle(len);
  if (!h)
    return MemError();
  if (len > 0)
    std::memcpy(*h, src, size_t(len));
  *dst = h;
  return noErr;
}

MacHandle MacNewHandle(int32_t len) { return NewHandle(len); }
MacHandle MacNewHandleClear(int32_t len) { return NewHandleClear(len); }
void MacSetHandleSize(MacHandle h, int32_t len) { SetHandleSize(h, len); }
void MacDisposeHandle(MacHandle h) { DisposeHandle(h); }
void MacHLock(MacHandle h) { HLock(h); }
void MacHUnlock(MacHandle h) { HUnlock(h); }

VXErrorCode MacPtrAndHand(const void *src, MacHandle h, int32_t len) {
  if (!h || len < 0 || (!src && len > 0))
    return kStatusParam;
  Size old = GetHandleSize(h);
  SetHandleSize(h, old + len);
  if (VXErrorCode err = MemError(); err != noErr)
    return err;
  if (len > 0)
    std::memcpy(*h + old, src, size_t(len));
  return noErr;
}

VXErrorCode MacPtrToXHand(const void *src, MacHandle h, int32_t len) {
  if (!h || len < 0 || (!src && len > 0))
    return kStatusParam;
  SetHandleSize(h, len);
  if (VXErrorCode err = MemError(); err != noErr)
    return err;
  if (len > 0)
    std::memmove(*h, src, size_t(len));
  return noErr;
}

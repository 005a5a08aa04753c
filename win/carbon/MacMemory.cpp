// MacMemory.cpp - the Memory Manager calls of the Windows layer, over the framework's handles (foundation/Memory.h): every handle of the layer is one of those.
#include "carbon/MacMemory.h"

#include "foundation/Memory.h"

#include "carbon/MacErrors.h"

namespace {

OSErr gMemError = noErr; // the last call's result

// A new handle of byteCount bytes, cleared or not; null (with memFullErr)
// when memory runs out or the size does not fit.
Handle allocate(Size byteCount, bool clear) {
  Handle h = nullptr;
  if (byteCount >= 0 && byteCount <= INT32_MAX)
    h = clear ? AllocHandleClear(nullptr, int32_t(byteCount)) : AllocHandle(nullptr, int32_t(byteCount));
  gMemError = h ? noErr : memFullErr;
  return h;
}

} // namespace

// NewHandle, NewHandleClear: null (with memFullErr) when memory runs out.
Handle NewHandle(Size byteCount) { return allocate(byteCount, false); }

Handle NewHandleClear(Size byteCount) { return allocate(byteCount, true); }

void DisposeHandle(Handle h) {
  gMemError = noErr;
  if (h)
    MemFree(h);
}

// GetHandleSize: 0 (with nilHandleErr) for a null handle.
Size GetHandleSize(Handle h) {
  gMemError = h ? noErr : nilHandleErr;
  return h ? SizeOfHandle(h) : 0;
}

// SetHandleSize: memFullErr when the block cannot grow; the handle keeps
// its old size and data then.
void SetHandleSize(Handle h, Size newSize) {
  if (!h || newSize < 0 || newSize > INT32_MAX) {
    gMemError = h ? paramErr : nilHandleErr;
    return;
  }
  gMemError = ResizeHandle(h, int32_t(newSize)) ? noErr : memFullErr;
}

void HLock(Handle h) {
  gMemError = h ? noErr : nilHandleErr;
  if (h)
    MemLock(h);
}

void HUnlock(Handle h) {
  gMemError = h ? noErr : nilHandleErr;
  if (h)
    MemUnlock(h);
}

OSErr MemError() { return gMemError; }

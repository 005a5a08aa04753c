// MacMemory.h - the Memory Manager's own handles, kept apart from the
// framework's handles (foundation/Memory.h). Toolbox calls that hand out a
// handle (alias records, for one) allocate it here; it is freed with
// DisposeHandle.
#pragma once

#include "carbon/MacTypes.h"

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
/// Null does nothing.
void DisposeHandle(Handle h);
/// The length in bytes; 0 for null.
Size GetHandleSize(Handle h);
/// Resizes (moving the data); MemError tells whether it worked.
void SetHandleSize(Handle h, Size newSize);
/// The status of the last Memory Manager call.
OSErr MemError();

// MacMemory.h - the Memory Manager's own handles, kept apart from the
// framework's handles (foundation/Memory.h).
//
// Toolbox calls that hand out a handle (alias records, resources) allocate
// it here. A handle is a master pointer to relocatable data: *h is the data,
// which moves when the handle grows unless it is locked. A purgeable handle
// may lose its data (it becomes empty: *h is null, its size 0) until it is
// given new data with ReallocateHandle. Every call leaves its result in
// MemError; a handle the Memory Manager did not make is refused (nilHandleErr
// for null, memWZErr for any other).
#pragma once

#include "carbon/MacTypes.h"

// Handle state bits (HGetState, HSetState).
inline constexpr SInt8 kHandleIsResourceBit = 0x20;  // a resource's handle (HSetRBit)
inline constexpr SInt8 kHandlePurgeableBit = 0x40;   // may be emptied (HPurge)
inline constexpr SInt8 kHandleLockedBit = SInt8(0x80); // does not move (HLock)

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
/// A handle without data (*h null, size 0).
Handle NewEmptyHandle();
/// Frees the handle and its data; null does nothing. A resource's handle is
/// refused (paramErr): it is freed with ReleaseResource.
void DisposeHandle(Handle h);
/// The length in bytes; 0 for an empty handle or one that is refused.
Size GetHandleSize(Handle h);
/// Resizes, keeping the contents up to the smaller size. An unlocked handle
/// may move; a locked one grows only within the bytes its block holds
/// (memFullErr otherwise). An empty handle is refused (nilHandleErr).
void SetHandleSize(Handle h, Size newSize);
/// Frees the data and leaves the handle empty; memPurErr for a locked one.
void EmptyHandle(Handle h);
/// Gives the handle a new block of byteCount bytes (contents undefined),
/// freeing any data it held; memPurErr for a locked one.
void ReallocateHandle(Handle h, Size byteCount);
void HLock(Handle h);
void HUnlock(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
/// Marks the handle as a resource's, or clears the mark.
void HSetRBit(Handle h);
void HClrRBit(Handle h);
/// The state bits (kHandle...Bit); 0 for a refused handle.
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 flags);
/// The status of the last Memory Manager call.
OSErr MemError();

// --- Stand-in test interface ---------------------------------------------

/// Empties every purgeable handle that is not locked, as memory pressure
/// would.
void StandinPurgeMemory();
/// Memory Manager handles not yet disposed of (leak checks).
int StandinLiveMacHandles();

// MacMemory.cpp - the stand-in Memory Manager: relocatable handles for
// Toolbox results (alias records, resources).
//
// A handle is the address of a master record whose first field is the data
// address, so *h is the data. The record also holds the size, the bytes
// the data block can hold and the state bits. Every live record is in one
// table, which is how a handle is validated: a null handle is nilHandleErr,
// any other handle not in the table memWZErr. The table is never destroyed,
// so handles still alive at exit stay reachable (they are no leak).
//
// States of a handle: FULL (data, size >= 0) and EMPTY (*h null, size 0).
//   FULL  -> EMPTY [EmptyHandle; StandinPurgeMemory when purgeable and unlocked]
//   EMPTY -> FULL  [ReallocateHandle]
// A locked handle never moves and is never emptied.
#include "carbon/MacMemory.h"

#include "carbon/MacErrors.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

struct MasterRecord {
  Ptr data;       // first: the handle is &data; null when the handle is empty
  Size size;      // bytes of data; 0 when empty
  Size capacity;  // bytes the data block holds (>= size)
  SInt8 state;    // kHandleLockedBit, kHandlePurgeableBit, kHandleIsResourceBit
};

OSErr gMemError = noErr;

std::unordered_set<MasterRecord *> &liveRecords() {
  static auto *live = new std::unordered_set<MasterRecord *>;
  return *live;
}

// The one place where a handle becomes its record; null (with MemError
// set) for a handle the Memory Manager did not make or has freed.
MasterRecord *lookup(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return nullptr;
  }
  auto *rec = reinterpret_cast<MasterRecord *>(h);
  if (!liveRecords().contains(rec)) {
    gMemError = memWZErr;
    return nullptr;
  }
  gMemError = noErr;
  return rec;
}

Handle handleOf(MasterRecord *rec) { return &rec->data; }

bool isLocked(const MasterRecord *rec) { return (rec->state & kHandleLockedBit) != 0; }

// A data block for byteCount bytes; never null for a size of 0, so that a
// 0-byte handle is not taken for an empty one.
Ptr newBlock(Size byteCount) {
  return static_cast<Ptr>(std::malloc(size_t(byteCount > 0 ? byteCount : 1)));
}

Handle allocate(Size byteCount, bool clear) {
  if (byteCount < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  auto *rec = new (std::nothrow) MasterRecord{newBlock(byteCount), byteCount, byteCount, 0};
  if (!rec || !rec->data) {
    if (rec)
      std::free(rec->data);
    delete rec;
    gMemError = memFullErr;
    return nullptr;
  }
  if (clear)
    std::memset(rec->data, 0, size_t(byteCount));
  liveRecords().insert(rec);
  gMemError = noErr;
  return handleOf(rec);
}

void setStateBits(Handle h, SInt8 bits, bool on) {
  if (MasterRecord *rec = lookup(h))
    rec->state = on ? SInt8(rec->state | bits) : SInt8(rec->state & ~bits);
}

} // namespace

Handle NewHandle(Size byteCount) { return allocate(byteCount, false); }

Handle NewHandleClear(Size byteCount) { return allocate(byteCount, true); }

Handle NewEmptyHandle() {
  auto *rec = new (std::nothrow) MasterRecord{nullptr, 0, 0, 0};
  if (!rec) {
    gMemError = memFullErr;
    return nullptr;
  }
  liveRecords().insert(rec);
  gMemError = noErr;
  return handleOf(rec);
}

void DisposeHandle(Handle h) {
  if (!h) {
    gMemError = noErr;
    return;
  }
  MasterRecord *rec = lookup(h);
  if (!rec)
    return;
  if (rec->state & kHandleIsResourceBit) {
    gMemError = paramErr; // the Resource Manager still holds it
    return;
  }
  liveRecords().erase(rec);
  std::free(rec->data);
  delete rec;
}

Size GetHandleSize(Handle h) {
  MasterRecord *rec = lookup(h);
  return rec ? rec->size : 0;
}

void SetHandleSize(Handle h, Size newSize) {
  MasterRecord *rec = lookup(h);
  if (!rec)
    return;
  if (newSize < 0) {
    gMemError = paramErr;
    return;
  }
  if (!rec->data) {
    gMemError = nilHandleErr;
    return;
  }
  if (newSize > rec->capacity) {
    if (isLocked(rec)) {
      gMemError = memFullErr; // a locked block cannot move to grow
      return;
    }
    auto *grown = static_cast<Ptr>(std::realloc(rec->data, size_t(newSize)));
    if (!grown) {
      gMemError = memFullErr;
      return;
    }
    rec->data = grown;
    rec->capacity = newSize;
  }
  rec->size = newSize;
}

void EmptyHandle(Handle h) {
  MasterRecord *rec = lookup(h);
  if (!rec)
    return;
  if (isLocked(rec)) {
    gMemError = memPurErr;
    return;
  }
  std::free(rec->data);
  rec->data = nullptr;
  rec->size = 0;
  rec->capacity = 0;
}

void ReallocateHandle(Handle h, Size byteCount) {
  MasterRecord *rec = lookup(h);
  if (!rec)
    return;
  if (byteCount < 0) {
    gMemError = paramErr;
    return;
  }
  if (isLocked(rec)) {
    gMemError = memPurErr;
    return;
  }
  Ptr block = newBlock(byteCount);
  if (!block) {
    gMemError = memFullErr; // the handle keeps what it held
    return;
  }
  std::free(rec->data);
  rec->data = block;
  rec->size = byteCount;
  rec->capacity = byteCount;
}

void HLock(Handle h) { setStateBits(h, kHandleLockedBit, true); }
void HUnlock(Handle h) { setStateBits(h, kHandleLockedBit, false); }
void HPurge(Handle h) { setStateBits(h, kHandlePurgeableBit, true); }
void HNoPurge(Handle h) { setStateBits(h, kHandlePurgeableBit, false); }
void HSetRBit(Handle h) { setStateBits(h, kHandleIsResourceBit, true); }
void HClrRBit(Handle h) { setStateBits(h, kHandleIsResourceBit, false); }

SInt8 HGetState(Handle h) {
  MasterRecord *rec = lookup(h);
  return rec ? rec->state : SInt8(0);
}

void HSetState(Handle h, SInt8 flags) {
  constexpr SInt8 kKnownBits = SInt8(kHandleLockedBit | kHandlePurgeableBit | kHandleIsResourceBit);
  if (MasterRecord *rec = lookup(h))
    rec->state = SInt8(flags & kKnownBits);
}

OSErr MemError() { return gMemError; }

// --- Test interface ------------------------------------------------------------

void StandinPurgeMemory() {
  for (MasterRecord *rec : liveRecords())
    if ((rec->state & kHandlePurgeableBit) && !isLocked(rec) && rec->data)
      EmptyHandle(handleOf(rec));
  gMemError = noErr;
}

int StandinLiveMacHandles() { return int(liveRecords().size()); }

// MacMemory.cpp - the stand-in Memory Manager: handles for Toolbox results.
//
// A handle is a master pointer to a block of the C allocator that begins
// with its length; the data follow the length word.
#include "carbon/MacMemory.h"

#include "carbon/MacErrors.h"

#include <cstdlib>
#include <cstring>

namespace {

OSErr gMemError = noErr;

struct BlockHeader {
  Size size;     // bytes of data
  Size reserved; // keeps the data 16-byte aligned
};

BlockHeader *headerOf(Handle h) { return reinterpret_cast<BlockHeader *>(*h) - 1; }

Handle allocate(Size byteCount, bool clear) {
  if (byteCount < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  auto *master = static_cast<Ptr *>(std::malloc(sizeof(Ptr)));
  auto *block = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + size_t(byteCount)));
  if (!master || !block) {
    std::free(master);
    std::free(block);
    gMemError = memFullErr;
    return nullptr;
  }
  block->size = byteCount;
  block->reserved = 0;
  if (clear)
    std::memset(block + 1, 0, size_t(byteCount));
  *master = reinterpret_cast<Ptr>(block + 1);
  gMemError = noErr;
  return master;
}

} // namespace

Handle NewHandle(Size byteCount) { return allocate(byteCount, false); }

Handle NewHandleClear(Size byteCount) { return allocate(byteCount, true); }

void DisposeHandle(Handle h) {
  gMemError = noErr;
  if (!h)
    return;
  std::free(headerOf(h));
  std::free(h);
}

Size GetHandleSize(Handle h) {
  gMemError = h ? noErr : paramErr;
  return h ? headerOf(h)->size : 0;
}

void SetHandleSize(Handle h, Size newSize) {
  if (!h || newSize < 0) {
    gMemError = paramErr;
    return;
  }
  auto *block = static_cast<BlockHeader *>(
      std::realloc(headerOf(h), sizeof(BlockHeader) + size_t(newSize)));
  if (!block) {
    gMemError = memFullErr;
    return;
  }
  block->size = newSize;
  *h = reinterpret_cast<Ptr>(block + 1);
  gMemError = noErr;
}

OSErr MemError() { return gMemError; }

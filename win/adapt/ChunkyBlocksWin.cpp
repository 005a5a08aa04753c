// Chunky-block conveniences of the Windows program: walking the items with a
// cursor, and appending one item at a time.
#include "foundation/ChunkyBlocks.h"

#include <cstring>

// VXChunkyNextItem
void *VXChunkyNextItem(ChunkyBlock cb, int32_t *cursor) {
  if (!cursor || *cursor == INT32_MAX)
    return nullptr;
  ++*cursor;
  return VXChunkyItemPtr(cb, *cursor);
}

// VXChunkyAppendItem
int32_t VXChunkyAppendItem(ChunkyBlock cb, const void *item) {
  int32_t index;
  void *slot = VXChunkyAlloc(cb, 1, &index);
  if (!slot)
    return -1;
  size_t size = size_t(ChunkyHeader(cb)->itemSize);
  if (item)
    std::memcpy(slot, item, size);
  else
    std::memset(slot, 0, size);
  return index;
}

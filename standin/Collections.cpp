// Collections.cpp - the stand-in's Collection Manager: items by tag and id, each a copy of its data.
#include "carbon/Collections.h"
#include "carbon/MacErrors.h"

#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

// Keeps byte blocks in a map keyed by tag and id together. AddCollectionItem copies data in, and
// GetCollectionItem copies it out or just tells its size.
struct OpaqueCollection {
  std::map<std::pair<CollectionTag, SInt32>, std::vector<UInt8>> items;
};

Collection NewCollection() { return new (std::nothrow) OpaqueCollection; }

void DisposeCollection(Collection c) { delete c; }

OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void *itemData) {
  if (!c || itemSize < 0 || (itemSize > 0 && !itemData))
    return paramErr;
  const auto *bytes = static_cast<const UInt8 *>(itemData);
  // An item with the same tag and id is replaced, whatever its old size.
  c->items[{tag, id}].assign(bytes, bytes + itemSize);
  return 0;
}

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 *itemSize,
                        void *itemData) {
  if (!c)
    return paramErr;
  auto it = c->items.find({tag, id});
  if (it == c->items.end())
    return collectionItemNotFoundErr;
  SInt32 size = SInt32(it->second.size());
  if (itemData) {
    // Without itemSize the buffer is taken to hold the whole item.
    SInt32 room = itemSize ? *itemSize : size;
    std::memcpy(itemData, it->second.data(), size_t(std::min(room, size)));
  }
  // Reports the full stored size, so a caller with a smaller buffer can tell that the copy was
  // cut.
  if (itemSize)
    *itemSize = size;
  return 0;
}

SInt32 CountCollectionItems(Collection c) { return c ? SInt32(c->items.size()) : 0; }

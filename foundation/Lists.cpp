// Singly linked lists. The list header is a fixed-size block of the shared
// header pool (or a pointer block of the caller's pool); an item's link is
// the first pointer-sized word of its data, read and written here only
// through getLink and setLink so handle items and block items look alike.
#include "foundation/Lists.h"

#include <cstring>

Pool gLinkedListsPool = nullptr;

namespace {

constexpr int32_t kLinkSize = int32_t(sizeof(void *));

bool hasHandleItems(const LinkedList *list) { return (list->flags & kLLHandleItems) != 0; }

// The bytes that hold an item's link: the block itself, or a handle's data.
void *linkAddress(const LinkedList *list, void *item) {
  return hasHandleItems(list) ? static_cast<void *>(*static_cast<Handle>(item)) : item;
}

void *getLink(const LinkedList *list, void *item) {
  void *next;
  std::memcpy(&next, linkAddress(list, item), sizeof next);
  return next;
}

void setLink(const LinkedList *list, void *item, void *next) {
  std::memcpy(linkAddress(list, item), &next, sizeof next);
}

void freeItem(LinkedList *list, void *item) {
  if (list->disposeProc)
    list->disposeProc(list, item);
  if (hasHandleItems(list))
    MemFree(static_cast<Handle>(item));
  else
    MemFreePtr(item);
}

// The shared header pool, made on first use; null when it cannot be made.
Pool headerPool() {
  if (gLinkedListsPool)
    return gLinkedListsPool;
  Pool pool = CreatePool(2048);
  if (!pool)
    return nullptr;
  if (!MemPoolSetBlockSizeFS(pool, sizeof(LinkedList))) {
    DisposePool(pool);
    return nullptr;
  }
  gLinkedListsPool = pool;
  return pool;
}

} // namespace

// LLCreate: the item pool defaults to gCurrentPool.
LinkedList *LLCreate(Pool pool, int32_t itemSize, uint8_t flags) {
  if (itemSize < 0)
    return nullptr;
  LinkedList *list;
  if (flags & kLLHeaderInPool) {
    list = reinterpret_cast<LinkedList *>(AllocPtrClear(pool, sizeof(LinkedList)));
  } else {
    Pool headers = headerPool();
    if (!headers)
      return nullptr;
    list = static_cast<LinkedList *>(AllocFSPtrClear(headers));
  }
  if (!list)
    return nullptr;
  list->itemPool = pool ? pool : gCurrentPool;
  list->flags = flags;
  list->itemSize = itemSize;
  return list;
}

// LLAlloc: an item shorter than a link would have its neighbour's address
// written past its end, so such items get room for the link.
void *LLAlloc(LinkedList *list) {
  if (!list)
    return nullptr;
  int32_t size = list->itemSize < kLinkSize ? kLinkSize : list->itemSize;
  if (hasHandleItems(list))
    return AllocHandleClear(list->itemPool, size);
  if (list->flags & kLLFixedSizeItems)
    return AllocFSPtrClear(list->itemPool);
  return AllocPtrClear(list->itemPool, size);
}

// LLGetIndexedLink
void *LLGetIndexedLink(LinkedList *list, int32_t n) {
  if (!list || n < 0)
    return nullptr;
  void *item = list->head;
  for (; item && n > 0; --n)
    item = getLink(list, item);
  return item;
}

// LLGetLinkPosition
int32_t LLGetLinkPosition(LinkedList *list, const void *item) {
  if (!list || !item)
    return -1;
  int32_t position = 0;
  for (void *p = list->head; p; p = getLink(list, p), ++position)
    if (p == item)
      return position;
  return -1;
}

// LLLast
void *LLLast(LinkedList *list) {
  if (!list || !list->head)
    return nullptr;
  void *item = list->head;
  for (void *next; (next = getLink(list, item)) != nullptr;)
    item = next;
  return item;
}

// LLInsert: `after` must be on the list (or null for the head).
void *LLInsert(LinkedList *list, void *after, void *item) {
  if (!list)
    return nullptr;
  if (!item && !(item = LLAlloc(list)))
    return nullptr;
  if (after) {
    setLink(list, item, getLink(list, after));
    setLink(list, after, item);
  } else {
    setLink(list, item, list->head);
    list->head = item;
  }
  ++list->count;
  return item;
}

// LLPush
void *LLPush(LinkedList *list, void *item) { return LLInsert(list, nullptr, item); }

// LLAppend
void *LLAppend(LinkedList *list, void *item) { return LLInsert(list, LLLast(list), item); }

// LLRemoveOrFree: a hint that does not lead to the item falls back to a walk
// from the head, so a stale hint costs time but never loses the item.
int LLRemoveOrFree(LinkedList *list, void *item, void *prevHint, bool free) {
  if (!list || !item || !list->head)
    return 0;
  void *prev = nullptr;
  if (prevHint && prevHint != item) {
    for (void *p = prevHint, *next; (next = getLink(list, p)) != nullptr; p = next) {
      if (next == item) {
        prev = p;
        break;
      }
    }
  }
  if (!prev && list->head != item) {
    for (void *p = list->head, *next; (next = getLink(list, p)) != nullptr; p = next) {
      if (next == item) {
        prev = p;
        break;
      }
    }
    if (!prev)
      return 0;
  }
  void *next = getLink(list, item);
  if (prev)
    setLink(list, prev, next);
  else
    list->head = next;
  setLink(list, item, nullptr);
  --list->count;
  if (free)
    freeItem(list, item);
  return 1;
}

// LLPop
void *LLPop(LinkedList *list, bool free) {
  if (!list || !list->head)
    return nullptr;
  void *item = list->head;
  LLRemoveOrFree(list, item, nullptr, free);
  return free ? nullptr : item;
}

// LLRemoveOrFreeAll
void LLRemoveOrFreeAll(LinkedList *list, bool free) {
  if (!list)
    return;
  void *item = list->head;
  list->head = nullptr;
  list->count = 0;
  while (free && item) {
    void *next = getLink(list, item);
    freeItem(list, item);
    item = next;
  }
}

// LLDispose
void LLDispose(LinkedList *list, bool freeItems) {
  if (!list)
    return;
  if (freeItems)
    LLRemoveOrFreeAll(list, true);
  MemFreePtr(list);
}

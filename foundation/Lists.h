// Lists.h - singly linked lists of pointer blocks, fixed-size blocks or handles.
//
// The list owns a header; the items are ordinary memory blocks whose first
// pointer-sized word is the link to the next item. Item records therefore
// begin with a `void *next` (for handle items: the first word of the handle's
// data holds the next handle). An item is on at most one list at a time.
#pragma once

#include "foundation/Memory.h"
#include "foundation/VXTypes.h"

struct LinkedList;

/// Called as (list, item) just before the list frees an item.
typedef void (*LLDisposeProc)(LinkedList *list, void *item);

// LinkedList flags.
inline constexpr uint8_t kLLHandleItems = 1;    // items are handles
inline constexpr uint8_t kLLFixedSizeItems = 2; // items are fixed-size blocks of the item pool
inline constexpr uint8_t kLLHeaderInPool = 4;   // the header comes from the caller's pool
// Neither kLLHandleItems nor kLLFixedSizeItems: items are pointer blocks.

struct LinkedList {
  void *head;                // first item (a block, or a Handle for handle items), or null
  Pool itemPool;             // where LLAlloc takes items; never null after LLCreate
  uint8_t flags;             // kLL... flags
  int32_t itemSize;          // bytes of an item made by LLAlloc
  int32_t count;             // items on the list
  int32_t reserved;          // 0
  LLDisposeProc disposeProc; // called before an item is freed; null when created
};

extern Pool gLinkedListsPool; // fixed-size pool of list headers, made by the first LLCreate

/// A zero-filled header for items of itemSize bytes, or null. A null pool
/// means gCurrentPool. Without kLLHeaderInPool the header comes from
/// gLinkedListsPool.
LinkedList *LLCreate(Pool pool, int32_t itemSize, uint8_t flags);
/// A new zero-filled item of the list's kind and size (never shorter than its
/// link), not linked; null on failure.
void *LLAlloc(LinkedList *list);
/// The item at 0-based position n; null past the end or for a null list.
void *LLGetIndexedLink(LinkedList *list, int32_t n);
/// The 0-based position of item, -1 when it is not on the list.
int32_t LLGetLinkPosition(LinkedList *list, const void *item);
/// The last item, null for an empty list.
void *LLLast(LinkedList *list);
/// Links item after `after` (at the head when after is null) and answers it.
/// A null item is first made with LLAlloc; null when that fails.
void *LLInsert(LinkedList *list, void *after, void *item);
/// LLInsert at the head.
void *LLPush(LinkedList *list, void *item);
/// LLInsert after the last item.
void *LLAppend(LinkedList *list, void *item);
/// Unlinks item and answers 1, or 0 when it is not on the list (or null).
/// prevHint (optional) is an item before item: the search starts after it.
/// With free the dispose procedure is called and the item freed.
int LLRemoveOrFree(LinkedList *list, void *item, void *prevHint, bool free);
/// Unlinks the head and answers it; null for an empty list, and with free
/// (the item is then disposed of and freed).
void *LLPop(LinkedList *list, bool free);
/// Empties the list; with free each item is disposed of and freed, else the
/// items are only forgotten.
void LLRemoveOrFreeAll(LinkedList *list, bool free);
/// Frees the header, first freeing the items with freeItems; null does nothing.
void LLDispose(LinkedList *list, bool freeItems);

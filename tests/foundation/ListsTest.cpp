// ListsTest.cpp - linked lists of pointer blocks, fixed-size blocks and handles.
#include "foundation/Lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds linked lists, edits them and checks order, count and leaks. A typical test makes a list
// of integers with listOf, changes it through one or two list calls and reads it back with values,
// which follows the list by index. Tests that count live allocations call warmUpHeaderPool before
// taking their baseline. Tests that watch disposal clear the shared gDisposed vector and set
// recordDispose as the list's dispose procedure before items are freed.
static_assert(sizeof(LinkedList::head) == sizeof(void *));
static_assert(sizeof(LinkedList::disposeProc) == sizeof(void *));

// A user record: list items begin with their link.
struct Item {
  void *next;
  int32_t value;
};

// Switches allocation failures off again however a test ends.
struct AllocFailureGuard {
  ~AllocFailureGuard() { SetAllocFailure(0, false); }
};

// The shared header pool is made once, by the first list; make it before a
// test counts live allocations.
void warmUpHeaderPool() { LLDispose(LLCreate(nullptr, 8, 0), false); }

std::vector<int32_t> values(LinkedList *list) {
  std::vector<int32_t> out;
  // Stops at the first null lookup rather than at list->count, so the links are checked
  // independently of the counter. An empty list gives an empty vector.
  for (int32_t i = 0; Item *item = static_cast<Item *>(LLGetIndexedLink(list, i)); ++i)
    out.push_back(item->value);
  return out;
}

LinkedList *listOf(std::initializer_list<int32_t> vals) {
  LinkedList *list = LLCreate(nullptr, sizeof(Item), 0);
  // The result of LLAppend is used unchecked, so no allocation failure may be armed while listOf
  // runs.
  for (int32_t v : vals)
    static_cast<Item *>(LLAppend(list, nullptr))->value = v;
  return list;
}

// Shared by the tests and never cleared on its own, so a test must clear it before the disposal it
// wants to observe. Pointers are kept in the order of disposal and serve for comparison only.
std::vector<void *> gDisposed;
void recordDispose(LinkedList *, void *item) { gDisposed.push_back(item); }

TEST(Lists, AppendOfNullMakesAZeroFilledItem) {
  LinkedList *list = LLCreate(nullptr, 40, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(list->count, 0);

  char *item = static_cast<char *>(LLAppend(list, nullptr));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(list->head, item);
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(SizeOfPtr(item), 40);
  // The loop covers the link bytes as well: a sole item has no successor, so its link is zero too.
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(item[i], 0) << "byte " << i;
  LLDispose(list, true);
}

TEST(Lists, InsertPushAppendKeepOrder) {
  LinkedList *list = listOf({2, 4});
  auto *one = static_cast<Item *>(LLPush(list, nullptr));
  one->value = 1;
  // After the push the list is 1, 2, 4, so index 1 is the item holding 2. LLInsert places the new
  // item after the one it is given, which yields 1, 2, 3, 4.
  auto *three = static_cast<Item *>(LLInsert(list, LLGetIndexedLink(list, 1), nullptr));
  three->value = 3;
  EXPECT_EQ(values(list), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(list->count, 4);
  EXPECT_EQ(static_cast<Item *>(LLLast(list))->value, 4);
  LLDispose(list, true);
}

TEST(Lists, LookupsOutsideTheListAnswerNothing) {
  LinkedList *list = listOf({1, 2, 3});
  LinkedList *other = listOf({9});
  EXPECT_EQ(LLGetIndexedLink(list, 3), nullptr);
  EXPECT_EQ(LLGetIndexedLink(list, -1), nullptr);
  EXPECT_EQ(LLGetIndexedLink(nullptr, 0), nullptr);
  EXPECT_EQ(LLGetLinkPosition(list, LLGetIndexedLink(list, 2)), 2);
  // An item of another list is a valid pointer but not a member here, so its position is -1.
  // Removing it answers 0 and leaves the count at 3.
  EXPECT_EQ(LLGetLinkPosition(list, other->head), -1);
  EXPECT_EQ(LLRemoveOrFree(list, other->head, nullptr, false), 0);
  EXPECT_EQ(LLRemoveOrFree(list, nullptr, nullptr, false), 0);
  EXPECT_EQ(list->count, 3);

  LinkedList *empty = LLCreate(nullptr, sizeof(Item), 0);
  EXPECT_EQ(LLLast(empty), nullptr);
  EXPECT_EQ(LLPop(empty, false), nullptr);
  LLDispose(empty, true);
  LLDispose(other, true);
  LLDispose(list, true);
}

TEST(Lists, RemoveUsesOrSurvivesTheHint) {
  struct Case {
    const char *name;
    // Both positions are zero-based and taken before the removal. For target 3 and hint 0 the hint
    // is item 1 and the removed item is 4, leaving 1, 2, 3. In the last two cases the target
    // cannot be reached by following links forward from the hint, yet removal must still succeed.
    int32_t target, hint; // positions; -1 = no hint
    std::vector<int32_t> left;
  } const cases[] = {
      {"no hint, head", 0, -1, {2, 3, 4}},
      {"no hint, middle", 2, -1, {1, 2, 4}},
      {"hint right before", 2, 1, {1, 2, 4}},
      {"hint further before", 3, 0, {1, 2, 3}},
      {"hint after the item", 1, 3, {1, 3, 4}},
      {"hint is the item", 1, 1, {1, 3, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LinkedList *list = listOf({1, 2, 3, 4});
    void *item = LLGetIndexedLink(list, c.target);
    void *hint = c.hint < 0 ? nullptr : LLGetIndexedLink(list, c.hint);
    EXPECT_EQ(LLRemoveOrFree(list, item, hint, false), 1);
    EXPECT_EQ(values(list), c.left);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(LLGetLinkPosition(list, item), -1);
    MemFreePtr(item); // taken off without free: the caller's again
    LLDispose(list, true);
  }
}

TEST(Lists, HandleItemsKeepTheirLinksInTheData) {
  LinkedList *list = LLCreate(nullptr, 16, kLLHandleItems);
  Handle older = static_cast<Handle>(LLAlloc(list));
  Handle newer = static_cast<Handle>(LLAlloc(list));
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(SizeOfHandle(older), 16);
  LLPush(list, older);
  LLPush(list, newer);

  void *link;
  std::memcpy(&link, *newer, sizeof link);
  // The stored link is the handle itself, not the address of its data, so it stays valid if the
  // data block moves. Pushing older and then newer makes newer the head, whose first bytes name
  // older; older ends the chain with null.
  EXPECT_EQ(link, static_cast<void *>(older));
  std::memcpy(&link, *older, sizeof link);
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(LLGetIndexedLink(list, 1), older);
  EXPECT_EQ(LLLast(list), older);

  gDisposed.clear();
  list->disposeProc = recordDispose;
  LLDispose(list, true);
  // Disposal runs from head to tail, and the procedure receives the handles, not their data
  // pointers.
  EXPECT_EQ(gDisposed, (std::vector<void *>{newer, older}));
}

TEST(Lists, FixedSizeItemsComeFromTheItemPool) {
  Pool pool = CreatePool(1024);
  ASSERT_NE(pool, nullptr);
  // The pool needs its block size before the list asks it for items; without one, AllocFSPtr
  // answers null.
  ASSERT_EQ(MemPoolSetBlockSizeFS(pool, sizeof(Item)), 1);
  LinkedList *list = LLCreate(pool, sizeof(Item), kLLFixedSizeItems);
  auto *first = static_cast<Item *>(LLAppend(list, nullptr));
  auto *second = static_cast<Item *>(LLAppend(list, nullptr));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetPtrPool(first), pool);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->value, 0);
  LLDispose(list, true);
  DisposePool(pool);
}

TEST(Lists, PopWithFreeDisposesOnce) {
  warmUpHeaderPool();
  // Taken after the header pool exists; otherwise the pool made by the first list would look like
  // a leak at the end.
  int64_t live = CountLiveAllocations();
  LinkedList *list = listOf({7});
  void *item = list->head;
  gDisposed.clear();
  list->disposeProc = recordDispose;

  // With free requested the item is gone, so null comes back even though the pop succeeded. An
  // empty list popped without free also answers null, so the result alone does not tell the cases
  // apart.
  EXPECT_EQ(LLPop(list, true), nullptr);
  EXPECT_EQ(gDisposed, std::vector<void *>{item});
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->head, nullptr);
  LLDispose(list, false);
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST(Lists, PopWithoutFreeHandsTheItemBack) {
  LinkedList *list = listOf({1, 2});
  auto *item = static_cast<Item *>(LLPop(list, false));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->value, 1);
  EXPECT_EQ(values(list), std::vector<int32_t>{2});
  MemFreePtr(item);
  LLDispose(list, true);
}

TEST(Lists, RemoveAllFreesOrForgets) {
  warmUpHeaderPool();
  int64_t live = CountLiveAllocations();
  LinkedList *list = listOf({1, 2, 3});
  std::vector<void *> items{LLGetIndexedLink(list, 0), LLGetIndexedLink(list, 1),
                            LLGetIndexedLink(list, 2)};

  // Without free the list only forgets its items, and the items vector is then the only record of
  // them. Appending them again lets the second call free them; otherwise three blocks would stay
  // live.
  LLRemoveOrFreeAll(list, false);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(list->count, 0);
  for (void *item : items)
    LLAppend(list, item);

  gDisposed.clear();
  list->disposeProc = recordDispose;
  LLRemoveOrFreeAll(list, true);
  EXPECT_EQ(gDisposed, items);
  EXPECT_EQ(list->count, 0);
  LLDispose(list, true);
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST(Lists, FailedAllocationLinksNothing) {
  warmUpHeaderPool();
  AllocFailureGuard guard;
  int64_t live = CountLiveAllocations();
  LinkedList *list = listOf({1});

  // With true the failure persists, so both the append and the push below are refused until it is
  // switched off.
  SetAllocFailure(1, true);
  EXPECT_EQ(LLAppend(list, nullptr), nullptr);
  EXPECT_EQ(LLPush(list, nullptr), nullptr);
  SetAllocFailure(0, false);
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(values(list), std::vector<int32_t>{1});

  // With false just one allocation fails, so the failure is armed again before the second
  // LLCreate.
  SetAllocFailure(1, false);
  EXPECT_EQ(LLCreate(nullptr, 8, 0), nullptr);
  SetAllocFailure(1, false);
  EXPECT_EQ(LLCreate(nullptr, 8, kLLHeaderInPool), nullptr);

  LLDispose(list, true);
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST(Lists, TinyItemsStillHoldTheirLink) {
  // Two bytes cannot hold a pointer, yet the second item must still be reachable through the first
  // one's link.
  LinkedList *list = LLCreate(nullptr, 2, kLLHeaderInPool);
  void *a = LLAppend(list, nullptr);
  void *b = LLAppend(list, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(LLGetIndexedLink(list, 1), b);
  EXPECT_EQ(LLGetLinkPosition(list, a), 0);
  LLDispose(list, true);
}

} // namespace

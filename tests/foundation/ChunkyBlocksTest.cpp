// ChunkyBlocksTest.cpp - chunky blocks: sizing, editing, searching; name tables.
#include "foundation/ChunkyBlocks.h"

#include "foundation/Strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Tests a growable array of fixed-size items, held in one handle behind a header, and the sorted
// name tables built on it. Most block tests fill a block through blockOfInts, edit it, and read it
// back with ints, while the header's count and capacity show how chunks come and go. A name table
// is itself such a block, whose userWord leads to a descriptor and from there to the string block;
// that word must therefore be as wide as a pointer. The failure tests arm SetAllocFailure and
// compare live allocations before and after, so every block they make must be destroyed first.
static_assert(sizeof(ChunkyBlockHeader::userWord) == sizeof(void *));

// Disarms the simulated failure on every way out, since a failed ASSERT returns from the test
// early and the setting would otherwise reach later tests.
struct AllocFailureGuard {
  ~AllocFailureGuard() { SetAllocFailure(0, false); }
};

// Appends the values one by one, so capacity grows as it would in use. Allocation must succeed
// here, so call it before arming a failure. The caller destroys the block.
ChunkyBlock blockOfInts(std::initializer_list<int32_t> values, int32_t perChunk = 0) {
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, sizeof(int32_t), perChunk, 0);
  for (int32_t v : values)
    std::memcpy(VXChunkyAlloc(cb, 1, nullptr), &v, sizeof v);
  return cb;
}

std::vector<int32_t> ints(ChunkyBlock cb) {
  std::vector<int32_t> out;
  // The walk has no count of its own: it ends when the item pointer is null, at the first index
  // past the last item.
  for (int32_t i = 0; const void *item = VXChunkyItemPtr(cb, i); ++i) {
    int32_t v;
    std::memcpy(&v, item, sizeof v);
    out.push_back(v);
  }
  return out;
}

// --- Chunky blocks ---------------------------------------------------------------

TEST(ChunkyBlocks, ChunkSizeFollowsTheRequest) {
  // A positive perChunk is a number of items, a negative one a size in bytes, and 0 stands for 512
  // bytes. Bytes are divided by the item size and rounded down, but never below one item: 512 / 12
  // gives 42, 100 / 12 gives 8, and 5 / 12 gives 1.
  struct Case {
    const char *name;
    int32_t itemSize, perChunk, expected;
  } const cases[] = {
      {"512 bytes of 12-byte items", 12, 0, 42},
      {"item larger than 512 bytes", 600, 0, 1},
      {"100 bytes of 12-byte items", 12, -100, 8},
      {"bytes below one item", 12, -5, 1},
      {"explicit count", 4, 32, 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChunkyBlock cb = VXCreateChunkyBlock(nullptr, c.itemSize, c.perChunk, 0);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ChunkyHeader(cb)->perChunk, c.expected);
    EXPECT_EQ(ChunkyHeader(cb)->capacity, 0);
    EXPECT_EQ(ChunkyHeader(cb)->itemSize, c.itemSize);
    VXDestroyChunkyBlock(cb);
  }
  EXPECT_EQ(VXCreateChunkyBlock(nullptr, 0, 0, 0), nullptr);
}

TEST(ChunkyBlocks, CreateHoldsClearedItemsInWholeChunks) {
  // Five items in chunks of four need two chunks, so there is room for 8 items, or 64 bytes after
  // the header.
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 8, 4, 5);
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(ChunkyHeader(cb)->count, 5);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 8);
  int32_t chunks = -1;
  EXPECT_EQ(CalcChunkyBlockSize(8, 4, 5, &chunks), int32_t(sizeof(ChunkyBlockHeader)) + 64);
  EXPECT_EQ(chunks, 2);
  EXPECT_EQ(SizeOfHandle(cb), int32_t(sizeof(ChunkyBlockHeader)) + 64);
  const char *item = static_cast<const char *>(VXChunkyItemPtr(cb, 4));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(item[i], 0);
  // The count bounds an index, not the capacity: item 5 has room in the second chunk but is still
  // refused.
  EXPECT_EQ(VXChunkyItemPtr(cb, 5), nullptr);
  EXPECT_EQ(VXChunkyItemPtr(cb, -1), nullptr);
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, GrowsAndShrinksByWholeChunks) {
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 12, 0, 0);
  // A value no call returns, so that the 0 below proves the index was written.
  int32_t index = -5;
  ASSERT_NE(VXChunkyAlloc(cb, 1, &index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 42);

  // 1 + 42 items exceed one chunk by one, so a second is added. The index reported is that of the
  // first new item.
  ASSERT_NE(VXChunkyAlloc(cb, 42, &index), nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ChunkyHeader(cb)->count, 43);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 84);
  EXPECT_EQ(SizeOfHandle(cb), int32_t(sizeof(ChunkyBlockHeader)) + 84 * 12);

  // A count of -1 deletes up to the end. One item is left, and with true as the last argument the
  // chunk no longer needed is given back.
  VXChunkyDelete(cb, 1, -1, true);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 42);
  // Deleting the last item releases the last chunk too, leaving a handle with just the header.
  VXChunkyDelete(cb, 0, 1, true);
  EXPECT_EQ(ChunkyHeader(cb)->count, 0);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 0);
  EXPECT_EQ(SizeOfHandle(cb), int32_t(sizeof(ChunkyBlockHeader)));
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, ResizeSetsCapacityAndDropsWhatNoLongerFits) {
  ChunkyBlock cb = blockOfInts({1, 2, 3, 4, 5}, 2);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 6);
  // A requested capacity is rounded up to whole chunks: 9 items in chunks of 2 give 10.
  ASSERT_EQ(ResizeChunkyBlock(cb, 9), 1);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 10);
  // -1 fits the capacity to the count: five items need three chunks, so 6.
  ASSERT_EQ(ResizeChunkyBlock(cb, -1), 1);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 6);
  // The request for 3 becomes 4, and it is this rounded capacity that cuts the contents: only the
  // fifth item is lost.
  ASSERT_EQ(ResizeChunkyBlock(cb, 3), 1);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 4);
  EXPECT_EQ(ints(cb), (std::vector<int32_t>{1, 2, 3, 4}));
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, InsertOpensAGap) {
  ChunkyBlock cb = blockOfInts({10, 20, 30}, 4);
  // Opens room for two items before the old item 1; 20 and 30 move up, and the caller fills the
  // gap.
  char *gap = static_cast<char *>(VXChunkyInsert(cb, 1, 2));
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap, VXChunkyItemPtr(cb, 1));
  int32_t fill[2] = {-1, -2};
  std::memcpy(gap, fill, sizeof fill);
  EXPECT_EQ(ints(cb), (std::vector<int32_t>{10, -1, -2, 20, 30}));
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 8);

  // Each of these positions appends. The order of the cases matters, as 5 is the count only before
  // the first of them adds its item.
  struct Case {
    const char *name;
    int32_t at;
  } const ends[] = {{"at the count", 5}, {"beyond the count", 99}, {"negative", -1}};
  int32_t value = 40;
  for (const Case &c : ends) {
    SCOPED_TRACE(c.name);
    void *slot = VXChunkyInsert(cb, c.at, 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, VXChunkyItemPtr(cb, ChunkyHeader(cb)->count - 1));
    std::memcpy(slot, &value, sizeof value);
  }
  EXPECT_EQ(ints(cb), (std::vector<int32_t>{10, -1, -2, 20, 30, 40, 40, 40}));
  EXPECT_EQ(VXChunkyInsert(cb, 0, 0), nullptr);
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, DeleteClosesTheGap) {
  // An overlong count is cut at the end: 10 from index 3 removes two items. An index outside the
  // items removes nothing, and -1 is special only as a count, not as an index.
  struct Case {
    const char *name;
    int32_t at, n;
    std::vector<int32_t> left;
  } const cases[] = {
      {"to the end with -1", 1, -1, {1}},
      {"two in the middle", 1, 2, {1, 4, 5}},
      {"past the end", 3, 10, {1, 2, 3}},
      {"none", 0, 0, {1, 2, 3, 4, 5}},
      {"index at the count", 5, 1, {1, 2, 3, 4, 5}},
      {"negative index", -1, 1, {1, 2, 3, 4, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChunkyBlock cb = blockOfInts({1, 2, 3, 4, 5});
    VXChunkyDelete(cb, c.at, c.n, false);
    EXPECT_EQ(ints(cb), c.left);
    VXDestroyChunkyBlock(cb);
  }
}

TEST(ChunkyBlocks, GetCopiesOrClears) {
  ChunkyBlock cb = blockOfInts({7, 8});
  int32_t out = -1;
  EXPECT_EQ(VXChunkyGet(cb, 1, &out), VXChunkyItemPtr(cb, 1));
  EXPECT_EQ(out, 8);
  // Reset so that the 0 below can come only from the call, which clears the output when there is
  // no such item.
  out = -1;
  EXPECT_EQ(VXChunkyGet(cb, 2, &out), nullptr);
  EXPECT_EQ(out, 0);
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, BinarySearchFindsOrGivesTheInsertionPoint) {
  // Binary search needs the items in ascending order.
  ChunkyBlock cb = blockOfInts({-5, 0, 7, 20});
  // A miss returns kChunkyNotFound plus the index where the key belongs: 8 goes between 7 at index
  // 2 and 20 at index 3, hence + 3.
  struct Case {
    const char *name;
    int32_t key, expected;
  } const cases[] = {
      {"first", -5, 0},        {"last", 20, 3},
      {"middle", 7, 2},        {"between", 8, kChunkyNotFound + 3},
      {"below all", -10, kChunkyNotFound + 0}, {"above all", 100, kChunkyNotFound + 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXChunkySearch(cb, &c.key, 4, nullptr, kChunkySearchBinary | kChunkySearchInt32,
                             nullptr),
              c.expected);
  }
  ChunkyBlock empty = blockOfInts({});
  int32_t key = 1;
  EXPECT_EQ(VXChunkySearch(empty, &key, 4, nullptr, kChunkySearchBinary | kChunkySearchInt32,
                           nullptr),
            kChunkyNotFound);
  VXDestroyChunkyBlock(empty);
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, ByteSearchComparesNoMoreThanAnItem) {
  // Three 4-byte items fill the block exactly, so reading past an item's end
  // would read past the handle.
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 4, 3, 3);
  std::memcpy(VXChunkyItemPtr(cb, 0), "aaaabbbbcccc", 12);
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 3);
  const char key[] = "ccccXXXXXXXX";
  // The key length of 12 is cut to the item size, so only "cccc" is compared.
  EXPECT_EQ(VXChunkySearch(cb, key, 12, nullptr, 0, nullptr), 2);
  // A key shorter than an item matches on its leading bytes, so "bb" finds "bbbb".
  EXPECT_EQ(VXChunkySearch(cb, "bb", 2, nullptr, 0, nullptr), 1);
  // Without the binary flag a miss gives no insertion point, just kChunkyNotFound.
  EXPECT_EQ(VXChunkySearch(cb, "bz", 2, nullptr, 0, nullptr), kChunkyNotFound);
  // Bytes compare unsigned: 0xE0 sorts after 'c'.
  EXPECT_EQ(VXChunkySearch(cb, "\xE0", 1, nullptr, kChunkySearchBinary, nullptr),
            kChunkyNotFound + 3);
  VXDestroyChunkyBlock(cb);
}

// Reaches the compare procedure as the search's last argument, by way of userData. The initial
// values differ from what a call would store.
struct SeenContext {
  std::vector<int32_t> indexes;
  int32_t compareLen = -1;
  ChunkyBlock block = nullptr;
};

// The sign of the result steers the search: negative means the key sorts before the item. The
// subtraction suits the small values used here; numbers far apart would overflow.
int32_t recordingCompare(const void *key, const void *item, ChunkySearchContext *context) {
  auto *seen = static_cast<SeenContext *>(context->userData);
  seen->indexes.push_back(context->index);
  seen->compareLen = context->compareLen;
  seen->block = context->block;
  int32_t a, b;
  std::memcpy(&a, key, sizeof a);
  std::memcpy(&b, item, sizeof b);
  return a - b;
}

TEST(ChunkyBlocks, CompareProcedureGetsTheContext) {
  ChunkyBlock cb = blockOfInts({1, 3, 5, 7, 9, 11, 13});
  SeenContext seen;
  int32_t key = 11;
  // Of seven items the search tries index 3 first (7 is below 11), then 5, the middle of 4 to 6.
  // The length of 100 reaches the procedure cut to 4.
  EXPECT_EQ(VXChunkySearch(cb, &key, 100, recordingCompare, kChunkySearchBinary, &seen), 5);
  EXPECT_EQ(seen.indexes, (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(seen.compareLen, 4);
  EXPECT_EQ(seen.block, cb);

  seen.indexes.clear();
  // Without the binary flag the items are tried from index 0 upwards until one matches.
  EXPECT_EQ(VXChunkySearch(cb, &key, 4, recordingCompare, 0, &seen), 5);
  EXPECT_EQ(seen.indexes, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  VXDestroyChunkyBlock(cb);
}

TEST(ChunkyBlocks, FailedGrowthChangesNothing) {
  AllocFailureGuard guard;
  int64_t live = CountLiveAllocations();
  // Four items fill the single chunk, so every growth below has to allocate.
  ChunkyBlock cb = blockOfInts({1, 2, 3, 4}, 4);
  ASSERT_EQ(ChunkyHeader(cb)->capacity, 4);

  // With true the failure persists, as the four calls that follow must all fail; with false, in
  // the name table tests, one chosen allocation fails.
  SetAllocFailure(1, true);
  int32_t index = 0;
  EXPECT_EQ(VXChunkyAlloc(cb, 1, &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(VXChunkyInsert(cb, 0, 1), nullptr);
  EXPECT_EQ(ResizeChunkyBlock(cb, 8), 0);
  EXPECT_EQ(VXCreateChunkyBlock(nullptr, 4, 0, 0), nullptr);
  SetAllocFailure(0, false);

  EXPECT_EQ(ints(cb), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(ChunkyHeader(cb)->capacity, 4);
  EXPECT_EQ(SizeOfHandle(cb), int32_t(sizeof(ChunkyBlockHeader)) + 16);
  VXDestroyChunkyBlock(cb);
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST(ChunkyBlocks, SizesBeyond32BitsAreRefused) {
  // 2^20 bytes times 4096 items is 2^32, more than an int32_t size can hold.
  EXPECT_EQ(CalcChunkyBlockSize(1 << 20, 1, 4096, nullptr), -1);
  EXPECT_EQ(VXCreateChunkyBlock(nullptr, 1 << 20, 1, 4096), nullptr);
  // With no items the same item size is accepted; it is the growth to 4096 items that is refused,
  // and the count stays 0.
  ChunkyBlock cb = VXCreateChunkyBlock(nullptr, 1 << 20, 1, 0);
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(VXChunkyAlloc(cb, 4096, nullptr), nullptr);
  EXPECT_EQ(ChunkyHeader(cb)->count, 0);
  VXDestroyChunkyBlock(cb);
}

// --- Name tables -----------------------------------------------------------------

std::vector<std::string> names(NameTable table) {
  std::vector<std::string> out;
  char name[256];
  // The lookup returns 0 past the last name, which ends the loop.
  for (int32_t i = 0; VXNameTableGetIndexedName(table, i, name, sizeof name, nullptr); ++i)
    out.push_back(name);
  return out;
}

TEST(NameTables, IgnoreCaseByDefault) {
  NameTable table = VXCreateNameTable(nullptr, 0, nullptr);
  ASSERT_NE(table, nullptr);
  int32_t index = -5;
  StringSpec readme = VXNameTableAdd(table, "README", 0, &index);
  ASSERT_NE(readme, 0u);
  EXPECT_EQ(index, 0);

  EXPECT_EQ(VXNameTableSearch(table, "readme", &index, nullptr), readme);
  EXPECT_EQ(index, 0);
  // Adding a name that differs only in case returns the existing entry's spec, and the first
  // spelling is kept.
  EXPECT_EQ(VXNameTableAdd(table, "ReadMe", 0, &index), readme);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(names(table), std::vector<std::string>{"README"});
  VXDestroyNameTable(table);
}

TEST(NameTables, KeepNamesSortedAndReportTheInsertionPoint) {
  NameTable table = VXCreateNameTable(nullptr, 0, nullptr);
  for (const char *name : {"b", "a", "c"})
    ASSERT_NE(VXNameTableAdd(table, name, 0, nullptr), 0u);
  EXPECT_EQ(names(table), (std::vector<std::string>{"a", "b", "c"}));

  int32_t index = 0;
  int32_t value = -1;
  EXPECT_EQ(VXNameTableSearch(table, "bb", &index, &value), 0u);
  // A miss sets the top bit and puts the insertion point in the rest: "bb" belongs at index 2,
  // between "b" and "c".
  EXPECT_EQ(uint32_t(index), 0x80000002u);
  EXPECT_EQ(value, 0);
  EXPECT_NE(VXNameTableSearch(table, "C", &index, nullptr), 0u);
  EXPECT_EQ(index, 2);
  VXDestroyNameTable(table);
}

TEST(NameTables, CaseSensitiveTablesCompareBytes) {
  NameTable table = VXCreateNameTable(nullptr, kNameTableCaseSensitive, nullptr);
  for (const char *name : {"b", "B", "a", "b"})
    ASSERT_NE(VXNameTableAdd(table, name, 0, nullptr), 0u);
  // Capitals sort first because 'B' is 0x42 and 'a' is 0x61. The second "b" is an exact repeat and
  // adds no entry.
  EXPECT_EQ(names(table), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(VXNameTableSearch(table, "A", nullptr, nullptr), 0u);
  VXDestroyNameTable(table);
}

TEST(NameTables, ValuesStayWithTheirFirstEntry) {
  NameTable table = VXCreateNameTable(nullptr, kNameTableValues, nullptr);
  EXPECT_EQ(ChunkyHeader(table)->itemSize, 8);
  VXNameTableAdd(table, "two", 2, nullptr);
  VXNameTableAdd(table, "one", 1, nullptr);
  // Matches "two" without regard to case, so the value 99 is not stored.
  VXNameTableAdd(table, "TWO", 99, nullptr);

  int32_t value = 0;
  EXPECT_NE(VXNameTableSearch(table, "Two", nullptr, &value), 0u);
  EXPECT_EQ(value, 2);
  char name[8];
  // Index 0 is "one", although it was added second, since indexes follow the sorted order.
  StringSpec spec = VXNameTableGetIndexedName(table, 0, name, sizeof name, &value);
  EXPECT_STREQ(name, "one");
  EXPECT_EQ(value, 1);
  EXPECT_STREQ(VXNameTableExtractName(table, spec, name, sizeof name), "one");

  // Filled with other contents to show that a failed lookup empties the name and clears the value.
  std::strcpy(name, "junk");
  value = 5;
  EXPECT_EQ(VXNameTableGetIndexedName(table, 2, name, sizeof name, &value), 0u);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(value, 0);
  VXDestroyNameTable(table);
}

TEST(NameTables, RefuseNamesASpecCannotHold) {
  NameTable table = VXCreateNameTable(nullptr, 0, nullptr);
  int32_t index = 0;
  // A refused name returns 0, sets the index to -1 and adds no entry.
  EXPECT_EQ(VXNameTableAdd(table, "", 0, &index), 0u);
  EXPECT_EQ(index, -1);
  std::string tooLong(1024, 'x');
  EXPECT_EQ(VXNameTableAdd(table, tooLong.c_str(), 0, &index), 0u);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ChunkyHeader(table)->count, 0);
  VXDestroyNameTable(table);
}

TEST(NameTables, LongNamesAreComparedWhole) {
  NameTable table = VXCreateNameTable(nullptr, 0, nullptr);
  std::string first(300, 'n'), second(300, 'n');
  // The names differ only at character 280, so a comparison limited to 255 characters would take
  // them for one.
  second[280] = 'z';
  StringSpec a = VXNameTableAdd(table, first.c_str(), 0, nullptr);
  StringSpec b = VXNameTableAdd(table, second.c_str(), 0, nullptr);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(ChunkyHeader(table)->count, 2);
  EXPECT_EQ(VXNameTableSearch(table, second.c_str(), nullptr, nullptr), b);
  VXDestroyNameTable(table);
}

TEST(NameTables, ManyNamesStayFindableInOrder) {
  NameTable table = VXCreateNameTable(nullptr, 0, nullptr);
  std::vector<std::string> added;
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    // Unsigned arithmetic wraps by definition, so the fixed seed yields the same names on every
    // run.
    seed = seed * 1103515245u + 12345u;
    std::string name = "File" + std::to_string(seed % 5000);
    // One bit of the seed picks the case of the first letter, so a repeated number may return in a
    // different spelling.
    if (seed & 0x100)
      name[0] = 'f';
    added.push_back(name);
    ASSERT_NE(VXNameTableAdd(table, name.c_str(), 0, nullptr), 0u);
  }
  std::vector<std::string> listed = names(table);
  // Strictly ascending neighbours prove both the order and that no name is listed twice in
  // different case.
  for (size_t i = 1; i < listed.size(); ++i)
    ASSERT_LT(StrCINCmp(listed[i - 1].c_str(), listed[i].c_str(), 32767), 0) << i;
  for (const std::string &name : added)
    ASSERT_NE(VXNameTableSearch(table, name.c_str(), nullptr, nullptr), 0u) << name;
  VXDestroyNameTable(table);
}

TEST(NameTables, CreateFailsCleanlyAtEveryStep) {
  AllocFailureGuard guard;
  int64_t live = CountLiveAllocations();
  NameTable table = nullptr;
  int32_t n = 1;
  // Each round makes the next allocation in line fail, until n exceeds what creation needs and a
  // table is returned.
  for (; n < 10; ++n) {
    SCOPED_TRACE(n);
    SetAllocFailure(n, false);
    table = VXCreateNameTable(nullptr, 0, nullptr);
    if (table)
      break;
    // Whatever was allocated before the failing step must have been released again.
    EXPECT_EQ(CountLiveAllocations(), live);
  }
  ASSERT_NE(table, nullptr);
  EXPECT_GT(n, 3); // the entries, the descriptor and the text each failed once
  VXDestroyNameTable(table);
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST(NameTables, FailedAddStoresNothing) {
  AllocFailureGuard guard;
  int64_t live = CountLiveAllocations();
  NameTable table = VXCreateNameTable(nullptr, 0, nullptr);
  // 32 names fill the first chunk; the next add must grow the entries.
  for (int i = 0; i < 32; ++i)
    ASSERT_NE(VXNameTableAdd(table, ("n" + std::to_string(100 + i)).c_str(), 0, nullptr), 0u);
  auto *text = reinterpret_cast<StringBlockHeader *>(
      *reinterpret_cast<NameTableDescriptor *>(ChunkyHeader(table)->userWord)->names);
  // Where the stored text ends before the failing adds, to show that none leaves part of the name
  // behind.
  int32_t usedEnd = text->usedEnd;

  // A long name also grows the string block, so either allocation may fail.
  std::string name(300, 'q');
  int32_t failures = 0;
  // Moves the failure one allocation further each round; the first add that succeeds ends the
  // loop, and the limit of 10 stops it otherwise.
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    SetAllocFailure(n, false);
    int32_t index = 0;
    if (VXNameTableAdd(table, name.c_str(), 0, &index) != 0)
      break;
    ASSERT_LT(n, 10);
    ++failures;
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ChunkyHeader(table)->count, 32);
    // Followed again from the header, since an add may have moved the string block and left the
    // earlier pointer stale.
    text = reinterpret_cast<StringBlockHeader *>(
        *reinterpret_cast<NameTableDescriptor *>(ChunkyHeader(table)->userWord)->names);
    EXPECT_EQ(text->usedEnd, usedEnd);
  }
  EXPECT_GE(failures, 2);
  // The one extra entry comes from the add that ended the loop.
  EXPECT_EQ(ChunkyHeader(table)->count, 33);
  EXPECT_NE(VXNameTableSearch(table, name.c_str(), nullptr, nullptr), 0u);
  VXDestroyNameTable(table);
  EXPECT_EQ(CountLiveAllocations(), live);
}

} // namespace

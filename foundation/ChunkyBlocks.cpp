// Chunky blocks and name tables.
//
// Divisions: the block header and sizing; adding, removing and reading items;
// searching; name tables. A chunky block's capacity is always a whole number
// of chunks and never below its count; every resize goes through resizeTo so
// the header's capacity always matches the handle's size.
#include "foundation/ChunkyBlocks.h"

#include "foundation/ByteOrder.h"
#include "foundation/Strings.h"

#include <cstring>

namespace {

// Keeps arrays of fixed-size items in one resizable handle, a header followed by the items, and
// builds sorted name tables on top. Adding goes through reserve, which grows the handle by whole
// chunks, and a resize may move the data, so headers and item pointers must be fetched again
// afterwards. A name table is such a block whose userWord points to a descriptor holding the
// string block and flags. Its entries stay in name order because VXNameTableAdd inserts where the
// binary search of VXNameTableSearch ended, and lookups depend on that order.
constexpr int32_t kHeaderSize = int32_t(sizeof(ChunkyBlockHeader));
constexpr int32_t kDefaultChunkBytes = 512;
constexpr int32_t kNameTablePerChunk = 32;
constexpr int32_t kNameTableTextSize = 256;
constexpr int32_t kNameCompareMax = 32767; // characters a case-folding compare looks at

// --- Header and sizing ----------------------------------------------------------

// The header of a valid block, or null.
ChunkyBlockHeader *lookupBlock(ChunkyBlock cb) {
  // The size check comes before any header field is read. Requiring a positive itemSize and
  // perChunk lets the code behind this check divide by perChunk.
  if (!cb || !*cb || SizeOfHandle(cb) < kHeaderSize)
    return nullptr;
  ChunkyBlockHeader *header = ChunkyHeader(cb);
  if (header->itemSize <= 0 || header->perChunk <= 0)
    return nullptr;
  return header;
}

// A positive perChunk is an item count, zero asks for chunks of about kDefaultChunkBytes, and a
// negative one gives the chunk size in bytes. With 12-byte items zero yields 512 / 12 = 42 items;
// an item larger than the chunk still gets one per chunk. itemSize must be positive.
int32_t resolvePerChunk(int32_t itemSize, int32_t perChunk) {
  if (perChunk > 0)
    return perChunk;
  // Widening before negating keeps INT32_MIN representable.
  int64_t bytes = perChunk == 0 ? kDefaultChunkBytes : -int64_t(perChunk);
  int64_t items = bytes / itemSize;
  return items < 1 ? 1 : int32_t(items > INT32_MAX ? INT32_MAX : items);
}

// Whole chunks for n items, as an item count; -1 when it overflows.
int64_t chunkedCapacity(int32_t perChunk, int32_t n) {
  // Rounds up: 33 items at 32 per chunk make (33 + 31) / 32 = 2 chunks, or 64 items. A negative n
  // counts as zero. The result stays 64-bit, so it must be checked against int32_t before it is
  // narrowed.
  int64_t chunks = (int64_t(n < 0 ? 0 : n) + perChunk - 1) / perChunk;
  return chunks * perChunk;
}

char *itemAt(ChunkyBlockHeader *header, int32_t i) {
  return reinterpret_cast<char *>(header) + kHeaderSize + int64_t(i) * header->itemSize;
}

// Resizes the handle to capacity items; answers the (moved) header or null.
ChunkyBlockHeader *resizeTo(ChunkyBlock cb, int32_t capacity) {
  ChunkyBlockHeader *header = ChunkyHeader(cb);
  int64_t size = kHeaderSize + int64_t(capacity) * header->itemSize;
  // Handle sizes are int32_t, so the byte size is checked before the cast. On failure the header
  // is left as it was.
  if (size > INT32_MAX || !ResizeHandle(cb, int32_t(size)))
    return nullptr;
  // The resize may have moved the block, which makes the earlier header pointer stale.
  header = ChunkyHeader(cb);
  header->capacity = capacity;
  // Shrinking below the count drops the items at the end.
  if (header->count > capacity)
    header->count = capacity;
  return header;
}

// Makes room for n more items; answers the (moved) header or null.
ChunkyBlockHeader *reserve(ChunkyBlock cb, int32_t n) {
  ChunkyBlockHeader *header = ChunkyHeader(cb);
  // The sum is formed in 64 bits because count + n can pass INT32_MAX.
  int64_t needed = int64_t(header->count) + n;
  if (needed > INT32_MAX)
    return nullptr;
  if (needed <= header->capacity)
    return header;
  int64_t capacity = chunkedCapacity(header->perChunk, int32_t(needed));
  if (capacity > INT32_MAX)
    return nullptr;
  return resizeTo(cb, int32_t(capacity));
}

// --- Searching ------------------------------------------------------------------

// The built-in compares: the first signed 32-bit values, or the first
// length bytes as unsigned bytes.
int32_t compareFirstInt32(const void *key, const void *item) {
  int32_t a, b;
  // memcpy is used because neither key nor item need be aligned for int32_t.
  std::memcpy(&a, key, sizeof a);
  std::memcpy(&b, item, sizeof b);
  return CompareInt32(a, b);
}

int32_t compareBytes(const void *key, const void *item, int32_t length) {
  const auto *k = static_cast<const unsigned char *>(key);
  const auto *p = static_cast<const unsigned char *>(item);
  // The first differing byte decides. Bytes beyond length are ignored, so an item that merely
  // begins with the key compares equal.
  for (int32_t i = 0; i < length; ++i)
    if (k[i] != p[i])
      return int32_t(k[i]) - int32_t(p[i]);
  return 0;
}

// --- Name tables ----------------------------------------------------------------

NameTableDescriptor *lookupDescriptor(NameTable table) {
  ChunkyBlockHeader *header = lookupBlock(table);
  // userWord is taken as a descriptor pointer without further checks, so table must come from
  // VXCreateNameTable.
  return header ? reinterpret_cast<NameTableDescriptor *>(header->userWord) : nullptr;
}

StringSpec entrySpec(const void *entry) {
  StringSpec spec;
  std::memcpy(&spec, entry, sizeof spec);
  return spec;
}

int32_t entryValue(const NameTableDescriptor *descriptor, const void *entry) {
  // Without kNameTableValues an entry ends after its spec, and reading a value would run into the
  // next entry.
  if (!(descriptor->flags & kNameTableValues))
    return 0;
  int32_t value;
  std::memcpy(&value, static_cast<const char *>(entry) + sizeof(StringSpec), sizeof value);
  return value;
}

} // namespace

// --- Chunky blocks --------------------------------------------------------------

// VXCreateChunkyBlock
ChunkyBlock VXCreateChunkyBlock(Pool pool, int32_t itemSize, int32_t perChunk, int32_t count) {
  if (itemSize <= 0)
    return nullptr;
  if (count < 0)
    count = 0;
  perChunk = resolvePerChunk(itemSize, perChunk);
  // A negative size reports overflow. Since itemSize is at least 1, a size that fits also means
  // the capacity fits the int32_t cast below.
  int32_t size = CalcChunkyBlockSize(itemSize, perChunk, count, nullptr);
  if (size < 0)
    return nullptr;
  ChunkyBlock cb = AllocHandleClear(pool, size);
  if (!cb)
    return nullptr;
  ChunkyBlockHeader *header = ChunkyHeader(cb);
  header->capacity = int32_t(chunkedCapacity(perChunk, count));
  // The block starts with count items already in use, not just with room for them.
  header->count = count;
  header->itemSize = itemSize;
  header->perChunk = perChunk;
  return cb;
}

// VXDestroyChunkyBlock
void VXDestroyChunkyBlock(ChunkyBlock cb) { MemFree(cb); }

// CalcChunkyBlockSize
int32_t CalcChunkyBlockSize(int32_t itemSize, int32_t perChunk, int32_t n, int32_t *chunks) {
  // Cleared first so that the failure returns leave a defined chunk count.
  if (chunks)
    *chunks = 0;
  if (itemSize <= 0)
    return -1;
  perChunk = resolvePerChunk(itemSize, perChunk);
  int64_t capacity = chunkedCapacity(perChunk, n);
  int64_t size = kHeaderSize + capacity * itemSize;
  if (size > INT32_MAX)
    return -1;
  if (chunks)
    *chunks = int32_t(capacity / perChunk);
  return int32_t(size);
}

// ResizeChunkyBlock
int ResizeChunkyBlock(ChunkyBlock cb, int32_t n) {
  ChunkyBlockHeader *header = lookupBlock(cb);
  if (!header)
    return 0;
  // A negative n trims the block to the chunks its present items need. An n below the count
  // discards items at the end.
  int64_t capacity = chunkedCapacity(header->perChunk, n < 0 ? header->count : n);
  if (capacity > INT32_MAX)
    return 0;
  if (capacity == header->capacity)
    return 1;
  return resizeTo(cb, int32_t(capacity)) ? 1 : 0;
}

// VXChunkyItemPtr
void *VXChunkyItemPtr(ChunkyBlock cb, int32_t i) {
  ChunkyBlockHeader *header = lookupBlock(cb);
  // The bound is count, not capacity, so reserved but unused slots are out of reach. The pointer
  // holds only until the block is next resized.
  if (!header || i < 0 || i >= header->count)
    return nullptr;
  return itemAt(header, i);
}

// VXChunkyAlloc
void *VXChunkyAlloc(ChunkyBlock cb, int32_t n, int32_t *index) {
  if (index)
    *index = -1;
  if (!lookupBlock(cb) || n < 1)
    return nullptr;
  // Room is secured before count changes, so a failed reserve leaves the block's items as they
  // were.
  ChunkyBlockHeader *header = reserve(cb, n);
  if (!header)
    return nullptr;
  int32_t first = header->count;
  // The new items are not cleared here; slots freed by an earlier VXChunkyDelete can still hold
  // old bytes, so the caller must fill them.
  header->count += n;
  if (index)
    *index = first;
  return itemAt(header, first);
}

// VXChunkyInsert
void *VXChunkyInsert(ChunkyBlock cb, int32_t i, int32_t n) {
  if (!lookupBlock(cb) || n < 1)
    return nullptr;
  ChunkyBlockHeader *header = reserve(cb, n);
  if (!header)
    return nullptr;
  // An index outside the items appends instead of failing.
  if (i < 0 || i > header->count)
    i = header->count;
  // The ranges can overlap, hence memmove. Inserting 2 items at index 1 of 5 moves items 1..4 to
  // 3..6; the gap keeps its old bytes until the caller writes it.
  std::memmove(itemAt(header, i + n), itemAt(header, i),
               size_t(header->count - i) * size_t(header->itemSize));
  header->count += n;
  return itemAt(header, i);
}

// VXChunkyDelete
void VXChunkyDelete(ChunkyBlock cb, int32_t i, int32_t n, bool shrink) {
  ChunkyBlockHeader *header = lookupBlock(cb);
  if (!header || n == 0 || i < 0 || i >= header->count)
    return;
  // A negative or too large n deletes through the end. Comparing with count - i avoids the
  // overflow that i + n could cause.
  if (n < 0 || n > header->count - i)
    n = header->count - i;
  // Deleting 2 items at index 1 of 5 moves items 3 and 4 down to 1 and 2.
  std::memmove(itemAt(header, i), itemAt(header, i + n),
               size_t(header->count - i - n) * size_t(header->itemSize));
  header->count -= n;
  // A failed shrink leaves the block larger than needed, which is harmless.
  if (shrink)
    (void)ResizeChunkyBlock(cb, header->count);
}

// VXChunkyGet
void *VXChunkyGet(ChunkyBlock cb, int32_t i, void *dst) {
  ChunkyBlockHeader *header = lookupBlock(cb);
  if (!header)
    return nullptr;
  void *item = VXChunkyItemPtr(cb, i);
  if (!dst)
    return item;
  // With a dst, a bad index fills it with zeros, and the null result tells that apart from an item
  // that is all zeros.
  if (item)
    std::memcpy(dst, item, size_t(header->itemSize));
  else
    std::memset(dst, 0, size_t(header->itemSize));
  return item;
}

// VXChunkySearch: the compare procedure must not resize the block.
int32_t VXChunkySearch(ChunkyBlock cb, const void *key, int32_t keyLen, ChunkyCompareProc compare,
                       uint32_t flags, void *userData) {
  ChunkyBlockHeader *header = lookupBlock(cb);
  if (!header || !key)
    return kChunkyNotFound;
  bool int32Keys = !compare && (flags & kChunkySearchInt32);
  // The integer compare reads four bytes, which a smaller item does not have.
  if (int32Keys && header->itemSize < int32_t(sizeof(int32_t)))
    return kChunkyNotFound;
  ChunkySearchContext context;
  context.block = cb;
  context.index = 0;
  // Clamped to the item size so the byte compare never reads past an item.
  context.compareLen = keyLen < 0 ? 0 : (keyLen < header->itemSize ? keyLen : header->itemSize);
  context.userData = userData;
  auto compareAt = [&](int32_t i) -> int32_t {
    context.index = i;
    // The header is fetched anew for each item, so no pointer into the handle is kept across calls
    // of compare.
    const char *item = itemAt(ChunkyHeader(cb), i);
    if (compare)
      return compare(key, item, &context);
    if (int32Keys)
      return compareFirstInt32(key, item);
    return compareBytes(key, item, context.compareLen);
  };

  int32_t count = header->count;
  if (!(flags & kChunkySearchBinary)) {
    // The linear scan needs no order and returns the lowest matching index. Its miss is plain
    // kChunkyNotFound, with no insertion point.
    for (int32_t i = 0; i < count; ++i)
      if (compareAt(i) == 0)
        return i;
    return kChunkyNotFound;
  }
  // Needs items in ascending order under the same compare. Among equal items it may return any one
  // of them. An empty block gives high = -1 and skips the loop.
  int32_t low = 0, high = count - 1;
  while (low <= high) {
    int32_t mid = low + (high - low) / 2;
    int32_t order = compareAt(mid);
    // The compare answers key against item, so a negative result means the key belongs before mid.
    if (order < 0)
      high = mid - 1;
    else if (order > 0)
      low = mid + 1;
    else
      return mid;
  }
  // A miss also carries the insertion point. Searching 10, 20, 30 for 25 ends with low = 2 and
  // returns kChunkyNotFound + 2.
  return kChunkyNotFound + low;
}

// --- Name tables ----------------------------------------------------------------

// VXCreateNameTable
NameTable VXCreateNameTable(Pool pool, uint32_t flags, NameTableProc proc) {
  int32_t entrySize = int32_t(sizeof(StringSpec)) + ((flags & kNameTableValues) ? 4 : 0);
  NameTable table = VXCreateChunkyBlock(pool, entrySize, kNameTablePerChunk, 0);
  auto *descriptor = reinterpret_cast<NameTableDescriptor *>(
      AllocPtrClear(pool, int32_t(sizeof(NameTableDescriptor))));
  StringBlock names = CreateStringBlock(pool, kNameTableTextSize);
  // One check covers all three allocations. The parts are released singly because userWord does
  // not yet lead from the table to the descriptor.
  if (!table || !descriptor || !names) {
    DestroyStringBlock(names);
    MemFreePtr(descriptor);
    VXDestroyChunkyBlock(table);
    return nullptr;
  }
  descriptor->names = names;
  descriptor->flags = flags;
  descriptor->proc = proc;
  ChunkyHeader(table)->userWord = reinterpret_cast<uintptr_t>(descriptor);
  return table;
}

// VXDestroyNameTable
void VXDestroyNameTable(NameTable table) {
  // The descriptor is reached through the table's header, so it and its string block must go
  // before the table.
  if (NameTableDescriptor *descriptor = lookupDescriptor(table)) {
    DestroyStringBlock(descriptor->names);
    MemFreePtr(descriptor);
  }
  VXDestroyChunkyBlock(table);
}

// VXNameTableLookupProc: names are compared whole (a spec holds at most 1023
// bytes), so names that differ late are never taken for one another.
int32_t VXNameTableLookupProc(const void *key, const void *entry, ChunkySearchContext *context) {
  NameTableDescriptor *descriptor = context ? lookupDescriptor(context->block) : nullptr;
  // Anything but zero means no match, so missing data never passes for a found name.
  if (!descriptor || !key || !entry)
    return 1;
  char name[kStringSpecMaxLength + 1];
  ExtractStringSpec(entrySpec(entry), descriptor->names, name, int32_t(sizeof name));
  const char *text = static_cast<const char *>(key);
  // The flag chooses the sort order as well as equality, so it must not change once the table has
  // entries, or the binary search would miss names.
  if (descriptor->flags & kNameTableCaseSensitive)
    return std::strcmp(text, name);
  return StrCINCmp(text, name, kNameCompareMax);
}

// VXNameTableSearch
StringSpec VXNameTableSearch(NameTable table, const char *name, int32_t *index, int32_t *value) {
  if (index)
    *index = kChunkyNotFound;
  if (value)
    *value = 0;
  NameTableDescriptor *descriptor = lookupDescriptor(table);
  if (!descriptor || !name)
    return 0;
  // The length is passed along, but the lookup procedure compares whole terminated strings and
  // does not use it.
  int32_t found = VXChunkySearch(table, name, int32_t(std::strlen(name)), VXNameTableLookupProc,
                                 kChunkySearchBinary, nullptr);
  // On a miss this is kChunkyNotFound plus the insertion point, which VXNameTableAdd relies on.
  if (index)
    *index = found;
  if (found < 0)
    return 0;
  const void *entry = VXChunkyItemPtr(table, found);
  if (value)
    *value = entryValue(descriptor, entry);
  return entrySpec(entry);
}

// VXNameTableAdd: when the entry cannot be inserted, the text just stored is
// taken back so the string block holds nothing unnamed.
StringSpec VXNameTableAdd(NameTable table, const char *name, int32_t value, int32_t *index) {
  if (index)
    *index = -1;
  NameTableDescriptor *descriptor = lookupDescriptor(table);
  if (!descriptor || !name)
    return 0;
  size_t len = std::strlen(name);
  // Tested before anything is stored, so an empty or overlong name leaves both blocks untouched.
  if (len == 0 || len > size_t(kStringSpecMaxLength))
    return 0;
  int32_t found;
  // A name already present returns its existing spec and index; the value passed in is ignored and
  // the stored one stays.
  if (StringSpec spec = VXNameTableSearch(table, name, &found, nullptr); found >= 0) {
    if (index)
      *index = found;
    return spec;
  }
  // Undoes the search's encoding: kChunkyNotFound + 2 becomes index 2, the place that keeps the
  // names sorted.
  int32_t at = found - kChunkyNotFound;
  auto *names = reinterpret_cast<StringBlockHeader *>(*descriptor->names);
  // Remembered before the text is stored, so that the undo below knows where it began.
  int32_t oldEnd = names->usedEnd;
  StringSpec spec = OverlayStringBlock(descriptor->names, name, int32_t(len), nullptr);
  if (spec == 0)
    return 0;
  char *entry = static_cast<char *>(VXChunkyInsert(table, at, 1));
  if (!entry) {
    // Storing the text may have moved the string block, so its header is fetched again.
    names = reinterpret_cast<StringBlockHeader *>(*descriptor->names);
    std::memset(*descriptor->names + oldEnd, 0, size_t(names->usedEnd - oldEnd));
    names->usedEnd = oldEnd;
    return 0;
  }
  // Written at once, since the inserted slot still holds old bytes that a later search would read
  // as a spec.
  std::memcpy(entry, &spec, sizeof spec);
  if (descriptor->flags & kNameTableValues)
    std::memcpy(entry + sizeof spec, &value, sizeof value);
  if (index)
    *index = at;
  return spec;
}

// VXNameTableExtractName
char *VXNameTableExtractName(NameTable table, StringSpec spec, char *dst, int32_t dstSize) {
  NameTableDescriptor *descriptor = lookupDescriptor(table);
  return ExtractStringSpec(spec, descriptor ? descriptor->names : nullptr, dst, dstSize);
}

// VXNameTableGetIndexedName
StringSpec VXNameTableGetIndexedName(NameTable table, int32_t i, char *dst, int32_t dstSize,
                                     int32_t *value) {
  if (value)
    *value = 0;
  NameTableDescriptor *descriptor = lookupDescriptor(table);
  // A bad table or index gives a null entry, hence spec 0 and value 0. dst still goes through the
  // extraction with that spec.
  const void *entry = descriptor ? VXChunkyItemPtr(table, i) : nullptr;
  StringSpec spec = entry ? entrySpec(entry) : 0;
  if (dst)
    VXNameTableExtractName(table, spec, dst, dstSize);
  if (entry && value)
    *value = entryValue(descriptor, entry);
  return spec;
}

// ChunkyBlocks.h - growable arrays of fixed-size items in one handle, and name tables.
//
// A ChunkyBlock grows and shrinks in whole chunks of items, so adding one item
// at a time does not resize the handle every time. A NameTable is a chunky
// block kept sorted by name: each entry is a StringSpec into a string block
// owned by the table, optionally followed by a 32-bit value.
#pragma once

#include "foundation/Memory.h"
#include "foundation/StringBlocks.h"
#include "foundation/VXTypes.h"

// --- Chunky blocks --------------------------------------------------------------

// A handle whose data is a ChunkyBlockHeader followed by the items; item i
// starts i * itemSize bytes after the header. Pointers into the items stay
// valid until the next call that resizes the handle.
typedef Handle ChunkyBlock;

struct ChunkyBlockHeader {
  int32_t capacity;   // items that fit without resizing, a whole number of chunks
  int32_t count;      // items in use
  int32_t itemSize;   // bytes of one item
  int32_t perChunk;   // items per chunk
  uintptr_t userWord; // free for the owner (a name table keeps its descriptor here)
};

inline ChunkyBlockHeader *ChunkyHeader(ChunkyBlock cb) {
  return reinterpret_cast<ChunkyBlockHeader *>(*cb);
}

/// A cleared block holding count items, or null. perChunk 0 means 512 bytes'
/// worth of items a chunk, -n means n bytes' worth (at least 1 item either way).
ChunkyBlock VXCreateChunkyBlock(Pool pool, int32_t itemSize, int32_t perChunk, int32_t count);
/// Frees the block; null does nothing.
void VXDestroyChunkyBlock(ChunkyBlock cb);
/// Handle size for n items rounded up to whole chunks of perChunk items,
/// header included; chunks (optional) receives the chunk count. -1 when the
/// size does not fit in 32 bits.
int32_t CalcChunkyBlockSize(int32_t itemSize, int32_t perChunk, int32_t n, int32_t *chunks);
/// Makes the capacity the whole chunks needed for n items (n < 0: for the
/// count); items beyond the new capacity are dropped. Returns 1, or 0 with the
/// block unchanged.
int ResizeChunkyBlock(ChunkyBlock cb, int32_t n);
/// Item i, null when i is negative or not below the count.
void *VXChunkyItemPtr(ChunkyBlock cb, int32_t i);
/// Adds n items (n >= 1, bytes not cleared) at the end and answers the first;
/// index (optional) receives its index. Null and -1 when the block cannot grow.
void *VXChunkyAlloc(ChunkyBlock cb, int32_t n, int32_t *index);
/// Opens a gap of n items at i (at the end when i is negative or beyond the
/// count) and answers its first item; later items move up. Null when the
/// block cannot grow.
void *VXChunkyInsert(ChunkyBlock cb, int32_t i, int32_t n);
/// Removes n items at i (n < 0 or beyond the end: everything from i); later
/// items move down. n = 0 or i outside the items does nothing. With shrink the
/// capacity is cut to whole chunks for the new count.
void VXChunkyDelete(ChunkyBlock cb, int32_t i, int32_t n, bool shrink);
/// Copies item i to dst and answers the item; out of range, dst is
/// zero-filled and the answer is null.
void *VXChunkyGet(ChunkyBlock cb, int32_t i, void *dst);

// What a compare procedure gets besides the key and the item.
struct ChunkySearchContext {
  ChunkyBlock block;  // the block being searched
  int32_t index;      // index of the item being compared
  int32_t compareLen; // min(keyLen, item size) in bytes
  void *userData;     // the caller's word
};

/// Negative, zero or positive as key sorts before, equal to or after item.
typedef int32_t (*ChunkyCompareProc)(const void *key, const void *item,
                                     ChunkySearchContext *context);

// VXChunkySearch flags.
inline constexpr uint32_t kChunkySearchBinary = 1; // items are sorted: binary search
inline constexpr uint32_t kChunkySearchInt32 = 2;  // built-in compare: first i32 of key and item

// Added to the insertion point by a search that finds no equal item.
inline constexpr int32_t kChunkyNotFound = INT32_MIN; // 0x80000000

/// The index of the item that compares equal with key. Absent: a linear
/// search answers kChunkyNotFound, a binary one kChunkyNotFound plus the index
/// at which key would be inserted. Without compare the built-in compare is
/// used: with kChunkySearchInt32 the first signed 32-bit values, else the
/// first min(keyLen, item size) bytes as unsigned bytes.
int32_t VXChunkySearch(ChunkyBlock cb, const void *key, int32_t keyLen, ChunkyCompareProc compare,
                       uint32_t flags, void *userData);

#if VX_WINDOWS
// Windows program only.

/// Advances cursor (start at -1) and answers the item at it, or null past
/// the last item.
void *VXChunkyNextItem(ChunkyBlock cb, int32_t *cursor);
/// Adds a copy of item (zeros for null) at the end and answers its index, or
/// -1 when the block cannot grow.
int32_t VXChunkyAppendItem(ChunkyBlock cb, const void *item);
#endif

// --- Name tables ----------------------------------------------------------------

// A chunky block of entries (32 a chunk): a StringSpec, then an i32 value when
// the table was made with kNameTableValues. Entries are in ascending order of
// their names under the table's comparison; a name occurs once.
typedef ChunkyBlock NameTable;

// VXCreateNameTable flags.
inline constexpr uint32_t kNameTableCaseSensitive = 1; // compare names by byte; else ignoring case
inline constexpr uint32_t kNameTableValues = 2;        // entries carry an i32 value

/// A procedure the owner keeps with the table; the table never calls it.
typedef void (*NameTableProc)();

// The table's descriptor, a pointer block named by the block's user word.
struct NameTableDescriptor {
  StringBlock names;  // the names' text (created with 256 bytes)
  uint32_t flags;     // kNameTable... flags
  NameTableProc proc; // kept for the owner
};

/// A new empty table, or null (nothing is left allocated).
NameTable VXCreateNameTable(Pool pool, uint32_t flags, NameTableProc proc);
/// Frees the table, its descriptor and its names; null does nothing.
void VXDestroyNameTable(NameTable table);
/// The entry's spec, 0 when absent. index (optional) receives the entry's
/// index, or for an absent name kChunkyNotFound plus its insertion point;
/// value (optional) the entry's value (0 when absent or without values).
StringSpec VXNameTableSearch(NameTable table, const char *name, int32_t *index, int32_t *value);
/// Adds name with value at its sorted place unless an equal name is present
/// (whose value is then left as it is) and answers the entry's spec; index
/// (optional) receives the entry's index. 0 and index -1 when the name is
/// empty, longer than 1023 bytes, or cannot be stored.
StringSpec VXNameTableAdd(NameTable table, const char *name, int32_t value, int32_t *index);
/// Copies the name of spec into dst (at most dstSize - 1 characters) and answers dst.
char *VXNameTableExtractName(NameTable table, StringSpec spec, char *dst, int32_t dstSize);
/// The spec of entry i (0 beyond the end; dst then gets an empty text). The
/// name is copied when dst is given, the value returned when value is given.
StringSpec VXNameTableGetIndexedName(NameTable table, int32_t i, char *dst, int32_t dstSize,
                                     int32_t *value);
/// The table's compare procedure: key is a zero-terminated name, entry a
/// table entry, context->block the table.
int32_t VXNameTableLookupProc(const void *key, const void *entry, ChunkySearchContext *context);

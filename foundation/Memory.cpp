// Memory.cpp - pools, pointer blocks, fixed-size blocks and handles over the
// C library's allocator (both programs).
//
// Divisions: the allocation seam (every malloc and growing realloc passes
// through it, so tests can fail the n-th one); pools; pointer and fixed-size
// blocks; handle records; handles; editing and searching; other.
//
// Layouts:
//  - A pointer or fixed-size block is one malloc'ed block: a BlockHeader
//    (kind, requested length, owning pool) followed by the caller's bytes.
//    SizeOfPtr reads the length back exactly; no slack byte is kept.
//  - A handle is the address of a HandleRecord, a master record whose first
//    field is the data address, so *h is the data. Records live in chunks
//    that are never given back to the C library: a freed handle's record goes
//    to a free list with its magic cleared, so a stale or foreign handle is
//    recognised (SizeOfHandle -1) instead of being read as freed memory.
//  - A zero-size handle holds kZeroSizeHandleBytes real bytes: a
//    pointer-sized word with the handle value itself, then the 32-bit tag
//    'zEr0' in host order. Its record says so too (length
//    kZeroSizeHandleBytes and the zero-size flag); IsZeroSizeHandle wants all
//    three.
//  - A locked or not-movable handle never moves: a resize that shrinks it or
//    stays within the bytes already held succeeds in place, one that needs a
//    bigger block fails (0) and leaves the handle as it was.
#include "foundation/Memory.h"

#include "foundation/ByteOrder.h"
#include "foundation/Signal.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

Pool gGenPool = nullptr;
Pool gCurrentPool = nullptr;

struct PoolRecord {
  uint32_t magic;       // kPoolMagic while the pool exists
  uint32_t id;          // number stored in the blocks of this pool; never reused
  uint32_t pageSize;    // bytes, as set by MemPoolSetPageSize (kept, not used)
  uint32_t blockSizeFS; // bytes of each AllocFSPtr block; 0 = not set
  uint32_t floorBytes;  // as set by MemPoolSetFloor (kept, not used)
  PoolRecord *next;     // next pool of the live list
};

namespace {

constexpr uint32_t kPoolMagic = 0x506F6F6C;      // 'Pool'
constexpr uint32_t kPtrMagic = 0x50747221;       // 'Ptr!'
constexpr uint32_t kFSMagic = 0x46537074;        // 'FSpt'
constexpr uint32_t kHandleMagic = 0x48646C21;    // 'Hdl!'
constexpr uint32_t kFreeRecordMagic = 0x66726565; // 'free'

// Bytes a zero-size handle really holds: its own value, then the tag.
constexpr int32_t kZeroSizeHandleBytes = int32_t(sizeof(Handle) + sizeof(uint32_t));

// Deflate never expands more than about 1032 to 1; a stated length beyond
// that for the bytes given cannot be right.
constexpr uint64_t kMaxInflateRatio = 1032;

// Growing an unlocked handle keeps some room for the next growth (at most
// half the old block, at most 1 MB), so a stream of appends does not copy
// the data on every one and a later lock can still grow in place.
constexpr int32_t kMaxGrowthSlack = 1 << 20;

// --- Allocation seam ----------------------------------------------------------

int32_t gFailCountdown = 0;  // allocations until the one that fails; 0 = none
bool gFailPersistent = false; // after the failing one, every later one fails too
bool gFailingAll = false;     // the persistent failure has started
int64_t gLiveAllocations = 0; // pointer blocks, fixed-size blocks and handles

bool allocationFails() {
  if (gFailingAll)
    return true;
  if (gFailCountdown == 0)
    return false;
  if (--gFailCountdown != 0)
    return false;
  gFailingAll = gFailPersistent;
  return true;
}

void *rawAlloc(size_t bytes, bool clear) {
  if (allocationFails())
    return nullptr;
  bytes = std::max<size_t>(bytes, 1);
  return clear ? std::calloc(1, bytes) : std::malloc(bytes);
}

// A realloc that grows; it may move the block.
void *rawGrow(void *block, size_t bytes) {
  if (allocationFails())
    return nullptr;
  return std::realloc(block, bytes);
}

// --- Pools --------------------------------------------------------------------

PoolRecord gDefaultPool = {kPoolMagic, 1, 0, 0, 0, nullptr};
PoolRecord *gPools = &gDefaultPool; // live pools, the default pool always among them
uint32_t gLastPoolId = 1;

Pool resolvePool(Pool pool) { return pool ? pool : gGenPool; }
uint32_t poolId(Pool pool) { return pool ? pool->id : 0; }

int setPoolSetting(Pool pool, uint32_t PoolRecord::*setting, uint32_t value) {
  if (!pool)
    return 0;
  pool->*setting = value;
  return 1;
}

Pool poolFromId(uint32_t id) {
  for (PoolRecord *p = gPools; p; p = p->next)
    if (p->id == id)
      return p;
  return nullptr;
}

// --- Pointer and fixed-size blocks ---------------------------------------------

struct BlockHeader {
  uint32_t magic;    // kPtrMagic or kFSMagic while allocated
  int32_t length;    // bytes requested by the caller
  uint32_t poolId;   // owning pool's id, 0 for none
  uint32_t reserved; // keeps the caller's bytes at the C allocator's alignment
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0,
              "the caller's bytes must keep malloc's alignment");

BlockHeader *headerOf(const void *ptr) {
  return reinterpret_cast<BlockHeader *>(const_cast<char *>(static_cast<const char *>(ptr)) -
                                         sizeof(BlockHeader));
}

bool isBlock(const BlockHeader *header) {
  return header->magic == kPtrMagic || header->magic == kFSMagic;
}

Ptr allocBlock(Pool pool, int32_t len, uint32_t magic, bool clear) {
  if (len < 0)
    return nullptr;
  void *raw = rawAlloc(sizeof(BlockHeader) + size_t(len), clear);
  if (!raw)
    return nullptr;
  BlockHeader *header = static_cast<BlockHeader *>(raw);
  *header = {magic, len, poolId(pool), 0};
  ++gLiveAllocations;
  return reinterpret_cast<Ptr>(header + 1);
}

Ptr allocFixedSize(Pool pool, bool clear) {
  if (!pool || pool->blockSizeFS == 0 || pool->blockSizeFS > uint32_t(INT32_MAX))
    return nullptr;
  return allocBlock(pool, int32_t(pool->blockSizeFS), kFSMagic, clear);
}

// --- Handle records -------------------------------------------------------------

enum : uint32_t {
  kRecordNotMovable = 1, // allocated with kAllocNotMovable
  kRecordZeroSize = 2,   // holds the zero-size placeholder
};

struct HandleRecord {
  Ptr data;               // the data block; first field, so *h is the data
  int32_t length;         // bytes the data holds: the requested length, or kZeroSizeHandleBytes
  int32_t capacity;       // bytes allocated for the data (>= length)
  uint32_t lockCount;     // MemLock minus MemUnlock
  uint32_t poolId;        // owning pool's id, 0 for none
  uint32_t magic;         // kHandleMagic while allocated, kFreeRecordMagic when free
  uint32_t flags;         // kRecord...
  HandleRecord *nextFree; // next record of the free list
};

struct RecordChunk {
  RecordChunk *next;      // older chunk
  HandleRecord *records;  // count records, directly after this header
  size_t count;           // records in this chunk
};

constexpr size_t kFirstChunkRecords = 256;
constexpr size_t kMaxChunkRecords = 65536;

RecordChunk *gChunks = nullptr;       // every chunk ever made, newest first
HandleRecord *gFreeRecords = nullptr; // records ready for new handles
size_t gFreeRecordCount = 0;

bool addRecordChunk() {
  size_t count = gChunks ? std::min(gChunks->count * 2, kMaxChunkRecords) : kFirstChunkRecords;
  void *raw = rawAlloc(sizeof(RecordChunk) + count * sizeof(HandleRecord), true);
  if (!raw)
    return false;
  RecordChunk *chunk = static_cast<RecordChunk *>(raw);
  chunk->next = gChunks;
  chunk->records = reinterpret_cast<HandleRecord *>(chunk + 1);
  chunk->count = count;
  gChunks = chunk;
  for (size_t i = count; i-- > 0;) {
    HandleRecord *rec = &chunk->records[i];
    rec->magic = kFreeRecordMagic;
    rec->nextFree = gFreeRecords;
    gFreeRecords = rec;
  }
  gFreeRecordCount += count;
  return true;
}

HandleRecord *takeRecord() {
  if (!gFreeRecords && !addRecordChunk())
    return nullptr;
  HandleRecord *rec = gFreeRecords;
  gFreeRecords = rec->nextFree;
  --gFreeRecordCount;
  return rec;
}

void releaseRecord(HandleRecord *rec) {
  *rec = {};
  rec->magic = kFreeRecordMagic;
  rec->nextFree = gFreeRecords;
  gFreeRecords = rec;
  ++gFreeRecordCount;
}

// The one place where a handle becomes a record: null for a null, stale or
// foreign handle.
HandleRecord *lookupHandle(Handle h) {
  if (!h)
    return nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(h);
  for (RecordChunk *chunk = gChunks; chunk; chunk = chunk->next) {
    uintptr_t first = reinterpret_cast<uintptr_t>(chunk->records);
    if (address < first || address >= first + chunk->count * sizeof(HandleRecord))
      continue;
    if ((address - first) % sizeof(HandleRecord) != 0)
      return nullptr;
    HandleRecord *rec = reinterpret_cast<HandleRecord *>(address);
    return rec->magic == kHandleMagic ? rec : nullptr;
  }
  return nullptr;
}

Handle handleOf(HandleRecord *rec) { return reinterpret_cast<Handle>(rec); }

void writeZeroSizePlaceholder(HandleRecord *rec) {
  Handle self = handleOf(rec);
  std::memcpy(rec->data, &self, sizeof self);
  std::memcpy(rec->data + sizeof self, &kZeroSizeHandleTag, sizeof kZeroSizeHandleTag);
  rec->flags |= kRecordZeroSize;
}

bool holdsZeroSizePlaceholder(const HandleRecord *rec) {
  if (!(rec->flags & kRecordZeroSize) || rec->length != kZeroSizeHandleBytes)
    return false;
  Handle self;
  uint32_t tag;
  std::memcpy(&self, rec->data, sizeof self);
  std::memcpy(&tag, rec->data + sizeof self, sizeof tag);
  return self == handleOf(const_cast<HandleRecord *>(rec)) && tag == kZeroSizeHandleTag;
}

bool canMove(const HandleRecord *rec) {
  return rec->lockCount == 0 && !(rec->flags & kRecordNotMovable);
}

// Gives the record's data block room for bytes: in place when it fits,
// else by a growing realloc (only when the handle may move). The contents
// up to the old length are kept.
bool reserveBytes(HandleRecord *rec, int32_t bytes) {
  if (bytes <= rec->capacity) {
    if (bytes < rec->capacity && canMove(rec)) {
      // Give back what is no longer needed; a shrink that the C library
      // refuses just keeps the bigger block.
      if (void *smaller = std::realloc(rec->data, size_t(bytes))) {
        rec->data = static_cast<Ptr>(smaller);
        rec->capacity = bytes;
      }
    }
    return true;
  }
  if (!canMove(rec))
    return false;
  int64_t capacity = bytes;
  if (rec->length > kZeroSizeHandleBytes) {
    int64_t roomy = int64_t(rec->capacity) + std::min(rec->capacity / 2, kMaxGrowthSlack);
    capacity = std::min<int64_t>(std::max(capacity, roomy), std::numeric_limits<int32_t>::max());
  }
  void *grown = rawGrow(rec->data, size_t(capacity));
  if (!grown)
    return false;
  rec->data = static_cast<Ptr>(grown);
  rec->capacity = int32_t(capacity);
  return true;
}

} // namespace

// --- Start-up -------------------------------------------------------------------

void InitMemoryManager(int32_t, int32_t preallocate) {
  InitMacApplPartition();
  SetDefaultMemErrorHandler();
  gGenPool = gCurrentPool = &gDefaultPool;
  if (preallocate != 0)
    (void)MemPoolPreAllocateHandles(gGenPool, preallocate < 0 ? 1024 : uint32_t(preallocate));
}

int DefaultMemErrorHandler(void *) { return 0; }

// The C allocator never retries on its own, which is what the default
// handler asks for: nothing to install.
void SetDefaultMemErrorHandler() {}

// Handle records come in chunks that grow as needed; nothing to reserve.
void InitMacApplPartition() {}

// --- Pools ------------------------------------------------------------------------

Pool CreatePool(uint32_t pageSize) {
  Pool pool = static_cast<Pool>(rawAlloc(sizeof(PoolRecord), true));
  if (!pool)
    return nullptr;
  *pool = {kPoolMagic, ++gLastPoolId, pageSize, 0, 0, gPools};
  gPools = pool;
  return pool;
}

void DisposePool(Pool pool) {
  if (!pool || pool == &gDefaultPool || pool->magic != kPoolMagic)
    return;
  for (PoolRecord **link = &gPools; *link; link = &(*link)->next) {
    if (*link == pool) {
      *link = pool->next;
      break;
    }
  }
  if (gCurrentPool == pool)
    gCurrentPool = gGenPool;
  pool->magic = 0;
  std::free(pool);
}

Pool GetPtrPool(const void *ptr) {
  if (!ptr)
    return nullptr;
  const BlockHeader *header = headerOf(ptr);
  return isBlock(header) ? poolFromId(header->poolId) : nullptr;
}

int MemPoolSetPageSize(Pool pool, uint32_t pageSize) {
  return setPoolSetting(pool, &PoolRecord::pageSize, pageSize);
}

int MemPoolSetBlockSizeFS(Pool pool, uint32_t blockSize) {
  return setPoolSetting(pool, &PoolRecord::blockSizeFS, blockSize);
}

// Blocks come straight from the C allocator, so there is nothing to lay in
// ahead; the call only checks its pool.
int MemPoolPreAllocate(Pool pool, uint32_t, uint32_t) { return pool ? 1 : 0; }

int MemPoolSetFloor(Pool pool, uint32_t bytes) {
  return setPoolSetting(pool, &PoolRecord::floorBytes, bytes);
}

// Makes sure that count handles can be allocated without a new record chunk.
int MemPoolPreAllocateHandles(Pool pool, uint32_t count) {
  if (!pool)
    return 0;
  while (gFreeRecordCount < count)
    if (!addRecordChunk())
      return 0;
  return 1;
}

// --- Pointer and fixed-size blocks -------------------------------------------------

Ptr AllocPtr(Pool pool, int32_t len) { return allocBlock(resolvePool(pool), len, kPtrMagic, false); }

Ptr AllocPtrClear(Pool pool, int32_t len) {
  return allocBlock(resolvePool(pool), len, kPtrMagic, true);
}

Ptr AllocPtrWithData(Pool pool, const void *src, int32_t len) {
  Ptr ptr = allocBlock(resolvePool(pool), len, kPtrMagic, src == nullptr);
  if (ptr && src && len > 0)
    std::memcpy(ptr, src, size_t(len));
  return ptr;
}

int32_t SizeOfPtr(const void *ptr) {
  if (!ptr)
    return 0;
  const BlockHeader *header = headerOf(ptr);
  return isBlock(header) ? header->length : 0;
}

FSPtr AllocFSPtr(Pool pool) { return allocFixedSize(resolvePool(pool), false); }

FSPtr AllocFSPtrClear(Pool pool) { return allocFixedSize(resolvePool(pool), true); }

void MemFreePtr(void *ptr) {
  if (!ptr)
    return;
  BlockHeader *header = headerOf(ptr);
  assert(isBlock(header) && "MemFreePtr of a block that is not ours");
  if (!isBlock(header))
    return;
  header->magic = 0;
  --gLiveAllocations;
  std::free(header);
}

// --- Handles ------------------------------------------------------------------------

Handle AllocHandleEx(Pool pool, int32_t len, uint32_t flags) {
  if (len < 0)
    return nullptr;
  HandleRecord *rec = takeRecord();
  if (!rec)
    return nullptr;
  int32_t bytes = len == 0 ? kZeroSizeHandleBytes : len;
  void *data = rawAlloc(size_t(bytes), (flags & kAllocZeroFill) != 0);
  if (!data) {
    releaseRecord(rec);
    return nullptr;
  }
  *rec = {};
  rec->data = static_cast<Ptr>(data);
  rec->length = bytes;
  rec->capacity = bytes;
  rec->poolId = poolId(resolvePool(pool));
  rec->magic = kHandleMagic;
  rec->flags = (flags & kAllocNotMovable) ? uint32_t(kRecordNotMovable) : 0u;
  if (len == 0)
    writeZeroSizePlaceholder(rec);
  else if (len == 8 && !(flags & kAllocZeroFill))
    std::memset(rec->data, 0xEB, 8); // never reads as a zero-size handle
  ++gLiveAllocations;
  return handleOf(rec);
}

Handle AllocHandle(Pool pool, int32_t len) { return AllocHandleEx(pool, len, kAllocHandle); }

Handle AllocHandleClear(Pool pool, int32_t len) {
  return AllocHandleEx(pool, len, kAllocHandle | kAllocZeroFill);
}

Handle AllocHandleWithData(Pool pool, const void *src, int32_t len) {
  Handle h = AllocHandleEx(pool, len, src ? kAllocHandle : kAllocHandle | kAllocZeroFill);
  if (h && src && len > 0)
    std::memcpy(*h, src, size_t(len));
  return h;
}

int ResizeHandleEx(Handle h, int32_t len) {
  HandleRecord *rec = lookupHandle(h);
  if (!rec || len < 0)
    return 0;
  bool wasZeroSize = holdsZeroSizePlaceholder(rec);
  int32_t bytes = len == 0 ? kZeroSizeHandleBytes : len;
  if (!reserveBytes(rec, bytes))
    return 0;
  rec->length = bytes;
  if (len == 0) {
    writeZeroSizePlaceholder(rec);
  } else {
    rec->flags &= ~uint32_t(kRecordZeroSize);
    if (wasZeroSize)
      std::memset(rec->data, 0xEB, size_t(std::min(len, kZeroSizeHandleBytes)));
  }
  return 1;
}

uint8_t ResizeHandle(Handle h, int32_t len) { return uint8_t(ResizeHandleEx(h, len)); }

int32_t SizeOfHandle(Handle h) {
  HandleRecord *rec = lookupHandle(h);
  if (!rec)
    return -1;
  return holdsZeroSizePlaceholder(rec) ? 0 : rec->length;
}

bool IsZeroSizeHandle(Handle h) {
  HandleRecord *rec = lookupHandle(h);
  return rec && holdsZeroSizePlaceholder(rec);
}

Handle CloneHandle(Pool pool, Handle h) {
  int32_t len = SizeOfHandle(h);
  if (len < 0)
    return nullptr;
  return AllocHandleWithData(pool, len ? *h : nullptr, len);
}

void SetHandleLocked(Handle h, bool lock) {
  HandleRecord *rec = lookupHandle(h);
  if (!rec)
    return;
  if (lock) {
    if (rec->lockCount == 0)
      rec->lockCount = 1;
  } else {
    rec->lockCount = 0;
  }
}

void MemLock(Handle h) {
  if (HandleRecord *rec = lookupHandle(h))
    ++rec->lockCount;
}

void MemUnlock(Handle h) {
  HandleRecord *rec = lookupHandle(h);
  if (rec && rec->lockCount > 0)
    --rec->lockCount;
}

uint32_t MemLockCount(Handle h) {
  HandleRecord *rec = lookupHandle(h);
  return rec ? rec->lockCount : 0;
}

void MemFree(Handle h) {
  HandleRecord *rec = lookupHandle(h);
  if (!rec)
    return;
  std::free(rec->data);
  releaseRecord(rec);
  --gLiveAllocations;
}

// --- Editing ----------------------------------------------------------------------------

int32_t MungeHandle(Handle h, int32_t offset, const void *pattern, int32_t count,
                    const void *repl, int32_t replLen) {
  int32_t size = SizeOfHandle(h);
  if (size < 0 || offset < 0 || offset > size)
    return -1;
  if (count != 0) {
    if (count < 0)
      count = size - offset;
    if (count > size - offset)
      return -1;
    if (pattern) {
      int32_t hit = QMemSearch(pattern, count, *h + offset, size - offset);
      if (hit < 0)
        return -1;
      offset += hit;
    }
  }
  if (!repl)
    return offset; // find only
  if (replLen < 0)
    return -1;

  int32_t tail = size - offset - count; // bytes after the replaced range
  int32_t diff = replLen - count;
  if (diff > 0) {
    if (diff > std::numeric_limits<int32_t>::max() - size)
      return -1;
    if (!ResizeHandleEx(h, size + diff))
      return -1;
    std::memmove(*h + offset + replLen, *h + offset + count, size_t(tail));
  } else if (diff < 0) {
    std::memmove(*h + offset + replLen, *h + offset + count, size_t(tail));
    // Shrinking always succeeds: at worst the block keeps its old size.
    [[maybe_unused]] int shrunk = ResizeHandleEx(h, size + diff);
    assert(shrunk);
  }
  if (replLen > 0) {
    if (repl == kMungeZeros)
      std::memset(*h + offset, 0, size_t(replLen));
    else
      std::memcpy(*h + offset, repl, size_t(replLen));
  }
  return offset + replLen;
}

int AppendHandle(Handle h, const void *src, int32_t len) {
  if (len == 0)
    return 1;
  return InsertInHandle(h, -1, src, len) >= 0 ? 1 : 0;
}

int SetHandleContent(Handle h, const void *src, int32_t len) {
  int32_t size = SizeOfHandle(h);
  if (size < 0 || len < 0)
    return 0;
  // Bytes of the handle's own data are moved to the front before the resize
  // can move the data away from under them.
  const char *from = static_cast<const char *>(src);
  bool fromItself = from && size > 0 && from >= *h && from < *h + size;
  if (fromItself) {
    if (len > *h + size - from)
      return 0;
    std::memmove(*h, from, size_t(len));
  }
  if (!ResizeHandleEx(h, len))
    return 0;
  if (len > 0 && !fromItself) {
    if (src)
      std::memcpy(*h, src, size_t(len));
    else
      std::memset(*h, 0, size_t(len));
  }
  return 1;
}

int32_t DeleteFromHandle(Handle h, int32_t offset, int32_t count) {
  return SpliceHandleData(h, offset, count, nullptr, 0);
}

int32_t InsertInHandle(Handle h, int32_t offset, const void *src, int32_t len) {
  if (offset < 0)
    offset = SizeOfHandle(h);
  if (offset < 0)
    return -1;
  return MungeHandle(h, offset, nullptr, 0, src ? src : kMungeZeros, len);
}

int32_t SpliceHandleData(Handle h, int32_t offset, int32_t count, const void *src, int32_t len) {
  return MungeHandle(h, offset, nullptr, count, src ? src : kMungeZeros, len);
}

// --- Searching -----------------------------------------------------------------------------

int32_t QMemSearch(const void *pattern, int32_t patLen, const void *buffer, int32_t bufLen) {
  if (patLen < 0 || bufLen < 0)
    return -1;
  if (patLen == 0)
    return 0;
  if (patLen > bufLen)
    return -1;
  const uint8_t *pat = static_cast<const uint8_t *>(pattern);
  const uint8_t *buf = static_cast<const uint8_t *>(buffer);

  if (bufLen < 512 || patLen < 3) {
    // Short buffers and patterns: a plain scan is cheaper than the table.
    for (int32_t start = 0; start <= bufLen - patLen; ++start)
      if (buf[start] == pat[0] && std::memcmp(buf + start, pat, size_t(patLen)) == 0)
        return start;
    return -1;
  }

  // Skip-table search: the window moves by how far the byte under its end
  // lies from the pattern's end.
  int32_t skip[256];
  std::fill(std::begin(skip), std::end(skip), patLen);
  for (int32_t i = 0; i < patLen; ++i)
    skip[pat[i]] = patLen - 1 - i;
  const uint8_t last = pat[patLen - 1];
  for (int32_t end = patLen - 1; end < bufLen;) {
    uint8_t byte = buf[end];
    if (byte != last) {
      end += skip[byte]; // >= 1: only the last byte's entry is 0
      continue;
    }
    int32_t matched = 1;
    while (matched < patLen && buf[end - matched] == pat[patLen - 1 - matched])
      ++matched;
    if (matched == patLen)
      return end - patLen + 1;
    end += 1;
  }
  return -1;
}

int32_t QMemFindOverlayPos(const void *pattern, int32_t patLen, const void *buffer,
                           int32_t bufLen, bool *exact) {
  bool dummy;
  if (!exact)
    exact = &dummy;
  *exact = true;
  if (patLen <= 0 || bufLen <= 0)
    return 0;
  int32_t hit = QMemSearch(pattern, patLen, buffer, bufLen);
  if (hit >= 0)
    return hit;
  *exact = false;
  const char *pat = static_cast<const char *>(pattern);
  const char *buf = static_cast<const char *>(buffer);
  for (int32_t start = std::max(0, bufLen - patLen + 1); start < bufLen; ++start)
    if (std::memcmp(buf + start, pat, size_t(bufLen - start)) == 0)
      return start;
  return bufLen;
}

// --- Other ---------------------------------------------------------------------------------

void *TryAlloc(Pool pool, int32_t len, uint32_t flags) {
  bool clear = (flags & kTryAllocZeroFill) != 0;
  void *block;
  if (flags & kTryAllocHandle)
    block = AllocHandleEx(pool, len, kAllocHandle | (clear ? kAllocZeroFill : 0));
  else if (flags & kTryAllocFixedSize)
    block = clear ? AllocFSPtrClear(pool) : AllocFSPtr(pool);
  else
    block = clear ? AllocPtrClear(pool, len) : AllocPtr(pool, len);
  if (!block)
    Signal(kStatusNoMemory);
  return block;
}

Handle ExpandDataBytes(Pool pool, const void *data, int32_t *inOutLen) {
  if (!inOutLen)
    return nullptr;
  int32_t inLen = *inOutLen;
  *inOutLen = 0;
  if (!data || inLen < 4)
    return nullptr;
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  uint32_t unpacked = ReadBE32(bytes);
  uint64_t packed = uint64_t(inLen) - 4;
  if (unpacked > uint32_t(INT32_MAX) || unpacked > packed * kMaxInflateRatio)
    return nullptr;
  Handle h = AllocHandle(pool, int32_t(unpacked));
  if (!h)
    return nullptr;
  uLongf outLen = uLongf(unpacked);
  int rc = uncompress(reinterpret_cast<Bytef *>(*h), &outLen, bytes + 4, uLong(packed));
  if (rc != Z_OK || outLen != unpacked) {
    MemFree(h);
    return nullptr;
  }
  *inOutLen = int32_t(unpacked);
  return h;
}

// --- Test seams ------------------------------------------------------------------------------

void SetAllocFailure(int32_t n, bool persistent) {
  gFailCountdown = n > 0 ? n : 0;
  gFailPersistent = n > 0 && persistent;
  gFailingAll = false;
}

int64_t CountLiveAllocations() { return gLiveAllocations; }

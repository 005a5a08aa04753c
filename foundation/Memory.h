// Memory.h - pools, pointer blocks, fixed-size blocks and handles.
//
// Every allocation of the program goes through these functions. They are
// written on the C library's allocator:
//  - a pointer block (Ptr) never moves and knows its requested length;
//  - a fixed-size block (FSPtr) comes from a pool set up for one block size;
//  - a handle (Handle) is a master pointer to movable data that keeps its
//    exact requested length, may be 0 bytes long, and moves on a resize
//    unless locked.
// A null pool argument means gGenPool. Allocators answer null on failure;
// only TryAlloc signals (see Signal.h).
#pragma once

#include "foundation/VXTypes.h"

#include <utility>

typedef struct PoolRecord *Pool;
typedef void *FSPtr;

extern Pool gGenPool;     // general pool, the default pool after InitMemoryManager
extern Pool gCurrentPool; // pool for list items (Lists.h)

// AllocHandleEx flags.
inline constexpr uint32_t kAllocHandle = 1;      // always given by the wrappers
inline constexpr uint32_t kAllocZeroFill = 4;
inline constexpr uint32_t kAllocNotMovable = 8;

// TryAlloc flags.
inline constexpr uint32_t kTryAllocHandle = 1;
inline constexpr uint32_t kTryAllocFixedSize = 2;  // else a pointer block
inline constexpr uint32_t kTryAllocZeroFill = 4;

// The tag of a zero-size handle: 'zEr0'.
inline constexpr uint32_t kZeroSizeHandleTag = 0x7A457230;

// MungeHandle's replacement that writes zeros instead of copying.
inline const void *const kMungeZeros = reinterpret_cast<const void *>(intptr_t(-1));

// --- Start-up -------------------------------------------------------------

/// Sets up the default pool (once) and points gGenPool and gCurrentPool at it.
/// preallocate < 0 means 1024 handles, 0 none.
void InitMemoryManager(int32_t ignored, int32_t preallocate);
int DefaultMemErrorHandler(void *info); // always 0: a failed allocation is not retried
void SetDefaultMemErrorHandler();
void InitMacApplPartition();

// --- Pools ----------------------------------------------------------------

/// A new pool, or null.
Pool CreatePool(uint32_t pageSize);
/// Frees a pool created by CreatePool. Blocks still allocated from it stay
/// valid C allocations but lose their pool.
void DisposePool(Pool pool);
/// The pool that owns a pointer or fixed-size block, null when unknown.
Pool GetPtrPool(const void *ptr);
int MemPoolSetPageSize(Pool pool, uint32_t pageSize);
/// Sets the block size of AllocFSPtr; answers 1, or 0 for a null pool.
int MemPoolSetBlockSizeFS(Pool pool, uint32_t blockSize);
int MemPoolPreAllocate(Pool pool, uint32_t bytes, uint32_t flags);
int MemPoolSetFloor(Pool pool, uint32_t bytes);
int MemPoolPreAllocateHandles(Pool pool, uint32_t count);

// --- Pointer and fixed-size blocks -----------------------------------------

Ptr AllocPtr(Pool pool, int32_t len);
Ptr AllocPtrClear(Pool pool, int32_t len);
Ptr AllocPtrWithData(Pool pool, const void *src, int32_t len);
/// The length last requested for a pointer block (0 for null).
int32_t SizeOfPtr(const void *ptr);
/// A block of the pool's fixed block size (MemPoolSetBlockSizeFS), or null.
FSPtr AllocFSPtr(Pool pool);
FSPtr AllocFSPtrClear(Pool pool);
/// Frees a pointer or fixed-size block; null does nothing.
void MemFreePtr(void *ptr);

// --- Handles --------------------------------------------------------------

/// A new handle of len bytes, or null. A fresh 8-byte handle holds 0xEB
/// bytes unless zero-filled, so it never reads as a zero-size handle.
Handle AllocHandleEx(Pool pool, int32_t len, uint32_t flags);
Handle AllocHandle(Pool pool, int32_t len);      // flags 1
Handle AllocHandleClear(Pool pool, int32_t len); // flags 5
Handle AllocHandleWithData(Pool pool, const void *src, int32_t len);
/// 1 on success, 0 with the handle unchanged. Keeps the contents. A locked
/// or not-movable handle never moves: it may shrink, or grow within the
/// bytes its block already holds; a resize that needs a new block fails.
/// Resizing to 0 makes a zero-size handle; a zero-size handle resized up
/// starts with 0xEB bytes.
int ResizeHandleEx(Handle h, int32_t len);
uint8_t ResizeHandle(Handle h, int32_t len);
/// The requested length; 0 for a zero-size handle; -1 for an invalid handle.
int32_t SizeOfHandle(Handle h);
/// A zero-size handle really holds sizeof(Handle) + 4 bytes: the handle
/// value itself, then kZeroSizeHandleTag (host order).
bool IsZeroSizeHandle(Handle h);
/// A copy in pool, or null.
Handle CloneHandle(Pool pool, Handle h);
/// Locks once when unlocked; unlocking undoes every lock.
void SetHandleLocked(Handle h, bool lock);
void MemLock(Handle h);
void MemUnlock(Handle h);
uint32_t MemLockCount(Handle h);
/// Frees a handle; null does nothing.
void MemFree(Handle h);

// Editing. Offsets and lengths in bytes from the start of the data.
/// Finds pattern (count bytes) from offset, or takes count bytes at offset
/// when pattern is null, and replaces them by replLen bytes of repl
/// (kMungeZeros writes zeros; null repl only finds). Returns the offset after
/// the replacement (the hit for find-only), or -1.
int32_t MungeHandle(Handle h, int32_t offset, const void *pattern, int32_t count,
                    const void *repl, int32_t replLen);
/// 1 or 0; null src appends zeros.
int AppendHandle(Handle h, const void *src, int32_t len);
/// 1 or 0; null src fills with zeros.
int SetHandleContent(Handle h, const void *src, int32_t len);
/// offset or -1; count < 0 deletes to the end.
int32_t DeleteFromHandle(Handle h, int32_t offset, int32_t count);
/// offset after the inserted bytes, or -1; offset < 0 inserts at the end;
/// null src inserts zeros.
int32_t InsertInHandle(Handle h, int32_t offset, const void *src, int32_t len);
/// offset after the new bytes, or -1; count < 0 replaces to the end; null src
/// writes zeros.
int32_t SpliceHandleData(Handle h, int32_t offset, int32_t count, const void *src, int32_t len);

// Searching.
/// First offset of pattern in buffer; -1 when absent; 0 for an empty pattern.
int32_t QMemSearch(const void *pattern, int32_t patLen, const void *buffer, int32_t bufLen);
/// Where pattern can be placed so that it reuses most of buffer's tail.
int32_t QMemFindOverlayPos(const void *pattern, int32_t patLen, const void *buffer,
                           int32_t bufLen, bool *exact);

// --- Other ------------------------------------------------------------------

/// An allocation that must not fail: signals kStatusNoMemory on failure
/// (returns null when no catch frame is pushed).
void *TryAlloc(Pool pool, int32_t len, uint32_t flags);
/// Unpacks a block of a big-endian u32 length and a zlib stream into a new
/// handle. *inOutLen is the block's length on entry and the unpacked length
/// on return; null with *inOutLen = 0 for a damaged or short block, a
/// stated length the stream cannot give, or a failed allocation.
Handle ExpandDataBytes(Pool pool, const void *data, int32_t *inOutLen);

// --- Memory Manager handles (Mac program only) -------------------------------
#if VX_MAC
// A Memory Manager handle, for Toolbox calls that want one; never mix it
// with the framework's handles above. Statuses are the Memory Manager's.
typedef Handle MacHandle;

int32_t MacGetHandleSize(MacHandle h);
/// Replaces *h by a new copy of its data (the original stays).
VXErrorCode MacHandToHand(MacHandle *h);
/// *dst = a new handle holding len bytes of src.
VXErrorCode MacPtrToHand(const void *src, MacHandle *dst, int32_t len);
MacHandle MacNewHandle(int32_t len);
MacHandle MacNewHandleClear(int32_t len);
void MacSetHandleSize(MacHandle h, int32_t len);
void MacDisposeHandle(MacHandle h);
/// Locks h in place (it no longer moves or is purged) / unlocks it.
void MacHLock(MacHandle h);
void MacHUnlock(MacHandle h);
/// Appends len bytes of src to h.
VXErrorCode MacPtrAndHand(const void *src, MacHandle h, int32_t len);
/// Sets h to exactly len bytes of src.
VXErrorCode MacPtrToXHand(const void *src, MacHandle h, int32_t len);
#endif

// --- Test seams ---------------------------------------------------------------

/// Makes the n-th allocation from now fail (n >= 1), once or, with
/// persistent, that one and every later one. n = 0 switches failures off.
void SetAllocFailure(int32_t n, bool persistent);
/// Blocks and handles currently allocated (leak checks in tests).
int64_t CountLiveAllocations();

// --- Guards -------------------------------------------------------------------

/// Frees a pointer or fixed-size block (MemFreePtr) at scope exit unless
/// released; null is fine.
class PtrGuard {
public:
  explicit PtrGuard(void *ptr) : ptr_(ptr) {}
  PtrGuard(PtrGuard &&other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  PtrGuard(const PtrGuard &) = delete;
  PtrGuard &operator=(const PtrGuard &) = delete;
  ~PtrGuard() { MemFreePtr(ptr_); }
  void release() { ptr_ = nullptr; }

private:
  void *ptr_;
};

/// Locks a handle for the guard's lifetime and restores the unlocked state.
class HandleLockGuard {
public:
  explicit HandleLockGuard(Handle h) : h_(h) {
    if (h_) {
      wasLocked_ = MemLockCount(h_) != 0;
      SetHandleLocked(h_, true);
    }
  }
  HandleLockGuard(HandleLockGuard &&other) noexcept
      : h_(std::exchange(other.h_, nullptr)), wasLocked_(other.wasLocked_) {}
  HandleLockGuard(const HandleLockGuard &) = delete;
  HandleLockGuard &operator=(const HandleLockGuard &) = delete;
  ~HandleLockGuard() {
    if (h_ && !wasLocked_)
      SetHandleLocked(h_, false);
  }
  void release() { h_ = nullptr; }

private:
  Handle h_;
  bool wasLocked_ = false;
};

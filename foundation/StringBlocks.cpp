// String blocks and bit arrays.
//
// Divisions: string blocks; bit arrays and bit shifting. Both containers are
// plain handles; every entry point validates its handle once (lookupBlock,
// lookupBits) and answers a neutral result for a bad one. A resize that fails
// leaves the container as it was and is reported, so nothing is ever written
// past a handle's end.
#include "foundation/StringBlocks.h"

#include <bit>
#include <cstring>

namespace {

// --- String blocks --------------------------------------------------------------

constexpr int32_t kMaxGrowthStep = 0x7FFF;

// The pointer holds only until the block is resized, since the handle's memory can move; code that
// may have grown the block calls this again before touching the header.
StringBlockHeader *header(StringBlock block) {
  return reinterpret_cast<StringBlockHeader *>(*block);
}

// The header of a valid string block, or null.
StringBlockHeader *lookupBlock(StringBlock block) {
  if (!block || !*block)
    return nullptr;
  // The size is checked before the header is read, so a handle too short to hold a header is
  // turned down without reading past its end.
  int32_t size = SizeOfHandle(block);
  if (size < kStringBlockHeaderSize)
    return nullptr;
  StringBlockHeader *h = header(block);
  // The recorded capacity must equal the handle's real size, so a block resized other than through
  // ResizeStringBlock is rejected. A positive growthStep keeps the division there valid.
  if (h->magic != kStringBlockMagic || h->capacity != size || h->growthStep <= 0 ||
      h->usedEnd < kStringBlockHeaderSize || h->usedEnd > size)
    return nullptr;
  return h;
}

// --- Bit arrays -----------------------------------------------------------------

constexpr int32_t kBitsPerWord = 32;
constexpr int32_t kMaxBitArrayBytes = kBitArrayMaxBits / 8;

// The size in bytes of a valid bit array, or -1.
int32_t lookupBits(BitArray ba) {
  if (!ba || !*ba)
    return -1;
  int32_t size = SizeOfHandle(ba);
  // -1 marks a bad handle and differs from 0: a zero-length handle is a valid array without bits,
  // which BitArraySet can grow.
  return size < 0 || size > kMaxBitArrayBytes ? -1 : size;
}

uint8_t *bitBytes(BitArray ba) { return reinterpret_cast<uint8_t *>(*ba); }

// Bits are numbered from the high end of each byte: bit 10 is mask 0x20 in byte 1.
constexpr uint8_t bitMask(int64_t k) { return uint8_t(0x80 >> (k & 7)); }

bool testBit(const uint8_t *bytes, int64_t k) { return (bytes[k >> 3] & bitMask(k)) != 0; }

void putBit(uint8_t *bytes, int64_t k, bool on) {
  if (on)
    bytes[k >> 3] |= bitMask(k);
  else
    bytes[k >> 3] &= uint8_t(~bitMask(k));
}

// Bytes of whole words for n bits.
int32_t wordBytes(int32_t n) { return int32_t((int64_t(n) + kBitsPerWord - 1) / kBitsPerWord * 4); }

} // namespace

// --- String blocks --------------------------------------------------------------

// CreateStringBlock
StringBlock CreateStringBlock(Pool pool, int32_t size) {
  if (size < kStringBlockMinSize)
    size = kStringBlockMinSize;
  // The size is also stored as the 16-bit growth step, so it may not exceed 0x7FFF.
  if (size > kMaxGrowthStep)
    size = kMaxGrowthStep;
  StringBlock block = AllocHandleClear(pool, size);
  if (!block)
    return nullptr;
  StringBlockHeader *h = header(block);
  h->magic = kStringBlockMagic;
  h->capacity = size;
  h->usedEnd = kStringBlockHeaderSize;
  h->growthStep = int16_t(size);
  h->reserved = 0;
  return block;
}

// DestroyStringBlock
void DestroyStringBlock(StringBlock block) { MemFree(block); }

// ResizeStringBlock
int ResizeStringBlock(StringBlock block, int32_t n) {
  StringBlockHeader *h = lookupBlock(block);
  if (!h)
    return 0;
  int64_t step = h->growthStep;
  int64_t wanted = n < kStringBlockHeaderSize ? kStringBlockHeaderSize : n;
  // Rounds up to a multiple of the step: with step 100, a request for 230 gives 300. The sum is
  // 64-bit so that a large n cannot overflow before the range check.
  int64_t capacity = (wanted + step - 1) / step * step;
  if (capacity > INT32_MAX)
    return 0;
  if (capacity != h->capacity) {
    if (!ResizeHandle(block, int32_t(capacity)))
      return 0;
    h = header(block);
    h->capacity = int32_t(capacity);
  }
  // Shrinking below usedEnd cuts off the stored text there. ExtractStringSpec then gives an empty
  // string for a spec reaching beyond the new usedEnd.
  if (h->usedEnd > h->capacity)
    h->usedEnd = h->capacity;
  std::memset(*block + h->usedEnd, 0, size_t(h->capacity - h->usedEnd));
  return 1;
}

// OverlayStringBlock
StringSpec OverlayStringBlock(StringBlock block, const void *text, int32_t len,
                              StringBlockRef *out) {
  // Filled in before any check, so a failed call still leaves the block with spec 0.
  if (out) {
    out->block = block;
    out->spec = 0;
  }
  StringBlockHeader *h = lookupBlock(block);
  if (!h || !text)
    return 0;
  // Bit 15 of len asks for the length of a C string, so -1 and 0xFFFF both lead to strlen.
  int64_t n = (len & 0x8000) ? int64_t(std::strlen(static_cast<const char *>(text))) : len;
  if (n <= 0 || n > kStringSpecMaxLength)
    return 0;

  bool exact;
  // The search sees only the text area, so its result is moved up by the header size to count from
  // the start of the block.
  int32_t p = kStringBlockHeaderSize +
              QMemFindOverlayPos(text, int32_t(n), *block + kStringBlockHeaderSize,
                                 h->usedEnd - kStringBlockHeaderSize, &exact);
  if (p > kStringSpecMaxOffset)
    return 0;
  int32_t end = p + int32_t(n);
  // Text ending within the used part is not written again. Otherwise it may start before usedEnd:
  // with usedEnd 100, p 98 and 5 bytes, the block grows by only 3.
  if (end > h->usedEnd) {
    // The text may lie in this very block, which can move when it grows.
    char copy[kStringSpecMaxLength];
    std::memcpy(copy, text, size_t(n));
    if (end > h->capacity && !ResizeStringBlock(block, end))
      return 0;
    h = header(block);
    std::memcpy(*block + p, copy, size_t(n));
    h->usedEnd = end;
  }
  // The length takes the low ten bits and the offset those above: 5 bytes at offset 20 give 20485.
  // As n is at least 1, 0 is free to mean failure.
  StringSpec spec = StringSpec(n) | (StringSpec(p) << 10);
  if (out)
    out->spec = spec;
  return spec;
}

// OverlayStringBlockP
StringSpec OverlayStringBlockP(StringBlock block, const unsigned char *pText, StringBlockRef *out) {
  if (!pText) {
    if (out)
      *out = StringBlockRef{block, 0};
    return 0;
  }
  // A length byte is at most 255, so bit 15 stays clear and zero bytes inside the text are kept.
  return OverlayStringBlock(block, pText + 1, pText[0], out);
}

// ExtractStringSpec
char *ExtractStringSpec(StringSpec spec, StringBlock block, char *dst, int32_t dstSize) {
  if (!dst || dstSize <= 0)
    return dst;
  dst[0] = 0;
  StringBlockHeader *h = lookupBlock(block);
  int32_t offset = StringSpecOffset(spec), len = StringSpecLength(spec);
  // The offset counts from the start of the block, so one below the header size would expose
  // header bytes as text.
  if (!h || len == 0 || offset < kStringBlockHeaderSize || offset + len > h->usedEnd)
    return dst;
  if (len > dstSize - 1)
    len = dstSize - 1;
  std::memcpy(dst, *block + offset, size_t(len));
  dst[len] = 0;
  return dst;
}

// --- Bit arrays -----------------------------------------------------------------

// CreateBitArray
BitArray CreateBitArray(Pool pool, int32_t n) {
  if (n <= 0)
    n = 256;
  if (n > kBitArrayMaxBits)
    return nullptr;
  return AllocHandleClear(pool, wordBytes(n));
}

// DisposeBitArray
void DisposeBitArray(BitArray ba) { MemFree(ba); }

// GetBitArraySize
int32_t GetBitArraySize(BitArray ba) {
  int32_t size = lookupBits(ba);
  // Reports the allocated bits, not the number asked for: an array created for 33 bits reports 64.
  return size < 0 ? 0 : size * 8;
}

// SetBitArraySize
int SetBitArraySize(BitArray ba, int32_t n) {
  int32_t oldSize = lookupBits(ba);
  if (oldSize < 0 || n > kBitArrayMaxBits)
    return 0;
  // Zero or less keeps one word of 32 bits instead of emptying the array.
  int32_t newSize = wordBytes(n <= 0 ? kBitsPerWord : n);
  if (newSize == oldSize)
    return 1;
  if (!ResizeHandle(ba, newSize))
    return 0;
  if (newSize > oldSize)
    std::memset(*ba + oldSize, 0, size_t(newSize - oldSize));
  return 1;
}

// GetBitArraySetCount
int32_t GetBitArraySetCount(BitArray ba) {
  int32_t size = lookupBits(ba);
  int32_t count = 0;
  const uint8_t *bytes = size > 0 ? bitBytes(ba) : nullptr;
  for (int32_t i = 0; i < size; ++i)
    count += std::popcount(bytes[i]);
  return count;
}

// NextSetBit
int32_t NextSetBit(BitArray ba, int32_t k) {
  int32_t size = lookupBits(ba);
  int64_t bits = int64_t(size < 0 ? 0 : size) * 8;
  // The search starts after k, so -1 starts at bit 0 and passing each result back in visits the
  // set bits in rising order. The 64-bit sum lets k be INT32_MAX.
  int64_t i = k < -1 ? 0 : int64_t(k) + 1;
  const uint8_t *bytes = size > 0 ? bitBytes(ba) : nullptr;
  while (i < bits) {
    // Masks off the bits before i. For i = 10 and byte 0xA4, the mask 0x3F leaves 0x24, whose two
    // leading zeros give bit 8 + 2 = 10.
    uint8_t byte = uint8_t(bytes[i >> 3] & (0xFF >> (i & 7)));
    int64_t byteStart = i & ~int64_t(7);
    if (byte)
      return int32_t(byteStart + std::countl_zero(byte));
    i = byteStart + 8;
  }
  return -1;
}

// LastSetBit
int32_t LastSetBit(BitArray ba) {
  int32_t size = lookupBits(ba);
  const uint8_t *bytes = size > 0 ? bitBytes(ba) : nullptr;
  // The lowest set bit of a byte has the highest number: 0x28 in byte 2 has three trailing zeros,
  // giving 16 + 7 - 3 = 20.
  for (int32_t i = size - 1; i >= 0; --i)
    if (bytes[i])
      return i * 8 + 7 - std::countr_zero(bytes[i]);
  return -1;
}

// BitArraySet
int BitArraySet(BitArray ba, int32_t k) {
  if (k < 0 || lookupBits(ba) < 0)
    return 0;
  // The limit is tested first, so k + 1 cannot overflow. Setting bit 40 of a 32-bit array grows it
  // to 64 bits, the new ones clear.
  if (k >= GetBitArraySize(ba) && (k >= kBitArrayMaxBits || !SetBitArraySize(ba, k + 1)))
    return 0;
  putBit(bitBytes(ba), k, true);
  return 1;
}

// BitArrayClear
void BitArrayClear(BitArray ba, int32_t k) {
  // Bits beyond the end already test as clear, so the array is not grown for them.
  if (k >= 0 && k < GetBitArraySize(ba))
    putBit(bitBytes(ba), k, false);
}

// BitArraySetClear
int BitArraySetClear(BitArray ba, int32_t k, bool on) {
  if (on)
    return BitArraySet(ba, k);
  BitArrayClear(ba, k);
  return 1;
}

// BitArrayTest
int BitArrayTest(BitArray ba, int32_t k) {
  if (k < 0 || k >= GetBitArraySize(ba))
    return 0;
  return testBit(bitBytes(ba), k) ? 1 : 0;
}

// SetClearBit
void SetClearBit(void *bytes, int32_t k, bool on) {
  // Plain memory carries no length, so the caller must make sure that byte k / 8 exists.
  if (bytes && k >= 0)
    putBit(static_cast<uint8_t *>(bytes), k, on);
}

// ShiftBits: bits move one at a time, from the end they move towards, so no
// bit is overwritten before it has been read.
void ShiftBits(void *bytes, int32_t start, int32_t count, int32_t shift, bool rotate) {
  if (!bytes || start < 0 || count <= 0 || shift == 0)
    return;
  auto *b = static_cast<uint8_t *>(bytes);
  int64_t first = start, last = int64_t(start) + count - 1;
  // A rotation moves by one place whatever the size of shift; only its sign counts, positive
  // towards higher bit numbers. The bits 1001 become 1100 for a positive shift.
  if (rotate) {
    if (shift > 0) {
      bool top = testBit(b, last);
      for (int64_t i = last; i > first; --i)
        putBit(b, i, testBit(b, i - 1));
      putBit(b, first, top);
    } else {
      bool bottom = testBit(b, first);
      for (int64_t i = first; i < last; ++i)
        putBit(b, i, testBit(b, i + 1));
      putBit(b, last, bottom);
    }
    return;
  }
  int64_t distance = shift > 0 ? int64_t(shift) : -int64_t(shift);
  // At a distance of count nothing is moved and the whole range is cleared; a larger one would
  // clear bits outside the range.
  if (distance > count)
    distance = count;
  if (shift > 0) {
    // For the bits 1011 and shift 2, the first two move to the end and the vacated places are
    // cleared, giving 0010.
    for (int64_t i = last; i >= first + distance; --i)
      putBit(b, i, testBit(b, i - distance));
    for (int64_t i = first; i < first + distance; ++i)
      putBit(b, i, false);
  } else {
    for (int64_t i = first; i <= last - distance; ++i)
      putBit(b, i, testBit(b, i + distance));
    for (int64_t i = last - distance + 1; i <= last; ++i)
      putBit(b, i, false);
  }
}

// ShiftBitArray
void ShiftBitArray(BitArray ba, int32_t start, int32_t count, int32_t shift, bool rotate) {
  int32_t bits = GetBitArraySize(ba);
  // A bad handle has size 0, so it leaves here before being dereferenced.
  if (start < 0 || start >= bits || count <= 0)
    return;
  // Compared by subtraction, as start + count could overflow. A rotation then wraps within the
  // shortened range.
  if (count > bits - start)
    count = bits - start;
  ShiftBits(*ba, start, count, shift, rotate);
}

// StringBlocks.h - string blocks, bit arrays and indexed strings.
//
// A StringBlock is a pool of text in one handle: each text is stored once and
// named by a StringSpec (offset and length); storing a text that already
// occurs in the block, or whose beginning matches the block's end, reuses
// those bytes. A BitArray is a set of bits in a handle, numbered from the most
// significant bit of the first byte. VXLoadString reads one text of a string
// list resource.
#pragma once

#include "foundation/Memory.h"
#include "foundation/VXTypes.h"

// --- String blocks ------------------------------------------------------------

typedef Handle StringBlock;

// A text in a string block: length in the low 10 bits, offset from the start
// of the block (header included) in the upper 22 bits. 0 is the empty text.
typedef uint32_t StringSpec;

inline constexpr uint32_t kStringBlockMagic = 0xDA7ABED1;
inline constexpr int32_t kStringBlockHeaderSize = 16;
inline constexpr int32_t kStringSpecMaxLength = 1023;           // longest text a spec can name
inline constexpr int32_t kStringSpecMaxOffset = 0x3FFFFF;       // highest offset a spec can name
inline constexpr int32_t kStringBlockMinSize = 64;

inline constexpr int32_t StringSpecLength(StringSpec spec) { return int32_t(spec & 0x3FF); }
inline constexpr int32_t StringSpecOffset(StringSpec spec) { return int32_t(spec >> 10); }

// The first 16 bytes of a string block's data; the text follows.
struct StringBlockHeader {
  uint32_t magic;     // kStringBlockMagic
  int32_t capacity;   // the handle's size in bytes, a multiple of growthStep
  int32_t usedEnd;    // offset of the first free byte; 16 when empty
  int16_t growthStep; // bytes the block was created with; it grows in these steps
  int16_t reserved;   // 0
};
static_assert(sizeof(StringBlockHeader) == kStringBlockHeaderSize);

// Where a text was stored: the block and the text's spec.
struct StringBlockRef {
  StringBlock block; // the block the spec belongs to
  StringSpec spec;   // the stored text, 0 when nothing was stored
};

/// A cleared block of size bytes (at least 64, at most 32767), or null.
StringBlock CreateStringBlock(Pool pool, int32_t size);
/// Frees a string block; null does nothing.
void DestroyStringBlock(StringBlock block);
/// Makes the capacity n rounded up to a multiple of the growth step (at
/// least one step), pulls the used end back when it lies beyond and zeroes
/// the bytes from the used end to the capacity. Returns 1, or 0 with the
/// block unchanged when it is not a string block or cannot grow.
int ResizeStringBlock(StringBlock block, int32_t n);
/// Stores len bytes of text and answers their spec. A len with bit 15 set
/// (such as -1) means strlen(text). An existing occurrence of the text is
/// reused, and so is a tail of the used area that begins the text. Answers 0
/// and stores nothing for an empty text, a text of 1024 bytes or more, a
/// place at 4 MB or beyond, or a block that cannot grow. out (optional)
/// receives {block, spec}.
StringSpec OverlayStringBlock(StringBlock block, const void *text, int32_t len,
                              StringBlockRef *out);
/// OverlayStringBlock for a length-byte string.
StringSpec OverlayStringBlockP(StringBlock block, const unsigned char *pText, StringBlockRef *out);
/// Copies the spec's text and a terminator to dst, at most dstSize - 1
/// characters, and answers dst. A spec that does not lie within the block's
/// used area gives an empty text; dstSize <= 0 writes nothing.
char *ExtractStringSpec(StringSpec spec, StringBlock block, char *dst, int32_t dstSize);

// --- Bit arrays ---------------------------------------------------------------

// A handle of whole 32-bit words; bit k is in byte k / 8 under the mask
// 0x80 >> (k % 8). Its size in bits is its size in bytes times 8.
typedef Handle BitArray;

inline constexpr int32_t kBitArrayMaxBits = 0x7FFFFFE0; // whole words within an i32 bit count

/// A cleared array of n bits rounded up to whole words (256 for n <= 0), or null.
BitArray CreateBitArray(Pool pool, int32_t n);
/// Frees a bit array; null does nothing.
void DisposeBitArray(BitArray ba);
/// Size in bits (0 for null).
int32_t GetBitArraySize(BitArray ba);
/// Resizes to whole words for n bits (n <= 0: one word); added words are
/// zero. Returns 1, or 0 with the array unchanged.
int SetBitArraySize(BitArray ba, int32_t n);
/// Number of bits set.
int32_t GetBitArraySetCount(BitArray ba);
/// The lowest set bit above k (k = -1 starts at bit 0), -1 when none.
int32_t NextSetBit(BitArray ba, int32_t k);
/// The highest set bit, -1 when none.
int32_t LastSetBit(BitArray ba);
/// Sets bit k (k >= 0), growing the array first when the bit lies beyond it.
/// Returns 1, or 0 with nothing written when k < 0 or the array cannot grow.
int BitArraySet(BitArray ba, int32_t k);
/// Clears bit k; k < 0 or beyond the size does nothing.
void BitArrayClear(BitArray ba, int32_t k);
/// BitArraySet or BitArrayClear; returns 1, or 0 when a set failed.
int BitArraySetClear(BitArray ba, int32_t k, bool on);
/// The bit (0 or 1); 0 for k < 0 or beyond the size.
int BitArrayTest(BitArray ba, int32_t k);
/// Sets or clears bit k of a plain byte buffer (same numbering).
void SetClearBit(void *bytes, int32_t k, bool on);
/// Moves the bits of [start, start + count) of a byte buffer. A positive
/// shift moves them to higher bit numbers, losing the top shift bits and
/// clearing the bottom shift places; a negative shift moves them down alike.
/// With rotate the move is by one place in the direction of the shift's sign
/// and the bit that leaves one end comes back at the other. A count or shift
/// of 0 does nothing.
void ShiftBits(void *bytes, int32_t start, int32_t count, int32_t shift, bool rotate);
/// ShiftBits within a bit array; the range is cut to the array's size.
void ShiftBitArray(BitArray ba, int32_t start, int32_t count, int32_t shift, bool rotate);

// --- Indexed strings ------------------------------------------------------------

/// Reads one text of the program's string lists into text (256 bytes) as a
/// zero-terminated string and answers text. index k >= 1 is item k of list id;
/// index 0 is the single text id. A missing text gives an empty text.
char *VXLoadString(int16_t id, int16_t index, char *text);

// ByteOrder.h - byte swapping, swap templates, four-character codes and
// explicit-order reads and writes of outside bytes.
//
// Both programs run little-endian; the formats they meet are big-endian (the
// serial block header, AIFF, resources, packed image data) or little-endian
// (WAV). Readers of outside bytes use the ReadBE/ReadLE/WriteBE/WriteLE
// helpers below, which work byte by byte at any alignment and in any host
// order, never a copy of a struct.
//
// A swap template is a text of letter-count pairs: a letter (any case), then
// an optional decimal count (default 1). L swaps count 32-bit values, W
// count 16-bit values, F count 64-bit values; any other letter skips count
// bytes. Blanks are ignored, and so are digits before the first letter.
// "B4LW2" skips 4 bytes, swaps one 32-bit and then two 16-bit values.
#pragma once

#include "foundation/VXTypes.h"

// --- Swapping in place ------------------------------------------------------------

/// Reverses the 2 bytes at p; answers the new value.
uint16_t ByteSwapWord(void *p);
/// Reverses the 4 bytes at p; answers the new value.
uint32_t ByteSwapLong(void *p);
/// Reverses the 8 bytes at p; answers the new value.
double ByteSwapFloat(void *p);
/// Swaps byteCount / 2 16-bit values from p.
void ByteSwapWordArray(void *p, int32_t byteCount);
/// Swaps byteCount / 4 32-bit values from p.
void ByteSwapLongArray(void *p, int32_t byteCount);
/// Swaps byteCount / 8 64-bit values from p.
void ByteSwapFloatArray(void *p, int32_t byteCount);

/// Swaps a record in place, field after field from its start, by a swap
/// template. The record must be as long as the template covers.
void ByteSwapTemplate(void *record, const char *swapTemplate);
/// Applies one template pair at cursor (letter in either case): swaps count
/// values or skips count bytes. Answers the cursor after them.
uint8_t *SwapPortion(uint8_t *cursor, char letter, int32_t count);

// --- Four-character codes -----------------------------------------------------------

/// Writes the four characters of code, most significant first, and a
/// terminator into text (5 bytes).
char *FourCharToString(FourCharCode code, char *text);
/// Packs the first (up to) 4 characters of text, left-justified; missing
/// characters are zero bytes ("AB" gives 0x41420000).
FourCharCode StringToFourChar(const char *text);

// --- Utilities ------------------------------------------------------------------------

/// 1 when a > b, -1 when a < b, 0 when equal.
int CompareInt32(int32_t a, int32_t b);
/// Exchanges the 16-bit values at p and q.
void ExchangeWords(void *p, void *q);
/// Exchanges the 32-bit values at p and q.
void ExchangeLongs(void *p, void *q);

// --- Outside bytes in a stated order ----------------------------------------------------
// p need not be aligned. The 32-bit readers answer unsigned values; cast for
// a signed field.

inline uint16_t ReadBE16(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint16_t(b[0] << 8 | b[1]);
}
inline uint32_t ReadBE32(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
inline uint16_t ReadLE16(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint16_t(b[1] << 8 | b[0]);
}
inline uint32_t ReadLE32(const void *p) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[0]);
}
inline void WriteBE16(void *p, uint16_t value) {
  uint8_t *b = static_cast<uint8_t *>(p);
  b[0] = uint8_t(value >> 8);
  b[1] = uint8_t(value);
}
inline void WriteBE32(void *p, uint32_t value) {
  uint8_t *b = static_cast<uint8_t *>(p);
  b[0] = uint8_t(value >> 24);
  b[1] = uint8_t(value >> 16);
  b[2] = uint8_t(value >> 8);
  b[3] = uint8_t(value);
}
inline void WriteLE16(void *p, uint16_t value) {
  uint8_t *b = static_cast<uint8_t *>(p);
  b[0] = uint8_t(value);
  b[1] = uint8_t(value >> 8);
}
inline void WriteLE32(void *p, uint32_t value) {
  uint8_t *b = static_cast<uint8_t *>(p);
  b[0] = uint8_t(value);
  b[1] = uint8_t(value >> 8);
  b[2] = uint8_t(value >> 16);
  b[3] = uint8_t(value >> 24);
}

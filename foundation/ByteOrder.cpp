// ByteOrder.cpp - swapping values, arrays and templated records in place;
// four-character codes; small utilities (both programs).
#include "foundation/ByteOrder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Reverses the bytes of 2-, 4- and 8-byte values where they lie, singly, in arrays or field by
// field under a text template. ByteSwapTemplate parses the template into letter and count pairs,
// and SwapPortion applies each pair and returns the cursor for the next. The rest packs and
// unpacks four-character codes, compares integers and exchanges values.
void reverseBytes(uint8_t *p, size_t n) { std::reverse(p, p + n); }

template <class T> T swapOne(void *p) {
  uint8_t *bytes = static_cast<uint8_t *>(p);
  reverseBytes(bytes, sizeof(T));
  T value;
  // memcpy reads the result without requiring p to be aligned for T.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void swapArray(void *p, int32_t byteCount, size_t width) {
  if (byteCount <= 0)
    return;
  uint8_t *bytes = static_cast<uint8_t *>(p);
  // A partial value at the end stays untouched: 7 bytes at width 4 swap one value.
  for (size_t i = 0; i + width <= size_t(byteCount); i += width)
    reverseBytes(bytes + i, width);
}

template <class T> void exchange(void *p, void *q) {
  T a, b;
  // Both values are read before either is written, so p and q may be the same address.
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, q, sizeof b);
  std::memcpy(p, &b, sizeof b);
  std::memcpy(q, &a, sizeof a);
}

} // namespace

// --- Swapping in place ----------------------------------------------------------------

uint16_t ByteSwapWord(void *p) { return swapOne<uint16_t>(p); }
uint32_t ByteSwapLong(void *p) { return swapOne<uint32_t>(p); }
double ByteSwapFloat(void *p) { return swapOne<double>(p); }

void ByteSwapWordArray(void *p, int32_t byteCount) { swapArray(p, byteCount, 2); }
void ByteSwapLongArray(void *p, int32_t byteCount) { swapArray(p, byteCount, 4); }
void ByteSwapFloatArray(void *p, int32_t byteCount) { swapArray(p, byteCount, 8); }

uint8_t *SwapPortion(uint8_t *cursor, char letter, int32_t count) {
  // A zero count, as in "L0", neither swaps nor moves the cursor.
  if (count <= 0)
    return cursor;
  size_t width;
  switch (std::toupper(static_cast<unsigned char>(letter))) {
  case 'L':
    width = 4;
    break;
  case 'W':
    width = 2;
    break;
  case 'F':
    width = 8;
    break;
  default:
    return cursor + count; // bytes left as they are
  }
  for (int32_t i = 0; i < count; ++i, cursor += width)
    reverseBytes(cursor, width);
  return cursor;
}

void ByteSwapTemplate(void *record, const char *swapTemplate) {
  uint8_t *cursor = static_cast<uint8_t *>(record);
  char letter = 0;       // the pending letter, 0 before the first
  int32_t count = 1;     // its count
  bool inDigits = false; // the last character was a digit of the count
  for (const char *t = swapTemplate; *t; ++t) {
    char c = *t;
    if (c == ' ') {
      // A blank ends the number, so in "L1 2" the 2 replaces the 1 instead of making 12.
      inDigits = false;
    } else if (c >= '0' && c <= '9') {
      if (!letter)
        continue; // digits before the first letter mean nothing
      int32_t digit = c - '0';
      // The cap of 2^24 keeps count * 10 + digit within int32_t however many digits follow.
      count = inDigits ? std::min(count * 10 + digit, int32_t(1) << 24) : digit;
      inDigits = true;
    } else {
      // A pair is applied only when the next letter shows that its count is complete.
      if (letter)
        cursor = SwapPortion(cursor, letter, count);
      letter = c;
      count = 1;
      inDigits = false;
    }
  }
  // No letter follows the last pair, so it is applied here.
  if (letter)
    SwapPortion(cursor, letter, count);
}

// --- Four-character codes -------------------------------------------------------------------

char *FourCharToString(FourCharCode code, char *text) {
  for (int i = 0; i < 4; ++i)
    text[i] = char(code >> (24 - 8 * i));
  text[4] = 0;
  return text;
}

FourCharCode StringToFourChar(const char *text) {
  FourCharCode code = 0;
  // The unsigned char cast stops characters from 0x80 up from sign-extending over the other bytes.
  for (int i = 0; i < 4 && text[i]; ++i)
    code |= FourCharCode(static_cast<unsigned char>(text[i])) << (24 - 8 * i);
  return code;
}

// --- Utilities ------------------------------------------------------------------------------

int CompareInt32(int32_t a, int32_t b) { return a > b ? 1 : (a < b ? -1 : 0); }

void ExchangeWords(void *p, void *q) { exchange<uint16_t>(p, q); }
void ExchangeLongs(void *p, void *q) { exchange<uint32_t>(p, q); }

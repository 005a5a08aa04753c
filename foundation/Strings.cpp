// Strings.cpp - conversions, copies, compares and in-place editing of
// zero-terminated and length-byte strings, the temporary string ring and the
// number parser (both programs).
#include "foundation/Strings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

// Converts text between zero-terminated and length-byte form by moving the characters one byte
// along, and copies, compares, edits and parses such text. The functions work directly in the
// caller's buffers and allocate nothing, so room in the destination is the caller's duty.
// Overlapping moves go through memmove, which lets the in-place conversions and edits shift text
// within one buffer. Shared state is the temporary string ring with its index, advanced by each
// TempC2P call, and errno, which the number parser sets on overflow.
unsigned char gTempStrings[kTempStringCount][256];
uint16_t gTempStringNumber = 0;

namespace {

constexpr size_t kMaxLengthByteChars = 255;

int lowerByte(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// The value of c as a digit of bases up to 36, or 36 when it is none.
int digitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  // No accepted base exceeds 36, so this value fails the parser's d < base test and ends its loop,
  // at the terminator too.
  return 36;
}

} // namespace

// --- Conversions and copies ------------------------------------------------------

StringPtr InlineC2PStr(char *buf) {
  // The cap keeps the length within its single byte. "abc" with its terminator fills 4 bytes, and
  // so does the result 3, a, b, c.
  size_t len = strnlen(buf, kMaxLengthByteChars);
  std::memmove(buf + 1, buf, len);
  buf[0] = char(len);
  return reinterpret_cast<StringPtr>(buf);
}

char *InlineP2CStr(StringPtr buf) {
  // The length must be read before the move, which overwrites byte 0.
  size_t len = buf[0];
  std::memmove(buf, buf + 1, len);
  buf[len] = 0;
  return reinterpret_cast<char *>(buf);
}

char *StrNCpy(char *dst, const char *src, int16_t n) {
  int16_t i = 0;
  for (; i < n && src[i]; ++i)
    dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

StringPtr StrNCpyP(StringPtr dst, ConstStr255Param src, int16_t n) {
  // A negative n becomes 0 here; converted to size_t directly it would be a huge limit.
  size_t limit = size_t(std::clamp<int16_t>(n, 0, kMaxLengthByteChars));
  size_t len = std::min<size_t>(src[0], limit);
  std::memmove(dst + 1, src + 1, len);
  dst[0] = uint8_t(len);
  return dst;
}

char *StrCpyP2C(char *dst, ConstStr255Param src) {
  size_t len = src[0];
  std::memmove(dst, src + 1, len);
  dst[len] = 0;
  return dst;
}

StringPtr StrCpyC2P(StringPtr dst, const char *src) {
  size_t len = strnlen(src, kMaxLengthByteChars);
  std::memmove(dst + 1, src, len);
  dst[0] = uint8_t(len);
  return dst;
}

StringPtr TempC2P(const char *text) {
  // The index advances before use, so the first call fills slot 1 and the eighth wraps to slot 0.
  gTempStringNumber = uint16_t((gTempStringNumber + 1) % kTempStringCount);
  return StrCpyC2P(gTempStrings[gTempStringNumber], text);
}

// --- Compares ----------------------------------------------------------------------

int StrNCmpP(ConstStr255Param a, ConstStr255Param b, int16_t n) {
  for (int i = 0; i < n; ++i) {
    bool aEnds = i >= a[0], bEnds = i >= b[0];
    if (aEnds || bEnds)
      return aEnds == bEnds ? 0 : (aEnds ? -1 : 1);
    if (a[i + 1] != b[i + 1])
      return a[i + 1] < b[i + 1] ? -1 : 1;
  }
  return 0;
}

int StrCINCmp(const char *a, const char *b, uint16_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    int ca = lowerByte(a[i]), cb = lowerByte(b[i]);
    if (ca != cb)
      return ca < cb ? -1 : 1;
    // Both bytes are equal here, so a zero means both strings ended together.
    if (ca == 0)
      break;
  }
  return 0;
}

// --- Editing in place -----------------------------------------------------------------

char *StrInsert(const char *src, char *dst, int16_t pos) {
  size_t dstLen = std::strlen(dst), srcLen = std::strlen(src);
  if (pos < 0 || size_t(pos) > dstLen || srcLen == 0)
    return dst;
  // The tail moves first, terminator included, to open the gap: "XY" at 1 in "abc" shifts "bc" to
  // 3, giving "aXYbc".
  std::memmove(dst + pos + srcLen, dst + pos, dstLen - size_t(pos) + 1);
  std::memcpy(dst + pos, src, srcLen);
  return dst;
}

char *StrDelete(char *str, int16_t pos, int16_t count) {
  size_t len = std::strlen(str);
  if (pos < 0 || size_t(pos) >= len || count <= 0)
    return str;
  // For "hello" with pos 3 and count 10, cut is 2 and only the terminator moves, leaving "hel".
  size_t cut = std::min(size_t(count), len - size_t(pos));
  std::memmove(str + pos, str + pos + cut, len - size_t(pos) - cut + 1);
  return str;
}

char *TrimSpacesC(char *str) {
  size_t len = std::strlen(str);
  // Trimming the end first keeps len right for the later move; an all-space string is already
  // empty after this loop.
  while (len > 0 && str[len - 1] == ' ')
    str[--len] = 0;
  size_t lead = std::strspn(str, " ");
  if (lead > 0)
    std::memmove(str, str + lead, len - lead + 1);
  return str;
}

char *StrToUpper(char *str) {
  for (char *p = str; *p; ++p)
    *p = char(std::toupper(static_cast<unsigned char>(*p)));
  return str;
}

// --- Numbers ---------------------------------------------------------------------------

int64_t StringToLongX(const char *text, const char **end, int base, uint32_t flags) {
  if (end)
    *end = text;
  const char *p = text;
  while (std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-')
    ++p;
  if (base < 0 || base == 1 || base > 36)
    return 0;
  // A hex digit must follow the prefix, so "0x" alone parses as 0 with *end at the x.
  bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16;
  if (base == 0)
    base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
  if (base == 16 && hexPrefix)
    p += 2;

  const bool isUnsigned = (flags & kStringToUnsigned) != 0;
  // The magnitude the sign allows: the sign is applied before the limit.
  const uint64_t limit = isUnsigned ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  uint64_t magnitude = 0;
  bool overflow = false;
  const char *digits = p;
  for (int d; (d = digitValue(*p)) < base; ++p) {
    if (overflow)
      continue; // every digit is still consumed
    // The old magnitude is at most 32 bits wide, so this step cannot overflow 64 bits.
    magnitude = magnitude * uint64_t(base) + uint64_t(d);
    overflow = magnitude > limit;
  }
  if (p == digits)
    return 0;
  if (end)
    *end = p;
  if (overflow) {
    errno = ERANGE;
    return isUnsigned ? int64_t(0xFFFFFFFFu) : (negative ? INT32_MIN : INT32_MAX);
  }
  // "-1" gives 4294967295 here.
  if (isUnsigned)
    return negative ? int64_t(uint32_t(0u - uint32_t(magnitude))) : int64_t(magnitude);
  return negative ? -int64_t(magnitude) : int64_t(magnitude);
}

int32_t StringToLong(const char *text, const char **end, int base) {
  return int32_t(StringToLongX(text, end, base, 0));
}

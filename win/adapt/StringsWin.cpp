// StringsWin.cpp - the length-byte string functions that only the Windows
// program has (font-name table and text truncation of its Carbon layer), and
// the unsigned number parser.
#include "foundation/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>

namespace {

// A length-byte copy folded to lower case.
void lowerCopy(unsigned char *dst, ConstStr255Param src) {
  dst[0] = src[0];
  for (int i = 1; i <= src[0]; ++i)
    dst[i] = static_cast<unsigned char>(std::tolower(src[i]));
}

} // namespace

int StrCINCmpP(ConstStr255Param a, ConstStr255Param b, int16_t n) {
  Str255 lowerA, lowerB;
  lowerCopy(lowerA, a);
  lowerCopy(lowerB, b);
  return StrNCmpP(lowerA, lowerB, n);
}

int16_t StrInsertP(ConstStr255Param src, StringPtr dst, int16_t pos) {
  int dstLen = dst[0];
  if (pos < 1 || pos > dstLen + 1 || src[0] == 0 || dstLen == 255)
    return 0;
  int count = std::min<int>(src[0], 255 - dstLen);
  std::memmove(dst + pos + count, dst + pos, size_t(dstLen - pos + 1));
  std::memmove(dst + pos, src + 1, size_t(count));
  dst[0] = uint8_t(dstLen + count);
  return int16_t(count);
}

StringPtr StrDeleteP(StringPtr str, int16_t pos, int16_t count) {
  int len = str[0];
  if (pos < 1 || pos > len || count <= 0)
    return str;
  int cut = std::min<int>(count, len - pos + 1);
  std::memmove(str + pos, str + pos + cut, size_t(len - pos + 1 - cut));
  str[0] = uint8_t(len - cut);
  return str;
}

StringPtr StrConcatP(StringPtr out, ...) {
  // Built aside first, so out may also be one of the parts.
  Str255 joined;
  joined[0] = 0;
  va_list parts;
  va_start(parts, out);
  while (ConstStr255Param part = va_arg(parts, ConstStr255Param)) {
    int count = std::min<int>(part[0], 255 - joined[0]);
    std::memcpy(joined + 1 + joined[0], part + 1, size_t(count));
    joined[0] = uint8_t(joined[0] + count);
  }
  va_end(parts);
  std::memcpy(out, joined, size_t(joined[0]) + 1);
  return out;
}

uint32_t StringToULong(const char *text, const char **end, int base) {
  return uint32_t(StringToLongX(text, end, base, kStringToUnsigned));
}

// LengthByteStrings.h - building and reading length-byte strings in tests.
#pragma once

#include "foundation/Strings.h"

#include <cstring>
#include <string>

// A length-byte string in a Str255, made from text (at most 255 characters).
struct PStr {
  Str255 bytes;
  explicit PStr(const std::string &text) {
    size_t len = text.size() < 255 ? text.size() : 255;
    bytes[0] = uint8_t(len);
    std::memcpy(bytes + 1, text.data(), len);
  }
};

// The characters of a length-byte string.
inline std::string fromP(ConstStr255Param p) {
  return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

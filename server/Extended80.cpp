// Extended80.cpp - conversions between doubles and 80-bit extended numbers.
//
// The work is done on the bit patterns, so both programs give the same
// results whatever the compiler makes of long double. Reading rounds the
// 64-bit mantissa to the double's 53 bits (or fewer, for results in the
// double's denormal range) once, to nearest with ties to even; writing is
// exact, since every double fits the extended format as a normal number.
#include "server/Extended80.h"

#include <bit>
#include <cstdint>

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr uint16_t kExtendedMaxExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = uint64_t(1) << 63; // the extended mantissa's explicit 1
constexpr uint64_t kExtendedQuietBit = uint64_t(1) << 62;
constexpr uint64_t kDoubleSignBit = uint64_t(1) << 63;
constexpr uint64_t kDoubleInfinity = 0x7FF0000000000000;
constexpr uint64_t kDoubleQuietNaN = 0x7FF8000000000000;
constexpr uint64_t kDoubleFractionMask = (uint64_t(1) << 52) - 1;

// m / 2^shift rounded to nearest, ties to even.
uint64_t shiftRightRounded(uint64_t m, int shift) {
  if (shift <= 0)
    return m;
  if (shift > 64)
    return 0; // below a quarter of the last place
  if (shift == 64)
    return m > kIntegerBit ? 1 : 0; // exactly a half rounds to the even 0
  uint64_t kept = m >> shift;
  uint64_t rest = m & ((uint64_t(1) << shift) - 1);
  uint64_t half = uint64_t(1) << (shift - 1);
  if (rest > half || (rest == half && (kept & 1)))
    ++kept;
  return kept;
}

} // namespace

// x80tod
double x80tod(const uint8_t x80[kExtended80Size]) {
  uint64_t sign = (x80[0] & 0x80) ? kDoubleSignBit : 0;
  int exponent = (x80[0] & 0x7F) << 8 | x80[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < kExtended80Size; ++i)
    mantissa = mantissa << 8 | x80[i];

  if (exponent == kExtendedMaxExponent) {
    uint64_t fraction = mantissa & ~kIntegerBit;
    if (fraction == 0)
      return std::bit_cast<double>(sign | kDoubleInfinity);
    // A NaN stays a NaN: quiet, with the top bits of its payload.
    return std::bit_cast<double>(sign | kDoubleQuietNaN | ((fraction >> 11) & kDoubleFractionMask));
  }
  if (mantissa == 0)
    return std::bit_cast<double>(sign);

  // value = mantissa / 2^63 x 2^e once the mantissa is normalised; denormals
  // (exponent 0) carry the exponent of the smallest normal number.
  int e = (exponent == 0 ? 1 : exponent) - kExtendedBias;
  int leadingZeros = std::countl_zero(mantissa);
  mantissa <<= leadingZeros;
  e -= leadingZeros;
  if (e > kDoubleBias)
    return std::bit_cast<double>(sign | kDoubleInfinity);
  if (e >= 1 - kDoubleBias) {
    // A normal double: 53 significant bits. A carry out of the rounding moves
    // into the exponent field by itself, up to infinity.
    uint64_t significand = shiftRightRounded(mantissa, 11);
    uint64_t bits = (uint64_t(e + kDoubleBias - 1) << 52) + significand;
    return std::bit_cast<double>(sign | bits);
  }
  // The double's denormal range: fewer bits; a carry gives the smallest normal.
  uint64_t significand = shiftRightRounded(mantissa, 11 + (1 - kDoubleBias - e));
  return std::bit_cast<double>(sign | significand);
}

// dtox80
void dtox80(double value, uint8_t x80[kExtended80Size]) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint16_t signAndExponent = (bits & kDoubleSignBit) ? 0x8000 : 0;
  int exponent = int(bits >> 52) & 0x7FF;
  uint64_t fraction = bits & kDoubleFractionMask;
  uint64_t mantissa;

  if (exponent == 0x7FF) {
    signAndExponent |= kExtendedMaxExponent;
    mantissa = fraction == 0 ? kIntegerBit : kIntegerBit | kExtendedQuietBit | fraction << 11;
  } else if (exponent == 0 && fraction == 0) {
    mantissa = 0;
  } else if (exponent == 0) {
    // A double denormal, fraction x 2^-1074, is a normal extended number.
    int leadingZeros = std::countl_zero(fraction);
    mantissa = fraction << leadingZeros;
    signAndExponent |= uint16_t(63 - 1074 - leadingZeros + kExtendedBias);
  } else {
    mantissa = kIntegerBit | fraction << 11;
    signAndExponent |= uint16_t(exponent - kDoubleBias + kExtendedBias);
  }

  x80[0] = uint8_t(signAndExponent >> 8);
  x80[1] = uint8_t(signAndExponent);
  for (int i = kExtended80Size - 1; i >= 2; --i, mantissa >>= 8)
    x80[i] = uint8_t(mantissa);
}

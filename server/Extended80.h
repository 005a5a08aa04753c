// Extended80.h - 80-bit extended numbers (the AIFF sample rate) to and from doubles.
//
// An extended number is 10 bytes, big-endian: a sign bit and a 15-bit
// exponent with bias 16383, then a 64-bit mantissa whose top bit is the
// explicit integer bit. Both programs use these conversions.
#pragma once

#include "foundation/VXTypes.h"

inline constexpr int kExtended80Size = 10;

/// The double nearest to the extended number (rounded to nearest, ties to
/// even): zero, denormals and unnormals by their value, an exponent above
/// the double range as infinity, exponent 0x7FFF as infinity when the
/// fraction bits are 0 and as a quiet NaN (sign and top payload bits kept)
/// otherwise. The sign is kept everywhere, also on zero.
double x80tod(const uint8_t x80[kExtended80Size]);
/// Writes value exactly as an extended number: zero as ten zero bytes (the
/// sign bit set for -0), infinity as exponent 0x7FFF with mantissa
/// 0x8000000000000000, NaN as exponent 0x7FFF with a quiet mantissa carrying
/// the payload. Every finite double, denormals included, is a normal
/// extended number.
void dtox80(double value, uint8_t x80[kExtended80Size]);

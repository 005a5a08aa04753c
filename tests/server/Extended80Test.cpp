// Extended80Test.cpp - 80-bit extended numbers to and from doubles.
#include "server/Extended80.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using X80 = std::array<uint8_t, kExtended80Size>;

X80 toX80(double value) {
  X80 bytes;
  dtox80(value, bytes.data());
  return bytes;
}

uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

TEST(Extended80, WritesAndReadsKnownValues) {
  struct Case {
    const char *name;
    double value;
    X80 bytes;
  };
  const double minDenormal = std::numeric_limits<double>::denorm_min();
  static const Case kCases[] = {
      {"22050", 22050.0, {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {"44100", 44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {"1", 1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"-2", -2.0, {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"0.5", 0.5, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"zero", 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"negative zero", -0.0, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"infinity", HUGE_VAL, {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"negative infinity", -HUGE_VAL, {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      // 2^-1074 is a normal extended number: exponent 16383 - 1074.
      {"smallest denormal", minDenormal, {0x3B, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toX80(c.value), c.bytes);
    EXPECT_EQ(bitsOf(x80tod(c.bytes.data())), bitsOf(c.value));
  }
}

TEST(Extended80, OrdinaryDoublesRoundTripExactly) {
  const double values[] = {22050.0,
                           44100.0,
                           8000.0,
                           11025.0,
                           48000.0,
                           96000.0,
                           3.141592653589793,
                           1e300,
                           -1e-300,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min() * 12345};
  for (double v : values) {
    SCOPED_TRACE(v);
    X80 bytes = toX80(v);
    EXPECT_EQ(bitsOf(x80tod(bytes.data())), bitsOf(v));
  }
}

TEST(Extended80, NaNStaysNaNBothWays) {
  X80 bytes = toX80(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(bytes[0] & 0x7F, 0x7F);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_NE(bytes[2] & 0x40, 0) << "a quiet NaN";
  EXPECT_TRUE(std::isnan(x80tod(bytes.data())));

  // Exponent 0x7FFF with fraction bits is a NaN, not infinity, whatever the
  // integer bit says.
  const X80 signalling = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0x01};
  const X80 noIntegerBit = {0xFF, 0xFF, 0x40, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::isnan(x80tod(signalling.data())));
  EXPECT_TRUE(std::isnan(x80tod(noIntegerBit.data())));
  // Infinity with the integer bit clear is still infinity.
  const X80 bareInfinity = {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(x80tod(bareInfinity.data()), HUGE_VAL);
}

TEST(Extended80, ReadsValuesOutsideTheDoubleRange) {
  struct Case {
    const char *name;
    X80 bytes;
    double expected;
  };
  const double minDenormal = std::numeric_limits<double>::denorm_min();
  static const Case kCases[] = {
      {"beyond the largest double", {0x47, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, HUGE_VAL},
      {"negative beyond", {0xC7, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -HUGE_VAL},
      {"far below the smallest denormal", {0x00, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      {"an extended denormal", {0x00, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      // 2^-1075 is half the smallest denormal: ties to even give 0;
      // a little more rounds up to the smallest denormal.
      {"half the smallest denormal", {0x3B, 0xCC, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      {"just above that half", {0x3B, 0xCC, 0x80, 0, 0, 0, 0, 0, 0, 1}, minDenormal},
      // An unnormal (integer bit clear) is read by its value: 0.5 x 2^1.
      {"unnormal", {0x40, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0}, 1.0},
      // 1 + 2^-53 lies halfway between 1 and the next double: even gives 1;
      // 1 + 3 x 2^-53 rounds up to 1 + 2^-51.
      {"tie to even", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x04, 0}, 1.0},
      {"rounds up", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x0C, 0}, 1.0 + std::ldexp(1.0, -51)},
      // All 64 mantissa bits set rounds up into the next power of two.
      {"carry into the exponent",
       {0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       2.0},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bitsOf(x80tod(c.bytes.data())), bitsOf(c.expected));
  }
}

} // namespace

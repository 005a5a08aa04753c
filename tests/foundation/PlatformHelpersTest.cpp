// PlatformHelpersTest.cpp - rounding multiply-divide and the sorted tables of
// Carbon event parameters.
#include "foundation/PlatformHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Halves move away from zero on both sides: 7 x 1 / 2 is 3.5 and gives 4, while -3.5 gives -4. A
// zero divisor gives 0, and a result too large for 16 bits is cut rather than clamped: 65534 is
// 0xFFFE, which reads as -2.
TEST(PlatformHelpers, MulDiv16RoundsHalvesAwayFromZero) {
  static const struct {
    int16_t a, b, c, expected;
  } kCases[] = {
      {7, 1, 2, 4},      {-7, 1, 2, -4},     {10, 100, 64, 16},    {-10, 100, 64, -16},
      {9, 100, 64, 14},  {1, 1, 3, 0},       {2, 1, 3, 1},         {0, 5, 3, 0},
      {-32768, 1, 1, -32768}, {300, 120, 96, 375}, {7, 1, 0, 0}, // divisor 0
      {32767, 2, 1, -2}, // 65534 cut to 16 bits
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " / " << c.c);
    EXPECT_EQ(MulDiv16(c.a, c.b, c.c), c.expected);
  }
}

// Unlike MulDiv16, a result out of range is reported as INT32_MIN. That value is also a legitimate
// result, so a caller cannot tell the two apart from the return value alone. A zero divisor still
// gives 0.
TEST(PlatformHelpers, MulDiv32RoundsAndRefusesResultsOutOfRange) {
  static const struct {
    int32_t a, b;
    uint32_t c;
    int32_t expected;
  } kCases[] = {
      {0x40000000, 4, 1, INT32_MIN},            // 2^32: out of range
      {-0x40000000, 4, 1, INT32_MIN},           // -2^32: out of range
      {INT32_MIN, 1, 1, INT32_MIN},             // -2^31 itself is in range
      {INT32_MAX, 1, 1, INT32_MAX},
      {3, 0x1000000, 0x2000000, 2},             // 1.5 rounds up
      {-3, 0x1000000, 0x2000000, -2},
      {5, 1, 3, 2},                             // 1.67
      {4, 1, 3, 1},                             // 1.33
      {10, 1, 0xFFFFFFFF, 0},                   // c is unsigned, not -1
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, // exact beyond double precision
      {INT32_MIN, 2, 2, INT32_MIN},             // |a| = 2^31 is taken whole
      {-0x7FFFFFFF, INT32_MAX, 0xFFFFFFFF, -0x3FFFFFFF}, // 1073741823.25
      {7, 1, 0, 0},                             // divisor 0
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " / " << c.c);
    EXPECT_EQ(MulDiv32(c.a, c.b, c.c), c.expected);
  }
}

TEST(PlatformHelpers, TablesAreSortedAndEveryKeyIsFound) {
  static const struct {
    const char *name;
    const LookupPair *table;
    int32_t count;
  } kTables[] = {
      {"parameter names", gParamNamesTable, kParamNamesCount},
      {"type sizes", gTypeSizesTable, kTypeSizesCount},
  };
  for (const auto &t : kTables) {
    SCOPED_TRACE(t.name);
    for (int32_t k = 0; k < t.count; ++k) {
      if (k > 0) {
        // Equal neighbouring keys are allowed, but the lookup below must return each entry's own
        // value, so entries that share a key must also share their value.
        EXPECT_LE(t.table[k - 1].key, t.table[k].key) << "entry " << k;
      }
      EXPECT_EQ(TableLookup(t.table, t.count, t.table[k].key), t.table[k].value) << "entry " << k;
    }
  }
}

// The tables are chained: a value in the names table is a type, which serves as a key in the sizes
// table. Since TableLookup answers 0 for an absent key, a nonzero result proves that the type is
// listed and that its size is not zero.
TEST(PlatformHelpers, EveryParameterTypeHasASize) {
  for (int32_t k = 0; k < kParamNamesCount; ++k)
    EXPECT_NE(TableLookup(gTypeSizesTable, kTypeSizesCount, gParamNamesTable[k].value), 0u)
        << "parameter " << k;
  EXPECT_EQ(TableLookup(gParamNamesTable, kParamNamesCount, 0x6D6C6F63), 0x51447074u); // 'mloc' QDpt
  EXPECT_EQ(TableLookup(gTypeSizesTable, kTypeSizesCount, 0x68636D64), sizeof(HICommand)); // 'hcmd'
  EXPECT_EQ(TableLookup(gTypeSizesTable, kTypeSizesCount, 0x77696E64), sizeof(void *));    // 'wind'
}

TEST(PlatformHelpers, TableLookupOfAnAbsentKeyIsZero) {
  static const LookupPair kTable[] = {{2, 20}, {4, 40}, {0x80000000u, 80}};
  // The keys fall before the first entry, between entries and after the last. Compared as signed
  // numbers, 0x80000000 would sort before 2 and the table would be out of order.
  for (uint32_t key : {0u, 1u, 3u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(TableLookup(kTable, 3, key), 0u);
  }
  EXPECT_EQ(TableLookup(kTable, 3, 0x80000000u), 80u); // compared unsigned
  // A count of 0 or a null table holds no keys, so both answer 0 like any absent key.
  EXPECT_EQ(TableLookup(kTable, 0, 2), 0u);
  EXPECT_EQ(TableLookup(nullptr, 3, 2), 0u);
}

} // namespace

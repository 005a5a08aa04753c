// ByteOrderTest.cpp - swaps, swap templates, four-character codes and the
// explicit-order readers and writers.
#include "foundation/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>

namespace {

using Bytes = std::array<uint8_t, 26>;

// Checks in-place swaps, swap templates, four-character codes and explicit-order access by
// comparing raw bytes, so the host's own byte order does not decide a result. The array and
// template tests start from this buffer of 0 to 25, where each byte equals its offset and a
// misplaced swap shows at once. Their expected results come from reversedFields, which builds on
// the same buffer.
Bytes counting() {
  Bytes b;
  std::iota(b.begin(), b.end(), uint8_t(0));
  return b;
}

// The bytes of counting() after reversing each field listed as {offset, width}.
Bytes reversedFields(std::initializer_list<std::pair<int, int>> fields) {
  Bytes b = counting();
  // Bytes outside the listed fields keep their value: {4, 2} turns only 4 5 into 5 4.
  for (auto [offset, width] : fields)
    std::reverse(b.begin() + offset, b.begin() + offset + width);
  return b;
}

TEST(ByteOrder, SwapsValuesAndArrays) {
  uint8_t word[2] = {0x12, 0x34};
  uint16_t newWord = ByteSwapWord(word);
  // The bytes 12 34 become 34 12 in memory, which big-endian reading gives as 0x3412 on any host.
  EXPECT_EQ(ReadBE16(word), 0x3412);
  EXPECT_EQ(std::memcmp(&newWord, word, 2), 0); // answers the value now in place
  uint8_t lng[4] = {1, 2, 3, 4};
  uint32_t newLong = ByteSwapLong(lng);
  EXPECT_EQ(ReadBE32(lng), 0x04030201u);
  EXPECT_EQ(std::memcmp(&newLong, lng, 4), 0);
  double one = 1.0, swapped = one;
  ByteSwapFloat(&swapped);
  EXPECT_NE(std::memcmp(&one, &swapped, 8), 0);
  EXPECT_EQ(ByteSwapFloat(&swapped), 1.0);

  // byteCount is in bytes, not elements: 5 bytes hold two words and 15 hold one double. Trailing
  // bytes that do not fill an element stay, and a negative count changes nothing.
  struct Case {
    const char *name;
    void (*swap)(void *, int32_t);
    int32_t byteCount;
    Bytes expected;
  } const cases[] = {
      {"words, odd count leaves the last byte", ByteSwapWordArray, 5,
       reversedFields({{0, 2}, {2, 2}})},
      {"longs", ByteSwapLongArray, 8, reversedFields({{0, 4}, {4, 4}})},
      {"doubles, partial one untouched", ByteSwapFloatArray, 15, reversedFields({{0, 8}})},
      {"negative count", ByteSwapLongArray, -4, counting()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = counting();
    c.swap(b.data(), c.byteCount);
    EXPECT_EQ(b, c.expected);
  }
}

TEST(ByteOrder, TemplatesSwapFieldAfterField) {
  // A letter gives the field and the number after it a repeat count, 1 when absent. In the first
  // template B4 skips 0 to 3, L swaps at 4, W2 at 8 and 10, L2 at 12 and 16, and W3 at 20, 22 and
  // 24, ending exactly at byte 26. A count of 0 neither swaps nor advances, so L0 leaves the W at
  // 24.
  struct Case {
    const char *swapTemplate;
    Bytes expected;
  } const cases[] = {
      {"B4LW2L2W3",
       reversedFields({{4, 4}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 2}})},
      {"B4LWLW", reversedFields({{4, 4}, {8, 2}, {10, 4}, {14, 2}})},
      {"WB2L3", reversedFields({{0, 2}, {4, 4}, {8, 4}, {12, 4}})},
      {"l w", reversedFields({{0, 4}, {4, 2}})},
      {"12L", reversedFields({{0, 4}})},     // leading digits ignored
      {"B 4 L", reversedFields({{4, 4}})},
      {"F", reversedFields({{0, 8}})},
      {"x24L0W", reversedFields({{24, 2}})},
      {"", counting()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.swapTemplate);
    Bytes b = counting();
    ByteSwapTemplate(b.data(), c.swapTemplate);
    EXPECT_EQ(b, c.expected);
  }
  Bytes b = counting();
  // The result points just past the portion, so calls can be chained: two longs advance 8 bytes,
  // three skipped bytes 3.
  EXPECT_EQ(SwapPortion(b.data(), 'l', 2), b.data() + 8);
  EXPECT_EQ(SwapPortion(b.data(), 'B', 3), b.data() + 3);
  EXPECT_EQ(SwapPortion(b.data(), 'F', 0), b.data());
}

TEST(ByteOrder, FourCharCodes) {
  char text[5];
  EXPECT_STREQ(FourCharToString(0x54455854, text), "TEXT");
  FourCharToString(0, text);
  // A string comparison would stop at the first zero, so all five bytes are compared.
  EXPECT_EQ(std::memcmp(text, "\0\0\0\0\0", 5), 0);
  // Short texts are filled with zero bytes on the right and characters after the fourth are
  // ignored. The last case shows that bytes above 0x7F are not sign-extended into their
  // neighbours.
  struct Case {
    const char *text;
    FourCharCode code;
  } const cases[] = {{"", 0},
                     {"A", 0x41000000},
                     {"AB", 0x41420000},
                     {"ABC", 0x41424300},
                     {"ZADA", 0x5A414441},
                     {"ZADAX", 0x5A414441},
                     {"\xA5\xFF", 0xA5FF0000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringToFourChar(c.text), c.code);
  }
}

TEST(ByteOrder, Utilities) {
  // Subtracting 1 from INT32_MIN would overflow, so this pair needs a real comparison.
  EXPECT_EQ(CompareInt32(INT32_MIN, 1), -1);
  EXPECT_EQ(CompareInt32(1, INT32_MIN), 1);
  EXPECT_EQ(CompareInt32(-5, -5), 0);
  uint16_t w[2] = {1, 2};
  ExchangeWords(&w[0], &w[1]);
  EXPECT_EQ(w[0], 2);
  EXPECT_EQ(w[1], 1);
  uint32_t l[2] = {0xDEADBEEF, 7};
  ExchangeLongs(&l[0], &l[1]);
  EXPECT_EQ(l[0], 7u);
  EXPECT_EQ(l[1], 0xDEADBEEFu);
}

TEST(ByteOrder, ExplicitOrderReadsAndWrites) {
  const uint8_t bytes[] = {0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(ReadBE16(bytes + 1), 0x1234);
  EXPECT_EQ(ReadLE16(bytes + 1), 0x3412);
  EXPECT_EQ(ReadBE32(bytes + 1), 0x12345678u); // unaligned
  EXPECT_EQ(ReadLE32(bytes + 1), 0x78563412u);
  EXPECT_EQ(ReadBE32(bytes + 2), 0x3456789Au); // top bit set stays unsigned
  uint8_t out[7] = {};
  WriteBE16(out, 0xA1B2);
  WriteLE16(out + 2, 0xA1B2);
  EXPECT_EQ(std::memcmp(out, "\xA1\xB2\xB2\xA1", 4), 0);
  // This write overlaps the earlier ones, so each result must be checked before the next write.
  WriteBE32(out + 1, 0x01020304);
  EXPECT_EQ(std::memcmp(out + 1, "\x01\x02\x03\x04", 4), 0);
  WriteLE32(out + 3, 0x01020304);
  EXPECT_EQ(std::memcmp(out + 3, "\x04\x03\x02\x01", 4), 0);
}

} // namespace

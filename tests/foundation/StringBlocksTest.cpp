// StringBlocksTest.cpp - string blocks and bit arrays.
#include "foundation/StringBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks string blocks and bit arrays, both reached through handles whose sizes come in whole
// steps or words. String tests add text through OverlayStringBlock, which yields a spec packing
// offset and length, then read it back with ExtractStringSpec and compare the header's used end
// and capacity. Bit tests set, search, shift and resize, and sometimes look at the raw bytes.
// Allocation failure is a process-wide setting, so tests that switch it on hold this guard, whose
// destructor switches it off however the test ends.
struct AllocFailureGuard {
  ~AllocFailureGuard() { SetAllocFailure(0, false); }
};

// Goes through the handle on each call, so it still finds the header after growth has replaced the
// storage. Don't keep the returned pointer across a call that can resize.
StringBlockHeader *headerOf(StringBlock block) {
  return reinterpret_cast<StringBlockHeader *>(*block);
}

// The buffer fits the longest spec plus its terminator, so nothing is cut short here. The text is
// copied into the returned string before the local buffer goes away.
std::string extract(StringSpec spec, StringBlock block) {
  char text[kStringSpecMaxLength + 1];
  return ExtractStringSpec(spec, block, text, sizeof text);
}

// --- String blocks ---------------------------------------------------------------

TEST(StringBlocks, NewBlockHasItsHeader) {
  StringBlock block = CreateStringBlock(nullptr, 10);
  ASSERT_NE(block, nullptr);
  // The requested 10 bytes are rounded up to one 64-byte step. The used end starts at 16 because
  // the header itself counts as used space.
  EXPECT_EQ(SizeOfHandle(block), 64);
  EXPECT_EQ(headerOf(block)->magic, kStringBlockMagic);
  EXPECT_EQ(headerOf(block)->capacity, 64);
  EXPECT_EQ(headerOf(block)->usedEnd, 16);
  EXPECT_EQ(headerOf(block)->growthStep, 64);
  EXPECT_EQ(headerOf(block)->reserved, 0);
  DestroyStringBlock(block);
}

TEST(StringBlocks, OverlayReusesOccurrencesAndTails) {
  StringBlock block = CreateStringBlock(nullptr, 64);
  StringSpec hello = OverlayStringBlock(block, "hello", 5, nullptr);
  // A spec is the offset shifted left by 10, plus the length: 16 * 1024 + 5 = 16389.
  EXPECT_EQ(hello, 16389u);
  StringSpec ell = OverlayStringBlock(block, "ell", 3, nullptr);
  // "ell" already lies inside "hello" at offset 17, so the spec is 17 * 1024 + 3 and the used end
  // stays at 21.
  EXPECT_EQ(ell, 17411u);
  EXPECT_EQ(headerOf(block)->usedEnd, 21);
  // The block ends in "lo", which is also how "lollipop" begins. The new string therefore starts
  // at 19 and only its other six bytes are appended, moving the used end from 21 to 27.
  StringSpec lollipop = OverlayStringBlock(block, "lollipop", -1, nullptr);
  EXPECT_EQ(StringSpecOffset(lollipop), 19);
  EXPECT_EQ(StringSpecLength(lollipop), 8);
  EXPECT_EQ(headerOf(block)->usedEnd, 27);
  EXPECT_EQ(headerOf(block)->capacity, 64);

  EXPECT_EQ(extract(hello, block), "hello");
  EXPECT_EQ(extract(ell, block), "ell");
  EXPECT_EQ(extract(lollipop, block), "lollipop");
  EXPECT_EQ(OverlayStringBlock(block, "hello", 5, nullptr), hello);
  DestroyStringBlock(block);
}

TEST(StringBlocks, GrowsInWholeSteps) {
  StringBlock block = CreateStringBlock(nullptr, 64);
  std::string text(100, 't');
  // The nonzero starting spec shows that the call really overwrites the reference.
  StringBlockRef ref{nullptr, 1};
  StringSpec spec = OverlayStringBlock(block, text.data(), 100, &ref);
  EXPECT_EQ(StringSpecOffset(spec), 16);
  EXPECT_EQ(ref.block, block);
  EXPECT_EQ(ref.spec, spec);
  // 16 header bytes plus 100 text bytes need 116, which rounds up to two steps of 64.
  EXPECT_EQ(headerOf(block)->capacity, 128);
  EXPECT_EQ(SizeOfHandle(block), 128);
  EXPECT_EQ(headerOf(block)->usedEnd, 116);
  EXPECT_EQ(extract(spec, block), text);
  // Bytes between the used end and the capacity must be zero after growth.
  for (int32_t i = 116; i < 128; ++i)
    EXPECT_EQ((*block)[i], 0) << i;
  DestroyStringBlock(block);
}

TEST(StringBlocks, LengthByteStringsAndOwnLength) {
  StringBlock block = CreateStringBlock(nullptr, 64);
  const unsigned char pascal[] = "\x04" "abcd";
  StringSpec spec = OverlayStringBlockP(block, pascal, nullptr);
  EXPECT_EQ(extract(spec, block), "abcd");
  // A length of 0x8000 acts like -1: the text's own terminator gives the length.
  EXPECT_EQ(OverlayStringBlock(block, "abcd", 0x8000, nullptr), spec);
  // "bc" sits one byte further into "abcd" and is two shorter, so the spec rises by 1024 for the
  // offset and drops by 2 for the length.
  EXPECT_EQ(OverlayStringBlock(block, "bc", -1, nullptr), spec + (1u << 10) - 2);
  DestroyStringBlock(block);
}

// The length field has 10 bits, so 1023 is the longest string and 1024 is refused rather than
// truncated. A refusal returns 0, stores 0 in the reference and leaves the used end alone.
TEST(StringBlocks, RefusesWhatASpecCannotName) {
  StringBlock block = CreateStringBlock(nullptr, 64);
  std::string tooLong(1024, 'x');
  std::string longest(1023, 'y');
  struct Case {
    const char *name;
    const char *text;
    int32_t len;
  } const refused[] = {
      {"empty", "", 0},
      {"empty by its own length", "", -1},
      {"1024 bytes", tooLong.c_str(), 1024},
      {"1024 bytes by its own length", tooLong.c_str(), -1},
      {"1030 bytes", tooLong.c_str(), 1030},
      {"null text", nullptr, 3},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.name);
    StringBlockRef ref{nullptr, 7};
    EXPECT_EQ(OverlayStringBlock(block, c.text, c.len, &ref), 0u);
    EXPECT_EQ(ref.spec, 0u);
    EXPECT_EQ(headerOf(block)->usedEnd, 16);
  }
  StringSpec spec = OverlayStringBlock(block, longest.c_str(), -1, nullptr);
  EXPECT_EQ(StringSpecLength(spec), 1023);
  EXPECT_EQ(extract(spec, block), longest);
  DestroyStringBlock(block);
}

TEST(StringBlocks, RefusesOffsetsFromFourMegabytes) {
  StringBlock block = CreateStringBlock(nullptr, 0x4000);
  ASSERT_EQ(ResizeStringBlock(block, 0x400000 + 0x4000), 1);
  // Moving the used end by hand avoids filling four megabytes with text. The resize has to come
  // first so that this position lies within the capacity.
  headerOf(block)->usedEnd = 0x3FFFFF; // the last offset a spec can hold
  // Only the starting offset has to fit in the spec's 22 bits; the text itself may run past that
  // limit. The next new string would start at 0x400001 and is refused.
  StringSpec spec = OverlayStringBlock(block, "ab", 2, nullptr);
  EXPECT_EQ(StringSpecOffset(spec), 0x3FFFFF);
  EXPECT_EQ(extract(spec, block), "ab");
  EXPECT_EQ(headerOf(block)->usedEnd, 0x400001);
  EXPECT_EQ(OverlayStringBlock(block, "xyz", 3, nullptr), 0u);
  EXPECT_EQ(headerOf(block)->usedEnd, 0x400001);
  DestroyStringBlock(block);
}

TEST(StringBlocks, ExtractIsBoundedByBufferAndUsedArea) {
  StringBlock block = CreateStringBlock(nullptr, 64);
  StringSpec spec = OverlayStringBlock(block, "0123456789", -1, nullptr);
  char dst[8];
  // Eight bytes of buffer leave room for seven characters and the terminator.
  EXPECT_STREQ(ExtractStringSpec(spec, block, dst, sizeof dst), "0123456");

  struct Case {
    const char *name;
    StringSpec spec;
  } const empty[] = {
      {"empty spec", 0},
      {"beyond the used end", (StringSpec(20) << 10) | 10},
      {"inside the header", (StringSpec(4) << 10) | 3},
      {"offset past the block", (StringSpec(5000) << 10) | 1},
  };
  for (const Case &c : empty) {
    SCOPED_TRACE(c.name);
    // Refilled on each pass, so an empty result must come from this call and not the previous one.
    std::strcpy(dst, "junk");
    EXPECT_STREQ(ExtractStringSpec(c.spec, block, dst, sizeof dst), "");
  }
  std::strcpy(dst, "junk");
  // With a buffer size of zero not even a terminator may be written.
  ExtractStringSpec(spec, block, dst, 0);
  EXPECT_STREQ(dst, "junk");
  ExtractStringSpec(spec, nullptr, dst, sizeof dst);
  EXPECT_STREQ(dst, "");
  DestroyStringBlock(block);
}

TEST(StringBlocks, ResizePullsTheUsedEndBackAndClearsTheRest) {
  StringBlock block = CreateStringBlock(nullptr, 64);
  std::string text(100, 'r');
  OverlayStringBlock(block, text.data(), 100, nullptr);
  ASSERT_EQ(headerOf(block)->capacity, 128);
  // 40 rounds up to 64, which cuts into the text ending at 116, so the used end is pulled back to
  // the new capacity.
  ASSERT_EQ(ResizeStringBlock(block, 40), 1);
  EXPECT_EQ(headerOf(block)->capacity, 64);
  EXPECT_EQ(headerOf(block)->usedEnd, 64);
  ASSERT_EQ(ResizeStringBlock(block, 30), 1);
  EXPECT_EQ(headerOf(block)->capacity, 64);
  ASSERT_EQ(ResizeStringBlock(block, 129), 1);
  EXPECT_EQ(headerOf(block)->capacity, 192);
  // Offsets 64 to 115 held text before the shrink, so growing again must not bring those bytes
  // back.
  for (int32_t i = 64; i < 192; ++i)
    ASSERT_EQ((*block)[i], 0) << i;
  EXPECT_EQ(ResizeStringBlock(nullptr, 64), 0);
  DestroyStringBlock(block);
}

TEST(StringBlocks, FailedGrowthStoresNothing) {
  AllocFailureGuard guard;
  int64_t live = CountLiveAllocations();
  StringBlock block = CreateStringBlock(nullptr, 64);
  OverlayStringBlock(block, "abc", 3, nullptr);
  // The copy includes the header, so the later comparison also catches a changed used end or
  // capacity.
  std::vector<char> before(*block, *block + 64);

  // The failure stays on for the three calls below: growing by overlay, resizing and creating.
  SetAllocFailure(1, true);
  std::string text(100, 'f');
  StringBlockRef ref{nullptr, 9};
  EXPECT_EQ(OverlayStringBlock(block, text.data(), 100, &ref), 0u);
  EXPECT_EQ(ref.spec, 0u);
  EXPECT_EQ(ResizeStringBlock(block, 500), 0);
  EXPECT_EQ(CreateStringBlock(nullptr, 64), nullptr);
  SetAllocFailure(0, false);

  EXPECT_EQ(SizeOfHandle(block), 64);
  EXPECT_EQ(std::vector<char>(*block, *block + 64), before);
  DestroyStringBlock(block);
  EXPECT_EQ(CountLiveAllocations(), live);
}

// --- Bit arrays ------------------------------------------------------------------

TEST(BitArrays, SizesAreWholeWordsAndGrowOnSet) {
  BitArray ba = CreateBitArray(nullptr, 33);
  ASSERT_NE(ba, nullptr);
  // Sizes round up to 32-bit words: 33 bits take two words, and setting bit 100 needs four, giving
  // 128.
  EXPECT_EQ(GetBitArraySize(ba), 64);
  EXPECT_EQ(BitArraySet(ba, 100), 1);
  EXPECT_EQ(GetBitArraySize(ba), 128);
  EXPECT_EQ(BitArrayTest(ba, 100), 1);
  EXPECT_EQ(BitArrayTest(ba, 99), 0);
  // Testing or clearing outside the array is harmless and never grows it; only setting does.
  // Negative bit numbers are refused.
  EXPECT_EQ(BitArrayTest(ba, 500), 0);
  EXPECT_EQ(BitArrayTest(ba, -1), 0);
  EXPECT_EQ(BitArraySet(ba, -1), 0);
  BitArrayClear(ba, -1);
  BitArrayClear(ba, 500);
  EXPECT_EQ(GetBitArraySize(ba), 128);
  DisposeBitArray(ba);

  ba = CreateBitArray(nullptr, 0);
  // Creating with 0 gives the default of 256 bits, while resizing to 0 keeps one word.
  EXPECT_EQ(GetBitArraySize(ba), 256);
  EXPECT_EQ(SetBitArraySize(ba, 0), 1);
  EXPECT_EQ(GetBitArraySize(ba), 32);
  DisposeBitArray(ba);
  EXPECT_EQ(GetBitArraySize(nullptr), 0);
}

TEST(BitArrays, AddedWordsAreClear) {
  BitArray ba = CreateBitArray(nullptr, 64);
  ASSERT_EQ(BitArraySet(ba, 40), 1);
  // Bit 40 lives in the second word, which this drops. Growing back must supply a zeroed word, not
  // the old contents.
  ASSERT_EQ(SetBitArraySize(ba, 32), 1);
  ASSERT_EQ(SetBitArraySize(ba, 64), 1);
  EXPECT_EQ(BitArrayTest(ba, 40), 0);
  EXPECT_EQ(GetBitArraySetCount(ba), 0);
  DisposeBitArray(ba);
}

TEST(BitArrays, BitsAreNumberedFromTheTopOfTheFirstByte) {
  BitArray ba = CreateBitArray(nullptr, 32);
  BitArraySet(ba, 0);
  BitArraySet(ba, 9);
  BitArraySetClear(ba, 31, true);
  // This raw pointer stays usable because bit 9 is within the current size, so the later call
  // doesn't grow the array.
  const auto *bytes = reinterpret_cast<const uint8_t *>(*ba);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x40);
  EXPECT_EQ(bytes[3], 0x01);
  BitArraySetClear(ba, 9, false);
  EXPECT_EQ(bytes[1], 0x00);

  uint8_t plain[2] = {0, 0xFF};
  SetClearBit(plain, 7, true);
  SetClearBit(plain, 8, false);
  EXPECT_EQ(plain[0], 0x01);
  EXPECT_EQ(plain[1], 0x7F);
  DisposeBitArray(ba);
}

TEST(BitArrays, FindsSetBits) {
  BitArray ba = CreateBitArray(nullptr, 64);
  // The search starts after the given bit, so -1 includes bit 0 and passing the last result back
  // walks the set bits in rising order. -1 also means none found.
  EXPECT_EQ(NextSetBit(ba, -1), -1);
  EXPECT_EQ(LastSetBit(ba), -1);
  BitArraySet(ba, 40);
  EXPECT_EQ(NextSetBit(ba, -1), 40);
  EXPECT_EQ(NextSetBit(ba, 39), 40);
  EXPECT_EQ(NextSetBit(ba, 40), -1);
  EXPECT_EQ(LastSetBit(ba), 40);

  // These bits cover both ends of the array and both sides of a byte boundary.
  for (int32_t k : {0, 7, 8, 63})
    BitArraySet(ba, k);
  std::vector<int32_t> walked;
  for (int32_t k = NextSetBit(ba, -1); k >= 0; k = NextSetBit(ba, k))
    walked.push_back(k);
  EXPECT_EQ(walked, (std::vector<int32_t>{0, 7, 8, 40, 63}));
  EXPECT_EQ(GetBitArraySetCount(ba), 5);
  EXPECT_EQ(LastSetBit(ba), 63);
  EXPECT_EQ(NextSetBit(ba, 63), -1);
  DisposeBitArray(ba);
}

// Bits as text, bit 0 first.
std::string bitsOf(const uint8_t *bytes, int32_t n) {
  std::string s;
  // Masks are worked out here rather than through the library, so a numbering mistake in
  // SetClearBit can't cancel itself out.
  for (int32_t k = 0; k < n; ++k)
    s += (bytes[k / 8] & (0x80 >> (k % 8))) ? '1' : '0';
  return s;
}

void setBits(uint8_t *bytes, const std::string &bits) {
  for (size_t k = 0; k < bits.size(); ++k)
    SetClearBit(bytes, int32_t(k), bits[k] == '1');
}

// A positive shift moves bits to higher numbers. Without rotation, bits leaving the range are lost
// and zeros come in; with it, they re-enter at the other end. Rotation moves a single place
// whatever the size of the shift, so 3 turns 1000 into 0100. Bits outside start and count stay
// put: in "inner range only", bits 2 to 7 go from 100111 to 010011.
TEST(BitArrays, ShiftBitsMovesOrRotatesARange) {
  struct Case {
    const char *name;
    const char *before;
    int32_t start, count, shift;
    bool rotate;
    const char *after;
  } const cases[] = {
      {"up by one", "1001", 0, 4, 1, false, "0100"},
      {"up by one, rotating", "1001", 0, 4, 1, true, "1100"},
      {"down by one", "1001", 0, 4, -1, false, "0010"},
      {"down by one, rotating", "1001", 0, 4, -1, true, "0011"},
      {"up by two", "1101", 0, 4, 2, false, "0011"},
      {"rotating moves one place", "1000", 0, 4, 3, true, "0100"},
      {"shift beyond the range", "1111", 0, 4, 9, false, "0000"},
      {"down beyond the range", "1111", 0, 4, -9, false, "0000"},
      {"shift 0", "1010", 0, 4, 0, false, "1010"},
      {"count 0", "1010", 0, 0, 1, true, "1010"},
      {"inner range only", "1110011100", 2, 6, 1, false, "1101001100"},
      {"across bytes", "0000001111000000", 5, 6, -2, false, "0000011100000000"},
      {"rotating across bytes", "0000001111000000", 5, 6, 1, true, "0000000111100000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Two bytes hold at most 16 bits, which limits the length of a case's text.
    uint8_t bytes[2] = {0, 0};
    int32_t n = int32_t(std::strlen(c.before));
    setBits(bytes, c.before);
    ShiftBits(bytes, c.start, c.count, c.shift, c.rotate);
    EXPECT_EQ(bitsOf(bytes, n), c.after);
  }
}

TEST(BitArrays, ShiftBitArrayStaysInsideTheArray) {
  BitArray ba = CreateBitArray(nullptr, 32);
  BitArraySet(ba, 31);
  BitArraySet(ba, 30);
  // The count is cut to the two bits left, 30 and 31. Both are set, so rotating them changes
  // nothing; an uncut range would have carried bit 31 out.
  ShiftBitArray(ba, 30, 100, 1, true);
  EXPECT_EQ(GetBitArraySize(ba), 32);
  EXPECT_EQ(BitArrayTest(ba, 30), 1);
  EXPECT_EQ(BitArrayTest(ba, 31), 1);
  // The range becomes bits 28 to 31, going from 0011 to 0001.
  ShiftBitArray(ba, 28, 100, 1, false);
  EXPECT_EQ(BitArrayTest(ba, 31), 1);
  EXPECT_EQ(BitArrayTest(ba, 30), 0);
  EXPECT_EQ(GetBitArraySetCount(ba), 1);
  DisposeBitArray(ba);
}

TEST(BitArrays, FailedGrowthWritesNothing) {
  AllocFailureGuard guard;
  int64_t live = CountLiveAllocations();
  BitArray ba = CreateBitArray(nullptr, 64);
  BitArraySet(ba, 3);

  SetAllocFailure(1, true);
  EXPECT_EQ(BitArraySet(ba, 100), 0);
  EXPECT_EQ(BitArraySetClear(ba, 100, true), 0);
  EXPECT_EQ(SetBitArraySize(ba, 1000), 0);
  EXPECT_EQ(CreateBitArray(nullptr, 8), nullptr);
  SetAllocFailure(0, false);

  EXPECT_EQ(GetBitArraySize(ba), 64);
  EXPECT_EQ(SizeOfHandle(ba), 8);
  EXPECT_EQ(GetBitArraySetCount(ba), 1);
  // Allocation works again here, so this refusal comes from the limit on bit numbers.
  EXPECT_EQ(BitArraySet(ba, kBitArrayMaxBits), 0);
  DisposeBitArray(ba);
  EXPECT_EQ(CountLiveAllocations(), live);
}

} // namespace

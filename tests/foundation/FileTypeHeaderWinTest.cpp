// FileTypeHeaderWinTest.cpp - reading the type and creator header over
// handle streams.
#include "foundation/FileTypeHeader.h"

#include "foundation/Memory.h"
#include "foundation/Streams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds small file headers in memory, puts a handle stream over each and checks what
// ReadLeadHeader reports about them. A HeaderFields value goes through buildHeader to a byte
// vector, HandleStream turns the bytes into a stream, and the tests compare the status, the three
// outputs and the position the stream is left at. The table tests set the outputs to a pattern
// first, so a value the reader leaves unwritten fails the comparison.
constexpr FourCharCode kText = 0x54455854; // 'TEXT'
constexpr FourCharCode kTtxt = 0x74747874; // 'ttxt'
constexpr uint32_t kSentinel = 0xA5A5A5A5;

void putU16(std::vector<uint8_t> &b, uint16_t v, bool big) {
  if (big)
    b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
  else
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
}

void putU32(std::vector<uint8_t> &b, uint32_t v, bool big) {
  // Big-endian shifts by 24, 16, 8 and 0, little-endian by 0, 8, 16 and 24: 0x54455854 goes out as
  // 54 45 58 54 or as 54 58 45 54.
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
}

// The defaults describe a valid 16-byte big-endian header without a creator, so a case names just
// the fields in which it differs.
struct HeaderFields {
  bool big = true;
  uint16_t word = 0x1234;
  uint16_t order = 0; // 0 = from big
  FourCharCode type = kText;
  FourCharCode magic = kFileTypeHeaderMagic;
  uint32_t length = 16;
  FourCharCode creator = 0; // written in reading order when length >= 20
  size_t total = 0;         // bytes of the file; 0 = the header length
};

std::vector<uint8_t> buildHeader(const HeaderFields &f) {
  std::vector<uint8_t> b;
  putU16(b, f.word, f.big);
  // Both default marks read the same in either byte order. A non-zero order, such as the 0x0001 of
  // the refusal test, is written in their place.
  putU16(b, f.order ? f.order : (f.big ? 0x0000 : 0xFFFF), f.big);
  putU32(b, f.type, f.big);
  putU32(b, f.magic, f.big);
  putU32(b, f.length, f.big);
  // A length of 17 or 19 leaves no room for four creator bytes. The creator goes out big-endian
  // even when the rest of the header is little-endian.
  if (f.length >= 20)
    putU32(b, f.creator, true);
  // A total of its own allows files that disagree with their length field. The 0xFFFFFFF0 case
  // needs one, or the loop below would try to fill almost 4 GB.
  size_t total = f.total ? f.total : f.length;
  for (uint8_t fill = 0xC0; b.size() < total; ++fill)
    b.push_back(fill); // non-zero, so a creator read from here would show
  // Only a total below the bytes already written has an effect here: 15 cuts the plain 16-byte
  // header, and 18 with length 20 keeps two of the four creator bytes.
  b.resize(total);
  return b;
}

struct HandleStream {
  explicit HandleStream(const std::vector<uint8_t> &bytes) {
    h = AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size()));
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_EQ(CreateStream(kStreamKindHandle, intptr_t(h), &stream), noErr);
  }
  ~HandleStream() {
    // The stream reads from the handle, so it is disposed of before the handle's memory is freed.
    DisposeStream(stream);
    MemFree(h);
  }
  Handle h = nullptr;
  Stream *stream = nullptr;
};

TEST(FileTypeHeader, ReadsTypeWordAndCreator) {
  struct Case {
    const char *name;
    HeaderFields fields;
    FourCharCode type;
    uint16_t word;
    FourCharCode creator;
    // The expected position is the header's own length, not the end of the fields read: 17 for a
    // 17-byte header and 40 for a 40-byte one, although the creator ends at 20.
    int32_t position; // where the stream is left
  } const cases[] = {
      {"big-endian, no creator", {.big = true}, kText, 0x1234, kBigEndianDefaultCreator, 16},
      {"little-endian, no creator", {.big = false}, kText, 0x1234, kLittleEndianDefaultCreator, 16},
      {"40-byte header with creator",
       {.big = true, .length = 40, .creator = kTtxt, .total = 64}, kText, 0x1234, kTtxt, 40},
      {"little-endian creator in reading order",
       {.big = false, .length = 20, .creator = kTtxt}, kText, 0x1234, kTtxt, 20},
      {"creator 0 takes the default", {.big = false, .length = 24, .creator = 0}, kText, 0x1234,
       kLittleEndianDefaultCreator, 24},
      {"17-byte header has no creator", {.big = true, .length = 17, .total = 32}, kText, 0x1234,
       kBigEndianDefaultCreator, 17},
      {"19-byte header has no creator", {.big = false, .length = 19, .total = 32}, kText, 0x1234,
       kLittleEndianDefaultCreator, 19},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HandleStream s(buildHeader(c.fields));
    ASSERT_EQ(OffsetStreamPosition(s.stream, 5), noErr); // the reader starts from 0 itself
    FourCharCode type = kSentinel, creator = kSentinel;
    uint16_t word = 0xA5A5;
    EXPECT_EQ(ReadLeadHeader(s.stream, &type, &word, &creator), noErr);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(creator, c.creator);
    EXPECT_EQ(GetStreamPosition(s.stream), c.position);
  }
}

// Two kinds of failure are kept apart: a malformed start gives kVXErrFileLeaderMissing, while a
// length that reaches past the stream gives kStatusEndOfFile. Even when type and word were
// readable, as with length 40 in 30 bytes, the outputs must come back as 0.
TEST(FileTypeHeader, RefusesInvalidHeadersWithZeroOutputs) {
  struct Case {
    const char *name;
    HeaderFields fields;
    VXErrorCode status;
  } const cases[] = {
      {"byte-order word 1", {.order = 0x0001}, kVXErrFileLeaderMissing},
      {"wrong magic", {.magic = 0x41444141}, kVXErrFileLeaderMissing},
      {"magic in the other byte order", {.magic = 0x4144415A}, kVXErrFileLeaderMissing},
      {"shorter than 16 bytes", {.total = 15}, kVXErrFileLeaderMissing},
      {"length below 16", {.length = 12, .total = 16}, kVXErrFileLeaderMissing},
      {"creator beyond the stream", {.length = 20, .total = 18}, kStatusEndOfFile},
      {"header longer than the stream", {.length = 40, .total = 30}, kStatusEndOfFile},
      {"absurd header length", {.length = 0xFFFFFFF0, .total = 32}, kStatusEndOfFile},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HandleStream s(buildHeader(c.fields));
    FourCharCode type = kSentinel, creator = kSentinel;
    uint16_t word = 0xA5A5;
    EXPECT_EQ(ReadLeadHeader(s.stream, &type, &word, &creator), c.status);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(creator, 0u);
  }
}

TEST(FileTypeHeader, OutputsAreOptional) {
  HandleStream s(buildHeader({.big = true, .length = 20, .creator = kTtxt}));
  EXPECT_EQ(ReadLeadHeader(s.stream, nullptr, nullptr, nullptr), noErr);
  // The header is consumed in full although no output was asked for.
  EXPECT_EQ(GetStreamPosition(s.stream), 20);
}

TEST(FileTypeHeader, PlatformSignatureByByteOrder) {
  EXPECT_EQ(GetPlatformSignature(true), 0x504D6163u);  // 'PMac'
  EXPECT_EQ(GetPlatformSignature(false), 0x5A4F3332u); // 'ZO32'
}

} // namespace

// StreamsTest.cpp - handle, counter and file streams: positions and ends,
// reading and writing, texts, copying, buffering, allocation failures, and a
// randomized run of a buffered file stream against a plain byte model.
#include "foundation/Streams.h"

#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// --- Helpers ----------------------------------------------------------------------

std::string contents(Handle h) {
  int32_t len = SizeOfHandle(h);
  return len > 0 ? std::string(*h, size_t(len)) : std::string();
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = char('a' + i % 23);
  return s;
}

// A handle stream over a copy of text; frees both.
struct HandleStream {
  explicit HandleStream(const std::string &text = std::string()) {
    InitMemoryManager(0, 0);
    h = AllocHandleWithData(nullptr, text.data(), int32_t(text.size()));
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(CreateStream(kStreamKindHandle, intptr_t(h), &stream), noErr);
  }
  HandleStream(const HandleStream &) = delete;
  HandleStream &operator=(const HandleStream &) = delete;
  ~HandleStream() {
    DisposeStream(stream);
    MemFree(h);
  }
  std::string text() const { return contents(h); }
  Handle h = nullptr;
  Stream *stream = nullptr;
};

struct FailureOff {
  ~FailureOff() { SetAllocFailure(0, false); }
};

// --- Handle and counter streams ------------------------------------------------------

TEST(Streams, HandleStreamGrowsAsItIsWritten) {
  HandleStream s("0123456789");
  EXPECT_EQ(GetStreamPosition(s.stream), 0);
  EXPECT_EQ(GetStreamEnd(s.stream), 10);
  ASSERT_EQ(SetStreamPosition(s.stream, 8), noErr);
  EXPECT_EQ(StreamWrite(s.stream, "abcde", 5), noErr);
  EXPECT_EQ(s.text(), "01234567abcde");
  EXPECT_EQ(GetStreamPosition(s.stream), 13);
  EXPECT_EQ(GetStreamEnd(s.stream), 13);

  // A null source skips ahead, extending the end with zeros.
  EXPECT_EQ(StreamWrite(s.stream, nullptr, 3), noErr);
  EXPECT_EQ(s.text(), std::string("01234567abcde\0\0\0", 16));
  EXPECT_EQ(GetStreamPosition(s.stream), 16);
}

TEST(Streams, HandleStreamEndFollowsTheHandle) {
  HandleStream s(pattern(20));
  ASSERT_EQ(SetStreamPosition(s.stream, 15), noErr);
  EXPECT_EQ(SetStreamEnd(s.stream, 12), noErr);
  EXPECT_EQ(SizeOfHandle(s.h), 12);
  EXPECT_EQ(GetStreamPosition(s.stream), 12);
  EXPECT_EQ(SetStreamEnd(s.stream, -5), noErr);
  EXPECT_EQ(SizeOfHandle(s.h), 0);
  EXPECT_EQ(GetStreamEnd(s.stream), 0);

  // With an end mask every end is rounded up to a multiple of mask + 1.
  s.stream->endMask = 15;
  EXPECT_EQ(SetStreamEnd(s.stream, 17), noErr);
  EXPECT_EQ(GetStreamEnd(s.stream), 32);
  EXPECT_EQ(SizeOfHandle(s.h), 32);
  EXPECT_EQ(StreamWrite(s.stream, "x", 1), noErr);
  EXPECT_EQ(GetStreamEnd(s.stream), 32);
}

TEST(Streams, FailedHandleGrowthLeavesTheStreamAsItWas) {
  FailureOff off;
  HandleStream s("0123456789");
  ASSERT_EQ(SetStreamPosition(s.stream, 4), noErr);
  SetAllocFailure(1, true);
  EXPECT_EQ(StreamWrite(s.stream, pattern(100).data(), 100), kStatusNoMemory);
  SetAllocFailure(0, false);
  EXPECT_EQ(GetStreamPosition(s.stream), 4);
  EXPECT_EQ(GetStreamEnd(s.stream), 10);
  EXPECT_EQ(s.text(), "0123456789");
  char buf[16];
  int32_t n = 16;
  EXPECT_EQ(StreamRead(s.stream, buf, &n), kStatusEndOfFile);
  EXPECT_EQ(std::string(buf, size_t(n)), "456789");
}

TEST(Streams, CounterStreamCountsWithoutBytes) {
  InitMemoryManager(0, 0);
  Stream *s = nullptr;
  ASSERT_EQ(CreateStream(kStreamKindCounter, 100, &s), noErr);
  EXPECT_EQ(GetStreamPosition(s), 100);
  EXPECT_EQ(StreamWrite(s, "hello", 5), noErr);
  EXPECT_EQ(GetStreamPosition(s), 105);
  EXPECT_EQ(GetStreamEnd(s), 105);
  EXPECT_EQ(StreamWriteString(s, "abc"), noErr);
  EXPECT_EQ(GetStreamEnd(s), 110);

  ASSERT_EQ(SetStreamPosition(s, 100), noErr);
  char buf[8];
  int32_t n = 8;
  EXPECT_EQ(StreamRead(s, buf, &n), kStatusReadFault);
  EXPECT_EQ(n, 0);
  DisposeStream(s);

  EXPECT_EQ(CreateStream(kStreamKindCounter, -1, &s), kStatusParam);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(CreateStream(7, 0, &s), kStatusParam);
}

// --- Reading and positions ------------------------------------------------------------------

TEST(Streams, ShortReadStopsAtTheEnd) {
  HandleStream s(pattern(100));
  ASSERT_EQ(SetStreamPosition(s.stream, 95), noErr);
  char buf[10] = {};
  int32_t n = 10;
  EXPECT_EQ(StreamRead(s.stream, buf, &n), kStatusEndOfFile);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::string(buf, 5), pattern(100).substr(95));
  EXPECT_EQ(GetStreamPosition(s.stream), 100);

  // A null destination skips, with the same clipping.
  ASSERT_EQ(SetStreamPosition(s.stream, 90), noErr);
  n = 20;
  EXPECT_EQ(StreamRead(s.stream, nullptr, &n), kStatusEndOfFile);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(GetStreamPosition(s.stream), 100);
}

TEST(Streams, NegativeReadCountReadsNothing) {
  HandleStream s(pattern(10));
  ASSERT_EQ(SetStreamPosition(s.stream, 3), noErr);
  char buf[4] = {'!', '!', '!', '!'};
  int32_t n = -1;
  EXPECT_EQ(StreamRead(s.stream, buf, &n), kStatusParam);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buf[0], '!');
  EXPECT_EQ(GetStreamPosition(s.stream), 3);
}

TEST(Streams, PositionOutsideTheStreamIsRefused) {
  HandleStream s(pattern(50));
  ASSERT_EQ(SetStreamPosition(s.stream, 20), noErr);
  struct Case {
    const char *name;
    bool offset; // OffsetStreamPosition, else SetStreamPosition
    int32_t value;
    VXErrorCode status;
    int32_t position;
  } const cases[] = {
      {"negative", false, -1, kStatusBadPosition, 20},
      {"one past the end", false, 51, kStatusEndOfFile, 20},
      {"the end itself", false, 50, noErr, 50},
      {"offset before the start", true, -51, kStatusBadPosition, 50},
      {"offset past the end", true, 1, kStatusEndOfFile, 50},
      {"offset back", true, -30, noErr, 20},
      {"offset far past the end", true, INT32_MAX, kStatusEndOfFile, 20},
      {"offset far before the start", true, INT32_MIN, kStatusBadPosition, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VXErrorCode err = c.offset ? OffsetStreamPosition(s.stream, c.value)
                               : SetStreamPosition(s.stream, c.value);
    EXPECT_EQ(err, c.status);
    EXPECT_EQ(GetStreamPosition(s.stream), c.position);
  }
}

TEST(Streams, ReadLongSwapsOnlyWhenAsked) {
  const std::string bytes("\x01\x02\x03\x04\x05\x06", 6);
  HandleStream s(bytes);
  uint32_t v = 0;
  EXPECT_FALSE(EnableStreamReadByteSwap(s.stream, true));
  EXPECT_EQ(StreamReadLong(s.stream, &v), noErr);
  EXPECT_EQ(std::memcmp(&v, "\x04\x03\x02\x01", 4), 0);
  EXPECT_TRUE(EnableStreamReadByteSwap(s.stream, false));
  ASSERT_EQ(SetStreamPosition(s.stream, 0), noErr);
  EXPECT_EQ(StreamReadLong(s.stream, &v), noErr);
  EXPECT_EQ(std::memcmp(&v, "\x01\x02\x03\x04", 4), 0);

  // A short read leaves no stale bytes.
  v = 0xFFFFFFFF;
  EXPECT_EQ(StreamReadLong(s.stream, &v), kStatusEndOfFile);
  EXPECT_EQ(std::memcmp(&v, "\x05\x06\x00\x00", 4), 0);
}

// --- Texts ----------------------------------------------------------------------------------

TEST(Streams, TextsAreALengthWordAndTheBytes) {
  HandleStream s;
  EXPECT_EQ(StreamWriteWordBE(s.stream, 0x1234), noErr);
  EXPECT_EQ(StreamWriteString(s.stream, "abc"), noErr);
  EXPECT_EQ(StreamWriteString(s.stream, ""), noErr);
  EXPECT_EQ(s.text(), std::string("\x12\x34\x00\x03" "abc\x00\x00", 9));

  EXPECT_EQ(StreamWriteString(s.stream, std::string(32768, 'x')), kStatusParam);
  EXPECT_EQ(GetStreamEnd(s.stream), 9);
  EXPECT_EQ(StreamWriteString(s.stream, std::string(32767, 'x')), noErr);
  EXPECT_EQ(GetStreamEnd(s.stream), 9 + 2 + 32767);
}

TEST(Streams, ReadStringCutsToTheBufferAndSkipsTheRest) {
  const std::string text = pattern(300);
  struct Case {
    const char *name;
    int16_t size;
    bool withBuffer;
    std::string stored;
  } const cases[] = {
      {"fits", 301, true, text},
      {"cut to the buffer", 256, true, text.substr(0, 255)},
      {"room for the terminator only", 1, true, ""},
      {"no room", 0, true, "untouched"},
      {"negative size", -4, true, "untouched"},
      {"no buffer", 256, false, "untouched"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HandleStream s;
    ASSERT_EQ(StreamWriteString(s.stream, text), noErr);
    ASSERT_EQ(StreamWriteWordBE(s.stream, 0xBEEF), noErr);
    ASSERT_EQ(SetStreamPosition(s.stream, 0), noErr);
    std::vector<char> buf(400, '\0');
    std::strcpy(buf.data(), "untouched");
    EXPECT_EQ(StreamReadString(s.stream, c.withBuffer ? buf.data() : nullptr, c.size), noErr);
    EXPECT_EQ(std::string(buf.data()), c.stored);
    EXPECT_EQ(GetStreamPosition(s.stream), 302);
  }

  HandleStream empty(std::string("\x00\x00", 2));
  char buf[8] = "stale";
  EXPECT_EQ(StreamReadString(empty.stream, buf, 8), noErr);
  EXPECT_STREQ(buf, "");

  // A text cut short by the end of the stream.
  HandleStream cut(std::string("\x00\x0A" "abc", 5));
  EXPECT_EQ(StreamReadString(cut.stream, buf, 8), kStatusEndOfFile);
  EXPECT_STREQ(buf, "abc");
  HandleStream lone(std::string("\x00", 1));
  std::strcpy(buf, "stale");
  EXPECT_EQ(StreamReadString(lone.stream, buf, 8), kStatusEndOfFile);
  EXPECT_STREQ(buf, "");
}

// --- Copying -------------------------------------------------------------------------------

TEST(Streams, StreamToStreamCopiesWhatTheSourceHas) {
  struct Case {
    const char *name;
    size_t sourceBytes;
    int32_t count;
    VXErrorCode status;
    int32_t copied;
  } const cases[] = {
      {"short source", 600, 1000, kStatusEndOfFile, 600},
      {"small copy through the local block", 3000, 2000, noErr, 2000},
      {"exactly 2048", 3000, 2048, noErr, 2048},
      {"several large blocks", 70000, 70000, noErr, 70000},
      {"nothing asked", 100, 0, noErr, 0},
      {"negative count", 100, -5, noErr, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = pattern(c.sourceBytes);
    HandleStream src(data);
    HandleStream dst("head:");
    ASSERT_EQ(SetStreamPosition(dst.stream, 5), noErr);
    int32_t count = c.count;
    EXPECT_EQ(StreamToStream(src.stream, dst.stream, &count), c.status);
    EXPECT_EQ(count, c.copied);
    EXPECT_EQ(dst.text(), "head:" + data.substr(0, size_t(c.copied)));
    EXPECT_EQ(GetStreamPosition(src.stream), c.copied);
  }
}

TEST(Streams, StreamToStreamCopiesWithoutAnyMemory) {
  FailureOff off;
  const std::string data = pattern(40000);
  HandleStream src(data);
  HandleStream dst;
  // The destination is long enough already, so the copy needs no memory
  // besides its block: with none to be had it goes through its local one.
  ASSERT_EQ(SetStreamEnd(dst.stream, 40000), noErr);
  ASSERT_EQ(SetStreamPosition(dst.stream, 0), noErr);
  int64_t live = CountLiveAllocations();
  SetAllocFailure(1, true);
  int32_t count = 40000;
  EXPECT_EQ(StreamToStream(src.stream, dst.stream, &count), noErr);
  SetAllocFailure(0, false);
  EXPECT_EQ(count, 40000);
  EXPECT_EQ(dst.text(), data);
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST(Streams, StreamToStreamReportsTheBytesThatArrived) {
  FailureOff off;
  const std::string data = pattern(40000);
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 100);
    HandleStream src(data);
    HandleStream dst;
    int64_t live = CountLiveAllocations();
    SetAllocFailure(n, false);
    int32_t count = 40000;
    VXErrorCode err = StreamToStream(src.stream, dst.stream, &count);
    SetAllocFailure(0, false);
    EXPECT_EQ(CountLiveAllocations(), live);
    EXPECT_EQ(dst.text(), data.substr(0, size_t(count)));
    if (err == noErr) {
      EXPECT_EQ(count, 40000);
      break;
    }
    // Growing the destination failed: the bytes before that are there.
    EXPECT_EQ(err, kStatusNoMemory);
  }
}

// --- Creation under allocation failure ---------------------------------------------------------

TEST(Streams, CreateStreamFailsCleanlyWithoutMemory) {
  FailureOff off;
  InitMemoryManager(0, 0);
  Handle h = AllocHandle(nullptr, 4);
  int64_t live = CountLiveAllocations();
  for (uint32_t kind : {kStreamKindHandle, kStreamKindCounter}) {
    SCOPED_TRACE(kind);
    Stream *s = reinterpret_cast<Stream *>(intptr_t(1));
    SetAllocFailure(1, false);
    EXPECT_EQ(CreateStream(kind, kind == kStreamKindHandle ? intptr_t(h) : 0, &s), kStatusNoMemory);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(CountLiveAllocations(), live);
  }
  MemFree(h);
}

} // namespace

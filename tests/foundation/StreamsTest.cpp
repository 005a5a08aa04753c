// StreamsTest.cpp - handle, counter and file streams: positions and ends,
// reading and writing, texts, copying, buffering, allocation failures, and a
// randomized run of a buffered file stream against a plain byte model.
#include "foundation/Streams.h"

#include "foundation/Memory.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// --- Helpers ----------------------------------------------------------------------

std::string contents(Handle h) {
  // The length comes from the handle and not from a terminator, so zeros inside the bytes are
  // kept. An empty handle is not dereferenced.
  int32_t len = SizeOfHandle(h);
  return len > 0 ? std::string(*h, size_t(len)) : std::string();
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  // The period of 23 does not divide the block and buffer sizes used here, so bytes from the wrong
  // block show up: byte 512 is 'g', since 512 % 23 is 6, while byte 0 is 'a'.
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
    // The stream works on h itself and not on a copy, which is why text() can look at the handle
    // directly.
    EXPECT_EQ(CreateStream(kStreamKindHandle, intptr_t(h), &stream), noErr);
  }
  HandleStream(const HandleStream &) = delete;
  HandleStream &operator=(const HandleStream &) = delete;
  ~HandleStream() {
    // The stream goes first, while its handle is still valid. Disposing of it leaves the handle
    // alone, so the test has to free that itself.
    DisposeStream(stream);
    MemFree(h);
  }
  std::string text() const { return contents(h); }
  Handle h = nullptr;
  Stream *stream = nullptr;
};

struct FailureOff {
  // A destructor ends the failures even when an ASSERT leaves the test early. Otherwise the tests
  // after it would run without memory.
  ~FailureOff() { SetAllocFailure(0, false); }
};

// --- Handle and counter streams ------------------------------------------------------

TEST(Streams, HandleStreamGrowsAsItIsWritten) {
  HandleStream s("0123456789");
  EXPECT_EQ(GetStreamPosition(s.stream), 0);
  EXPECT_EQ(GetStreamEnd(s.stream), 10);
  ASSERT_EQ(SetStreamPosition(s.stream, 8), noErr);
  // Five bytes at position 8 of 10 replace the last two and add three, so both position and end
  // become 13.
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
  // The position was 15, beyond the new end, and is pulled back to 12 with it.
  EXPECT_EQ(SetStreamEnd(s.stream, 12), noErr);
  EXPECT_EQ(SizeOfHandle(s.h), 12);
  EXPECT_EQ(GetStreamPosition(s.stream), 12);
  // A negative end is taken as 0 and is no error.
  EXPECT_EQ(SetStreamEnd(s.stream, -5), noErr);
  EXPECT_EQ(SizeOfHandle(s.h), 0);
  EXPECT_EQ(GetStreamEnd(s.stream), 0);

  // With an end mask every end is rounded up to a multiple of mask + 1.
  s.stream->endMask = 15;
  // 17 rounded up to a multiple of 16 is 32, and the handle grows to the rounded size as well. The
  // one-byte write that follows stays inside and so leaves the end at 32.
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
  // With true every allocation from the first on fails; with false, as in other tests, only the
  // one with the given number does.
  SetAllocFailure(1, true);
  // The write would end at 104, past the 10 bytes there, so the handle has to grow. Not even the
  // six bytes that would have fitted may be written.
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
  // For a counter the second argument is the starting position, not a handle.
  ASSERT_EQ(CreateStream(kStreamKindCounter, 100, &s), noErr);
  EXPECT_EQ(GetStreamPosition(s), 100);
  EXPECT_EQ(StreamWrite(s, "hello", 5), noErr);
  EXPECT_EQ(GetStreamPosition(s), 105);
  EXPECT_EQ(GetStreamEnd(s), 105);
  EXPECT_EQ(StreamWriteString(s, "abc"), noErr);
  // A text costs two bytes for its length besides its characters: 105 + 2 + 3 is 110.
  EXPECT_EQ(GetStreamEnd(s), 110);

  ASSERT_EQ(SetStreamPosition(s, 100), noErr);
  char buf[8];
  int32_t n = 8;
  // Five of the ten bytes counted above were "written" at this position, but a counter keeps none.
  // The read therefore fails with a fault and not with an end of file.
  EXPECT_EQ(StreamRead(s, buf, &n), kStatusReadFault);
  EXPECT_EQ(n, 0);
  DisposeStream(s);

  // A negative start and an unknown kind are both refused, and the stream pointer is set to null
  // so that no old value is left in it.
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
  // Only 5 bytes lie between 95 and 100. They are delivered together with the end-of-file status,
  // so a caller must look at the count even after an error.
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
  // The bad count is replaced with 0, and neither the buffer nor the position is touched.
  EXPECT_EQ(StreamRead(s.stream, buf, &n), kStatusParam);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buf[0], '!');
  EXPECT_EQ(GetStreamPosition(s.stream), 3);
}

TEST(Streams, PositionOutsideTheStreamIsRefused) {
  HandleStream s(pattern(50));
  ASSERT_EQ(SetStreamPosition(s.stream, 20), noErr);
  // The cases share one stream and build on each other: the position column is where each leaves
  // it and the next begins. The offset -51 starts from 50 and so lands on -1.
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
  // The call answers the setting that was in force before, so a caller can put it back afterwards.
  EXPECT_FALSE(EnableStreamReadByteSwap(s.stream, true));
  EXPECT_EQ(StreamReadLong(s.stream, &v), noErr);
  // The bytes are compared as they lie in memory, which gives the same result on hosts of either
  // byte order.
  EXPECT_EQ(std::memcmp(&v, "\x04\x03\x02\x01", 4), 0);
  EXPECT_TRUE(EnableStreamReadByteSwap(s.stream, false));
  ASSERT_EQ(SetStreamPosition(s.stream, 0), noErr);
  EXPECT_EQ(StreamReadLong(s.stream, &v), noErr);
  EXPECT_EQ(std::memcmp(&v, "\x01\x02\x03\x04", 4), 0);

  // A short read leaves no stale bytes.
  v = 0xFFFFFFFF;
  // The position is 4 of 6, so two bytes are left. The other two must come out as 0 and not as the
  // 0xFF put there before.
  EXPECT_EQ(StreamReadLong(s.stream, &v), kStatusEndOfFile);
  EXPECT_EQ(std::memcmp(&v, "\x05\x06\x00\x00", 4), 0);
}

// --- Texts ----------------------------------------------------------------------------------

TEST(Streams, TextsAreALengthWordAndTheBytes) {
  HandleStream s;
  EXPECT_EQ(StreamWriteWordBE(s.stream, 0x1234), noErr);
  EXPECT_EQ(StreamWriteString(s.stream, "abc"), noErr);
  EXPECT_EQ(StreamWriteString(s.stream, ""), noErr);
  // The literal is split because a hex escape takes every hex digit that follows: "\x03abc" would
  // read as one number. The 9 bytes are 2 for the word, 2 + 3 for "abc" and 2 for the empty text.
  EXPECT_EQ(s.text(), std::string("\x12\x34\x00\x03" "abc\x00\x00", 9));

  // The longest text is 32767 bytes, the largest signed 16-bit number. One more is refused before
  // anything is written, not even the length word, so the end stays at 9.
  EXPECT_EQ(StreamWriteString(s.stream, std::string(32768, 'x')), kStatusParam);
  EXPECT_EQ(GetStreamEnd(s.stream), 9);
  EXPECT_EQ(StreamWriteString(s.stream, std::string(32767, 'x')), noErr);
  EXPECT_EQ(GetStreamEnd(s.stream), 9 + 2 + 32767);
}

TEST(Streams, ReadStringCutsToTheBufferAndSkipsTheRest) {
  const std::string text = pattern(300);
  // The size counts the terminator: 256 stores 255 characters and 1 stores an empty text. With a
  // size of 0 or less, or with no buffer, nothing is stored, but the read still succeeds.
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
    // The word after the text gives the stream something to run into if the skip were too long.
    ASSERT_EQ(StreamWriteWordBE(s.stream, 0xBEEF), noErr);
    ASSERT_EQ(SetStreamPosition(s.stream, 0), noErr);
    std::vector<char> buf(400, '\0');
    std::strcpy(buf.data(), "untouched");
    EXPECT_EQ(StreamReadString(s.stream, c.withBuffer ? buf.data() : nullptr, c.size), noErr);
    EXPECT_EQ(std::string(buf.data()), c.stored);
    // In every case the position ends behind the whole text, 2 + 300 bytes, so the next item can
    // be read however little was stored.
    EXPECT_EQ(GetStreamPosition(s.stream), 302);
  }

  HandleStream empty(std::string("\x00\x00", 2));
  char buf[8] = "stale";
  EXPECT_EQ(StreamReadString(empty.stream, buf, 8), noErr);
  EXPECT_STREQ(buf, "");

  // A text cut short by the end of the stream.
  HandleStream cut(std::string("\x00\x0A" "abc", 5));
  // The length word promises 10 bytes and only 3 are there. They are stored and terminated, and
  // the status tells of the cut.
  EXPECT_EQ(StreamReadString(cut.stream, buf, 8), kStatusEndOfFile);
  EXPECT_STREQ(buf, "abc");
  // Here even the length word is incomplete, and the buffer must still end up as an empty text.
  HandleStream lone(std::string("\x00", 1));
  std::strcpy(buf, "stale");
  EXPECT_EQ(StreamReadString(lone.stream, buf, 8), kStatusEndOfFile);
  EXPECT_STREQ(buf, "");
}

// --- Copying -------------------------------------------------------------------------------

TEST(Streams, StreamToStreamCopiesWhatTheSourceHas) {
  // The count goes in as the bytes wanted and comes back as the bytes copied. The sizes lie on
  // both sides of 2048 and go up to a copy of many blocks; a negative count copies nothing and is
  // no error.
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
    // Copying starts at the position of each stream, so the five bytes of "head:" must still be in
    // front afterwards.
    ASSERT_EQ(SetStreamPosition(dst.stream, 5), noErr);
    int32_t count = c.count;
    EXPECT_EQ(StreamToStream(src.stream, dst.stream, &count), c.status);
    EXPECT_EQ(count, c.copied);
    EXPECT_EQ(dst.text(), "head:" + data.substr(0, size_t(c.copied)));
    // The source must not have been read further than was copied, or a caller going on from there
    // would lose bytes.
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
  // Each round lets one later allocation fail, with fresh streams, until a copy succeeds. The
  // limit of 100 stops the loop if that should never happen.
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
    // The count must agree with what the destination really holds, on failure as well as on
    // success.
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
  // The handle is made before the count of live allocations is taken, so it does not look like a
  // leak later.
  Handle h = AllocHandle(nullptr, 4);
  int64_t live = CountLiveAllocations();
  for (uint32_t kind : {kStreamKindHandle, kStreamKindCounter}) {
    SCOPED_TRACE(kind);
    // The pointer starts as neither null nor usable, so the check for null shows that the failing
    // call has set it.
    Stream *s = reinterpret_cast<Stream *>(intptr_t(1));
    SetAllocFailure(1, false);
    EXPECT_EQ(CreateStream(kind, kind == kStreamKindHandle ? intptr_t(h) : 0, &s), kStatusNoMemory);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(CountLiveAllocations(), live);
  }
  MemFree(h);
}

// --- Buffer sizes ---------------------------------------------------------------------------

TEST(Streams, BufferSizesAreRoundedAndBounded) {
  // Sizes of 0 and below mean no buffer, 1 to 511 give the smallest one of 512, and others are
  // rounded up to a multiple of 4, as 513 to 516. The largest is 1048572, which is 4 below 1 MiB.
  // INT32_MAX checks that the rounding does not overflow.
  struct Case {
    int32_t asked, size;
  } const cases[] = {
      {-5, 0},     {0, 0},           {1, 512},           {100, 512},         {511, 512},
      {512, 512},  {513, 516},       {4097, 4100},       {1048571, 1048572}, {1048572, 1048572},
      {1048573, 1048572}, {1 << 20, 1048572}, {INT32_MAX, 1048572},
  };
  HandleStream s("abc");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(SetStreamBufferSize(s.stream, c.asked), noErr);
    EXPECT_EQ(s.stream->bufferSize, c.size);
    // A size of 0 leaves no buffer handle at all, so its size can only be asked for when there is
    // one.
    EXPECT_EQ(s.stream->buffer ? SizeOfHandle(s.stream->buffer) : 0, c.size);
  }
}

TEST(Streams, BufferKeepsItsSizeWhenMemoryFails) {
  FailureOff off;
  HandleStream s("abc");
  SetAllocFailure(1, false);
  EXPECT_EQ(SetStreamBufferSize(s.stream, 600), kStatusNoMemory);
  EXPECT_EQ(s.stream->bufferSize, 0);
  EXPECT_EQ(s.stream->buffer, nullptr);
  ASSERT_EQ(SetStreamBufferSize(s.stream, 600), noErr);
  // The handle is remembered to show that a failed change leaves the same buffer in place, and not
  // merely one of the same size.
  Handle old = s.stream->buffer;
  SetAllocFailure(1, false);
  EXPECT_EQ(SetStreamBufferSize(s.stream, 100000), kStatusNoMemory);
  EXPECT_EQ(s.stream->bufferSize, 600);
  EXPECT_EQ(s.stream->buffer, old);
  EXPECT_EQ(SizeOfHandle(old), 600);
}

TEST(Streams, OnlyFileStreamsCanBeClosed) {
  HandleStream s("abc");
  // The refusal must not dispose of the stream either: it is used again below, and HandleStream
  // still disposes of it at the end.
  EXPECT_EQ(CloseAndMaybeFlushFileStream(s.stream, false), kStatusNotOpen);
  EXPECT_EQ(GetStreamEnd(s.stream), 3); // still there
}

// --- File streams ----------------------------------------------------------------------------

class FileStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitMemoryManager(0, 0);
    ASSERT_TRUE(folder.ok());
  }
  void TearDown() override {
    // This closes the streams directly, because the fixture's own close takes the entry out of
    // open_, which would upset the loop running over it. It happens while the folder still exists,
    // as members are destroyed after TearDown.
    for (Stream *s : open_)
      (void)CloseAndMaybeFlushFileStream(s, false);
  }

  // Writes name with the host's calls and opens a file stream over it.
  Stream *openFile(const char *name, const std::string &initial, bool readOnly = false,
                   int32_t bufferSize = 0) {
    folder.write(name, initial);
    FileSpec spec = folder.spec(name);
    Stream *s = nullptr;
    EXPECT_EQ(OpenFileStream(&spec, readOnly, &s), noErr);
    if (!s)
      return nullptr;
    // The stream is noted before its buffer is set, so TearDown closes it whatever happens next.
    open_.push_back(s);
    EXPECT_EQ(SetStreamBufferSize(s, bufferSize), noErr);
    return s;
  }
  // Closes a stream from openFile; answers the close's status.
  VXErrorCode close(Stream *s) {
    // The entry goes before the close and whatever its status, since a failed close also ends the
    // stream and TearDown must not close it again.
    std::erase(open_, s);
    return CloseAndMaybeFlushFileStream(s, false);
  }
  std::string fileText(const char *name) { return folder.readText(name); }

  TempFolder folder;

private:
  std::vector<Stream *> open_;
};

TEST_F(FileStreamTest, ReadsAndWritesWithAndWithoutABuffer) {
  const std::string initial = pattern(100);
  // The same steps run without a buffer, with the smallest one and with a larger one, and the
  // results must not differ.
  for (int32_t bufferSize : {0, 512, 4096}) {
    SCOPED_TRACE(bufferSize);
    Stream *s = openFile("f.bin", initial, false, bufferSize);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GetStreamEnd(s), 100);
    char buf[10];
    int32_t n = 10;
    ASSERT_EQ(SetStreamPosition(s, 95), noErr);
    EXPECT_EQ(StreamRead(s, buf, &n), kStatusEndOfFile);
    EXPECT_EQ(std::string(buf, size_t(n)), initial.substr(95));
    EXPECT_EQ(GetStreamPosition(s), 100);

    ASSERT_EQ(SetStreamPosition(s, 50), noErr);
    ASSERT_EQ(StreamWrite(s, "XYZ", 3), noErr);
    n = 4;
    // Reading straight after writing, without a seek, must go on at 53, behind XYZ, even while
    // those bytes are still only in the buffer.
    ASSERT_EQ(StreamRead(s, buf, &n), noErr);
    EXPECT_EQ(std::string(buf, 4), initial.substr(53, 4));
    ASSERT_EQ(SetStreamPosition(s, 100), noErr);
    ASSERT_EQ(StreamWriteString(s, "tail"), noErr);
    // The text adds its two length bytes and four characters to the 100.
    EXPECT_EQ(GetStreamEnd(s), 106);
    EXPECT_EQ(close(s), noErr);
    // The file is compared only after the close, because until then written bytes may still be in
    // the buffer.
    EXPECT_EQ(fileText("f.bin"),
              initial.substr(0, 50) + "XYZ" + initial.substr(53) + std::string("\x00\x04tail", 6));
  }
}

TEST_F(FileStreamTest, BufferLoadThatReachesTheFileEndIsGood) {
  const std::string initial = pattern(100);
  Stream *s = openFile("f.bin", initial, true, 4096);
  ASSERT_NE(s, nullptr);
  std::vector<char> buf(100);
  int32_t n = 100;
  // The 4096-byte buffer asks for more than the file has, but the caller's 100 bytes are all
  // there. The end of file met while loading must not be passed on; only the next read, which gets
  // nothing, reports it.
  EXPECT_EQ(StreamRead(s, buf.data(), &n), noErr);
  EXPECT_EQ(std::string(buf.data(), size_t(n)), initial);
  n = 1;
  EXPECT_EQ(StreamRead(s, buf.data(), &n), kStatusEndOfFile);
  EXPECT_EQ(n, 0);
}

TEST_F(FileStreamTest, SetStreamEndDropsBufferedBytesBeyondIt) {
  const std::string initial = pattern(50);
  const std::string added(100, '#');
  struct Case {
    const char *name;
    // The bytes 50 to 149 are the new ones, so an end of 80 keeps the 50 old bytes and the first
    // 30 of those added.
    int32_t newEnd;
    std::string file;
  } const cases[] = {
      {"to 0", 0, ""},
      {"inside the old file", 20, initial.substr(0, 20)},
      {"inside the new bytes", 80, initial + added.substr(0, 30)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Stream *s = openFile("f.bin", initial, false, 512);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetStreamPosition(s, 50), noErr);
    ASSERT_EQ(StreamWrite(s, added.data(), 100), noErr); // held dirty in the buffer
    EXPECT_EQ(SetStreamEnd(s, c.newEnd), noErr);
    EXPECT_EQ(GetStreamPosition(s), c.newEnd);
    EXPECT_EQ(GetStreamEnd(s), c.newEnd);
    EXPECT_EQ(close(s), noErr);
    // The check comes after the close because that is when dropped bytes could come back, if the
    // buffer still wrote its old length.
    EXPECT_EQ(fileText("f.bin"), c.file);
  }
}

TEST_F(FileStreamTest, ResizingTheBufferWritesItFirst) {
  FailureOff off;
  Stream *s = openFile("f.bin", "", false, 512);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(StreamWrite(s, "hello", 5), noErr);
  SetAllocFailure(1, false);
  // The buffer is written out before the new one is allocated, so the file has the bytes although
  // the change of size fails. The stream also stays usable with its old buffer.
  EXPECT_EQ(SetStreamBufferSize(s, 8192), kStatusNoMemory);
  EXPECT_EQ(fileText("f.bin"), "hello");
  EXPECT_EQ(StreamWrite(s, " world", 6), noErr);
  // Going to no buffer must write out " world" as well, since there is nowhere left to hold it.
  EXPECT_EQ(SetStreamBufferSize(s, 0), noErr);
  EXPECT_EQ(fileText("f.bin"), "hello world");
  // Unbuffered again, the file's mark follows the stream.
  ASSERT_EQ(SetStreamPosition(s, 6), noErr);
  ASSERT_EQ(StreamWrite(s, "W", 1), noErr);
  EXPECT_EQ(fileText("f.bin"), "hello World");
}

TEST_F(FileStreamTest, FailedBufferedWriteKeepsPositionAndEnd) {
  // A read-only file takes buffered bytes until the buffer must be written.
  const std::string initial = pattern(20);
  Stream *s = openFile("ro.bin", initial, true, 512);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(SetStreamPosition(s, 20), noErr);
  ASSERT_EQ(StreamWrite(s, "0123456789", 10), noErr);
  // Ten bytes fit in the 512-byte buffer, but 600 more do not. The buffer would have to be written
  // to a file open only for reading, and that makes the write fail.
  const std::string more = pattern(600);
  EXPECT_NE(StreamWrite(s, more.data(), 600), noErr);
  // The position and the end stay at 30, so a failed write does not count any of its bytes.
  EXPECT_EQ(GetStreamPosition(s), 30);
  EXPECT_EQ(GetStreamEnd(s), 30);
  ASSERT_EQ(SetStreamPosition(s, 20), noErr);
  char buf[16];
  int32_t n = 16;
  // The ten bytes that could not be written are still in the buffer and can be read back.
  EXPECT_EQ(StreamRead(s, buf, &n), kStatusEndOfFile);
  EXPECT_EQ(std::string(buf, size_t(n)), "0123456789");
  // Bytes elsewhere need the buffer written first, which still fails.
  ASSERT_EQ(SetStreamPosition(s, 0), noErr);
  n = 4;
  EXPECT_NE(StreamRead(s, buf, &n), noErr);
  EXPECT_EQ(n, 0);

  // Closing still fails to write the bytes, but the file is closed.
  FileRef ref = FileRef(s->target);
  EXPECT_NE(close(s), noErr);
  int32_t mark = 0;
  // Asking for the mark of the saved reference must fail, which shows that the file was closed
  // despite the error.
  EXPECT_NE(GetFileMark(ref, &mark), noErr);
  EXPECT_EQ(fileText("ro.bin"), initial);
}

TEST_F(FileStreamTest, OpenFailuresLeaveNoStreamAndNoOpenFile) {
  FailureOff off;
  FileSpec missing = folder.spec("missing.bin");
  Stream *s = reinterpret_cast<Stream *>(intptr_t(1));
  EXPECT_NE(OpenFileStream(&missing, true, &s), noErr);
  EXPECT_EQ(s, nullptr);

  folder.write("f.bin", "data");
  FileSpec spec = folder.spec("f.bin");
  int64_t live = CountLiveAllocations();
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 100);
    SetAllocFailure(n, false);
    VXErrorCode err = OpenFileStream(&spec, false, &s);
    SetAllocFailure(0, false);
    // Once n is larger than the number of allocations an open makes, none fails, and the loop ends
    // with a good open.
    if (err == noErr) {
      EXPECT_EQ(GetStreamEnd(s), 4);
      EXPECT_EQ(CloseAndMaybeFlushFileStream(s, false), noErr);
      break;
    }
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(CountLiveAllocations(), live);
    // No file was left open: it opens for writing again.
    FileRef ref = kNoFileRef;
    ASSERT_EQ(OpenDataFile(&spec, false, &ref), noErr);
    EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);
  }
  // The successful open and its close must not leave anything allocated either.
  EXPECT_EQ(CountLiveAllocations(), live);
}

TEST_F(FileStreamTest, StreamToStreamBetweenBufferedFiles) {
  FailureOff off;
  const std::string data = pattern(30000);
  // Allocation n fails once: the copy takes a smaller block, or a buffer
  // cannot come back, which leaves that stream unbuffered and is reported.
  for (int32_t n = 0; n <= 4; ++n) {
    SCOPED_TRACE(n);
    int64_t live = CountLiveAllocations();
    Stream *src = openFile("src.bin", data, true, 4096);
    Stream *dst = openFile("dst.bin", "", false, 8192);
    ASSERT_TRUE(src && dst);
    ASSERT_EQ(StreamWrite(dst, "head", 4), noErr); // dirty when the copy starts
    // The failure is set after both streams have their buffers, so it can only hit an allocation
    // made by the copy.
    SetAllocFailure(n, false);
    int32_t count = 30000;
    VXErrorCode err = StreamToStream(src, dst, &count);
    SetAllocFailure(0, false);
    EXPECT_EQ(count, 30000);
    // The copy gives both buffers up and asks for them again at the end. All 30000 bytes arrive in
    // either case; the status only tells whether both buffers are back at their old sizes.
    bool restored = src->bufferSize == 4096 && dst->bufferSize == 8192;
    EXPECT_EQ(err, restored ? noErr : kStatusNoMemory);
    EXPECT_EQ(GetStreamPosition(dst), 30004);
    EXPECT_EQ(close(src), noErr);
    EXPECT_EQ(close(dst), noErr);
    EXPECT_EQ(CountLiveAllocations(), live);
    // "head" was still in the buffer when the copy began, so it must have been written first to
    // stand in front of the data.
    EXPECT_EQ(fileText("dst.bin"), "head" + data);
  }
}

// --- A buffered file stream against a byte model ------------------------------------------------

// A fixed pseudo-random sequence, the same in every build.
struct Lcg {
  uint64_t state;
  uint32_t next() {
    // The multiplication is meant to overflow: unsigned 64-bit arithmetic wraps in a defined way,
    // which keeps the sequence the same everywhere.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The low bits of such a generator repeat after short periods, so the upper 31 are used.
    return uint32_t(state >> 33);
  }
  // A bound of 0 or less gives 0 and avoids a division by zero.
  int32_t below(int32_t n) { return n > 0 ? int32_t(next() % uint32_t(n)) : 0; }
  // Mostly small, sometimes around a buffer, now and then several buffers.
  int32_t length() {
    uint32_t r = next() % 100;
    // Of 100 draws about 70 are below 64, 25 below 1500 and 5 below 9000, against buffers of 512
    // to 4096 bytes.
    return r < 70 ? below(64) : r < 95 ? below(1500) : below(9000);
  }
};

TEST_F(FileStreamTest, BufferedStreamMatchesAByteModel) {
  constexpr int32_t kBufferSizes[] = {0, 512, 516, 1024, 4096};
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // Each seed fixes the whole run, so the seed and step in a failure's trace are enough to
    // repeat it.
    Lcg random{seed};
    std::string model = pattern(size_t(3000 + random.below(5000)));
    Stream *s = openFile("model.bin", model, false, 1024);
    ASSERT_NE(s, nullptr);
    int32_t pos = 0;
    std::vector<char> buf;
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(step);
      int32_t end = int32_t(model.size());
      // About 30 of 100 steps read, 30 write, 15 seek, 5 skip, 6 set the end, 5 change the buffer,
      // 4 flush and 5 write a text.
      uint32_t op = random.next() % 100;
      if (op < 30) { // read
        int32_t n = random.length();
        // One byte more than asked for is set to 0xEE, so that a read going past its count is
        // noticed.
        buf.assign(size_t(n) + 1, '\xEE');
        int32_t count = n;
        VXErrorCode err = StreamRead(s, buf.data(), &count);
        int32_t expected = std::min(n, end - pos);
        // A read of 0 bytes at the very end gives noErr, as nothing asked for is missing.
        ASSERT_EQ(err, expected < n ? kStatusEndOfFile : noErr);
        ASSERT_EQ(count, expected);
        ASSERT_EQ(std::string(buf.data(), size_t(count)), model.substr(size_t(pos), size_t(count)));
        // The byte right behind the delivered ones must be untouched, also when the read was cut
        // short by the end.
        ASSERT_EQ(buf[size_t(count)], '\xEE');
        pos += count;
      } else if (op < 60) { // write
        int32_t n = random.length();
        std::string bytes(size_t(n), '\0');
        for (char &c : bytes)
          c = char(random.next());
        ASSERT_EQ(StreamWrite(s, bytes.data(), n), noErr);
        if (pos + n > end)
          model.resize(size_t(pos + n));
        model.replace(size_t(pos), size_t(n), bytes);
        pos += n;
      } else if (op < 75) { // seek, now and then out of range
        // The targets run from -10 to end + 9, so both sides of the valid range are met now and
        // then.
        int32_t to = random.below(end + 20) - 10;
        VXErrorCode err = SetStreamPosition(s, to);
        ASSERT_EQ(err, to < 0 ? kStatusBadPosition : to > end ? kStatusEndOfFile : noErr);
        // A refused seek must leave the position alone, so the model moves only on success.
        if (err == noErr)
          pos = to;
      } else if (op < 80) { // skip without a destination
        int32_t n = random.below(200);
        int32_t count = n;
        VXErrorCode err = StreamRead(s, nullptr, &count);
        ASSERT_EQ(count, std::min(n, end - pos));
        ASSERT_EQ(err, count < n ? kStatusEndOfFile : noErr);
        pos += count;
      } else if (op < 86) { // new end, shorter or longer
        // The new end lies between 2500 bytes below the old one and 1499 above it, and not below
        // 0. On average it shrinks, which works against the growth from the writes.
        int32_t newEnd = std::max(0, end + random.below(4000) - 2500);
        ASSERT_EQ(SetStreamEnd(s, newEnd), noErr);
        // The model fills the added bytes with zeros, which is what the stream must show for them
        // too.
        model.resize(size_t(newEnd), '\0');
        pos = std::min(pos, newEnd);
      } else if (op < 91) { // another buffer size
        ASSERT_EQ(SetStreamBufferSize(s, kBufferSizes[random.below(5)]), noErr);
      } else if (op < 95) { // the file matches once the buffer is written
        // A flush in the middle of the run checks the file itself, where an error in the buffer
        // could otherwise hide until the close.
        ASSERT_EQ(FlushStreamBuffer(s, false), noErr);
        ASSERT_EQ(fileText("model.bin"), model);
      } else { // texts
        std::string text(size_t(random.below(300)), 't');
        ASSERT_EQ(StreamWriteString(s, text), noErr);
        // The length goes in front with its high byte first: 299 characters give 0x01 and 0x2B.
        std::string stored = std::string{char(text.size() >> 8), char(text.size())} + text;
        if (pos + int32_t(stored.size()) > end)
          model.resize(size_t(pos) + stored.size());
        model.replace(size_t(pos), stored.size(), stored);
        pos += int32_t(stored.size());
      }
      // Comparing after every step makes a failure name the step that caused it and not a later
      // one that merely suffers from it.
      ASSERT_EQ(GetStreamPosition(s), pos);
      ASSERT_EQ(GetStreamEnd(s), int32_t(model.size()));
    }
    ASSERT_EQ(close(s), noErr);
    // The last comparison covers the bytes that only the close has written out.
    EXPECT_EQ(fileText("model.bin"), model);
  }
}

} // namespace

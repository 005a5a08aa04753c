// ProvidersTest.cpp - provider chains, plain and segmented host files, and
// saving them.
#include "server/Providers.h"

#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/FCB.h"
#include "tests/support/ByteProvider.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One delivered block as readBlocks records it. Defaulted equality lets a test compare whole
// vectors of blocks in one check.
struct Block {
  uint16_t address;
  int32_t size;
  bool operator==(const Block &) const = default;
};

// The switch back to decimal matters because std::hex stays set on the stream; without it the
// size, and numbers printed after it, would come out in hexadecimal.
std::ostream &operator<<(std::ostream &out, const Block &b) {
  return out << "{0x" << std::hex << b.address << std::dec << ", " << b.size << "}";
}

// Reads an FCB's chain block by block as the load requests do: each block
// takes its address from the FCB's next address, which then moves past it.
// Stops at the first non-zero status, which is returned; data collects the
// delivered bytes.
VXErrorCode readBlocks(FCB *fcb, std::vector<Block> *blocks, Bytes *data = nullptr) {
  // The longest chain in these tests gives five blocks, so 1000 rounds is ample. A provider that
  // never ends makes the test fail with -9998 instead of hanging it.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t got = 0;
    VXErrorCode err = fcb->provider->get(fcb->provider, fcb->buffer, kBlockSize, &got);
    if (err == kStatusEndOfFile && got != 0)
      return -9999; // the end of file carries no bytes
    if (err != noErr)
      return err;
    // The address is read after the get, not before, because the segment reader moves next when a
    // new segment begins. After 300 bytes at 0x4000 next is 0x412C, and the following get has to
    // change it to 0x6000 before it is recorded here.
    blocks->push_back({fcb->next, got});
    if (data)
      data->insert(data->end(), fcb->buffer, fcb->buffer + got);
    fcb->next = uint16_t(fcb->next + got);
  }
  return -9998; // never ends
}

// Builds a data segment: a zero kind byte, the length and the address, both high byte first, then
// the body. 300 bytes at 0x4000 start with 00 01 2C 40 00. The body must stay within 65535 bytes,
// as only the low 16 bits of its size are stored.
Bytes segment(uint16_t address, const Bytes &body) {
  Bytes out = {0x00, uint8_t(body.size() >> 8), uint8_t(body.size()), uint8_t(address >> 8),
               uint8_t(address)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Has the same five-byte shape as a segment header, with kind 0xFF, length zero and the exec
// address in the address field: 0x4002 gives FF 00 00 40 02.
Bytes endRecord(uint16_t exec) { return {0xFF, 0x00, 0x00, uint8_t(exec >> 8), uint8_t(exec)}; }

// Steps by 7 and wraps at 256, so seed 1 gives 1, 8, 15 and so on, and the sequence repeats after
// 256 bytes.
Bytes pattern(size_t n, uint8_t seed = 1) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = uint8_t(seed + i * 7);
  return out;
}

// n must not exceed the size of bytes, since the end iterator is formed without a check.
Bytes head(const Bytes &bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// --- Provider records and the block cutter --------------------------------------------

std::vector<int> gDestroyOrder;
// Reads the level out of the provider's private data, so that data must still be alive when the
// destroy callback runs.
void destroyOne(Provider *p) { gDestroyOrder.push_back(*ProviderData<int>(p)); }

TEST(Providers, DestroyRunsFromTheBottomUpAndFreesEverything) {
  int64_t before = CountLiveAllocations();
  Provider *chain = nullptr;
  for (int level = 1; level <= 3; ++level) {
    // Each new provider sits on top of the previous chain, so level 1 is the bottom and level 3
    // the top that is passed to DestroyProvider. BlockGet only fills the slot here, as the test
    // never calls get.
    chain = CreateProvider(sizeof(int), chain, destroyOne, BlockGet);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(*ProviderData<int>(chain), 0); // private data starts zeroed
    *ProviderData<int>(chain) = level;
  }
  gDestroyOrder.clear();
  DestroyProvider(chain);
  EXPECT_EQ(gDestroyOrder, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CountLiveAllocations(), before);
  DestroyProvider(nullptr);
}

TEST(Providers, BlockCutterFillsWholeBlocksFromAShortDeliveringSource) {
  // The sizes follow from cutting the input at the block size: 1500 bytes give 1024 and then 476.
  // An exact multiple such as 2048 ends without an extra empty block, and an empty input gives no
  // block at all.
  struct Case {
    const char *name;
    size_t bytes;
    int32_t blockSize;
    std::vector<int32_t> sizes;
  } const cases[] = {
      {"exact blocks", 2048, 1024, {1024, 1024}},
      {"short last block", 1500, 1024, {1024, 476}},
      {"input blocks", 300, 256, {256, 44}},
      {"block size 0 means 1024", 1100, 0, {1024, 76}},
      {"empty", 0, 1024, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes input = pattern(c.bytes);
    FCB fcb = {};
    // The source goes in first because AttachBlockProvider builds on the provider already in the
    // FCB. At 7 bytes a get, a block of 1024 needs at least 147 gets from below, so a cutter that
    // passed on one short delivery would fail the size check.
    fcb.provider = MakeByteProvider(input, 7); // the source gives 7 bytes per get
    ASSERT_EQ(AttachBlockProvider(&fcb, c.blockSize), noErr);
    std::vector<Block> blocks;
    Bytes data;
    EXPECT_EQ(readBlocks(&fcb, &blocks, &data), kStatusEndOfFile);
    std::vector<int32_t> sizes;
    for (const Block &b : blocks)
      sizes.push_back(b.size);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(data, input);
    CloseFCB(&fcb);
  }
}

TEST(Providers, ErrorsFromBelowPassUpUnchanged) {
  // A segment whose data breaks off with a read error, not an end of file.
  Bytes input = head(segment(0x4000, pattern(20)), 10);
  // Ten bytes hold the five-byte header and only 5 of the 20 data bytes it announces. Both chains
  // must report the fault on the very first get, although some bytes were already read, and must
  // not turn it into a short block or an end of file.
  for (bool segmented : {false, true}) {
    SCOPED_TRACE(segmented ? "segment reader" : "block cutter");
    FCB fcb = {};
    fcb.provider = MakeByteProvider(input, 3, kStatusReadFault);
    ASSERT_EQ(AttachBlockProvider(&fcb, 1024), noErr);
    if (segmented) {
      ASSERT_EQ(AttachSegFileProvider(&fcb), noErr);
    }
    int32_t got;
    EXPECT_EQ(fcb.provider->get(fcb.provider, fcb.buffer, kBlockSize, &got), kStatusReadFault);
    CloseFCB(&fcb);
  }
}

// --- The segment reader ----------------------------------------------------------------

TEST(Providers, SegmentReaderGivesEachSegmentItsAddressAndEndsAtTheExecAddress) {
  // In the long segment each address is the last one plus the bytes delivered: 0x4000, 0x4400,
  // 0x4800, with 3000 - 2048 = 952 bytes left. For an end record the address is taken from bytes
  // four and five, here 0x12 0x34, whatever the length field says. A file that breaks off has no
  // exec address, so next stays just past the last byte delivered: 0x4000 + 12 = 0x400C, or 0 when
  // not even the first header is whole.
  struct Case {
    const char *name;
    Bytes file;
    std::vector<Block> blocks;
    uint16_t finalAddress; // the address of the closing empty block
  } const cases[] = {
      {"two segments",
       concat({segment(0x4000, pattern(300)), segment(0x6000, pattern(10)), endRecord(0x4002)}),
       {{0x4000, 300}, {0x6000, 10}},
       0x4002},
      {"a segment longer than a block",
       concat({segment(0x4000, pattern(3000)), endRecord(0x4000)}),
       {{0x4000, 1024}, {0x4400, 1024}, {0x4800, 952}},
       0x4000},
      {"an empty data segment is passed over",
       concat({segment(0x5000, {}), segment(0x6000, pattern(4)), endRecord(0x6000)}),
       {{0x6000, 4}},
       0x6000},
      {"first byte not 0x00 is an end record", {0x41, 0x42, 0x43, 0x12, 0x34, 0x99}, {}, 0x1234},
      {"cut inside the first header", {0x00, 0x01, 0x2C, 0x40}, {}, 0},
      {"cut inside a later header",
       concat({segment(0x4000, pattern(8)), {0x00, 0x00}}),
       {{0x4000, 8}},
       0x4008},
      {"cut inside a segment's data", head(segment(0x4000, pattern(20)), 5 + 12),
       {{0x4000, 12}},
       0x400C},
  };
  for (const Case &c : cases) {
    // The huge chunk lets the source answer a request in full, while 3 splits even a five-byte
    // header over two gets. The results must be the same for both.
    for (int32_t chunk : {0x7FFFFFFF, 3}) {
      SCOPED_TRACE(testing::Message() << c.name << ", source chunk " << chunk);
      FCB fcb = {};
      fcb.provider = MakeByteProvider(c.file, chunk);
      ASSERT_EQ(AttachBlockProvider(&fcb, 1024), noErr);
      ASSERT_EQ(AttachSegFileProvider(&fcb), noErr);
      std::vector<Block> blocks;
      EXPECT_EQ(readBlocks(&fcb, &blocks), kStatusEndOfFile);
      EXPECT_EQ(blocks, c.blocks);
      EXPECT_EQ(fcb.next, c.finalAddress);
      // Once ended it stays ended.
      int32_t got = -1;
      // got starts at -1, so the check after this call proves that the provider stores a zero
      // count itself.
      EXPECT_EQ(fcb.provider->get(fcb.provider, fcb.buffer, kBlockSize, &got), kStatusEndOfFile);
      EXPECT_EQ(got, 0);
      CloseFCB(&fcb);
    }
  }
}

TEST(Providers, SegmentHeaderFieldsAreBigEndian) {
  // The four field bytes all differ, so a swapped order or a mixed-up field shows. Formatting the
  // parsed header must give back the same five bytes.
  const uint8_t bytes[kSegmentHeaderSize] = {0x00, 0x12, 0x34, 0xAB, 0xCD};
  SegmentHeader header = ParseSegmentHeader(bytes);
  EXPECT_EQ(header.kind, kSegmentKindData);
  EXPECT_EQ(header.length, 0x1234);
  EXPECT_EQ(header.address, 0xABCD);
  uint8_t out[kSegmentHeaderSize];
  FormatSegmentHeader(header, out);
  EXPECT_EQ(std::memcmp(out, bytes, sizeof(bytes)), 0);
}

// --- Plain host files --------------------------------------------------------------------

class HostFileTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.ok()); }
  // Also runs after tests that have closed the FCB already or stopped at a failed assertion. It
  // comes before the members are destroyed, so the FCB is closed while the folder still exists.
  void TearDown() override { CloseFCB(&fcb); }

  // Opens name with the plain-file opener under mode and a block cutter.
  VXErrorCode open(const char *name, uint8_t mode, int32_t blockSize, FileKind *kind) {
    fcb.file = folder.spec(name);
    fcb.mode = mode;
    // The block cutter is attached only once the opener has succeeded, because it needs a provider
    // below it.
    if (VXErrorCode err = OpenRawFileProvider(&fcb.file, &fcb, kind); err != noErr)
      return err;
    return AttachBlockProvider(&fcb, blockSize);
  }

  // Frees the previous data first, so a test can call this repeatedly; on the first call the
  // handle is still null from the zeroed FCB.
  void setData(const Bytes &bytes) {
    MemFree(fcb.data);
    fcb.data = AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size()));
  }

  TempFolder folder;
  FCB fcb = {};
};

TEST_F(HostFileTest, PlainFileIsReadInBlocksUntilTheEnd) {
  struct Case {
    const char *name;
    size_t bytes;
    std::vector<Block> blocks;
  } const cases[] = {
      {"2048 bytes", 2048, {{0, 1024}, {1024, 1024}}},
      {"0 bytes", 0, {}},
      {"5000 bytes", 5000, {{0, 1024}, {1024, 1024}, {2048, 1024}, {3072, 1024}, {4096, 904}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes contents = pattern(c.bytes, 3);
    folder.write("FILE.DAT", contents);
    FileKind kind = 99;
    ASSERT_EQ(open("FILE.DAT", 0, 1024, &kind), noErr);
    std::vector<Block> blocks;
    Bytes data;
    EXPECT_EQ(readBlocks(&fcb, &blocks, &data), kStatusEndOfFile);
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(data, contents);
    CloseFCB(&fcb);
  }
}

TEST_F(HostFileTest, OpenerReportsTheKindByMode) {
  folder.write("X", "abc");
  struct Case {
    uint8_t mode;
    FileKind kind;
  } const cases[] = {
      {2, kFileKindMachineCode}, {8, kFileKindGraphics}, {1, kFileKindData},
      {0, kFileKindBasicText},   {4, kFileKindBasicText},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
    // Starts at a value that none of the cases expects, so an opener that left kind unset would be
    // noticed. The file is the same for each mode, which shows that the mode decides the kind.
    FileKind kind = 99;
    ASSERT_EQ(open("X", c.mode, 1024, &kind), noErr);
    EXPECT_EQ(kind, c.kind);
    CloseFCB(&fcb);
  }
}

TEST_F(HostFileTest, MissingFileFailsAndLeavesNoChain) {
  int64_t before = CountLiveAllocations();
  FileKind kind;
  fcb.file = folder.spec("NOTHERE.BIN");
  EXPECT_NE(OpenRawFileProvider(&fcb.file, &fcb, &kind), noErr);
  EXPECT_EQ(fcb.provider, nullptr);
  EXPECT_EQ(CountLiveAllocations(), before);
}

TEST_F(HostFileTest, SegmentedFileIsReadThroughTheWholeChain) {
  folder.write("PROG.BIN", concat({segment(0x4000, pattern(300)), segment(0x6000, pattern(10)),
                                   endRecord(0x4002)}));
  FileKind kind;
  ASSERT_EQ(open("PROG.BIN", 2, 1024, &kind), noErr);
  EXPECT_EQ(kind, kFileKindMachineCode);
  // The whole file is 325 bytes, less than one block, so the two separate blocks expected below
  // can only come from the segment reader stopping at the segment border.
  ASSERT_EQ(AttachSegFileProvider(&fcb), noErr);
  std::vector<Block> blocks;
  EXPECT_EQ(readBlocks(&fcb, &blocks), kStatusEndOfFile);
  EXPECT_EQ(blocks, (std::vector<Block>{{0x4000, 300}, {0x6000, 10}}));
  EXPECT_EQ(fcb.next, 0x4002);
}

// --- Saving ----------------------------------------------------------------------------------

TEST_F(HostFileTest, SavedFilesHoldExactlyTheirFormat) {
  const Bytes code = {0xC3, 0x00, 0x40};
  // sizeOrLoad is the load address for machine code and the byte count for the other types. The
  // machine code case reads as header 00 00 03 40 00, the three code bytes, then end record FF 00
  // 00 40 02; the length comes from the data itself.
  struct Case {
    const char *name;
    uint8_t fileType;
    uint16_t sizeOrLoad, exec;
    Bytes expected;
  } const cases[] = {
      {"machine code", 2, 0x4000, 0x4002,
       {0x00, 0x00, 0x03, 0x40, 0x00, 0xC3, 0x00, 0x40, 0xFF, 0x00, 0x00, 0x40, 0x02}},
      {"data", 1, 3, 0, code},
      {"graphics", 8, 3, 0, code},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("OUT", pattern(50)); // a longer old file is replaced whole
    fcb.file = folder.spec("OUT");
    setData(code);
    EXPECT_EQ(SaveRawFile(&fcb, c.fileType, 0, c.sizeOrLoad, c.exec), noErr);
    EXPECT_EQ(folder.read("OUT"), c.expected);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"OUT"})); // no temporary is left
  }
}

TEST_F(HostFileTest, MachineCodeBeyondOneSegmentIsRefusedAndNothingIsWritten) {
  fcb.file = folder.spec("BIG.BIN");
  // One byte more than the 16-bit length field can express. The refusal is checked both without a
  // file and over an old one, which must survive.
  setData(pattern(65536));
  EXPECT_EQ(SaveRawFile(&fcb, 2, 0, 0x4000, 0x4000), kStatusParam);
  EXPECT_TRUE(folder.names().empty());

  folder.write("BIG.BIN", "old");
  EXPECT_EQ(SaveRawFile(&fcb, 2, 0, 0x4000, 0x4000), kStatusParam);
  EXPECT_EQ(folder.readText("BIG.BIN"), "old");

  setData(pattern(65535)); // the longest segment fits
  EXPECT_EQ(SaveRawFile(&fcb, 2, 0, 0x0000, 0x0000), noErr);
  // The ten extra bytes are the five-byte segment header and the five-byte end record.
  EXPECT_EQ(folder.read("BIG.BIN").size(), 65535u + 10u);

  setData(pattern(70000)); // plain data has no length field to overflow
  EXPECT_EQ(SaveRawFile(&fcb, 1, 0, 0, 0), noErr);
  EXPECT_EQ(folder.read("BIG.BIN"), pattern(70000));
}

TEST_F(HostFileTest, AppendAddsToTheEndOfAnExistingFileOrMakesANewOne) {
  setData({'D', 'E', 'F'});
  fcb.file = folder.spec("SEQ.DAT");
  EXPECT_EQ(SaveRawFile(&fcb, 1, 1, 3, 0), noErr);
  EXPECT_EQ(folder.readText("SEQ.DAT"), "DEF");
  // The second save reuses the same data handle, so SaveRawFile must leave fcb.data intact.
  EXPECT_EQ(SaveRawFile(&fcb, 1, 1, 3, 0), noErr);
  EXPECT_EQ(folder.readText("SEQ.DAT"), "DEFDEF");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"SEQ.DAT"}));
}

// Fails only after seven bytes have gone out, so the caller has partial output to discard.
VXErrorCode writeThenFail(Stream *out, void *) {
  if (VXErrorCode err = StreamWrite(out, "partial", 7); err != noErr)
    return err;
  return kStatusReadFault;
}

TEST_F(HostFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  folder.write("KEEP.DAT", "old contents");
  FileSpec target = folder.spec("KEEP.DAT");
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "replace");
    EXPECT_EQ(WriteHostFileSafely(&target, nullptr, "TEXT", append, writeThenFail, nullptr),
              kStatusReadFault);
    EXPECT_EQ(folder.readText("KEEP.DAT"), "old contents");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"KEEP.DAT"}));
  }
}

TEST_F(HostFileTest, SaveFailingAtAnyAllocationLeavesTheOldFile) {
  folder.write("KEEP.DAT", "old contents");
  fcb.file = folder.spec("KEEP.DAT");
  setData({'n', 'e', 'w'});
  // Counted after setData, so the handle being saved belongs to the baseline and only what a
  // failed save leaves behind would show.
  int64_t before = CountLiveAllocations();
  VXErrorCode err = noErr;
  int n = 1;
  // Moves the failure one allocation further each round, until n lies past the last allocation and
  // the save goes through. If 199 rounds are not enough, err still holds a failure and the check
  // after the loop reports it.
  for (; n < 200; ++n) {
    SetAllocFailure(n, false);
    err = SaveRawFile(&fcb, 1, 1, 3, 0);
    // Switched off before the checks, so that an armed failure cannot strike outside the save.
    SetAllocFailure(0, false);
    if (err == noErr)
      break;
    SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
    EXPECT_EQ(folder.readText("KEEP.DAT"), "old contents");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"KEEP.DAT"}));
    EXPECT_EQ(CountLiveAllocations(), before);
  }
  EXPECT_EQ(err, noErr);
  EXPECT_GT(n, 1); // some allocation did fail on the way
  // The save appends, so a single "new" at the end also shows that none of the failed rounds added
  // anything.
  EXPECT_EQ(folder.readText("KEEP.DAT"), "old contentsnew");
}

} // namespace

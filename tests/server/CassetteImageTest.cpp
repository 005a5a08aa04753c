// CassetteImageTest.cpp - cassette blocks, name blocks, and reading and
// writing cassette images.
#include "server/CassetteImage.h"

#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/FCB.h"
#include "tests/support/CassetteTape.h"
#include "tests/support/SaveAndLoad.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = TestBytes;

// A name block whose ASCII and gap flags are both flag.
Bytes nameData(const char *name8, uint8_t type, uint8_t flag, uint16_t exec, uint16_t load) {
  // Takes exec before load, the order in the block itself, while MakeCassetteNameBlock takes load
  // before exec.
  return TapeNameData(name8, type, flag, flag, exec, load);
}

class CassetteImageTest : public FileFormatTest {
protected:
  // The base class gets the cassette saver and opener, so the save and load calls in the tests
  // below work on cassette images.
  CassetteImageTest() : FileFormatTest(SaveCASFile, OpenCASProvider) {}
};

// --- Blocks and name blocks ------------------------------------------------------------------

TEST(CassetteBlocks, BlockIsFramedAndChecksummed) {
  uint8_t buffer[kCassetteMaxBlockSize];
  const Bytes data = {0x10, 0xF0, 0x22};
  // Framing adds six bytes to the data: four in front (0x55, 0x3C, type and length) and two
  // behind, the first of them the checksum. The first two data bytes, 0x10 and 0xF0, already add
  // up to 0x100, so the one-byte sum has to wrap.
  ASSERT_EQ(MakeCassetteBlock(data.data(), 0x01, 3, buffer), 9);
  EXPECT_EQ(Bytes(buffer, buffer + 9), TapeBlock(0x01, data));
  // With length 0 a null data pointer is allowed, and the block is framing only.
  ASSERT_EQ(MakeCassetteBlock(nullptr, 0xFF, 0, buffer), 6);
  EXPECT_EQ(Bytes(buffer, buffer + 6), TapeEndBlock());
  const Bytes full = TestPattern(255);
  // 255 is the largest length the one-byte length field can hold.
  ASSERT_EQ(MakeCassetteBlock(full.data(), 0x01, 255, buffer), 261);
  EXPECT_EQ(Bytes(buffer, buffer + 261), TapeBlock(0x01, full));
}

TEST(CassetteBlocks, NameBlockTakesTheNameBeforeItsExtensions) {
  // The name is padded with blanks or cut to eight characters after at most two extensions have
  // been removed, so "a.b.c.cas" keeps "a.b". For programs the flag depends on the extensions, and
  // case does not matter; data files have it set, and machine code has it clear even with ".txt"
  // in the name.
  struct Case {
    const char *file;
    uint8_t type;
    const char *name8;
    uint8_t flag; // ASCII and gap flag
  } const cases[] = {
      {"prog.bas", 0, "prog    ", 0x00},
      {"Prog.txt.cas", 0, "Prog    ", 0xFF},
      {"PROG.ASC", 0, "PROG    ", 0xFF},
      {"prog.txt.c10", 0, "prog    ", 0x00}, // ".c10" images hold tokenised programs
      {"prog.TXT.C10", 0, "prog    ", 0x00},
      {"code.txt.cas", 2, "code    ", 0x00}, // only programs become text
      {"figures.dat.cas", 1, "figures ", 0xFF},
      {"a.b.c.cas", 0, "a.b     ", 0x00}, // two extensions at most
      {"longername.cas", 4, "longerna", 0x00},
      {"noext", 0, "noext   ", 0x00},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    FileSpec spec = {};
    std::strcpy(spec.name, c.file);
    uint8_t out[kCassetteNameBlockLength];
    MakeCassetteNameBlock(&spec, c.type, 0x1234, 0x5678, out);
    // The 15 bytes are eight for the name, one each for type, ASCII flag and gap flag, then two
    // each for the exec and load addresses.
    EXPECT_EQ(Bytes(out, out + 15), nameData(c.name8, c.type, c.flag, 0x5678, 0x1234));
    CassetteNameBlock parsed = ParseCassetteNameBlock(out);
    EXPECT_EQ(parsed.loadAddress, 0x1234);
    EXPECT_EQ(parsed.execAddress, 0x5678);
  }
}

// --- Saving ------------------------------------------------------------------------------------

TEST_F(CassetteImageTest, MachineCodeImageHasTheTapeLayout) {
  // 600 bytes need three blocks, of 255, 255 and 90 bytes, which follow each other without gaps
  // because the gap flag is clear.
  const Bytes code = TestPattern(600);
  for (bool cas : {false, true}) {
    SCOPED_TRACE(cas ? ".cas" : ".c10");
    const char *name = cas ? "GAME.CAS" : "GAME.C10";
    ASSERT_EQ(save(name, 2, code, 0, 0x4000, 0x4010), noErr);
    // Only the gaps differ between the two extensions; the blocks are the same. The name block
    // carries exec 0x4010 before load 0x4000, although save is given the load address first.
    Bytes expected =
        ConcatBytes({TapeGap(cas), TapeBlock(0x00, nameData("GAME    ", 2, 0x00, 0x4010, 0x4000)),
                     TapeGap(cas), TapeDataBlocks(code, {}), TapeEndBlock()});
    EXPECT_EQ(folder.read(name), expected);
  }
}

TEST_F(CassetteImageTest, DataImageHasAGapAfterEveryBlock) {
  // 300 bytes make blocks of 255 and 45 bytes with a gap after each, the last one included. The
  // load field of the name block is expected to hold the data's length, 300.
  const Bytes data = TestPattern(300);
  ASSERT_EQ(save("LIST.CAS", 1, data), noErr);
  EXPECT_EQ(folder.read("LIST.CAS"),
            ConcatBytes({TapeGap(true), TapeBlock(0x00, nameData("LIST    ", 1, 0xFF, 0, 300)),
                         TapeGap(true), TapeDataBlocks(data, TapeGap(true)), TapeEndBlock()}));

  // Empty data writes no data block at all: the end block comes straight after the name block's
  // gap.
  ASSERT_EQ(save("EMPTY.C10", 1, {}), noErr);
  EXPECT_EQ(folder.read("EMPTY.C10"),
            ConcatBytes({TapeGap(false), TapeBlock(0x00, nameData("EMPTY   ", 1, 0xFF, 0, 0)),
                         TapeGap(false), TapeEndBlock()}));
}

TEST_F(CassetteImageTest, SavedFilesReadBackAsTheyWereSent) {
  // Only the program with ".TXT" before ".CAS" is stored as text, so it comes back as text and
  // with another kind than it was sent with. The 255 bytes of TABLE.ARY fill exactly one block,
  // and the empty file has none.
  const RoundTripCase cases[] = {
      {"PROG.CAS", 0, kTestProgram, kFileKindTokenisedBasic, kTestProgram},
      {"PROG.C10", 0, kTestProgram, kFileKindTokenisedBasic, kTestProgram},
      {"PROG.TXT.CAS", 0, kTestProgram, kFileKindBasicText, ProgramAsText(kTestProgram)},
      {"LOG.CAS", 1, TestPattern(1000), kFileKindData, TestPattern(1000)},
      {"EMPTY.CAS", 1, {}, kFileKindData, {}},
      {"TABLE.ARY", 4, TestPattern(255), kFileKindArray, TestPattern(255)},
  };
  ExpectSavedFilesReadBack(SaveCASFile, OpenCASProvider, folder, cases);
}

TEST_F(CassetteImageTest, MachineCodeIsServedAsOneSegment) {
  const Bytes code = TestPattern(600);
  ASSERT_EQ(save("GAME.C10", 2, code, 0, 0x3000, 0x3003), noErr);
  std::vector<SegmentBlock> blocks;
  Bytes data;
  ASSERT_EQ(ReadSegmentBlocks(OpenCASProvider, folder.spec("GAME.C10"), &blocks, &data), noErr);
  // The three tape blocks are joined into one segment at the load address with the full length of
  // 600. A closing entry of length 0 carries the exec address.
  EXPECT_EQ(blocks, (std::vector<SegmentBlock>{{0x3000, 600}, {0x3003, 0}}));
  EXPECT_EQ(data, code);
}

TEST_F(CassetteImageTest, MachineCodeWithGapsIsServedAsOneSegmentToo) {
  // An image from elsewhere: machine code with the gap flag set.
  const Bytes code = TestPattern(300);
  folder.write(
      "GAPS.CAS",
      ConcatBytes({TapeGap(false), TapeBlock(0x00, nameData("GAPS    ", 2, 0xFF, 0x2001, 0x2000)),
                   TapeGap(false), TapeDataBlocks(code, TapeGap(false)), TapeEndBlock()}));
  std::vector<SegmentBlock> blocks;
  Bytes data;
  ASSERT_EQ(ReadSegmentBlocks(OpenCASProvider, folder.spec("GAPS.CAS"), &blocks, &data), noErr);
  // Gaps between the blocks change nothing for the reader: the blocks of 255 and 45 bytes are
  // still joined into one segment of 300.
  EXPECT_EQ(blocks, (std::vector<SegmentBlock>{{0x2000, 300}, {0x2001, 0}}));
  EXPECT_EQ(data, code);
}

TEST_F(CassetteImageTest, DataBeyond64KIsServedWhole) {
  // A length kept in 16 bits would wrap to 4464 here. Data files have no such limit, unlike
  // machine code, which must fit one segment.
  const Bytes data = TestPattern(70000);
  ASSERT_EQ(save("BIG.CAS", 1, data), noErr);
  LoadResult r = load("BIG.CAS");
  ASSERT_EQ(r.openStatus, noErr);
  EXPECT_EQ(r.readStatus, kStatusEndOfFile);
  // Compared first, so that a cut shows as two plain numbers.
  EXPECT_EQ(r.data.size(), data.size());
  EXPECT_EQ(r.data, data);
}

TEST_F(CassetteImageTest, RefusedSavesWriteNothing) {
  folder.write("OLD.CAS", "old");
  // Graphics have no name block type; machine code must fit one segment.
  EXPECT_EQ(save("OLD.CAS", 8, TestPattern(10)), kVXErrWrongFileType);
  // 65536 is one more than a 16-bit segment length can express.
  EXPECT_EQ(save("OLD.CAS", 2, TestPattern(65536)), kStatusParam);
  // The file existed before both saves, so a refusal has to come before anything in it is
  // replaced.
  EXPECT_EQ(folder.readText("OLD.CAS"), "old");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"OLD.CAS"}));
}

// --- Appending ----------------------------------------------------------------------------------

TEST_F(CassetteImageTest, AppendAddsToAnEarlierDataImage) {
  // The two patterns start differently, so swapped or repeated parts would be noticed.
  const Bytes first = TestPattern(300, 1), second = TestPattern(100, 9);
  ASSERT_EQ(save("LOG.CAS", 1, first), noErr);
  ASSERT_EQ(save("LOG.CAS", 1, second, 1), noErr);
  LoadResult r = load("LOG.CAS");
  ASSERT_EQ(r.openStatus, noErr);
  // The joined data must read as one run, so the first image's end block may not stay between the
  // two parts.
  EXPECT_EQ(r.data, ConcatBytes({first, second}));

  // A missing file and an empty one (made when the append was opened) hold
  // no earlier data: the new data is written alone.
  folder.write("NEW.CAS", "");
  // Appending accepts a file of zero bytes, whereas opening one for reading reports a damaged
  // file.
  for (const char *name : {"NEW.CAS", "NONE.CAS"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(save(name, 1, second, 1), noErr);
    EXPECT_EQ(load(name).data, second);
  }
}

TEST_F(CassetteImageTest, AppendToAnythingButADataImageFailsAndKeepsTheFile) {
  ASSERT_EQ(save("PROG.CAS", 0, kTestProgram), noErr);
  ASSERT_EQ(save("CODE.CAS", 2, TestPattern(20), 0, 0x4000, 0x4000), noErr);
  // There is no leader or block in this file, so it fails as damaged, while the two proper images
  // fail because of their type.
  folder.write("JUNK.CAS", "this is no image");
  struct Case {
    const char *name;
    VXErrorCode expected;
  } const cases[] = {
      {"PROG.CAS", kVXErrWrongFileType},
      {"CODE.CAS", kVXErrWrongFileType},
      {"JUNK.CAS", kVXErrDamagedFile},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes before = folder.read(c.name);
    EXPECT_EQ(save(c.name, 1, TestPattern(50), 1), c.expected);
    EXPECT_EQ(folder.read(c.name), before);
  }
  // Failed appends must not leave a working file behind either.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"CODE.CAS", "JUNK.CAS", "PROG.CAS"}));
}

TEST_F(CassetteImageTest, AppendFailingAtAnyAllocationKeepsTheOldImage) {
  ExpectAppendSurvivesEveryAllocationFailure(SaveCASFile, OpenCASProvider, folder, "LOG.CAS");
}

// --- Damaged images ----------------------------------------------------------------------------

TEST_F(CassetteImageTest, LeaderNeeds81BytesBeforeTheSync) {
  const Bytes rest =
      ConcatBytes({TapeBlock(0x00, nameData("DATA    ", 1, 0xFF, 0, 0)), TapeGap(false), TapeEndBlock()});
  // The name block's own 0x55 counts: 80 in all does not open, 81 does.
  folder.write("SHORT.CAS", ConcatBytes({Bytes(79, 0x55), rest}));
  folder.write("ENOUGH.CAS", ConcatBytes({Bytes(80, 0x55), rest}));
  LoadResult shortLeader = load("SHORT.CAS");
  EXPECT_EQ(shortLeader.openStatus, kVXErrDamagedFile);
  LoadResult enough = load("ENOUGH.CAS");
  EXPECT_EQ(enough.openStatus, noErr);
  EXPECT_EQ(enough.kind, kFileKindData);
}

TEST_F(CassetteImageTest, DamagedImagesAreRefused) {
  // This block is 21 bytes long: 15 of data and six of framing. The offsets used below build on
  // that.
  const Bytes name = TapeBlock(0x00, nameData("DATA    ", 1, 0xFF, 0, 0));
  const Bytes good = ConcatBytes(
      {TapeGap(false), name, TapeGap(false), TapeDataBlocks(TestPattern(300), TapeGap(false)), TapeEndBlock()});
  Bytes badNameSum = good;
  // The gap is 128 bytes and the block's header four, so the checksum behind the 15 data bytes is
  // at offset 147. Flipping one bit is enough to make it wrong.
  badNameSum[128 + 4 + 15] ^= 1; // the name block's checksum
  Bytes badDataSum = good;
  // The first data block starts at 128 + 21 + 128 = 277, and its checksum follows four header
  // bytes and 255 data bytes, at offset 536.
  badDataSum[128 + name.size() + 128 + 4 + 255] ^= 1; // the first data block's checksum
  Bytes wrongType = good;
  // The type follows the eight name characters, at offset 140. Going from 1 to 3 raises the
  // block's sum by 2, so the checksum is raised too; otherwise the image would be refused as
  // damaged before its type mattered.
  wrongType[128 + 4 + 8] = 3;                                     // file type 3 does not exist
  wrongType[128 + 4 + 15] = uint8_t(wrongType[128 + 4 + 15] + 2); // keep the checksum right
  // The cases cover faults in the leader, in single blocks and in the order of blocks. In the last
  // one the length byte 0xC8 promises 200 bytes where only two follow, so the reader must check
  // the length against what is left of the file.
  struct Case {
    const char *name;
    Bytes image;
    VXErrorCode expected;
  } const cases[] = {
      {"empty file", {}, kVXErrDamagedFile},
      {"leader only", TapeGap(true), kVXErrDamagedFile},
      {"no image at all", TestPattern(5000), kVXErrDamagedFile},
      {"bad name block checksum", badNameSum, kVXErrDamagedFile},
      {"bad data block checksum", badDataSum, kVXErrDamagedFile},
      {"name block of 14 bytes",
       ConcatBytes({TapeGap(false), TapeBlock(0x00, Bytes(14, 'A')), TapeGap(false), TapeEndBlock()}),
       kVXErrDamagedFile},
      {"data block before any name block",
       ConcatBytes({TapeGap(false), TapeBlock(0x01, TestPattern(15)), TapeGap(false), TapeEndBlock()}),
       kVXErrDamagedFile},
      {"unknown file type", wrongType, kVXErrWrongFileType},
      {"cut off inside a data block",
       Bytes(good.begin(), good.begin() + 128 + name.size() + 128 + 100), kVXErrDamagedFile},
      {"no end block", Bytes(good.begin(), good.end() - 6), kVXErrDamagedFile},
      {"a second name block inside the data",
       ConcatBytes({TapeGap(false), name, TapeGap(false), name, TapeGap(false), TapeEndBlock()}),
       kVXErrDamagedFile},
      {"block length beyond the end",
       ConcatBytes({TapeGap(false), name, TapeGap(false), Bytes{0x55, 0x3C, 0x01, 0xC8, 1, 2}}),
       kVXErrDamagedFile},
  };
  int64_t live = CountLiveAllocations();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("BAD.CAS", c.image);
    FCB fcb = {};
    FileKind kind;
    fcb.file = folder.spec("BAD.CAS");
    EXPECT_EQ(OpenCASProvider(&fcb.file, &fcb, &kind), c.expected);
    // A refused open leaves no provider and no live allocation, which is why the FCB is not closed
    // here.
    EXPECT_EQ(fcb.provider, nullptr);
    EXPECT_EQ(CountLiveAllocations(), live);
  }
}

TEST_F(CassetteImageTest, MachineCodeBeyondOneSegmentIsDamaged) {
  // Every block of this image is well formed with a correct checksum; only the total of 65536
  // bytes is too much. The reader calls that damaged, while the saver refuses the same size with
  // kStatusParam.
  const Bytes name = TapeBlock(0x00, nameData("HUGE    ", 2, 0x00, 0, 0));
  folder.write("HUGE.CAS", ConcatBytes({TapeGap(false), name, TapeGap(false),
                                        TapeDataBlocks(TestPattern(65536), {}), TapeEndBlock()}));
  EXPECT_EQ(load("HUGE.CAS").openStatus, kVXErrDamagedFile);
}

} // namespace

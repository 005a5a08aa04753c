// SaveRequestsTest.cpp - saving and sequential output over a test line:
// opening (status bytes, the empty file, refused names), the blocks and
// their checksums, storing through the saver of the host file type, and
// what a failure leaves behind.
#include "tests/server/RequestFixture.h"

#include "foundation/Memory.h"
#include "foundation/ErrorStrings.h"
#include "server/Basic.h"
#if VX_MAC
#include "carbon/MacErrors.h"
#include "standin/StandinFiles.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The mode goes out with the save request and decides how the finished data is stored: BASIC
// tokens under a text type become text, machine code is wrapped in a segment with its addresses,
// data is kept as sent.
constexpr uint8_t kBasicMode = 0;
constexpr uint8_t kDataMode = 1;
constexpr uint8_t kMachineCodeMode = 2;

// A tokenised program of one line per entry: link, line number, body, 0;
// the link 0x0000 ends it.
ByteString program(const std::vector<std::pair<uint16_t, ByteString>> &lines) {
  ByteString out;
  for (const auto &[number, body] : lines) {
    // The link only has to differ from 0x0000, which would end the program here; the line number
    // goes high byte first.
    for (uint8_t b : {uint8_t(0x12), uint8_t(0x34), uint8_t(number >> 8), uint8_t(number)})
      out.push_back(b);
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// Builds the log line expected for one block. The verb is all that stands before "rite", so "W"
// gives "Write" and "Retry w" gives "Retry write". File 0, the program save, is logged indented
// and without a number.
std::string writeLog(const char *verb, int fileNumber, const ByteString &block) {
  char text[100];
  if (fileNumber != 0)
    std::snprintf(text, sizeof text, "%srite block to #%d  (Size=%d)  (Checksum=$%04X)" VX_LINE_END, verb,
                  fileNumber, int(block.size()), unsigned(SerialClient::checksum(block)));
  else
    std::snprintf(text, sizeof text, "  %srite block  (Size=%d)  (Checksum=$%04X)" VX_LINE_END, verb,
                  int(block.size()), unsigned(SerialClient::checksum(block)));
  return text;
}

// Gives the tests their suite name; the client, the served folder, the engine and the recording
// host come from RequestTest.
class SaveRequests : public RequestTest {};

TEST_F(SaveRequests, SavesABasicProgramAsTextWithEveryStepLogged) {
  // Token 0x86 must come out as PRINT and 0x81 as GOTO; the other body bytes are plain characters
  // that pass through unchanged.
  ByteString tokens = program({{10, {0x86, ' ', '"', 'H', 'I', '"'}}, {20, {0x81, ' ', '1', '0'}}});
  EXPECT_EQ(client.save(kBasicMode, "PROG", 0x1234, 0x0000), kClientStatusOK);
  // The empty file is there as soon as the save is open.
  EXPECT_TRUE(folder.exists("PROG.bas"));
  EXPECT_EQ(folder.read("PROG.bas"), ByteString{});
  // A data block is answered with its checksum but only kept in memory.
  EXPECT_EQ(client.writeBlock(0, tokens), SerialClient::checksum(tokens));
  // The empty block ends the file and sets off the store. Its checksum is 0, so a reply of 0 also
  // says that the store succeeded.
  EXPECT_EQ(client.writeBlock(0, {}), 0x0000);
  EXPECT_EQ(folder.readText("PROG.bas"),
            std::string("10 PRINT \"HI\"") + kLineEnd + "20 GOTO 10" + kLineEnd);
  // The whole log is compared, so an additional line or a changed order fails here as well.
  EXPECT_EQ(log(), "Open \"PROG\" for Saving  (Mode=00)  (Status=0)" VX_LINE_END
                   "  Host Path:  " + hostPath("PROG.bas") + VX_LINE_END +
                   writeLog("W", 0, tokens) + writeLog("W", 0, {}));
  EXPECT_EQ(engine->fcbs[0].data, nullptr); // stored and closed
}

TEST_F(SaveRequests, SavesMachineCodeAsOneSegment) {
  // The third argument is the start address and the fourth the load address, as the stored bytes
  // show: 00, length 00 03, load address 40 00, the data, then FF 00 00 and start address 40 02.
  EXPECT_EQ(client.save(kMachineCodeMode, "CODE", 0x4002, 0x4000), kClientStatusOK);
  EXPECT_TRUE(client.sendFile(0, ByteString{1, 2, 3}));
  EXPECT_EQ(folder.read("CODE.bin"),
            (ByteString{0x00, 0x00, 0x03, 0x40, 0x00, 1, 2, 3, 0xFF, 0x00, 0x00, 0x40, 0x02}));
}

TEST_F(SaveRequests, WritesOutputAndAppendsToDataFiles) {
  ByteString first = Pattern(1500, 1);
  // The open byte holds the direction in its top bits and the file number below: 0x81 is output as
  // #1, 0xC2 appending as #2, 0x42 input as #2.
  EXPECT_EQ(client.open(0x81, "NOTES"), kClientStatusOK);
  // With blocks of 700 bytes the 1500 bytes go out as 700, 700 and 100, followed by the empty
  // block that stores them.
  EXPECT_TRUE(client.sendFile(1, first, 700));
  EXPECT_EQ(folder.read("NOTES.dat"), first);
  EXPECT_TRUE(log().starts_with("Open \"NOTES\" for Output as #1  (Status=0)" VX_LINE_END)) << log();
  EXPECT_NE(log().find(writeLog("W", 1, ByteString(first.begin(), first.begin() + 700))),
            std::string::npos);

  // Without this the log would still begin with the first open, and the check of the second one
  // below would fail.
  host->clear();
  ByteString more = BytesOf("and more");
  // The name differs in case from the stored NOTES.dat and must still find it.
  EXPECT_EQ(client.open(0xC2, "notes.DAT"), kClientStatusOK);
  EXPECT_TRUE(log().starts_with("Open \"notes.DAT\" for Appending as #2  (Status=0)" VX_LINE_END)) << log();
  EXPECT_TRUE(client.sendFile(2, more));
  ByteString both = first;
  both.insert(both.end(), more.begin(), more.end());
  // The host's spelling of the name is kept: no second file.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"NOTES.dat"});
  EXPECT_EQ(folder.read("NOTES.dat"), both);
}

TEST_F(SaveRequests, AppendingToANewImageOrRecordingStoresTheNewDataAlone) {
  // The open makes the file empty; the store must not take that empty file
  // for a damaged earlier image or recording.
  for (const char *name : {"LOG.CAS", "LOG.WAV"}) {
    SCOPED_TRACE(name);
    ByteString data = BytesOf(std::string("first record of ") + name);
    EXPECT_EQ(client.open(0xC3, name), kClientStatusOK);
    EXPECT_TRUE(client.sendFile(3, data));
    EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
    // Reading back through the server as input #4 takes the data out of its container again, so
    // the test need not know the layout of an image or a recording.
    ClientLoad load = client.loadFile(0x44, name);
    EXPECT_FALSE(load.failure);
    EXPECT_EQ(load.data(), data);
  }
}

TEST_F(SaveRequests, RewriteReplacesTheWaitingBlock) {
  EXPECT_EQ(client.open(0x81, "SEQ"), kClientStatusOK);
  EXPECT_EQ(client.writeBlock(1, BytesOf("first ")), SerialClient::checksum(BytesOf("first ")));
  // A new block makes the one before it join the data and then waits itself, so "first " is now
  // fixed and "wrong" can still be replaced.
  EXPECT_EQ(client.writeBlock(1, BytesOf("wrong")), SerialClient::checksum(BytesOf("wrong")));
  // The flag marks a retry, which takes the place of the waiting block instead of letting it join.
  // "wrong" is dropped and the result is "first right", not "first wrongright".
  EXPECT_EQ(client.writeBlock(1, BytesOf("right"), true), SerialClient::checksum(BytesOf("right")));
  EXPECT_EQ(client.writeBlock(1, {}), 0);
  EXPECT_EQ(folder.readText("SEQ.dat"), "first right");
  EXPECT_NE(log().find(writeLog("Retry w", 1, BytesOf("right"))), std::string::npos) << log();
}

TEST_F(SaveRequests, ABlockThatArrivesShortIsAnsweredWithAWrongChecksum) {
  EXPECT_EQ(client.save(kDataMode, "DATA.DAT", 0, 0), kClientStatusOK);
  ByteString block = Pattern(100, 7);
  // Announce 100 bytes, send 50: the reply comes after the time-out.
  ByteString request = {'!', 'W', 0, 0, 100};
  // The header gives file number 0 and the size 100, high byte first; only half of the promised
  // bytes follow.
  request.insert(request.end(), block.begin(), block.begin() + 50);
  host->clear();
  client.sendRaw(request);
  ByteString half(block.begin(), block.begin() + 50);
  // The bytes that never came count as zeros in the sum.
  half.resize(100, 0);
  // Flipping every second bit guarantees a value other than the checksum of the padded block.
  uint16_t wrong = SerialClient::checksum(half) ^ 0x5555;
  EXPECT_EQ(client.reply(2), (ByteString{uint8_t(wrong >> 8), uint8_t(wrong)}));
  // A broken block is not logged; only the reply tells of it.
  EXPECT_EQ(log(), "");
  // Sent again whole, the block replaces the broken one.
  EXPECT_EQ(client.writeBlock(0, block, true), SerialClient::checksum(block));
  EXPECT_EQ(client.writeBlock(0, {}), 0);
  EXPECT_EQ(folder.read("DATA.DAT"), block);
}

TEST_F(SaveRequests, BlocksForNoOpenSaveAreReadAwayWithoutReply) {
  static const struct {
    const char *name;
    uint8_t fileNumber;
    uint16_t size;
  } kCases[] = {
      {"a file number never opened", 5, 10},
      {"a file number above 15", 16, 10},
      {"a block above 1024 bytes", 1, 1025},
  };
  // File 1 must be open so that the case of 1025 bytes is refused for its size alone and not for
  // its file number.
  ASSERT_EQ(client.open(0x81, "OPEN"), kClientStatusOK);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // The data bytes contain a request of their own: flushed, never served.
    ByteString request = {'!', 'W', c.fileNumber, uint8_t(c.size >> 8), uint8_t(c.size)};
    // If the server went on reading requests in the refused data, "!PX" would print an X, which
    // the check of the printed text would catch.
    ByteString data(c.size, '!');
    data[0] = '!';
    data[1] = 'P';
    data[2] = 'X';
    request.insert(request.end(), data.begin(), data.end());
    client.sendRaw(request);
    EXPECT_TRUE(client.anyReply(50).empty());
    EXPECT_EQ(host->printed, "");
  }
  // The open file is unharmed.
  EXPECT_TRUE(client.sendFile(1, BytesOf("ok")));
  EXPECT_EQ(folder.readText("OPEN.dat"), "ok");
}

TEST_F(SaveRequests, RefusedSavesAnswerTheirStatusAndThrowBlocksAway) {
  // The cases spell this folder "locked", so they also need the directory lookup to ignore case.
  DirPath *locked = serveSubfolder("Locked", true);
  ASSERT_NE(locked, nullptr);
  std::filesystem::create_directory(folder.hostPath("FOLDER.DAT"));
  // A BASIC save of "DIR" gets the extension .bas and so meets this folder, although the client
  // never named it in full.
  std::filesystem::create_directory(folder.hostPath("DIR.bas"));
  static const struct {
    const char *name;
    const char *path;
    uint8_t status;
  } kCases[] = {
      {"a locked directory", "locked/X", kClientStatusLocked},
      {"an unlisted directory", "nowhere/X", kClientStatusBadSavePath},
      {"no file name", "", kClientStatusBadSavePath},
      {"an empty file part", "locked/", kClientStatusBadSavePath},
      {"the parent folder", "..", kClientStatusBadSavePath},
      {"a climb out of the folder", "..\\X", kClientStatusBadSavePath},
      {"a drive letter", "C:X", kClientStatusBadSavePath},
      {"a colon", "A:B", kClientStatusBadSavePath},
      {"a device name", "PRN", kClientStatusBadSavePath},
      {"a device name with extension", "com1.dat", kClientStatusBadSavePath},
      {"a control character", "X\x01", kClientStatusBadSavePath},
      {"an existing folder", "FOLDER.DAT", kClientStatusError},
      {"a folder under the default extension", "DIR", kClientStatusError},
  };
  // Taken after the folders above are made, so that only what a refused save leaves behind can
  // change the list.
  std::vector<std::string> before = folder.names();
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    host->clear();
    EXPECT_EQ(client.save(kBasicMode, c.path, 0, 0), c.status);
    char line[40];
    // Only the end of the log is compared, since what comes before it varies with the path.
    std::snprintf(line, sizeof line, "  (Status=%d)" VX_LINE_END, int(c.status));
    EXPECT_TRUE(log().ends_with(line)) << log();
    EXPECT_EQ(engine->fcbs[0].data, nullptr);
    // A client that ignores the status and sends its block anyway gets no answer, and no save is
    // open to take the two bytes.
    client.sendRaw(ByteString{'!', 'W', 0, 0, 2, 'a', 'b'});
    EXPECT_TRUE(client.anyReply(50).empty());
  }
  EXPECT_EQ(folder.names(), before);
  // The first case aimed at a file inside this folder, so it is looked at separately.
  EXPECT_TRUE(std::filesystem::is_empty(folder.hostPath("Locked")));
}

TEST_F(SaveRequests, AFileOpenForWritingIsBusy) {
  folder.write("HELD.DAT", BytesOf("kept"));
  FileSpec spec = folder.spec("HELD.DAT");
  FileRef held = kNoFileRef;
  // The test itself holds the file open, which is what the client's open must run into.
  ASSERT_EQ(OpenDataFile(&spec, false, &held), noErr);
  EXPECT_EQ(client.open(0x81, "HELD"), kClientStatusBusy);
  EXPECT_TRUE(log().ends_with("  (Status=52)" VX_LINE_END)) << log();
  // A refused open must leave the FCB without data, or later blocks for #1 would find a save.
  EXPECT_EQ(engine->fcbs[1].data, nullptr);
  (void)CloseAndOrFlushDataFile(held, true, false);
  EXPECT_EQ(folder.read("HELD.DAT"), BytesOf("kept"));
  EXPECT_EQ(client.open(0x81, "HELD"), kClientStatusOK); // free again
}

TEST_F(SaveRequests, OpeningASaveOverAFileLeavesItUntouched) {
  // The test that the file can be written must not write to it: the old
  // file keeps its bytes and its modification time until the store.
  folder.write("OLD.DAT", BytesOf("old contents"));
  auto path = folder.hostPath("OLD.DAT");
  // A year back is far beyond the resolution of file times, so even a write of the same bytes
  // would show.
  auto longAgo = std::filesystem::last_write_time(path) - std::chrono::hours(24 * 365);
  std::filesystem::last_write_time(path, longAgo);
  EXPECT_EQ(client.open(0x81, "OLD.DAT"), kClientStatusOK);
  EXPECT_EQ(folder.read("OLD.DAT"), BytesOf("old contents"));
  EXPECT_EQ(std::filesystem::last_write_time(path), longAgo);
#if VX_MAC
  // Nor does a write or a cut that would fail reach it.
  for (const char *call : {"FSWriteFork", "FSSetForkSize"}) {
    SCOPED_TRACE(call);
    StandinFailNextCall(call, ioErr);
    EXPECT_EQ(client.open(0x82, "OLD.DAT"), kClientStatusOK);
    // The open should not have used up the prepared failure; it is taken back here so that it
    // cannot strike a later call.
    StandinFailNextCall(call, noErr);
    EXPECT_EQ(folder.read("OLD.DAT"), BytesOf("old contents"));
  }
#endif
}

#if VX_MAC
TEST_F(SaveRequests, ALockedOrWriteProtectedVolumeRefusesTheSave) {
  // The temporary folders live on the stand-in's volume "Disk".
  static const struct {
    const char *name;
    bool hardware;
    bool software;
  } kCases[] = {
      {"write-protected", true, false},
      {"locked", false, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StandinSetLocked("Disk", c.hardware, c.software));
    // The status is kept and checked only after the volume is unlocked again, so that the lock
    // does not outlast the request it is meant for.
    std::optional<uint8_t> status = client.save(kBasicMode, "NEW", 0, 0);
    ASSERT_TRUE(StandinSetLocked("Disk", false, false));
    EXPECT_EQ(status, kClientStatusLocked);
    EXPECT_EQ(engine->fcbs[0].data, nullptr);
  }
  // The save must be refused before the usual empty file is made.
  EXPECT_FALSE(folder.exists("NEW.bas"));
}
#endif

TEST_F(SaveRequests, ChoosesTheSaverByExtensionThenByType) {
  ByteString tokens = program({{10, {0x8A}}});
  static const struct {
    const char *name;
    const char *path;
    const char *stored;
    bool cassetteImage;
  } kCases[] = {
      {"an image by its extension in capitals", "GAME.CAS", "GAME.CAS", true},
      {"text under an unknown extension", "GAME.XYZ", "GAME.XYZ", false},
      {"text by default", "GAME", "GAME.bas", false},
  };
  // The cases share one folder: by the last one GAME.CAS and GAME.XYZ exist, and plain "GAME" must
  // still go to GAME.bas.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.save(kBasicMode, c.path, 0, 0), kClientStatusOK);
    EXPECT_TRUE(client.sendFile(0, tokens));
    ByteString stored = folder.read(c.stored);
    ASSERT_FALSE(stored.empty());
    if (c.cassetteImage) {
      // Either first byte is accepted; whether the image is usable is left to the load that
      // follows.
      EXPECT_EQ(stored[0] == 0x55 || stored[0] == 0x00, true);
      ClientLoad load = client.loadFile(kBasicMode, c.path);
      EXPECT_FALSE(load.failure);
    } else {
      // The single token 0x8A is listed as NEXT after its line number, which shows that the tokens
      // were turned into text.
      EXPECT_EQ(std::string(stored.begin(), stored.end()), std::string("10 NEXT") + kLineEnd);
    }
  }
}

TEST_F(SaveRequests, AFailedStoreIsAnsweredAsAMismatchAndKeepsTheData) {
  // A BASIC image cannot take appended data.
  EXPECT_EQ(client.save(kBasicMode, "PROG.CAS", 0, 0), kClientStatusOK);
  EXPECT_TRUE(client.sendFile(0, program({{10, {0x8A}}})));
  ByteString image = folder.read("PROG.CAS");
  ASSERT_FALSE(image.empty());
  host->clear();
  // The open succeeds because the kind of the old image comes into play only at the store.
  EXPECT_EQ(client.open(0xC1, "PROG.CAS"), kClientStatusOK);
  EXPECT_EQ(client.writeBlock(1, BytesOf("data")), SerialClient::checksum(BytesOf("data")));
  // The client is not told that the file was stored: the empty block's
  // reply is the mismatch that makes it try again.
  EXPECT_EQ(client.writeBlock(1, {}), kChecksumMismatch);
  char text[kErrorStringSize];
  ASSERT_TRUE(VXGetErrorString(kVXErrWrongFileType, text));
  std::string error = std::string("  ERROR storing host file:  ") + text + VX_LINE_END;
  EXPECT_TRUE(log().ends_with(writeLog("W", 1, {}) + error)) << log();
  // The first and the last "ERROR" are the same one, so the failure was logged once.
  EXPECT_EQ(log().find("ERROR"), log().rfind("ERROR"));
  // The FCB keeps the data; the retry of the empty block stores again, and
  // each failed store is logged once.
  ASSERT_NE(engine->fcbs[1].data, nullptr);
  // The four bytes are "data": the waiting block had joined before the store was tried.
  EXPECT_EQ(SizeOfHandle(engine->fcbs[1].data), 4);
  host->clear();
  EXPECT_EQ(client.writeBlock(1, {}, true), kChecksumMismatch);
  // The retry must not add the data a second time, and with the log cleared its two lines are all
  // there is.
  EXPECT_EQ(log(), writeLog("Retry w", 1, {}) + error);
  EXPECT_EQ(folder.read("PROG.CAS"), image);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"PROG.CAS"}); // no temporary file is left
}

#if VX_MAC
TEST_F(SaveRequests, AStoreThatFailsOnAFullDiskSucceedsWhenTriedAgain) {
  folder.write("KEEP.DAT", BytesOf("old contents"));
  ByteString data = Pattern(1500, 4);
  EXPECT_EQ(client.open(0x81, "KEEP.DAT"), kClientStatusOK);
  // The file is sent as 1000 and 500 bytes, so the later retry has to store data from more than
  // one block.
  EXPECT_EQ(client.writeBlock(1, ByteString(data.begin(), data.begin() + 1000)),
            SerialClient::checksum(ByteString(data.begin(), data.begin() + 1000)));
  EXPECT_EQ(client.writeBlock(1, ByteString(data.begin() + 1000, data.end())),
            SerialClient::checksum(ByteString(data.begin() + 1000, data.end())));
  // The failure is set up after the blocks, so it hits the store and not the open.
  StandinFailNextCall("FSWriteFork", dskFulErr);
  EXPECT_EQ(client.writeBlock(1, {}), kChecksumMismatch);
  // A failed store must not have touched the old file, which is the only copy on disk until the
  // new one is complete.
  EXPECT_EQ(folder.read("KEEP.DAT"), BytesOf("old contents"));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"KEEP.DAT"});
  // Room again: the retry stores the whole file and is answered 00 00.
  EXPECT_EQ(client.writeBlock(1, {}, true), 0);
  EXPECT_EQ(folder.read("KEEP.DAT"), data);
  // The FCB gives up its data only once the store has succeeded.
  EXPECT_EQ(engine->fcbs[1].data, nullptr);
  EXPECT_EQ(log().find("ERROR"), log().rfind("ERROR")) << log();
}
#endif

TEST_F(SaveRequests, DataThatCannotBeKeptEndsTheSaveWithoutReply) {
  EXPECT_EQ(client.open(0x81, "BIG"), kClientStatusOK);
  // 1024 bytes is the largest block accepted. It only waits for now, so the data has not had to
  // grow yet.
  EXPECT_EQ(client.writeBlock(1, Pattern(1024, 1)), SerialClient::checksum(Pattern(1024, 1)));
  // The next block makes the waiting one join the data, which cannot grow.
  host->clear();
  SetAllocFailure(1, true);
  ByteString request = {'!', 'W', 1, 0, 4, 'm', 'o', 'r', 'e'};
  client.sendRaw(request);
  // Allocation works again before the checks, so the failure covers just the one request.
  SetAllocFailure(0, false);
  EXPECT_TRUE(client.anyReply(50).empty());
  char text[kErrorStringSize];
  ASSERT_TRUE(VXGetErrorString(kStatusNoMemory, text));
  // The error stands alone: the block that could not be taken gets no write line of its own.
  EXPECT_EQ(log(), std::string("  ERROR storing host file:  ") + text + VX_LINE_END);
  // Unlike a failed store, which keeps the data for a retry, this failure gives up the save,
  // because part of the file would be missing.
  EXPECT_EQ(engine->fcbs[1].data, nullptr);
  // The file stays as the open made it, and later blocks find no save.
  client.sendRaw(ByteString{'!', 'W', 1, 0, 0});
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(folder.read("BIG.dat"), ByteString{});
}

TEST_F(SaveRequests, ClosingTheEngineDropsUnfinishedFiles) {
  folder.write("IN.DAT", Pattern(3000, 2));
  // Counted before anything is opened, so whatever the two files allocate has to be gone again
  // after the close.
  int64_t before = CountLiveAllocations();
  EXPECT_EQ(client.open(0x81, "HALF"), kClientStatusOK);
  EXPECT_TRUE(client.writeBlock(1, Pattern(1024, 3)));
  // The second block makes the first join the data, so both joined data and a waiting block exist
  // when the engine closes.
  EXPECT_TRUE(client.writeBlock(1, Pattern(1024, 4)));
  EXPECT_EQ(client.open(0x42, "IN"), kClientStatusOK);
  // Reading one block leaves the input file half read, so the close has to clean up a load as well
  // as a save.
  EXPECT_TRUE(client.next(2));
  CloseAllFCBs(engine.get());
  EXPECT_EQ(CountLiveAllocations(), before);
  // Closing does not store: the 2048 bytes are dropped and the file stays empty, as the open made
  // it.
  EXPECT_EQ(folder.read("HALF.dat"), ByteString{});
}

} // namespace

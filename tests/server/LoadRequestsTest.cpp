// LoadRequestsTest.cpp - loading and sequential input over a test line: the
// choice of opener by extension and type, provider chains, block headers,
// block data, end and failure headers, and the log lines.
#include "tests/server/RequestFixture.h"

#include "server/Basic.h"
#include "server/Providers.h"
#include "tests/support/ByteProvider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#if VX_MAC
#include <fcntl.h>
#include <unistd.h>
#endif
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Plays the client's side of loads and sequential input against the engine. A test writes files to
// the temporary folder and opens one with "L" or an open request. It then asks for further block
// headers with "N" and for a block's bytes with "G". Loads use file control block 0, numbered
// files the block of their number, and a null provider there shows that the file was closed. The
// host's log keeps growing until host->clear(), so tests clear it before checking a later step.
constexpr uint8_t kBasicMode = 0;
constexpr uint8_t kMachineCodeMode = 2;
constexpr uint8_t kArrayMode = 4;

// The client's form of a BASIC text: what the tokeniser makes of it.
ByteString tokenised(std::string_view text) {
  // The parentheses zero the record, so CloseFCB finds null members, not random ones, if the
  // provider could not be made.
  FCB *fcb = new FCB();
  fcb->provider = MakeByteProvider(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
  ByteString out;
  // AttachCrunchProvider puts the tokeniser on top of the chain in fcb->provider, so the reads
  // below deliver tokens instead of text. If either step fails the result is empty.
  if (fcb->provider && AttachCrunchProvider(fcb) == noErr) {
    uint8_t buffer[256];
    int32_t got = 0;
    // Stops at the end of the data or at the first error. For a text with a bad line, the result
    // is what was read before the failing call.
    while (ReadFromProvider(fcb->provider, buffer, sizeof buffer, &got) == noErr && got > 0)
      out.insert(out.end(), buffer, buffer + got);
  }
  // Deleting the record does not release the chain it points to, so the close has to come first.
  CloseFCB(fcb);
  delete fcb;
  return out;
}

// Builds one segment record: a 0 byte, then the length and the load address, both high byte first,
// then the body. 300 bytes for $4000 start with 00 01 2C 40 00. The length field has 16 bits, so a
// body must stay below 65536 bytes.
ByteString segment(uint16_t address, const ByteString &body) {
  ByteString out = {0x00, uint8_t(body.size() >> 8), uint8_t(body.size()), uint8_t(address >> 8),
                    uint8_t(address)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The part of the log line that loads and numbered files share; the caller puts the text before
// it. With a five-digit size the line is still well under 80 characters.
std::string blockLog(const ClientBlockHeader &h) {
  char text[80];
  std::snprintf(text, sizeof text, "(Size=%d)  (Address=$%04X)  (Checksum=$%04X)" VX_LINE_END, int(h.size),
                unsigned(h.address), unsigned(h.checksum));
  return text;
}

class LoadRequests : public RequestTest {};

TEST_F(LoadRequests, LoadsBasicTextTokenisedWithEveryStepLogged) {
  // Lines end in a carriage return alone. The program is far shorter than 1024 bytes, so it
  // arrives in a single block.
  const std::string text = "10 PRINT \"HI\"\r20 GOTO 10\r";
  folder.write("GAME.BAS", text);
  // The answer to "L" is already the header of the first block. The name is sent in lower case and
  // without an extension, so the engine has to find GAME.BAS by itself.
  std::optional<ClientBlockHeader> first = client.load(kBasicMode, "game");
  ASSERT_TRUE(first);
  ByteString program = tokenised(text);
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(*first, (ClientBlockHeader{0, uint16_t(program.size()), SerialClient::checksum(program)}));
  EXPECT_EQ(client.blockData(0, first->size), program);
  EXPECT_EQ(client.blockData(0, first->size), program); // "G" again sends the same block
  std::optional<ClientBlockHeader> end = client.next(0);
  // A header of size 0 ends the file. Its address is the one after the last byte, and its third
  // field carries a status in place of a checksum, here 0 for a normal end.
  EXPECT_EQ(end, (ClientBlockHeader{uint16_t(program.size()), 0, 0}));
  // The block is logged once although it was fetched twice, since "G" adds no line when it
  // succeeds. "Prepare Block" comes from the load and "Prepare block" from "N"; the capital is
  // part of what is compared.
  EXPECT_EQ(log(), "Open \"game\" for Loading  (Mode=00)  (Status=0)" VX_LINE_END
                   "  Host Path:  " + hostPath("GAME.BAS") + VX_LINE_END
                   "  Prepare Block  " + blockLog(*first) +
                   "  Prepare block  (EOF)" VX_LINE_END);
  // The end closed the file: "N" and "G" find nothing now.
  host->clear();
  // The s suffix keeps the zero bytes in the string; a plain literal would end at the first one.
  // Only "G" leaves a log line for a closed file, "N" is silent.
  client.sendRaw("!N\x00!G\x00"s);
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(log(), "Get Data request for unopened file" VX_LINE_END);
}

TEST_F(LoadRequests, AHostPathTooLongForTheLogLineIsCutNotLeftOut) {
  // A folder path of about 240 characters and a file name of 60: the line
  // is longer than a log text may be.
  size_t base = FolderPathText(folder).size();
  // Also keeps 236 - base below from wrapping around, as both are unsigned.
  ASSERT_LT(base, 200u);
  // "LONG" and the filler make 240 - base characters, which brings the folder's path to about 240
  // whatever the length of the temporary folder's own path.
  std::string sub = "LONG" + std::string(236 - base, 'x');
  DirPath *dir = serveSubfolder(sub);
  ASSERT_NE(dir, nullptr);
  std::string name = std::string(56, 'p') + ".gra";
  std::filesystem::path file = folder.hostPath(sub) / name;
  ASSERT_TRUE(std::ofstream(file).put('x').good());
  // The folder text ends in a backslash on Windows, so the separator is added only elsewhere.
  std::string fullPath = FolderPathText(folder, sub) + (VX_WINDOWS ? "" : "/") + name;
  ASSERT_GT(fullPath.size(), size_t(kMaxLogTextLength));

  // The directory is asked for by the name the server gave it for the client, not by the long name
  // on the disk.
  ASSERT_TRUE(client.load(8, std::string(dir->clientName) + "/" + name));
  std::string line;
  for (const std::string &text : host->logTexts)
    if (text.starts_with("  Host Path:  "))
      line = text;
  // The cut line fills the limit exactly, and the line end counts towards it. The path therefore
  // loses characters at its end to make room for the line end.
  ASSERT_EQ(line.size(), size_t(kMaxLogTextLength)) << log();
  EXPECT_TRUE(line.ends_with(kLineEnd));
  // 14 is the length of "  Host Path:  ". What lies between it and the line end must be an
  // unchanged beginning of the full path.
  std::string shown = line.substr(14, line.size() - 14 - std::strlen(kLineEnd));
  EXPECT_EQ(shown, fullPath.substr(0, shown.size()));
}

TEST_F(LoadRequests, BlocksFollowEachOtherInAddress) {
  std::string text;
  // 200 lines of about 30 bytes each, enough for several blocks of 1024 bytes.
  for (int line = 10; line <= 2000; line += 10)
    text += std::to_string(line) + " PRINT \"A LINE OF SOME LENGTH\"\r";
  folder.write("LONG.BAS", text);
  ClientLoad load = client.loadFile(kBasicMode, "LONG");
  ASSERT_FALSE(load.failure);
  ASSERT_GE(load.blocks.size(), 3u);
  uint16_t address = 0;
  for (size_t i = 0; i < load.blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(load.blocks[i].address, address);
    // Blocks before the last must be full; the last holds the remainder and is not checked for
    // size.
    if (i + 1 < load.blocks.size()) {
      EXPECT_EQ(load.blocks[i].data.size(), 1024u);
    }
    // The expected addresses run 0, 1024, 2048 and so on, in 16 bits like the header's field. The
    // end header must then name the address after the last block.
    address = uint16_t(address + load.blocks[i].data.size());
  }
  EXPECT_EQ(load.end.address, address);
  EXPECT_EQ(load.data(), tokenised(text));
}

TEST_F(LoadRequests, ChoosesTheFileByExtensionAndType) {
  folder.write("BOTH.cas", CassetteImageBytes(0, 0, BytesOf("image")));
  folder.write("BOTH.bas", "10 END\r");
  folder.write("NOTES.txt", "10 REM TEXT\r");
  // A cassette image despite its extension, so the array load succeeds only if the contents are
  // read as an image.
  folder.write("ARR.txt", CassetteImageBytes(4, 0, BytesOf("array data")));
  folder.write("REAL.DAT", "plain data");
  // Status 0 means that the data is compared, any other value that the load must fail with it.
  // BOTH.bas exists in the folder, so "nowhere/BOTH", "../BOTH.bas" and "C:BOTH.bas" would succeed
  // if the engine just dropped the part before the name.
  static const struct {
    const char *name;
    const char *path;
    uint8_t mode;
    uint8_t status;
    ByteString data;
  } kCases[] = {
      {"the first fitting extension wins", "BOTH", kBasicMode, 0, tokenised("10 END\r")},
      {"a given extension is taken", "BOTH.CAS", kBasicMode, 0, BytesOf("image")},
      {"capitals match a row", "both.BAS", kBasicMode, 0, tokenised("10 END\r")},
      {"an unknown extension is BASIC text", "NOTES.TXT", kBasicMode, 0, tokenised("10 REM TEXT\r")},
      {"an unknown extension is an image for arrays", "arr.txt", kArrayMode, 0, BytesOf("array data")},
      {"a plain file cannot be an array", "REAL.DAT", kArrayMode, kClientStatusWrongKind, {}},
      {"a missing file with extension", "MISSING.BAS", kBasicMode, kClientStatusNotFound, {}},
      {"a missing file without extension", "MISSING", kBasicMode, kClientStatusNotFound, {}},
      {"the empty name", "", kBasicMode, kClientStatusNotFound, {}},
      {"an unlisted directory", "nowhere/BOTH", kBasicMode, kClientStatusNotFound, {}},
      {"a name that leaves the folder", "../BOTH.bas", kBasicMode, kClientStatusNotFound, {}},
      {"a device name", "CON.bas", kBasicMode, kClientStatusNotFound, {}},
      {"a drive letter", "C:BOTH.bas", kBasicMode, kClientStatusNotFound, {}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ClientLoad load = client.loadFile(c.mode, c.path);
    if (c.status == 0) {
      EXPECT_FALSE(load.failure);
      EXPECT_EQ(load.data(), c.data);
    } else {
      EXPECT_EQ(load.failure, c.status);
      EXPECT_EQ(load.end, (ClientBlockHeader{0, 0, c.status}));
      EXPECT_EQ(engine->fcbs[0].provider, nullptr);
    }
  }
}

TEST_F(LoadRequests, FailedLoadAnswersFiveZerosAndTheStatus) {
  // The first zero is the mode, the second ends the empty name.
  client.sendRaw("!L\x00\x00"s);
  // The six bytes are address, size and checksum, two bytes each, and the status sits in the last
  // one. This is the same header that the other tests see as {0, 0, status}.
  EXPECT_EQ(client.reply(6), (ByteString{0, 0, 0, 0, 0, kClientStatusNotFound}));
  EXPECT_EQ(log(), "Open \"\" for Loading  (Mode=00)  (Status=40)" VX_LINE_END);
}

TEST_F(LoadRequests, MachineCodeIsReadSegmentBySegment) {
  ByteString file = segment(0x4000, Pattern(300, 1));
  ByteString second = segment(0x6000, Pattern(10, 2));
  file.insert(file.end(), second.begin(), second.end());
  // The end record: a non-zero first byte, two bytes of length, then the exec address $4002, high
  // byte first.
  for (uint8_t b : {0xFF, 0x00, 0x00, 0x40, 0x02})
    file.push_back(b);
  folder.write("ROCKET.BIN", file);
  ClientLoad load = client.loadFile(kMachineCodeMode, "ROCKET");
  ASSERT_FALSE(load.failure);
  // The first segment leaves 724 bytes of a 1024-byte block free, yet the second starts a block of
  // its own because its address does not follow on.
  ASSERT_EQ(load.blocks.size(), 2u);
  EXPECT_EQ(load.blocks[0].address, 0x4000);
  EXPECT_EQ(load.blocks[0].data, Pattern(300, 1));
  EXPECT_EQ(load.blocks[1].address, 0x6000);
  EXPECT_EQ(load.blocks[1].data, Pattern(10, 2));
  EXPECT_EQ(load.end, (ClientBlockHeader{0x4002, 0, 0})); // the exec address
}

TEST_F(LoadRequests, UnsegmentedMachineCodeEndsAtOnce) {
  // A first byte other than 0x00 is an end record: the address is the exec
  // address in bytes 4 and 5.
  folder.write("RAW.BIN", ByteString{0xC3, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0x00});
  std::optional<ClientBlockHeader> h = client.load(kMachineCodeMode, "RAW.BIN");
  // The very first header is already the end header, so there is no block to fetch and the load
  // itself logs the end.
  EXPECT_EQ(h, (ClientBlockHeader{0xABCD, 0, 0}));
  EXPECT_TRUE(log().ends_with("  Prepare Block  (EOF)" VX_LINE_END)) << log();
}

TEST_F(LoadRequests, InputFilesComeIn256ByteBlocks) {
  ByteString data = Pattern(600, 3);
  folder.write("DATA.DAT", data);
  // 0x43 is input (0x40) on file number 3. Opening answers with a status byte alone and prepares
  // no block, so the first block is made by the first "N".
  EXPECT_EQ(client.open(0x43, "DATA"), kClientStatusOK);
  EXPECT_EQ(log(), "Open \"DATA\" for Input as #3  (Status=0)" VX_LINE_END
                   "  Host Path:  " + hostPath("DATA.DAT") + VX_LINE_END);
  host->clear();
  ClientLoad load = client.readFile(3);
  ASSERT_FALSE(load.failure);
  // 600 bytes divide into 256 + 256 + 88.
  ASSERT_EQ(load.blocks.size(), 3u);
  EXPECT_EQ(load.blocks[0].data.size(), 256u);
  EXPECT_EQ(load.blocks[1].address, 256);
  EXPECT_EQ(load.blocks[2].data.size(), 88u);
  EXPECT_EQ(load.data(), data);
  EXPECT_EQ(log().rfind("Prepare block for #3  (Size=256)  (Address=$0000)", 0), 0u) << log();
  EXPECT_NE(log().find("Prepare block for #3  (EOF)" VX_LINE_END), std::string::npos);
  EXPECT_EQ(engine->fcbs[3].provider, nullptr);
  // "N" after the end replies nothing.
  host->clear();
  client.sendRaw("!N\x03"s);
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(log(), "");
}

TEST_F(LoadRequests, FileNumbersAboveFifteenAreIgnored) {
  // 0x10 is 16, the first number without a block. Such a request is dropped before the log,
  // whereas "G" for a valid but closed number leaves a line there.
  client.sendRaw("!G\x10"s);
  client.sendRaw("!N\x10"s);
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(log(), "");
}

TEST_F(LoadRequests, DataBeforeAnyLoadIsLogged) {
  client.sendRaw("!G\x00"s);
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(log(), "Get Data request for unopened file" VX_LINE_END);
}

TEST_F(LoadRequests, ASecondLoadClosesTheFirst) {
  folder.write("ONE.DAT", Pattern(2000, 1));
  folder.write("TWO.DAT", Pattern(10, 2));
  int64_t before = CountLiveAllocations();
  ASSERT_EQ(client.open(0x41, "ONE"), kClientStatusOK);
  // Leaves ONE open in the middle, with a block prepared, so that the second open has both a
  // provider chain and data to release.
  ASSERT_TRUE(client.next(1));
  ASSERT_EQ(client.open(0x41, "TWO"), kClientStatusOK);
  ClientLoad load = client.readFile(1);
  EXPECT_FALSE(load.failure);
  EXPECT_EQ(load.data(), Pattern(10, 2));
  // TWO was read to its end and so closed itself. A higher count could only come from what ONE
  // held.
  EXPECT_EQ(CountLiveAllocations(), before); // nothing of the first one is left
}

TEST_F(LoadRequests, ConversionErrorsReachTheClientInTheEmptyHeader) {
  // A line without a number in the first block: "L" answers the status.
  folder.write("BAD.BAS", "10 PRINT\rPRINT\r");
  std::optional<ClientBlockHeader> h = client.load(kBasicMode, "BAD");
  EXPECT_EQ(h, (ClientBlockHeader{0, 0, kClientStatusNoLineNumber}));
  EXPECT_TRUE(log().ends_with("  Prepare Block  (Error=56)" VX_LINE_END)) << log();

  // After a full first block, "N" carries the status and closes the file.
  std::string text;
  // Grows the program until its tokenised form has at least 1100 bytes. The first 1024 then fill a
  // block without trouble, and the bad line is met only by a later "N".
  for (int line = 10; tokenised(text).size() < 1100; line += 10)
    text += std::to_string(line) + " PRINT \"FILLING THE FIRST BLOCK\"\r";
  static const struct {
    const char *name;
    const char *badLine;
    uint8_t status;
  } kCases[] = {
      {"no line number", "PRINT\r", kClientStatusNoLineNumber},
      {"a line number above 63999", "64000 PRINT\r", kClientStatusBadLineNumber},
      {"a line too long to tokenise", "64 REM ", kClientStatusDamaged},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bad = c.badLine;
    // The row holds just the start of its line; 400 more characters make it too long for the
    // tokeniser.
    if (c.status == kClientStatusDamaged)
      bad += std::string(400, 'x') + "\r";
    folder.write("LATE.BAS", text + bad);
    host->clear();
    std::optional<ClientBlockHeader> first = client.load(kBasicMode, "LATE");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size, 1024);
    std::optional<ClientBlockHeader> next = client.next(0);
    ASSERT_TRUE(next);
    // The rest of the text before the bad line may still come.
    while (next && next->size > 0)
      next = client.next(0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status(), c.status);
    EXPECT_EQ(engine->fcbs[0].provider, nullptr);
    char tail[40];
    std::snprintf(tail, sizeof tail, "  Prepare block  (Error=%d)" VX_LINE_END, int(c.status));
    EXPECT_TRUE(log().ends_with(tail)) << log();
  }
}

#if VX_MAC
// Makes every later read of the open host file fail, as a failing disk
// would: each descriptor open on it now names a folder. Answers how many.
int breakOpenFile(const std::filesystem::path &file) {
  // The links under /proc/self/fd show resolved paths, so the wanted path must be resolved too or
  // the comparison would miss.
  const std::filesystem::path wanted = std::filesystem::canonical(file);
  // A folder can be opened for reading, but read() on its descriptor fails, which gives the error
  // wanted here.
  int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int broken = 0;
  std::error_code ec;
  // If the folder cannot be listed, ec makes the loop empty and the result 0, and the caller's
  // check for 1 fails.
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    // dup2 keeps the descriptor's number and changes what it refers to, so the engine goes on
    // using its own number without noticing.
    if (std::filesystem::read_symlink(entry.path(), linkError) == wanted && !linkError &&
        dup2(folder, std::stoi(entry.path().filename().string())) >= 0)
      ++broken;
  }
  // The copies made by dup2 stay open on their own; just the extra descriptor is given back.
  close(folder);
  return broken;
}

TEST_F(LoadRequests, AReadErrorWhilePreparingABlockEndsTheFileWithStatus46) {
  folder.write("DISK.DAT", Pattern(100000, 9)); // more than the file stream holds at once
  ASSERT_EQ(client.open(0x41, "DISK"), kClientStatusOK);
  // Must come after the open, when the engine has its descriptor. Exactly one is expected to refer
  // to the file.
  ASSERT_EQ(breakOpenFile(folder.hostPath("DISK.DAT")), 1);
  host->clear();
  ClientLoad load = client.readFile(1);
  EXPECT_EQ(load.failure, kClientStatusError);
  EXPECT_EQ(load.end.status(), kClientStatusError);
  // Bytes buffered before the change may still arrive as good blocks, so the test asks only that
  // the data is incomplete, not how much of it came.
  EXPECT_LT(load.data().size(), 100000u);
  EXPECT_TRUE(log().ends_with("Prepare block for #1  (Error=46)" VX_LINE_END)) << log();
  EXPECT_EQ(engine->fcbs[1].provider, nullptr);
}
#endif

TEST_F(LoadRequests, DamagedImagesAndRecordingsAreRefusedAtTheOpen) {
  const ByteString image = CassetteImageBytes(0, 0, BytesOf("image"));
  ByteString badSum = image;
  // Flipping all eight bits is certain to change the checksum byte, whatever its value was.
  badSum[128 + 4 + 15] ^= 0xFF; // the name block's checksum
  ByteString noChannel = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E',
                          'f', 'm', 't', ' ', 18, 0, 0, 0, 1, 0, 0, 0, // format 1, no channel
                          0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 0, 0,
                          'd', 'a', 't', 'a', 0, 0, 0, 0};
  static const struct {
    const char *name;
    const char *file;
    ByteString bytes;
    uint8_t status;
  } kCases[] = {
      {"an image with a bad checksum", "BROKEN.CAS", badSum, kClientStatusDamaged},
      {"an image cut off before its end block", "SHORT.CAS",
       ByteString(image.begin(), image.end() - 4), kClientStatusDamaged},
      {"a recording without a channel", "MUTE.WAV", noChannel, kClientStatusDamaged},
      {"a text file named as a recording", "TEXT.WAV", BytesOf("10 PRINT\r"), kClientStatusWrongKind},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    folder.write(c.file, c.bytes);
    host->clear();
    EXPECT_EQ(client.load(kBasicMode, c.file), (ClientBlockHeader{0, 0, c.status}));
    // The log holds the "Open" line alone, with no host path and no "Prepare Block". The file was
    // turned down at the open, unlike a conversion error, which shows up when a block is prepared.
    EXPECT_EQ(log(), "Open \"" + std::string(c.file) + "\" for Loading  (Mode=00)  (Status=" +
                         std::to_string(c.status) + ")" VX_LINE_END);
    EXPECT_EQ(engine->fcbs[0].provider, nullptr);
  }
  // A folder is no file.
  std::filesystem::create_directory(folder.hostPath("DIR.BAS"));
  // The name matches an item in the folder, yet the answer is NotFound, not WrongKind, since
  // folders do not take part in the search for a file.
  EXPECT_EQ(client.load(kBasicMode, "DIR.BAS"), (ClientBlockHeader{0, 0, kClientStatusNotFound}));
}

} // namespace

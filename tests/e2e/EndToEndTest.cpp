// EndToEndTest.cpp - the file server engine over a real serial line: the
// serial-serve tool at one end of a pseudo-terminal, the simulated client at
// the other, in lock-step.
//
// One tool serves four folders made by the tests for the whole suite (the
// Windows tool under Wine costs a start of its own): "games" (the current
// directory, with files to load), "tools", "vault" (locked) and "saves"
// (where the client saves). Every test starts in "games". Files to load are
// written by the engine's own savers in this process or built here byte by
// byte; saved files are checked byte for byte against what the client sent.
//
//   e2e_tests [--server=PATH]   (PATH: serial-serve, or serial-serve.exe for Wine)
#include "tests/e2e/ServerProcess.h"

#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "server/Basic.h"
#include "server/CassetteImage.h"
#include "server/CassetteRecording.h"
#include "server/DirPaths.h"
#include "server/FCB.h"
#include "server/Providers.h"
#include "tests/support/ByteProvider.h"
#include "tests/support/CassetteTape.h"
#include "tests/support/SaveAndLoad.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/serialserve/ServeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Listing replies compare field by field (found by lookup in the type's namespace).
static bool operator==(const ClientListReply &a, const ClientListReply &b) {
  return a.status == b.status && a.length == b.length;
}

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kStartWaitMs = 60000; // the tool's start (Wine's first start is slow)
constexpr int kLogWaitMs = 5000;
constexpr int kStopWaitMs = 20000;
// Longer than the engine's wait for the rest of a cut-off request or block
// (a few ticks), with a margin for a loaded machine.
constexpr int kPastTimeoutMs = 400;

// --- Bytes and files ------------------------------------------------------------------------

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes pattern(size_t n, uint8_t seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = uint8_t(seed + i * 13 + (i >> 8));
  return out;
}

void writeFile(const fs::path &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upper(std::string text) {
  for (char &c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The item of folder whose name equals name ignoring case (as the engine
// matches them); empty when there is none.
fs::path findIgnoringCase(const fs::path &folder, const std::string &name) {
  std::error_code ec;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec))
    if (upper(entry.path().filename().string()) == upper(name))
      return entry.path();
  return {};
}

// --- BASIC programs -------------------------------------------------------------------------

// A tokenised program as the client holds it: real links (non-zero), then
// the zero link.
Bytes clientProgram(const std::vector<std::pair<uint16_t, Bytes>> &lines) {
  Bytes out;
  uint16_t link = 0x2600;
  for (const auto &[number, body] : lines) {
    link = uint16_t(link + 5 + body.size());
    out.insert(out.end(), {uint8_t(link >> 8), uint8_t(link), uint8_t(number >> 8), uint8_t(number)});
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(0);
  }
  out.insert(out.end(), {0, 0});
  return out;
}

// The same program as the tokeniser delivers it: every link "lk", no end link.
Bytes tokeniserForm(Bytes program) {
  for (size_t at = 0; at + 4 <= program.size() && (program[at] | program[at + 1]) != 0;) {
    program[at] = 'l';
    program[at + 1] = 'k';
    at = std::find(program.begin() + at + 4, program.end(), 0) - program.begin() + 1;
  }
  program.resize(program.size() - 2);
  return program;
}

// 10 PRINT "HI":FOR I=1 TO 9:NEXT, 20 DATA 1,2, 30 REM DONE, ... : tokens,
// strings, DATA and comments, as the client's BASIC stores them.
Bytes sampleProgram(int lineCount) {
  std::vector<std::pair<uint16_t, Bytes>> lines;
  for (int i = 0; i < lineCount; ++i) {
    switch (i % 3) {
    case 0:
      lines.push_back({uint16_t(10 * i + 10), concat({{0x86, ' '}, bytesOf("\"HI\":"),
                                                      {0x80}, bytesOf(" I"), {0xAF}, bytesOf("1 "), {0xA2},
                                                      bytesOf(" 9:"), {0x8A}})});
      break;
    case 1:
      lines.push_back({uint16_t(10 * i + 10), concat({{0x85}, bytesOf(" 1,2,GOTO")})});
      break;
    default:
      lines.push_back({uint16_t(10 * i + 10), concat({{0x83}, bytesOf(" DONE")})});
      break;
    }
  }
  return clientProgram(lines);
}

// The text the engine's tokeniser makes of text, read through the provider
// chain as a load reads it.
Bytes tokenisedByEngine(const std::string &text) {
  FCB fcb = {};
  fcb.provider =
      MakeByteProvider(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
  Bytes out;
  if (!fcb.provider || AttachCrunchProvider(&fcb) != noErr)
    return out;
  uint8_t block[kBlockSize];
  for (VXErrorCode err = noErr; err == noErr;) {
    int32_t got = 0;
    err = ReadFromProvider(fcb.provider, block, kBlockSize, &got);
    out.insert(out.end(), block, block + got);
  }
  CloseFCB(&fcb);
  return out;
}

// --- Cassette images and recordings, built here -----------------------------------------------

// A tokenised BASIC program or machine code as a cassette image writes it:
// continuous blocks.
Bytes cassetteImage(const char *name8, uint8_t fileType, uint16_t exec, uint16_t load,
                    const Bytes &data, bool zeros) {
  return TapeImage(TapeNameData(name8, fileType, 0, 0, exec, load), data, zeros);
}

// The first channel's samples of an 8-bit mono WAV file as written by the
// engine (unsigned, 0x80 silent); empty when it is not one.
Bytes wavSamples(const Bytes &file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0)
    return {};
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size = uint32_t(file[at + 4]) | uint32_t(file[at + 5]) << 8 |
                    uint32_t(file[at + 6]) << 16 | uint32_t(file[at + 7]) << 24;
    if (std::memcmp(&file[at], "data", 4) == 0 && at + 8 + size <= file.size())
      return Bytes(file.begin() + std::ptrdiff_t(at + 8), file.begin() + std::ptrdiff_t(at + 8 + size));
    at += 8 + size + (size & 1);
  }
  return {};
}

void putLE(Bytes &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}

// An 8-bit 22050 Hz recording resampled to 44100 Hz 16-bit stereo: linear
// interpolation on the first channel, a quiet hum on the second (which the
// decoder must ignore).
Bytes resampledTo44100Stereo(const Bytes &samples8) {
  Bytes data;
  for (size_t i = 0; i + 1 < samples8.size() * 2; ++i) {
    size_t at = i / 2;
    int a = int(samples8[at]) - 128;
    int b = at + 1 < samples8.size() ? int(samples8[at + 1]) - 128 : a;
    int value = (i % 2 == 0 ? a : (a + b) / 2) * 256;
    int hum = (i / 20) % 2 ? 300 : -300;
    putLE(data, uint16_t(int16_t(value)), 2);
    putLE(data, uint16_t(int16_t(hum)), 2);
  }
  Bytes file = bytesOf("RIFF");
  putLE(file, uint32_t(36 + data.size()), 4);
  file = concat({file, bytesOf("WAVEfmt ")});
  putLE(file, 16, 4);
  putLE(file, 1, 2);          // PCM
  putLE(file, 2, 2);          // channels
  putLE(file, 44100, 4);      // sample rate
  putLE(file, 44100 * 4, 4);  // byte rate
  putLE(file, 4, 2);          // block align
  putLE(file, 16, 2);         // bits
  file = concat({file, bytesOf("data")});
  putLE(file, uint32_t(data.size()), 4);
  return concat({file, data});
}

// --- The expected blocks of a load ------------------------------------------------------------

struct Block {
  uint16_t address;
  Bytes data;
};

// data cut into blocks of blockSize from address on.
std::vector<Block> blocksOf(const Bytes &data, uint16_t address, size_t blockSize = kBlockSize) {
  std::vector<Block> out;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    size_t n = std::min(blockSize, data.size() - at);
    out.push_back({uint16_t(address + at), Bytes(data.begin() + at, data.begin() + at + n)});
  }
  return out;
}

// Compares a whole load with the blocks and the final address it must bring.
void expectLoad(const ClientLoad &load, const std::vector<Block> &blocks, uint16_t endAddress) {
  ASSERT_FALSE(load.failure) << "the load broke off with " << int(*load.failure);
  ASSERT_EQ(load.blocks.size(), blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i));
    EXPECT_EQ(load.blocks[i].address, blocks[i].address);
    EXPECT_EQ(load.blocks[i].data, blocks[i].data);
  }
  EXPECT_EQ(load.end, (ClientBlockHeader{endAddress, 0, 0}));
}

std::string hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unsigned(value));
  return text;
}

// --- The suite's server -----------------------------------------------------------------------

// The host texts of paths in the tool's log: the file system's own paths
// for the Mac program, drive paths ending in a backslash for the Windows
// program.
std::string folderPathText(const fs::path &folder) {
  if (ServerProcess::UnderWine())
    return ServerProcess::ToolPathText(folder) + "\\";
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  return ec ? "?" : real.string();
}

std::string filePathText(const fs::path &folder, const std::string &name) {
  return folderPathText(folder) + (ServerProcess::UnderWine() ? "" : "/") + name;
}

// Line ends of BASIC text written by the tool's program.
std::string basicLineEnd() { return ServerProcess::UnderWine() ? "\r\n" : "\r"; }

struct Fixture {
  TempFolder root;  // holds the served folders and the printer file
  TempFolder scratch; // where the engine's savers make files to be copied into place
  fs::path games, tools, vault, saves, printer;
  ServerProcess server;
  std::string failure; // why the suite cannot run
};

Fixture *gFixture = nullptr;

const std::string kHelloText = "10 PRINT \"HI\":REM X\r\n20 ? A\r\n";
const Bytes kHelloTokenised = {0x6C, 0x6B, 0x00, 0x0A, 0x86, 0x20, 0x22, 0x48, 0x49, 0x22, 0x3A, 0x83,
                               0x20, 0x58, 0x00, 0x6C, 0x6B, 0x00, 0x14, 0x86, 0x20, 0x41, 0x00};
const std::string kLongName = std::string(70, 'x') + ".dat";

std::string bigProgramText() {
  std::string text;
  for (int i = 1; i <= 120; ++i)
    text += std::to_string(i * 10) + " IF A$=\"Y\" THEN GOSUB 1000 ELSE PRINT TAB(5);\"LINE\";" +
            std::to_string(i) + "\r\n";
  return text;
}

Bytes segmentedCode() {
  return concat({{0x00, 0x01, 0x2C, 0x40, 0x00}, pattern(300, 3), {0x00, 0x00, 0x0A, 0x60, 0x00},
                 pattern(10, 99), {0xFF, 0x00, 0x00, 0x40, 0x02}});
}

// Saves bytes with one of the engine's savers and moves the file into folder.
bool saveInto(const fs::path &folder, const char *name, FileSaverProc saver, uint8_t fileType,
              uint16_t sizeOrLoad, uint16_t exec, const Bytes &data) {
  if (SaveWith(saver, gFixture->scratch.spec(name), fileType, 0, sizeOrLoad, exec, data) != noErr)
    return false;
  std::error_code ec;
  fs::rename(gFixture->scratch.hostPath(name), folder / name, ec);
  return !ec;
}

bool makeFolders(Fixture &f) {
  f.games = f.root.hostPath("games");
  f.tools = f.root.hostPath("tools");
  f.vault = f.root.hostPath("vault");
  f.saves = f.root.hostPath("saves");
  f.printer = f.root.hostPath("printer.txt");
  std::error_code ec;
  for (const fs::path &p : {f.games, f.tools, f.vault, f.saves, f.games / "sub"})
    if (!fs::create_directory(p, ec))
      return false;

  auto text = [](const fs::path &path, const std::string &t) { writeFile(path, bytesOf(t)); };
  text(f.games / "hello.bas", kHelloText);
  text(f.games / "big.bas", bigProgramText());
  text(f.games / "badtail.bas", bigProgramText() + "NO NUMBER\r\n");
  text(f.games / "nonum.bas", "PRINT 1\r\n");
  text(f.games / "toobig.bas", "64000 END\r\n");
  text(f.games / "Notes.txt", "one\r\n");
  text(f.games / "NOTES.TXT", "two\r\n"); // the same name to the client: listed once
  text(f.games / "data.dat", "some data\r\n");
  text(f.games / kLongName, "long\r\n");
  text(f.root.hostPath("secret.bas"), "10 REM NOT SERVED\r\n");
  writeFile(f.games / "picture.gra", pattern(2500, 7));
  writeFile(f.games / "prog.bin", segmentedCode());
  writeFile(f.tools / "util.bin", segmentedCode());
  text(f.tools / "readme.txt", "tools\r\n");
  text(f.vault / "gold.bas", "10 END\r\n");

  Bytes program = sampleProgram(90); // over one block
  Bytes code = pattern(600, 41);
  if (!saveInto(f.games, "tape.cas", SaveCASFile, 0, uint16_t(program.size()), 0, program) ||
      !saveInto(f.games, "code.c10", SaveCASFile, 2, 0x3000, 0x3010, code) ||
      !saveInto(f.games, "song.wav", SaveAudioFile, 0, uint16_t(program.size()), 0, program) ||
      !saveInto(f.games, "song.aif", SaveAudioFile, 2, 0x5000, 0x5005, code))
    return false;
  // A damaged image: one data byte of the first data block changed.
  Bytes broken = readFile(f.games / "tape.cas");
  broken[127 + 128 + 21 + 127 + 128 + 10] ^= 0x01;
  writeFile(f.games / "broken.cas", broken);
  // An image without its end block, a recording cut off in its data, and a
  // recording whose format has no channel.
  Bytes tape = readFile(f.games / "tape.cas");
  writeFile(f.games / "short.cas", Bytes(tape.begin(), tape.end() - 3));
  Bytes song = readFile(f.games / "song.wav");
  writeFile(f.games / "cut.wav", Bytes(song.begin(), song.begin() + long(song.size() / 2)));
  song[22] = song[23] = 0; // the channel count of the format chunk
  writeFile(f.games / "mute.wav", song);
  return true;
}

class EndToEnd : public testing::Test {
protected:
  static void SetUpTestSuite() {
    gFixture = new Fixture;
    Fixture &f = *gFixture;
    if (!f.root.ok() || !f.scratch.ok() || !makeFolders(f)) {
      f.failure = "cannot make the served folders";
      return;
    }
    ServeOptions options;
    options.folders = {f.games, f.tools, f.vault, f.saves};
    options.lockedIndex = 3;
    options.printerFile = f.printer;
    if (!f.server.start(options, &f.failure))
      return;
    // The first reply also says that the tool is up.
    if (!f.server.line().send(std::string_view("!D\x00\x00", 4)) ||
        f.server.line().receive(2, kStartWaitMs).size() != 2)
      f.failure = "the tool did not answer: " + f.server.errorText();
  }

  static void TearDownTestSuite() {
    delete gFixture;
    gFixture = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(gFixture->failure.empty()) << gFixture->failure;
    ASSERT_EQ(client.changeDirectory("games"), std::optional<uint8_t>(0));
  }

  ServerProcess &server() { return gFixture->server; }
  Fixture &f() { return *gFixture; }

  // Waits for the log lines after mark; prints the log on failure.
  void expectLog(size_t mark, const std::vector<std::string> &lines) {
    if (server().waitForLog(mark, lines, kLogWaitMs))
      return;
    std::string seen;
    for (const std::string &line : server().logSince(mark))
      seen += "  [" + line + "]\n";
    ADD_FAILURE() << "log lines missing; the log since the request:\n" << seen;
  }

  // A mark after every log line of the requests so far. The engine logs in
  // order, but its log reaches the test by another way than its replies:
  // a change to a directory that does not exist, under a name of its own,
  // is logged after all of them.
  size_t settledLogMark() {
    static int count = 0;
    std::string name = "MARK" + std::to_string(++count);
    std::vector<std::string> lines = {"Set Current Directory: \"" + name + "\"", "  Not Found"};
    size_t from = server().logMark(), end = from;
    EXPECT_EQ(client.changeDirectory(name), std::optional<uint8_t>(40));
    EXPECT_TRUE(server().waitForLog(from, lines, kLogWaitMs, &end));
    return end;
  }

  // Checks that nothing was logged after mark: the next settled mark comes
  // right after it.
  void expectNoLogSince(size_t mark) {
    std::vector<std::string> lines = server().logSince(mark);
    size_t end = settledLogMark();
    EXPECT_EQ(end, mark + 2) << "first line logged: " << (lines.empty() ? "" : lines[0]);
  }

  // Checks that the line is in step: a listing start of an unlisted
  // directory answers 40 and 0, and nothing else comes.
  void expectInStep() {
    EXPECT_EQ(client.listRequest('F', 0, "NO-SUCH-DIR"), (std::optional<ClientListReply>{{40, 0}}));
    EXPECT_TRUE(client.anyReply(50).empty());
  }
  // The host file after a save: the engine stores it after its last reply,
  // so a request is served first.
  Bytes stored(const fs::path &path) {
    expectInStep();
    return readFile(path);
  }
  // The same after a request that has no reply and may leave the engine
  // waiting (for the rest of a request, or for the line to go quiet before
  // it discards what came): first a pause longer than those waits.
  void expectInStepAfterSilence() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPastTimeoutMs));
    expectInStep();
  }

  SerialClient client{gFixture->server.line(), {}};
};

// --- Listings and directories ---------------------------------------------------------------

TEST_F(EndToEnd, ListsTheServedDirectories) {
  EXPECT_EQ(client.listing('D', ""), (std::vector<std::string>{"GAMES", "SAVES", "TOOLS", "VAULT"}));
  // Past the end "$" sends nothing and the listing stays at its end.
  const uint8_t pastTheEnd[] = {'!', '$', 0};
  client.sendRaw(pastTheEnd);
  EXPECT_EQ(client.listRequest('D', 1, ""), (std::optional<ClientListReply>{{0, 0}}));
}

TEST_F(EndToEnd, ListsTheFilesOfADirectory) {
  std::vector<std::string> games = {"BADTAIL.BAS", "BIG.BAS",   "BROKEN.CAS", "CODE.C10",    "CUT.WAV",
                                    "DATA.DAT",    "HELLO.BAS", "MUTE.WAV",   "NONUM.BAS",   "NOTES.TXT",
                                    "PICTURE.GRA", "PROG.BIN",  "SHORT.CAS",  "SONG.AIF",    "SONG.WAV",
                                    "TAPE.CAS",    "TOOBIG.BAS", upper(kLongName).substr(0, 63)};
  std::sort(games.begin(), games.end());
  const std::vector<std::string> tools = {"README.TXT", "UTIL.BIN"};
  const struct {
    const char *name;
    const char *directory;
    uint8_t status;
    std::vector<std::string> files;
  } kCases[] = {
      {"current directory", "", 0, games},
      {"named directory", "tools", 0, tools},
      {"name with a file part", "TOOLS/ignored", 0, tools},
      {"unlisted directory", "nosuch", 40, {}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    uint8_t status = 0xEE;
    EXPECT_EQ(client.listing('F', c.directory, &status), c.files);
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(EndToEnd, SeesWhatOthersChangeInAFolderAtTheNextRequest) {
  // Another program adds and removes files between two requests; the tool
  // has read the folder before.
  const std::vector<std::string> tools = {"README.TXT", "UTIL.BIN"};
  ASSERT_EQ(client.listing('F', "tools"), tools);
  ASSERT_EQ(client.changeDirectory("tools"), std::optional<uint8_t>(0));
  writeFile(f().tools / "Added.bas", bytesOf(kHelloText));
  EXPECT_EQ(client.listing('F', ""), (std::vector<std::string>{"ADDED.BAS", "README.TXT", "UTIL.BIN"}));
  std::optional<ClientBlockHeader> added = client.load(0, "added");
  ASSERT_TRUE(added);
  EXPECT_NE(added->size, 0);
  fs::remove(f().tools / "Added.bas");
  fs::rename(f().tools / "readme.txt", f().tools / "ReadMe.Text");
  std::optional<ClientBlockHeader> gone = client.load(0, "ADDED.BAS");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status(), kClientStatusNotFound);
  EXPECT_EQ(client.listing('F', ""), (std::vector<std::string>{"README.TEXT", "UTIL.BIN"}));
  fs::rename(f().tools / "ReadMe.Text", f().tools / "readme.txt");
  EXPECT_EQ(client.listing('F', ""), tools);
}

TEST_F(EndToEnd, ChangesTheCurrentDirectory) {
  size_t mark = server().logMark();
  EXPECT_EQ(client.changeDirectory("tools"), std::optional<uint8_t>(0));
  expectLog(mark, {"Set Current Directory: \"tools\"", "  Host Path:  " + folderPathText(f().tools)});
  EXPECT_EQ(client.listing('F', ""), (std::vector<std::string>{"README.TXT", "UTIL.BIN"}));

  mark = server().logMark();
  EXPECT_EQ(client.changeDirectory("NOSUCH"), std::optional<uint8_t>(40));
  expectLog(mark, {"Set Current Directory: \"NOSUCH\"", "  Not Found"});
  EXPECT_EQ(client.listing('F', ""), (std::vector<std::string>{"README.TXT", "UTIL.BIN"}));

  // An empty name is not looked up and not answered.
  mark = settledLogMark();
  const uint8_t emptyChange[] = {'!', 'C', 0, 0};
  client.sendRaw(emptyChange);
  expectInStepAfterSilence();
  expectNoLogSince(mark);
  EXPECT_EQ(client.listing('F', ""), (std::vector<std::string>{"README.TXT", "UTIL.BIN"}));
}

// --- Loading --------------------------------------------------------------------------------

TEST_F(EndToEnd, LoadsABasicTextProgramTokenised) {
  size_t mark = server().logMark();
  uint16_t sum = SerialClient::checksum(kHelloTokenised);
  // (The name given is the host name's own case, so that the host path
  // logged is the same whether it shows the client's name or the host's.)
  EXPECT_EQ(client.load(0, "hello"), (std::optional<ClientBlockHeader>{{0, 23, sum}}));
  expectLog(mark, {"Open \"hello\" for Loading  (Mode=00)  (Status=0)",
                   "  Host Path:  " + filePathText(f().games, "hello.bas"),
                   "  Prepare Block  (Size=23)  (Address=$0000)  (Checksum=$" + hex4(sum) + ")"});
  // "G" may be repeated: the block stays prepared.
  EXPECT_EQ(client.blockData(0, 23), kHelloTokenised);
  EXPECT_EQ(client.blockData(0, 23), kHelloTokenised);
  mark = server().logMark();
  EXPECT_EQ(client.next(0), (std::optional<ClientBlockHeader>{{23, 0, 0}}));
  expectLog(mark, {"  Prepare block  (EOF)"});
  // The end closed the file: "N" and "G" find nothing to answer.
  mark = server().logMark();
  const uint8_t nextAndGet[] = {'!', 'N', 0, '!', 'G', 0};
  client.sendRaw(nextAndGet);
  expectLog(mark, {"Get Data request for unopened file"});
  expectInStepAfterSilence();
}

TEST_F(EndToEnd, LoadsEveryKindOfHostFile) {
  Bytes program = sampleProgram(90);
  Bytes code = pattern(600, 41);
  Bytes big = tokenisedByEngine(bigProgramText());
  ASSERT_GT(big.size(), 2u * kBlockSize);
  std::vector<Block> recordedCode = {{0x5000, Bytes(code.begin(), code.begin() + 255)},
                                     {0x50FF, Bytes(code.begin() + 255, code.begin() + 510)},
                                     {0x51FE, Bytes(code.begin() + 510, code.end())}};
  Bytes segments = segmentedCode();
  const struct {
    const char *name;
    uint8_t mode;
    std::vector<Block> blocks;
    uint16_t endAddress;
  } kCases[] = {
      {"big.bas", 0, blocksOf(big, 0), uint16_t(big.size())},
      {"picture.gra", 8, blocksOf(pattern(2500, 7), 0), 2500},
      {"prog.bin", 2,
       {{0x4000, Bytes(segments.begin() + 5, segments.begin() + 305)},
        {0x6000, Bytes(segments.begin() + 310, segments.begin() + 320)}},
       0x4002},
      {"tools/util.bin", 2,
       {{0x4000, Bytes(segments.begin() + 5, segments.begin() + 305)},
        {0x6000, Bytes(segments.begin() + 310, segments.begin() + 320)}},
       0x4002},
      {"TAPE", 0, blocksOf(program, 0), uint16_t(program.size())},
      {"code.c10", 2, {{0x3000, code}}, 0x3010},
      {"song.wav", 0, blocksOf(program, 0), uint16_t(program.size())},
      {"SONG.AIF", 2, recordedCode, 0x5005},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    expectLoad(client.loadFile(c.mode, c.name), c.blocks, c.endAddress);
  }
}

TEST_F(EndToEnd, RefusedLoadsAnswerTheirStatus) {
  const struct {
    const char *name;
    uint8_t mode;
    uint8_t status;
  } kCases[] = {
      {"nosuch", 0, 40},
      {"", 0, 40},
      {"nosuch/hello.bas", 0, 40},
      {"../secret.bas", 0, 40},
      {"games/../secret.bas", 0, 40},
      {"vault/../secret.bas", 0, 40},
      {"data.dat", 4, 36},   // a plain file is no array
      {"broken.cas", 0, 50}, // a checksum error in the image
      {"short.cas", 0, 50},  // no end block
      {"mute.wav", 0, 50},   // a recording without a channel
      {"cut.wav", 0, 50},    // the first data block breaks off
      {"nonum.bas", 0, 56},
      {"toobig.bas", 0, 2},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.load(c.mode, c.name), (std::optional<ClientBlockHeader>{{0, 0, c.status}}));
  }
  size_t mark = server().logMark();
  EXPECT_EQ(client.load(0, "broken"), (std::optional<ClientBlockHeader>{{0, 0, 50}}));
  expectLog(mark, {"Open \"broken\" for Loading  (Mode=00)  (Status=50)"});
  mark = server().logMark();
  EXPECT_EQ(client.load(0, "nonum"), (std::optional<ClientBlockHeader>{{0, 0, 56}}));
  expectLog(mark, {"Open \"nonum\" for Loading  (Mode=00)  (Status=0)",
                   "  Host Path:  " + filePathText(f().games, "nonum.bas"),
                   "  Prepare Block  (Error=56)"});
}

TEST_F(EndToEnd, AConversionErrorInALaterBlockEndsTheLoadWithItsStatus) {
  Bytes good = tokenisedByEngine(bigProgramText());
  size_t fullBlocks = good.size() / kBlockSize;
  ASSERT_GE(fullBlocks, 2u);
  // The block that meets the line without a number is not sent; the empty
  // header in its place carries the status.
  ClientLoad load = client.loadFile(0, "badtail");
  EXPECT_EQ(load.failure, std::optional<uint8_t>(56));
  EXPECT_EQ(load.end.status(), 56);
  ASSERT_EQ(load.blocks.size(), fullBlocks);
  EXPECT_EQ(load.data(), Bytes(good.begin(), good.begin() + std::ptrdiff_t(fullBlocks * kBlockSize)));
}

TEST_F(EndToEnd, BlockRequestsForFilesThatAreNotOpenAreNotAnswered) {
  size_t mark = settledLogMark();
  const uint8_t getUnopened[] = {'!', 'G', 5};
  client.sendRaw(getUnopened);
  expectLog(mark, {"Get Data request for unopened file"});
  // File numbers above 15 end the request at once, without a log line.
  const uint8_t outOfRange[] = {'!', 'G', 16, '!', 'N', 16, '!', 'N', 7};
  client.sendRaw(outOfRange);
  expectInStepAfterSilence();
  size_t end = settledLogMark();
  EXPECT_EQ(end, mark + 3) << "the requests logged more than the unopened file";
}

// --- Saving ---------------------------------------------------------------------------------

struct SaveCase {
  const char *name;     // the client's name
  uint8_t mode;
  uint16_t exec, load;
  Bytes data;           // what the client sends
  const char *hostName; // the file it must become
  Bytes file;           // its bytes
};

TEST_F(EndToEnd, SavesWriteEveryKindOfHostFile) {
  Bytes program = clientProgram({{10, {0x86, ' ', 'A'}}, {20, {0x81, ' ', '1', '0'}}});
  Bytes bigProgram = sampleProgram(90);
  Bytes code = pattern(600, 41);
  std::string lineEnd = basicLineEnd();
  // The recordings as the engine's saver writes them in this process.
  ASSERT_EQ(SaveWith(SaveAudioFile, f().scratch.spec("SONG.WAV"), 0, 0, uint16_t(bigProgram.size()),
                     0x1234, bigProgram),
            noErr);
  ASSERT_EQ(SaveWith(SaveAudioFile, f().scratch.spec("SONG.AIF"), 2, 0, 0x3000, 0x3010, code), noErr);
  Bytes wav = f().scratch.read("SONG.WAV");
  Bytes aif = f().scratch.read("SONG.AIF");
  ASSERT_EQ(wav.size() % 2, 0u);
  ASSERT_EQ(std::string(aif.begin(), aif.begin() + 4), "FORM");

  const SaveCase kCases[] = {
      {"saves/NEWPROG", 0, 0, 0, program, "NEWPROG.bas",
       bytesOf("10 PRINT A" + lineEnd + "20 GOTO 10" + lineEnd)},
      {"saves/CODE", 2, 0x4002, 0x4000, {1, 2, 3}, "CODE.bin",
       {0x00, 0x00, 0x03, 0x40, 0x00, 1, 2, 3, 0xFF, 0x00, 0x00, 0x40, 0x02}},
      {"saves/PIC", 8, 0, 0, pattern(3000, 5), "PIC.gra", pattern(3000, 5)},
      {"saves/TAPE.CAS", 0, 0x1234, 0, bigProgram, "TAPE.CAS",
       cassetteImage("TAPE    ", 0, 0x1234, uint16_t(bigProgram.size()), bigProgram, true)},
      {"saves/Code.c10", 2, 0x3010, 0x3000, code, "Code.c10",
       cassetteImage("Code    ", 2, 0x3010, 0x3000, code, false)},
      {"saves/SONG.WAV", 0, 0x1234, 0, bigProgram, "SONG.WAV", wav},
      {"saves/SONG.AIF", 2, 0x3010, 0x3000, code, "SONG.AIF", aif},
  };
  for (const SaveCase &c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(client.save(c.mode, c.name, c.exec, c.load), std::optional<uint8_t>(0));
    EXPECT_TRUE(client.sendFile(0, c.data));
    fs::path saved = f().saves / c.hostName;
    ASSERT_EQ(findIgnoringCase(f().saves, c.hostName), saved);
    EXPECT_EQ(stored(saved), c.file);
  }
}

TEST_F(EndToEnd, SaveRequestsAndBlocksAreLogged) {
  size_t mark = server().logMark();
  ASSERT_EQ(client.save(2, "saves/LOGGED", 0x4002, 0x4000), std::optional<uint8_t>(0));
  expectLog(mark, {"Open \"saves/LOGGED\" for Saving  (Mode=02)  (Status=0)",
                   "  Host Path:  " + filePathText(f().saves, "LOGGED.bin")});
  // The open makes the host file at once, empty.
  ASSERT_EQ(findIgnoringCase(f().saves, "LOGGED.bin"), f().saves / "LOGGED.bin");
  EXPECT_TRUE(readFile(f().saves / "LOGGED.bin").empty());

  mark = server().logMark();
  const Bytes block = {1, 2, 3};
  EXPECT_EQ(client.writeBlock(0, block), std::optional<uint16_t>(6));
  EXPECT_EQ(client.writeBlock(0, {}), std::optional<uint16_t>(0));
  expectLog(mark, {"  Write block  (Size=3)  (Checksum=$0006)", "  Write block  (Size=0)  (Checksum=$0000)"});
  EXPECT_EQ(stored(f().saves / "LOGGED.bin").size(), 13u);
}

TEST_F(EndToEnd, ABlockCutOffIsAnsweredWrongAndSentAgain) {
  ASSERT_EQ(client.save(8, "saves/RETRY", 0, 0), std::optional<uint8_t>(0));
  Bytes first = pattern(100, 1), second = pattern(200, 2), third = pattern(150, 3);
  // Half of a 100-byte block: the engine waits its time-out, then answers
  // the sum of what came (the rest counts as zeros) XOR 0x5555.
  Bytes cut = concat({{'!', 'W', 0, 0, 100}, Bytes(first.begin(), first.begin() + 50)});
  client.sendRaw(cut);
  uint16_t halfSum = SerialClient::checksum(Bytes(first.begin(), first.begin() + 50));
  ByteString reply = client.reply(2, 3000);
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(uint16_t(reply[0] << 8 | reply[1]), uint16_t(halfSum ^ 0x5555));

  size_t mark = server().logMark();
  EXPECT_EQ(client.writeBlock(0, first, true), SerialClient::checksum(first));
  expectLog(mark, {"  Retry write block  (Size=100)  (Checksum=$" + hex4(SerialClient::checksum(first)) + ")"});
  // "w" after a good block replaces it too.
  EXPECT_EQ(client.writeBlock(0, second), SerialClient::checksum(second));
  EXPECT_EQ(client.writeBlock(0, third, true), SerialClient::checksum(third));
  EXPECT_EQ(client.writeBlock(0, {}), std::optional<uint16_t>(0));
  EXPECT_EQ(stored(f().saves / "RETRY.gra"), concat({first, third}));
}

TEST_F(EndToEnd, RefusedSavesKeepTheirFoldersAsTheyWere) {
  const struct {
    const char *name;
    uint8_t status;
  } kCases[] = {
      {"vault/LOCKED", 42},
      {"nosuch/FILE", 44},
      {"saves/", 44},
      {"../ESCAPED", 44},
      {"saves/../ESCAPED", 44},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.save(0, c.name, 0, 0), std::optional<uint8_t>(c.status));
    // Blocks sent to a refused save are thrown away unanswered.
    const uint8_t block[] = {'!', 'W', 0, 0, 3, 1, 2, 3};
    client.sendRaw(block);
    expectInStepAfterSilence();
  }
  EXPECT_EQ(findIgnoringCase(f().vault, "LOCKED.bas"), fs::path());
  EXPECT_EQ(findIgnoringCase(f().root.hostPath(), "ESCAPED.bas"), fs::path());

  // Neither a file that is not open nor a block over 1024 bytes is answered.
  const uint8_t notOpen[] = {'!', 'W', 9, 0, 2, 1, 2};
  client.sendRaw(notOpen);
  expectInStepAfterSilence();
  ASSERT_EQ(client.save(8, "saves/TOOLONG", 0, 0), std::optional<uint8_t>(0));
  client.sendRaw(concat({{'!', 'W', 0, 0x04, 0x01}, pattern(1025, 9)}));
  expectInStepAfterSilence();
  EXPECT_EQ(client.writeBlock(0, {}), std::optional<uint16_t>(0));
  EXPECT_TRUE(stored(f().saves / "TOOLONG.gra").empty());
}

TEST_F(EndToEnd, SequentialFilesAreWrittenAppendedAndRead) {
  Bytes first = pattern(700, 11), second = pattern(300, 12);
  size_t mark = server().logMark();
  ASSERT_EQ(client.open(0x81, "saves/JOURNAL"), std::optional<uint8_t>(0));
  expectLog(mark, {"Open \"saves/JOURNAL\" for Output as #1  (Status=0)"});
  EXPECT_TRUE(client.sendFile(1, first, 256));
  EXPECT_EQ(stored(f().saves / "JOURNAL.dat"), first);

  mark = server().logMark();
  ASSERT_EQ(client.open(0xC1, "saves/JOURNAL"), std::optional<uint8_t>(0));
  expectLog(mark, {"Open \"saves/JOURNAL\" for Appending as #1  (Status=0)"});
  EXPECT_TRUE(client.sendFile(1, second, 256));
  Bytes both = concat({first, second});
  EXPECT_EQ(stored(f().saves / "JOURNAL.dat"), both);

  // Input comes in blocks of at most 256 bytes.
  mark = server().logMark();
  ClientLoad input = client.loadFile(0x43, "saves/JOURNAL.dat");
  expectLoad(input, blocksOf(both, 0, 256), uint16_t(both.size()));
  expectLog(mark, {"Open \"saves/JOURNAL.dat\" for Input as #3  (Status=0)",
                   "  Host Path:  " + filePathText(f().saves, "JOURNAL.dat"),
                   "Prepare block for #3  (Size=256)  (Address=$0000)  (Checksum=$" +
                       hex4(SerialClient::checksum(Bytes(both.begin(), both.begin() + 256))) + ")"});
}

// --- Round trips ----------------------------------------------------------------------------

TEST_F(EndToEnd, SavedProgramsLoadBackAsTheyWereSent) {
  Bytes program = sampleProgram(60);
  Bytes code = pattern(700, 77);
  const struct {
    const char *name;
    uint8_t mode;
    Bytes sent;
    Bytes loaded; // what the load brings: the tokeniser relinks text
  } kCases[] = {
      {"saves/RT.BAS", 0, program, tokeniserForm(program)},
      {"saves/RT.CAS", 0, program, program},
      {"saves/RT.C10", 0, program, program},
      {"saves/RT.WAV", 0, program, program},
      {"saves/RT.AIF", 0, program, program},
      {"saves/MC.C10", 2, code, code},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(client.save(c.mode, c.name, 0x2000, 0x2000), std::optional<uint8_t>(0));
    ASSERT_TRUE(client.sendFile(0, c.sent));
    ClientLoad back = client.loadFile(c.mode, c.name);
    ASSERT_FALSE(back.failure);
    EXPECT_EQ(back.data(), c.loaded);
  }
  // Sequential data appended to a cassette image that did not exist yet,
  // then appended to again, reads back as data.
  Bytes first = pattern(1000, 21), second = pattern(300, 22);
  for (const Bytes *part : {&first, &second}) {
    ASSERT_EQ(client.open(0xC2, "saves/SEQ.CAS"), std::optional<uint8_t>(0));
    ASSERT_TRUE(client.sendFile(2, *part, 256));
  }
  Bytes both = concat({first, second});
  expectLoad(client.loadFile(0x44, "saves/SEQ.CAS"), blocksOf(both, 0, 256), uint16_t(both.size()));
}

TEST_F(EndToEnd, ARecordingResampledTo44100HzStereoStillLoads) {
  Bytes program = sampleProgram(30);
  ASSERT_EQ(client.save(0, "saves/HIFI.WAV", 0, 0), std::optional<uint8_t>(0));
  ASSERT_TRUE(client.sendFile(0, program));
  Bytes samples = wavSamples(stored(f().saves / "HIFI.WAV"));
  ASSERT_FALSE(samples.empty());
  writeFile(f().saves / "HIFI44.WAV", resampledTo44100Stereo(samples));
  ClientLoad back = client.loadFile(0, "saves/HIFI44.WAV");
  ASSERT_FALSE(back.failure);
  EXPECT_EQ(back.data(), program);
}

// --- Printing and the line ------------------------------------------------------------------

TEST_F(EndToEnd, PrintedCharactersReachThePrinterFile) {
  size_t before = readFile(f().printer).size();
  for (char ch : std::string("LIST\r\n10 PRINT\r\n"))
    client.print(ch);
  // The request after them is served after them.
  expectInStep();
  Bytes printed = readFile(f().printer);
  ASSERT_GE(printed.size(), before);
  EXPECT_EQ(std::string(printed.begin() + std::ptrdiff_t(before), printed.end()), "LIST\r\n10 PRINT\r\n");
}

TEST_F(EndToEnd, GarbageAndCutOffRequestsAreSkipped) {
  const struct {
    const char *name;
    Bytes before; // sent ahead of a listing request
  } kCases[] = {
      {"stray bytes", {0x00, 0x55, 'x', 'D', 0xFF}},
      {"letter with bit 7 set", {'!', 0xC3}},
      {"unknown letter", {'!', 'Q', 0x01, 0x02}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    size_t mark = settledLogMark();
    client.sendRaw(c.before);
    EXPECT_EQ(client.listRequest('D', 0, ""), (std::optional<ClientListReply>{{0, 5}}));
    EXPECT_TRUE(client.anyReply(50).empty());
    expectNoLogSince(mark);
  }
  // A request cut off after its letter is dropped when its time runs out.
  size_t mark = settledLogMark();
  client.sendRaw(std::string_view("!L"));
  expectInStepAfterSilence();
  expectNoLogSince(mark);
}

// --- The tool's own start and stop ----------------------------------------------------------

TEST(ServeTool, StopsCleanlyAndDropsAnUnfinishedSave) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ServerProcess server;
  std::string why;
  ServeOptions options;
  options.folders = {folder.hostPath()};
  ASSERT_TRUE(server.start(options, &why)) << why;
  SerialClient client(server.line(), {});
  ASSERT_TRUE(server.line().send(std::string_view("!S\x08\x06\x00\x00\x00\x00UNDONE", 14)));
  ASSERT_EQ(server.line().receive(1, kStartWaitMs), ByteString{0});
  EXPECT_EQ(client.writeBlock(0, pattern(500, 1)), SerialClient::checksum(pattern(500, 1)));
  EXPECT_EQ(server.stop(kStopWaitMs), 0) << server.errorText();
  // The file made by the open stays empty: nothing is stored without the empty block.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"UNDONE.gra"});
  EXPECT_TRUE(folder.read("UNDONE.gra").empty());
}

TEST(ServeTool, KeepsAnsweringAfterAMinuteOfRandomBytes) {
  // A line that delivers noise for a minute, about as fast as the line
  // carries bytes: whatever requests the noise happens to form, the tool
  // loses no stored file and then answers the next good request.
  constexpr auto kNoise = std::chrono::seconds(60);
  constexpr size_t kChunk = 64;                      // bytes a 16 ms slice of the line carries
  constexpr auto kSlice = std::chrono::milliseconds(16);
  constexpr int kGoodRequestTries = 20;
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  Bytes kept = pattern(3000, 6);
  folder.write("KEEP.DAT", kept);
  ServerProcess server;
  ServeOptions options;
  options.folders = {folder.hostPath()};
  std::string why;
  ASSERT_TRUE(server.start(options, &why)) << why;
  TestLine &line = server.line();
  ASSERT_TRUE(line.send(std::string_view("!D\x00\x00", 4)));
  ASSERT_EQ(line.receive(2, kStartWaitMs).size(), 2u);
  size_t mark = server.logMark();

  uint32_t seed = 0x1234567u; // fixed, so that a failure can be repeated
  Bytes noise(kChunk);
  auto end = std::chrono::steady_clock::now() + kNoise;
  while (std::chrono::steady_clock::now() < end) {
    for (uint8_t &b : noise) {
      seed = seed * 1664525u + 1013904223u;
      b = uint8_t(seed >> 24);
    }
    ASSERT_TRUE(line.send(noise));
    (void)line.receive(4096, 1); // what the noise was answered with
    std::this_thread::sleep_for(kSlice);
  }

  SerialClient client(line, {});
  bool answered = false;
  for (int i = 0; i < kGoodRequestTries && !answered; ++i) {
    (void)client.anyReply(kPastTimeoutMs); // the rest of a request the noise began
    ClientLoad load = client.loadFile(0x41, "KEEP.DAT");
    answered = !load.failure && load.data() == kept;
  }
  EXPECT_TRUE(answered);
  EXPECT_EQ(folder.read("KEEP.DAT"), kept);
  size_t lineErrors = 0;
  for (const std::string &text : server.logSince(mark))
    if (text.rfind("Error:  ", 0) == 0)
      ++lineErrors;
  EXPECT_LE(lineErrors, 1u);
  EXPECT_EQ(server.stop(kStopWaitMs), 0) << server.errorText();
}

TEST(ServeTool, ExitsWithAReasonWhenThePortCannotBeOpened) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ServerProcess server;
  std::string why;
  const std::string port = ServerProcess::UnderWine() ? "##250" : "/nonexistent/port";
  ASSERT_TRUE(server.startWithArguments({port, ServerProcess::ToolPathText(folder.hostPath())}, &why))
      << why;
  int status = server.waitForExit(kStopWaitMs);
  EXPECT_GT(status, 0);
  std::string errors = server.errorText();
  EXPECT_NE(errors.find("cannot open the port " + port), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string tool = VX_SERIAL_SERVE_TOOL;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--server=", 9) == 0)
      tool = argv[i] + 9;
  ServerProcess::SetToolPath(tool);
  return RUN_ALL_TESTS();
}

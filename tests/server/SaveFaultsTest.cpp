// SaveFaultsTest.cpp - every saver under injected faults: the N-th
// allocation failing, and the N-th write failing as on a full disk (through
// the stand-in's file calls in the Mac program, through the files layer's
// table of system calls in the Windows program), for every N until the
// save succeeds. Whatever fails, the old file stays as it was byte for
// byte, no temporary file is left in the folder, the client never hears
// that data was stored when it was not, and the failure is logged once.
#include "tests/server/RequestFixture.h"

#include "foundation/Memory.h"
#if VX_MAC
#include "carbon/MacErrors.h"
#include "standin/StandinFiles.h"
#else
#include "foundation/FilesTest.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kMaxFaultPosition = 400; // a save that needs more allocations or writes fails the test

#if VX_MAC
// Makes the n-th file write from now fail as on a full disk, once; 0
// switches it off.
void failNthWrite(int n) { StandinFailNthCall("FSWriteFork", n, n > 0 ? dskFulErr : noErr); }

// Files open now.
int openFiles() { return StandinCountOpenForks(); }
#else
int gWritesBeforeFailure = 0;                  // writes until the one that fails; 0 = none fails
decltype(&::WriteFile) gSystemWriteFile = nullptr; // the table's own slot while a failure is armed

BOOL WINAPI writeFileFailingOnce(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                                 LPOVERLAPPED overlapped) {
  if (gWritesBeforeFailure > 0 && --gWritesBeforeFailure == 0) {
    if (written)
      *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return gSystemWriteFile(file, bytes, count, written, overlapped);
}

void failNthWrite(int n) {
  FilesSystemCalls *calls = GetFilesSystemCalls();
  if (!gSystemWriteFile)
    gSystemWriteFile = calls->writeFile;
  gWritesBeforeFailure = n;
  calls->writeFile = n > 0 ? writeFileFailingOnce : gSystemWriteFile;
}

// Handles open now (files, and whatever else the program holds).
int openFiles() {
  DWORD count = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &count) ? int(count) : -1;
}
#endif

// A tokenised program: two lines and the end link.
const ByteString kProgram = {0x12, 0x34, 0x00, 0x0A, 0x86, ' ', '"', 'H', 'I', '"', 0x00,
                             0x12, 0x40, 0x00, 0x14, 0x81, ' ', '1', '0', 0x00, 0x00, 0x00};

struct SaverCase {
  const char *name;       // the saver
  char letter;            // 'S' or 'O'
  uint8_t mode;           // the open's mode
  const char *clientName; // as the client names the file
  const char *hostName;   // the file it is stored as
  ByteString data;        // what the client sends
};

std::vector<SaverCase> saverCases() {
  ByteString data = Pattern(1500, 9);
  return {
      {"plain", 'S', 8, "PICTURE.GRA", "PICTURE.GRA", data},
      {"BASIC text", 'S', 0, "PROG", "PROG.bas", kProgram},
      {"segmented machine code", 'S', 2, "CODE.BIN", "CODE.BIN", data},
      {"cassette image", 'S', 0, "TAPE.CAS", "TAPE.CAS", kProgram},
      {"cassette image .c10", 'S', 2, "TAPE.C10", "TAPE.C10", data},
      {"recording .wav", 'S', 0, "TAPE.WAV", "TAPE.WAV", kProgram},
      {"recording .aif", 'S', 1, "TAPE.AIF", "TAPE.AIF", Pattern(300, 2)},
      {"sequential output", 'O', 0x81, "NOTES", "NOTES.dat", data},
      {"append", 'O', 0xC2, "LOG.DAT", "LOG.DAT", data},
  };
}

class SaveFaults : public RequestTest {
protected:
  uint8_t fileNumber(const SaverCase &c) const { return c.letter == 'S' ? 0 : c.mode & 0x0F; }

  bool open(const SaverCase &c) {
    std::optional<uint8_t> status =
        c.letter == 'S' ? client.save(c.mode, c.clientName, 0x4000, 0x4000) : client.open(c.mode, c.clientName);
    return status == kClientStatusOK;
  }

  // Sends every block but the empty one.
  bool sendBlocks(const SaverCase &c) {
    for (size_t pos = 0; pos < c.data.size(); pos += kBlockSize) {
      ByteString block(c.data.begin() + ptrdiff_t(pos),
                       c.data.begin() + ptrdiff_t(std::min(c.data.size(), pos + kBlockSize)));
      if (client.writeBlock(fileNumber(c), block) != SerialClient::checksum(block))
        return false;
    }
    return true;
  }

  size_t errorLines() const {
    size_t n = 0;
    for (const std::string &text : host->logTexts)
      if (text.find("ERROR storing host file") != std::string::npos)
        ++n;
    return n;
  }

  // Saves c over the old file with arm() making a fault at position n just
  // before the empty block, for n = 1, 2, ... until the save succeeds;
  // expected is what the stored file holds then.
  void saveThroughFaults(const SaverCase &c, const ByteString &old, const ByteString &expected,
                         const std::function<void(int)> &arm, const std::function<void()> &disarm) {
    std::vector<std::string> names = folder.names();
    int failures = 0;
    for (int n = 1; n <= kMaxFaultPosition; ++n) {
      SCOPED_TRACE(n);
      folder.write(c.hostName, old);
      ASSERT_TRUE(open(c));
      ASSERT_TRUE(sendBlocks(c));
      host->clear();
      arm(n);
      std::optional<uint16_t> reply = client.writeBlock(fileNumber(c), {});
      disarm();
      if (reply == 0) {
        EXPECT_EQ(folder.read(c.hostName), expected);
        EXPECT_EQ(errorLines(), 0u) << log();
        EXPECT_EQ(folder.names(), names);
        EXPECT_GT(failures, 0) << "the fault never struck";
        return;
      }
      ++failures;
      // Not stored: a mismatch, or no reply at all when the data itself
      // could not be kept.
      EXPECT_TRUE(!reply || *reply == kChecksumMismatch) << *reply;
      EXPECT_EQ(folder.read(c.hostName), old);
      EXPECT_EQ(folder.names(), names) << "a temporary file was left";
      EXPECT_EQ(errorLines(), 1u) << log();
      CloseFCB(&engine->fcbs[fileNumber(c)]);
    }
    ADD_FAILURE() << c.name << " never succeeded";
  }

  // The file a clean save of c stores over old.
  ByteString cleanSave(const SaverCase &c, const ByteString &old) {
    folder.write(c.hostName, old);
    EXPECT_TRUE(open(c) && sendBlocks(c));
    EXPECT_EQ(client.writeBlock(fileNumber(c), {}), 0);
    return folder.read(c.hostName);
  }
};

TEST_F(SaveFaults, AnAllocationThatFailsLosesNothing) {
  for (const SaverCase &c : saverCases()) {
    SCOPED_TRACE(c.name);
    ByteString old = BytesOf(std::string("old contents of ") + c.hostName);
    // An append needs an old file it can take; a plain one does.
    ByteString expected = cleanSave(c, old);
    ASSERT_FALSE(expected.empty());
    int64_t live = CountLiveAllocations();
    saveThroughFaults(
        c, old, expected, [](int n) { SetAllocFailure(n, false); }, [] { SetAllocFailure(0, false); });
    CloseAllFCBs(engine.get());
    EXPECT_EQ(CountLiveAllocations(), live);
    std::filesystem::remove(folder.hostPath(c.hostName));
  }
}

TEST_F(SaveFaults, TheDeviceGoingAwayInTheMiddleOfALoadOrASaveLosesNothing) {
  ByteString old = Pattern(3000, 5);
  folder.write("KEEP.GRA", old);
  std::vector<std::string> names = folder.names();
  // A load has its first block, a save its first block, when the device
  // goes away.
  ASSERT_TRUE(client.load(8, "KEEP.GRA"));
  EXPECT_EQ(client.blockData(0, kBlockSize).size(), size_t(kBlockSize));
  ASSERT_EQ(client.save(8, "KEEP.GRA", 0, 0), kClientStatusOK);
  ASSERT_EQ(client.writeBlock(0, Pattern(1024, 1)), SerialClient::checksum(Pattern(1024, 1)));
  ASSERT_EQ(client.open(0x81, "OTHER.GRA"), kClientStatusOK);
  ASSERT_TRUE(client.writeBlock(1, Pattern(100, 2)));
  host->clear();
  line.hangUp();
  for (int tick = 0; tick < 5; ++tick)
    PollRequests(engine.get());
  ASSERT_EQ(host->logTexts.size(), 1u) << log();
  EXPECT_EQ(host->logTexts[0].rfind("Error:  ", 0), 0u) << log();
  EXPECT_EQ(folder.read("KEEP.GRA"), old);
  names.push_back("OTHER.GRA"); // made empty by its open
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder.names(), names);
  EXPECT_EQ(folder.read("OTHER.GRA"), ByteString{});

  // The device is back: the next good requests are served.
  TestLine again;
  ASSERT_TRUE(again.ok());
  PortClose(&engine->port);
  ASSERT_EQ(PortOpen(again.portName().c_str(), kClientLineSpeed, &engine->port), noErr);
  SerialClient client2(again, [this] { serveRequests(); });
  EXPECT_EQ(client2.loadFile(8, "KEEP.GRA").data(), old);
  EXPECT_EQ(client2.save(8, "NEW.GRA", 0, 0), kClientStatusOK);
  EXPECT_TRUE(client2.sendFile(0, Pattern(2000, 3)));
  EXPECT_EQ(folder.read("NEW.GRA"), Pattern(2000, 3));
  EXPECT_EQ(folder.read("KEEP.GRA"), old);
}

TEST_F(SaveFaults, AWriteThatFailsOnAFullDiskLosesNothing) {
  for (const SaverCase &c : saverCases()) {
    SCOPED_TRACE(c.name);
    ByteString old = BytesOf(std::string("old contents of ") + c.hostName);
    ByteString expected = cleanSave(c, old);
    ASSERT_FALSE(expected.empty());
    CloseAllFCBs(engine.get());
    int64_t live = CountLiveAllocations();
    int files = openFiles();
    saveThroughFaults(c, old, expected, failNthWrite, [] { failNthWrite(0); });
    CloseAllFCBs(engine.get());
    EXPECT_EQ(CountLiveAllocations(), live);
    EXPECT_EQ(openFiles(), files);
    std::filesystem::remove(folder.hostPath(c.hostName));
  }
}

} // namespace

// FCBTest.cpp - file control blocks, mode decoding, status bytes,
// checksums, and the engine's calls out to its host.
#include "server/FCB.h"

#include "foundation/Memory.h"
#include "server/Providers.h"
#include "server/Requests.h"
#include "server/ServerContext.h"
#include "tests/support/ByteProvider.h"
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks mode decoding, status mapping, checksums, closing of blocks and the calls out to the host
// on bare engine and FCB records, with no line or client. The plain functions are run over tables
// of inputs. The closing tests fill blocks with a data handle and a provider chain, close them,
// and then compare the destructor count and the number of live allocations with what they were
// before. The host tests read back what a RecordingHost collected from the engine.
static_assert(sizeof(FCB::data) == sizeof(void *) && sizeof(FCB::provider) == sizeof(void *),
              "handle and provider slots are pointer-sized");
static_assert(offsetof(ServerEngine, port) == 0 && offsetof(ServerPort, ref) == 0,
              "the port reference is the engine record's first field");
static_assert(sizeof(ServerPort::ref) == sizeof(void *), "a port reference is pointer-sized");

// Looks at the raw bytes rather than the fields, so one non-zero byte anywhere in the record makes
// the block count as in use.
bool isFree(const FCB &fcb) {
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&fcb);
  for (size_t i = 0; i < sizeof(fcb); ++i)
    if (bytes[i] != 0)
      return false;
  return true;
}

// Shared by the tests that build counting chains. Each of them sets it to 0 before closing, or it
// would still hold the count of an earlier test.
int gDestroyed = 0;
void countingDestructor(Provider *) { ++gDestroyed; }

// A chain of a byte provider and n counting providers above it.
Provider *countingChain(int n) {
  static const uint8_t kBytes[] = {1, 2, 3};
  Provider *chain = MakeByteProvider(kBytes);
  // Each new provider takes the chain so far as its source, and the outermost is returned. For n =
  // 2 two destructors count; the byte provider at the bottom is not counted.
  for (int i = 0; i < n; ++i)
    chain = CreateProvider(4, chain, countingDestructor, BlockGet);
  return chain;
}

// The top two bits choose the use: 00 load, 01 input, 10 output, 11 append. For the last three the
// low four bits are the file number, so 0xBF is output on #15, bits 4 and 5 being ignored. For
// loads the low four bits are kinds, one place lower than in the mask: 0x03 gives 0x06. BASIC
// needs the whole byte to be 0; 0x10 gives an empty mask.
TEST(FCB, ModeDecoding) {
  struct Case {
    uint8_t mode, fileNumber;
    FileTypeMask mask;
  } const cases[] = {
      {0x00, 0, kFileTypeBasic},       {0x01, 0, kFileTypeData},
      {0x02, 0, kFileTypeMachineCode}, {0x04, 0, kFileTypeArray},
      {0x08, 0, kFileTypeGraphics},    {0x03, 0, 0x06},
      {0x0F, 0, 0x1E},                 {0x10, 0, 0},
      {0x20, 0, 0},                    {0x30, 0, 0},
      {0x12, 0, kFileTypeMachineCode}, {0x3F, 0, 0x1E},
      {0x40, 0, kFileTypeInput},       {0x45, 5, kFileTypeInput},
      {0x81, 1, kFileTypeOutput},      {0xBF, 15, kFileTypeOutput},
      {0xC3, 3, kFileTypeAppend},      {0xFF, 15, kFileTypeAppend},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << int(c.mode));
    EXPECT_EQ(GetFileNumberFromMode(c.mode), c.fileNumber);
    EXPECT_EQ(GetFileTypeMaskFromMode(c.mode), c.mask);
  }
}

// The status bytes of the platform's failures, as the Windows program
// (Win32 numbers) and the Mac program (Mac OS numbers) report them: when an
// opener fails, and when a host file cannot be made ready for saving.
struct StatusCase {
  const char *name;
  VXErrorCode err;
  uint8_t status;
};
// When opening, a file in use gives Busy and damaged data its own status. The other failures
// listed, even a missing file or lack of memory, come out as WrongKind.
const StatusCase kOpenerCases[] = {
#if VX_WINDOWS
    {"sharing violation", 32, kClientStatusBusy},
    {"busy", 170, kClientStatusBusy},
    {"access denied", 5, kClientStatusWrongKind},
    {"file not found", 2, kClientStatusWrongKind},
    {"end of data", 38, kClientStatusWrongKind},
    {"out of memory", 8, kClientStatusWrongKind},
#else
    {"file busy", -47, kClientStatusBusy},
    {"open for writing", -49, kClientStatusBusy},
    {"locked", -54, kClientStatusWrongKind},
    {"file not found", -43, kClientStatusWrongKind},
    {"end of data", -39, kClientStatusWrongKind},
    {"out of memory", -108, kClientStatusWrongKind},
#endif
    {"damaged data", kVXErrDamagedFile, kClientStatusDamaged},
    {"wrong file type", kVXErrWrongFileType, kClientStatusWrongKind},
};
// The same number can mean something else here than at an opening: access denied (5) or locked
// (-54) is Locked instead of WrongKind, and -47 is Error instead of Busy.
const StatusCase kSaveOpenCases[] = {
#if VX_WINDOWS
    {"access denied", 5, kClientStatusLocked},
    {"write-protected", 19, kClientStatusLocked},
    {"lock violation", 33, kClientStatusLocked},
    {"sharing violation", 32, kClientStatusBusy},
    {"disk full", 112, kClientStatusError},
    {"path not found", 3, kClientStatusError},
#else
    {"locked file", -54, kClientStatusLocked},
    {"locked volume", -46, kClientStatusLocked},
    {"write-protected volume", -44, kClientStatusLocked},
    {"open for writing", -49, kClientStatusBusy},
    {"busy", -47, kClientStatusError},
    {"disk full", -34, kClientStatusError},
#endif
    {"success", noErr, kClientStatusOK},
    {"parameter", kStatusParam, kClientStatusError},
};

TEST(FCB, PlatformFailuresGiveTheirStatusBytes) {
  for (const StatusCase &c : kOpenerCases) {
    SCOPED_TRACE(std::string("opening: ") + c.name);
    EXPECT_EQ(OpenerErrorStatus(c.err), c.status);
  }
  for (const StatusCase &c : kSaveOpenCases) {
    SCOPED_TRACE(std::string("saving: ") + c.name);
    EXPECT_EQ(SaveOpenErrorStatus(c.err), c.status);
  }
}

TEST(FCB, ChecksumIsTheByteSumModulo65536) {
  std::vector<uint8_t> ones(1024, 0xFF);
  EXPECT_EQ(CalcChecksum16(ones.data(), 1024), 0xFC00); // 261120 mod 65536
  const uint8_t bytes[] = {0x01, 0x80, 0xFF};
  // 1 + 128 + 255 = 384 = 0x0180. Summed as signed bytes it would be 1 - 128 - 1 = -128, or
  // 0xFF80.
  EXPECT_EQ(CalcChecksum16(bytes, 3), 0x0180); // bytes count unsigned
  EXPECT_EQ(CalcChecksum16(bytes, 0), 0);
  std::vector<uint8_t> many(300000, 0xFF); // wraps many times over
  // The length itself does not fit in 16 bits, so a 16-bit byte counter would fail here too. The
  // sum is 76500000, which leaves 19488 (0x4C20).
  EXPECT_EQ(CalcChecksum16(many.data(), int32_t(many.size())), uint16_t(300000u * 255u));
}

TEST(FCB, GetFCBNamesSixteenBlocks) {
  ServerEngine engine;
  RecordingHost host(&engine);
  EXPECT_EQ(GetFCB(&engine, 0), &engine.fcbs[0]);
  EXPECT_EQ(GetFCB(&engine, 15), &engine.fcbs[15]);
  // 16 is the first number past the end. The answer is null, so a caller with a number from the
  // client must test it before use.
  EXPECT_EQ(GetFCB(&engine, 16), nullptr);
}

TEST(FCB, CloseFreesChainAndDataAndClearsEveryField) {
  int64_t before = CountLiveAllocations();
  FCB fcb = {};
  fcb.data = AllocHandle(nullptr, 100);
  fcb.provider = countingChain(2);
  // These fields own nothing. They are set to non-zero values so that isFree fails if the close
  // leaves one of them behind.
  fcb.size = 12;
  fcb.checksum = 0x1234;
  fcb.mode = 2;
  fcb.conversionError = 56;
  std::strcpy(fcb.file.name, "GAME.BIN");
  gDestroyed = 0;
  CloseFCB(&fcb);
  EXPECT_EQ(gDestroyed, 2);
  EXPECT_TRUE(isFree(fcb));
  EXPECT_EQ(CountLiveAllocations(), before);

  CloseFCB(&fcb); // a free FCB stays free
  EXPECT_TRUE(isFree(fcb));
}

TEST(FCB, CloseAllFCBsReleasesEveryOpenFile) {
  int64_t before = CountLiveAllocations();
  auto engine = std::make_unique<ServerEngine>();
  RecordingHost host(engine.get());
  gDestroyed = 0;
  for (int n = 0; n < kFCBCount; ++n) {
    engine->fcbs[n].provider = countingChain(1);
    // Block 0 gets a handle of size 0, which has to be released like the others for the allocation
    // count to match.
    engine->fcbs[n].data = AllocHandle(nullptr, n);
  }
  CloseAllFCBs(engine.get());
  EXPECT_EQ(gDestroyed, kFCBCount);
  for (const FCB &fcb : engine->fcbs)
    EXPECT_TRUE(isFree(fcb));
  EXPECT_EQ(CountLiveAllocations(), before);
}

TEST(ServerHost, LogOutFormatsAtMost255Characters) {
  ServerEngine engine;
  RecordingHost host(&engine);
  LogOut(&engine, "Open \"%s\" for Input as #%d", "GAME", 3);
  std::string longName(400, 'x');
  LogOut(&engine, "%s", longName.c_str());
  LogOut(&engine, "%s", ""); // an empty text is not logged
  ASSERT_EQ(host.logTexts.size(), 2u);
  EXPECT_EQ(host.logTexts[0], "Open \"GAME\" for Input as #3");
  EXPECT_EQ(host.logTexts[1], std::string(255, 'x'));
}

TEST(ServerHost, ProceduresReachTheHostAndMissingOnesAreSkipped) {
  ServerEngine engine;
  RecordingHost host(&engine);
  RecordPrinterChar(&engine, 'A');
  RecordPrinterChar(&engine, '\r');
  InvalDirectoryList(&engine);
  EXPECT_EQ(host.printed, "A\r");
  EXPECT_EQ(host.directoryRedraws, 1);

  // Two forms of a missing procedure are tried: first a table whose three entries are null, then
  // no table at all. In both cases the calls must return without reaching a host.
  const ServerHostProcs none = {nullptr, nullptr, nullptr};
  InitServerEngine(&engine, &none, nullptr, nullptr);
  LogOut(&engine, "lost");
  RecordPrinterChar(&engine, 'B');
  InvalDirectoryList(&engine);
  InitServerEngine(&engine, nullptr, nullptr, nullptr);
  LogOut(&engine, "lost");
  // The recorder was attached at the start, but the new InitServerEngine calls replaced its
  // procedures, so neither "lost" nor 'B' may show up in it.
  EXPECT_TRUE(host.logTexts.empty());
  EXPECT_EQ(host.printed, "A\r");
}

} // namespace

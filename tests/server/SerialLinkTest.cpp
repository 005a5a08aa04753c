// SerialLinkTest.cpp - the port calls and the request loop: framing, the
// hunt for "!", time-outs, the poll budget and the reporting of line errors.
#include "server/SerialLink.h"

#include "foundation/ErrorStrings.h"
#include "foundation/Ticks.h"
#include "tests/server/RequestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#if VX_MAC
#include <fcntl.h>
#include <unistd.h>
#endif
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(SerialLink, PortTimeoutGrowsOneTickPer40BytesPlusTwo) {
  static const struct {
    uint16_t length;
    uint32_t ticks;
  } kCases[] = {
      {0, 2}, {1, 2}, {19, 2}, {20, 3}, {59, 3}, {60, 4}, {300, 10}, {1024, 28}, {65535, 1640},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(PortTimeout(c.length), c.ticks);
  }
}

TEST(SerialLink, EmptyPortNameIsCancelledAndOpensNothing) {
  ServerPort port = {};
  port.ref = SerialPortRef(1234);
  EXPECT_EQ(PortOpen("", kClientLineSpeed, &port), kStatusCancelled);
  EXPECT_EQ(port.ref, kNoSerialPort);
  port.ref = SerialPortRef(1234);
  EXPECT_EQ(PortOpen(nullptr, kClientLineSpeed, &port), kStatusCancelled);
  EXPECT_EQ(port.ref, kNoSerialPort);
}

TEST(SerialLink, MissingPortFailsWithoutAReference) {
  ServerPort port = {};
  port.ref = SerialPortRef(1234);
  EXPECT_NE(PortOpen("no-such-port-here", kClientLineSpeed, &port), noErr);
  EXPECT_EQ(port.ref, kNoSerialPort);
}

class RequestLoop : public RequestTest {};

TEST_F(RequestLoop, SkipsWhatIsNoRequest) {
  // Each case is sent alone; the printed characters show which requests
  // were served, and nothing else may come back or reach the log.
  static const struct {
    const char *name;
    std::string bytes;
    std::string printed;
  } kCases[] = {
      {"stray bytes before a request", "xyz\r\n!PA", "A"},
      {"a command byte with bit 7 set", std::string("!\xC3!PB"), "B"},
      {"a letter outside the table", "!Q!PC", "C"},
      {"a lower-case letter of no request", "!p!PD", "D"},
      {"a start byte where a letter belongs", "!!PE", "E"},
      {"several requests in a row", "!PF!PG junk !PH", "FGH"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    host->clear();
    client.sendRaw(c.bytes);
    EXPECT_EQ(host->printed, c.printed);
    EXPECT_TRUE(client.anyReply(50).empty());
    EXPECT_EQ(log(), "");
  }
}

TEST_F(RequestLoop, RequestCutOffIsDroppedAndTheNextPollStartsAfresh) {
  client.sendRaw("!L\x00\x05GA"s); // two of five name letters
  EXPECT_TRUE(client.anyReply(50).empty());
  EXPECT_EQ(log(), "");
  // The rest of the cut-off name is garbage to the next poll.
  client.sendRaw("ME!PZ");
  EXPECT_EQ(host->printed, "Z");
  EXPECT_EQ(log(), "");
}

TEST_F(RequestLoop, PrinterCharactersAreIgnoredWhileThePrinterTextIsSaved) {
  client.print('a');
  engine->printerSaveFlag = 1;
  client.print('b');
  engine->printerSaveFlag = 0;
  client.print('c');
  EXPECT_EQ(host->printed, "ac");
}

TEST_F(RequestLoop, AnswersABasicLoadWithTheFirstBlockHeader) {
  // 300 bytes summing to 0x6A21: 298 of 0x5A, then 0xFF and 0x5E.
  ByteString program(298, 0x5A);
  program.push_back(0xFF);
  program.push_back(0x5E);
  folder.write("GAME.CAS", CassetteImageBytes(0, 0, program));
  client.sendRaw("\x21\x4C\x00\x04GAME"s);
  EXPECT_EQ(client.reply(6), (ByteString{0x00, 0x00, 0x01, 0x2C, 0x6A, 0x21}));
}

TEST_F(RequestLoop, KeepsToItsBudgetWhileTheLineKeepsDelivering) {
  // The chatter gives up by itself after 5 s, so that a poll without a
  // budget fails the check below rather than hanging the test.
  std::atomic<bool> stop = false;
  auto giveUp = std::chrono::steady_clock::now() + 5s;
  std::thread chatter([&] {
    while (!stop && std::chrono::steady_clock::now() < giveUp)
      if (!line.send("!PX"))
        std::this_thread::sleep_for(1ms);
  });
  auto start = std::chrono::steady_clock::now();
  serveRequests();
  auto took = std::chrono::steady_clock::now() - start;
  stop = true;
  chatter.join();
  EXPECT_FALSE(host->printed.empty());
  // 250 ms, plus the wait for the first byte and one request's reads.
  EXPECT_LT(took, 2s);
}

TEST_F(RequestLoop, FlushReadsAwayWhatIsWaitingWithoutSittingOutATimeOut) {
  // 3000 bytes are not a whole number of 256-byte reads: the last read takes
  // only what is there instead of waiting 10 ticks for more.
  ASSERT_TRUE(line.send(std::string(3000, 'x')));
  auto deadline = std::chrono::steady_clock::now() + 1s;
  int32_t pending = 0;
  while ((CountPendingSerialData(engine->port.ref, &pending) != noErr || pending < 3000) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(pending, 3000);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PortFlush(&engine->port), noErr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 120ms);
  EXPECT_EQ(CountPendingSerialData(engine->port.ref, &pending), kVXErrNoData);
}

// Waits until the line holds count bytes for the engine's port.
bool waitForPending(SerialPortRef port, int32_t count) {
  auto deadline = std::chrono::steady_clock::now() + 1s;
  int32_t pending = 0;
  while ((CountPendingSerialData(port, &pending) != noErr || pending < count) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  return pending >= count;
}

TEST_F(RequestLoop, BytesReadAheadAreServedInOrderAndCountAsWaiting) {
  // The first read takes everything waiting; the line is then idle, yet the
  // poll still finds the request read ahead.
  ASSERT_TRUE(line.send("x!PA!PB"));
  ASSERT_TRUE(waitForPending(engine->port.ref, 7));
  uint8_t byte = 0;
  ASSERT_EQ(PortRead(&engine->port, &byte, 1), noErr);
  EXPECT_EQ(byte, 'x');
  int32_t pending = 0;
  EXPECT_EQ(CountPendingSerialData(engine->port.ref, &pending), kVXErrNoData);
  PollRequests(engine.get());
  EXPECT_EQ(host->printed, "AB");

  // A read longer than what was read ahead waits for the rest, and fails
  // when it does not come in time, with the missing bytes cleared.
  ASSERT_TRUE(line.send("12345"));
  ASSERT_TRUE(waitForPending(engine->port.ref, 5));
  ASSERT_EQ(PortRead(&engine->port, &byte, 1), noErr);
  std::thread late([&] {
    std::this_thread::sleep_for(10ms);
    line.send("67");
  });
  char text[7] = {};
  EXPECT_EQ(PortRead(&engine->port, text, 6), noErr);
  late.join();
  EXPECT_EQ(std::string(text, 6), "234567");
  ASSERT_TRUE(line.send("89"));
  ASSERT_TRUE(waitForPending(engine->port.ref, 2));
  std::memset(text, 'z', sizeof text);
  EXPECT_EQ(PortRead(&engine->port, text, 4), kVXErrTimedOut);
  EXPECT_EQ(std::string(text, 4), "89"s + '\0' + '\0');
}

TEST_F(RequestLoop, AByteWaitedForBringsTheRestOfItsRequest) {
  // The request is sent in one piece while the port waits for its first
  // byte (or just before); that read takes the whole request.
  std::thread late([&] {
    std::this_thread::sleep_for(5ms);
    line.send("!PA");
  });
  uint8_t byte = 0;
  VXErrorCode err = kVXErrTimedOut;
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (err == kVXErrTimedOut && std::chrono::steady_clock::now() < deadline)
    err = PortRead(&engine->port, &byte, 1);
  late.join();
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(byte, '!');
  int32_t pending = 0;
  EXPECT_EQ(CountPendingSerialData(engine->port.ref, &pending), kVXErrNoData);
  EXPECT_EQ(PortCountWaiting(&engine->port, &pending), noErr);
  EXPECT_EQ(pending, 2);

  // A byte that does not come ends the read at its time-out.
  uint32_t start = VXGetTicks();
  char text[2] = {};
  EXPECT_EQ(PortRead(&engine->port, text, 2), noErr);
  EXPECT_EQ(PortRead(&engine->port, &byte, 1), kVXErrTimedOut);
  EXPECT_GE(GetElapsedTicks(start), PortTimeout(1));
  EXPECT_EQ(byte, 0);
}

TEST_F(RequestLoop, FlushAndCloseDropWhatWasReadAhead) {
  ASSERT_TRUE(line.send("x!PA"));
  ASSERT_TRUE(waitForPending(engine->port.ref, 4));
  uint8_t byte = 0;
  ASSERT_EQ(PortRead(&engine->port, &byte, 1), noErr);
  EXPECT_EQ(PortFlush(&engine->port), noErr);
  PollRequests(engine.get());
  EXPECT_EQ(host->printed, "");

  // A port opened again (often under the same reference) starts empty.
  ASSERT_TRUE(line.send("x!PB"));
  ASSERT_TRUE(waitForPending(engine->port.ref, 4));
  ASSERT_EQ(PortRead(&engine->port, &byte, 1), noErr);
  PortClose(&engine->port);
  ASSERT_EQ(PortOpen(line.portName().c_str(), kClientLineSpeed, &engine->port), noErr);
  PollRequests(engine.get());
  EXPECT_EQ(host->printed, "");
}

TEST_F(RequestLoop, AReusedReferenceNeverSeesAnotherPortsBytes) {
  // The engine's port has bytes read ahead when its device goes away under
  // it; a second engine's port then gets the same reference from the
  // serial layer. The read-ahead stays with the first engine's record.
  ASSERT_TRUE(line.send("x!PA"));
  ASSERT_TRUE(waitForPending(engine->port.ref, 4));
  uint8_t byte = 0;
  ASSERT_EQ(PortRead(&engine->port, &byte, 1), noErr);
  TestLine otherLine;
  ASSERT_TRUE(otherLine.ok());
  SerialPortRef gone = engine->port.ref;
  (void)CloseSerialPort(gone);
  ServerEngine other;
  RecordingHost otherHost(&other, directories);
  ASSERT_EQ(PortOpen(otherLine.portName().c_str(), kClientLineSpeed, &other.port), noErr);
  if (other.port.ref != gone)
    GTEST_SKIP() << "the serial layer gave the second port another reference";
  PollRequests(&other);
  EXPECT_EQ(otherHost.printed, "");
  PortClose(&other.port);
  engine->port.ref = kNoSerialPort; // already closed
}

TEST_F(RequestLoop, AReadBeyondTheReadAheadArrivesWhole) {
  const ByteString sent = Pattern(5000, 3);
  std::thread sender([&] { line.send(sent); }); // more than the line may hold at once
  ByteString got(sent.size());
  EXPECT_EQ(PortRead(&engine->port, got.data(), uint16_t(got.size())), noErr);
  sender.join();
  EXPECT_EQ(got, sent);
}

#if VX_MAC
// The log line of a line error: its text, or its number.
std::string lineErrorLog(VXErrorCode err) {
  char text[kErrorStringSize];
  return "Error:  " + (VXGetErrorString(err, text) ? std::string(text) : std::to_string(err)) +
         VX_LINE_END;
}

TEST_F(RequestLoop, LogsALastingLineErrorOnceUntilTheLineWorksAgain) {
  // A descriptor that is no terminal fails every count of waiting bytes.
  SerialPortRef good = engine->port.ref;
  int broken = open("/dev/null", O_RDONLY);
  ASSERT_GE(broken, 0);
  int32_t pending = 0;
  VXErrorCode lineError = CountPendingSerialData(broken, &pending);
  ASSERT_NE(lineError, noErr);
  ASSERT_NE(lineError, kVXErrNoData);
  std::string expected = lineErrorLog(lineError);

  engine->port.ref = broken;
  for (int tick = 0; tick < 3; ++tick)
    PollRequests(engine.get());
  EXPECT_EQ(log(), expected);

  // An idle poll on a working line ends the failure; the next one is new.
  engine->port.ref = good;
  PollRequests(engine.get());
  engine->port.ref = broken;
  PollRequests(engine.get());
  PollRequests(engine.get());
  EXPECT_EQ(log(), expected + expected);
  engine->port.ref = good;
  close(broken);
}
#endif

#if VX_MAC
TEST_F(RequestLoop, AReplyThatCannotBeWrittenIsALineErrorLoggedOnce) {
  // A pipe's reading end delivers requests but takes no reply.
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  SerialPortRef good = engine->port.ref;
  engine->port.ref = ends[0];
  uint8_t byte = 0;
  int32_t count = 1;
  VXErrorCode writeError = WriteSerialPort(ends[0], &byte, &count, 2);
  ASSERT_NE(writeError, noErr);
  std::string expected = lineErrorLog(writeError);
  auto request = [&](std::string_view bytes) {
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    PollRequests(engine.get());
  };
  // The handler answers its reply's error: the loop ends there, before the
  // printed character after it.
  request("!D\x00\x00!PX"s);
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(host->printed, "");
  // Idle polls do not show that replies go out again; more failed replies
  // are the same lasting failure.
  PollRequests(engine.get());
  EXPECT_EQ(host->printed, "X");
  host->clear();
  request("!C\x00\x01X"s);
  EXPECT_EQ(log(), "Set Current Directory: \"X\"" VX_LINE_END "  Not Found" VX_LINE_END);
  host->clear();
  request("!D\x00\x00"s);
  EXPECT_EQ(log(), "");
  engine->port.ref = good;
  close(ends[0]);
  close(ends[1]);
}
#endif

TEST_F(RequestLoop, TheClientStopsWaitingWhenTheServerLeavesTheLine) {
  PortClose(&engine->port);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(line.receive(10, 3000).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(RequestLoop, ReportsAHungUpLineOnce) {
  line.hangUp();
  for (int tick = 0; tick < 3; ++tick)
    PollRequests(engine.get());
  ASSERT_EQ(host->logTexts.size(), 1u);
  EXPECT_EQ(host->logTexts[0].rfind("Error:  ", 0), 0u) << host->logTexts[0];
  EXPECT_TRUE(host->logTexts[0].ends_with(kLineEnd)) << host->logTexts[0];
}

TEST(LineEnd, IsTheProgramsOwn) {
  // Log lines and BASIC text end in CR in the Mac program, CR LF in the
  // Windows program.
  EXPECT_STREQ(kLineEnd, VX_WINDOWS ? "\r\n" : "\r");
}

} // namespace

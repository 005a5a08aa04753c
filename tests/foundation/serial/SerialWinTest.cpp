// SerialWinTest.cpp - the Windows program's serial ports.
//
// The port list runs over a fake SetupAPI. The line tests run on a real COM
// device: under Wine, COMn is a pseudo-terminal whose far end is played by the
// native line peer (tests/tools/linepeer), which puts n into
// VX_SERIAL_TEST_PORT and answers text requests in lock-step:
// SETTINGS, SEND n, RECV n, STALL ms.
#include "foundation/Serial.h"

#include "foundation/Ticks.h"
#include "tests/foundation/serial/FakeSetupAPI.h"
#include "tests/support/SerialChecks.h"
#include "win/adapt/SerialWin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace fakesetupapi;

// The longest friendly name that fits the 246-byte buffer with its NUL.
const std::string kLongName(245, 'n');

// Five of these ten devices count as ports: COM3, COM12, com5, COM8 and COM9. The others fail on
// the COM prefix, the value type, the device key or the number. COM9's text is borrowed from
// kLongName, since a FakeDevice holds a bare pointer and the string must outlive it.
std::vector<FakeDevice> machineDevices() {
  return {
      {"COM3", REG_SZ, "Fake Port", true},
      {"LPT1", REG_SZ, "Printer Port", true},
      {"COM12", REG_SZ, nullptr, true},
      {"COM4", REG_DWORD, "Not A String", true},
      {"com5", REG_SZ, "Lower Case", true},
      {"COM6", REG_SZ, "No Device Key", false},
      {"COM1000", REG_SZ, "Number Too Big", true},
      {"COMX", REG_SZ, "No Number", true},
      {"COM8ABCDEFGHIJKLMNOP", REG_SZ, "Name Fills The Buffer", true},
      {"COM9", REG_SZ, kLongName.c_str(), true},
  };
}

// Gives the port's text, or tells two failures apart: "(none)" when the call failed and emptied
// the buffer, "(stale)" when it failed and left the old bytes there.
std::string portName(int16_t index) {
  char name[kSerialPortNameSize];
  memset(name, 'x', sizeof name);
  if (!GetSerialPortName(index, name)) return name[0] == 0 ? "(none)" : "(stale)";
  return name;
}

TEST(SerialPortList, ListsCOMPortsWithTheirFriendlyNames) {
  FakeSetupAPI fake(machineDevices());
  ASSERT_EQ(CountSerialPorts(), 5);
  // Skipped devices leave no gaps, so COM12 has index 1 although it is the third device. The text
  // is built from the number, not copied: "com5" is listed as COM5 and "COM8ABCDEFGHIJKLMNOP" as
  // COM8. A friendly name that cannot be read shows as "?".
  static const char *const kExpected[] = {"COM3:  Fake Port", "COM12:  ?", "COM5:  Lower Case",
                                          "COM8:  Name Fills The Buffer"};
  for (int16_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(portName(i), kExpected[i]);
  }
  // A friendly name is cut at 244 characters.
  EXPECT_EQ(portName(4), "COM9:  " + std::string(244, 'n'));
  EXPECT_EQ(portName(5), "(none)");
  EXPECT_EQ(portName(-1), "(none)");
}

TEST(SerialPortList, NoPortsWithoutThePortsClass) {
  FakeSetupAPI fake(machineDevices());
  // Set after the fake is made, because its constructor resets this flag.
  gNoClass = true;
  EXPECT_EQ(CountSerialPorts(), 0);
  EXPECT_EQ(portName(0), "(none)");
  EXPECT_EQ(FindSerialPortIndex("COM3:  Fake Port"), -1);
}

TEST(SerialPortList, FindsAPortByTheStartOfItsText) {
  FakeSetupAPI fake(machineDevices());
  // The match ignores case and looks at the port, not the friendly name, so "COM9:  Renamed" still
  // finds COM9. The colon has to be there: it keeps "COM1" from matching COM12.
  static const struct {
    const char *name;
    int16_t index;
  } kCases[] = {
      {"COM3:  Fake Port", 0},
      {"com12:  whatever follows", 1},
      {"COM5:  ", 2},
      {"COM9:  Renamed", 4},
      {"COM1", -1},
      {"COM3", -1}, // shorter than "COM3: "
      {"COM4:  Not A String", -1},
      {"COM6:  No Device Key", -1},
      {"", -1},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindSerialPortIndex(c.name), c.index);
  }
  EXPECT_EQ(FindSerialPortIndex(nullptr), -1);
}

TEST(SerialPortList, ManyPortsAllCount) {
  std::vector<FakeDevice> devices;
  for (int n = 1; n <= 40; ++n) devices.push_back({"COM" + std::to_string(n), REG_SZ, "Hub Port", true});
  FakeSetupAPI fake(devices);
  EXPECT_EQ(CountSerialPorts(), 40);
  EXPECT_EQ(portName(39), "COM40:  Hub Port");
  // COM4 stands earlier in the list at index 3, so this lookup has to compare the whole number.
  EXPECT_EQ(FindSerialPortIndex("COM40:"), 39);
}

TEST(SerialPortList, WineHasTheSetupAPIEntryPoints) {
  SetSetupAPIProcs(nullptr);
  EXPECT_TRUE(LoadSetupAPI());
  // The count depends on the machine, so the test asks just that it is not negative.
  EXPECT_GE(CountSerialPorts(), 0);
}

TEST(SerialPort, OpenRefusesNamesOfNoPort) {
  FakeSetupAPI fake(machineDevices());
  // After "##" there must be a plain number in range: missing digits, 0, trailing letters, a sign
  // and 1000 are refused. The last two names have the listed form but match no port in the list.
  static const char *const kNames[] = {"", "##", "##0", "##12x", "##-3", "##1000", "COM77:  Not Listed",
                                       "COM4:  Not A String"};
  for (const char *name : kNames) {
    SCOPED_TRACE(name);
    // A nonzero start value shows that a refused open still writes kNoSerialPort.
    SerialPortRef ref = 1234;
    EXPECT_EQ(OpenSerialPort(name, &ref), kStatusNotFound);
    EXPECT_EQ(ref, kNoSerialPort);
  }
}

// --- A COM port on a pseudo-terminal ---------------------------------------------

// The COM number the line peer linked, 0 when the test runs without it.
int peerPort() {
  char text[16] = {};
  // An unset variable gives 0, and so does text that is no number, through atoi; both read as no
  // peer.
  if (GetEnvironmentVariableA("VX_SERIAL_TEST_PORT", text, sizeof text) == 0) return 0;
  return atoi(text);
}

// Requests and answers on an open port.
class PeerLine {
public:
  // The port is borrowed, not owned: several PeerLines may use one port, and the caller closes it.
  explicit PeerLine(SerialPortRef port) : port_(port) {}

  // Sends the request line and any raw bytes after it in one write, as RECV expects its n bytes
  // right behind the LF. The ASSERTs need a void function and leave just this function, not the
  // test that called it.
  void request(const std::string &line, const std::string &raw = {}) {
    std::string bytes = line + "\n" + raw;
    int32_t length = int32_t(bytes.size());
    ASSERT_EQ(WriteSerialPort(port_, bytes.data(), &length, 120), noErr);
    ASSERT_EQ(length, int32_t(bytes.size()));
  }
  // One answer line, without its LF; "(silent)" when none comes.
  std::string answer() {
    std::string line;
    for (;;) {
      char c = 0;
      // One byte at a time, so nothing beyond the LF is taken from the line. The limit of 600
      // ticks, ten seconds, applies to each byte and not to the whole answer.
      int32_t length = 1;
      if (ReadSerialPort(port_, &c, &length, 600) != noErr) return "(silent)";
      if (c == '\n') return line;
      line += c;
    }
  }
  // The SETTINGS answer as name=value pairs.
  std::map<std::string, int> settings() {
    request("SETTINGS");
    std::istringstream words(answer());
    std::string word;
    std::map<std::string, int> values;
    words >> word;
    EXPECT_EQ(word, "SETTINGS");
    while (words >> word) {
      size_t equals = word.find('=');
      // For "speed=38400" equals is 5, so the name is the first five characters and the number
      // starts at index 6. Words without '=' are passed over.
      if (equals != std::string::npos) values[word.substr(0, equals)] = atoi(word.c_str() + equals + 1);
    }
    return values;
  }

private:
  SerialPortRef port_;
};

// A configured port on the peer's COM device.
class SerialLine : public ::testing::Test {
protected:
  void SetUp() override {
    number = peerPort();
    // A skip here leaves out the test body, but TearDown still runs, which is why it checks the
    // port before closing it.
    if (number == 0) GTEST_SKIP() << "needs the line peer (VX_SERIAL_TEST_PORT)";
    std::string name = "##" + std::to_string(number);
    ASSERT_EQ(OpenSerialPort(name.c_str(), &port), noErr);
    ASSERT_NE(port, kNoSerialPort);
    ASSERT_EQ(ConfigureSerialPort(port, 38400, 8, 1, 0), noErr);
  }
  void TearDown() override {
    if (port != kNoSerialPort) {
      EXPECT_EQ(CloseSerialPort(port), noErr);
    }
  }

  // Polls for up to 120 ticks, two seconds, until at least count bytes are pending. It returns the
  // last count seen even when that is too small, so the caller has to check it.
  int32_t waitForPending(int32_t count) {
    int32_t pending = 0;
    uint32_t start = VXGetTicks();
    while (GetElapsedTicks(start) < 120) {
      if (CountPendingSerialData(port, &pending) == noErr && pending >= count) break;
      Sleep(5);
    }
    return pending;
  }

  int number = 0;
  SerialPortRef port = kNoSerialPort;
};

TEST_F(SerialLine, ConfiguresRawLineAtTheAskedSpeed) {
  auto line = PeerLine(port).settings();
  EXPECT_EQ(line["speed"], 38400);
  EXPECT_EQ(line["csize"], 8);
  for (const char *flag : {"cstopb", "parenb", "crtscts", "icanon", "echo", "isig", "opost", "ixon",
                           "ixoff", "icrnl", "istrip"}) {
    SCOPED_TRACE(flag);
    // Must come before the lookup: operator[] adds a missing name with value 0, which would pass
    // as a cleared flag.
    ASSERT_EQ(line.count(flag), 1u);
    EXPECT_EQ(line[flag], 0);
  }
}

TEST_F(SerialLine, SetsFrameAndFlowControl) {
  // The rows run in order on one open port, so the last one also shows that the handshake set by
  // the row before it is cleared again.
  static const struct {
    const char *name;
    uint32_t speed;
    int16_t stopBits;
    uint8_t flow;
    int expectStop, expectHandshake;
  } kCases[] = {
      {"2 stop bits", 9600, 2, 0, 1, 0},
      {"CTS output handshake", 115200, 1, kSerialFlowCTSOut, 0, 1},
      {"back to no handshake", 1200, 1, 0, 0, 0},
  };
  PeerLine peer(port);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ConfigureSerialPort(port, c.speed, 8, c.stopBits, c.flow), noErr);
    auto line = peer.settings();
    EXPECT_EQ(line["speed"], int(c.speed));
    EXPECT_EQ(line["cstopb"], c.expectStop);
    EXPECT_EQ(line["crtscts"], c.expectHandshake);
    EXPECT_EQ(line["parenb"], 0);
  }
}

TEST_F(SerialLine, WrittenBytesArriveAtTheOtherEnd) {
  PeerLine peer(port);
  // The length is given because the bytes include a NUL, where a plain C string would end after
  // "!L". LF and CR must arrive as 0A and 0D, untranslated.
  peer.request("RECV 7", std::string("!L\0\xff\n\rZ", 7));
  EXPECT_EQ(peer.answer(), "RECV 214C00FF0A0D5A");
}

TEST_F(SerialLine, ShortReadTimesOutWithTheBytesThatArrived) {
  PeerLine(port).request("SEND 5");
  // All five bytes have to be there before the read starts, so that what it returns does not
  // depend on the peer's speed.
  ASSERT_EQ(waitForPending(5), 5);
  ExpectShortReadTimesOut(port, 20, "ABCDE");
}

TEST_F(SerialLine, ReadWithoutTimeOutWaitsForEveryByte) {
  PeerLine(port).request("SEND 30");
  char buffer[30];
  int32_t length = 30;
  // A time-out of 0 means no time limit, not an immediate return.
  EXPECT_EQ(ReadSerialPort(port, buffer, &length, 0), noErr);
  EXPECT_EQ(length, 30);
  EXPECT_EQ(std::string(buffer, 4), "ABCD");
  // The peer's letters start again after Z, so index 29 is letter 29 - 26 = 3, counted from A as
  // 0: 'D'.
  EXPECT_EQ(buffer[29], 'D');
}

TEST_F(SerialLine, ReadsOfWhatIsAvailable) {
  PeerLine peer(port);
  peer.request("SEND 5");
  ASSERT_EQ(waitForPending(5), 5);
  ExpectAvailableReads(port, 20, "ABCDE");

  // On an idle line the read waits for the first bytes of the answer; reads
  // of the whole length after it (which set the port's other read mode)
  // still wait for every byte, and reads of what is available work again
  // after them.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    peer.request("SEND 30");
    EXPECT_EQ(ReadAvailableThenTheRest(port, 30, 30, 120), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    ExpectIdleLine(port);
  }
}

TEST_F(SerialLine, CountsPendingBytes) {
  ExpectIdleLine(port);
  PeerLine(port).request("SEND 3");
  EXPECT_EQ(waitForPending(3), 3);
  char buffer[3];
  int32_t length = 3;
  ASSERT_EQ(ReadSerialPort(port, buffer, &length, 60), noErr);
  EXPECT_EQ(std::string(buffer, 3), "ABC");
  // Reading the three bytes must bring the pending count back to zero.
  ExpectIdleLine(port);
}

TEST_F(SerialLine, WriteIntoAStalledLineTimesOut) {
  PeerLine peer(port);
  // The stall of 1500 ms is 90 ticks, well beyond the write's limit of 20, so the write gives up
  // while the far end is still not reading.
  peer.request("STALL 1500");
  // One mebibyte is meant to be more than the line can buffer, so the write cannot complete.
  // Afterwards length holds what was written, which must be less than the block.
  std::string block(1 << 20, 'w');
  int32_t length = int32_t(block.size());
  uint32_t start = VXGetTicks();
  EXPECT_EQ(WriteSerialPort(port, block.data(), &length, 20), kVXErrTimedOut);
  EXPECT_GE(GetElapsedTicks(start), 20u);
  EXPECT_LT(length, int32_t(block.size()));
  // The line still works once the far end reads again.
  EXPECT_EQ(peer.answer().rfind("STALLED ", 0), 0u);
  peer.request("RECV 2", "ok");
  EXPECT_EQ(peer.answer(), "RECV 6F6B");
}

// Stands outside the SerialLine fixture because the port is opened through the fake list, not by
// its "##" number, and therefore closes the port itself.
TEST(SerialPortOpen, OpensAListedPortByItsBareName) {
  int number = peerPort();
  if (number == 0) GTEST_SKIP() << "needs the line peer (VX_SERIAL_TEST_PORT)";
  std::vector<FakeDevice> devices = machineDevices();
  // The lookup goes through the list, so the peer's real COM number has to be among the fake
  // devices.
  devices.push_back({"COM" + std::to_string(number), REG_SZ, "Line Peer", true});
  FakeSetupAPI fake(devices);
  std::string text = "COM" + std::to_string(number) + ":  Line Peer";
  SerialPortRef port = kNoSerialPort;
  ASSERT_EQ(OpenSerialPort(text.c_str(), &port), noErr);
  ASSERT_EQ(ConfigureSerialPort(port, 38400, 8, 1, 0), noErr);
  PeerLine peer(port);
  peer.request("RECV 3", "hi!");
  EXPECT_EQ(peer.answer(), "RECV 686921");
  EXPECT_EQ(CloseSerialPort(port), noErr);
}

} // namespace

// SerialMacTest.cpp - the Mac program's serial ports on a real pseudo-terminal.
//
// The port under test is the slave side of a pty pair, opened by its absolute
// path; the test plays the other end of the line on the master side.
#include "foundation/Serial.h"

#include "carbon/Gestalt.h"
#include "carbon/IOKit.h"
#include "foundation/Ticks.h"
#include "tests/support/SerialChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// CPU time the calling thread has used, in milliseconds.
double threadCPUMilliseconds() {
  // RUSAGE_THREAD limits the figure to the calling thread, so a helper thread at the far end of
  // the line does not count. User and system time are added because a loop that spins on a system
  // call spends much of its time in the kernel, and user time alone would understate it.
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// A pty pair: the master is the far end of the line, the slave's path the
// port name.
class PtyPair {
public:
  PtyPair() {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process,
    // where a later hang-up could reach it as a signal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // A constructor has no status to return: a failure here leaves slavePath_ empty, which ok()
    // reports. A master that did open is still closed by the destructor.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    if (const char *name = ptsname(master_)) slavePath_ = name;
  }
  ~PtyPair() { closeMaster(); }
  // A copy would hold the same descriptor, and the second destructor would close a number that may
  // belong to another file by then.
  PtyPair(const PtyPair &) = delete;
  PtyPair &operator=(const PtyPair &) = delete;

  bool ok() const { return master_ >= 0 && !slavePath_.empty(); }
  int master() const { return master_; }
  const std::string &slavePath() const { return slavePath_; }
  // Closing the master is how a test hangs up the line under the slave. Setting master_ to -1
  // makes the destructor's later call do nothing.
  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // ASSERT_EQ returns from the function it stands in, so this must be void, and a failure leaves
  // send but not the calling test. The bytes go in one write, and a partial write counts as a
  // failure.
  void send(const std::string &bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // What arrives at the far end within the wait (up to count bytes).
  std::string receive(size_t count, std::chrono::milliseconds wait = 2000ms) const {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      // The poll waits at most 50 ms at a time so that the loop gets back to its deadline. A
      // silent line therefore ends the call no more than about 50 ms late.
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[256];
      // Asking for no more than is still missing leaves further bytes in the line for the next
      // receive. With count 9 and 4 bytes gathered, at most 5 are read.
      ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      // End of file or an error ends the wait early, and the caller gets what was gathered so far.
      // On Linux a master read fails this way once the slave has been closed.
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    return got;
  }

private:
  int master_ = -1;
  std::string slavePath_;
};

// A configured port on the slave side of a fresh pty pair.
class SerialLine : public ::testing::Test {
protected:
  // A failed ASSERT here skips the test body, but TearDown still runs. The 38400 set at the end is
  // the baseline that later checks expect to find unchanged.
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(OpenSerialPort(pty.slavePath().c_str(), &port), noErr);
    ASSERT_NE(port, kNoSerialPort);
    ASSERT_EQ(ConfigureSerialPort(port, 38400, 8, 1, 0), noErr);
  }
  void TearDown() override {
    // SetUp may have failed before a port was opened, and closing kNoSerialPort would only add a
    // second failure.
    if (port != kNoSerialPort) {
      EXPECT_EQ(CloseSerialPort(port), noErr);
    }
  }

  // Waits until the port has count bytes waiting (the pty hands bytes on
  // asynchronously).
  int32_t waitForPending(int32_t count) {
    // The last count is returned even when the time runs out, so the caller's comparison fails
    // with the number that did arrive. An error from the count is retried until the deadline.
    int32_t pending = 0;
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
      VXErrorCode err = CountPendingSerialData(port, &pending);
      if (err == noErr && pending >= count) break;
      std::this_thread::sleep_for(5ms);
    }
    return pending;
  }

  termios lineSettings() {
    termios t{};
    // On Linux, asking the master for its settings answers those of the slave side. The test so
    // sees what the port code has set without going through the port.
    EXPECT_EQ(tcgetattr(pty.master(), &t), 0);
    return t;
  }

  PtyPair pty;
  SerialPortRef port = kNoSerialPort;
};

TEST_F(SerialLine, ConfiguresRawLineAtTheAskedSpeed) {
  termios t = lineSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
  EXPECT_EQ(cfgetispeed(&t), speed_t(B38400));
  // With ICANON off, bytes are handed on without waiting for a line end. Without ECHO the line
  // does not send received bytes back, and without ISIG no byte value turns into a signal.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // ICRNL would turn a received 0x0D into 0x0A, IXON would swallow 0x11 and 0x13 as flow control,
  // and ISTRIP would cut the top bit off each byte. Binary data needs all three off.
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // CREAD turns the receiver on, and CLOCAL makes the line ignore the modem status lines, so a
  // missing carrier does not hold up an open or a read.
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
}

TEST_F(SerialLine, SetsFrameAndFlowControl) {
  // The cases run one after another on the same port, so each also checks that the flags of the
  // one before are cleared: the second expects no CSTOPB after the first set it, and the fourth no
  // CRTSCTS after the third. The CTS and RTS handshakes both come out as the one CRTSCTS flag.
  static const struct {
    const char *name;
    uint32_t speed;
    int16_t dataBits, stopBits;
    uint8_t flow;
    speed_t expectSpeed;
    tcflag_t expectFlags; // of CSIZE | CSTOPB | CRTSCTS
  } kCases[] = {
      {"2 stop bits", 9600, 8, 2, 0, B9600, CS8 | CSTOPB},
      {"CTS output handshake", 115200, 8, 1, kSerialFlowCTSOut, B115200, CS8 | CRTSCTS},
      {"RTS input handshake", 1200, 8, 1, kSerialFlowRTSIn, B1200, CS8 | CRTSCTS},
      {"DSR and DTR handshakes do not exist", 57600, 8, 1, kSerialFlowDSROut | kSerialFlowDTRIn,
       B57600, CS8},
      {"other data bits mean 8", 2400, 5, 0, 0x33, B2400, CS8},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ConfigureSerialPort(port, c.speed, c.dataBits, c.stopBits, c.flow), noErr);
    termios t = lineSettings();
    EXPECT_EQ(cfgetospeed(&t), c.expectSpeed);
    // Only the bits under test are compared, because the other control flags, such as CREAD, are
    // set as well.
    EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | CRTSCTS), c.expectFlags);
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
  }
}

// Unlike the 5 data bits above, which are taken as 8 and succeed, 7 is a size the port asks the
// line for. tcsetattr may report success when only part of a request was carried out, so the
// refusal shows up only when the settings are read back.
TEST_F(SerialLine, ReportsASettingTheLineDoesNotTake) {
  // A pseudo-terminal always runs 8 data bits: the read-back catches it.
  EXPECT_EQ(ConfigureSerialPort(port, 9600, 7, 1, 0), kStatusParam);
}

TEST_F(SerialLine, RefusesASpeedTheLineCannotRun) {
  // 12345 has no termios speed constant. A speed of 0 must be refused too, since B0 in termios
  // means hanging up the line, not running it slowly.
  EXPECT_EQ(ConfigureSerialPort(port, 12345, 8, 1, 0), kStatusParam);
  EXPECT_EQ(ConfigureSerialPort(port, 0, 8, 1, 0), kStatusParam);
  // The line keeps its settings.
  termios t = lineSettings();
  // 38400 comes from SetUp, so the two refused calls must not have applied anything.
  EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
}

// A pseudo-terminal has no DTR line to switch, and the port layer answers noErr for both states
// all the same. Only a port that is not open is reported.
TEST_F(SerialLine, DTROnALineWithoutModemLinesIsNoError) {
  EXPECT_EQ(SetSerialDTRState(port, 0), noErr);
  EXPECT_EQ(SetSerialDTRState(port, 1), noErr);
  EXPECT_EQ(SetSerialDTRState(kNoSerialPort, 1), kStatusNotOpen);
}

TEST_F(SerialLine, WrittenBytesArriveAtTheOtherEnd) {
  const std::string message = "!L\x01\x02\x00\xffHELLO";
  int32_t length = int32_t(message.size());
  // The length works both ways: the bytes to write going in, and the bytes written coming out.
  ASSERT_EQ(WriteSerialPort(port, message.data(), &length, 60), noErr);
  EXPECT_EQ(length, int32_t(message.size()));
  EXPECT_EQ(pty.receive(message.size()), message);
}

TEST_F(SerialLine, WriteIntoAFullLineTimesOutWithTheBytesWritten) {
  // Nobody reads the far end: the pty's buffers fill and the write must stop
  // at its time-out, sleeping meanwhile.
  std::string block(1 << 20, 'x');
  // One MiB is far more than a pseudo-terminal buffers, so the write is sure to stall partway.
  int32_t length = int32_t(block.size());
  uint32_t start = VXGetTicks();
  EXPECT_EQ(WriteSerialPort(port, block.data(), &length, 12), kVXErrTimedOut);
  EXPECT_GE(GetElapsedTicks(start), 12u);
  // A count strictly between 0 and the block size shows that the time-out reports partial
  // progress, from which a caller can go on.
  EXPECT_GT(length, 0);
  EXPECT_LT(length, int32_t(block.size()));
}

TEST_F(SerialLine, CountsPendingBytes) {
  ExpectIdleLine(port);
  pty.send("abc");
  EXPECT_EQ(waitForPending(3), 3);
  // Starting from -1 shows that the call itself stores the count. Getting 3 again after
  // waitForPending shows that counting does not take bytes off the line.
  int32_t pending = -1;
  EXPECT_EQ(CountPendingSerialData(port, &pending), noErr);
  EXPECT_EQ(pending, 3);

  char buffer[3];
  int32_t length = 3;
  ASSERT_EQ(ReadSerialPort(port, buffer, &length, 60), noErr);
  ExpectIdleLine(port);
}

TEST_F(SerialLine, ShortReadTimesOutWithTheBytesThatArrived) {
  pty.send("12345");
  // All five bytes must be waiting before the read starts. Otherwise a slow hand-over by the pty
  // could change how many the read gets.
  ASSERT_EQ(waitForPending(5), 5);
  ExpectShortReadTimesOut(port, 15, "12345");
}

TEST_F(SerialLine, WaitingForASilentLineSleeps) {
  char buffer[4];
  int32_t length = 4;
  // The CPU reading is taken on this thread because the read runs on it too.
  double cpuBefore = threadCPUMilliseconds();
  auto wallBefore = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadSerialPort(port, buffer, &length, 30), kVXErrTimedOut);
  auto wall = std::chrono::steady_clock::now() - wallBefore;
  // At a sixtieth of a second a tick, 30 ticks are 500 ms, and 450 leaves room for rounding. A
  // wait that spun would use about as much CPU time as wall time and so go well past the 100 ms
  // limit below.
  EXPECT_GE(wall, 450ms);
  EXPECT_LT(threadCPUMilliseconds() - cpuBefore, 100.0) << "the wait spins";
  EXPECT_EQ(length, 0);
}

TEST_F(SerialLine, ReadsOfWhatIsAvailable) {
  pty.send("12345");
  ASSERT_EQ(waitForPending(5), 5);
  ExpectAvailableReads(port, 15, "12345");

  // On an idle line the read waits for the first bytes, and for no more;
  // a read of the whole length after it still waits for every byte.
  std::thread far([this] {
    std::this_thread::sleep_for(100ms);
    pty.send("ABCD");
    std::this_thread::sleep_for(100ms);
    pty.send("EFGH");
  });
  EXPECT_EQ(ReadAvailableThenTheRest(port, 8, 4, 0), "ABCDEFGH");
  // The thread must be joined before it goes out of scope: destroying a running std::thread ends
  // the program.
  far.join();
}

TEST_F(SerialLine, ReadWithoutTimeOutWaitsForEveryByte) {
  std::thread far([this] {
    std::this_thread::sleep_for(100ms);
    pty.send("ABCD");
    std::this_thread::sleep_for(100ms);
    pty.send("EFGH");
  });
  char buffer[8];
  int32_t length = 8;
  // A time-out of 0 means no limit. The four bytes of the first half must not end the read; it
  // goes on until all eight are there.
  EXPECT_EQ(ReadSerialPort(port, buffer, &length, 0), noErr);
  far.join();
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::string(buffer, 8), "ABCDEFGH");
}

TEST_F(SerialLine, HangUpEndsAReadWithoutTimeOut) {
  static const struct {
    const char *name;
    std::string sentBeforeHangUp;
  } kCases[] = {{"idle line", ""}, {"bytes before the hang-up", "xyz"}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case hangs up a pair of its own, since a closed master cannot be opened again for the
    // next case. The fixture's line stays connected.
    PtyPair line;
    ASSERT_TRUE(line.ok());
    SerialPortRef ref = kNoSerialPort;
    ASSERT_EQ(OpenSerialPort(line.slavePath().c_str(), &ref), noErr);
    ASSERT_EQ(ConfigureSerialPort(ref, 38400, 8, 1, 0), noErr);
    // The lambda uses line and c by reference, so the join below has to come before the loop body
    // ends.
    std::thread far([&] {
      if (!c.sentBeforeHangUp.empty()) line.send(c.sentBeforeHangUp);
      // The pause gives the read time to be waiting already, so that the hang-up arrives in the
      // middle of it.
      std::this_thread::sleep_for(100ms);
      line.closeMaster();
    });
    char buffer[16];
    int32_t length = 16;
    double cpuBefore = threadCPUMilliseconds();
    // With no time-out and 16 bytes asked for, nothing but the hang-up can end this read.
    VXErrorCode err = ReadSerialPort(ref, buffer, &length, 0);
    far.join();
    // The exact status is left open. It only has to differ from success and from a time-out, so
    // that a caller can tell a dead line from a slow one.
    EXPECT_NE(err, noErr);
    EXPECT_NE(err, kVXErrTimedOut);
    // The bytes from before the hang-up are still delivered: "xyz" gives a length of 3 along with
    // the error.
    EXPECT_EQ(length, int32_t(c.sentBeforeHangUp.size()));
    EXPECT_EQ(std::string(buffer, size_t(length)), c.sentBeforeHangUp);
    // A hung-up descriptor polls as ready at once, so a loop that merely tried again would use the
    // CPU without pause.
    EXPECT_LT(threadCPUMilliseconds() - cpuBefore, 100.0) << "the wait spins";
    EXPECT_EQ(CloseSerialPort(ref), noErr);
  }
}

TEST(SerialPort, RefIsNeverZeroWithStandardInputClosed) {
  // Standard input may be closed already (as in CI): hold descriptor 0 with
  // /dev/null meanwhile, so that the pty pair does not take it.
  bool inputWasOpen = fcntl(STDIN_FILENO, F_GETFD) != -1;
  if (!inputWasOpen) {
    // open hands out the lowest free descriptor, which is 0 when standard input is closed and so
    // makes this comparison hold.
    ASSERT_EQ(open("/dev/null", O_RDONLY), STDIN_FILENO);
  }
  PtyPair line;
  ASSERT_TRUE(line.ok());
  // The duplicate keeps standard input alive while 0 is closed. Descriptor 0 is then the lowest
  // free one, and a plain open inside OpenSerialPort would be given it.
  int savedInput = dup(STDIN_FILENO);
  ASSERT_GE(savedInput, 0);
  close(STDIN_FILENO);
  SerialPortRef ref = kNoSerialPort;
  VXErrorCode err = OpenSerialPort(line.slavePath().c_str(), &ref);
  // Standard input comes back before any assertion on the result, so that a failure here does not
  // leave later tests without it.
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  if (!inputWasOpen) close(STDIN_FILENO);
  ASSERT_EQ(err, noErr);
  // The ref must lie above 2, clear of all three standard descriptors and not just of 0.
  EXPECT_GT(ref, SerialPortRef(STDERR_FILENO));
  EXPECT_EQ(CloseSerialPort(ref), noErr);
}

TEST(SerialPort, OpenFailsForPortsThatCannotExist) {
  static const struct {
    const char *name;
    std::string portName;
  } kCases[] = {
      {"empty name", ""},
      {"no such device", "no-such-port-here"},
      {"no such absolute path", "/dev/no-such-serial-device"},
      {"name too long for a device path", std::string(247, 'a')},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // The ref starts with a value that looks valid, so the comparison shows that a failed open
    // overwrites it.
    SerialPortRef ref = 12345;
    EXPECT_EQ(OpenSerialPort(c.portName.c_str(), &ref), kStatusNotFound);
    EXPECT_EQ(ref, kNoSerialPort);
  }
}

// Restores the stand-in system's version and the layer's cache.
struct SystemVersionGuard {
  // A destructor does this so that an ASSERT leaving the test early cannot leave a false version
  // behind. Both steps are needed, as the layer would otherwise go on answering from its cache.
  ~SystemVersionGuard() {
    StandinResetGestalt();
    ForgetSerialSystemVersion();
  }
};

TEST(SerialPort, ClassicSystemHasNoSerialPorts) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  SystemVersionGuard restore;
  // The version is in hexadecimal digits, so 9.2.2 is 0x0922. 0x0FFF is the last value below
  // 0x1000, which the end of the test shows to be the first that is not classic. A failing Gestalt
  // counts as classic.
  static const struct {
    const char *name;
    bool gestaltKnows;
    SInt32 version;
  } kCases[] = {{"Mac OS 9.2.2", true, 0x0922}, {"last classic version", true, 0x0FFF},
                {"Gestalt fails", false, 0}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.gestaltKnows)
      StandinSetGestalt(gestaltSystemVersion, c.version);
    else
      StandinRemoveGestalt(gestaltSystemVersion);
    // The layer remembers the version it has once read. Without this call the later cases would be
    // answered with that of the first.
    ForgetSerialSystemVersion();
    EXPECT_TRUE(UseClassicSerial());
    SerialPortRef ref = 99;
    // The path is that of a real terminal, so the refusal can only come from the system version.
    EXPECT_EQ(OpenSerialPort(line.slavePath().c_str(), &ref), kVXErrUnimplemented);
    EXPECT_EQ(ref, kNoSerialPort);
    EXPECT_EQ(CountSerialPorts(), 0);
    // The old text shows that a failing call still writes the name, leaving it empty.
    char name[kSerialPortNameSize] = "stale";
    EXPECT_FALSE(GetSerialPortName(0, name));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(CloseSerialPort(5), kStatusNotOpen);
  }
  StandinSetGestalt(gestaltSystemVersion, 0x1000);
  ForgetSerialSystemVersion();
  EXPECT_FALSE(UseClassicSerial());
}

// --- Port enumeration ----------------------------------------------------------

// A machine's /sys/class/tty and /dev, made in a temporary folder that the
// stand-in registry reads instead of the real ones.
class FakeDeviceTree : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/serial-tree-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root / "sys/class/tty");
    std::filesystem::create_directories(root / "dev");
    StandinSetDeviceRoot(root.c_str());
  }
  void TearDown() override {
    StandinSetDeviceRoot(nullptr);
    StandinClearSerialServices();
    // This runs after each test of the fixture, so every enumeration is also checked for registry
    // objects it did not release.
    EXPECT_EQ(StandinLiveRegistryObjects(), 0) << "registry objects not released";
    std::filesystem::remove_all(root);
  }

  // A tty as the kernel lists it: with a device behind it or not, with a
  // device file or not, and for a ttyS port its UART type.
  void addTTY(const std::string &name, bool hasDevice, bool hasNode, const char *uartType = nullptr) {
    auto entry = root / "sys/class/tty" / name;
    std::filesystem::create_directories(entry);
    if (hasDevice) std::filesystem::create_directories(entry / "device");
    if (uartType) std::ofstream(entry / "type") << uartType << "\n";
    if (hasNode) std::ofstream(root / "dev" / name).put('\0');
  }

  std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    int16_t count = CountSerialPorts();
    for (int16_t i = 0; i < count; ++i) {
      // The old text would show up in the list if a call answered true without storing a name.
      char name[kSerialPortNameSize] = "stale";
      EXPECT_TRUE(GetSerialPortName(i, name));
      names.push_back(name);
    }
    return names;
  }

  std::filesystem::path root;
};

TEST_F(FakeDeviceTree, ListsTheSerialDevicesOfTheMachine) {
  addTTY("ttyS0", true, true, "4");
  addTTY("ttyS1", true, true, "0"); // listed by the kernel, no UART behind it
  addTTY("ttyUSB0", true, true);
  addTTY("ttyUSB1", true, false);   // no device file
  addTTY("ttyACM0", true, true);
  addTTY("tty1", false, true);      // a console
  addTTY("tty.usbserial", true, true);
  // Four of the seven remain: ttyS1 has type 0, ttyUSB1 no device file and tty1 no device. They
  // come in byte order of their device names, not in the order added: '.' sorts before 'A', 'S'
  // and 'U', which puts tty.usbserial first.
  EXPECT_EQ(listedNames(),
            (std::vector<std::string>{"usbserial", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"}));

  SerialPortRecord port;
  ASSERT_EQ(IterateIOKitSerialPorts(2, &port), 2);
  EXPECT_STREQ(port.ttyDevice, "ttyS0");
  EXPECT_STREQ(port.dialinDevice, "/dev/ttyS0");
  EXPECT_STREQ(port.calloutDevice, "/dev/ttyS0");

  char name[kSerialPortNameSize] = "stale";
  // The four ports have indexes 0 to 3, so 4 is the first one outside.
  EXPECT_FALSE(GetSerialPortName(4, name));
  EXPECT_STREQ(name, "");
  strcpy(name, "stale");
  EXPECT_FALSE(GetSerialPortName(-1, name));
  EXPECT_STREQ(name, "");
  // An index beyond the end answers the last valid one, here 3, and the record may be null. An
  // empty list answers -1, so the result plus one is the number of ports.
  EXPECT_EQ(IterateIOKitSerialPorts(9, nullptr), 3);
}

TEST_F(FakeDeviceTree, MachineWithoutSerialDevicesListsNone) {
  addTTY("tty0", false, true);
  EXPECT_EQ(CountSerialPorts(), 0);
  EXPECT_EQ(IterateIOKitSerialPorts(0, nullptr), -1);
  // A machine without the directory at all must count as one without ports, not as an error.
  std::filesystem::remove_all(root / "sys");
  EXPECT_EQ(CountSerialPorts(), 0);
}

TEST_F(FakeDeviceTree, CountsAtMost17Ports) {
  for (int i = 0; i < 20; ++i) {
    char name[16];
    // Two digits keep byte order and number order the same; otherwise ttyUSB10 would sort before
    // ttyUSB2.
    snprintf(name, sizeof name, "ttyUSB%02d", i);
    addTTY(name, true, true);
  }
  EXPECT_EQ(CountSerialPorts(), 17);
  char name[kSerialPortNameSize];
  // The 17 ports that count have indexes 0 to 16, so the last is ttyUSB16 and the three after it
  // are dropped.
  ASSERT_TRUE(GetSerialPortName(16, name));
  EXPECT_STREQ(name, "/dev/ttyUSB16");
}

TEST_F(FakeDeviceTree, NamesLoseTheURLAndDevicePrefixes) {
  static const struct {
    const char *dialin, *name;
  } kCases[] = {
      {"/dev/tty.usbserial", "usbserial"},
      {"tty:///dev/tty.Bluetooth-Modem", "Bluetooth-Modem"},
      {"TTY://serial-a", "serial-a"},
      {"/dev/cu.usbserial", "/dev/cu.usbserial"},
      {"/dev/TTY.upper", "/dev/TTY.upper"},
  };
  for (const auto &c : kCases) StandinAddSerialService("tty", c.dialin, c.dialin, kIOSerialBSDRS232Type);
  StandinAddSerialService("modem", "/dev/tty.modem", "/dev/cu.modem", kIOSerialBSDModemType);
  std::vector<std::string> expected;
  for (const auto &c : kCases) expected.push_back(c.name);
  EXPECT_EQ(listedNames(), expected); // the modem is left out
}

// The environment names lines the machine's tree does not show, such as an
// emulator's pseudo-terminal: they are listed after the machine's devices,
// by their own path, and open as any port.
TEST_F(FakeDeviceTree, ListsTheDevicePathsOfTheEnvironment) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  addTTY("ttyUSB0", true, true);
  std::string link = (root / "emulator-line").string();
  std::filesystem::create_symlink(line.slavePath(), link);
  std::string plainFile = (root / "dev/not-a-device").string();
  std::ofstream(plainFile).put('\0');
  // The list holds a missing device, an empty entry, a relative name, a plain file, the line, a
  // link to it, and the line again. Only the line and the link are expected in the result: the
  // repeated path counts once, while the link is a path of its own although it leads to the same
  // device.
  std::string names = "/no/such/device::relative-name:" + plainFile + ":" + line.slavePath() + ":" +
                      link + ":" + line.slavePath();
  setenv("STANDIN_SERIAL_PORTS", names.c_str(), 1);
  std::vector<std::string> listed = listedNames();
  // The variable is removed before any check, so a failing one cannot pass it on to other tests.
  unsetenv("STANDIN_SERIAL_PORTS");
  EXPECT_EQ(listed, (std::vector<std::string>{"/dev/ttyUSB0", line.slavePath(), link}));
  // With the variable gone its ports are gone too, so the environment is looked at anew for each
  // listing.
  EXPECT_EQ(listedNames(), std::vector<std::string>{"/dev/ttyUSB0"});

  // The listed name opens the line: bytes written reach the pty's far end.
  ASSERT_EQ(listed.size(), 3u);
  SerialPortRef ref = kNoSerialPort;
  // Entry 2 is the symbolic link, so this also shows that a port opens through one.
  ASSERT_EQ(OpenSerialPort(listed[2].c_str(), &ref), noErr);
  ASSERT_EQ(ConfigureSerialPort(ref, 38400, 8, 1, 0), noErr);
  int32_t length = 3;
  EXPECT_EQ(WriteSerialPort(ref, "!D0", &length, 60), noErr);
  EXPECT_EQ(line.receive(3), "!D0");
  EXPECT_EQ(CloseSerialPort(ref), noErr);
}

TEST(SerialPortProperty, ReadsPropertiesAsText) {
  const std::string longText(300, 't');
  io_registry_entry_t entry = StandinCreateRegistryEntry();
  ASSERT_NE(entry, nullptr);
  StandinSetRegistryString(entry, "string", "usbserial");
  StandinSetRegistryString(entry, "too long", longText.c_str());
  StandinSetRegistryInteger(entry, "integer", -42);
  StandinSetRegistryInteger(entry, "wide integer", 5000000000);
  StandinSetRegistryReal(entry, "real", 2.5);
  StandinSetRegistryData(entry, "data", "A\0B\0\0", 5);
  StandinSetRegistryData(entry, "data with NULs inside", "A\0\0B", 4);
  StandinSetRegistryData(entry, "data beginning with NUL", "\0AB", 3);
  StandinSetRegistryData(entry, "empty data", nullptr, 0);
  const std::string longData(300, 'd');
  StandinSetRegistryData(entry, "long data", longData.data(), CFIndex(longData.size()));

  // An integer beyond 32 bits is written like a real, with six decimals. In data, NULs at the end
  // are dropped and those inside become '_', so A, NUL, B, NUL, NUL reads "A_B", but a leading NUL
  // gives an empty text. Data too long for the buffer is cut to 255 bytes, while a string too long
  // for it is refused.
  static const struct {
    const char *key;
    bool found;
    std::string text;
  } kCases[] = {
      {"string", true, "usbserial"},
      {"too long", false, ""},
      {"integer", true, "-42"},
      {"wide integer", true, "5000000000.000000"},
      {"real", true, "2.500000"},
      {"data", true, "A_B"},
      {"data with NULs inside", true, "A__B"},
      {"data beginning with NUL", true, ""},
      {"empty data", true, ""},
      {"long data", true, std::string(255, 'd')},
      {"missing", false, ""},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.key);
    char buffer[kSerialPortNameSize];
    // The filling leaves no NUL in the buffer, so the terminator must come from the call, even
    // when it answers false.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetIORegistryKeyProperty(entry, c.key, buffer), c.found);
    EXPECT_EQ(std::string(buffer), c.text);
  }
  // Without a buffer the answer is whether the property exists.
  EXPECT_TRUE(GetIORegistryKeyProperty(entry, "too long", nullptr));
  EXPECT_FALSE(GetIORegistryKeyProperty(entry, "missing", nullptr));
  // The test made the entry and holds its one reference. A live count of 0 afterwards shows that
  // the property calls kept none.
  EXPECT_EQ(IOObjectRelease(entry), KERN_SUCCESS);
  EXPECT_EQ(StandinLiveRegistryObjects(), 0);
}

} // namespace

// SerialClient.cpp - the simulated client and the far end of its line.
//
// Divisions: the line (one form per program); requests; loads; saves;
// listings and the rest.
#include "tests/support/SerialClient.h"

#include "foundation/VXTypes.h"

#include <algorithm>
#include <chrono>

#if VX_WINDOWS
#include "foundation/Serial.h"
#include "foundation/Ticks.h"

#include <cstdlib>
#include <windows.h>
#endif
#if VX_MAC
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#endif

// --- The line -------------------------------------------------------------------

#if VX_MAC

namespace {

constexpr int kSendWaitMs = 1000; // how long a full line may keep a send waiting

} // namespace

TestLine::TestLine() {
  // Close-on-exec: a server started in a child process must not keep the
  // client's end open (a hang-up would then never reach it).
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    if (master >= 0)
      close(master);
    reason_ = "no pseudo-terminal pair";
    return;
  }
  const char *name = ptsname(master);
  if (!name) {
    close(master);
    reason_ = "no pseudo-terminal name";
    return;
  }
  // Raw from the start: a fresh pseudo-terminal echoes, translates CR and
  // gathers lines, and bytes sent before the server has set the line up
  // would be changed on the way. The settings stay with the pair.
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (slave < 0 || tcgetattr(slave, &raw) != 0 || (cfmakeraw(&raw), tcsetattr(slave, TCSANOW, &raw)) != 0) {
    if (slave >= 0)
      close(slave);
    close(master);
    reason_ = "cannot make the pseudo-terminal raw";
    return;
  }
  close(slave);
  portName_ = name;
  // Writes must not block when the line is full: send() waits in poll().
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  far_ = master;
}

TestLine::TestLine(const std::string &devicePath) {
  int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  termios raw{};
  if (fd < 0 || tcgetattr(fd, &raw) != 0 || (cfmakeraw(&raw), tcsetattr(fd, TCSANOW, &raw)) != 0) {
    if (fd >= 0)
      close(fd);
    reason_ = "cannot open " + devicePath + " raw";
    return;
  }
  far_ = fd;
}

TestLine::~TestLine() { hangUp(); }

bool TestLine::ok() const { return far_ >= 0; }

void TestLine::hangUp() {
  if (far_ >= 0)
    close(int(far_));
  far_ = -1;
}

bool TestLine::send(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (far_ >= 0 && done < bytes.size()) {
    ssize_t n = write(int(far_), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The line is full: wait a while for the server to read.
      pollfd p{int(far_), POLLOUT, 0};
      if (poll(&p, 1, kSendWaitMs) <= 0)
        return false;
      continue;
    }
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return done == bytes.size();
}

ByteString TestLine::receive(size_t count, int waitMs) {
  ByteString got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (far_ >= 0 && got.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd p{int(far_), POLLIN, 0};
    int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      break;
    // No data and a hung-up or failed line: nothing more can come.
    if (!(p.revents & POLLIN))
      break;
    uint8_t buffer[1024];
    size_t want = std::min(sizeof buffer, count - got.size());
    ssize_t n = read(int(far_), buffer, want);
    if (n <= 0)
      break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

#else

// Under Wine the native line peer holds the far end of each line: the test
// asks it, over the peer's own request port, to make a line, to write and
// read its far end, and to hang it up. Every request waits for its answer,
// so bytes the client sent are on the line when send() returns.

namespace {

constexpr uint32_t kAnswerWaitTicks = 1200; // the peer's answer, beyond any read's own wait (20 s)

// The peer's request port, opened on first use and kept for the program.
class PeerPort {
public:
  static PeerPort &get() {
    static PeerPort peer;
    return peer;
  }
  bool ok() const { return port_ != kNoSerialPort; }
  // Sends a request line and answers the answer line without its end; empty
  // when no answer came.
  std::string ask(const std::string &request) {
    std::string bytes = request + "\n";
    int32_t length = int32_t(bytes.size());
    if (!ok() || WriteSerialPort(port_, bytes.data(), &length, kAnswerWaitTicks) != noErr)
      return {};
    uint32_t start = VXGetTicks();
    for (;;) {
      if (size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string answer = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return answer;
      }
      if (GetElapsedTicks(start) > kAnswerWaitTicks)
        return {};
      // What is waiting in one read, else one byte with a short wait.
      int32_t waiting = 0;
      if (CountPendingSerialData(port_, &waiting) != noErr || waiting <= 0)
        waiting = 1;
      char buffer[4096];
      int32_t count = std::min<int32_t>(waiting, int32_t(sizeof buffer));
      VXErrorCode err = ReadSerialPort(port_, buffer, &count, 6);
      if (err != noErr && err != kVXErrTimedOut)
        return {};
      pending_.append(buffer, size_t(count));
    }
  }

private:
  PeerPort() {
    char text[16];
    DWORD n = GetEnvironmentVariableA("VX_SERIAL_TEST_PORT", text, sizeof text);
    if (n == 0 || n >= sizeof text)
      return;
    std::string name = std::string("##") + text;
    if (OpenSerialPort(name.c_str(), &port_) != noErr ||
        ConfigureSerialPort(port_, 38400, 8, 1, 0) != noErr) {
      (void)CloseSerialPort(port_);
      port_ = kNoSerialPort;
    }
  }
  SerialPortRef port_ = kNoSerialPort;
  std::string pending_; // bytes of answers read but not yet taken
};

std::string hexOf(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

ByteString bytesOfHex(std::string_view hex) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  ByteString out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(uint8_t(digit(hex[i]) * 16 + digit(hex[i + 1])));
  return out;
}

} // namespace

TestLine::TestLine() {
  PeerPort &peer = PeerPort::get();
  if (!peer.ok()) {
    reason_ = "needs the line peer (VX_SERIAL_TEST_PORT)";
    return;
  }
  std::string answer = peer.ask("LINE");
  if (answer.rfind("LINE ", 0) != 0) {
    reason_ = "the line peer made no line: " + answer;
    return;
  }
  peerLine_ = std::atoi(answer.c_str() + 5);
  portName_ = "##" + std::to_string(peerLine_);
  far_ = peerLine_;
}

// The Windows tests reach the far end only through the line peer.
TestLine::TestLine(const std::string &devicePath) { reason_ = "cannot open " + devicePath + " from Windows"; }

TestLine::~TestLine() {
  if (peerLine_ >= 0)
    (void)PeerPort::get().ask("CLOSE " + std::to_string(peerLine_));
}

bool TestLine::ok() const { return far_ >= 0; }

void TestLine::hangUp() {
  if (far_ >= 0)
    (void)PeerPort::get().ask("HANGUP " + std::to_string(far_));
  far_ = -1;
}

bool TestLine::send(std::span<const uint8_t> bytes) {
  if (far_ < 0)
    return false;
  if (bytes.empty())
    return true;
  return PeerPort::get().ask("WRITE " + std::to_string(far_) + " " + hexOf(bytes)) == "WROTE";
}

ByteString TestLine::receive(size_t count, int waitMs) {
  if (far_ < 0 || count == 0)
    return {};
  std::string answer = PeerPort::get().ask("READ " + std::to_string(far_) + " " +
                                           std::to_string(count) + " " + std::to_string(waitMs));
  if (answer.rfind("READ ", 0) != 0)
    return {};
  return bytesOfHex(std::string_view(answer).substr(5));
}

#endif

ByteString TestLine::receiveUntilQuiet(int quietMs) {
  ByteString got;
  while (far_ >= 0) {
    ByteString more = receive(4096, quietMs);
    if (more.empty())
      break;
    got.insert(got.end(), more.begin(), more.end());
  }
  return got;
}

bool TestLine::send(std::string_view bytes) {
  return send(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
}

// --- Requests ---------------------------------------------------------------------

SerialClient::SerialClient(TestLine &line, std::function<void()> serve)
    : line_(line), serve_(std::move(serve)) {}

void SerialClient::sendRaw(std::span<const uint8_t> bytes) {
  line_.send(bytes);
  if (serve_)
    serve_();
}

void SerialClient::sendRaw(std::string_view bytes) {
  sendRaw(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
}

ByteString SerialClient::reply(size_t count, int waitMs) { return line_.receive(count, waitMs); }

ByteString SerialClient::anyReply(int quietMs) { return line_.receiveUntilQuiet(quietMs); }

void SerialClient::request(char letter, std::span<const uint8_t> parameters, std::string_view name) {
  ByteString bytes = {'!', uint8_t(letter)};
  bytes.insert(bytes.end(), parameters.begin(), parameters.end());
  bytes.insert(bytes.end(), name.begin(), name.end());
  sendRaw(bytes);
}

uint16_t SerialClient::checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (uint8_t b : bytes)
    sum += b;
  return uint16_t(sum);
}

std::optional<ClientBlockHeader> SerialClient::header() {
  ByteString bytes = reply(6);
  if (bytes.size() != 6)
    return std::nullopt;
  return ClientBlockHeader{uint16_t(bytes[0] << 8 | bytes[1]), uint16_t(bytes[2] << 8 | bytes[3]),
                           uint16_t(bytes[4] << 8 | bytes[5])};
}

// --- Loads -------------------------------------------------------------------------

ByteString ClientLoad::data() const {
  ByteString all;
  for (const ClientBlock &block : blocks)
    all.insert(all.end(), block.data.begin(), block.data.end());
  return all;
}

std::optional<ClientBlockHeader> SerialClient::load(uint8_t mode, std::string_view name) {
  const uint8_t parameters[] = {mode, uint8_t(name.size())};
  request('L', parameters, name);
  return header();
}

std::optional<ClientBlockHeader> SerialClient::next(uint8_t fileNumber) {
  const uint8_t parameters[] = {fileNumber};
  request('N', parameters);
  return header();
}

ByteString SerialClient::blockData(uint8_t fileNumber, uint16_t size) {
  const uint8_t parameters[] = {fileNumber};
  request('G', parameters);
  return reply(size);
}

namespace {

constexpr int kMaxBlocks = 4096; // a load that goes on longer has gone wrong

// Fetches the block of each header and asks for the next one, until the
// empty block or a fault.
void readBlocks(SerialClient &client, uint8_t fileNumber,
                       std::optional<ClientBlockHeader> first, ClientLoad *load) {
  std::optional<ClientBlockHeader> h = first;
  for (int n = 0; n < kMaxBlocks; ++n) {
    if (!h) {
      load->failure = kClientNoReply;
      return;
    }
    if (h->size == 0) {
      load->end = *h;
      if (h->status() != 0)
        load->failure = h->status();
      return;
    }
    ByteString data = client.blockData(fileNumber, h->size);
    if (data.size() != h->size || SerialClient::checksum(data) != h->checksum) {
      load->failure = kClientNoReply;
      return;
    }
    load->blocks.push_back({h->address, std::move(data)});
    h = client.next(fileNumber);
  }
  load->failure = kClientNoReply;
}

} // namespace

ClientLoad SerialClient::loadFile(uint8_t mode, std::string_view name) {
  ClientLoad load{};
  uint8_t fileNumber = mode >= 0x40 ? mode & 0x0F : 0;
  if (fileNumber != 0 && mode < 0x80) {
    std::optional<uint8_t> status = open(mode, name);
    if (!status || *status != 0) {
      load.failure = status ? *status : kClientNoReply;
      return load;
    }
    readBlocks(*this, fileNumber, next(fileNumber), &load);
    return load;
  }
  readBlocks(*this, 0, this->load(mode, name), &load);
  return load;
}

ClientLoad SerialClient::readFile(uint8_t fileNumber) {
  ClientLoad load{};
  readBlocks(*this, fileNumber, next(fileNumber), &load);
  return load;
}

// --- Saves ---------------------------------------------------------------------------

std::optional<uint8_t> SerialClient::open(uint8_t mode, std::string_view name) {
  const uint8_t parameters[] = {mode, uint8_t(name.size())};
  request('O', parameters, name);
  ByteString status = reply(1);
  return status.size() == 1 ? std::optional<uint8_t>(status[0]) : std::nullopt;
}

std::optional<uint8_t> SerialClient::save(uint8_t mode, std::string_view name, uint16_t exec,
                                          uint16_t load) {
  const uint8_t parameters[] = {mode,          uint8_t(name.size()), uint8_t(exec >> 8),
                                uint8_t(exec), uint8_t(load >> 8),   uint8_t(load)};
  request('S', parameters, name);
  ByteString status = reply(1);
  return status.size() == 1 ? std::optional<uint8_t>(status[0]) : std::nullopt;
}

std::optional<uint16_t> SerialClient::writeBlock(uint8_t fileNumber, std::span<const uint8_t> data,
                                                 bool rewrite) {
  ByteString bytes = {'!', uint8_t(rewrite ? 'w' : 'W'), fileNumber, uint8_t(data.size() >> 8),
                      uint8_t(data.size())};
  bytes.insert(bytes.end(), data.begin(), data.end());
  sendRaw(bytes);
  ByteString sum = reply(2);
  if (sum.size() != 2)
    return std::nullopt;
  return uint16_t(sum[0] << 8 | sum[1]);
}

bool SerialClient::sendFile(uint8_t fileNumber, std::span<const uint8_t> data, size_t blockSize) {
  constexpr int kTries = 3;
  for (size_t pos = 0; pos < data.size(); pos += blockSize) {
    std::span<const uint8_t> block = data.subspan(pos, std::min(blockSize, data.size() - pos));
    std::optional<uint16_t> sum = writeBlock(fileNumber, block);
    for (int tries = 1; sum && *sum != checksum(block) && tries < kTries; ++tries)
      sum = writeBlock(fileNumber, block, true);
    if (!sum || *sum != checksum(block))
      return false;
  }
  std::optional<uint16_t> end = writeBlock(fileNumber, {});
  return end && *end == 0;
}

// --- Listings and the rest -------------------------------------------------------------

std::optional<uint8_t> SerialClient::changeDirectory(std::string_view name) {
  const uint8_t parameters[] = {0, uint8_t(name.size())};
  request('C', parameters, name);
  ByteString status = reply(1);
  return status.size() == 1 ? std::optional<uint8_t>(status[0]) : std::nullopt;
}

std::optional<ClientListReply> SerialClient::listRequest(char letter, uint8_t startFlag,
                                                         std::string_view name) {
  const uint8_t parameters[] = {startFlag, uint8_t(name.size())};
  request(letter, parameters, name);
  ByteString bytes = reply(2);
  if (bytes.size() != 2)
    return std::nullopt;
  return ClientListReply{bytes[0], bytes[1]};
}

std::string SerialClient::listName(size_t length) {
  const uint8_t parameters[] = {0};
  request('$', parameters);
  ByteString bytes = reply(length);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> SerialClient::listing(char letter, std::string_view name, uint8_t *status) {
  std::vector<std::string> names;
  std::optional<ClientListReply> r = listRequest(letter, 0, name);
  if (status)
    *status = r ? r->status : kClientNoReply;
  for (int n = 0; r && r->length > 0 && n < kMaxBlocks; ++n) {
    names.push_back(listName(r->length));
    r = listRequest(letter, 1, {});
  }
  return names;
}

void SerialClient::print(char ch) {
  const uint8_t parameters[] = {uint8_t(ch)};
  request('P', parameters);
}

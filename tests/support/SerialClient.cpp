// SerialClient.cpp - the simulated client and the far end of its line.
//
// Divisions: the line (one form per program); requests; loads; saves;
// listings and the rest.
#include "tests/support/SerialClient.h"

#include "foundation/VXTypes.h"

#include <algorithm>
#include <chrono>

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

#else

TestLine::TestLine() { reason_ = "the Windows build has no test line yet"; }
TestLine::TestLine(const std::string &) { reason_ = "the Windows build has no test line yet"; }
TestLine::~TestLine() = default;
bool TestLine::ok() const { return false; }
void TestLine::hangUp() {}
bool TestLine::send(std::span<const uint8_t>) { return false; }
ByteString TestLine::receive(size_t, int) { return {}; }
ByteString TestLine::receiveUntilQuiet(int) { return {}; }

#endif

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

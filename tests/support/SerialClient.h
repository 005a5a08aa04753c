// SerialClient.h - a simulated client computer on the far end of a serial
// line, for tests of the file server's requests.
//
// TestLine is the far end of a line whose near end the server opens as its
// serial port: natively a pseudo-terminal pair (the server opens the slave by
// its path, the client works the master). Under Wine the native line peer
// (tests/tools/linepeer) makes the pair behind a COM device of the prefix and
// plays the far end on the test's requests; without the peer ok() is false
// and unavailableReason() says why, so that tests can skip.
//
// SerialClient speaks the request protocol over a TestLine: it sends a
// request, lets the server answer (the serve procedure: a test calls the
// request loop there; a server in another process needs none), and reads the
// reply with a time-out. Whole loads check every block's size and checksum;
// whole saves resend a block whose checksum reply does not match. All
// words on the wire are big-endian.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using ByteString = std::vector<uint8_t>;

class TestLine {
public:
  TestLine();
  /// The far end of a line that exists already: the device at devicePath
  /// (such as the client's side of a linked pseudo-terminal pair), opened
  /// raw. portName() is then empty.
  explicit TestLine(const std::string &devicePath);
  ~TestLine();
  TestLine(const TestLine &) = delete;
  TestLine &operator=(const TestLine &) = delete;

  /// True when the line exists.
  bool ok() const;
  /// Why the line does not exist (empty when it does).
  const std::string &unavailableReason() const { return reason_; }
  /// The name under which the server opens its end.
  const std::string &portName() const { return portName_; }

  /// Sends bytes from the client's end; false when they could not all go.
  bool send(std::span<const uint8_t> bytes);
  bool send(std::string_view bytes);
  /// What arrives at the client's end: up to count bytes, waiting at most
  /// waitMs for all of them.
  ByteString receive(size_t count, int waitMs);
  /// Everything that arrives until the line has been quiet for quietMs.
  ByteString receiveUntilQuiet(int quietMs);
  /// Closes the client's end: the server's end sees a hang-up.
  void hangUp();

private:
  intptr_t far_ = -1;    // the client's end (the pty master; under Wine the peer's line number), -1 when closed
  int peerLine_ = -1;    // under Wine: the peer's number of the line until it is removed, else -1
  std::string portName_; // the server's end
  std::string reason_;   // why the line is missing
};

// A block header as the server sends it. An empty block's checksum holds 0
// and a status: status() reads it.
struct ClientBlockHeader {
  uint16_t address;  // load address of the block
  uint16_t size;     // bytes in the block; 0 ends the file
  uint16_t checksum; // sum of the block's bytes modulo 65536
  uint8_t status() const { return uint8_t(checksum); }
  bool operator==(const ClientBlockHeader &) const = default;
};

// One block of a whole load.
struct ClientBlock {
  uint16_t address; // load address
  ByteString data;  // its bytes
};

// What a whole load brought.
struct ClientLoad {
  std::optional<uint8_t> failure;  // why the load broke off (a status, or 0xFF: no reply)
  std::vector<ClientBlock> blocks; // the blocks received, in order
  ClientBlockHeader end;           // the empty header that ended the file
  ByteString data() const;         // every block's bytes, in order
};

// A listing reply of "D" or "F".
struct ClientListReply {
  uint8_t status; // 0, or 40 for an unlisted directory
  uint8_t length; // length of the current name; 0 when none is left
};

inline constexpr uint8_t kClientNoReply = 0xFF; // ClientLoad::failure when a reply is missing
inline constexpr int kClientReplyWaitMs = 1000; // how long a reply may take

class SerialClient {
public:
  /// serve is called after each request has been sent, before the reply is
  /// read (may be empty).
  SerialClient(TestLine &line, std::function<void()> serve);

  /// Sends bytes as they are and lets the server answer.
  void sendRaw(std::span<const uint8_t> bytes);
  void sendRaw(std::string_view bytes);
  /// Reads count reply bytes; fewer when they do not come in time.
  ByteString reply(size_t count, int waitMs = kClientReplyWaitMs);
  /// Everything that came in reply (for checking that nothing came).
  ByteString anyReply(int quietMs = 150);

  /// "L": the header of the first block, or nothing.
  std::optional<ClientBlockHeader> load(uint8_t mode, std::string_view name);
  /// "N": the header of the next block, or nothing.
  std::optional<ClientBlockHeader> next(uint8_t fileNumber);
  /// "G": the prepared block's bytes (expected: size of them).
  ByteString blockData(uint8_t fileNumber, uint16_t size);
  /// A whole load: "L" and "G", then "N" and "G" until the empty block (an
  /// input mode, 0x41-0x7F, opens with "O" and reads with "N" and "G");
  /// every block's data is checked against its header's size and checksum.
  ClientLoad loadFile(uint8_t mode, std::string_view name);
  /// Reads the rest of an open file: "N" and "G" until the empty block.
  ClientLoad readFile(uint8_t fileNumber);

  /// "O": the status reply, or nothing.
  std::optional<uint8_t> open(uint8_t mode, std::string_view name);
  /// "S": the status reply, or nothing.
  std::optional<uint8_t> save(uint8_t mode, std::string_view name, uint16_t exec, uint16_t load);
  /// "W" (or "w" with rewrite): the block and the checksum reply, or nothing.
  std::optional<uint16_t> writeBlock(uint8_t fileNumber, std::span<const uint8_t> data,
                                     bool rewrite = false);
  /// The whole data in blocks of blockSize, each resent with "w" until its
  /// checksum comes back right (at most 3 times), then the empty block.
  /// False when a block could not be delivered.
  bool sendFile(uint8_t fileNumber, std::span<const uint8_t> data, size_t blockSize = 1024);

  /// "C": the status reply, or nothing.
  std::optional<uint8_t> changeDirectory(std::string_view name);
  /// "D" or "F" with the start flag (0 starts a new listing).
  std::optional<ClientListReply> listRequest(char letter, uint8_t startFlag, std::string_view name);
  /// "$": the current name (length bytes expected).
  std::string listName(size_t length);
  /// A whole listing: the start request, then "$" and a non-start request
  /// until the length 0. *status receives the start reply's status.
  std::vector<std::string> listing(char letter, std::string_view name, uint8_t *status = nullptr);

  /// "P": one printed character (no reply).
  void print(char ch);

  /// The checksum the server computes: the sum of the bytes modulo 65536.
  static uint16_t checksum(std::span<const uint8_t> bytes);

private:
  void request(char letter, std::span<const uint8_t> parameters, std::string_view name = {});
  std::optional<ClientBlockHeader> header();

  TestLine &line_;
  std::function<void()> serve_;
};

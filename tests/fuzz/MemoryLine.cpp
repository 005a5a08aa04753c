// MemoryLine.cpp - the serial platform form over a byte buffer (see
// MemoryLine.h). Linked into a harness in place of foundation/SerialMac.cpp.
#include "tests/fuzz/MemoryLine.h"

#include "foundation/Serial.h"
#include "foundation/SerialPlatform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr SerialPortRef kMemoryLinePort = 3; // as a descriptor would be: above 2

struct Line {
  std::vector<uint8_t> input; // the client's messages, without the turns between them
  std::vector<size_t> ends;   // where each message ends in input
  size_t shown;               // messages shown to the server
  size_t readPos;             // the next byte the server reads
  MemoryLineEnd end;          // what a read past the last message meets
  int failingWrite;           // 1-based number of the write that fails; 0 = none
  int writes;                 // writes so far
  uint64_t written;           // bytes the server wrote
  bool open;                  // the port is open
};

Line gLine;

bool isLinePort(SerialPortRef ref) { return gLine.open && ref == kMemoryLinePort; }

size_t shownEnd() { return gLine.shown == 0 ? 0 : gLine.ends[gLine.shown - 1]; }

bool lastMessageShown() { return gLine.shown == gLine.ends.size(); }

} // namespace

void MemoryLineLoad(const uint8_t *bytes, size_t size, MemoryLineEnd end, int failingWrite) {
  gLine.input.clear();
  gLine.ends.clear();
  std::string_view rest(reinterpret_cast<const char *>(bytes), size);
  for (;;) {
    size_t turn = rest.find(kMemoryLineTurn);
    std::string_view message = rest.substr(0, turn);
    gLine.input.insert(gLine.input.end(), message.begin(), message.end());
    gLine.ends.push_back(gLine.input.size());
    if (turn == std::string_view::npos)
      break;
    rest.remove_prefix(turn + kMemoryLineTurn.size());
  }
  gLine.shown = 1;
  gLine.readPos = 0;
  gLine.end = end;
  gLine.failingWrite = failingWrite;
  gLine.writes = 0;
  gLine.written = 0;
}

size_t MemoryLineWaiting() { return shownEnd() - gLine.readPos; }

bool MemoryLineNextMessage() {
  if (lastMessageShown())
    return false;
  ++gLine.shown;
  return true;
}

uint64_t MemoryLineBytesWritten() { return gLine.written; }

bool MemoryLineIsOpen() { return gLine.open; }

// --- The serial platform form ------------------------------------------------------------

VXErrorCode OpenSerialPort(const char *name, SerialPortRef *ref) {
  *ref = kNoSerialPort;
  if (gLine.open || std::strcmp(name, kMemoryLinePortName) != 0)
    return kStatusNotFound;
  gLine.open = true;
  *ref = kMemoryLinePort;
  return noErr;
}

VXErrorCode ConfigureSerialPort(SerialPortRef ref, uint32_t, int16_t, int16_t, uint8_t) {
  return isLinePort(ref) ? noErr : kStatusNotOpen;
}

VXErrorCode CloseSerialPort(SerialPortRef ref) {
  if (!isLinePort(ref))
    return kStatusNotOpen;
  gLine.open = false;
  return noErr;
}

VXErrorCode TransferSerialBytes(SerialPortRef ref, char *bytes, int32_t wanted, int32_t *done,
                                uint32_t, SerialTransfer kind) {
  if (!isLinePort(ref))
    return EBADF;
  if (kind == SerialTransfer::kWrite) {
    if (++gLine.writes == gLine.failingWrite)
      return EIO;
    gLine.written += uint64_t(wanted);
    *done = wanted;
    // The client has its reply and sends its next message.
    (void)MemoryLineNextMessage();
    return noErr;
  }
  size_t count = std::min(size_t(wanted), MemoryLineWaiting());
  std::memcpy(bytes, gLine.input.data() + gLine.readPos, count);
  gLine.readPos += count;
  *done = int32_t(count);
  if (*done == wanted || (kind == SerialTransfer::kReadAvailable && *done > 0))
    return noErr;
  bool hungUp = gLine.end == MemoryLineEnd::kHangUp && lastMessageShown();
  return hungUp ? EIO : kVXErrTimedOut;
}

VXErrorCode CountPendingSerialData(SerialPortRef ref, int32_t *count) {
  *count = 0;
  if (!isLinePort(ref))
    return kStatusNotOpen;
  if (MemoryLineWaiting() == 0) {
    bool hungUp = gLine.end == MemoryLineEnd::kHangUp && lastMessageShown();
    return hungUp ? EIO : kVXErrNoData;
  }
  *count = int32_t(std::min<size_t>(MemoryLineWaiting(), INT32_MAX));
  return noErr;
}

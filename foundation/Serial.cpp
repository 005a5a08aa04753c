// Serial.cpp - the serial-port code both programs share: the tick arithmetic
// and the checks around every read and write. The transfers themselves are
// the platform forms' (SerialMac.cpp, win/adapt/SerialWin.cpp).
#include "foundation/Serial.h"

#include "foundation/SerialPlatform.h"
#include "foundation/Ticks.h"

#include <cstring>

namespace {

VXErrorCode checkedTransfer(SerialPortRef ref, char *bytes, int32_t *length, uint32_t timeout,
                            SerialTransfer kind) {
  int32_t wanted = *length;
  *length = 0;
  if (wanted < 0) return kStatusParam;
  // Nothing to move: the port is not even looked at.
  if (wanted == 0) return noErr;
  VXErrorCode err = ref == kNoSerialPort
                        ? kStatusNotOpen
                        : TransferSerialBytes(ref, bytes, wanted, length, timeout, kind);
  // A failed read leaves no stale bytes behind the ones that arrived.
  if (kind == SerialTransfer::kRead && *length < wanted) memset(bytes + *length, 0, size_t(wanted - *length));
  return err;
}

} // namespace

uint32_t ElapsedTicks(uint32_t start) { return GetElapsedTicks(start); }

VXErrorCode WriteSerialPort(SerialPortRef ref, const void *data, int32_t *length,
                            uint32_t timeout) {
  // The bytes are only read from when writing.
  return checkedTransfer(ref, const_cast<char *>(static_cast<const char *>(data)), length, timeout,
                         SerialTransfer::kWrite);
}

VXErrorCode ReadSerialPort(SerialPortRef ref, void *buffer, int32_t *length, uint32_t timeout) {
  return checkedTransfer(ref, static_cast<char *>(buffer), length, timeout, SerialTransfer::kRead);
}

VXErrorCode ReadSerialPortAvailable(SerialPortRef ref, void *buffer, int32_t *length,
                                    uint32_t timeout) {
  return checkedTransfer(ref, static_cast<char *>(buffer), length, timeout,
                         SerialTransfer::kReadAvailable);
}

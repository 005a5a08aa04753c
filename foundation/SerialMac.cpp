// SerialMac.cpp - serial ports of the Mac program over the terminal interface.
//
// Ports are found in the I/O registry as RS-232 serial services, opened
// through their device files and driven raw with termios. Reads and writes
// use the non-blocking descriptor and sleep in poll() for the time left, so a
// silent line costs no processor time, and a hang-up ends a wait with an
// error instead of a spin.
//
// Divisions: system check; enumeration; opening and settings;
// modem lines; timed reads and writes.
#include "foundation/Serial.h"

#include "carbon/Gestalt.h"
#include "foundation/SerialPlatform.h"
#include "foundation/Ticks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxNameLength = 246;       // "/dev/tty." + name fits 256 bytes
constexpr char kDevicePrefix[] = "/dev/tty.";
constexpr char kURLPrefix[] = "tty://";

bool gSystemVersionKnown = false;
SInt32 gSystemVersion = 0; // Gestalt 'sysv', 0 when Gestalt failed

int descriptor(SerialPortRef ref) { return int(ref); }

} // namespace

// --- System check ------------------------------------------------

bool UseClassicSerial() {
  if (!gSystemVersionKnown) {
    if (Gestalt(gestaltSystemVersion, &gSystemVersion) != 0) gSystemVersion = 0;
    gSystemVersionKnown = true;
  }
  return gSystemVersion < kMacOSXFirstSystemVersion;
}

void ForgetSerialSystemVersion() { gSystemVersionKnown = false; }

// --- Enumeration -------------------------------------------------------------

namespace {

constexpr int16_t kLastCountedIndex = 16; // CountSerialPorts lists at most 17 ports
constexpr CFIndex kPropertyTextSize = kSerialPortNameSize;

// A number property as text: "%d" when it is a 32-bit integer, else "%f".
bool numberText(CFNumberRef number, char *buffer) {
  SInt32 integer = 0;
  if (CFNumberGetValue(number, kCFNumberSInt32Type, &integer)) {
    snprintf(buffer, size_t(kPropertyTextSize), "%d", int(integer));
    return true;
  }
  double real = 0;
  if (CFNumberGetValue(number, kCFNumberFloat64Type, &real)) {
    snprintf(buffer, size_t(kPropertyTextSize), "%f", real);
    return true;
  }
  return false;
}

// A data property as text: its bytes (at most 255), where each NUL that
// stands before a later non-NUL byte becomes "_"; the first byte and the
// trailing NULs stay, so the text ends at the first trailing NUL.
void dataText(CFDataRef data, char *buffer) {
  CFIndex length = std::min(CFDataGetLength(data), kPropertyTextSize - 1);
  if (length > 0) memcpy(buffer, CFDataGetBytePtr(data), size_t(length));
  buffer[length] = 0;
  bool textFollows = false;
  for (CFIndex i = length - 1; i >= 1; --i) {
    if (buffer[i] != 0)
      textFollows = true;
    else if (textFollows)
      buffer[i] = '_';
  }
}

bool propertyText(CFTypeRef value, char *buffer) {
  CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) {
    if (CFStringGetCString(static_cast<CFStringRef>(value), buffer, kPropertyTextSize,
                           kCFStringEncodingMacRoman))
      return true;
    buffer[0] = 0;
    return false;
  }
  if (type == CFNumberGetTypeID()) return numberText(static_cast<CFNumberRef>(value), buffer);
  if (type == CFDataGetTypeID()) {
    dataText(static_cast<CFDataRef>(value), buffer);
    return true;
  }
  return false;
}

// The matching dictionary of the RS-232 serial services (modems are left
// out); null when it cannot be made.
CFMutableDictionaryRef rs232Matching() {
  CFMutableDictionaryRef matching = IOServiceMatching(kIOSerialBSDServiceValue);
  if (!matching) return nullptr;
  CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kIOSerialBSDTypeKey,
                                              kCFStringEncodingMacRoman);
  CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, kIOSerialBSDRS232Type,
                                                kCFStringEncodingMacRoman);
  if (key && value) CFDictionarySetValue(matching, key, value);
  if (key) CFRelease(key);
  if (value) CFRelease(value);
  return matching;
}

} // namespace

bool GetIORegistryKeyProperty(io_registry_entry_t entry, const char *key, char *buffer) {
  if (buffer) buffer[0] = 0;
  CFStringRef keyString = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingMacRoman);
  if (!keyString) return false;
  CFTypeRef value = IORegistryEntryCreateCFProperty(entry, keyString, kCFAllocatorDefault, 0);
  CFRelease(keyString);
  if (!value) return false;
  bool found = !buffer || propertyText(value, buffer);
  CFRelease(value);
  return found;
}

int16_t IterateIOKitSerialPorts(int16_t index, SerialPortRecord *record) {
  if (UseClassicSerial() || index < 0) return -1;
  mach_port_t master = MACH_PORT_NULL;
  if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS) return -1;
  CFMutableDictionaryRef matching = rs232Matching();
  if (!matching) return -1;
  io_iterator_t services = nullptr;
  if (IOServiceGetMatchingServices(master, matching, &services) != KERN_SUCCESS || !services)
    return -1;

  SerialPortRecord found{};
  int16_t reached = -1;
  while (reached < index) {
    io_object_t service = IOIteratorNext(services);
    if (!service) break;
    GetIORegistryKeyProperty(service, kIOTTYDeviceKey, found.ttyDevice);
    GetIORegistryKeyProperty(service, kIODialinDeviceKey, found.dialinDevice);
    GetIORegistryKeyProperty(service, kIOCalloutDeviceKey, found.calloutDevice);
    IOObjectRelease(service);
    ++reached;
  }
  IOObjectRelease(services);
  if (record && reached == index) *record = found;
  return reached;
}

int16_t CountSerialPorts() {
  if (UseClassicSerial()) return 0;
  return int16_t(IterateIOKitSerialPorts(kLastCountedIndex, nullptr) + 1);
}

bool GetSerialPortName(int16_t index, char *name) {
  name[0] = 0;
  SerialPortRecord port;
  if (index < 0 || IterateIOKitSerialPorts(index, &port) != index) return false;
  const char *shown = port.dialinDevice;
  if (strncasecmp(shown, kURLPrefix, sizeof kURLPrefix - 1) == 0) shown += sizeof kURLPrefix - 1;
  if (strncmp(shown, kDevicePrefix, sizeof kDevicePrefix - 1) == 0) shown += sizeof kDevicePrefix - 1;
  size_t length = strnlen(shown, size_t(kSerialPortNameSize) - 1);
  memcpy(name, shown, length);
  name[length] = 0;
  return true;
}

// --- Opening and settings ----------------------------------------------------

namespace {

// The device path of a port name: an absolute path is the device itself (a
// pseudo-terminal, a Linux device node), any other name is "/dev/tty." +
// name. false when the path would not fit.
bool devicePath(const char *name, char (&path)[kSerialPortNameSize]) {
  size_t length = strlen(name);
  if (name[0] == '/') {
    if (length >= sizeof path) return false;
    memcpy(path, name, length + 1);
    return true;
  }
  if (length > kMaxNameLength) return false;
  snprintf(path, sizeof path, "%s%s", kDevicePrefix, name);
  return true;
}

// The termios constant of a speed in bits per second; B0 when there is none.
speed_t speedConstant(uint32_t speed) {
  static const struct {
    uint32_t bitsPerSecond;
    speed_t constant;
  } kSpeeds[] = {
      {50, B50},         {75, B75},         {110, B110},       {134, B134},
      {150, B150},       {200, B200},       {300, B300},       {600, B600},
      {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
      {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
      {115200, B115200}, {230400, B230400},
#ifdef B460800
      {460800, B460800},
#endif
#ifdef B921600
      {921600, B921600},
#endif
  };
  for (const auto &s : kSpeeds)
    if (s.bitsPerSecond == speed) return s.constant;
  return B0;
}

} // namespace

VXErrorCode OpenSerialPort(const char *name, SerialPortRef *ref) {
  *ref = kNoSerialPort;
  if (UseClassicSerial()) return kVXErrUnimplemented;
  char path[kSerialPortNameSize];
  if (!name || !name[0] || !devicePath(name, path)) return kStatusNotFound;

  // No controlling terminal: the line's hang-up must not signal the program.
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kStatusNotFound;
  // With standard input closed the descriptor could be 0, which names no
  // port; keep every port above the standard descriptors.
  if (fd <= STDERR_FILENO) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    if (moved < 0) return kStatusNotFound;
    fd = moved;
  }
  *ref = fd;
  return noErr;
}

VXErrorCode ConfigureSerialPort(SerialPortRef ref, uint32_t speed, int16_t dataBits,
                                int16_t stopBits, uint8_t flowFlags) {
  if (UseClassicSerial()) return kVXErrUnimplemented;
  if (ref == kNoSerialPort) return kStatusNotOpen;
  speed_t constant = speedConstant(speed);
  if (constant == B0) return kStatusParam;

  termios line{};
  cfmakeraw(&line);
  line.c_cflag = (dataBits == 7 ? CS7 : CS8) | CREAD | CLOCAL;
  if (stopBits > 1) line.c_cflag |= CSTOPB;
  // Linux has one hardware handshake for both directions; DSR and DTR
  // handshakes do not exist there.
  if (flowFlags & (kSerialFlowCTSOut | kSerialFlowRTSIn)) line.c_cflag |= CRTSCTS;
  // A read answers as soon as one byte is there; poll() does the waiting.
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  // The speed lives in the control flags, so it is set after them.
  cfsetispeed(&line, constant);
  cfsetospeed(&line, constant);

  int fd = descriptor(ref);
  if (tcsetattr(fd, TCSANOW, &line) != 0) return errno ? errno : kStatusParam;
  // tcsetattr succeeds when any one setting took; read them back to confirm.
  termios applied{};
  if (tcgetattr(fd, &applied) != 0) return errno ? errno : kStatusParam;
  constexpr tcflag_t kCheckedFlags = CSIZE | CSTOPB | PARENB | CRTSCTS | CREAD;
  if ((applied.c_cflag & kCheckedFlags) != (line.c_cflag & kCheckedFlags) ||
      cfgetospeed(&applied) != constant || cfgetispeed(&applied) != constant)
    return kStatusParam;
  return SetSerialDTRState(ref, 1);
}

VXErrorCode CloseSerialPort(SerialPortRef ref) {
  if (UseClassicSerial() || ref == kNoSerialPort) return kStatusNotOpen;
  if (close(descriptor(ref)) != 0) return errno;
  return noErr;
}

// --- Modem lines -------------------------------------------------------------

namespace {

// A pseudo-terminal and some adapters have no modem lines; their drivers
// refuse the modem-line calls with one of these.
bool noModemLines(int error) { return error == ENOTTY || error == EINVAL; }

} // namespace

VXErrorCode SetSerialDTRState(SerialPortRef ref, uint8_t on) {
  if (UseClassicSerial()) return kVXErrUnimplemented;
  if (ref == kNoSerialPort) return kStatusNotOpen;
  int fd = descriptor(ref);
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return noModemLines(errno) ? noErr : errno;
  if (on)
    lines |= TIOCM_DTR;
  else
    lines &= ~TIOCM_DTR;
  if (ioctl(fd, TIOCMSET, &lines) != 0) return noModemLines(errno) ? noErr : errno;
  return noErr;
}

// --- Timed reads and writes --------------------------------------------------

namespace {

// The poll() wait for the ticks left of a time-out: -1 (for ever) without a
// time-out, 0 when it has run out, else the milliseconds left rounded up.
int pollWait(uint32_t start, uint32_t timeout) {
  if (timeout == 0) return -1;
  uint32_t elapsed = GetElapsedTicks(start);
  if (elapsed >= timeout) return 0;
  uint64_t ms = (uint64_t(timeout - elapsed) * 1000 + kTicksPerSecond - 1) / kTicksPerSecond;
  return ms > uint64_t(INT_MAX) ? INT_MAX : int(ms);
}

} // namespace

// Moves the bytes with read() or write() on the non-blocking descriptor,
// waiting in poll() whenever the line has nothing to give or take. A 0 from
// read() is a hang-up; so is a wait that ends on POLLHUP or POLLERR with
// nothing to move. A read of what is available ends with the first read()
// that gives bytes.
VXErrorCode TransferSerialBytes(SerialPortRef ref, char *bytes, int32_t wanted, int32_t *done,
                                uint32_t timeout, SerialTransfer kind) {
  if (UseClassicSerial()) return kVXErrUnimplemented;
  int fd = descriptor(ref);
  bool reading = kind != SerialTransfer::kWrite;
  int32_t needed = kind == SerialTransfer::kReadAvailable ? 1 : wanted;
  uint32_t start = VXGetTicks();
  bool lineDown = false; // the last wait ended on a hang-up or line error
  while (*done < needed) {
    size_t left = size_t(wanted - *done);
    ssize_t moved = reading ? read(fd, bytes + *done, left) : write(fd, bytes + *done, left);
    if (moved > 0) {
      *done += int32_t(moved);
      lineDown = false;
      continue;
    }
    if (moved == 0) return EIO; // end of file: the other end hung up
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (lineDown) return EIO;
    int wait = pollWait(start, timeout);
    if (wait == 0) return kVXErrTimedOut;
    pollfd p{fd, short(reading ? POLLIN : POLLOUT), 0};
    int ready = poll(&p, 1, wait);
    if (ready < 0 && errno != EINTR) return errno;
    if (ready > 0 && (p.revents & POLLNVAL)) return EBADF;
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR))) lineDown = true;
  }
  return noErr;
}

VXErrorCode CountPendingSerialData(SerialPortRef ref, int32_t *count) {
  *count = 0;
  if (UseClassicSerial()) return kVXErrUnimplemented;
  if (ref == kNoSerialPort) return kStatusNotOpen;
  int waiting = 0;
  if (ioctl(descriptor(ref), FIONREAD, &waiting) != 0) return errno;
  *count = waiting;
  return waiting == 0 ? kVXErrNoData : noErr;
}

// SerialWin.cpp - serial ports of the Windows program over COM devices.
//
// Ports are the devices of the setup class "Ports" whose "PortName" is COMn,
// listed through SetupAPI (loaded at run time). A port is opened as an
// overlapped file; every read or write is an overlapped transfer, which the
// caller waits for alertably in 8 ms steps unless the port finished it at
// once. A transfer that outlives its time-out is cancelled, and the caller
// still waits until the port has reported it, so the record on its stack is
// never written after the call returns. The port's time-outs say whether a
// read waits for its whole length or takes what is waiting; they are set
// only when a read needs the other mode.
//
// Divisions: SetupAPI; the port list; opening and settings; transfers.
#include "foundation/Serial.h"

#include "foundation/SerialPlatform.h"
#include "foundation/Ticks.h"
#include "win/adapt/SerialWin.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int16_t kLastCountedIndex = 255;   // CountSerialPorts counts up to 256 ports
constexpr DWORD kMaxClassGuids = 64;
constexpr DWORD kPortNameBytes = 20;         // "PortName" values read, at most
constexpr DWORD kFriendlyNameBytes = 246;    // friendly names read, at most
constexpr size_t kMaxFriendlyName = 244;     // characters of a friendly name shown
constexpr int kMaxComNumber = 999;
constexpr size_t kComparedNameLength = 6;    // FindSerialPortIndex compares "COMnn:"
constexpr DWORD kIOSleepMs = 8;

SetupAPIProcs gProcs{};
bool gProcsReady = false;    // gProcs holds a complete table
bool gTriedLibrary = false;  // SETUPAPI.DLL is loaded once per process
HMODULE gSetupAPI = nullptr;

HANDLE handleOf(SerialPortRef ref) { return reinterpret_cast<HANDLE>(ref); }

template <typename Proc> bool lookUp(const char *name, Proc *slot) {
  *slot = reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(gSetupAPI, name)));
  return *slot != nullptr;
}

} // namespace

// --- SetupAPI ----------------------------------------------------------------

bool LoadSetupAPI() {
  if (gProcsReady) return true;
  if (!gTriedLibrary) {
    gTriedLibrary = true;
    gSetupAPI = LoadLibraryA("SETUPAPI.DLL");
  }
  if (!gSetupAPI) return false;
  SetupAPIProcs procs{};
  if (!lookUp("SetupDiOpenDevRegKey", &procs.openDevRegKey) ||
      !lookUp("SetupDiClassGuidsFromNameA", &procs.classGuidsFromName) ||
      !lookUp("SetupDiDestroyDeviceInfoList", &procs.destroyDeviceInfoList) ||
      !lookUp("SetupDiEnumDeviceInfo", &procs.enumDeviceInfo) ||
      !lookUp("SetupDiGetClassDevsA", &procs.getClassDevs) ||
      !lookUp("SetupDiGetDeviceRegistryPropertyA", &procs.getDeviceRegistryProperty))
    return false;
  procs.regQueryValueEx = RegQueryValueExA;
  procs.regCloseKey = RegCloseKey;
  gProcs = procs;
  gProcsReady = true;
  return true;
}

void SetSetupAPIProcs(const SetupAPIProcs *procs) {
  gProcs = procs ? *procs : SetupAPIProcs{};
  gProcsReady = procs != nullptr;
}

// --- The port list -------------------------------------------------------------

namespace {

// The decimal number at text, 1 to 999; 0 when there is none or it is
// larger. *end is where the digits stop.
int portNumberAt(const char *text, const char **end) {
  int number = 0;
  const char *digit = text;
  for (; *digit >= '0' && *digit <= '9'; ++digit)
    if (number <= kMaxComNumber) number = number * 10 + (*digit - '0');
  *end = digit;
  return number <= kMaxComNumber ? number : 0;
}

// The n of a "COMn" port name (ignoring case); 0 for anything else.
int comNumber(const char *portName) {
  if (_strnicmp(portName, "COM", 3) != 0) return 0;
  const char *end = nullptr;
  return portNumberAt(portName + 3, &end);
}

// The COM number of one device from its "PortName" value; 0 when it is no COM
// port.
int devicePortNumber(HDEVINFO devices, SP_DEVINFO_DATA *device) {
  HKEY key = gProcs.openDevRegKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
  if (key == nullptr || key == INVALID_HANDLE_VALUE) return 0;
  char portName[kPortNameBytes + 1] = {};
  DWORD type = 0;
  DWORD size = kPortNameBytes;
  LSTATUS status =
      gProcs.regQueryValueEx(key, "PortName", nullptr, &type, reinterpret_cast<BYTE *>(portName), &size);
  gProcs.regCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return 0;
  // A registry string need not end in a NUL.
  portName[size < kPortNameBytes ? size : kPortNameBytes] = 0;
  return comNumber(portName);
}

// The port's list text "COM%d:  %s" with the device's friendly name ("?" when
// it cannot be read).
void formatPortText(HDEVINFO devices, SP_DEVINFO_DATA *device, int number, char *text) {
  char friendly[kFriendlyNameBytes + 1] = {};
  if (!gProcs.getDeviceRegistryProperty(devices, device, SPDRP_FRIENDLYNAME, nullptr,
                                        reinterpret_cast<BYTE *>(friendly), kFriendlyNameBytes,
                                        nullptr))
    strcpy(friendly, "?");
  friendly[kMaxFriendlyName] = 0;
  snprintf(text, size_t(kSerialPortNameSize), "COM%d:  %s", number, friendly);
}

// Walks the present devices of the "Ports" class in order; visit(index,
// devices, device, number) is called for each COM port and answers true to
// stop. Returns the number of ports visited.
template <typename Visit> int16_t walkComPorts(Visit visit) {
  if (!LoadSetupAPI()) return 0;
  GUID classes[kMaxClassGuids];
  DWORD classCount = 0;
  if (!gProcs.classGuidsFromName("Ports", classes, kMaxClassGuids, &classCount) || classCount == 0)
    return 0;
  // "Ports" names one setup class.
  HDEVINFO devices = gProcs.getClassDevs(&classes[0], nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return 0;
  int16_t visited = 0;
  for (DWORD member = 0;; ++member) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!gProcs.enumDeviceInfo(devices, member, &device)) break;
    int number = devicePortNumber(devices, &device);
    if (number == 0) continue;
    bool stop = visit(visited, devices, &device, number);
    ++visited;
    if (stop) break;
  }
  gProcs.destroyDeviceInfoList(devices);
  return visited;
}

} // namespace

int16_t IterateSetupAPISerialPorts(int16_t index, char *text) {
  if (text) text[0] = 0;
  if (index < 0) return 0;
  return walkComPorts([&](int16_t at, HDEVINFO devices, SP_DEVINFO_DATA *device, int number) {
    if (at < index) return false;
    if (text) formatPortText(devices, device, number, text);
    return true;
  });
}

int16_t CountSerialPorts() { return IterateSetupAPISerialPorts(kLastCountedIndex, nullptr); }

bool GetSerialPortName(int16_t index, char *name) {
  name[0] = 0;
  if (index < 0) return false;
  return IterateSetupAPISerialPorts(index, name) > index;
}

int16_t FindSerialPortIndex(const char *name) {
  if (!name || !name[0]) return -1;
  int16_t found = -1;
  walkComPorts([&](int16_t at, HDEVINFO devices, SP_DEVINFO_DATA *device, int number) {
    char text[kSerialPortNameSize];
    formatPortText(devices, device, number, text);
    if (_strnicmp(text, name, kComparedNameLength) != 0) return at >= kLastCountedIndex;
    found = at;
    return true;
  });
  return found;
}

// --- Opening and settings ------------------------------------------------------

namespace {

// The device path of a port name: "##" and a COM number, or a listed port's
// text, whose bare name ends at the colon. Every path has the "\\.\" prefix,
// without which COM10 and above are not devices. false when the name names
// no port.
bool devicePath(const char *name, char (&path)[32]) {
  if (name[0] == '#' && name[1] == '#') {
    const char *end = nullptr;
    int number = portNumberAt(name + 2, &end);
    if (number == 0 || *end) return false;
    snprintf(path, sizeof path, "\\\\.\\COM%d", number);
    return true;
  }
  if (FindSerialPortIndex(name) < 0) return false;
  const char *colon = strchr(name, ':');
  int bareLength = int(colon ? colon - name : ptrdiff_t(strlen(name)));
  if (bareLength > int(sizeof path) - 5) return false; // "\\.\" and the NUL
  snprintf(path, sizeof path, "\\\\.\\%.*s", bareLength, name);
  return true;
}

// How the port's reads end, set through its time-outs.
enum class ReadMode : uint8_t {
  kUnknown,
  kWholeCount, // all time-outs 0: a read waits for its full length
  kAvailable,  // ReadIntervalTimeout MAXDWORD, the rest 0: a read takes what is waiting
};

// The read mode last set on one port, so that a read sets the port's
// time-outs only when it needs the other mode. Only this layer sets them, and
// no other handle reaches the port (it is opened without sharing); opening
// and closing a port forget the mode, since a later port may get the same
// handle.
struct PortReadMode {
  HANDLE port;
  ReadMode mode;
};
PortReadMode gReadMode{};

void forgetReadMode(HANDLE port) {
  if (gReadMode.port == port) gReadMode = {};
}

// Write time-outs stay 0 in both modes: a write waits until all has gone,
// and the layer cancels it itself.
VXErrorCode setReadMode(HANDLE port, ReadMode mode) {
  if (gReadMode.port == port && gReadMode.mode == mode) return noErr;
  forgetReadMode(port);
  COMMTIMEOUTS timeouts{};
  if (mode == ReadMode::kAvailable) timeouts.ReadIntervalTimeout = MAXDWORD;
  if (!SetCommTimeouts(port, &timeouts)) return VXErrorCode(GetLastError());
  gReadMode = {port, mode};
  return noErr;
}

} // namespace

VXErrorCode OpenSerialPort(const char *name, SerialPortRef *ref) {
  *ref = kNoSerialPort;
  char path[32];
  if (!name || !devicePath(name, path)) return kStatusNotFound;
  HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) return VXErrorCode(GetLastError());
  forgetReadMode(port);
  *ref = reinterpret_cast<SerialPortRef>(port);
  return noErr;
}

VXErrorCode ConfigureSerialPort(SerialPortRef ref, uint32_t speed, int16_t dataBits,
                                int16_t stopBits, uint8_t flowFlags) {
  if (ref == kNoSerialPort) return kStatusNotOpen;
  HANDLE port = handleOf(ref);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return VXErrorCode(GetLastError());
  dcb.BaudRate = speed;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = (flowFlags & kSerialFlowCTSOut) != 0;
  dcb.fOutxDsrFlow = (flowFlags & kSerialFlowDSROut) != 0;
  // DTR is raised here; there is no separate DTR call after configuring.
  dcb.fDtrControl = (flowFlags & kSerialFlowDTRIn) ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
  dcb.fRtsControl = (flowFlags & kSerialFlowRTSIn) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.ByteSize = BYTE(dataBits);
  dcb.Parity = NOPARITY;
  dcb.StopBits = stopBits == 15 ? ONE5STOPBITS : stopBits < 2 ? ONESTOPBIT : TWOSTOPBITS;
  dcb.XonChar = 17;
  dcb.XoffChar = 19;
  if (!SetCommState(port, &dcb)) return VXErrorCode(GetLastError());
  // No driver time-outs: a read waits for its full count, and the layer
  // cancels it itself.
  forgetReadMode(port);
  return setReadMode(port, ReadMode::kWholeCount);
}

VXErrorCode CloseSerialPort(SerialPortRef ref) {
  if (ref == kNoSerialPort) return kStatusNotOpen;
  HANDLE port = handleOf(ref);
  forgetReadMode(port);
  CancelIo(port);
  if (!CloseHandle(port)) return VXErrorCode(GetLastError());
  return noErr;
}

// --- Transfers -----------------------------------------------------------------

namespace {

// The event of the calling thread's transfers: manual-reset, as overlapped
// transfers need. Made once per thread and kept while the thread lives, since
// a transfer that goes on behind the caller's back is never left: every one
// is waited for (or cancelled and waited for) before the call returns.
HANDLE transferEvent() {
  thread_local HANDLE event = nullptr;
  if (!event) event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Waits, in alertable steps of 8 ms, until the transfer in overlapped has
// finished. When timeout ticks pass first the transfer is cancelled, and the
// wait goes on until the port reports the cancelled transfer, so the record
// on the caller's stack is never written after the call returns. A transfer
// the port finished as it was started is not waited for at all. It has
// succeeded when at least needed bytes moved.
VXErrorCode WaitSerialIO(SerialPortRef ref, OVERLAPPED *overlapped, HANDLE event, DWORD needed,
                         int32_t *bytes, uint32_t start, uint32_t timeout) {
  bool cancelled = false;
  while (!HasOverlappedIoCompleted(overlapped)) {
    if (timeout != 0 && !cancelled && GetElapsedTicks(start) >= timeout) {
      CancelIo(handleOf(ref));
      cancelled = true;
    }
    WaitForSingleObjectEx(event, kIOSleepMs, TRUE);
  }
  DWORD moved = 0;
  DWORD error =
      GetOverlappedResult(handleOf(ref), overlapped, &moved, FALSE) ? ERROR_SUCCESS : GetLastError();
  *bytes = int32_t(moved);
  // A transfer that completed as it was cancelled has not timed out.
  if (error == ERROR_SUCCESS && moved >= needed) return noErr;
  if (cancelled) return kVXErrTimedOut;
  return VXErrorCode(error);
}

// One overlapped transfer of wanted bytes, timed from start. Its end is
// signalled through the thread's event rather than a completion routine: a
// routine runs only inside an alertable wait, so even a transfer the port
// finished at once would cost a queued call and a sleep to hear of it.
VXErrorCode transfer(SerialPortRef ref, char *bytes, DWORD wanted, DWORD needed, int32_t *done,
                     uint32_t start, uint32_t timeout, bool reading) {
  HANDLE event = transferEvent();
  if (!event) return VXErrorCode(GetLastError());
  // The event's low bit set: the end of the transfer is told to no
  // completion port, so finishing it asks nothing more of the system.
  OVERLAPPED overlapped{};
  overlapped.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(event) | 1);
  BOOL finished = reading ? ReadFile(handleOf(ref), bytes, wanted, nullptr, &overlapped)
                          : WriteFile(handleOf(ref), bytes, wanted, nullptr, &overlapped);
  if (!finished) {
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return VXErrorCode(error);
  }
  return WaitSerialIO(ref, &overlapped, event, needed, done, start, timeout);
}

} // namespace

// A write, or a read of the whole length, is one transfer. A read of what is
// available is one transfer in the port's available mode, which takes the
// bytes waiting; Windows answers it at once, with none on an idle line (some
// drivers, such as Wine's, wait for the first byte instead), and then the
// first byte is waited for in a read of one byte, within the same time-out.
VXErrorCode TransferSerialBytes(SerialPortRef ref, char *bytes, int32_t wanted, int32_t *done,
                                uint32_t timeout, SerialTransfer kind) {
  uint32_t start = VXGetTicks();
  if (kind == SerialTransfer::kWrite)
    return transfer(ref, bytes, DWORD(wanted), DWORD(wanted), done, start, timeout, false);
  bool available = kind == SerialTransfer::kReadAvailable;
  HANDLE port = handleOf(ref);
  VXErrorCode err = setReadMode(port, available ? ReadMode::kAvailable : ReadMode::kWholeCount);
  if (err != noErr) return err;
  err = transfer(ref, bytes, DWORD(wanted), available ? 1 : DWORD(wanted), done, start, timeout, true);
  if (!available || err != noErr || *done > 0) return err;
  if (timeout != 0 && GetElapsedTicks(start) >= timeout) return kVXErrTimedOut;
  if ((err = setReadMode(port, ReadMode::kWholeCount)) != noErr) return err;
  return transfer(ref, bytes, 1, 1, done, start, timeout, true);
}

VXErrorCode CountPendingSerialData(SerialPortRef ref, int32_t *count) {
  *count = 0;
  if (ref == kNoSerialPort) return kStatusNotOpen;
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(handleOf(ref), &errors, &status)) return VXErrorCode(GetLastError());
  *count = int32_t(status.cbInQue);
  return status.cbInQue == 0 ? kVXErrNoData : noErr;
}

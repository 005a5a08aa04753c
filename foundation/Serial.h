// Serial.h - serial ports: listing, opening, line settings, timed reads and writes.
//
// The same calls in both programs: the Mac program works over the terminal
// interface of the machine's serial devices (found through the I/O
// registry), the Windows program over COM devices (found through SetupAPI)
// with overlapped transfers. Results are 0, kVXErrTimedOut, kVXErrNoData,
// kVXErrUnimplemented or a platform status (errno or Mac OS numbers in the
// Mac program, Win32 numbers in the Windows program).
//
// Time-outs are tick counts (Ticks.h); 0 means no time-out: the call waits
// until the whole length has moved or the line fails. A wait sleeps, it
// never spins.
#pragma once

#include "foundation/VXTypes.h"

// An open port: the Mac program's file descriptor (always above 2), the
// Windows program's file HANDLE. Pointer-sized so that a HANDLE fits.
typedef intptr_t SerialPortRef;
inline constexpr SerialPortRef kNoSerialPort = 0; // no port open

// Flow-control flags of ConfigureSerialPort; other bits are ignored.
inline constexpr uint8_t kSerialFlowCTSOut = 0x80; // CTS output flow control
inline constexpr uint8_t kSerialFlowDSROut = 0x40; // DSR output flow control
inline constexpr uint8_t kSerialFlowRTSIn = 0x08;  // RTS input flow control
inline constexpr uint8_t kSerialFlowDTRIn = 0x04;  // DTR input flow control

// Bytes of a port-name buffer, terminating NUL included.
inline constexpr int32_t kSerialPortNameSize = 256;

/// The ticks passed since start (wrap-safe).
uint32_t ElapsedTicks(uint32_t start);

/// The number of serial ports of the machine (Mac: at most 17).
int16_t CountSerialPorts();
/// true and the port's name in name (kSerialPortNameSize bytes) when the
/// index exists; else false and an empty name.
bool GetSerialPortName(int16_t index, char *name);

/// Opens a port by a name from GetSerialPortName (Windows also "##" and a
/// COM number). On failure *ref is kNoSerialPort and the result is the
/// platform's not-found status (or its error code on Windows).
[[nodiscard]] VXErrorCode OpenSerialPort(const char *name, SerialPortRef *ref);
/// Sets speed (bits per second), data bits (7, else 8), stop bits (above 1
/// means two; Windows: 15 means one and a half) and flow control, and raises
/// DTR (on Windows through the line settings, with RTS left off).
[[nodiscard]] VXErrorCode ConfigureSerialPort(SerialPortRef ref, uint32_t speed, int16_t dataBits,
                                              int16_t stopBits, uint8_t flowFlags);
/// Closes an open port; the not-open status for kNoSerialPort.
[[nodiscard]] VXErrorCode CloseSerialPort(SerialPortRef ref);

/// Writes the whole *length or fails; *length becomes the bytes written.
/// kVXErrTimedOut when timeout ticks passed first.
[[nodiscard]] VXErrorCode WriteSerialPort(SerialPortRef ref, const void *data, int32_t *length,
                                          uint32_t timeout);
/// Reads exactly *length bytes or fails; *length becomes the bytes read and
/// the rest of the buffer is cleared. kVXErrTimedOut when timeout ticks
/// passed first. A length of 0 returns at once.
[[nodiscard]] VXErrorCode ReadSerialPort(SerialPortRef ref, void *buffer, int32_t *length,
                                         uint32_t timeout);
/// Reads what the line holds, at most *length bytes: the bytes waiting, or on
/// an idle line the first to arrive, waiting for them at most timeout ticks
/// (0: for ever). It never waits for more once one byte is there. *length
/// becomes the bytes read (at least 1 on success); kVXErrTimedOut and 0 when
/// nothing came in time. The rest of the buffer is left as it was. A length
/// of 0 returns at once.
[[nodiscard]] VXErrorCode ReadSerialPortAvailable(SerialPortRef ref, void *buffer, int32_t *length,
                                                  uint32_t timeout);
/// The number of bytes waiting to be read; kVXErrNoData (and 0) on an idle
/// line, which callers take as the end of their work, not as a failure.
[[nodiscard]] VXErrorCode CountPendingSerialData(SerialPortRef ref, int32_t *count);

#if VX_MAC
#include "carbon/IOKit.h"

// One serial service of the I/O registry (IterateIOKitSerialPorts).
struct SerialPortRecord {
  char ttyDevice[kSerialPortNameSize];     // base name of the device ("IOTTYDevice")
  char dialinDevice[kSerialPortNameSize];  // dial-in device path ("IODialinDevice")
  char calloutDevice[kSerialPortNameSize]; // call-out device path ("IOCalloutDevice")
};

/// true on systems older than 10.0 (Gestalt 'sysv' at most 0x0FFF, read
/// once); every serial call then fails or lists no ports.
bool UseClassicSerial();
/// Test seam: forgets the cached system version, so that the next
/// UseClassicSerial asks Gestalt again.
void ForgetSerialSystemVersion();

/// Raises (on != 0) or drops the DTR line. A line without modem control
/// lines (a pseudo-terminal) is not an error.
[[nodiscard]] VXErrorCode SetSerialDTRState(SerialPortRef ref, uint8_t on);

/// Reads one property of a registry entry as text into buffer
/// (kSerialPortNameSize bytes, emptied first; may be null). true when the
/// property exists (no buffer) or was converted.
bool GetIORegistryKeyProperty(io_registry_entry_t entry, const char *key, char *buffer);
/// Walks the RS-232 serial services up to index; returns the index reached
/// (-1 when there is none) and fills record (may be null) when index was
/// reached.
int16_t IterateIOKitSerialPorts(int16_t index, SerialPortRecord *record);
#endif

#if VX_WINDOWS
/// Loads SETUPAPI.DLL and its six entry points once; false unless all exist.
bool LoadSetupAPI();
/// Walks the COM ports up to index; returns the count of ports reached and,
/// when it passed index, the port's text "COM%d:  %s" in text
/// (kSerialPortNameSize bytes; may be null).
int16_t IterateSetupAPISerialPorts(int16_t index, char *text);
/// The index of the listed port whose text begins with the same 6
/// characters as name (ignoring case); -1 when none or for an empty name.
int16_t FindSerialPortIndex(const char *name);
#endif

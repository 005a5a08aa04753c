// FCB.h - file control blocks, request modes, file types and block checksums.
//
// Every file the client has open lives in the file control block of its file
// number: 0 for the one-shot load or save of a whole program, 1 to 15 for
// files opened for sequential input or output. An FCB is free when all its
// fields are 0.
//
//   FREE -> READING  [an opener fills provider and file]
//   FREE -> SAVING   [an output open fills data, file, saveTypes,
//                     savedExtension, next and exec]
//   READING, SAVING -> FREE  [CloseFCB: end of file, stored file, failed
//                             open, re-open of the number, engine closed]
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"

struct Provider;
struct ServerEngine;

inline constexpr int kFCBCount = 16;          // file numbers 0-15
inline constexpr int32_t kBlockSize = 1024;   // largest block of the protocol
inline constexpr size_t kSavedExtensionSize = 5; // a dot, three characters and a NUL

// Status bytes of the protocol: sent to the client alone, or as the last
// byte of an empty block's header.
inline constexpr uint8_t kClientStatusOK = 0;             // success; an empty block is the end of file
inline constexpr uint8_t kClientStatusBadLineNumber = 2;  // a BASIC text line numbered above 63999
inline constexpr uint8_t kClientStatusWrongKind = 36;     // the file's kind does not fit the mode, or its opener failed
inline constexpr uint8_t kClientStatusNotFound = 40;      // no such served directory, file or directory name
inline constexpr uint8_t kClientStatusLocked = 42;        // cannot save: locked directory, file or volume
inline constexpr uint8_t kClientStatusBadSavePath = 44;   // cannot save: the path names no directory and file
inline constexpr uint8_t kClientStatusError = 46;         // any other error
inline constexpr uint8_t kClientStatusDamaged = 50;       // the host file's data is damaged
inline constexpr uint8_t kClientStatusBusy = 52;          // the host file is busy or open for writing
inline constexpr uint8_t kClientStatusNoLineNumber = 56;  // a BASIC text line without a line number

// FileTypeMask: the file types and access a request asks for.
typedef uint8_t FileTypeMask;
inline constexpr FileTypeMask kFileTypeBasic = 0x01;
inline constexpr FileTypeMask kFileTypeData = 0x02;
inline constexpr FileTypeMask kFileTypeMachineCode = 0x04;
inline constexpr FileTypeMask kFileTypeArray = 0x08;
inline constexpr FileTypeMask kFileTypeGraphics = 0x10;
inline constexpr FileTypeMask kFileTypeInput = 0x40;
inline constexpr FileTypeMask kFileTypeOutput = 0x80;
inline constexpr FileTypeMask kFileTypeAppend = 0xC0;

// Every file type but BASIC: the types a mode byte's low bits can name.
inline constexpr FileTypeMask kFileTypesBeyondBasic =
    kFileTypeData | kFileTypeMachineCode | kFileTypeArray | kFileTypeGraphics;

// The mode byte of "L", "O" and "S". Below kModeSequential it is the type
// code of a whole-file load or save; from there on its top bits are the
// access of a sequential file (input, output, append) and its low bits the
// file number.
inline constexpr uint8_t kModeSequential = 0x40;     // the first mode of a sequential file
inline constexpr uint8_t kModeOutput = 0x80;         // the bit of output and append ("O")
inline constexpr uint8_t kModeAccessMask = 0xC0;     // input 0x40, output 0x80, append 0xC0
inline constexpr uint8_t kModeFileNumberMask = 0x0F; // the file number of a sequential file
inline constexpr uint8_t kModeTypeCodeMask = 0x0F;   // the type code's bits in a mode below 0x40

// Type codes: how a whole-file mode names the file's type, and the file
// type a saver is given.
inline constexpr uint8_t kTypeCodeBasic = 0;
inline constexpr uint8_t kTypeCodeData = 1;
inline constexpr uint8_t kTypeCodeMachineCode = 2;
inline constexpr uint8_t kTypeCodeArray = 4;
inline constexpr uint8_t kTypeCodeGraphics = 8;

// FileKind: what an opener found a host file to be.
typedef uint8_t FileKind;
inline constexpr FileKind kFileKindTokenisedBasic = 0;
inline constexpr FileKind kFileKindBasicText = 1;
inline constexpr FileKind kFileKindData = 2;
inline constexpr FileKind kFileKindMachineCode = 3;
inline constexpr FileKind kFileKindArray = 4;
inline constexpr FileKind kFileKindGraphics = 5;

// One open client file. Addresses and sizes are host-order numbers; they
// become big-endian only on the wire.
struct FCB {
  Handle data;              // received data of a file being saved, blocks in order; null when reading
  Provider *provider;       // top of the provider chain of a file being read; null otherwise
  uint16_t address;         // load address of the prepared block
  uint16_t size;            // bytes in buffer: the prepared block, or the received block not yet appended
  uint16_t checksum;        // checksum of the prepared block; for a block of size 0 the failure
                            // status (0 = plain end of file), so its big-endian bytes are 0, status
  uint16_t next;            // reading: address of the next block; saving: load address of the file
  uint16_t exec;            // exec address of a file being saved
  uint8_t mode;             // reading: the mode the opener sees (the load mode, or the data
                            // type code for input); 0 when saving
  uint8_t conversionError;  // status set by a converting provider; 0 = none
  FileSpec file;            // the host file
  uint8_t buffer[kBlockSize]; // the prepared block, or the last received block
  FileTypeMask saveTypes;   // saving: the requested types and access (0 = blocks are thrown away)
  char savedExtension[kSavedExtensionSize]; // saving: the name's extension, its dot and up to 3
                                            // characters; chooses the saver
};

/// The FCB of a file number; null for a number above 15.
FCB *GetFCB(ServerEngine *engine, uint8_t fileNumber);
/// Destroys the provider chain (closing the host file), frees the data handle
/// and clears every field. A free FCB stays free.
void CloseFCB(FCB *fcb);
/// Closes all 16 FCBs of the engine; nothing is written to any host file.
void CloseAllFCBs(ServerEngine *engine);

/// The file number a mode byte names: its low four bits for modes 0x40 and
/// above (sequential files), else 0.
uint8_t GetFileNumberFromMode(uint8_t mode);
/// The FileTypeMask of a mode byte: 0 gives BASIC; 1-0x3F give the low four
/// bits doubled (data, machine code, array, graphics); 0x40 and above their
/// access bits (input, output, append).
FileTypeMask GetFileTypeMaskFromMode(uint8_t mode);

/// What a checksum reply is XORed with when the block is not taken (its bytes
/// did not all arrive, or the empty block's file could not be stored): the
/// client sees a mismatch and sends the block again.
inline constexpr uint16_t kChecksumMismatch = 0x5555;

/// The type code of a whole-file type mask (one of its bits): 0 BASIC, 1
/// data, 2 machine code, 4 array, 8 graphics.
uint8_t GetTypeCodeFromMask(FileTypeMask mask);

/// The sum of the bytes as unsigned values, modulo 65536; 0 for length 0.
uint16_t CalcChecksum16(const void *bytes, int32_t length);

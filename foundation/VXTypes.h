// VXTypes.h - basic types, status codes and platform switches of every subsystem.
//
// A status (VXErrorCode) is 0 for success, a platform number (negative Mac OS
// numbers in the Mac program, Win32 numbers in the Windows program) or a
// framework code 0x20000000 + n, which is the same in both programs.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VX_WINDOWS 1
#define VX_MAC 0
#else
#define VX_WINDOWS 0
#define VX_MAC 1
#endif

typedef int32_t VXErrorCode;

// Memory blocks: a Ptr never moves; a Handle points at a master pointer
// whose value is the (movable) data address, so *h is the data.
typedef char *Ptr;
typedef Ptr *Handle;

// A four-character code; the most significant byte is the first character.
typedef uint32_t FourCharCode;

inline constexpr VXErrorCode noErr = 0;

// Framework codes (0x20000000 + n); texts in the error string list.
inline constexpr VXErrorCode kVXErrFileTooOld = 0x20002710;
inline constexpr VXErrorCode kVXErrFileTooNew = 0x20002711;
inline constexpr VXErrorCode kVXErrWrongFileType = 0x20002712;
inline constexpr VXErrorCode kVXErrPathTooLong = 0x20002713;
inline constexpr VXErrorCode kVXErrNoApplication = 0x20002714;
inline constexpr VXErrorCode kVXErrUnimplemented = 0x20002715;
inline constexpr VXErrorCode kVXErrDamagedFile = 0x20002716;
inline constexpr VXErrorCode kVXErrBadSignature = 0x20002AF8;
inline constexpr VXErrorCode kVXErrFileLeaderMissing = 0x20002B5C;
inline constexpr VXErrorCode kVXErrBadPrintInfo = 0x20002C24;
inline constexpr VXErrorCode kVXErrPrintDriverClosed = 0x20002C25;
inline constexpr VXErrorCode kVXErrSocketInvalid = 0x20002C88;
inline constexpr VXErrorCode kVXErrSocketState = 0x20002C89;
inline constexpr VXErrorCode kVXErrSocketClosedWrite = 0x20002C8A;
inline constexpr VXErrorCode kVXErrTimedOut = 0x20002C8B;
inline constexpr VXErrorCode kVXErrNoData = 0x20002C8C;
inline constexpr VXErrorCode kVXErrSocketClosedByPeer = 0x20002C8D;

// Platform statuses by meaning: Mac OS numbers in the Mac program, Win32
// numbers in the Windows program.
#if VX_WINDOWS
inline constexpr VXErrorCode kStatusNotFound = 2;          // ERROR_FILE_NOT_FOUND
inline constexpr VXErrorCode kStatusFolderNotFound = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr VXErrorCode kStatusAccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr VXErrorCode kStatusNotOpen = 6;           // ERROR_INVALID_HANDLE
inline constexpr VXErrorCode kStatusNoMemory = 8;          // ERROR_NOT_ENOUGH_MEMORY
inline constexpr VXErrorCode kStatusReadFault = 30;        // ERROR_READ_FAULT
inline constexpr VXErrorCode kStatusEndOfFile = 38;        // ERROR_HANDLE_EOF
inline constexpr VXErrorCode kStatusDuplicate = 80;        // ERROR_FILE_EXISTS
inline constexpr VXErrorCode kStatusParam = 87;            // ERROR_INVALID_PARAMETER
inline constexpr VXErrorCode kStatusBadPosition = 131;     // ERROR_NEGATIVE_SEEK
inline constexpr VXErrorCode kStatusCancelled = 995;       // ERROR_OPERATION_ABORTED
#else
inline constexpr VXErrorCode kStatusNotFound = -43;        // fnfErr
inline constexpr VXErrorCode kStatusFolderNotFound = -120; // dirNFErr
inline constexpr VXErrorCode kStatusAccessDenied = -54;    // permErr
inline constexpr VXErrorCode kStatusNotOpen = -38;         // fnOpnErr
inline constexpr VXErrorCode kStatusNoMemory = -108;       // memFullErr
inline constexpr VXErrorCode kStatusReadFault = -61;       // wrPermErr
inline constexpr VXErrorCode kStatusEndOfFile = -39;       // eofErr
inline constexpr VXErrorCode kStatusDuplicate = -48;       // dupFNErr
inline constexpr VXErrorCode kStatusParam = -50;           // paramErr
inline constexpr VXErrorCode kStatusBadPosition = -40;     // posErr
inline constexpr VXErrorCode kStatusCancelled = -128;      // userCanceledErr
#endif

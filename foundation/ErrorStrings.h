// ErrorStrings.h - the user's words for a status code.
//
// Codes that have a text map to an item of the program's error string list
// (string list 8000: the Mac program's 'STR#' 8000, the Windows program's
// string table entries 8000-8038). The framework's codes 0x20000000 + n and
// their items are the same in both programs (ErrorStrings.cpp); the platform
// numbers differ, so each program has its own table of them (Mac OS numbers
// in ErrorStringsMac.cpp, Win32 numbers in win/adapt/ErrorStringsWin.cpp).
#pragma once

#include "foundation/VXTypes.h"

inline constexpr int16_t kErrorStringListID = 8000; // the string list of the error texts
inline constexpr int32_t kErrorStringSize = 256;    // bytes of a text buffer, terminator included

// One code that has a text, and the item of the string list that holds it.
struct ErrorStringEntry {
  VXErrorCode code; // a status code
  int16_t item;     // 1-based item of string list kErrorStringListID
};

/// This program's platform numbers that have texts.
extern const ErrorStringEntry gErrorStringTable[];
/// The number of rows of gErrorStringTable.
extern const int32_t gErrorStringCount;

/// Fills text (kErrorStringSize bytes) with the code's text and answers
/// text; answers null with text empty for 0, the cancelled status, a code
/// without a text, or an item the string list lacks.
char *VXGetErrorString(VXErrorCode code, char *text);

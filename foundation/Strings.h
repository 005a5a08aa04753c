// Strings.h - zero-terminated and length-byte strings: conversions, bounded
// copies and compares, in-place editing, temporary strings, number parsing.
//
// Two string forms meet here: zero-terminated strings (char *) for the
// program's own interfaces, and length-byte strings (unsigned char *: byte 0
// is the length n, 0-255, bytes 1..n the characters) where a Toolbox call, a
// resource or a dialog template wants one. A length-byte buffer is a Str255
// (256 bytes). Texts are single bytes (MacRoman on the Mac, the ANSI code
// page on Windows); character classes are those of the C library's default
// locale, always asked with the byte as unsigned char.
//
// Every function returns its destination unless stated otherwise.
#pragma once

#include "foundation/VXTypes.h"

// The same declarations as the Carbon-shaped interface makes, so both can
// be seen together.
typedef unsigned char Str255[256];
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStr255Param;

inline constexpr int kTempStringCount = 8;
/// The ring of temporary length-byte strings of TempC2P.
extern unsigned char gTempStrings[kTempStringCount][256];
/// Index of the temporary string used last.
extern uint16_t gTempStringNumber;

// --- Conversions and copies ----------------------------------------------------

/// Turns the zero-terminated string in buf into a length-byte string in
/// place, keeping at most 255 characters.
StringPtr InlineC2PStr(char *buf);
/// Turns the length-byte string in buf into a zero-terminated string in place.
char *InlineP2CStr(StringPtr buf);
/// Copies at most n characters of src and always terminates: dst needs
/// n + 1 bytes. n <= 0 gives an empty string.
char *StrNCpy(char *dst, const char *src, int16_t n);
/// Copies at most n characters (n above 255 counts as 255) of a length-byte
/// string into a length-byte buffer.
StringPtr StrNCpyP(StringPtr dst, ConstStr255Param src, int16_t n);
/// Length-byte string to zero-terminated string (dst needs 256 bytes).
char *StrCpyP2C(char *dst, ConstStr255Param src);
/// Zero-terminated string to length-byte string, at most 255 characters.
StringPtr StrCpyC2P(StringPtr dst, const char *src);
/// The next temporary length-byte string, holding a copy of text; it stays
/// valid for the next 7 calls.
StringPtr TempC2P(const char *text);

// --- Compares ------------------------------------------------------------------

/// Compares length-byte strings over at most n characters as unsigned bytes;
/// when one ends within n characters and they agree so far, the shorter sorts
/// first. Answers -1, 0 or 1.
int StrNCmpP(ConstStr255Param a, ConstStr255Param b, int16_t n);
/// Compares zero-terminated strings ignoring case (both folded to lower
/// case) over at most n characters, stopping after a terminator. n = 0
/// answers 0. Answers -1, 0 or 1.
int StrCINCmp(const char *a, const char *b, uint16_t n);

// --- Editing in place ------------------------------------------------------------

/// Inserts src into dst before position pos (0 to the length of dst); a
/// position outside that range or an empty src changes nothing. dst must
/// have room for both.
char *StrInsert(const char *src, char *dst, int16_t pos);
/// Deletes count characters at pos; count is cut to the rest of the string;
/// a position outside the string or count <= 0 changes nothing.
char *StrDelete(char *str, int16_t pos, int16_t count);
/// Removes trailing, then leading spaces (the space character only).
char *TrimSpacesC(char *str);
/// Folds to upper case in place.
char *StrToUpper(char *str);

// --- Numbers ---------------------------------------------------------------------

inline constexpr uint32_t kStringToUnsigned = 1; // StringToLongX flag

/// Parses a number: leading white space, an optional sign, then digits of
/// base (2-36; 0 picks 16 for "0x", 8 for a leading "0", else 10; base 16
/// also skips "0x"). With flags 0 the result lies in the int32 range, with
/// kStringToUnsigned in the uint32 range (a "-" then negates modulo 2^32).
/// A value beyond the range sets errno to ERANGE and gives the range's
/// limit, all digits still consumed. No digit, or a bad base, gives 0 with
/// *end at the start of the text; else *end is after the last digit. end
/// may be null.
int64_t StringToLongX(const char *text, const char **end, int base, uint32_t flags);
/// StringToLongX with flags 0.
int32_t StringToLong(const char *text, const char **end, int base);

// --- Windows program only ----------------------------------------------------------
#if VX_WINDOWS
/// StrCINCmp for length-byte strings: ignoring case, at most n characters,
/// the shorter first when they agree that far. Answers -1, 0 or 1.
int StrCINCmpP(ConstStr255Param a, ConstStr255Param b, int16_t n);
/// Inserts length-byte src into length-byte dst before the 1-based position
/// pos (1 to the length + 1), cutting what is inserted so that dst keeps at
/// most 255 characters. Answers the characters inserted: 0 for a position
/// outside that range, an empty src or a full dst.
int16_t StrInsertP(ConstStr255Param src, StringPtr dst, int16_t pos);
/// Deletes count characters at the 1-based position pos of a length-byte
/// string; count is cut to the rest; a position outside the string or
/// count <= 0 changes nothing.
StringPtr StrDeleteP(StringPtr str, int16_t pos, int16_t count);
/// out = the concatenation of the length-byte strings that follow, up to a
/// null pointer, at most 255 characters. out may itself be one of them.
/// The list must end with a null pointer of the string type:
/// StrConcatP(out, a, b, (ConstStr255Param) nullptr).
StringPtr StrConcatP(StringPtr out, ...);
/// StringToLongX with kStringToUnsigned.
uint32_t StringToULong(const char *text, const char **end, int base);
#endif

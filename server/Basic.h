// Basic.h - BASIC programs between the client's tokenised form and host text.
//
// The client keeps programs tokenised: each line is a link (u16), a line
// number (u16 BE, 0-63999), body bytes and 0x00, where body bytes 0x20-0x7F
// stand for themselves and 0x80 + n is keyword n of gTokenDictionary. On the
// host a program is plain text, one numbered line per text line.
//  - The tokeniser is a provider: it reads text lines from the provider below
//    and delivers tokenised lines whose link is the placeholder "lk" (the
//    client's loader relinks them); no end link follows the last line.
//  - The detokeniser writes a program received from the client, where a link
//    of 0x0000 ends the program, as text lines ending in kLineEnd.
#pragma once

#include "foundation/VXTypes.h"
#include "server/FCB.h"
#include "server/Providers.h"

struct Stream;

inline constexpr int kTokenCount = 120;
inline constexpr uint8_t kFirstToken = 0x80;     // token of gTokenDictionary[0]
inline constexpr uint8_t kTokenRem = 0x83;       // the rest of the line is a comment
inline constexpr uint8_t kTokenData = 0x85;      // text up to the next ":" is data
inline constexpr uint8_t kTokenPrint = 0x86;     // also written for "?"
inline constexpr uint8_t kTokenElse = 0xC9;      // always preceded by ":"
inline constexpr uint8_t kTokenQuote = 0xDD;     // "'": ":" then a comment
inline constexpr uint8_t kLastToken = 0xF7;      // higher bytes have no keyword

inline constexpr int32_t kMaxTextLineLength = 307; // characters after the leading blanks
inline constexpr uint32_t kMaxLineNumber = 63999;
// A tokenised line: link, number, a body at most one byte longer than its
// text (only the ":" of "'" or before ELSE is added), and the 0x00.
inline constexpr int32_t kMaxTokenisedLineLength = 4 + kMaxTextLineLength + 1 + 1;

/// The client's keywords; token = kFirstToken + index.
extern const char *const gTokenDictionary[kTokenCount];

// Private data of the tokeniser provider.
struct CrunchProviderData {
  ChainReport report;     // receives the conversion error (2 or 56)
  int32_t readPos;        // next character of text
  int32_t textLength;     // characters in text
  int32_t tokenLength;    // bytes of the tokenised line in line
  int32_t deliverPos;     // next byte of line to deliver
  int32_t inputPos;       // next unread byte of input
  int32_t inputLength;    // bytes read into input from the provider below
  uint8_t text[kMaxTextLineLength + 1];   // the text line being tokenised, NUL-terminated
  uint8_t line[kMaxTokenisedLineLength];  // the tokenised line being delivered
  uint8_t input[512];                     // text read ahead from the provider below
};

/// Pushes the tokeniser on top of the FCB's chain. Returns 0 or the
/// no-memory status.
[[nodiscard]] VXErrorCode AttachCrunchProvider(FCB *fcb);
/// Get procedure of the tokeniser. A line without a number sets the FCB's
/// conversion error (through its report) to 56, a number above 63999 sets it to 2; both, and a
/// line longer than 307 characters, answer kVXErrDamagedFile. The end of
/// the text answers the end-of-file status; a last line without a line end
/// is delivered like the others.
VXErrorCode CrunchGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered);
/// Moves the tokeniser's read position back by one (never below 0) and
/// returns the new position.
int32_t UngetChar(CrunchProviderData *state);

/// Writes the tokenised program in program as text lines to out. Every read
/// stays within the handle: a program cut off inside a line number ends
/// there, one cut off inside a body ends with that partial line. The handle
/// is not changed. Returns 0, the no-memory status, or the stream's error.
[[nodiscard]] VXErrorCode BinaryBasicToAscii(Handle program, Stream *out);
/// Replaces the handle's tokenised program by its text form; on any error
/// the handle is left as it was. Returns 0 or the error.
[[nodiscard]] VXErrorCode ConvertBasicToAscii(Handle program);
/// Saver of ".bas" files (FileSaverProc; only the FCB is used): writes the
/// received program as text, type "TEXT", creator "CWIE", always replacing
/// the file, and only once the whole text is written.
[[nodiscard]] VXErrorCode SaveBasicTextFile(FCB *fcb, uint8_t fileType, uint8_t append,
                                            uint16_t sizeOrLoad, uint16_t exec);

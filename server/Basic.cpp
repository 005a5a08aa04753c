// Basic.cpp - the BASIC tokeniser provider, the detokeniser and the ".bas"
// saver.
//
// Divisions: the keyword table; reading text lines; tokenising one line;
// the tokeniser provider; detokenising; the saver.
#include "server/Basic.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/ServerContext.h"

#include <cassert>
#include <cstdio>
#include <cstring>

const char *const gTokenDictionary[kTokenCount] = {
    // 0x80-0x8F
    "FOR", "GOTO", "GOSUB", "REM", "IF", "DATA", "PRINT", "ON", "INPUT", "END", "NEXT", "DIM",
    "READ", "LET", "RUN", "RESTORE",
    // 0x90-0x9F
    "RETURN", "STOP", "POKE", "CONT", "LIST", "CLEAR", "NEW", "CLOAD", "CSAVE", "LLIST", "LPRINT",
    "SET", "RESET", "CLS", "SOUND", "EXEC",
    // 0xA0-0xAF
    "SKIPF", "TAB(", "TO", "THEN", "NOT", "STEP", "OFF", "+", "-", "*", "/", "^", "AND", "OR", ">",
    "=",
    // 0xB0-0xBF
    "<", "SGN", "INT", "ABS", "USR", "RND", "SQR", "LOG", "EXP", "SIN", "COS", "TAN", "PEEK", "LEN",
    "STR$", "VAL",
    // 0xC0-0xCF
    "ASC", "CHR$", "LEFT$", "RIGHT$", "MID$", "POINT", "VARPTR", "INKEY$", "MEM", "ELSE", "PCLS",
    "PSET", "PRESET", "LINE", "CIRCLE", "PAINT",
    // 0xD0-0xDF
    "DRAW", "PMODE", "SCREEN", "COLOR", "PCOPY", "PLAY", "OPEN", "CLOSE", "FILES", "CHAIN", "SWAP",
    "WAIT", "ERROR", "'", "DEF", "LOAD",
    // 0xE0-0xEF
    "SAVE", "MERGE", "DIR", "EDIT", "RENUM", "AUTO", "DEL", "TRON", "TROFF", "BREAK", "HEX$", "EOF",
    "FIX", "POS", "STRMEM", "ATN",
    // 0xF0-0xF7
    "PPOINT", "STRING$", "INSTR", "MINVAL", "MAXVAL", "TIMER", "ERRL", "ERRN"};

namespace {

inline constexpr uint8_t kCR = 0x0D;
inline constexpr uint8_t kLF = 0x0A;
inline constexpr uint8_t kQuote = 0x22; // the string delimiter

bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
int toUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// --- Reading text lines -------------------------------------------------------------

// The next byte of text from the provider below, read ahead in chunks.
VXErrorCode nextInputByte(Provider *provider, CrunchProviderData *state, uint8_t *c) {
  if (state->inputPos >= state->inputLength) {
    int32_t got;
    VXErrorCode err = ReadFromProvider(provider->next, state->input, int32_t(sizeof(state->input)),
                                       &got);
    state->inputPos = 0;
    state->inputLength = err == noErr ? got : 0;
    if (err != noErr)
      return err; // an error fails the conversion, whatever came with it
    if (got == 0)
      return kStatusEndOfFile;
  }
  *c = state->input[state->inputPos++];
  return noErr;
}

// Reads the next non-empty text line into state->text, without its leading
// white space and its line end. The end of the text after some characters
// still gives a line; with none it gives the end-of-file status.
VXErrorCode readTextLine(Provider *provider, CrunchProviderData *state) {
  state->textLength = 0;
  state->readPos = 0;
  for (;;) {
    uint8_t c;
    VXErrorCode err = nextInputByte(provider, state, &c);
    if (err == kStatusEndOfFile && state->textLength > 0)
      break;
    if (err != noErr)
      return err;
    if (c == kCR || c == kLF) {
      if (state->textLength > 0)
        break;
      continue; // an empty line, or the LF of a CR LF
    }
    if (c == 0)
      c = ' '; // a 0x00 would end the tokenised line early on the client
    if (state->textLength == 0 && isWhite(c))
      continue;
    if (state->textLength == kMaxTextLineLength)
      return kVXErrDamagedFile;
    state->text[state->textLength++] = c;
  }
  state->text[state->textLength] = 0;
  return noErr;
}

// --- Tokenising one line --------------------------------------------------------------

// The next character of the text line, or -1 at its end.
int nextChar(CrunchProviderData *state) {
  return state->readPos < state->textLength ? state->text[state->readPos++] : -1;
}

void put(CrunchProviderData *state, uint8_t byte) {
  assert(state->tokenLength < kMaxTokenisedLineLength);
  if (state->tokenLength < kMaxTokenisedLineLength)
    state->line[state->tokenLength++] = byte;
}

// Copies the rest of the text line unchanged.
void putRest(CrunchProviderData *state) {
  for (int c; (c = nextChar(state)) >= 0;)
    put(state, uint8_t(c));
}

// The keyword that the text spells from the character just read: the first
// in table order whose letters match, upper-cased, with white space between
// them skipped. On a match the read position moves past it and the token is
// returned; else -1.
int matchKeyword(CrunchProviderData *state) {
  int32_t start = state->readPos - 1;
  for (int index = 0; index < kTokenCount; ++index) {
    const char *keyword = gTokenDictionary[index];
    int32_t pos = start;
    int m = 0;
    for (; keyword[m]; ++m, ++pos) {
      if (m > 0)
        while (pos < state->textLength && isWhite(state->text[pos]))
          ++pos;
      if (pos >= state->textLength || toUpper(state->text[pos]) != uint8_t(keyword[m]))
        break;
    }
    if (!keyword[m]) {
      state->readPos = pos;
      return kFirstToken + index;
    }
  }
  return -1;
}

// Reads the line number: digits, with white space in and after them skipped.
VXErrorCode readLineNumber(CrunchProviderData *state, uint32_t *number) {
  uint32_t value = 0;
  bool anyDigit = false;
  for (int c; (c = nextChar(state)) >= 0;) {
    if (isWhite(c))
      continue;
    if (!isDigit(c)) {
      UngetChar(state);
      break;
    }
    value = value * 10 + uint32_t(c - '0');
    if (value > kMaxLineNumber) { // tested at every digit, so it never wraps
      *state->report.conversionError = kClientStatusBadLineNumber;
      return kVXErrDamagedFile;
    }
    anyDigit = true;
  }
  if (!anyDigit) {
    *state->report.conversionError = kClientStatusNoLineNumber;
    return kVXErrDamagedFile;
  }
  *number = value;
  return noErr;
}

// Tokenises state->text into state->line.
VXErrorCode tokeniseLine(CrunchProviderData *state) {
  state->tokenLength = 0;
  uint32_t number;
  if (VXErrorCode err = readLineNumber(state, &number); err != noErr)
    return err;
  put(state, 'l');
  put(state, 'k');
  uint8_t numberBytes[2];
  WriteBE16(numberBytes, uint16_t(number));
  put(state, numberBytes[0]);
  put(state, numberBytes[1]);
  const int32_t bodyStart = state->tokenLength;

  bool inData = false;
  for (int c; (c = nextChar(state)) >= 0;) {
    if (isWhite(c)) {
      put(state, ' ');
    } else if (c == kQuote) {
      put(state, kQuote);
      for (int s; (s = nextChar(state)) >= 0;) {
        put(state, uint8_t(s));
        if (s == kQuote)
          break;
      }
    } else if (inData) {
      put(state, uint8_t(c));
      if (c == ':')
        inData = false;
    } else if (c == '?') {
      put(state, kTokenPrint);
    } else if (c == '\'') {
      put(state, ':');
      put(state, kTokenQuote);
      putRest(state);
    } else if (c >= '0' && c <= ';') { // digits, ":" and ";"
      put(state, uint8_t(c));
    } else if (c >= 0x80) {
      put(state, '!');
    } else if (int token = matchKeyword(state); token < 0) {
      put(state, uint8_t(c));
    } else {
      if (token == kTokenElse &&
          (state->tokenLength == bodyStart || state->line[state->tokenLength - 1] != ':'))
        put(state, ':');
      put(state, uint8_t(token));
      if (token == kTokenData)
        inData = true;
      else if (token == kTokenRem)
        putRest(state);
    }
  }
  put(state, 0);
  return noErr;
}

} // namespace

// --- The tokeniser provider -------------------------------------------------------------

int32_t UngetChar(CrunchProviderData *state) {
  if (state->readPos > 0)
    --state->readPos;
  return state->readPos;
}

VXErrorCode CrunchGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered) {
  *delivered = 0;
  if (wanted <= 0)
    return noErr;
  CrunchProviderData *state = ProviderData<CrunchProviderData>(provider);
  if (state->deliverPos >= state->tokenLength) {
    state->deliverPos = state->tokenLength = 0;
    if (VXErrorCode err = readTextLine(provider, state); err != noErr)
      return err;
    if (VXErrorCode err = tokeniseLine(state); err != noErr) {
      state->tokenLength = 0;
      return err;
    }
  }
  int32_t count = DeliverHeldBytes(reinterpret_cast<const uint8_t *>(state->line) + state->deliverPos,
                                   state->tokenLength - state->deliverPos, dst, wanted);
  state->deliverPos += count;
  *delivered = count;
  return noErr;
}

VXErrorCode AttachCrunchProvider(FCB *fcb) {
  Provider *provider =
      CreateProvider(sizeof(CrunchProviderData), fcb->provider, nullptr, CrunchGet);
  if (!provider)
    return kStatusNoMemory;
  ProviderData<CrunchProviderData>(provider)->report = GetChainReport(fcb);
  fcb->provider = provider;
  return noErr;
}

// --- Detokenising ---------------------------------------------------------------------

namespace {

// A growable text buffer in a handle; no line is too long for it.
class TextBuffer {
public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer &) = delete;
  TextBuffer &operator=(const TextBuffer &) = delete;
  ~TextBuffer() { MemFree(handle_); }

  void clear() { used_ = 0; }
  int32_t length() const { return used_; }
  const char *data() const { return handle_ ? *handle_ : ""; }

  /// false when the buffer cannot grow (the text is then unchanged).
  [[nodiscard]] bool append(const void *src, int32_t count) {
    if (used_ + count > capacity_) {
      int32_t capacity = capacity_ > 0 ? capacity_ : 256;
      while (capacity < used_ + count)
        capacity *= 2;
      if (!handle_)
        handle_ = AllocHandle(nullptr, capacity);
      else if (!ResizeHandle(handle_, capacity))
        return false;
      if (!handle_)
        return false;
      capacity_ = capacity;
    }
    std::memcpy(*handle_ + used_, src, size_t(count));
    used_ += count;
    return true;
  }
  [[nodiscard]] bool append(const char *text) { return append(text, int32_t(std::strlen(text))); }
  [[nodiscard]] bool append(uint8_t byte) { return append(&byte, 1); }

private:
  Handle handle_ = nullptr;
  int32_t capacity_ = 0;
  int32_t used_ = 0;
};

// Appends the text of one line body, bytes [pos, end) up to its 0x00; pos
// ends after the 0x00 (or at end when the body is cut off).
bool appendBodyText(TextBuffer &text, const uint8_t *bytes, int32_t &pos, int32_t end) {
  bool inString = false, inData = false, inComment = false;
  while (pos < end) {
    uint8_t b = bytes[pos++];
    if (b == 0)
      break;
    bool ok;
    if (b == kQuote) {
      if (!inComment)
        inString = !inString;
      ok = text.append(b);
    } else if (b == ':' && !inString && !inComment) {
      inData = false;
      bool beforeElse = pos < end && (bytes[pos] == kTokenElse || bytes[pos] == kTokenQuote);
      ok = beforeElse || text.append(b);
    } else if (b < 0x80 || inString || inData || inComment) {
      ok = text.append(b);
    } else {
      if (b == kTokenData)
        inData = true;
      else if (b == kTokenRem || b == kTokenQuote)
        inComment = true;
      ok = text.append(b <= kLastToken ? gTokenDictionary[b - kFirstToken] : "!");
    }
    if (!ok)
      return false;
  }
  return true;
}

} // namespace

VXErrorCode BinaryBasicToAscii(Handle program, Stream *out) {
  int32_t size = program ? SizeOfHandle(program) : 0;
  if (size <= 0)
    return noErr;
  HandleLockGuard lock(program);
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(*program);
  TextBuffer text;
  int32_t pos = 0;
  while (pos + 2 <= size && (bytes[pos] | bytes[pos + 1]) != 0) { // a zero link ends the program
    pos += 2;
    if (pos + 2 > size)
      break; // cut off inside the line number
    unsigned number = ReadBE16(bytes + pos);
    pos += 2;
    char numberText[8];
    std::snprintf(numberText, sizeof(numberText), "%u ", number);
    text.clear();
    if (!text.append(numberText) || !appendBodyText(text, bytes, pos, size) ||
        !text.append(kLineEnd))
      return kStatusNoMemory;
    if (VXErrorCode err = StreamWrite(out, text.data(), text.length()); err != noErr)
      return err;
  }
  return noErr;
}

VXErrorCode ConvertBasicToAscii(Handle program) {
  Handle textHandle = AllocHandle(nullptr, 0);
  if (!textHandle)
    return kStatusNoMemory;
  Stream *stream = nullptr;
  VXErrorCode err = CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(textHandle), &stream);
  if (err == noErr)
    err = BinaryBasicToAscii(program, stream);
  if (stream)
    DisposeStream(stream);
  if (err == noErr) {
    HandleLockGuard lock(textHandle);
    if (!SetHandleContent(program, *textHandle, SizeOfHandle(textHandle)))
      err = kStatusNoMemory;
  }
  MemFree(textHandle);
  return err;
}

// --- The ".bas" saver -----------------------------------------------------------------------

namespace {

VXErrorCode writeBasicText(Stream *out, void *context) {
  return BinaryBasicToAscii(static_cast<Handle>(context), out);
}

} // namespace

VXErrorCode SaveBasicTextFile(FCB *fcb, uint8_t /*fileType*/, uint8_t /*append*/,
                              uint16_t /*sizeOrLoad*/, uint16_t /*exec*/) {
  return WriteHostFileSafely(&fcb->file, "CWIE", "TEXT", false, writeBasicText, fcb->data);
}

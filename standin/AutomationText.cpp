// AutomationText.cpp - quoting and reading back the protocol's texts.
#include "standin/AutomationText.h"

#include <cstdio>

namespace {

// Gives -1 for anything but a hex digit, which the reader turns into a failed read.
int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

} // namespace

std::string AutomationQuote(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that a byte such as 0xE9 compares above 0x7E and is written \xE9, not
  // sign-extended.
  for (unsigned char ch : text) {
    switch (ch) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\r': out += "\\r"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    default:
      if (ch < 0x20 || ch > 0x7E) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", ch);
        out += hex;
      } else {
        out += char(ch);
      }
    }
  }
  return out + "\"";
}

// Needs *at on the opening quote, and appends to *text. Success leaves *at just past the closing
// quote; failure leaves it unmoved, though *text may already hold part of the word.
bool AutomationReadQuoted(std::string_view line, size_t *at, std::string *text) {
  size_t i = *at + 1;
  for (;; ++i) {
    if (i >= line.size()) return false;
    char ch = line[i];
    if (ch == '"') break;
    if (ch != '\\') {
      *text += ch;
      continue;
    }
    if (++i >= line.size()) return false;
    switch (line[i]) {
    case 'r': *text += '\r'; break;
    case 'n': *text += '\n'; break;
    case 't': *text += '\t'; break;
    case 'x': {
      // A digit past the end of the line counts as bad. \x41 gives 4 * 16 + 1 = 65, 'A'.
      int high = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
      int low = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
      if (high < 0 || low < 0) return false;
      *text += char(high * 16 + low);
      i += 2;
      break;
    }
    // Covers \" and \\; any other escaped character stands for itself.
    default: *text += line[i]; break;
    }
  }
  *at = i + 1;
  return true;
}

// StringsTest.cpp - conversions, copies, compares, editing, temporary
// strings and the number parser.
#include "foundation/Strings.h"

#include "tests/support/LengthByteStrings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A length byte can count at most 255 characters, so longer text is cut there, both in place and
// by copy. The 300-character sample has its single 'y' at index 254, the last character that fits:
// the result must still end in 'y' and drop the 45 characters after it.
TEST(Strings, ConversionsInPlaceAndByCopy) {
  char buf[302];
  std::string longText(300, 'x');
  longText[254] = 'y';
  std::strcpy(buf, longText.c_str());
  StringPtr p = InlineC2PStr(buf);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(fromP(p), longText.substr(0, 255));
  // This turns the same buffer back into a C string, so the length-byte checks on p have to come
  // before it.
  EXPECT_STREQ(InlineP2CStr(p), longText.substr(0, 255).c_str());

  std::strcpy(buf, "");
  EXPECT_EQ(InlineC2PStr(buf)[0], 0);

  Str255 pascal;
  StrCpyC2P(pascal, longText.c_str());
  EXPECT_EQ(fromP(pascal), longText.substr(0, 255));
  char back[256];
  // The text begins with a byte above 0x7F, which has to pass through the copy unchanged.
  EXPECT_EQ(std::string(StrCpyP2C(back, PStr("\xA5 bullet").bytes)), "\xA5 bullet");

  Str255 copy;
  PStr src("abcdef");
  // The count is an upper limit on characters: 3 cuts "abcdef" to "abc", 300 stops at the six
  // there are, and a negative count gives an empty string.
  EXPECT_EQ(fromP(StrNCpyP(copy, src.bytes, 3)), "abc");
  EXPECT_EQ(fromP(StrNCpyP(copy, src.bytes, 300)), "abcdef");
  EXPECT_EQ(fromP(StrNCpyP(copy, src.bytes, -1)), "");
}

// n counts characters without the terminator, so a destination needs n + 1 bytes: {"abcdef", 3}
// writes four. Zero and negative counts still write the NUL.
TEST(Strings, StrNCpyAlwaysTerminates) {
  struct Case {
    const char *src;
    int16_t n;
    const char *expected;
  } const cases[] = {{"abcdef", 3, "abc"}, {"ab", 10, "ab"}, {"abc", 0, ""}, {"abc", -2, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.src);
    char dst[12];
    // The filler makes stray writes visible. For {"ab", 10} the byte at index 3 must still be '#',
    // so unlike strncpy the rest of the count is not padded with zeros.
    std::memset(dst, '#', sizeof dst);
    EXPECT_STREQ(StrNCpy(dst, c.src, c.n), c.expected);
    // Nothing is written after the terminator.
    EXPECT_EQ(dst[std::strlen(c.expected) + 1], '#');
  }
}

TEST(Strings, Compares) {
  // The results are exactly -1, 0 or 1. When one string runs out within n the shorter sorts first,
  // so "ab" and "abc" differ at n = 10 but are equal at n = 2.
  struct PCase {
    const char *a, *b;
    int16_t n;
    int expected;
  } const pcases[] = {
      {"ab", "abc", 10, -1}, {"ab", "abc", 2, 0},  {"abc", "ab", 10, 1},
      {"abc", "abd", 3, -1}, {"\xE9", "e", 1, 1}, // bytes compare unsigned
      {"", "", 5, 0},        {"x", "y", 0, 0},
  };
  for (const PCase &c : pcases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(StrNCmpP(PStr(c.a).bytes, PStr(c.b).bytes, c.n), c.expected);
  }
  // Case is ignored and n is unsigned. With 65535 the compare has to stop at the terminators; at n
  // = 5 "Disk" ends against the 'E' of "DISKETTE" and sorts first.
  struct CCase {
    const char *a, *b;
    uint16_t n;
    int expected;
  } const ccases[] = {
      {"Disk", "DISKETTE", 4, 0}, {"Disk", "DISKETTE", 5, -1}, {"b", "A", 1, 1},
      {"abc", "ABC", 65535, 0},   {"x", "y", 0, 0},           {"a\xE9", "a\xE9", 2, 0},
  };
  for (const CCase &c : ccases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(StrCINCmp(c.a, c.b, c.n), c.expected);
  }
}

TEST(Strings, EditingInPlace) {
  // Positions count from 0. Inserting at the length appends, while a position beyond it or below 0
  // leaves the text alone; a delete that runs past the end is cut there. The functions get no
  // buffer size, so the caller must provide the room.
  struct Case {
    const char *name;
    const char *before;
    char *(*edit)(char *);
    const char *after;
  } const cases[] = {
      {"insert inside", "abef", [](char *s) { return StrInsert("cd", s, 2); }, "abcdef"},
      {"insert at the end", "ab", [](char *s) { return StrInsert("c", s, 2); }, "abc"},
      {"insert beyond the end", "ab", [](char *s) { return StrInsert("c", s, 3); }, "ab"},
      {"insert empty", "ab", [](char *s) { return StrInsert("", s, 1); }, "ab"},
      {"insert at negative", "ab", [](char *s) { return StrInsert("c", s, -1); }, "ab"},
      {"delete past the end", "abcde", [](char *s) { return StrDelete(s, 2, 10); }, "ab"},
      {"delete inside", "abcde", [](char *s) { return StrDelete(s, 1, 2); }, "ade"},
      {"delete at the end", "abcde", [](char *s) { return StrDelete(s, 5, 1); }, "abcde"},
      {"delete nothing", "abcde", [](char *s) { return StrDelete(s, 0, 0); }, "abcde"},
      {"trim both ends", "  x y ", TrimSpacesC, "x y"},
      {"trim blanks only", " ", TrimSpacesC, ""},
      {"trim keeps tabs", "\tx\t", TrimSpacesC, "\tx\t"},
      {"upper", "abc\xE9z1", StrToUpper, "ABC\xE9Z1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char buf[32];
    std::strcpy(buf, c.before);
    EXPECT_EQ(c.edit(buf), buf);
    EXPECT_STREQ(buf, c.after);
  }
}

// A temporary string survives seven later calls, and the eighth takes its buffer back. Text needed
// for longer has to be copied, because the old pointer then shows the new string.
TEST(Strings, TemporaryStringsLastSevenCalls) {
  StringPtr first = TempC2P("first");
  EXPECT_EQ(fromP(first), "first");
  for (int i = 0; i < 7; ++i)
    EXPECT_NE(TempC2P("other"), first);
  EXPECT_EQ(fromP(first), "first"); // still valid after 7 more calls
  EXPECT_EQ(TempC2P("ninth"), first);
  EXPECT_EQ(fromP(first), "ninth");
}

TEST(Strings, StringToLongX) {
  // Base 0 reads the prefix: "0x" means hex and a leading 0 octal, so "019" gives 1 and stops at
  // the 9. On overflow the value is clamped but the remaining digits are still consumed. Without
  // any digit, or with a base such as 1 or 37, the end pointer goes back to the start of the text,
  // before blanks and sign.
  struct Case {
    const char *text;
    int base;
    uint32_t flags;
    // Wider than 32 bits because the table holds both INT32_MIN and 4294967295. A negative
    // unsigned input wraps: -4294967295 becomes 1.
    int64_t value;
    int consumed; // characters up to *end
    bool range;   // errno set to ERANGE
  } const cases[] = {
      {"  -0x1F", 0, 0, -31, 7, false},
      {"019", 0, 0, 1, 2, false},
      {"2147483647", 0, 0, 2147483647, 10, false},
      {"2147483648", 0, 0, 2147483647, 10, true},
      {"-2147483648", 10, 0, INT32_MIN, 11, false},
      {"-2147483649", 10, 0, INT32_MIN, 11, true},
      {"99999999999999999999999x", 10, 0, 2147483647, 23, true},
      {"xyz", 0, 0, 0, 0, false},
      {"  +", 10, 0, 0, 0, false},
      {"0x", 16, 0, 0, 1, false},
      {"0xfF", 16, 0, 255, 4, false},
      {"zz", 36, 0, 35 * 36 + 35, 2, false},
      {"12", 1, 0, 0, 0, false},
      {"12", 37, 0, 0, 0, false},
      {"12", -1, 0, 0, 0, false},
      {"777", 8, 0, 511, 3, false},
      {"1012", 2, 0, 5, 3, false},
      {"4294967295", 10, kStringToUnsigned, 4294967295, 10, false},
      {"4294967296", 10, kStringToUnsigned, 4294967295, 10, true},
      {"-1", 10, kStringToUnsigned, 4294967295, 2, false},
      {"-4294967295", 10, kStringToUnsigned, 1, 11, false},
      {"-4294967296", 10, kStringToUnsigned, 4294967295, 11, true},
      {"\xA0" "5", 10, 0, 0, 0, false}, // a byte above 0x7F is no blank or digit
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const char *end = nullptr;
    // Cleared for each row, or the ERANGE of one overflowing row would still be seen in the next.
    errno = 0;
    EXPECT_EQ(StringToLongX(c.text, &end, c.base, c.flags), c.value);
    EXPECT_EQ(end - c.text, c.consumed);
    EXPECT_EQ(errno == ERANGE, c.range);
  }
  // The end pointer is optional.
  EXPECT_EQ(StringToLong("-42", nullptr, 10), -42);
}

} // namespace

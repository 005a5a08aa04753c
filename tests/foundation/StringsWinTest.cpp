// StringsWinTest.cpp - the Windows program's length-byte string functions
// and the unsigned parser.
#include "foundation/Strings.h"

#include "tests/support/LengthByteStrings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The limit may exceed both lengths: at 255 "ARIAL" and "arial" are compared over their five
// characters and are equal.
TEST(StringsWin, StrCINCmpP) {
  struct Case {
    const char *a, *b;
    int16_t n;
    int expected;
  } const cases[] = {{"Disk", "DISKETTE", 4, 0}, {"Disk", "DISKETTE", 5, -1},
                     {"ARIAL", "arial", 255, 0}, {"b", "A", 1, 1},
                     {"abc", "ab", 3, 1},        {"x", "y", 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(StrCINCmpP(PStr(c.a).bytes, PStr(c.b).bytes, c.n), c.expected);
  }
}

TEST(StringsWin, StrInsertP) {
  // Positions count from 1, so length + 1 appends; 0 or anything further inserts nothing. The
  // result is the number of characters that went in: a destination of 250 has room for 5 of the 10
  // offered, and a full one takes none.
  struct Case {
    const char *name;
    std::string src, dst;
    int16_t pos;
    int16_t inserted;
    std::string after;
  } const cases[] = {
      {"before the first", "ab", "cd", 1, 2, "abcd"},
      {"after the last", "ab", "cd", 3, 2, "cdab"},
      {"inside", "X", "abc", 2, 1, "aXbc"},
      {"cut to fit", std::string(10, 'n'), std::string(250, 'o'), 251, 5,
       std::string(250, 'o') + std::string(5, 'n')},
      {"full destination", "a", std::string(255, 'o'), 1, 0, std::string(255, 'o')},
      {"position 0", "a", "bc", 0, 0, "bc"},
      {"position past the end", "a", "bc", 4, 0, "bc"},
      {"empty source", "", "bc", 1, 0, "bc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PStr dst(c.dst);
    EXPECT_EQ(StrInsertP(PStr(c.src).bytes, dst.bytes, c.pos), c.inserted);
    EXPECT_EQ(fromP(dst.bytes), c.after);
  }
}

TEST(StringsWin, StrDeleteP) {
  // Positions count from 1 here too, and a count past the end is cut: (3, 10) leaves "ab". A
  // position outside the text or a count below 1 changes nothing, yet the string is still
  // returned.
  struct Case {
    int16_t pos, count;
    const char *after;
  } const cases[] = {{3, 10, "ab"}, {1, 1, "bcde"}, {5, 1, "abcd"}, {2, 2, "ade"},
                     {6, 1, "abcde"}, {0, 1, "abcde"}, {2, 0, "abcde"}, {2, -1, "abcde"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << "," << c.count);
    PStr s("abcde");
    EXPECT_EQ(StrDeleteP(s.bytes, c.pos, c.count), s.bytes);
    EXPECT_EQ(fromP(s.bytes), c.after);
  }
}

TEST(StringsWin, StrConcatP) {
  Str255 out;
  PStr a("Arial"), b(" "), c("Bold");
  // A null pointer ends the parts, cast so that it is passed with the same pointer type as they
  // are.
  EXPECT_EQ(fromP(StrConcatP(out, a.bytes, b.bytes, c.bytes, (ConstStr255Param) nullptr)),
            "Arial Bold");
  EXPECT_EQ(fromP(StrConcatP(out, (ConstStr255Param) nullptr)), "");
  // out among the parts, and the total cut at 255 characters.
  PStr big(std::string(200, 'x'));
  StrCpyC2P(out, "ab");
  // out is both the first part and the destination, so its "ab" must survive the writing. The
  // parts total 402 characters: 2 + 200 leave room for 53 of the second 200, which makes 253 x's.
  StrConcatP(out, out, big.bytes, big.bytes, (ConstStr255Param) nullptr);
  EXPECT_EQ(fromP(out), "ab" + std::string(253, 'x'));
}

TEST(StringsWin, StringToULong) {
  const char *end = nullptr;
  errno = 0;
  // The largest 32-bit value is not an overflow, so errno stays 0; one more, below, is clamped and
  // sets ERANGE.
  EXPECT_EQ(StringToULong("0xFFFFFFFF!", &end, 0), 0xFFFFFFFFu);
  EXPECT_STREQ(end, "!");
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(StringToULong("4294967296", &end, 10), 0xFFFFFFFFu);
  EXPECT_EQ(errno, ERANGE);
  // A minus sign wraps modulo 2^32, so -2 becomes 0xFFFFFFFE.
  EXPECT_EQ(StringToULong("-2", nullptr, 10), 0xFFFFFFFEu);
}

} // namespace

// BasicTest.cpp - BASIC programs: tokenising text, detokenising the client's
// programs, and the ".bas" saver.
#include "server/Basic.h"

#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/FCB.h"
#include "server/ServerContext.h"
#include "tests/support/ByteProvider.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Turns bytes into text so that a failed comparison prints readable values: {0x0A, 0x86} becomes
// "0A 86 ". Each byte takes three characters, and the fourth place in item is for the terminating
// zero.
std::string hex(const Bytes &bytes) {
  std::string out;
  char item[4];
  for (uint8_t b : bytes) {
    std::snprintf(item, sizeof(item), "%02X ", b);
    out += item;
  }
  return out;
}

// A tokenised line as the tokeniser delivers it: "lk", the number, the body, 0.
Bytes crunched(uint16_t number, const Bytes &body) {
  // The vector starts out zero-filled, so its last byte already is the line's terminator. The
  // number is stored high byte first: 300 would give 0x01, 0x2C. An empty body gives five bytes.
  Bytes out(4 + body.size() + 1, 0);
  out[0] = 'l';
  out[1] = 'k';
  out[2] = uint8_t(number >> 8);
  out[3] = uint8_t(number);
  std::copy(body.begin(), body.end(), out.begin() + 4);
  return out;
}

struct CrunchResult {
  VXErrorCode status;      // the status that ended the reading
  Bytes bytes;             // everything delivered before it
  uint8_t conversionError; // the FCB's conversion error afterwards
};

// Tokenises text read from a source that gives sourceChunk bytes per get,
// asking the tokeniser for wanted bytes at a time, until a non-zero status.
CrunchResult crunch(std::string_view text, int32_t sourceChunk = 0x7FFFFFFF,
                    int32_t wanted = kBlockSize) {
  CrunchResult result = {noErr, {}, 0};
  FCB fcb = {};
  // The text source has to be in place before the attach, because the tokeniser reads its text
  // from the provider it finds in the FCB. After the attach, the get on fcb.provider delivers
  // tokenised bytes instead of text.
  fcb.provider = MakeByteProvider(bytesOf(text), sourceChunk);
  if (AttachCrunchProvider(&fcb) != noErr) {
    // A marker none of the tests expects, so a failed attach shows up as a wrong status wherever
    // the status is compared.
    result.status = -9999;
    CloseFCB(&fcb);
    return result;
  }
  std::vector<uint8_t> buffer(size_t(wanted) + 1);
  // The guard ends the loop if a provider keeps answering noErr without ever finishing. The status
  // is then still noErr, which differs from the end status the tests ask for.
  for (int guard = 0; guard < 100000 && result.status == noErr; ++guard) {
    int32_t got = 0;
    result.status = fcb.provider->get(fcb.provider, buffer.data(), wanted, &got);
    // Appended before the loop looks at the status again, so bytes that arrive together with the
    // final status are kept.
    result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + got);
  }
  result.conversionError = fcb.conversionError;
  CloseFCB(&fcb);
  return result;
}

// Detokenises a program held in a new handle through a handle stream.
std::string detokenise(const Bytes &program, VXErrorCode *status = nullptr) {
  Handle h = AllocHandleWithData(nullptr, program.data(), int32_t(program.size()));
  Handle textHandle = AllocHandle(nullptr, 0);
  Stream *stream = nullptr;
  EXPECT_EQ(CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(textHandle), &stream), noErr);
  VXErrorCode err = BinaryBasicToAscii(h, stream);
  // A caller that passes status takes over the check of the result; without it, any error fails
  // the test here.
  if (status)
    *status = err;
  else
    EXPECT_EQ(err, noErr);
  EXPECT_EQ(SizeOfHandle(h), int32_t(program.size())); // the program is left as it was
  DisposeStream(stream);
  // The handle is dereferenced only now, after all writing, since a handle's data can move when it
  // grows. The length comes from the handle because the text has no terminating zero.
  std::string text(*textHandle, size_t(SizeOfHandle(textHandle)));
  MemFree(textHandle);
  MemFree(h);
  return text;
}

// Puts kLineEnd after every item, the last one included, as the detokeniser does for each line it
// writes.
std::string lines(std::initializer_list<std::string_view> items) {
  std::string out;
  for (std::string_view line : items) {
    out += line;
    out += kLineEnd;
  }
  return out;
}

// --- Tokenising ---------------------------------------------------------------------------

TEST(BasicTokeniser, TokenisesOneLine) {
  // The cases fix where keywords are recognised. They are found inside names (TOTAL starts with
  // TO, 0xA2), across spaces (G O T O) and in lower case, though the x after "print" stays lower
  // case. Strings and REM text stay raw, and DATA stays raw up to a colon outside quotes. ELSE and
  // the quote comment get a colon put before their token, but "130 X=1:ELSE" already has one and
  // gets no second.
  struct Case {
    const char *text;
    Bytes expected;
  } const cases[] = {
      {"10 PRINT \"HI\":REM X",
       {0x6C, 0x6B, 0x00, 0x0A, 0x86, 0x20, 0x22, 0x48, 0x49, 0x22, 0x3A, 0x83, 0x20, 0x58, 0x00}},
      {"20 ? A", {0x6C, 0x6B, 0x00, 0x14, 0x86, 0x20, 0x41, 0x00}},
      {"30 IF A THEN 10 ELSE 20",
       crunched(30, {0x84, 0x20, 0x41, 0x20, 0xA3, 0x20, 0x31, 0x30, 0x20, 0x3A, 0xC9, 0x20, 0x32,
                     0x30})},
      {"40 DATA GOTO,1:PRINT",
       crunched(40, {0x85, 0x20, 'G', 'O', 'T', 'O', ',', '1', ':', 0x86})},
      {"45 DATA \"A:B\",C:PRINT", crunched(45, {0x85, 0x20, '"', 'A', ':', 'B', '"', ',', 'C', ':', 0x86})},
      {"50", crunched(50, {})},
      {"60 print x", crunched(60, {0x86, 0x20, 'x'})},
      {"70 TOTAL=1", crunched(70, {0xA2, 'T', 'A', 'L', 0xAF, '1'})},
      {"80 G O T O 10", crunched(80, {0x81, 0x20, '1', '0'})},
      {"90 A$=\"X:Y\" 'NOTE",
       crunched(90, {'A', '$', 0xAF, '"', 'X', ':', 'Y', '"', 0x20, 0x3A, 0xDD, 'N', 'O', 'T', 'E'})},
      {"100 REM \"A\":PRINT \xE9", crunched(100, {0x83, ' ', '"', 'A', '"', ':', 'P', 'R', 'I', 'N', 'T', ' ', 0xE9})},
      {"110 A\xE9", crunched(110, {'A', '!'})},
      {"120\tPRINT\tA", crunched(120, {0x86, 0x20, 'A'})},
      {"130 X=1:ELSE", crunched(130, {'X', 0xAF, '1', ':', 0xC9})},
      {"58 ELSE", crunched(58, {':', 0xC9})}, // the number's low byte 0x3A is no ":"
      {"1 0 PRINT", crunched(10, {0x86})},
      {"63999 END", crunched(63999, {0x89})},
      {"0 PRINT \"OPEN", crunched(0, {0x86, 0x20, '"', 'O', 'P', 'E', 'N'})},
      {"140 PRINT TAB(5);X*2+1",
       crunched(140, {0x86, 0x20, 0xA1, '5', ')', ';', 'X', 0xA9, '2', 0xA7, '1'})},
  };
  // The number and the blank after it leave the body: "20 ? A" becomes "lk", 0x00 0x14, then 0x86
  // for the "?", a space, A and the closing zero. A byte such as 0xE9 survives in a REM but turns
  // into "!" elsewhere.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    CrunchResult r = crunch(std::string(c.text) + "\r");
    EXPECT_EQ(r.status, kStatusEndOfFile);
    EXPECT_EQ(hex(r.bytes), hex(c.expected));
    EXPECT_EQ(r.conversionError, 0);
  }
}

TEST(BasicTokeniser, ReadsEveryLineEndSkipsEmptyLinesAndKeepsAnUnendedLastLine) {
  // Mixes CR LF, lone CR and lone LF, an empty line, a line of blanks only, blanks before a
  // number, and a last line without an end. Only the four numbered lines may produce output.
  const std::string text = "10 A\r\n\r\n   \t\r  20 B\n\n\r30 C\r40 D";
  const Bytes expected = [] {
    Bytes all;
    for (auto [number, letter] : {std::pair{10, 'A'}, {20, 'B'}, {30, 'C'}, {40, 'D'}}) {
      Bytes line = crunched(uint16_t(number), {uint8_t(letter)});
      all.insert(all.end(), line.begin(), line.end());
    }
    return all;
  }();
  struct Case {
    // A source chunk of 1 separates CR from LF, so the tokeniser must remember a CR between gets.
    // Each expected line is six bytes long, so asking for 1 or 5 bytes cuts lines apart, and the
    // rest has to be delivered by later gets.
    int32_t sourceChunk, wanted;
  } const cases[] = {{0x7FFFFFFF, kBlockSize}, {1, kBlockSize}, {0x7FFFFFFF, 1}, {3, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "source chunk " << c.sourceChunk << ", wanted " << c.wanted);
    CrunchResult r = crunch(text, c.sourceChunk, c.wanted);
    EXPECT_EQ(r.status, kStatusEndOfFile);
    EXPECT_EQ(hex(r.bytes), hex(expected));
  }
  EXPECT_EQ(crunch("").status, kStatusEndOfFile);
  EXPECT_TRUE(crunch(" \r\n\r").bytes.empty());
}

TEST(BasicTokeniser, RefusesBadLines) {
  // The number and blank take two characters, so the X's fill the line up to exactly
  // kMaxTextLineLength; one more X makes it too long.
  const std::string longest = "1 " + std::string(kMaxTextLineLength - 2, 'X');
  struct Case {
    const char *name;
    std::string text;
    uint8_t conversionError;
    Bytes deliveredFirst; // lines before the bad one still arrive
  } const cases[] = {
      {"no line number", "PRINT 1\r", kClientStatusNoLineNumber, {}},
      {"number after other text", ", 10 A\r", kClientStatusNoLineNumber, {}},
      {"number above 63999", "64000 A\r", kClientStatusBadLineNumber, {}},
      {"number that wraps 32 bits", "4294967306 A\r", kClientStatusBadLineNumber, {}},
      {"many digits", std::string(40, '9') + "\r", kClientStatusBadLineNumber, {}},
      {"second line unnumbered", "5 A\rB\r", kClientStatusNoLineNumber, crunched(5, {'A'})},
      {"text line over 307 characters", longest + "X\r", 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CrunchResult r = crunch(c.text);
    EXPECT_EQ(r.status, kVXErrDamagedFile);
    EXPECT_EQ(r.conversionError, c.conversionError);
    EXPECT_EQ(hex(r.bytes), hex(c.deliveredFirst));
  }
  CrunchResult ok = crunch(longest + "\r"); // exactly 307 characters is a line
  EXPECT_EQ(ok.status, kStatusEndOfFile);
  // The "1 " is replaced by the four header bytes, the 305 X's stay as they are, and the
  // terminator makes 310 bytes.
  EXPECT_EQ(ok.bytes.size(), 4u + (kMaxTextLineLength - 2) + 1u);
}

TEST(BasicTokeniser, ErrorsFromBelowPassThrough) {
  FCB fcb = {};
  fcb.provider = MakeByteProvider(bytesOf("10 A\r20 B"), 0x7FFFFFFF, kStatusReadFault);
  ASSERT_EQ(AttachCrunchProvider(&fcb), noErr);
  uint8_t buffer[64];
  int32_t got = 0;
  // The source's own status comes back unchanged instead of as a damaged file, and got is 0 even
  // though the text begins with a complete line.
  EXPECT_EQ(fcb.provider->get(fcb.provider, buffer, sizeof(buffer), &got), kStatusReadFault);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(fcb.conversionError, 0);
  CloseFCB(&fcb);
}

TEST(BasicTokeniser, TextFileLoadsThroughTheWholeChainInFullBlocks) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  std::string text;
  for (int line = 1; line <= 200; ++line)
    text += std::to_string(line * 10) + " PRINT \"LINE\";" + std::to_string(line) + "\r\n";
  folder.write("PROG.BAS", text);
  FCB fcb = {};
  fcb.file = folder.spec("PROG.BAS");
  FileKind kind;
  // The order of the three calls matters: each attach builds on the provider already in the FCB,
  // so data runs from the raw file through the tokeniser into the block provider.
  ASSERT_EQ(OpenRawFileProvider(&fcb.file, &fcb, &kind), noErr);
  EXPECT_EQ(kind, kFileKindBasicText);
  ASSERT_EQ(AttachCrunchProvider(&fcb), noErr);
  ASSERT_EQ(AttachBlockProvider(&fcb, kBlockSize), noErr);
  Bytes all;
  std::vector<int32_t> sizes;
  VXErrorCode err = noErr;
  for (int guard = 0; guard < 100 && err == noErr; ++guard) {
    int32_t got = 0;
    err = fcb.provider->get(fcb.provider, fcb.buffer, kBlockSize, &got);
    // A last get that brings only the end status is not counted as a block.
    if (got > 0)
      sizes.push_back(got);
    all.insert(all.end(), fcb.buffer, fcb.buffer + got);
  }
  EXPECT_EQ(err, kStatusEndOfFile);
  // The same text tokenised from memory, without file or block provider, is the reference.
  EXPECT_EQ(hex(all), hex(crunch(text).bytes));
  // At least two blocks are needed for the loop below to check anything, as it leaves out the last
  // block, which may be short.
  ASSERT_GE(sizes.size(), 2u);
  for (size_t i = 0; i + 1 < sizes.size(); ++i)
    EXPECT_EQ(sizes[i], kBlockSize);
  CloseFCB(&fcb);
}

// --- Detokenising --------------------------------------------------------------------------

TEST(BasicDetokeniser, WritesTextLines) {
  // A program line is a two-byte link, the number with its high byte first, the body and a zero; a
  // link of 0x0000 ends the program. Only zero or non-zero matters in a link, so 0x0001 and 0x1234
  // both introduce a line. The colon before ELSE or a quote comment is left out of the text, which
  // undoes what the tokeniser adds. Number 65535 is written although the tokeniser refuses numbers
  // above 63999.
  struct Case {
    const char *name;
    Bytes program;
    std::string text;
  } const cases[] = {
      {"one line", {0x00, 0x01, 0x00, 0x0A, 0x86, 0x20, 0x41, 0x00, 0x00, 0x00},
       lines({"10 PRINT A"})},
      {"ELSE drops its colon",
       {0x12, 0x34, 0x00, 0x1E, 0x84, 0x20, 0x41, 0x20, 0xA3, 0x20, 0x31, 0x30, 0x20, 0x3A, 0xC9,
        0x20, 0x32, 0x30, 0x00, 0x00, 0x00},
       lines({"30 IF A THEN 10 ELSE 20"})},
      {"quote comment keeps its rest", {0x01, 0x01, 0x00, 0x5A, 'A', 0x3A, 0xDD, ' ', 0x3A, 0x86, 0xC9, 0x00, 0x00, 0x00},
       lines({"90 A' :\x86\xC9"})},
      {"DATA keeps token bytes raw up to its colon",
       {0x01, 0x01, 0x00, 0x28, 0x85, 0x20, 0x81, 0x3A, 0x81, 0x00, 0x00, 0x00},
       lines({"40 DATA \x81:GOTO"})},
      {"strings keep token bytes raw", {0x01, 0x01, 0x00, 0x05, 0x86, 0x22, 0x81, 0x22, 0x81, 0x00, 0x00, 0x00},
       lines({"5 PRINT\"\x81\"GOTO"})},
      {"bytes above the last token", {0x01, 0x01, 0xFF, 0xFF, 0xF7, 0xF8, 0xFF, 0x00, 0x00, 0x00},
       lines({"65535 ERRN!!"})},
      {"two lines", {0x01, 0x01, 0x00, 0x01, 0x89, 0x00, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00},
       lines({"1 END", "2 "})},
      {"empty program", {}, ""},
      {"only the end link", {0x00, 0x00}, ""},
      {"cut in the link", {0x01}, ""},
      {"cut after the link", {0x01, 0x00}, ""},
      {"cut in the number", {0x01, 0x00, 0x00}, ""},
      {"cut after the number", {0x01, 0x00, 0x00, 0x0A}, lines({"10 "})},
      {"cut in the body", {0x01, 0x00, 0x00, 0x0A, 0x86, 0x20}, lines({"10 PRINT "})},
      {"no end link", {0x01, 0x00, 0x00, 0x0A, 0x86, 0x00}, lines({"10 PRINT"})},
  };
  // A cut program is no error. If it ends before the number is complete, nothing is written for
  // that line; after that, whatever is there is written and the line is ended normally.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detokenise(c.program), c.text);
  }
}

TEST(BasicDetokeniser, LineOfManyLongKeywordsIsWrittenWhole) {
  // One token byte grows into seven characters here, so 400 of them give 2800 characters from a
  // short line. This catches any fixed limit on the length of the written line.
  Bytes program = {0x01, 0x01, 0x00, 0x0A};
  std::string expected = "10 ";
  for (int i = 0; i < 400; ++i) {
    program.push_back(0x8F); // RESTORE
    expected += "RESTORE";
  }
  program.insert(program.end(), {0x00, 0x00, 0x00});
  EXPECT_EQ(detokenise(program), lines({expected}));
}

TEST(BasicConversion, TextRoundTripsThroughTokens) {
  // The lines are spelled as the detokeniser writes them. A "?" or "G O T O" would tokenise but
  // come back as PRINT or GOTO, and the comparison would fail.
  const std::vector<std::string_view> source = {
      "10 PRINT \"HI\":REM X",
      "20 PRINT TAB(5);X*2+1",
      "30 IF A THEN 10 ELSE 20",
      "40 DATA GOTO,1:PRINT",
      "90 A$=\"X:Y\" 'NOTE",
      "100 REM ANYTHING: ELSE",
      "110 FOR I=1 TO 10 STEP 2:NEXT I",
      "63999 END",
  };
  std::string text;
  for (std::string_view line : source)
    text += std::string(line) + "\r\n";
  CrunchResult r = crunch(text);
  ASSERT_EQ(r.status, kStatusEndOfFile);
  // The client links the lines before it saves them; any non-zero link does.
  Bytes program = r.bytes;
  for (size_t pos = 0; pos < program.size();) {
    ASSERT_EQ(program[pos], 'l');
    program[pos] = 0x01;
    program[pos + 1] = 0x01;
    pos += 4;
    while (program[pos] != 0)
      ++pos;
    ++pos;
  }
  program.insert(program.end(), {0x00, 0x00});
  std::string back = detokenise(program);
  std::string expected;
  for (std::string_view line : source)
    expected += std::string(line) + kLineEnd;
  EXPECT_EQ(back, expected);
}

TEST(BasicConversion, ConvertInPlaceLeavesTheProgramOnFailure) {
  const Bytes program = {0x00, 0x01, 0x00, 0x0A, 0x86, 0x20, 0x41, 0x00, 0x00, 0x00};
  Handle h = AllocHandleWithData(nullptr, program.data(), int32_t(program.size()));
  // Counted after the program's handle exists, so a failed conversion must bring the count back to
  // exactly this value.
  int64_t before = CountLiveAllocations();
  VXErrorCode err = noErr;
  int n = 1;
  // Lets the first allocation fail, then the second, and so on until the conversion gets through.
  // If it never does, err still holds the failure after the loop and the check below reports it.
  for (; n < 100; ++n) {
    SetAllocFailure(n, false);
    err = ConvertBasicToAscii(h);
    // Switched off before the checks, so the failure is confined to the conversion.
    SetAllocFailure(0, false);
    if (err == noErr)
      break;
    SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
    EXPECT_EQ(std::string(*h, size_t(SizeOfHandle(h))),
              std::string(program.begin(), program.end()));
    EXPECT_EQ(CountLiveAllocations(), before);
  }
  EXPECT_EQ(err, noErr);
  EXPECT_GT(n, 1); // some allocation did fail on the way
  EXPECT_EQ(std::string(*h, size_t(SizeOfHandle(h))), lines({"10 PRINT A"}));
  MemFree(h);
}

TEST(BasicConversion, SaverWritesTheProgramAsTextReplacingTheFile) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  // The old content is much longer than the new text, so any part of it left behind would show in
  // the comparison.
  folder.write("GAME.BAS", std::string(500, '#'));
  FCB fcb = {};
  fcb.file = folder.spec("GAME.BAS");
  const Bytes program = {0x01, 0x01, 0x00, 0x0A, 0x86, 0x20, 0x41, 0x00,
                         0x01, 0x01, 0x00, 0x14, 0x89, 0x00, 0x00, 0x00};
  fcb.data = AllocHandleWithData(nullptr, program.data(), int32_t(program.size()));
  EXPECT_EQ(SaveBasicTextFile(&fcb, 0, 0, uint16_t(program.size()), 0), noErr);
  EXPECT_EQ(folder.readText("GAME.BAS"), lines({"10 PRINT A", "20 END"}));
  // No working file may remain beside the saved one.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"GAME.BAS"}));
  CloseFCB(&fcb);
}

} // namespace

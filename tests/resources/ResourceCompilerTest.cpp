// ResourceCompilerTest.cpp - the resource compiler: source syntax, the Mac
// image's bytes, the Windows script, and the faults it must refuse.
#include "ResourceCompiler.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using rescomp::Resource;
using Bytes = std::vector<uint8_t>;

// Takes a source that is meant to be good through both the parser and the clash check. A failure
// is recorded but does not stop the caller, because this function returns a value and gtest's
// ASSERT macros need a void one; callers therefore check the size before they index.
std::vector<Resource> parse(const std::string &text) {
  std::vector<Resource> out;
  std::string error;
  EXPECT_TRUE(rescomp::ParseSource(text, "t.rsrc.txt", ".", out, error)) << error;
  EXPECT_TRUE(rescomp::CheckResources(out, error)) << error;
  return out;
}

// Reads without a bounds check, so a caller has to establish the length first. The byte casts come
// before the shifts to keep the top byte out of the sign bit.
uint32_t be32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const Bytes &b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// Groups four coordinates so that one EXPECT_EQ compares a whole rectangle.
struct Rect16 {
  int16_t top, left, bottom, right;
  bool operator==(const Rect16 &) const = default;
};

TEST(ResourceCompiler, StringListBecomesCountedLengthByteStrings) {
  // The first # stands outside quotes and starts a comment; the one in the third string is text.
  // The escaped quotes must lose their backslashes.
  auto rs = parse("resource 'STR#' 8000 \"Errors\"  # comment\n"
                  "  \"One.\"\n"
                  "  \"\"\n"
                  "  \"Say \\\"hi\\\" # not a comment\"\n"
                  "end\n");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].name, "Errors");
  std::string third = "Say \"hi\" # not a comment";
  // The list begins with a 16-bit count, 3, and each string has a length byte before it. The empty
  // string is just the single byte 0, and it still counts.
  Bytes expected = {0, 3, 4, 'O', 'n', 'e', '.', 0, uint8_t(third.size())};
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(rescomp::MacResourceData(rs[0]), expected);
}

TEST(ResourceCompiler, SingleStringHasNoCount) {
  auto rs = parse("resource 'STR ' 128\n \"Hi\"\nend\n");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rescomp::MacResourceData(rs[0]), (Bytes{2, 'H', 'i'}));
}

TEST(ResourceCompiler, DataFieldsTakeEachProgramsByteOrder) {
  // One field of each kind, with a negative number where the sign matters: -1 as u8 is FF, and -2
  // as u16 is FF FE or FE FF by byte order.
  auto rs = parse("resource 'XDlg' 1000\n"
                  "  u8 1 -1\n"
                  "  u16 0x1234 -2\n"
                  "  u32 0x20002710\n"
                  "  type 'TEXT'\n"
                  "  pstring \"ab\"\n"
                  "  cstring \"c\"\n"
                  "  hex 0A0b 0C\n"
                  "end\n");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].bigEndian, (Bytes{1, 0xFF, 0x12, 0x34, 0xFF, 0xFE, 0x20, 0x00, 0x27, 0x10,
                                    'T', 'E', 'X', 'T', 2, 'a', 'b', 'c', 0, 0x0A, 0x0B, 0x0C}));
  // A type code is a 32-bit number, so its letters come out reversed. Strings and hex bytes have
  // no byte order and match the big-endian form.
  EXPECT_EQ(rs[0].littleEndian, (Bytes{1, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0x10, 0x27, 0x00, 0x20,
                                       'T', 'X', 'E', 'T', 2, 'a', 'b', 'c', 0, 0x0A, 0x0B, 0x0C}));
}

TEST(ResourceCompiler, MacImageIndexesEveryMacResource) {
  // One resource for both programs, one for the Mac and one for Windows, so the count in the image
  // shows whether the targets are told apart.
  auto rs = parse("resource 'STR ' 1 \"nm\"\n \"A\"\nend\n"
                  "resource 'tab#' -2 mac\n u16 1 0\nend\n"
                  "resource 'XDLG' 5 win\n u16 7\nend\n");
  Bytes image = rescomp::BuildMacImage(rs);
  ASSERT_GE(image.size(), 8u + 2 * 20);
  EXPECT_EQ(be32(image, 0), rescomp::kImageMagic);
  EXPECT_EQ(be16(image, 4), rescomp::kImageVersion);
  ASSERT_EQ(be16(image, 6), 2); // the Windows-only resource is left out

  // Index entries begin at byte 8 and take 20 bytes each: type, number, a 16-bit field, name
  // offset, data offset and data size. The second entry therefore starts at 28.
  EXPECT_EQ(be32(image, 8), 0x53545220u); // 'STR '
  EXPECT_EQ(be16(image, 12), 1);
  uint32_t nameAt = be32(image, 16), dataAt = be32(image, 20);
  EXPECT_EQ(be32(image, 24), 2u);
  EXPECT_EQ(Bytes(image.begin() + dataAt, image.begin() + dataAt + 2), (Bytes{1, 'A'}));
  // Checks the last of the three name bytes before they are read: the length 2 and the two
  // letters.
  ASSERT_LT(nameAt + 2, image.size());
  EXPECT_EQ(Bytes(image.begin() + nameAt, image.begin() + nameAt + 3), (Bytes{2, 'n', 'm'}));

  EXPECT_EQ(be32(image, 28), 0x74616223u); // 'tab#'
  // The number -2 is stored as its 16-bit pattern.
  EXPECT_EQ(be16(image, 32), 0xFFFE);
  EXPECT_EQ(be32(image, 36), 0u); // no name
  dataAt = be32(image, 40);
  EXPECT_EQ(be32(image, 44), 4u);
  EXPECT_EQ(Bytes(image.begin() + dataAt, image.begin() + dataAt + 4), (Bytes{0, 1, 0, 0}));
}

TEST(ResourceCompiler, WindowsScriptHasStringTableAndRawData) {
  // The strings of a list take consecutive string table entries from the list's own number on, so
  // "A ..." is 8000 and "B" is 8001.
  auto rs = parse("resource 'STR#' 8000\n \"A \\\"q\\\" \\\\ \\x01\\xA9\"\n \"B\"\nend\n"
                  "resource 'STR#' 9000 mac\n \"Mac only\"\nend\n"
                  "resource 'XDLG' 1002 win\n u16 0x0102\nend\n");
  std::string rc = rescomp::WindowsScript(rs);
  // In the script a quote is doubled, a backslash is doubled, and bytes outside printable ASCII
  // become three octal digits: 0xA9 is 169, or 2 * 64 + 5 * 8 + 1, hence \251.
  EXPECT_NE(rc.find("  8000, \"A \"\"q\"\" \\\\ \\001\\251\"\n  8001, \"B\"\n"), std::string::npos)
      << rc;
  EXPECT_EQ(rc.find("Mac only"), std::string::npos);
  // Raw data is written in the Windows byte order, so 0x0102 gives 2 and then 1.
  EXPECT_NE(rc.find("1002 \"XDLG\"\nBEGIN\n  \"\\002\\001\"\nEND\n"), std::string::npos) << rc;
}

TEST(ResourceCompiler, MenuBecomesMenuAndCommandResources) {
  auto rs = parse("resource 'MENU' 200 mac\n"
                  "  title \"File\"\n"
                  "  item \"Add\\xC9\" command 211 key \"D\"\n"
                  "  separator\n"
                  "  item \"Fonts\" command 131 submenu\n"
                  "  item \"Gone\" disabled mark 18\n"
                  "end\n");
  // One declaration yields two resources: the menu itself, and a table of its commands under the
  // same number and target.
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[0].type, 0x4D454E55u); // 'MENU'
  EXPECT_EQ(rs[1].type, 0x584D6E75u); // 'XMnu'
  EXPECT_EQ(rs[1].id, 200);
  EXPECT_EQ(rs[1].target, rescomp::Target::Mac);
  Bytes menu = rescomp::MacResourceData(rs[0]);
  // Bit 0 of the enable word stands for the menu and bit k for item k, so 1 + 2 + 8 gives 0x0B;
  // the separator and the disabled item leave bits 2 and 4 clear. Four bytes follow each item's
  // text, with the key in the second and the mark in the third.
  Bytes expected = {0, 200, 0, 0, 0, 0, 0, 0, 0, 0,   // id, width, height, definition, filler
                    0, 0, 0, 0x0B,                   // enabled: the menu, items 1 and 3
                    4, 'F', 'i', 'l', 'e',           // title
                    4, 'A', 'd', 'd', 0xC9, 0, 'D', 0, 0,
                    1, '-', 0, 0, 0, 0,
                    5, 'F', 'o', 'n', 't', 's', 0, 0, 0, 0,
                    4, 'G', 'o', 'n', 'e', 0, 0, 18, 0,
                    0};
  EXPECT_EQ(menu, expected);
  // Two 16-bit words for each item: the command, then 1 if the item opens a submenu. The separator
  // and the item without a command keep their places as zeros, so that item numbers still match
  // the table.
  EXPECT_EQ(rescomp::MacResourceData(rs[1]), (Bytes{0, 211, 0, 0, 0, 0, 0, 0, 0, 131, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(rescomp::WindowsScript(rs).find("MENU"), std::string::npos);
}

TEST(ResourceCompiler, WindowsMenuBecomesOnePopupOfItems) {
  auto rs = parse("resource 'MENU' 200 win\n"
                  "  title \"File\"\n"
                  "  item \"Add...\" command 211 key \"D\"\n"
                  "  separator\n"
                  "  item \"Fonts\" command 131 submenu\n"
                  "  item \"E&xit \\\"now\\\"\" command 208 disabled\n"
                  "end\n"
                  "resource 'MBAR' 1 win\n"
                  "  u16 2 200 300\n"
                  "end\n");
  ASSERT_EQ(rs.size(), 2u); // no 'XMnu': the Windows items carry their commands
  std::string rc = rescomp::WindowsScript(rs);
  // The key is joined to the text after a back quote. A submenu item is marked INACTIVE and a
  // disabled one GRAYED, and the & passes through unchanged.
  EXPECT_NE(rc.find("\n200 MENU\nBEGIN\n"
                    "  POPUP \"File\"\n"
                    "  BEGIN\n"
                    "    MENUITEM \"Add...`D\", 211\n"
                    "    MENUITEM SEPARATOR\n"
                    "    MENUITEM \"Fonts\", 131, INACTIVE\n"
                    "    MENUITEM \"E&xit \"\"now\"\"\", 208, GRAYED\n"
                    "  END\n"
                    "END\n"),
            std::string::npos)
      << rc;
  // The first u16 of the menu bar is the count and is not written out. Each menu number after it
  // becomes an item with empty text.
  EXPECT_NE(rc.find("\n1 MENU\nBEGIN\n  MENUITEM \"\", 200\n  MENUITEM \"\", 300\nEND\n"),
            std::string::npos)
      << rc;
  // Both resources are for Windows only, so the Mac image is a header with nothing behind it.
  EXPECT_EQ(rescomp::BuildMacImage(rs).size(), rescomp::kImageHeaderSize);
}

TEST(ResourceCompiler, PadStringEndsEvenAfterItsZeroByte) {
  auto rs = parse("resource 'abcd' 1\n padstring \"\"\n padstring \"a\"\n padstring \"ab\"\nend\n");
  ASSERT_EQ(rs.size(), 1u);
  // The lengths are 2, 2 and 4: "a" and its zero are even already, while "" and "ab" each need a
  // second zero.
  EXPECT_EQ(rs[0].bigEndian, (Bytes{0, 0, 'a', 0, 'a', 'b', 0, 0}));
  EXPECT_EQ(rs[0].littleEndian, rs[0].bigEndian);
}

uint32_t le32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const Bytes &b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Checks a one-bit DIB information header and its two palette entries.
void expectOneBitHeader(const Bytes &dib, int32_t width, int32_t height, uint32_t imageSize,
                        uint32_t colour0, uint32_t colour1) {
  // The information header is 40 bytes and the two palette entries 8. A failed ASSERT leaves only
  // this helper, and the calling test goes on.
  ASSERT_GE(dib.size(), 48u);
  EXPECT_EQ(le32(dib, 0), 40u);                 // header size
  EXPECT_EQ(int32_t(le32(dib, 4)), width);
  EXPECT_EQ(int32_t(le32(dib, 8)), height);     // positive: rows from the bottom
  EXPECT_EQ(le16(dib, 12), 1u);                 // planes
  EXPECT_EQ(le16(dib, 14), 1u);                 // bits per pixel
  EXPECT_EQ(le32(dib, 16), 0u);                 // uncompressed
  EXPECT_EQ(le32(dib, 20), imageSize);
  EXPECT_EQ(le32(dib, 32), 2u);                 // colours used
  EXPECT_EQ(le32(dib, 40), colour0);
  EXPECT_EQ(le32(dib, 44), colour1);
  // Nothing may follow the pixels, so the image size in the header accounts for the rest of the
  // block.
  EXPECT_EQ(dib.size(), 48 + imageSize);
}

// The bytes of the raw data block "ID TYPE" of a resource script: its
// quoted strings with their escapes undone.
Bytes scriptData(const std::string &rc, const std::string &head) {
  // The line break before the heading keeps a short number from matching the end of a longer one:
  // "2 3" would otherwise be found within "12 3".
  size_t at = rc.find("\n" + head + "\nBEGIN\n");
  EXPECT_NE(at, std::string::npos) << head;
  if (at == std::string::npos)
    return {};
  size_t end = rc.find("\nEND\n", at);
  Bytes out;
  bool quoted = false;
  // Starts behind the five letters of BEGIN. Only what stands between quotes is data; line breaks
  // and spaces outside them are skipped.
  for (size_t k = rc.find("BEGIN", at) + 5; k < end; ++k) {
    char c = rc[k];
    if (c == '"') {
      // Inside a string two quotes stand for one, so the next character has to be looked at before
      // the quote is taken as the end.
      if (quoted && rc[k + 1] == '"') {
        out.push_back('"');
        ++k;
      } else {
        quoted = !quoted;
      }
    } else if (quoted && c == '\\') {
      if (rc[k + 1] == '\\') {
        out.push_back('\\');
        ++k;
      } else {
        // Relies on the script using exactly three octal digits for each escaped byte: \251 gives
        // 2 * 64 + 5 * 8 + 1 = 169.
        out.push_back(uint8_t((rc[k + 1] - '0') * 64 + (rc[k + 2] - '0') * 8 + (rc[k + 3] - '0')));
        k += 3;
      }
    } else if (quoted) {
      out.push_back(uint8_t(c));
    }
  }
  return out;
}

TEST(ResourceCompiler, IconBecomesOneBitImageWithAndMask) {
  // A 16 x 16 icon: image row 0 has ink at x = 0 and 15; the mask covers
  // rows 0-1 wholly and row 2 at x = 1 only.
  std::string source = "resource 'ics#' 7\n hex 8001";
  // Fifteen empty rows complete the image after its first row, and thirteen complete the mask
  // after its first three. Each row is 2 bytes, which makes 64 in all.
  for (int k = 1; k < 16; ++k)
    source += " 0000";
  source += "\n hex FFFF FFFF 4000";
  for (int k = 3; k < 16; ++k)
    source += " 0000";
  source += "\nend\n";
  auto rs = parse(source);
  ASSERT_EQ(rs.size(), 1u);
  Bytes image = rescomp::WindowsIconImage(rs[0]);
  // The height is 32 because an icon's header counts the colour rows and the mask rows together.
  // Each row of 16 pixels is padded to 4 bytes, so the size is 2 * 4 * 16 = 128.
  expectOneBitHeader(image, 16, 32, 2 * 4 * 16, 0x000000, 0xFFFFFF);
  // Rows are 4 bytes, from the bottom: source row y is colour row 15 - y
  // at 48 + 4 (15 - y), and mask row 15 - y 64 bytes further.
  auto colourRow = [&](int y) { return be32(image, 48 + 4 * size_t(15 - y)); };
  auto andRow = [&](int y) { return be32(image, 48 + 64 + 4 * size_t(15 - y)); };
  // A colour bit is set where the mask is set and the ink is not: FFFF without 8001 leaves 7FFE.
  EXPECT_EQ(colourRow(0), 0x7FFE0000u); // ink black (0), the rest of the mask white (1)
  EXPECT_EQ(colourRow(1), 0xFFFF0000u);
  EXPECT_EQ(colourRow(2), 0x40000000u);
  EXPECT_EQ(colourRow(3), 0u);          // outside the mask: 0 ...
  EXPECT_EQ(andRow(0), 0u);             // ... and AND set (the padding stays 0)
  // The AND mask is the source mask inverted, so 4000 becomes BFFF in the upper 16 bits.
  EXPECT_EQ(andRow(2), 0xBFFF0000u);
  EXPECT_EQ(andRow(3), 0xFFFF0000u);
  std::string rc = rescomp::WindowsScript(rs);
  // The number after the identifier is the Windows resource type: 3 for an icon image and 14 for
  // an icon group. The group keeps the source's number 7, while its image is numbered separately.
  EXPECT_EQ(scriptData(rc, "1 3"), image); // image 1 ...
  // The size field 0xB0 is 176: 48 bytes of header and palette and 128 of pixels. The last field
  // is the number of the image it refers to.
  EXPECT_EQ(scriptData(rc, "7 14"), (Bytes{0, 0, 1, 0, 1, 0, 16, 16, 2, 0, 1, 0, 1, 0, 0xB0, 0, 0, 0, 1, 0}));
}

TEST(ResourceCompiler, IconsOfOneNumberMakeOneGroup) {
  // Two hex digits make a byte: 512 digits are the 256 bytes of a 32 x 32 image and mask, and 128
  // digits the 64 bytes of a 16 x 16 pair.
  auto rs = parse("resource 'ICN#' 10 win\n hex " + std::string(512, '0') +
                  "\nend\n"
                  "resource 'ics#' 10 win\n hex " + std::string(128, '0') +
                  "\nend\n"
                  "resource 'ics#' 11 win\n hex " + std::string(128, 'F') + "\nend\n");
  std::string rc = rescomp::WindowsScript(rs);
  // Group 10: reserved, type 1, two entries {width, height, colours 2, 0,
  // planes 1, bits 1, bytes, image id}, the images numbered in script order.
  Bytes group = scriptData(rc, "10 14");
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  // In the first entry the size is 0x30 + 256 = 304. The second entry names image 2.
  EXPECT_EQ(group, (Bytes{0, 0, 1, 0, 2, 0,                            //
                          32, 32, 2, 0, 1, 0, 1, 0, 0x30, 1, 0, 0, 1, 0, // 48 + 2 * 4 * 32 bytes
                          16, 16, 2, 0, 1, 0, 1, 0, 0xB0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(scriptData(rc, "2 3").size(), 0xB0u);
  // Image numbers run on through the whole script, so the only icon of group 11 is image 3.
  // Starting again at 1 would give two images the same number.
  EXPECT_NE(rc.find("\n3 3\nBEGIN\n"), std::string::npos) << rc;
  EXPECT_NE(rc.find("\n11 14\nBEGIN\n"), std::string::npos) << rc;
  EXPECT_EQ(rescomp::BuildMacImage(rs).size(), rescomp::kImageHeaderSize);
}

TEST(ResourceCompiler, BitmapBecomesOneBitDibFromTheBottom) {
  // 20 x 2: rows of 4 bytes in the source (16-bit words), 4 in the DIB.
  auto rs = parse("resource 'BMAP' 8000 win\n u16 20 2\n hex 8000 1000\n hex 0001 F000\nend\n");
  ASSERT_EQ(rs.size(), 1u);
  Bytes dib = rescomp::WindowsBitmapData(rs[0]);
  // The palette is the reverse of the icon's: 0 is white and 1 is black, so the source bits can be
  // used as they are.
  expectOneBitHeader(dib, 20, 2, 8, 0xFFFFFF, 0x000000);
  // The row order is turned round while the bytes within a row stay in place. The last hex row of
  // the source therefore comes first.
  EXPECT_EQ(be32(dib, 48), 0x0001F000u); // the bottom row first
  EXPECT_EQ(be32(dib, 52), 0x80001000u);
  EXPECT_EQ(scriptData(rescomp::WindowsScript(rs), "8000 2"), dib);
}

// The bytes an ExpandDataBytes block unpacks to (its big-endian length,
// then zlib), checked against that length.
Bytes unpack(const Bytes &block, size_t at) {
  EXPECT_GE(block.size(), at + 4);
  // The stated length sets the size of the buffer. uncompress reports an error if the data needs
  // more room, and writes back the true length, so data that is too short shows in the check
  // below.
  uLongf length = be32(block, at);
  Bytes out(length);
  EXPECT_EQ(uncompress(out.data(), &length, block.data() + at + 4, uLong(block.size() - at - 4)),
            Z_OK);
  EXPECT_EQ(length, out.size());
  return out;
}

TEST(ResourceCompiler, PackedFieldIsLengthThenZlibInEachByteOrder) {
  // The four hex bytes come first, which puts the packed block at offset 4. They also show that
  // packing covers just its own field.
  auto rs = parse("resource 'IMAG' 1\n hex 0002 0001\n packed u16 0x0102 0x0304\nend\n");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(be16(rs[0].bigEndian, 0), 2u);
  EXPECT_EQ(unpack(rs[0].bigEndian, 4), (Bytes{1, 2, 3, 4}));
  // The numbers are put in byte order before they are compressed, so each form has to be unpacked
  // to be compared.
  EXPECT_EQ(unpack(rs[0].littleEndian, 4), (Bytes{2, 1, 4, 3})); // the length stays big-endian
  // Long runs shrink, and a file is found in a folder of built data when it
  // is not beside the source.
  std::string dir = ::testing::TempDir();
  {
    // The inner block closes the file, and so writes it out fully, before the parser opens it.
    std::ofstream f(dir + "/rescomp-packed.bin", std::ios::binary);
    f << std::string(100000, 'x');
  }
  std::vector<Resource> out;
  std::string error;
  // The source folder does not exist and neither does the first extra folder, so the search has to
  // go on past both to reach the file.
  ASSERT_TRUE(rescomp::ParseSource("resource 'IMAG' 2\n packed file \"rescomp-packed.bin\"\nend\n",
                                   "t.rsrc.txt", "/no/such/folder", out, error,
                                   {"/no/such/data", dir}))
      << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LT(out[0].bigEndian.size(), 1000u);
  EXPECT_EQ(unpack(out[0].bigEndian, 0), Bytes(100000, 'x'));
  // The same source without the extra folders has to fail, which shows that the file above was
  // found through them.
  EXPECT_FALSE(rescomp::ParseSource("resource 'IMAG' 2\n packed file \"rescomp-packed.bin\"\nend\n",
                                    "t.rsrc.txt", "/no/such/folder", out, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(ResourceCompiler, RefusesFaultySources) {
  const struct {
    const char *name;
    // A std::string rather than a pointer, because one source is put together at run time and its
    // temporary would be gone before the loop reads it.
    std::string source;
    const char *message; // expected within the error
  } kCases[] = {
      {"missing end", "resource 'STR#' 1\n \"a\"\n", "t.rsrc.txt:3: 'end' is missing"},
      {"nested declaration", "resource 'STR#' 1\nresource 'STR#' 2\nend\n", ":2: 'end' is missing"},
      {"text too long", ("resource 'STR#' 1\n \"" + std::string(256, 'x') + "\"\nend\n").c_str(),
       ":2: a text holds at most 255"},
      {"two texts in STR ", "resource 'STR ' 1\n \"a\"\n \"b\"\nend\n", ":4: a 'STR ' resource"},
      {"unknown field", "resource 'abcd' 1\n u64 1\nend\n", ":2: unknown field 'u64'"},
      {"u16 out of range", "resource 'abcd' 1\n u16 65536\nend\n", ":2: number out of range"},
      {"u8 below range", "resource 'abcd' 1\n u8 -129\nend\n", "number out of range"},
      {"id out of range", "resource 'abcd' 40000\nend\n", ":1: number out of range"},
      {"short type", "resource 'abc' 1\nend\n", ":1: a four-character code"},
      {"odd hex", "resource 'abcd' 1\n hex 0A0\nend\n", "whole bytes"},
      {"non-ASCII text", "resource 'STR#' 1\n \"caf\xC3\xA9\"\nend\n", ":2: characters above 0x7F"},
      {"unterminated text", "resource 'STR#' 1\n \"abc\nend\n", ":2: unterminated"},
      {"bad escape", "resource 'STR#' 1\n \"\\q\"\nend\n", "unknown escape"},
      {"stray line", "u16 1\n", ":1: expected a resource declaration"},
      {"missing file", "resource 'abcd' 1\n file \"no/such/file\"\nend\n", "cannot read"},
      {"packed without a field", "resource 'abcd' 1\n packed\nend\n", "needs a value"},
      {"packed faulty field", "resource 'abcd' 1\n packed u8 300\nend\n", "out of range"},
      {"menu without title", "resource 'MENU' 1 mac\n item \"a\"\nend\n", ":2: a 'MENU' begins"},
      {"empty menu", "resource 'MENU' 1 mac\nend\n", ":2: a 'MENU' needs a title"},
      {"unknown item option", "resource 'MENU' 1 mac\n title \"t\"\n item \"a\" bold\nend\n",
       ":3: unknown item option 'bold'"},
      {"long key", "resource 'MENU' 1 mac\n title \"t\"\n item \"a\" key \"AB\"\nend\n",
       "key takes one character"},
      {"submenu without command",
       "resource 'MENU' 1 mac\n title \"t\"\n item \"a\" submenu\nend\n", "names its 'MENU'"},
  };
  // The trace puts the case's name into any failure. Each case gets an empty list and error, so
  // nothing carries over from the one before.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Resource> out;
    std::string error;
    EXPECT_FALSE(rescomp::ParseSource(c.source, "t.rsrc.txt", ".", out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(ResourceCompiler, RefusesClashingResources) {
  // Each of these sources parses; the fault lies in how the resources stand together or in what
  // Windows accepts. In the overlap case a list of three strings at 8000 takes entries 8000 to
  // 8002, and the single string 8002 needs the last of them.
  static const struct {
    const char *name;
    const char *source;
    const char *message;
  } kCases[] = {
      {"same type and number", "resource 'STR#' 1\nend\nresource 'STR#' 1 mac\nend\n",
       "t.rsrc.txt:3: 'STR#' 1 is already declared at t.rsrc.txt:1"},
      {"overlapping string tables",
       "resource 'STR#' 8000\n \"a\"\n \"b\"\n \"c\"\nend\nresource 'STR ' 8002\n \"d\"\nend\n",
       "t.rsrc.txt:6: 'STR ' 8002 needs string table entry 8002, already taken"},
      {"string table entry below 0", "resource 'STR#' -1\n \"a\"\nend\n", "outside 0-65535"},
      {"Windows names ignore case", "resource 'XDlg' 7 win\nend\nresource 'XDLG' 7\nend\n",
       "same Windows resource"},
      {"Windows numbers start at 1", "resource 'XDLG' 0 win\nend\n", "start at 1"},
      {"Windows menu item with a mark",
       "resource 'MENU' 5 win\n title \"t\"\n item \"a\" mark 18\nend\n", "takes no mark"},
      {"Windows menu text with a back quote",
       "resource 'MENU' 5 win\n title \"t\"\n item \"a`b\"\nend\n", "back quote"},
      {"Windows menu bar count not its length", "resource 'MBAR' 1 win\n u16 2 200\nend\n",
       "u16 count"},
      {"menu and menu bar share RT_MENU numbers",
       "resource 'MBAR' 5 win\n u16 1 6\nend\nresource 'MENU' 5\n title \"t\"\nend\n",
       "same Windows resource"},
      {"icon of the wrong size", "resource 'ics#' 5\n hex 00\nend\n", "an icon holds 16 image rows"},
      {"bitmap rows not whole words", "resource 'BMAP' 5 win\n u16 20 1\n hex 00\nend\n",
       "a 'BMAP' holds"},
      {"commands declared apart from their menu",
       "resource 'MENU' 5 mac\n title \"t\"\nend\nresource 'XMnu' 5 mac\nend\n",
       "'XMnu' 5 is already declared"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Resource> out;
    std::string error;
    // The parse has to succeed first, or a plain syntax error could be mistaken for the refusal
    // that is being tested.
    ASSERT_TRUE(rescomp::ParseSource(c.source, "t.rsrc.txt", ".", out, error)) << error;
    EXPECT_FALSE(rescomp::CheckResources(out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The same number for each program apart is no clash.
  parse("resource 'XDLG' 7 mac\nend\nresource 'XDLG' 7 win\nend\n");
}

// --- The program's own resources ------------------------------------------------

// Every resource of the program's sources.
std::vector<Resource> programResources() {
  // All three sources are parsed into one list and checked together at the end, so a clash between
  // two of the files is found as well.
  std::vector<Resource> all;
  for (const char *name : {"dialogs.rsrc.txt", "icons.rsrc.txt", "menus.rsrc.txt"}) {
    // VX_RESOURCES_DIR comes from the build. It serves both to find the sources and as the folder
    // for the files they name.
    std::string path = std::string(VX_RESOURCES_DIR) + "/" + name, text, error;
    EXPECT_TRUE(rescomp::ReadFile(path, text)) << path;
    EXPECT_TRUE(rescomp::ParseSource(text, path, VX_RESOURCES_DIR, all, error)) << error;
  }
  std::string error;
  EXPECT_TRUE(rescomp::CheckResources(all, error)) << error;
  return all;
}

const Resource *find(const std::vector<Resource> &all, uint32_t type, int32_t id,
                     rescomp::Target target) {
  // Gives the first match, which may be a resource declared for both programs. Tests that need one
  // for a single program therefore check its target too. The pointer refers into the list and is
  // valid only as long as that list is.
  for (const Resource &r : all)
    if (r.type == type && r.id == id && (r.target == target || r.target == rescomp::Target::Both))
      return &r;
  return nullptr;
}

// One item of a dialog template as its reader takes it apart.
struct TemplateItem {
  int16_t top, left, bottom, right;
  uint16_t procID;
  int16_t id;
  uint16_t flags;
  // Optional, so that a word which is absent differs from one that is present and 0.
  std::optional<int16_t> first, second; // bevel: icon and minimum; icon: icon and reserved
  std::optional<int16_t> alignment;
  std::string text;
  // False when the data ended straight after the item's words, which an empty text alone could not
  // show.
  bool textPresent;
};

struct Template {
  int16_t top, left, bottom, right;
  uint16_t flags;
  std::string title;
  std::vector<TemplateItem> items;
};

// Reads an 'XDlg' layout field by field in one byte order; fails the test
// on anything that runs past the data or is left over.
Template readTemplate(const Bytes &d, bool bigEndian) {
  size_t at = 0;
  // Both readers below advance the shared position. When too few bytes are left, this one records
  // a failure and returns 0 without moving, so nothing is read past the end.
  auto word = [&]() -> int16_t {
    if (at + 2 > d.size()) {
      ADD_FAILURE() << "a word runs past the end at " << at;
      return 0;
    }
    uint16_t v = bigEndian ? uint16_t(d[at] << 8 | d[at + 1]) : uint16_t(d[at] | d[at + 1] << 8);
    at += 2;
    return int16_t(v);
  };
  auto text = [&]() {
    size_t start = at;
    while (at < d.size() && d[at] != 0)
      ++at;
    std::string s(d.begin() + ptrdiff_t(start), d.begin() + ptrdiff_t(at));
    EXPECT_LT(at, d.size()) << "a text without its zero byte";
    // Rounds up to an even size with at least one zero: lengths 0 and 1 take 2 bytes, 2 and 3 take
    // 4. The next word then starts where the layout puts it.
    at = start + ((s.size() + 2) & ~size_t(1)); // the text, its zero byte, padded to even
    EXPECT_LE(at, d.size());
    return s;
  };
  Template t{};
  // The commas fix the order of the calls from left to right, which matters because each call
  // moves the position.
  t.top = word(), t.left = word(), t.bottom = word(), t.right = word();
  int count = word();
  t.flags = uint16_t(word());
  t.title = text();
  for (int k = 0; k < count; ++k) {
    TemplateItem item{};
    item.top = word(), item.left = word(), item.bottom = word(), item.right = word();
    item.procID = uint16_t(word());
    item.id = word();
    item.flags = uint16_t(word());
    // Drops the low four bits and the top bit, leaving the kind of item: 321 is 0x141 and gives
    // 0x140, while 368 gives 0x170 and has no extra words.
    uint16_t range = item.procID & 0x7FF0;
    if (range == 0x20 || range == 0x140) {
      item.first = word();
      item.second = word();
    } else if (item.flags & 2) {
      // The flag is looked at only for items without the two icon words, so an item has one kind
      // of extra data or the other.
      item.alignment = word();
    }
    // A text may be missing only where the data ends. If an earlier item lacked one, the next
    // item's words would be taken for it and the later checks would fail.
    item.textPresent = at < d.size();
    if (item.textPresent)
      item.text = text();
    t.items.push_back(item);
  }
  EXPECT_EQ(at, d.size()) << "bytes left after the last item";
  return t;
}

// The expected values for one item, in the order of the template. The last member defaults to
// true, so only an item without a text has to mention it.
struct ItemCase {
  int16_t top, left, bottom, right;
  uint16_t procID;
  int16_t id;
  int16_t icon;          // bevel buttons and icons, 0 for the others
  int16_t alignment;     // 0, or -1 for right-aligned (flag 2)
  const char *text;
  bool textPresent = true;
};

void expectTemplate(const Template &t, const Rect16 &rect, const char *title,
                    std::initializer_list<ItemCase> items) {
  // The extra parentheses keep the commas within the braces from being taken as separators of
  // macro arguments.
  EXPECT_EQ((Rect16{t.top, t.left, t.bottom, t.right}), rect);
  EXPECT_EQ(t.flags, 0u);
  EXPECT_EQ(t.title, title);
  // Has to stop here on a difference, because the loop indexes t.items by the expected items.
  ASSERT_EQ(t.items.size(), items.size());
  size_t k = 0;
  for (const ItemCase &c : items) {
    const TemplateItem &item = t.items[k++];
    SCOPED_TRACE("item " + std::to_string(c.id));
    EXPECT_EQ((Rect16{item.top, item.left, item.bottom, item.right}),
              (Rect16{c.top, c.left, c.bottom, c.right}));
    EXPECT_EQ(item.procID, c.procID);
    EXPECT_EQ(item.id, c.id);
    uint16_t range = c.procID & 0x7FF0;
    if (range == 0x20 || range == 0x140) {
      // Comparing the optional with a plain number also fails when the word was not read at all.
      EXPECT_EQ(item.first, c.icon);
      EXPECT_EQ(item.second, 0);
    }
    // The flags follow from the expected alignment: 2 with one, otherwise 0.
    EXPECT_EQ(item.flags, c.alignment ? 2u : 0u);
    if (c.alignment) {
      EXPECT_EQ(item.alignment, c.alignment);
    }
    EXPECT_EQ(item.textPresent, c.textPresent);
    EXPECT_EQ(item.text, c.text);
  }
}

// The two types differ only in the case of the last two letters. 'XDlg' is looked up for the Mac
// and 'XDLG' for Windows.
constexpr uint32_t kXDlg = 0x58446C67, kXDLG = 0x58444C47;

TEST(ProgramResources, WindowsStripAndPortDialogTemplates) {
  auto all = programResources();
  const Resource *strip = find(all, kXDLG, 1000, rescomp::Target::Win);
  const Resource *port = find(all, kXDLG, 1002, rescomp::Target::Win);
  ASSERT_TRUE(strip && port);
  // find would also accept a resource for both programs; this makes sure that the strip is
  // declared for Windows alone.
  EXPECT_EQ(strip->target, rescomp::Target::Win);
  // The first item's top is -2, so the words have to be read as signed. The icon numbers of the
  // bevel buttons stand in their own column and not in the text.
  expectTemplate(readTemplate(strip->littleEndian, false), {20, 20, 63, 427}, "Tolvane File Server",
                 {{-2, 133, 43, 136, 256, 1, 0, 0, ""},
                  {15, 195, 31, 342, 288, 2, 0, 0, ""},
                  {5, 5, 37, 37, 32, 3, 2103, 0, ""},
                  {5, 45, 37, 77, 32, 4, 2104, 0, ""},
                  {5, 85, 37, 117, 32, 5, 2105, 0, ""},
                  {5, 150, 37, 185, 32, 6, 2102, 0, ""}});
  // Flag 2 and the word -1 occur only on the last item, the right-aligned "COM".
  expectTemplate(readTemplate(port->littleEndian, false), {20, 20, 197, 394},
                 "Select Serial COM Port",
                 {{140, 275, 162, 360, 368, 1, 0, 0, "OK"},
                  {140, 165, 162, 250, 368, 2, 0, 0, "Cancel"},
                  {10, 10, 126, 364, 353, 3, 0, 0, ""},
                  {140, 60, 155, 101, 272, 4, 0, 0, ""},
                  {140, 10, 156, 50, 288, 105, 0, -1, "COM"}});
}

TEST(ProgramResources, WindowsMessageTemplates) {
  auto all = programResources();
  const Resource *message = find(all, kXDLG, 8000, rescomp::Target::Win);
  const Resource *notice = find(all, kXDLG, 8001, rescomp::Target::Win);
  const Resource *confirm = find(all, kXDLG, 8002, rescomp::Target::Win);
  ASSERT_TRUE(message && notice && confirm);
  expectTemplate(readTemplate(message->littleEndian, false), {100, 100, 140, 460}, "",
                 {{5, 5, 75, 355, 288, 1, 0, 0, ""}});
  // The last item has kind 321 and ends the data after its two icon words, hence the false.
  expectTemplate(readTemplate(notice->littleEndian, false), {33, 11, 122, 298}, "",
                 {{65, 227, 81, 275, 368, 1, 0, 0, "OK"},
                  {8, 33, 60, 278, 288, 2, 0, 0, ""},
                  {8, 6, 34, 29, 321, 4, 32516, 0, "", false}});
  // The same kind of icon item as in the notice, but here an empty text follows it, so its
  // presence is expected.
  expectTemplate(readTemplate(confirm->littleEndian, false), {20, 20, 119, 435}, "",
                 {{70, 306, 92, 402, 368, 1, 0, 0, "Confirm"},
                  {70, 182, 92, 278, 368, 2, 0, 0, "Cancel"},
                  {10, 60, 60, 402, 288, 3, 0, 0, ""},
                  {10, 10, 42, 42, 321, 4, 32515, 0, ""}});
}

TEST(ProgramResources, MacStripTemplateHasThePopupAndTheThreeButtons) {
  auto all = programResources();
  const Resource *strip = find(all, kXDlg, 1000, rescomp::Target::Mac);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->target, rescomp::Target::Mac);
  // Goes through the function that supplies the Mac image's data, and reads it in big-endian
  // order.
  Template t = readTemplate(rescomp::MacResourceData(*strip), true);
  ASSERT_EQ(t.items.size(), 4u);
  // Checks only numbers and kinds, in item order; positions and texts are left free to change.
  const struct {
    int16_t id;
    uint16_t procID;
  } kKinds[] = {{2, 401}, {3, 32}, {4, 32}, {5, 32}}; // popup menu, bevel buttons
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t.items[k].id, kKinds[k].id);
    EXPECT_EQ(t.items[k].procID, kKinds[k].procID);
  }
  // Item 0 is the popup, whose kind has no icon words, so the icon checks start at 1. They expect
  // the same numbers as the first three bevel buttons of the Windows strip.
  EXPECT_EQ(t.items[1].first, 2103); // the buttons' icons are the Mac's 'ICN#' too
  EXPECT_EQ(t.items[2].first, 2104);
  EXPECT_EQ(t.items[3].first, 2105);
}

} // namespace

// ResourceCompilerTest.cpp - the resource compiler: source syntax, the Mac
// image's bytes, the Windows script, and the faults it must refuse.
#include "ResourceCompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rescomp::Resource;
using Bytes = std::vector<uint8_t>;

std::vector<Resource> parse(const std::string &text) {
  std::vector<Resource> out;
  std::string error;
  EXPECT_TRUE(rescomp::ParseSource(text, "t.rsrc.txt", ".", out, error)) << error;
  EXPECT_TRUE(rescomp::CheckResources(out, error)) << error;
  return out;
}

uint32_t be32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const Bytes &b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

TEST(ResourceCompiler, StringListBecomesCountedLengthByteStrings) {
  auto rs = parse("resource 'STR#' 8000 \"Errors\"  # comment\n"
                  "  \"One.\"\n"
                  "  \"\"\n"
                  "  \"Say \\\"hi\\\" # not a comment\"\n"
                  "end\n");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].name, "Errors");
  std::string third = "Say \"hi\" # not a comment";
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
  EXPECT_EQ(rs[0].littleEndian, (Bytes{1, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0x10, 0x27, 0x00, 0x20,
                                       'T', 'X', 'E', 'T', 2, 'a', 'b', 'c', 0, 0x0A, 0x0B, 0x0C}));
}

TEST(ResourceCompiler, MacImageIndexesEveryMacResource) {
  auto rs = parse("resource 'STR ' 1 \"nm\"\n \"A\"\nend\n"
                  "resource 'tab#' -2 mac\n u16 1 0\nend\n"
                  "resource 'XDLG' 5 win\n u16 7\nend\n");
  Bytes image = rescomp::BuildMacImage(rs);
  ASSERT_GE(image.size(), 8u + 2 * 20);
  EXPECT_EQ(be32(image, 0), rescomp::kImageMagic);
  EXPECT_EQ(be16(image, 4), rescomp::kImageVersion);
  ASSERT_EQ(be16(image, 6), 2); // the Windows-only resource is left out

  EXPECT_EQ(be32(image, 8), 0x53545220u); // 'STR '
  EXPECT_EQ(be16(image, 12), 1);
  uint32_t nameAt = be32(image, 16), dataAt = be32(image, 20);
  EXPECT_EQ(be32(image, 24), 2u);
  EXPECT_EQ(Bytes(image.begin() + dataAt, image.begin() + dataAt + 2), (Bytes{1, 'A'}));
  ASSERT_LT(nameAt + 2, image.size());
  EXPECT_EQ(Bytes(image.begin() + nameAt, image.begin() + nameAt + 3), (Bytes{2, 'n', 'm'}));

  EXPECT_EQ(be32(image, 28), 0x74616223u); // 'tab#'
  EXPECT_EQ(be16(image, 32), 0xFFFE);
  EXPECT_EQ(be32(image, 36), 0u); // no name
  dataAt = be32(image, 40);
  EXPECT_EQ(be32(image, 44), 4u);
  EXPECT_EQ(Bytes(image.begin() + dataAt, image.begin() + dataAt + 4), (Bytes{0, 1, 0, 0}));
}

TEST(ResourceCompiler, WindowsScriptHasStringTableAndRawData) {
  auto rs = parse("resource 'STR#' 8000\n \"A \\\"q\\\" \\\\ \\x01\\xA9\"\n \"B\"\nend\n"
                  "resource 'STR#' 9000 mac\n \"Mac only\"\nend\n"
                  "resource 'XDLG' 1002 win\n u16 0x0102\nend\n");
  std::string rc = rescomp::WindowsScript(rs);
  EXPECT_NE(rc.find("  8000, \"A \"\"q\"\" \\\\ \\001\\251\"\n  8001, \"B\"\n"), std::string::npos)
      << rc;
  EXPECT_EQ(rc.find("Mac only"), std::string::npos);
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
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[0].type, 0x4D454E55u); // 'MENU'
  EXPECT_EQ(rs[1].type, 0x584D6E75u); // 'XMnu'
  EXPECT_EQ(rs[1].id, 200);
  EXPECT_EQ(rs[1].target, rescomp::Target::Mac);
  Bytes menu = rescomp::MacResourceData(rs[0]);
  Bytes expected = {0, 200, 0, 0, 0, 0, 0, 0, 0, 0,   // id, width, height, definition, filler
                    0, 0, 0, 0x0B,                   // enabled: the menu, items 1 and 3
                    4, 'F', 'i', 'l', 'e',           // title
                    4, 'A', 'd', 'd', 0xC9, 0, 'D', 0, 0,
                    1, '-', 0, 0, 0, 0,
                    5, 'F', 'o', 'n', 't', 's', 0, 0, 0, 0,
                    4, 'G', 'o', 'n', 'e', 0, 0, 18, 0,
                    0};
  EXPECT_EQ(menu, expected);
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
  EXPECT_NE(rc.find("\n1 MENU\nBEGIN\n  MENUITEM \"\", 200\n  MENUITEM \"\", 300\nEND\n"),
            std::string::npos)
      << rc;
  EXPECT_EQ(rescomp::BuildMacImage(rs).size(), rescomp::kImageHeaderSize);
}

TEST(ResourceCompiler, RefusesFaultySources) {
  const struct {
    const char *name;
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
      {"menu without title", "resource 'MENU' 1 mac\n item \"a\"\nend\n", ":2: a 'MENU' begins"},
      {"empty menu", "resource 'MENU' 1 mac\nend\n", ":2: a 'MENU' needs a title"},
      {"unknown item option", "resource 'MENU' 1 mac\n title \"t\"\n item \"a\" bold\nend\n",
       ":3: unknown item option 'bold'"},
      {"long key", "resource 'MENU' 1 mac\n title \"t\"\n item \"a\" key \"AB\"\nend\n",
       "key takes one character"},
      {"submenu without command",
       "resource 'MENU' 1 mac\n title \"t\"\n item \"a\" submenu\nend\n", "names its 'MENU'"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Resource> out;
    std::string error;
    EXPECT_FALSE(rescomp::ParseSource(c.source, "t.rsrc.txt", ".", out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(ResourceCompiler, RefusesClashingResources) {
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
      {"commands declared apart from their menu",
       "resource 'MENU' 5 mac\n title \"t\"\nend\nresource 'XMnu' 5 mac\nend\n",
       "'XMnu' 5 is already declared"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Resource> out;
    std::string error;
    ASSERT_TRUE(rescomp::ParseSource(c.source, "t.rsrc.txt", ".", out, error)) << error;
    EXPECT_FALSE(rescomp::CheckResources(out, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The same number for each program apart is no clash.
  parse("resource 'XDLG' 7 mac\nend\nresource 'XDLG' 7 win\nend\n");
}

} // namespace

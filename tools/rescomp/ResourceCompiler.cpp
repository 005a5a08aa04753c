// ResourceCompiler.cpp - the resource compiler's parser and its two writers.
//
// Divisions: reading the source text (tokens, declarations, data fields);
// checking a set of resources; the Mac resource image and its embedding as
// C++; the Windows resource script.
#include "ResourceCompiler.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <zlib.h>

namespace rescomp {
namespace {

constexpr uint32_t kTypeStringList = 0x53545223; // 'STR#'
constexpr uint32_t kTypeString = 0x53545220;     // 'STR '
constexpr uint32_t kTypeMenu = 0x4D454E55;       // 'MENU'
constexpr uint32_t kTypeMenuCommands = 0x584D6E75; // 'XMnu'
constexpr uint32_t kTypeMenuBar = 0x4D424152;     // 'MBAR'
constexpr uint32_t kTypeSmallIcon = 0x69637323;   // 'ics#'
constexpr uint32_t kTypeLargeIcon = 0x49434E23;   // 'ICN#'
constexpr uint32_t kTypeBitmap = 0x424D4150;      // 'BMAP'

// --- Reading the source text ---------------------------------------------

enum class TokenKind { Word, Code, Text };

struct Token {
  TokenKind kind;
  std::string text; // a word as written; the bytes of a code or a text
};

std::string fourCharName(uint32_t type) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
    s += char((type >> shift) & 0xFF);
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Splits one line into tokens. A '#' outside quotes starts a comment.
bool tokenize(std::string_view line, std::vector<Token> &tokens, std::string &error) {
  size_t i = 0;
  while (i < line.size()) {
    unsigned char c = line[i];
    if (c >= 0x80) {
      error = "characters above 0x7F must be written as \\xHH escapes";
      return false;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#')
      return true;
    if (c == '"' || c == '\'') {
      char quote = char(c);
      std::string bytes;
      ++i;
      for (;;) {
        if (i >= line.size()) {
          error = "unterminated quoted text";
          return false;
        }
        unsigned char d = line[i];
        if (d == uint8_t(quote)) {
          ++i;
          break;
        }
        if (d >= 0x80) {
          error = "characters above 0x7F must be written as \\xHH escapes";
          return false;
        }
        if (d < 0x20) {
          error = "control characters must be written as escapes";
          return false;
        }
        if (d != '\\') {
          bytes += char(d);
          ++i;
          continue;
        }
        if (i + 1 >= line.size()) {
          error = "unterminated escape";
          return false;
        }
        char e = line[i + 1];
        i += 2;
        switch (e) {
        case '\\': bytes += '\\'; break;
        case '"': bytes += '"'; break;
        case '\'': bytes += '\''; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'x': {
          int hi = i < line.size() ? hexValue(line[i]) : -1;
          int lo = i + 1 < line.size() ? hexValue(line[i + 1]) : -1;
          if (hi < 0 || lo < 0) {
            error = "\\x needs two hexadecimal digits";
            return false;
          }
          bytes += char(hi * 16 + lo);
          i += 2;
          break;
        }
        default:
          error = std::string("unknown escape \\") + e;
          return false;
        }
      }
      tokens.push_back({quote == '"' ? TokenKind::Text : TokenKind::Code, bytes});
      continue;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
           line[i] != '#' && line[i] != '"' && line[i] != '\'')
      ++i;
    tokens.push_back({TokenKind::Word, std::string(line.substr(start, i - start))});
  }
  return true;
}

// A decimal or 0x hexadecimal number with an optional minus sign, within
// [lo, hi].
bool parseNumber(const Token &t, int64_t lo, int64_t hi, int64_t &value, std::string &error) {
  if (t.kind != TokenKind::Word) {
    error = "a number is expected";
    return false;
  }
  std::string_view s = t.text;
  bool negative = !s.empty() && s[0] == '-';
  if (negative)
    s.remove_prefix(1);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) {
    error = "bad number '" + t.text + "'";
    return false;
  }
  int64_t v = 0;
  for (char c : s) {
    int d = hexValue(c);
    if (d < 0 || d >= base) {
      error = "bad number '" + t.text + "'";
      return false;
    }
    v = v * base + d;
    if (v > (int64_t(1) << 33)) {
      error = "number out of range '" + t.text + "'";
      return false;
    }
  }
  if (negative)
    v = -v;
  if (v < lo || v > hi) {
    error = "number out of range '" + t.text + "'";
    return false;
  }
  value = v;
  return true;
}

bool parseCode(const Token &t, uint32_t &code, std::string &error) {
  if (t.kind != TokenKind::Code || t.text.size() != 4) {
    error = "a four-character code in single quotes is expected";
    return false;
  }
  code = 0;
  for (char c : t.text)
    code = (code << 8) | uint8_t(c);
  return true;
}

void putBig(std::vector<uint8_t> &out, uint64_t v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k)
    out.push_back(uint8_t(v >> (8 * k)));
}

void putLittle(std::vector<uint8_t> &out, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k)
    out.push_back(uint8_t(v >> (8 * k)));
}

void putBoth(Resource &r, uint64_t v, int bytes) {
  putBig(r.bigEndian, v, bytes);
  putLittle(r.littleEndian, v, bytes);
}

void putBytes(Resource &r, std::string_view bytes) {
  r.bigEndian.insert(r.bigEndian.end(), bytes.begin(), bytes.end());
  r.littleEndian.insert(r.littleEndian.end(), bytes.begin(), bytes.end());
}

// One data field of a resource of a type without its own body syntax.
// The ExpandDataBytes block of some bytes: the unpacked length as a
// big-endian u32, then the zlib stream.
bool packBytes(const std::vector<uint8_t> &bytes, std::vector<uint8_t> &out) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::vector<uint8_t> stream(size);
  if (bytes.size() > UINT32_MAX ||
      compress2(stream.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return false;
  putBig(out, bytes.size(), 4);
  out.insert(out.end(), stream.begin(), stream.begin() + ptrdiff_t(size));
  return true;
}

bool parseField(const std::vector<Token> &tokens, const std::string &baseDir,
                const std::vector<std::string> &dataDirs, Resource &r, std::string &error) {
  const std::string &field = tokens[0].text;
  if (tokens[0].kind != TokenKind::Word) {
    error = "a field name (u8, u16, u32, type, pstring, cstring, padstring, hex, file, packed) "
            "is expected";
    return false;
  }
  if (tokens.size() < 2) {
    error = "field '" + field + "' needs a value";
    return false;
  }
  int width = field == "u8" ? 1 : field == "u16" ? 2 : field == "u32" ? 4 : 0;
  if (width != 0) {
    int64_t lo = -(int64_t(1) << (8 * width - 1));
    int64_t hi = (int64_t(1) << (8 * width)) - 1;
    for (size_t k = 1; k < tokens.size(); ++k) {
      int64_t v;
      if (!parseNumber(tokens[k], lo, hi, v, error))
        return false;
      putBoth(r, uint64_t(v), width);
    }
    return true;
  }
  if (field == "type") {
    for (size_t k = 1; k < tokens.size(); ++k) {
      uint32_t code;
      if (!parseCode(tokens[k], code, error))
        return false;
      putBoth(r, code, 4);
    }
    return true;
  }
  if (field == "pstring" || field == "cstring" || field == "padstring" || field == "file") {
    if (tokens.size() != 2 || tokens[1].kind != TokenKind::Text) {
      error = "field '" + field + "' takes one quoted text";
      return false;
    }
    const std::string &text = tokens[1].text;
    if (field == "pstring") {
      if (text.size() > 255) {
        error = "a pstring holds at most 255 bytes";
        return false;
      }
      putBoth(r, text.size(), 1);
      putBytes(r, text);
    } else if (field == "cstring" || field == "padstring") {
      if (text.find('\0') != std::string::npos) {
        error = "a " + field + " cannot hold a zero byte";
        return false;
      }
      putBytes(r, text);
      putBoth(r, 0, 1);
      if (field == "padstring" && text.size() % 2 == 0)
        putBoth(r, 0, 1); // text and zero byte padded to an even length
    } else {
      std::string bytes;
      std::string path = text.empty() || text[0] == '/' ? text : baseDir + "/" + text;
      bool read = ReadFile(path, bytes);
      for (size_t k = 0; !read && !text.empty() && text[0] != '/' && k < dataDirs.size(); ++k)
        read = ReadFile(dataDirs[k] + "/" + text, bytes);
      if (!read) {
        error = "cannot read '" + path + "'";
        return false;
      }
      putBytes(r, bytes);
    }
    return true;
  }
  if (field == "packed") {
    // The bytes of the field that follows, as an ExpandDataBytes block.
    Resource inner;
    std::vector<Token> rest(tokens.begin() + 1, tokens.end());
    if (!parseField(rest, baseDir, dataDirs, inner, error))
      return false;
    if (!packBytes(inner.bigEndian, r.bigEndian) || !packBytes(inner.littleEndian, r.littleEndian)) {
      error = "the data cannot be packed";
      return false;
    }
    return true;
  }
  if (field == "hex") {
    std::string digits;
    for (size_t k = 1; k < tokens.size(); ++k) {
      if (tokens[k].kind != TokenKind::Word) {
        error = "field 'hex' takes hexadecimal digits";
        return false;
      }
      digits += tokens[k].text;
    }
    if (digits.size() % 2 != 0) {
      error = "field 'hex' needs whole bytes (an even number of digits)";
      return false;
    }
    std::string bytes;
    for (size_t k = 0; k < digits.size(); k += 2) {
      int hi = hexValue(digits[k]), lo = hexValue(digits[k + 1]);
      if (hi < 0 || lo < 0) {
        error = "field 'hex' takes hexadecimal digits";
        return false;
      }
      bytes += char(hi * 16 + lo);
    }
    putBytes(r, bytes);
    return true;
  }
  error = "unknown field '" + field + "'";
  return false;
}

// The header line: resource 'TYPE' ID [mac|win] ["name"].
bool parseHeader(const std::vector<Token> &tokens, Resource &r, std::string &error) {
  if (tokens.size() < 3) {
    error = "expected: resource 'TYPE' ID [mac|win] [\"name\"]";
    return false;
  }
  int64_t id;
  if (!parseCode(tokens[1], r.type, error) || !parseNumber(tokens[2], -32768, 32767, id, error))
    return false;
  r.id = int32_t(id);
  size_t k = 3;
  if (k < tokens.size() && tokens[k].kind == TokenKind::Word) {
    if (tokens[k].text == "mac")
      r.target = Target::Mac;
    else if (tokens[k].text == "win")
      r.target = Target::Win;
    else {
      error = "unknown program '" + tokens[k].text + "' (mac or win)";
      return false;
    }
    ++k;
  }
  if (k < tokens.size() && tokens[k].kind == TokenKind::Text) {
    if (tokens[k].text.size() > 255) {
      error = "a resource name holds at most 255 bytes";
      return false;
    }
    r.name = tokens[k].text;
    ++k;
  }
  if (k != tokens.size()) {
    error = "unexpected text after the resource header";
    return false;
  }
  r.isStringList = r.type == kTypeStringList || r.type == kTypeString;
  r.isMenu = r.type == kTypeMenu;
  return true;
}

// One line of a 'MENU' body:
//   title "text"
//   item "text" [command N] [key "K"] [mark N] [submenu] [disabled]
//   separator
bool parseMenuLine(const std::vector<Token> &tokens, Resource &r, std::string &error) {
  const Token &first = tokens[0];
  if (first.kind == TokenKind::Word && first.text == "title") {
    if (r.hasTitle || !r.menuItems.empty()) {
      error = "the title comes once, before the items";
      return false;
    }
    if (tokens.size() != 2 || tokens[1].kind != TokenKind::Text || tokens[1].text.size() > 255) {
      error = "title takes one quoted text of at most 255 bytes";
      return false;
    }
    r.menuTitle = tokens[1].text;
    r.hasTitle = true;
    return true;
  }
  if (!r.hasTitle) {
    error = "a 'MENU' begins with its title";
    return false;
  }
  MenuItemSource item;
  if (first.kind == TokenKind::Word && first.text == "separator") {
    if (tokens.size() != 1) {
      error = "unexpected text after 'separator'";
      return false;
    }
    item.text = "-";
    item.enabled = false;
    r.menuItems.push_back(item);
    return true;
  }
  if (first.kind != TokenKind::Word || first.text != "item") {
    error = "a 'MENU' holds title, item and separator lines";
    return false;
  }
  if (tokens.size() < 2 || tokens[1].kind != TokenKind::Text || tokens[1].text.empty() ||
      tokens[1].text.size() > 255) {
    error = "item takes its text first (1 to 255 bytes)";
    return false;
  }
  item.text = tokens[1].text;
  for (size_t k = 2; k < tokens.size(); ++k) {
    const Token &t = tokens[k];
    bool hasValue = k + 1 < tokens.size();
    int64_t v;
    if (t.kind == TokenKind::Word && t.text == "command" && hasValue) {
      if (!parseNumber(tokens[++k], 0, 65535, v, error))
        return false;
      item.command = uint16_t(v);
    } else if (t.kind == TokenKind::Word && t.text == "mark" && hasValue) {
      if (!parseNumber(tokens[++k], 0, 255, v, error))
        return false;
      item.mark = uint8_t(v);
    } else if (t.kind == TokenKind::Word && t.text == "key" && hasValue) {
      const Token &key = tokens[++k];
      if (key.kind != TokenKind::Text || key.text.size() != 1) {
        error = "key takes one character in double quotes";
        return false;
      }
      item.key = uint8_t(key.text[0]);
    } else if (t.kind == TokenKind::Word && t.text == "submenu") {
      item.submenu = true;
    } else if (t.kind == TokenKind::Word && t.text == "disabled") {
      item.enabled = false;
    } else {
      error = "unknown item option '" + t.text + "' (command N, key \"K\", mark N, submenu, "
              "disabled)";
      return false;
    }
  }
  if (item.submenu && item.command == 0) {
    error = "a submenu item names its 'MENU' with its command";
    return false;
  }
  r.menuItems.push_back(item);
  return true;
}

// The 'MENU' data (big-endian): i16 id, i16 width and height (0: computed),
// i16 definition id (0: standard), i16 filler, u32 enable flags (bit 0 the
// menu, bit k item k; items above 31 are always enabled), the title as a
// length-byte string, each item as its length-byte text, icon, key, mark
// and style bytes, and a final 0 byte. Then the 'XMnu' of the same number:
// per item, u16 command and u16 flags (bit 0: submenu).
void finishMenu(Resource &menu, std::vector<Resource> &out) {
  uint32_t enable = 1;
  for (size_t k = 0; k < menu.menuItems.size() && k < 31; ++k)
    if (menu.menuItems[k].enabled)
      enable |= uint32_t(1) << (k + 1);
  std::vector<uint8_t> &data = menu.bigEndian;
  putBig(data, uint16_t(int16_t(menu.id)), 2);
  putBig(data, 0, 8); // width, height, definition, filler
  putBig(data, enable, 4);
  data.push_back(uint8_t(menu.menuTitle.size()));
  data.insert(data.end(), menu.menuTitle.begin(), menu.menuTitle.end());
  bool mac = menu.target != Target::Win;
  Resource commands;
  commands.type = kTypeMenuCommands;
  commands.id = menu.id;
  commands.target = Target::Mac;
  commands.origin = menu.origin;
  for (const MenuItemSource &item : menu.menuItems) {
    data.push_back(uint8_t(item.text.size()));
    data.insert(data.end(), item.text.begin(), item.text.end());
    data.insert(data.end(), {0, item.key, item.mark, 0});
    putBig(commands.bigEndian, item.command, 2);
    putBig(commands.bigEndian, item.submenu ? 1 : 0, 2);
  }
  data.push_back(0);
  out.push_back(std::move(menu));
  if (mac)
    out.push_back(std::move(commands));
}

// --- Windows resource script ---------------------------------------------

// A byte string in resource-script syntax: quotes doubled, backslashes and
// anything outside printable ASCII as three-digit octal escapes.
std::string scriptText(std::string_view bytes) {
  std::string s = "\"";
  for (unsigned char c : bytes) {
    if (c == '"')
      s += "\"\"";
    else if (c == '\\')
      s += "\\\\";
    else if (c >= 0x20 && c < 0x7F)
      s += char(c);
    else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      s += esc;
    }
  }
  return s + "\"";
}

// The string table entries of a 'STR#' (id + k - 1 for item k) or 'STR '
// (entry id).
std::vector<std::pair<int32_t, const std::string *>> tableEntries(const Resource &r) {
  std::vector<std::pair<int32_t, const std::string *>> entries;
  for (size_t k = 0; k < r.strings.size(); ++k)
    entries.push_back({r.id + int32_t(k), &r.strings[k]});
  return entries;
}

bool forMac(const Resource &r) { return r.target != Target::Win; }
bool forWin(const Resource &r) { return r.target != Target::Mac; }

std::string upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return s;
}

// The menu numbers of an 'MBAR' (u16 count, then the numbers), or false
// when its data are not that.
bool menuBarMenus(const Resource &r, std::vector<uint16_t> &menus) {
  const std::vector<uint8_t> &d = r.bigEndian;
  if (d.size() < 2 || d.size() != 2 + 2 * size_t(d[0] << 8 | d[1]))
    return false;
  menus.clear();
  for (size_t k = 2; k < d.size(); k += 2)
    menus.push_back(uint16_t(d[k] << 8 | d[k + 1]));
  return true;
}

// The side of the square icon of an 'ics#' (16) or 'ICN#' (32), else 0.
int iconSide(const Resource &r) {
  return r.type == kTypeSmallIcon ? 16 : r.type == kTypeLargeIcon ? 32 : 0;
}

// The Windows resource a declaration becomes: the kind that has a statement
// of its own in the script (RT_MENU for menus and menu bars), or the type's
// own name for data; Windows ignores the case of type names.
std::string windowsKind(const Resource &r) {
  if (r.type == kTypeMenu || r.type == kTypeMenuBar)
    return "#RT_MENU";
  if (iconSide(r))
    return "#RT_GROUP_ICON " + fourCharName(r.type); // 'ics#' and 'ICN#' N share group N
  if (r.type == kTypeBitmap)
    return "#RT_BITMAP";
  return upper(fourCharName(r.type));
}

// A 'BMAP' (u16 width, u16 height, then the rows from the top, each padded
// to 16 bits, bit 1 the ink) as its width, height and rows; false when its
// data are not that.
bool bitmapRows(const Resource &r, int &width, int &height, const uint8_t *&rows) {
  const std::vector<uint8_t> &d = r.bigEndian;
  if (d.size() < 4)
    return false;
  width = d[0] << 8 | d[1];
  height = d[2] << 8 | d[3];
  rows = d.data() + 4;
  return width > 0 && height > 0 && d.size() == 4 + size_t((width + 15) / 16 * 2) * height;
}

// What Windows cannot take of an icon or a bitmap, or "".
std::string windowsImageFault(const Resource &r) {
  if (int side = iconSide(r))
    return r.bigEndian.size() == size_t(side * side / 4)
               ? ""
               : "an icon holds " + std::to_string(side) + " image rows and " +
                     std::to_string(side) + " mask rows of " + std::to_string(side) + " bits";
  int width, height;
  const uint8_t *rows;
  return bitmapRows(r, width, height, rows)
             ? ""
             : "a 'BMAP' holds a u16 width and height, then its rows of whole 16-bit words";
}

// What Windows cannot take of a menu or menu bar, or "".
std::string windowsMenuFault(const Resource &r) {
  if (r.type == kTypeMenuBar) {
    std::vector<uint16_t> menus;
    if (!menuBarMenus(r, menus) || menus.empty())
      return "an 'MBAR' holds a u16 count and then that many menu numbers";
    for (uint16_t id : menus)
      if (id == 0)
        return "Windows menu numbers start at 1";
    return "";
  }
  for (const MenuItemSource &item : r.menuItems) {
    if (item.mark != 0)
      return "a Windows menu item takes no mark";
    if (item.text.find('`') != std::string::npos)
      return "a Windows menu text cannot hold a back quote (it starts the key)";
    if (item.submenu && item.command == 0)
      return "a submenu item names its 'MENU' with its command";
  }
  return "";
}

// A 'MENU' as RT_MENU: one popup whose text is the title. An item's text is
// followed by a back quote and its key; its id is its command number; a
// submenu item is disabled but not grayed (INACTIVE) and its id names the
// RT_MENU of its submenu; a disabled item is grayed.
void writeMenu(std::ostream &s, const Resource &r) {
  s << "\n" << r.id << " MENU\nBEGIN\n  POPUP " << scriptText(r.menuTitle) << "\n  BEGIN\n";
  for (const MenuItemSource &item : r.menuItems) {
    if (item.text == "-" && !item.enabled) {
      s << "    MENUITEM SEPARATOR\n";
      continue;
    }
    std::string text = item.text;
    if (item.key)
      text += std::string("`") + char(item.key);
    s << "    MENUITEM " << scriptText(text) << ", " << item.command;
    if (item.submenu)
      s << ", INACTIVE";
    else if (!item.enabled)
      s << ", GRAYED";
    s << "\n";
  }
  s << "  END\nEND\n";
}

// An 'MBAR' as RT_MENU: one item per menu, with an empty text and the
// menu's RT_MENU number as its id.
void writeMenuBar(std::ostream &s, const Resource &r) {
  std::vector<uint16_t> menus;
  (void)menuBarMenus(r, menus); // checked by CheckResources
  s << "\n" << r.id << " MENU\nBEGIN\n";
  for (uint16_t id : menus)
    s << "  MENUITEM \"\", " << id << "\n";
  s << "END\n";
}

// Raw data in resource-script syntax: one quoted string per 32 bytes.
void writeData(std::ostream &s, const std::vector<uint8_t> &data) {
  constexpr size_t kBytesPerLine = 32;
  if (data.empty())
    s << "  \"\"\n";
  for (size_t k = 0; k < data.size(); k += kBytesPerLine) {
    size_t n = std::min(kBytesPerLine, data.size() - k);
    s << "  " << scriptText({reinterpret_cast<const char *>(data.data()) + k, n}) << "\n";
  }
}

void putInfoHeader(std::vector<uint8_t> &out, int width, int height, int bitCount,
                   uint32_t imageSize, uint32_t colours) {
  putLittle(out, 40, 4);         // header size
  putLittle(out, uint32_t(width), 4);
  putLittle(out, uint32_t(height), 4); // positive: rows from the bottom
  putLittle(out, 1, 2);          // planes
  putLittle(out, uint32_t(bitCount), 2);
  putLittle(out, 0, 4);          // uncompressed
  putLittle(out, imageSize, 4);
  putLittle(out, 0, 8);          // pixels per metre, both ways
  putLittle(out, colours, 4);    // colours used
  putLittle(out, 0, 4);          // colours important: all
}

bool bit(const uint8_t *rows, size_t rowBytes, int x, int y) {
  return (rows[size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

} // namespace

std::vector<uint8_t> WindowsIconImage(const Resource &r) {
  int side = iconSide(r);
  size_t rowBytes = size_t(side / 8), dibRow = size_t((side + 31) / 32 * 4);
  const uint8_t *image = r.bigEndian.data(), *mask = image + rowBytes * side;
  std::vector<uint8_t> out;
  putInfoHeader(out, side, 2 * side, 1, uint32_t(2 * dibRow * side), 2);
  putLittle(out, 0x000000, 4); // 0 black
  putLittle(out, 0xFFFFFF, 4); // 1 white
  for (int pass = 0; pass < 2; ++pass)
    for (int y = side - 1; y >= 0; --y) {
      std::vector<uint8_t> row(dibRow, 0);
      for (int x = 0; x < side; ++x) {
        bool opaque = bit(mask, rowBytes, x, y);
        bool set = pass == 0 ? opaque && !bit(image, rowBytes, x, y) : !opaque;
        if (set)
          row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      }
      out.insert(out.end(), row.begin(), row.end());
    }
  return out;
}

namespace {

// The icon groups (RT_GROUP_ICON) of the 'ics#' and 'ICN#' resources, one
// group per number with an image (RT_ICON) per size; the images are
// numbered from 1 in script order.
void writeIcons(std::ostream &s, const std::vector<Resource> &resources) {
  std::map<int32_t, std::vector<const Resource *>> groups;
  for (const Resource &r : resources)
    if (forWin(r) && iconSide(r))
      groups[r.id].push_back(&r);
  uint16_t imageId = 0;
  for (auto &[id, icons] : groups) {
    std::vector<uint8_t> directory;
    putLittle(directory, 0, 2);            // reserved
    putLittle(directory, 1, 2);            // icons
    putLittle(directory, icons.size(), 2);
    for (const Resource *r : icons) {
      std::vector<uint8_t> image = WindowsIconImage(*r);
      ++imageId;
      s << "\n// Image " << imageId << " of icon " << id << ": '" << fourCharName(r->type)
        << "' " << id << ".\n" << imageId << " 3\nBEGIN\n";
      writeData(s, image);
      s << "END\n";
      int side = iconSide(*r);
      directory.insert(directory.end(), {uint8_t(side), uint8_t(side), 2, 0});
      putLittle(directory, 1, 2);          // planes
      putLittle(directory, 1, 2);          // bits per pixel
      putLittle(directory, image.size(), 4);
      putLittle(directory, imageId, 2);
    }
    s << "\n// Icon " << id << ".\n" << id << " 14\nBEGIN\n";
    writeData(s, directory);
    s << "END\n";
  }
}

} // namespace

std::vector<uint8_t> WindowsBitmapData(const Resource &r) {
  int width = 0, height = 0;
  const uint8_t *rows = nullptr;
  if (!bitmapRows(r, width, height, rows))
    return {};
  size_t rowBytes = size_t((width + 15) / 16 * 2), dibRow = size_t((width + 31) / 32 * 4);
  std::vector<uint8_t> dib;
  putInfoHeader(dib, width, height, 1, uint32_t(dibRow * height), 2);
  putLittle(dib, 0xFFFFFF, 4); // 0 white
  putLittle(dib, 0x000000, 4); // 1 black
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t *row = rows + rowBytes * size_t(y);
    dib.insert(dib.end(), row, row + rowBytes);
    dib.insert(dib.end(), dibRow - rowBytes, 0);
  }
  return dib;
}

namespace {

// A 'BMAP' as RT_BITMAP.
void writeBitmap(std::ostream &s, const Resource &r) {
  s << "\n" << r.id << " 2\nBEGIN\n";
  writeData(s, WindowsBitmapData(r));
  s << "END\n";
}

} // namespace

// --- Reading the source text -------------------------------------------------

bool ReadFile(const std::string &path, std::string &bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool ParseSource(std::string_view text, const std::string &path, const std::string &baseDir,
                 std::vector<Resource> &out, std::string &error,
                 const std::vector<std::string> &dataDirs) {
  int lineNo = 0;
  bool inResource = false;
  Resource current;
  size_t pos = 0;
  auto fail = [&](const std::string &message) {
    error = path + ":" + std::to_string(lineNo) + ": " + message;
    return false;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    std::vector<Token> tokens;
    std::string message;
    if (!tokenize(line, tokens, message))
      return fail(message);
    if (tokens.empty())
      continue;
    bool keyword = tokens[0].kind == TokenKind::Word;
    if (!inResource) {
      if (!keyword || tokens[0].text != "resource")
        return fail("expected a resource declaration");
      current = Resource{};
      current.origin = path + ":" + std::to_string(lineNo);
      if (!parseHeader(tokens, current, message))
        return fail(message);
      inResource = true;
      continue;
    }
    if (keyword && tokens[0].text == "end") {
      if (tokens.size() != 1)
        return fail("unexpected text after 'end'");
      if (current.type == kTypeString && current.strings.size() != 1)
        return fail("a 'STR ' resource holds exactly one text");
      if (current.isMenu && !current.hasTitle)
        return fail("a 'MENU' needs a title");
      inResource = false;
      if (current.isMenu)
        finishMenu(current, out);
      else
        out.push_back(std::move(current));
      continue;
    }
    if (keyword && tokens[0].text == "resource")
      return fail("'end' is missing before this declaration");
    if (current.isStringList) {
      if (tokens.size() != 1 || tokens[0].kind != TokenKind::Text)
        return fail("a string list holds one quoted text per line");
      if (tokens[0].text.size() > 255)
        return fail("a text holds at most 255 bytes");
      if (current.strings.size() == 65535)
        return fail("a string list holds at most 65535 texts");
      current.strings.push_back(tokens[0].text);
      continue;
    }
    if (current.isMenu) {
      if (!parseMenuLine(tokens, current, message))
        return fail(message);
      continue;
    }
    if (!parseField(tokens, baseDir, dataDirs, current, message))
      return fail(message);
  }
  if (inResource) {
    ++lineNo;
    return fail("'end' is missing at the end of the file");
  }
  return true;
}

// --- Checking a set of resources -----------------------------------------------

bool CheckResources(const std::vector<Resource> &resources, std::string &error) {
  std::map<std::pair<uint32_t, int32_t>, const Resource *> mac;
  std::map<std::pair<std::string, int32_t>, const Resource *> win;
  std::map<int32_t, const Resource *> table;
  for (const Resource &r : resources) {
    std::string what = "'" + fourCharName(r.type) + "' " + std::to_string(r.id);
    if (forMac(r)) {
      auto [it, added] = mac.insert({{r.type, r.id}, &r});
      if (!added) {
        error = r.origin + ": " + what + " is already declared at " + it->second->origin;
        return false;
      }
    }
    if (!forWin(r))
      continue;
    if (!r.isStringList) {
      // Windows resource type names ignore case, so 'XDlg' and 'XDLG' are one type.
      for (char c : fourCharName(r.type))
        if (c < 0x21 || c > 0x7E || c == '"') {
          error = r.origin + ": " + what + " has no Windows type name (printable, no blanks)";
          return false;
        }
      if (r.id < 1) {
        error = r.origin + ": " + what + ": Windows resource numbers start at 1";
        return false;
      }
      std::string fault;
      if (r.isMenu || r.type == kTypeMenuBar)
        fault = windowsMenuFault(r);
      else if (iconSide(r) || r.type == kTypeBitmap)
        fault = windowsImageFault(r);
      if (!fault.empty()) {
        error = r.origin + ": " + what + ": " + fault;
        return false;
      }
      auto [it, added] = win.insert({{windowsKind(r), r.id}, &r});
      if (!added) {
        error = r.origin + ": " + what + " is the same Windows resource as " + it->second->origin;
        return false;
      }
      continue;
    }
    for (auto [entry, text] : tableEntries(r)) {
      if (entry < 0 || entry > 65535) {
        error = r.origin + ": " + what + " needs string table entry " + std::to_string(entry) +
                ", outside 0-65535";
        return false;
      }
      auto [it, added] = table.insert({entry, &r});
      if (!added) {
        error = r.origin + ": " + what + " needs string table entry " + std::to_string(entry) +
                ", already taken by " + it->second->origin;
        return false;
      }
    }
  }
  return true;
}

// --- The Mac resource image ------------------------------------------------------

std::vector<uint8_t> MacResourceData(const Resource &r) {
  if (!r.isStringList)
    return r.bigEndian;
  std::vector<uint8_t> data;
  if (r.type == kTypeStringList)
    putBig(data, r.strings.size(), 2);
  for (const std::string &s : r.strings) {
    data.push_back(uint8_t(s.size()));
    data.insert(data.end(), s.begin(), s.end());
  }
  return data;
}

// Layout (every number big-endian, offsets from the start of the image):
//   0  u32 magic 'VXrf'   4  u16 version 1   6  u16 count n
//   8  n index entries of 20 bytes:
//        +0 u32 type  +4 i16 id  +6 u16 reserved (0)
//        +8 u32 name offset (0: no name; else a length-byte string)
//        +12 u32 data offset  +16 u32 data length
//   then the data of each resource, then the names.
std::vector<uint8_t> BuildMacImage(const std::vector<Resource> &resources) {
  std::vector<const Resource *> chosen;
  for (const Resource &r : resources)
    if (forMac(r))
      chosen.push_back(&r);
  std::vector<uint8_t> image, data, names;
  putBig(image, kImageMagic, 4);
  putBig(image, kImageVersion, 2);
  putBig(image, chosen.size(), 2);
  uint32_t dataStart = kImageHeaderSize + kImageEntrySize * uint32_t(chosen.size());
  std::vector<uint32_t> dataOffsets;
  for (const Resource *r : chosen) {
    dataOffsets.push_back(dataStart + uint32_t(data.size()));
    std::vector<uint8_t> bytes = MacResourceData(*r);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  uint32_t namesStart = dataStart + uint32_t(data.size());
  for (size_t k = 0; k < chosen.size(); ++k) {
    const Resource &r = *chosen[k];
    putBig(image, r.type, 4);
    putBig(image, uint16_t(int16_t(r.id)), 2);
    putBig(image, 0, 2);
    if (r.name.empty()) {
      putBig(image, 0, 4);
    } else {
      putBig(image, namesStart + names.size(), 4);
      names.push_back(uint8_t(r.name.size()));
      names.insert(names.end(), r.name.begin(), r.name.end());
    }
    putBig(image, dataOffsets[k], 4);
    putBig(image, MacResourceData(r).size(), 4);
  }
  image.insert(image.end(), data.begin(), data.end());
  image.insert(image.end(), names.begin(), names.end());
  return image;
}

std::string EmbeddedImageSource(const std::vector<uint8_t> &image) {
  std::ostringstream s;
  s << "// The Mac program's resource image, read by the stand-in's Resource Manager.\n"
       "// Made by rescomp from resources/*.rsrc.txt: edit those, not this file.\n"
       "#include <cstddef>\n\n"
       "extern const unsigned char gResourceImage[];\n"
       "extern const size_t gResourceImageSize;\n\n"
       "alignas(4) const unsigned char gResourceImage[] = {";
  for (size_t k = 0; k < image.size(); ++k) {
    if (k % 16 == 0)
      s << "\n ";
    char byte[8];
    std::snprintf(byte, sizeof byte, " 0x%02X,", image[k]);
    s << byte;
  }
  s << "\n};\n\nconst size_t gResourceImageSize = sizeof gResourceImage;\n";
  return s.str();
}

// --- Windows resource script -------------------------------------------------------

std::string WindowsScript(const std::vector<Resource> &resources) {
  std::ostringstream s;
  s << "// The Windows program's resources. Made by rescomp from resources/*.rsrc.txt:\n"
       "// edit those, not this file.\n"
       "#pragma code_page(1252)\n";
  std::map<int32_t, const std::string *> table;
  for (const Resource &r : resources)
    if (forWin(r) && r.isStringList)
      for (auto [entry, text] : tableEntries(r))
        table[entry] = text;
  if (!table.empty()) {
    s << "\nSTRINGTABLE\nBEGIN\n";
    for (auto [entry, text] : table)
      s << "  " << entry << ", " << scriptText(*text) << "\n";
    s << "END\n";
  }
  for (const Resource &r : resources) {
    if (!forWin(r) || r.isStringList)
      continue;
    if (r.isMenu) {
      writeMenu(s, r);
      continue;
    }
    if (r.type == kTypeMenuBar) {
      writeMenuBar(s, r);
      continue;
    }
    if (iconSide(r))
      continue; // written as icon groups below
    if (r.type == kTypeBitmap) {
      writeBitmap(s, r);
      continue;
    }
    s << "\n" << r.id << " \"" << fourCharName(r.type) << "\"\nBEGIN\n";
    writeData(s, r.littleEndian);
    s << "END\n";
  }
  writeIcons(s, resources);
  return s.str();
}

} // namespace rescomp

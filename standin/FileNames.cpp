// FileNames.cpp - the stand-in's text conversions for item names: HFS names
// (UTF-16) against host names (UTF-8), MacRoman, and case folding.
#include "standin/FilesPrivate.h"

namespace standin {

namespace {

// MacRoman 0x80-0xFF in UTF-16; 0x00-0x7F are ASCII.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

// One code unit always maps to one code unit, so folding keeps the length. Folding a folded
// character changes nothing, and surrogates pass through as they are.
char16_t foldChar(char16_t c) {
  if (c >= u'A' && c <= u'Z')
    return c + 0x20;
  if (c < 0x80)
    return c;
  // Latin-1: À-Þ except ×.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return c + 0x20;
  // Latin Extended-A: pairs of capital and small letters.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c | 1;
  // In these two ranges the capitals are odd and the small letters even, the reverse of the ranges
  // above: 0x139 becomes 0x13A, and 0x13A stays.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) ? c + 1 : c;
  // The small form of this capital lies back in Latin-1, outside the pairs.
  if (c == 0x178)
    return 0xFF;
  // Greek and Cyrillic capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
    return c + 0x20;
  if (c >= 0x410 && c <= 0x42F)
    return c + 0x20;
  // These Cyrillic capitals lie 0x50 below their small letters, not 0x20: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F)
    return c + 0x50;
  // Small letters and characters of other scripts stay as they are, so names differing only in
  // those scripts' case count as different.
  return c;
}

} // namespace

// The lead byte gives the length n and the first bits, and each further byte adds six. C3 A9 gives
// 3 << 6 | 0x29 = 0xE9. On false, out may hold the part converted so far.
bool utf8ToUtf16(std::string_view in, std::u16string *out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    auto b = uint8_t(in[i]);
    uint32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      n = 4;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input is refused before its missing bytes are read.
    if (i + n > in.size())
      return false;
    for (size_t k = 1; k < n; ++k) {
      auto c = uint8_t(in[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Refuse overlong forms, surrogates and values beyond Unicode.
    static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF would decode to 0x2F, a slash, but two bytes must give at least 0x80, so it is
    // refused.
    if (cp < kMinimum[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    // Values above 0xFFFF need a surrogate pair. 0x1F600 less 0x10000 is 0xF600, which splits into
    // D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(char16_t(0xD800 + (cp >> 10)));
      out->push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(char16_t(cp));
    }
    i += n;
  }
  return true;
}

// Surrogate pairs are joined before encoding, and an unpaired one makes the whole conversion fail.
// As in utf8ToUtf16, out may then hold a partial result.
bool utf16ToUtf8(std::u16string_view in, std::string *out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
        return false;
      // The ++i consumes the low surrogate, so the loop does not meet it again as a lone one. D83D
      // DE00 gives 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return false;
    }
    if (cp < 0x80) {
      out->push_back(char(cp));
    } else if (cp < 0x800) {
      out->push_back(char(0xC0 | (cp >> 6)));
      out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // 0x20AC takes this branch and becomes E2 82 AC.
      out->push_back(char(0xE0 | (cp >> 12)));
      out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(char(0xF0 | (cp >> 18)));
      out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// This cannot fail, since each of the 256 byte values has an entry. 0x8E reads index 14 of the
// table and gives 0x00E9.
std::u16string macRomanToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char ch : in) {
    // The cast matters where char is signed, because bytes from 0x80 up would otherwise be
    // negative and pass the ASCII test.
    auto b = uint8_t(ch);
    out.push_back(b < 0x80 ? char16_t(b) : kMacRomanHigh[b - 0x80]);
  }
  return out;
}

// This inverts macRomanToUtf16 by searching the same table. Characters are matched singly, so an
// "e" followed by the combining accent 0x0301 fails, while 0x00E9 works.
bool utf16ToMacRoman(std::u16string_view in, std::string *out) {
  out->clear();
  for (char16_t c : in) {
    if (c < 0x80) {
      out->push_back(char(c));
      continue;
    }
    int found = -1;
    for (int k = 0; k < 128; ++k)
      if (kMacRomanHigh[k] == c) {
        found = k;
        break;
      }
    if (found < 0)
      return false;
    out->push_back(char(0x80 + found));
  }
  return true;
}

// The result is a key for comparing, not a name to show. Both sides of a comparison must be
// folded.
std::u16string foldCase(std::u16string_view in) {
  std::u16string out(in);
  for (char16_t &c : out)
    c = foldChar(c);
  return out;
}

// A slash is legal in an HFS name and a colon in a host name, so the two are exchanged: "a/b" is
// stored as "a:b". The limit of 255 counts UTF-16 units, not host bytes.
bool hfsToHost(std::u16string_view hfs, std::string *host) {
  if (hfs.empty() || hfs.size() > 255)
    return false;
  // The host gives these two names a meaning of their own, the folder itself and its parent.
  if (hfs == u"." || hfs == u"..")
    return false;
  std::u16string swapped(hfs);
  for (char16_t &c : swapped) {
    // A colon has no HFS meaning inside a name, and a zero would end the C string that the host
    // calls receive.
    if (c == u':' || c == 0)
      return false;
    if (c == u'/')
      c = u':';
  }
  return utf16ToUtf8(swapped, host);
}

// The reverse of hfsToHost. A host name that is not valid UTF-8 or exceeds 255 units has no HFS
// form. On false, hfs may already have been changed.
bool hostToHfs(std::string_view host, std::u16string *hfs) {
  if (!utf8ToUtf16(host, hfs) || hfs->size() > 255)
    return false;
  for (char16_t &c : *hfs)
    if (c == u':')
      c = u'/';
  return true;
}

} // namespace standin

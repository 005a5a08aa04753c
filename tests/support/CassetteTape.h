// CassetteTape.h - the client's tape bytes, built in tests independently of
// the engine: blocks, gaps, name blocks and whole cassette images.
//
// A block on tape is 0x55, the sync byte 0x3C, its type, its length, the
// data, the checksum (type + length + data, modulo 256) and 0x55. Header-
// only, so that the support library needs nothing of the engine's library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

using TapeBytes = std::vector<uint8_t>;

/// One block; checksumError is added to its checksum byte (0: a good block).
inline TapeBytes TapeBlock(uint8_t type, const TapeBytes &data, int checksumError = 0) {
  TapeBytes out = {0x55, 0x3C, type, uint8_t(data.size())};
  uint8_t sum = uint8_t(type + data.size());
  for (uint8_t b : data)
    sum = uint8_t(sum + b);
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(uint8_t(sum + checksumError));
  out.push_back(0x55);
  return out;
}

/// The end block.
inline TapeBytes TapeEndBlock() { return TapeBlock(0xFF, {}); }

/// A gap: 127 zeros (".cas" images) and 128 bytes of 0x55.
inline TapeBytes TapeGap(bool zeros) {
  TapeBytes out(zeros ? 127 : 0, 0x00);
  out.insert(out.end(), 128, 0x55);
  return out;
}

/// The 15 bytes of a name block: the name (8 characters, as given), the file
/// type, the ASCII and gap flags, exec and load addresses big-endian.
inline TapeBytes TapeNameData(const char *name8, uint8_t fileType, uint8_t asciiFlag,
                              uint8_t gapFlag, uint16_t exec, uint16_t load) {
  return {uint8_t(name8[0]), uint8_t(name8[1]), uint8_t(name8[2]), uint8_t(name8[3]),
          uint8_t(name8[4]), uint8_t(name8[5]), uint8_t(name8[6]), uint8_t(name8[7]),
          fileType,          asciiFlag,         gapFlag,           uint8_t(exec >> 8),
          uint8_t(exec),     uint8_t(load >> 8), uint8_t(load)};
}

/// The data blocks of data, in pieces of 255 bytes, each followed by gapAfter.
inline TapeBytes TapeDataBlocks(const TapeBytes &data, const TapeBytes &gapAfter = {}) {
  TapeBytes out;
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    TapeBytes block = TapeBlock(0x01, TapeBytes(data.begin() + long(at), data.begin() + long(at + n)));
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), gapAfter.begin(), gapAfter.end());
  }
  return out;
}

/// A cassette image of continuous blocks: gap, name block, gap, data blocks,
/// end block.
inline TapeBytes TapeImage(const TapeBytes &nameData, const TapeBytes &data, bool zeros) {
  TapeBytes out;
  for (const TapeBytes &part : {TapeGap(zeros), TapeBlock(0x00, nameData), TapeGap(zeros),
                                TapeDataBlocks(data), TapeEndBlock()})
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

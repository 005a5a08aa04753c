// ToolboxFixture.h - shared set-up of the stand-in Toolbox tests: a fresh Toolbox per test, and small helpers.
#pragma once

#include "carbon/Regions.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Every test starts and ends with the stand-in's start state.
class ToolboxTest : public ::testing::Test {
protected:
  void SetUp() override { StandinResetToolbox(); }
  void TearDown() override { StandinResetToolbox(); }
};

// A length-byte string made from a C string (at most 255 characters).
class PString {
public:
  explicit PString(const char *text) {
    size_t n = std::strlen(text);
    bytes_[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(bytes_ + 1, text, bytes_[0]);
  }
  const unsigned char *get() const { return bytes_; }
  operator const unsigned char *() const { return bytes_; }

private:
  unsigned char bytes_[256];
};

inline std::string FromPString(const unsigned char *s) {
  return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

inline bool operator==(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

inline std::ostream &operator<<(std::ostream &out, const Rect &r) {
  return out << "{" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << "}";
}

// The rectangles of a region, top to bottom and left to right.
inline std::vector<Rect> RegionRects(RgnHandle rgn) {
  std::vector<Rect> rects;
  QDRegionToRects(
      rgn, kQDParseRegionFromTopLeft,
      [](UInt16 message, RgnHandle, const Rect *r, void *data) -> OSStatus {
        if (message == kQDRegionToRectsMsgParse)
          static_cast<std::vector<Rect> *>(data)->push_back(*r);
        return 0;
      },
      &rects);
  return rects;
}

// A region made of rectangles; the caller disposes of it.
inline RgnHandle RegionOf(const std::vector<Rect> &rects) {
  RgnHandle rgn = NewRgn();
  RgnHandle piece = NewRgn();
  for (const Rect &r : rects) {
    RectRgn(piece, &r);
    UnionRgn(rgn, piece, rgn);
  }
  DisposeRgn(piece);
  return rgn;
}

// Owns a region for one test.
class RegionGuard {
public:
  explicit RegionGuard(RgnHandle rgn = NewRgn()) : rgn_(rgn) {}
  ~RegionGuard() { DisposeRgn(rgn_); }
  RegionGuard(const RegionGuard &) = delete;
  RegionGuard &operator=(const RegionGuard &) = delete;
  RgnHandle get() const { return rgn_; }
  operator RgnHandle() const { return rgn_; }

private:
  RgnHandle rgn_;
};

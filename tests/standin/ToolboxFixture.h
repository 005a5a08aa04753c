// ToolboxFixture.h - shared set-up of the stand-in Toolbox tests: a fresh Toolbox per test, and small helpers.
#pragma once

#include "carbon/QuickDraw.h"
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

// A fresh port of a given size, current and erased; when the test ends its
// pixels are written as the picture "<prefix>-<test name>.png" in the build
// folder's pictures, for a person to look at.
class PortPictureTest : public ToolboxTest {
protected:
  explicit PortPictureTest(const char *prefix) : prefix_(prefix) {}
  void open(SInt16 width, SInt16 height) {
    port_ = CreateNewPort();
    Rect bounds{0, 0, height, width};
    SetPortBounds(port_, &bounds);
    SetPort(port_);
    EraseRect(&bounds); // make the pixels
  }
  void TearDown() override {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix_ + "-" + test->name();
    if (port_) {
      EXPECT_TRUE(StandinWritePortPNG(port_, StandinPicturePath(name.c_str()).c_str()));
    }
    ToolboxTest::TearDown();
  }

  uint32_t pixel(int x, int y) const { return StandinPixel(port_, x, y); }
  // Darker than mid-grey.
  bool dark(int x, int y) const {
    uint32_t p = pixel(x, y);
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x80;
  }
  // Pixels in r (port coordinates) that are not white.
  int marked(Rect r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += pixel(x, y) != 0xFFFFFF;
    return n;
  }

  CGrafPtr port_ = nullptr;

private:
  std::string prefix_;
};

// IconsWinTest.cpp - icons loaded at the size wanted and cached, icon masks
// read at their real row padding, and icons plotted centred and blended.
#include "carbon/Icons.h"

#include "tests/carbon/BitmapPort.h"
#include "tests/support/TestInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr SInt16 kSystemApplicationIcon = 32512; // IDI_APPLICATION
constexpr SInt16 kSystemInformationIcon = 32516; // IDI_INFORMATION

TEST(IconsWin, ALoadedIconIsCachedAndSharedUntilReleased) {
  int w = 0, h = 0;
  EXPECT_FALSE(VDRBestIconSize(kSystemApplicationIcon, 20, 20, &w, &h)); // no group of ours
  EXPECT_EQ(w, 20);
  VDRIconEntry *first = VDRGetIcon(kSystemApplicationIcon, 32, 32);
  ASSERT_NE(first, nullptr);
  VDRIconEntry *again = VDRGetIcon(kSystemApplicationIcon, 32, 32);
  EXPECT_EQ(again, first);
  VDRIconSize(first, &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  VDRReleaseIcon(again);
  VDRReleaseIcon(first);
  VDRPurgeIconCache();
  EXPECT_EQ(VDRGetIcon(31999, 16, 16), nullptr); // no such icon of the program
}

TEST(IconsWin, MaskRowsAreReadAtTheirThirtyTwoBitPadding) {
  // A 16 x 16 mask as stored in an icon image: bottom-up rows of 4 bytes.
  std::vector<UInt8> stored(16 * 4, 0xEE); // the padding bytes
  for (int row = 0; row < 16; ++row) {
    stored[size_t(row) * 4] = UInt8(row);       // bottom-up: row 0 is the last line
    stored[size_t(row) * 4 + 1] = UInt8(0xA0 + row);
  }
  std::vector<UInt8> packed(16 * 2, 0);
  VDRRepackIconMask(stored.data(), 16, 16, packed.data());
  for (int line = 0; line < 16; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(packed[size_t(line) * 2], UInt8(15 - line));
    EXPECT_EQ(packed[size_t(line) * 2 + 1], UInt8(0xA0 + 15 - line));
  }
}

// The mean brightness of a box of the canvas.
double brightness(const wintest::Canvas &canvas, const Rect &r) {
  double sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = canvas.at(x, y);
      sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
    }
  return sum / (3.0 * (r.bottom - r.top) * (r.right - r.left));
}

TEST(IconsWin, PlottedIconsAreBlendedByTheirTransform) {
  wintest::Canvas canvas(3 * 40, 40);
  canvas.fill(RGB(128, 128, 128));
  const Rect normal = {4, 4, 36, 36}, white = {4, 44, 36, 76}, black = {4, 84, 36, 116};
  {
    BitmapPort port(canvas);
    EXPECT_EQ(PlotIconID(&normal, 1, 0, kSystemInformationIcon), noErr);
    EXPECT_EQ(PlotIconID(&white, 1, 2, kSystemInformationIcon), noErr);
    EXPECT_EQ(PlotIconID(&black, 1, 1, kSystemInformationIcon), noErr);
    EXPECT_EQ(PlotIconID(&normal, 0, 0, 31999), -192); // resNotFound
  }
  EXPECT_TRUE(canvas.writePng(TestPicturePath("icons-plotted")));
  double plain = brightness(canvas, normal);
  EXPECT_NE(plain, 128.0); // something was drawn
  EXPECT_GT(brightness(canvas, white), plain);
  EXPECT_LT(brightness(canvas, black), plain);
}

TEST(IconsWin, ABlendOnAPaletteDisplayLeavesThePortWithTheLayersPalette) {
  VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_NT, 6, true});
  VDRResetScratchDC();
  HPALETTE palette = VDRGetLayerPalette();
  ASSERT_NE(palette, nullptr);
  wintest::Canvas canvas(40, 40);
  {
    BitmapPort port(canvas);
    HDC dc = VDRAcquirePortDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), palette);
    // What a blend through the image list may leave in the DC.
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    const Rect r = {4, 4, 36, 36};
    EXPECT_EQ(PlotIconID(&r, 1, 2, kSystemInformationIcon), noErr);
    EXPECT_EQ(GetCurrentObject(port.record().hdc, OBJ_PAL), palette);
  }
  VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_NT, 6, false});
  VDRResetScratchDC();
}

} // namespace

// WinDrawFixture.h - Windows tests of the drawing layer: the layer set up as the framework's start-up does, and an off-screen window over a 24-bit pixel image, current and white, whose picture is kept in the build folder.
#pragma once

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/TextProcs.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Framework.h"
#include "framework/window/FrameworkTest.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"

#include "tests/carbon/WinPng.h"
#include "tests/support/TestInput.h"

#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <string>

class WinDrawTest : public ::testing::Test {
protected:
  static constexpr int16_t kWidth = 200;
  static constexpr int16_t kHeight = 120;
  static constexpr uint32_t kWhite = 0xFFFFFF;
  static constexpr uint32_t kBlack = 0x000000;

  void SetUp() override {
    if (!gGenPool)
      InitMemoryManager(0, -1);
    VXTestResetFramework();
    TestInputReset();
    if (!VDRGetFrameWindow())
      (void)VDRCreateFrameWindow();
    _vx.scratchPort = CreateNewPort();
    VXSetStdGrafProcs(&_vx.stdGrafProcs);
    VXInitGraf();
    VXInitPixelImages();
    ASSERT_NE(VXInitStyles(), nullptr);
    image = VXCreatePixelImageEx(nullptr, kWidth, kHeight, 24, 0);
    ASSERT_NE(image, nullptr);
    window = VXCreateOffScreenWindow(image, 0, nullptr);
    ASSERT_NE(window, nullptr);
    VXSetWindow(window);
    VXPenNormal();
    VXSetForeColor(kVXColorBlack);
    VXSetBackColor(kVXColorWhite);
  }

  void TearDown() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    writePicture(std::string("draw-") + info->test_suite_name() + "-" + info->name());
    VXSetWindow(nullptr);
    VXDestroyPixelImage(image); // detaches it from the window first
    VXDestroyWindow(window);
    VXTestResetFramework();
  }

  /// The image's pixel at (x, y) as 0x00RRGGBB.
  uint32_t pixel(int x, int y) const {
    VDRReleasePortDC(); // the port's drawing reaches the bitmap
    GdiFlush();
    const auto *row = static_cast<const uint8_t *>(image->bits) + y * VXPixelImageRowBytes(image);
    const uint8_t *p = row + 3 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }

  /// Pixels of a colour within a rectangle of the image.
  int count(uint32_t colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        n += pixel(x, y) == colour;
    return n;
  }

  /// Writes the image as <build folder>/pictures/<name>.png.
  void writePicture(const std::string &name) const {
    wintest::Canvas canvas(kWidth, kHeight);
    VDRReleasePortDC();
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, static_cast<HBITMAP>(image->bitmap));
    BitBlt(canvas.dc(), 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    CreateDirectoryA("pictures", nullptr);
    EXPECT_TRUE(canvas.writePng("pictures/" + name + ".png"));
  }

  VXPixelImage *image = nullptr;
  VXWindow *window = nullptr;
};

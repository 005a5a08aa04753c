// DrawFixture.h - the drawing fixture of both programs: the drawing layer set up as the framework's start-up does, and an off-screen window over a pixel image, current and white, whose picture is kept in the build folder.
//
// What differs by platform (the fresh start, the image's depth, reading a
// pixel and writing the picture) is the platform's part beside this file:
// DrawFixtureMac.h on the stand-in, DrawFixtureWin.h under Wine.
#pragma once

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/TextProcs.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"
#include "foundation/VXTypes.h" // VX_WINDOWS

#if VX_WINDOWS
#include "tests/draw/DrawFixtureWin.h"
#else
#include "tests/draw/DrawFixtureMac.h"
#endif

#include <gtest/gtest.h>

#include <string>

class DrawTest : public ::testing::Test {
protected:
  static constexpr int16_t kWidth = 200;
  static constexpr int16_t kHeight = 120;
  static constexpr uint32_t kWhite = 0xFFFFFF;
  static constexpr uint32_t kBlack = 0x000000;

  void SetUp() override {
    if (!gGenPool)
      InitMemoryManager(0, -1);
    drawfixture::startPlatform();
    _vx.scratchPort = CreateNewPort();
    VXSetStdGrafProcs(&_vx.stdGrafProcs);
    VXInitGraf();
    VXInitPixelImages();
    ASSERT_NE(VXInitStyles(), nullptr);
    image = drawfixture::newImage(kWidth, kHeight);
    ASSERT_NE(image, nullptr);
    window = VXCreateOffScreenWindow(image, 0, nullptr);
    ASSERT_NE(window, nullptr);
    VXSetWindow(window);
    port = window->port;
    VXPenNormal();
    VXSetForeColor(kVXColorBlack);
    VXSetBackColor(kVXColorWhite);
    drawfixture::readyPort(port);
  }

  void TearDown() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    writePicture(std::string(info->test_suite_name()) + "-" + info->name());
    VXSetWindow(nullptr);
    VXDestroyPixelImage(image); // detaches it from the window first
    VXDestroyWindow(window);
    drawfixture::endPlatform();
  }

  /// The image's pixel at (x, y) as 0x00RRGGBB.
  uint32_t pixel(int x, int y) const { return drawfixture::pixel(image, port, x, y); }
  /// How many pixels of row y, from x0 to x1 (exclusive), are not white.
  int inkInRow(int y, int x0 = 0, int x1 = kWidth) const {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      n += pixel(x, y) != kWhite;
    return n;
  }
  int inkInColumn(int x, int y0 = 0, int y1 = kHeight) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      n += pixel(x, y) != kWhite;
    return n;
  }
  int inkIn(const Rect &r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      n += inkInRow(y, r.left, r.right);
    return n;
  }
  /// Pixels of a colour within a rectangle of the image.
  int count(uint32_t colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        n += pixel(x, y) == colour;
    return n;
  }

  /// Keeps the image as a picture named name in the build folder.
  void writePicture(const std::string &name) const { drawfixture::writePicture(image, port, name); }

  VXPixelImage *image = nullptr;
  VXWindow *window = nullptr;
  CGrafPtr port = nullptr;
};

// DrawFixture.h - a drawing fixture: the drawing layer set up as the framework's start-up does, and an off-screen window over a 32-bit pixel image, current and white, whose picture is kept in the build folder.
#pragma once

#include "framework/draw/DrawInterface.h"
#include "framework/draw/PixelImages.h"
#include "framework/draw/QuartzPorts.h"
#include "framework/draw/TextProcs.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"

#include "standin/StandinTest.h"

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
    StandinResetToolbox();
    _vx.scratchPort = CreateNewPort();
    VXSetStdGrafProcs(&_vx.stdGrafProcs);
    VXInitGraf();
    VXInitPixelImages();
    ASSERT_NE(VXInitStyles(), nullptr);
    _mx.quartzAllowed = 1;
    image = VXCreatePixelImageEx(nullptr, kWidth, kHeight, 32, 1, 0);
    ASSERT_NE(image, nullptr);
    window = VXCreateOffScreenWindow(image, 0, nullptr);
    ASSERT_NE(window, nullptr);
    VXSetWindow(window);
    port = window->port;
    StandinFillPixels(port, kWhite);
    VXPenNormal();
    VXSetForeColor(kVXColorBlack);
    VXSetBackColor(kVXColorWhite);
    StandinClearDrawLog();
  }

  void TearDown() override {
    QZReleaseContext();
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    StandinWritePortPNG(port, StandinPicturePath(name.c_str()).c_str());
    VXSetWindow(nullptr);
    VXDestroyPixelImage(image); // detaches it from the window first
    VXDestroyWindow(window);
    VXDestroyWindow(gOffScreenMirrorWindow);
    gOffScreenMirrorWindow = nullptr;
    DisposePort(_vx.scratchPort);
    _vx.scratchPort = nullptr;
    StandinResetToolbox();
  }

  uint32_t pixel(int x, int y) const { return StandinPixel(port, x, y); }
  // How many pixels of row y, from x0 to x1 (exclusive), are not white.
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

  VXPixelImage *image = nullptr;
  VXWindow *window = nullptr;
  CGrafPtr port = nullptr;
};

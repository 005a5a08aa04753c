// DrawFixtureWin.h - the Windows part of the drawing fixture (DrawFixture.h): a fresh framework with its frame window, a 24-bit DIB section read directly, and pictures copied out of its bitmap.
#pragma once

#include "framework/draw/PixelImages.h"

#include "framework/window/FrameworkTest.h"

#include "tests/carbon/WinPng.h"
#include "tests/support/TestInput.h"

#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <string>

namespace drawfixture {

/// The framework and the test input at their start state, with the frame
/// window the program's windows live in.
inline void startPlatform() {
  VXTestResetFramework();
  TestInputReset();
  if (!VDRGetFrameWindow())
    (void)VDRCreateFrameWindow();
}

/// The fixture's image: a 24-bit DIB section, filled white.
inline VXPixelImage *newImage(int16_t width, int16_t height) {
  return VXCreatePixelImageEx(nullptr, width, height, 24, 0);
}

/// Nothing to do: the image is white when made.
inline void readyPort(CGrafPtr) {}

inline uint32_t pixel(const VXPixelImage *image, CGrafPtr, int x, int y) {
  VDRReleasePortDC(); // the port's drawing reaches the bitmap
  GdiFlush();
  const auto *row = static_cast<const uint8_t *>(image->bits) + y * VXPixelImageRowBytes(image);
  const uint8_t *p = row + 3 * x;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

/// The image as <build folder>/pictures/draw-<name>.png.
inline void writePicture(const VXPixelImage *image, CGrafPtr, const std::string &name) {
  const int width = image->width, height = image->height;
  wintest::Canvas canvas(width, height);
  VDRReleasePortDC();
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, static_cast<HBITMAP>(image->bitmap));
  BitBlt(canvas.dc(), 0, 0, width, height, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  EXPECT_TRUE(canvas.writePng(TestPicturePath(("draw-" + name).c_str())));
}

/// Every framework window gone (the fixture's scratch port too).
inline void endPlatform() { VXTestResetFramework(); }

} // namespace drawfixture

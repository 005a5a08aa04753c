// WindowInk.h - what a framework window's port shows: the count of pixels that are not white, and its picture in the build folder.
#pragma once

#include "framework/window/VXWindows.h"

#include "carbon/QuickDraw.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <string>

inline int WindowInk(VXWindow *window) {
  CGrafPtr port = VXGetWindowPort(window);
  Rect bounds;
  GetPortBounds(port, &bounds);
  int n = 0;
  for (int y = 0; y < bounds.bottom - bounds.top; ++y)
    for (int x = 0; x < bounds.right - bounds.left; ++x)
      n += StandinPixel(port, x, y) != 0xFFFFFF;
  return n;
}

/// Keeps a picture of what the window shows as "<prefix>-<test name>" in
/// the build folder.
inline void WriteWindowPicture(VXWindow *window, const char *prefix) {
  if (!window)
    return;
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(prefix) + "-" + info->name();
  StandinWriteWindowPNG(window->cxWindow->window, StandinPicturePath(name.c_str()).c_str());
}

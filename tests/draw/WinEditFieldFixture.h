// WinEditFieldFixture.h - a visible document window for the Windows program's edit-field and text-engine tests under Wine, its picture left in the build folder after each test.
#pragma once

#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/VXControls.h"

#include <string>

class WinEditField : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    window = OpenDocument();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(window->id) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(ref(), (std::string(info->test_suite_name()) + "-" + info->name()).c_str());
      VXDestroyWindow(window);
    }
    FrameworkWindowsTest::TearDown();
  }
  WindowRef ref() const { return window->cxWindow->window; }
  uint32_t pixel(int x, int y) const { return TestPixel(ref(), x, y); }
  static std::string textOf(ControlWrapper w) {
    char buffer[256] = "";
    Size size = 0;
    (void)GetControlData(w->control, kControlEntireControl, kControlEditTextTextTag, sizeof buffer - 1, buffer,
                         &size);
    return std::string(buffer, size_t(size < 255 ? size : 255));
  }
  // Dark pixels in a strip of the window's content.
  int darkIn(const Rect &r) const {
    int n = 0;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y)
        n += (pixel(x, y) & 0xFF) < 0x80;
    return n;
  }

  VXWindow *window = nullptr;
};

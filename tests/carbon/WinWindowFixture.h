// WinWindowFixture.h - Windows tests: a real document window under the frame, drawn into through its port and read back with GetDIBits.
#pragma once

#include "tests/carbon/PortSetup.h"
#include "tests/carbon/WinPng.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

// What a window showed: its client pixels as 0x00RRGGBB.
struct PixelShot {
  std::shared_ptr<wintest::Canvas> canvas;
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= canvas->width() || y >= canvas->height())
      return 0xFFFFFFFFu;
    return wintest::rgbOf(canvas->at(x, y));
  }
};

// Pumps messages until done() holds or about ten seconds have passed (Wine
// is slow on a loaded machine).
template <typename Done> bool PumpUntil(Done done) {
  for (int k = 0; k < 1000; ++k) {
    VDRPumpMessages();
    if (done())
      return true;
    Sleep(10);
  }
  return false;
}

// Other test programs share the Wine desktop: the frame stays above their
// windows, so that nothing of theirs clips what is read back or is found
// under a point.
inline void KeepFrameOnTop() {
  SetWindowPos(VDRGetFrameWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

inline void PumpAWhile() {
  int rounds = 0;
  PumpUntil([&] { return ++rounds >= 5; });
}

// One shown document window per test, its port current and erased white.
class WinWindowTest : public ::testing::Test {
protected:
  WindowRef window = nullptr;
  static constexpr SInt16 kWidth = 240, kHeight = 160;

  void SetUp() override {
    VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_NT, 6, false});
    Rect bounds = {60, 40, SInt16(60 + kHeight), SInt16(40 + kWidth)};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &window), noErr);
    ASSERT_NE(window, nullptr);
    KeepFrameOnTop();
    vdr::ShowWindow(window);
    SelectWindow(window);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(hwnd()) != 0; }));
    PumpAWhile();
    ResetPortToBlackOnWhite(window);
  }

  void TearDown() override {
    if (window)
      DisposeWindow(window);
    VDRSetSystemVersion(VDRSystemVersion{VER_PLATFORM_WIN32_NT, 6, false});
    PumpAWhile();
  }

  HWND hwnd() const { return VDRHwndOf(VDRWin(window)); }

  // The client area's pixels now, read back with GetDIBits; saved as
  // carbon-name.png in the build folder.
  PixelShot shot(const std::string &name) {
    VDRReleasePortDC();
    GdiFlush();
    RECT rc;
    GetClientRect(hwnd(), &rc);
    PixelShot s{std::make_shared<wintest::Canvas>(rc.right, rc.bottom)};
    HDC wdc = GetDC(hwnd());
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, rc.right, rc.bottom, wdc, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFO bi = VDRTopDownInfo32(rc.right, rc.bottom);
    std::vector<uint32_t> pixels(size_t(rc.right) * rc.bottom);
    GetDIBits(mem, bmp, 0, UINT(rc.bottom), pixels.data(), &bi, DIB_RGB_COLORS);
    SetDIBitsToDevice(s.canvas->dc(), 0, 0, DWORD(rc.right), DWORD(rc.bottom), 0, 0, 0,
                      UINT(rc.bottom), pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd(), wdc);
    EXPECT_TRUE(s.canvas->writePng("carbon-" + name + ".png"));
    return s;
  }
};

constexpr uint32_t kBlackPixel = 0x000000, kWhitePixel = 0xFFFFFF;

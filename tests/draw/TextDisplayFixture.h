// TextDisplayFixture.h - a text display view in a document window with a vertical scroll bar, over a stream in a handle.
#pragma once

#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/TextDisplayView.h"
#include "framework/draw/TextStyles.h"

#include "foundation/Streams.h"

#include <string>

// Gives each test a document window and an empty stream over a growable handle, then tears both
// down. SetUp leaves the view uninstalled, so a test calls install first, with or without starting
// text. Until then view is null and rowInk must not be called.
class SharedTextDisplay : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    window = OpenDocument(Rect{100, 100, 300, 400}, 0x20); // a vertical scroll bar
    ASSERT_NE(window, nullptr);
    text = AllocHandle(nullptr, 0);
    ASSERT_EQ(CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(text), &stream), noErr);
    style = CreateTextStyle(nullptr, nullptr);
    ASSERT_NE(style, nullptr);
  }
  void TearDown() override {
    if (window) {
      std::string name = std::string("TextDisplay-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
      EXPECT_TRUE(TestWritePicture(window->cxWindow->window, name.c_str()));
    }
    // The view goes first because it was installed over the stream and style; the stream goes
    // before the handle it writes to.
    UninstallTextDisplayView(window);
    DisposeStream(stream);
    MemFree(text);
    DestroyTextStyle(style);
    FrameworkWindowsTest::TearDown();
  }
  void install(const std::string &initial = "") {
    // Text is written before the view is installed, so the view's first line count already
    // includes it.
    if (!initial.empty()) {
      ASSERT_EQ(StreamWrite(stream, initial.data(), int32_t(initial.size())), noErr);
    }
    ASSERT_EQ(InstallTextDisplayView(window, 400, style, stream), noErr);
    view = reinterpret_cast<TextDisplayView *>(VXGetWindowClassInfo(window, kTextDisplayViewTag));
    ASSERT_NE(view, nullptr);
    RunEvents();
  }
  std::string lines(int n) const {
    std::string s;
    // Every line ends in a return, so a view over lines(300) counts 301 lines, the last one empty.
    for (int i = 0; i < n; ++i)
      s += "line " + std::to_string(i) + "\r";
    return s;
  }
  // Ink in the view's row (0-based from the view's top).
  int rowInk(int row) const {
    Pane pane = VXGetCurrentPane(window);
    Rect r = (*pane)->rect;
    // With a lineHeight of 12, row 2 covers 24 to 36 below the pane's top.
    r.top = int16_t(r.top + row * view->lineHeight);
    r.bottom = int16_t(r.top + view->lineHeight);
    return TestCountInk(window->cxWindow->window, r);
  }
  // Paints the window's port white, as if nothing were drawn.
  void whiten() const {
    CGrafPtr port = VXGetWindowPort(window);
    SetPort(port);
    Rect bounds;
    GetPortBounds(port, &bounds);
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
    PaintRect(&bounds);
    // Black is put back so that later drawing in this port is not white on white.
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
  }

  VXWindow *window = nullptr;
  Handle text = nullptr;
  Stream *stream = nullptr;
  TextStyle *style = nullptr;
  TextDisplayView *view = nullptr;
};

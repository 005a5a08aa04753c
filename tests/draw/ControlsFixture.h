// ControlsFixture.h - a framework window for control tests: a visible document window whose handler records every event and gives keyboard navigation and control tracking to the control layer's defaults.
#pragma once

#include "tests/draw/ControlsHandler.h"
#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/ControlWrappers.h"
#include "framework/draw/VXControls.h"

#include "standin/StandinTest.h"

#include <cstring>
#include <string>
#include <vector>

class ControlsTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    Rect client = {100, 100, 400, 500};
    window = VXCreateDocumentWindow(0x37, &client, "Controls", 0, 0, 0, nullptr, controlsHandler);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->view, nullptr);
    VXShowWindow(window);
    SelectWindow(window->cxWindow->window);
    RunEvents();
    gSeen.clear();
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(window->id) == window) {
      VXKillControls(window);
      VXDestroyWindow(window);
    }
    FrameworkWindowsTest::TearDown();
  }

  ControlWrapper make(VXControlType type, Rect rect, const char *text, uint16_t item, uint32_t flags = 0) {
    return VXCreateControl(window, type, &rect, text, item, flags);
  }
  static StandinControlInfo info(ControlWrapper w) { return StandinControlInfoOf(w->control); }

  using Notice = ControlNotice;
  static std::vector<Notice> notices() { return ControlNotices(); }

  // A key message as the window's message procedure hands it on.
  static CXMessage keyMessage(char character, uint8_t keyCode = 0, uint16_t modifiers = 0) {
    CXMessage m = {};
    m.kind = kCXMsgKeyDown;
    m.message = uintptr_t(keyCode) << 8 | uint8_t(character);
    m.modifiers = modifiers;
    return m;
  }

  VXWindow *window = nullptr;
};

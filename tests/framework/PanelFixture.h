// PanelFixture.h - a stand-in window with the Carbon-level layer's record, its top-level panel and a view, for the panel, view, scrolling and focus tests.
#pragma once

#include "framework/window/CXWindows.h"
#include "framework/window/DividedPanels.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Scrolling.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "carbon/core/CarbonTest.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace panelfixture {

// What a recording view procedure saw.
struct SeenMessage {
  uint16_t kind;      // the CX message kind
  int16_t altView;    // the view's alt view at the call
  int32_t v, h;       // the message's 32-bit point
  uint16_t modifiers; // the message's modifiers
  uintptr_t message;  // the message field
};

inline std::vector<SeenMessage> gSeen;

// A view procedure that records every message and then does the default.
inline void recordingViewProc(View view, CXMessage *message) {
  gSeen.push_back(SeenMessage{message->kind, (*view)->altView, message->v, message->h,
                              message->modifiers, message->message});
  CXDefaultViewMessage(view, message);
}

inline int countSeen(uint16_t kind) {
  int n = 0;
  for (const SeenMessage &m : gSeen)
    n += m.kind == kind;
  return n;
}

inline void noMessages(CXWindow *, CXMessage *) {}

class PanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    VDRTestResetEvents();
    StandinResetToolbox();
    CXInit(0);
    CXInitGraf();
    gSeen.clear();
  }
  void TearDown() override {
    for (CXWindow *window : windows_)
      CXDestroyWindow(window);
    windows_.clear();
    gSeen.clear();
    VDRTestResetEvents();
    StandinResetToolbox();
  }

  // A visible document window whose content is width x height at (100, 50)
  // with its top-level panel; the window is validated so that tests see
  // only what they cause.
  CXWindow *makeWindow(int16_t width, int16_t height) {
    Rect bounds = {50, 100, int16_t(50 + height), int16_t(100 + width)};
    CXWindow *window = nullptr;
    EXPECT_EQ(CXCreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds,
                                nullptr, 0, noMessages, &window),
              noErr);
    if (!window)
      return nullptr;
    windows_.push_back(window);
    const Rect limits = {0, 0, kPanelSizeLimit, kPanelSizeLimit};
    EXPECT_TRUE(NewPanel(window, &limits, 0, nullptr));
    ShowWindow(window->window);
    return window;
  }

  // A child panel of the window's top-level panel at (20, 20) - (120, 220)
  // relative to it.
  Panel makeChild(CXWindow *window, uint32_t flags) {
    const Rect r = {20, 20, 120, 220};
    Panel child = NewChildPanel(window->topPanels, &r, flags, nullptr);
    EXPECT_TRUE(child);
    return child;
  }

  // A view with the recording procedure on panel.
  View makeView(Panel panel, uint32_t flags, int32_t padWidth, int32_t padHeight) {
    View view = NewView(recordingViewProc, flags, panel, padWidth, padHeight);
    EXPECT_TRUE(view);
    return view;
  }

  // Draws the window's pending update now (structure, then content).
  void update(CXWindow *window) {
    CXMessage message;
    std::memset(&message, 0, sizeof message);
    message.kind = kCXMsgUpdate;
    message.message = uintptr_t(window->window);
    StdMXUpdateMsg(window, &message);
    CXValidateEntireWindow(window);
  }

  std::vector<CXWindow *> windows_;
};

inline Rect rectOf(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return Rect{top, left, bottom, right};
}

inline std::string describe(const Rect &r) {
  return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) +
         ", " + std::to_string(r.right) + ")";
}

} // namespace panelfixture

// PanelFixture.h - a window with the Carbon-level layer's record, its top-level panel and a view, for the panel, view, scrolling and focus tests, on the stand-in and under Wine.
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

#include "tests/support/TestInput.h"

#include "carbon/core/CarbonTest.h"
#if VX_WINDOWS
#include <windows.h>
#else
#include "standin/StandinTest.h"
#endif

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

// Size limits that limit nothing.
constexpr Rect kNoLimits = {0, 0, kPanelSizeLimit, kPanelSizeLimit};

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

// The width of a view's scroll bar strip: the stand-in's 14 pixels, or the
// system's scroll bar width on Windows.
inline int16_t barWidth() {
#if VX_WINDOWS
  return int16_t(GetSystemMetrics(SM_CXVSCROLL));
#else
  return 14;
#endif
}

class PanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetPlatform();
    CXInit(0);
    CXInitGraf();
    gSeen.clear();
  }
  void TearDown() override {
    for (CXWindow *window : windows_)
      CXDestroyWindow(window);
    windows_.clear();
    gSeen.clear();
    resetPlatform();
  }

  // No window, input or event is left from before.
  static void resetPlatform() {
#if VX_WINDOWS
    TestInputReset();
#else
    VDRTestResetEvents();
    StandinResetToolbox();
#endif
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
    EXPECT_TRUE(NewPanel(window, &kNoLimits, 0, nullptr));
    ShowWindow(window->window);
    // Under Wine the window reaches the screen a little later, and what
    // the system then asks to be drawn is taken by the first update.
    EXPECT_TRUE(TestPumpUntil([&] { return IsWindowVisible(window->window); }));
    TestPumpEvents();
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

  // Draws the window's pending update now (structure, then content), with
  // what the platform has pending for it, and leaves nothing pending.
  void update(CXWindow *window) {
    if (RgnHandle pending = CXGetWindowUpdateRgn(window, nullptr))
      DisposeRgn(pending);
    CXMessage message;
    std::memset(&message, 0, sizeof message);
    message.kind = kCXMsgUpdate;
    message.message = uintptr_t(window->window);
    StdMXUpdateMsg(window, &message);
    CXValidateEntireWindow(window);
  }

  // A pixel of what the window's content shows, as 0x00RRGGBB.
  static uint32_t pixel(CXWindow *window, int x, int y) { return TestPixel(window->window, x, y); }
  // Keeps a picture of what the window shows in the build folder.
  static void picture(CXWindow *window, const char *name) {
    EXPECT_TRUE(TestWritePicture(window->window, name)) << name;
  }

  std::vector<CXWindow *> windows_;
};

// A window whose view's main pane is 300 high and 386 wide over a pad of
// 1000 x 2000, with both bars, active and drawn.
class ScrolledViewTest : public PanelTest {
protected:
  static constexpr uint16_t kOptionKey = 0x800;
  static constexpr uint16_t kWheelAcross = 0x200;

  void SetUp() override {
    PanelTest::SetUp();
    window_ = makeWindow(int16_t(386 + barWidth()), int16_t(300 + barWidth()));
    ASSERT_TRUE(window_);
    view_ = makeView(window_->topPanels, kViewVBar | kViewHBar, 1000, 2000);
    ASSERT_TRUE(view_);
    SelectWindow(window_->window);
    update(window_);
    gSeen.clear();
  }
  int32_t top() const { return (*(*view_)->mainPane)->padRect.top; }
  int32_t left() const { return (*(*view_)->mainPane)->padRect.left; }
  void scrollTo(int32_t v, int32_t h) {
    Point32 target = {v, h};
    CXSendScrollMessageToView(view_, kCXMsgScrollTo, 0, &target, 0);
  }
  void wheel(int32_t distance, uint16_t modifiers) {
    CXMessage message;
    std::memset(&message, 0, sizeof message);
    message.kind = kCXMsgWheel;
    message.message = uintptr_t(uint32_t(distance));
    message.modifiers = modifiers;
    StdVwMouseWheelMsg(view_, &message);
  }

  CXWindow *window_ = nullptr;
  View view_ = nullptr;
};

inline Rect rectOf(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return Rect{top, left, bottom, right};
}

inline std::string describe(const Rect &r) {
  return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) +
         ", " + std::to_string(r.right) + ")";
}

} // namespace panelfixture

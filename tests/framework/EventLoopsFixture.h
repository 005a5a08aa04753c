// EventLoopsFixture.h - the loop stack and framework timers on the test clock, in both programs: a fresh framework without windows, and the loop run for a while.
#pragma once

#include "framework/window/EventLoops.h"

#include "framework/window/Framework.h"
#include "framework/window/FrameworkTest.h"

#include "foundation/Memory.h"
#include "foundation/Signal.h"

#include "tests/support/TestInput.h"

#include "carbon/core/CarbonTest.h"
#include "carbon/MacErrors.h"
#include "carbon/core/CarbonCore.h"
#if !VX_WINDOWS
#include "standin/StandinTest.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace eventloops {

class EventLoopsTest : public ::testing::Test {
public:
  void SetUp() override {
    InitMemoryManager(0, -1);
    VXTestResetFramework();
    VDRTestResetEvents();
    VDRTestUseClock(true);
    VDRTestSetIdleProc(nullptr, nullptr);
    ASSERT_EQ(gEventLoopStack, nullptr);
    gInTrackingLoop = 0;
    _mx.cursorOutOfDate = 0;
    start_ = GetCurrentEventTime();
  }
  void TearDown() override {
    while (gEventLoopStack)
      CXReleaseEventLoop(gEventLoopStack->id);
    gInTrackingLoop = 0;
    VDRTestResetEvents();
    VDRTestUseClock(false);
#if VX_WINDOWS
    TestInputReset();
#else
    StandinResetToolbox();
#endif
  }

  // A shown document window whose updates the standard handler takes (only
  // a visible window can be made modal in the Windows program).
  static WindowRef newWindow() {
    Rect bounds = {50, 50, 150, 250};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window), noErr);
    if (window)
      ShowWindow(window);
    return window;
  }

  static bool isModal(WindowRef window) {
    WindowModality modality = kWindowModalityNone;
    EXPECT_EQ(GetWindowModality(window, &modality, nullptr), noErr);
    return modality == kWindowModalityAppModal;
  }

  // Runs the events and timers for seconds.
  static void runFor(EventTime seconds) {
    EventRef got = nullptr;
    while (ReceiveNextEvent(0, nullptr, seconds, true, &got) == noErr) {
      (void)SendEventToEventTarget(got, GetEventDispatcherTarget());
      ReleaseEvent(got);
    }
  }

  EventTime start_ = 0;
};

// A raw key-down event of a character with modifiers.
inline EventRef keyEvent(char character, UInt32 modifiers) {
  EventRef e = nullptr;
  EXPECT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &e), noErr);
  EXPECT_EQ(SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &character), noErr);
  EXPECT_EQ(SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers), noErr);
  return e;
}

// Key events the receiver below the dispatcher saw.
inline int gWindowKeys = 0;
inline OSStatus countWindowKeys(EventHandlerCallRef, EventRef, void *) {
  ++gWindowKeys;
  return noErr;
}

} // namespace eventloops

// FrameworkFixture.h - shared set-up of the framework tests that drive windows through a person's input, on the stand-in and under Wine: a fresh framework (on the stand-in's test clock), an application loop record, a recording event handler and small helpers.
#pragma once

#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/FrameworkTest.h"
#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

#include "tests/support/TestInput.h"

#include "carbon/core/CarbonTest.h"
#include "carbon/Events.h"
#if !VX_WINDOWS
#include "standin/StandinTest.h"
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What one handler call saw.
struct SeenEvent {
  int32_t window;  // the window's id
  uint8_t kind;    // VXEvent kind
  VXEvent event;   // a copy
};

// Every framework event the recording handler saw, in order.
inline std::vector<SeenEvent> gSeen;

// What the recording handler does besides recording, by window id.
struct HandlerScript {
  int32_t window = 0;          // the window it concerns
  uint8_t destroyOn = 0xFF;    // destroys the window on this event kind
  uint8_t claim = 0xFF;        // answers 1 to this event kind (without acting)
};
inline HandlerScript gScript;

inline uint8_t recordingHandler(VXWindow *window, VXEvent *event) {
  gSeen.push_back({window->id, event->kind, *event});
  if (window->id == gScript.window && event->kind == gScript.destroyOn) {
    VXDestroyWindow(window);
    return 1;
  }
  return window->id == gScript.window && event->kind == gScript.claim;
}

// The kinds seen (of one window when given), in order.
inline std::vector<int> SeenKinds(int32_t window = 0, bool skipIdle = true) {
  std::vector<int> kinds;
  for (const SeenEvent &e : gSeen)
    if ((!window || e.window == window) && !(skipIdle && (e.kind == kVXEventIdle || e.kind == kVXEventUpdate)))
      kinds.push_back(e.kind);
  return kinds;
}

// The event clock's ticks, for SetTickSource: the framework's ticks then
// follow the stand-in's test clock (under Wine, the real clock).
inline uint32_t EventClockTicks() { return TickCount(); }

class FrameworkWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VXTestResetFramework();
    TestInputReset();
    gSeen.clear();
    gScript = {};
    InitVX("Tolvane Server", menuBar_);
    app_ = CXBeginEventLoop(nullptr, nullptr, 0);
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    VXTestResetFramework();
    while (gEventLoopStack)
      CXReleaseEventLoop(gEventLoopStack->id);
    gMainEventLoopID = 0;
    TestInputReset();
    VDRTestUseClock(false);
  }

  // Dispatches every waiting event as the application loop does (waiting
  // up to seconds for the first).
  static void RunEvents(EventTime seconds = 0) {
    EventRef event = nullptr;
    if (seconds > 0 && ReceiveNextEvent(0, nullptr, seconds, true, &event) == noErr) {
      (void)SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
    TestPumpEvents();
  }

  // A visible, active document window of the given client rect.
  static VXWindow *OpenDocument(Rect client = {100, 100, 300, 400}, uint32_t creationFlags = 0x37) {
    VXWindow *w = VXCreateDocumentWindow(creationFlags, &client, "Document", 0, 0, 0, nullptr,
                                         recordingHandler);
    EXPECT_NE(w, nullptr);
    if (w) {
      VXShowWindow(w);
      SelectWindow(w->cxWindow->window);
      WindowRef window = w->cxWindow->window;
      EXPECT_TRUE(TestPumpUntil([&] { return IsWindowVisible(window) && IsWindowActive(window); }));
    }
    return w;
  }

  // A hidden top-level window of a class and style, recorded.
  static VXWindow *NewWindow(uint8_t windowClass, uint8_t style, Rect client) {
    VXWindow *w = VXCreateWindow(nullptr, windowClass, style, 0, 0, 0, nullptr, &client, "Window", 0,
                                 nullptr, recordingHandler);
    EXPECT_NE(w, nullptr);
    return w;
  }

  // A shown window of a class that is not the framework's.
  static WindowRef ForeignWindow(WindowClass windowClass, Rect bounds = {300, 300, 400, 500}) {
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &window), noErr);
    if (window)
      ShowWindow(window);
    return window;
  }

  // The wheel events a turn over the window's content at (30, 30) gave it.
  static std::vector<SeenEvent> TurnWheel(VXWindow *w, int32_t notches, uint16_t axis, uint32_t modifiers = 0) {
    gSeen.clear();
    std::vector<SeenEvent> wheels;
    EXPECT_EQ(TestWheel(w->cxWindow->window, Point{30, 30}, notches, axis, modifiers), noErr);
    EXPECT_TRUE(TestPumpUntil([&] {
      for (const SeenEvent &e : gSeen)
        if (e.kind == kVXEventWheel)
          wheels.push_back(e);
      gSeen.clear();
      return !wheels.empty();
    }));
    TestPumpEvents(); // and nothing more comes
    for (const SeenEvent &e : gSeen)
      if (e.kind == kVXEventWheel)
        wheels.push_back(e);
    return wheels;
  }

  int16_t menuBar_ = 0;      // the menu bar InitVX loads
  CXEventLoop *app_ = nullptr; // the application loop's record
};

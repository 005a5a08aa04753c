// Tests of the stand-in's window event layer: update, activate and click events of windows, routing and the standard handler.
#include "carbon/core/CarbonTest.h"
#include "carbon/CarbonEvents.h"

#include "carbon/Controls.h"
#include "carbon/Events.h"
#include "tests/standin/ToolboxFixture.h"
#include "carbon/core/CarbonCore.h"

#include <gtest/gtest.h>

namespace {

// Window event kinds the framework handles.
constexpr UInt32 kBoundsChanged = 27;
constexpr UInt32 kClickContent = 37;
constexpr UInt32 kClosed = 73;
constexpr UInt32 kHandleActivate = 91;
constexpr UInt32 kHandleDeactivate = 92;

// One event as a window's handler saw it. The window comes from the handler's user data, not from
// the event.
struct Heard {
  WindowRef window;
  UInt32 eventClass;
  UInt32 kind;
};

// Shared by all the windows' handlers, so its order is the order of arrival across windows. SetUp
// empties it, and tests clear it again to leave out their own preparation.
std::vector<Heard> gHeard;

// Records every window event and click that reaches a window, and passes it on.
OSStatus recordHandler(EventHandlerCallRef, EventRef event, void *data) {
  // The user data is the window that make() passed when it installed this handler.
  gHeard.push_back({static_cast<WindowRef>(data), GetEventClass(event), GetEventKind(event)});
  // This result lets the event go on to the handlers behind this one. With noErr the standard
  // handling that the tests check would not run.
  return eventNotHandledErr;
}

// Creates windows whose handlers write to gHeard. A test causes events, calls dispatchAll() to
// deliver them and then counts what was heard; events waiting in the queue are not recorded until
// then.
class WindowEvents : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    VDRTestResetEvents();
    gHeard.clear();
  }
  void TearDown() override {
    ToolboxTest::TearDown();
    // The event state is reset after the Toolbox, as in SetUp, so that events queued by the
    // Toolbox reset do not stay behind.
    VDRTestResetEvents();
  }

  // The window comes back hidden, and tests show it when they want its events. Without the
  // standard handler attribute, the default responses to clicks and activation would be lost.
  WindowRef make(Rect content, WindowAttributes attributes = kWindowStandardHandlerAttribute |
                                                             kWindowCloseBoxAttribute) {
    WindowRef w = nullptr;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a window.
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, attributes, &content, &w), 0);
    static const EventTypeSpec kTypes[] = {
        {kEventClassWindow, kEventWindowUpdate},  {kEventClassWindow, kEventWindowDrawContent},
        {kEventClassWindow, kEventWindowActivated}, {kEventClassWindow, kEventWindowDeactivated},
        {kEventClassWindow, kBoundsChanged},      {kEventClassWindow, kClickContent},
        {kEventClassWindow, kClosed},             {kEventClassWindow, kHandleActivate},
        {kEventClassWindow, kHandleDeactivate},   {kEventClassMouse, kEventMouseDown},
        {kEventClassKeyboard, kEventRawKeyDown},
    };
    InstallEventHandler(GetWindowEventTarget(w), recordHandler, std::size(kTypes), kTypes, w, nullptr);
    return w;
  }

  // Takes every waiting event and sends it to the dispatcher.
  static void dispatchAll() {
    EventRef event = nullptr;
    // The limit turns an endless supply of events, such as an update region that is never emptied,
    // into a failure instead of a hang.
    for (int guard = 0; guard < 50; ++guard) {
      // With no waiting time the call fails as soon as the queue is empty, which is the normal way
      // out. The true argument takes the event off the queue, so it must be released below.
      if (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) != noErr)
        return;
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
    ADD_FAILURE() << "events keep coming";
  }

  static int count(WindowRef w, UInt32 eventClass, UInt32 kind) {
    int n = 0;
    for (const Heard &h : gHeard)
      n += h.window == w && h.eventClass == eventClass && h.kind == kind;
    return n;
  }
};

TEST_F(WindowEvents, AnUpdateDrawsTheContentOnceAndEmptiesTheRegion) {
  WindowRef w = make({100, 100, 200, 300});
  ShowWindow(w);
  // Showing the window only marks it as needing an update; the drawing waits for the dispatch.
  ASSERT_EQ(StandinNextUpdateWindow(), w);
  dispatchAll();
  EXPECT_EQ(count(w, kEventClassWindow, kEventWindowUpdate), 1);
  EXPECT_EQ(count(w, kEventClassWindow, kEventWindowDrawContent), 1);
  EXPECT_EQ(StandinNextUpdateWindow(), nullptr);
  // A second round shows that the finished update is not sent again, so the count stays at 1.
  dispatchAll();
  EXPECT_EQ(count(w, kEventClassWindow, kEventWindowUpdate), 1);
}

TEST_F(WindowEvents, ActivationsArriveLossBeforeGainAndActivateTheRoot) {
  WindowRef a = make({100, 100, 200, 300});
  WindowRef b = make({300, 100, 400, 300});
  ControlRef rootB = nullptr;
  CreateRootControl(b, &rootB);
  ShowWindow(a);
  dispatchAll();
  // The root is made inactive by hand, so that finding it active at the end can only come from the
  // activation.
  DeactivateControl(rootB);
  // This drops a's own activation, leaving only the events caused by showing b.
  gHeard.clear();
  ShowWindow(b);
  dispatchAll();
  std::vector<std::pair<WindowRef, UInt32>> order;
  for (const Heard &h : gHeard)
    if (h.kind == kEventWindowActivated || h.kind == kEventWindowDeactivated)
      order.emplace_back(h.window, h.kind);
  EXPECT_EQ(order, (std::vector<std::pair<WindowRef, UInt32>>{{a, kEventWindowDeactivated},
                                                               {b, kEventWindowActivated}}));
  // Each window also gets the matching handle event, besides the plain activated or deactivated
  // one.
  EXPECT_EQ(count(a, kEventClassWindow, kHandleDeactivate), 1);
  EXPECT_EQ(count(b, kEventClassWindow, kHandleActivate), 1);
  EXPECT_TRUE(IsControlActive(rootB)); // the default of handle-activate
}

TEST_F(WindowEvents, ClicksReachTheWindowUnderTheMouse) {
  WindowRef back = make({100, 100, 200, 300});
  // The two windows do not overlap, so each click position belongs to one of them only. The one
  // shown last is the active one.
  WindowRef front = make({300, 100, 400, 300});
  ShowWindow(back);
  ShowWindow(front);
  dispatchAll();
  gHeard.clear();

  // A click in the active window's content is a content click.
  StandinSetMouse(Point{350, 150});
  // btnState is set while the mouse button is up, so 0 means that it is held down. The test sets
  // it back at the end.
  StandinSetKeyModifiers(0);
  PostEvent(mouseDown, 0);
  dispatchAll();
  EXPECT_EQ(count(front, kEventClassMouse, kEventMouseDown), 1);
  // The mouse-down comes first, and its default handling turns it into the content click.
  EXPECT_EQ(count(front, kEventClassWindow, kClickContent), 1);

  // A click in the inactive one only brings it forward.
  StandinSetMouse(Point{150, 150});
  PostEvent(mouseDown, 0);
  dispatchAll();
  EXPECT_EQ(count(back, kEventClassMouse, kEventMouseDown), 1);
  EXPECT_EQ(count(back, kEventClassWindow, kClickContent), 0);
  EXPECT_EQ(ActiveNonFloatingWindow(), back);
  StandinSetKeyModifiers(btnState);
}

TEST_F(WindowEvents, TheCloseBoxClosesTheWindowAfterTellingIt) {
  WindowRef w = make({100, 100, 200, 300});
  ShowWindow(w);
  dispatchAll();
  // Point is v then h: 15 above the content's top at 100 and 10 in from its left edge.
  StandinSetMouse(Point{85, 110}); // the close box in the title bar
  StandinSetKeyModifiers(0);
  PostEvent(mouseDown, 0);
  dispatchAll();
  StandinSetKeyModifiers(btnState);
  EXPECT_FALSE(IsValidWindowPtr(w));
  // The window is gone by now. Its reference is only compared with the recorded values and not
  // used as a window.
  EXPECT_EQ(count(w, kEventClassWindow, kClosed), 1);
}

TEST_F(WindowEvents, BoundsChangesAreSentWithWhatChanged) {
  WindowRef w = make({100, 100, 200, 300});
  // These are static because the handler is a lambda without captures. The flags are cleared below
  // for repeated runs.
  static UInt32 attributes = 0;
  static Rect current{};
  attributes = 0;
  EventTypeSpec type{kEventClassWindow, kBoundsChanged};
  InstallEventHandler(
      GetWindowEventTarget(w),
      [](EventHandlerCallRef, EventRef event, void *) -> OSStatus {
        GetEventParameter(event, 0x61747472, typeUInt32, nullptr, 4, nullptr, &attributes); // 'attr'
        GetEventParameter(event, 0x63726374, typeQDRectangle, nullptr, sizeof current, nullptr,
                          &current); // 'crct'
        return noErr;
      },
      1, &type, nullptr, nullptr);
  SizeWindow(w, 250, 120, true);
  EXPECT_EQ(attributes, 1u << 2); // size changed
  // SizeWindow takes width then height, so the bottom becomes 100 + 120 = 220 and the right 100 +
  // 250 = 350.
  EXPECT_EQ(current, (Rect{100, 100, 220, 350}));
  MoveWindow(w, 10, 50, false);
  // The handler overwrites the flags with each event, so only the move shows here and not the
  // earlier resize.
  EXPECT_EQ(attributes, 1u << 3); // origin changed
}

TEST_F(WindowEvents, KeysGoToTheFocusedControlThenItsWindow) {
  WindowRef w = make({100, 100, 200, 300});
  ShowWindow(w);
  dispatchAll();
  Rect bounds{10, 10, 30, 200};
  ControlRef field = NewControl(w, &bounds, PString(""), true, 0, 0, 0, kControlEditTextProc, nullptr);
  static int controlHeard = 0;
  controlHeard = 0;
  EventTypeSpec key{kEventClassKeyboard, kEventRawKeyDown};
  InstallEventHandler(
      GetControlEventTarget(field),
      [](EventHandlerCallRef, EventRef, void *) -> OSStatus {
        ++controlHeard;
        return eventNotHandledErr; // and on to the window
      },
      1, &key, nullptr, nullptr);
  // The events from showing the window are dropped, so the key counts below start at zero.
  gHeard.clear();
  PostEvent(keyDown, 'a');
  dispatchAll();
  // The field exists but has no focus yet, so the first key goes to the window alone.
  EXPECT_EQ(controlHeard, 0);
  EXPECT_EQ(count(w, kEventClassKeyboard, kEventRawKeyDown), 1);
  SetKeyboardFocus(w, field, kControlFocusNextPart);
  EXPECT_EQ(GetUserFocusEventTarget(), GetControlEventTarget(field));
  PostEvent(keyDown, 'b');
  dispatchAll();
  EXPECT_EQ(controlHeard, 1);
  // The second key reached the control first and then the window, because the control's handler
  // declined it. That makes two keys heard by the window and one by the control.
  EXPECT_EQ(count(w, kEventClassKeyboard, kEventRawKeyDown), 2);
}

} // namespace

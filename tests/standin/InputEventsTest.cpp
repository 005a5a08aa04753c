// Tests of the stand-in's user input: clicks, keys, menu choices and window requests posted to the main queue and routed by the event loop.
#include "standin/StandinTest.h"

#include "carbon/core/CarbonTest.h"
#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// A kind has meaning only within its event class, so kHeard and heardAt always pair the two. The
// tests post input, run the loop and then look for these pairs in gSeen.
constexpr UInt32 kClickContent = 37; // window class: a click in the content
constexpr UInt32 kCloseRequest = 72; // window class: the user asks to close
constexpr UInt32 kClosed = 73;       // window class: the window is gone
constexpr EventParamName kWindowMouse = 0x776D6F75; // 'wmou'
constexpr MenuCommand kOpen = 0x6F70656E;  // kOpen
constexpr MenuCommand kClose = 0x636C6F73; // kClose
constexpr MenuCommand kQuit = 0x71756974;  // kQuit
// Given to no menu item, so that choosing it must fail.
constexpr MenuCommand kNone = 0x6E6F6E65;  // kNone

// What a handler saw of one event.
struct Seen {
  EventTargetRef target; // where it was heard
  UInt32 eventClass;
  UInt32 kind;
  Point global;          // 'mloc' (mouse events)
  Point inWindow;        // 'wmou' (mouse events)
  Point local;           // 'mloc' in the port of the window heard at
  char character;        // 'kchr' (keys)
  UInt32 keyCode;        // 'kcod' (keys)
  UInt32 modifiers;      // 'kmod'
  HICommand command;     // '----' (commands)
};

// Shared by every handler that listen installs. One event adds an entry for each target it is
// heard at, so a key that passes from a control to its window appears twice.
std::vector<Seen> gSeen;

// The user data is the target the handler was installed on, which is how an entry knows where it
// was heard.
OSStatus record(EventHandlerCallRef, EventRef event, void *data) {
  // Zeroed first, because an event carries just some of the parameters read below and their
  // results are not checked.
  Seen s{};
  s.target = static_cast<EventTargetRef>(data);
  s.eventClass = GetEventClass(event);
  s.kind = GetEventKind(event);
  GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof s.global, nullptr,
                    &s.global);
  GetEventParameter(event, kWindowMouse, typeQDPoint, nullptr, sizeof s.inWindow, nullptr, &s.inWindow);
  WindowRef window = nullptr;
  if (GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr,
                        &window) == noErr && window) {
    // GlobalToLocal works in the current port, so the window's port is set for the conversion and
    // the old one put back. Otherwise recording an event would change the drawing state of the
    // code under test.
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    // The conversion is done in place, hence the copy. With content starting at (100, 100), global
    // (150, 160) becomes (50, 60).
    s.local = s.global;
    GlobalToLocal(&s.local);
    SetPort(saved);
  }
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &s.character);
  GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof s.keyCode, nullptr, &s.keyCode);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof s.modifiers, nullptr,
                    &s.modifiers);
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof s.command, nullptr,
                    &s.command);
  gSeen.push_back(s);
  return eventNotHandledErr; // on to the standard handler and the parents
}

// record hears nothing outside this table. A test that expects no events of some kind proves
// something only if that kind is listed here.
const EventTypeSpec kHeard[] = {
    {kEventClassMouse, kEventMouseDown},         {kEventClassMouse, kEventMouseUp},
    {kEventClassKeyboard, kEventRawKeyDown},     {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassCommand, kEventCommandProcess},  {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kClickContent},          {kEventClassWindow, kCloseRequest},
    {kEventClassWindow, kClosed},
};

void listen(EventTargetRef target) {
  // The target is passed twice: as the place to install on and as the user data that record
  // stores.
  ASSERT_EQ(InstallEventHandler(target, record, std::size(kHeard), kHeard, target, nullptr), noErr);
}

class InputEvents : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    VDRTestResetEvents();
    VDRTestUseClock(true);
    // gSeen is a global and would otherwise carry entries over from the previous test.
    gSeen.clear();
  }
  void TearDown() override {
    VDRTestUseClock(false);
    VDRTestResetEvents();
    ToolboxTest::TearDown();
    // A set btnState bit means that the mouse button is up, so this leaves the button released and
    // no modifier key held.
    StandinSetKeyModifiers(btnState);
  }

  // Creating and showing a window can itself cause events, so tests that count them run the loop
  // and clear gSeen afterwards.
  WindowRef make(Rect content) {
    WindowRef w = nullptr;
    // The standard handler is what brings a clicked window forward and closes it on request; the
    // tests depend on both.
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass,
                              kWindowStandardHandlerAttribute | kWindowCloseBoxAttribute, &content, &w),
              0);
    ShowWindow(w);
    listen(GetWindowEventTarget(w));
    return w;
  }

  // Runs the application loop until every posted event has been routed: a
  // timer a second away ends it, and the test clock moves there at once.
  static void runLoop() {
    EventLoopTimerRef timer = nullptr;
    // An interval of 0 makes the timer fire once. The callback ends the loop, without which
    // RunApplicationEventLoop would not return.
    ASSERT_EQ(InstallEventLoopTimer(
                  GetMainEventLoop(), 1.0, 0,
                  [](EventLoopTimerRef, void *) { QuitApplicationEventLoop(); }, nullptr, &timer),
              noErr);
    RunApplicationEventLoop();
    (void)RemoveEventLoopTimer(timer);
  }

  // Takes every waiting event and sends it to the dispatcher, as one pass
  // of a loop does (due timers fire in the wait).
  static void dispatchWaiting() {
    EventRef event = nullptr;
    // Passing true takes the event off the queue and makes the caller its owner, hence the
    // ReleaseEvent after dispatch.
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
      SendEventToEventTarget(event, GetEventDispatcherTarget());
      ReleaseEvent(event);
    }
  }

  // Returns copies in the order heard, so a result stays usable after gSeen is cleared.
  static std::vector<Seen> heardAt(EventTargetRef target, UInt32 eventClass, UInt32 kind) {
    std::vector<Seen> out;
    for (const Seen &s : gSeen)
      if (s.target == target && s.eventClass == eventClass && s.kind == kind)
        out.push_back(s);
    return out;
  }
};

TEST_F(InputEvents, AClickReachesTheWindowUnderTheMouseInItsCoordinatesAndActivatesIt) {
  // The windows do not overlap: this one covers rows 100 to 200 and the other 300 to 400. The one
  // made last is in front and active.
  WindowRef back = make({100, 100, 200, 300});
  WindowRef front = make({300, 100, 400, 300});
  runLoop();
  ASSERT_EQ(ActiveNonFloatingWindow(), front);
  gSeen.clear();

  const Point where{150, 160}; // in the back window's content
  ASSERT_EQ(StandinPostMouseDown(where, shiftKey), noErr);
  // The button state changes on posting, before the loop has delivered anything. The bit is
  // inverted: clear means held.
  EXPECT_EQ(GetCurrentKeyModifiers() & btnState, 0u) << "the button is held";
  ASSERT_EQ(StandinPostMouseUp(where, shiftKey), noErr);
  EXPECT_NE(GetCurrentKeyModifiers() & btnState, 0u) << "the button is up again";
  EXPECT_TRUE(gSeen.empty()) << "posting sends nothing by itself";
  runLoop();

  EventTargetRef target = GetWindowEventTarget(back);
  std::vector<Seen> downs = heardAt(target, kEventClassMouse, kEventMouseDown);
  ASSERT_EQ(downs.size(), 1u);
  // The 'wmou' point is measured from the corner of the structure, which includes the title bar,
  // so the expected values are worked out from the actual bounds.
  Rect structure{};
  GetWindowBounds(back, kWindowStructureRgn, &structure);
  EXPECT_EQ(downs[0].global.v, 150);
  EXPECT_EQ(downs[0].global.h, 160);
  EXPECT_EQ(downs[0].local.v, 50); // content-local: the content starts at (100, 100)
  EXPECT_EQ(downs[0].local.h, 60);
  EXPECT_EQ(downs[0].inWindow.v, 150 - structure.top);
  EXPECT_EQ(downs[0].inWindow.h, 160 - structure.left);
  // Exact equality also shows that btnState is not among the modifiers the event carries.
  EXPECT_EQ(downs[0].modifiers, UInt32(shiftKey));
  EXPECT_EQ(heardAt(target, kEventClassMouse, kEventMouseUp).size(), 1u);
  EXPECT_EQ(ActiveNonFloatingWindow(), back);
  EXPECT_EQ(heardAt(target, kEventClassWindow, kEventWindowActivated).size(), 1u);
  EXPECT_TRUE(heardAt(target, kEventClassWindow, kClickContent).empty())
      << "the click only brought the window forward";

  // Now active, the next click is a click in its content.
  ASSERT_EQ(StandinClick(where, 0), noErr);
  runLoop();
  // gSeen was not cleared in between, so this single entry covers both clicks: none from the
  // first, one from the second.
  EXPECT_EQ(heardAt(target, kEventClassWindow, kClickContent).size(), 1u);
  EXPECT_TRUE(heardAt(GetWindowEventTarget(front), kEventClassMouse, kEventMouseDown).empty());
}

TEST_F(InputEvents, AKeyReachesTheFocusedControlThenItsWindow) {
  WindowRef w = make({100, 100, 200, 300});
  Rect bounds{10, 10, 30, 200};
  ControlRef field = NewControl(w, &bounds, PString(""), true, 0, 0, 0, kControlEditTextProc, 0);
  ASSERT_NE(field, nullptr);
  // With handlers on both the field and its window, the test can follow the key from one to the
  // other.
  listen(GetControlEventTarget(field));
  // Focus decides where a key goes first, so it must be set before the key is posted.
  ASSERT_EQ(SetKeyboardFocus(w, field, kControlFocusNextPart), noErr);
  runLoop();
  gSeen.clear();

  ASSERT_EQ(StandinPostKey('q', 12, optionKey), noErr);
  runLoop();
  // One posted key yields a down and an up. Each is heard once at the field and once at the
  // window, since record reports it as not handled.
  for (UInt32 kind : {UInt32(kEventRawKeyDown), UInt32(kEventRawKeyUp)}) {
    SCOPED_TRACE(kind);
    std::vector<Seen> atField = heardAt(GetControlEventTarget(field), kEventClassKeyboard, kind);
    ASSERT_EQ(atField.size(), 1u);
    EXPECT_EQ(atField[0].character, 'q');
    EXPECT_EQ(atField[0].keyCode, 12u);
    EXPECT_EQ(atField[0].modifiers, UInt32(optionKey));
    EXPECT_EQ(heardAt(GetWindowEventTarget(w), kEventClassKeyboard, kind).size(), 1u);
  }
}

TEST_F(InputEvents, AChosenMenuItemReachesTheApplicationsCommandHandler) {
  MenuRef menu = NewMenu(129, PString("File"));
  // Semicolons separate items, so this adds three, numbered from 1.
  AppendMenu(menu, PString("Open;Close;Quit"));
  // The menu must be in the bar before an item can be chosen from it.
  InsertMenu(menu, 0);
  SetMenuItemCommandID(menu, 1, kOpen);
  SetMenuItemCommandID(menu, 2, kClose);
  SetMenuItemCommandID(menu, 3, kQuit);
  DisableMenuItem(menu, 2);
  make({100, 100, 200, 300}); // the focus is this window; its parent is the application
  listen(GetApplicationEventTarget());
  runLoop();
  gSeen.clear();

  // The first choice is by command and resolves to item 3; the second is by menu ID and item
  // number. The commands must arrive in that order.
  ASSERT_EQ(StandinChooseMenuCommand(kQuit), noErr);
  ASSERT_EQ(StandinChooseMenuItem(129, 1), noErr);
  runLoop();
  std::vector<Seen> commands = heardAt(GetApplicationEventTarget(), kEventClassCommand, kEventCommandProcess);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].command.commandID, kQuit);
  EXPECT_EQ(commands[0].command.attributes, kHICommandFromMenu);
  EXPECT_EQ(commands[0].command.menu.menuRef, menu);
  EXPECT_EQ(commands[0].command.menu.menuItemIndex, 3);
  EXPECT_EQ(commands[1].command.commandID, kOpen);

  // What the user cannot choose is refused and nothing is posted.
  struct Refused {
    const char *name;
    // A plain function pointer accepts only lambdas without captures, so the rows give the menu by
    // its ID, 129.
    OSStatus (*choose)();
  };
  static const Refused kRefused[] = {
      {"disabled item", [] { return StandinChooseMenuItem(129, 2); }},
      {"item past the end", [] { return StandinChooseMenuItem(129, 4); }},
      {"menu not in the bar", [] { return StandinChooseMenuItem(200, 1); }},
      {"command no item carries", [] { return StandinChooseMenuCommand(kNone); }},
  };
  for (const Refused &c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.choose(), errMenuItemNotFound);
  }
  // Item 0 stands for the whole menu. Item 1 is still enabled itself, yet is now refused.
  DisableMenuItem(menu, 0);
  EXPECT_EQ(StandinChooseMenuItem(129, 1), errMenuItemNotFound) << "whole menu disabled";
  // Starting from an empty record, another run of the loop would reveal any command that a refused
  // choice had posted.
  gSeen.clear();
  runLoop();
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(InputEvents, ACloseRequestReachesTheWindowWhichTheStandardHandlerCloses) {
  WindowRef w = make({100, 100, 200, 300});
  // Fetched while the window exists, because w is no longer valid after the close. Later it serves
  // just as a value to compare with.
  EventTargetRef target = GetWindowEventTarget(w);
  runLoop();
  ASSERT_EQ(StandinPostWindowEvent(w, kCloseRequest), noErr);
  runLoop();
  EXPECT_EQ(heardAt(target, kEventClassWindow, kCloseRequest).size(), 1u);
  // The window's own handler still hears this event, so it is sent before the handlers are gone.
  EXPECT_EQ(heardAt(target, kEventClassWindow, kClosed).size(), 1u);
  EXPECT_FALSE(IsValidWindowPtr(w));
  EXPECT_EQ(StandinPostWindowEvent(w, kCloseRequest), errInvalidWindowRef);
}

TEST_F(InputEvents, TheTestClockFiresTimersBetweenPostedInput) {
  // Static because the callbacks capture nothing and could not reach an ordinary local. It
  // outlives the test body, hence the clear.
  static std::vector<std::string> order;
  order.clear();
  // Gives the key a window to go to, from which it passes up to the application's handler.
  make({100, 100, 200, 300});
  EventTypeSpec key{kEventClassKeyboard, kEventRawKeyDown};
  InstallEventHandler(
      GetApplicationEventTarget(),
      [](EventHandlerCallRef, EventRef, void *) -> OSStatus {
        order.push_back("key");
        return noErr;
      },
      1, &key, nullptr, nullptr);
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(
                GetMainEventLoop(), 5.0, 0, [](EventLoopTimerRef, void *) { order.push_back("timer"); },
                nullptr, &timer),
            noErr);
  ASSERT_EQ(StandinPostKey('a', 0, 0), noErr);
  // runLoop would not do here, as it moves the test clock by itself. Taking events without waiting
  // leaves the time alone, so the five-second timer stays pending.
  dispatchWaiting();
  EXPECT_EQ(order, (std::vector<std::string>{"key"})) << "the timer is not due yet";
  // Advances by exactly the timer's delay, which is enough to make it due; the next pass fires it
  // though no event is waiting.
  VDRTestAdvanceClock(5.0);
  dispatchWaiting();
  EXPECT_EQ(order, (std::vector<std::string>{"key", "timer"}));
  (void)RemoveEventLoopTimer(timer);
}

} // namespace

// TestInputTest.cpp - the shared test input on both platforms: a click, a typed key, a wheel turn and a menu choice reach a plain Carbon window as the platform delivers them, and its pixels read back as drawn.
#include "tests/carbon/PortSetup.h"
#include "tests/support/TestInput.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"
#include "carbon/QuickDraw.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// The tests send synthetic input, pump events until it has arrived, and compare what was recorded
// or drawn. One handler, watch, is installed twice: on the window's target for clicks, wheel turns
// and raw keys, and on the application's target for commands. Both installations write into the
// fixture's Seen through the user data pointer. Sending and receiving are separate steps, so a
// test waits with TestPumpUntil before it reads the record.
constexpr MenuCommand kTestCommand = 0x74737431; // 'tst1'
constexpr MenuID kTestMenu = 731;

// What reached the window's and the application's targets.
struct Seen {
  std::vector<Point> mouseDowns;  // local to the window
  std::vector<char> keys;         // the characters of raw key-downs
  std::vector<UInt32> commands;   // commands processed
  int wheels = 0;                 // wheel events
  SInt32 wheelDelta = 0;          // the last one's delta
};

// The answer decides who else sees the event. Mouse, wheel and key events are only noted and
// return eventNotHandledErr, so the window's standard handler still gets them; a command returns
// noErr and ends there.
OSStatus watch(EventHandlerCallRef, EventRef event, void *data) {
  auto *seen = static_cast<Seen *>(data);
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
    Point where = {0, 0};
    (void)GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where,
                            nullptr, &where);
    // The event carries a global location, and GlobalToLocal converts through the current port, so
    // the window's port must be current when the click arrives. With the content at top 80, left
    // 60, global (110, 100) becomes local (30, 40).
    GlobalToLocal(&where);
    seen->mouseDowns.push_back(where);
  } else if (eventClass == kEventClassMouse && kind == kEventMouseWheelMoved) {
    ++seen->wheels;
    (void)GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr,
                            sizeof seen->wheelDelta, nullptr, &seen->wheelDelta);
  } else if (eventClass == kEventClassKeyboard && kind == kEventRawKeyDown) {
    char character = 0;
    (void)GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                            &character);
    seen->keys.push_back(character);
  } else if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command = {};
    (void)GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                            nullptr, &command);
    seen->commands.push_back(command.commandID);
    return noErr;
  }
  return eventNotHandledErr;
}

class TestInput : public ::testing::Test {
protected:
  WindowRef window = nullptr;
  Seen seen;
  EventHandlerRef windowHandler = nullptr, appHandler = nullptr;

  void SetUp() override {
    TestInputReset();
    Rect bounds = {80, 60, 240, 300};
    // These bounds are the content's, in global coordinates: 160 high and 240 wide. The points the
    // tests click and sample lie inside that area, apart from the deliberate miss at -1.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute, &bounds, &window), noErr);
    ShowWindow(window);
    SelectWindow(window);
    static const EventTypeSpec kInput[] = {
        {kEventClassMouse, kEventMouseDown},
        {kEventClassMouse, kEventMouseWheelMoved},
        {kEventClassKeyboard, kEventRawKeyDown},
    };
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    // The handler keeps the address of seen, so the fixture must outlive both installations.
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), watch, std::size(kInput), kInput, &seen,
                                  &windowHandler),
              noErr);
    ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), watch, std::size(kCommands), kCommands,
                                  &seen, &appHandler),
              noErr);
    // Events caused by showing and selecting the window are handled here, before the port is reset
    // and a test sends its own input.
    TestPumpEvents();
    ResetPortToBlackOnWhite(window);
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT in SetUp failed, hence the null checks. The application's
    // target outlives the fixture, so a handler left on it would write into a destroyed Seen.
    if (windowHandler)
      RemoveEventHandler(windowHandler);
    if (appHandler)
      RemoveEventHandler(appHandler);
    TestInputReset();
  }
};

TEST_F(TestInput, AClickReachesTheWindowAtItsLocalPoint) {
  ASSERT_EQ(TestClick(window, Point{30, 40}), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return !seen.mouseDowns.empty(); }));
  SetPortWindowPort(window);
  EXPECT_EQ(seen.mouseDowns[0].v, 30);
  EXPECT_EQ(seen.mouseDowns[0].h, 40);
}

TEST_F(TestInput, TypedCharactersAndKeysReachTheFocusedWindowInOrder) {
  ASSERT_EQ(TestTypeText("aB"), noErr);
  ASSERT_EQ(TestPressKey(TestKey::enter), noErr);
  ASSERT_EQ(TestPressKey(TestKey::tab), noErr);
  // Four characters are due: two typed and two from single keys. Waiting for at least four ends
  // the wait even if extra ones arrive, and the exact comparison then reports them.
  ASSERT_TRUE(TestPumpUntil([&] { return seen.keys.size() >= 4; }));
  EXPECT_EQ(seen.keys, (std::vector<char>{'a', 'B', '\r', '\t'}));
}

TEST_F(TestInput, AWheelTurnAwayFromTheUserIsAPositiveDelta) {
  ASSERT_EQ(TestWheel(window, Point{20, 20}, 2), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return seen.wheels > 0; }));
  // Only the sign is checked; the size of the delta for 2 units is left open.
  EXPECT_GT(seen.wheelDelta, 0);
}

TEST_F(TestInput, AMenuChoiceIsProcessedAndADisabledItemCannotBeChosen) {
  // A Str255 starts with its length byte, so the 4 must match the letters that follow.
  Str255 title = {4, 'T', 'e', 's', 't'};
  MenuRef menu = NewMenu(kTestMenu, title);
  ASSERT_NE(menu, nullptr);
  Str255 item = {5, 'F', 'i', 'r', 's', 't'};
  AppendMenu(menu, item);
  (void)SetMenuItemCommandID(menu, 1, kTestCommand);
  // A beforeID of 0 puts the menu after those already in the menu bar.
  InsertMenu(menu, 0);
  ASSERT_EQ(TestChooseMenuCommand(kTestCommand), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return !seen.commands.empty(); }));
  EXPECT_EQ(seen.commands[0], kTestCommand);

  DisableMenuItem(menu, 1);
  EXPECT_EQ(TestChooseMenuCommand(kTestCommand), errMenuItemNotFound);
  // A command that belongs to no item gives the same error as a disabled item, so the result alone
  // does not tell the two apart.
  EXPECT_EQ(TestChooseMenuCommand(0x6E6F6E65), errMenuItemNotFound); // 'none'
  // DeleteMenu only takes the menu out of the menu bar; the MenuRef stays valid until DisposeMenu
  // releases it.
  DeleteMenu(kTestMenu);
  DisposeMenu(menu);
}

TEST_F(TestInput, PixelsReadBackAsDrawnAndArePictured) {
  RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  Rect box = {10, 20, 50, 80};
  PaintRect(&box);
  // TestPixel takes x before y: (30, 20) lies in the box, which spans x 20 to 80 and y 10 to 50,
  // while (10, 70) below lies outside it. Read as v, h, the second point would be inside.
  ASSERT_TRUE(TestPumpUntil([&] { return TestPixel(window, 30, 20) == 0xFF0000u; }));
  EXPECT_EQ(TestPixel(window, 10, 70), 0xFFFFFFu) << "outside the box";
  // Colours use only the low 24 bits, so 0xFFFFFFFF cannot be mistaken for white, 0xFFFFFF.
  EXPECT_EQ(TestPixel(window, -1, 0), 0xFFFFFFFFu) << "outside the content";
  EXPECT_TRUE(TestWritePicture(window, "test-input-red-box"));
}

} // namespace

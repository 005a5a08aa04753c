// TestInputMac.cpp - the stand-in's form of the shared test input: the stand-in's input calls with Mac key codes, and its port pixels.
#include "tests/support/TestInput.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Events.h"
#include "carbon/MacErrors.h"
#include "carbon/core/CarbonTest.h"
#include "standin/StandinTest.h"

#include <cctype>
#include <cstring>

namespace {

// Bounds one call of dispatchWaiting, not a whole wait: TestPumpUntil makes up to 300 such calls,
// so it can take as many as 150000 events before it gives up.
constexpr int kEventsPerRound = 500;

// Mac virtual key codes of the printing characters (US layout); a
// character not listed gets 0.
struct KeyCodeOf {
  // Letters must be listed in lower case, because TestTypeCharacter lowers its character before
  // comparing.
  char character;
  UInt32 keyCode;
};
// 0 is also the code of 'a', so the key code alone cannot tell an unlisted character from that
// letter; the character posted with it can.
constexpr KeyCodeOf kKeyCodes[] = {
    {'a', 0},   {'s', 1},   {'d', 2},   {'f', 3},   {'h', 4},   {'g', 5},   {'z', 6},
    {'x', 7},   {'c', 8},   {'v', 9},   {'b', 11},  {'q', 12},  {'w', 13},  {'e', 14},
    {'r', 15},  {'y', 16},  {'t', 17},  {'1', 18},  {'2', 19},  {'3', 20},  {'4', 21},
    {'6', 22},  {'5', 23},  {'=', 24},  {'9', 25},  {'7', 26},  {'-', 27},  {'8', 28},
    {'0', 29},  {']', 30},  {'o', 31},  {'u', 32},  {'[', 33},  {'i', 34},  {'p', 35},
    {'l', 37},  {'j', 38},  {'\'', 39}, {'k', 40},  {';', 41},  {'\\', 42}, {',', 43},
    {'/', 44},  {'n', 45},  {'m', 46},  {'.', 47},  {' ', 49},
};

// A special key: the character it carries and its key code.
struct SpecialKey {
  TestKey key;
  char character;
  UInt32 keyCode;
};
// TestPressKey searches this table, so a new TestKey needs a row here or pressing it yields
// paramErr.
constexpr SpecialKey kSpecialKeys[] = {
    {TestKey::backspace, 8, 51},     {TestKey::tab, 9, 48},         {TestKey::enter, 13, 36},
    {TestKey::escape, 27, 53},       {TestKey::left, 0x1C, 123},    {TestKey::right, 0x1D, 124},
    {TestKey::up, 0x1E, 126},        {TestKey::down, 0x1F, 125},    {TestKey::pageUp, 11, 116},
    {TestKey::pageDown, 12, 121},    {TestKey::home, 1, 115},       {TestKey::end, 4, 119},
    {TestKey::forwardDelete, 127, 117},
};

// Bits combine, so 3 (shift and command) gives shiftKey | cmdKey; bits outside the three flags are
// dropped.
UInt32 carbonModifiers(uint32_t modifiers) {
  UInt32 carbon = 0;
  if (modifiers & kTestShift)
    carbon |= shiftKey;
  if (modifiers & kTestCommand)
    carbon |= cmdKey;
  if (modifiers & kTestOption)
    carbon |= optionKey;
  return carbon;
}

// Point holds v before h. With the content's top at 40 and left at 10, the local point v 5, h 7
// becomes v 45, h 17. The sums are int, so the braces need the casts back to SInt16.
Point globalPoint(WindowRef window, Point local) {
  Rect content = {0, 0, 0, 0};
  (void)GetWindowBounds(window, kWindowContentRgn, &content);
  return Point{SInt16(content.top + local.v), SInt16(content.left + local.h)};
}

// Dispatches the waiting events, at most kEventsPerRound of them: a window
// that never validates its update region is owed updates for ever.
void dispatchWaiting() {
  EventRef event = nullptr;
  // The count is tested before the receive, so an event beyond the cap stays queued instead of
  // being pulled and lost. The zero timeout ends the loop as soon as nothing waits, and the true
  // argument takes the event off the queue, which makes this loop responsible for releasing it.
  for (int k = 0; k < kEventsPerRound && ReceiveNextEvent(0, nullptr, 0, true, &event) == noErr; ++k) {
    (void)SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
}

} // namespace

void TestInputReset() {
  VDRTestResetEvents();
  VDRTestUseClock(true);
  VDRTestSetIdleProc(nullptr, nullptr);
  StandinResetToolbox();
}

OSStatus TestClick(WindowRef window, Point local, uint32_t modifiers) {
  return StandinClick(globalPoint(window, local), carbonModifiers(modifiers));
}

OSStatus TestMouseDown(WindowRef window, Point local, uint32_t modifiers) {
  return StandinPostMouseDown(globalPoint(window, local), carbonModifiers(modifiers));
}

OSStatus TestMouseUp(WindowRef window, Point local, uint32_t modifiers) {
  return StandinPostMouseUp(globalPoint(window, local), carbonModifiers(modifiers));
}

OSStatus TestMoveMouse(WindowRef window, Point local, uint32_t modifiers) {
  const Point global = globalPoint(window, local);
  const UInt32 held = carbonModifiers(modifiers);
  StandinSetMouse(global);
  // btnState set means the button is up, so this records a move without a drag.
  StandinSetKeyModifiers(held | btnState);
  EventRef event = nullptr;
  OSStatus err = CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, 0, kEventAttributeNone, &event);
  if (err != noErr)
    return err;
  err = SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof global, &global);
  if (err == noErr)
    err = SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof held, &held);
  if (err == noErr)
    err = PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
  // The queue keeps its own reference to a posted event, so the one from CreateEvent is released
  // here whether or not the steps above succeeded.
  ReleaseEvent(event);
  return err;
}

OSStatus TestWheel(WindowRef window, Point local, int32_t notches, uint16_t axis, uint32_t modifiers) {
  // The axis goes before the notches here, the reverse of this function's own parameters.
  return StandinPostWheel(globalPoint(window, local), axis, notches, carbonModifiers(modifiers));
}

OSStatus TestTypeCharacter(char character, uint32_t modifiers) {
  UInt32 keyCode = 0;
  // The cast keeps a negative char from reaching tolower, whose behaviour is undefined for such
  // values.
  char lower = char(std::tolower(static_cast<unsigned char>(character)));
  for (const KeyCodeOf &k : kKeyCodes)
    if (k.character == lower)
      keyCode = k.keyCode;
  // A capital implies shift: 'A' is posted as 'A' with the key code of 'a' and shiftKey. Shifted
  // symbols such as '!' get no shift unless the caller passes it.
  if (std::isupper(static_cast<unsigned char>(character)))
    modifiers |= kTestShift;
  return StandinPostKey(character, keyCode, carbonModifiers(modifiers));
}

OSStatus TestPressKey(TestKey key, uint32_t modifiers) {
  for (const SpecialKey &k : kSpecialKeys)
    if (k.key == key)
      return StandinPostKey(k.character, k.keyCode, carbonModifiers(modifiers));
  return paramErr;
}

OSStatus TestChooseMenuCommand(MenuCommand command) { return StandinChooseMenuCommand(command); }

bool TestPumpUntil(const std::function<bool()> &done) {
  // Each failed round adds a sixtieth of a second, so a wait that fails has moved the test clock 5
  // seconds. A condition that holds after the first dispatch moves it not at all.
  for (int round = 0; round < 300; ++round) {
    dispatchWaiting();
    if (done())
      return true;
    VDRTestAdvanceClock(1.0 / 60); // timers and idle events move on, as time would
  }
  return false;
}

void TestPumpEvents() { dispatchWaiting(); }

uint32_t TestPixel(WindowRef window, int x, int y) {
  Rect content = {0, 0, 0, 0};
  (void)GetWindowBounds(window, kWindowContentRgn, &content);
  // Right and bottom are exclusive: a content 100 wide accepts x from 0 to 99. The bounds serve
  // only for this size check, since x and y go on to the port still local.
  if (x < 0 || y < 0 || x >= content.right - content.left || y >= content.bottom - content.top)
    return 0xFFFFFFFFu;
  return StandinPixel(GetWindowPort(window), x, y);
}

bool TestWritePicture(WindowRef window, const char *name) {
  return StandinWriteWindowPNG(window, TestPicturePath(name).c_str());
}

std::string TestPicturePath(const char *name) { return StandinPicturePath(name); }

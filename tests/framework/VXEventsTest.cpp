// VXEventsTest.cpp - on both platforms, a person's clicks, keys and hot keys reach the focused framework window as framework events.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"

#include "carbon/MacErrors.h"

#include <algorithm>

namespace {

using SharedEventsTest = FrameworkWindowsTest;

// Returns the earliest recorded event of the kind, or null when there is none, which lets the
// tests use it as the condition to wait for. The pointer leads into gSeen, so it must not be used
// after the list is cleared.
const SeenEvent *firstOfKind(uint8_t kind) {
  auto found = std::find_if(gSeen.begin(), gSeen.end(), [kind](const SeenEvent &e) { return e.kind == kind; });
  return found == gSeen.end() ? nullptr : &*found;
}

TEST_F(SharedEventsTest, AClickReachesTheHandlerInTheWindowsCoordinates) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  gSeen.clear();
  // A Point holds the vertical part first: 40 down and 60 across, so h32 is 60 and v32 is 40
  // below.
  ASSERT_EQ(TestClick(w->cxWindow->window, Point{40, 60}), noErr);
  // Waiting for the mouse-up lets the whole click pass, and the mouse-down is then already in the
  // list.
  ASSERT_TRUE(TestPumpUntil([] { return firstOfKind(kVXEventMouseUp) != nullptr; }));
  const SeenEvent *down = firstOfKind(kVXEventMouseDown);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->window, w->id);
  EXPECT_EQ(down->event.mouse.h32, 60);
  EXPECT_EQ(down->event.mouse.v32, 40);
}

TEST_F(SharedEventsTest, KeysArriveAsFrameworkKeys) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  static const struct {
    const char *name;
    char character;      // typed, or 0 for the key
    TestKey key;
    uint32_t modifiers;
    uint16_t expected;   // the framework key
    uint8_t special;
  } kCases[] = {
      {"letter", 'a', TestKey::tab, 0, 'a', 0},
      {"tab", 0, TestKey::tab, 0, 9, 0},
      {"back-tab", 0, TestKey::tab, kTestShift, kVXKeyBackTab, 1},
      {"backspace", 0, TestKey::backspace, 0, 8, 0},
      {"escape", 0, TestKey::escape, 0, 27, 0},
      {"up arrow", 0, TestKey::up, 0, kVXKeyUp, 1},
      {"left arrow", 0, TestKey::left, 0, kVXKeyLeft, 1},
      {"page down", 0, TestKey::pageDown, 0, kVXKeyPageDown, 1},
      {"home", 0, TestKey::home, 0, kVXKeyHome, 1},
      {"forward delete", 0, TestKey::forwardDelete, 0, 127, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this the wait below would be satisfied at once by the key of the row before.
    gSeen.clear();
    // A character other than 0 is typed and the row's key is ignored, so the tab in the letter row
    // is only a filler. With 0 the key itself is pressed.
    ASSERT_EQ(c.character ? TestTypeCharacter(c.character, c.modifiers) : TestPressKey(c.key, c.modifiers), noErr);
    ASSERT_TRUE(TestPumpUntil([] { return firstOfKind(kVXEventKey) != nullptr; }));
    const SeenEvent *key = firstOfKind(kVXEventKey);
    EXPECT_EQ(key->window, w->id);
    EXPECT_EQ(key->event.key.key, c.expected);
    EXPECT_EQ(key->event.key.special, c.special);
    EXPECT_EQ(key->event.key.shift, (c.modifiers & kTestShift) ? 1 : 0);
  }
}

TEST_F(SharedEventsTest, TheStartupHotKeysReachTheFocusedWindowAndShiftArrowsStayKeys) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  // Command-Left and command-Right (control on Windows) turn the tab pages.
  gSeen.clear();
  ASSERT_EQ(TestPressKey(TestKey::left, kTestCommand), noErr);
  // The first hot key is awaited before the second is pressed, which fixes their order in the
  // list.
  ASSERT_TRUE(TestPumpUntil([] { return firstOfKind(kVXEventHotKey) != nullptr; }));
  ASSERT_EQ(TestPressKey(TestKey::right, kTestCommand), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return SeenKinds(w->id).size() >= 2; }));
  // The exact list also shows that neither press arrived a second time as an ordinary key.
  ASSERT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventHotKey, kVXEventHotKey}));
  EXPECT_EQ(gSeen[0].event.hotKey.id, kVXHotKeyPreviousTab);
  EXPECT_EQ(gSeen[1].event.hotKey.id, kVXHotKeyNextTab);

  // Shift-Left is no hot key: it reaches the window as the left arrow.
  gSeen.clear();
  ASSERT_EQ(TestPressKey(TestKey::left, kTestShift), noErr);
  ASSERT_TRUE(TestPumpUntil([] { return firstOfKind(kVXEventKey) != nullptr; }));
  EXPECT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventKey}));
  EXPECT_EQ(firstOfKind(kVXEventKey)->event.key.key, kVXKeyLeft);
}

} // namespace

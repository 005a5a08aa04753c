// ControlsWinTest.cpp - the Windows program's controls under Wine: every type made, native windows subclassed, item text, numbers and list data, tab labels, the focus walk with Tab and the arrows, clicks and keys by real input, and tooltips shown and hidden.
#include "framework/draw/ControlWrappers.h"
#include "framework/draw/ToolTips.h"
#include "framework/draw/VXControls.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/CXWindows.h"
#include "framework/window/Focus.h"
#include "framework/window/FrameworkTest.h"
#include "framework/window/Panels.h"
#include "framework/window/VXWindows.h"

#include "tests/carbon/WinPng.h"
#include "tests/draw/ToolTipsReset.h"
#include "tests/support/TestInput.h"
#include "win/adapt/ControlWrappersWin.h"
#include "win/carbon/CarbonPrivate.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs controls in a real window: each test makes them by item number, calls them or sends real
// input, pumps events until the effect arrives, then checks values, focus, native windows or
// pixels. The window's handler only copies events into gEvents and returns 0, so the control layer
// still acts on them. Native procedures and tooltip hooks are given no pointer to the test, so
// gSpy and gPlacement carry state to them and must be set before the call that uses them.
// Framework, event loop and input state outlive a test, so the fixture resets them around each
// one.
std::vector<VXEvent> gEvents; // what the window's handler saw

// Records every event and leaves it to the defaults: the control layer
// navigates, tracks and answers control events.
uint8_t recordingHandler(VXWindow *, VXEvent *event) {
  gEvents.push_back(*event);
  return 0;
}

class WinControls : public ::testing::Test {
protected:
  void SetUp() override {
    // Input and framework state left by an earlier test is dropped before InitVX runs; resetting
    // afterwards would undo the initialization.
    TestInputReset();
    VXTestResetFramework();
    gEvents.clear();
    InitVX("Tolvane Server", 0);
    app_ = CXBeginEventLoop(nullptr, nullptr, 0);
    ASSERT_NE(app_, nullptr);
    // Rectangles run top, left, bottom, right, so the content is 300 high and 440 wide. The tests
    // place their controls in coordinates local to it.
    Rect client = {40, 40, 340, 480};
    window = VXCreateDocumentWindow(0x37, &client, "Controls", 0, 0, 0, nullptr, recordingHandler);
    ASSERT_NE(window, nullptr);
    VXShowWindow(window);
    SelectWindow(window->cxWindow->window);
    TestPumpEvents();
    // Cleared again because creating, showing and selecting the window can itself reach the
    // handler. A test's list then starts with what the test caused.
    gEvents.clear();
  }
  void TearDown() override {
    // Tooltips go first, while the window, view and controls they were added to still exist; the
    // controls and then the window follow.
    ResetToolTips(window);
    if (window && VXGetWindowFromId(window->id) == window) {
      VXKillControls(window);
      VXDestroyWindow(window);
    }
    VXTestResetFramework();
    // The loop ends only because each release takes the top entry off the stack. The main loop's
    // id is zeroed afterwards so that the next test doesn't start with the id of a released loop.
    while (gEventLoopStack)
      CXReleaseEventLoop(gEventLoopStack->id);
    gMainEventLoopID = 0;
  }

  // Takes the rectangle by value so that callers can pass a temporary, and returns null when the
  // type is refused. The item number is how the VX calls find the control later, so it should be
  // unique within a test.
  ControlWrapper make(VXControlType type, Rect rect, const char *text, uint16_t item, uint32_t flags = 0) {
    return VXCreateControl(window, type, &rect, text, item, flags);
  }
  WindowRef ref() const { return window->cxWindow->window; }
  // The middle of the control in window coordinates, the form TestClick and TestMoveMouse are
  // given together with the window. Bounds {110, 10, 128, 150} give v 119 and h 80.
  static Point centre(ControlWrapper w) {
    const Rect r = ControlBoundsOf(w);
    return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  }
  // A key typed into the control that has the system focus.
  static void press(TestKey key, uint32_t modifiers = 0) { ASSERT_EQ(TestPressKey(key, modifiers), noErr); }

  VXWindow *window = nullptr;
  CXEventLoop *app_ = nullptr;
};

// --- Creation and the native windows ------------------------------------------------------------------

TEST_F(WinControls, MakesEveryTypeAndSubclassesEachNativeWindow) {
  struct Case {
    VXControlType type;
    const char *text;
    bool native; // has a native window
  } cases[] = {
      {kVXPushButton, "Push", true},     {kVXCheckBox, "Check", true},       {kVXRadioButton, "Radio", true},
      {kVXScrollBar, nullptr, true},     {kVXEditText, "edit", false},       {kVXStaticText, "Static", true},
      {kVXListBox, nullptr, false},      {kVXPopupMenu, nullptr, false},     {kVXGroupBox, "Group", true},
      {kVXIcon, nullptr, false},         {kVXTabs, "One|Two", true},         {kVXBevelButton, nullptr, false},
      {kVXDisclosureTriangle, nullptr, false}, {kVXProgressBar, nullptr, true}, {kVXUserPane, nullptr, false},
  };
  int16_t row = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.type));
    // Rows are 18 apart and 16 high. The table's fifteen entries all fit the left column: the
    // last, row 14, runs from 260 to 276, inside the 300 of the content. A sixteenth would start
    // the second column at 220.
    const int16_t top = int16_t(8 + 18 * (row % 15)), left = int16_t(row < 15 ? 8 : 220);
    ++row;
    // Adding the type to 100 gives each control its own item number, so the lookup by item below
    // can't find another row's control.
    ControlWrapper w = make(c.type, Rect{top, left, int16_t(top + 16), int16_t(left + 120)}, c.text,
                            uint16_t(100 + c.type));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ItemTypeOf(w), c.type);
    EXPECT_EQ(VXGetControlType(window, uint16_t(100 + c.type)), c.type);
    HWND hwnd = MXGetControlHWND(w);
    EXPECT_EQ(hwnd != nullptr, c.native);
    if (hwnd) {
      // The window must now run the subclass procedure, and the one it replaced must be kept in
      // nativeProc, or the subclass would have nothing to hand its messages to. Controls without a
      // native window keep that field null.
      EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(MXControlSubclassProc));
      EXPECT_NE(w->nativeProc, nullptr);
    } else {
      EXPECT_EQ(w->nativeProc, nullptr);
    }
  }
  // Neither the types past the table nor type 0 make a control.
  EXPECT_EQ(make(kVXNoControl, Rect{0, 0, 10, 10}, nullptr, 1), nullptr);
  EXPECT_EQ(make(VXControlType(16), Rect{0, 0, 10, 10}, nullptr, 2), nullptr);
  TestPumpEvents();
  EXPECT_TRUE(TestWritePicture(ref(), "win-controls-every-type"));
}

TEST_F(WinControls, TabLabelsBecomeNativeTabsShowingOnlyTheirTexts) {
  // The string reads as three labels: "#130" is an icon prefix and not part of "Ports", a
  // backslash makes the bar after it plain text, and the final bar closes the third label without
  // starting a fourth.
  ControlWrapper w = make(kVXTabs, Rect{10, 10, 200, 300}, "#130Ports|Folders|\\|Log\\||", 7);
  ASSERT_NE(w, nullptr);
  HWND tabs = MXGetControlHWND(w);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  const char *expected[] = {"Ports", "Folders", "|Log|"};
  for (int k = 0; k < 3; ++k) {
    char text[64] = {};
    // Built afresh each round, because TCM_GETITEM reads the mask, buffer and size from the
    // caller. The image index starts at 0, so the -1 expected below, meaning no image, has to come
    // from the control.
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMA, WPARAM(k), LPARAM(&item)));
    EXPECT_STREQ(text, expected[k]);
    EXPECT_EQ(item.iImage, -1);
  }
  EXPECT_EQ(VXGetTabCount(window, 7), 3);
  VXSetSelectedTab(window, 7, 2);
  EXPECT_EQ(VXGetSelectedTab(window, 7), 2);
  TestPumpEvents();
  EXPECT_TRUE(TestWritePicture(ref(), "win-controls-tabs"));
}

TEST_F(WinControls, ParsesTabLabelsWithEscapesIconsAndTheLimit) {
  const std::string longLabel(70, 'x');
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> labels;
  } cases[] = {
      {"plain", "A|B", {"A", "B"}},
      {"final empty label dropped", "A|B|", {"A", "B"}},
      {"icon only", "#128|B", {"", "B"}},
      {"escaped bar and hash", "\\#1\\|x|y", {"#1|x", "y"}},
      {"cut at 61", longLabel, {std::string(61, 'x')}},
      {"empty", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> labels;
    const char *cursor = c.text.c_str();
    // Room for 61 characters and the terminator. The 70-character case is cut to 61 and its
    // remaining nine are skipped, not returned as a second label.
    char label[62];
    // The parser moves the cursor, and its answer, not an empty label, ends the loop: "#128|B"
    // gives an empty first label and goes on to "B", while an empty string gives none at all.
    while (ParseTabLabel(&cursor, label))
      labels.emplace_back(label);
    EXPECT_EQ(labels, c.labels);
  }
}

// --- Item text, numbers and list data --------------------------------------------------------------------

TEST_F(WinControls, ItemTextLivesInTitlesAndTextDataWithRoomForItsTerminator) {
  ASSERT_NE(make(kVXPushButton, Rect{10, 10, 30, 100}, "Old", 1), nullptr);
  ASSERT_NE(make(kVXStaticText, Rect{40, 10, 60, 300}, "", 2), nullptr);
  ASSERT_NE(make(kVXScrollBar, Rect{70, 10, 86, 200}, nullptr, 3), nullptr);
  // Starts at 9, which is neither answer, so the 1 for the button's title and the 0 for the static
  // text's data must both have been written by the call.
  uint8_t isTitle = 9;
  EXPECT_NE(GetItemTextControl(window, 1, &isTitle), nullptr);
  EXPECT_EQ(isTitle, 1);
  EXPECT_NE(GetItemTextControl(window, 2, &isTitle), nullptr);
  EXPECT_EQ(isTitle, 0);
  EXPECT_EQ(GetItemTextControl(window, 3, &isTitle), nullptr);

  char buffer[257];
  // The buffer is one byte longer than the 256 a text may take, and is filled with a marker. Of
  // 300 characters 255 are kept, the terminator lands at index 255, and index 256 must still hold
  // the marker.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(VXSetItemText(window, 1, "COM port"), noErr);
  VXGetItemText(window, 1, buffer);
  EXPECT_STREQ(buffer, "COM port");

  const std::string longText(300, 'L');
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(VXSetItemText(window, 2, longText.c_str()), noErr);
  VXGetItemText(window, 2, buffer);
  EXPECT_EQ(std::string(buffer), std::string(255, 'L'));
  EXPECT_EQ(buffer[256], '#'); // nothing past the 256 bytes is written

  // The buffer still holds the 255 characters read before, so an empty result shows that the call
  // writes a terminator even for a control without text.
  VXGetItemText(window, 3, buffer); // no text of its own
  EXPECT_STREQ(buffer, "");
  VXGetItemText(window, 99, buffer); // no such item
  EXPECT_STREQ(buffer, "");
}

// Reading stops at the first character that isn't part of a number and limits the value to the
// 32-bit range instead of wrapping. Text with no number at all reads as 0, so 0 alone doesn't tell
// the two apart.
TEST_F(WinControls, NumbersAreWrittenAndReadWithin32Bits) {
  ASSERT_NE(make(kVXStaticText, Rect{10, 10, 30, 300}, "", 4), nullptr);
  struct Case {
    const char *name;
    const char *text;
    int32_t number;
  } cases[] = {
      {"plain", "38400", 38400},
      {"negative", "-12", -12},
      {"trailing letters", "12ab", 12},
      {"above 32 bits", "99999999999", INT32_MAX},
      {"below 32 bits", "-99999999999", INT32_MIN},
      {"not a number", "port", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(VXSetItemText(window, 4, c.text), noErr);
    EXPECT_EQ(VXGetItemNumber(window, 4), c.number);
  }
  char buffer[256];
  // The lowest value is written as a subtraction because 2147483648 doesn't fit an int before the
  // minus sign is applied.
  VXSetItemNumber(window, 4, -2147483647 - 1);
  VXGetItemText(window, 4, buffer);
  EXPECT_STREQ(buffer, "-2147483648");
  // This value has the same 32 bits as -1, so the text shows that the unsigned call doesn't go
  // through signed formatting.
  VXSetItemUnsigned(window, 4, 4294967295u);
  VXGetItemText(window, 4, buffer);
  EXPECT_STREQ(buffer, "4294967295");
}

TEST_F(WinControls, PopupItemsKeepTheDataSetForThem) {
  ASSERT_NE(make(kVXPopupMenu, Rect{10, 10, 30, 200}, nullptr, 5), nullptr);
  const char *ports[] = {"COM1", "COM2", "COM3"};
  for (int16_t k = 0; k < 3; ++k)
    VXAddListItem(window, 5, ports[k], -1);
  // The values have their top bit set, so they come back equal only if all 32 bits are kept.
  for (int16_t k = 0; k < 3; ++k)
    VXSetListItemData(window, 5, k, uint32_t(0x80000000u + uint32_t(k)));
  for (int16_t k = 0; k < 3; ++k)
    EXPECT_EQ(VXGetListItemData(window, 5, k), 0x80000000u + uint32_t(k));
  // Index 3 is one past the last item. A bad index and an unknown control both answer 0, which a
  // caller can't tell from an item whose data is 0.
  EXPECT_EQ(VXGetListItemData(window, 5, 3), 0u);
  EXPECT_EQ(VXGetListItemData(window, 5, -1), 0u);
  EXPECT_EQ(VXGetListItemData(window, 99, 0), 0u);
}

// --- Focus, keys and clicks by real input -----------------------------------------------------------------

class RadioGroup : public WinControls {
protected:
  // Items 2 to 4 form the radio group, with a stop before and after it. The middle button is
  // selected, so that landing on the selected button differs from landing on the first or last
  // one.
  void SetUp() override {
    WinControls::SetUp();
    ASSERT_NE(make(kVXPushButton, Rect{10, 10, 30, 110}, "Before", 1), nullptr);
    ASSERT_NE(make(kVXRadioButton, Rect{40, 10, 58, 150}, "COM1", 2), nullptr);
    ASSERT_NE(make(kVXRadioButton, Rect{60, 10, 78, 150}, "COM2", 3), nullptr);
    ASSERT_NE(make(kVXRadioButton, Rect{80, 10, 98, 150}, "COM3", 4), nullptr);
    ASSERT_NE(make(kVXCheckBox, Rect{110, 10, 128, 150}, "After", 5), nullptr);
    EXPECT_EQ(VXSelectRadioButton(window, 3), 0);
    TestPumpEvents();
  }
  // Focus set off by posted input changes only as messages are handled, so this pumps while it
  // waits instead of checking once.
  bool focusReaches(int16_t item) {
    return TestPumpUntil([&] { return VXGetFocusItem(window, nullptr) == item; });
  }
  // The item must exist, since its wrapper is dereferenced without a check.
  int32_t valueOf(uint16_t item) { return GetControl32BitValue(VXGetControl(window, item, nullptr)->control); }
};

// The focus goes 1, 3, 4, 2, 4, 5 and back to 4. Tab enters the group at its selected button and
// leaves it as a whole, while the arrows go round inside it and select as they move. Every step
// waits for the focus before the next key, because a key goes to whichever control has the system
// focus at that moment.
TEST_F(RadioGroup, TabStopsOnTheSelectedButtonAndArrowsMoveWithinTheGroup) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_TRUE(focusReaches(1));
  press(TestKey::tab);
  ASSERT_TRUE(focusReaches(3)) << "focus " << VXGetFocusItem(window, nullptr);
  // No button of the group stays out of the walk afterwards.
  for (uint16_t item = 2; item <= 4; ++item)
    EXPECT_FALSE(VDRLookupControl(VXGetControl(window, item, nullptr)->control)->flags & kVDRControlNoFocusStop);

  press(TestKey::down);
  ASSERT_TRUE(focusReaches(4));
  // The value is waited for separately, because the focus reaching a button doesn't prove that the
  // button is selected yet.
  EXPECT_TRUE(TestPumpUntil([&] { return valueOf(4) == 1; }));
  EXPECT_EQ(valueOf(3), 0);

  press(TestKey::down); // wraps to the first
  ASSERT_TRUE(focusReaches(2));
  EXPECT_TRUE(TestPumpUntil([&] { return valueOf(2) == 1; }));

  press(TestKey::up); // and back round to the last
  ASSERT_TRUE(focusReaches(4));

  press(TestKey::tab);
  ASSERT_TRUE(focusReaches(5));
  press(TestKey::tab, kTestShift);
  ASSERT_TRUE(focusReaches(4));
  EXPECT_TRUE(TestWritePicture(ref(), "win-controls-radio-focus"));
}

// The old control reports its loss before the new one reports its gain. The list is read without
// pumping, so these events must be delivered inside the VXSetFocusItem calls.
TEST_F(RadioGroup, ButtonsReportGainingAndLosingTheFocus) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_TRUE(VXSetFocusItem(window, 5));
  std::vector<std::pair<uint16_t, uint8_t>> focus;
  for (const VXEvent &e : gEvents)
    if (e.kind == kVXEventControlFocus)
      focus.emplace_back(e.controlFocus.item, e.controlFocus.gaining);
  const std::vector<std::pair<uint16_t, uint8_t>> expected = {{1, 1}, {1, 0}, {5, 1}};
  EXPECT_EQ(focus, expected);
}

TEST_F(RadioGroup, ClicksAndTheSpaceBarReachTheControls) {
  // The space bar on the focused check box toggles it.
  ASSERT_TRUE(VXSetFocusItem(window, 5));
  ASSERT_TRUE(focusReaches(5));
  ASSERT_EQ(TestTypeCharacter(' '), noErr);
  // The box starts at 0, so the space bar takes it to 1 and the click below back to 0. A click
  // that never arrived would leave it at 1.
  EXPECT_TRUE(TestPumpUntil([&] { return valueOf(5) == 1; }));
  // A click toggles it back: the native box sees the press and the release.
  ASSERT_EQ(TestClick(ref(), centre(VXGetControl(window, 5, nullptr))), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return valueOf(5) == 0; }));
  // A click opens a disclosure triangle (drawn by its definition).
  ControlWrapper triangle = make(kVXDisclosureTriangle, Rect{140, 10, 156, 26}, nullptr, 6);
  ASSERT_NE(triangle, nullptr);
  TestPumpEvents();
  ASSERT_EQ(TestClick(ref(), centre(triangle)), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return valueOf(6) == 1; }));
  EXPECT_TRUE(TestWritePicture(ref(), "win-controls-clicked"));
}

// The native procedure behind the subclass, spying on the focus it runs with.
struct FocusSpy {
  WNDPROC previous = nullptr;
  int keys = 0;
  // Counts only the keys that came while the window's current panel was the control's own, so it
  // equals keys when that held for every key.
  int keysWithViewFocused = 0;
  Panel panel = nullptr;
  CXWindow *window = nullptr;
};
FocusSpy gSpy;

// Counts key presses and passes every message on unchanged, so the control behaves as it would
// without the spy.
LRESULT CALLBACK spyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    ++gSpy.keys;
    if (gSpy.window->currentPanel == gSpy.panel)
      ++gSpy.keysWithViewFocused;
  }
  return CallWindowProcA(gSpy.previous, hwnd, message, wParam, lParam);
}

TEST_F(WinControls, AKeyInANativeWindowReachesItsProcedureWithTheViewFocused) {
  ControlWrapper w = make(kVXCheckBox, Rect{10, 10, 30, 150}, "Lock", 6);
  ASSERT_NE(w, nullptr);
  gSpy = {};
  // The real procedure is saved before the wrapper's field is overwritten; in the other order the
  // spy would forward to itself without end. Only the field changes: the window keeps its subclass
  // procedure, which calls on through nativeProc.
  gSpy.previous = reinterpret_cast<WNDPROC>(w->nativeProc);
  gSpy.panel = (*w->view)->panel;
  gSpy.window = window->cxWindow;
  w->nativeProc = reinterpret_cast<void *>(spyProc);
  ASSERT_TRUE(VXSetFocusItem(window, 6));
  ASSERT_TRUE(TestPumpUntil([&] { return GetFocus() == MXGetControlHWND(w); }));
  // Focused elsewhere between keys, so that only the subclass can focus it.
  (void)FocusWindow(window->cxWindow, nullptr);
  press(TestKey::right);
  // At least one key has to arrive first, or the comparison below would hold as 0 equal to 0.
  EXPECT_TRUE(TestPumpUntil([&] { return gSpy.keys > 0; }));
  EXPECT_EQ(gSpy.keysWithViewFocused, gSpy.keys);
  // Restored before teardown, so that the messages of the control's destruction don't pass through
  // the spy.
  w->nativeProc = reinterpret_cast<void *>(gSpy.previous);
}

TEST_F(WinControls, ANativeControlTakingTheFocusClearsAFieldsFocusFirst) {
  ControlWrapper field = make(kVXEditText, Rect{10, 10, 30, 200}, "COM1", 1);
  ControlWrapper check = make(kVXCheckBox, Rect{40, 10, 58, 150}, "Lock", 2);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(MXGetControlHWND(field), nullptr); // the framework's own field has no native window
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_EQ(VXGetFocusItem(window, nullptr), 1);
  // The system focus given straight to the check box's window.
  SetFocus(MXGetControlHWND(check));
  // SetFocus sends its messages before it returns, so no pumping is needed. The test asks only
  // that the field no longer holds the focus, not which control does.
  ControlWrapper focused = nullptr;
  EXPECT_EQ(MXGetKeyboardFocus(window->cxWindow, &focused), noErr);
  EXPECT_NE(focused, field);
}

TEST_F(WinControls, ANumberFieldIsCleanedAsItIsTyped) {
  ControlWrapper field = make(kVXEditText, Rect{10, 10, 30, 200}, "", 4);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(VXSetFocusItem(window, 4));
  struct Case {
    const char *typed;
    const char *shown;
    bool inRange;
  } cases[] = {{"300", "255", true}, {"12a", "12", true}, {"", "0", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(VXSetItemText(window, 4, ""), noErr);
    VXSelectItemText(window, 4, 0, 255);
    ASSERT_EQ(TestTypeText(c.typed), noErr);
    TestPumpEvents();
    // By the time this returns the text is within the limits, so it is read afterwards: 300 is
    // shown as 255 and an empty field as 0.
    EXPECT_EQ(VXValidateNumberItem(window, 4, 0, 255, 0), c.inRange);
    char text[256];
    VXGetItemText(window, 4, text);
    EXPECT_STREQ(text, c.shown);
  }
  // 5 is below the minimum of 10, but a second digit could still make it 50 to 59, so the answer
  // is false.
  ASSERT_EQ(VXSetItemText(window, 4, "5"), noErr);
  EXPECT_FALSE(VXValidateNumberItem(window, 4, 10, 99, 0)); // left for more digits
}

// --- Tooltips -----------------------------------------------------------------------------------------------

struct Placement {
  // What the hook returns, which chooses the kind of placement; the point beside it is handed over
  // whatever the answer is.
  uint32_t answer;
  Point where;
};
Placement gPlacement;

uint32_t placementHook(ToolTipTable, int16_t, int16_t code, void *out) {
  // The out pointer is treated as a Point for this code alone. Other codes get 0 and their data is
  // left untouched.
  if (code != kToolTipHookPlacement)
    return 0;
  *static_cast<Point *>(out) = gPlacement.where;
  return gPlacement.answer;
}

TEST_F(WinControls, TooltipsShowInTheSystemColoursBelowTheirToolAndHide) {
  ControlWrapper w = make(kVXPushButton, Rect{20, 20, 44, 140}, "Port", 8);
  ASSERT_NE(w, nullptr);
  const int16_t index = CXAddViewToolTip(window->view, 0, kToolControl, w, 0, "Choose the serial port");
  ASSERT_GE(index, 0);
  ToolTipTable table = static_cast<ToolTipTable>((*window->view)->tooltips);
  ASSERT_NE(table, nullptr);
  (*table)->hook = placementHook;
  // Set before the tip is shown, because the hook is asked for the placement during that call.
  gPlacement = {kToolTipPlaceBelow, {}};
  CXShowToolTip(table, index);
  ASSERT_NE(gToolTipWindow, nullptr);
  HWND tip = VDRWindowHWND(gToolTipWindow->window);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));

  // Below the button: its bottom edge, as the screen has it, plus one.
  RECT button;
  ASSERT_TRUE(GetWindowRect(MXGetControlHWND(w), &button));
  RECT shown; // the tip's content, on the screen
  ASSERT_TRUE(GetClientRect(tip, &shown));
  // The client rectangle starts at 0, 0 in the tip's own coordinates. Passing it as two points
  // converts both corners, so it can be compared with the button's screen rectangle.
  MapWindowPoints(tip, HWND_DESKTOP, reinterpret_cast<POINT *>(&shown), 2);
  EXPECT_EQ(shown.top, button.bottom + 1);
  EXPECT_NEAR((shown.left + shown.right) / 2, (button.left + button.right) / 2, 1);
  RECT outer; // no border: the whole window is its content
  ASSERT_TRUE(GetWindowRect(tip, &outer));
  EXPECT_EQ(outer.left, shown.left);
  EXPECT_EQ(outer.top, shown.top);
  EXPECT_EQ(outer.right, shown.right);
  EXPECT_EQ(outer.bottom, shown.bottom);

  // Drawn in the system's tooltip colours, without a frame of its own.
  CXMessage update = {};
  update.kind = kCXMsgUpdate;
  ToolTipMsgProc(gToolTipWindow, &update);
  // GDI may hold drawing calls back in a batch; flushing it makes sure the pixels read below are
  // already drawn.
  GdiFlush();
  EXPECT_TRUE(TestWritePicture(gToolTipWindow->window, "win-tooltip"));
  const uint32_t backPixel = wintest::systemRgb(COLOR_INFOBK);
  // A frame would colour the corner, so both the corner pixel and the one diagonally inside it
  // must be background.
  EXPECT_EQ(TestPixel(gToolTipWindow->window, 0, 0), backPixel);
  EXPECT_EQ(TestPixel(gToolTipWindow->window, 1, 1), backPixel);
  RGBColor text;
  GetToolTipColor(table, index, 1, &text);
  // RGBColor has 16 bits for each component and the system colour 8, so the high byte is compared.
  EXPECT_EQ(text.red >> 8, GetRValue(GetSysColor(COLOR_INFOTEXT)));

  // The mouse moving away from the tool closes the tip.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  EXPECT_TRUE(TestPumpUntil([&] { return IsWindowVisible(tip) == FALSE; }));
  EXPECT_EQ(gActiveToolTip, nullptr);

  // Shown again, it hides when told.
  CXShowToolTip(table, index);
  // The handle taken at the first showing is visible again, so hiding keeps the window for reuse
  // and doesn't destroy it.
  EXPECT_TRUE(IsWindowVisible(tip));
  CXHideToolTip(0);
  EXPECT_FALSE(IsWindowVisible(tip));
}

// The mouse over a control with a tip: the cursor messages carry points
// local to the window, so the tip opens over its tool, stays shown while
// the mouse moves within it, and closes when the mouse leaves it.
TEST_F(WinControls, ATooltipStaysShownWhileTheMouseMovesOverItsTool) {
  ControlWrapper w = make(kVXPushButton, Rect{20, 20, 44, 140}, "Port", 8);
  ASSERT_NE(w, nullptr);
  const int16_t index = CXAddViewToolTip(window->view, 0, kToolControl, w, 0, "Choose the serial port");
  ASSERT_GE(index, 0);
  window->flags |= kVXWindowMouseMoved;
  const Point over = centre(w);
  // Searches from the newest event back, since one move may be recorded more than once. The point
  // is left as it was when there is none.
  auto lastMoved = [&](Point *where) {
    for (auto e = gEvents.rbegin(); e != gEvents.rend(); ++e)
      if (e->kind == kVXEventMouseMoved) {
        *where = {e->mouse.v, e->mouse.h};
        return true;
      }
    return false;
  };

  ASSERT_EQ(TestMoveMouse(ref(), over), noErr);
  Point seen = {};
  ASSERT_TRUE(TestPumpUntil([&] { return lastMoved(&seen); }));
  EXPECT_EQ(seen.v, over.v);
  EXPECT_EQ(seen.h, over.h);
  // The tip's window may not exist before the first tip opens, so the pointer is tested before its
  // handle is asked for.
  ASSERT_TRUE(TestPumpUntil([&] { return gToolTipWindow && IsWindowVisible(VDRWindowHWND(gToolTipWindow->window)); }));
  HWND tip = VDRWindowHWND(gToolTipWindow->window);

  // The first point is v 32, h 80, so this one is v 35, h 90, still inside the button. The events
  // are cleared before the move, or the wait would be met by the earlier one.
  const Point within = {int16_t(over.v + 3), int16_t(over.h + 10)};
  gEvents.clear();
  ASSERT_EQ(TestMoveMouse(ref(), within), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return lastMoved(&seen); }));
  EXPECT_EQ(seen.v, within.v);
  EXPECT_EQ(seen.h, within.h);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_NE(gActiveToolTip, nullptr);

  ASSERT_EQ(TestMoveMouse(ref(), Point{200, 300}), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return IsWindowVisible(tip) == FALSE; }));
  EXPECT_EQ(gActiveToolTip, nullptr);
}

// Only the rectangle is calculated here and no tip is shown. On a screen 1080 high the asked point
// is at v 1077 and the tip's bottom must come out at 1078, so the tip is moved up to fit.
TEST_F(WinControls, ATooltipNearTheScreenEdgeIsKeptTwoPixelsInside) {
  ControlWrapper w = make(kVXPushButton, Rect{20, 20, 44, 140}, "Port", 9);
  ASSERT_NE(w, nullptr);
  const int16_t index = CXAddViewToolTip(window->view, 0, kToolControl, w, 0, "A tip at the bottom");
  ToolTipTable table = static_cast<ToolTipTable>((*window->view)->tooltips);
  (*table)->hook = placementHook;
  const int16_t screenHeight = int16_t(GetSystemMetrics(SM_CYSCREEN));
  const int16_t screenWidth = int16_t(GetSystemMetrics(SM_CXSCREEN));
  struct Case {
    const char *name;
    Point where;
    bool bottom, right, left;
  } cases[] = {
      {"bottom", {int16_t(screenHeight - 3), 200}, true, false, false},
      {"right", {200, int16_t(screenWidth - 5)}, false, true, false},
      {"left", {200, -40}, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Set in every round before the calculation, which gets its point from the hook.
    gPlacement = {kToolTipPlaceAtPoint, c.where};
    Rect r;
    CalcToolTipWindowRect(table, index, "A tip at the bottom", &r);
    if (c.bottom) {
      EXPECT_EQ(r.bottom, screenHeight - 2);
    }
    if (c.right) {
      EXPECT_EQ(r.right, screenWidth - 2);
    }
    if (c.left) {
      EXPECT_EQ(r.left, 2);
    }
  }
}

} // namespace

// VXControlInputMacTest.cpp - controls in input: the focus item, Tab navigation, the edit-text key filter, clicks tracked into control events, scroll-bar actions and the tab hot keys.
#include "tests/draw/ControlsFixture.h"

namespace {

using ControlInput = ControlsTest;

// Sends focus changes, keys, clicks and scroll-bar actions to controls and checks the events that
// reach the window's handler. The fixture's handler records events in gSeen, which kindCount
// counts by kind and notices() reads as control notices. Clearing gSeen after the setup keeps
// creation and focus events out of the counts for the step being tested. Key tests give an item
// the focus first and then pass a message to DoControlKey, which runs navigation and the field's
// filter before the text changes.
int kindCount(uint8_t kind) {
  int n = 0;
  for (const SeenEvent &e : gSeen)
    n += e.kind == kind;
  return n;
}

// Item 0 stands for the window itself. Asking for the push button succeeds although the button
// gets no focus: the request ends with the window holding it.
TEST_F(ControlInput, TheFocusGoesToEditFieldsAndBackToTheWindow) {
  make(kVXEditText, {10, 10, 30, 200}, "one", 1);
  make(kVXPushButton, {40, 10, 60, 90}, "OK", 2);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 1);
  ASSERT_EQ(kindCount(kVXEventControlFocus), 1);
  EXPECT_EQ(gSeen.back().event.controlFocus.gaining, 1);
  // A push button takes no focus: the field loses it and the window has it.
  gSeen.clear();
  EXPECT_TRUE(VXSetFocusItem(window, 2));
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 0);
  // The order matters: the field is told of its loss before the window gets its own focus event,
  // so a handler never sees two holders at once.
  std::vector<int> kinds = SeenKinds();
  EXPECT_EQ(kinds, (std::vector<int>{kVXEventControlFocus, kVXEventFocus}));
}

TEST_F(ControlInput, AWindowThatKeepsItsFocusRefusesTheField) {
  make(kVXEditText, {10, 10, 30, 200}, "one", 1);
  // Vetoes by writing 1 into the answer when the window is about to lose the focus. Other events,
  // and this one too, still go on to the fixture's handler, so recording continues.
  auto refuser = [](VXWindow *w, VXEvent *e) -> uint8_t {
    if (e->kind == kVXEventFocus && !e->focus.gaining)
      *e->focus.answer = 1;
    return controlsHandler(w, e);
  };
  VXSetWindowEventHandler(window, refuser);
  EXPECT_FALSE(VXSetFocusItem(window, 1));
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 0);
}

// An inactive field cannot take the keyboard focus. The focus item must stay 0 and no focus event
// may go out, or the handler would believe in a change that never happened.
TEST_F(ControlInput, AFieldThePlatformRefusesDoesNotTakeTheFocus) {
  ControlWrapper field = make(kVXEditText, {10, 10, 30, 200}, "one", 1);
  MXDeactivateControl(field);
  gSeen.clear();
  EXPECT_FALSE(VXSetFocusItem(window, 1));
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 0);
  EXPECT_EQ(kindCount(kVXEventControlFocus), 0);
}

TEST_F(ControlInput, TabAndShiftTabWalkTheFocus) {
  make(kVXEditText, {10, 10, 30, 200}, "one", 1);
  make(kVXPushButton, {40, 10, 60, 90}, "OK", 2);
  make(kVXEditText, {70, 10, 90, 200}, "two", 3);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  gSeen.clear();
  // Character 9 with key code 48 is the Tab key. From item 1 the focus goes to item 3, because the
  // push button between them is passed over.
  CXMessage tab = keyMessage(9, 48);
  DoControlKey(VXGetControl(window, 1, nullptr), &tab);
  // The window hears of the navigation before the focus moves, so the navigation event is the
  // first one recorded.
  ASSERT_GE(gSeen.size(), 1u);
  EXPECT_EQ(gSeen.front().kind, kVXEventKeyboardNavigation);
  EXPECT_EQ(gSeen.front().event.navigation.backwards, 0);
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 3);
  EXPECT_EQ(info(VXGetControl(window, 3, nullptr)).text, "two"); // the Tab never reached a field

  // 0x200 is the Shift modifier, which turns the walk round: from item 3 back to item 1, again
  // past the button.
  CXMessage backTab = keyMessage(9, 48, 0x200);
  DoControlKey(VXGetControl(window, 3, nullptr), &backTab);
  EXPECT_EQ(VXGetFocusItem(window, nullptr), 1);
}

TEST_F(ControlInput, TheDefaultFilterSwallowsReturnAndHandsEscapeToTheWindow) {
  ControlWrapper field = make(kVXEditText, {10, 10, 30, 200}, "", 1);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  gSeen.clear();
  // Two typed characters give two control events. That count is the baseline that shows Return
  // below adds neither text nor an event.
  for (char c : {'a', 'b'}) {
    CXMessage m = keyMessage(c);
    DoControlKey(field, &m);
  }
  EXPECT_EQ(info(field).text, "ab");
  EXPECT_EQ(kindCount(kVXEventControl), 2);
  CXMessage ret = keyMessage(13, 36);
  DoControlKey(field, &ret);
  EXPECT_EQ(kindCount(kVXEventControl), 2);
  // Escape leaves the text alone and arrives as a key event of the window, where a dialog can act
  // on it.
  CXMessage esc = keyMessage(27, 53);
  DoControlKey(field, &esc);
  EXPECT_EQ(kindCount(kVXEventKey), 1);
  EXPECT_EQ(info(field).text, "ab");
  (void)SetControlFlag(field, kItemReturnToField, 1);
  // With the return flag set on the item, the filter lets the same Return through. It is called
  // directly here, so its answer is checked and not the effect on the text.
  VXEvent event = {};
  VXBuildKeyEvent(13, 36, 0, &event);
  EXPECT_EQ(VXDefaultEditTextKeyFilter(window, 1, &event), kVXKeyFilterPass);
}

TEST_F(ControlInput, AFilterMayChangeTheCharacter) {
  ControlWrapper field = make(kVXEditText, {10, 10, 30, 200}, "", 1);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  // The filter changes the event in place and reports the change through its result, so the field
  // receives 'A' although 'a' was typed.
  VXEditKeyFilter upper = [](VXWindow *, uint16_t, VXEvent *e) -> int16_t {
    e->key.key = 'A';
    return kVXKeyFilterPassChanged;
  };
  // The property holds the function pointer itself, hence the address of the variable and the size
  // of a pointer.
  ASSERT_EQ(CXSetControlProperty(field, kTagKeyFilter, &upper, sizeof upper), noErr);
  CXMessage m = keyMessage('a');
  DoControlKey(field, &m);
  EXPECT_EQ(info(field).text, "A");
}

TEST_F(ControlInput, ClickingASecondTabReportsBothPages) {
  make(kVXTabs, {30, 10, 200, 310}, "Files|Printer|Log", 1);
  ControlWrapper tabs = VXGetControl(window, 1, nullptr);
  // Bounds are read back from the control because tabs are widened by their strip on creation.
  // Five pixels below the real top is inside the strip; the rectangle passed to make would miss
  // it.
  const Rect bounds = info(tabs).bounds;
  CXMessage click = {};
  click.kind = kCXMsgMouseDown;
  click.v = bounds.top + 5;
  click.h = bounds.left + (bounds.right - bounds.left) / 2; // the middle tab
  click.where = {int16_t(click.v), int16_t(click.h)};
  click.modifiers = 0;
  ControlPartCode part = 0;
  ASSERT_EQ(MXFindControlUnderMouse(click.where, window->view, &part), tabs);
  // Part codes count tabs from 1 while the framework counts pages from 0, so part 2 is reported as
  // clicked tab 1.
  EXPECT_EQ(part, 2);
  gSeen.clear();
  DoControlClick(window, &click, tabs, part);
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.front().kind, kVXEventTrackControl);
  EXPECT_EQ(gSeen.front().event.track.currentTab, 0);
  EXPECT_EQ(gSeen.front().event.track.clickedTab, 1);
  std::vector<Notice> seen = notices();
  ASSERT_EQ(seen.size(), 1u);
  // The notice carries the page left in a and the page entered in b, so a handler can swap the two
  // without asking for the selection.
  EXPECT_EQ(seen[0].a, 0);
  EXPECT_EQ(seen[0].b, 1);
  EXPECT_EQ(VXGetSelectedTab(window, 1), 1);
}

// An arrow at the end of the range sends nothing, so a handler is not asked to scroll where there
// is nowhere to go.
TEST_F(ControlInput, ScrollBarArrowsReportOnlyWhenTheyCanMove) {
  ControlWrapper bar = make(kVXScrollBar, {10, 10, 210, 26}, "", 1);
  MXSetControlMaximum(bar, 10);
  struct Case {
    const char *name;
    SInt32 value;
    ControlPartCode part;
    int notices;
  } const cases[] = {
      {"up arrow at the top", 0, kControlUpButtonPart, 0},
      {"page down in the middle, held for three", 5, kControlPageDownPart, 3},
      {"down arrow at the bottom", 10, kControlDownButtonPart, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MXSetControlValue(bar, c.value);
    gSeen.clear();
    // Repeated calls imitate a held part. A case that expects no notices still needs one call, or
    // it would pass without testing anything.
    for (int k = 0; k < (c.notices ? c.notices : 1); ++k)
      ScrollbarActionHandler(bar->control, c.part);
    std::vector<Notice> seen = notices();
    ASSERT_EQ(int(seen.size()), c.notices);
    // The part is reported relative to the up arrow: page down is 23 and the up arrow 20, so the
    // handler reads 3.
    for (const SeenEvent &e : gSeen)
      EXPECT_EQ(e.event.control.data[8], c.part - kControlUpButtonPart);
  }
}

TEST_F(ControlInput, TabHotKeysStopAtTheEndsAndNeedActiveControls) {
  make(kVXTabs, {30, 10, 200, 310}, "A|B", 1);
  VXEvent next = {};
  next.kind = kVXEventHotKey;
  // 33001 asks for the next page and 33000, used further down, for the previous one.
  next.hotKey.id = 33001;
  gSeen.clear();
  EXPECT_TRUE(VXProcessTabNavigationKey(window, 1, &next));
  EXPECT_EQ(VXGetSelectedTab(window, 1), 1);
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_TRUE(VXProcessTabNavigationKey(window, 1, &next)); // the last page: taken, nothing sent
  EXPECT_EQ(notices().size(), 1u);
  (void)VXSetWindowControlsActive(window, 0, 0);
  VXEvent previous = next;
  previous.hotKey.id = 33000;
  // With the window's controls inactive the key is not taken at all, unlike at the last page, and
  // the selection stays at 1.
  EXPECT_FALSE(VXProcessTabNavigationKey(window, 1, &previous));
  EXPECT_EQ(VXGetSelectedTab(window, 1), 1);
}

} // namespace

// Tests of the stand-in's Control Manager: values, embedding, custom definitions, data, hit testing, tracking and focus.
#include "carbon/Controls.h"

#include "carbon/Resources.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Exercises controls in one window that the fixture opens anew for each test. Tests build controls
// with make or CreateCustomControl, act on them through Control Manager calls, and read the
// results back from those calls, from StandinControlInfoOf or from the draw log. Mouse tracking
// and menu choices have no real user, so a test must script the outcome before the click that uses
// it. Procedures passed in are plain functions or lambdas without captures, which report through
// globals or static counters.
constexpr ResType kTabsType = 0x74616223; // 'tab#'
constexpr OSType kCreator = 0x514E4657;   // 'QNFW'
constexpr OSType kTag = 0x77726170;       // 'wrap'

class Controls : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    Rect content{100, 100, 300, 400};
    // A fatal failure here keeps the test body from running without a window.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window_), 0);
    ShowWindow(window_);
  }

  // Creates a visible control in the fixture's window, with bounds local to it as top, left,
  // bottom, right. The value and limits are passed on as they are, because some kinds read them
  // differently: a popup takes its menu ID from min, and tabs take their resource ID from value.
  ControlRef make(SInt16 procID, Rect bounds, SInt16 value = 0, SInt16 min = 0, SInt16 max = 1,
                  const char *title = "") {
    return NewControl(window_, &bounds, PString(title), true, value, min, max, procID, nullptr);
  }

  WindowRef window_ = nullptr;
};

TEST_F(Controls, ValuesStayWithinTheirLimits) {
  ControlRef bar = make(kControlScrollBarProc, {0, 0, 100, 16}, 5, 0, 10);
  // The steps share one scroll bar, so each starts from what the last one left and their order
  // matters. The fourth starts at value 4 in 0 to 4: the minimum goes to 2, then a maximum of 1
  // pulls minimum and value down to 1.
  struct {
    const char *name;
    void (*change)(ControlRef);
    SInt32 value, minimum, maximum;
  } steps[] = {
      {"a value above the maximum is pulled down", [](ControlRef c) { SetControl32BitValue(c, 50); }, 10, 0, 10},
      {"a value below the minimum is pulled up", [](ControlRef c) { SetControl32BitValue(c, -5); }, 0, 0, 10},
      {"lowering the maximum pulls the value", [](ControlRef c) {
         SetControl32BitValue(c, 8);
         SetControl32BitMaximum(c, 4);
       }, 4, 0, 4},
      {"a maximum below the minimum takes the minimum along", [](ControlRef c) {
         SetControl32BitMinimum(c, 2);
         SetControl32BitMaximum(c, 1);
       }, 1, 1, 1},
      {"a minimum above the maximum takes the maximum along", [](ControlRef c) { SetControl32BitMinimum(c, 7); }, 7, 7, 7},
      {"16-bit calls clamp their answer", [](ControlRef c) {
         SetControl32BitMaximum(c, 100000);
         SetControl32BitValue(c, 70000);
       }, 70000, 7, 100000},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.name);
    s.change(bar);
    EXPECT_EQ(GetControl32BitValue(bar), s.value);
    EXPECT_EQ(GetControl32BitMinimum(bar), s.minimum);
    EXPECT_EQ(GetControl32BitMaximum(bar), s.maximum);
  }
  // The bar still holds 70000, which does not fit 16 bits, so the short call answers with the
  // largest value that does.
  EXPECT_EQ(GetControlValue(bar), 32767);
  // The limits apply at creation too: 5 in a range of 0 to 1 becomes 1.
  ControlRef created = make(kControlCheckBoxProc, {0, 0, 20, 100}, 5, 0, 1);
  EXPECT_EQ(GetControl32BitValue(created), 1);
}

TEST_F(Controls, EmbeddersCarryVisibilityActivationAndDisposal) {
  ControlRef root = nullptr;
  // The root has to exist before the other controls are made, since they are placed into it on
  // creation.
  ASSERT_EQ(CreateRootControl(window_, &root), 0);
  ControlRef second = nullptr;
  EXPECT_EQ(CreateRootControl(window_, &second), errRootAlreadyExists);
  ControlRef group = make(kControlGroupBoxTextTitleProc, {10, 10, 100, 200}, 0, 0, 0, "Port");
  ControlRef button = make(kControlPushButtonProc, {20, 20, 40, 100}, 0, 0, 1, "OK");
  ControlRef parent = nullptr;
  GetSuperControl(button, &parent);
  EXPECT_EQ(parent, root); // new controls go into the root
  // The group spans 10,10 to 100,200 and the button 20,20 to 40,100, so the button lies wholly
  // inside it.
  EXPECT_EQ(AutoEmbedControl(button, window_), 0);
  GetSuperControl(button, &parent);
  EXPECT_EQ(parent, group); // the innermost embedder around it
  // The button is no embedder either, as the next check shows, but embedding into itself is
  // reported first.
  EXPECT_EQ(EmbedControl(button, button), errCantEmbedIntoSelf);
  EXPECT_EQ(EmbedControl(group, button), errControlIsNotEmbedder);

  HideControl(group);
  EXPECT_FALSE(IsControlVisible(button));
  EXPECT_TRUE(StandinControlInfoOf(button).visible); // its own flag stays
  // The group is shown again before it is deactivated, so the failed hit below comes from the
  // inactive state alone.
  ShowControl(group);
  DeactivateControl(group);
  EXPECT_FALSE(IsControlActive(button));
  Point inside{30, 50};
  EXPECT_EQ(TestControl(button, inside), kControlNoPart);
  ActivateControl(group);
  EXPECT_EQ(TestControl(button, inside), kControlButtonPart);

  // Disposal takes the embedded controls along, so the button's handle dies with the group.
  DisposeControl(group);
  EXPECT_FALSE(IsValidControlHandle(button));
  ASSERT_EQ(StandinControls(window_).size(), 1u); // the root alone
  DisposeWindow(window_);
  EXPECT_FALSE(IsValidControlHandle(root));
  // The field must not go on naming a window that is already disposed.
  window_ = nullptr;
}

// A custom definition that records its messages and answers as a one-part
// control that takes the focus.
std::vector<ControlDefProcMessage> gMessages;
SInt32 recordingDef(SInt16, ControlRef, ControlDefProcMessage message, intptr_t param) {
  gMessages.push_back(message);
  switch (message) {
  case testCntl:
    // The low word of param is the horizontal coordinate. The test's points at 30 and 90 both lie
    // within the bounds, so it is this answer that makes the first part 5 and the second a miss.
    return (param & 0xFFFF) < 50 ? 5 : 0; // the left part of the control
  case kControlMsgGetFeatures:
    // These features announce that the definition takes focus, data and tracking messages, which
    // the test then provokes one by one.
    return kControlSupportsFocus | kControlSupportsDataAccess | kControlHandlesTracking;
  case kControlMsgFocus:
    // Losing the focus arrives as kControlFocusNoPart and is answered with 0; any other request
    // puts the focus on part 5.
    return param == kControlFocusNoPart ? 0 : 5;
  case kControlMsgSetData:
  case kControlMsgGetData: {
    auto *rec = reinterpret_cast<ControlDataAccessRec *>(param);
    // Accepting a single tag lets the test see both a success and the definition's own error come
    // back through SetControlData.
    return rec->tag == kControlListBoxListHandleTag ? 0 : errDataNotSupported;
  }
  case kControlMsgHandleTracking:
    // The definition tracks the mouse itself, so this part becomes the result of
    // HandleControlClick without any scripted tracking.
    return 5;
  default:
    return 0;
  }
}

TEST_F(Controls, CustomDefinitionsGetTheDefinitionMessages) {
  // The message list is global and must be empty for the check that initCntl comes first.
  gMessages.clear();
  Collection init = NewCollection();
  SInt32 value = 3, maximum = 9;
  AddCollectionItem(init, kControlCollectionTagValue, 0, sizeof value, &value);
  AddCollectionItem(init, kControlCollectionTagMaximum, 0, sizeof maximum, &maximum);
  ControlDefSpec def{kControlDefProcPtr, {recordingDef}};
  Rect bounds{10, 10, 50, 110};
  ControlRef c = nullptr;
  ASSERT_EQ(CreateCustomControl(window_, &bounds, &def, init, &c), 0);
  // The control has taken its value and maximum by now, so the collection can go before they are
  // checked.
  DisposeCollection(init);
  EXPECT_EQ(GetControl32BitValue(c), 3);
  EXPECT_EQ(GetControl32BitMaximum(c), 9);
  ASSERT_FALSE(gMessages.empty());
  EXPECT_EQ(gMessages.front(), initCntl);

  Point left{20, 30}, right{20, 90};
  EXPECT_EQ(TestControl(c, left), 5);
  EXPECT_EQ(TestControl(c, right), 0);
  EXPECT_EQ(HandleControlClick(c, left, 0, nullptr), 5);
  void *pointer = &gMessages;
  EXPECT_EQ(SetControlData(c, 0, kControlListBoxListHandleTag, sizeof pointer, &pointer), 0);
  EXPECT_EQ(SetControlData(c, 0, kControlEditTextTextTag, 1, "x"), errDataNotSupported);
  EXPECT_EQ(SetKeyboardFocus(window_, c, kControlFocusNextPart), 0);
  ControlRef focus = nullptr;
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, c);
  Draw1Control(c);
  DisposeControl(c);
  EXPECT_EQ(gMessages.back(), dispCntl);
  // These messages must have arrived at some point; their order among each other is not checked.
  for (ControlDefProcMessage m : {testCntl, kControlMsgHandleTracking, kControlMsgSetData,
                                  kControlMsgFocus, drawCntl})
    EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), m), gMessages.end()) << m;
}

TEST_F(Controls, TextDataAndPasswordsAndKeys) {
  ControlRef field = make(kControlEditTextProc, {10, 10, 30, 200});
  EXPECT_EQ(SetControlData(field, 0, kControlEditTextTextTag, 3, "abc"), 0);
  // Typing appends to the text: "abc" becomes "abcd", and two deletes leave "ab".
  HandleControlKey(field, 0, 'd', 0);
  HandleControlKey(field, 51, 8, 0); // Delete
  HandleControlKey(field, 51, 8, 0);
  EXPECT_EQ(StandinControlInfoOf(field).text, "ab");
  char buffer[8] = {};
  Size size = 0;
  // The buffer size is given as 1, so one character is copied, while size still reports the full
  // length of 2.
  EXPECT_EQ(GetControlData(field, 0, kControlEditTextTextTag, 1, buffer, &size), 0);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_EQ(buffer[1], 0); // only as much as the buffer holds

  ControlRef secret = make(kControlEditTextPasswordProc, {40, 10, 60, 200});
  SetControlData(secret, 0, kControlEditTextPasswordTag, 2, "pw");
  HandleControlKey(secret, 0, '!', 0);
  // The shown text has one bullet per character, three for "pw!", while the password tag below
  // gives the real characters.
  EXPECT_EQ(StandinControlInfoOf(secret).text, "\xA5\xA5\xA5");
  EXPECT_EQ(GetControlData(secret, 0, kControlEditTextPasswordTag, sizeof buffer, buffer, &size), 0);
  EXPECT_EQ(std::string(buffer, size_t(size)), "pw!");

  // A key filter may block keys.
  ControlKeyFilterUPP filter = [](ControlRef, SInt16 *, SInt16 *charCode,
                                  EventModifiers *) -> ControlKeyFilterResult {
    return *charCode == '.' ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
  };
  // The filter sees a key before the field does: the blocked '.' answers with no part and leaves
  // the text alone, while 'c' turns "ab" into "abc".
  SetControlData(field, 0, kControlKeyFilterTag, sizeof filter, &filter);
  EXPECT_EQ(HandleControlKey(field, 0, '.', 0), kControlNoPart);
  EXPECT_EQ(HandleControlKey(field, 0, 'c', 0), kControlEditTextPart);
  EXPECT_EQ(StandinControlInfoOf(field).text, "abc");

  ControlRef label = make(kControlStaticTextProc, {70, 10, 90, 200});
  EXPECT_EQ(GetControlDataSize(label, 0, kControlStaticTextTextTag, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(GetControlData(label, 0, 0x6E6F6E65, 0, nullptr, &size), errDataNotSupported);
}

TEST_F(Controls, ScrollBarsTrackArrowsPagesAndTheThumb) {
  // At value 0 the thumb sits just below the up arrow, so 20 hits it and 60 falls in the page area
  // beneath.
  ControlRef bar = make(kControlScrollBarLiveProc, {0, 0, 116, 16}, 0, 0, 100);
  struct {
    Point pt;
    ControlPartCode part;
  } parts[] = {{{5, 8}, kControlUpButtonPart},   {{110, 8}, kControlDownButtonPart},
               {{20, 8}, kControlIndicatorPart}, {{60, 8}, kControlPageDownPart}};
  for (const auto &p : parts)
    EXPECT_EQ(TestControl(bar, p.pt), p.part) << p.pt.v;
  // At the maximum the thumb has moved to the far end, which leaves the same point 20 in the page
  // area above it.
  SetControl32BitValue(bar, 100);
  EXPECT_EQ(TestControl(bar, Point{20, 8}), kControlPageUpPart);

  static int actions = 0;
  actions = 0;
  ControlActionUPP action = [](ControlRef c, ControlPartCode part) {
    ++actions;
    // The action changes the value for the up arrow alone, so the later thumb drag gets its value
    // from the script.
    if (part == kControlUpButtonPart)
      SetControl32BitValue(c, GetControl32BitValue(c) - 1);
  };
  // Three scripted repeats call the action three times, taking the value from 100 to 97; INT32_MIN
  // stands for no thumb value.
  StandinScriptControlTracking(3, true, INT32_MIN);
  EXPECT_EQ(HandleControlClick(bar, Point{5, 8}, 0, action), kControlUpButtonPart);
  EXPECT_EQ(actions, 3);
  EXPECT_EQ(GetControl32BitValue(bar), 97);

  StandinScriptControlTracking(1, true, 40);
  // At value 97 the thumb is near the lower end, so a click at 88 lands on it and the scripted 40
  // becomes the value.
  EXPECT_EQ(HandleControlClick(bar, Point{88, 8}, 0, action), kControlIndicatorPart);
  EXPECT_EQ(GetControl32BitValue(bar), 40);

  // Here the script ends the tracking outside the button, so the click counts for no part.
  StandinScriptControlTracking(0, false, INT32_MIN);
  ControlRef button = make(kControlPushButtonProc, {200, 0, 220, 80}, 0, 0, 1, "OK");
  EXPECT_EQ(HandleControlClick(button, Point{210, 10}, 0, nullptr), kControlNoPart);
}

TEST_F(Controls, FindControlTakesTheDeepestLatestControl) {
  ControlRef root = nullptr;
  // Embedding needs a root control in the window, so it is created before the pane and its
  // buttons.
  CreateRootControl(window_, &root);
  ControlRef pane = make(kControlUserPaneProc, {0, 0, 100, 100});
  ControlRef under = make(kControlPushButtonProc, {10, 10, 30, 60}, 0, 0, 1, "A");
  ControlRef over = make(kControlPushButtonProc, {20, 20, 40, 70}, 0, 0, 1, "B");
  EmbedControl(under, pane);
  EmbedControl(over, pane);
  ControlRef found = nullptr;
  // The point lies in both buttons, and the one made later wins; 12,12 lies in the first one only.
  EXPECT_EQ(FindControl(Point{25, 25}, window_, &found), kControlButtonPart);
  EXPECT_EQ(found, over);
  EXPECT_EQ(FindControl(Point{12, 12}, window_, &found), kControlButtonPart);
  EXPECT_EQ(found, under);
  // The pane covers this point but has no part to hit, so FindControl returns no control, while
  // FindControlUnderMouse still names the pane.
  EXPECT_EQ(FindControl(Point{90, 90}, window_, &found), kControlNoPart);
  EXPECT_EQ(found, nullptr);
  // Starting at -1 shows that the call really writes kControlNoPart.
  ControlPartCode part = -1;
  EXPECT_EQ(FindControlUnderMouse(Point{90, 90}, window_, &part), pane);
  EXPECT_EQ(part, kControlNoPart);
}

TEST_F(Controls, KeyboardFocusMovesAmongControlsThatTakeIt) {
  ControlRef first = make(kControlEditTextProc, {10, 10, 30, 200});
  make(kControlPushButtonProc, {40, 10, 60, 80}, 0, 0, 1, "OK"); // takes no focus
  ControlRef second = make(kControlEditTextProc, {70, 10, 90, 200});
  ControlRef hidden = make(kControlEditTextProc, {100, 10, 120, 200});
  HideControl(hidden);
  ControlRef focus = nullptr;
  // With nothing focused, advancing takes the first field; the next call passes over the button to
  // reach the second.
  EXPECT_EQ(AdvanceKeyboardFocus(window_), 0);
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, first);
  AdvanceKeyboardFocus(window_);
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, second);
  AdvanceKeyboardFocus(window_); // wraps, skipping the hidden field
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, first);
  // Going back from the first field wraps to the end and again skips the hidden field, which gives
  // the second.
  ReverseKeyboardFocus(window_);
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, second);
  EXPECT_EQ(SetKeyboardFocus(window_, hidden, kControlFocusNextPart), errControlHiddenOrDisabled);
  ClearKeyboardFocus(window_);
  GetKeyboardFocus(window_, &focus);
  EXPECT_EQ(focus, nullptr);
  EXPECT_FALSE(StandinControlInfoOf(second).focused);
}

TEST_F(Controls, PopupsTakeTheirMenuAndTabsTheirLabels) {
  MenuRef menu = NewMenu(130, PString("Ports"));
  AppendMenu(menu, PString("COM1;COM2;COM3"));
  // The hierarchical list lets the popup find the menu by its ID without a title in the menu bar.
  InsertMenu(menu, kHierarchicalMenu);
  ControlRef popup = make(kControlPopupButtonProc, {10, 10, 30, 150}, 2, 130, 0);
  // The 130 passed as the minimum only named the menu; the limits then become 1 and the number of
  // its items.
  EXPECT_EQ(GetControl32BitMinimum(popup), 1);
  EXPECT_EQ(GetControl32BitMaximum(popup), 3);
  EXPECT_EQ(GetControl32BitValue(popup), 2);
  MenuRef held = nullptr;
  GetControlData(popup, 0, kControlPopupButtonMenuHandleTag, sizeof held, &held, nullptr);
  EXPECT_EQ(held, menu);
  // The choice must be scripted before the click, which then sets the value to the chosen item.
  StandinScriptMenuSelection(130, 3);
  EXPECT_EQ(HandleControlClick(popup, Point{20, 20}, 0, nullptr), kControlMenuPart);
  EXPECT_EQ(GetControl32BitValue(popup), 3);

  ControlRef none = make(kControlPopupButtonProc, {40, 10, 60, 150}, 0, kControlPopupButtonNoMenuID, 0);
  EXPECT_EQ(GetControl32BitMaximum(none), 0);

  // The tab labels come from the 'tab#' resource the value names, in the
  // host's byte order: version 1, 2 tabs, then icon, name and 6 reserved bytes.
  std::vector<uint8_t> tabs;
  auto put16 = [&tabs](int16_t v) {
    uint8_t bytes[2];
    std::memcpy(bytes, &v, 2);
    tabs.insert(tabs.end(), bytes, bytes + 2);
  };
  put16(1);
  put16(2);
  for (const char *label : {"Files", "Log"}) {
    put16(0);
    // The name is stored with a length byte in front and no terminating zero.
    tabs.push_back(uint8_t(std::strlen(label)));
    tabs.insert(tabs.end(), label, label + std::strlen(label));
    tabs.insert(tabs.end(), 6, 0);
  }
  StandinAddResource(kTabsType, 8000, tabs);
  ControlRef strip = make(kControlTabLargeProc, {70, 0, 170, 200}, 8000, 0, 0);
  EXPECT_EQ(StandinControlInfoOf(strip).text, "Files|Log");
  EXPECT_EQ(GetControl32BitMaximum(strip), 2);
  // A hit on the strip answers with the number of the tab, here the second of two, as 150 lies in
  // the right half of a width of 200.
  EXPECT_EQ(TestControl(strip, Point{75, 150}), 2);
  StandinRemoveResource(kTabsType, 8000);

  // A count beyond the data and a name cut short by the end of the
  // resource: only the whole entries become tabs.
  std::vector<uint8_t> cut(tabs.begin(), tabs.end() - 8);
  const int16_t claimed = 9;
  // The count follows the two version bytes. The "Log" entry has 2 + 1 + 3 + 6 = 12 bytes, and
  // losing 8 leaves its icon, its length byte and one letter.
  std::memcpy(cut.data() + 2, &claimed, 2);
  StandinAddResource(kTabsType, 8001, cut);
  ControlRef shortStrip = make(kControlTabLargeProc, {70, 0, 170, 200}, 8001, 0, 0);
  EXPECT_EQ(StandinControlInfoOf(shortStrip).text, "Files");
  StandinRemoveResource(kTabsType, 8001);
}

TEST_F(Controls, PropertiesAreKeptPerControl) {
  ControlRef c = make(kControlPushButtonProc, {0, 0, 20, 80});
  // Any pointer would do, since the test compares its value and never follows it.
  void *wrapper = &c;
  EXPECT_EQ(SetControlProperty(c, kCreator, kTag, sizeof wrapper, &wrapper), 0);
  void *back = nullptr;
  UInt32 size = 0;
  EXPECT_EQ(GetControlProperty(c, kCreator, kTag, sizeof back, &size, &back), 0);
  EXPECT_EQ(back, wrapper);
  UInt16 small = 0;
  // A property needs a buffer of its exact size: 2 bytes for a stored pointer is an error, not a
  // shortened copy as with the edit text.
  EXPECT_EQ(GetControlProperty(c, kCreator, kTag, sizeof small, &size, &small), errDataSizeMismatch);
  EXPECT_EQ(RemoveControlProperty(c, kCreator, kTag), 0);
  EXPECT_EQ(GetControlProperty(c, kCreator, kTag, sizeof back, &size, &back), controlPropertyNotFoundErr);
}

TEST_F(Controls, DrawingAsksTheColourProcedureAndLogs) {
  static int asked = 0;
  asked = 0;
  ControlRef c = make(kControlPushButtonProc, {0, 0, 20, 80}, 0, 0, 1, "Save");
  SetControlColorProc(c, [](ControlRef, SInt16 message, SInt16, Boolean) -> OSStatus {
    // The procedure may be asked for other messages as well, so the background ones alone are
    // counted.
    asked += message == kControlMsgSetUpBackground;
    return 0;
  });
  // Clearing the log keeps drawing done during creation out of the count.
  StandinClearDrawLog();
  Draw1Control(c);
  HiliteControl(c, kControlButtonPart);
  // Drawing and highlighting each draw the control once, and each drawing asks for the background
  // once.
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(StandinCountDrawCalls("Draw1Control"), 2);
  EXPECT_EQ(StandinDrawLog().back().text, "Save");
  EXPECT_EQ(StandinDrawLog().back().args[5], kControlButtonPart);
  HideControl(c);
  // Cleared after hiding, so that the count shows whether Draw1Control itself skips a hidden
  // control.
  StandinClearDrawLog();
  Draw1Control(c);
  EXPECT_EQ(StandinCountDrawCalls("Draw1Control"), 0);
}

} // namespace

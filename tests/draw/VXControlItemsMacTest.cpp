// VXControlItemsMacTest.cpp - item operations: text styles, visibility and activation of one item and of a window's controls, check boxes, radio groups, disclosure triangles, buttons, tab pages, popup items and edit-text selection.
#include "tests/draw/ControlsFixture.h"

#include "carbon/Menus.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

using ControlItems = ControlsTest;

// Changes single items through the window and item number, then reads the result back from the
// platform control, either through info() or with GetControlData. An item's own wishes, such as a
// style, hidden or disabled state, are kept apart from the window-wide settings, and what shows is
// the combination of both. Calls that replace a state often return the earlier one, and the tests
// follow that chain. Items that do not exist or have the wrong type give a neutral answer such as
// 0, -1 or an empty text.
ControlFontStyleRec fontOf(ControlWrapper w) {
  ControlFontStyleRec font{};
  EXPECT_EQ(GetControlData(w->control, 0, kControlFontStyleTag, sizeof font, &font, nullptr), noErr);
  return font;
}

TEST_F(ControlItems, StylesMapTheSelectorToTheRecordByName) {
  ControlWrapper own = make(kVXPushButton, {10, 10, 30, 90}, "Own", 1);
  ControlWrapper shared = make(kVXCheckBox, {40, 10, 60, 90}, "Shared", 2);
  TextStyle style{};
  style.family = 4;
  style.size = 12;
  style.face = 1;
  // Size alone (selector 2) sets the size field and raises every use flag.
  VXApplyItemTextStyle(window, 1, &style, 2);
  ControlFontStyleRec font = fontOf(own);
  EXPECT_EQ(font.size, 12);
  // The face 1 and family 4 in the style were not selected, so both fields stay 0.
  EXPECT_EQ(font.style, 0);
  EXPECT_EQ(font.font, 0);
  // 7 joins the use bits for font, face and size. With all three raised, the zero font and face
  // count as set values and are not left to the control's default.
  EXPECT_EQ(font.flags & 7, 7);
  EXPECT_TRUE(own->itemWord & kItemOwnStyle);

  // The window's style reaches only the items without one of their own.
  TextStyle windowStyle{};
  windowStyle.family = 3;
  windowStyle.size = 9;
  windowStyle.face = 2;
  // Reaches the check box at once but passes over the button, which carries the own-style flag and
  // keeps size 12 and font 0.
  VXSetWindowControlStyle(window, &windowStyle);
  EXPECT_EQ(fontOf(shared).font, 3);
  EXPECT_EQ(fontOf(shared).style, 2);
  EXPECT_EQ(fontOf(own).size, 12);
  EXPECT_EQ(fontOf(own).font, 0);

  // Given back to the window's style, the item follows it again.
  VXApplyItemTextStyle(window, 1, nullptr, 7);
  EXPECT_FALSE(own->itemWord & kItemOwnStyle);
  EXPECT_EQ(fontOf(own).font, 3);
  // Without a window style the use bits are cleared, so the control goes back to its default font.
  VXSetWindowControlStyle(window, nullptr);
  EXPECT_EQ(window->textStyle, nullptr);
  EXPECT_EQ(fontOf(shared).flags & 7, 0);
}

TEST_F(ControlItems, AnItemHiddenAloneStaysHiddenThroughTheWindowWideShow) {
  ControlWrapper a = make(kVXPushButton, {10, 10, 30, 90}, "A", 1);
  ControlWrapper b = make(kVXPushButton, {40, 10, 60, 90}, "B", 2);
  // Hides b by itself while the window's controls are still shown. This has to be remembered
  // separately, or the window-wide show at the end would bring b back.
  VXSetControlVisibility(b, 0, 1);
  EXPECT_EQ(VXSetWindowControlsVisible(window, 0, 1), 1);
  // The result is the earlier state: the first call reports 1, the repeated one 0, and so does the
  // show that follows.
  EXPECT_EQ(VXSetWindowControlsVisible(window, 0, 1), 0);
  EXPECT_FALSE(info(a).visible);
  VXSetControlVisibility(a, 1, 1); // wished for, but the window's controls are hidden
  EXPECT_FALSE(info(a).visible);
  // Both conditions now hold for a, its own wish and the window's, so it appears. For b only the
  // window's does.
  EXPECT_EQ(VXSetWindowControlsVisible(window, 1, 1), 0);
  EXPECT_TRUE(info(a).visible);
  EXPECT_FALSE(info(b).visible);
}

// Active follows the same two-level rule as visible: a control is active only when its item is
// enabled and the window's controls are active.
TEST_F(ControlItems, AnItemEnabledInAnInactiveWindowWaitsForTheWindow) {
  ControlWrapper a = make(kVXPushButton, {10, 10, 30, 90}, "A", 1);
  ControlWrapper b = make(kVXPushButton, {40, 10, 60, 90}, "B", 2);
  EXPECT_EQ(VXSetWindowControlsActive(window, 0, 1), 1);
  EXPECT_FALSE(VXGetItemEnabled(window, 1));
  // Only recorded for now. The control stays inactive until the window's controls are switched on
  // again.
  VXSetItemEnabled(window, 1, 1);
  EXPECT_FALSE(info(a).active);
  VXSetItemEnabled(window, 2, 0); // disabled meanwhile
  EXPECT_EQ(VXSetWindowControlsActive(window, 1, 1), 0);
  EXPECT_TRUE(info(a).active);
  EXPECT_FALSE(info(b).active);
  // Item 99 does not exist and counts as disabled.
  EXPECT_FALSE(VXGetItemEnabled(window, 99));
}

// The value goes up by one and returns to 0 after the maximum. With a maximum of 2 the four
// toggles give 1, 2, 0 and 1, where an ordinary box would only alternate.
TEST_F(ControlItems, CheckBoxesCycleThroughTheirMaximum) {
  ControlWrapper box = make(kVXCheckBox, {10, 10, 30, 90}, "Three", 1);
  MXSetControlMaximum(box, 2);
  std::vector<int> values;
  for (int k = 0; k < 4; ++k)
    values.push_back(VXToggleCheckbox(window, 1));
  EXPECT_EQ(values, (std::vector<int>{1, 2, 0, 1}));
  make(kVXPushButton, {40, 10, 60, 90}, "B", 2);
  // A push button is not a check box, so the call answers 0.
  EXPECT_EQ(VXToggleCheckbox(window, 2), 0);
}

// A group has no record of its own. It reaches from the asked item in both directions for as long
// as the neighbours are radio buttons, so the button at 2 and the check box at 6 bound the group 3
// to 5.
TEST_F(ControlItems, RadioGroupsAreRunsOfConsecutiveItems) {
  make(kVXPushButton, {10, 10, 30, 90}, "B", 2);
  for (uint16_t item = 3; item <= 5; ++item)
    make(kVXRadioButton, {int16_t(10 + 30 * item), 10, int16_t(30 + 30 * item), 90}, "R", item);
  make(kVXCheckBox, {250, 10, 270, 90}, "C", 6);
  // The result is the item that was on before, here 0 because none was.
  ASSERT_EQ(VXSelectRadioButton(window, 4), 0);
  int16_t first = 0, last = 0;
  // Asked through item 5, the group still reports item 4 as the one that is on, along with both
  // ends.
  EXPECT_EQ(VXGetRadioGroupInfo(window, 5, &first, &last), 4);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 5);
  // Turning 3 on turns 4 off in the same call, which keeps a single button on in the group.
  EXPECT_EQ(VXSelectRadioButton(window, 3), 4);
  EXPECT_EQ(GetControl32BitValue(VXGetControl(window, 3, nullptr)->control), 1);
  EXPECT_EQ(GetControl32BitValue(VXGetControl(window, 4, nullptr)->control), 0);
  EXPECT_EQ(VXSelectRadioButton(window, 3), 3); // already on: nothing changes
  // Item 2 is not a radio button. Both ends are overwritten with -1, so the values from the call
  // before cannot be mistaken for a group.
  EXPECT_EQ(VXGetRadioGroupInfo(window, 2, &first, &last), -1);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
}

TEST_F(ControlItems, DisclosureTrianglesAnimateOnlyWhenShown) {
  ControlWrapper triangle = make(kVXDisclosureTriangle, {10, 10, 30, 30}, "", 1);
  EXPECT_EQ(VXToggleDisclosureState(window, 1), 1);
  // Starts at -1 so that a read which fills nothing in does not pass for state 0.
  int16_t last = -1;
  EXPECT_EQ(GetControlData(triangle->control, 0, kTagDisclosureLast, sizeof last, &last, nullptr), noErr);
  EXPECT_EQ(last, 0); // animated from closed
  // Closes without animation. The last state stays at 0; an animated close from the open state
  // would have left 1 there, while the value itself is 0 either way.
  VXSetDisclosureState(window, 1, 0, 0);
  EXPECT_EQ(GetControlData(triangle->control, 0, kTagDisclosureLast, sizeof last, &last, nullptr), noErr);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(info(triangle).value, 0);
}

TEST_F(ControlItems, ASimulatedClickFlashesTheButtonAndSticksABevel) {
  ControlWrapper button = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ControlWrapper bevel = make(kVXBevelButton, {40, 10, 80, 50}, "", 2, kVXCreateVariant | 128);
  // Creation may draw too, so the log is emptied to count only the drawing of the click.
  StandinClearDrawLog();
  EXPECT_EQ(VXSimulateButtonClick(window, 1), 1);
  // The highlight is taken off again and a push button keeps no value, so after the click it looks
  // as it did before.
  EXPECT_EQ(info(button).hilite, 0);
  EXPECT_EQ(info(button).value, 0);
  EXPECT_GE(StandinCountDrawCalls("Draw1Control"), 2); // pressed, then released
  EXPECT_EQ(VXSimulateButtonClick(window, 2), 1);
  // The bevel button was made with the variant flag, so a click leaves it down with value 1.
  EXPECT_EQ(info(bevel).value, 1);
  MXDeactivateControl(button);
  // An inactive button is not clicked, and the 0 tells the caller so.
  EXPECT_EQ(VXSimulateButtonClick(window, 1), 0);
  // State 2 shows the button as pressed by highlighting its button part.
  VXSetButtonState(window, 2, 2);
  EXPECT_EQ(info(bevel).hilite, kControlButtonPart);
}

TEST_F(ControlItems, TabPagesAreZeroBased) {
  make(kVXTabs, {30, 10, 200, 300}, "Files|Printer|Log", 1);
  EXPECT_EQ(VXGetTabCount(window, 1), 3);
  EXPECT_EQ(VXGetSelectedTab(window, 1), 0);
  VXSetSelectedTab(window, 1, 2);
  EXPECT_EQ(VXGetSelectedTab(window, 1), 2);
  // Since 0 is a real page, a missing control needs -1 here, while its page count is plainly 0.
  EXPECT_EQ(VXGetSelectedTab(window, 2), -1);
  EXPECT_EQ(VXGetTabCount(window, 2), 0);
}

TEST_F(ControlItems, PopupItemsKeepTheChosenOneAndTheValueInRange) {
  ControlWrapper popup = make(kVXPopupMenu, {10, 10, 30, 200}, "", 1);
  // Position -1 appends. The popup's value counts from 1, and the first item added becomes the
  // chosen one, so after three additions the value is still 1.
  for (const char *text : {"one", "two", "three"})
    VXAddListItem(window, 1, text, -1);
  EXPECT_EQ(info(popup).value, 1);
  EXPECT_EQ(info(popup).maximum, 3);
  VXAddListItem(window, 1, "zero;(", 0); // metacharacters are kept as text
  // The new item went in before "one", so the value moves from 1 to 2 and "one" stays chosen.
  EXPECT_EQ(info(popup).value, 2);
  char text[256];
  VXGetListItem(window, 1, 0, text, sizeof text);
  EXPECT_STREQ(text, "zero;(");
  // Past the last item the buffer is set to an empty text and does not keep "zero;(" from the call
  // before.
  VXGetListItem(window, 1, 9, text, sizeof text);
  EXPECT_STREQ(text, "");

  // Removing items before the chosen one moves the value with it.
  VXSelectListItem(window, 1, 3, 1);
  EXPECT_EQ(VXGetSelectedListItem(window, 1, 0), 3);
  // Takes out two items from position 0, "zero" and "one". The value drops from 4 to 2 and "three"
  // remains the chosen item.
  VXRemoveListItem(window, 1, 0, 2);
  EXPECT_EQ(info(popup).value, 2);
  EXPECT_EQ(info(popup).maximum, 2);
  // Removing the chosen last item leaves the value within the maximum.
  VXRemoveListItem(window, 1, 1, -1);
  EXPECT_EQ(info(popup).maximum, 1);
  EXPECT_EQ(info(popup).value, 1);
  // An empty popup has the range 0 to 0, so value 0 means no choice, which the list reports as -1.
  VXRemoveListItem(window, 1, 0, -1);
  EXPECT_EQ(info(popup).minimum, 0);
  EXPECT_EQ(info(popup).maximum, 0);
  EXPECT_EQ(info(popup).value, 0);
  EXPECT_EQ(VXGetSelectedListItem(window, 1, 0), -1);
}

TEST_F(ControlItems, SelectingItemTextFocusesTheFieldAndBoundsTheRange) {
  const std::string text(300, 'x');
  ControlWrapper field = make(kVXEditText, {10, 10, 30, 200}, text.c_str(), 1);
  int16_t start = 0, end = 0;
  // The field keeps 255 of the 300 characters, so the requested end of 32767 is brought down to
  // 255. Selecting also gives the field the focus.
  VXSelectItemText(window, 1, 0, 32767);
  VXGetItemTextSelection(window, 1, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 255);
  EXPECT_TRUE(info(field).focused);
  // An end before the start is raised to it, which leaves an insertion point at 9 and not a
  // reversed range.
  VXSelectItemText(window, 1, 9, 4);
  VXGetItemTextSelection(window, 1, &start, &end);
  EXPECT_EQ(start, 9);
  EXPECT_EQ(end, 9);
  make(kVXPushButton, {40, 10, 60, 90}, "B", 2);
  // A push button has no text selection. Both results become -1, which no real selection can give.
  VXGetItemTextSelection(window, 2, &start, &end);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
}

TEST_F(ControlItems, ItemTextLivesInTitlesAndTextDataWithRoomForItsTerminator) {
  make(kVXCheckBox, {10, 10, 30, 200}, "Lock", 1);
  make(kVXEditText, {40, 10, 60, 200}, "", 2);
  make(kVXScrollBar, {70, 10, 86, 200}, nullptr, 3);
  // One byte more than the 256 a caller must provide. The extra byte at index 256 is filled with
  // '#' to show whether a write goes too far.
  char buffer[257];
  EXPECT_EQ(VXSetItemText(window, 1, "Locked"), noErr);
  VXGetItemText(window, 1, buffer);
  EXPECT_STREQ(buffer, "Locked");
  const std::string longText(300, 'L');
  EXPECT_EQ(VXSetItemText(window, 2, longText.c_str()), noErr);
  std::memset(buffer, '#', sizeof buffer);
  VXGetItemText(window, 2, buffer);
  // 255 characters and the terminator fill indexes 0 to 255 exactly.
  EXPECT_EQ(std::string(buffer), std::string(255, 'L'));
  EXPECT_EQ(buffer[256], '#'); // nothing is written past the 256 bytes
  VXGetItemText(window, 3, buffer);
  EXPECT_STREQ(buffer, "");
  uint8_t isTitle = 0;
  // A scroll bar keeps its text neither as a title nor as text data, so there is no control to
  // read from and the text came back empty.
  EXPECT_EQ(GetItemTextControl(window, 3, &isTitle), nullptr);
}

// Reading stops at the first character that is not part of the number. Values outside 32 bits are
// held at the nearest limit and do not wrap round, and a text without a number reads as 0.
TEST_F(ControlItems, NumbersAreWrittenAndReadWithin32Bits) {
  make(kVXEditText, {10, 10, 30, 200}, "", 1);
  struct Case {
    const char *name;
    const char *text;
    int32_t number;
  } cases[] = {
      {"plain", "38400", 38400},           {"negative", "-12", -12},
      {"trailing letters", "12ab", 12},    {"above 32 bits", "99999999999", INT32_MAX},
      {"below 32 bits", "-99999999999", INT32_MIN}, {"not a number", "port", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(VXSetItemText(window, 1, c.text), noErr);
    EXPECT_EQ(VXGetItemNumber(window, 1), c.number);
  }
  char buffer[256];
  // The lowest value has no positive counterpart in 32 bits, so it shows whether the sign is
  // handled without negating within that width.
  VXSetItemNumber(window, 1, INT32_MIN);
  VXGetItemText(window, 1, buffer);
  EXPECT_STREQ(buffer, "-2147483648");
  // The same bits read as signed would be written as -1, hence the separate call for unsigned
  // values.
  VXSetItemUnsigned(window, 1, UINT32_MAX);
  VXGetItemText(window, 1, buffer);
  EXPECT_STREQ(buffer, "4294967295");
}

// The call first cleans the field and then answers for what it shows: "300" becomes "255" and
// counts as in range. A false answer leaves the text as typed because it may be the start of a
// valid number, as "5" is of "50" with a minimum of 10, or "-" of "-3" with a minimum of -5.
TEST_F(ControlItems, NumberFieldsAreCleanedToTheirRange) {
  ControlWrapper field = make(kVXEditText, {10, 10, 30, 200}, "", 1);
  struct Case {
    const char *name;
    const char *text;
    int32_t minimum, maximum;
    uint8_t isSigned;
    const char *shown;
    bool inRange;
  } cases[] = {
      {"above the maximum", "300", 0, 255, 0, "255", true},
      {"letters after the number", "12a", 0, 255, 0, "12", true},
      {"empty", "", 0, 255, 0, "0", true},
      {"below a minimum of 2 or more", "5", 10, 99, 0, "5", false},
      {"below a minimum below 2", "0", 1, 99, 0, "1", true},
      {"lone minus while typing", "-", -5, 5, 1, "-", false},
      {"lone minus without negatives", "-", 0, 5, 1, "0", true},
      {"negative within range", "-3", -5, 5, 1, "-3", true},
      {"cut to ten digits", "123456789012", 0, 2000000000, 0, "1234567890", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The text is replaced in every round, so a value corrected in one case does not carry over
    // into the next.
    ASSERT_EQ(VXSetItemText(window, 1, c.text), noErr);
    EXPECT_EQ(VXValidateNumberItem(window, 1, c.minimum, c.maximum, c.isSigned), c.inRange);
    EXPECT_EQ(info(field).text, c.shown);
  }
  // An emptied field with the focus is selected whole, to type over.
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_EQ(VXSetItemText(window, 1, ""), noErr);
  EXPECT_TRUE(VXValidateNumberItem(window, 1, 0, 255, 0));
  int16_t start = -1, end = -1;
  VXGetItemTextSelection(window, 1, &start, &end);
  // The empty field was given "0", and the selection from 0 to 1 covers that one digit, so the
  // next key replaces it.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 1);
}

// The values have their top bit set, so a loss of width or a mix-up of signs on the way would
// show. A position outside the list, or a missing item, gives 0.
TEST_F(ControlItems, PopupItemsKeepTheDataSetForThem) {
  make(kVXPopupMenu, {10, 10, 30, 200}, nullptr, 1);
  const char *ports[] = {"COM1", "COM2", "COM3"};
  for (const char *port : ports)
    VXAddListItem(window, 1, port, -1);
  for (int16_t k = 0; k < 3; ++k)
    VXSetListItemData(window, 1, k, 0x80000000u + uint32_t(k));
  for (int16_t k = 0; k < 3; ++k)
    EXPECT_EQ(VXGetListItemData(window, 1, k), 0x80000000u + uint32_t(k));
  EXPECT_EQ(VXGetListItemData(window, 1, 3), 0u);
  EXPECT_EQ(VXGetListItemData(window, 1, -1), 0u);
  EXPECT_EQ(VXGetListItemData(window, 9, 0), 0u);
}

} // namespace

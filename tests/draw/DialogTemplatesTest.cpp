// DialogTemplatesTest.cpp - dialogs from templates in both programs, driven through the shared test input: the dialog opens from its template with every kind of control and its first field focused, typing replaces the field's selected text, Return presses the default button and Escape the cancel button, clicks track the items under them, and the default and cancel keys of key events.
#include "tests/draw/TemplateDialogFixture.h"

namespace {

using TemplateDialog = TemplateDialogTest;

TEST(VXGetKeyDefaultButton, ReturnAndEnterPressTheDefaultButtonAndEscapeTheCancelButton) {
  struct Case {
    uint16_t key;
    uint8_t special;
    int16_t button;
  } const cases[] = {
      {13, 0, 1}, {kVXKeyEnter, 1, 1}, {27, 0, 2}, {'.', 0, 0}, {'a', 0, 0}, {kVXKeyUp, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    VXEvent event = {};
    event.kind = kVXEventKey;
    event.key.key = c.key;
    event.key.special = c.special;
    EXPECT_EQ(VXGetKeyDefaultButton(&event), c.button);
  }
  VXEvent mouse = {};
  mouse.kind = kVXEventMouseDown;
  EXPECT_EQ(VXGetKeyDefaultButton(&mouse), 0);
}

TEST_F(TemplateDialog, OpensWithEveryKindOfControlAndItsFieldFocusedForTyping) {
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(focus, 6); // the edit field
  struct Expected {
    uint16_t item;
    VXControlType type;
  } const expected[] = {
      {1, kVXPushButton}, {2, kVXPushButton}, {3, kVXCheckBox},  {4, kVXRadioButton},
      {5, kVXRadioButton}, {6, kVXEditText},  {7, kVXPopupMenu}, {8, kVXTabs},
      {9, kVXListBox},    {10, kVXProgressBar}, {11, kVXStaticText}, {12, kVXBevelButton},
  };
  for (const Expected &e : expected) {
    SCOPED_TRACE(e.item);
    EXPECT_EQ(VXGetControlType(dialog, e.item), e.type);
  }
  EXPECT_EQ(VXGetTabCount(dialog, 8), 3);
  // The dialog's creation focused its first field with the whole text
  // selected, so what is typed replaces it.
  EXPECT_EQ(VXGetFocusItem(dialog, nullptr), 6);
  EXPECT_EQ(text(6), "COM1");
  int16_t start = -1, end = -1;
  VXGetItemTextSelection(dialog, 6, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  ASSERT_EQ(TestTypeText("COM7"), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return text(6) == "COM7"; })) << text(6);
}

TEST_F(TemplateDialog, ReturnAndEscapeEndItWithTheirButtons) {
  struct Case {
    TestKey key;
    int16_t item;
  } const cases[] = {{TestKey::enter, 1}, {TestKey::escape, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item);
    gEndedWith = 0;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(TestPumpUntil([&] { return VXGetFocusItem(dialog, nullptr) == 6; }));
    ASSERT_EQ(TestPressKey(c.key), noErr);
    VXRunModalWindow(dialog);
    EXPECT_EQ(gEndedWith, c.item);
    EXPECT_TRUE(gone());
    EXPECT_EQ(gModalWindowDepth, 0);
  }
}

TEST_F(TemplateDialog, AClickTracksTheControlUnderIt) {
  ASSERT_NE(open(), nullptr);
  struct Click {
    uint16_t item;
    uint16_t checked; // the item whose value is 1 afterwards
  } const clicks[] = {
      {3, 3}, // the check box is crossed
      {5, 5}, // the second radio button is selected
  };
  for (const Click &c : clicks) {
    SCOPED_TRACE(c.item);
    gSeen.clear();
    VXTestForgetDoubleClick();
    ASSERT_EQ(TestClick(ref(), middleOf(c.item)), noErr);
    EXPECT_TRUE(TestPumpUntil([&] { return value(c.checked) == 1; }));
    EXPECT_EQ(controlEventItems(), std::vector<uint16_t>{c.item});
  }
  EXPECT_EQ(value(4), 0); // the group's other button

  // A click on the field gives it the keys.
  ASSERT_TRUE(VXSetFocusItem(dialog, 9));
  ASSERT_EQ(TestClick(ref(), middleOf(6)), noErr);
  EXPECT_TRUE(TestPumpUntil([&] { return VXGetFocusItem(dialog, nullptr) == 6; }));

  // A click on the cancel button ends the dialog with it.
  gEndedWith = 0;
  VXTestForgetDoubleClick();
  ASSERT_EQ(TestClick(ref(), middleOf(2)), noErr);
  VXRunModalWindow(dialog);
  EXPECT_EQ(gEndedWith, 2);
  EXPECT_TRUE(gone());
}

} // namespace

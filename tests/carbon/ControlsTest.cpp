// ControlsTest.cpp - controls as the shared code uses them: scroll bar
// values held within their minimum and maximum, check box and radio button
// values, reference values and static text data. Runs over the stand-in
// and over native Win32 controls.
#include "carbon/Controls.h"

#include "tests/carbon/PascalText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks that controls give back the values, reference, title, state and text set on them, and
// that a scroll bar clamps its value. Each test gets its own window from SetUp, which make needs
// as the owner of its controls, and TearDown disposes of it. Rects run top, left, bottom, right,
// so make's default bounds are 16 high and 100 wide.
class ControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    Rect bounds = {60, 60, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { DisposeWindow(window); }
  ControlRef make(SInt16 procID, SInt16 value, SInt16 minimum, SInt16 maximum, Rect bounds = {10, 10, 26, 110}) {
    ControlRef control =
        NewControl(window, &bounds, Pascal("Title"), true, value, minimum, maximum, procID, nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }
  WindowRef window = nullptr;
};

TEST_F(ControlTest, ScrollBarValuesStayWithinTheirRange) {
  ControlRef bar = make(scrollBarProc, 40, 0, 100);
  EXPECT_EQ(GetControl32BitValue(bar), 40);
  EXPECT_EQ(GetControl32BitMinimum(bar), 0);
  EXPECT_EQ(GetControl32BitMaximum(bar), 100);
  static const struct {
    const char *name;
    SInt32 set, expected;
  } kCases[] = {{"inside", 55, 55}, {"above", 500, 100}, {"below", -3, 0}};
  // The cases share one bar, so each starts from the value the last one left: 55, then 500 held at
  // 100, then -3 held at 0.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    SetControl32BitValue(bar, c.set);
    EXPECT_EQ(GetControl32BitValue(bar), c.expected);
  }
  SetControl32BitMaximum(bar, 50); // pulls the value down with it
  EXPECT_EQ(GetControl32BitMaximum(bar), 50);
  EXPECT_LE(GetControl32BitValue(bar), 50);
  // The page size must not leak into the maximum: the native Win32 range is widened by it, yet the
  // control still has to answer 50.
  SetControlViewSize(bar, 10);
  EXPECT_EQ(GetControlViewSize(bar), 10);
  EXPECT_EQ(GetControl32BitMaximum(bar), 50);
  EXPECT_EQ(GetControlValue(bar), SInt16(GetControl32BitValue(bar)));
}

TEST_F(ControlTest, ButtonsKeepTheirValuesAndReferences) {
  ControlRef check = make(checkBoxProc, 1, 0, 1);
  EXPECT_EQ(GetControl32BitValue(check), 1);
  SetControl32BitValue(check, 0);
  EXPECT_EQ(GetControl32BitValue(check), 0);
  ControlRef radio = make(radioButProc, 0, 0, 1, Rect{40, 10, 56, 110});
  SetControl32BitValue(radio, 1);
  EXPECT_EQ(GetControl32BitValue(radio), 1);
  int data = 0;
  SetControlReference(radio, &data);
  EXPECT_EQ(GetControlReference(radio), &data);
  Str255 title;
  GetControlTitle(check, title);
  // A Str255 holds its length in byte 0 and its characters from byte 1, so the string is built
  // from that count, not from a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(title + 1), title[0]), "Title");
  SetControlTitle(check, Pascal("Other"));
  GetControlTitle(check, title);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(title + 1), title[0]), "Other");
  EXPECT_TRUE(IsControlVisible(check));
  HideControl(check);
  EXPECT_FALSE(IsControlVisible(check));
  EXPECT_TRUE(IsControlActive(radio));
  DeactivateControl(radio);
  EXPECT_FALSE(IsControlActive(radio));
  ActivateControl(radio);
  EXPECT_TRUE(IsControlActive(radio));
  // After this the handle is only tested for validity, never used as a control.
  DisposeControl(radio);
  EXPECT_FALSE(IsValidControlHandle(radio));
}

TEST_F(ControlTest, StaticTextIsItsTextData) {
  ControlRef text = make(kControlStaticTextProc, 0, 0, 0);
  // The text goes in as plain bytes with a separate length, without a Pascal length byte or the
  // closing null.
  ASSERT_EQ(SetControlData(text, 0, kControlStaticTextTextTag, 5, "Hello"), noErr);
  Size size = 0;
  EXPECT_EQ(GetControlDataSize(text, 0, kControlStaticTextTextTag, &size), noErr);
  EXPECT_EQ(size, 5);
  char buffer[8] = {};
  // The buffer holds 8 bytes, but size must come back as the 5 bytes of text.
  EXPECT_EQ(GetControlData(text, 0, kControlStaticTextTextTag, sizeof buffer, buffer, &size), noErr);
  EXPECT_EQ(std::string(buffer, 5), "Hello");
  EXPECT_EQ(size, 5);
}

} // namespace

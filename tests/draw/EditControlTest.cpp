// EditControlTest.cpp - the edit field in both programs, driven through the shared test input: a click focuses it, typing, the arrows and backspace edit it, the Edit menu's commands go through the clipboard, its text shows, and a number field keeps its number within range.
#include "tests/draw/ControlsHandler.h"
#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Commands.h"

#include "carbon/MacErrors.h"

#include <string>

namespace {

constexpr Rect kFieldRect = {20, 20, 40, 220}; // in window coordinates

class EditFieldInput : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    Rect client = {100, 100, 300, 400};
    window = VXCreateDocumentWindow(0x37, &client, "Field", 0, 0, 0, nullptr, controlsHandler);
    ASSERT_NE(window, nullptr);
    VXShowWindow(window);
    SelectWindow(ref());
    ASSERT_TRUE(TestPumpUntil([&] { return IsWindowVisible(ref()) && IsWindowActive(ref()); }));
    field = VXCreateControl(window, kVXEditText, &kFieldRect, "", 1, 0);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(GetEditControlTE(field->control), nullptr);
    RunEvents();
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(window->id) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(ref(), (std::string("EditControl-") + info->name()).c_str());
      VXDestroyWindow(window);
    }
    FrameworkWindowsTest::TearDown();
  }
  WindowRef ref() const { return window->cxWindow->window; }
  std::string text() const {
    char buffer[256] = "";
    Size size = 0;
    (void)GetControlData(field->control, kControlEntireControl, kControlEditTextTextTag, sizeof buffer - 1, buffer,
                         &size);
    return std::string(buffer, size_t(size < 255 ? size : 255));
  }
  bool textBecomes(const char *s) {
    return TestPumpUntil([&] { return text() == s; });
  }
  std::pair<int, int> selection() const {
    int16_t start = 0, end = 0;
    VXGetItemTextSelection(window, 1, &start, &end);
    return {start, end};
  }
  void command(uint16_t id) {
    VXCommandRequest request = {};
    request.command = id;
    (void)DispatchCommandEx(&request);
    RunEvents();
  }

  VXWindow *window = nullptr;
  ControlWrapper field = nullptr;
};

TEST_F(EditFieldInput, AClickFocusesTheFieldAndTypingAndArrowsEditIt) {
  ASSERT_EQ(TestClick(ref(), Point{30, 100}), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return VXGetFocusItem(window, nullptr) == 1; }));
  ASSERT_EQ(TestTypeText("COM12"), noErr);
  ASSERT_TRUE(textBecomes("COM12")) << text();
  ASSERT_EQ(TestPressKey(TestKey::left), noErr);
  ASSERT_EQ(TestPressKey(TestKey::left), noErr);
  ASSERT_EQ(TestTypeCharacter(':'), noErr);
  ASSERT_TRUE(textBecomes("COM:12")) << text();
  ASSERT_EQ(TestPressKey(TestKey::right), noErr);
  ASSERT_EQ(TestPressKey(TestKey::backspace), noErr);
  ASSERT_TRUE(textBecomes("COM:2")) << text();
  EXPECT_EQ(selection(), std::make_pair(4, 4));
  ASSERT_EQ(TestTypeCharacter('-'), noErr);
  ASSERT_TRUE(textBecomes("COM:-2")) << text();
  // The text shows: dark pixels at the field's left, none past its text.
  RunEvents();
  auto darkIn = [&](int left, int right) {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int y = kFieldRect.top + 2; y < kFieldRect.bottom - 2; ++y)
        n += (TestPixel(ref(), x, y) & 0xFF) < 0x80;
    return n;
  };
  EXPECT_GT(darkIn(kFieldRect.left, kFieldRect.left + 40), 0);
  EXPECT_EQ(darkIn(kFieldRect.left + 100, kFieldRect.right - 4), 0);
}

TEST_F(EditFieldInput, TheEditCommandsGoThroughTheClipboard) {
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_EQ(TestTypeText("one two"), noErr);
  ASSERT_TRUE(textBecomes("one two")) << text();
  VXSelectItemText(window, 1, 0, 4);
  command(kVXCmdCut);
  EXPECT_EQ(text(), "two");
  VXSelectItemText(window, 1, 3, 3);
  command(kVXCmdPaste);
  EXPECT_EQ(text(), "twoone ");
  // What was cut went to the system clipboard and comes back from it.
  VXSetTEScrap("", 0);
  ASSERT_EQ(VXTEFromScrap(), noErr);
  EXPECT_EQ(VXTEGetScrapLength(), 4);
  VXSelectItemText(window, 1, 0, 3);
  command(kVXCmdClear);
  EXPECT_EQ(text(), "one ");
}

// A number field as a dialog keeps it: validated after every change.
uint8_t numberHandler(VXWindow *window, VXEvent *event) {
  if (event->kind == kVXEventControl && event->control.item == 1)
    (void)VXValidateNumberItem(window, 1, 0, 255, 0);
  return controlsHandler(window, event);
}

TEST_F(EditFieldInput, ANumberFieldKeepsADecimalNumberWithinItsRange) {
  VXSetWindowEventHandler(window, numberHandler);
  VXSetItemNumber(window, 1, 42);
  EXPECT_EQ(text(), "42");
  EXPECT_EQ(VXGetItemNumber(window, 1), 42);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  struct Case {
    const char *typed; // into an empty field
    const char *shown;
    int32_t number;
  } const cases[] = {
      {"300", "255", 255}, // limited to the range
      {"12ab", "12", 12},  // letters are dropped, the leading digits kept
      {"x", "0", 0},       // no digit: the minimum, selected, to type over
      {"007", "7", 7},     // each 0 is the minimum, selected, and typed over
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    VXSelectItemText(window, 1, 0, 255);
    ASSERT_EQ(TestPressKey(TestKey::backspace), noErr); // delete the whole text
    ASSERT_EQ(TestTypeText(c.typed), noErr);
    EXPECT_TRUE(TestPumpUntil([&] { return text() == c.shown && VXGetItemNumber(window, 1) == c.number; }))
        << text();
  }
}

} // namespace

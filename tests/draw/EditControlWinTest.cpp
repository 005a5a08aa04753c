// EditControlWinTest.cpp - the Windows program's own edit-field rules under Wine: a password field is the edit control too and shows one bullet per typed character, and setting the text of a hidden field draws nothing.
#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/EditControl.h"
#include "framework/draw/VXControls.h"

#include "carbon/MacErrors.h"

#include <string>

namespace {

class WinEditField : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    window = OpenDocument();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(window->id) == window) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(window->cxWindow->window, (std::string("EditControlWin-") + info->name()).c_str());
      VXDestroyWindow(window);
    }
    FrameworkWindowsTest::TearDown();
  }
  static std::string textOf(ControlWrapper w) {
    char buffer[256] = "";
    Size size = 0;
    (void)GetControlData(w->control, kControlEntireControl, kControlEditTextTextTag, sizeof buffer - 1, buffer,
                         &size);
    return std::string(buffer, size_t(size < 255 ? size : 255));
  }
  // Dark pixels in a strip of the window's content.
  int darkIn(const Rect &r) const {
    int n = 0;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y)
        n += (TestPixel(window->cxWindow->window, x, y) & 0xFF) < 0x80;
    return n;
  }

  VXWindow *window = nullptr;
};

TEST_F(WinEditField, APasswordFieldShowsOneBulletPerTypedCharacter) {
  const Rect r = {20, 20, 40, 220};
  ControlWrapper secret = VXCreateControl(window, kVXEditText, &r, "", 1, kVXCreatePassword);
  ASSERT_NE(secret, nullptr);
  VXTEHandle te = GetEditControlTE(secret->control);
  ASSERT_NE(te, nullptr);
  EXPECT_TRUE(VXTEFeatureFlag(kVXTEPassword, -1, te));
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_EQ(TestTypeText("imi"), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return textOf(secret) == "imi"; })) << textOf(secret);
  // Every character is a bullet: a narrow i and a wide m take the same room.
  int16_t h[4];
  for (int k = 0; k < 4; ++k) {
    Point p;
    VXTEGetPoint(k, &p, te);
    h[k] = p.h;
  }
  EXPECT_GT(h[1] - h[0], 0);
  EXPECT_EQ(h[2] - h[1], h[1] - h[0]);
  EXPECT_EQ(h[3] - h[2], h[1] - h[0]);
  RunEvents();
  EXPECT_GT(darkIn(Rect{r.top, r.left, r.bottom, h[3]}), 0);
}

TEST_F(WinEditField, SettingTheTextOfAHiddenFieldDrawsNothing) {
  const Rect r = {60, 20, 80, 220};
  ControlWrapper hidden = VXCreateControl(window, kVXEditText, &r, "", 2, kVXCreateHidden);
  ASSERT_NE(hidden, nullptr);
  RunEvents();
  const std::string s = "secret text";
  ASSERT_EQ(MXSetControlData(hidden, kControlEntireControl, kControlEditTextTextTag, Size(s.size()), s.data()),
            noErr);
  RunEvents();
  EXPECT_EQ(textOf(hidden), s);
  EXPECT_EQ(darkIn(Rect{int16_t(r.top - 3), int16_t(r.left - 3), int16_t(r.bottom + 3), int16_t(r.right + 3)}), 0);
}

} // namespace

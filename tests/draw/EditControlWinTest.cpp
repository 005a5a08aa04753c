// EditControlWinTest.cpp - the Windows program's own edit-field rules under Wine: a password field is the edit control too and shows one bullet per typed character, also when a dialog template makes it, and setting the text of a hidden field draws nothing.
#include "tests/draw/WinEditFieldFixture.h"

#include "framework/draw/DialogTemplates.h"
#include "framework/draw/DialogTemplatesPrivate.h"

#include "carbon/MacErrors.h"

#include <cstdint>
#include <vector>

namespace {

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

// A template of one password field (procID 274) at r, little-endian,
// its rectangles kept as they stand (flag 8).
std::vector<uint8_t> passwordTemplate(const Rect &r) {
  std::vector<uint8_t> bytes;
  auto u16 = [&](int v) {
    bytes.push_back(uint8_t(v & 0xFF));
    bytes.push_back(uint8_t((v >> 8) & 0xFF));
  };
  u16(0), u16(0), u16(200), u16(300); // the dialog's rectangle
  u16(1), u16(kDialogNoScaling);      // items, flags
  u16(0);                             // no title
  u16(r.top), u16(r.left), u16(r.bottom), u16(r.right);
  u16(274), u16(1), u16(0);           // procID, item id, item flags
  u16(0);                             // no text
  return bytes;
}

TEST_F(WinEditField, APasswordFieldFromATemplateShowsOneBulletPerTypedCharacter) {
  const Rect r = {20, 20, 40, 220};
  const std::vector<uint8_t> bytes = passwordTemplate(r);
  VXDialogTemplate *dialog = MakeXDLGTemplate(AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size())));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(CreateDialogTemplateControls(window, dialog, 0, 0, 1), 1);
  VXDestroyDialogTemplate(dialog);
  ControlWrapper secret = VXGetControl(window, 1, nullptr);
  ASSERT_NE(secret, nullptr);
  VXTEHandle te = GetEditControlTE(secret->control);
  ASSERT_NE(te, nullptr);
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  ASSERT_EQ(TestTypeText("iWmi"), noErr);
  ASSERT_TRUE(TestPumpUntil([&] { return textOf(secret) == "iWmi"; })) << textOf(secret);
  ASSERT_TRUE(TestPumpUntil([&] { return !(*te)->caretShown; })); // the caret blinked off
  // Along the row through the bullets' middle, each bullet is one run of
  // dark pixels.
  Point p;
  VXTEGetPoint(0, &p, te);
  int best = 0, runs = 0;
  for (int y = p.v - (*te)->ascent; y <= p.v; ++y) {
    int dark = 0, n = 0;
    bool in = false;
    for (int x = r.left + 2; x < r.right - 2; ++x) {
      bool d = (pixel(x, y) & 0xFF) < 0x80;
      dark += d;
      n += d && !in;
      in = d;
    }
    if (dark > best)
      best = dark, runs = n;
  }
  EXPECT_EQ(runs, 4);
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

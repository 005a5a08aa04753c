// ATSUITextMacTest.cpp - ATSUI text: rotation as line rotation or a turned context, the port's size 0, text cut at a NUL, long texts.
#include "framework/draw/ATSUIText.h"

#include "carbon/Fonts.h"
#include "carbon/ToolboxUtils.h"
#include "carbon/QuickDrawText.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr Point kOne = {1, 1};

class ATSUITextTest : public ::testing::Test {
protected:
  void SetUp() override {
    StandinResetToolbox();
    ASSERT_EQ(ATSTextInit(), noErr);
    port = CreateNewPort();
    SetPort(port);
    TextSize(12);
    StandinClearDrawLog();
  }
  void TearDown() override {
    DisposePort(port);
    StandinResetToolbox();
  }
  static const StandinDrawCall *lastText() {
    // Searched from the newest entry back, since a test may draw more than once. The pointer is
    // into the log itself, so use it before the log is cleared.
    for (auto it = StandinDrawLog().rbegin(); it != StandinDrawLog().rend(); ++it)
      if (it->name == "ATSUDrawText")
        return &*it;
    return nullptr;
  }
  CGrafPtr port = nullptr;
};

TEST_F(ATSUITextTest, RotationBecomesTheLineRotation) {
  static const struct {
    // Counted clockwise, while the line rotation runs the other way within one turn: 90 gives 360
    // - 90 = 270, and 450, a full turn more, gives 270 too.
    int16_t degrees;
    double lineRotation; // counter-clockwise
  } kCases[] = {{90, 270}, {-90, 90}, {180, 180}, {0, 0}, {450, 270}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.degrees);
    MoveTo(10, 10);
    ASSERT_EQ(ATSDrawText(nullptr, "Hi", 2, c.degrees, kOne, kOne, nullptr), noErr);
    const StandinDrawCall *call = lastText();
    ASSERT_NE(call, nullptr);
    EXPECT_DOUBLE_EQ(call->reals[2], c.lineRotation);
  }
}

TEST_F(ATSUITextTest, HalfTurnOnAContextTurnsTheContext) {
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(port, &context), noErr);
  CGPoint advance;
  ASSERT_EQ(ATSDrawText(context, "Hi", 2, 180, kOne, kOne, &advance), noErr);
  const StandinDrawCall *call = lastText();
  ASSERT_NE(call, nullptr);
  EXPECT_DOUBLE_EQ(call->reals[2], 0); // no line rotation
  int turn = StandinFindDrawCall("CGContextRotateCTM");
  // The index is negative when the call is missing, so this check must come before the cast to
  // size_t.
  ASSERT_GE(turn, 0);
  EXPECT_NEAR(StandinDrawLog()[size_t(turn)].reals[0], 3.14159265358979, 1e-9);
  EXPECT_LT(advance.x, 0); // the text runs backwards
  // The same angle without a context is a line rotation again.
  MoveTo(50, 50);
  ASSERT_EQ(ATSDrawText(nullptr, "Hi", 2, 180, kOne, kOne, nullptr), noErr);
  EXPECT_DOUBLE_EQ(lastText()->reals[2], 180);
  (void)QDEndCGContext(port, &context);
}

TEST_F(ATSUITextTest, TextEndsAtANulInsideIt) {
  static const char kText[] = {'a', 'b', 0, 'c', 'd'};
  MoveTo(0, 20);
  ASSERT_EQ(ATSDrawText(nullptr, kText, 5, 0, kOne, kOne, nullptr), noErr);
  EXPECT_EQ(lastText()->text, "ab");
  UniChar chars[8];
  UniCharCount count = 99;
  ASSERT_EQ(ATSTextToUnicode(kText, 5, chars, 8, &count), noErr);
  EXPECT_EQ(count, 2u);
  // A length of -1 takes the text up to its terminator; of its ten characters the first four,
  // "term", fit.
  ASSERT_EQ(ATSTextToUnicode("terminated", -1, chars, 4, &count), noErr);
  EXPECT_EQ(count, 4u); // at most the maximum
  EXPECT_EQ(chars[3], UniChar('m'));
}

TEST_F(ATSUITextTest, LongTextsAndEmptyOnes) {
  std::string text(300, 'x');
  MoveTo(0, 20);
  ASSERT_EQ(ATSDrawText(nullptr, text.c_str(), 300, 0, kOne, kOne, nullptr), noErr);
  EXPECT_EQ(lastText()->text, text);
  StandinClearDrawLog();
  EXPECT_EQ(ATSDrawText(nullptr, "", 0, 0, kOne, kOne, nullptr), noErr);
  EXPECT_EQ(StandinCountDrawCalls("ATSUDrawText"), 0);
  // Not empty at the start, so the check below passes only if the call writes the bounds.
  Rect bounds = {1, 2, 3, 4};
  EXPECT_EQ(ATSCalcTextBounds("", 0, 0, kOne, kOne, &bounds), noErr);
  EXPECT_TRUE(EmptyRect(&bounds));
}

TEST_F(ATSUITextTest, SizeZeroTakesTheScriptsPreferredSize) {
  TextSize(0);
  MoveTo(0, 20);
  ASSERT_EQ(ATSDrawText(nullptr, "A", 1, 0, kOne, kOne, nullptr), noErr);
  int16_t preferred = int16_t(GetScriptVariable(smRoman, smScriptPrefFondSize) & 0x7FFF);
  // Drawing replaces the port's 0 with the preferred size, and the scaled draw below starts from
  // that: 200/100 of it is logged.
  EXPECT_EQ(GetPortTextSize(port), preferred);
  EXPECT_DOUBLE_EQ(lastText()->reals[3], preferred);
  // A text scale of 200 per cent doubles it.
  ASSERT_EQ(ATSDrawText(nullptr, "A", 1, 0, Point{200, 200}, Point{100, 100}, nullptr), noErr);
  EXPECT_DOUBLE_EQ(lastText()->reals[3], 2 * preferred);
}

TEST_F(ATSUITextTest, BoundsAreRotatedWithTheLine) {
  Rect flat, turned;
  ASSERT_EQ(ATSCalcTextBounds("Hello", 5, 0, kOne, kOne, &flat), noErr);
  ASSERT_EQ(ATSCalcTextBounds("Hello", 5, 90, kOne, kOne, &turned), noErr);
  EXPECT_EQ(flat.right - flat.left, turned.bottom - turned.top);
  EXPECT_EQ(flat.bottom - flat.top, turned.right - turned.left);
  EXPECT_GE(turned.top, 0); // clockwise: the text runs down from the pen
}

} // namespace

// TextMeasureMacTest.cpp - text widths at the window's scales, tab stops with their 5-pixel gap, lines with tabs, truncation on a monospaced font, and rotated and mirrored text.
#include "DrawFixture.h"

#include "framework/draw/Scaling.h"
#include "framework/draw/TextMeasure.h"

#include "carbon/Fonts.h"
#include "carbon/QuickDrawText.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class TextMeasure : public DrawTest {
protected:
  void SetUp() override {
    DrawTest::SetUp();
    VXSetTextStyle(GetTempDefaultStyle(kStyleMonoMedium));
    charWidth = CharWidth('m');
  }
  int16_t charWidth = 0;
};

TEST(TabStops, AdvanceToTheNextStopAtLeastTheGapAway) {
  static const struct {
    int16_t position, tabWidth, gap, advance;
  } kCases[] = {
      {37, 32, 5, 27}, {29, 32, 5, 35}, {0, 32, 5, 32}, {27, 32, 5, 5}, {28, 32, 5, 36},
      {10, 0, 5, 5}, // no stops at all: the gap
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(VXCalcTabCharacterWidth(c.position, c.tabWidth, c.gap), c.advance);
  }
}

TEST_F(TextMeasure, WidthsOfRunsAndCharacters) {
  EXPECT_GT(charWidth, 0);
  EXPECT_EQ(CharWidth('i'), charWidth); // monospaced
  EXPECT_EQ(VXMeasureText("abc", 3, false), 3 * charWidth);
  EXPECT_EQ(VXMeasureText("abc\0def", -1, false), 3 * charWidth); // up to the NUL
  EXPECT_EQ(VXMeasureText("abc", 0, false), 0);
  EXPECT_EQ(VXMeasureChar('W', false), charWidth);
  VXTextPosition positions[4] = {9, 9, 9, 9};
  VXGetTextExtents("abc", 0, positions, false);
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], 9); // a count of 0 writes only the first
  VXGetTextExtents("abc", 3, positions, false);
  EXPECT_EQ(positions[3], 3 * charWidth);
}

TEST_F(TextMeasure, UnscaledWidthsTakeTheDrawingScaleOut) {
  window->flags |= kVXWindowScaled;
  window->vScale = window->hScale = 2 * kVXScaleOne;
  window->textScaleV = window->textScaleH = 200;
  int16_t plain = VXMeasureText("abcd", 4, false);
  EXPECT_EQ(plain, 4 * charWidth); // the port's own width
  EXPECT_NEAR(VXMeasureText("abcd", 4, true), 4 * charWidth, 2); // 200 % text over a 2.0 scale
  VXTextPosition positions[5];
  VXGetTextExtents("abcd", 4, positions, true);
  EXPECT_NEAR(positions[4], 4 * charWidth, 2);
}

TEST_F(TextMeasure, LinesWithTabs) {
  int16_t first = VXMeasureText("ab", 2, false), last = VXMeasureText("c", 1, false);
  int16_t tab = VXCalcTabCharacterWidth(first, 40, kVXMinimumTabGap);
  EXPECT_EQ(VXMeasureTextLine("ab\tc", 4, 40, 0), first + tab + last);
  EXPECT_EQ(VXMeasureTextLine("ab\tc", 4, 40, 1), first + VXCalcFixedTabCharacterWidth() + last);
  EXPECT_EQ(VXMeasureTextLine("secret", 6, 40, kVXLinePassword), 6 * CharWidth(kVXBulletChar));
  EXPECT_EQ(VXMeasureTextLine("", 0, 40, 0), 0);
  EXPECT_EQ(VXMeasureTextLine("\t\t", 2, 40, 0), 80);
}

TEST_F(TextMeasure, DrawingALineSegmentBySegment) {
  Point origin = {40, 10};
  VXDrawTextLine(origin, 0, "ab\tcd", 5, 50, 0, 0);
  // "ab" from h 10, "cd" from the tab stop at 50 (10 + 50).
  EXPECT_GT(inkIn(Rect{28, 10, 41, int16_t(10 + 2 * charWidth)}), 0);
  EXPECT_EQ(inkIn(Rect{28, int16_t(12 + 2 * charWidth), 41, 59}), 0);
  EXPECT_GT(inkIn(Rect{28, 60, 41, int16_t(60 + 2 * charWidth)}), 0);
  EXPECT_EQ(window->textRotation, 0);
  StandinFillPixels(port, kWhite);
  Point right = {90, 150};
  VXDrawTextLine(right, 0, "end", 3, 50, 0, kVXLineBackFull); // ends at the origin
  EXPECT_GT(inkIn(Rect{78, int16_t(150 - 3 * charWidth), 91, 150}), 0);
  EXPECT_EQ(inkIn(Rect{78, 151, 91, kWidth}), 0);
}

TEST_F(TextMeasure, TruncatesToAWidth) {
  char text[64] = "monospaced text";
  EXPECT_EQ(VXTruncString(text, int16_t(40 * charWidth), truncEnd), notTruncated);
  EXPECT_STREQ(text, "monospaced text");
  EXPECT_EQ(VXTruncString(text, int16_t(6 * charWidth), truncEnd), truncated);
  EXPECT_EQ(std::string(text), "monos\xC9");
  EXPECT_LE(VXMeasureText(text, -1, false), 6 * charWidth);
  std::string longer(300, 'x');
  EXPECT_EQ(VXTruncString(longer.data(), int16_t(10 * charWidth), truncMiddle), truncated);
  EXPECT_EQ(std::strlen(longer.c_str()), 10u); // at most 255 characters considered
}

TEST_F(TextMeasure, RotatedTextRunsDownFromThePen) {
  window->textRotation = 90;
  VXMoveTo(100, 10);
  VXDrawText("Down", 4);
  EXPECT_GT(inkIn(Rect{10, 80, 70, 112}), 10);
  EXPECT_EQ(inkIn(Rect{0, 130, kHeight, kWidth}), 0); // nothing to the right
  window->textRotation = 0;
}

// Rotated text drawn while a picture is recorded goes into it as a bitmap
// between the TextBegin and TextCenter comments and TextEnd, with the text
// itself recorded invisibly.
TEST_F(TextMeasure, RotatedTextInAPictureIsABitmapBetweenComments) {
  OpenCPicParams header = {};
  header.srcRect = {0, 0, kHeight, kWidth};
  header.version = -2;
  PicHandle picture = OpenCPicture(&header);
  ASSERT_NE(picture, nullptr);
  window->textRotation = 90;
  VXMoveTo(100, 10);
  VXDrawText("Down", 4);
  window->textRotation = 0;
  ClosePicture();
  std::vector<int32_t> kinds;
  for (const StandinDrawCall &call : StandinDrawLog())
    if (call.name == "PicComment")
      kinds.push_back(call.args[0]);
  EXPECT_EQ(kinds, (std::vector<int32_t>{kPicTextBegin, kPicTextCenter, kPicTextEnd}));
  int copy = StandinFindDrawCall("CopyBits");
  ASSERT_GE(copy, 0); // the bitmap, into the window's port at the pen
  EXPECT_EQ(StandinDrawLog()[size_t(copy)].args[4], 10);
  // One bit a pixel: the glyphs land whole, running down from the pen.
  EXPECT_GT(inkIn(Rect{10, 96, 45, 112}), 60);
  EXPECT_EQ(inkIn(Rect{50, 0, kHeight, kWidth}), 0);
  KillPicture(picture);
}

TEST_F(TextMeasure, MirroredTextEndsLeftOfThePen) {
  window->textMirror = 1;
  VXMoveTo(120, 60);
  VXDrawText("Mirror", 6);
  EXPECT_GT(inkIn(Rect{40, int16_t(120 - 6 * charWidth - 2), 62, 121}), 10);
  EXPECT_EQ(inkIn(Rect{40, 123, 62, kWidth}), 0);
  Point pen;
  GetPen(&pen);
  EXPECT_NEAR(pen.h, 120 - 6 * charWidth, 1); // the pen moves left by the text's width
  window->textMirror = 0;
}

} // namespace

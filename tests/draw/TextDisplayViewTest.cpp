// TextDisplayViewTest.cpp - a text display view in a document window with a vertical scroll bar, in both programs: line starts, the scroll range, appending with and without drawing, revealing and invalidating lines, emptying.
#include "tests/draw/TextDisplayFixture.h"

#include "framework/window/Geometry.h"
#include "framework/window/Views.h"

#include <string>

namespace {

TEST_F(SharedTextDisplay, LinesEndAtReturnsAndCRLFEndsAfterTheLineFeed) {
  install("A\r\nB\r");
  EXPECT_EQ(CountTextLines(window), 3);
  EXPECT_EQ(VXGetTextViewLineStart(window, 0), 0);
  EXPECT_EQ(VXGetTextViewLineStart(window, 1), 3);
  EXPECT_EQ(VXGetTextViewLineStart(window, 2), 5);
  EXPECT_EQ(VXGetTextViewLineStart(window, 3), -1);
  EXPECT_EQ(VXGetTextViewLineStart(window, -1), -1);
  EXPECT_GT(rowInk(0), 0);
  EXPECT_GT(rowInk(1), 0);
  EXPECT_EQ(rowInk(2), 0);
  // A line feed appended after a final return joins the line it ends.
  ASSERT_EQ(AppendTextDisplayData(window, "\nC", 2, 1), noErr);
  EXPECT_EQ(CountTextLines(window), 3);
  EXPECT_EQ(VXGetTextViewLineStart(window, 2), 6);
  // A lone line feed is an ordinary character.
  ASSERT_EQ(AppendTextDisplayData(window, "\nD", 2, 1), noErr);
  EXPECT_EQ(CountTextLines(window), 3);
}

TEST_F(SharedTextDisplay, TheScrollRangeIsTheLinesBeyondTheView) {
  install(lines(300));
  EXPECT_EQ(CountTextLines(window), 301);
  ASSERT_GT(view->visibleLines, 0);
  EXPECT_EQ(GetControl32BitMaximum(view->scrollBar), 301 - view->visibleLines);
  EmptyTextDisplayView(window);
  EXPECT_EQ(CountTextLines(window), 1);
  EXPECT_EQ(GetControl32BitMaximum(view->scrollBar), 0);
  EXPECT_EQ(GetStreamEnd(stream), 0);
}

TEST_F(SharedTextDisplay, AppendingDrawsOnlyWhenAskedAndScrollsToTheEnd) {
  install();
  ASSERT_EQ(AppendTextDisplayData(window, "x", 1, 0), noErr);
  EXPECT_EQ(rowInk(0), 0); // not drawn yet
  EXPECT_EQ(view->firstLineToRedraw, 0);
  ASSERT_EQ(AppendTextDisplayData(window, "yz\r", 3, 1), noErr);
  int first = rowInk(0);
  EXPECT_GT(first, 0);
  EXPECT_EQ(view->firstLineToRedraw, kTextNoLineToRedraw);
  // Lines past the view's bottom scroll it so that the last line shows on
  // the last row.
  int rows = view->visibleLines;
  for (int i = 0; i < rows + 5; ++i) {
    std::string line = "appended " + std::to_string(i) + "\r";
    ASSERT_EQ(AppendTextDisplayData(window, line.data(), int32_t(line.size()), 1), noErr);
  }
  int32_t count = CountTextLines(window);
  EXPECT_EQ(view->topLine, count - rows);
  EXPECT_EQ(GetControl32BitValue(view->scrollBar), count - rows);
  EXPECT_GT(rowInk(rows - 2), 0); // the last line with text
  EXPECT_EQ(rowInk(rows - 1), 0); // the empty line after the final return
}

TEST_F(SharedTextDisplay, RevealingAndInvalidatingLines) {
  install(lines(100));
  int rows = view->visibleLines;
  RevealTextLine(window, 100); // 1-based: the last line with text, clamped to the range
  EXPECT_EQ(view->topLine, 101 - rows);
  RevealTextLine(window, 101 - rows + 1); // shown already: nothing moves
  EXPECT_EQ(view->topLine, 101 - rows);
  RevealTextLine(window, 50);
  EXPECT_EQ(view->topLine, 49);
  RevealTextLine(window, 1);
  EXPECT_EQ(view->topLine, 0);
  EXPECT_GT(rowInk(0), 0);
  // Invalidating line 2 (0-based) redraws that row alone.
  whiten();
  InvalTextViewLine(window, 2);
  RunEvents();
  EXPECT_EQ(rowInk(1), 0);
  EXPECT_GT(rowInk(2), 0);
  EXPECT_EQ(rowInk(3), 0);
  // Negative: the whole view.
  whiten();
  InvalTextViewLine(window, -1);
  RunEvents();
  EXPECT_GT(rowInk(0), 0);
  EXPECT_GT(rowInk(rows - 1), 0);
}

TEST_F(SharedTextDisplay, RebuildingFollowsAStreamChangedBehindTheView) {
  install("one\rtwo");
  ASSERT_EQ(SetStreamPosition(stream, GetStreamEnd(stream)), noErr);
  ASSERT_EQ(StreamWrite(stream, "\rthree\rfour", 11), noErr);
  EXPECT_EQ(CountTextLines(window), 2);
  VXRecalcTextView(window);
  EXPECT_EQ(CountTextLines(window), 4);
  EXPECT_EQ(VXGetTextViewLineStart(window, 3), 14);
}

} // namespace

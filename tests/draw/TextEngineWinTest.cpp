// TextEngineWinTest.cpp - the Windows program's own look of the text engine under Wine: a selection painted in the system's highlight colours and taken off again, no selection in an inactive field, the caret's three XOR strokes blinking, and rows of "MS Sans Serif" one pixel taller.
#include "tests/draw/WinEditFieldFixture.h"

#include "framework/draw/TextEngine.h"
#include "framework/draw/TextStyles.h"

#include "carbon/MacErrors.h"
#include "tests/carbon/WinPng.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

constexpr Rect kFirstField = {20, 20, 40, 220};  // in window coordinates
constexpr Rect kSecondField = {60, 20, 80, 220};

using wintest::systemRgb;

// Whether every channel of p lies between those of a and b: the two
// colours or a blend of them, as smoothed text edges make.
bool isBlendOf(uint32_t p, uint32_t a, uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int c = int(p >> shift & 0xFF), x = int(a >> shift & 0xFF), y = int(b >> shift & 0xFF);
    if (c < std::min(x, y) - 2 || c > std::max(x, y) + 2)
      return false;
  }
  return true;
}

bool isDark(uint32_t pixel) { return (pixel & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80; }

class WinTextEngine : public WinEditField {
protected:
  // An edit field holding text, with its engine record.
  VXTEHandle field(uint16_t id, const Rect &r, const std::string &text) {
    ControlWrapper w = VXCreateControl(window, kVXEditText, &r, "", id, 0);
    EXPECT_NE(w, nullptr);
    if (!w)
      return nullptr;
    EXPECT_EQ(MXSetControlData(w, kControlEntireControl, kControlEditTextTextTag, Size(text.size()), text.data()),
              noErr);
    RunEvents();
    return GetEditControlTE(w->control);
  }
  // A field holding text that has the focus and start..end selected.
  VXTEHandle focusedField(const std::string &text, int16_t start, int16_t end) {
    VXTEHandle te = field(1, kFirstField, text);
    EXPECT_NE(te, nullptr);
    EXPECT_TRUE(VXSetFocusItem(window, 1));
    VXSelectItemText(window, 1, start, end);
    RunEvents();
    return te;
  }
  // Pixels of each kind within a strip of the content.
  struct Census {
    int highlight = 0;     // the highlight colour
    int highlightText = 0; // the highlight text colour
    int highlightBlend = 0; // either of the two, or a blend of them
    int dark = 0;          // black text
    int white = 0;         // the record's back colour (may be the highlight text colour too)
  };
  Census census(const Rect &r) const {
    const uint32_t hilite = systemRgb(COLOR_HIGHLIGHT), hiliteText = systemRgb(COLOR_HIGHLIGHTTEXT);
    Census c;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = pixel(x, y);
        c.highlight += p == hilite;
        c.highlightText += p == hiliteText;
        c.highlightBlend += isBlendOf(p, hilite, hiliteText);
        c.white += p == 0xFFFFFF;
        c.dark += p == 0;
      }
    return c;
  }
  // The strip a range of one line covers.
  static Rect rangeStrip(VXTEHandle te, int32_t a, int32_t b) {
    Point pa, pb;
    VXTEGetPoint(a, &pa, te);
    VXTEGetPoint(b, &pb, te);
    return Rect{int16_t(pa.v - (*te)->ascent), pa.h, int16_t(pa.v - (*te)->ascent + (*te)->lineHeight), pb.h};
  }
};

TEST_F(WinTextEngine, ASelectionIsPaintedInTheHighlightColoursAndTakenOffAgain) {
  VXTEHandle te = focusedField("Hello world", 0, 5);
  ASSERT_TRUE(te && (*te)->active);
  const Rect hello = rangeStrip(te, 0, 5), world = rangeStrip(te, 6, 11);
  Census selected = census(hello);
  SCOPED_TRACE(::testing::Message() << std::hex << "highlight " << systemRgb(COLOR_HIGHLIGHT) << " text "
                                    << systemRgb(COLOR_HIGHLIGHTTEXT));
  // The selection's area lies in the highlight colour with its letters in
  // the highlight text colour (smoothed into it at their edges), and
  // nothing else: not inverted.
  const int area = (hello.right - hello.left) * (hello.bottom - hello.top);
  EXPECT_GT(selected.highlight, area / 2);
  EXPECT_GT(selected.highlightText, 0);
  EXPECT_EQ(selected.highlightBlend, area);
  EXPECT_EQ(selected.dark, 0);
  // The rest of the text keeps the record's colours.
  Census rest = census(world);
  EXPECT_EQ(rest.highlight, 0);
  EXPECT_GT(rest.dark, 0);
  (void)TestWritePicture(ref(), "TextEngineWin-Selected");

  // Taking the selection off paints the record's colours again.
  VXSelectItemText(window, 1, 11, 11);
  RunEvents();
  Census plain = census(hello);
  EXPECT_EQ(plain.highlight, 0);
  EXPECT_GT(plain.dark, 0);
  EXPECT_GT(plain.white, 0);
}

TEST_F(WinTextEngine, AnInactiveFieldShowsNoSelection) {
  VXTEHandle first = field(1, kFirstField, "Hello world");
  VXTEHandle second = field(2, kSecondField, "second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  (void)VXTEFeatureFlag(kVXTEOutlineInactive, 1, first); // has no look on Windows
  ASSERT_TRUE(VXSetFocusItem(window, 1));
  VXSelectItemText(window, 1, 0, 5);
  RunEvents();
  const Rect hello = rangeStrip(first, 0, 5);
  ASSERT_GT(census(hello).highlight, 0);
  ASSERT_TRUE(VXSetFocusItem(window, 2));
  RunEvents();
  EXPECT_FALSE((*first)->active);
  // Neither highlight nor outline is left in the first field, and a
  // selection set while it is inactive does not show either.
  VXTESetSelect(0, 5, first);
  RunEvents();
  Census c = census(Rect{kFirstField.top, kFirstField.left, kFirstField.bottom, int16_t(kFirstField.left + 100)});
  EXPECT_EQ(c.highlight, 0);
  EXPECT_GT(c.dark, 0);
  for (int x = hello.left; x < hello.right; ++x)
    EXPECT_FALSE(isDark(pixel(x, hello.top))) << x; // no frame along the top
}

TEST_F(WinTextEngine, TheCaretBlinksAsThreeXorStrokes) {
  VXTEHandle te = focusedField("ab", 2, 2);
  ASSERT_TRUE(te && (*te)->active);
  const Point caret = (*te)->caretPoint;
  const int16_t top = int16_t(caret.v - (*te)->ascent);
  // One column of the caret's height: the strokes of pen 2 cancel, the
  // middle stroke of pen 1 stays.
  auto column = [&](int x) {
    int n = 0;
    for (int y = top; y < caret.v; ++y)
      n += isDark(pixel(x, y));
    return n;
  };
  for (int blink = 0; blink < 2; ++blink) {
    SCOPED_TRACE(blink);
    ASSERT_TRUE(TestPumpUntil([&] { return (*te)->caretShown; }));
    // The next blink is due one system caret time after this one.
    EXPECT_LE(int32_t(uint32_t((*te)->nextBlink) - TickCount()), int32_t(GetCaretTime()));
    EXPECT_EQ(column(caret.h), (*te)->ascent);
    EXPECT_EQ(column(caret.h + 1), 0);
    EXPECT_EQ(column(caret.h + 2), 0);
    EXPECT_FALSE(isDark(pixel(caret.h, caret.v))); // nothing below the ascent
    if (blink == 0)
      (void)TestWritePicture(ref(), "TextEngineWin-CaretShown");
    ASSERT_TRUE(TestPumpUntil([&] { return !(*te)->caretShown; }));
    EXPECT_EQ(column(caret.h), 0);
    EXPECT_EQ(column(caret.h + 1), 0);
  }
}

TEST_F(WinTextEngine, RowsOfMSSansSerifAreOnePixelTaller) {
  TextStyle *named = CreateTextStyle(nullptr, nullptr);
  TextStyle *other = CreateTextStyle(nullptr, nullptr);
  ASSERT_NE(named, nullptr);
  ASSERT_NE(other, nullptr);
  (void)SetStyleFont(named, "ms sans SERIF"); // the name counts whatever its case
  SetStyleSize(named, 10);
  // Another name over the same family: the same metrics.
  (void)SetStyleFont(other, "Tolvane Test Face");
  SetStyleSize(other, 10);
  other->family = named->family;
  other->flags |= kStyleMetricsStale;
  TextStyleMetrics m{};
  GetStyleMetrics(named, &m);
  int16_t namedHeight = 0, otherHeight = 0, namedAscent = 0, otherAscent = 0;
  VXTECalcStyleMetrics(named, &namedHeight, &namedAscent);
  VXTECalcStyleMetrics(other, &otherHeight, &otherAscent);
  EXPECT_EQ(namedHeight, m.ascent + m.descent + 1 + m.leading);
  EXPECT_EQ(otherHeight, namedHeight - 1);
  EXPECT_EQ(otherAscent, namedAscent);

  // Two fields of two rows: the second row of the named font's field starts
  // one pixel lower.
  const Rect tall = {20, 20, 70, 220}, plain = {100, 20, 150, 220};
  VXTEHandle a = field(1, tall, "Ag\rAg");
  VXTEHandle b = field(2, plain, "Ag\rAg");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  VXTESetStyle(named, 7, a);
  VXTESetStyle(other, 7, b);
  VXTEUpdate(nullptr, a);
  VXTEUpdate(nullptr, b);
  RunEvents();
  Point a0, a1, b0, b1;
  VXTEGetPoint(0, &a0, a);
  VXTEGetPoint(3, &a1, a);
  VXTEGetPoint(0, &b0, b);
  VXTEGetPoint(3, &b1, b);
  EXPECT_EQ(a1.v - a0.v, namedHeight);
  EXPECT_EQ(b1.v - b0.v, otherHeight);
  // The first dark row of each field's second row of text, from its field's top.
  auto firstInkRow = [&](const Rect &r, int from) {
    for (int y = from; y < r.bottom; ++y)
      for (int x = r.left; x < r.left + 30; ++x)
        if (isDark(pixel(x, y)))
          return y - r.top;
    return -1;
  };
  const int tallInk = firstInkRow(tall, a0.v - (*a)->ascent + namedHeight);
  const int plainInk = firstInkRow(plain, b0.v - (*b)->ascent + otherHeight);
  ASSERT_GE(plainInk, 0);
  EXPECT_EQ(tallInk, plainInk + 1);
  DestroyTextStyle(named);
  DestroyTextStyle(other);
}

} // namespace

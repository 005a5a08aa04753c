// TextEngineMacTest.cpp - the text-editing engine in an off-screen window: line layout, positions, drawing, editing keys, selection by words and lines, pasting within limits, scrolling limits and a line table that cannot grow.
#include "tests/draw/DrawFixture.h"

#include "framework/draw/TextEngine.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Focus.h"
#include "framework/window/VXEvents.h"

#include "carbon/MacErrors.h"
#include "carbon/QuickDrawText.h"
#include "carbon/TextEdit.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

class TextEngine : public DrawTest {
protected:
  void SetUp() override {
    DrawTest::SetUp();
    VXTEInit();
    TEInit();
  }
  void TearDown() override {
    VXTEDispose(te);
    SetAllocFailure(0, false);
    DrawTest::TearDown();
  }
  // A record over rect (destination and view alike), active, holding text.
  VXTEHandle make(const char *text, Rect rect = {10, 10, 110, 190}) {
    te = VXTENew(&rect, &rect);
    EXPECT_NE(te, nullptr);
    if (te && text) {
      EXPECT_TRUE(VXTESetText(text, int32_t(std::strlen(text)), te));
    }
    return te;
  }
  std::string text() const {
    char buffer[512];
    VXTEGetTextAsString(te, buffer, sizeof buffer);
    return buffer;
  }
  std::vector<int32_t> starts() const {
    return std::vector<int32_t>((*te)->lineStarts, (*te)->lineStarts + (*te)->lineCount + 1);
  }
  int16_t width(const char *s) {
    VXSetTextStyle((*te)->style);
    return VXMeasureText(s, int16_t(std::strlen(s)), false);
  }
  void keys(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list)
      VXTEKey(k, te);
  }
  VXTEHandle te = nullptr;
};

TEST_F(TextEngine, CarriageReturnsBreakLinesAndCRLFIsOneBreak) {
  struct Case {
    const char *name;
    const char *text;
    std::vector<int32_t> starts; // line starts and the end
  } cases[] = {
      {"empty", "", {0, 0}},
      {"three letters and a return", "abc\r", {0, 4, 4}},
      {"two lines", "ab\rcd", {0, 3, 5}},
      {"CR LF", "ab\r\ncd", {0, 3, 6}},
      {"CR LF at the end", "ab\r\n", {0, 3, 4}},
      {"lone LF", "a\nb", {0, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VXTEDispose(te);
    make(c.text);
    EXPECT_EQ(starts(), c.starts);
    EXPECT_EQ((*te)->selStart, int32_t(std::strlen(c.text)));
  }
  // The caret after a final return sits on the empty last line.
  VXTEDispose(te);
  make("abc\r");
  Point p;
  VXTEGetPoint(4, &p, te);
  EXPECT_EQ(p.v, 10 + (*te)->lineHeight + (*te)->ascent);
  EXPECT_EQ(p.h, 11);
}

TEST_F(TextEngine, WrapsAtWordsAndBreaksWordsTooLongForTheBox) {
  make("");
  int16_t w = width("mmmm");
  Rect box = {10, 10, 110, int16_t(10 + w + 2)}; // four m fit, five do not
  VXTEDispose(te);
  make("mmmmmm", box);
  EXPECT_EQ(starts(), (std::vector<int32_t>{0, 4, 6})); // the word breaks where it stops fitting
  ASSERT_TRUE(VXTESetText("mm mmm", 6, te));
  EXPECT_EQ(starts(), (std::vector<int32_t>{0, 3, 6})); // after the space
  ASSERT_TRUE(VXTESetText("mmmm   mm", 9, te));
  EXPECT_EQ(starts(), (std::vector<int32_t>{0, 7, 9})); // spaces at the break stay on the upper line
  // A box narrower than one character still takes one character a line.
  Rect narrow = {10, 10, 110, 12};
  VXTEDispose(te);
  make("mmm", narrow);
  EXPECT_EQ(starts(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(TextEngine, FittingWithoutMemoryForItsPositionsTakesACharacterALine) {
  // A wide box measures long chunks, whose position table is allocated.
  std::string word(300, 'i');
  make(nullptr, Rect{10, 10, 110, 2000});
  ASSERT_TRUE(VXTESetText(word.c_str(), 300, te));
  EXPECT_EQ((*te)->lineCount, 1);
  ASSERT_TRUE(VXTESetText("", 0, te));
  ASSERT_TRUE(ResizeHandle((*te)->text, 300 + 64));
  std::memcpy(*(*te)->text, word.data(), 300);
  (*te)->length = 300;
  ASSERT_TRUE(ResizeHandle(reinterpret_cast<Handle>(te), int32_t(offsetof(VXTERecord, lineStarts)) + 400 * 4));
  SetAllocFailure(1, true);
  EXPECT_EQ(VXTECalText(te), noErr);
  SetAllocFailure(0, false);
  // One character a line until the rest is short enough to measure from
  // the stack.
  EXPECT_GT((*te)->lineCount, 100);
  EXPECT_EQ((*te)->lineStarts[1], 1);
  EXPECT_EQ((*te)->lineStarts[2], 2);
  EXPECT_EQ((*te)->lineStarts[(*te)->lineCount], 300);
}

TEST_F(TextEngine, JustificationPlacesLinesAndIgnoresTrailingSpaces) {
  make("");
  int16_t w = width("ab");
  Rect box = {10, 10, 110, 110};
  VXTEDispose(te);
  make("ab", box);
  (*te)->justification = kVXTEJustRight;
  Point p;
  VXTEGetPoint(0, &p, te);
  EXPECT_EQ(p.h, 10 + 100 - w);
  (*te)->justification = kVXTEJustCentre;
  VXTEGetPoint(0, &p, te);
  EXPECT_EQ(p.h, 10 + 1 + (100 - w - 1) / 2);
  // A centred single line wider than its box starts left of the box by half the excess.
  Rect small = {10, 50, 110, 60};
  VXTEDispose(te);
  make(nullptr, small);
  (*te)->singleLine = 1;
  (*te)->justification = kVXTEJustCentre;
  ASSERT_TRUE(VXTESetText("wide text here", 14, te));
  VXTEGetPoint(0, &p, te);
  EXPECT_LT(p.h, 50);
  EXPECT_EQ(p.h, 50 + 1 + (10 - width("wide text here") - 1) / 2);
}

TEST_F(TextEngine, TabsAdvanceToTheNextStopAtLeastFiveAway) {
  make("");
  VXTESetTabWidth(0, 40, te);
  int16_t a = width("a");
  ASSERT_TRUE(VXTESetText("a\tb", 3, te));
  Point p;
  VXTEGetPoint(2, &p, te);
  EXPECT_EQ(p.h, 11 + 40);
  // 3 pixels before a stop: on to the following one.
  VXTESetTabWidth(0, int16_t(a + 3), te);
  VXTEGetPoint(2, &p, te);
  EXPECT_EQ(p.h, 11 + 2 * (a + 3));
}

TEST_F(TextEngine, OffsetsAndPointsAgreeAndClampOutsideTheText) {
  make("hello\rworld");
  for (int32_t offset : {0, 3, 5, 6, 9, 11}) {
    SCOPED_TRACE(offset);
    Point p;
    VXTEGetPoint(offset, &p, te);
    p.v = int16_t(p.v - 2);
    EXPECT_EQ(VXTEGetOffset(p, te), offset);
  }
  EXPECT_EQ(VXTEGetOffset(Point{0, 100}, te), 0);    // above the text
  EXPECT_EQ(VXTEGetOffset(Point{118, 20}, te), 11);  // below the last line
  EXPECT_EQ(VXTELineNumberFromIndex(6, te), 1);
  EXPECT_EQ(VXTELineNumberFromIndex(99, te), 1);
}

TEST_F(TextEngine, DrawsItsLinesAndPasswordsAsBullets) {
  make("Ink\rmore");
  VXTEUpdate(nullptr, te);
  int16_t lh = (*te)->lineHeight;
  EXPECT_GT(inkIn(Rect{10, 10, int16_t(10 + lh), 100}), 10);
  EXPECT_GT(inkIn(Rect{int16_t(10 + lh), 10, int16_t(10 + 2 * lh), 100}), 10);
  EXPECT_EQ(inkIn(Rect{int16_t(10 + 2 * lh), 10, 110, 190}), 0);
  // Forty characters of a password are forty bullets.
  VXTEDispose(te);
  make(nullptr, Rect{10, 10, 110, 190});
  (void)VXTEFeatureFlag(kVXTEPassword, 1, te);
  (*te)->singleLine = 1;
  std::string secret(40, 'x');
  ASSERT_TRUE(VXTESetText(secret.c_str(), 40, te));
  StandinClearDrawLog();
  VXTEUpdate(nullptr, te);
  std::string drawn;
  for (const StandinDrawCall &call : StandinDrawLog())
    if (!call.text.empty())
      drawn += call.text;
  EXPECT_EQ(drawn.size(), 40u);
  EXPECT_EQ(drawn.find_first_not_of(kVXBulletChar), std::string::npos);
  EXPECT_EQ(VXMeasurePasswordChars(40, 0), 40 * VXMeasureChar(kVXBulletChar, false));
}

// The port's anti-aliasing at each text the engine drew: the record's
// set-up turns it off and puts it back, the text box keeps the caller's
// setting unless asked for none, on both of its paths.
TEST_F(TextEngine, DrawsWithoutAntiAliasingUnlessATextBoxKeepsIt) {
  enum Draw { kUpdate, kBox };
  struct Case {
    const char *name;
    uint8_t before;        // the port's setting before the call
    Draw draw;             // an update of a record, or a text box
    const char *text;
    int16_t justification; // of the text box
    uint16_t flags;        // of the text box
    uint8_t drawn;         // the setting at every text drawn
  } cases[] = {
      {"update, on before", 1, kUpdate, "Ink\rmore", 0, 0, 0},
      {"update, off before", 0, kUpdate, "Ink\rmore", 0, 0, 0},
      {"one-line box, on before", 1, kBox, "Name", kVXTEJustLeft, 0x3000, 1},
      {"one-line box without anti-aliasing", 1, kBox, "Name", kVXTEJustLeft, 0x7000, 0},
      {"one-line box, off before", 0, kBox, "Name", kVXTEJustLeft, 0x3000, 0},
      {"box record, on before: its nested set-ups act once", 1, kBox, "Name", kVXTEJustCentre, 0x2000, 1},
      {"box record without anti-aliasing", 1, kBox, "Name", kVXTEJustCentre, 0x6000, 0},
      {"box record, off before", 0, kBox, "Name", kVXTEJustCentre, 0x2000, 0},
      {"wrapped box, on before", 1, kBox, "Ink\rmore", kVXTEJustLeft, 0, 1},
  };
  const uint16_t system = _mx.systemVersion;
  _mx.systemVersion = 0x1049; // a system with the switch
  make("");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    (void)CXSetAntiAliasText(port, c.before);
    StandinClearDrawLog();
    Rect box = {20, 20, 60, 180};
    if (c.draw == kUpdate) {
      EXPECT_TRUE(VXTESetText(c.text, int32_t(std::strlen(c.text)), te));
      VXTEUpdate(nullptr, te);
    } else {
      VXTETextBox(c.text, int32_t(std::strlen(c.text)), &box, c.justification, 0, c.flags);
    }
    int texts = 0;
    for (const StandinDrawCall &call : StandinDrawLog()) {
      if (call.name != "DrawText")
        continue;
      ++texts;
      EXPECT_EQ(bool(call.textFlags & kQDUseCGTextRendering), bool(c.drawn)) << call.text;
    }
    EXPECT_GT(texts, 0);
    EXPECT_EQ(CXGetAntiAliasText(port), c.before) << "the port's setting is put back";
  }
  _mx.systemVersion = system;
}

TEST_F(TextEngine, UpdatesRedrawTheCaretAndSelectionOnlyWhereTheyDraw) {
  make("first\rsecond\rthird");
  VXTEActivate(te);
  VXTESetSelect(2, 2, te);
  VXTEUpdate(nullptr, te);
  ASSERT_EQ((*te)->caretShown, 1);
  int withCaret = inkIn(Rect{0, 0, kHeight, kWidth});
  int16_t lh = (*te)->lineHeight;
  Rect elsewhere = {int16_t(10 + 2 * lh), 10, int16_t(10 + 3 * lh), 190}; // the third line only
  VXTEUpdate(&elsewhere, te);
  EXPECT_EQ((*te)->caretShown, 1);
  EXPECT_EQ(inkIn(Rect{0, 0, kHeight, kWidth}), withCaret);
  VXTEUpdate(nullptr, te);
  EXPECT_EQ((*te)->caretShown, 1);
  EXPECT_EQ(inkIn(Rect{0, 0, kHeight, kWidth}), withCaret);
  // A selection across the lines stays inverted outside the area as inside.
  VXTESetSelect(2, 15, te);
  int selected = inkIn(Rect{0, 0, kHeight, kWidth});
  VXTEUpdate(&elsewhere, te);
  EXPECT_EQ(inkIn(Rect{0, 0, kHeight, kWidth}), selected);
  VXTEDeactivate(te);
  EXPECT_LT(inkIn(Rect{0, 0, kHeight, kWidth}), selected);
}

TEST_F(TextEngine, DeletionStepsOverCRLFAsOneUnit) {
  make("ab\r\ncd");
  VXTEActivate(te);
  VXTESetSelect(4, 4, te);
  keys({8});
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ((*te)->selStart, 2);
  ASSERT_TRUE(VXTESetText("ab\r\ncd", 6, te));
  VXTESetSelect(2, 2, te);
  keys({127});
  EXPECT_EQ(text(), "abcd");
  keys({kVXKeyClear}); // nothing selected: nothing happens
  EXPECT_EQ(text(), "abcd");
  VXTESetSelect(1, 3, te);
  keys({kVXKeyClear});
  EXPECT_EQ(text(), "ad");
  // An inactive record takes no keys.
  VXTEDeactivate(te);
  keys({'x'});
  EXPECT_EQ(text(), "ad");
}

TEST_F(TextEngine, TypingReplacesTheSelectionAndArrowsMove) {
  make("one\rtwo\rthree");
  VXTEActivate(te);
  VXTESetSelect(4, 7, te);
  keys({'2', 13});
  EXPECT_EQ(text(), "one\r2\r\rthree");
  // Up on the first line goes to 0, down on the last line to the end.
  VXTESetSelect(2, 2, te);
  keys({kVXKeyUp});
  EXPECT_EQ((*te)->selStart, 0);
  VXTESetSelect(9, 9, te);
  keys({kVXKeyDown});
  EXPECT_EQ((*te)->selStart, (*te)->length);
  // Left and right collapse a selection first, then move a unit.
  VXTESetSelect(1, 3, te);
  keys({kVXKeyLeft});
  EXPECT_EQ((*te)->selEnd, 1);
  keys({kVXKeyRight, kVXKeyRight});
  EXPECT_EQ((*te)->selStart, 3);
  // Up from the second line lands on the first at about the same x.
  VXTESetSelect(5, 5, te);
  keys({kVXKeyUp});
  EXPECT_EQ((*te)->selStart, 1);
}

TEST_F(TextEngine, PastingKeepsWithinTheLimitAndTheFilter) {
  std::string long245(245, 'a');
  make(long245.c_str(), Rect{10, 10, 110, 190});
  VXTEActivate(te);
  VXSetTEScrap("bcdefghij", 9);
  TEPasteFilter limit{250, nullptr};
  VXTEPasteEx(te, &limit);
  EXPECT_EQ((*te)->length, 250);
  EXPECT_EQ(text().substr(245), "bcdef");
  VXTEPasteEx(te, &limit); // no room left
  EXPECT_EQ((*te)->length, 250);
  // A filter refusing control characters stops at the return.
  ASSERT_TRUE(VXTESetText("", 0, te));
  VXSetTEScrap("ab\rcd", 5);
  TEPasteFilter printable{-1, [](const char *ch) -> uint8_t { return uint8_t(*ch) >= 32; }};
  VXTEPasteEx(te, &printable);
  EXPECT_EQ(text(), "ab");
  // Copy and cut go through the text-edit scrap.
  VXTESetSelect(0, 1, te);
  VXTECut(te);
  EXPECT_EQ(text(), "b");
  EXPECT_EQ(VXTEGetScrapLength(), 1);
  EXPECT_EQ((*TEScrapHandle())[0], 'a');
}

TEST_F(TextEngine, ScrollingNeverMovesTheFirstLineBelowTheViewTop) {
  make("a\rb\rc");
  VXTEScroll(0, 30, te);
  EXPECT_EQ((*te)->destRect.top, 10);
  VXTEScroll(0, -30, te);
  EXPECT_EQ((*te)->destRect.top, -20);
  VXTEScroll(20, 50, te);
  EXPECT_EQ((*te)->destRect.top, 10);
  EXPECT_EQ((*te)->destRect.left, 10);
}

TEST_F(TextEngine, ALineTableThatCannotGrowStopsTheLayout) {
  make("");
  std::string many;
  for (int i = 0; i < 40; ++i)
    many += "x\r";
  ASSERT_TRUE(VXTESetText(many.c_str(), int32_t(many.size()), te));
  EXPECT_EQ((*te)->lineCount, 41);
  // A fresh record has room for 17 starts; with the text in place and no
  // memory left, the layout stops there with a whole table.
  VXTEDispose(te);
  make("");
  ASSERT_TRUE(ResizeHandle((*te)->text, int32_t(many.size()) + 64));
  std::memcpy(*(*te)->text, many.data(), many.size());
  (*te)->length = int32_t(many.size());
  SetAllocFailure(1, true);
  EXPECT_EQ(VXTECalText(te), memFullErr);
  SetAllocFailure(0, false);
  EXPECT_EQ((*te)->lineCount, 16);
  EXPECT_EQ((*te)->lineStarts[(*te)->lineCount], (*te)->length);
  EXPECT_EQ(VXTECalText(te), noErr);
  EXPECT_EQ((*te)->lineCount, 41);
}

} // namespace

// Tests of the stand-in's cursor state and cursor resources.
#include "carbon/Cursors.h"

#include "carbon/Appearance.h"
#include "carbon/Resources.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr ResType kCursorType = 0x43555253; // 'CURS'

class Cursors : public ToolboxTest {};

TEST_F(Cursors, TheCursorSetLastIsShown) {
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
  EXPECT_EQ(StandinCursor().kind, StandinCursorKind::arrow);

  // A 'CURS' resource: its bytes are big-endian words.
  std::vector<uint8_t> bytes(68, 0);
  bytes[0] = 0x80;  // the top-left pixel of the image
  bytes[65] = 3;    // hot spot v = 3
  bytes[67] = 7;    // hot spot h = 7
  StandinAddResource(kCursorType, 1, bytes);
  CursHandle beam = GetCursor(1);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ((*beam)->data[0], 0x8000);
  EXPECT_EQ((*beam)->hotSpot.v, 3);
  EXPECT_EQ((*beam)->hotSpot.h, 7);
  SetCursor(*beam);
  EXPECT_EQ(StandinCursor().kind, StandinCursorKind::blackWhite);
  EXPECT_EQ(StandinCursor().id, 1);
  EXPECT_EQ(GetCursor(2), nullptr);
  StandinRemoveResource(kCursorType, 1);

  SetThemeCursor(kThemeWatchCursor);
  EXPECT_EQ(StandinCursor().kind, StandinCursorKind::theme);
  EXPECT_EQ(StandinCursor().id, kThemeWatchCursor);
  EXPECT_EQ(GetCCursor(5), nullptr); // no 'crsr' 5
  InitCursor();
  EXPECT_EQ(StandinCursor().kind, StandinCursorKind::arrow);
}

TEST_F(Cursors, HidingNestsAndShowingStopsAtZero) {
  HideCursor();
  HideCursor();
  ShowCursor();
  EXPECT_EQ(StandinCursor().hideLevel, -1);
  ShowCursor();
  ShowCursor();
  EXPECT_EQ(StandinCursor().hideLevel, 0);
  ObscureCursor();
  EXPECT_TRUE(StandinCursor().obscured);
  InitCursor();
  EXPECT_FALSE(StandinCursor().obscured);
}

} // namespace

// CursorsWinTest.cpp - Toolbox cursor ids over Windows cursors.
#include "carbon/Cursors.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

HCURSOR windowsCursorOf(CursHandle cursor) {
  // The record's first field is the Windows cursor.
  return *reinterpret_cast<HCURSOR *>(*cursor);
}

TEST(CursorsWin, AnIdIsLoadedOnceAndNamesItsWindowsCursor) {
  CursHandle watch = GetCursor(watchCursor);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(GetCursor(watchCursor), watch);
  EXPECT_EQ(windowsCursorOf(watch), LoadCursorA(nullptr, IDC_WAIT));

  static const struct {
    SInt16 id;
    LPCSTR system;
  } kCases[] = {
      {iBeamCursor, IDC_IBEAM}, {crossCursor, IDC_CROSS}, {plusCursor, IDC_CROSS},
      {32512, IDC_ARROW},       {32649, nullptr},         {32651, IDC_HELP},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.id);
    CursHandle cursor = GetCursor(c.id);
    if (!c.system) {
      EXPECT_EQ(cursor, nullptr); // neither a standard nor a resource id
      continue;
    }
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(windowsCursorOf(cursor), LoadCursorA(nullptr, c.system));
  }
  // The cross and the plus are one Windows cursor in two records.
  EXPECT_NE(GetCursor(crossCursor), GetCursor(plusCursor));
}

TEST(CursorsWin, SettingACursorShowsItsWindowsCursorAndAnythingElseTheArrow) {
  CursHandle beam = GetCursor(iBeamCursor);
  ASSERT_NE(beam, nullptr);
  SetCursor(*beam);
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  SetCursor(*beam);
  InitCursor();
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

} // namespace

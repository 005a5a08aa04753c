// ServerProgramWin.h - the whole Windows server program run in a test's
// process, watched by a thread timer in its event loop (the test's steps
// run there, inside the program's loops), and its frame taken away after.
#pragma once

#include "app/Startup.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

/// Runs the program until it quits, with watch called every period
/// milliseconds meanwhile; the program's result (-1 when no timer could be
/// made).
inline int RunServerProgramWatched(UINT period, TIMERPROC watch) {
  const UINT_PTR timer = SetTimer(nullptr, 0, period, watch);
  EXPECT_NE(timer, 0u);
  if (!timer)
    return -1;
  const int result = TolvaneServerMain();
  KillTimer(nullptr, timer);
  if (HWND frame = VDRGetFrameWindow())
    DestroyWindow(frame);
  return result;
}

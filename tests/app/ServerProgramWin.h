// ServerProgramWin.h - the whole Windows server program run in a test's
// process, watched by a thread timer in its event loop (the test's steps
// run there, inside the program's loops), and its frame taken away after.
#pragma once

#include "app/ServerWindow.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "foundation/Files.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

/// The settings file's full path in the prefix's preferences folder; empty
/// when it cannot be named.
inline std::string ServerSettingsPath() {
  FileSpec spec = {};
  char path[MAX_PATH] = {};
  if (VXBuildPreferenceFileSpec(kSettingsFileName, nullptr, true, &spec) == 0)
    (void)FileSpecToFullPath(&spec, path, false, sizeof path);
  return path;
}

/// Removes the settings file, so that the program starts serving no folder;
/// false when its path cannot be named.
inline bool ForgetServerSettings() {
  const std::string settings = ServerSettingsPath();
  if (settings.empty())
    return false;
  DeleteFileA(settings.c_str());
  return true;
}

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

/// A test's steps inside the running program: called every period while
/// the frame and the server window are shown, with the number of periods
/// the server window has been maximised (0 before); answers true when the
/// test is done.
using ServerProgramStep = std::function<bool(ServerContext *context, HWND server, int zoomedTicks)>;

struct ServerProgramSteps {
  ServerProgramStep step;
  int giveUpTicks = 0;
  int ticks = 0, zoomedTicks = 0;
  bool busy = false, quit = false;
};
inline ServerProgramSteps *gServerProgramSteps = nullptr;

/// Runs the program with step, and quits it when step answers true or after
/// giveUpTicks periods; the program's result. A step that pumps events,
/// and this timer with them, is not entered again meanwhile.
inline int RunServerProgramSteps(UINT period, int giveUpTicks, ServerProgramStep step) {
  ServerProgramSteps steps;
  steps.step = std::move(step);
  steps.giveUpTicks = giveUpTicks;
  gServerProgramSteps = &steps;
  const int result = RunServerProgramWatched(period, [](HWND, UINT, UINT_PTR, DWORD) {
    ServerProgramSteps *s = gServerProgramSteps;
    if (!s || s->quit || s->busy)
      return;
    s->busy = true;
    bool done = false;
    HWND frame = VDRGetFrameWindow();
    ServerContext *context = GetServerContext(VXGetNextVisibleWindow(nullptr, 7, 0));
    if (frame && IsWindowVisible(frame) && context && context->window->cxWindow) {
      HWND server = VDRHwndOf(VDRWin(context->window->cxWindow->window));
      if (server && IsZoomed(server))
        ++s->zoomedTicks;
      done = server && s->step(context, server, s->zoomedTicks);
    }
    s->busy = false;
    if (done || ++s->ticks >= s->giveUpTicks) {
      s->quit = true;
      (void)VXQuit();
    }
  });
  gServerProgramSteps = nullptr;
  return result;
}

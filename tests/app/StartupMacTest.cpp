// StartupMacTest.cpp - the server program's whole run in the test's
// process: it starts with the served directories of the settings file,
// quits when the user chooses Quit, and writes the settings back,
// with the changes made meanwhile.
#include "app/Settings.h"
#include "app/ServerWindow.h"
#include "app/Startup.h"
#include "framework/window/Commands.h"
#include "framework/window/EventLoops.h"
#include "framework/window/FrameworkTest.h"
#include "server/DirPaths.h"
#include "standin/StandinFiles.h"
#include "standin/StandinTest.h"
#include "tests/support/TempFolder.h"

#include "carbon/core/CarbonTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the running program showed, seen from a timer installed once its
// window appears.
struct Session {
  // Keeps -1 until the watcher reads the list, so a run whose window was never found differs from
  // one that served no directory, which gives 0.
  int rows = -1;
  std::string firstName;
  bool quitChosen = false;
  CXTimer *timer = nullptr;
};
// The window hook has no argument for user data, so the record is reached through this pointer.
// While it is null, both callbacks do nothing.
Session *gSession = nullptr;

void watch(CXTimer *, void *) {
  Session *s = gSession;
  // Once Quit has been accepted, a later call leaves the record as it was.
  if (!s || s->quitChosen)
    return;
  for (const StandinWindowInfo &info : StandinWindows()) {
    if (info.title != kServerWindowTitle)
      continue;
    ServerContext *context = GetServerContext(VXGetWindowFromWindowRef(info.window));
    if (!context)
      return;
    // The count starts again at zero in each call. A refused Quit lets the next call walk the list
    // again, and one directory would otherwise be counted as 2.
    s->rows = 0;
    for (DirPath *p = FirstDirPath(context->engine.directories); p; p = NextDirPath(p))
      ++s->rows;
    DirPath *first = FirstDirPath(context->engine.directories);
    s->firstName = first ? first->clientName : "";
    if (first)
      first->locked = 1; // a change the quit must write
    // Chosen last, after the lock has been changed, so that the change is there when the program
    // writes its settings. If the command is refused, quitChosen stays false and a later call
    // tries again.
    s->quitChosen = StandinChooseMenuCommand(kVXCmdQuit) == noErr;
  }
}

void onWindow(WindowRef, StandinWindowChange change, const Rect *, const Rect *) {
  // The timer field also serves as the guard: once it is filled, a second shown window installs no
  // further timer.
  if (change == StandinWindowChange::shown && gSession && !gSession->timer)
    (void)CXInstallTimer(100, 0, watch, nullptr, &gSession->timer);
}

class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(home_.ok());
    const char *old = std::getenv("HOME");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    oldHome_ = old ? old : "";
    setenv("HOME", home_.hostPath().c_str(), 1);
    VDRTestResetEvents();
    VDRTestUseClock(true);
    VXTestResetFramework();
    StandinResetToolbox();
  }
  void TearDown() override {
    StandinSetWindowHook(nullptr);
    // The session is a local variable of the test body and is already gone here, so the pointer
    // must not outlive it.
    gSession = nullptr;
    VXTestResetFramework();
    VDRTestResetEvents();
    VDRTestUseClock(false);
    StandinResetToolbox();
    StandinResetFiles();
    setenv("HOME", oldHome_.c_str(), 1);
  }
  TempFolder home_;
  std::string oldHome_;
};

TEST_F(StartupTest, RunStartsWithTheSettingsAndQuitWritesThemBack) {
  fs::create_directories(home_.hostPath("games"));
  DirPathList *list = CreateDirPathList();
  DirPath *path = CreateDirPath(list);
  ASSERT_NE(path, nullptr);
  FileSpec games = home_.spec("games");
  ASSERT_TRUE(FolderSpecToDirectory(&games, &path->directory));
  std::strcpy(path->clientName, "ARCADE");
  ASSERT_EQ(SavePathList(list), noErr);
  // The list is destroyed before the program starts, so the row and the name the watcher sees must
  // have come through the saved settings.
  DestroyDirPathList(list);

  Session session;
  gSession = &session;
  StandinSetWindowHook(onWindow);
  EXPECT_EQ(TolvaneServerMain(), 0);
  CXKillTimer(session.timer);
  EXPECT_EQ(session.rows, 1);
  EXPECT_EQ(session.firstName, "ARCADE");
  // Without a quit, the file read below would still be the one saved above. Its name would match
  // in either case; the lock is the value this test did not set before saving.
  ASSERT_TRUE(session.quitChosen);

  DirPathList *saved = nullptr;
  ASSERT_EQ(LoadPathList(&saved), noErr);
  ASSERT_NE(FirstDirPath(saved), nullptr);
  EXPECT_STREQ(FirstDirPath(saved)->clientName, "ARCADE");
  EXPECT_EQ(FirstDirPath(saved)->locked, 1);
  DestroyDirPathList(saved);
}

} // namespace

// FrameworkMacTest.cpp - framework start-up and quit in the Mac program: the
// system check and its alerts, InitVX's name, the main loop's end through
// VXQuit and through a termination signal.
#include "framework/window/Framework.h"

#include "framework/window/EventLoops.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/core/CarbonTest.h"
#include "carbon/Gestalt.h"
#include "standin/StandinTest.h"
#include "carbon/core/CarbonCore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

// Runs the Mac start-up and quit paths with a faked Gestalt, a test clock and an exit handler that
// throws. InitToolboxAPI decides whether the system will do, InitVX builds on it, and StartVX then
// blocks until VXQuit or a termination signal ends the main loop. Because StartVX blocks, timers
// installed beforehand do the work inside the loop, and a five-second limit timer keeps a broken
// quit from hanging the run. The start-up flag and the system version survive a test, so the
// fixture resets both on either side.
constexpr OSType kCarbonLib = 0x63626F6E; // 'cbon'
constexpr OSType kBlueBox = 0x62626F78;   // 'bbox'

struct ExitCalled {};
// Throwing takes the place of ending the process: the test gets control back and nothing after the
// exit call runs.
void throwOnExit() { throw ExitCalled{}; }

class FrameworkTest : public ::testing::Test {
protected:
  void SetUp() override {
    VDRTestResetEvents();
    VDRTestUseClock(true);
    VDRTestSetIdleProc(nullptr, nullptr);
    StandinResetToolbox();
    StandinResetGestalt();
    // The version is remembered once read, so a changed Gestalt answer has no effect until it is
    // forgotten.
    ForgetMacOSVersion();
    gToolboxInited = 0;
    StandinSetExitHandler(throwOnExit);
  }
  void TearDown() override {
    StandinSetExitHandler(nullptr);
    StandinResetGestalt();
    ForgetMacOSVersion();
    gToolboxInited = 0;
    // The name and the closing flag are globals these tests write, and a closing flag left set
    // would make the next VXQuit refuse.
    std::memset(&_vx.appName, 0, sizeof _vx.appName);
    _vx.closing = 0;
    VDRTestResetEvents();
    VDRTestUseClock(false);
    StandinResetToolbox();
  }
};

TEST(Framework, SupportedSystems) {
  static const struct {
    bool known;
    // The version is in Gestalt's digit form, 0x1049 for 10.4.9. The cases sit on either side of
    // each bound: from 0x0860 CarbonLib 0x160 is needed, from 0x1010 none is.
    uint16_t version;
    int32_t carbonLib; // 0: no CarbonLib
    bool supported;
  } kCases[] = {
      {true, 0x085F, 0x160, false}, {true, 0x1000, 0, false},    {true, 0x100F, 0, false},
      {true, 0x1010, 0, true},      {true, 0x1049, 0, true},     {true, 0x0860, 0x160, true},
      {true, 0x0900, 0x160, true},  {true, 0x0860, 0x15F, false}, {true, 0x0900, 0, false},
      {false, 0, 0, true}, // a version that cannot be read does not count against it
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version << " CarbonLib " << c.carbonLib);
    EXPECT_EQ(VXIsSystemSupported(c.known, c.version, c.carbonLib), c.supported);
  }
}

TEST_F(FrameworkTest, AnUnsupportedSystemShowsTheStartupAlertAndEnds) {
  // 10.0.4 lies below the 10.1 bound.
  StandinSetGestalt(gestaltSystemVersion, 0x1004);
  EXPECT_THROW(InitToolboxAPI(), ExitCalled);
  ASSERT_EQ(StandinAlertsShown().size(), 1u);
  EXPECT_EQ(StandinAlertsShown()[0].alertID, 8999);
  // The exit came before the flag was set, so a refused start does not count as done.
  EXPECT_EQ(gToolboxInited, 0);
}

TEST_F(FrameworkTest, TheClassicEnvironmentIsRefusedWithItsOwnMessage) {
  // This version and CarbonLib would pass the version check, so the refusal can come only from the
  // kBlueBox answer.
  StandinSetGestalt(gestaltSystemVersion, 0x0922);
  StandinSetGestalt(kCarbonLib, 0x160);
  StandinSetGestalt(kBlueBox, 1);
  EXPECT_THROW(InitToolboxAPI(), ExitCalled);
  ASSERT_EQ(StandinAlertsShown().size(), 1u);
  EXPECT_EQ(StandinAlertsShown()[0].type, kAlertStopAlert);
  EXPECT_EQ(StandinAlertsShown()[0].error,
            "This application cannot run in the Classic environment on Mac OS X. Please run the "
            "OS X version instead.");
}

TEST_F(FrameworkTest, ASupportedSystemStartsOnce) {
  InitToolboxAPI();
  EXPECT_EQ(gToolboxInited, 1);
  EXPECT_EQ(_vx.systemVersion, 0x1049);
  // 8.0 would be refused if it were looked at, with an alert and a throw.
  StandinSetGestalt(gestaltSystemVersion, 0x0800); // read once: no second check
  InitToolboxAPI();
  EXPECT_TRUE(StandinAlertsShown().empty());
}

TEST_F(FrameworkTest, InitVXKeepsTheApplicationName) {
  static const struct {
    const char *name;
    std::string expected;
  } kCases[] = {
      {nullptr, "QN Application"},
      {"Tolvane Server", "Tolvane Server"},
      {"123456789012345678901234567890123456789012345678901234567890123",
       "123456789012345678901234567890123456789012345678901234567890123"}, // 63: whole
      {"1234567890123456789012345678901234567890123456789012345678901234567890",
       "123456789012345678901234567890123456789012345678901234567890123"}, // cut to 63
  };
  // InitVX runs again for each name, so a shorter name also has to replace a longer one
  // completely.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.expected);
    InitVX(c.name, 0);
    EXPECT_EQ(std::string(_vx.appName), c.expected);
    EXPECT_NE(_vx.scratchPort, nullptr);
  }
}

// Ends the main loop of a test that would otherwise run for ever.
void giveUp(CXTimer *, void *) {
  // Records the failure without leaving the function, so that CXQuit below still lets StartVX
  // return.
  ADD_FAILURE() << "the main loop did not end";
  CXQuit();
}

// Drives quitOnTick. With quitAt 3 and refuseFirst set, ticks 1 and 2 pass, tick 3 is refused and
// tick 4 quits.
struct QuitScript {
  int ticks = 0;
  int quitAt = 3;      // the tick that quits
  bool refuseFirst = false; // a close-all is under way at the first try
  uint8_t firstAnswer = 0xFF;
};

void quitOnTick(CXTimer *, void *data) {
  auto *s = static_cast<QuitScript *>(data);
  if (++s->ticks < s->quitAt)
    return;
  // 0xFF means no try was made yet, so the refusal is staged just once.
  if (s->refuseFirst && s->firstAnswer == 0xFF) {
    _vx.closing = 1; // as inside a window's close handler
    s->firstAnswer = VXQuit();
    _vx.closing = 0;
    return;
  }
  EXPECT_EQ(VXQuit(), 1);
  EXPECT_EQ(gMainEventLoopID, 0);
}

TEST_F(FrameworkTest, VXQuitEndsStartVX) {
  InitVX("Quit test", 0);
  // The timer keeps a pointer to this local, so it must be killed before the test returns.
  QuitScript script;
  script.refuseFirst = true;
  CXTimer *timer = nullptr;
  ASSERT_EQ(CXInstallTimer(100, 0, quitOnTick, &script, &timer), noErr);
  CXTimer *limit = nullptr;
  ASSERT_EQ(CXInstallTimer(5000, 0, giveUp, nullptr, &limit), noErr);
  StartVX();
  CXKillTimer(limit);
  EXPECT_EQ(script.firstAnswer, 0) << "a quit during a close-all must be refused";
  EXPECT_EQ(script.ticks, 4);
  EXPECT_EQ(gMainEventLoopID, 0);
  EXPECT_EQ(gEventLoopStack, nullptr);
  CXQuit(); // nothing runs: nothing to do
  CXKillTimer(timer);
}

struct Termination {
  int signal; // the signal to raise
  int raised; // how often it was raised
};

void raiseTermination(CXTimer *timer, void *data) {
  auto *t = static_cast<Termination *>(data);
  ++t->raised;
  std::raise(t->signal);
  // The timer would fire again otherwise, and the test expects a single signal.
  CXKillTimer(timer);
}

TEST_F(FrameworkTest, TerminationSignalsMakeTheMainLoopQuitNormally) {
  for (int signal : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGQUIT");
    // Called by hand in this order, the last SetUp is still matched by the TearDown the test
    // framework runs.
    TearDown(); // a fresh start for each signal
    SetUp();
    InitVX("Signal test", 0);
    Termination termination{signal, 0};
    CXTimer *timer = nullptr;
    ASSERT_EQ(CXInstallTimer(300, 0, raiseTermination, &termination, &timer), noErr);
    CXTimer *limit = nullptr;
    ASSERT_EQ(CXInstallTimer(5000, 0, giveUp, nullptr, &limit), noErr);
    EventTime start = GetCurrentEventTime();
    StartVX(); // returns: the process was not ended from the handler
    CXKillTimer(limit);
    EXPECT_EQ(termination.raised, 1);
    // The request is used up by the quit; left standing, it would end the next main loop too.
    EXPECT_FALSE(VXTerminationRequested());
    // The first tick comes at 0.3 seconds and the loop looks for a signal once a second, so 1.3
    // seconds is the latest end; the rest allows for rounding.
    EXPECT_LE(GetCurrentEventTime() - start, 0.3 + 1.0 + 1e-6); // within one check period
  }

  struct sigaction abortAction;
  ASSERT_EQ(sigaction(SIGABRT, nullptr, &abortAction), 0);
  EXPECT_EQ(abortAction.sa_handler, SIG_DFL) << "an abort must keep its default action";
}

void endModalLoop(CXTimer *timer, void *data) {
  EXPECT_EQ(QuitAppModalLoopForWindow(static_cast<WindowRef>(data)), noErr);
  CXKillTimer(timer);
}

TEST_F(FrameworkTest, ASignalBeforeTheMainLoopRunsEndsItOnceItRuns) {
  InitVX("Early signal test", 0);
  // InitVX must already have installed the handler here, since the default action of SIGTERM would
  // end the test process.
  std::raise(SIGTERM);
  // A modal dialog before the main loop: the signal waits for the main loop.
  Rect bounds = {40, 40, 140, 240};
  WindowRef dialog = nullptr;
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowNoAttributes, &bounds, &dialog), noErr);
  CXTimer *timer = nullptr;
  ASSERT_EQ(CXInstallTimer(600, 0, endModalLoop, dialog, &timer), noErr);
  // The modal loop has to run until endModalLoop stops it, with the request still pending
  // afterwards.
  EXPECT_EQ(RunAppModalLoopForWindow(dialog), noErr);
  EXPECT_TRUE(VXTerminationRequested()) << "the signal was used up before the main loop ran";
  CXTimer *limit = nullptr;
  ASSERT_EQ(CXInstallTimer(5000, 0, giveUp, nullptr, &limit), noErr);
  StartVX();
  EXPECT_FALSE(VXTerminationRequested());
  CXKillTimer(limit);
  DisposeWindow(dialog);
}

} // namespace

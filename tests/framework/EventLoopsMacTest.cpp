// EventLoopsMacTest.cpp - framework timers and the raw key filter on the stand-in: a timer's error is told once, and command keys that no menu claims never reach a window, but command-period does.
#include "tests/framework/EventLoopsFixture.h"

namespace {

using namespace eventloops;

// A timer whose procedure fails through Signal.
VXErrorCode failingTimer(VXTimer *, void *data) {
  ++*static_cast<int *>(data);
  Signal(memFullErr);
  ADD_FAILURE() << "Signal did not end the procedure";
  return noErr;
}

TEST_F(EventLoopsTest, AnErrorInATimerEndsAtTheTimerAndItFiresAgain) {
  int calls = 0;
  VXTimer *timer = nullptr;
  ASSERT_EQ(VXInstallTimerEx(100, 1, failingTimer, &calls, &timer), noErr);
  // A catch of the caller's around the loop must not receive the timer's
  // error: it ends at the timer.
  StandinResetToolbox();
  _vx.scratchPort = CreateNewPort(); // as after InitVX: alerts can be shown
  VXErrorCode err = CatchSignals([] { runFor(0.55); });
  EXPECT_EQ(err, noErr);
  EXPECT_EQ(calls, 5);
  // The user hears of it once, not at every firing.
  ASSERT_EQ(StandinAlertsShown().size(), 1u);
  EXPECT_EQ(StandinAlertsShown()[0].error.rfind("Error:  ", 0), 0u) << StandinAlertsShown()[0].error;
  VXKillTimer(timer);
  _vx.scratchPort = nullptr;
}

// The Windows program routes raw keys through its own layer's dispatcher,
// which hands an unclaimed key to the focus itself: this is the stand-in's.
OSStatus filterX(EventRef event) {
  char c = 0;
  (void)GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
  return c == 'x' ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

TEST_F(EventLoopsTest, CommandKeysThatNoMenuClaimsNeverReachAWindow) {
  ASSERT_EQ(CXInstallEventHandlers(), noErr);
  constexpr EventTypeSpec kKey = {kEventClassKeyboard, kEventRawKeyDown};
  ASSERT_EQ(InstallApplicationEventHandler(countWindowKeys, 1, &kKey, nullptr, nullptr), noErr);
  static const struct {
    const char *name;
    char character;
    UInt32 modifiers;
    int reaches; // key events the receiver below the dispatcher sees
  } kCases[] = {
      {"plain key", 'a', 0, 1},
      {"command key", 'a', 0x100, 0},
      {"command-period asks to stop", '.', 0x100, 1},
      {"taken by the raw filter", 'x', 0, 0},
  };
  CXRawKeyDownFilter previous = CXSetRawKeyDownFilter(filterX);
  EXPECT_EQ(previous, nullptr);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    gWindowKeys = 0;
    EventRef e = keyEvent(c.character, c.modifiers);
    (void)CXDispatchEventRef(e);
    ReleaseEvent(e);
    EXPECT_EQ(gWindowKeys, c.reaches);
  }
  EXPECT_EQ(CXSetRawKeyDownFilter(nullptr), filterX);
}

} // namespace

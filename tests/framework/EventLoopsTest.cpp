// EventLoopsTest.cpp - the loop stack, the dispatch depth and its guard, tracking, the dispatcher hook and framework timers, on the test clock, in both programs.
#include "tests/framework/EventLoopsFixture.h"

#include "framework/window/VXEvents.h"

namespace {

using namespace eventloops;
using SharedEventLoops = EventLoopsTest;

// The times a timer's procedure ran, from the test's start.
struct Firings {
  std::vector<double> times;
  int quitAfter = 0;      // ends the application loop after this many calls (0: never)
  int32_t loopId = 0;     // the loop it ends
};

VXErrorCode recordFiring(VXTimer *, void *data) {
  auto *f = static_cast<Firings *>(data);
  f->times.push_back(GetCurrentEventTime());
  if (f->quitAfter && int(f->times.size()) == f->quitAfter)
    CXKillEventLoop(f->loopId, 0);
  return noErr;
}

void expectTimes(const std::vector<double> &times, EventTime start,
                 const std::vector<double> &expected) {
  ASSERT_EQ(times.size(), expected.size());
  for (size_t k = 0; k < times.size(); ++k)
    EXPECT_NEAR(times[k] - start, expected[k], 1e-6) << "firing " << k;
}

TEST_F(SharedEventLoops, AFrameworkTimerKeepsFiringOnTimeWhileTheLoopRuns) {
  Firings f;
  f.quitAfter = 20;
  VXTimer *timer = nullptr;
  ASSERT_EQ(VXInstallTimerEx(100, 1, recordFiring, &f, &timer), noErr);
  ASSERT_NE(timer, nullptr);
  // The application loop runs blocking until the timer ends it; its id is
  // known before it starts.
  f.loopId = gNextEventLoopRefId + 1;
  int32_t id = 0;
  EXPECT_EQ(CXBeginEventLoop(nullptr, &id, 1), nullptr);
  EXPECT_EQ(id, f.loopId);
  EXPECT_EQ(gEventLoopStack, nullptr) << "the blocking loop's record outlived it";
  std::vector<double> expected;
  for (int k = 1; k <= 20; ++k)
    expected.push_back(0.1 * k);
  expectTimes(f.times, start_, expected);
  VXKillTimer(timer);
}

OSStatus sendMenuTracking(UInt32 kind) {
  EventRef e = nullptr;
  EXPECT_EQ(CreateEvent(nullptr, kEventClassMenu, kind, 0, 0, &e), noErr);
  OSStatus err = SendEventToEventTarget(e, GetApplicationEventTarget());
  ReleaseEvent(e);
  return err;
}

// A script of timed steps, as a non-deferring timer.
struct Script {
  std::vector<std::pair<double, void (*)()>> steps; // at (from the start), do
  EventTime start = 0;
  size_t next = 0;
};

void runScript(CXTimer *, void *data) {
  auto *s = static_cast<Script *>(data);
  EventTime now = GetCurrentEventTime() - s->start;
  while (s->next < s->steps.size() && s->steps[s->next].first <= now + 1e-9)
    s->steps[s->next++].second();
}

TEST_F(SharedEventLoops, ADeferringTimerWaitsOutMenuTrackingThenRunsNormally) {
  ASSERT_EQ(CXInstallEventHandlers(), noErr);
  Firings f;
  VXTimer *timer = nullptr;
  ASSERT_EQ(VXInstallTimerEx(100, 1, recordFiring, &f, &timer), noErr);
  Firings keeps; // a timer that does not defer runs throughout
  VXTimer *steady = nullptr;
  ASSERT_EQ(VXInstallTimerEx(100, 0, recordFiring, &keeps, &steady), noErr);
  Script script;
  script.start = start_;
  script.steps = {{0.25, [] { EXPECT_EQ(sendMenuTracking(kEventMenuBeginTracking), eventNotHandledErr); }},
                  {1.65, [] { EXPECT_EQ(sendMenuTracking(kEventMenuEndTracking), eventNotHandledErr); }}};
  CXTimer *driver = nullptr;
  ASSERT_EQ(CXInstallTimer(50, 0, runScript, &script, &driver), noErr);

  runFor(2.05);
  // Due at 0.3 while the menu is tracked: postponed to 0.8, 1.3, 1.8; then
  // every 100 ms again.
  expectTimes(f.times, start_, {0.1, 0.2, 1.8, 1.9, 2.0});
  EXPECT_EQ(keeps.times.size(), 20u);
  EXPECT_EQ(gInTrackingLoop, 0);
  CXKillTimer(driver);
  VXKillTimer(timer);
  VXKillTimer(steady);
}

// A handler whose dispatch lasts one second (it waits for events inside).
OSStatus longDispatch(EventHandlerCallRef, EventRef, void *) {
  EventRef got = nullptr;
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, 1.0, true, &got), eventLoopTimedOutErr);
  return noErr;
}

TEST_F(SharedEventLoops, ADeferringTimerWaitsOutADispatchAndResumesAfterIt) {
  ASSERT_NE(CXBeginEventLoop(nullptr, nullptr, 0), nullptr); // a loop to count the depth in
  constexpr EventTypeSpec kLong = {kEventClassCommand, 99};
  // On the dispatcher itself: the Windows program routes no event of its
  // own class on from there.
  ASSERT_EQ(InstallEventHandler(GetEventDispatcherTarget(), longDispatch, 1, &kLong, nullptr, nullptr), noErr);
  Firings f;
  VXTimer *timer = nullptr;
  ASSERT_EQ(VXInstallTimerEx(100, 1, recordFiring, &f, &timer), noErr);
  runFor(0.15);
  EventRef e = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kEventClassCommand, 99, 0, 0, &e), noErr);
  EXPECT_EQ(CXDispatchEventRef(e), noErr); // 0.15 to 1.15
  ReleaseEvent(e);
  EXPECT_EQ(gEventLoopStack->dispatchDepth, 0);
  runFor(0.9);
  // Due at 0.2 inside the dispatch: postponed to 0.7, 1.2 (after it), then
  // every 100 ms.
  expectTimes(f.times, start_, {0.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0});
  VXKillTimer(timer);
}

TEST_F(SharedEventLoops, AnErrorUnwindingThroughADispatchRestoresTheDepth) {
  CXEventLoop *loop = CXBeginEventLoop(nullptr, nullptr, 0);
  ASSERT_NE(loop, nullptr);
  VXErrorCode err = CatchSignals([&] {
    DispatchDepthGuard outer;
    DispatchDepthGuard inner;
    EXPECT_EQ(loop->dispatchDepth, 2);
    EXPECT_TRUE(CXTimersDeferred());
    Signal(memFullErr);
  });
  EXPECT_EQ(err, memFullErr);
  EXPECT_EQ(loop->dispatchDepth, 0);
  EXPECT_FALSE(CXTimersDeferred());

  // A modal loop begun inside a dispatch does not take the outer loop's
  // depth with it.
  WindowRef window = newWindow();
  {
    DispatchDepthGuard dispatch;
    ASSERT_NE(CXBeginEventLoop(window, nullptr, 0), nullptr);
    EXPECT_EQ(gEventLoopStack->dispatchDepth, 0);
  }
  EXPECT_EQ(loop->dispatchDepth, 0);
  EXPECT_EQ(gEventLoopStack->dispatchDepth, 0);

  {
    TrackingLoopGuard tracking;
    EXPECT_TRUE(CXTimersDeferred());
  }
  EXPECT_FALSE(CXTimersDeferred());
  AdjustEventLoopDispatchDepth(-1); // never below 0
  EXPECT_EQ(gEventLoopStack->dispatchDepth, 0);
}

// A timer's procedure is event work: the cursor it puts out of step (its
// updates do) is brought in step once, when it returns, and a deferring
// timer that comes due inside it waits.
struct CursorProbe {
  int syncsInside = -1;   // cursor syncs seen by the end of the procedure
  bool deferring = false; // whether deferring timers waited meanwhile
};
int gCursorSyncs = 0;

TEST_F(SharedEventLoops, ATimersProcedureBringsTheCursorInStepOnceItReturns) {
  ASSERT_NE(CXBeginEventLoop(nullptr, nullptr, 0), nullptr);
  gCursorSyncs = 0;
  auto savedClose = gVXControlCalls.closeToolTip;
  gVXControlCalls.closeToolTip = [] { ++gCursorSyncs; }; // no window under the mouse: every sync closes
  CursorProbe probe;
  CXTimer *timer = nullptr;
  ASSERT_EQ(CXInstallTimer(100, 0,
                           [](CXTimer *, void *data) {
                             auto *p = static_cast<CursorProbe *>(data);
                             CXInvalidateCursor();
                             CXInvalidateCursor();
                             p->syncsInside = gCursorSyncs;
                             p->deferring = CXTimersDeferred();
                           },
                           &probe, &timer),
            noErr);
  runFor(0.15);
  EXPECT_EQ(probe.syncsInside, 0);
  EXPECT_TRUE(probe.deferring);
  EXPECT_EQ(gCursorSyncs, 1);
  EXPECT_EQ(_mx.cursorOutOfDate, 0);
  EXPECT_EQ(gEventLoopStack->dispatchDepth, 0);
  // Outside a procedure an invalidation syncs at once.
  CXInvalidateCursor();
  EXPECT_EQ(gCursorSyncs, 2);
  CXKillTimer(timer);
  gVXControlCalls.closeToolTip = savedClose;
}

TEST_F(SharedEventLoops, BeginningLoopsFindsOrMakesTheRightRecord) {
  WindowRef windows[3] = {newWindow(), newWindow(), newWindow()};
  auto window = [&](int k) { return windows[k]; };
  int32_t appId = 0;
  CXEventLoop *app = CXBeginEventLoop(nullptr, &appId, 0);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(appId, app->id);
  int32_t again = -7;
  EXPECT_EQ(CXBeginEventLoop(nullptr, &again, 1), app) << "a loop exists: nothing starts";
  EXPECT_EQ(again, -7);

  CXEventLoop *a = CXBeginEventLoop(window(0), nullptr, 0);
  CXEventLoop *b = CXBeginEventLoop(window(1), nullptr, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(CXBeginEventLoop(window(0), nullptr, 0), a);
  EXPECT_EQ(CXGetEventLoop(-1), b);
  EXPECT_TRUE(isModal(window(0)));
  EXPECT_TRUE(isModal(window(1)));
  EXPECT_EQ(CXGetEventLoop(a->id), a);
  EXPECT_GT(b->id, a->id);

  int32_t bId = b->id;
  CXKillEventLoop(bId, 0); // not blocking: freed at once
  EXPECT_EQ(CXGetEventLoop(bId), nullptr);
  EXPECT_FALSE(isModal(window(1)));
  CXKillEventLoop(bId, 0); // a stale id does nothing

  CXEventLoop *c = CXBeginEventLoop(window(2), nullptr, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(CXBeginEventLoop(window(1), nullptr, 0), nullptr);
  CXKillEventLoop(appId, 1); // two loops above it, and itself
  EXPECT_EQ(gEventLoopStack, nullptr);
  for (WindowRef w : windows)
    EXPECT_FALSE(isModal(w));
}

struct ModalScript {
  WindowRef window;
  int32_t id = 0;
  int idle = 0;
  bool flagSeenWhileRunning = false;
};

void killModalLoop(void *data) {
  auto *s = static_cast<ModalScript *>(data);
  if (++s->idle > 1) {
    ADD_FAILURE() << "the loop kept running";
    (void)QuitAppModalLoopForWindow(s->window);
    return;
  }
  CXEventLoop *loop = CXGetEventLoop(s->id);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->flags, kCXLoopRunning);
  EXPECT_TRUE(EventLoopsTest::isModal(s->window)) << "a running modal loop's window is modal";
  CXKillEventLoop(s->id, 0);
  loop = CXGetEventLoop(s->id);
  ASSERT_NE(loop, nullptr) << "a running loop's record must stay until its run returns";
  s->flagSeenWhileRunning = loop->flags == (kCXLoopRunning | kCXLoopQuitting);
  CXKillEventLoop(s->id, 0); // a second end does nothing
}

TEST_F(SharedEventLoops, KillingABlockingLoopOnlyTellsItToQuit) {
  ModalScript script;
  script.window = newWindow();
  script.id = gNextEventLoopRefId + 1;
  VDRTestSetIdleProc(killModalLoop, &script);
  EXPECT_EQ(CXBeginEventLoop(script.window, nullptr, 1), nullptr);
  EXPECT_TRUE(script.flagSeenWhileRunning);
  EXPECT_EQ(CXGetEventLoop(script.id), nullptr);
  EXPECT_FALSE(isModal(script.window));
  EXPECT_EQ(GetWindowRetainCount(script.window), 1u) << "the loop's reference was not given back";
}

void noTimer(CXTimer *, void *) {}

TEST_F(SharedEventLoops, TimersRefuseNoIntervalAndNoProcedure) {
  CXTimer *timer = reinterpret_cast<CXTimer *>(1);
  EXPECT_EQ(CXInstallTimer(0, 0, noTimer, nullptr, &timer), paramErr);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(CXInstallTimer(100, 0, nullptr, nullptr, &timer), paramErr);
  VXTimer *vx = reinterpret_cast<VXTimer *>(1);
  EXPECT_EQ(VXInstallTimerEx(0, 0, recordFiring, nullptr, &vx), paramErr);
  EXPECT_EQ(vx, nullptr);

  // 0xFFFFFFFF ms never fires.
  int64_t live = CountLiveAllocations();
  Firings f;
  ASSERT_EQ(VXInstallTimerEx(0xFFFFFFFF, 0, recordFiring, &f, &vx), noErr);
  runFor(10);
  EXPECT_TRUE(f.times.empty());
  VXKillTimer(vx);
  EXPECT_EQ(CountLiveAllocations(), live);
}

// A framework timer that kills itself from its own procedure.
VXErrorCode killSelf(VXTimer *timer, void *data) {
  ++*static_cast<int *>(data);
  VXKillTimer(timer);
  return noErr;
}

TEST_F(SharedEventLoops, AFrameworkTimerMayKillItselfWhileItRuns) {
  int calls = 0;
  int64_t live = CountLiveAllocations();
  VXTimer *timer = nullptr;
  ASSERT_EQ(VXInstallTimerEx(100, 1, killSelf, &calls, &timer), noErr);
  runFor(1.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CountLiveAllocations(), live);
}

} // namespace

// CarbonEventsTest.cpp - the Carbon Event Manager: parameters, handler chains
// and targets, the event queue, ReceiveNextEvent's waits, timers and loops,
// all on the test clock.
#include "carbon/core/CarbonTest.h"
#include "carbon/CarbonEvents.h"
#include "carbon/core/CarbonCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Empties the event manager before and after each test and runs it on the test clock, which is
// what lets the tests compare times exactly.
class CarbonEventsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VDRTestResetEvents();
    VDRTestUseClock(true);
    VDRTestResetWaitStats();
    VDRTestSetIdleProc(nullptr, nullptr);
  }
  void TearDown() override {
    // Removed first, because its data pointer leads to a local variable of the test that has just
    // ended.
    VDRTestSetIdleProc(nullptr, nullptr);
    VDRTestResetEvents();
    VDRTestUseClock(false);
  }

  // Runs the event wait for seconds with nothing to take, so that only
  // timers happen.
  static void runFor(EventTime seconds) {
    // The queue must hold no event, or the wait would end early with noErr and the check would
    // fail. Timers that come due within the time fire inside this call.
    EventRef got = nullptr;
    EXPECT_EQ(ReceiveNextEvent(0, nullptr, seconds, true, &got), eventLoopTimedOutErr);
  }

  // The caller owns the one reference returned and has to release it, also after posting the
  // event, since the queue holds its own.
  static EventRef makeEvent(UInt32 eventClass, UInt32 kind) {
    EventRef e = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, eventClass, kind, 0, 0, &e), noErr);
    return e;
  }
};

// --- Parameters ---------------------------------------------------------------------------

TEST_F(CarbonEventsTest, ASmallerBufferGetsWhatFitsAndTheBufferError) {
  EventRef e = makeEvent(kEventClassMouse, kEventMouseDown);
  UInt32 modifiers = 0x11223344;
  ASSERT_EQ(SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers), noErr);

  UInt8 small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EventParamType actualType = 0;
  ByteCount actualSize = 0;
  // Two bytes are offered for a four-byte value. The first two are copied, and the reported size
  // is still the full 4, so a caller can learn how much room to provide.
  EXPECT_EQ(GetEventParameter(e, kEventParamKeyModifiers, typeUInt32, &actualType, 2, &actualSize,
                              small),
            kEventErrBufferTooSmall);
  EXPECT_EQ(actualType, typeUInt32);
  EXPECT_EQ(actualSize, 4u);
  UInt8 expected[4];
  // The expected bytes are taken from the value in memory, so the check holds for either byte
  // order.
  std::memcpy(expected, &modifiers, 4);
  EXPECT_EQ(small[0], expected[0]);
  EXPECT_EQ(small[1], expected[1]);
  EXPECT_EQ(small[2], 0xEE) << "copied past the buffer's size";

  UInt32 whole = 0;
  EXPECT_EQ(GetEventParameter(e, kEventParamKeyModifiers, typeWildCard, nullptr, 8, nullptr, &whole),
            noErr);
  EXPECT_EQ(whole, modifiers);
  ReleaseEvent(e);
}

TEST_F(CarbonEventsTest, MissingAndMistypedParametersAreRefused) {
  EventRef e = makeEvent(kEventClassMouse, kEventMouseDown);
  SInt16 part = 3;
  ASSERT_EQ(SetEventParameter(e, kEventParamWindowPartCode, typeWindowPartCode, 2, &part), noErr);
  UInt32 out = 0xABCD;
  // This parameter was never set, which gives a different error from the one below, where it
  // exists but has another type.
  EXPECT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, 4, nullptr, &out),
            eventParameterNotFoundErr);
  EventParamType actual = 0;
  // No conversion exists from the part code to this type. The stored type is still reported, while
  // the output keeps its 0xABCD.
  EXPECT_EQ(GetEventParameter(e, kEventParamWindowPartCode, typeUInt32, &actual, 4, nullptr, &out),
            errAECoercionFail);
  EXPECT_EQ(actual, typeWindowPartCode);
  EXPECT_EQ(out, 0xABCDu) << "a refused parameter must not be copied";
  ReleaseEvent(e);
}

TEST_F(CarbonEventsTest, APointIsGivenAsFloatsOnRequest) {
  EventRef e = makeEvent(kEventClassMouse, kEventMouseDown);
  Point where = {10, 20}; // v, h
  ASSERT_EQ(SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where),
            noErr);
  // A Point stores v before h, but the float pair is x before y, so {10, 20} comes back as 20 and
  // 10.
  float xy[2] = {};
  EXPECT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof xy, nullptr,
                              xy),
            noErr);
  EXPECT_EQ(xy[0], 20.0f);
  EXPECT_EQ(xy[1], 10.0f);
  ReleaseEvent(e);
}

TEST_F(CarbonEventsTest, ReplacingAParameterKeepsTheOthers) {
  EventRef e = makeEvent(kEventClassCommand, kEventCommandProcess);
  // Enough parameters to outgrow the first block, with odd sizes for padding.
  for (UInt32 k = 0; k < 20; ++k) {
    // The sizes run from 1 to 5 and repeat: parameter 1003 gets four letters 'd', parameter 1007
    // three letters 'h'.
    std::string text(k % 5 + 1, char('a' + k));
    ASSERT_EQ(SetEventParameter(e, 1000 + k, typeChar, text.size(), text.data()), noErr);
  }
  std::string longer(200, 'z');
  // One replacement grows from 4 bytes to 200, and the next one shrinks from 3 bytes to 1. Neither
  // may disturb the parameters stored around them.
  ASSERT_EQ(SetEventParameter(e, 1003, typeChar, longer.size(), longer.data()), noErr);
  ASSERT_EQ(SetEventParameter(e, 1007, typeChar, 1, "!"), noErr);
  for (UInt32 k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    char buffer[256] = {};
    ByteCount size = 0;
    ASSERT_EQ(GetEventParameter(e, 1000 + k, typeChar, nullptr, sizeof buffer, &size, buffer),
              noErr);
    // Only the two replaced parameters differ from what the first loop stored.
    std::string expected = k == 3 ? longer : k == 7 ? "!" : std::string(k % 5 + 1, char('a' + k));
    EXPECT_EQ(std::string(buffer, size), expected);
  }
  EventRef copy = CopyEvent(e);
  // The original goes before the copy is read, so the copy must have parameters of its own and not
  // share the original's block.
  ReleaseEvent(e);
  char buffer[256] = {};
  ByteCount size = 0;
  ASSERT_EQ(GetEventParameter(copy, 1003, typeChar, nullptr, sizeof buffer, &size, buffer), noErr);
  EXPECT_EQ(std::string(buffer, size), longer);
  EXPECT_EQ(GetEventClass(copy), kEventClassCommand);
  ReleaseEvent(copy);
}

TEST_F(CarbonEventsTest, ReleasedEventsAreRecycledWithoutTheirParameters) {
  EventRef first = makeEvent(kEventClassMouse, kEventMouseDown);
  UInt32 v = 7;
  ASSERT_EQ(SetEventParameter(first, kEventParamKeyModifiers, typeUInt32, 4, &v), noErr);
  // Two references now exist. The first release leaves the event alive, the second ends it.
  RetainEvent(first);
  ReleaseEvent(first);
  EXPECT_EQ(GetEventClass(first), kEventClassMouse) << "still retained once";
  ReleaseEvent(first);
  // Whether or not this event gets the released record, the modifiers set on the old one must not
  // show up in it.
  EventRef again = makeEvent(kEventClassKeyboard, kEventRawKeyDown);
  EXPECT_EQ(GetEventParameter(again, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &v),
            eventParameterNotFoundErr);
  ReleaseEvent(again);
}

TEST_F(CarbonEventsTest, AnEventKeptAfterItsReleaseIsRecognisedAsDead) {
  // Far more records than any free list keeps: the first one's memory must
  // still be recognisable as a released event, not read as freed memory.
  std::vector<EventRef> events;
  // Each event also gets a parameter, so that the releases have storage to give up besides the
  // record itself.
  for (int k = 0; k < 100; ++k) {
    events.push_back(makeEvent(kEventClassMouse, kEventMouseDown));
    UInt32 v = UInt32(k);
    ASSERT_EQ(SetEventParameter(events.back(), kEventParamKeyModifiers, typeUInt32, 4, &v), noErr);
  }
  for (EventRef e : events)
    ReleaseEvent(e);
  EventRef stale = events.back(); // released when any free list is full
  // A released event answers class 0 and kind 0, which the event manager gives for a reference it
  // does not accept.
  EXPECT_EQ(GetEventClass(stale), 0u);
  EXPECT_EQ(GetEventKind(stale), 0u);
  UInt32 v = 0;
  EXPECT_NE(GetEventParameter(stale, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &v), noErr);
  ReleaseEvent(stale); // a second release does nothing
  RetainEvent(stale);
  EXPECT_EQ(GetEventClass(stale), 0u) << "a retain does not revive it";
  // The array is readable memory filled with zeros, so the check can look at it and find no event
  // there.
  UInt32 onStack[8] = {};
  EXPECT_EQ(GetEventClass(reinterpret_cast<EventRef>(onStack)), 0u) << "a foreign pointer is no event";
}

// --- Handlers and targets ---------------------------------------------------------------------

struct Log {
  std::vector<std::string> calls;
};

// The data of one loggingHandler installation, which lets a single function play several handlers.
// The installation keeps only the pointer, so a Step has to live as long as its handler can be
// called.
struct Step {
  Log *log;
  const char *name;
  OSStatus answer;
  bool callNext;
};

OSStatus loggingHandler(EventHandlerCallRef call, EventRef event, void *data) {
  auto *step = static_cast<Step *>(data);
  step->log->calls.push_back(step->name);
  if (!step->callNext)
    return step->answer;
  // Runs the handlers behind this one from inside the call. Their result is only logged; the
  // dispatcher gets this step's own answer.
  OSStatus next = CallNextEventHandler(call, event);
  step->log->calls.push_back(std::string(step->name) + " after " + std::to_string(next));
  return step->answer;
}

constexpr EventTypeSpec kMouseDown = {kEventClassMouse, kEventMouseDown};

TEST_F(CarbonEventsTest, HandlersRunNewestFirstUntilOneTakesTheEvent) {
  // The answers are listed in the order of installation, so "third" is the newest and runs first.
  // In the last case it passes, then "second" calls "first", gets 5, logs "second after 5" and
  // answers eventNotHandledErr. That answer is the result, and "first" is not run again.
  static const struct {
    const char *name;
    OSStatus first, second, third;
    bool secondCallsNext;
    std::vector<std::string> expected;
    OSStatus result;
  } kCases[] = {
      {"newest takes it", 0, 0, 0, false, {"third"}, 0},
      {"passed to the oldest", eventNotHandledErr, eventNotHandledErr, eventNotHandledErr, false,
       {"third", "second", "first"}, eventNotHandledErr},
      {"middle answers an error", eventNotHandledErr, -50, eventNotHandledErr, false,
       {"third", "second"}, -50},
      {"middle calls the next one", 5, eventNotHandledErr, eventNotHandledErr, true,
       {"third", "second", "first", "second after 5"}, eventNotHandledErr},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    VDREventTarget target;
    // A fresh target for each case, so that no handler of the case before is still installed.
    VDRInitEventTarget(&target, kVDRTargetMenu, nullptr, nullptr);
    target.parent = nullptr; // the application's handlers stay out of it
    Log log;
    Step first = {&log, "first", c.first, false}, second = {&log, "second", c.second,
                                                             c.secondCallsNext},
         third = {&log, "third", c.third, false};
    for (Step *s : {&first, &second, &third})
      ASSERT_EQ(InstallEventHandler(VDRTargetRef(&target), loggingHandler, 1, &kMouseDown, s,
                                    nullptr),
                noErr);
    EventRef e = makeEvent(kEventClassMouse, kEventMouseDown);
    EXPECT_EQ(SendEventToEventTarget(e, VDRTargetRef(&target)), c.result);
    EXPECT_EQ(log.calls, c.expected);
    ReleaseEvent(e);
    // Takes the handlers off before the target and the steps they point to go out of scope.
    VDRDisposeEventTarget(&target);
  }
}

TEST_F(CarbonEventsTest, HandlersSeeOnlyTheirTypesAndUnhandledEventsGoToTheParent) {
  Log log;
  VDREventTarget window;
  VDRInitEventTarget(&window, kVDRTargetWindow, nullptr, nullptr);
  // The control's parent is the window. The window was given no parent, and its events go on to
  // the application's target, as the check further down confirms.
  VDREventTarget control;
  VDRInitEventTarget(&control, kVDRTargetControl, nullptr, &window);
  Step onControl = {&log, "control", eventNotHandledErr, false};
  Step onWindow = {&log, "window", eventNotHandledErr, false};
  Step onApp = {&log, "application", noErr, false};
  constexpr EventTypeSpec kKey = {kEventClassKeyboard, kEventRawKeyDown};
  ASSERT_EQ(InstallEventHandler(VDRTargetRef(&control), loggingHandler, 1, &kMouseDown, &onControl,
                                nullptr),
            noErr);
  ASSERT_EQ(InstallEventHandler(VDRTargetRef(&window), loggingHandler, 1, &kKey, &onWindow,
                                nullptr),
            noErr);
  ASSERT_EQ(InstallApplicationEventHandler(loggingHandler, 1, &kMouseDown, &onApp, nullptr), noErr);

  EventRef e = makeEvent(kEventClassMouse, kEventMouseDown);
  // The control's handler passes, the window's is skipped because it listens only for keys, and
  // the application's takes the event. The answer noErr comes from that last one.
  EXPECT_EQ(SendEventToEventTarget(e, VDRTargetRef(&control)), noErr);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"control", "application"}));
  ReleaseEvent(e);
  EXPECT_EQ(VDRGetParentTarget(VDRTargetRef(&window)), GetApplicationEventTarget());
  EXPECT_EQ(VDRGetParentTarget(GetApplicationEventTarget()), nullptr);
  // The control goes first, since it points to the window as its parent.
  VDRDisposeEventTarget(&control);
  VDRDisposeEventTarget(&window);
}

TEST_F(CarbonEventsTest, InstallingRefusesDuplicatesAndUnknownTargets) {
  Log log;
  Step s = {&log, "s", noErr, false};
  EventHandlerRef ref = nullptr;
  EXPECT_EQ(InstallApplicationEventHandler(loggingHandler, 1, &kMouseDown, &s, &ref), noErr);
  // Starts as a non-null value, so that the null found afterwards shows that the refused call
  // cleared it.
  EventHandlerRef again = reinterpret_cast<EventHandlerRef>(1);
  EXPECT_EQ(InstallApplicationEventHandler(loggingHandler, 1, &kMouseDown, &s, &again),
            eventHandlerAlreadyInstalledErr);
  EXPECT_EQ(again, nullptr);
  // The same function with different data is not a duplicate; the pair of both is what has to be
  // new.
  Step other = {&log, "other", noErr, false};
  EXPECT_EQ(InstallApplicationEventHandler(loggingHandler, 1, &kMouseDown, &other, nullptr), noErr);

  VDREventTarget odd;
  VDRInitEventTarget(&odd, 0x78787878, nullptr, nullptr); // 'xxxx'
  EXPECT_EQ(InstallEventHandler(VDRTargetRef(&odd), loggingHandler, 1, &kMouseDown, &s, nullptr),
            kVDRParamErr);
  // After the removal, the same function and data are accepted again.
  EXPECT_EQ(RemoveEventHandler(ref), noErr);
  EXPECT_EQ(InstallApplicationEventHandler(loggingHandler, 1, &kMouseDown, &s, nullptr), noErr);

  VDREventTarget locked;
  VDRInitEventTarget(&locked, kVDRTargetWindow, nullptr, nullptr);
  // With the lock set, the handler is refused with the same error as a duplicate, although this
  // target has no handlers.
  locked.lock = 1;
  EXPECT_EQ(VDRInstallHandlerLast(VDRTargetRef(&locked), loggingHandler, &s),
            eventHandlerAlreadyInstalledErr);
  EXPECT_EQ(InstallStandardEventHandler(GetApplicationEventTarget()),
            eventHandlerAlreadyInstalledErr);
  VDRDisposeEventTarget(&locked);
}

// A handler that removes itself, or the one behind it, or disposes of its
// target while the dispatch is under way.
struct Remover {
  Log *log;
  const char *name;
  // Filled in by the installation, so a victim can be chosen only once the handler it names is
  // installed.
  EventHandlerRef self;
  EventHandlerRef victim;      // removed during the call
  VDREventTarget *disposeOf;   // disposed of during the call
};

// Does its removals in the middle of a dispatch and then answers eventNotHandledErr, so that the
// dispatcher must try to go on. The record belongs to the test, not to the handler, so it can
// still be read after the handler has removed itself.
OSStatus removingHandler(EventHandlerCallRef, EventRef, void *data) {
  auto *r = static_cast<Remover *>(data);
  r->log->calls.push_back(r->name);
  if (r->victim) {
    EXPECT_EQ(RemoveEventHandler(r->victim), noErr);
  }
  if (r->disposeOf)
    VDRDisposeEventTarget(r->disposeOf);
  return eventNotHandledErr;
}

TEST_F(CarbonEventsTest, AHandlerMayRemoveHandlersOrDestroyItsTargetDuringDispatch) {
  Log log;
  VDREventTarget target;
  VDRInitEventTarget(&target, kVDRTargetWindow, nullptr, nullptr);
  Remover oldest = {&log, "oldest", nullptr, nullptr, nullptr};
  Remover middle = {&log, "middle", nullptr, nullptr, nullptr};
  Remover newest = {&log, "newest", nullptr, nullptr, nullptr};
  for (Remover *r : {&oldest, &middle, &newest})
    ASSERT_EQ(InstallEventHandler(VDRTargetRef(&target), removingHandler, 1, &kMouseDown, r,
                                  &r->self),
              noErr);
  newest.victim = middle.self; // the one it would call next
  middle.victim = nullptr;
  oldest.victim = oldest.self; // itself
  Step app = {&log, "application", noErr, false};
  ASSERT_EQ(InstallApplicationEventHandler(loggingHandler, 1, &kMouseDown, &app, nullptr), noErr);

  EventRef e = makeEvent(kEventClassMouse, kEventMouseDown);
  // The newest removes the middle one before its turn, so the dispatcher has to step over it. The
  // oldest then removes itself, and the unhandled event still climbs to the application, which
  // answers noErr.
  EXPECT_EQ(SendEventToEventTarget(e, VDRTargetRef(&target)), noErr);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"newest", "oldest", "application"}));

  // Only the newest remains; disposing of the target inside it ends the
  // dispatch there (the parent is not reached through a freed target).
  log.calls.clear();
  // The middle handler is already gone, and removing it again would not answer noErr.
  newest.victim = nullptr;
  newest.disposeOf = &target;
  EXPECT_EQ(SendEventToEventTarget(e, VDRTargetRef(&target)), eventNotHandledErr);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"newest"}));
  // The handler has already disposed of the target, so the test does not do it again; it only
  // checks that the list is empty.
  EXPECT_EQ(target.handlers, nullptr);
  ReleaseEvent(e);
}

// --- The queue and ReceiveNextEvent -------------------------------------------------------------

TEST_F(CarbonEventsTest, QueuedEventsComeByPriorityAndTypeList) {
  // Kind 2 of the mouse class goes in with standard priority and kind 1 with high priority, so the
  // flush below can pick out one of them by its type.
  EventRef low = makeEvent(kEventClassCommand, 1), standard = makeEvent(kEventClassMouse, 2),
           high = makeEvent(kEventClassMouse, 1);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), low, kEventPriorityLow), noErr);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), standard, kEventPriorityStandard), noErr);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), high, kEventPriorityHigh), noErr);
  // An event can be in the queue only once, so the second posting is refused.
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), high, kEventPriorityHigh), eventAlreadyPostedErr);
  for (EventRef e : {low, standard, high})
    ReleaseEvent(e); // the queue holds them

  EventRef got = nullptr;
  const EventTypeSpec kCommand = {kEventClassCommand, 1};
  // With false, the event is only looked at: it stays in the queue and the caller gets no
  // reference to release. The low-priority command is found although two events stand before it.
  ASSERT_EQ(ReceiveNextEvent(1, &kCommand, kEventDurationNoWait, false, &got), noErr);
  EXPECT_EQ(got, low) << "a list takes only its types";
  // Without a list, priority decides: the event posted last comes first. With true, it leaves the
  // queue and the caller must release it.
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &got), noErr);
  EXPECT_EQ(got, high);
  ReleaseEvent(got);

  const EventTypeSpec kMouseUp = {kEventClassMouse, 2};
  // Drops the standard event, which nobody has taken yet. Only the command is left, the one that
  // was looked at before.
  EXPECT_EQ(FlushEventsMatchingListFromQueue(GetMainEventQueue(), 1, &kMouseUp), noErr);
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &got), noErr);
  EXPECT_EQ(GetEventClass(got), kEventClassCommand);
  ReleaseEvent(got);
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &got), eventLoopTimedOutErr);
  // A time-out also clears the output, which still pointed to the event released just above.
  EXPECT_EQ(got, nullptr);
}

TEST_F(CarbonEventsTest, NoWaitOnAnEmptyQueueTimesOutWithoutWaiting) {
  EventRef got = nullptr;
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &got), eventLoopTimedOutErr);
  // Asking without a wait must not enter the blocking wait at all.
  EXPECT_EQ(VDRTestGetWaitStats().waits, 0);
  EventTime start = GetCurrentEventTime();
  runFor(0.25);
  EXPECT_DOUBLE_EQ(GetCurrentEventTime() - start, 0.25);
  // The quarter of a second is spent in one single wait, not in a row of short ones.
  EXPECT_EQ(VDRTestGetWaitStats().waits, 1);
}

// Posts a key when the wait finds nothing to do. The message has the key code in its second byte
// and the character in its lowest: 0x24 and 'a' (0x61) make 0x2461.
void postKeyOnIdle(void *data) {
  ++*static_cast<int *>(data);
  EXPECT_EQ(PostEvent(keyDown, (0x24 << 8) | 'a'), noErr);
}

TEST_F(CarbonEventsTest, ANegativeTimeOutWaitsWithoutLimitUntilInputArrives) {
  int idleCalls = 0;
  VDRTestSetIdleProc(postKeyOnIdle, &idleCalls);
  EventRef got = nullptr;
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &got), noErr);
  EXPECT_EQ(idleCalls, 1);
  VDRTestWaitStats stats = VDRTestGetWaitStats();
  EXPECT_EQ(stats.waits, 1) << "the wait must block, not spin";
  EXPECT_EQ(stats.foreverWaits, 1);
  // A negative length is how the wait without a limit is recorded.
  EXPECT_LT(stats.lastWaitSeconds, 0);

  EXPECT_EQ(GetEventClass(got), kEventClassKeyboard);
  EXPECT_EQ(GetEventKind(got), kEventRawKeyDown);
  char character = 0;
  UInt32 keyCode = 0;
  EXPECT_EQ(GetEventParameter(got, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                              &character),
            noErr);
  EXPECT_EQ(GetEventParameter(got, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &keyCode),
            noErr);
  EXPECT_EQ(character, 'a');
  EXPECT_EQ(keyCode, 0x24u);
  ReleaseEvent(got);
}

TEST_F(CarbonEventsTest, AWaitWithoutLimitEndsAtTheNextTimer) {
  int idleCalls = 0, fired = 0;
  VDRTestSetIdleProc(postKeyOnIdle, &idleCalls);
  EventLoopTimerRef timer = nullptr;
  // An interval of 0 makes the timer fire once, so after 0.3 seconds nothing limits the wait any
  // more.
  ASSERT_EQ(InstallEventLoopTimer(
                GetMainEventLoop(), 0.3, 0,
                [](EventLoopTimerRef, void *data) { ++*static_cast<int *>(data); }, &fired, &timer),
            noErr);
  EventRef got = nullptr;
  // The first wait lasts until the timer is due and fires it. No event has come by then, so a
  // second wait without a limit follows, and the idle procedure's key ends that one.
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationForever, true, &got), noErr);
  EXPECT_EQ(fired, 1);
  VDRTestWaitStats stats = VDRTestGetWaitStats();
  EXPECT_EQ(stats.waits, 2); // to the timer, then without limit
  EXPECT_EQ(stats.foreverWaits, 1);
  ReleaseEvent(got);
}

TEST_F(CarbonEventsTest, ClassicInputBecomesCarbonEventsAndStaysWhenOnlyLookedAt) {
  ASSERT_EQ(PostEvent(mouseDown, 1), noErr); // secondary button
  const EventTypeSpec kDown = {kEventClassMouse, kEventMouseDown};
  EventRef looked = nullptr, taken = nullptr;
  // The look turns the classic record into a Carbon event and keeps it in the queue, so the taking
  // call returns the same event. Only the taken reference is released.
  ASSERT_EQ(ReceiveNextEvent(1, &kDown, kEventDurationNoWait, false, &looked), noErr);
  ASSERT_EQ(ReceiveNextEvent(1, &kDown, kEventDurationNoWait, true, &taken), noErr);
  EXPECT_EQ(looked, taken);
  UInt16 button = 0;
  EXPECT_EQ(GetEventParameter(taken, kEventParamMouseButton, typeMouseButton, nullptr, 2, nullptr,
                              &button),
            noErr);
  // The classic message 1 becomes button number 2.
  EXPECT_EQ(button, 2);
  ReleaseEvent(taken);

  // The value is widened with its sign before it becomes unsigned, so it is still negative when
  // read back. One notch of the wheel is 120, and -240 therefore gives a delta of -2.
  ASSERT_EQ(PostEvent(mouseWheelEvt, uintptr_t(intptr_t(-240))), noErr);
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &taken), noErr);
  SInt32 delta = 0;
  EXPECT_EQ(GetEventKind(taken), kEventMouseWheelMoved);
  EXPECT_EQ(GetEventParameter(taken, kEventParamMouseWheelDelta, typeSInt32, nullptr, 4, nullptr,
                              &delta),
            noErr);
  EXPECT_EQ(delta, -2);
  ReleaseEvent(taken);
}

TEST_F(CarbonEventsTest, EventTypesGiveTheirClassicMasks) {
  // Mouse movement maps to osMask, because the classic manager reported it as an operating-system
  // event. A command has no classic counterpart and gives an empty mask.
  static const struct {
    EventTypeSpec type;
    EventMask mask;
  } kCases[] = {
      {{kEventClassMouse, kEventMouseDown}, mDownMask},
      {{kEventClassMouse, kEventMouseMoved}, osMask},
      {{kEventClassKeyboard, kEventRawKeyRepeat}, autoKeyMask},
      {{kEventClassWindow, kEventWindowDeactivated}, activMask},
      {{kEventClassAppleEvent, kEventAppleEvent}, highLevelEventMask},
      {{kEventClassCommand, kEventCommandProcess}, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type.eventClass << " " << c.type.eventKind);
    EXPECT_EQ(VDREventTypesToMask(&c.type, 1), c.mask);
  }
}

// --- Timers -------------------------------------------------------------------------------------

struct TimerLog {
  // One entry per firing, so the length is also the number of calls.
  std::vector<double> times; // event-clock offsets from the start
  EventTime start = 0;
  EventLoopTimerRef removeFromInside = nullptr; // removed on its first call
  int removeAfter = 0;                          // calls before removing itself (0: never)
};

// The time is recorded first, so the current call is already counted: with removeAfter at 3, the
// timer goes during its third firing. From then on it answers eventNotInQueueErr, though its
// procedure has not returned yet.
void loggingTimer(EventLoopTimerRef timer, void *data) {
  auto *log = static_cast<TimerLog *>(data);
  log->times.push_back(GetCurrentEventTime() - log->start);
  if (log->removeAfter && int(log->times.size()) == log->removeAfter) {
    EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
    EXPECT_EQ(RemoveEventLoopTimer(timer), eventNotInQueueErr) << "removed twice";
    EXPECT_EQ(SetEventLoopTimerNextFireTime(timer, 0.1), eventNotInQueueErr);
  }
  if (log->removeFromInside) {
    EXPECT_EQ(RemoveEventLoopTimer(log->removeFromInside), noErr);
    // Cleared so that the next firing does not remove the same timer again, which would answer an
    // error.
    log->removeFromInside = nullptr;
  }
}

TEST_F(CarbonEventsTest, ARepeatingTimerFiresOnTime) {
  TimerLog log;
  log.start = GetCurrentEventTime();
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, loggingTimer, &log, &timer), noErr);
  // Ten firings are due, the last at 1.0. The extra 0.05, half an interval, keeps rounding from
  // deciding whether the tenth one counts.
  runFor(1.05);
  ASSERT_EQ(log.times.size(), 10u);
  for (size_t k = 0; k < log.times.size(); ++k)
    EXPECT_NEAR(log.times[k], 0.1 * double(k + 1), 1e-9) << "firing " << k;
  EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
  EXPECT_EQ(RemoveEventLoopTimer(timer), eventNotInQueueErr);
}

TEST_F(CarbonEventsTest, AOneShotTimerStaysDormantUntilRescheduled) {
  TimerLog log;
  log.start = GetCurrentEventTime();
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.2, 0, loggingTimer, &log, &timer), noErr);
  runFor(1.0);
  ASSERT_EQ(log.times.size(), 1u);
  EXPECT_NEAR(log.times[0], 0.2, 1e-9);
  // A negative delay means that no timer is due. The timer that has fired is still installed and
  // can be given a new time.
  EXPECT_LT(VDRNextTimerDelay(GetMainEventLoop()), 0) << "dormant";
  // The delay counts from now. The clock stands at 1.0 after the run, so the second firing is
  // expected at 1.5.
  ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 0.5), noErr);
  runFor(1.0);
  ASSERT_EQ(log.times.size(), 2u);
  EXPECT_NEAR(log.times[1], 1.5, 1e-9);

  TimerLog never;
  EventLoopTimerRef dormant = nullptr;
  // An endless first delay keeps the timer from starting at all; the interval of 0.1 would count
  // only after a first firing.
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), kEventDurationForever, 0.1, loggingTimer,
                                  &never, &dormant),
            noErr);
  runFor(1.0);
  EXPECT_TRUE(never.times.empty());
}

TEST_F(CarbonEventsTest, ATimerRemovedFromItsOwnProcedureIsFreedAfterItReturns) {
  TimerLog self;
  self.start = GetCurrentEventTime();
  self.removeAfter = 3;
  TimerLog other;
  EventLoopTimerRef selfTimer = nullptr, otherTimer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, loggingTimer, &self, &selfTimer),
            noErr);
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, loggingTimer, &other, &otherTimer),
            noErr);
  self.removeFromInside = otherTimer; // both due at 0.1: self was scheduled first
  // At 0.1 the first timer removes the second, which is due at the same moment and must no longer
  // fire. It then fires at 0.2 and 0.3 and removes itself in that third call.
  runFor(1.0);
  EXPECT_EQ(self.times.size(), 3u);
  EXPECT_TRUE(other.times.empty()) << "a timer removed by another fired anyway";
  EXPECT_EQ(RemoveEventLoopTimer(selfTimer), eventNotInQueueErr);
  // Both timers are gone, so nothing is left to wait for.
  EXPECT_LT(VDRNextTimerDelay(GetMainEventLoop()), 0);
}

struct Deferrer {
  // Counts only the calls that did not postpone the timer, while the times below hold every
  // firing.
  int calls = 0;
  int deferrals = 0;
  std::vector<double> times;
  EventTime start = 0;
};

// Postpones itself by half a second for its first three calls, as a
// deferring framework timer does while the user tracks a menu.
void deferringTimer(EventLoopTimerRef timer, void *data) {
  auto *d = static_cast<Deferrer *>(data);
  d->times.push_back(GetCurrentEventTime() - d->start);
  if (d->deferrals < 3) {
    ++d->deferrals;
    // The time set from inside the procedure has to win over the one the interval would give, 0.1
    // later.
    EXPECT_EQ(SetEventLoopTimerNextFireTime(timer, 0.5), noErr);
    return;
  }
  ++d->calls;
}

TEST_F(CarbonEventsTest, ATimerThatPostponesItselfFiresAtTheNewTimeThenAtItsInterval) {
  Deferrer d;
  d.start = GetCurrentEventTime();
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, deferringTimer, &d, &timer), noErr);
  runFor(2.05);
  ASSERT_GE(d.times.size(), 4u);
  // The first three firings each move the next one by 0.5: 0.1, 0.6, 1.1, 1.6. The fourth
  // postpones nothing, so the interval of 0.1 applies again up to 2.0, just inside the run of
  // 2.05.
  const double expected[] = {0.1, 0.6, 1.1, 1.6, 1.7, 1.8, 1.9, 2.0};
  ASSERT_EQ(d.times.size(), std::size(expected));
  for (size_t k = 0; k < d.times.size(); ++k)
    EXPECT_NEAR(d.times[k], expected[k], 1e-9) << "firing " << k;
}

TEST_F(CarbonEventsTest, TimerInstallationChecksItsArguments) {
  // A non-null start value, so that the null below shows that the refused installation cleared it.
  EventLoopTimerRef timer = reinterpret_cast<EventLoopTimerRef>(1);
  EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 1, nullptr, nullptr, &timer),
            kVDRParamErr);
  EXPECT_EQ(timer, nullptr);
  // The address is readable but belongs to no timer, so the removal has to refuse it.
  EXPECT_EQ(RemoveEventLoopTimer(reinterpret_cast<EventLoopTimerRef>(&timer)), eventNotInQueueErr);
}

// --- Loops -----------------------------------------------------------------------------------------

struct LoopScript {
  int keys = 0;           // key events the application saw
  int idle = 0;           // idle calls
  WindowRef outer = nullptr, inner = nullptr;
  std::vector<std::string> log;
};

// Asks the loop to quit during the third key, from inside the dispatch, so the loop can notice
// only once this handler has returned.
OSStatus countKeys(EventHandlerCallRef, EventRef, void *data) {
  auto *s = static_cast<LoopScript *>(data);
  ++s->keys;
  if (s->keys == 3)
    QuitApplicationEventLoop();
  return noErr;
}

void postKey(void *data) {
  ++static_cast<LoopScript *>(data)->idle;
  // One key for each idle call. The loop has to dispatch it and go idle again before the next
  // arrives, so three keys take exactly three idle calls.
  EXPECT_EQ(PostEvent(keyDown, 'q'), noErr);
}

TEST_F(CarbonEventsTest, TheApplicationLoopDispatchesUntilItIsToldToQuit) {
  LoopScript script;
  constexpr EventTypeSpec kKey = {kEventClassKeyboard, kEventRawKeyDown};
  ASSERT_EQ(InstallApplicationEventHandler(countKeys, 1, &kKey, &script, nullptr), noErr);
  VDRTestSetIdleProc(postKey, &script);
  RunApplicationEventLoop();
  EXPECT_EQ(script.keys, 3);
  EXPECT_EQ(script.idle, 3);
  EXPECT_FALSE(VDRIsCurrentLoopQuitting()) << "the quit request outlived the loop";
  QuitApplicationEventLoop(); // no loop runs: nothing to end
  EventRef got = nullptr;
  // The call above left no quit request behind: the wait simply times out.
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &got), eventLoopTimedOutErr);
}

// The inner modal loop asks the outer one to end first; the outer loop ends
// only once the inner one has.
void nestedModalStep(void *data) {
  auto *s = static_cast<LoopScript *>(data);
  // Counted before anything else, because this procedure is entered again while it runs. The first
  // call starts the inner loop and stays on the stack during calls 2 and 3, which come from that
  // loop's waits.
  ++s->idle;
  if (s->idle == 1) {
    s->log.push_back("inner begins");
    EXPECT_EQ(RunAppModalLoopForWindow(s->inner), noErr);
    s->log.push_back("inner ended");
  } else if (s->idle == 2) {
    // The outer loop cannot end yet: it is still waiting for its first idle call to return, and
    // that call is running the inner loop.
    EXPECT_EQ(QuitAppModalLoopForWindow(s->outer), noErr);
    s->log.push_back("outer told");
  } else if (s->idle == 3) {
    EXPECT_EQ(QuitAppModalLoopForWindow(s->inner), noErr);
    s->log.push_back("inner told");
  } else {
    ADD_FAILURE() << "a loop kept running after its quit";
    // Quits the outer loop even after the failure, so that a wrong loop ends the test instead of
    // hanging it.
    EXPECT_EQ(QuitAppModalLoopForWindow(s->outer), noErr);
  }
}

TEST_F(CarbonEventsTest, AnOuterModalLoopEndsOnlyAfterTheInnerOne) {
  // The two numbers only lend their addresses as distinct window references. They are no windows,
  // so nothing may look inside them.
  int windows[2];
  LoopScript script;
  script.outer = reinterpret_cast<WindowRef>(&windows[0]);
  script.inner = reinterpret_cast<WindowRef>(&windows[1]);
  VDRTestSetIdleProc(nestedModalStep, &script);
  EXPECT_EQ(RunAppModalLoopForWindow(script.outer), noErr);
  // "inner ended" comes last although the outer loop was told first, since the inner loop's return
  // is what lets the outer one continue.
  EXPECT_EQ(script.log,
            (std::vector<std::string>{"inner begins", "outer told", "inner told", "inner ended"}));
  // The loop for this window has already ended, so there is nothing left to quit.
  EXPECT_EQ(QuitAppModalLoopForWindow(script.outer), kEventErrNotInModalLoop);
}

} // namespace

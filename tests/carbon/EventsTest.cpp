// EventsTest.cpp - the classic event queue: posting, masks, flushing, the
// event source's priorities and the high-level request queue.
#include "carbon/core/CarbonTest.h"
#include "carbon/Events.h"
#include "carbon/core/CarbonCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Drives the classic queue without any real window: a test posts events or changes the
// application's active state, then reads back through the lookup, peek and take calls and compares
// order and contents. Event state is reset before and after each test, and the test clock replaces
// real time in between, so tick counts can be compared exactly. Most checks depend on the
// difference between looking, which leaves an event queued, and taking, which removes it.
class ClassicQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    VDRTestResetEvents();
    VDRTestUseClock(true);
  }
  void TearDown() override {
    VDRTestResetEvents();
    VDRTestUseClock(false);
  }

  // The queued events, oldest first, as (what, message); the queue is left
  // empty.
  static std::vector<std::pair<int, uintptr_t>> drain(EventMask mask = everyEvent) {
    std::vector<std::pair<int, uintptr_t>> events;
    EventRecord r;
    // The final true takes each match out, which is what lets the loop end. With a mask narrower
    // than everyEvent, the unmatched events stay queued.
    while (VDRFindQueuedEvent(mask, &r, 0, false, true))
      events.push_back({r.what, r.message});
    return events;
  }
};

TEST_F(ClassicQueueTest, AFullQueueDropsItsOldestEvents) {
  for (uintptr_t k = 1; k <= 25; ++k)
    ASSERT_EQ(PostEvent(mouseDown, k), noErr);
  auto events = drain();
  ASSERT_EQ(events.size(), 20u);
  // 25 posts into 20 places push out messages 1 to 5, so position 0 holds 6 and position 19 holds
  // 25.
  for (size_t k = 0; k < events.size(); ++k)
    EXPECT_EQ(events[k].second, 6 + k) << "position " << k;
  // The elements went back to the free list: the queue takes 20 again.
  for (uintptr_t k = 0; k < 20; ++k)
    ASSERT_EQ(PostEvent(keyDown, k), noErr);
  EXPECT_EQ(drain().size(), 20u);
}

TEST_F(ClassicQueueTest, TheMaskDecidesWhatCanBePosted) {
  // This is everyEvent without bit 4, the key-up bit, which is why the key-up below is dropped
  // until SetEventMask(everyEvent).
  EXPECT_EQ(GetEventMask(), 0xFFEF);
  // A masked-out event still answers noErr, so the result alone does not show that anything was
  // queued; the drain at the end does.
  EXPECT_EQ(PostEvent(keyUp, 1), noErr); // left out by the initial mask
  EXPECT_EQ(PostEvent(updateEvt, 1), 1); // a kind the queue does not carry
  EXPECT_EQ(PostEvent(mouseWheelEvt, 120), noErr);
  SetEventMask(0);
  EXPECT_EQ(PostEvent(mouseDown, 2), noErr);
  SetEventMask(everyEvent);
  EXPECT_EQ(PostEvent(keyUp, 3), noErr);
  auto events = drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, mouseWheelEvt);
  EXPECT_EQ(events[1].first, keyUp);
}

TEST_F(ClassicQueueTest, FlushEventsRemovesItsMaskUpToTheStopMask) {
  EXPECT_EQ(PostEvent(mouseDown, 1), noErr);
  EXPECT_EQ(PostEvent(mouseUp, 2), noErr);
  EXPECT_EQ(PostEvent(keyDown, 3), noErr);
  EXPECT_EQ(PostEvent(mouseDown, 4), noErr);
  // The scan stops at the first event in the stop mask. It removes mouse-down 1, passes mouse-up 2
  // and stops at key-down 3, so mouse-down 4 is never reached.
  FlushEvents(mDownMask, keyDownMask);
  auto events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].second, 2u);
  EXPECT_EQ(events[1].second, 3u);
  EXPECT_EQ(events[2].second, 4u); // behind the key-down: kept

  for (uintptr_t k = 0; k < 5; ++k)
    (void)PostEvent(k % 2 ? keyDown : mouseUp, k);
  // A stop mask of 0 matches no event, so the flush runs through the whole queue.
  FlushEvents(everyEvent, 0);
  EXPECT_TRUE(drain().empty());
}

TEST_F(ClassicQueueTest, MouseEventsMatchTheirButton) {
  EXPECT_EQ(PostEvent(mouseDown, 2), noErr); // secondary button
  EXPECT_EQ(PostEvent(mouseDown, 1), noErr);
  EventRecord r;
  EXPECT_TRUE(VDRFindQueuedEvent(mDownMask, &r, 1, false, true));
  EXPECT_EQ(r.message, 1u);
  // Only the press with message 2 is left, and a filter of 4 does not match it. The miss
  // overwrites the record with a null event. The next call passes 0, which accepts either button.
  EXPECT_FALSE(VDRFindQueuedEvent(mDownMask, &r, 4, false, false));
  EXPECT_EQ(r.what, nullEvent);
  EXPECT_TRUE(VDRFindQueuedEvent(mDownMask, &r, 0, false, false));
  EXPECT_EQ(r.message, 2u);
}

TEST_F(ClassicQueueTest, EventAvailLooksAndGetNextEventTakes) {
  EXPECT_EQ(PostEvent(keyDown, 'x'), noErr);
  EventRecord r;
  EXPECT_TRUE(EventAvail(keyDownMask, &r));
  EXPECT_TRUE(OSEventAvail(keyDownMask, &r));
  EXPECT_EQ(r.message, uintptr_t('x'));
  // A take whose mask does not match must leave the key-down queued, or the next call would find
  // nothing.
  EXPECT_FALSE(GetNextEvent(mDownMask, &r));
  EXPECT_TRUE(GetNextEvent(keyDownMask, &r));
  EXPECT_EQ(r.what, keyDown);
  EXPECT_FALSE(EventAvail(everyEvent, &r));
  EXPECT_EQ(r.what, nullEvent);
}

TEST_F(ClassicQueueTest, APollThatFindsNothingLeavesTheRecordAlone) {
  EventRecord r;
  // The fill pattern makes a write to the record show up in the memcmp, even a write of zeros.
  std::memset(&r, 0xA5, sizeof r);
  const EventRecord marked = r;
  EXPECT_FALSE(VDRPollEventSource(everyEvent, &r, nullptr, false, true));
  EXPECT_EQ(std::memcmp(&r, &marked, sizeof r), 0);
  // The classic calls still answer a null event.
  EXPECT_FALSE(VDRGetNextEventCore(everyEvent, &r, nullptr, false, true));
  EXPECT_EQ(r.what, nullEvent);
  EXPECT_EQ(r.when, TickCount());
  std::memset(&r, 0xA5, sizeof r);
  EXPECT_FALSE(WaitNextEvent(everyEvent, &r, 2, nullptr));
  EXPECT_EQ(r.what, nullEvent);
  EXPECT_EQ(r.message, 0u);
  EXPECT_EQ(r.when, TickCount());

  EXPECT_EQ(PostEvent(keyDown, 'p'), noErr);
  EXPECT_TRUE(VDRPollEventSource(everyEvent, &r, nullptr, false, true));
  EXPECT_EQ(r.what, keyDown);
  EXPECT_EQ(r.message, uintptr_t('p'));
}

TEST_F(ClassicQueueTest, SuspendAndResumeCancelEachOther) {
  VDRSetAppActive(false);
  VDRSetAppActive(true); // before any event was read
  EventRecord r;
  EXPECT_FALSE(GetNextEvent(osMask, &r));

  VDRSetAppActive(false);
  EXPECT_TRUE(EventAvail(osMask, &r));
  // The top byte 0x01 marks a suspend or resume message, and bit 0 tells them apart: clear for
  // suspend, set for resume.
  EXPECT_EQ(r.message, uintptr_t(0x01000000)); // suspend
  EXPECT_TRUE(GetNextEvent(osMask, &r));
  EXPECT_FALSE(GetNextEvent(osMask, &r));
  // The suspend has already been read, so this resume has nothing to cancel against and is
  // delivered.
  VDRSetAppActive(true);
  EXPECT_TRUE(GetNextEvent(osMask, &r));
  EXPECT_EQ(r.what, osEvt);
  EXPECT_EQ(r.message, uintptr_t(0x01000001)); // resume
}

TEST_F(ClassicQueueTest, QueuedInputComesBeforeOSAndHighLevelEvents) {
  // The three kinds are raised in the reverse of the expected order, so the result can only come
  // from the source's priorities and not from arrival time.
  VDRAppEventElem *request = VDRNewAppEventElem(0);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(VDRPostAppEvent(0, request), noErr);
  VDRSetAppActive(false);
  EXPECT_EQ(PostEvent(mouseUp, 0), noErr);
  EventRecord r;
  std::vector<int> order;
  while (GetNextEvent(everyEvent, &r))
    order.push_back(r.what);
  EXPECT_EQ(order, (std::vector<int>{mouseUp, osEvt, kHighLevelEvent}));
}

TEST_F(ClassicQueueTest, HighLevelRequestsAreDeliveredOnceAndNeedTheirMaskBit) {
  VDRAppEventElem *open = VDRNewAppEventElem(8);
  ASSERT_NE(open, nullptr);
  // Five bytes copy the path with its terminating zero, within the 8 bytes requested.
  std::memcpy(VDRAppEventData(open), "/a/b", 5);
  EXPECT_EQ(VDRPostAppEvent(1, open), noErr);
  EventRecord r;
  EXPECT_TRUE(EventAvail(highLevelEventMask, &r)); // looking leaves it pending
  EXPECT_TRUE(GetNextEvent(highLevelEventMask, &r));
  EXPECT_EQ(r.what, kHighLevelEvent);
  // The message is the element's own address, not a copy of it. The element stays readable after
  // delivery only until a later GetNextEvent frees it, so its state is checked first.
  EXPECT_EQ(r.message, reinterpret_cast<uintptr_t>(open));
  EXPECT_EQ(open->state, kVDRAppEventDelivered);
  EXPECT_FALSE(GetNextEvent(highLevelEventMask, &r)); // and frees the delivered one

  SetEventMask(everyEvent & ~highLevelEventMask);
  VDRAppEventElem *dropped = VDRNewAppEventElem(0);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(VDRPostAppEvent(0, dropped), noErr); // freed at once
  SetEventMask(everyEvent);
  EXPECT_FALSE(GetNextEvent(highLevelEventMask, &r));
}

TEST_F(ClassicQueueTest, WaitNextEventSleepsOnTheEventClock) {
  EventRecord r;
  UInt32 start = TickCount();
  EXPECT_FALSE(WaitNextEvent(everyEvent, &r, 30, nullptr));
  // Exactly 30 ticks pass because the wait moves the test clock instead of sleeping in real time.
  EXPECT_EQ(TickCount() - start, 30u);

  EXPECT_EQ(PostEvent(keyDown, 'k'), noErr);
  start = TickCount();
  EXPECT_TRUE(WaitNextEvent(everyEvent, &r, 600, nullptr));
  EXPECT_EQ(TickCount(), start); // an event waiting ends the wait at once
}

TEST_F(ClassicQueueTest, WaitNextEventFiresTimersWhileItWaits) {
  int fired = 0;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(InstallEventLoopTimer(
                GetMainEventLoop(), 0.1, 0.1,
                [](EventLoopTimerRef, void *data) { ++*static_cast<int *>(data); }, &fired,
                &timer),
            noErr);
  EventRecord r;
  // At 60 ticks a second, 63 ticks are 1.05 s. The timer is due at 0.1, 0.2 and so on up to 1.0 s,
  // which makes 10 calls; the extra half interval keeps the last one clear of rounding.
  EXPECT_FALSE(WaitNextEvent(everyEvent, &r, 63, nullptr)); // 1.05 s
  EXPECT_EQ(fired, 10);
}

TEST(ClassicQueue, QueuesLinkAndUnlinkAnyElement) {
  QElem a{}, b{}, c{}, stranger{};
  QHdr q{};
  Enqueue(&a, &q);
  Enqueue(&b, &q);
  Enqueue(&c, &q);
  // Removing the middle element has to join its neighbours, a to c. Removing the tail later has to
  // move qTail back to a, and removing the last element clears both ends.
  EXPECT_EQ(Dequeue(&b, &q), noErr);
  EXPECT_EQ(q.qHead, &a);
  EXPECT_EQ(a.qLink, &c);
  EXPECT_EQ(Dequeue(&stranger, &q), -1);
  EXPECT_EQ(Dequeue(&c, &q), noErr);
  EXPECT_EQ(q.qTail, &a);
  EXPECT_EQ(Dequeue(&a, &q), noErr);
  EXPECT_EQ(q.qHead, nullptr);
  EXPECT_EQ(q.qTail, nullptr);
}

} // namespace

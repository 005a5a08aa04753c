// Tests of the stand-in's Apple Event Manager: descriptors, lists and delivering events to handlers.
#include "carbon/AppleEvents.h"

#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks descriptors and the two ways an event reaches a handler: sent at once, or queued until
// AEProcessAppleEvent takes it. In the delivery tests recordEvent is the installed handler and
// leaves what it saw in gSeen, which each of them resets first because it outlives a test. The
// list test uses no handler.
class AppleEvents : public ToolboxTest {};

struct Seen {
  AEEventID id = 0;
  int documents = 0;
  SRefCon refCon = nullptr;
};
Seen gSeen;

// Reads the event's ID, then counts the items of its direct object that can be fetched as a whole
// FSRef. An event without a direct object, such as a plain open, leaves the count at 0.
OSErr recordEvent(const AppleEvent *event, AppleEvent *reply, SRefCon refCon) {
  (void)reply;
  gSeen.refCon = refCon;
  DescType type = 0;
  Size size = 0;
  if (AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &gSeen.id, sizeof gSeen.id, &size))
    return errAEEventNotHandled;
  AEDescList list{typeNull, nullptr};
  if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) == 0) {
    SInt32 count = 0;
    AECountItems(&list, &count);
    // List items are numbered from 1, so the last index equals the count.
    for (SInt32 k = 1; k <= count; ++k) {
      FSRef ref;
      AEKeyword keyword;
      if (AEGetNthPtr(&list, k, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) == 0 &&
          size == sizeof ref)
        ++gSeen.documents;
    }
    AEDisposeDesc(&list);
  }
  // Refusing the quit event lets the test see that a handler's own result comes back to the
  // sender.
  return gSeen.id == kAEQuitApplication ? errAEEventNotHandled : OSErr(0);
}

TEST_F(AppleEvents, EventsReachTheHandlerOfTheirClassAndId) {
  gSeen = Seen{};
  int tag = 0;
  // The wildcard ID takes every event of the class, so one handler serves both the open and the
  // quit event below.
  ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, typeWildCard, recordEvent, &tag, false), 0);
  FSRef refs[3] = {};
  EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEOpenDocuments, refs, 3), 0);
  EXPECT_EQ(gSeen.id, kAEOpenDocuments);
  EXPECT_EQ(gSeen.documents, 3);
  EXPECT_EQ(gSeen.refCon, &tag);
  EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, 0),
            errAEEventNotHandled);
  EXPECT_EQ(StandinSendAppleEvent(0x6D697363, kAEOpenApplication, nullptr, 0), // 'misc'
            errAEHandlerNotFound);
  EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, typeWildCard, recordEvent, false), 0);
  EXPECT_EQ(StandinSendAppleEvent(kCoreEventClass, kAEOpenDocuments, refs, 1), errAEHandlerNotFound);
}

TEST_F(AppleEvents, QueuedEventsWaitForTheEventLoop) {
  gSeen = Seen{};
  AEInstallEventHandler(kCoreEventClass, typeWildCard, recordEvent, nullptr, false);
  StandinQueueAppleEvent(kCoreEventClass, kAEOpenApplication, nullptr, 0);
  StandinQueueAppleEvent(kCoreEventClass, kAEPrintDocuments, nullptr, 0);
  EXPECT_EQ(StandinPendingAppleEvents(), 2);
  EXPECT_EQ(AEProcessAppleEvent(nullptr), 0);
  EXPECT_EQ(gSeen.id, kAEOpenApplication);
  EXPECT_EQ(AEProcessAppleEvent(nullptr), 0);
  EXPECT_EQ(gSeen.id, kAEPrintDocuments);
  // With both events taken in the order they were queued, an empty queue reports that there is no
  // Apple event.
  EXPECT_EQ(AEProcessAppleEvent(nullptr), errAENotAppleEvent);
}

TEST_F(AppleEvents, ListsHoldCopiesByIndex) {
  AEDescList list{typeNull, nullptr};
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), 0);
  SInt32 a = 7, b = 9;
  // Index 0 appends, so the list becomes 7, 9 and then 9, 9 once item 1 is replaced.
  AEPutPtr(&list, 0, typeSInt32, &a, sizeof a);
  AEPutPtr(&list, 0, typeSInt32, &b, sizeof b);
  AEPutPtr(&list, 1, typeSInt32, &b, sizeof b); // replaces item 1
  SInt32 count = 0;
  AECountItems(&list, &count);
  EXPECT_EQ(count, 2);
  SInt32 out = 0;
  Size size = 0;
  DescType type = 0;
  EXPECT_EQ(AEGetNthPtr(&list, 1, typeWildCard, nullptr, &type, &out, sizeof out, &size), 0);
  EXPECT_EQ(out, 9);
  EXPECT_EQ(type, typeSInt32);
  EXPECT_EQ(AEGetNthPtr(&list, 3, typeWildCard, nullptr, &type, &out, sizeof out, &size),
            errAEIllegalIndex);
  // Item 1 exists but is an integer, which cannot be turned into an FSRef; the wildcard above
  // accepts the type as stored.
  EXPECT_EQ(AEGetNthPtr(&list, 1, typeFSRef, nullptr, &type, &out, sizeof out, &size),
            errAECoercionFail);
  AEDesc copy{typeNull, nullptr};
  AEDuplicateDesc(&list, &copy);
  // The copy must keep its two items after the original is gone.
  AEDisposeDesc(&list);
  AECountItems(&copy, &count);
  EXPECT_EQ(count, 2);
  AEDisposeDesc(&copy);
  EXPECT_EQ(copy.descriptorType, typeNull);
}

} // namespace

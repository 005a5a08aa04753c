// VXEventsMacTest.cpp - clicks, double clicks, keys and hot keys reach the focused window as framework events, and windows come and go through them.
#include "FrameworkFixture.h"

#include "framework/window/CXWindows.h"

#include "carbon/MacErrors.h"

#include <algorithm>

namespace {

using EventsTest = FrameworkWindowsTest;

// A global point inside the window's content, at (dv, dh) from its top-left.
Point inside(VXWindow *w, int16_t dv, int16_t dh) {
  // The bounds are global and are read on each call, so the point follows the window if it has
  // moved.
  Rect content;
  (void)GetWindowBounds(w->cxWindow->window, kWindowContentRgn, &content);
  return Point{int16_t(content.top + dv), int16_t(content.left + dh)};
}

TEST_F(EventsTest, ADocumentWindowIsCreatedWithItsBoxesAndEvents) {
  VXWindow *w = OpenDocument({100, 100, 300, 400}, 0x37);
  ASSERT_NE(w, nullptr);
  StandinWindowInfo info = StandinWindowInfoOf(w->cxWindow->window);
  EXPECT_EQ(info.windowClass, kDocumentWindowClass);
  // Each attribute is tested with its own mask, so one that is missing is named in the failure and
  // other attributes do not matter.
  for (WindowAttributes a : {kWindowResizableAttribute, kWindowFullZoomAttribute,
                             kWindowCloseBoxAttribute, kWindowCollapseBoxAttribute})
    EXPECT_EQ(info.attributes & a, a) << std::hex << a;
  // The list was not cleared after the window was opened, so it shows the full order of creation:
  // create, size, activate.
  EXPECT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventCreate, kVXEventSize, kVXEventActivate}));
  EXPECT_EQ(VXGetWindowFromWindowRef(w->cxWindow->window), w);
  EXPECT_EQ(VXGetFirstWindow(), w);

  // Ids grow over the whole run: the next window never takes a freed one.
  int32_t first = w->id;
  VXDestroyWindow(w);
  EXPECT_EQ(VXGetWindowFromId(first), nullptr);
  VXWindow *next = OpenDocument();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id, first + 1);
}

TEST_F(EventsTest, ClicksAndDoubleClicksFollowTheClockAndTheDistance) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  static const struct {
    const char *name;
    int16_t dh[3];         // the three clicks' horizontal offsets
    double gap;            // seconds between clicks
    std::vector<int> downs; // the kinds of the three mouse-downs
  } kCases[] = {
      {"near and quick", {20, 22, 23}, 0.1, {kVXEventMouseDown, kVXEventDoubleClick, kVXEventMouseDown}},
      {"far and quick", {20, 30, 31}, 0.1, {kVXEventMouseDown, kVXEventMouseDown, kVXEventMouseDown}},
      {"near and slow", {20, 21, 22}, 0.6, {kVXEventMouseDown, kVXEventMouseDown, kVXEventMouseDown}},
  };
  // In the first row the second click is 2 away after 0.1 seconds and makes a double click; the
  // third starts afresh as a plain mouse-down. In the far row the jump of 10 prevents one, and the
  // third click, only 1 from the second, is also expected to be plain.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Forgetting the last click and moving the clock on keep the end of one row from pairing with
    // the start of the next.
    VXTestForgetDoubleClick();
    VDRTestAdvanceClock(2.0);
    gSeen.clear();
    for (int16_t dh : c.dh) {
      ASSERT_EQ(StandinClick(inside(w, 40, dh), 0), noErr);
      // The click is handled before the clock moves, so the gap falls between clicks and not
      // between a click and its handling.
      RunEvents();
      VDRTestAdvanceClock(c.gap);
    }
    std::vector<int> downs;
    int ups = 0;
    // Other events may be recorded too, so only the kinds that stand for a press are collected, in
    // order, and the mouse-ups are counted.
    for (const SeenEvent &e : gSeen) {
      if (e.kind == kVXEventMouseDown || e.kind == kVXEventDoubleClick)
        downs.push_back(e.kind);
      ups += e.kind == kVXEventMouseUp;
    }
    EXPECT_EQ(downs, c.downs);
    // A double click replaces the mouse-down but still ends in a mouse-up, so three clicks give
    // three.
    EXPECT_EQ(ups, 3);
  }
}

TEST_F(EventsTest, AQuickSecondClickInAnotherWindowIsNoDoubleClick) {
  VXWindow *a = OpenDocument({100, 100, 300, 400});
  VXWindow *b = OpenDocument({100, 500, 300, 800});
  ASSERT_TRUE(a && b);
  // Both windows take clicks without being brought forward first: they are
  // plain windows' neighbours here only through their positions.
  SelectWindow(a->cxWindow->window);
  RunEvents();
  ASSERT_EQ(StandinClick(inside(a, 40, 395), 0), noErr);
  RunEvents();
  SelectWindow(b->cxWindow->window);
  RunEvents();
  // Drops the events of the first window's click and of the change of front window, so the list
  // checked below holds only what the second click caused.
  gSeen.clear();
  VDRTestAdvanceClock(0.05);
  ASSERT_EQ(StandinClick(inside(b, 40, 2), 0), noErr);
  RunEvents();
  EXPECT_EQ(SeenKinds(b->id), (std::vector<int>{kVXEventMouseDown, kVXEventMouseUp}));
}

TEST_F(EventsTest, KeysArriveAsFrameworkKeys) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  static const struct {
    const char *name;
    char character;
    UInt32 keyCode;
    UInt32 modifiers;
    uint16_t key;
    uint8_t special;
  } kCases[] = {
      {"letter", 'a', 0, 0, 'a', 0},
      {"tab", '\t', 48, 0, 9, 0},
      {"back-tab", '\t', 48, shiftKey, kVXKeyBackTab, 1},
      {"delete", 8, 51, 0, 8, 0},
      {"up arrow", 0x1E, 126, 0, kVXKeyUp, 1},
      {"enter", 3, 76, 0, kVXKeyEnter, 1},
      {"F3", 0x10, 99, 0, kVXKeyF1 + 2, 1},
  };
  // A key with a character of its own arrives as that character with special 0, as tab does with
  // 9. Shift turns tab into kVXKeyBackTab with special 1. The function key sends the character
  // 0x10, and its key code 99 is what makes it F3, the first function key plus 2.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    gSeen.clear();
    ASSERT_EQ(StandinPostKey(c.character, c.keyCode, c.modifiers), noErr);
    RunEvents();
    // One key press must give exactly one event, and nothing else may reach the window.
    ASSERT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventKey}));
    EXPECT_EQ(gSeen.back().event.key.key, c.key);
    EXPECT_EQ(gSeen.back().event.key.special, c.special);
    EXPECT_EQ(gSeen.back().event.key.shift, (c.modifiers & shiftKey) ? 1 : 0);
    EXPECT_EQ(gSeen.back().event.key.keyCode, c.keyCode);
  }
  // Backspace is 8 and forward delete 127; the clear key counts as a deletion as well.
  EXPECT_TRUE(VXIsDeletionKey(8) && VXIsDeletionKey(127) && VXIsDeletionKey(kVXKeyClear));
  EXPECT_FALSE(VXIsDeletionKey('a'));
}

TEST_F(EventsTest, CommandKeysReachTheWindowOnlyAsCommandPeriodAndHotKeysNeedAModifier) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  // A command key no menu claims reaches no window, but command-period does.
  gSeen.clear();
  // Both keys are posted before the events run, so a command-K that got through would be a second
  // entry in the list checked below.
  ASSERT_EQ(StandinPostKey('k', 40, cmdKey), noErr);
  ASSERT_EQ(StandinPostKey('.', 47, cmdKey), noErr);
  RunEvents();
  ASSERT_EQ(SeenKinds(w->id), (std::vector<int>{kVXEventKey}));
  EXPECT_EQ(gSeen[0].event.key.key, '.');
  EXPECT_EQ(gSeen[0].event.key.modifiers, kVXModifierCommand);

  static const struct {
    uint16_t key;
    uint32_t modifiers;
    uint16_t id;
    VXErrorCode expected;
  } kRegistrations[] = {
      {40, 0, 7, paramErr},                    // no modifier
      {40, kVXModifierCommand, 0, paramErr},   // no id
      {40, kVXModifierControl, 9, noErr},
      {40, kVXModifierControl | 0x100, 10, noErr}, // bits outside 0x63 are dropped: the same key
  };
  // The order of the rows matters. The last one, with 0x100 masked off, is the same key and
  // modifier as the one before it.
  for (const auto &r : kRegistrations)
    EXPECT_EQ(VXRegisterHotKey(r.key, r.modifiers, r.id), r.expected);
  ASSERT_NE(FindRegistredHotKey(40, kVXModifierControl), nullptr);
  // An id of 10 and not 9 shows that the second registration replaced the first one's id.
  EXPECT_EQ(FindRegistredHotKey(40, kVXModifierControl)->id, 10);
}

TEST_F(EventsTest, AWindowDestroyedInsideItsOwnHandlerLeavesNothingBehind) {
  // Taken before the first window exists, as the base for the count at the end of the test.
  int64_t live = CountLiveAllocations();
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  int32_t id = w->id;
  // The script names the window by id, which stays usable for the checks after the window is gone.
  gScript.window = id;
  gScript.destroyOn = kVXEventMouseDown;
  ASSERT_EQ(StandinClick(inside(w, 40, 40), 0), noErr);
  RunEvents(); // the mouse-up finds no window and no record to send it to
  EXPECT_EQ(VXGetWindowFromId(id), nullptr);
  EXPECT_EQ(_mx.mouseDownWindow, nullptr);
  EXPECT_EQ(_mx.windowList, nullptr);
  // The window died in the middle of a dispatch, and the depth must still come back to 0, since
  // queued work waits for the dispatch to unwind.
  EXPECT_EQ(app_->dispatchDepth, 0);
  EXPECT_TRUE(StandinWindows().empty());
  EXPECT_EQ(SeenKinds(id).back(), kVXEventDestroy);

  // A close request the handler leaves is the default handler's: the
  // window goes; one it claims leaves the window open.
  VXWindow *kept = OpenDocument();
  ASSERT_NE(kept, nullptr);
  gScript = {kept->id, 0xFF, kVXEventClose};
  ASSERT_EQ(StandinPostWindowEvent(kept->cxWindow->window, kEventWindowClose), noErr);
  RunEvents();
  EXPECT_EQ(VXGetWindowFromId(kept->id), kept);
  // With the script emptied, the same request to the same window goes unclaimed, so the script is
  // the only difference between the two outcomes.
  gScript = {};
  ASSERT_EQ(StandinPostWindowEvent(kept->cxWindow->window, kEventWindowClose), noErr);
  RunEvents();
  EXPECT_EQ(VXGetFirstWindow(), nullptr);
  // The framework is reset before counting, so that what it still holds is not taken for a leak.
  // The comparison leaves room for 8 allocations.
  VXTestResetFramework();
  EXPECT_LE(CountLiveAllocations(), live + 8) << "window records were left allocated";
}

TEST_F(EventsTest, ChildWindowsDieBeforeTheirParentAndTheCurrentWindowMoves) {
  VXWindow *doc = OpenDocument();
  VXWindow *other = OpenDocument({100, 500, 300, 800});
  ASSERT_TRUE(doc && other);
  Rect r = {10, 10, 60, 110};
  VXWindow *child = VXCreateChildWindow(5, 0, 0, doc, &r, nullptr, recordingHandler);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->parent, doc);
  EXPECT_EQ(VXGetFirstChild(doc), child);
  EXPECT_TRUE(VXIsChildWindow(child, doc));
  EXPECT_FALSE(VXIsWindowVisible(child, 1)) << "children are created hidden";
  EXPECT_EQ(VXGetTopParent(child), doc);
  // The parent has to be the current window, or its end would not force a new choice.
  VXMakeWindowCurrent(doc);
  gSeen.clear();
  // Destroying the parent takes the child with it, so both ids are copied while the windows still
  // exist.
  int32_t childId = child->id, docId = doc->id;
  VXDestroyWindow(doc);
  ASSERT_GE(gSeen.size(), 2u);
  // The list was cleared just before, so the child's destroy event must be the very first thing
  // recorded and the parent's the second.
  EXPECT_EQ(gSeen[0].window, childId);
  EXPECT_EQ(gSeen[0].kind, kVXEventDestroy);
  EXPECT_EQ(gSeen[1].window, docId);
  EXPECT_EQ(gSeen[1].kind, kVXEventDestroy);
  EXPECT_EQ(VXGetWindowFromId(childId), nullptr);
  EXPECT_EQ(_vx.currentWindow, other) << "the first visible document becomes current";
}

TEST_F(EventsTest, StylesAreValidatedByClass) {
  static const struct {
    uint8_t windowClass, style, expected;
  } kCases[] = {
      {kVXClassDialog, 7, 2}, {kVXClassDialog, 3, 3}, {kVXClassChild, 5, 5}, {kVXClassChild, 2, 0},
      {kVXClassDividedChild, 4, 0}, {kVXClassGeneric, 5, 5}, {kVXClassGeneric, 1, 4}, {kVXClassDocument, 3, 0},
  };
  // An accepted style comes back unchanged, as 3 does for a dialog and 5 for a child. A refused
  // one becomes the default of its class: 7 gives 2 for a dialog, 1 gives 4 for a generic window,
  // and 2 gives 0 for a child.
  for (const auto &c : kCases)
    EXPECT_EQ(ValidateWindowStyle(c.windowClass, c.style), c.expected)
        << int(c.windowClass) << "/" << int(c.style);
}

} // namespace

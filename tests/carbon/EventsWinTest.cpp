// EventsWinTest.cpp - Win32 input under Wine: window messages become classic and Carbon events, paints become updates, moves and sizes become bounds-changed events, and the frame's close box asks the quit procedure.
#include "tests/carbon/WinWindowFixture.h"

#include "carbon/Controls.h"
#include "carbon/core/CarbonTest.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sends real Win32 messages to a live window and checks which classic or Carbon events come out.
// Posted messages need the pump to run before their events can be read, while sent messages and
// direct layer calls have taken effect when they return. The queue is shared by all tests in the
// process, so it is emptied before and after each one. Tests that change wider state, such as the
// keyboard state, the clock or the quit procedure, put it back themselves.
class EventsWin : public WinWindowTest {
protected:
  void SetUp() override {
    WinWindowTest::SetUp();
    // Pumping comes before the reset: messages left over from creating the window turn into events
    // here and are then thrown away, instead of showing up in the middle of a test.
    PumpAWhile();
    VDRResetEventQueue();
    // The queue's initial mask leaves out key-ups, which the key test expects to see.
    SetEventMask(everyEvent);
  }
  void TearDown() override {
    VDRResetEventQueue();
    WinWindowTest::TearDown();
  }

  // The queued input events, oldest first, as (what, message).
  static std::vector<std::pair<int, uintptr_t>> drain() {
    std::vector<std::pair<int, uintptr_t>> events;
    EventRecord r;
    // Only input kinds are taken, so update, activate, suspend and high-level events stay pending
    // and do not disturb the comparisons.
    while (VDRFindQueuedEvent(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask |
                                  mouseWheelMask,
                              &r, 0, false, true))
      events.push_back({r.what, r.message});
    return events;
  }

  void post(UINT msg, WPARAM wParam, LPARAM lParam = 0) {
    PostMessageA(hwnd(), msg, wParam, lParam);
  }

  static std::vector<std::pair<int, uintptr_t>> drainAfterPump(size_t expected) {
    std::vector<std::pair<int, uintptr_t>> events;
    // Events are gathered over several pump rounds because the messages need not all arrive in
    // one. PumpUntil's result is ignored, so a shortfall shows in the caller's comparison. Pumping
    // stops once the expected number is reached, so a surplus event arriving later goes unseen.
    PumpUntil([&] {
      auto more = drain();
      events.insert(events.end(), more.begin(), more.end());
      return events.size() >= expected;
    });
    return events;
  }
};

using Events = std::vector<std::pair<int, uintptr_t>>;

TEST_F(EventsWin, MouseButtonMessagesPostMouseEventsOfTheirButton) {
  post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  post(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  post(WM_MBUTTONUP, 0, MAKELPARAM(10, 10));
  Events got = drainAfterPump(4);
  // The classic message carries the button number: 0 for left, 1 for right and 2 for middle.
  Events want = {{mouseDown, 0}, {mouseUp, 0}, {mouseDown, 1}, {mouseUp, 2}};
  EXPECT_EQ(got, want);
}

TEST_F(EventsWin, KeysPostKeyDownAutoKeyAndKeyUp) {
  // These messages all have an lParam of 0, without the previous-state bit Windows sets on a
  // repeat, so the second key-down has to be recognised as autoKey from the one before it.
  post(WM_KEYDOWN, VK_LEFT);
  post(WM_KEYDOWN, VK_LEFT); // held: the repeat
  post(WM_KEYUP, VK_LEFT);
  post(WM_KEYDOWN, VK_SHIFT); // posts nothing: it waits for a character
  post(WM_CHAR, 'a');
  Events got = drainAfterPump(4);
  // The message holds the virtual key in bits 8 to 15 and the character in the low byte. VK_LEFT
  // is 0x25 and has no character, giving 0x2500; an 'a' on the A key gives 0x4161.
  uintptr_t left = uintptr_t(VK_LEFT) << 8;
  uintptr_t a = (uintptr_t(VkKeyScanA('a') & 0xFF) << 8) | 'a';
  Events want = {{keyDown, left}, {autoKey, left}, {keyUp, left}, {keyDown, a}};
  EXPECT_EQ(got, want);
}

TEST_F(EventsWin, TheWheelPostsItsDelta) {
  // The delta sits in the high word as 0xFF88. It has to be sign-extended to the full width of the
  // message, or it would read back as 65416 instead of -120.
  post(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  Events got = drainAfterPump(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, mouseWheelEvt);
  EXPECT_EQ(intptr_t(got[0].second), -120);
}

TEST_F(EventsWin, ReceiveNextEventTurnsAPressIntoACarbonEvent) {
  post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EventTypeSpec spec = {kEventClassMouse, 1};
  EventRef event = nullptr;
  OSStatus err = eventLoopTimedOutErr;
  // A timeout of 0 makes each attempt return at once, so the pump runs between attempts until the
  // press has arrived.
  PumpUntil([&] { return (err = ReceiveNextEvent(1, &spec, 0, true, &event)) == noErr; });
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(GetEventClass(event), kEventClassMouse);
  UInt16 button = 0;
  EXPECT_EQ(GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr,
                              sizeof button, nullptr, &button),
            noErr);
  // Carbon numbers buttons from 1, so the press that is message 0 in the classic queue is button 1
  // here.
  EXPECT_EQ(button, 1) << "the primary button";
  ReleaseEvent(event);
  // No release is posted after the press, so any mouse capture it took has to be let go here.
  ReleaseCapture();
}

TEST_F(EventsWin, ATimeOutOfZeroAnswersAtOnceWithoutWaiting) {
  // Clearing the counters first leaves out waits made during set-up. A count of zero then shows
  // that the call did not block at all, which an elapsed time could not prove.
  VDRTestResetWaitStats();
  EventTypeSpec spec = {kEventClassKeyboard, 1};
  EventRef event = nullptr;
  EXPECT_EQ(ReceiveNextEvent(1, &spec, 0, true, &event), eventLoopTimedOutErr);
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(VDRTestGetWaitStats().waits, 0);
}

TEST_F(EventsWin, AWaitLastsItsLimitAndEndsWhenInputArrives) {
  EventTypeSpec spec = {kEventClassKeyboard, 1};
  EventRef event = nullptr;
  DWORD start = GetTickCount();
  EXPECT_EQ(ReceiveNextEvent(1, &spec, 0.2, true, &event), eventLoopTimedOutErr);
  DWORD waited = GetTickCount() - start;
  // The lower bound is 10 ms under the 200 ms limit because GetTickCount advances in coarse steps.
  // The upper bound is loose so that a slow machine still passes.
  EXPECT_GE(waited, 190u);
  EXPECT_LT(waited, 10000u);

  // A key posted from another thread meanwhile ends a long wait.
  HANDLE poster = CreateThread(
      nullptr, 0,
      [](void *target) -> DWORD {
        // The pause gives the main thread time to enter its wait, so the key has to wake it and is
        // not simply found waiting.
        Sleep(100);
        PostMessageA(static_cast<HWND>(target), WM_CHAR, 'w', 0);
        return 0;
      },
      hwnd(), 0, nullptr);
  ASSERT_NE(poster, nullptr);
  start = GetTickCount();
  ASSERT_EQ(ReceiveNextEvent(1, &spec, 60, true, &event), noErr);
  // Half of the 60 s limit is enough to show that the key ended the wait and not the timeout.
  EXPECT_LT(GetTickCount() - start, 30000u);
  char character = 0;
  EXPECT_EQ(GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character),
            noErr);
  EXPECT_EQ(character, 'w');
  ReleaseEvent(event);
  WaitForSingleObject(poster, INFINITE);
  CloseHandle(poster);
}

TEST_F(EventsWin, AWin32PaintBecomesAnUpdateOfTheWindow) {
  // An empty update clears whatever was pending from showing the window, so the update found below
  // can only come from the InvalidateRect.
  BeginUpdate(window);
  EndUpdate(window);
  InvalidateRect(hwnd(), nullptr, FALSE);
  EventRecord r{};
  ASSERT_TRUE(PumpUntil([&] { return EventAvail(updateMask, &r) != 0; }));
  EXPECT_EQ(r.what, updateEvt);
  EXPECT_EQ(r.message, reinterpret_cast<uintptr_t>(window));
  BeginUpdate(window);
  EndUpdate(window);
  EXPECT_FALSE(VDRCollectUpdateRgn(window));
}

TEST_F(EventsWin, TheEventSourceFindsAnUpdateFromEitherSideWithoutThePump) {
  BeginUpdate(window);
  EndUpdate(window);
  EventRecord r{};
  // Neither side has anything: no update, and the source looks no further.
  EXPECT_FALSE(VDRGetNextEventCore(updateMask, &r, nullptr, false, false));

  // Win32's invalid area, before any paint message was taken.
  RECT area = {2, 2, 12, 12};
  // Nothing is pumped between this and the lookup, so the source has to ask Windows for the
  // invalid area itself. The lookup only looks: the update stays pending until BeginUpdate and
  // EndUpdate clear it.
  InvalidateRect(hwnd(), &area, FALSE);
  ASSERT_TRUE(VDRGetNextEventCore(updateMask, &r, nullptr, false, false));
  EXPECT_EQ(r.what, updateEvt);
  EXPECT_EQ(r.message, reinterpret_cast<uintptr_t>(window));
  BeginUpdate(window);
  EndUpdate(window);
  EXPECT_FALSE(VDRGetNextEventCore(updateMask, &r, nullptr, false, false));

  // The record's own update region.
  Rect local = {3, 3, 9, 9};
  InvalWindowRect(window, &local);
  ASSERT_TRUE(VDRGetNextEventCore(updateMask, &r, nullptr, false, false));
  EXPECT_EQ(r.message, reinterpret_cast<uintptr_t>(window));
  BeginUpdate(window);
  EndUpdate(window);
  EXPECT_FALSE(VDRGetNextEventCore(updateMask, &r, nullptr, false, false));
}

// Records the attributes of each bounds change it is sent. It answers eventNotHandledErr so that
// the event still goes on to other handlers, and the window behaves as if nobody were listening.
struct BoundsLog {
  std::vector<UInt32> attributes;
  static OSStatus handler(EventHandlerCallRef, EventRef event, void *data) {
    if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == 27) {
      UInt32 attr = 0;
      GetEventParameter(event, 0x61747472, 0x6D61676E, nullptr, sizeof attr, nullptr, &attr);
      static_cast<BoundsLog *>(data)->attributes.push_back(attr);
    }
    return eventNotHandledErr;
  }
};

TEST_F(EventsWin, MovingAndSizingSendBoundsChangedEvents) {
  BoundsLog log;
  EventHandlerRef ref = nullptr;
  EventTypeSpec spec = {kEventClassWindow, 27};
  ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), BoundsLog::handler, 1, &spec, &log,
                                &ref),
            noErr);
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  OffsetRect(&content, 10, 5);
  EXPECT_EQ(SetWindowBounds(window, kWindowContentRgn, &content), noErr);
  // There is no pumping before this check: the event has to be sent from inside SetWindowBounds,
  // and exactly once per call.
  ASSERT_EQ(log.attributes.size(), 1u);
  EXPECT_EQ(log.attributes[0], 8u) << "origin changed only";
  // Moving only the right edge keeps the origin, so this change must be reported as a size change
  // alone.
  content.right += 20;
  SetWindowBounds(window, kWindowContentRgn, &content);
  ASSERT_EQ(log.attributes.size(), 2u);
  EXPECT_EQ(log.attributes[1], 4u) << "size changed only";
  // The handler holds a pointer to the local log, so it must be removed before the test returns.
  RemoveEventHandler(ref);
}

TEST_F(EventsWin, TheSystemCloseCommandClosesAWindowWithTheStandardHandler) {
  Rect bounds = {60, 300, 120, 400};
  WindowRef doc = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass,
                            kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute, &bounds, &doc),
            noErr);
  // SendMessageA returns only after the window procedure has run, so the window is already gone at
  // the next line. The standard handler disposes of it, so the test must not dispose of doc again.
  SendMessageA(VDRHwndOf(VDRWin(doc)), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsValidWindowPtr(doc));
}

// The quit procedure takes no arguments, so its call count and its answer have to be kept in
// globals.
int gQuitCalls = 0;
Boolean gQuitAnswer = false;
Boolean countingQuit() {
  ++gQuitCalls;
  return gQuitAnswer;
}

TEST_F(EventsWin, TheFramesCloseBoxAsksTheQuitProcedureAndKeepsTheFrame) {
  gQuitCalls = 0;
  VDRSetQuitProc(countingQuit);
  HWND frame = VDRGetFrameWindow();
  // The answer is still false here, so the close box asks once and the frame stays.
  SendMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(gQuitCalls, 1);
  EXPECT_TRUE(IsWindow(frame));
  gQuitAnswer = true;
  // Unlike the close box, the end-session query passes the procedure's answer straight back to
  // Windows, once as TRUE and once as FALSE.
  EXPECT_EQ(SendMessageA(frame, WM_QUERYENDSESSION, 0, 0), TRUE);
  gQuitAnswer = false;
  EXPECT_EQ(SendMessageA(frame, WM_QUERYENDSESSION, 0, 0), FALSE);
  VDRSetQuitProc(nullptr);
}

TEST_F(EventsWin, DroppedFilesBecomeOneHighLevelEventEach) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::vector<std::string> names;
  for (const char *n : {"drop-a.txt", "drop-b.txt", "drop-c.txt"}) {
    std::string path = std::string(dir) + n;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    names.push_back(path);
  }
  // A drop as the shell hands it over: DROPFILES, then the names.
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string &n : names)
    bytes += n.size() + 1;
  // The size covers the header, each name with its zero and one more zero that ends the list. GHND
  // clears the block, so that last zero needs no write, and the header's fWide stays 0, which
  // marks the names as ANSI.
  HGLOBAL drop = GlobalAlloc(GHND, bytes);
  auto *files = static_cast<DROPFILES *>(GlobalLock(drop));
  // pFiles is the offset from the start of the block to the first name, so the names must begin
  // right after the header.
  files->pFiles = sizeof(DROPFILES);
  char *at = reinterpret_cast<char *>(files + 1);
  for (const std::string &n : names) {
    std::memcpy(at, n.c_str(), n.size() + 1);
    at += n.size() + 1;
  }
  GlobalUnlock(drop);
  VDRSetWindowFileDrop(nullptr, true);
  VDRCallDropProc(nullptr, HDROP(drop));
  VDRSetWindowFileDrop(nullptr, false);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    auto *e = reinterpret_cast<VDRAppEventElem *>(r.message);
    EXPECT_EQ(e->kind, 3);
    auto *data = static_cast<const unsigned char *>(VDRAppEventData(e));
    UInt16 index = 0, count = 0;
    // The data is a pointer-sized field, a 2-byte index, a 2-byte count and then the path. In a
    // 64-bit build those last three start at bytes 8, 10 and 12.
    std::memcpy(&index, data + sizeof(void *), 2);
    std::memcpy(&count, data + sizeof(void *) + 2, 2);
    EXPECT_EQ(index, k);
    EXPECT_EQ(count, 3);
    const char *path = reinterpret_cast<const char *>(data + sizeof(void *) + 4);
    // Case is ignored because Windows file names are not case-sensitive and the path may come back
    // spelled differently.
    EXPECT_EQ(_stricmp(path, names[size_t(k)].c_str()), 0) << path;
  }
  for (const std::string &n : names)
    DeleteFileA(n.c_str());
}

TEST_F(EventsWin, StillDownEndsOnceTheReleaseIsQueued) {
  post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  post(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  // StillDown only looks at the queue: it turns false when the release is queued but leaves it
  // there, so WaitMouseUp can still take it.
  EXPECT_TRUE(PumpUntil([] { return !StillDown(0); }));
  EXPECT_TRUE(WaitMouseUp(0)) << "the queued release is taken";
  ReleaseCapture();
}

TEST_F(EventsWin, ActivatingADocumentPostsAnActivateEvent) {
  // The window may already be active from set-up. Forgetting that and clearing the flag makes the
  // next call a real change, which is what posts the event.
  VDRForgetWindowActivation(window);
  VDRWin(window)->active = false;
  VDRSetWindowActive(hwnd(), true);
  EventRecord r{};
  ASSERT_TRUE(GetNextEvent(activMask, &r));
  EXPECT_EQ(r.what, activateEvt);
  EXPECT_EQ(r.message, reinterpret_cast<uintptr_t>(window));
  EXPECT_TRUE(r.modifiers & activeFlag);
  VDRSetWindowActive(hwnd(), false);
  VDRSetWindowActive(hwnd(), true);
  EXPECT_FALSE(GetNextEvent(activMask, &r)) << "a loss and a gain before any read cancel";
}

TEST_F(EventsWin, DeactivatingTheApplicationHidesFloatingWindowsUntilItReturns) {
  Rect bounds = {60, 320, 120, 420};
  WindowRef floating = nullptr;
  ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowCloseBoxAttribute, &bounds, &floating), noErr);
  ShowWindow(floating);
  ASSERT_TRUE(IsWindowVisible(floating));
  SendMessageA(VDRGetFrameWindow(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(floating));
  EventRecord r{};
  ASSERT_TRUE(GetNextEvent(osMask, &r));
  EXPECT_EQ(r.message >> 24, suspendResumeMessage);
  EXPECT_EQ(r.message & resumeFlag, 0u) << "a suspend";
  SendMessageA(VDRGetFrameWindow(), WM_ACTIVATEAPP, TRUE, 0);
  // The resume has to show the window again by itself, as the test makes no second ShowWindow
  // call.
  EXPECT_TRUE(IsWindowVisible(floating));
  ASSERT_TRUE(GetNextEvent(osMask, &r));
  EXPECT_EQ(r.message & resumeFlag, 1u) << "a resume";
  DisposeWindow(floating);
}

TEST_F(EventsWin, TicksKeepCountingPastTwoToThe31Milliseconds) {
  VDRTestUseClock(true);
  // 2147483.648 s at 60 ticks a second is 128849018 whole ticks, and the ten extra seconds add
  // 600, so a count that went on running is well above the bound.
  VDRTestAdvanceClock(2147483.648 + 10.0); // 2^31 ms and ten seconds
  UInt32 late = TickCount();
  EXPECT_GT(late, 128849018u) << "the count no longer sticks at 2^31 ms";
  VDRTestAdvanceClock(1.0);
  EXPECT_EQ(UInt32(TickCount() - late), 60u);
  // The fixture's TearDown does not switch the clock back, so the test returns to real time itself
  // for the tests that follow.
  VDRTestResetEvents();
  VDRTestUseClock(false);
}

TEST_F(EventsWin, EventsWithParametersTakeTheirTypesFromTheTable) {
  // The count is pinned, so adding or removing a table entry means changing this number as well.
  EXPECT_EQ(VDRParamNamesCount(), 51);
  WindowRef w = window;
  SInt16 index = 2, count = 3;
  UInt32 kind = 3;
  // The list is pairs of a name and a pointer, ended by 0. No type or size is passed, so each
  // variable must have the size the table gives for its name; a smaller one would be read past its
  // end.
  EventRef e = VDRCreateEventWithParams(0x65707063, 1, 0, nullptr, 0x44727049, &index, 0x44727043,
                                        &count, 0x65767469, &kind, kEventParamWindowRef, &w, 0);
  ASSERT_NE(e, nullptr);
  SInt16 gotIndex = 0;
  EventParamType type = 0;
  ByteCount size = 0;
  EXPECT_EQ(GetEventParameter(e, 0x44727049, typeWildCard, &type, sizeof gotIndex, &size, &gotIndex),
            noErr);
  EXPECT_EQ(gotIndex, 2);
  EXPECT_EQ(size, 2u);
  WindowRef gotWindow = nullptr;
  EXPECT_EQ(GetEventParameter(e, kEventParamWindowRef, typeWindowRef, nullptr, sizeof gotWindow,
                              &size, &gotWindow),
            noErr);
  EXPECT_EQ(gotWindow, window);
  EXPECT_EQ(size, sizeof(void *)) << "a window parameter is pointer-sized";
  ReleaseEvent(e);
}

TEST_F(EventsWin, CtrlWithADigitGivesTheDigitAndCtrlWithALetterItsControlCharacter) {
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE held[256];
  std::memcpy(held, keys, sizeof held);
  // Posted messages do not change the thread's key state, so Ctrl has to be set as held by hand;
  // 0x80 is the bit for a key that is down.
  held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
  SetKeyboardState(held);
  post(WM_KEYDOWN, '1', 0x00020001);
  post(WM_KEYDOWN, 'A', 0x001E0001);
  Events got = drainAfterPump(2);
  // The real key state goes back before the assertions, so a failure cannot leave Ctrl held for
  // later tests.
  SetKeyboardState(keys);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second & 0xFF, uintptr_t('1'));
  EXPECT_EQ(got[1].second & 0xFF, 1u) << "Ctrl-A";
}

TEST_F(EventsWin, KeysForAControlTheLayerDoesNotRunNativelyGoToItsWindow) {
  Rect bounds = {10, 10, 30, 100};
  ControlRef push = NewControl(window, &bounds, nullptr, true, 0, 0, 1, pushButProc, nullptr);
  ASSERT_NE(push, nullptr);
  VDRControl *c = VDRLookupControl(push);
  PostMessageA(c->hwnd, WM_CHAR, 'x', 0x002D0001); // a native button keeps it
  PumpAWhile();
  EXPECT_TRUE(drain().empty());
  // Without the native flag, the same kind of message to the same child window must reach the
  // classic queue. The flag is set again before DisposeControl, and the assertions wait until
  // after that clean-up.
  c->flags &= UInt8(~kVDRControlNative);
  PostMessageA(c->hwnd, WM_CHAR, 'y', 0x00150001);
  Events got = drainAfterPump(1);
  c->flags |= kVDRControlNative;
  DisposeControl(push);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, keyDown);
  EXPECT_EQ(got[0].second & 0xFF, uintptr_t('y'));
}

// Keeps the last control and part hit and counts the window's content clicks. Answering noErr
// marks the event as handled, so it goes no further for the two kinds it listens to.
struct ClickLog {
  ControlRef control = nullptr;
  ControlPartCode part = 0;
  int contentClicks = 0;
  static OSStatus handler(EventHandlerCallRef, EventRef event, void *data) {
    auto *log = static_cast<ClickLog *>(data);
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == 13) {
      GetEventParameter(event, kEventParamControlRef, typeControlRef, nullptr, sizeof log->control,
                        nullptr, &log->control);
      GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr,
                        sizeof log->part, nullptr, &log->part);
      return noErr;
    }
    if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == 85) {
      ++log->contentClicks;
      return noErr;
    }
    return eventNotHandledErr;
  }
};

TEST_F(EventsWin, AContentClickOnAControlReachesTheControlAndElsewhereTheWindow) {
  KeepFrameOnTop();
  InstallStandardEventHandler(GetWindowEventTarget(window));
  Rect bounds = {20, 20, 44, 120};
  // The title is a Pascal string: the first byte, 2, is its length.
  ControlRef button = NewControl(window, &bounds, reinterpret_cast<ConstStr255Param>("\x02OK"), true,
                                 0, 0, 1, pushButProc, nullptr);
  ASSERT_NE(button, nullptr);
  VDRWin(window)->active = true;
  ClickLog log;
  EventHandlerRef ref = nullptr;
  EventTypeSpec specs[] = {{kEventClassControl, 13}, {kEventClassWindow, 85}};
  ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), ClickLog::handler, 2, specs, &log, &ref),
            noErr);
  auto click = [&](SInt16 h, SInt16 v) {
    // A Point stores the vertical coordinate first, so the arguments are swapped here.
    // LocalToGlobal converts from the current port, which is why the window's port is set before
    // it.
    Point where = {v, h};
    SetPortWindowPort(window);
    LocalToGlobal(&where);
    UInt16 primary = 1;
    UInt32 modifiers = 0;
    EventRef e = VDRCreateEventWithParams(kEventClassMouse, 1, 0, nullptr, kEventParamMouseLocation,
                                          &where, kEventParamMouseButton, &primary,
                                          kEventParamKeyModifiers, &modifiers, 0);
    ASSERT_NE(e, nullptr);
    SendEventToEventTarget(e, GetEventDispatcherTarget());
    ReleaseEvent(e);
  };
  // The button spans 20 to 120 across and 20 to 44 down, so (60, 30) hits it and (150, 100) lies
  // outside.
  click(60, 30);
  EXPECT_EQ(log.control, button);
  EXPECT_NE(log.part, kControlNoPart);
  click(150, 100);
  // A count of 1 after both clicks also shows that the click on the button did not reach the
  // window as a content click.
  EXPECT_EQ(log.contentClicks, 1);
  RemoveEventHandler(ref);
}

TEST_F(EventsWin, DelayWaitsItsTicks) {
  UInt32 start = TickCount(), end = 0;
  Delay(6, &end);
  // The unsigned difference stays right even if the tick count wraps during the delay.
  EXPECT_GE(UInt32(end - start), 6u);
  EXPECT_GT(GetDblTime(), 0u);
  EXPECT_GT(GetCaretTime(), 0u);
}

TEST_F(EventsWin, DoubleClickAndCaretTimesAreTheUsersInTicks) {
  // These settings belong to the whole user session and not to the test, so the old values are
  // kept and put back at the end.
  const UINT dbl = GetDoubleClickTime(), caret = GetCaretBlinkTime();
  ASSERT_TRUE(SetDoubleClickTime(600));
  ASSERT_TRUE(SetCaretBlinkTime(250));
  // Milliseconds become ticks at 60 a second: 600 ms give 36 and 250 ms give 15.
  EXPECT_EQ(GetDblTime(), 36u);
  EXPECT_EQ(GetCaretTime(), 15u);
  (void)SetDoubleClickTime(dbl);
  (void)SetCaretBlinkTime(caret);
  // Multiplying by 6/100 is the same conversion, and MulDiv rounds to the nearest tick: 530 ms
  // give 31.8, so 32. The match also shows that the time follows a changed setting.
  EXPECT_EQ(GetCaretTime(), UInt32(MulDiv(int(caret), 6, 100)));
}

} // namespace

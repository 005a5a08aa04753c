// ControlsWinTest.cpp - native Win32 controls: their set-up, scroll bar
// ranges, check box styles, data, custom highlighting, the topmost control
// under a point, notifications, keys, the focus walk and the picture the
// controls leave in their window.
#include "carbon/Controls.h"

#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"
#include "tests/carbon/PascalText.h"
#include "tests/carbon/WinPng.h"
#include "tests/support/TestInput.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

// The native window of a control (the record's third field).
HWND hwndOf(ControlRef control) { return reinterpret_cast<HWND *>(control)[2]; }

// What the window's client area shows, written as the test picture name.
void capture(WindowRef window, wintest::Canvas &canvas, const char *name) {
  HWND client = VDRHwndOf(reinterpret_cast<VDRWindow *>(window));
  HDC dc = GetDC(client);
  BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), dc, 0, 0, SRCCOPY);
  ReleaseDC(client, dc);
  EXPECT_TRUE(canvas.writePng(TestPicturePath(name)));
}

class ControlsWin : public ::testing::Test {
protected:
  void SetUp() override {
    Rect bounds = {80, 80, 320, 440};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    ShowWindow(window);
    SelectWindow(window);
    FlushEvents(everyEvent, 0);
  }
  void TearDown() override {
    DisposeWindow(window);
    FlushEvents(everyEvent, 0);
  }
  ControlRef make(SInt16 procID, Rect bounds, SInt16 value = 0, SInt16 minimum = 0,
                  SInt16 maximum = 1, const char *title = "Button") {
    ControlRef control =
        NewControl(window, &bounds, Pascal(title), true, value, minimum, maximum, procID, nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }
  WindowRef window = nullptr;
};

TEST_F(ControlsWin, AScrollBarKeepsItsPageInTheWin32Range) {
  ControlRef bar = make(scrollBarProc, Rect{10, 10, 26, 200}, 0, 0, 100);
  SetControlViewSize(bar, 10);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(hwndOf(bar), SB_CTL, &si));
  EXPECT_EQ(si.nMax, 110);
  EXPECT_EQ(si.nPage, 11u);
  EXPECT_EQ(GetControl32BitMaximum(bar), 100);
  SetControl32BitValue(bar, 1000);
  EXPECT_EQ(GetControl32BitValue(bar), 100);
  EXPECT_FALSE(GetWindowLongA(hwndOf(bar), GWL_STYLE) & SBS_VERT); // wider than tall

  // An empty range disables it; a range again makes its window anew.
  SetControl32BitMaximum(bar, 0);
  EXPECT_FALSE(IsControlActive(bar));
  HWND before = hwndOf(bar);
  SetControl32BitMaximum(bar, 50);
  EXPECT_TRUE(IsControlActive(bar));
  EXPECT_NE(hwndOf(bar), before);
  EXPECT_EQ(GetControl32BitMaximum(bar), 50);
  EXPECT_EQ(GetControlViewSize(bar), 10);

  // Taller than wide: the scroll bar becomes vertical with the same values.
  SetControl32BitValue(bar, 20);
  SizeControl(bar, 16, 150);
  EXPECT_TRUE(GetWindowLongA(hwndOf(bar), GWL_STYLE) & SBS_VERT);
  EXPECT_EQ(GetControl32BitValue(bar), 20);
  EXPECT_EQ(GetControl32BitMaximum(bar), 50);
  EXPECT_EQ(GetControlViewSize(bar), 10);
}

TEST_F(ControlsWin, ACheckBoxWithMaximumFiveIsThreeState) {
  ControlRef box = make(checkBoxProc, Rect{10, 10, 30, 150}, 0, 0, 5);
  EXPECT_EQ(GetWindowLongA(hwndOf(box), GWL_STYLE) & 0xF, BS_3STATE);
  EXPECT_EQ(GetControl32BitMaximum(box), 2);
  SetControl32BitValue(box, 2);
  EXPECT_EQ(GetControl32BitValue(box), 2);
  SetControl32BitMaximum(box, 1);
  EXPECT_EQ(GetControl32BitValue(box), 1); // mixed becomes on
  EXPECT_EQ(GetWindowLongA(hwndOf(box), GWL_STYLE) & 0xF, BS_CHECKBOX);
  UInt32 features = 0;
  GetControlFeatures(box, &features);
  EXPECT_EQ(features, 0x104u);
}

TEST_F(ControlsWin, DataTagsBelongToTheirKinds) {
  ControlRef push = make(pushButProc, Rect{10, 10, 30, 100});
  ControlRef box = make(checkBoxProc, Rect{40, 10, 60, 100});
  ControlRef text = make(kControlStaticTextProc, Rect{70, 10, 90, 200});
  const UInt8 yes = 1;
  EXPECT_EQ(SetControlData(push, 0, 0x64666C74, 1, &yes), noErr); // 'dflt'
  EXPECT_EQ(GetWindowLongA(hwndOf(push), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  UInt8 isDefault = 0;
  Size got = 0;
  EXPECT_EQ(GetControlData(push, 0, 0x64666C74, 1, &isDefault, &got), noErr);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(isDefault, 1);
  const UInt8 no = 0;
  ASSERT_EQ(SetControlData(push, 0, 0x64666C74, 1, &no), noErr);
  EXPECT_EQ(GetControlData(push, 0, 0x64666C74, 1, &isDefault, &got), noErr);
  EXPECT_EQ(isDefault, 0);
  EXPECT_EQ(SetControlData(box, 0, 0x64666C74, 1, &yes), errDataNotSupported);
  EXPECT_EQ(GetControlData(box, 0, 0x64666C74, 1, &isDefault, &got), errDataNotSupported);
  ASSERT_EQ(SetControlData(text, 0, kControlStaticTextTextTag, 5, "Hello"), noErr);
  char buffer[8];
  Size size = 0;
  EXPECT_EQ(GetControlData(text, 0, kControlStaticTextTextTag, 4, buffer, &size), errDataSizeMismatch);
  EXPECT_EQ(size, 5);
  ControlFontStyleRec style = {};
  EXPECT_EQ(GetControlData(push, 0, kControlFontStyleTag, sizeof style, &style, &size), noErr);
  EXPECT_EQ(size, Size(sizeof style));
  ControlRef bar = make(scrollBarProc, Rect{100, 10, 116, 200}, 0, 0, 10);
  EXPECT_EQ(SetControlFontStyle(bar, &style), errDataNotSupported);
}

// A custom definition that answers only what the test asks of it.
SInt32 testDef(SInt16, ControlRef control, ControlDefProcMessage message, intptr_t param) {
  switch (message) {
  case testCntl: {
    Point pt = {SInt16(param >> 16), SInt16(param & 0xFFFF)};
    Rect bounds;
    GetControlBounds(control, &bounds);
    return PtInRect(pt, &bounds) ? 7 : 0;
  }
  case kControlMsgGetFeatures:
    return kControlSupportsFocus;
  case kControlMsgFocus:
    return param == kControlFocusNoPart ? 0 : 1; // one part, entered from either side
  default:
    return 0;
  }
}

ControlRef customControl(WindowRef window, Rect bounds) {
  ControlDefSpec spec = {};
  spec.defType = kControlDefProcPtr;
  spec.u.defProc = testDef;
  ControlRef control = nullptr;
  EXPECT_EQ(CreateCustomControl(window, &bounds, &spec, nullptr, &control), noErr);
  ShowControl(control);
  return control;
}

TEST_F(ControlsWin, InactiveHighlightThenNoneLeavesACustomControlActive) {
  ControlRef custom = customControl(window, Rect{10, 10, 40, 40});
  HiliteControl(custom, kControlInactivePart);
  EXPECT_FALSE(IsControlActive(custom));
  EXPECT_EQ(GetControlHilite(custom), 0);
  HiliteControl(custom, kControlNoPart);
  EXPECT_TRUE(IsControlActive(custom));
  EXPECT_EQ(GetControlHilite(custom), 0);
}

TEST_F(ControlsWin, TheTopmostControlUnderAPointIsFound) {
  ControlRef lower = make(pushButProc, Rect{10, 10, 40, 120}, 0, 0, 0, "Lower");
  ControlRef upper = make(pushButProc, Rect{20, 60, 50, 170}, 0, 0, 0, "Upper");
  // The topmost of the two native windows comes first among the children.
  HWND first = GetWindow(GetParent(hwndOf(lower)), GW_CHILD);
  while (first && first != hwndOf(lower) && first != hwndOf(upper))
    first = GetWindow(first, GW_HWNDNEXT);
  ControlRef topmost = first == hwndOf(upper) ? upper : lower;
  ControlPartCode part = 0;
  EXPECT_EQ(FindControlUnderMouse(Point{30, 80}, window, &part), topmost);
  EXPECT_EQ(part, 10);
  EXPECT_EQ(FindControlUnderMouse(Point{15, 20}, window, &part), lower);
  EXPECT_EQ(FindControlUnderMouse(Point{100, 300}, window, &part), nullptr);
  EXPECT_EQ(part, 0);
  // A custom control containing the point comes before any native one.
  ControlRef custom = customControl(window, Rect{25, 70, 35, 90});
  EXPECT_EQ(FindControlUnderMouse(Point{30, 80}, window, &part), custom);
  EXPECT_EQ(part, 7);
  EXPECT_FALSE(IsWindowVisible(hwndOf(lower))); // hidden again
}

TEST_F(ControlsWin, AnUntrackedClickOfAButtonIsASpaceKey) {
  ControlRef push = make(pushButProc, Rect{10, 10, 30, 100});
  VDRControl *record = reinterpret_cast<VDRControl *>(push);
  EventMask mask = GetEventMask();
  SetEventMask(everyEvent); // key-up events are not queued by default
  EXPECT_EQ(VDRControlNotification(record, BN_CLICKED), 1);
  SetEventMask(mask);
  EventRecord event = {};
  ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
  EXPECT_EQ(event.message & 0xFFFF, 0x2020u);
  ASSERT_TRUE(GetNextEvent(keyUpMask, &event));
  EXPECT_EQ(event.message & 0xFFFF, 0x2020u);
}

TEST_F(ControlsWin, KeysReachNativeControlsAsCharactersOrKeyCodes) {
  ControlRef bar = make(scrollBarProc, Rect{10, 10, 26, 200}, 0, 0, 100);
  ControlRef push = make(pushButProc, Rect{40, 10, 60, 100});
  EXPECT_EQ(HandleControlKey(bar, 0x30, 9, 0), 253);
  // The scroll bar got WM_CHAR 9, which goes to the focus walk as a key event.
  EventRecord event = {};
  ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
  EXPECT_EQ(event.message & 0xFF, 9u);
  EXPECT_EQ(HandleControlKey(bar, 0x35, 27, 0), 253); // Escape: the key code instead
  EXPECT_FALSE(GetNextEvent(keyDownMask, &event));
  EXPECT_EQ(HandleControlKey(push, 0x31, ' ', 0), 10); // buttons answer their part
}

TEST_F(ControlsWin, TheFocusWalkWrapsBothWays) {
  ControlRef a = make(pushButProc, Rect{10, 10, 30, 100}, 0, 0, 0, "A");
  ControlRef b = make(pushButProc, Rect{40, 10, 60, 100}, 0, 0, 0, "B");
  ControlRef c = make(pushButProc, Rect{70, 10, 90, 100}, 0, 0, 0, "C");
  ControlRef focus = nullptr;
  ASSERT_EQ(AdvanceKeyboardFocus(window), noErr); // nothing focused: the first
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, a);
  ASSERT_EQ(AdvanceKeyboardFocus(window), noErr);
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, b);
  ASSERT_EQ(SetKeyboardFocus(window, c, kControlFocusNextPart), noErr);
  ASSERT_EQ(AdvanceKeyboardFocus(window), noErr); // from the last to the first
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, a);
  ASSERT_EQ(ReverseKeyboardFocus(window), noErr); // from the first to the last
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, c);
  DeactivateControl(b);
  ASSERT_EQ(ReverseKeyboardFocus(window), noErr); // skips the inactive one
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, a);
  ASSERT_EQ(ClearKeyboardFocus(window), noErr);
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, nullptr);
}

TEST_F(ControlsWin, AWindowShownAgainGivesTheFocusBackToItsFocusControl) {
  ControlRef push = make(pushButProc, Rect{10, 10, 30, 100}, 0, 0, 0, "Focus");
  HideWindow(window);
  // Set while the window is hidden and inactive: the record takes it, the
  // Win32 focus does not.
  ASSERT_EQ(SetKeyboardFocus(window, push, kControlFocusNextPart), noErr);
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  ASSERT_EQ(focus, push);
  ASSERT_NE(GetFocus(), hwndOf(push));
  ShowWindow(window);
  SelectWindow(window);
  bool focused = false;
  for (int k = 0; k < 500 && !focused; ++k) {
    VDRPumpMessages();
    focused = GetFocus() == hwndOf(push);
    if (!focused)
      Sleep(10);
  }
  EXPECT_TRUE(focused);
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, push);
}

TEST_F(ControlsWin, NativeControlsLeaveTheirPictureInTheWindow) {
  ControlRef push = make(pushButProc, Rect{10, 10, 34, 110}, 0, 0, 0, "Push");
  ControlRef box = make(checkBoxProc, Rect{44, 10, 64, 140}, 1, 0, 1, "Check");
  ControlRef bar = make(scrollBarProc, Rect{80, 10, 96, 210}, 30, 0, 100);
  (void)box;
  (void)bar;
  DrawControls(window);
  EXPECT_FALSE(IsWindowVisible(hwndOf(push))); // the native windows stay hidden
  wintest::Canvas canvas(300, 200);
  capture(window, canvas, "controls-native");
  // The button face inside the push button, dark pixels of its title, the
  // check mark's box and the scroll bar's arrows.
  EXPECT_EQ(canvas.at(14, 14), GetSysColor(COLOR_BTNFACE));
  bool dark = false;
  for (int y = 12; y < 32; ++y)
    for (int x = 30; x < 90; ++x)
      dark = dark || GetRValue(canvas.at(x, y)) < 64;
  EXPECT_TRUE(dark);
  EXPECT_NE(canvas.at(16, 88), canvas.at(150, 150));
}

// The pixels of a rectangle of the window's client area, row by row.
std::vector<COLORREF> pixelsOf(WindowRef window, const Rect &r) {
  wintest::Canvas canvas(400, 300);
  capture(window, canvas, "controls-scroll-bar");
  std::vector<COLORREF> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      pixels.push_back(canvas.at(x, y));
  return pixels;
}

// Paints the window's client area black.
void blacken(HWND parent) {
  HDC dc = GetDC(parent);
  RECT whole = {0, 0, 400, 300};
  FillRect(dc, &whole, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(parent, dc);
}

// The layer paints a scroll bar through a bitmap of its own, and draws it
// again from the picture it kept while the bar looks the same; what reaches
// the window is what the bar's class paints on the screen itself, clipped
// as the port is.
TEST_F(ControlsWin, AScrollBarDrawsAsItsClassPaintsIt) {
  Rect bounds = {20, 300, 220, 316};
  ControlRef bar = make(scrollBarProc, bounds, 30, 0, 100);
  SetControlViewSize(bar, 10);
  std::vector<COLORREF> at30 = pixelsOf(window, bounds);
  SetControl32BitValue(bar, 60);
  std::vector<COLORREF> drawn = pixelsOf(window, bounds);
  EXPECT_NE(drawn, at30); // the thumb moved

  // The class procedure paints the shown bar straight into its window's DC.
  HWND hwnd = hwndOf(bar);
  blacken(GetParent(hwnd));
  constexpr UINT kFlags = SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFlags | SWP_SHOWWINDOW);
  HDC dc = GetDC(hwnd);
  CallWindowProcA(VDRLookupControl(bar)->oldProc, hwnd, WM_PAINT, WPARAM(dc), 0);
  ReleaseDC(hwnd, dc);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFlags | SWP_HIDEWINDOW);
  EXPECT_EQ(pixelsOf(window, bounds), drawn);

  // Drawn again with the same look: the kept picture, whole or clipped.
  blacken(GetParent(hwnd));
  Draw1Control(bar);
  EXPECT_EQ(pixelsOf(window, bounds), drawn);
  blacken(GetParent(hwnd));
  SetPortWindowPort(window);
  Rect top = {0, 0, 100, 400};
  ClipRect(&top);
  Draw1Control(bar);
  Rect all = {-32768, -32768, 32767, 32767};
  ClipRect(&all);
  std::vector<COLORREF> clipped = pixelsOf(window, bounds);
  int width = bounds.right - bounds.left;
  for (size_t i = 0; i < clipped.size(); ++i)
    if (bounds.top + int(i) / width < top.bottom)
      EXPECT_EQ(clipped[i], drawn[i]) << i;
    else
      EXPECT_EQ(clipped[i], COLORREF(0)) << i;
}

// Inside an update only what the update clip holds is drawn: a bar outside
// it keeps its pixels even though its look changed (and later draws afresh
// with the new look, not from its old picture), a bar inside it shows the
// new look at once.
TEST_F(ControlsWin, AnUpdateDrawsOnlyTheScrollBarsInsideIt) {
  Rect outside = {20, 300, 220, 316}, inside = {224, 20, 240, 280};
  ControlRef barOut = make(scrollBarProc, outside, 30, 0, 100);
  ControlRef barIn = make(scrollBarProc, inside, 30, 0, 100);
  SetControlViewSize(barOut, 10);
  SetControlViewSize(barIn, 10);
  SetControl32BitValue(barOut, 60);
  SetControl32BitValue(barIn, 60);
  std::vector<COLORREF> out60 = pixelsOf(window, outside), in60 = pixelsOf(window, inside);
  SetControl32BitValue(barOut, 30);
  SetControl32BitValue(barIn, 30);
  std::vector<COLORREF> out30 = pixelsOf(window, outside), in30 = pixelsOf(window, inside);
  ASSERT_NE(out30, out60);
  ASSERT_NE(in30, in60);

  SetPortWindowPort(window);
  BeginUpdate(window); // what showing the window left to update goes
  EndUpdate(window);
  InvalWindowRect(window, &inside);
  BeginUpdate(window);
  SetControl32BitValue(barOut, 60);
  SetControl32BitValue(barIn, 60);
  EndUpdate(window);
  EXPECT_EQ(pixelsOf(window, outside), out30);
  EXPECT_EQ(pixelsOf(window, inside), in60);

  Draw1Control(barOut);
  EXPECT_EQ(pixelsOf(window, outside), out60);
  // Painting a hidden bar leaves nothing of it for the window system to paint.
  EXPECT_FALSE(GetUpdateRect(hwndOf(barOut), nullptr, FALSE));
}

// The procedure a window has when it gets WM_NCDESTROY, its last message.
struct LastProcedure {
  HWND window = nullptr;
  LONG_PTR procedure = 0;
} gLast;

LRESULT CALLBACK recordLastProcedure(int code, WPARAM wParam, LPARAM lParam) {
  const auto *m = reinterpret_cast<const CWPSTRUCT *>(lParam);
  if (code == HC_ACTION && m->message == WM_NCDESTROY && m->hwnd == gLast.window)
    gLast.procedure = GetWindowLongPtrA(m->hwnd, GWLP_WNDPROC);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A scroll bar's window made anew (a range scrollable again, the other
// orientation) gives the old window back its class procedure before it goes.
TEST_F(ControlsWin, AScrollBarMadeAnewGivesItsOldWindowBackItsProcedure) {
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, recordLastProcedure, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ControlRef bar = make(scrollBarProc, Rect{10, 10, 26, 200}, 0, 0, 100);
  struct Case {
    const char *what;
    void (*remake)(ControlRef);
  } cases[] = {
      {"range again", [](ControlRef b) {
         SetControl32BitMaximum(b, 0);
         SetControl32BitMaximum(b, 50);
       }},
      {"other orientation", [](ControlRef b) { SizeControl(b, 16, 150); }},
  };
  for (const Case &c : cases) {
    gLast = LastProcedure{hwndOf(bar), 0};
    c.remake(bar);
    EXPECT_NE(hwndOf(bar), gLast.window) << c.what;
    EXPECT_NE(gLast.procedure, 0) << c.what;
    EXPECT_NE(gLast.procedure, reinterpret_cast<LONG_PTR>(VDRControlSubclassProc)) << c.what;
  }
  UnhookWindowsHookEx(hook);
}

} // namespace

namespace {

TEST_F(ControlsWin, AppearanceDefinitionsAnswerTheirPartsAndData) {
  ControlRef triangle = make(kControlTriangleProc, Rect{10, 10, 22, 22}, 0, 0, 1);
  ControlRef popup = make(kControlPopupButtonProc, Rect{10, 40, 32, 200}, 0,
                          kControlPopupButtonNoMenuID, 0, "");
  ControlRef bevel = make(kControlBevelButtonNormalBevelProc, Rect{40, 10, 60, 40}, 0, 0,
                          32516 /* the icon */);
  ControlRef icon = make(kControlIconProc, Rect{70, 10, 102, 42}, 32516, 0, 0);
  // A collapsed triangle is hit right of its point; an expanded one below.
  EXPECT_EQ(TestControl(triangle, Point{15, 15}), kControlTrianglePart);
  EXPECT_EQ(TestControl(triangle, Point{10, 11}), 0);
  SetControl32BitValue(triangle, 1);
  EXPECT_EQ(TestControl(triangle, Point{16, 11}), kControlTrianglePart);
  Size size = 0;
  EXPECT_EQ(GetControlData(triangle, 0, 0x6C617374, 0, nullptr, &size), noErr); // 'last'
  EXPECT_EQ(size, 2);
  // A popup button without a menu: nothing to choose.
  EXPECT_EQ(GetControl32BitMinimum(popup), 0);
  EXPECT_EQ(GetControl32BitMaximum(popup), 0);
  EXPECT_EQ(GetControl32BitValue(popup), 0);
  EXPECT_EQ(GetControlData(popup, 0, kControlPopupButtonMenuHandleTag, 0, nullptr, &size),
            errDataNotSupported);
  EXPECT_EQ(size, Size(sizeof(MenuRef)));
  EXPECT_EQ(HandleControlClick(popup, Point{20, 100}, 0, nullptr), 0);
  // A popup button with a menu of three items.
  MenuRef menu = NewMenu(740, Pascal("Ports"));
  for (const char *text : {"COM1", "COM2", "COM3"})
    AppendMenu(menu, Pascal(text));
  ASSERT_EQ(SetControlData(popup, 0, kControlPopupButtonMenuHandleTag, sizeof menu, &menu), noErr);
  EXPECT_EQ(GetControl32BitMinimum(popup), 1);
  EXPECT_EQ(GetControl32BitMaximum(popup), 3);
  EXPECT_EQ(GetControl32BitValue(popup), 1);
  EXPECT_EQ(TestControl(popup, Point{20, 100}), kControlMenuPart);
  // The bevel button takes its icon from its maximum; the icon control from its value.
  SInt16 id = 0;
  EXPECT_EQ(GetControlData(bevel, 0, kControlIconResourceIDTag, sizeof id, &id, &size), noErr);
  EXPECT_EQ(id, 32516);
  EXPECT_EQ(GetControl32BitMaximum(bevel), 1);
  EXPECT_EQ(GetControlData(icon, 0, kControlIconResourceIDTag, sizeof id, &id, &size), noErr);
  EXPECT_EQ(id, 32516);
  EXPECT_EQ(TestControl(icon, Point{80, 20}), kControlIconPart);
  EXPECT_EQ(SetControlData(icon, 0, 0x78787878, 2, &id), errDataNotSupported);
  EXPECT_EQ(SetControlData(icon, 0, kControlIconResourceIDTag, 4, &id), errDataSizeMismatch);

  DrawControls(window);
  wintest::Canvas canvas(300, 200);
  capture(window, canvas, "controls-appearance");
  // The expanded triangle's paint, the popup's face and its black round frame.
  EXPECT_EQ(canvas.at(15, 16), RGB(0x99, 0x99, 0xE6));
  EXPECT_EQ(canvas.at(100, 21), GetSysColor(COLOR_BTNFACE));
  DisposeControl(popup);
  DisposeMenu(menu);
}

} // namespace

namespace {

// Releases the mouse button from inside the tracking loop, at a screen point.
POINT gReleaseAt = {0, 0};
void CALLBACK releaseMouse(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  SetCursorPos(gReleaseAt.x, gReleaseAt.y);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

POINT screenPointOf(WindowRef window, Point local) {
  HWND hwnd = VDRHwndOf(reinterpret_cast<VDRWindow *>(window));
  VDRPort *port = &reinterpret_cast<VDRWindow *>(window)->port;
  POINT pt = {local.h - port->originH, local.v - port->originV};
  ClientToScreen(hwnd, &pt);
  return pt;
}

// Presses the mouse button at a local point of the window as a user does;
// the event loop has taken the mouse-down when the click is tracked.
void pressAt(WindowRef window, Point local) {
  POINT press = screenPointOf(window, local);
  SetCursorPos(press.x, press.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  for (int i = 0; i < 200 && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); ++i)
    Sleep(5);
  VDRPumpMessages();
  FlushEvents(mDownMask | mUpMask, 0);
}

// Presses the mouse at a control's point and tracks the click; the button
// is released at release (screen) from the loop.
ControlPartCode clickAndRelease(WindowRef window, ControlRef control, Point local, POINT release) {
  pressAt(window, local);
  gReleaseAt = release;
  SetTimer(nullptr, 0, 50, releaseMouse);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(window);
  ControlPartCode part = HandleControlClick(control, local, 0, nullptr);
  SetPort(saved);
  for (int i = 0; i < 200 && (GetAsyncKeyState(VK_LBUTTON) & 0x8000); ++i)
    Sleep(5);
  VDRPumpMessages();
  FlushEvents(everyEvent, 0);
  return part;
}

TEST_F(ControlsWin, APushButtonReleasedInsideIsPressedAndOutsideIsNot) {
  ControlRef push = make(pushButProc, Rect{20, 20, 44, 120}, 0, 0, 0, "Press");
  Point centre = {32, 70};
  EXPECT_EQ(clickAndRelease(window, push, centre, screenPointOf(window, centre)), 10);
  EXPECT_EQ(clickAndRelease(window, push, centre, screenPointOf(window, Point{150, 300})), 0);
}

} // namespace

namespace {

int gThumbSteps = 0;
void countThumb(ControlRef, ControlPartCode part) {
  if (part == kControlIndicatorPart)
    ++gThumbSteps;
}

// Drags the mouse from where it is by dx in steps, then releases it, as
// a user's hand does while the scroll bar tracks its thumb.
DWORD WINAPI dragThumb(void *arg) {
  int dx = int(reinterpret_cast<intptr_t>(arg));
  Sleep(300);
  for (int step = 1; step <= 4; ++step) {
    POINT at;
    GetCursorPos(&at);
    SetCursorPos(at.x + dx / 4, at.y);
    Sleep(100);
  }
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  return 0;
}

TEST_F(ControlsWin, DraggingAScrollBarThumbReportsEveryStep) {
  ControlRef bar = make(scrollBarProc, Rect{20, 20, 36, 220}, 0, 0, 100);
  SetControlViewSize(bar, 10);
  int arrow = GetSystemMetrics(SM_CXHSCROLL);
  Point thumb = {28, SInt16(20 + arrow + 4)};
  pressAt(window, thumb);
  HANDLE hand = CreateThread(nullptr, 0, dragThumb, reinterpret_cast<void *>(intptr_t(80)), 0, nullptr);
  gThumbSteps = 0;
  SetPortWindowPort(window);
  ControlPartCode part = HandleControlClick(bar, thumb, 0, countThumb);
  WaitForSingleObject(hand, 10000);
  CloseHandle(hand);
  VDRPumpMessages();
  FlushEvents(everyEvent, 0);
  EXPECT_EQ(part, kControlIndicatorPart);
  EXPECT_GE(gThumbSteps, 2);
  SInt32 value = GetControl32BitValue(bar);
  EXPECT_GT(value, 20);
  EXPECT_LE(value, 100);
}

} // namespace

namespace {

void addTab(ControlRef tabs, int index, const char *name) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char *>(name);
  SendMessageA(hwndOf(tabs), TCM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

// Releases the mouse soon after the tab control took the press.
DWORD WINAPI releaseSoon(void *) {
  Sleep(200);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  return 0;
}

TEST_F(ControlsWin, ClickingATabAnswersItsNumberAndTabsTellTheirInformation) {
  ControlRef tabs = make(kControlTabLargeProc, Rect{10, 10, 150, 300}, 0, 0, 0, "");
  for (int i = 0; i < 3; ++i)
    addTab(tabs, i, i == 0 ? "Directories" : i == 1 ? "Printer" : "Log");
  EXPECT_EQ(GetControl32BitMinimum(tabs), 1);
  EXPECT_EQ(GetControl32BitMaximum(tabs), 3);
  EXPECT_EQ(GetControl32BitValue(tabs), 1);

  UInt8 info[260];
  Size size = 0;
  EXPECT_EQ(GetControlData(tabs, 2, kControlTabInfoTag, sizeof info, info, &size), noErr);
  EXPECT_EQ(size, 260);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(info + 5), info[4]), "Printer");
  EXPECT_EQ(GetControlData(tabs, 2, kControlTabInfoTag, 100, info, &size), errDataSizeMismatch);
  Rect content = {};
  EXPECT_EQ(GetControlData(tabs, 0, kControlTabContentRectTag, sizeof content, &content, &size), noErr);
  EXPECT_GT(content.top, 10); // below the tab row
  EXPECT_LT(content.bottom, 150);

  // Where the third tab lies, in the window's coordinates.
  RECT third = {};
  SendMessageA(hwndOf(tabs), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
  Point onThird = {SInt16(10 + (third.top + third.bottom) / 2), SInt16(10 + (third.left + third.right) / 2)};
  EXPECT_EQ(TestControl(tabs, onThird), 3);
  EXPECT_EQ(TestControl(tabs, Point{140, 290}), 0); // in the page, not on a tab

  pressAt(window, onThird);
  HANDLE hand = CreateThread(nullptr, 0, releaseSoon, nullptr, 0, nullptr);
  SetPortWindowPort(window);
  ControlPartCode part = HandleControlClick(tabs, onThird, 0, nullptr);
  WaitForSingleObject(hand, 10000);
  CloseHandle(hand);
  VDRPumpMessages();
  FlushEvents(everyEvent, 0);
  EXPECT_EQ(part, 3);
  EXPECT_EQ(GetControl32BitValue(tabs), 3);
}

} // namespace

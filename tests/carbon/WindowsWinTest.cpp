// WindowsWinTest.cpp - the Window Manager's Win32 side under Wine: the frame and its MDI client, classes, styles and system menus, retain counts, the window list, parts and bounds.
#include "tests/carbon/WinWindowFixture.h"

#include <string>

namespace {

// These tests look at the windows from both sides: they create them through the Window Manager and
// check the HWNDs, styles, properties and menus that Win32 reports. Most hold their windows in a
// WindowGuard, which disposes of them even when an ASSERT leaves the test early. Where showing,
// activating or minimising matters, the messages are pumped before the result is read. Coordinates
// are global unless a test sets a port and converts them.
std::string classOf(HWND hwnd) {
  char name[80] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// GetMenuState answers -1 only for an item that does not exist, so a greyed item still counts as
// present. FALSE asks for the window's own copy of the menu; TRUE would reset it to the default.
bool inSystemMenu(HWND hwnd, UINT command) {
  return GetMenuState(GetSystemMenu(hwnd, FALSE), command, MF_BYCOMMAND) != UINT(-1);
}

// DisposeWindow gives up one reference at a time, so the destructor repeats it until the window is
// no longer valid; a window with a count of 3 takes three passes. Guards are destroyed in reverse
// order of declaration.
struct WindowGuard {
  WindowRef w = nullptr;
  ~WindowGuard() {
    while (w && IsValidWindowPtr(w))
      DisposeWindow(w);
  }
  HWND hwnd() const { return VDRHwndOf(VDRWin(w)); }
};

// A failed creation is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller then receives null. The default bounds are 120 high and 200 wide,
// and the test of minimised windows relies on them.
WindowRef make(WindowClass windowClass, WindowAttributes attributes, Rect bounds = {80, 60, 200, 260}) {
  WindowRef w = nullptr;
  EXPECT_EQ(CreateNewWindow(windowClass, attributes, &bounds, &w), noErr);
  return w;
}

TEST(WindowsWin, TheFrameHasAnMDIClientAndOwnsTheProcessId) {
  // No frame is created explicitly here; the checks below expect one to exist once a document has
  // been made.
  WindowGuard doc{make(kDocumentWindowClass, 0)};
  HWND frame = VDRGetFrameWindow(), client = VDRGetMDIClient();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(classOf(frame), "VDRMainWindowClass");
  EXPECT_EQ(GetParent(client), frame);
  EXPECT_EQ(GetParent(doc.hwnd()), client) << "documents are MDI children";
  // The process id is stored directly as the property's value, not as a pointer to it, hence the
  // cast to an integer.
  for (HWND h : {frame, client, doc.hwnd()})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(h, kVDRPropProcessId)), GetCurrentProcessId());
  // This property leads from an HWND back to its window record.
  EXPECT_EQ(GetPropA(doc.hwnd(), kVDRPropWindow), VDRWin(doc.w));
  char title[64] = "";
  GetWindowTextA(frame, title, sizeof title);
  EXPECT_STREQ(title, "Veldra Application");
}

TEST(WindowsWin, DocumentAttributesChooseTheStylesAndSystemMenu) {
  WindowGuard full{make(kDocumentWindowClass, 0x1F)};
  LONG_PTR style = GetWindowLongPtrA(full.hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_NE(VDRWin(full.w)->sizeGrip, nullptr) << "procID 1031 has a size grip";
  // Styles and system menu have to agree: a window that can be sized offers SC_SIZE, and one
  // without the thick frame must not.
  EXPECT_TRUE(inSystemMenu(full.hwnd(), SC_SIZE));
  EXPECT_TRUE(inSystemMenu(full.hwnd(), SC_MAXIMIZE));

  WindowGuard plain{make(kDocumentWindowClass, 0)};
  style = GetWindowLongPtrA(plain.hwnd(), GWL_STYLE);
  EXPECT_FALSE(style & WS_THICKFRAME) << "procID 1024";
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  // The minimise box does not depend on the attributes given here: it is present even with none.
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_EQ(VDRWin(plain.w)->sizeGrip, nullptr);
  EXPECT_FALSE(inSystemMenu(plain.hwnd(), SC_SIZE));
  EXPECT_FALSE(inSystemMenu(plain.hwnd(), SC_MAXIMIZE));
  EXPECT_TRUE(inSystemMenu(plain.hwnd(), SC_MINIMIZE));
  EXPECT_FALSE(inSystemMenu(plain.hwnd(), SC_CLOSE)) << "no close box";

  UInt32 features = 0;
  GetWindowFeatures(full.w, &features);
  // Comparing the masked value with the whole mask requires all four features; a plain test for
  // non-zero would pass with just one.
  EXPECT_EQ(features & (kWindowCanGrow | kWindowCanZoom | kWindowCanCollapse | kWindowHasTitleBar),
            UInt32(kWindowCanGrow | kWindowCanZoom | kWindowCanCollapse | kWindowHasTitleBar));
  GetWindowFeatures(plain.w, &features);
  EXPECT_FALSE(features & kWindowCanGrow);
}

TEST(WindowsWin, ClassesAndProcIDsMapToWin32Classes) {
  // The style fields list bits that must be present. Further bits are allowed, and a 0 checks
  // nothing, as in the row without a close box.
  struct Case {
    const char *name;
    SInt16 procID;
    Boolean goAway;
    const char *className;
    DWORD style, exStyle;
  };
  const Case cases[] = {
      {"document", kVDRProcDocumentFull, true, "vdr_MDIDocClass_10", WS_THICKFRAME, WS_EX_MDICHILD},
      {"document, no close box", kVDRProcDocument, false, "vdr_MDIDocClass_10_no_close", 0,
       WS_EX_MDICHILD},
      {"plain", kVDRProcPlain, true, "vdr_DialogClass", WS_POPUP | WS_BORDER, 0},
      {"modal", kVDRProcModal, true, "vdr_DialogClass", WS_POPUP, WS_EX_DLGMODALFRAME},
      {"movable modal", kVDRProcMovableModal, false, "vdr_DialogClass_no_close",
       WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
      {"floating", kVDRProcFloatGrow, true, "vdr_FloatClass", WS_POPUP | WS_THICKFRAME, WS_EX_TOOLWINDOW},
  };
  VDRCreateFrameWindow();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VDRWindowClassInfo info;
    // The 10 ends up in the names of the document classes only, as in vdr_MDIDocClass_10; dialog
    // and floating classes have no number. A false goAway adds _no_close to the name.
    ASSERT_TRUE(VDRGetWindowClassInfo(c.procID, 10, c.goAway, &info));
    EXPECT_STREQ(info.className, c.className);
    EXPECT_EQ(info.style & c.style, c.style);
    EXPECT_EQ(info.exStyle & c.exStyle, c.exStyle);
  }
  VDRWindowClassInfo info;
  EXPECT_FALSE(VDRGetWindowClassInfo(2000, 10, true, &info)) << "a procID without class";
  Rect small = {10, 10, 50, 50};
  EXPECT_EQ(NewCWindow(nullptr, &small,
                       reinterpret_cast<ConstStr255Param>(""), false, 2000,
                       reinterpret_cast<WindowRef>(intptr_t(-1)), true, nullptr),
            nullptr);

  // The icon is set before the window is made, since it becomes part of the class name and an
  // HWND's class is chosen at creation.
  VDRSetNextWindowIcon(10);
  WindowGuard doc{make(kDocumentWindowClass, kWindowStandardDocumentAttributes)};
  EXPECT_EQ(classOf(doc.hwnd()), "vdr_MDIDocClass_10");
  WNDCLASSA wc;
  // This shows that the class is registered for this module, not merely that the name was
  // composed.
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "vdr_MDIDocClass_10", &wc));
}

TEST(WindowsWin, CreateNewWindowAnswersItsErrorAndNoWindow) {
  Rect bounds = {80, 60, 200, 260};
  // The start value is neither null nor a window, so the check below proves that a failed call
  // writes null instead of leaving the variable alone.
  WindowRef w = reinterpret_cast<WindowRef>(intptr_t(1));
  EXPECT_EQ(CreateNewWindow(kSheetWindowClass, 0, &bounds, &w), errUnrecognizedWindowClass);
  EXPECT_EQ(w, nullptr);
  // Missing bounds must give an error, but which one is left open.
  EXPECT_NE(CreateNewWindow(kDocumentWindowClass, 0, nullptr, &w), noErr);
}

TEST(WindowsWin, PopupBoundsAreGlobalLikeEveryOtherWindows) {
  struct Case {
    const char *name;
    WindowClass windowClass;
  };
  const Case cases[] = {{"modal", kMovableModalWindowClass}, {"plain", kPlainWindowClass},
                        {"floating", kFloatingWindowClass}};
  // A popup is placed in screen coordinates, whereas an MDI child is placed relative to the
  // client. Global bounds must therefore come back unchanged: a second conversion would move (90,
  // 70) by the position of the frame's client.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WindowGuard w{make(c.windowClass, 0, {90, 70, 150, 230})};
    EXPECT_TRUE(GetWindowLongPtrA(w.hwnd(), GWL_STYLE) & WS_POPUP) << "a top-level popup";
    // The frame is the popup's owner, not its parent, so the popup stays above the frame without
    // being clipped to it.
    EXPECT_EQ(GetWindow(w.hwnd(), GW_OWNER), VDRGetFrameWindow()) << "owned by the frame";
    Rect content;
    GetWindowBounds(w.w, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 90) << "converted to screen coordinates once";
    EXPECT_EQ(content.left, 70);
    EXPECT_EQ(content.bottom, 150);
    EXPECT_EQ(content.right, 230);
  }
}

// A new window starts with a count of 1, and two retains make 3. After two disposes one reference
// is left and the HWND is still alive; the third destroys both. No WindowGuard is used because the
// test does the disposing itself.
TEST(WindowsWin, RetainedWindowsNeedOneDisposeForEachRetain) {
  WindowRef w = make(kDocumentWindowClass, 0);
  EXPECT_EQ(RetainWindow(w), noErr);
  EXPECT_EQ(RetainWindow(w), noErr);
  EXPECT_EQ(GetWindowRetainCount(w), 3u);
  // The HWND is fetched while the window exists, since it can no longer be reached through w after
  // the last dispose.
  HWND hwnd = VDRHwndOf(VDRWin(w));
  DisposeWindow(w);
  DisposeWindow(w);
  EXPECT_TRUE(IsValidWindowPtr(w));
  EXPECT_TRUE(::IsWindow(hwnd));
  DisposeWindow(w);
  EXPECT_FALSE(IsValidWindowPtr(w));
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(GetPropA(hwnd, kVDRPropWindow), nullptr);
}

TEST(WindowsWin, AFloatingWindowLiesInFrontOfTheDocuments) {
  WindowGuard doc{make(kDocumentWindowClass, 0)};
  WindowGuard floating{make(kFloatingWindowClass, kWindowCloseBoxAttribute, {100, 300, 160, 400})};
  vdr::ShowWindow(doc.w);
  vdr::ShowWindow(floating.w);
  PumpAWhile();
  // The window list and the front HWND include the floating window, while ActiveNonFloatingWindow
  // passes over it and finds the document.
  EXPECT_EQ(GetWindowList(), floating.w);
  EXPECT_EQ(GetNextWindow(floating.w), doc.w);
  EXPECT_EQ(ActiveNonFloatingWindow(), doc.w);
  EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), doc.w);
  WindowAttributes attributes = 0;
  GetWindowAttributes(floating.w, &attributes);
  EXPECT_TRUE(attributes & kWindowNoActivatesAttribute);
  EXPECT_EQ(VDRGetFrontHWND(), floating.hwnd());
}

TEST(WindowsWin, ShowingADocumentBehindTheActiveOneDoesNotActivateIt) {
  WindowGuard front{make(kDocumentWindowClass, 0)};
  vdr::ShowWindow(front.w);
  PumpAWhile();
  WindowGuard back{make(kDocumentWindowClass, 0, {120, 100, 220, 300})};
  // The order is set while the new window is still hidden, so that showing it finds it already
  // behind the active one.
  SendBehind(back.w, front.w);
  vdr::ShowWindow(back.w);
  PumpAWhile();
  // The MDI client is asked directly, so that Win32's idea of the active document is checked along
  // with the Window Manager's.
  EXPECT_EQ(HWND(SendMessageA(VDRGetMDIClient(), WM_MDIGETACTIVE, 0, 0)), front.hwnd());
  EXPECT_EQ(ActiveNonFloatingWindow(), front.w);
}

TEST(WindowsWin, FindWindowNamesThePartsOfADocument) {
  WindowGuard doc{make(kDocumentWindowClass, kWindowStandardDocumentAttributes)};
  // FindWindow depends on what lies under a point of the real desktop, so the frame must be on top
  // before the points are tried.
  KeepFrameOnTop();
  vdr::ShowWindow(doc.w);
  PumpAWhile();
  Rect content;
  GetWindowBounds(doc.w, kWindowContentRgn, &content);
  Rect structure;
  GetWindowBounds(doc.w, kWindowStructureRgn, &structure);
  WindowRef found = nullptr;
  EXPECT_EQ(FindWindow(Point{SInt16(content.top + 20), SInt16(content.left + 20)}, &found), inContent);
  EXPECT_EQ(found, doc.w);
  // The middle between the two top edges falls in the title bar whatever its height: with a
  // structure top of 50 and a content top of 80 it would be 65. The 40 pixels to the right keep
  // the point off the icon at the left end.
  SInt16 captionV = SInt16((structure.top + content.top) / 2);
  EXPECT_EQ(FindWindow(Point{captionV, SInt16(content.left + 40)}, &found), inDrag);
  EXPECT_EQ(found, doc.w);
  // Three pixels inside the bottom right corner of the content, at v 197 and h 257, the size grip
  // takes precedence over inContent.
  EXPECT_EQ(FindWindow(Point{SInt16(content.bottom - 3), SInt16(content.right - 3)}, &found), inGrow)
      << "the size grip";
  EXPECT_EQ(FindWindow(Point{SInt16(content.bottom + 200), SInt16(content.right + 200)}, &found),
            inDesk);
  // The variable still held the document from the call before, so FindWindow has to clear it when
  // no window is hit.
  EXPECT_EQ(found, nullptr);
}

TEST(WindowsWin, BoundsOfAMinimisedWindowAreEmptyButItsPortStays) {
  WindowGuard doc{make(kDocumentWindowClass, kWindowStandardDocumentAttributes)};
  vdr::ShowWindow(doc.w);
  PumpAWhile();
  Rect before;
  GetWindowBounds(doc.w, kWindowContentRgn, &before);
  // These are the default bounds of make, read back before minimising so that the zeros below
  // cannot come from a window that never had a size.
  EXPECT_EQ(before.left, 60);
  EXPECT_EQ(before.top, 80);
  EXPECT_EQ(before.right, 260);
  EXPECT_EQ(before.bottom, 200);
  CollapseWindow(doc.w, true);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowCollapsed(doc.w); }));
  Rect content, port;
  EXPECT_EQ(GetWindowBounds(doc.w, kWindowContentRgn, &content), noErr);
  // The four edges are combined with OR, which gives 0 only if each of them is 0.
  EXPECT_EQ(content.left | content.top | content.right | content.bottom, 0);
  EXPECT_EQ(GetWindowBounds(doc.w, kWindowGlobalPortRgn, &port), noErr);
  // Bounds cannot be set while the window is collapsed; the caller has to expand it first.
  EXPECT_EQ(SetWindowBounds(doc.w, kWindowContentRgn, &before), windowWrongStateErr);
  EXPECT_EQ(GetWindowBounds(doc.w, 99, &port), kVDRParamErr);
  CollapseWindow(doc.w, false);
}

// The state is a flag, not a count: a second begin is refused, so a single end is enough and
// another one is an error. The window has to be visible to begin.
TEST(WindowsWin, AppModalStatesNestOnce) {
  WindowGuard doc{make(kDocumentWindowClass, 0)};
  EXPECT_EQ(BeginAppModalStateForWindow(doc.w), windowWrongStateErr) << "not visible";
  vdr::ShowWindow(doc.w);
  EXPECT_EQ(BeginAppModalStateForWindow(doc.w), noErr);
  EXPECT_EQ(BeginAppModalStateForWindow(doc.w), windowAppModalStateAlreadyExistsErr);
  EXPECT_EQ(EndAppModalStateForWindow(doc.w), noErr);
  EXPECT_EQ(EndAppModalStateForWindow(doc.w), windowNoAppModalStateErr);
}

// The count runs 1, 2, 1, 0 and stays at 0 for the extra enable. Of the answers checked, true
// comes from the call that really changed the window's state and false from the two that only
// moved the count.
TEST(WindowsWin, NestedDisablingCountsItsDisables) {
  WindowGuard doc{make(kDocumentWindowClass, 0)};
  HWND h = doc.hwnd();
  EXPECT_TRUE(VDRNestedEnableWindow(h, false));
  EXPECT_FALSE(VDRNestedEnableWindow(h, false));
  EXPECT_FALSE(VDRNestedEnableWindow(h, true));
  EXPECT_FALSE(IsWindowEnabled(h)) << "one disable is still in force";
  VDRNestedEnableWindow(h, true);
  EXPECT_TRUE(IsWindowEnabled(h));
  VDRNestedEnableWindow(h, true);
  EXPECT_TRUE(IsWindowEnabled(h)) << "the count never falls below 0";
}

TEST(WindowsWin, LocalPointsMapThroughTheOriginAndTheMDIClient) {
  WindowGuard doc{make(kDocumentWindowClass, 0, {30, 20, 130, 220})};
  SetPortWindowPort(doc.w);
  Point p = {0, 0};
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 20);
  EXPECT_EQ(p.v, 30);
  // SetOrigin takes h before v, so the content's top left now has the local point v 100, h 0. That
  // point must still map to global v 100 - 100 + 30 = 30, and back again.
  SetOrigin(0, 100);
  Point q = {100, 0};
  LocalToGlobal(&q);
  EXPECT_EQ(q.v, 30);
  GlobalToLocal(&q);
  EXPECT_EQ(q.v, 100);
  SetOrigin(0, 0);
}

TEST(WindowsWin, UpdateRegionsStayInsideTheClientArea) {
  WindowGuard doc{make(kDocumentWindowClass, 0, {30, 20, 130, 220})};
  VDRWindow *w = VDRWin(doc.w);
  // The client area is only 100 high and 200 wide, so nothing of this rectangle is left after
  // clipping and no region is created. A null updateRgn is how nothing pending is expressed.
  Rect outside = {500, 500, 600, 600};
  InvalWindowRect(doc.w, &outside);
  EXPECT_EQ(w->updateRgn, nullptr);
  EXPECT_FALSE(VDRCollectUpdateRgn(doc.w)) << "a hidden window has nothing pending in Win32";
  SetPortWindowPort(doc.w);
  SetOrigin(0, 100);
  // With the origin at v 100 the local rows 100 to 110 are the client rows 0 to 10. Storing them
  // without the origin means that a later SetOrigin does not move the pending area.
  Rect local = {100, 0, 110, 10};
  InvalWindowRect(doc.w, &local);
  ASSERT_NE(w->updateRgn, nullptr);
  Rect b;
  GetRegionBounds(w->updateRgn, &b);
  EXPECT_EQ(b.top, 0) << "kept in client pixels";
  EXPECT_EQ(b.bottom, 10);
  ValidWindowRect(doc.w, &local);
  EXPECT_EQ(w->updateRgn, nullptr) << "validating exactly the pending area disposes of it";
  SetOrigin(0, 0);
}

} // namespace

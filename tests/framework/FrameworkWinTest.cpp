// FrameworkWinTest.cpp - what the Windows program's window layer does its own way, under Wine: hot keys as accelerator entries, shell requests delivered at once with bounded paths, class cursors, modal windows disabling the others, the layer's cursors, RT_MENU-style menus and the saved port state.
#include "FrameworkFixture.h"

#include "framework/window/Cursor.h"
#include "framework/window/Focus.h"
#include "framework/window/FrameworkMenus.h"
#include "framework/window/Geometry.h"
#include "framework/window/ShellMessages.h"

#include "tests/carbon/WinPng.h"
#include "win/carbon/CarbonPrivate.h"

#include <shlobj.h>

#include "carbon/AppleEvents.h"
#include "carbon/MacErrors.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using FrameworkWin = FrameworkWindowsTest;

// Compares what the framework reports with what Win32 itself has for the same window, cursor or
// port. FrameworkWindowsTest starts the framework anew for each test, and hwndOf leads from a
// framework window to the HWND that system calls need. Shell requests take their own path: a test
// sends or posts one, the dispatcher calls the procedure set for it, and that procedure appends to
// gDelivered, where the test reads the result. Posted messages and newly shown windows need the
// event pump to run before their effect is checked.
HWND hwndOf(VXWindow *w) { return VDRHwndOf(VDRLookupWindow(w->cxWindow->window)); }

// --- Start-up ----------------------------------------------------------------------------------------

TEST_F(FrameworkWin, StartUpRegistersTheEditControlAndListBoxDefinitionsAndTheStandardColours) {
  // InitVX has already run in the fixture's SetUp, so these lookups see what start-up registered.
  EXPECT_NE(VDRFindControlDefinition(17), nullptr);
  EXPECT_NE(VDRFindControlDefinition(22), nullptr);
  EXPECT_EQ(gVXStandardColors[0], RGB(0xFF, 0xFF, 0xFF)) << "white";
  // Red shows whether the components are in COLORREF order, which white and purple cannot, as they
  // read the same with red and blue swapped.
  EXPECT_EQ(gVXStandardColors[2], RGB(0xFF, 0, 0)) << "red";
  EXPECT_EQ(gVXStandardColors[15], RGB(0x80, 0, 0x80)) << "purple";
  // Compared with the system's current setting and not a constant, since the colour depends on the
  // user's scheme.
  EXPECT_EQ(_vx.faceColor, wintest::systemRgb(COLOR_BTNFACE));
  EXPECT_EQ(_mx.scrollBarWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(_mx.scrollBarOverlap, 0);
  // Closing the frame asks the quit procedure, which is VXQuit now: the
  // close requests go out and the answer is yes with no window refusing.
  EXPECT_TRUE(VDRCallQuitProc());
}

// --- Hot keys ----------------------------------------------------------------------------------------

TEST_F(FrameworkWin, HotKeysAreAcceleratorEntriesWrittenAndReadFieldByField) {
  // InitVX registered Control-Left and Control-Right: commands 13000, 13001.
  ASSERT_EQ(VXRegisterHotKey(VK_UP, kVXModifierControl | kVXModifierShift, 5), noErr);
  // The entries are in order of registration, and the command is 13000 plus the index. The id 5
  // given above therefore does not show: the third hot key gets 13002.
  static const struct {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
  } kWant[] = {
      {FVIRTKEY | FNOINVERT | FCONTROL, VK_LEFT, 13000},
      {FVIRTKEY | FNOINVERT | FCONTROL, VK_RIGHT, 13001},
      {FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, VK_UP, 13002},
  };
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    HotKeyAccel accel;
    ASSERT_TRUE(GetHotKeyAccel(k, &accel));
    EXPECT_EQ(accel.flags, kWant[k].flags);
    EXPECT_EQ(accel.key, kWant[k].key);
    EXPECT_EQ(accel.command, kWant[k].command);
  }
  // Three entries have the indexes 0 to 2, so 3 is the first one past the end.
  HotKeyAccel past;
  EXPECT_FALSE(GetHotKeyAccel(3, &past));
  // The entry's bytes: flags, a pad byte, the key and the command, little-endian.
  const auto *entry = static_cast<const uint8_t *>(VXChunkyItemPtr(gHotKeyAccelTable, 0));
  // 13000 is 0x32C8, stored low byte first as C8 32. The pad byte keeps the 16-bit key on an even
  // offset, as in the Win32 ACCEL structure.
  const uint8_t kBytes[6] = {FVIRTKEY | FNOINVERT | FCONTROL, 0, VK_LEFT, 0, 0xC8, 0x32};
  EXPECT_EQ(std::memcmp(entry, kBytes, sizeof kBytes), 0);

  // 87 is ERROR_INVALID_PARAMETER. The modifier value 8 has none of the three accepted bits, so it
  // counts as no modifier.
  EXPECT_EQ(VXRegisterHotKey(VK_LEFT, 8, 1), 87) << "no modifier within shift, control and alt";
  EXPECT_EQ(VXRegisterHotKey(VK_LEFT, kVXModifierControl, 0), 87) << "no id";
  // One past the last command; the next check takes the one just below the first.
  EXPECT_EQ(HotKeyAcceleratorProc(13003), 0) << "no such hot key";
  EXPECT_EQ(HotKeyAcceleratorProc(12999), 0);
}

// --- Shell requests ------------------------------------------------------------------------------------

struct Delivered {
  // One call of a shell procedure. An index and count of -1 stand for a procedure that is not
  // given any, such as openApp.
  std::string kind;   // "app", "open", "print", "drop"
  std::string name;   // the item's name
  int32_t window = 0; // drops: the window's id, 0 none
  int32_t index = -1;
  int32_t count = -1;
};
// Global because the procedures are plain functions without a context argument. The fixture clears
// it before each test.
std::vector<Delivered> gDelivered;

void openApp() { gDelivered.push_back({"app", "", 0, -1, -1}); }
void openDoc(const FileSpec *file, int32_t index, int32_t count) {
  gDelivered.push_back({"open", file->name, 0, index, count});
}
void printDoc(const FileSpec *file, int32_t index, int32_t count) {
  gDelivered.push_back({"print", file->name, 0, index, count});
}
void dropped(const FileSpec *file, VXWindow *window, int32_t index, int32_t count) {
  // A drop may come without a window, which is recorded as id 0.
  gDelivered.push_back({"drop", file->name, window ? window->id : 0, index, count});
}

// Adds a real file and the recording procedures to the framework fixture, since a path is
// delivered only if it names something that exists.
class ShellRequestsWin : public FrameworkWin {
protected:
  std::string folder;
  void SetUp() override {
    // The base set-up resets the framework, so it has to come before the procedures are installed
    // below.
    FrameworkWin::SetUp();
    gDelivered.clear();
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder = std::string(temp) + "vx-shell-" + std::to_string(GetCurrentProcessId());
    // The result is not looked at: a folder left by an earlier run will do, and CREATE_ALWAYS
    // replaces the file in it.
    CreateDirectoryA(folder.c_str(), nullptr);
    HANDLE f = CreateFileA((folder + "\\doc.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, "hello", 5, &written, nullptr);
    CloseHandle(f);
    VXSetShellMessageProcs(openApp, openDoc, printDoc, nullptr, dropped);
  }
  void TearDown() override {
    // The file goes first, because RemoveDirectoryA takes only an empty folder.
    DeleteFileA((folder + "\\doc.txt").c_str());
    RemoveDirectoryA(folder.c_str());
    FrameworkWin::TearDown();
  }

  // A request event as the layer posts it; path bytes as given (no NUL added).
  static EventRef request(UInt32 kind, const std::string &pathBytes, WindowRef window = nullptr,
                          SInt16 index = 0, SInt16 count = 0) {
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kEventClassAppleEvent, kEventEppcShellRequest, 0, 0, &event), noErr);
    (void)SetEventParameter(event, kEventParamShellKind, typeUInt32, sizeof kind, &kind);
    // An empty string leaves the parameter out altogether, which is how a test makes a request
    // without a path.
    if (!pathBytes.empty())
      (void)SetEventParameter(event, kEventParamShellPath, typeChar, pathBytes.size(), pathBytes.data());
    // The index and count go along only when there is a window, so the open and print requests
    // carry neither.
    if (window) {
      (void)SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
      (void)SetEventParameter(event, kEventParamDropIndex, typeSInt16, sizeof index, &index);
      (void)SetEventParameter(event, kEventParamDropCount, typeSInt16, sizeof count, &count);
    }
    // The caller owns the event; send gives it up.
    return event;
  }
  static OSStatus send(EventRef event) {
    OSStatus status = SendEventToEventTarget(event, GetEventDispatcherTarget());
    // Released only after the dispatcher has returned, when its status is already in hand.
    ReleaseEvent(event);
    return status;
  }
  // The NUL is appended as a one-character string so that it counts in size() and travels with the
  // path.
  std::string path() const { return folder + "\\doc.txt" + std::string(1, '\0'); }
};

TEST_F(ShellRequestsWin, EachRequestReachesItsProcedureAtOnce) {
  EXPECT_EQ(send(request(kShellOpenApplication, "")), noErr);
  EXPECT_EQ(send(request(kShellOpenDocument, path())), noErr);
  EXPECT_EQ(send(request(kShellOpenDocument, path())), noErr);
  EXPECT_EQ(send(request(kShellPrintDocument, path())), noErr);
  ASSERT_EQ(gDelivered.size(), 4u);
  EXPECT_EQ(gDelivered[0].kind, "app");
  for (int k : {1, 2}) {
    EXPECT_EQ(gDelivered[k].kind, "open");
    EXPECT_EQ(gDelivered[k].name, "doc.txt");
    // Both opens report 0 of 1. Requests that follow one another are not gathered into a single
    // numbered batch.
    EXPECT_EQ(gDelivered[k].index, 0) << "one document an event";
    EXPECT_EQ(gDelivered[k].count, 1);
  }
  EXPECT_EQ(gDelivered[3].kind, "print");
  EXPECT_EQ(gDelivered[3].index, 0);
  EXPECT_EQ(gDelivered[3].count, 1);
}

TEST_F(ShellRequestsWin, APathIsTakenOnlyWhenItFitsWithItsTerminator) {
  // Used for the cases of length 0, with or without a NUL added below.
  std::string unterminated = folder + "\\doc.txt"; // the sender left out the NUL: it is added
  static const struct {
    const char *name;
    size_t length;     // 0: the real path
    bool terminated;
    bool delivered;
  } kCases[] = {
      {"the path with its NUL", 0, true, true},
      {"the path without its NUL", 0, false, true},
      {"511 bytes and a NUL", 511, true, false},   // fits, names no file
      {"512 bytes without a NUL", 512, false, false},
      {"600 bytes", 600, true, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    gDelivered.clear();
    // The length includes the NUL: 511 with a terminator is 510 letters and a NUL, while 512
    // without one is 512 letters, which leaves no room for the NUL that would be added.
    std::string bytes = c.length ? std::string(c.length - (c.terminated ? 1 : 0), 'a') : unterminated;
    if (c.terminated)
      bytes.push_back('\0');
    OSStatus status = send(request(kShellOpenDocument, bytes));
    EXPECT_EQ(gDelivered.size(), c.delivered ? 1u : 0u);
    // A path that is too long has its own error. The 511-byte path fits and fails later because no
    // such file exists, so for it only the missing delivery is checked.
    if (c.length > 512 || (c.length == 512 && !c.terminated)) {
      EXPECT_EQ(status, errAECoercionFail);
    }
  }
  // A request without a path answers its error and calls nothing.
  gDelivered.clear();
  EXPECT_NE(send(request(kShellOpenDocument, "")), noErr);
  EXPECT_TRUE(gDelivered.empty());
}

TEST_F(ShellRequestsWin, ThreeFilesDroppedOnAWindowArriveWithTheirIndexesAndThatWindow) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  // Each file travels in its own event, and the index and count tell the receiver where it stands
  // in the drop.
  for (SInt16 k = 0; k < 3; ++k)
    EXPECT_EQ(send(request(kShellDrop, path(), w->cxWindow->window, k, 3)), noErr);
  ASSERT_EQ(gDelivered.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(gDelivered[k].kind, "drop");
    EXPECT_EQ(gDelivered[k].window, w->id);
    EXPECT_EQ(gDelivered[k].index, k);
    EXPECT_EQ(gDelivered[k].count, 3);
  }
  // Without a drop procedure drops are ignored.
  gDelivered.clear();
  // The other procedures stay set, so an empty gDelivered also shows that the drop was not passed
  // to one of them.
  VXSetShellMessageProcs(openApp, openDoc, printDoc, nullptr, nullptr);
  (void)send(request(kShellDrop, path(), w->cxWindow->window, 0, 1));
  EXPECT_TRUE(gDelivered.empty());
}

// Files dropped from another program: a WM_DROPFILES with their names.
HDROP dropOf(const std::vector<std::string> &paths) {
  // The extra byte is the empty name that ends the list. For the names "a" and "bc" the list takes
  // 2 + 3 + 1 = 6 bytes after the header.
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string &p : paths)
    bytes += p.size() + 1;
  // GHND clears the block, so fWide is 0, which marks the names as ANSI, and the closing NUL is
  // already in place.
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto *drop = static_cast<DROPFILES *>(GlobalLock(memory));
  // pFiles is the offset from the start of the block to the first name, here just behind the
  // header.
  drop->pFiles = sizeof(DROPFILES);
  char *names = reinterpret_cast<char *>(drop + 1);
  for (const std::string &p : paths) {
    std::memcpy(names, p.c_str(), p.size() + 1);
    names += p.size() + 1;
  }
  GlobalUnlock(memory);
  // The memory is not freed here: it goes with the WM_DROPFILES message to the window that handles
  // the drop.
  return static_cast<HDROP>(memory);
}

TEST_F(ShellRequestsWin, FilesDroppedOnAFrameworkWindowByAnotherProgramReachTheDropProcedure) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  std::string file = folder + "\\doc.txt";
  // The middle path is a folder, to show that it takes its place in the numbering like a file.
  ASSERT_TRUE(PostMessageA(hwndOf(w), WM_DROPFILES, WPARAM(dropOf({file, folder, file})), 0));
  ASSERT_TRUE(TestPumpUntil([] { return gDelivered.size() >= 3; }));
  // The pump stops at three or more, so the exact number is checked again.
  ASSERT_EQ(gDelivered.size(), 3u);
  const char *names[3] = {"doc.txt", "", "doc.txt"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(gDelivered[k].kind, "drop");
    EXPECT_EQ(gDelivered[k].window, w->id);
    EXPECT_EQ(gDelivered[k].index, k);
    EXPECT_EQ(gDelivered[k].count, 3);
    // The folder's name is left out of the comparison; its kind, window, index and count are still
    // checked.
    if (k != 1) {
      EXPECT_EQ(gDelivered[k].name, names[k]);
    }
  }
}

TEST_F(ShellRequestsWin, AFolderPathIsAFolderSpec) {
  FileSpec spec;
  ASSERT_EQ(ShellPathToFileSpec(folder.c_str(), &spec), 1);
  EXPECT_STREQ(spec.type, "Fldr");
  // The result is 1 for something that exists, file or folder, and 0 for a path that names
  // nothing.
  EXPECT_EQ(ShellPathToFileSpec((folder + "\\missing.txt").c_str(), &spec), 0);
}

// --- Windows -----------------------------------------------------------------------------------------

TEST_F(FrameworkWin, AFrameworkWindowLeavesTheCursorToTheFramework) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  // With a class cursor Windows would set that cursor again whenever the mouse moves over the
  // window, undoing what VXSetCursor chose.
  EXPECT_EQ(GetClassLongPtrA(hwndOf(w), GCLP_HCURSOR), 0);
}

TEST_F(FrameworkWin, AModalDialogDisablesTheFrameAndTheFloatersUntilItEnds) {
  VXWindow *floater = NewWindow(kVXClassFloating, 0, Rect{40, 600, 140, 760});
  VXWindow *doomed = NewWindow(kVXClassFloating, 0, Rect{160, 600, 260, 760});
  VXWindow *dialog = NewWindow(kVXClassDialog, 0, Rect{200, 200, 300, 400});
  ASSERT_TRUE(floater && doomed && dialog);
  VXShowWindow(floater);
  VXShowWindow(doomed);
  VXShowWindow(dialog);
  TestPumpEvents();
  HWND frame = VDRGetFrameWindow();
  // The checks below would prove nothing if the frame were disabled to begin with.
  ASSERT_TRUE(IsWindowEnabled(frame));

  // What gets disabled is remembered in the dialog's disabledWindows, which EnableOtherWindows
  // works through later. A window destroyed in between must not break that pass.
  DisableOtherWindows(dialog);
  EXPECT_FALSE(IsWindowEnabled(frame));
  EXPECT_FALSE(IsWindowEnabled(hwndOf(floater)));
  EXPECT_TRUE(IsWindowEnabled(hwndOf(dialog)));
  VXDestroyWindow(doomed); // destroyed while the modal loop runs: skipped
  EnableOtherWindows(dialog);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_TRUE(IsWindowEnabled(hwndOf(floater)));
  // The list is gone after use, so nothing still refers to the destroyed floater.
  EXPECT_EQ(dialog->disabledWindows, nullptr);
}

TEST_F(FrameworkWin, CursorIdsAreTheLayersCursors) {
  VXSetCursor(watchCursor);
  // LoadCursorA gives the same shared handle for a system cursor each time, so comparing handles
  // is enough.
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  VXSetCursor(0);
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  VXSetCursor(12345); // no such cursor: the arrow
  EXPECT_EQ(::GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// --- Geometry ------------------------------------------------------------------------------------------

TEST_F(FrameworkWin, OuterAndClientRectanglesAreEachOthersInverse) {
  static const struct {
    const char *name;
    int16_t windowClass, style;
    uint32_t flags;
  } kCases[] = {
      {"document with bars", kVXClassDocument, 0, kVXCreateGrowBox | kVXCreateHBar | kVXCreateVBar},
      {"plain document", kVXClassDocument, 0, 0},
      {"movable dialog", kVXClassDialog, 3, 0},
      {"floating window", kVXClassFloating, 0, kVXCreateGrowBox | kVXCreateZoomBox},
      {"plain window", kVXClassPlain, 0, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // The rectangle is in top, left, bottom, right order: 300 high and 400 wide.
    Rect outer = {50, 60, 350, 460};
    Rect client = outer;
    OuterRectToClientRect(c.windowClass, c.style, c.flags, &client);
    // The client edge may coincide with the outer one but not lie beyond it, which allows for a
    // window without side borders.
    EXPECT_GT(client.left, outer.left - 1);
    EXPECT_LT(client.right, outer.right + 1);
    // Goes back with the same class, style and flags, since these decide how much frame and bar is
    // added again.
    Rect back = client;
    ClientRectToOuterRect(c.windowClass, c.style, c.flags, &back);
    EXPECT_TRUE(EqualRect(&back, &outer));
  }
  int16_t left = 0, right = 0, title = 0;
  VXGetWindowMetrics(kVXClassDocument, 0, 0, &left, &right, &title);
  EXPECT_GT(title, 0) << "documents have a caption";
  VXGetWindowMetrics(kVXClassPlain, 0, 0, &left, &right, &title);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(title, 0);
  EXPECT_EQ(VXCalcStructureBarWidth(nullptr, kVXClassFloating), GetSystemMetrics(SM_CXVSCROLL))
      << "no small bars for floating windows";
}

TEST_F(FrameworkWin, AWindowRectangleLiesInsidePartlyOrOutsideItsArea) {
  RECT mdi;
  ASSERT_TRUE(GetClientRect(VDRGetMDIClient(), &mdi));
  // QuickDraw coordinates are 16 bits wide, so the area's size is narrowed before it is used in a
  // Rect.
  SInt16 width = SInt16(mdi.right), height = SInt16(mdi.bottom);
  // The inside case reaches to 160 across and 120 down, so a smaller area would turn it into a
  // partial one.
  ASSERT_GT(width, 200);
  ASSERT_GT(height, 200);
  // The answers are 1 for wholly inside, 2 for partly inside and 0 for outside or empty. In an
  // area 800 wide the second case runs from 750 to 850 and so crosses the right edge.
  static const struct {
    const char *name;
    Rect client;
    uint8_t expected;
  } kCases[] = {
      {"inside", {60, 60, 120, 160}, 1},
      {"half outside", {60, SInt16(width - 50), 120, SInt16(width + 50)}, 2},
      {"beyond the area", {SInt16(height + 100), 60, SInt16(height + 200), 160}, 0},
      {"empty", {60, 60, 60, 160}, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXCheckWindowRect(kVXClassDocument, 0, 0, &c.client), c.expected);
  }
  // The largest document fits the MDI client area; a floating window's
  // comes from the work area instead.
  Rect largest;
  VXCalcMaxWindowRect(kVXClassDocument, 0, 0, nullptr, &largest);
  EXPECT_EQ(VXCheckWindowRect(kVXClassDocument, 0, 0, &largest), 1);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  Rect floating;
  VXCalcMaxWindowRect(kVXClassFloating, 0, 0, nullptr, &floating);
  // The floating limit must exceed the document's by at least the difference of the two areas.
  // With an MDI area 1000 wide and a work area 1024 wide, it has to reach largest.right + 24.
  EXPECT_GT(floating.right, largest.right - (width - (work.right - work.left)) - 1);
  EXPECT_LT(floating.right, SInt16(work.right));
}

TEST_F(FrameworkWin, ALocalPointOnTheScreenIsTheWindowsPlaceMovedByTheClientArea) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  Rect content;
  ASSERT_EQ(GetWindowBounds(w->cxWindow->window, kWindowContentRgn, &content), noErr); // global
  // The layer's global coordinates start at the MDI client area's corner, so that corner's screen
  // position is what turns them into screen coordinates.
  POINT client = {0, 0};
  ClientToScreen(VDRGetMDIClient(), &client);
  Point points[2] = {{0, 0}, {10, 20}};
  VXTranslatePointsToScreen(w, points, 2);
  EXPECT_EQ(points[0].h, content.left + client.x);
  EXPECT_EQ(points[0].v, content.top + client.y);
  // A Point is v before h, so {10, 20} moves 20 across and 10 down.
  EXPECT_EQ(points[1].h, points[0].h + 20);
  EXPECT_EQ(points[1].v, points[0].v + 10);
  // And it is where Windows has the content on the screen.
  POINT origin = {0, 0};
  // Asks Windows directly, independently of the sum above, so an error shared by the bounds and
  // the translation would still show.
  ClientToScreen(hwndOf(w), &origin);
  EXPECT_EQ(points[0].h, origin.x);
  EXPECT_EQ(points[0].v, origin.y);
  // With a count of 0 the array is not touched.
  Point untouched = {5, 5};
  VXTranslatePointsToScreen(w, &untouched, 0);
  EXPECT_EQ(untouched.h, 5);
}

// Pop-up windows (floating windows and dialogs other than style 1) are
// placed in screen coordinates, document windows in the MDI client area.
TEST_F(FrameworkWin, PopUpWindowsArePlacedOnTheScreenAndDocumentsInTheClientArea) {
  POINT client = {0, 0};
  ClientToScreen(VDRGetMDIClient(), &client);
  // If the client area began at the top of the screen, the two kinds of placement would give the
  // same v and the cases could not be told apart.
  ASSERT_GT(client.y, 0) << "the frame's caption and menu bar lie above the client area";
  static const struct {
    const char *name;
    uint8_t windowClass, style;
    bool onTheScreen;
  } kCases[] = {
      {"floating window", kVXClassFloating, 0, true},
      {"modal dialog", kVXClassDialog, 3, true},
      {"movable modal dialog", kVXClassDialog, 2, true},
      {"plain movable dialog", kVXClassDialog, 1, false},
      {"document", kVXClassDocument, 0, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    const Rect created = {120, 200, 220, 360};
    VXWindow *w = NewWindow(c.windowClass, c.style, created);
    ASSERT_NE(w, nullptr);
    VXShowWindow(w);
    TestPumpEvents();
    // Where the content lies on the screen, and in the layer's global
    // (MDI client) coordinates.
    auto contentOnScreen = [&] {
      POINT p = {0, 0};
      ClientToScreen(hwndOf(w), &p);
      return p;
    };
    // What has to be added to a placement to get screen coordinates: nothing for a pop-up, the
    // client area's corner for the others.
    const POINT shift = c.onTheScreen ? POINT{0, 0} : client;
    POINT at = contentOnScreen();
    EXPECT_EQ(at.x, created.left + shift.x);
    EXPECT_EQ(at.y, created.top + shift.y);

    const Rect moved = {150, 320, 230, 480};
    // Moving must use the same coordinates as creation, so the place on the screen is checked a
    // second time.
    VXSetWindowPosition(w, &moved);
    at = contentOnScreen();
    EXPECT_EQ(at.x, moved.left + shift.x);
    EXPECT_EQ(at.y, moved.top + shift.y);
    // The position reads back exactly as it was set, without the shift, so it can be saved and set
    // again for either kind of window.
    Rect position;
    VXGetWindowPosition(w, &position);
    EXPECT_TRUE(EqualRect(&position, &moved));
    // A local point lands where the window is placed, moved by the point.
    Point local = {10, 20};
    VXTranslatePointsToScreen(w, &local, 1);
    // For a pop-up this gives h 320 + 20 = 340 and v 150 + 10 = 160; the other windows add the
    // client area's corner to that.
    EXPECT_EQ(local.h, moved.left + shift.x + 20);
    EXPECT_EQ(local.v, moved.top + shift.y + 10);
    VXDestroyWindow(w);
  }
}

// --- Menus ---------------------------------------------------------------------------------------------

TEST_F(FrameworkWin, MenusKeepTheirCommandsSubmenusAndTexts) {
  // No menu exists at this value, so it must not be followed as a pointer; the item number comes
  // back unchanged.
  EXPECT_EQ(TranslateMenuSelection(reinterpret_cast<MenuRef>(-1), 7, nullptr), 7);
  EXPECT_EQ(VXGetAppleMenu(), nullptr);

  // Pascal strings: the first byte is the length and there is no NUL at the end.
  Str255 outerTitle = {5, 'O', 'u', 't', 'e', 'r'}, innerTitle = {5, 'I', 'n', 'n', 'e', 'r'};
  MenuRef outer = NewMenu(520, outerTitle), inner = NewMenu(521, innerTitle);
  ASSERT_TRUE(outer && inner);
  Str255 item = {4, 'M', 'o', 'r', 'e'};
  // Two items, so that one can carry the submenu and the other a command id of its own.
  AppendMenu(outer, item);
  AppendMenu(outer, item);
  AppendMenu(inner, item);
  (void)SetMenuItemCommandID(outer, 2, 411);
  (void)SetMenuItemHierarchicalMenu(outer, 1, inner);
  MenuWrapper wrapper = MakeMenuWrapper(outer, nullptr, 520);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ((*wrapper)->hasSubmenus, 1);
  VXInsertMenu(wrapper, 0);
  // Only the outer menu was inserted, so finding 521 shows that wrapping and inserting it took the
  // nested menu along.
  MenuWrapper innerWrapper = VXGetMenuHandle(521);
  ASSERT_NE(innerWrapper, nullptr) << "the nested menu is wrapped with its own id";
  EXPECT_EQ((*innerWrapper)->menu, inner);
  // The item's command id takes the place of its number: 411, not 2.
  EXPECT_EQ(TranslateMenuSelection(outer, 2, nullptr), 411);

  VXSetMenuItemText(wrapper, 1, 2, "-");
  Str255 text;
  GetMenuItemText(outer, 2, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), "-");
  EXPECT_EQ(CountMenuItems(outer), 2) << "a hyphen, not a separator";
  // Changing the text must leave the command id alone, or the item would start to report its
  // number 2.
  EXPECT_EQ(TranslateMenuSelection(outer, 2, nullptr), 411);
}

// --- Port state ----------------------------------------------------------------------------------------

TEST_F(FrameworkWin, ASavedViewStateBringsBackColoursPenAndText) {
  VXWindow *w = OpenDocument();
  ASSERT_NE(w, nullptr);
  // The state calls take no port; they save from and restore to the current one.
  SetPort(w->cxWindow->port);
  RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
  RGBForeColor(&red);
  PenSize(3, 3);
  TextFont(4);
  TextSize(14);
  WindState saved = {};
  GetWndState(&saved);
  // Every value saved is changed before the restore, so none can pass just because it was never
  // touched.
  RGBForeColor(&blue);
  PenSize(1, 1);
  TextFont(1);
  TextSize(9);
  SetWndState(&saved);
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 0xFFFF);
  EXPECT_EQ(fore.blue, 0);
  EXPECT_EQ(GetPortTextFont(w->cxWindow->port), 4);
  EXPECT_EQ(GetPortTextSize(w->cxWindow->port), 14);
  // The pen width is read from the port's drawing state, the values the layer draws with.
  VDRDrawState block;
  VDRGetPortDrawState(&block);
  EXPECT_EQ(block.penWidth, 3);
  EXPECT_EQ(CXSetAntiAliasText(w->cxWindow->port, 1), 0) << "Windows ports have no switch";
}

} // namespace

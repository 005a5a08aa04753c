// DirectoryListWinTest.cpp - the Windows server program's directory list
// while a client name is edited in place, in the test's process: two
// dropped folders, the first one's name typed over with real keys while
// its caret blinks and the list is drawn again, then Return moves the edit
// to the second row. What the edit leaves on the screen is what the row
// looks like when it is drawn afresh: no caret stroke stays behind.
#include "app/DirectoryList.h"
#include "app/ServerWindow.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextEngine.h"
#include "framework/window/VXWindows.h"
#include "framework/window/Views.h"
#include "server/DirPaths.h"
#include "tests/app/ServerProgramWin.h"
#include "tests/carbon/WinPng.h"
#include "tests/support/TestInput.h"
#include "win/carbon/CarbonPrivate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kWatchMilliseconds = 100;
constexpr int kGiveUpTicks = 600;     // a minute: Wine is slow on a loaded machine
constexpr int kPaintedAfterTicks = 5; // half a second after the window is zoomed
constexpr int kBlinks = 3;            // caret blinks watched at each step

// The pixels of a rectangle of the window's content, 0x00RRGGBB by rows.
std::vector<uint32_t> grab(WindowRef window, const Rect &r) {
  HWND hwnd = VDRHwndOf(VDRWin(window));
  VDRReleasePortDC();
  GdiFlush();
  const int width = r.right - r.left, height = r.bottom - r.top;
  wintest::Canvas canvas(width, height);
  HDC dc = GetDC(hwnd);
  BitBlt(canvas.dc(), 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
  ReleaseDC(hwnd, dc);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(wintest::rgbOf(canvas.at(x, y)));
  return pixels;
}

struct Session {
  bool done = false;
  int rowsAdded = 0;
  int editedRow = -1, nextRow = -1; // the edit cell's row before and after Return
  std::string committed;            // the first row's client name afterwards
  bool blinked = false;             // the caret blinked while typed over and after the redraw
  std::vector<uint32_t> left, redrawn; // the first row's name cell as the edit left it, and drawn afresh
  int changed = 0;                  // pixels that differ between the two
};

std::string editorText(VXWindow *window) {
  ListView *list = VXGetListView(window);
  char text[kListEditTextMax + 1] = {};
  if (list && list->editor)
    (void)VXTEGetTextAsString(list->editor, text, sizeof text);
  return text;
}

// Pumps events until the window has drawn all it was owed.
bool drawn(WindowRef window) {
  return TestPumpUntil([&] { return !VDRCollectUpdateRgn(window); });
}

// Polls until the caret of the list's editor has blinked n times.
bool watchBlinks(VXWindow *window, int n) {
  ListView *list = VXGetListView(window);
  if (!list || !list->editor)
    return false;
  int changes = 0;
  int16_t last = (*list->editor)->caretShown;
  return TestPumpUntil([&] {
    if ((list = VXGetListView(window)) == nullptr || !list->editor)
      return true;
    if (int16_t now = (*list->editor)->caretShown; now != last) {
      last = now;
      ++changes;
    }
    return changes >= n;
  }) && changes >= n;
}

void editTheFirstName(Session *s, ServerContext *context) {
  VXWindow *window = context->window;
  WindowRef ref = window->cxWindow->window;
  CreateDirectoryA("edited-one", nullptr);
  CreateDirectoryA("edited-two", nullptr);
  for (const char *name : {"edited-one", "edited-two"}) {
    char path[MAX_PATH];
    GetFullPathNameA(name, MAX_PATH, path, nullptr);
    FileSpec folder = {};
    if (PathNameToFileSpec(nullptr, path, &folder))
      ShellDropHandler(&folder, window, 0, 1);
  }
  for (DirPath *p = FirstDirPath(context->engine.directories); p; p = NextDirPath(p))
    ++s->rowsAdded;
  // A new row's name is edited at once; the first row is edited again, its
  // text selected, and typed over.
  if (!VXSetListViewEditFocus(window, -1, 0) || !VXSetListViewEditFocus(window, 0, 1))
    return;
  TestPumpEvents();
  (void)TestTypeText("DISK");
  (void)TestPumpUntil([&] { return editorText(window) == "DISK"; });
  s->editedRow = VXGetListViewEditFocus(window, nullptr, nullptr, nullptr);
  bool blinked = watchBlinks(window, kBlinks);
  // The list drawn again while the caret is on the screen.
  ListView *list = VXGetListView(window);
  (void)TestPumpUntil([&] { return (list = VXGetListView(window)) && list->editor && (*list->editor)->caretShown; });
  InvalDirectoryList(context);
  (void)drawn(ref);
  s->blinked = blinked && watchBlinks(window, kBlinks);
  // Return while the caret is on the screen.
  (void)TestPumpUntil([&] { return (list = VXGetListView(window)) && list->editor && (*list->editor)->caretShown; });
  (void)TestPressKey(TestKey::enter);
  (void)TestPumpUntil([&] { return VXGetListViewEditFocus(window, nullptr, nullptr, nullptr) != 0; });
  s->nextRow = VXGetListViewEditFocus(window, nullptr, nullptr, nullptr);
  if (DirPath *first = FirstDirPath(context->engine.directories))
    s->committed = first->clientName;
  (void)drawn(ref);
  // The first row as the edit left it, then drawn afresh.
  Pane rows = GetThePaneList(window->view, -1);
  list = VXGetListView(window);
  if (!rows || !list)
    return;
  const Rect &pane = (*rows)->rect;
  const Rect cell = {pane.top, pane.left, int16_t(pane.top + list->cellHeight), pane.right};
  s->left = grab(ref, cell);
  (void)TestWritePicture(ref, "app-win-edited-name");
  InvalDirectoryList(context);
  (void)drawn(ref);
  s->redrawn = grab(ref, cell);
  for (size_t k = 0; k < s->left.size() && k < s->redrawn.size(); ++k)
    s->changed += s->left[k] != s->redrawn[k] ? 1 : 0;
}

TEST(DirectoryListWinTest, AnEditedClientNameLeavesNoCaretBehind) {
  // No folder is served at the start.
  ASSERT_TRUE(ForgetServerSettings());
  Session session;
  EXPECT_EQ(RunServerProgramSteps(kWatchMilliseconds, kGiveUpTicks,
                                  [&](ServerContext *context, HWND, int zoomedTicks) {
                                    if (zoomedTicks < kPaintedAfterTicks)
                                      return false;
                                    editTheFirstName(&session, context);
                                    session.done = true;
                                    return true;
                                  }),
            0);
  ASSERT_TRUE(session.done) << "the server window was never shown maximised";
  ASSERT_GE(session.rowsAdded, 2);
  EXPECT_EQ(session.editedRow, 0);
  EXPECT_TRUE(session.blinked) << "the caret did not blink";
  EXPECT_EQ(session.committed, "DISK");
  EXPECT_EQ(session.nextRow, 1);
  ASSERT_FALSE(session.left.empty());
  EXPECT_EQ(session.changed, 0) << "the edited cell differs from the same cell drawn afresh";
}

} // namespace

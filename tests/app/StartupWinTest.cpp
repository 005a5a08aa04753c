// StartupWinTest.cpp - the Windows server program's whole run in the test's
// process: its frame "Tolvane Server" of 560 x 340 appears with the server
// window maximised inside it and the strip above the view ("No Connection"
// beside the COM button); a folder dropped on it is served, a dropped file
// is not; the directory list shows its column header with the lock icon, a
// click in the lock column locks the folder (its lock drawn in the row) and
// a click on its path selects the row in the system's highlight colours;
// the square where the list's bars meet has the button face; the frame is
// photographed, and the program quits and writes its settings.
#include "app/ControlPanel.h"
#include "app/Settings.h"
#include "app/DirectoryList.h"
#include "app/ServerWindow.h"
#include "app/Startup.h"
#include "framework/draw/ListView.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Framework.h"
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

// What the running program showed, seen from a thread timer in its event
// loop.
struct Session {
  std::string frameTitle;
  RECT frameRect = {};
  bool frameVisible = false, serverZoomed = false, stripFound = false;
  std::string serverTitle, statusText;
  RECT serverClient = {};
  std::vector<uint32_t> pixels; // the frame's window, 0x00RRGGBB from the top left
  int width = 0, height = 0;
  int rowsAdded = 0;
  // The directory list, seen in the server window's content.
  Rect header = {}, firstRow = {};
  uint32_t headerFace = 0, headerDivider = 0;
  int headerLockPixels = 0, rowLockPixelsBefore = 0, rowLockPixelsAfter = 0;
  bool lockedByClick = false, selectedByClick = false;
  uint32_t selectedBack = 0;
  int selectedTextPixels = 0;
  uint32_t growCorner = 0; // the middle of the square where the list's two bars meet
};

// The frame's pixels as they are on the screen, written as a PNG.
void photograph(Session *s, HWND frame) {
  RECT r;
  GetWindowRect(frame, &r);
  s->width = r.right - r.left;
  s->height = r.bottom - r.top;
  wintest::Canvas canvas(s->width, s->height);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas.dc(), 0, 0, s->width, s->height, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(canvas.writePng(TestPicturePath("app-win-frame")));
  s->pixels.resize(size_t(s->width) * s->height);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x)
      s->pixels[size_t(y) * s->width + x] = wintest::rgbOf(canvas.at(x, y));
}

int countRows(const ServerContext *context) {
  int rows = 0;
  for (DirPath *p = FirstDirPath(context->engine.directories); p; p = NextDirPath(p))
    ++rows;
  return rows;
}

// Drops a new folder and a file on the window, as the shell hands them over.
void dropFolderAndFile(Session *s, ServerContext *context) {
  CreateDirectoryA("dropped-folder", nullptr);
  if (HANDLE f = CreateFileA("dropped-file.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      f != INVALID_HANDLE_VALUE)
    CloseHandle(f);
  const int before = countRows(context);
  char folderPath[MAX_PATH], filePath[MAX_PATH];
  GetFullPathNameA("dropped-folder", MAX_PATH, folderPath, nullptr);
  GetFullPathNameA("dropped-file.txt", MAX_PATH, filePath, nullptr);
  FileSpec folder = {}, file = {};
  if (PathNameToFileSpec(nullptr, folderPath, &folder))
    ShellDropHandler(&folder, context->window, 0, 2);
  if (PathNameToFileSpec(nullptr, filePath, &file))
    ShellDropHandler(&file, context->window, 1, 2);
  s->rowsAdded = countRows(context) - before;
}

bool isDark(uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 200; }

// Pixels of a rectangle of the window's content for which count(pixel)
// holds.
template <typename Count> int countPixels(WindowRef window, const Rect &r, Count count) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      n += count(TestPixel(window, x, y)) ? 1 : 0;
  return n;
}

// The column header with its lock icon, then a click in the first row's
// lock column and one on its path, each polled for until it is drawn: Wine
// may repaint late.
void lookAtTheList(Session *s, ServerContext *context) {
  VXWindow *window = context->window;
  WindowRef ref = window->cxWindow->window;
  Pane headerPane = GetThePaneList(window->view, 0), rows = GetThePaneList(window->view, -1);
  ListView *list = VXGetListView(window);
  if (!headerPane || !rows || !list)
    return;
  s->header = (*headerPane)->rect;
  const Rect &r = (*rows)->rect;
  s->firstRow = Rect{r.top, r.left, int16_t(r.top + list->cellHeight), r.right};
  const int16_t headerMiddle = int16_t((s->header.top + s->header.bottom) / 2);
  s->headerFace = TestPixel(ref, kPathColumnLeft - 10, headerMiddle);
  s->headerDivider = TestPixel(ref, kPathColumnLeft, headerMiddle);
  s->headerLockPixels = countPixels(ref, Rect{s->header.top, 0, s->header.bottom, kNameColumnLeft}, isDark);
  const Rect lockCell = {s->firstRow.top, 1, int16_t(s->firstRow.bottom - 1), kNameColumnLeft - 1};
  s->rowLockPixelsBefore = countPixels(ref, lockCell, isDark);
  const int16_t rowMiddle = int16_t((s->firstRow.top + s->firstRow.bottom) / 2);
  (void)TestClick(ref, Point{rowMiddle, kNameColumnLeft / 2});
  s->lockedByClick = TestPumpUntil([&] {
    s->rowLockPixelsAfter = countPixels(ref, lockCell, isDark);
    return s->rowLockPixelsAfter > s->rowLockPixelsBefore + 10;
  });
  // The row's top line stays clear of the cells' text.
  const uint32_t highlight = wintest::systemRgb(COLOR_HIGHLIGHT);
  const uint32_t highlightText = wintest::systemRgb(COLOR_HIGHLIGHTTEXT);
  const Point back = {s->firstRow.top, int16_t(kPathColumnLeft + 20)};
  (void)TestClick(ref, Point{rowMiddle, int16_t(kPathColumnLeft + 20)});
  s->selectedByClick = TestPumpUntil([&] { return TestPixel(ref, back.h, back.v) == highlight; });
  s->selectedBack = TestPixel(ref, back.h, back.v);
  // Over the highlight, the text's pixels are the only ones in its colour.
  s->selectedTextPixels = countPixels(
      ref, Rect{s->firstRow.top, kPathColumnLeft, s->firstRow.bottom, int16_t(kPathColumnLeft + 60)},
      [&](uint32_t p) { return p == highlightText; });
  // The zoomed window shows no size grip: the corner between the bars has
  // the button face, as a native window's has.
  RECT client;
  GetClientRect(VDRHwndOf(VDRWin(ref)), &client);
  const int half = GetSystemMetrics(SM_CXVSCROLL) / 2;
  const uint32_t face = wintest::systemRgb(COLOR_BTNFACE);
  (void)TestPumpUntil([&] {
    s->growCorner = TestPixel(ref, client.right - half, client.bottom - half);
    return s->growCorner == face;
  });
}

// The test's steps in the program: the drops once the window has been
// maximised a while, then the looks at the list and the frame.
bool step(Session *s, ServerContext *context, HWND server, int zoomedTicks) {
  if (zoomedTicks == kPaintedAfterTicks) {
    dropFolderAndFile(s, context);
    return false;
  }
  if (zoomedTicks < 2 * kPaintedAfterTicks)
    return false;
  HWND frame = VDRGetFrameWindow();
  lookAtTheList(s, context);
  char title[256] = {};
  GetWindowTextA(frame, title, sizeof title);
  s->frameTitle = title;
  GetWindowRect(frame, &s->frameRect);
  s->frameVisible = true;
  GetWindowTextA(server, title, sizeof title);
  s->serverTitle = title;
  s->serverZoomed = true;
  GetClientRect(server, &s->serverClient);
  s->stripFound = context->controlPanel != nullptr;
  if (s->stripFound) {
    char text[256] = {};
    VXGetItemText(context->controlPanel, kItemPortStatus, text);
    s->statusText = text;
  }
  SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  VDRPumpMessages();
  photograph(s, frame);
  return true;
}

uint32_t pixelAt(const Session &s, int x, int y) { return s.pixels[size_t(y) * s.width + x]; }

TEST(StartupWinTest, ShowsTheFrameWithTheServerWindowMaximisedInsideAndQuits) {
  // Each run starts without settings: no folder is served.
  ASSERT_TRUE(ForgetServerSettings());
  Session session;
  EXPECT_EQ(RunServerProgramSteps(kWatchMilliseconds, kGiveUpTicks,
                                  [&](ServerContext *context, HWND server, int zoomedTicks) {
                                    return step(&session, context, server, zoomedTicks);
                                  }),
            0);

  ASSERT_TRUE(session.serverZoomed) << "the server window was never shown maximised";
  EXPECT_NE(GetFileAttributesA(ServerSettingsPath().c_str()), INVALID_FILE_ATTRIBUTES) << "the settings were not written";
  EXPECT_EQ(session.frameTitle, "Tolvane Server");
  EXPECT_EQ(session.frameRect.right - session.frameRect.left, 560);
  EXPECT_EQ(session.frameRect.bottom - session.frameRect.top, 340);
  EXPECT_EQ(session.serverTitle, "");
  EXPECT_TRUE(session.stripFound);
  EXPECT_EQ(session.statusText, "No Connection");
  // The dropped folder is served, the dropped file is not; the settings
  // written at the quit hold the folder.
  EXPECT_EQ(session.rowsAdded, 1);
  DirPathList *saved = nullptr;
  EXPECT_EQ(LoadPathList(&saved), 0);
  ASSERT_NE(saved, nullptr);
  DirPath *first = FirstDirPath(saved);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->clientName, "DROPPED-FOLDER");
  EXPECT_EQ(NextDirPath(first), nullptr);
  DestroyDirPathList(saved);
  // The maximised window fills the frame's width.
  EXPECT_GT(session.serverClient.right, 500);
  ASSERT_FALSE(session.pixels.empty());
  // The directory list's empty rows are white; the strip above is not.
  const int x = session.width / 2, y = session.height * 3 / 4;
  EXPECT_EQ(pixelAt(session, x, y), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(session, x, y + 20), 0xFFFFFFu);
  // The column header: the window-header face with a divider line at the
  // path column and the lock icon over the lock column.
  EXPECT_EQ(session.header.bottom - session.header.top, kListHeaderHeight);
  EXPECT_EQ(session.header.bottom, session.firstRow.top);
  EXPECT_EQ(session.headerFace, wintest::systemRgb(COLOR_BTNFACE));
  EXPECT_TRUE(isDark(session.headerDivider)) << std::hex << session.headerDivider;
  EXPECT_GT(session.headerLockPixels, 20) << "no lock icon in the header";
  // The lock column: empty until the click locks the folder.
  EXPECT_EQ(session.rowLockPixelsBefore, 0);
  EXPECT_TRUE(session.lockedByClick) << "the row's lock icon did not appear: " << session.rowLockPixelsAfter;
  // The selected row in the system's highlight colours.
  EXPECT_TRUE(session.selectedByClick) << std::hex << session.selectedBack;
  EXPECT_GT(session.selectedTextPixels, 20) << "no path text in the highlight text colour";
  EXPECT_EQ(session.growCorner, wintest::systemRgb(COLOR_BTNFACE)) << std::hex << session.growCorner;
}

} // namespace

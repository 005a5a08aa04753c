// ServerAppFixture.h - the server window over the stand-in in the test's
// process: a fresh framework on the test clock, the served-directory list,
// the server window, and helpers that act as the user does.
#pragma once

#include "../framework/FrameworkFixture.h"

#include "app/ControlPanel.h"
#include "app/DirectoryList.h"
#include "app/ServerWindow.h"
#include "foundation/Memory.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextDisplayView.h"
#include "framework/draw/TextStyles.h"
#include "framework/draw/ToolTips.h"
#include "framework/draw/VXControls.h"
#include "framework/window/Commands.h"
#include "framework/window/Geometry.h"
#include "server/DirPaths.h"
#include "tests/draw/ToolTipsReset.h"
#include "tests/support/TempFolder.h"

#include "carbon/Drag.h"
#include "carbon/Files.h"

#include <filesystem>
#include <string>

std::string HandleText(Handle h);

class ServerAppTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    menuBar_ = 1;
    FrameworkWindowsTest::SetUp();
    gListCaptionStyle = CreateTextStyle(nullptr, GetTempDefaultStyle(kStyleApplSmall));
    (void)SetStyleFace(gListCaptionStyle, 1);
    list_ = CreateDirPathList();
    ASSERT_NE(list_, nullptr);
    context_ = CreateServerContext(list_);
    ASSERT_NE(context_, nullptr);
    window_ = context_->window;
    SelectWindow(window_->cxWindow->window);
    RunEvents();
  }
  void TearDown() override {
    CXCloseToolTip();
    VXDestroyAllWindows();
    // The tooltip window lives for the program: each test starts without it.
    ResetToolTips(nullptr);
    DestroyDirPathList(list_);
    DestroyTextStyle(gListCaptionStyle);
    gListCaptionStyle = nullptr;
    FrameworkWindowsTest::TearDown();
  }

  // A new folder under the test's temporary folder.
  std::string MakeFolder(const char *name) {
    std::filesystem::path path = temp_.hostPath(name);
    std::filesystem::create_directories(path);
    return path.string();
  }
  // The next folder dialog chooses path.
  static void AnswerFolderDialog(const std::string &path) {
    StandinNavAnswer answer = {};
    answer.action = kNavUserActionChoose;
    FSRef ref = {};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &ref, nullptr), noErr);
    answer.items.push_back(ref);
    StandinScriptNavAnswer(answer);
  }
  // The next save dialog saves as name in the folder at path.
  static void AnswerSaveDialog(const std::string &path, const char *name) {
    StandinNavAnswer answer = {};
    answer.action = kNavUserActionSaveAs;
    FSRef folder = {};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &folder, nullptr), noErr);
    answer.items.push_back(folder);
    answer.saveName = name;
    StandinScriptNavAnswer(answer);
  }
  // Serves a folder as the user does: the Add Directory command and the
  // folder dialog.
  void AddFolder(const std::string &path) {
    AnswerFolderDialog(path);
    ASSERT_EQ(StandinChooseMenuCommand(kVXCmdAddDirectory), noErr);
    RunEvents();
  }
  int32_t Rows() const { return VXCountListViewItems(window_); }
  DirPath *PathAt(int32_t row) const {
    DirPath *path = FirstDirPath(list_);
    while (path && row-- > 0)
      path = NextDirPath(path);
    return path;
  }
  // The global point of a point local to the window's content.
  Point Global(int16_t h, int16_t v) const {
    Rect bounds = StandinWindowInfoOf(window_->cxWindow->window).content;
    return Point{int16_t(bounds.top + v), int16_t(bounds.left + h)};
  }
  void ClickStripItem(uint16_t item) {
    VDRTestAdvanceClock(1); // no double click with an earlier click
    Rect r = StripControl(item).bounds;
    ASSERT_EQ(StandinClick(Global(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)), 0), noErr);
    RunEvents();
  }

  // The stand-in's record of a strip control.
  StandinControlInfo StripControl(uint16_t item) const {
    ControlWrapper w = VXGetControl(context_->controlPanel, item, nullptr);
    return StandinControlInfoOf(w ? w->control : nullptr);
  }
  // Shows a view by clicking its tab: the tabs share the control's width,
  // their labels along its top.
  void ClickTab(int16_t view) {
    VDRTestAdvanceClock(1); // no double click with an earlier click
    Rect r = StripControl(kItemViewTabs).bounds;
    const int16_t width = int16_t((r.right - r.left) / 3);
    ASSERT_EQ(StandinClick(Global(int16_t(r.left + width * view + width / 2), int16_t(r.top + 8)), 0), noErr);
    RunEvents();
  }
  // Lets the poll timer run n times.
  void Poll(int n = 1) {
    for (int i = 0; i < n; ++i) {
      VDRTestAdvanceClock(0.1);
      RunEvents();
    }
  }
  std::string ActivityText() const { return HandleText(context_->activityText); }
  std::string PrinterText() const { return HandleText(context_->printerText); }
  bool StripItemEnabled(uint16_t item) const { return VXGetItemEnabled(context_->controlPanel, item); }

  TempFolder temp_;
  DirPathList *list_ = nullptr;
  ServerContext *context_ = nullptr;
  VXWindow *window_ = nullptr;
};

// The bytes of a handle.
inline std::string HandleText(Handle h) {
  if (!h || !*h)
    return {};
  return std::string(*h, size_t(SizeOfHandle(h)));
}

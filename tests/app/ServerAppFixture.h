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
#include "framework/draw/VXControls.h"
#include "framework/window/Commands.h"
#include "framework/window/Geometry.h"
#include "server/DirPaths.h"
#include "tests/support/TempFolder.h"

#include "carbon/Files.h"

#include <filesystem>
#include <string>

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
    VXDestroyAllWindows();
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
    Rect r;
    VXGetItemPosition(context_->controlPanel, item, &r);
    ASSERT_EQ(StandinClick(Global(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)), 0), noErr);
    RunEvents();
  }

  TempFolder temp_;
  DirPathList *list_ = nullptr;
  ServerContext *context_ = nullptr;
  VXWindow *window_ = nullptr;
};

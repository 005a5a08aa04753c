// DirectoryListMacTest.cpp - the Directories view driven as the user does:
// adding folders through the folder dialog, removing the selected rows,
// locking a row by clicking its lock column, renaming a client name in
// place, and the invalidation the engine asks for.
#include "ServerAppFixture.h"

#include "framework/window/Focus.h"

#include "carbon/QuickDrawText.h"

namespace {

TEST_F(ServerAppTest, AddDirectoryServesTheChosenFolderInANewRow) {
  AddFolder(MakeFolder("games"));
  ASSERT_EQ(Rows(), 1);
  ASSERT_NE(PathAt(0), nullptr);
  EXPECT_STREQ(PathAt(0)->clientName, "GAMES");
}

} // namespace

namespace {

class DirectoryListTest : public ServerAppTest {
protected:
  // Serves folders a, b, c, ... and commits the client-name edit each addition starts.
  void AddFolders(std::initializer_list<const char *> names) {
    for (const char *name : names) {
      AddFolder(MakeFolder(name));
      ASSERT_TRUE(VXFlushListViewEditField(window_));
      (void)VXSetListViewEditFocus(window_, -1, 0);
    }
  }
  // A click at a point of a row (h in the view's coordinates).
  void ClickRow(int32_t row, int16_t h, UInt32 modifiers = 0) {
    Rect cell;
    ASSERT_TRUE(VXGetListViewItemRect(window_, row, &cell));
    // Rows lie in the main pane's coordinates: below the header pane, in the window's panel.
    Rect pane, panel;
    VXGetContentRect(window_, &pane);
    VXGetPanelContentRect(window_, &panel);
    const int16_t v = int16_t(panel.top + pane.top + (cell.top + cell.bottom) / 2);
    ASSERT_EQ(StandinClick(Global(int16_t(panel.left + pane.left + h), v), modifiers), noErr);
    RunEvents();
  }
  void Type(const char *text) {
    for (const char *p = text; *p; ++p)
      ASSERT_EQ(StandinPostKey(*p, 0, 0), noErr);
    RunEvents();
  }
  std::string Names() const {
    std::string names;
    for (DirPath *path = FirstDirPath(list_); path; path = NextDirPath(path))
      names += std::string(names.empty() ? "" : ",") + path->clientName;
    return names;
  }
};

TEST_F(DirectoryListTest, AddingAServedFolderAgainKeepsOneRow) {
  AddFolders({"games", "tools"});
  AddFolder(temp_.hostPath("games").string());
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Names(), "GAMES,TOOLS");
  // From another view the addition shows the Directories view.
  ClickTab(kServerViewActivity);
  AddFolder(MakeFolder("saves"));
  EXPECT_EQ(context_->view, kServerViewDirectories);
  EXPECT_EQ(VXGetSelectedTab(context_->controlPanel, kItemViewTabs), 0);
  EXPECT_EQ(Rows(), 3);
  int16_t column = 0;
  EXPECT_EQ(VXGetListViewEditFocus(window_, &column, nullptr, nullptr), 2);
  EXPECT_EQ(column, 1);
}

TEST_F(DirectoryListTest, ClickingTheLockColumnTogglesTheRowsLock) {
  AddFolders({"games", "vault"});
  ClickRow(1, 10);
  EXPECT_EQ(PathAt(1)->locked, 1);
  EXPECT_EQ(PathAt(0)->locked, 0);
  // The locked row draws the lock icon.
  StandinClearDrawLog();
  VXDrawListViewItem(window_, 1);
  const int call = StandinFindDrawCall("PlotIconID");
  ASSERT_GE(call, 0);
  EXPECT_EQ(StandinDrawLog()[size_t(call)].args.back(), kLockIconId);
  ClickRow(1, 10);
  EXPECT_EQ(PathAt(1)->locked, 0);
}

// The rows' texts, the edited client name among them, are drawn without
// anti-aliasing, and the window's port has its own setting again after.
TEST_F(DirectoryListTest, RowTextsAreDrawnWithoutAntiAliasing) {
  AddFolders({"games"});
  AddFolder(MakeFolder("tools")); // its client name is being edited
  CGrafPtr port = VXGetWindowPort(window_);
  (void)CXSetAntiAliasText(port, 1);
  StandinClearDrawLog();
  VXDrawListViewItem(window_, -1);
  std::string texts;
  for (const StandinDrawCall &call : StandinDrawLog()) {
    if (call.name != "DrawText")
      continue;
    texts += call.text + "|";
    EXPECT_EQ(call.textFlags & kQDUseCGTextRendering, 0u) << call.text;
  }
  EXPECT_NE(texts.find("GAMES|"), std::string::npos) << texts;
  EXPECT_NE(texts.find("TOOLS|"), std::string::npos) << texts;
  EXPECT_NE(texts.find("games"), std::string::npos) << texts; // the host path
  EXPECT_EQ(CXGetAntiAliasText(port), 1);
}

TEST_F(DirectoryListTest, ClientNameIsRenamedInPlace) {
  AddFolders({"games", "tools"});
  ClickRow(0, 60);
  int16_t column = 0;
  ASSERT_EQ(VXGetListViewEditFocus(window_, &column, nullptr, nullptr), 0);
  ASSERT_EQ(column, 1);
  // Typing replaces the name; "." and "/" beep.
  VXTESetSelect(0, kListEditTextMax, VXGetListView(window_)->editor);
  const int beeps = StandinBeepCount();
  Type("Ar./cade");
  EXPECT_EQ(StandinBeepCount(), beeps + 2);
  ASSERT_EQ(StandinPostKey('\r', 0x24, 0), noErr);
  RunEvents();
  EXPECT_EQ(Names(), "Arcade,TOOLS"); // as typed: neither upper-cased nor made unique
  // Return moved the edit to the next row's client name.
  EXPECT_EQ(VXGetListViewEditFocus(window_, &column, nullptr, nullptr), 1);
  // An empty name puts the old one back.
  Type("\b");
  ASSERT_TRUE(VXFlushListViewEditField(window_));
  EXPECT_EQ(Names(), "Arcade,TOOLS");
}

TEST_F(DirectoryListTest, DeletionKeyRemovesTheSelectedRowsAndSelectsTheRowBefore) {
  AddFolders({"a", "b", "c", "d", "e"});
  ClickRow(2, 300);
  ClickRow(3, 300); // a plain click toggles: rows 2 and 3 are selected
  ASSERT_EQ(VXGetListViewSelection(window_, 0), 2);
  ASSERT_EQ(VXGetListViewSelection(window_, 3), 3);
  ASSERT_EQ(StandinPostKey(8, 0x33, 0), noErr);
  RunEvents();
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Names(), "A,B,E");
  EXPECT_EQ(VXGetListViewSelection(window_, 0), 1);
  EXPECT_EQ(VXGetListViewSelection(window_, 2), -1);
  // Clear removes the selection too.
  ASSERT_EQ(StandinChooseMenuCommand(kVXCmdClear), noErr);
  RunEvents();
  EXPECT_EQ(Names(), "A,E");
}

TEST_F(DirectoryListTest, DoubleClickRechoosesTheRowsFolder) {
  AddFolders({"games"});
  const std::string other = MakeFolder("other");
  AnswerFolderDialog(other);
  const size_t dialogs = StandinNavDialogsShown().size();
  ClickRow(0, 300);
  ClickRow(0, 300);
  ASSERT_EQ(StandinNavDialogsShown().size(), dialogs + 1);
  char text[300];
  ASSERT_TRUE(GetPathFieldString(list_, 0, 2, text, sizeof text));
  EXPECT_EQ(std::string(text), other);
  EXPECT_STREQ(PathAt(0)->clientName, "GAMES");
}

TEST_F(DirectoryListTest, AFolderThatIsGoneShowsAnInvalidPath) {
  AddFolders({"games"});
  PathAt(0)->directory = Directory{};
  char text[300];
  EXPECT_FALSE(GetPathFieldString(list_, 0, 2, text, sizeof text));
  EXPECT_STREQ(text, kInvalidPathText);
  EXPECT_TRUE(GetPathFieldString(list_, 0, 1, text, sizeof text));
  EXPECT_STREQ(text, "GAMES");
}

TEST_F(DirectoryListTest, EngineInvalidatesTheListOnlyInTheDirectoriesView) {
  AddFolders({"games", "tools"});
  RunEvents();
  ASSERT_EQ(StandinNextUpdateWindow(), nullptr);
  MoveDirPathToFront(list_, PathAt(1)); // the client changed directory
  InvalDirectoryList(&context_->engine);
  EXPECT_EQ(StandinNextUpdateWindow(), window_->cxWindow->window);
  RunEvents();
  EXPECT_EQ(Names(), "TOOLS,GAMES");
  char text[300];
  ASSERT_TRUE(GetPathFieldString(list_, 0, 1, text, sizeof text));
  EXPECT_STREQ(text, "TOOLS");
  ClickTab(kServerViewActivity);
  RunEvents();
  InvalDirectoryList(&context_->engine);
  EXPECT_EQ(StandinNextUpdateWindow(), nullptr);
}

FSSpec SpecOf(const std::string &path) {
  FSRef ref = {};
  FSSpec spec = {};
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &ref, nullptr), noErr);
  EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
  return spec;
}

TEST_F(DirectoryListTest, DroppedFoldersAreServedAndFilesIgnored) {
  const std::string games = MakeFolder("games"), tools = MakeFolder("tools");
  temp_.write("readme.txt", "x");
  WindowRef ref = window_->cxWindow->window;
  const Point inView = Global(200, 150), inStrip = Global(200, 20);
  DragRef drag = StandinBeginDrag({SpecOf(games), SpecOf(temp_.hostPath("readme.txt").string()), SpecOf(tools)});
  ASSERT_NE(drag, nullptr);
  ASSERT_EQ(StandinTrackDrag(drag, ref, kDragTrackingEnterHandler, inStrip), noErr);
  ASSERT_EQ(StandinTrackDrag(drag, ref, kDragTrackingEnterWindow, inStrip), noErr);
  ASSERT_EQ(StandinTrackDrag(drag, ref, kDragTrackingInWindow, inStrip), noErr);
  EXPECT_FALSE(StandinDragHiliteShown(drag)) << "over the strip";
  ASSERT_EQ(StandinTrackDrag(drag, ref, kDragTrackingInWindow, inView), noErr);
  EXPECT_TRUE(StandinDragHiliteShown(drag)) << "over the list";
  ASSERT_EQ(StandinDropDrag(drag, ref), noErr);
  EXPECT_FALSE(StandinDragHiliteShown(drag));
  StandinEndDrag(drag);
  RunEvents();
  EXPECT_EQ(Names(), "GAMES,TOOLS");
  EXPECT_EQ(Rows(), 2);

  // A drag of files alone is refused, and the text views take no drops.
  DragRef files = StandinBeginDrag({SpecOf(temp_.hostPath("readme.txt").string())});
  ASSERT_EQ(StandinTrackDrag(files, ref, kDragTrackingEnterHandler, inView), noErr);
  ASSERT_EQ(StandinTrackDrag(files, ref, kDragTrackingInWindow, inView), noErr);
  EXPECT_FALSE(StandinDragHiliteShown(files));
  EXPECT_EQ(StandinDropDrag(files, ref), dragNotAcceptedErr);
  StandinEndDrag(files);
  ClickTab(kServerViewActivity);
  ASSERT_EQ(context_->view, kServerViewActivity);
  DragRef again = StandinBeginDrag({SpecOf(MakeFolder("saves"))});
  ASSERT_EQ(StandinTrackDrag(again, ref, kDragTrackingEnterHandler, inView), noErr);
  EXPECT_EQ(StandinDropDrag(again, ref), dragNotAcceptedErr);
  StandinEndDrag(again);
  EXPECT_EQ(Names(), "GAMES,TOOLS");
}

} // namespace

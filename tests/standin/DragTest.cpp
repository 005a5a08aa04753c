// Tests of the stand-in's Drag Manager: handlers of windows, dragged files and highlights.
#include "carbon/Drag.h"

#include "tests/standin/ToolboxFixture.h"
#include "tests/support/StandinVolume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Supplies the window that handlers are installed on and the host files that are dragged over it.
class Drags : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    // Rect runs top, left, bottom, right, so the content is 200 high and 300 wide, and the tracked
    // point (150, 150) lies inside it.
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window_), 0);
  }

  // The FSSpec of a host item of the test volume.
  FSSpec specOf(const std::filesystem::path &path) {
    // The path goes to an FSRef and from there to an FSSpec. An FSRef can be made for an existing
    // item only, so create the file before calling this. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    FSRef ref;
    FSSpec spec{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8 *>(path.c_str()), &ref, nullptr), 0);
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), 0);
    return spec;
  }

  StandinVolume volume_;
  WindowRef window_ = nullptr;
};

// Reaches both handlers by address as their refCon, so it must stay alive for as long as a drag
// can call them.
struct Heard {
  std::vector<DragTrackingMessage> messages;
  int folders = 0;
  bool accept = true;
};

OSErr track(DragTrackingMessage message, WindowRef, void *refCon, DragRef drag) {
  auto *heard = static_cast<Heard *>(refCon);
  heard->messages.push_back(message);
  if (message == kDragTrackingInWindow) {
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, 50, 50);
    ShowDragHilite(drag, rgn, true);
    // The region is disposed at once, yet the test still expects the highlight to be shown
    // afterwards.
    DisposeRgn(rgn);
  }
  if (message == kDragTrackingLeaveWindow)
    HideDragHilite(drag);
  return 0;
}

OSErr receive(WindowRef, void *refCon, DragRef drag) {
  auto *heard = static_cast<Heard *>(refCon);
  UInt16 count = 0;
  CountDragItems(drag, &count);
  // Drag items are numbered from 1, so the loop includes count itself.
  for (UInt16 k = 1; k <= count; ++k) {
    DragItemRef item;
    GetDragItemReferenceNumber(drag, k, &item);
    HFSFlavor flavor;
    Size size = sizeof flavor;
    if (GetFlavorData(drag, item, flavorTypeHFS, &flavor, &size, 0) == 0 &&
        flavor.fileType == 0x666F6C64) // 'fold'
      ++heard->folders;
  }
  // The test gets this result back from StandinDropDrag.
  return heard->accept ? OSErr(0) : dragNotAcceptedErr;
}

TEST_F(Drags, HandlersHearTheDragAndTakeTheDrop) {
  ASSERT_TRUE(volume_.ok());
  std::filesystem::create_directory(volume_.root() / "Games");
  // The temporary stream closes at the end of the statement, so the file is complete before specOf
  // looks it up.
  std::ofstream(volume_.root() / "readme.txt") << "x";
  Heard heard;
  ASSERT_EQ(InstallTrackingHandler(track, window_, &heard), 0);
  ASSERT_EQ(InstallReceiveHandler(receive, window_, &heard), 0);
  // The same function on the same window counts as a duplicate.
  EXPECT_EQ(InstallReceiveHandler(receive, window_, &heard), duplicateHandlerErr);

  DragRef drag = StandinBeginDrag({specOf(volume_.root() / "Games"), specOf(volume_.root() / "readme.txt")});
  for (DragTrackingMessage m : {kDragTrackingEnterHandler, kDragTrackingEnterWindow, kDragTrackingInWindow})
    EXPECT_EQ(StandinTrackDrag(drag, window_, m, Point{150, 150}), 0);
  EXPECT_TRUE(StandinDragHiliteShown(drag));
  Point mouse;
  GetDragMouse(drag, &mouse, nullptr);
  EXPECT_EQ(mouse.h, 150);
  StandinTrackDrag(drag, window_, kDragTrackingLeaveWindow, Point{150, 150});
  EXPECT_FALSE(StandinDragHiliteShown(drag));
  EXPECT_EQ(StandinDropDrag(drag, window_), 0);
  EXPECT_EQ(heard.folders, 1);
  // Three messages from the loop and one for leaving make four; the drop adds none.
  EXPECT_EQ(heard.messages.size(), 4u);

  // The installed handler holds a pointer to heard, so this change affects the next drop without
  // installing it again.
  heard.accept = false;
  EXPECT_EQ(StandinDropDrag(drag, window_), dragNotAcceptedErr);
  EXPECT_EQ(RemoveReceiveHandler(receive, window_), 0);
  EXPECT_EQ(RemoveReceiveHandler(receive, window_), handlerNotFoundErr);
  StandinEndDrag(drag);
}

TEST_F(Drags, FlavourDataIsCopiedFromAnOffset) {
  ASSERT_TRUE(volume_.ok());
  DragRef drag = StandinBeginDrag({specOf(volume_.root())});
  DragItemRef item;
  ASSERT_EQ(GetDragItemReferenceNumber(drag, 1, &item), 0);
  // The drag has one item, so number 2 is past the end.
  EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &item), badDragItemErr);
  Size size = 0;
  EXPECT_EQ(GetFlavorDataSize(drag, item, flavorTypeHFS, &size), 0);
  EXPECT_EQ(size, Size(sizeof(HFSFlavor)));
  EXPECT_EQ(GetFlavorDataSize(drag, item, 0x54455854, &size), badDragFlavorErr);
  OSType creator = 0;
  Size four = 4;
  // HFSFlavor begins with the four-byte fileType, so offset 4 with a size of 4 copies exactly the
  // creator that follows it.
  EXPECT_EQ(GetFlavorData(drag, item, flavorTypeHFS, &creator, &four, 4), 0);
  EXPECT_EQ(creator, 0x4D414353u); // 'MACS': a folder
  StandinEndDrag(drag);
}

} // namespace

// WindowsTest.cpp - the Window Manager as the shared code sees it, on both platforms: creation, bounds and ports, coordinates, update regions and properties of a document window.
#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh, still hidden document window and checks one part of the Window Manager's
// contract through the calls shared code uses. Bounds and update regions are given in global
// coordinates, ports and visible regions in local ones, and most expected numbers follow from
// kContent by that shift. Tests of updates must show the window and call settle first, or the
// drawing still pending from showing it would mix with the area they invalidate.
constexpr PropertyCreator kCreator = 0x74657374; // 'test'
constexpr PropertyTag kNumber = 0x6E756D62;      // 'numb'
constexpr PropertyTag kPointer = 0x70747220;     // 'ptr '
// The content is 160 high and 300 wide, the size the port bounds must report from (0, 0).
constexpr Rect kContent = {100, 120, 260, 420}; // top, left, bottom, right (global)

class WindowsTest : public ::testing::Test {
protected:
  WindowRef window = nullptr;
  void SetUp() override {
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &kContent,
                              &window),
              noErr);
    ASSERT_NE(window, nullptr);
  }
  // TearDown runs even when creation failed in SetUp, so the window may still be null.
  void TearDown() override {
    if (window)
      DisposeWindow(window);
  }
  // Draws whatever is pending, so that a test starts with no update region.
  void settle() {
    // One pass may not be enough, since handling events can add new update areas. The loop ends at
    // the first pass that leaves the region empty and gives up quietly after 20, in which case the
    // calling test's own checks fail.
    for (int k = 0; k < 20; ++k) {
      EventRecord event;
      (void)EventAvail(everyEvent, &event);
      BeginUpdate(window);
      EndUpdate(window);
      RgnHandle rgn = NewRgn();
      GetWindowRegion(window, kWindowUpdateRgn, rgn);
      bool empty = EmptyRgn(rgn);
      DisposeRgn(rgn);
      if (empty)
        return;
    }
  }
};

void expectRect(const Rect &r, SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.right, right);
}

TEST_F(WindowsTest, ANewWindowIsHiddenWithItsContentWhereAsked) {
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(IsValidWindowPtr(window));
  WindowClass windowClass = 0;
  EXPECT_EQ(GetWindowClass(window, &windowClass), noErr);
  EXPECT_EQ(windowClass, kDocumentWindowClass);
  Rect content;
  EXPECT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
  expectRect(content, 100, 120, 260, 420);
  Rect structure;
  EXPECT_EQ(GetWindowBounds(window, kWindowStructureRgn, &structure), noErr);
  // Only the order of the two edges is checked, because the height of a title bar differs between
  // platforms.
  EXPECT_LT(structure.top, content.top) << "the title bar lies above the content";
  Rect port;
  GetWindowPortBounds(window, &port);
  expectRect(port, 0, 0, 160, 300);
  EXPECT_EQ(GetWindowFromPort(GetWindowPort(window)), window);
  ShowWindow(window);
  EXPECT_TRUE(IsWindowVisible(window));
  HideWindow(window);
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(WindowsTest, LocalCoordinatesStartAtTheContentsTopLeft) {
  // LocalToGlobal and GlobalToLocal work on the current port, so without this line the result
  // would depend on whichever port was set before.
  SetPortWindowPort(window);
  Point p = {0, 0};
  LocalToGlobal(&p);
  EXPECT_EQ(p.v, 100);
  EXPECT_EQ(p.h, 120);
  // 110 - 100 = 10 down and 130 - 120 = 10 across.
  Point q = {110, 130};
  GlobalToLocal(&q);
  EXPECT_EQ(q.v, 10);
  EXPECT_EQ(q.h, 10);
}

TEST_F(WindowsTest, SettingTheContentBoundsMovesAndSizesTheWindow) {
  // The new content is 250 - 150 = 100 high and 340 - 140 = 200 wide, so both position and size
  // differ from kContent and the port must shrink with it.
  Rect moved = {150, 140, 250, 340};
  EXPECT_EQ(SetWindowBounds(window, kWindowContentRgn, &moved), noErr);
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  expectRect(content, 150, 140, 250, 340);
  Rect port;
  GetWindowPortBounds(window, &port);
  expectRect(port, 0, 0, 100, 200);
}

TEST_F(WindowsTest, InvalidatingAndValidatingChangeTheUpdateRegion) {
  ShowWindow(window);
  settle();
  Rect local = {10, 20, 30, 60};
  EXPECT_EQ(InvalWindowRect(window, &local), noErr);
  RgnHandle rgn = NewRgn();
  EXPECT_EQ(GetWindowRegion(window, kWindowUpdateRgn, rgn), noErr);
  Rect b;
  GetRegionBounds(rgn, &b);
  // The local rectangle is moved by the content's top left (100, 120): top 10 + 100 = 110, left 20
  // + 120 = 140.
  expectRect(b, 110, 140, 130, 180); // global
  // Validating the same rectangle takes away all that was pending, since settle left nothing else.
  EXPECT_EQ(ValidWindowRect(window, &local), noErr);
  GetWindowRegion(window, kWindowUpdateRgn, rgn);
  EXPECT_TRUE(EmptyRgn(rgn));
  DisposeRgn(rgn);
}

TEST_F(WindowsTest, BeginUpdateLimitsTheVisibleRegionToTheUpdateArea) {
  ShowWindow(window);
  settle();
  Rect local = {0, 0, 20, 40};
  InvalWindowRect(window, &local);
  // BeginUpdate empties the update region and narrows the visible region to it until EndUpdate, so
  // the two calls must be paired.
  BeginUpdate(window);
  RgnHandle vis = NewRgn();
  GetPortVisibleRegion(GetWindowPort(window), vis);
  Rect b;
  GetRegionBounds(vis, &b);
  // The visible region is local to the port; as an update region the same area would read (100,
  // 120, 120, 160).
  expectRect(b, 0, 0, 20, 40);
  EndUpdate(window);
  RgnHandle rgn = NewRgn();
  GetWindowRegion(window, kWindowUpdateRgn, rgn);
  EXPECT_TRUE(EmptyRgn(rgn)) << "BeginUpdate took the update region";
  GetPortVisibleRegion(GetWindowPort(window), vis);
  GetRegionBounds(vis, &b);
  // EndUpdate gives back the whole content as the visible region, here 160 by 300.
  expectRect(b, 0, 0, 160, 300);
  DisposeRgn(vis);
  DisposeRgn(rgn);
}

TEST_F(WindowsTest, PropertiesAreCopiedAndSizeChecked) {
  UInt32 value = 0x12345678;
  EXPECT_EQ(SetWindowProperty(window, kCreator, kNumber, sizeof value, &value), noErr);
  UInt32 got = 0;
  ByteCount size = 0;
  EXPECT_EQ(GetWindowProperty(window, kCreator, kNumber, sizeof got, &size, &got), noErr);
  EXPECT_EQ(got, value);
  EXPECT_EQ(size, sizeof value);
  // Two bytes are offered for a four-byte property, which is refused with an error instead of
  // being cut short.
  UInt16 small = 0;
  EXPECT_EQ(GetWindowProperty(window, kCreator, kNumber, sizeof small, nullptr, &small),
            errWindowPropertySizeMismatch);
  EXPECT_EQ(GetWindowPropertySize(window, kCreator, kNumber, &size), noErr);
  EXPECT_EQ(size, sizeof value);
  EXPECT_EQ(RemoveWindowProperty(window, kCreator, kNumber), noErr);
  EXPECT_EQ(GetWindowProperty(window, kCreator, kNumber, sizeof got, nullptr, &got),
            errWindowPropertyNotFound);
  // The property's value is the pointer itself, so its own address and size are passed. A store
  // that kept only 32 bits would lose the upper half in a 64-bit build.
  void *pointer = &got;
  EXPECT_EQ(SetWindowProperty(window, kCreator, kPointer, sizeof pointer, &pointer), noErr);
  void *back = nullptr;
  EXPECT_EQ(GetWindowProperty(window, kCreator, kPointer, sizeof back, nullptr, &back), noErr);
  EXPECT_EQ(back, pointer) << "a pointer keeps all its bytes";
}

TEST_F(WindowsTest, TheReferenceValueAndContentColourAreKept) {
  // Only the address is compared, so the value must come back as a full pointer.
  int anchor = 0;
  SetWRefCon(window, &anchor);
  EXPECT_EQ(GetWRefCon(window), &anchor);
  RGBColor grey = {0x8000, 0x8000, 0x8000}, got = {0, 0, 0};
  EXPECT_EQ(SetWindowContentColor(window, &grey), noErr);
  EXPECT_EQ(GetWindowContentColor(window, &got), noErr);
  EXPECT_EQ(got.red, 0x8000);
}

} // namespace

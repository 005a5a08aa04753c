// PlatformHelpersMacTest.cpp - the Mac program's Toolbox helpers over the
// stand-in: system version, screens, the menu bar's menus, purgeable
// resources, custom controls, descriptors, processes, ports and pixel maps.
#include "foundation/PlatformHelpers.h"

#include "carbon/AppleEvents.h"
#include "carbon/Gestalt.h"
#include "carbon/MacErrors.h"
#include "carbon/Menus.h"
#include "carbon/Processes.h"
#include "carbon/QuickDraw.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr OSType kBlueBox = 0x62626F78; // 'bbox'

// GetMacOSVersion keeps its first answer, so setup and teardown forget it as well as resetting the
// Gestalt selectors. Without that, a version faked by one test would still be reported in the
// next. Teardown resets the resources too, because a test may add its own.
class PlatformHelpersMac : public ::testing::Test {
protected:
  void SetUp() override {
    StandinResetToolbox();
    StandinResetGestalt();
    ForgetMacOSVersion();
  }
  void TearDown() override {
    StandinResetGestalt();
    ForgetMacOSVersion();
    StandinResetToolbox();
    StandinResetResources();
  }
};

TEST_F(PlatformHelpersMac, SystemVersionAndClassicAreReadOnce) {
  static const struct {
    const char *name;
    SInt32 version;   // 0: the selector is missing
    SInt32 blueBox;   // -1: missing
    UInt32 expected;
    bool classic;
  } kCases[] = {
      {"Mac OS X", 0x1049, 1, 0x1049, false}, // 'bbox' counts only below 10.0
      {"Classic", 0x0922, 1, 0x0922, true},
      {"Mac OS 9", 0x0922, 0, 0x0922, false},
      {"no blue box selector", 0x0860, -1, 0x0860, false},
      {"no version selector", 0, -1, 0, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    // Drops the answer cached by the previous row; otherwise each row after the first would see
    // "Mac OS X" again.
    ForgetMacOSVersion();
    if (c.version)
      StandinSetGestalt(gestaltSystemVersion, c.version);
    else
      StandinRemoveGestalt(gestaltSystemVersion);
    // A value of 0 is installed as a real selector that answers zero, while -1 removes the
    // selector. The two must both give "not Classic", but they take different paths through
    // Gestalt.
    if (c.blueBox >= 0)
      StandinSetGestalt(kBlueBox, c.blueBox);
    else
      StandinRemoveGestalt(kBlueBox);
    // Starting values that differ from the expected ones, so an output left unwritten shows up:
    // 0xDEAD matches no row, and 2 reads as true in the rows that expect false.
    UInt32 version = 0xDEAD;
    Boolean classic = 2;
    EXPECT_EQ(GetMacOSVersion(&version, &classic), noErr);
    EXPECT_EQ(version, c.expected);
    EXPECT_EQ(bool(classic), c.classic);
  }
  StandinSetGestalt(gestaltSystemVersion, 0x1100); // cached: still the last answer
  // The last row had no version selector, so 0 was cached, and it must win over the 0x1100 set
  // just now. The null second argument shows that a caller may leave out the Classic answer.
  UInt32 version = 0;
  EXPECT_EQ(GetMacOSVersion(&version, nullptr), noErr);
  EXPECT_EQ(version, 0u);
}

TEST_F(PlatformHelpersMac, MainScreenBoundsLeaveOutTheMenuBarUnlessFull) {
  Rect r;
  // Without the full flag the top edge moves down by the 22-pixel menu bar; the other three edges
  // stay those of the whole screen.
  GetMainScreenBounds(false, &r);
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 768);
  EXPECT_EQ(r.right, 1024);
  GetMainScreenBounds(true, &r);
  EXPECT_EQ(r.top, 0);

  static const struct {
    SInt16 depth;
    bool color;
  } kDepths[] = {{1, false}, {2, false}, {4, true}, {8, true}, {32, true}};
  // Colour starts at 4 bits: a depth of 2 still counts as not colour.
  for (const auto &c : kDepths) {
    SCOPED_TRACE(c.depth);
    // A Rect is top, left, bottom, right, so this screen is 640 wide and 480 high.
    StandinSetMainScreen({0, 0, 480, 640}, c.depth);
    EXPECT_EQ(GetMainScreenDepth(), c.depth);
    EXPECT_EQ(bool(IsMainScreenColor()), c.color);
  }
  // The bounds were 1024 wide at the start of the test; getting 640 now shows that they are read
  // afresh and not cached like the system version.
  GetMainScreenBounds(true, &r);
  EXPECT_EQ(r.right, 640);
}

// GetIndexedMenu counts from 0, so with two menus only 0 and 1 are valid, and an index outside
// that range gives null rather than a neighbour.
TEST_F(PlatformHelpersMac, TheMenuBarOfTheProgramHoldsFileAndEdit) {
  EXPECT_EQ(CountBarMenus(), 0);
  EXPECT_EQ(GetIndexedMenu(0), nullptr);
  Handle bar = GetNewMBar(1);
  ASSERT_NE(bar, nullptr) << "menu bar 1 is missing from the resources";
  SetMenuBar(bar);
  (void)DisposeMenuBar(bar);
  ASSERT_EQ(CountBarMenus(), 2);
  ASSERT_NE(GetIndexedMenu(0), nullptr);
  EXPECT_EQ(GetMenuID(GetIndexedMenu(0)), 200);
  EXPECT_EQ(GetMenuID(GetIndexedMenu(1)), 300);
  EXPECT_EQ(GetIndexedMenu(2), nullptr);
  EXPECT_EQ(GetIndexedMenu(-1), nullptr);

  // Each item's command number: the commands the server window handles,
  // without close-all (204) and close-all-and-quit (212).
  static const struct {
    SInt16 menu;
    std::vector<uint16_t> commands; // 0: a separator
  } kMenus[] = {
      {200, {211, 205, 0, 213, 0, 203, 0, 208}},
      {300, {301, 0, 302, 303, 304, 305, 0, 307}},
  };
  for (const auto &m : kMenus) {
    SCOPED_TRACE(m.menu);
    Handle xmnu = GetResource(0x584D6E75 /* 'XMnu' */, m.menu);
    ASSERT_NE(xmnu, nullptr);
    // Each item takes four bytes: a two-byte command and two bytes that must be zero. Eight items
    // therefore make 32 bytes, and the check comes first so that the loop below cannot read past
    // the resource.
    ASSERT_EQ(GetResourceSizeOnDisk(xmnu), int32_t(4 * m.commands.size()));
    MenuRef menu = GetMenu(m.menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CountMenuItems(menu), UInt16(m.commands.size()));
    DisposeMenu(menu);
    const auto *p = reinterpret_cast<const uint8_t *>(*xmnu);
    for (size_t k = 0; k < m.commands.size(); ++k) {
      // Commands are big-endian whatever the host: 301 is stored as 01 2D, and 1 << 8 | 0x2D gives
      // 301 again.
      EXPECT_EQ(uint16_t(p[4 * k] << 8 | p[4 * k + 1]), m.commands[k]) << "item " << k + 1;
      EXPECT_EQ(p[4 * k + 2] | p[4 * k + 3], 0) << "no submenus";
    }
  }
}

TEST_F(PlatformHelpersMac, APurgedResourceIsLoadedAgain) {
  const uint8_t data[] = {1, 2, 3};
  StandinAddResource(0x74657374 /* 'test' */, 128, data);
  Handle h = GetResource(0x74657374, 128);
  ASSERT_NE(h, nullptr);
  // HPurge only marks the block as purgeable. The purge that follows empties it, leaving the
  // handle valid but its master pointer null, which is the state GetLoadedResource has to repair
  // through the same handle.
  HPurge(h);
  StandinPurgeResources();
  ASSERT_EQ(*h, nullptr) << "the stand-in did not purge";
  Handle again = GetLoadedResource(0x74657374, 128);
  ASSERT_EQ(again, h);
  ASSERT_NE(*again, nullptr);
  EXPECT_EQ(std::memcmp(*again, data, sizeof data), 0);
  EXPECT_EQ(GetLoadedResource(0x74657374, 129), nullptr);
}

TEST_F(PlatformHelpersMac, FindsTheFinderByItsSignature) {
  ProcessInfoRec info;
  ASSERT_EQ(GetProcessWithSignature(0x4D414353 /* 'MACS' */, &info), noErr);
  EXPECT_EQ(info.processType, 0x464E4452u); // 'FNDR'
  // Filled with a nonzero pattern so that the zeros found afterwards must have been written by the
  // failed search.
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_NE(GetProcessWithSignature(0x7A7A7A7A /* 'zzzz' */, &info), noErr);
  ProcessInfoRec zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0) << "a failed search leaves the record zeroed";
}

TEST_F(PlatformHelpersMac, FileReferencesComeOutOfDescriptors) {
  FSRef ref;
  std::memset(&ref, 0x5A, sizeof ref);
  AEDesc desc;
  ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &desc), noErr);
  FSRef out;
  // The result doubles as a success flag: the caller's own pointer when the descriptor yields an
  // FSRef, null when it does not.
  EXPECT_EQ(ExtractFSRefFromAEDesc(&desc, &out), &out);
  EXPECT_EQ(std::memcmp(&out, &ref, sizeof ref), 0);
  (void)AEDisposeDesc(&desc);

  ASSERT_EQ(AECreateDesc(typeSInt32, "abcd", 4, &desc), noErr);
  // On failure the output must be cleared, not left alone, hence the 0xFF fill before the call.
  std::memset(&out, 0xFF, sizeof out);
  EXPECT_EQ(ExtractFSRefFromAEDesc(&desc, &out), nullptr);
  FSRef zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
  (void)AEDisposeDesc(&desc);
}

// A control definition that answers 0 to every message and draws nothing, so whatever the draw log
// holds comes from elsewhere.
SInt32 nothingDrawn(SInt16, ControlRef, ControlDefProcMessage, intptr_t) { return 0; }

TEST_F(PlatformHelpersMac, AnInvisibleCustomControlDrawsNothing) {
  Rect bounds = {50, 50, 250, 350};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window), noErr);
  ShowWindow(window);
  // Showing the window may log drawing of its own; clearing here leaves only what creating the
  // control causes.
  StandinClearDrawLog();
  Rect where = {10, 10, 30, 110};
  // A Pascal string: the leading byte 5 is the length of "Hello".
  const unsigned char title[] = "\x05Hello";
  ControlRef hidden =
      NewCustomControl(window, &where, title, false, 3, 0, 10, nullptr, nothingDrawn);
  ASSERT_NE(hidden, nullptr);
  StandinControlInfo info = StandinControlInfoOf(hidden);
  EXPECT_FALSE(info.visible);
  EXPECT_EQ(info.title, "Hello");
  EXPECT_EQ(info.value, 3);
  EXPECT_EQ(info.maximum, 10);
  // Logged calls are allowed as long as they did not reach the screen; only one marked as shown
  // fails.
  for (const StandinDrawCall &call : StandinDrawLog())
    EXPECT_FALSE(call.shown) << StandinDescribeDrawCall(call);

  // Below 8.5 the helper must refuse with null, even for a visible control. The cached version has
  // to be forgotten, or the new Gestalt value could go unseen.
  StandinSetGestalt(gestaltSystemVersion, 0x0840); // before 8.5
  ForgetMacOSVersion();
  EXPECT_EQ(NewCustomControl(window, &where, title, true, 0, 0, 1, nullptr, nothingDrawn), nullptr);
  DisposeWindow(window);
}

TEST_F(PlatformHelpersMac, PortOriginsAndPixelMapsWithSharedTables) {
  CGrafPtr port = CreateNewPort();
  ASSERT_NE(port, nullptr);
  // Top comes before left, so -5 must come back as the vertical origin and 7 as the horizontal
  // one.
  Rect bounds = {-5, 7, 100, 200};
  SetPortBounds(port, &bounds);
  Point32 origin = {0, 0};
  GetPortOrigin(port, &origin);
  EXPECT_EQ(origin.v, -5);
  EXPECT_EQ(origin.h, 7);
  DisposePort(port);

  CTabHandle shared = GetCTable(8);
  ASSERT_NE(shared, nullptr);
  PixMapHandle pm = NewPixMap();
  ASSERT_NE(pm, nullptr);
  // The pixel map's own table is saved before the shared one replaces it. DisposePixMapExceptTable
  // frees neither, so the test must dispose of both itself.
  CTabHandle own = (*pm)->pmTable;
  (*pm)->pmTable = shared;
  DisposePixMapExceptTable(pm);
  EXPECT_NE((*shared)->ctSize, -1) << "the shared table must survive"; // read after free fails under ASan
  DisposeCTable(shared);
  DisposeCTable(own);
}

} // namespace

// FocusMacTest.cpp - ports and focus: scratch regions, background states, lazy pane preparation, the focus stack and its live-port registry, coordinates.
#include "tests/framework/PanelFixture.h"

namespace {

using namespace panelfixture;

// Exercises the focus stack, the scratch region cache, saved background colours and on-demand port
// preparation by changing state through the calls and then reading back ports, pixels and the
// global counters. The stacks, the region cache and _vx.scratchPort outlive a single test, so a
// test that makes ports registers them before use, unregisters them before disposal and clears the
// scratch port at its end. Tests with windows reach a port through SetPanel followed by a drawing
// call, because the choice of a panel and the preparation of its port are separate steps.
class Focus : public PanelTest {
protected:
  void TearDown() override {
    // A failed ASSERT returns from a test early and can leave saved states behind, so the stack is
    // emptied before the base class tears down.
    while (gFocusStackDepth > 0)
      CXRestoreFocus();
    PanelTest::TearDown();
  }
};

CGrafPtr currentPort() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port;
}

TEST_F(Focus, ScratchRegionsAreCachedUpToEight) {
  RgnHandle regions[9];
  for (RgnHandle &r : regions)
    r = GetScratchRgn();
  // Counted while nine regions are held. Of the nine releases eight refill the cache and stay
  // allocated, which leaves the count one lower.
  int16_t before = gRgnAllocCount;
  const Rect r = {0, 0, 10, 10};
  // Gives one region a shape. It is released first, so it is among the eight that are kept.
  RectRgn(regions[0], &r);
  for (RgnHandle region : regions)
    ReleaseScratchRgn(region);
  EXPECT_EQ(gRgnCacheCount, kScratchRgnCacheSize);
  EXPECT_EQ(gRgnAllocCount, before - 1); // the ninth was disposed of
  RgnHandle again = GetScratchRgn();
  EXPECT_TRUE(EmptyRgn(again)); // cached regions come back empty
  ReleaseScratchRgn(again);
}

TEST_F(Focus, BackgroundSavesBeyondThirtyTwoAreCountedOnly) {
  CGrafPtr port = CreateNewPort();
  CXRegisterPort(port);
  SetPort(port);
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, blue = {0, 0, 0xFFFF}, red = {0xFFFF, 0, 0};
  RGBBackColor(&white);
  // Fills all 32 entries with white, so a later restore that does work can be told from one that
  // does not.
  for (int i = 0; i < kBackgroundStackSize; ++i)
    CXSaveBackgroundState();
  RGBBackColor(&blue);
  CXSaveBackgroundState(); // the 33rd
  EXPECT_EQ(gBackgroundStackDepth, kBackgroundStackSize + 1);
  // Red differs from both saved colours: a wrong restore of blue would show in the blue component,
  // one of white in green as well.
  RGBBackColor(&red);
  CXRestoreBackgroundState(); // restores nothing
  RGBColor back;
  GetBackColor(&back);
  EXPECT_EQ(back.green, 0);
  EXPECT_EQ(back.blue, 0);
  // The depth has gone from 33 to 32, so this restore is the first to reach a stored entry.
  CXRestoreBackgroundState(); // the 32nd: white
  GetBackColor(&back);
  EXPECT_EQ(back.blue, 0xFFFF);
  EXPECT_EQ(back.green, 0xFFFF);
  while (gBackgroundStackDepth > 0)
    CXRestoreBackgroundState();
  CXRestoreBackgroundState(); // an empty stack does nothing
  EXPECT_EQ(gBackgroundStackDepth, 0);
  CXUnregisterPort(port);
  DisposePort(port);
}

TEST_F(Focus, ARestoredFocusNeverRevivesADisposedPort) {
  // The scratch port is what a restore falls back to when the saved port is gone, so it has to
  // exist and be registered first.
  _vx.scratchPort = CreateNewPort();
  CXRegisterPort(_vx.scratchPort);
  CGrafPtr live = CreateNewPort();
  CXRegisterPort(live);
  SetPort(live);
  CXSaveFocus();
  SetPort(_vx.scratchPort);
  CXRestoreFocus();
  EXPECT_EQ(currentPort(), live);

  CGrafPtr doomed = CreateNewPort();
  CXRegisterPort(doomed);
  SetPort(doomed);
  CXSaveFocus();
  // With live current, the final check can tell a fall-back to the scratch port from a restore
  // that did nothing.
  SetPort(live);
  // Leaving the registry is what invalidates the saved state. Registering a new port at the same
  // address later must not make that state valid again, so comparing addresses is not enough.
  CXUnregisterPort(doomed);
  DisposePort(doomed);
  CGrafPtr reused = CreateNewPort(); // may take the freed port's address
  CXRegisterPort(reused);
  CXRestoreFocus();
  EXPECT_EQ(currentPort(), _vx.scratchPort);

  CXUnregisterPort(reused);
  DisposePort(reused);
  CXUnregisterPort(live);
  DisposePort(live);
  CXUnregisterPort(_vx.scratchPort);
  DisposePort(_vx.scratchPort);
  // The global would otherwise keep pointing at a disposed port after the test.
  _vx.scratchPort = nullptr;
}

TEST_F(Focus, AFocusSavedInADestroyedWindowFallsBackToTheScratchPort) {
  _vx.scratchPort = CreateNewPort();
  CXRegisterPort(_vx.scratchPort);
  CXWindow *window = makeWindow(200, 100);
  ASSERT_TRUE(window);
  SetPort(window->port);
  CXSaveFocus();
  windows_.clear();
  CXDestroyWindow(window);
  CXRestoreFocus();
  EXPECT_EQ(currentPort(), _vx.scratchPort);
  CXUnregisterPort(_vx.scratchPort);
  DisposePort(_vx.scratchPort);
  _vx.scratchPort = nullptr;
}

TEST_F(Focus, DrawingPreparesThePortLazilyForTheCurrentPane) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kViewVBar, 1000, 100000);
  ASSERT_TRUE(view);
  // 40000 is beyond the 32767 a 16-bit coordinate can hold, so the port's origin cannot simply
  // follow the scroll position.
  Point32 far = {40000, 0};
  CXSendScrollMessageToView(view, kCXMsgScrollTo, 0, &far, 0);
  SetPanel(window->topPanels);
  // SetPanel has only noted the choice; no origin is set until something draws.
  EXPECT_TRUE(window->lazyPrepare);
  EXPECT_EQ(window->preparedPanel, nullptr);
  EXPECT_EQ(CXGetFocusView(), view);
  // Pad rows 40010-40020 lie at 31710-31720 in the port: its origin is kept
  // within 16 bits and the drawing layer makes up the rest.
  const Rect inPort = {31710, 10, 31720, 20};
  // The first drawing sets the origin to 31700. Pad row 40010 is 10 below the scroll position,
  // hence port row 31710, and it appears 10 pixels below the window's top.
  PaintRect(&inPort);
  EXPECT_EQ(window->preparedPanel, window->topPanels);
  Rect bounds;
  GetPortBounds(window->port, &bounds);
  EXPECT_EQ(bounds.top, 31700); // 32000 - the port's 300 pixels
  EXPECT_EQ(StandinPixel(window->port, 15, 15), 0x000000u);

  // A change of pane geometry makes the next drawing prepare again.
  OffsetPane32(view, -1, 0, 16);
  EXPECT_EQ(window->preparedPanel, nullptr);
  GetPortBounds(window->port, &bounds);
  EXPECT_EQ(bounds.top, 0);
}

TEST_F(Focus, AHiddenPanelsViewDrawsNothing) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel child = makeChild(window, 0);
  ASSERT_TRUE(child);
  ASSERT_TRUE(makeView(child, 0, 300, 300));
  HidePanel(child);
  SetPanel(child);
  const Rect r = {0, 0, 50, 50};
  PaintRect(&r);
  EXPECT_EQ(StandinPixel(window->port, 40, 40), 0xFFFFFFu);
}

TEST_F(Focus, AViewDisposedWhileFocusedLeavesNoFocusOnIt) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel child = makeChild(window, 0);
  ASSERT_TRUE(child);
  ASSERT_TRUE(makeView(child, 0, 300, 300));
  SetPanel(child);
  const Rect r = {0, 0, 5, 5};
  // Drawing makes the child the prepared panel as well as the current one, so disposal has two
  // references to clear besides the saved ones.
  PaintRect(&r); // prepared for the child's view
  ASSERT_EQ(window->preparedPanel, child);
  // Saved twice so that disposal has to clean every entry of the stack and not just the top.
  CXSaveFocus();
  CXSaveFocus();
  DisposeChildPanel(child);
  EXPECT_NE(window->preparedPanel, child);
  EXPECT_NE(window->currentPanel, child);
  CXRestoreFocus(); // the saved states no longer name the panel
  // Draws with the state just restored, which would go through the disposed panel if the entry
  // still named it.
  PaintRect(&r);
  CXRestoreFocus();
  EXPECT_EQ(currentPort(), window->port);
  EXPECT_EQ(gFocusStackDepth, 0);
}

TEST_F(Focus, PadConversionPassesThroughWithoutAFocusedView) {
  CGrafPtr port = CreateNewPort();
  CXRegisterPort(port);
  SetPort(port);
  Point out16;
  Point32 out32;
  // Without a view there is no scroll position to add, so both the 16-bit and the 32-bit result
  // equal the input.
  CXLocalToPad(Point{12, 34}, &out16, &out32);
  EXPECT_EQ(out16.v, 12);
  EXPECT_EQ(out16.h, 34);
  EXPECT_EQ(out32.v, 12);
  EXPECT_EQ(out32.h, 34);
  CXUnregisterPort(port);
  DisposePort(port);
}

TEST_F(Focus, TheContainerUnderAPointNamesTheWindowPanelAndPane) {
  CXWindow *window = makeWindow(400, 314);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kViewVBar | kViewHBar, 1000, 2000);
  ASSERT_TRUE(view);
  CreateAltView(view, 1, 22, 6);
  CXContainer container;
  // The window's content starts at v 50, h 100, so this global point comes back as the local 10,
  // 30.
  EXPECT_TRUE(CXGetContainerFromPoint(&container, Point{50 + 10, 100 + 30})); // global
  EXPECT_EQ(container.window, window);
  EXPECT_EQ(container.panel, window->topPanels);
  EXPECT_EQ(container.altView, 0);
  EXPECT_EQ(container.v, 10);
  EXPECT_EQ(container.h, 30);
  // The lookup reports pane 0 through the container and leaves the view's own current pane at -1.
  EXPECT_EQ((*view)->altView, -1);
  EXPECT_TRUE(CXGetContainerFromPoint(&container, Point{50 + 100, 100 + 30}));
  EXPECT_EQ(container.altView, -1);
  EXPECT_FALSE(CXGetContainerFromPoint(&container, Point{50 - 10, 100 + 30})); // the title bar
  // A miss still writes the container, so the pane found by the previous call does not linger.
  EXPECT_EQ(container.altView, kNoAltView);
  EXPECT_FALSE(CXGetContainerFromPoint(&container, Point{700, 900})); // the desktop
}

} // namespace

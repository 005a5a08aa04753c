// Tests of the stand-in's Window Manager: layers and order, activation, visible and update regions, properties, geometry.
#include "carbon/MacWindows.h"

#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Rects = std::vector<Rect>;

// Helpers shared by the tests below. Rectangles are written top, left, bottom, right. The two
// region helpers answer in different coordinates: visible() in the window's own, update() in
// global ones, so the same area reads differently through each.
class Windows : public ToolboxTest {
protected:
  // The content rectangle is global and excludes the title bar. A window starts hidden, so
  // ShowWindow is what puts it on screen and can activate it.
  WindowRef make(WindowClass windowClass, Rect content, bool show = true,
                 WindowAttributes attributes = kWindowNoAttributes) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, attributes, &content, &w), 0);
    if (show)
      ShowWindow(w);
    return w;
  }

  // Lists the windows front to back, which lets a test compare the whole stacking order at once.
  static std::vector<WindowRef> order() {
    std::vector<WindowRef> out;
    for (const StandinWindowInfo &info : StandinWindows())
      out.push_back(info.window);
    return out;
  }

  // The region belongs to the port, so it is local: an uncovered window with content {100, 100,
  // 200, 300} gives {0, 0, 100, 200}.
  static Rects visible(WindowRef w) {
    RegionGuard rgn;
    GetPortVisibleRegion(GetWindowPort(w), rgn);
    return RegionRects(rgn);
  }

  // The update region comes back in global coordinates, although ValidWindowRect and
  // InvalWindowRect take local ones.
  static Rects update(WindowRef w) {
    RegionGuard rgn;
    GetWindowRegion(w, kWindowUpdateRgn, rgn);
    return RegionRects(rgn);
  }
};

TEST_F(Windows, NewWindowsComeFirstWithinTheirLayer) {
  WindowRef doc1 = make(kDocumentWindowClass, {100, 100, 200, 200});
  WindowRef floating = make(kFloatingWindowClass, {50, 50, 80, 80});
  WindowRef doc2 = make(kDocumentWindowClass, {120, 120, 220, 220});
  WindowRef modal = make(kMovableModalWindowClass, {300, 300, 400, 400});
  WindowRef help = make(kHelpWindowClass, {10, 10, 20, 40});
  EXPECT_EQ(order(), (std::vector<WindowRef>{help, modal, floating, doc2, doc1}));

  // Selecting a document brings it to the front of the documents only.
  SelectWindow(doc1);
  EXPECT_EQ(order(), (std::vector<WindowRef>{help, modal, floating, doc1, doc2}));
  // SendBehind puts doc1 directly behind the window named second.
  SendBehind(doc1, doc2);
  EXPECT_EQ(order(), (std::vector<WindowRef>{help, modal, floating, doc2, doc1}));
  // With null in place of a window, doc2 goes to the back.
  SendBehind(doc2, nullptr);
  EXPECT_EQ(order(), (std::vector<WindowRef>{help, modal, floating, doc1, doc2}));

  // A plain window moved into the help group rises with it.
  WindowRef plain = make(kPlainWindowClass, {0, 0, 10, 10});
  // Index 3 comes after help, modal and floating, so the new plain window lands ahead of both
  // documents but below the higher layers.
  EXPECT_EQ(order()[3], plain);
  EXPECT_EQ(SetWindowGroup(plain, GetWindowGroupOfClass(kHelpWindowClass)), 0);
  EXPECT_EQ(order().front(), plain);
}

TEST_F(Windows, OnlyTheFrontMostActivatableWindowIsHighlighted) {
  WindowRef doc1 = make(kDocumentWindowClass, {100, 100, 200, 200});
  WindowRef doc2 = make(kDocumentWindowClass, {120, 120, 220, 220});
  WindowRef palette = make(kFloatingWindowClass, {50, 50, 80, 80});
  EXPECT_TRUE(IsWindowHilited(doc2));
  EXPECT_FALSE(IsWindowHilited(doc1));
  EXPECT_TRUE(IsWindowHilited(palette)); // floating windows show active
  EXPECT_EQ(ActiveNonFloatingWindow(), doc2);
  // FrontWindow counts floating windows, so it differs here from the active window, which is a
  // document.
  EXPECT_EQ(FrontWindow(), palette);
  EXPECT_EQ(FrontNonFloatingWindow(), doc2);

  SelectWindow(doc1);
  EXPECT_EQ(ActiveNonFloatingWindow(), doc1);
  // Hiding the active window hands activation to the next visible candidate, doc2.
  HideWindow(doc1);
  EXPECT_EQ(ActiveNonFloatingWindow(), doc2);
  // Scope none takes doc2 out of the running. With doc1 hidden and the palette floating, no window
  // is left to be active.
  EXPECT_EQ(SetWindowActivationScope(doc2, kWindowActivationScopeNone), 0);
  EXPECT_EQ(ActiveNonFloatingWindow(), nullptr);

  // A window that takes no activation never becomes active.
  WindowRef tip = make(kPlainWindowClass, {0, 0, 10, 10}, true, kWindowNoActivatesAttribute);
  EXPECT_FALSE(IsWindowHilited(tip));
  // Neither the hidden doc1 nor the tip may inherit activation when doc2 goes.
  DisposeWindow(doc2);
  EXPECT_EQ(ActiveNonFloatingWindow(), nullptr);
}

TEST_F(Windows, TheHookHearsShowingActivationAndResizing) {
  // The hook's lambda captures nothing, so the list needs static storage to be reachable from it.
  // Being static, it also outlives one run of the test, hence the clear().
  static std::vector<std::pair<WindowRef, StandinWindowChange>> heard;
  heard.clear();
  StandinSetWindowHook([](WindowRef w, StandinWindowChange change, const Rect *, const Rect *) {
    heard.emplace_back(w, change);
  });
  WindowRef a = make(kDocumentWindowClass, {100, 100, 200, 200});
  WindowRef b = make(kDocumentWindowClass, {300, 300, 400, 400});
  Rect bigger{300, 300, 450, 420};
  // The top left corner stays at 300, 300 while the size grows from 100 by 100 to 150 high and 120
  // wide, so a resize is the only change reported.
  SetWindowBounds(b, kWindowContentRgn, &bigger);
  DisposeWindow(b);
  using C = StandinWindowChange;
  // The order matters as much as the content: a window is activated before it is reported shown,
  // the old active window is deactivated before the new one is activated, and a regains activation
  // only after b is reported as disposing.
  EXPECT_EQ(heard, (std::vector<std::pair<WindowRef, C>>{{a, C::activated},
                                                          {a, C::shown},
                                                          {a, C::deactivated},
                                                          {b, C::activated},
                                                          {b, C::shown},
                                                          {b, C::resized},
                                                          {b, C::disposing},
                                                          {a, C::activated}}));
}

TEST_F(Windows, VisibleRegionsLeaveOutWhatLiesInFront) {
  WindowRef back = make(kDocumentWindowClass, {100, 100, 200, 300});
  EXPECT_EQ(visible(back), (Rects{{0, 0, 100, 200}}));
  // The front window's structure (its title bar too) covers the back one.
  WindowRef front = make(kDocumentWindowClass, {172, 150, 250, 250});
  // The title bar is 22 high, so the front structure starts at 172 - 22 = 150, which is 50 in the
  // back window. It spans 50 to 150 across and runs past the bottom, leaving a full band above and
  // a piece on either side.
  EXPECT_EQ(visible(back), (Rects{{0, 0, 50, 200}, {50, 0, 100, 50}, {50, 150, 100, 200}}));
  EXPECT_EQ(visible(front), (Rects{{0, 0, 78, 100}}));
  HideWindow(front);
  EXPECT_EQ(visible(back), (Rects{{0, 0, 100, 200}}));
  EXPECT_TRUE(visible(front).empty());
}

TEST_F(Windows, UpdateRegionsCollectWhatBecameVisible) {
  WindowRef back = make(kDocumentWindowClass, {100, 100, 200, 300});
  EXPECT_EQ(update(back), (Rects{{100, 100, 200, 300}})); // shown: all of it
  Rect all{0, 0, 100, 200};
  // Validating the whole content empties the update region, so that later checks see only what the
  // next step adds.
  ValidWindowRect(back, &all);
  EXPECT_TRUE(update(back).empty());
  EXPECT_EQ(StandinNextUpdateWindow(), nullptr);

  WindowRef front = make(kDocumentWindowClass, {172, 150, 250, 250});
  // The rectangle is larger than the front window's 78 by 100 content, so it covers all of it.
  ValidWindowRect(front, &all);
  EXPECT_TRUE(update(back).empty()); // covering exposes nothing
  HideWindow(front);
  // The uncovered part, in global coordinates.
  EXPECT_EQ(update(back), (Rects{{150, 150, 200, 250}}));
  EXPECT_EQ(StandinNextUpdateWindow(), back);

  // Moving a window exposes none of its own content; growing it exposes the new part.
  ValidWindowRect(back, &all);
  // MoveWindow takes the horizontal position first: the content goes to left 10, top 40, giving
  // {40, 10, 140, 210}.
  MoveWindow(back, 10, 40, false);
  EXPECT_TRUE(update(back).empty());
  // Width comes before height. Growing from 200 to 250 wide moves the right edge from 210 to 260,
  // and only that new strip needs drawing.
  SizeWindow(back, 250, 100, true);
  EXPECT_EQ(update(back), (Rects{{40, 210, 140, 260}}));
}

TEST_F(Windows, InvalidationUsesTheOriginAndStaysInTheContent) {
  WindowRef w = make(kDocumentWindowClass, {100, 100, 200, 300});
  Rect all{0, 0, 100, 200};
  // This comes before SetOrigin because the rectangle assumes an origin of 0, 0.
  ValidWindowRect(w, &all);
  GrafPtr saved;
  GetPort(&saved);
  // SetOrigin works on the current port, so the window's port must be set first; the saved port is
  // put back afterwards.
  SetPortWindowPort(w);
  // The arguments are horizontal, then vertical: the top left corner of the content now has top
  // 2000 and left 1000.
  SetOrigin(1000, 2000);
  Rect local{2010, 1010, 2020, 1020}; // 10, 10 in the window
  InvalWindowRect(w, &local);
  // Less the origin this starts at 90, 190, and in global coordinates at 190, 290. It reaches
  // beyond the content, so it is cut off at 200, 300.
  Rect beyond{2090, 1190, 2200, 1300};
  InvalWindowRect(w, &beyond);
  SetPort(saved);
  EXPECT_EQ(update(w), (Rects{{110, 110, 120, 120}, {190, 290, 200, 300}}));
}

TEST_F(Windows, BeginUpdateLimitsDrawingToTheUpdateRegion) {
  WindowRef w = make(kDocumentWindowClass, {100, 100, 200, 300});
  Rect all{0, 0, 100, 200}, part{10, 20, 30, 40};
  ValidWindowRect(w, &all);
  InvalWindowRect(w, &part);
  BeginUpdate(w);
  // Between BeginUpdate and EndUpdate the visible region is cut down to the invalid part, and the
  // update region is already empty.
  EXPECT_EQ(visible(w), (Rects{part}));
  EXPECT_TRUE(update(w).empty());
  EndUpdate(w);
  EXPECT_EQ(visible(w), (Rects{all}));
}

TEST_F(Windows, PropertiesAreCopiedAndSizeChecked) {
  WindowRef w = make(kDocumentWindowClass, {100, 100, 200, 300});
  const PropertyCreator creator = 0x434F5258; // 'CORX'
  const PropertyTag tag = 0x43585769;         // 'CXWi'
  int target = 0;
  void *pointer = &target;
  // The property's value is the pointer itself, so the address of the variable is passed and
  // sizeof pointer bytes are stored.
  EXPECT_EQ(SetWindowProperty(w, creator, tag, sizeof pointer, &pointer), 0);
  void *back = nullptr;
  ByteCount size = 0;
  EXPECT_EQ(GetWindowProperty(w, creator, tag, sizeof back, &size, &back), 0);
  EXPECT_EQ(size, sizeof pointer);
  EXPECT_EQ(back, pointer);

  // A buffer smaller than the value is refused outright, not filled in part: the variable keeps
  // its 0.
  UInt16 tooSmall = 0;
  EXPECT_EQ(GetWindowProperty(w, creator, tag, sizeof tooSmall, &size, &tooSmall),
            errWindowPropertySizeMismatch);
  EXPECT_EQ(tooSmall, 0);
  EXPECT_EQ(GetWindowProperty(w, creator, 0x6E6F6E65, sizeof back, &size, &back),
            errWindowPropertyNotFound);
  EXPECT_EQ(RemoveWindowProperty(w, creator, tag), 0);
  EXPECT_EQ(GetWindowPropertySize(w, creator, tag, &size), errWindowPropertyNotFound);
}

TEST_F(Windows, CreationChecksClassAndAttributes) {
  Rect r{100, 100, 200, 200};
  // Starting from a non-null value lets the test see that a failed creation sets the result to
  // null.
  WindowRef w = reinterpret_cast<WindowRef>(1);
  EXPECT_EQ(CreateNewWindow(kModalWindowClass, kWindowCloseBoxAttribute, &r, &w),
            errUnsupportedWindowAttributesForClass);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(CreateNewWindow(99, kWindowNoAttributes, &r, &w), errUnrecognizedWindowClass);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass,
                            kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute, &r, &w),
            0);
  EXPECT_FALSE(IsWindowVisible(w));
  UInt32 features = 0;
  GetWindowFeatures(w, &features);
  // The attributes given at creation come back as features; the mask leaves other feature bits out
  // of the comparison.
  EXPECT_EQ(features & (kWindowCanGrow | kWindowCanZoom | kWindowHasTitleBar),
            UInt32(kWindowCanGrow | kWindowCanZoom | kWindowHasTitleBar));
  SetWTitle(w, PString("Tolvane File Server"));
  EXPECT_EQ(StandinWindowInfoOf(w).title, "Tolvane File Server");
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(FromPString(title), "Tolvane File Server");
}

TEST_F(Windows, FindWindowNamesTheParts) {
  WindowRef w = make(kDocumentWindowClass, {100, 100, 200, 300},
                     true, kWindowStandardDocumentAttributes);
  // Points are written vertical first. With a content of {100, 100, 200, 300} and a title bar 22
  // high, a vertical 85 falls in the title bar, where the horizontal position alone selects the
  // part.
  struct {
    Point pt;
    WindowPartCode part;
    bool hit;
  } cases[] = {
      {{5, 5}, inMenuBar, false},     {{150, 150}, inContent, true}, {{195, 295}, inGrow, true},
      {{85, 110}, inGoAway, true},    {{85, 200}, inDrag, true},     {{85, 155}, inZoomOut, true},
      {{85, 135}, inCollapseBox, true}, {{300, 300}, inDesk, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "v " << c.pt.v << " h " << c.pt.h);
    WindowRef found = nullptr;
    EXPECT_EQ(FindWindow(c.pt, &found), c.part);
    EXPECT_EQ(found, c.hit ? w : nullptr);
  }
}

TEST_F(Windows, ZoomingGoesToTheIdealSizeAndBack) {
  WindowRef w = make(kDocumentWindowClass, {100, 100, 200, 300});
  // Here the point is a size: 300 high and 400 wide. Zooming keeps the top left corner, so {100,
  // 100} grows to {100, 100, 400, 500}.
  Point ideal{300, 400};
  EXPECT_FALSE(IsWindowInStandardState(w, &ideal, nullptr));
  EXPECT_EQ(ZoomWindowIdeal(w, inZoomOut, &ideal), 0);
  Rect content;
  GetWindowBounds(w, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{100, 100, 400, 500}));
  EXPECT_TRUE(IsWindowInStandardState(w, &ideal, nullptr));
  // Too big for the screen: kept inside it, below the menu bar and title bar.
  Point huge{2000, 2000};
  ZoomWindowIdeal(w, inZoomOut, &huge);
  GetWindowBounds(w, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{44, 0, 768, 1024}));
  // Zooming in returns to the bounds from before the first zoom, so the second zoom out must not
  // have replaced them with the 300 by 400 ones.
  ZoomWindowIdeal(w, inZoomIn, &huge);
  GetWindowBounds(w, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{100, 100, 200, 300}));
}

TEST_F(Windows, ModalStatesNestAndAreChecked) {
  WindowRef w = make(kMovableModalWindowClass, {100, 100, 200, 300});
  EXPECT_EQ(BeginAppModalStateForWindow(w), 0);
  // A second begin for the same window is an error, not a count, so one end is enough and another
  // end fails.
  EXPECT_EQ(BeginAppModalStateForWindow(w), windowAppModalStateAlreadyExistsErr);
  EXPECT_TRUE(StandinWindowInfoOf(w).modal);
  EXPECT_EQ(EndAppModalStateForWindow(w), 0);
  EXPECT_EQ(EndAppModalStateForWindow(w), windowNoAppModalStateErr);
}

TEST_F(Windows, ReleasingTheLastReferenceDisposesOfTheWindow) {
  WindowRef w = make(kDocumentWindowClass, {100, 100, 200, 300});
  // Counted after creation, so the window's own port is included and must be gone at the end.
  int ports = StandinLivePorts();
  // Creation leaves one reference and this makes two. The first release goes back to one and keeps
  // the window; the second disposes of it.
  RetainWindow(w);
  ReleaseWindow(w);
  EXPECT_TRUE(IsValidWindowPtr(w));
  ReleaseWindow(w);
  EXPECT_FALSE(IsValidWindowPtr(w));
  EXPECT_EQ(StandinLivePorts(), ports - 1);
  EXPECT_TRUE(StandinWindows().empty());
}

} // namespace

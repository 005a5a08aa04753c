// PanelsTest.cpp - panels on framework windows, in both programs: hit testing, dispatch that survives panels disposed on the way, child disposal, visibility, frames and content children.
#include "tests/framework/PanelFixture.h"

namespace {

using namespace panelfixture;

class SharedPanels : public PanelTest {};

// A panel's frame: the grey of the Mac's current systems; black in the
// Windows program, which reports no such system and draws the classic frame.
#if VX_WINDOWS
constexpr uint32_t kPanelFrameColour = 0x000000;
#else
constexpr uint32_t kPanelFrameColour = 0x888888;
#endif

TEST_F(SharedPanels, TheTopLevelPanelCoversThePortWithItsFrameOutside) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel top = window->topPanels;
  EXPECT_EQ(describe((*top)->rect), describe(rectOf(-1, -1, 300, 400)));
  EXPECT_EQ(window->keyboardPanel, top);
  EXPECT_EQ((*top)->frameWidth, 1);
  EXPECT_TRUE(PanelInfo(top, kPanelGrowBox)); // the document window is resizable
  EXPECT_TRUE(PtInRgn(Point{0, 0}, (*top)->visRgn));
  EXPECT_TRUE(PtInRgn(Point{299, 399}, (*top)->visRgn));
}

TEST_F(SharedPanels, ClicksFindTheInnermostPanelAndPassOverUntestedOnes) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel top = window->topPanels;
  Panel child = makeChild(window, kPanelFramed);
  const Rect innerRect = {10, 10, 50, 50};
  Panel untested = NewChildPanel(child, &innerRect, kPanelNotHitTested, nullptr);
  ASSERT_TRUE(child && untested);
  static const struct {
    const char *name;
    Point point; // window coordinates
    int which;   // 0 none, 1 top, 2 child, 3 untested
  } kCases[] = {
      {"top-level panel", {200, 300}, 1},
      {"child", {100, 150}, 2},
      {"untested grandchild answers its parent", {40, 40}, 2},
      {"beyond the port", {-5, -5}, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Panel expected = c.which == 1 ? top : c.which == 2 ? child : c.which == 3 ? untested : nullptr;
    EXPECT_EQ(FindPanel(top, c.point), expected);
  }
}

// Panels whose procedure disposes of the next sibling during a dispatch.
std::vector<int32_t> gDispatched;
void disposingProc(Panel panel, CXMessage *) {
  gDispatched.push_back((*panel)->id);
  if (Panel next = (*panel)->nextSibling)
    DisposeChildPanel(next);
}

TEST_F(SharedPanels, ADispatchSurvivesAProcedureThatDisposesOfTheNextSibling) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel top = window->topPanels;
  std::vector<int32_t> ids;
  for (int16_t i = 0; i < 3; ++i) {
    const Rect r = {int16_t(10 + 40 * i), 10, int16_t(40 + 40 * i), 100};
    Panel p = NewChildPanel(top, &r, 0, disposingProc);
    ASSERT_TRUE(p);
    ids.insert(ids.begin(), (*p)->id); // new children go first
  }
  gDispatched.clear();
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  message.kind = kCXMsgIdle;
  RecursivePanelDispatch((*top)->firstChild, &message, 0);
  // The first child disposes of the second; the third is reached through
  // the first's new next sibling and disposes of nothing.
  EXPECT_EQ(gDispatched, (std::vector<int32_t>{ids[0], ids[2]}));
  EXPECT_FALSE(CXGetPanelFromId(ids[1]));
  EXPECT_EQ(gDispatched.size(), 2u);
}

TEST_F(SharedPanels, DisposingTheKeyboardPanelGivesTheKeysToItsParent) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel top = window->topPanels;
  Panel child = makeChild(window, 0);
  ASSERT_TRUE(child);
  int32_t id = (*child)->id;
  SetKeyboardPanel(child);
  window->mouseDownPanel = child;
  window->cursorPanel = child;
  DisposeChildPanel(child);
  EXPECT_FALSE(CXGetPanelFromId(id));
  EXPECT_EQ(window->keyboardPanel, top);
  EXPECT_EQ(window->mouseDownPanel, nullptr);
  EXPECT_EQ(window->cursorPanel, nullptr);
  EXPECT_EQ((*top)->firstChild, nullptr);
  EXPECT_TRUE(PtInRgn(Point{50, 50}, (*top)->visRgn)); // the parent sees the area again
  DisposeChildPanel(top);                                // a top-level panel is ignored
  EXPECT_EQ(window->topPanels, top);
}

TEST_F(SharedPanels, HidingRemovesAChildFromItsParentsRegionAndShowingGivesItBack) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  Panel top = window->topPanels;
  Panel child = makeChild(window, 0);
  ASSERT_TRUE(child);
  Point inside = {50, 50};
  EXPECT_FALSE(PtInRgn(inside, (*top)->visRgn));
  HidePanel(child);
  EXPECT_FALSE(IsPanelVisible(child));
  EXPECT_TRUE(EmptyRgn((*child)->visRgn));
  EXPECT_TRUE(PtInRgn(inside, (*top)->visRgn));
  EXPECT_EQ(FindPanel(top, inside), top);
  ShowPanel(child);
  EXPECT_TRUE(IsPanelHierarchyVisible(child, 1));
  EXPECT_EQ(FindPanel(top, inside), child);
}

TEST_F(SharedPanels, AFramedChildShowsItsFrameOneLineOutsideItsRect) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  const Rect r = {20, 20, 120, 220};
  ASSERT_TRUE(NewChildPanel(window->topPanels, &r, kPanelFramed, nullptr));
  update(window);
  picture(window, "panels-framed-child");
  // Child rects are relative to the parent's rect, whose top-left is the
  // top-level panel's frame line at -1, -1.
  uint32_t frame = pixel(window, 19, 19);
  EXPECT_EQ(frame, kPanelFrameColour) << std::hex << frame;
  EXPECT_EQ(pixel(window, 219, 119), frame);
  EXPECT_EQ(pixel(window, 120, 19), frame);
  EXPECT_EQ(pixel(window, 20, 20), 0xFFFFFFu);
  EXPECT_EQ(pixel(window, 18, 18), 0xFFFFFFu);
}

// The passes a content child's procedure saw.
std::vector<uint16_t> gChildPasses;
void contentChildProc(Panel panel, CXMessage *message) {
  gChildPasses.push_back(message->kind);
  CXDefaultPanelMessage(panel, message);
}

TEST_F(SharedPanels, AContentChildScrollsWithThePadAndIsDrawnOnlyOnItsOwn) {
  CXWindow *window = makeWindow(400, 300);
  ASSERT_TRUE(window);
  View view = makeView(window->topPanels, kViewVBar, 400, 2000);
  ASSERT_TRUE(view);
  const Rect r = {40, 20, 80, 120};
  Panel child = NewChildPanel(window->topPanels, &r, kPanelContentChild | kPanelHidden, contentChildProc);
  ASSERT_TRUE(child);
  gChildPasses.clear();
  ShowPanel(child); // drawn at once, not at the next update
  EXPECT_EQ(gChildPasses, (std::vector<uint16_t>{kCXMsgDrawStructure, kCXMsgDrawContent}));
  gChildPasses.clear();
  CXInvalidateWindowRect(window, &(*(*view)->mainPane)->rect);
  update(window);
  EXPECT_TRUE(gChildPasses.empty()); // the update passes leave it out
  int16_t top = (*child)->rect.top;
  CXSendScrollMessageToView(view, kCXMsgLineDown, 0, nullptr, 0);
  EXPECT_EQ((*child)->rect.top, top - 16);
  EXPECT_EQ((*child)->rect.bottom - (*child)->rect.top, 40);
}

} // namespace

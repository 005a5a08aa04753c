// ControlWrappersMacTest.cpp - the control wrappers and the MX layer over the stand-in's Control Manager: definition types, properties, embedding order and backgrounds, visibility, activation and the keyboard focus.
#include "tests/draw/ControlsFixture.h"

#include "framework/window/Framework.h"

#include "foundation/Memory.h"

namespace {

constexpr uint32_t kTagA = 0x61616161;    // 'aaaa'
constexpr uint32_t kTagB = 0x62626262;    // 'bbbb'
constexpr uint32_t kTagNone = 0x6E6F6E65; // 'none'

// A definition ID is 16 times the family plus a variant, so 160 gives 10 and 431 = 16 * 26 + 15
// gives 26. The family of 368 is the exception: 368 to 370 have types of their own from 0x1000 on,
// while 371 and 376 fall back to 0x1000. 432 and an ID with the top bit set, negative as int16_t,
// share 0x1004.
TEST(ControlDefIdToType, MapsStandardButtonsAndFamilies) {
  struct Case {
    int16_t procID;
    int16_t type;
  } const cases[] = {
      {368, 0x1000}, {369, 0x1001}, {370, 0x1002}, {371, 0x1000}, {376, 0x1000}, {160, 10},
      {32, 2},       {80, 5},       {128, 8},      {256, 16},     {288, 18},     {431, 26},
      {432, 0x1004}, {int16_t(0x8000 | 368), 0x1004},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.procID);
    EXPECT_EQ(ControlDefIdToType(c.procID), c.type);
  }
}

using ControlWrappers = ControlsTest;

TEST_F(ControlWrappers, PropertiesAreResizedInPlaceAndTheLastRemovalFreesTheHandle) {
  ControlWrapper w = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_NE(w, nullptr);
  const uint8_t three[3] = {1, 2, 3};
  const uint8_t five[5] = {5, 6, 7, 8, 9};
  const uint32_t other = 0xCAFEF00D;
  ASSERT_EQ(CXSetControlProperty(w, kTagA, three, 3), noErr);
  // An entry takes 8 bytes beside its data and is rounded up to even: 3 bytes of data make 11, so
  // 12. The second adds 8 + 4 = 12, and growing the first to 5 bytes makes it 14, so 26 in all.
  EXPECT_EQ(SizeOfHandle(w->properties), 12);
  ASSERT_EQ(CXSetControlProperty(w, kTagB, &other, 4), noErr);
  EXPECT_EQ(SizeOfHandle(w->properties), 24);
  // The first entry grows while another lies behind it, so the second's data has to move; it is
  // read back below to show that it came through whole.
  ASSERT_EQ(CXSetControlProperty(w, kTagA, five, 5), noErr);
  EXPECT_EQ(SizeOfHandle(w->properties), 26);
  EXPECT_EQ(FindControlProperty(w->properties, kTagA, nullptr), 0); // it stays first

  uint8_t back[8];
  EXPECT_EQ(CXGetControlProperty(w, kTagA, back, sizeof back), 5);
  EXPECT_EQ(0, std::memcmp(back, five, 5));
  EXPECT_EQ(back[5], 0); // the rest of the buffer is cleared
  uint32_t otherBack = 0;
  EXPECT_EQ(CXGetControlProperty(w, kTagB, &otherBack, 4), 4);
  EXPECT_EQ(otherBack, other);

  // Filled with a pattern first, because a missing tag must clear the buffer as well as return -1.
  std::memset(back, 0xEE, sizeof back);
  EXPECT_EQ(CXGetControlProperty(w, kTagNone, back, sizeof back), -1);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[7], 0);

  CXRemoveControlProperty(w, kTagB);
  EXPECT_EQ(SizeOfHandle(w->properties), 14);
  CXRemoveControlProperty(w, kTagA);
  EXPECT_EQ(w->properties, nullptr);
}

TEST_F(ControlWrappers, AControlNotYetWrappedHasNoWrapper) {
  // Before wrapping, the reference value is the creator's item word
  // (item 4 of type 0x11 here): it is not read as a wrapper.
  const Rect bounds = {10, 10, 30, 90};
  ControlRef control = NewControl(window->cxWindow->window, &bounds, nullptr, false, 0, 0, 1,
                                  pushButProc, SRefCon(uintptr_t(0x00110004)));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetControlWrapper(control), nullptr);
  // Disposed of directly, since no wrapper was made that would have to go with it.
  DisposeControl(control);
  ControlWrapper w = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetControlWrapper(w->control), w);
}

TEST_F(ControlWrappers, EmbeddersComeFirstAndTheInnermostHoldsAControl) {
  _mx.systemVersion = 0x1039;
  // Made before the tab control and the group box that surround it, so its embedder can't be found
  // yet at this point. By bounds it lies in the group box (40 to 200 down), which lies in the tabs
  // (10 to 250); the check box starts at 260, below both.
  ControlWrapper button = make(kVXPushButton, {60, 40, 80, 120}, "Inside", 3);
  ControlWrapper tabs = make(kVXTabs, {10, 10, 250, 350}, "One|Two", 1, kVXCreateVariant);
  ControlWrapper group = make(kVXGroupBox, {40, 20, 200, 300}, "Group", 2);
  ControlWrapper outside = make(kVXCheckBox, {260, 10, 280, 120}, "Outside", 4);
  ASSERT_TRUE(button && tabs && group && outside);

  std::vector<ControlWrapper> order;
  for (ControlWrapper w = ViewControls(window->view); w; w = w->next)
    order.push_back(w);
  EXPECT_EQ(order, (std::vector<ControlWrapper>{tabs, group, button, outside}));
  EXPECT_EQ(group->embedder, tabs);
  EXPECT_EQ(button->embedder, group); // found again when the group box came
  EXPECT_EQ(outside->embedder, nullptr);

  // Before 10.4 a control in a group box on a tab page has the tab pane's
  // background; from 10.4 the group box's own.
  struct Case {
    uint16_t version;
    int32_t background;
  } const cases[] = {{0x1039, 1}, {0x1040, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    _mx.systemVersion = c.version;
    // Cleared in each round, or the search would find the call from the version before.
    StandinClearDrawLog();
    EXPECT_EQ(CXSetupControlColors(button->control, kControlMsgSetUpBackground, 32, true), noErr);
    int at = StandinFindDrawCall("ApplyThemeBackground");
    ASSERT_GE(at, 0);
    EXPECT_EQ(StandinDrawLog()[size_t(at)].args.at(4), c.background);
  }
  EXPECT_EQ(CXSetupControlColors(button->control, kControlMsgApplyTextColor, 32, true), kCXNotHandled);

  // Disposing of the group box hands its controls to the tab control.
  MXDisposeControl(group);
  // The button must not keep a pointer to the disposed wrapper; the tabs are the next embedder
  // around it.
  EXPECT_EQ(button->embedder, tabs);
}

TEST_F(ControlWrappers, AControlMadeHiddenStaysHiddenUntilShown) {
  Rect r = {10, 10, 30, 90};
  // The title is a Pascal string, its first byte the length 2. The zero after it makes the control
  // invisible. Wrapping takes over the control's reference value, so the 7 passed here is kept in
  // itemWord.
  ControlWrapper w = MXNewControl(window->view, &r, reinterpret_cast<ConstStr255Param>("\x02OK"), 0, 0, 0, 1, kControlPushButtonProc, 7);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(info(w).visible);
  EXPECT_EQ(w->itemWord, 7u); // the creator's reference value
  EXPECT_EQ(GetControlWrapper(w->control), w);
  MXShowControl(w);
  EXPECT_TRUE(info(w).visible);
  MXHideControl(w);
  EXPECT_FALSE(info(w).visible);
}

TEST_F(ControlWrappers, MovingAndSizingKeepTheVisibility) {
  ControlWrapper w = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  // Moving takes the horizontal position first: left 50 and top 60. The size of 100 by 24 then
  // gives right 150 and bottom 84.
  MXMoveControl(w, 50, 60);
  MXSizeControl(w, 100, 24);
  const Rect bounds = info(w).bounds;
  EXPECT_EQ(bounds.top, 60);
  EXPECT_EQ(bounds.left, 50);
  EXPECT_EQ(bounds.bottom, 84);
  EXPECT_EQ(bounds.right, 150);
  EXPECT_TRUE(info(w).visible);
}

TEST_F(ControlWrappers, FindsTheFrontControlBeforeItsEmbedders) {
  ControlWrapper group = make(kVXGroupBox, {10, 10, 200, 300}, "Group", 1);
  ControlWrapper button = make(kVXPushButton, {40, 40, 60, 120}, "In", 2);
  ControlPartCode part = 0;
  // The point lies in both controls, and the group box stands first in the list, so taking the
  // first match in list order would give the wrong one.
  EXPECT_EQ(MXFindControlUnderMouse({50, 50}, window->view, &part), button);
  EXPECT_EQ(part, kControlButtonPart);
  (void)group;
  EXPECT_EQ(MXFindControlUnderMouse({250, 350}, window->view, &part), nullptr);
  EXPECT_EQ(part, 0);
  MXDeactivateControl(button);
  EXPECT_FALSE(info(button).active);
  // An inactive control is passed over; what is found in its place is left open here.
  EXPECT_NE(MXFindControlUnderMouse({50, 50}, window->view, &part), button);
}

TEST_F(ControlWrappers, KeyboardFocusAdvancesAndReverses) {
  ControlWrapper first = make(kVXEditText, {10, 10, 30, 200}, "one", 1);
  ControlWrapper button = make(kVXPushButton, {40, 10, 60, 90}, "OK", 2);
  ControlWrapper second = make(kVXEditText, {70, 10, 90, 200}, "two", 3);
  ASSERT_TRUE(first && button && second);
  CXWindow *cx = window->cxWindow;

  // Without a focused control nothing moves.
  EXPECT_EQ(MXAdvanceKeyboardFocus(cx), noErr);
  ControlWrapper focused = nullptr;
  EXPECT_EQ(MXGetKeyboardFocus(cx, &focused), noErr);
  EXPECT_EQ(focused, nullptr);

  ASSERT_EQ(MXSetKeyboardFocus(cx, first, kControlFocusNextPart), noErr);
  // Moves on from the focused control, so one has to be set first. The order is that of creation
  // here, and the button between the two text fields is skipped in both directions.
  ASSERT_EQ(MXAdvanceKeyboardFocus(cx), noErr);
  EXPECT_EQ(MXGetKeyboardFocus(cx, &focused), noErr);
  EXPECT_EQ(focused, second); // the push button takes no focus
  ASSERT_EQ(MXReverseKeyboardFocus(cx), noErr);
  EXPECT_EQ(MXGetKeyboardFocus(cx, &focused), noErr);
  EXPECT_EQ(focused, first);
  EXPECT_EQ(MXClearKeyboardFocus(cx), noErr);
  EXPECT_EQ(MXGetKeyboardFocus(cx, &focused), noErr);
  EXPECT_EQ(focused, nullptr);
}

TEST_F(ControlWrappers, KillingTheControlsEmptiesTheView) {
  // Counted before the test adds its own controls, since the root and the view's bars must outlive
  // MXKillControls.
  const size_t before = StandinControls(window->cxWindow->window).size(); // the root and the view's bars
  make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  make(kVXGroupBox, {40, 10, 200, 300}, "Group", 2);
  ASSERT_NE(ViewControls(window->view), nullptr);
  MXKillControls(window->view);
  EXPECT_EQ(ViewControls(window->view), nullptr);
  EXPECT_EQ(StandinControls(window->cxWindow->window).size(), before);
}

} // namespace

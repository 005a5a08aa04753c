// ControlFailuresMacTest.cpp - the control layer when memory runs out: a wrapper, a property, a tooltip tool and a dialog template that cannot be allocated leave nothing half made behind.
#include "tests/draw/ControlsFixture.h"
#include "tests/draw/ToolTipsReset.h"

#include "framework/draw/DialogTemplates.h"
#include "framework/draw/ToolTips.h"

#include "foundation/Memory.h"

#include "carbon/MacErrors.h"

namespace {

using ControlFailures = ControlsTest;

// Makes a chosen allocation fail with SetAllocFailure, runs one call of the control layer, and
// compares the state afterwards with a count or size taken before. The failure is switched off
// again before the checks, so that it meets only the call under test. A failed call must report
// its error and leave the live allocations, the handle sizes and the view's list of controls as
// they were.
TEST_F(ControlFailures, AControlWhoseWrapperCannotBeAllocatedIsNotMade) {
  const size_t before = StandinControls(window->cxWindow->window).size();
  const int64_t live = CountLiveAllocations();
  SetAllocFailure(1, false);
  EXPECT_EQ(make(kVXPushButton, {10, 10, 30, 90}, "OK", 1), nullptr);
  SetAllocFailure(0, false);
  EXPECT_EQ(StandinControls(window->cxWindow->window).size(), before);
  EXPECT_EQ(CountLiveAllocations(), live);
  EXPECT_EQ(ViewControls(window->view), nullptr);
}

TEST_F(ControlFailures, APropertyThatCannotBeStoredLeavesTheOthers) {
  ControlWrapper w = make(kVXPushButton, {10, 10, 30, 90}, "OK", 1);
  ASSERT_NE(w, nullptr);
  SetAllocFailure(1, false);
  // The wrapper has no property handle yet, so a failure here must leave it null, not pointing to
  // an empty handle.
  EXPECT_EQ(CXSetControlProperty(w, kTagIconId, nullptr, 2), memFullErr);
  SetAllocFailure(0, false);
  EXPECT_EQ(w->properties, nullptr);
  const int16_t icon = 5;
  ASSERT_EQ(CXSetControlProperty(w, kTagIconId, &icon, 2), noErr);
  const int32_t size = SizeOfHandle(w->properties);
  SetAllocFailure(1, true);
  const uint32_t big[16] = {};
  EXPECT_EQ(CXSetControlProperty(w, kTagKeyFilter, big, sizeof big), memFullErr);
  SetAllocFailure(0, false);
  EXPECT_EQ(SizeOfHandle(w->properties), size);
  // -1 means the tag isn't there: the entry that failed to fit must not be found, even in part.
  EXPECT_EQ(CXGetControlProperty(w, kTagKeyFilter, nullptr, 0), -1);
}

TEST_F(ControlFailures, AToolThatCannotBeAddedLeavesTheTableAsItWas) {
  const Rect r = {10, 10, 30, 90};
  ASSERT_EQ(CXAddViewToolTip(window->view, 255, 2, &r, 0, "first"), 0);
  auto table = static_cast<ToolTipTable>((*window->view)->tooltips);
  const int32_t size = SizeOfHandle(reinterpret_cast<Handle>(table));
  SetAllocFailure(1, true);
  // The longer text needs a larger table. On failure both the handle's size and the count must
  // stay, or the count would cover a tool that isn't there.
  EXPECT_EQ(CXAddViewToolTip(window->view, 255, 2, &r, 0, "a second tool with a longer text"), -1);
  SetAllocFailure(0, false);
  EXPECT_EQ(SizeOfHandle(reinterpret_cast<Handle>(table)), size);
  EXPECT_EQ((*table)->count, 1);
  ResetToolTips(window);
}

TEST_F(ControlFailures, LoadingATemplateFailsCleanlyAtEveryAllocation) {
  // Fails the first allocation, then the second and so on, until n is past the last one the load
  // makes and the template comes back whole. The limit of 20 stops the loop if loading never
  // succeeds.
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    const int64_t live = CountLiveAllocations();
    SetAllocFailure(n, false);
    VXDialogTemplate *dialog = VXLoadDialogTemplate(8100);
    SetAllocFailure(0, false);
    if (dialog) {
      EXPECT_EQ(dialog->count, 12);
      VXDestroyDialogTemplate(dialog);
      EXPECT_EQ(CountLiveAllocations(), live);
      break;
    }
    EXPECT_EQ(CountLiveAllocations(), live);
    ASSERT_LT(n, 20);
  }
}

} // namespace

// TemplateDialogFixture.h - a dialog made from the port settings template (8100) in both programs, shown and active, whose handler records every event and the item it ended with; and the helpers that drive it through the shared test input.
#pragma once

#include "tests/draw/ControlsHandler.h"
#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/ControlWrappers.h"
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/VXControls.h"

#include "framework/window/WindowLookup.h"

#include "tests/support/TestInput.h"

#include "carbon/Controls.h"

#include <string>
#include <vector>

class TemplateDialogTest : public FrameworkWindowsTest {
protected:
  static constexpr int16_t kTemplate = 8100;

  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    gEndedWith = 0;
  }
  void TearDown() override {
    if (dialog && VXGetWindowFromId(dialogId) == dialog) {
      const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(ref(), (std::string("TemplateDialog-") + info->name()).c_str());
      VXDestroyWindow(dialog);
    }
    FrameworkWindowsTest::TearDown();
  }

  // Records the event and the item the dialog ended with; keys, clicks,
  // Tab and the OK and Cancel buttons take the framework's default way.
  static uint8_t dialogHandler(VXWindow *window, VXEvent *event) {
    gSeen.push_back({window->id, event->kind, *event});
    if (event->kind == kVXEventEndDialog)
      gEndedWith = event->endDialog.item;
    return 0; // the default does the rest, and ends the dialog
  }

  // The port settings dialog, placed a third down, its controls made from
  // the template, shown and active.
  VXWindow *open() {
    Rect r = {0, 0, 260, 360};
    VXCalcDialogRect(2, 2, &r);
    dialog = VXCreateWindow(nullptr, kVXClassDialog, 2, kVXCreateCloseBox, 0, 0, nullptr, &r, "Port Settings",
                            0, nullptr, dialogHandler);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
      return nullptr;
    dialogId = dialog->id;
    focus = VXLoadControls(dialog, kTemplate, 0, 0, 0);
    VXShowWindow(dialog);
    SelectWindow(ref());
    EXPECT_TRUE(TestPumpUntil([&] { return IsWindowVisible(ref()) && IsWindowActive(ref()); }));
    return dialog;
  }

  WindowRef ref() const { return dialog->cxWindow->window; }
  bool gone() const { return VXGetWindowFromId(dialogId) == nullptr; }

  // What the item's control holds: its text data, its value.
  std::string text(uint16_t item) const {
    ControlWrapper w = VXGetControl(dialog, item, nullptr);
    char buffer[256] = "";
    Size size = 0;
    if (w)
      (void)GetControlData(w->control, kControlEntireControl, kControlEditTextTextTag, sizeof buffer - 1, buffer,
                           &size);
    return std::string(buffer, size_t(size < 255 ? size : 255));
  }
  int16_t value(uint16_t item) const {
    ControlWrapper w = VXGetControl(dialog, item, nullptr);
    return w ? GetControlValue(w->control) : -1;
  }
  // The middle of the item's control, local to the dialog's content.
  Point middleOf(uint16_t item) const {
    const Rect bounds = ControlBoundsOf(VXGetControl(dialog, item, nullptr));
    return Point{int16_t((bounds.top + bounds.bottom) / 2), int16_t((bounds.left + bounds.right) / 2)};
  }
  // The items of the control events (kind 17) seen, in order.
  static std::vector<uint16_t> controlEventItems() {
    std::vector<uint16_t> items;
    for (const ControlNotice &n : ControlNotices())
      items.push_back(n.item);
    return items;
  }

  // A key press of the focus walk and the focus item it leaves.
  struct WalkStep {
    TestKey key;
    uint32_t modifiers;
    int16_t focus;
  };
  // Presses each key in turn and checks where the focus went.
  void walk(const std::vector<WalkStep> &steps) {
    for (const WalkStep &step : steps) {
      SCOPED_TRACE(step.focus);
      ASSERT_EQ(TestPressKey(step.key, step.modifiers), noErr);
      EXPECT_TRUE(TestPumpUntil([&] { return VXGetFocusItem(dialog, nullptr) == step.focus; }))
          << "the focus is on " << VXGetFocusItem(dialog, nullptr);
    }
  }

  static inline int16_t gEndedWith = 0; // the item the dialog ended with

  VXWindow *dialog = nullptr;
  int32_t dialogId = 0;
  int16_t focus = 0; // the focus item VXLoadControls answered
};

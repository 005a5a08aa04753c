// ListBoxFixture.h - a list box in a visible document window for tests in both programs: the list box (item 9) beside an edit field (item 6), helpers to add and read items, the points and pixels of rows in the window's content, and clicks through the shared test input.
#pragma once

#include "tests/draw/ControlsHandler.h"
#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/ListBox.h"
#include "framework/draw/VXControls.h"

#include "framework/window/Geometry.h"

#include "foundation/Ticks.h"

#include "carbon/MacErrors.h"

#include <initializer_list>
#include <string>

inline constexpr uint16_t kList = 9;
inline constexpr uint16_t kField = 6;
inline constexpr Rect kListRect = {130, 30, 230, 160}; // in window coordinates
inline constexpr Rect kFieldRect = {70, 20, 90, 200};
inline constexpr uint32_t kWhite = 0xFFFFFF;

// 0x00RRGGBB of a framework colour, as the pixels read back show it.
inline uint32_t rgbOf(VXColor color) {
  RGBColor rgb;
  ColorToRGBColor(color, &rgb);
  return uint32_t(rgb.red >> 8) << 16 | uint32_t(rgb.green >> 8) << 8 | (rgb.blue >> 8);
}

inline bool dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80; }

class ListBoxInput : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    SetTickSource(EventClockTicks);
    Rect client = {100, 100, 360, 460};
    window = VXCreateDocumentWindow(0x37, &client, "Port Settings", 0, 0, 0, nullptr, controlsHandler);
    ASSERT_NE(window, nullptr);
    VXShowWindow(window);
    SelectWindow(ref());
    ASSERT_TRUE(TestPumpUntil([&] { return IsWindowVisible(ref()) && IsWindowActive(ref()); }));
    field = VXCreateControl(window, kVXEditText, &kFieldRect, "COM1", kField, 0);
    ASSERT_NE(field, nullptr);
    box = VXCreateControl(window, kVXListBox, &kListRect, nullptr, kList, 0);
    ASSERT_NE(box, nullptr);
    list = GetListBoxControlWindow(box);
    ASSERT_NE(list, nullptr);
    info = GetListBoxInfoFromControl(box);
    ASSERT_NE(info, nullptr);
    RunEvents();
    gSeen.clear();
  }
  void TearDown() override {
    if (window && VXGetWindowFromId(window->id) == window) {
      const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
      (void)TestWritePicture(ref(), (std::string("ListBox-") + test->name()).c_str());
      VXDestroyWindow(window);
    }
    SetTickSource(nullptr);
    FrameworkWindowsTest::TearDown();
  }

  WindowRef ref() const { return window->cxWindow->window; }
  void add(std::initializer_list<const char *> texts) {
    for (const char *t : texts)
      VXAddListItem(window, kList, t, -1);
    RunEvents();
  }
  std::string text(int16_t index) {
    char buffer[256];
    VXGetListItem(window, kList, index, buffer, sizeof buffer);
    return buffer;
  }
  ListBoxItem item(int32_t index) {
    ListBoxItem out = {};
    (void)VXGetListViewItemData(list, index, &out);
    return out;
  }
  void setItem(int32_t index, const ListBoxItem &value) { VXSetListViewItemData(list, index, &value); }
  int16_t rowHeight() const { return VXGetListView(list)->cellHeight; }
  // A point of row `row` of the list, h pixels from the list's left, in
  // the window's content.
  Point rowPoint(int32_t row, int16_t h = 30) const {
    Rect where;
    VXGetWindowPosition(list, &where); // in the window's coordinates
    return Point{int16_t(where.top + row * rowHeight() + rowHeight() / 2), int16_t(where.left + h)};
  }
  uint32_t pixel(Point local) const { return TestPixel(ref(), local.h, local.v); }
  void click(int32_t row) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(TestClick(ref(), rowPoint(row)), noErr);
    RunEvents();
  }
  int16_t selected() { return VXGetSelectedListItem(window, kList, 0); }
  // The list box's control events seen by the window.
  int notices() const {
    int n = 0;
    for (const SeenEvent &e : gSeen)
      n += e.kind == kVXEventControl && e.event.control.item == kList;
    return n;
  }
  // Dark pixels of a row in the tick column (the first 16 pixels).
  int tickInk(int32_t row) {
    RunEvents();
    Point p = rowPoint(row, 0);
    int n = 0;
    for (int y = p.v - rowHeight() / 2; y < p.v + rowHeight() / 2; ++y)
      for (int x = p.h; x < p.h + 16; ++x)
        n += dark(TestPixel(ref(), x, y));
    return n;
  }

  VXWindow *window = nullptr;
  ControlWrapper field = nullptr;
  ControlWrapper box = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
};

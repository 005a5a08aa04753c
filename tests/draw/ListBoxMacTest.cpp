// List boxes in the port settings dialog ('XDlg' 8100, item 9) driven through
// the stand-in's input: items shown and read back, selection by click and by
// code, tick lists and their cycle, keys and type-select, the wheel, the
// focus ring, read-only lists and disabled items.
#include "ControlsFixture.h"

#include "framework/draw/DialogTemplates.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/ListBox.h"

#include "framework/window/Focus.h"
#include "framework/window/Geometry.h"

#include "foundation/Ticks.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kList = 9;     // the template's list box
constexpr uint16_t kField = 6;    // its edit field

uint32_t eventTicks() { return TickCount(); }

uint8_t dialogHandler(VXWindow *window, VXEvent *event) {
  gSeen.push_back({window->id, event->kind, *event});
  return 0;
}

class ListBoxTest : public FrameworkWindowsTest {
protected:
  void SetUp() override {
    FrameworkWindowsTest::SetUp();
    SetTickSource(eventTicks);
    Rect r = {0, 0, 260, 360};
    VXCalcDialogRect(2, 2, &r);
    dialog = VXCreateWindow(nullptr, kVXClassDialog, 2, 0x30, 0, 0, nullptr, &r, "Port Settings", 0, nullptr,
                            dialogHandler);
    ASSERT_NE(dialog, nullptr);
    (void)VXLoadControls(dialog, 8100, 0, 0, 0);
    VXShowWindow(dialog);
    SelectWindow(dialog->cxWindow->window);
    RunEvents();
    box = VXGetControl(dialog, kList, nullptr);
    ASSERT_NE(box, nullptr);
    list = GetListBoxControlWindow(box);
    ASSERT_NE(list, nullptr);
    info = GetListBoxInfoFromControl(box);
    ASSERT_NE(info, nullptr);
    gSeen.clear();
  }
  void TearDown() override {
    if (dialog && VXGetWindowFromId(dialog->id) == dialog) {
      const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string("ListBox-") + test->name();
      StandinWriteWindowPNG(dialog->cxWindow->window, StandinPicturePath(name.c_str()).c_str());
      VXDestroyWindow(dialog);
    }
    SetTickSource(nullptr);
    FrameworkWindowsTest::TearDown();
  }

  void add(std::initializer_list<const char *> texts) {
    for (const char *t : texts)
      VXAddListItem(dialog, kList, t, -1);
    RunEvents();
  }
  std::string text(int16_t index) {
    char buffer[256];
    VXGetListItem(dialog, kList, index, buffer, sizeof buffer);
    return buffer;
  }
  ListBoxItem item(int32_t index) {
    ListBoxItem out = {};
    (void)VXGetListViewItemData(list, index, &out);
    return out;
  }
  void setItem(int32_t index, const ListBoxItem &value) { VXSetListViewItemData(list, index, &value); }
  int16_t rowHeight() const { return VXGetListView(list)->cellHeight; }
  // The global point in the middle of a row of the list window.
  Point rowPoint(int32_t row) {
    Rect where;
    VXGetWindowPosition(list, &where); // in the dialog's coordinates
    FocusGuard keep;
    FocusWindow(dialog->cxWindow, nullptr);
    Point p = {int16_t(where.top + row * rowHeight() + rowHeight() / 2), int16_t(where.left + 30)};
    CXLocalToGlobal(&p);
    return p;
  }
  void click(int32_t row) {
    VXTestForgetDoubleClick();
    ASSERT_EQ(StandinClick(rowPoint(row), 0), noErr);
    RunEvents();
  }
  void key(char character, UInt32 keyCode) {
    ASSERT_EQ(StandinPostKey(character, keyCode, 0), noErr);
    RunEvents();
  }
  int16_t selected() { return VXGetSelectedListItem(dialog, kList, 0); }
  // The list box's control events seen by the dialog.
  int notices() const {
    int n = 0;
    for (const SeenEvent &e : gSeen)
      n += e.kind == kVXEventControl && e.event.control.item == kList;
    return n;
  }
  uint32_t pixel(Point global) {
    FocusGuard keep;
    FocusWindow(dialog->cxWindow, nullptr);
    Point local = global;
    GlobalToLocal(&local);
    return StandinPixel(GetWindowPort(dialog->cxWindow->window), local.h, local.v);
  }

  VXWindow *dialog = nullptr;
  ControlWrapper box = nullptr;
  VXWindow *list = nullptr;
  ListBoxInfo *info = nullptr;
};

TEST_F(ListBoxTest, ItemsAreShownReadBackAndSelectedByClick) {
  add({"Alpha", "Beta", "-", "Gamma"});
  EXPECT_EQ(VXCountListViewItems(list), 4);
  EXPECT_EQ(text(0), "Alpha");
  EXPECT_EQ(text(3), "Gamma");
  EXPECT_EQ(text(4), ""); // beyond the items
  EXPECT_TRUE(item(2).state & kListItemSeparator);
  EXPECT_FALSE(item(1).state & kListItemSeparator);
  // The separator row is a separator line, not the text "-".
  StandinClearDrawLog();
  VXDrawListViewItem(list, 2);
  bool line = false, dash = false;
  for (const StandinDrawCall &c : StandinDrawLog()) {
    line |= c.name == "DrawThemeSeparator";
    dash |= c.text == "-";
  }
  EXPECT_TRUE(line);
  EXPECT_FALSE(dash);
  EXPECT_EQ(selected(), -1);

  click(1);
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(notices(), 1);
  EXPECT_EQ(VXGetFocusItem(dialog, nullptr), kList); // a click gives it the focus
  // The selected row is painted in the highlight colour, the others white.
  RGBColor hilite;
  ColorToRGBColor(info->hiliteColor, &hilite);
  uint32_t expected = uint32_t(hilite.red >> 8) << 16 | uint32_t(hilite.green >> 8) << 8 | (hilite.blue >> 8);
  Point row1 = rowPoint(1);
  row1.h = int16_t(row1.h + 80);
  EXPECT_EQ(pixel(row1), expected);
  Point row3 = rowPoint(3);
  row3.h = int16_t(row3.h + 80);
  EXPECT_EQ(pixel(row3), 0xFFFFFFu);

  VXSelectListItem(dialog, kList, 3, 1);
  EXPECT_EQ(selected(), 3);
  VXSelectListItem(dialog, kList, 3, 0);
  EXPECT_EQ(selected(), -1);
  VXRemoveListItem(dialog, kList, 0, 2);
  EXPECT_EQ(text(0), "-");
  EXPECT_EQ(VXCountListViewItems(list), 2);
}

TEST_F(ListBoxTest, DisabledItemsAreNeitherClickedNorAnswered) {
  add({"One", "Two", "Three"});
  ListBoxItem two = item(1);
  two.state |= kListItemDisabled;
  setItem(1, two);
  click(1);
  EXPECT_EQ(selected(), -1);
  VXSelectListItem(dialog, kList, 1, 1); // a disabled item is not selected
  EXPECT_EQ(selected(), -1);
  info->options |= kListBoxMultiple;
  VXSetListViewItemSelected(list, 1, true);
  VXSetListViewItemSelected(list, 2, true);
  EXPECT_EQ(selected(), 2); // the disabled selected item is skipped
}

// A tick list toggles the tick of the clicked item and reports every click
// without selecting; with the cycle option the ticks go round three states.
TEST_F(ListBoxTest, TickListsToggleAndCycle) {
  add({"Echo", "Parity", "Stop bits"});
  info->options |= kListBoxTickList;
  click(0);
  EXPECT_EQ(item(0).tick, ListBoxTick(kTickCheck));
  EXPECT_EQ(selected(), -1);
  click(0);
  EXPECT_EQ(item(0).tick, 0);
  EXPECT_EQ(notices(), 2);
  info->options |= kListBoxBulletTick;
  click(1);
  EXPECT_EQ(item(1).tick, ListBoxTick(kTickBullet));

  info->options = kListBoxTickList | kListBoxTickCycle;
  std::vector<uint8_t> seen;
  for (int k = 0; k < 4; ++k) {
    click(2);
    seen.push_back(item(2).tick);
  }
  EXPECT_EQ(seen, std::vector<uint8_t>({ListBoxTick(kTickCycleFirst), ListBoxTick(kTickCycleSecond),
                                        ListBoxTick(kTickCycleThird), ListBoxTick(kTickCycleFirst)}));
  EXPECT_EQ(selected(), -1);
}

// The focused list box takes the arrows; type-select finds the first
// enabled item at or after the prefix, and a pause starts a new prefix.
TEST_F(ListBoxTest, KeysMoveTheSelectionAndTypeSelect) {
  add({"apple", "mango", "zebra"});
  ASSERT_TRUE(VXSetFocusItem(dialog, kList));
  EXPECT_EQ(VXGetFocusItem(dialog, nullptr), kList);
  key(0x1F, 125); // down with nothing selected: the first item
  EXPECT_EQ(selected(), 0);
  key(0x1F, 125);
  EXPECT_EQ(selected(), 1);
  key(0x1E, 126);
  EXPECT_EQ(selected(), 0);

  key('m', 46); // type-select is off
  EXPECT_EQ(selected(), 0);
  info->options |= kListBoxTypeSelect;
  struct Case {
    char character;
    int16_t expected;
  } const cases[] = {{'m', 1}, {'n', 2}, {'~', 0}};
  for (const Case &c : cases) {
    VDRTestAdvanceClock(2.0); // a new prefix each time
    key(c.character, 0);
    EXPECT_EQ(selected(), c.expected) << c.character;
  }
  EXPECT_GT(notices(), 0);
}

TEST_F(ListBoxTest, TheWheelScrollsTheList) {
  for (int k = 0; k < 30; ++k)
    VXAddListItem(dialog, kList, ("Line " + std::to_string(k)).c_str(), -1);
  RunEvents();
  int32_t first = -1, last = -1;
  VXGetListViewVisRange(list, &first, &last);
  ASSERT_EQ(first, 0);
  ASSERT_GE(last, 3);
  VXSelectListItem(dialog, kList, 3, 1); // the last row shown, highlighted
  RunEvents();
  ASSERT_TRUE(VXSetFocusItem(dialog, kList)); // the wheel goes to the focused control
  ASSERT_EQ(StandinPostWheel(rowPoint(1), 1, -3, 0), noErr);
  RunEvents();
  VXGetListViewVisRange(list, &first, &last);
  ASSERT_GT(first, 0);
  ASSERT_LE(first, 3);
  // The rows' pixels moved up with the scroll: the highlight went along.
  auto far = [&](int32_t row) {
    Point p = rowPoint(row);
    p.h = int16_t(p.h + 80);
    return p;
  };
  EXPECT_NE(pixel(far(3 - first)), 0xFFFFFFu);
  EXPECT_EQ(pixel(far(3)), 0xFFFFFFu);
}

// Taking the focus draws the ring around the list box and losing it erases
// it; a read-only list box never takes the focus, by click or by code.
TEST_F(ListBoxTest, TheFocusRingAndReadOnlyLists) {
  add({"One", "Two"});
  StandinClearDrawLog();
  ASSERT_TRUE(VXSetFocusItem(dialog, kList));
  // The rings drawn around the list box (the edit field draws its own).
  const Rect bounds = ControlBoundsOf(box);
  auto rings = [bounds] {
    std::vector<int32_t> states;
    for (const StandinDrawCall &c : StandinDrawLog())
      if (c.name == "DrawThemeFocusRect" &&
          c.args == std::vector<int32_t>({bounds.top, bounds.left, bounds.bottom, bounds.right, c.args.back()}))
        states.push_back(c.args.back());
    return states;
  };
  EXPECT_EQ(rings(), std::vector<int32_t>({1}));
  // An update of the dialog draws the ring again over what it erased.
  Rect all = {0, 0, 260, 360};
  InvalWindowRect(dialog->cxWindow->window, &all);
  RunEvents();
  EXPECT_EQ(rings(), std::vector<int32_t>({1, 1}));
  StandinClearDrawLog();
  ASSERT_TRUE(VXSetFocusItem(dialog, kField));
  EXPECT_EQ(rings(), std::vector<int32_t>({0}));

  info->options |= kListBoxReadOnly;
  UInt32 features = 0;
  ASSERT_EQ(GetControlFeatures(box->control, &features), noErr);
  EXPECT_EQ(features, kControlSupportsDataAccess);
  click(0);
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(VXGetFocusItem(dialog, nullptr), kField);
  (void)VXSetFocusItem(dialog, kList);
  EXPECT_NE(VXGetFocusItem(dialog, nullptr), kList);
}

// Destroying the dialog frees the list window with its control.
TEST_F(ListBoxTest, TheListWindowGoesWithItsControl) {
  add({"One"});
  int32_t listId = list->id;
  VXDestroyControlRef(box);
  EXPECT_EQ(VXGetWindowFromId(listId), nullptr);
  EXPECT_EQ(VXGetControl(dialog, kList, nullptr), nullptr);
}

// How rows draw by option and state: the theme menu look, an item's own
// colour, dimmed text, and the default state under the tick column.
TEST_F(ListBoxTest, RowsDrawByTheirOptionsAndStates) {
  add({"Plain", "Red", "Dim"});
  ListBoxItem red = item(1);
  red.state |= kListItemOwnColor;
  red.color = 0x00FF0000;
  setItem(1, red);
  ListBoxItem dim = item(2);
  dim.state |= kListItemDisabled;
  setItem(2, dim);
  auto textCall = [](const char *text) {
    for (const StandinDrawCall &c : StandinDrawLog())
      if (c.text == text)
        return c;
    return StandinDrawCall{};
  };
  StandinClearDrawLog();
  VXDrawListViewItem(list, -1);
  EXPECT_EQ(textCall("Red").fore.red, 0xFFFF);
  EXPECT_EQ(textCall("Red").fore.green, 0);
  EXPECT_EQ(textCall("Plain").fore.red, 0);
  EXPECT_EQ(textCall("Dim").mode, 49); // grey text
  EXPECT_EQ(textCall("Plain").mode, 1);

  info->options |= kListBoxThemeMenuRows;
  StandinClearDrawLog();
  VXDrawListViewItem(list, 0);
  int menuItems = 0;
  for (const StandinDrawCall &c : StandinDrawLog())
    menuItems += c.name == "DrawThemeMenuItem";
  EXPECT_EQ(menuItems, 1);

  info->options = kListBoxTickColumn;
  VXAddListItem(dialog, kList, "Ticked", -1);
  EXPECT_EQ(item(3).state, kListItemDefaultSet);
}

} // namespace

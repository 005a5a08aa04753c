// List boxes on the stand-in, read from its drawing log: the separator
// line, the focus ring, and how rows draw by their options and states
// (what both programs do with a person's input is in ListBoxTest.cpp).
#include "tests/draw/ListBoxFixture.h"

#include "framework/draw/DrawInterface.h"

#include "framework/window/Focus.h"

#include "carbon/Controls.h"
#include "carbon/QuickDrawText.h"

#include "standin/StandinTest.h"

#include <functional>
#include <vector>

namespace {

using ListBoxTest = ListBoxInput;

// The separator row is a separator line, not the text "-".
TEST_F(ListBoxTest, TheSeparatorRowIsALineNotItsText) {
  add({"Alpha", "Beta", "-", "Gamma"});
  StandinClearDrawLog();
  VXDrawListViewItem(list, 2);
  bool line = false, dash = false;
  for (const StandinDrawCall &c : StandinDrawLog()) {
    line |= c.name == "DrawThemeSeparator";
    dash |= c.text == "-";
  }
  EXPECT_TRUE(line);
  EXPECT_FALSE(dash);
}

// Taking the focus draws the ring around the list box and losing it erases
// it.
TEST_F(ListBoxTest, TheFocusRingFollowsTheFocus) {
  add({"One", "Two"});
  StandinClearDrawLog();
  ASSERT_TRUE(VXSetFocusItem(window, kList));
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
  // An update of the window draws the ring again over what it erased.
  Rect all = {0, 0, 260, 360};
  InvalWindowRect(window->cxWindow->window, &all);
  RunEvents();
  EXPECT_EQ(rings(), std::vector<int32_t>({1, 1}));
  StandinClearDrawLog();
  ASSERT_TRUE(VXSetFocusItem(window, kField));
  EXPECT_EQ(rings(), std::vector<int32_t>({0}));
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

  // Under the tick column a new item is set by default (state 0x02), yet
  // shows no tick: only the item's tick byte draws one.
  info->options = kListBoxTickColumn;
  VXAddListItem(window, kList, "Ticked", -1);
  EXPECT_EQ(item(3).state, kListItemDefaultSet);
  EXPECT_EQ(item(3).tick, 0);
  ListBoxItem ticked = item(3);
  ticked.tick = ListBoxTick(kTickCheck);
  setItem(3, ticked);
  StandinClearDrawLog();
  VXDrawListViewItem(list, 3);
  int tiles = 0;
  for (const StandinDrawCall &c : StandinDrawLog())
    tiles += c.name == "PaintRect"; // the tile's runs of ink
  EXPECT_GT(tiles, 5);
}

// Text anti-aliasing at the moment of drawing: a list box's rows have it,
// since its list window turns it on as it is made; the edit field beside it
// draws its text without and gives the window's port its setting back.
TEST_F(ListBoxTest, RowsAreAntiAliasedAndTheFieldsTextIsNot) {
  add({"Plain"});
  CGrafPtr fieldPort = VXGetWindowPort(window);
  (void)CXSetAntiAliasText(fieldPort, 1);
  struct Case {
    const char *name;
    std::function<void()> draw;
    const char *text; // what is drawn
    CGrafPtr port;    // where
    bool antiAliased; // the port's setting at the text
  } cases[] = {
      {"a row of the list box", [&] { VXDrawListViewItem(list, 0); }, "Plain", VXGetWindowPort(list), true},
      {"the edit field", [&] { Draw1Control(field->control); }, "COM1", fieldPort, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t before = CXGetAntiAliasText(c.port);
    StandinClearDrawLog();
    c.draw();
    int texts = 0;
    for (const StandinDrawCall &call : StandinDrawLog()) {
      if (call.text != c.text)
        continue;
      ++texts;
      EXPECT_EQ(bool(call.textFlags & kQDUseCGTextRendering), c.antiAliased);
    }
    EXPECT_GT(texts, 0);
    EXPECT_EQ(CXGetAntiAliasText(c.port), before) << "the port's setting stays";
  }
}

} // namespace

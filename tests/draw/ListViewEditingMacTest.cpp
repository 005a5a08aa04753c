// List-view cell editing on the stand-in: the caret's blink timed by the
// stand-in's test clock (what both programs do with a person's input is in
// ListViewEditingTest.cpp).
#include "tests/draw/ListViewEditingFixture.h"

#include "foundation/Ticks.h"

#include <vector>

namespace {

class ListViewEditingTest : public ListViewEditingInput {
protected:
};

TEST_F(ListViewEditingTest, TheCaretBlinksWhileACellIsEdited) {
  open();
  EXPECT_EQ(VXGetListView(window)->caretTimer, nullptr);
  ASSERT_TRUE(VXSetListViewEditFocus(window, 1, 1));
  EXPECT_NE(VXGetListView(window)->caretTimer, nullptr);
  VXTERecord *te = *VXGetListView(window)->editor;
  VXTESetSelect(2, 2, VXGetListView(window)->editor); // a caret
  std::vector<int16_t> shown;
  for (int k = 0; k < 4; ++k) {
    VDRTestAdvanceClock(GetCaretTime() / 60.0 + 0.6);
    RunEvents();
    te = *VXGetListView(window)->editor;
    shown.push_back(te->caretShown);
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  ASSERT_TRUE(VXSetListViewEditFocus(window, 2, 1)); // from cell to cell it keeps running
  EXPECT_NE(VXGetListView(window)->caretTimer, nullptr);
  ASSERT_TRUE(VXSetListViewEditFocus(window, -1, 0));
  EXPECT_EQ(VXGetListView(window)->caretTimer, nullptr);
  te = *VXGetListView(window)->editor;
  int16_t after = te->caretShown;
  VDRTestAdvanceClock(GetCaretTime() / 60.0 + 0.6);
  RunEvents();
  EXPECT_EQ((*VXGetListView(window)->editor)->caretShown, after);
}

} // namespace

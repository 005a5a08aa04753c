// List view on the stand-in: type-select timed by the stand-in's test
// clock (what both programs do with a person's input is in
// ListViewTest.cpp).
#include "tests/draw/ListViewFixture.h"

#include "foundation/Ticks.h"

#include <string>
#include <vector>

namespace {

class ListViewTest : public ListViewInput {
protected:
  void key(char character, UInt32 keyCode, UInt32 modifiers = 0) {
    ASSERT_EQ(StandinPostKey(character, keyCode, modifiers), noErr);
    RunEvents();
  }
};

using V = std::vector<int32_t>;

// Typing a then b within 75 ticks sends a, then ab; after 76 ticks the
// next key starts again; a prefix of 61 characters takes no more.
TEST_F(ListViewTest, TypeSelectJoinsKeysWithin75Ticks) {
  openList(0, 30);
  key('c', 8);
  EXPECT_EQ(selection(), V({2}));
  VDRTestAdvanceClock(74.0 / 60);
  key('x', 7);
  VDRTestAdvanceClock(76.0 / 60);
  key('e', 14);
  EXPECT_EQ(gHook.prefixes, std::vector<std::string>({"c", "cx", "e"}));
  EXPECT_EQ(selection(), V({4}));
  for (int i = 0; i < 70; ++i)
    key('k', 40);
  EXPECT_EQ(gHook.prefixes.size(), 3u + 60u);
  EXPECT_EQ(gHook.prefixes.back().size(), 61u);
}

} // namespace

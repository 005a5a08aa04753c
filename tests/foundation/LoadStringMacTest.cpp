// LoadStringMacTest.cpp - the Mac form of VXLoadString: single 'STR '
// texts, and the string list made purgeable after each read.
#include "foundation/StringBlocks.h"

#include "carbon/Resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LoadStringMac : public ::testing::Test {
protected:
  void SetUp() override { StandinResetResources(); }
  void TearDown() override { StandinResetResources(); }
};

TEST_F(LoadStringMac, LeavesTheListPurgeable) {
  char text[256];
  VXLoadString(8000, 6, text);
  Handle list = GetResource(kStringListResType, 8000);
  ASSERT_NE(list, nullptr);
  HPurge(list);
  HNoPurge(list); // as any other user might have left it
  VXLoadString(8000, 6, text);
  EXPECT_STREQ(text, "File not found.");
  StandinPurgeResources();
  EXPECT_EQ(*list, nullptr);
  // A purged list is read again.
  EXPECT_STREQ(VXLoadString(8000, 28, text), "Communications operation has timed out.");
}

TEST_F(LoadStringMac, IndexZeroReadsTheSingleText) {
  const std::vector<uint8_t> single = {5, 'H', 'e', 'l', 'l', 'o'};
  StandinAddResource(kStringResType, 300, single);
  char text[256];
  EXPECT_STREQ(VXLoadString(300, 0, text), "Hello");
  Handle h = reinterpret_cast<Handle>(GetString(300));
  StandinPurgeResources();
  EXPECT_EQ(*h, nullptr);
  // A length byte beyond the data is cut to the data.
  StandinAddResource(kStringResType, 301, std::vector<uint8_t>{200, 'a', 'b'});
  EXPECT_STREQ(VXLoadString(301, 0, text), "ab");
  StandinAddResource(kStringResType, 302, std::vector<uint8_t>{});
  EXPECT_STREQ(VXLoadString(302, 0, text), "");
}

} // namespace

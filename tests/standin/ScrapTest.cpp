// Tests of the stand-in's scrap and TextEdit's private scrap.
#include "carbon/Scrap.h"

#include "carbon/MacMemory.h"
#include "carbon/TextEdit.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

class Scrap : public ToolboxTest {};

TEST_F(Scrap, EveryClearStartsANewScrap) {
  ScrapRef before = nullptr, after = nullptr;
  GetCurrentScrap(&before);
  ClearCurrentScrap();
  GetCurrentScrap(&after);
  EXPECT_NE(before, after);
  // The old scrap takes nothing any more.
  EXPECT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 3, "old"), badScrapRefErr);
  EXPECT_EQ(PutScrapFlavor(after, kScrapFlavorTypeText, 0, 5, "hello"), 0);
  EXPECT_EQ(PutScrapFlavor(after, kScrapFlavorTypeText, 0, 3, "two"), duplicateScrapFlavorErr);
  // Another program's text is a new scrap too.
  StandinSetScrapText("theirs");
  ScrapRef theirs = nullptr;
  GetCurrentScrap(&theirs);
  EXPECT_NE(theirs, after);
}

TEST_F(Scrap, FlavoursAreReadByType) {
  ScrapRef scrap = nullptr;
  ClearCurrentScrap();
  GetCurrentScrap(&scrap);
  PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 11, "hello world");
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), 0);
  EXPECT_EQ(size, 11);
  char buffer[5];
  size = sizeof buffer;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer), 0);
  EXPECT_EQ(size, 11); // the whole size, though 5 bytes were copied
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size), noTypeErr);
  EXPECT_EQ(size, 0);
  std::vector<uint8_t> data;
  EXPECT_TRUE(StandinScrapFlavor(kScrapFlavorTypeText, &data));
  EXPECT_EQ(data.size(), 11u);
}

TEST_F(Scrap, TextEditExchangesItsScrapWithTheSystem) {
  TEInit();
  StandinSetScrapText("from outside");
  EXPECT_EQ(TEFromScrap(), 0);
  EXPECT_EQ(TEGetScrapLength(), 12);
  EXPECT_EQ(std::string(*TEScrapHandle(), 12), "from outside");

  // Copy within the program, then export.
  Handle h = TEScrapHandle();
  SetHandleSize(h, 4);
  std::memcpy(*h, "mine", 4);
  TESetScrapLength(4);
  ClearCurrentScrap();
  EXPECT_EQ(TEToScrap(), 0);
  std::vector<uint8_t> data;
  ASSERT_TRUE(StandinScrapFlavor(kScrapFlavorTypeText, &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "mine");

  // A scrap without text empties the private one.
  StandinSetScrapText(nullptr);
  EXPECT_EQ(TEFromScrap(), noTypeErr);
  EXPECT_EQ(TEGetScrapLength(), 0);
  // Exporting an empty private scrap puts nothing.
  EXPECT_EQ(TEToScrap(), 0);
  EXPECT_FALSE(StandinScrapFlavor(kScrapFlavorTypeText, nullptr));
}

} // namespace

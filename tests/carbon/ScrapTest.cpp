// ScrapTest.cpp - the scrap and TextEdit's private scrap as the shared code
// uses them: flavours by type, sizes, partial reads, the scrap's identity
// and the exchange of text between the two scraps. Runs over the stand-in
// and over the Windows clipboard.
#include "carbon/Scrap.h"

#include "carbon/TextEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A flavour that is not there: Mac OS noTypeErr, Win32 ERROR_NOT_FOUND.
constexpr OSStatus kNoFlavor = VX_WINDOWS ? 1168 : noTypeErr;

ScrapRef freshScrap() {
  EXPECT_EQ(ClearCurrentScrap(), noErr);
  ScrapRef scrap = nullptr;
  EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
  return scrap;
}

TEST(Scrap, TextIsReadBackWithItsWholeSizeThroughAShortBuffer) {
  ScrapRef scrap = freshScrap();
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 11, "hello world"),
            noErr);
  Size size = -1;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 11);
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  size = 5;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer), noErr);
  EXPECT_EQ(size, 11); // the whole text, though 5 characters were copied
  EXPECT_EQ(std::string(buffer, 6), "hello#");
  UInt32 count = 0;
  EXPECT_EQ(GetScrapFlavorCount(scrap, &count), noErr);
  EXPECT_EQ(count, 1u);
}

TEST(Scrap, AnAbsentFlavourHasNoSizeAndNoData) {
  ScrapRef scrap = freshScrap();
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 3, "abc"), noErr);
  Size size = 99;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size), kNoFlavor);
  EXPECT_EQ(size, 0);
  char buffer[4];
  size = sizeof buffer;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &size, buffer), kNoFlavor);
  EXPECT_EQ(size, 0);
}

TEST(Scrap, TheScrapStaysTheSameUntilItIsCleared) {
  ScrapRef first = freshScrap();
  ScrapRef again = nullptr;
  ASSERT_EQ(GetCurrentScrap(&again), noErr);
  EXPECT_EQ(first, again);
  ScrapRef cleared = freshScrap();
  EXPECT_NE(cleared, first);
}

TEST(Scrap, TextEditScrapTakesTheSystemTextAndGivesItsOwn) {
  TEInit();
  EXPECT_EQ(TEGetScrapLength(), 0);
  ScrapRef scrap = freshScrap();
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 12, "from outside"), noErr);
  EXPECT_EQ(TEFromScrap(), noErr);
  ASSERT_EQ(TEGetScrapLength(), 12);
  EXPECT_EQ(std::string(*TEScrapHandle(), 12), "from outside");

  // The program's own copy goes out as the system's text.
  std::memcpy(*TEScrapHandle(), "mine", 4);
  TESetScrapLength(4);
  (void)freshScrap();
  EXPECT_EQ(TEToScrap(), noErr);
  ScrapRef out = nullptr;
  ASSERT_EQ(GetCurrentScrap(&out), noErr);
  char buffer[16] = {};
  Size size = sizeof buffer;
  EXPECT_EQ(GetScrapFlavorData(out, kScrapFlavorTypeText, &size, buffer), noErr);
  EXPECT_EQ(std::string(buffer, size_t(size)), "mine");

  // A system scrap without text is reported.
  (void)freshScrap();
  EXPECT_EQ(TEFromScrap(), kNoFlavor);
}

} // namespace

// Tests of the stand-in's fonts and text measuring: fixed metrics per size, family names, truncation, script variables.
#include "carbon/Fonts.h"

#include "carbon/Appearance.h"
#include "carbon/QuickDrawText.h"
#include "tests/standin/ToolboxFixture.h"

#include <gtest/gtest.h>

namespace {

class Fonts : public ToolboxTest {
protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    port_ = CreateNewPort();
    SetPort(port_);
  }
  CGrafPtr port_ = nullptr;
};

TEST_F(Fonts, MetricsScaleWithTheSize) {
  struct {
    SInt16 size;
    SInt16 width, ascent, descent, leading;
  } cases[] = {
      {9, 6, 7, 2, 1},  {12, 8, 9, 3, 1},   {18, 12, 14, 4, 2},
      {10, 7, 8, 2, 1}, {0, 8, 9, 3, 1}, // 0: the default size, 12
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    TextSize(c.size);
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_EQ(info.ascent, c.ascent);
    EXPECT_EQ(info.descent, c.descent);
    EXPECT_EQ(info.leading, c.leading);
    EXPECT_EQ(info.widMax, c.width);
    EXPECT_EQ(CharWidth('W'), c.width);
    EXPECT_EQ(StringWidth(PString("abc")), 3 * c.width);
    EXPECT_EQ(TextWidth("x.yz", 1, 2), 2 * c.width);
    FontInfo fetched;
    FetchFontInfo(4, c.size, bold, &fetched);
    EXPECT_EQ(fetched.ascent, c.ascent);
  }
}

TEST_F(Fonts, ExtrasWidenCharactersAndSpaces) {
  TextSize(9);
  SpaceExtra(0x18000); // 1.5 pixels per space
  CharExtra(0x10000);  // 1 pixel per character
  // "a b c": five characters of 6 + 1, two spaces of 1.5 more.
  EXPECT_EQ(TextWidth("a b c", 0, 5), 5 * 7 + 3);
  Point numer{1, 2}, denom{1, 1};
  SpaceExtra(0);
  CharExtra(0);
  FontInfo info;
  EXPECT_EQ(StdTxMeas(4, "abcd", &numer, &denom, &info), 48); // twice as wide
}

TEST_F(Fonts, FamiliesAreFoundByNameIgnoringCase) {
  SInt16 family = -1;
  GetFNum(PString("standin MONO"), &family);
  EXPECT_EQ(family, 4);
  GetFNum(PString("No Such Font"), &family);
  EXPECT_EQ(family, 0);
  EXPECT_EQ(FMGetFontFamilyFromName(PString("Standin Serif")), 3);
  EXPECT_EQ(FMGetFontFamilyFromName(PString("Nothing")), 0);

  Str255 name;
  GetFontName(applFont, name);
  EXPECT_EQ(FromPString(name), "Standin Serif");
  EXPECT_EQ(FMGetFontFamilyName(systemFont, name), 0);
  EXPECT_EQ(FromPString(name), "Standin Sans");
  EXPECT_EQ(FMGetFontFamilyName(77, name), kFMInvalidFontFamilyErr);
  EXPECT_EQ(name[0], 0);

  FMFont font = 0;
  FMFontStyle intrinsic = -1;
  EXPECT_EQ(FMGetFontFromFontFamilyInstance(1, bold | italic, &font, &intrinsic), 0);
  EXPECT_NE(font, kInvalidFont);
  EXPECT_EQ(intrinsic, 0); // the whole face is left to apply
  EXPECT_EQ(FMGetFontFromFontFamilyInstance(77, 0, &font, nullptr), kFMInvalidFontFamilyErr);
}

TEST_F(Fonts, ScriptVariablesNameTheRealFamilies) {
  EXPECT_EQ(GetScriptVariable(smSystemScript, smScriptAppFond), 3);
  SInt32 mono = GetScriptVariable(smSystemScript, smScriptMonoFondSize);
  EXPECT_EQ(mono >> 16, 4);
  EXPECT_EQ(mono & 0xFFFF, 9);
  SInt32 system = GetScriptVariable(smSystemScript, smScriptSysFondSize);
  EXPECT_EQ(system >> 16, 2);
  EXPECT_EQ(GetScriptVariable(smSystemScript, 9999), 0);

  Str255 name;
  SInt16 size = 0;
  Style face = 0;
  EXPECT_EQ(GetThemeFont(kThemeSmallEmphasizedSystemFont, smSystemScript, name, &size, &face), 0);
  EXPECT_EQ(FromPString(name), "Standin Sans");
  EXPECT_EQ(size, 11);
  EXPECT_EQ(face, bold);
}

TEST_F(Fonts, TruncationKeepsWhatFitsWithAnEllipsis) {
  TextSize(9); // 6 pixels a character
  struct {
    const char *text;
    SInt16 width;
    TruncCode where;
    const char *expected;
    SInt16 result;
  } cases[] = {
      {"Directory", 54, truncEnd, "Directory", notTruncated},
      {"Directory", 53, truncEnd, "Directo\xC9", truncated},
      {"Directory", 30, truncMiddle, "Di\xC9ry", truncated},
      {"Directory", 6, truncEnd, "\xC9", truncated},
      {"Directory", 5, truncEnd, "", truncErr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.width);
    Str255 s;
    std::memcpy(s, PString(c.text).get(), 256);
    EXPECT_EQ(TruncString(c.width, s, c.where), c.result);
    EXPECT_EQ(FromPString(s), c.expected);
  }
}

TEST_F(Fonts, JustifiedMeasuresGiveEveryEdge) {
  TextSize(12); // 8 pixels
  SInt16 locs[4] = {-1, -1, -1, -1};
  Point one{1, 1};
  MeasureJustified("a b", 3, 0x40000, locs, onlyStyleRun, one, one); // 4 pixels of slop
  EXPECT_EQ(locs[0], 0);
  EXPECT_EQ(locs[1], 8);
  EXPECT_EQ(locs[2], 20); // the only space takes all the slop
  EXPECT_EQ(locs[3], 28);
  EXPECT_EQ(CharToPixel("a b", 3, 0, 2, 0, onlyStyleRun, one, one), 16);
  Boolean leading = false;
  Fixed left = 0;
  EXPECT_EQ(PixelToChar("a b", 3, 0, 13 << 16, &leading, &left, onlyStyleRun, one, one), 2);
  EXPECT_FALSE(leading);
}

TEST_F(Fonts, TheStandardFontMenuListsTheFamilies) {
  MenuRef menu = NewMenu(99, PString("Fonts"));
  ItemCount hier = 7;
  EXPECT_EQ(CreateStandardFontMenu(menu, 0, 0, 0, &hier), 0);
  EXPECT_EQ(hier, 0u);
  ASSERT_EQ(CountMenuItems(menu), 3);
  Str255 text;
  GetMenuItemText(menu, 1, text);
  EXPECT_EQ(FromPString(text), "Standin Mono");
  FMFontFamily family = 0;
  EXPECT_EQ(GetFontFamilyFromMenuSelection(menu, 1, &family, nullptr), 0);
  EXPECT_EQ(family, 4);
  DisposeMenu(menu);
}

} // namespace

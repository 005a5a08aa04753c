// Tests of the stand-in's fonts and text measuring: the DejaVu files' metrics and widths, family names, truncation, script variables.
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

// The metrics and widths of DejaVu Sans and DejaVu Sans Mono at 72 dpi,
// whole pixels.
TEST_F(Fonts, MetricsAreTheFontFilesAtTheSize) {
  struct {
    SInt16 family, size;
    SInt16 ascent, descent, leading, widMax;
    SInt16 w, abc; // widths of "W" and of "abc"
  } cases[] = {
      {applFont, 9, 9, 3, 0, 12, 9, 17},    {applFont, 12, 12, 3, 0, 16, 12, 22},
      {applFont, 18, 17, 5, 0, 24, 18, 32}, {applFont, 0, 12, 3, 0, 16, 12, 22}, // 0: 12 points
      {4, 9, 9, 3, 0, 5, 5, 15},            {4, 12, 12, 3, 0, 7, 7, 21},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " size " << c.size);
    TextFont(c.family);
    TextSize(c.size);
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_EQ(info.ascent, c.ascent);
    EXPECT_EQ(info.descent, c.descent);
    EXPECT_EQ(info.leading, c.leading);
    EXPECT_EQ(info.widMax, c.widMax);
    EXPECT_EQ(CharWidth('W'), c.w);
    EXPECT_EQ(StringWidth(PString("abc")), c.abc);
    // Widths add up: a run is as wide as its characters.
    EXPECT_EQ(StringWidth(PString("abc")), CharWidth('a') + CharWidth('b') + CharWidth('c'));
    EXPECT_EQ(TextWidth("x.yz", 1, 2), CharWidth('.') + CharWidth('y'));
    FontInfo fetched;
    FetchFontInfo(c.family, c.size, normal, &fetched);
    EXPECT_EQ(fetched.ascent, c.ascent);
    EXPECT_EQ(fetched.widMax, c.widMax);
  }
  // The bold file is wider than the plain one; control characters take no room.
  TextFont(applFont);
  TextSize(12);
  SInt16 plain = StringWidth(PString("Directory"));
  TextFace(bold);
  EXPECT_GT(StringWidth(PString("Directory")), plain);
  EXPECT_EQ(CharWidth('\r'), 0);
}

TEST_F(Fonts, ExtrasWidenCharactersAndSpaces) {
  TextFont(4);
  TextSize(9);         // 5 pixels a character
  SpaceExtra(0x18000); // 1.5 pixels per space
  CharExtra(0x10000);  // 1 pixel per character
  // "a b c": five characters of 5 + 1, two spaces of 1.5 more.
  EXPECT_EQ(TextWidth("a b c", 0, 5), 5 * 6 + 3);
  Point numer{1, 2}, denom{1, 1};
  SpaceExtra(0);
  CharExtra(0);
  FontInfo info;
  EXPECT_EQ(StdTxMeas(4, "abcd", &numer, &denom, &info), 40); // twice as wide
  TextFace(extend);
  EXPECT_EQ(TextWidth("abcd", 0, 4), 4 * 6);
}

TEST_F(Fonts, FamiliesAreFoundByNameIgnoringCase) {
  SInt16 family = -1;
  GetFNum(PString("dejavu sans MONO"), &family);
  EXPECT_EQ(family, 4);
  GetFNum(PString("No Such Font"), &family);
  EXPECT_EQ(family, 0);
  EXPECT_EQ(FMGetFontFamilyFromName(PString("DejaVu Serif")), 3);
  EXPECT_EQ(FMGetFontFamilyFromName(PString("Nothing")), 0);

  Str255 name;
  GetFontName(applFont, name);
  EXPECT_EQ(FromPString(name), "DejaVu Sans");
  EXPECT_EQ(FMGetFontFamilyName(systemFont, name), 0);
  EXPECT_EQ(FromPString(name), "DejaVu Sans");
  EXPECT_EQ(FMGetFontFamilyName(77, name), kFMInvalidFontFamilyErr);
  EXPECT_EQ(name[0], 0);

  FMFont font = 0;
  FMFontStyle intrinsic = -1;
  // The family has a bold italic file: it carries both bits, underline is left to apply.
  EXPECT_EQ(FMGetFontFromFontFamilyInstance(1, bold | italic | underline, &font, &intrinsic), 0);
  EXPECT_NE(font, kInvalidFont);
  EXPECT_EQ(intrinsic, bold | italic);
  FMFontFamily back = 0;
  FMFontStyle style = 0;
  EXPECT_EQ(FMGetFontFamilyInstanceFromFont(font, &back, &style), 0);
  EXPECT_EQ(back, 2);
  EXPECT_EQ(style, bold | italic);
  EXPECT_EQ(FMGetFontFamilyInstanceFromFont(0x12345678, &back, &style), kFMInvalidFontErr);
  EXPECT_EQ(FMGetFontFromFontFamilyInstance(77, 0, &font, nullptr), kFMInvalidFontFamilyErr);
}

TEST_F(Fonts, ScriptVariablesNameTheRealFamilies) {
  EXPECT_EQ(GetScriptVariable(smSystemScript, smScriptAppFond), 2);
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
  EXPECT_EQ(FromPString(name), "DejaVu Sans");
  EXPECT_EQ(size, 11);
  EXPECT_EQ(face, bold);
}

TEST_F(Fonts, TruncationKeepsWhatFitsWithAnEllipsis) {
  TextFont(4);
  TextSize(9); // 5 pixels a character
  struct {
    const char *text;
    SInt16 width;
    TruncCode where;
    const char *expected;
    SInt16 result;
  } cases[] = {
      {"Directory", 45, truncEnd, "Directory", notTruncated},
      {"Directory", 44, truncEnd, "Directo\xC9", truncated},
      {"Directory", 25, truncMiddle, "Di\xC9ry", truncated},
      {"Directory", 5, truncEnd, "\xC9", truncated},
      {"Directory", 4, truncEnd, "", truncErr},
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
  TextFont(4);
  TextSize(12); // 7 pixels
  SInt16 locs[4] = {-1, -1, -1, -1};
  Point one{1, 1};
  MeasureJustified("a b", 3, 0x40000, locs, onlyStyleRun, one, one); // 4 pixels of slop
  EXPECT_EQ(locs[0], 0);
  EXPECT_EQ(locs[1], 7);
  EXPECT_EQ(locs[2], 18); // the only space takes all the slop
  EXPECT_EQ(locs[3], 25);
  EXPECT_EQ(CharToPixel("a b", 3, 0, 2, 0, onlyStyleRun, one, one), 14);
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
  GetMenuItemText(menu, 2, text);
  EXPECT_EQ(FromPString(text), "DejaVu Sans Mono");
  FMFontFamily family = 0;
  EXPECT_EQ(GetFontFamilyFromMenuSelection(menu, 2, &family, nullptr), 0);
  EXPECT_EQ(family, 4);
  DisposeMenu(menu);
}

} // namespace

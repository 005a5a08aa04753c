// TextStylesMacTest.cpp - text styles over the Mac program's Font Manager: default types, fonts by name, copying parts, metrics, scratch and temporary styles.
#include "framework/draw/TextStyles.h"

#include "carbon/Appearance.h"
#include "carbon/Fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test works on its own fresh style, made before it and destroyed after it, but the style
// tables in gStylVars are global and carry over from one test to the next.
class TextStylesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(VXInitStyles(), nullptr);
    style = CreateTextStyle(nullptr, nullptr);
    ASSERT_NE(style, nullptr);
  }
  void TearDown() override { DestroyTextStyle(style); }

  // A Str255 keeps its length in byte 0 and its characters from byte 1 with no terminating NUL, so
  // the string is built from an explicit length.
  static std::string nameOf(int16_t family) {
    Str255 name;
    if (FMGetFontFamilyName(family, name) != noErr)
      return "";
    return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  }

  TextStyle *style = nullptr;
};

// SetUp has already initialised the styles, so the call here is a repeat and must hand back the
// existing default style.
TEST_F(TextStylesTest, InitialisesOnceFromTheScriptAndTheTheme) {
  EXPECT_EQ(VXInitStyles(), gStylVars.defaultStyle);
  EXPECT_EQ(gStylVars.fonts[kStyleFontAppl].family,
            GetScriptVariable(smSystemScript, smScriptAppFond));
  // This script variable packs two values into one long, the font family in the high 16 bits and
  // the size in the low 16, hence the shift.
  EXPECT_EQ(gStylVars.fonts[kStyleFontMono].family,
            int16_t(GetScriptVariable(smSystemScript, smScriptMonoFondSize) >> 16));
  Str255 themeName;
  SInt16 themeSize = 0;
  Style themeFace = 0;
  ASSERT_EQ(GetThemeFont(kThemeSystemFont, smRoman, themeName, &themeSize, &themeFace), noErr);
  // The theme reports its font by name, so the name has to be looked up to compare it with the
  // stored family number.
  EXPECT_EQ(gStylVars.fonts[kStyleFontThemeSystem].family, FMGetFontFamilyFromName(themeName));
  EXPECT_EQ(gStylVars.themeSystemSize, themeSize);
  EXPECT_NE(gStylVars.fontMenu, nullptr);
}

TEST_F(TextStylesTest, DefaultTypesTakeTheirFontSizeAndFace) {
  int16_t appl = gStylVars.fonts[kStyleFontAppl].family;
  int16_t mono = gStylVars.fonts[kStyleFontMono].family;
  // Types pair up by size: 0 and 1 give 9 points, 2 and 3 give 12, 4 and 5 give 18, with the odd
  // one of each pair monospaced. The out-of-range 9 and -3 must act like type 0, so 9 is not
  // monospaced although it is odd.
  static const struct {
    int16_t type;
    bool monospaced;
    int16_t size;
  } kCases[] = {{0, false, 9}, {1, true, 9},  {2, false, 12}, {3, true, 12},
                {4, false, 18}, {5, true, 18}, {9, false, 9},  {-3, false, 9}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.type);
    // Bold is set first so that the check for a normal face proves the setup resets it.
    SetStyleFace(style, bold);
    SetupDefaultStyle(style, c.type);
    EXPECT_EQ(style->family, c.monospaced ? mono : appl);
    EXPECT_EQ(style->size, c.size);
    EXPECT_EQ(style->face, normal);
  }
  SetupDefaultStyle(style, kStyleThemeSmallSystem);
  EXPECT_EQ(style->family, gStylVars.fonts[kStyleFontThemeSmallSystem].family);
  EXPECT_EQ(style->size, gStylVars.themeSmallSystemSize);
}

TEST_F(TextStylesTest, FontsByName) {
  int16_t mono = gStylVars.fonts[kStyleFontMono].family;
  EXPECT_TRUE(SetStyleFont(style, nameOf(mono).c_str()));
  EXPECT_EQ(style->family, mono);
  EXPECT_FALSE(style->flags & kStyleFontNotFound);

  // The flag is cleared by hand so that finding it set below can only come from the failed lookup.
  style->flags &= uint16_t(~kStyleMetricsStale);
  EXPECT_FALSE(SetStyleFont(style, "No Such Font"));
  EXPECT_TRUE(style->flags & kStyleFontNotFound);
  EXPECT_TRUE(style->flags & kStyleMetricsStale); // the family changed back
  EXPECT_EQ(style->family, gStylVars.fonts[kStyleFontAppl].family);
  char name[256];
  GetStyleFont(style, name);
  EXPECT_STREQ(name, "No Such Font"); // the name is kept
  // The mapped font is the family really in use, here the application font, while GetStyleFont
  // still reports the name that was asked for.
  GetStyleMappedFont(style, name);
  EXPECT_EQ(name, nameOf(style->family));

  EXPECT_TRUE(SetStyleFont(style, ""));
  EXPECT_FALSE(style->flags & kStyleFontNotFound);
  char family[256];
  EXPECT_EQ(VXGetDefaultFontFamily(family), style->family);
  GetStyleFont(style, name);
  EXPECT_STREQ(name, family);
}

TEST_F(TextStylesTest, InstallsPartsAndTogglesFaces) {
  TextStyle *source = CreateTextStyle(nullptr, nullptr);
  SetupDefaultStyle(source, kStyleMonoLarge);
  SetStyleFace(source, bold);
  // The face is left out of the parts, so the source's bold must not reach the style.
  InstallStyleInStyle(source, style, kStylePartFont | kStylePartSize);
  EXPECT_EQ(style->family, source->family);
  EXPECT_EQ(style->size, 18);
  EXPECT_EQ(style->face, normal);

  SetStyleFace(style, italic);
  // Toggling flips the source's face bits in the target: bold on italic gives bold and italic, and
  // a second pass takes bold off again.
  InstallStyleInStyle(source, style, kStylePartToggleFace);
  EXPECT_EQ(style->face, bold | italic);
  InstallStyleInStyle(source, style, kStylePartToggleFace);
  EXPECT_EQ(style->face, italic);
  SetStyleFace(source, normal);
  InstallStyleInStyle(source, style, kStylePartToggleFace); // plain copies plain
  EXPECT_EQ(style->face, normal);

  TextStyle *copy = CreateTextStyle(nullptr, source);
  EXPECT_EQ(copy->family, source->family);
  EXPECT_EQ(copy->size, 18);
  // A copy starts with stale metrics, so they are fetched when first asked for.
  EXPECT_TRUE(copy->flags & kStyleMetricsStale);
  DestroyTextStyle(copy);
  DestroyTextStyle(source);
}

TEST_F(TextStylesTest, MetricsAreFetchedWhenStale) {
  SetupDefaultStyle(style, kStyleApplLarge);
  // The 77 is a marker: fetching replaces ascent, descent and leading but must leave the extra
  // values alone.
  style->metrics.extra[1] = 77;
  TextStyleMetrics m;
  GetStyleMetrics(style, &m);
  FontInfo info;
  FetchFontInfo(style->family, 18, normal, &info);
  EXPECT_EQ(m.ascent, info.ascent);
  EXPECT_EQ(m.descent, info.descent);
  EXPECT_EQ(m.leading, info.leading);
  EXPECT_EQ(m.extra[1], 77);
  EXPECT_FALSE(style->flags & kStyleMetricsStale);
  SetStyleSize(style, 18); // unchanged: still valid
  EXPECT_FALSE(style->flags & kStyleMetricsStale);
  SetStyleSize(style, 9);
  EXPECT_TRUE(style->flags & kStyleMetricsStale);
}

TEST_F(TextStylesTest, ScratchAndTemporaryStyles) {
  TextStyle *scratch = GetScratchStyle();
  ASSERT_NE(scratch, nullptr);
  // An odd size is left in the style before its release so that the reset on reuse can be seen.
  SetStyleSize(scratch, 40);
  ReleaseScratchStyle(scratch);
  TextStyle *again = GetScratchStyle();
  EXPECT_EQ(again, scratch);                         // from the free list
  EXPECT_EQ(again->size, gStylVars.defaultStyle->size); // reset to the default style
  ReleaseScratchStyle(again);

  // Temporary styles are handed out in rotation, and the fourth call after this one returns the
  // same pointer set up anew. A caller must therefore not hold on to one across that many calls.
  TextStyle *first = GetTempDefaultStyle(kStyleMonoSmall);
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(GetTempDefaultStyle(kStyleApplLarge), first);
  EXPECT_EQ(GetTempDefaultStyle(kStyleApplSmall), first); // the fifth call
}

TEST_F(TextStylesTest, ControlFontSpecifications) {
  // A font of -1 selects the theme's system font together with the theme's size, so the 40 given
  // here has no effect.
  VXControlFontSpec themeSized = {1 | 4, -1, 40, 0};
  InstallControlStyleInStyle(&themeSized, style);
  EXPECT_EQ(style->family, gStylVars.fonts[kStyleFontThemeSystem].family);
  EXPECT_EQ(style->size, gStylVars.themeSystemSize); // the size flag is not consulted
  VXControlFontSpec small = {1, -2, 0, 0};
  InstallControlStyleInStyle(&small, style);
  EXPECT_EQ(style->size, gStylVars.themeSmallSystemSize);
  int16_t mono = gStylVars.fonts[kStyleFontMono].family;
  // A real family number is used as it stands, with size and face taken from the specification.
  VXControlFontSpec named = {1 | 2 | 4, mono, 14, bold};
  InstallControlStyleInStyle(&named, style);
  EXPECT_EQ(style->family, mono);
  EXPECT_EQ(style->size, 14);
  EXPECT_EQ(style->face, bold);
}

} // namespace

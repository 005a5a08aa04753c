// TextStylesMac.cpp - the Mac program's fonts of the text styles: the Script Manager's families, the theme fonts, the font menu and the Font Manager's names.
#include "framework/draw/TextStyles.h"

#include "framework/draw/ATSUIText.h"

#include "foundation/PlatformHelpers.h"
#include "foundation/Strings.h"

#include "carbon/Appearance.h"
#include "carbon/Fonts.h"
#include "carbon/Gestalt.h"

namespace {

// Each hexadecimal digit stands for one decimal digit of the version, so plain integer comparison
// puts 0x860 before 0x900.
constexpr uint32_t kFirstThemeFontSystem = 0x860;  // 8.6: theme fonts and ATSUI
constexpr uint32_t kFirstFontFamilyCalls = 0x900;  // 9.0: the FMGetFontFamily calls

// When the theme call fails, the entry gets an empty name and 12 points. The locals are needed
// because Style is a single byte while the record's face is 16 bits wide.
void setThemeFont(int which, ThemeFontID id, int16_t *size, int16_t *face) {
  Str255 name;
  SInt16 points = 0;
  Style style = normal;
  if (GetThemeFont(id, smRoman, name, &points, &style) != noErr) {
    name[0] = 0;
    points = 12;
  }
  gStylVars.fonts[which] = {OverlayStringBlockP(gStylVars.names, name, nullptr),
                            CBFMGetFontFamilyFromName(name)};
  *size = points;
  *face = style;
}

// Gestalt 'sysv', asked once; a failure counts as version 1.
SInt32 systemVersion() {
  // The -1 means not asked yet. A failed call leaves 1, which is not negative, so it is not
  // repeated and the older font calls are chosen.
  static SInt32 version = -1;
  if (version < 0 && Gestalt(gestaltSystemVersion, &version) != noErr)
    version = 1;
  return version;
}

} // namespace

void InitPlatformStyleFonts() {
  gStylVars.fontMenu = NewMenu(kVXFontMenuID, TempC2P("VXFontList"));
  if (gStylVars.fontMenu)
    (void)CreateStandardFontMenu(gStylVars.fontMenu, 0, 0, 0, nullptr);
  gStylVars.smallSize = 9;
  gStylVars.mediumSize = 12;
  gStylVars.largeSize = 18;
  // The branch for older systems sets no faces, so plain is stored for both beforehand.
  gStylVars.themeSystemFace = normal;
  gStylVars.themeSmallSystemFace = normal;

  SetStyleFontEntry(kStyleFontAppl, int16_t(GetScriptVariable(smSystemScript, smScriptAppFond)));
  // The high word is the family and the low word the size: 0x00040009 gives family 4, and the 9 is
  // dropped.
  SetStyleFontEntry(kStyleFontMono,
          int16_t(uint32_t(GetScriptVariable(smSystemScript, smScriptMonoFondSize)) >> 16));

  UInt32 version = 0;
  (void)GetMacOSVersion(&version, nullptr);
  if (version >= kFirstThemeFontSystem) {
    setThemeFont(kStyleFontThemeSystem, kThemeSystemFont, &gStylVars.themeSystemSize,
                 &gStylVars.themeSystemFace);
    setThemeFont(kStyleFontThemeSmallSystem, kThemeSmallSystemFont,
                 &gStylVars.themeSmallSystemSize, &gStylVars.themeSmallSystemFace);
    (void)ATSTextInit();
  } else {
    // Here both halves are used: 0x0000000C gives family 0 at 12 points.
    uint32_t sys = uint32_t(GetScriptVariable(smSystemScript, smScriptSysFondSize));
    SetStyleFontEntry(kStyleFontThemeSystem, int16_t(sys >> 16));
    gStylVars.themeSystemSize = int16_t(sys & 0xFFFF);
    // This copies the application entry, which must therefore have been set above.
    gStylVars.fonts[kStyleFontThemeSmallSystem] = gStylVars.fonts[kStyleFontAppl];
    gStylVars.themeSmallSystemSize = 10;
  }
}

int16_t CBFMGetFontFamilyFromName(ConstStr255Param name) {
  if (uint32_t(systemVersion()) >= kFirstFontFamilyCalls)
    return FMGetFontFamilyFromName(name);
  SInt16 family = 0;
  GetFNum(name, &family);
  return family;
}

OSStatus CBFMGetFontFamilyName(int16_t family, Str255 name) {
  if (uint32_t(systemVersion()) >= kFirstFontFamilyCalls)
    return FMGetFontFamilyName(family, name);
  // The older call returns no status, so success on this path says nothing about whether the name
  // is empty.
  GetFontName(family, name);
  return noErr;
}

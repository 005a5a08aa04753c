// TextStylesWin.cpp - the Windows program's fonts of the text styles: the Windows Carbon layer's system face, fixed-pitch face and default font, the installed families in the font menu, and the Font Manager's names.
#include "framework/draw/TextStyles.h"

#include "foundation/Strings.h"

#include "win/carbon/CarbonPrivate.h"

#include "carbon/Fonts.h"

#include <cstring>

namespace {

constexpr BYTE kFixedModernPitch = FIXED_PITCH | FF_MODERN; // 49: the monospaced face
constexpr int16_t kSystemFaceFamily = 1;                    // the family that names the system face

// The font menu lists every installed family, as the Font Manager's 'FOND'
// resources would.
void fillFontMenu(MenuRef menu) {
  const SInt32 count = VDRCountFontFamilies();
  for (SInt32 k = 0; k < count; ++k) {
    Str255 name;
    SInt16 family = 0;
    Boolean scalable = false;
    if (VDRGetFamilyEntry(k, name, &family, &scalable) == noErr && name[0])
      (void)AppendMenuItemText(menu, name);
  }
}

int16_t familyOfFace(const char *face) {
  Str255 name;
  StrCpyC2P(name, face);
  return CBFMGetFontFamilyFromName(name);
}

} // namespace

void InitPlatformStyleFonts() {
  gStylVars.fontMenu = NewMenu(kVXFontMenuID, TempC2P("VXFontList"));
  if (gStylVars.fontMenu)
    fillFontMenu(gStylVars.fontMenu);
  gStylVars.smallSize = 8;
  gStylVars.mediumSize = 10;
  gStylVars.largeSize = 12;

  Str255 systemFace;
  if (CBFMGetFontFamilyName(kSystemFaceFamily, systemFace) != noErr)
    systemFace[0] = 0;
  SetStyleFontEntry(kStyleFontAppl, CBFMGetFontFamilyFromName(systemFace));

  char mono[LF_FACESIZE] = "";
  HDC screen = GetDC(nullptr);
  VDRGetSystemFaceName(screen, kFixedModernPitch, mono);
  ReleaseDC(nullptr, screen);
  SetStyleFontEntry(kStyleFontMono, familyOfFace(mono));

  SInt16 family = 0, size = 0, face = 0;
  VDRGetDefaultFont(&family, &size, &face);
  SetStyleFontEntry(kStyleFontThemeSystem, family);
  gStylVars.themeSystemSize = size;
  gStylVars.themeSystemFace = face;
  SetStyleFontEntry(kStyleFontThemeSmallSystem, family);
  gStylVars.themeSmallSystemSize = size;
  gStylVars.themeSmallSystemFace = normal;
}

int16_t CBFMGetFontFamilyFromName(ConstStr255Param name) { return FMGetFontFamilyFromName(name); }

OSStatus CBFMGetFontFamilyName(int16_t family, Str255 name) { return FMGetFontFamilyName(family, name); }

// Fonts.cpp - the stand-in's Font Manager and Script Manager font variables over the installed font files.
//
// The families are FontEngine.cpp's: 2 "DejaVu Sans" (the system font and
// the application font, which families 0 and 1 stand for), 3 "DejaVu
// Serif" and 4 "DejaVu Sans Mono" (the monospaced font). A font (FMFont) is
// a family's file for a face: the family number in the high word, the bold
// and italic bits it carries itself in the low word. Metrics are those of
// the file at the size, in whole pixels; size 0 means 12 points.
#include "carbon/Fonts.h"
#include "carbon/MacErrors.h"

#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

// The face bits a family's files carry themselves.
constexpr FMFontStyle kFileFaces = bold | italic;

const FontFamily *findName(const unsigned char *name) {
  if (!name)
    return nullptr;
  std::string wanted(reinterpret_cast<const char *>(name + 1), name[0]);
  for (const FontFamily &f : InstalledFamilies())
    if (std::strlen(f.name) == wanted.size() &&
        std::equal(wanted.begin(), wanted.end(), f.name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return &f;
  return nullptr;
}

} // namespace

namespace standin {

void ResetFonts() {}

} // namespace standin

// --- Font Manager ----------------------------------------------------------------------------

void GetFNum(ConstStr255Param name, SInt16 *familyID) {
  if (!familyID)
    return;
  const FontFamily *f = findName(name);
  *familyID = f ? f->id : 0;
}

void GetFontName(SInt16 familyID, Str255 name) {
  if (!name)
    return;
  const FontFamily *f = FindFamily(familyID);
  ToPascal(f ? f->name : "", name);
}

FMFontFamily FMGetFontFamilyFromName(ConstStr255Param iName) {
  const FontFamily *f = findName(iName);
  return f ? f->id : 0;
}

OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName) {
  const FontFamily *f = FindFamily(iFontFamily);
  if (oName)
    ToPascal(f ? f->name : "", oName);
  return f ? 0 : kFMInvalidFontFamilyErr;
}

OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily iFontFamily, FMFontStyle iStyle,
                                         FMFont *oFont, FMFontStyle *oIntrinsicStyle) {
  const FontFamily *f = FindFamily(iFontFamily);
  FMFontStyle carried = FMFontStyle(iStyle & kFileFaces);
  if (oFont)
    *oFont = f ? (FMFont(UInt16(f->id)) << 16) | FMFont(carried) : kInvalidFont;
  if (oIntrinsicStyle)
    *oIntrinsicStyle = f ? carried : 0;
  return f ? 0 : kFMInvalidFontFamilyErr;
}

OSStatus FMGetFontFamilyInstanceFromFont(FMFont iFont, FMFontFamily *oFontFamily,
                                         FMFontStyle *oStyle) {
  // Fonts name real families (never 0 or 1) and only the faces of their files.
  FMFontFamily family = FMFontFamily(iFont >> 16);
  const FontFamily *f =
      family > applFont && (iFont & 0xFFFF) <= FMFont(kFileFaces) ? FindFamily(family) : nullptr;
  if (oFontFamily)
    *oFontFamily = f ? f->id : kInvalidFontFamily;
  if (oStyle)
    *oStyle = f ? FMFontStyle(iFont & kFileFaces) : 0;
  return f ? 0 : kFMInvalidFontErr;
}

void FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo *info) {
  if (info)
    *info = FaceMetrics(FindFont(fontID, fontSize, Style(fontStyle)));
}

Boolean RealFont(SInt16 fontNum, SInt16 size) {
  (void)size;
  return FindFamily(fontNum) != nullptr;
}

// --- Font menus ------------------------------------------------------------------------------

OSStatus CreateStandardFontMenu(MenuRef menu, MenuItemIndex afterItem, MenuID firstHierMenuID,
                                OptionBits options, ItemCount *outHierMenuCount) {
  (void)firstHierMenuID;
  (void)options;
  if (!menu)
    return paramErr;
  std::vector<FontFamily> sorted = InstalledFamilies();
  std::sort(sorted.begin(), sorted.end(),
            [](const FontFamily &a, const FontFamily &b) { return std::strcmp(a.name, b.name) < 0; });
  MenuItemIndex at = afterItem;
  for (const FontFamily &f : sorted) {
    Str255 text;
    ToPascal(f.name, text);
    if (OSStatus err = InsertMenuItemText(menu, text, at); err != 0)
      return err;
    ++at;
  }
  if (outHierMenuCount)
    *outHierMenuCount = 0;
  return 0;
}

OSStatus GetFontFamilyFromMenuSelection(MenuRef menu, MenuItemIndex item,
                                        FMFontFamily *outFontFamily, FMFontStyle *outStyle) {
  Str255 text;
  text[0] = 0;
  GetMenuItemText(menu, item, text);
  const FontFamily *f = text[0] ? findName(text) : nullptr;
  if (outFontFamily)
    *outFontFamily = f ? f->id : kInvalidFontFamily;
  if (outStyle)
    *outStyle = 0;
  return f ? 0 : kFMInvalidFontFamilyErr;
}

// --- Script Manager ----------------------------------------------------------------------------

SInt32 GetScriptVariable(SInt16 script, SInt16 selector) {
  (void)script; // every script is Roman
  auto familyAndSize = [](FMFontFamily family, SInt16 size) {
    return SInt32((UInt32(UInt16(family)) << 16) | UInt16(size));
  };
  switch (selector) {
  case smScriptSysFond:
    return kSystemFamily;
  case smScriptAppFond:
    return kApplicationFamily;
  case smScriptNumber:
    return smRoman;
  case smScriptSysFondSize:
    return familyAndSize(kSystemFamily, 12);
  case smScriptAppFondSize:
    return familyAndSize(kApplicationFamily, 12);
  case smScriptMonoFondSize:
    return familyAndSize(kMonoFamily, 9);
  case smScriptPrefFondSize:
    return familyAndSize(kApplicationFamily, 12);
  case smScriptSmallFondSize:
    return familyAndSize(kApplicationFamily, 9);
  case smScriptHelpFondSize:
    return familyAndSize(kApplicationFamily, 10);
  default:
    return 0;
  }
}

SInt16 FontToScript(SInt16 fontNumber) {
  (void)fontNumber;
  return smRoman;
}

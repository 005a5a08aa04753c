// Fonts.cpp - the stand-in's Font Manager and Script Manager font variables: fixed-metric families.
//
// Three families are installed: 2 "Standin Sans" (the system font, which
// family 0 stands for), 3 "Standin Serif" (the application font, family 1)
// and 4 "Standin Mono" (the monospaced font). Every family has the same
// metrics, fixed per size so that tests can compute layouts exactly: every
// character is (6 x size + 4) / 9 pixels wide (6 at 9 points, 8 at 12,
// 12 at 18), the ascent is size - size / 4, the descent size / 4 and the
// leading size / 9; size 0 means 12 points. Faces change nothing.
#include "carbon/Fonts.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr SInt16 kDefaultSize = 12;
constexpr FMFontFamily kSystemFamily = 2;
constexpr FMFontFamily kApplicationFamily = 3;
constexpr FMFontFamily kMonospacedFamily = 4;

struct Family {
  FMFontFamily id;  // family number
  std::string name; // Mac Roman
};

const std::vector<Family> &families() {
  static const std::vector<Family> all = {
      {kSystemFamily, "Standin Sans"},
      {kApplicationFamily, "Standin Serif"},
      {kMonospacedFamily, "Standin Mono"},
  };
  return all;
}

FMFontFamily realFamily(FMFontFamily family) {
  if (family == systemFont)
    return kSystemFamily;
  if (family == applFont)
    return kApplicationFamily;
  return family;
}

const Family *findFamily(FMFontFamily family) {
  FMFontFamily real = realFamily(family);
  for (const Family &f : families())
    if (f.id == real)
      return &f;
  return nullptr;
}

const Family *findName(const unsigned char *name) {
  if (!name)
    return nullptr;
  std::string wanted(reinterpret_cast<const char *>(name + 1), name[0]);
  for (const Family &f : families())
    if (f.name.size() == wanted.size() &&
        std::equal(f.name.begin(), f.name.end(), wanted.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return &f;
  return nullptr;
}

} // namespace

namespace standin {

FontInfo MetricsForSize(SInt16 size) {
  if (size <= 0)
    size = kDefaultSize;
  return FontInfo{SInt16(size - size / 4), SInt16(size / 4), CharWidthForSize(size),
                  SInt16(size / 9)};
}

SInt16 CharWidthForSize(SInt16 size) {
  if (size <= 0)
    size = kDefaultSize;
  return SInt16((6 * size + 4) / 9);
}

void ResetFonts() {}

} // namespace standin

// --- Font Manager ----------------------------------------------------------------------------

void GetFNum(ConstStr255Param name, SInt16 *familyID) {
  if (!familyID)
    return;
  const Family *f = findName(name);
  *familyID = f ? f->id : 0;
}

void GetFontName(SInt16 familyID, Str255 name) {
  if (!name)
    return;
  const Family *f = findFamily(familyID);
  ToPascal(f ? f->name : std::string(), name);
}

FMFontFamily FMGetFontFamilyFromName(ConstStr255Param iName) {
  const Family *f = findName(iName);
  return f ? f->id : 0;
}

OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName) {
  const Family *f = findFamily(iFontFamily);
  if (oName)
    ToPascal(f ? f->name : std::string(), oName);
  return f ? 0 : kFMInvalidFontFamilyErr;
}

// A font is its family's number: the families carry no faces of their own.
OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily iFontFamily, FMFontStyle iStyle,
                                         FMFont *oFont, FMFontStyle *oIntrinsicStyle) {
  (void)iStyle;
  const Family *f = findFamily(iFontFamily);
  if (oFont)
    *oFont = f ? FMFont(f->id) : kInvalidFont;
  if (oIntrinsicStyle)
    *oIntrinsicStyle = 0;
  return f ? 0 : kFMInvalidFontFamilyErr;
}

OSStatus FMGetFontFamilyInstanceFromFont(FMFont iFont, FMFontFamily *oFontFamily,
                                         FMFontStyle *oStyle) {
  const Family *f = iFont <= 0x7FFF ? findFamily(FMFontFamily(iFont)) : nullptr;
  if (oFontFamily)
    *oFontFamily = f ? f->id : kInvalidFontFamily;
  if (oStyle)
    *oStyle = 0;
  return f ? 0 : kFMInvalidFontErr;
}

void FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo *info) {
  (void)fontID;
  (void)fontStyle;
  if (info)
    *info = MetricsForSize(fontSize);
}

Boolean RealFont(SInt16 fontNum, SInt16 size) {
  (void)size;
  return findFamily(fontNum) != nullptr;
}

// --- Font menus ------------------------------------------------------------------------------

OSStatus CreateStandardFontMenu(MenuRef menu, MenuItemIndex afterItem, MenuID firstHierMenuID,
                                OptionBits options, ItemCount *outHierMenuCount) {
  (void)firstHierMenuID;
  (void)options;
  if (!menu)
    return paramErr;
  std::vector<Family> sorted = families();
  std::sort(sorted.begin(), sorted.end(),
            [](const Family &a, const Family &b) { return a.name < b.name; });
  MenuItemIndex at = afterItem;
  for (const Family &f : sorted) {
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
  const Family *f = text[0] ? findName(text) : nullptr;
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
    return familyAndSize(kMonospacedFamily, 9);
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

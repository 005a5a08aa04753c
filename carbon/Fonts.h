// Fonts.h - the Font Manager and the Script Manager's font variables.
//
// A font family has a number and a name; names compare ignoring case.
// Family 0 stands for the system font and family 1 for the application font:
// each answers the metrics and name of the real family it stands for. The
// metrics of a family at a size come from carbon/QuickDrawText.h
// (GetFontInfo) or FetchFontInfo.
#pragma once

#include "carbon/Menus.h"
#include "carbon/QuickDrawText.h"

typedef SInt16 FMFontFamily;
typedef UInt32 FMFont;
typedef SInt16 FMFontStyle;
typedef SInt16 FMFontSize;

enum : SInt16 {
  systemFont = 0,
  applFont = 1,
};

inline constexpr OSStatus kFMInvalidFontFamilyErr = -981;
inline constexpr OSStatus kFMInvalidFontErr = -982;

/// The family number of a name (length-byte); 0 when there is none.
void GetFNum(ConstStr255Param name, SInt16 *familyID);
/// The name of a family; empty when there is none.
void GetFontName(SInt16 familyID, Str255 name);
/// As GetFNum: 0 when there is no such family (as the Windows program's
/// layer answers, so that callers test one value).
FMFontFamily FMGetFontFamilyFromName(ConstStr255Param iName);
/// The name of a family, or kFMInvalidFontFamilyErr.
OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName);
/// The font of a family in a face, and the face bits the font carries
/// itself (oIntrinsicStyle, optional; the rest must be applied on top).
OSStatus FMGetFontFromFontFamilyInstance(FMFontFamily iFontFamily, FMFontStyle iStyle,
                                         FMFont *oFont, FMFontStyle *oIntrinsicStyle);
/// The family and face of a font.
OSStatus FMGetFontFamilyInstanceFromFont(FMFont iFont, FMFontFamily *oFontFamily,
                                         FMFontStyle *oStyle);
/// The metrics of a family, size and face without a port.
void FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo *info);
/// Whether a family is installed at a size (every size of a scalable family).
Boolean RealFont(SInt16 fontNum, SInt16 size);

inline constexpr FMFontFamily kInvalidFontFamily = -1;
inline constexpr FMFont kInvalidFont = 0;

// --- Font menus -----------------------------------------------------------------------

typedef UInt32 FMFontFamilyInstanceIterator;

enum : OptionBits {
  kHierarchicalFontMenuOption = 0x00000001,
};

/// Appends one item per installed family, in name order, to menu; with
/// hierarchical menus (not offered here) submenus would take ids from
/// hierMenuID. outHierMenuCount (optional) receives 0.
OSStatus CreateStandardFontMenu(MenuRef menu, MenuItemIndex afterItem, MenuID firstHierMenuID,
                                OptionBits options, ItemCount *outHierMenuCount);
/// The family and face of an item of a menu made by CreateStandardFontMenu.
OSStatus GetFontFamilyFromMenuSelection(MenuRef menu, MenuItemIndex item,
                                        FMFontFamily *outFontFamily, FMFontStyle *outStyle);

// --- Script Manager --------------------------------------------------------------------

enum : ScriptCode {
  smSystemScript = -1,
  smCurrentScript = -2,
  smAllScripts = -3,
  smRoman = 0,
};

// Script variable selectors.
enum : SInt16 {
  smScriptSysFond = 12,        // system font family
  smScriptAppFond = 14,        // application font family
  smScriptNumber = 16,
  smScriptSysFondSize = 84,    // system family in the high word, its size in the low word
  smScriptAppFondSize = 86,    // application family and size
  smScriptMonoFondSize = 78,   // monospaced family and size
  smScriptPrefFondSize = 80,   // the script's preferred family and size
  smScriptSmallFondSize = 82,  // small family and size
  smScriptHelpFondSize = 88,   // help family and size
};

/// A font variable of a script (the Roman script's for smSystemScript and
/// smCurrentScript); 0 for an unknown selector.
SInt32 GetScriptVariable(SInt16 script, SInt16 selector);
/// The script of a font family (smRoman for every family here).
SInt16 FontToScript(SInt16 fontNumber);

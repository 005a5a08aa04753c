// Scrap.h - the Scrap Manager: the system clipboard and its flavours.
//
// The current scrap holds at most one datum per flavour type. Every
// ClearCurrentScrap makes a new current scrap, so a program that remembered
// GetCurrentScrap's answer can tell whether the clipboard has changed since
// (another program clears it too before putting data there).
#pragma once

#include "carbon/MacTypes.h"

typedef struct OpaqueScrapRef *ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

inline constexpr ScrapFlavorType kScrapFlavorTypePicture = 0x50494354; // 'PICT'
inline constexpr ScrapFlavorType kScrapFlavorTypeText = 0x54455854;    // 'TEXT'
inline constexpr ScrapFlavorType kScrapFlavorTypeTextStyle = 0x7374796C; // 'styl'
inline constexpr ScrapFlavorType kScrapFlavorTypeUnicode = 0x75747874; // 'utxt'

enum : ScrapFlavorFlags {
  kScrapFlavorMaskNone = 0,
  kScrapFlavorMaskSenderOnly = 1,
  kScrapFlavorMaskTranslated = 2,
};

inline constexpr OSStatus noScrapErr = -100;
inline constexpr OSStatus noTypeErr = -102; // no such flavour
inline constexpr OSStatus scrapFlavorNotFoundErr = -102;
inline constexpr OSStatus badScrapRefErr = -4993;
inline constexpr OSStatus duplicateScrapFlavorErr = -4994;

OSStatus GetCurrentScrap(ScrapRef *scrap);
/// Empties the clipboard; a new current scrap begins.
OSStatus ClearCurrentScrap();
/// Puts a copy of flavorSize bytes; duplicateScrapFlavorErr when the flavour
/// is there already; badScrapRefErr for a scrap that is no longer current.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags,
                        Size flavorSize, const void *flavorData);
/// noTypeErr (size 0) when the flavour is absent.
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size *byteCount);
/// Copies at most *byteCount bytes; *byteCount becomes the datum's whole size.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size *byteCount,
                            void *destination);
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType,
                             ScrapFlavorFlags *flavorFlags);
OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32 *infoCount);

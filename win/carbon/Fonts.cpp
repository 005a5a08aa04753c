// Fonts.cpp - the Font Manager over GDI font families.
//
// The installed families are enumerated once into a table sorted by name
// (ignoring case); each family's number is its enumeration position + 2
// and keeps its value after sorting. Families 0 (system) and 1
// (application) stand for the system's face; 0x7FF0 (the default font) for
// "Microsoft Sans Serif" or, without it, "MS Sans Serif". Controls and
// menus share reference-counted font objects from a small cache that keeps
// at most five idle fonts.
//
// Divisions: the family table; names and numbers; logical fonts; metrics;
// the font cache.
#include "carbon/Fonts.h"

#include "win/carbon/CarbonPrivate.h"

#include "foundation/Memory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// --- The family table ---------------------------------------------------------------------

struct FamilyEntry {
  std::string name; // the family's face name
  SInt16 family;    // its number
  bool scalable;    // neither raster nor device font
};

bool gFontsReady = false;
std::vector<FamilyEntry> gFamilies; // sorted by name, ignoring case
// Static storage makes this empty until VDRInitFonts fills it, and it stays empty when no display
// context can be made; faceOf then returns "" for families 0 and 1.
char gSystemFace[LF_FACESIZE] = "";
char gDefaultFace[LF_FACESIZE] = "";
SInt16 gDefaultFamily = kVDRDefaultFontFamily;
SInt16 gDefaultSize = 8;
SInt16 gDefaultStyle = 0;
SInt16 gMenuFamily = 0, gMenuSize = 0, gMenuFace = 0; // family 0: not read yet

// Sorting and searching the family table must both use this comparison, or the binary search in
// findByName misses entries. The limit of 255 is the longest name a Str255 can carry.
int compareNames(const char *a, const char *b) { return _strnicmp(a, b, 255); }

// GDI calls this for each family, and the non-zero result asks it to go on. The number is taken
// from the table's size before the entry is added: the third family sees size 2 and gets number 4.
// Starting at 2 keeps 0 and 1 free for the system and application fonts.
int CALLBACK enumFamily(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM) {
  bool scalable = !(type & RASTER_FONTTYPE) && !(type & DEVICE_FONTTYPE);
  gFamilies.push_back(FamilyEntry{lf->lfFaceName, SInt16(gFamilies.size() + 2), scalable});
  return 1;
}

void ensureFonts() {
  if (!gFontsReady)
    VDRInitFonts();
}

// A binary search, so the table must already be sorted; callers run ensureFonts first. The result
// points into gFamilies and is not the caller's to free.
const FamilyEntry *findByName(const char *name) {
  auto it = std::lower_bound(gFamilies.begin(), gFamilies.end(), name,
                             [](const FamilyEntry &e, const char *n) {
                               return compareNames(e.name.c_str(), n) < 0;
                             });
  // lower_bound yields the first name not less than the one sought, which may be a different name,
  // so equality is tested separately.
  if (it != gFamilies.end() && compareNames(it->name.c_str(), name) == 0)
    return &*it;
  return nullptr;
}

// The table is ordered by name, not by number, so this has to scan it.
const FamilyEntry *findByNumber(SInt16 family) {
  for (const FamilyEntry &e : gFamilies)
    if (e.family == family)
      return &e;
  return nullptr;
}

// The face a family number stands for; empty when none.
const char *faceOf(SInt16 family) {
  ensureFonts();
  if (family == systemFont || family == applFont)
    return gSystemFace;
  if (family == kVDRDefaultFontFamily)
    return gDefaultFace;
  const FamilyEntry *e = findByNumber(family);
  return e ? e->name.c_str() : "";
}

// Writes a length byte and up to 255 characters, with no terminating zero; longer text is cut.
void toPascal(const char *text, Str255 out) {
  size_t n = std::min<size_t>(std::strlen(text), 255);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text, n);
}

std::string fromPascal(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char *>(s + 1), s[0]) : std::string();
}

} // namespace

// Finds the face by asking GDI for a font with no face name and reading back which one it selected
// for the given pitch and family. The name is left empty if the context or the font cannot be
// made.
void VDRGetSystemFaceName(HDC dc, BYTE pitchAndFamily, char name[LF_FACESIZE]) {
  HDC ic = dc ? dc : CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  LOGFONTA lf{};
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  // OUT_TT_ONLY_PRECIS restricts the choice to TrueType fonts, while OUT_TT_PRECIS, used on
  // Windows 9x, only prefers them.
  lf.lfOutPrecision = VDRIsWin9x() ? OUT_TT_PRECIS : OUT_TT_ONLY_PRECIS;
  lf.lfPitchAndFamily = pitchAndFamily;
  HFONT font = CreateFontIndirectA(&lf);
  name[0] = 0;
  if (font && ic) {
    HGDIOBJ old = SelectObject(ic, font);
    GetTextFaceA(ic, LF_FACESIZE, name);
    // The old font goes back first, because a font must not be deleted while selected and the
    // context may belong to the caller.
    SelectObject(ic, old);
  }
  if (font)
    DeleteObject(font);
  if (!dc && ic)
    DeleteDC(ic);
}

void VDRInitFonts() {
  if (gFontsReady)
    return;
  // Set before the work, so the enumeration is tried once; if no context can be made, the table
  // stays empty.
  gFontsReady = true;
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (ic) {
    EnumFontFamiliesA(ic, nullptr, enumFamily, 0);
    VDRGetSystemFaceName(ic, VARIABLE_PITCH | FF_SWISS, gSystemFace);
    DeleteDC(ic);
  }
  // Must come before the findByName call below, which relies on the order. Each number moves with
  // its entry.
  std::sort(gFamilies.begin(), gFamilies.end(), [](const FamilyEntry &a, const FamilyEntry &b) {
    return compareNames(a.name.c_str(), b.name.c_str()) < 0;
  });
  const char *face = findByName("Microsoft Sans Serif") ? "Microsoft Sans Serif" : "MS Sans Serif";
  std::strncpy(gDefaultFace, face, LF_FACESIZE - 1);
  VDRSetDefaultFont(kVDRDefaultFontFamily, 8, 0);
}

// --- Names and numbers ------------------------------------------------------------------------

SInt32 VDRCountFontFamilies() {
  ensureFonts();
  return SInt32(gFamilies.size());
}

// The index is a zero-based place in the sorted table, not a family number. Each output may be
// null. A bad index gives an empty name and family 0, and leaves scalable unwritten.
OSStatus VDRGetFamilyEntry(SInt32 index, Str255 name, SInt16 *family, Boolean *scalable) {
  ensureFonts();
  if (index < 0 || index >= SInt32(gFamilies.size())) {
    if (name)
      name[0] = 0;
    if (family)
      *family = 0;
    return kFMInvalidFontFamilyErr;
  }
  const FamilyEntry &e = gFamilies[size_t(index)];
  if (name)
    toPascal(e.name.c_str(), name);
  if (family)
    *family = e.family;
  if (scalable)
    *scalable = e.scalable;
  return noErr;
}

// The reverse of VDRGetFamilyEntry. Families 0 and 1 have no entry of their own, so they give -1.
SInt32 VDRFindFamilyIndex(SInt16 family) {
  ensureFonts();
  for (size_t k = 0; k < gFamilies.size(); ++k)
    if (gFamilies[k].family == family)
      return SInt32(k);
  return -1;
}

// An unknown name gives 0, which is also the system font's number, so the result alone does not
// tell the two apart.
FMFontFamily FMGetFontFamilyFromName(ConstStr255Param iName) {
  ensureFonts();
  std::string name = fromPascal(iName);
  const FamilyEntry *e = findByName(name.c_str());
  return e ? e->family : 0;
}

OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName) {
  ensureFonts();
  // Null marks an unknown number, whereas an empty system face still counts as found; faceOf
  // returns "" for both.
  const char *face = nullptr;
  if (iFontFamily == systemFont || iFontFamily == applFont)
    face = gSystemFace;
  else if (iFontFamily == kVDRDefaultFontFamily)
    face = gDefaultFace;
  else if (const FamilyEntry *e = findByNumber(iFontFamily))
    face = e->name.c_str();
  if (!face) {
    if (oName)
      oName[0] = 0;
    return kFMInvalidFontFamilyErr;
  }
  if (oName)
    toPascal(face, oName);
  return noErr;
}

void GetFNum(ConstStr255Param name, SInt16 *familyID) {
  if (familyID)
    *familyID = FMGetFontFamilyFromName(name);
}

void GetFontName(SInt16 familyID, Str255 name) {
  if (FMGetFontFamilyName(familyID, name) != noErr && name)
    name[0] = 0;
}

// True when the number leads to a non-empty face name; the size is not considered.
Boolean RealFont(SInt16 fontNum, SInt16) { return *faceOf(fontNum) != 0; }

// Only the stored triple changes. The face that kVDRDefaultFontFamily stands for is fixed in
// VDRInitFonts.
void VDRSetDefaultFont(SInt16 family, SInt16 size, SInt16 face) {
  gDefaultFamily = family;
  gDefaultSize = size;
  gDefaultStyle = face;
}

void VDRGetDefaultFont(SInt16 *family, SInt16 *size, SInt16 *face) {
  ensureFonts();
  if (family)
    *family = gDefaultFamily;
  if (size)
    *size = gDefaultSize;
  if (face)
    *face = gDefaultStyle;
}

// --- Logical fonts --------------------------------------------------------------------------------

LOGFONTA VDRMakeLogFont(SInt16 family, SInt16 size, SInt16 face, SInt16 rotation,
                        SInt16 resolution) {
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = PROOF_QUALITY;
  // The structure starts zeroed and at most 31 characters are copied, so the name stays
  // terminated. An unknown family leaves it empty, and GDI then chooses by the other fields.
  std::strncpy(lf.lfFaceName, faceOf(family), LF_FACESIZE - 1);
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  // A negative height asks GDI for character height without internal leading. Size 12 at 96 dpi
  // gives -16; size 0 counts as 8 and gives -11, rounded from 10.67.
  lf.lfHeight = -MulDiv(size ? size : 8, resolution ? resolution : 96, 72);
  lf.lfWeight = (face & bold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (face & italic) ? 1 : 0;
  lf.lfUnderline = (face & underline) ? 1 : 0;
  // GDI counts tenths of a degree counterclockwise, so the angle is taken from a full turn: a
  // normalised 90 becomes 2700. Orientation gets the same value so that the characters turn with
  // the baseline.
  LONG escapement = 3600 - 10 * VDRNormalizeAngle(rotation);
  lf.lfEscapement = lf.lfOrientation = escapement;
  return lf;
}

void VDRLogFontToQD(const LOGFONTA *lf, SInt16 *family, SInt16 *size, SInt16 *face,
                    SInt16 *rotation) {
  if (!lf)
    return;
  if (family) {
    ensureFonts();
    const FamilyEntry *e = findByName(lf->lfFaceName);
    *family = e ? e->family : 0;
  }
  if (size) {
    // Character height converts directly at a fixed 96 dpi: -16 gives 12, and -11 gives 8.
    if (lf->lfHeight < 0) {
      *size = SInt16(MulDiv(-lf->lfHeight, 72, 96));
    } else {
      *size = 0;
      // A non-negative height is a cell height that includes internal leading, known only from the
      // real font. With height 16 and leading 3, 13 pixels give 9.75, rounded to 10. If the font
      // cannot be made, the size stays 0.
      HFONT font = CreateFontIndirectA(lf);
      if (font) {
        HDC dc = VDRGetScratchDC();
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm))
          *size = SInt16(MulDiv(lf->lfHeight - tm.tmInternalLeading, 72, 96));
        SelectObject(dc, old);
        DeleteObject(font);
      }
    }
  }
  // The threshold lies between medium (500) and semibold (600), so semibold counts as bold.
  if (face)
    *face = SInt16((lf->lfWeight > 550 ? bold : 0) | (lf->lfItalic ? italic : 0) |
                   (lf->lfUnderline ? underline : 0));
  // Undoes the turn made in VDRMakeLogFont: escapement 2700 is 270 degrees, and 360 - 270 gives
  // 90.
  if (rotation)
    *rotation = SInt16(360 - VDRNormalizeAngle(SInt16(lf->lfEscapement / 10)));
}

// The outputs are left untouched when the font is null or cannot be read, so callers should set
// them beforehand.
void VDRGetHFONTStyle(HFONT font, SInt16 *family, SInt16 *size, SInt16 *face, SInt16 *rotation) {
  LOGFONTA lf{};
  if (font && GetObjectA(font, sizeof lf, &lf))
    VDRLogFontToQD(&lf, family, size, face, rotation);
}

void VDRGetMenuFont(Boolean refresh, SInt16 *family, SInt16 *size, SInt16 *face) {
  // A menu face missing from the family table also yields family 0, so it is read again on each
  // call. If the system call fails, the earlier values stay.
  if (gMenuFamily == 0 || refresh) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      VDRLogFontToQD(&metrics.lfMenuFont, &gMenuFamily, &gMenuSize, &gMenuFace, nullptr);
  }
  if (family)
    *family = gMenuFamily;
  if (size)
    *size = gMenuSize;
  if (face)
    *face = gMenuFace;
}

// --- Metrics ----------------------------------------------------------------------------------------

namespace {

// False when there is no current port, no DC or no metrics; callers then report zeros.
bool currentMetrics(TEXTMETRICA *tm) {
  VDRPort *p = VDRCurrentPort();
  if (!p)
    return false;
  VDRPreparePortText(VDRPortRef(p));
  return p->hdc && GetTextMetricsA(p->hdc, tm);
}

} // namespace

void GetFontInfo(FontInfo *info) {
  if (!info)
    return;
  TEXTMETRICA tm{};
  *info = FontInfo{0, 0, 0, 0};
  if (currentMetrics(&tm))
    *info = FontInfo{SInt16(tm.tmAscent), SInt16(tm.tmDescent), SInt16(tm.tmMaxCharWidth),
                     SInt16(tm.tmExternalLeading)};
}

SInt16 VDRGetInternalLeading() {
  TEXTMETRICA tm{};
  return currentMetrics(&tm) ? SInt16(tm.tmInternalLeading) : 0;
}

// Measures by switching the current port's font, size and style and then putting the saved ones
// back, so the port must be current throughout.
void VDRGetFontInfoFor(SInt16 family, SInt16 size, SInt16 face, FontInfo *info) {
  VDRPort *p = VDRCurrentPort();
  if (!p) {
    if (info)
      *info = FontInfo{0, 0, 0, 0};
    return;
  }
  VDRDrawState saved = p->state;
  TextFont(family);
  TextSize(size);
  TextFace(face);
  GetFontInfo(info);
  TextFont(saved.textFont);
  TextSize(saved.textSize);
  TextFace(saved.textFace);
}

void FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo *info) {
  VDRGetFontInfoFor(fontID, fontSize, fontStyle, info);
}

// --- The font cache -----------------------------------------------------------------------------------

namespace {

// One cached font; nodes are in the list of all fonts and, while unused,
// in the idle list (most recently released first).
struct FontNode {
  FontNode *prev;     // all fonts
  FontNode *next;
  FontNode *nextIdle; // idle fonts
  HFONT font;
  // Zero exactly while the node is idle.
  SInt32 uses;
  SInt16 family, size, face, resolution;
};

FontNode *gAllFonts = nullptr;
FontNode *gIdleFonts = nullptr;
constexpr int kMaxIdleFonts = 5;

void unlinkIdle(FontNode *node) {
  for (FontNode **p = &gIdleFonts; *p; p = &(*p)->nextIdle)
    if (*p == node) {
      *p = node->nextIdle;
      node->nextIdle = nullptr;
      return;
    }
}

// Only for a node with no uses, since the HFONT is destroyed. Both lists must drop the node before
// its memory goes.
void freeNode(FontNode *node) {
  unlinkIdle(node);
  if (node->prev)
    node->prev->next = node->next;
  else
    gAllFonts = node->next;
  if (node->next)
    node->next->prev = node->prev;
  DeleteObject(node->font);
  MemFreePtr(node);
}

} // namespace

HFONT VDRGetCachedFont(SInt16 family, SInt16 size, SInt16 face, SInt16 resolution) {
  // Mapping to the table's number lets a request for family 0 or 1 share the node of the same face
  // asked for by its own number. Resolution 0 becomes 96 below for the same reason.
  if (family == systemFont || family == applFont) {
    ensureFonts();
    const FamilyEntry *e = findByName(gSystemFace);
    family = e ? e->family : family;
  }
  if (resolution == 0)
    resolution = 96;
  for (FontNode *n = gAllFonts; n; n = n->next)
    if (n->family == family && n->size == size && n->face == face && n->resolution == resolution) {
      // The first new user takes the node off the idle list, where it could otherwise be evicted
      // while in use.
      if (n->uses++ == 0)
        unlinkIdle(n);
      return n->font;
    }
  LOGFONTA lf = VDRMakeLogFont(family, size, face, 0, resolution);
  HFONT font = CreateFontIndirectA(&lf);
  if (!font)
    return nullptr;
  auto *node = reinterpret_cast<FontNode *>(AllocPtrClear(nullptr, sizeof(FontNode)));
  if (!node)
    return font; // not cached: VDRReleaseCachedFont deletes it
  *node = FontNode{nullptr, gAllFonts, nullptr, font, 1, family, size, face, resolution};
  if (gAllFonts)
    gAllFonts->prev = node;
  gAllFonts = node;
  return font;
}

void VDRReleaseCachedFont(HFONT font) {
  if (!font)
    return;
  FontNode *node = gAllFonts;
  while (node && node->font != font)
    node = node->next;
  if (!node) {
    DeleteObject(font);
    return;
  }
  // A surplus release is ignored; adding an idle node to the idle list again would corrupt its
  // links.
  if (node->uses == 0 || --node->uses > 0)
    return;
  int idle = 0;
  FontNode *oldest = nullptr;
  // Releases are added at the front, so the last node reached is the one idle longest.
  for (FontNode *n = gIdleFonts; n; n = n->nextIdle) {
    ++idle;
    oldest = n;
  }
  // Room is made before adding: with five idle, a sixth release frees the oldest and the count
  // stays at five.
  if (idle >= kMaxIdleFonts && oldest)
    freeNode(oldest);
  node->nextIdle = gIdleFonts;
  gIdleFonts = node;
}

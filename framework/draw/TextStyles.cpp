// TextStyles.cpp - text styles shared by both programs: creating, copying and deriving styles, metrics, scratch and temporary styles.
//
// The platform part (TextStylesMac.cpp, and the Windows form) sets up the
// fonts and sizes and answers the Font Manager's names.
#include "framework/draw/TextStyles.h"

#include "foundation/Strings.h"

#include "carbon/Fonts.h"

#include <cstring>

// A style holds a font, a size, a face and cached metrics; the setters mark the metrics stale only
// on a real change, and GetStyleMetrics fetches them again when next asked. VXInitStyles must run
// first, because the names, the fonts and the pool that the other functions use all come from this
// one global record. Scratch styles move between its free list and their callers, starting out as
// the default style. Temporary styles rotate through a small table and are reset at each request.
StyleVars gStylVars = {};

namespace {

constexpr int kTempStyleCount = 4;
TextStyle *gTempStyles[kTempStyleCount] = {}; // made on demand
int gTempStyleNumber = 0;                      // the next one, 0-3

struct DefaultType {
  int font;        // kStyleFont...
  int16_t StyleVars::*size; // the size of the type
  int16_t StyleVars::*face; // its face, null for plain
};

const DefaultType kDefaultTypes[] = {
    {kStyleFontAppl, &StyleVars::smallSize, nullptr},
    {kStyleFontMono, &StyleVars::smallSize, nullptr},
    {kStyleFontAppl, &StyleVars::mediumSize, nullptr},
    {kStyleFontMono, &StyleVars::mediumSize, nullptr},
    {kStyleFontAppl, &StyleVars::largeSize, nullptr},
    {kStyleFontMono, &StyleVars::largeSize, nullptr},
    {kStyleFontThemeSystem, &StyleVars::themeSystemSize, &StyleVars::themeSystemFace},
    {kStyleFontThemeSmallSystem, &StyleVars::themeSmallSystemSize,
     &StyleVars::themeSmallSystemFace},
};

void markStale(TextStyle *style) { style->flags |= kStyleMetricsStale; }

// A new name alone leaves the metrics valid, because they are fetched by family, size and face and
// not by name.
void setFamily(TextStyle *style, StringSpec name, int16_t family) {
  style->fontName = name;
  if (style->family != family) {
    style->family = family;
    markStale(style);
  }
}

// Stores the family's name as the style's name reference when it has none.
void deriveFontName(TextStyle *style) {
  // A zero reference means not derived yet. When the lookup fails it stays zero, so the next call
  // tries again.
  if (style->fontName)
    return;
  Str255 name;
  if (CBFMGetFontFamilyName(style->family, name) == noErr)
    style->fontName = OverlayStringBlockP(gStylVars.names, name, nullptr);
}

Pool stylePool() { return gStylVars.freeList ? gStylVars.freeList->itemPool : nullptr; }

} // namespace

TextStyle *VXInitStyles() {
  if (gStylVars.defaultStyle)
    return gStylVars.defaultStyle;
  // The order matters: the platform's fonts store their names in this block, and the default style
  // takes its memory from the list's pool and its font and size from what InitPlatformStyleFonts
  // has set.
  gStylVars.names = CreateStringBlock(gGenPool, kStringBlockMinSize);
  gStylVars.freeList = CreateTextStyleList(gGenPool);
  InitPlatformStyleFonts();
  gStylVars.defaultStyle = CreateTextStyle(nullptr, nullptr);
  return gStylVars.defaultStyle;
}

LinkedList *CreateTextStyleList(Pool pool) { return LLCreate(pool, sizeof(TextStyle), 0); }

TextStyle *CreateTextStyle(Pool pool, const TextStyle *source) {
  if (!pool)
    pool = stylePool();
  auto *style = reinterpret_cast<TextStyle *>(AllocPtrClear(pool, sizeof(TextStyle)));
  if (!style)
    return nullptr;
  if (source)
    InstallStyleInStyle(source, style, kStylePartFont | kStylePartSize | kStylePartFace);
  else
    SetupDefaultStyle(style, kStyleApplMedium);
  // The setters compare against the cleared record, so a family, size and face that are all 0
  // would mark nothing and leave empty metrics looking valid.
  markStale(style);
  return style;
}

void DestroyTextStyle(TextStyle *style) {
  if (style)
    MemFreePtr(style);
}

TextStyle *SetupDefaultStyle(TextStyle *style, int16_t type) {
  // A type outside 0 to 7 takes row 0, so both -1 and 9 give the small application font.
  const DefaultType &t = kDefaultTypes[type >= 0 && type <= kStyleThemeSmallSystem ? type : 0];
  style->flags &= uint16_t(~kStyleFontNotFound);
  setFamily(style, gStylVars.fonts[t.font].name, gStylVars.fonts[t.font].family);
  SetStyleSize(style, gStylVars.*t.size);
  SetStyleFace(style, t.face ? gStylVars.*t.face : int16_t(normal));
  return style;
}

bool SetStyleFont(TextStyle *style, const char *name) {
  style->flags &= uint16_t(~kStyleFontNotFound);
  const StyleFont &appl = gStylVars.fonts[kStyleFontAppl];
  if (!name || !name[0]) {
    setFamily(style, appl.name, appl.family);
    return true;
  }
  // The name asked for is stored whatever the lookup says. GetStyleFont therefore answers the
  // requested name, while GetStyleMappedFont answers the name of the family in use.
  StringSpec spec = OverlayStringBlock(gStylVars.names, name, -1, nullptr);
  Str255 pname;
  int16_t family = CBFMGetFontFamilyFromName(StrCpyC2P(pname, name));
  bool found = family != 0;
  if (!found) {
    style->flags |= kStyleFontNotFound;
    family = appl.family;
  }
  setFamily(style, spec, family);
  return found;
}

TextStyle *SetStyleSize(TextStyle *style, int16_t size) {
  if (style->size != size) {
    style->size = size;
    markStale(style);
  }
  return style;
}

TextStyle *SetStyleFace(TextStyle *style, int16_t face) {
  if (style->face != face) {
    style->face = face;
    markStale(style);
  }
  return style;
}

void GetStyleFont(TextStyle *style, char *buffer) {
  deriveFontName(style);
  ExtractStringSpec(style->fontName, gStylVars.names, buffer, 256);
}

void GetStyleMappedFont(const TextStyle *style, char *buffer) {
  Str255 name;
  if (CBFMGetFontFamilyName(style->family, name) != noErr)
    name[0] = 0;
  StrCpyP2C(buffer, name);
}

void InstallStyleInStyle(const TextStyle *source, TextStyle *destination, uint32_t parts) {
  if (source == destination || parts == 0)
    return;
  if (parts & kStylePartFont) {
    // Deriving first keeps an unset name from being compared or copied as 0. It writes to the
    // source in spite of the const, so the source must be writable storage.
    deriveFontName(const_cast<TextStyle *>(source)); // the name is a cache of the family's
    if (source->fontName != destination->fontName || source->family != destination->family) {
      destination->fontName = source->fontName;
      destination->family = source->family;
      // The not-found mark travels with the font, since it describes the name that was just
      // copied.
      destination->flags = uint16_t((destination->flags & ~kStyleFontNotFound) |
                                    (source->flags & kStyleFontNotFound));
      markStale(destination);
    }
  }
  if (parts & kStylePartSize)
    SetStyleSize(destination, source->size);
  if (parts & kStylePartToggleFace) {
    if (source->face) {
      // Toggling flips the source's bits: bold (1) onto bold italic (3) gives 3 ^ 1 = 2, italic.
      // The face part is then dropped, or the plain copy below would overwrite the result.
      destination->face = int16_t(destination->face ^ source->face);
      markStale(destination);
      parts &= ~kStylePartFace;
    } else {
      parts |= kStylePartFace; // toggling plain copies plain
    }
  }
  if (parts & kStylePartFace)
    SetStyleFace(destination, source->face);
}

void GetStyleMetrics(TextStyle *style, TextStyleMetrics *out) {
  if (!style) {
    FontInfo info;
    GetFontInfo(&info);
    *out = {info.ascent, info.descent, info.widMax, info.leading, {0, 0}};
    return;
  }
  if (style->flags & kStyleMetricsStale) {
    FontInfo info;
    FetchFontInfo(style->family, style->size, style->face, &info);
    // The second extra word is read from the old metrics before the assignment replaces them,
    // which is how it survives a fetch.
    style->metrics = {info.ascent, info.descent, info.widMax, info.leading,
                      {0, style->metrics.extra[1]}};
    style->flags &= uint16_t(~kStyleMetricsStale);
  }
  *out = style->metrics;
}

TextStyle *GetScratchStyle() {
  auto *style = static_cast<TextStyle *>(LLPop(gStylVars.freeList, false));
  if (!style)
    return CreateTextStyle(nullptr, nullptr);
  *style = *gStylVars.defaultStyle;
  // The copy of the whole record brings the default's metrics and flags along, so metrics already
  // fetched there need no new fetch. It also brings the default's link, which must not stay in a
  // style that is off the list.
  style->link = nullptr;
  return style;
}

// The memory is kept for reuse, not freed. The caller must drop its pointer, because a later
// GetScratchStyle overwrites the record and hands it to someone else.
void ReleaseScratchStyle(TextStyle *style) {
  if (style)
    LLPush(gStylVars.freeList, style);
}

TextStyle *GetTempDefaultStyle(int16_t type) {
  // A reference, so that a newly made style is stored in the table and found again on the next
  // round.
  TextStyle *&slot = gTempStyles[gTempStyleNumber];
  if (!slot)
    slot = CreateTextStyle(nullptr, nullptr);
  gTempStyleNumber = (gTempStyleNumber + 1) % kTempStyleCount;
  return slot ? SetupDefaultStyle(slot, type) : nullptr;
}

void InstallControlStyleInStyle(const VXControlFontSpec *spec, TextStyle *style) {
  // The theme system type is the base: a size or face whose flag is clear keeps the theme's value.
  SetupDefaultStyle(style, kStyleThemeSystem);
  if (spec->flags & 1) {
    // Both theme codes end the work here, so size and face flags are ignored with them.
    if (spec->family == -2) {
      SetupDefaultStyle(style, kStyleThemeSmallSystem);
      return;
    }
    if (spec->family == -1)
      return;
    Str255 name;
    char cname[256];
    if (CBFMGetFontFamilyName(spec->family, name) != noErr)
      name[0] = 0;
    // The family goes in by way of its name, so one without a name becomes the application font.
    SetStyleFont(style, StrCpyP2C(cname, name));
  }
  if (spec->flags & 4)
    SetStyleSize(style, spec->size);
  if (spec->flags & 2)
    SetStyleFace(style, spec->face);
}

int16_t VXGetDefaultFontFamily(char *buffer) {
  int16_t family = gStylVars.fonts[kStyleFontAppl].family;
  if (buffer) {
    Str255 name;
    if (CBFMGetFontFamilyName(family, name) != noErr)
      name[0] = 0;
    StrCpyP2C(buffer, name);
  }
  return family;
}

void SetStyleFontEntry(int which, int16_t family) {
  Str255 name;
  if (CBFMGetFontFamilyName(family, name) != noErr)
    name[0] = 0;
  // The index is used unchecked and must be one of the kStyleFont values; the string block must
  // already exist.
  gStylVars.fonts[which] = {OverlayStringBlockP(gStylVars.names, name, nullptr), family};
}

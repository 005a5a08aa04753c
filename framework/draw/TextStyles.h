// TextStyles.h - text styles: a font, a size and a face with cached metrics; the default style types, scratch and temporary styles, and the font names.
//
// A style is a block of the styles list's pool. Its metrics are valid while
// kStyleMetricsStale is clear; every change of font, size or face sets it.
// The module is set up once by VXInitStyles at framework start-up; the
// globals, the string block of font names, the font menu, the default style
// and the temporary styles then live for the program's life. Styles made by
// CreateTextStyle belong to their creator (DestroyTextStyle); a scratch
// style belongs to its caller between GetScratchStyle and
// ReleaseScratchStyle; a temporary style may be reused by the fourth
// following GetTempDefaultStyle.
#pragma once

#include "foundation/Lists.h"
#include "foundation/StringBlocks.h"

#include "carbon/Menus.h"

// TextStyle flags.
inline constexpr uint16_t kStyleMetricsStale = 4; // the metrics must be fetched again
inline constexpr uint16_t kStyleFontNotFound = 8; // the font name was not found (the application font stands in)

// InstallStyleInStyle parts.
inline constexpr uint32_t kStylePartFont = 1;
inline constexpr uint32_t kStylePartSize = 2;
inline constexpr uint32_t kStylePartFace = 4;
inline constexpr uint32_t kStylePartToggleFace = 8;

// Default style types (SetupDefaultStyle); any value above 7 is type 0.
enum : int16_t {
  kStyleApplSmall = 0,
  kStyleMonoSmall = 1,
  kStyleApplMedium = 2,
  kStyleMonoMedium = 3,
  kStyleApplLarge = 4,
  kStyleMonoLarge = 5,
  kStyleThemeSystem = 6,
  kStyleThemeSmallSystem = 7,
};

// The metric words of a style (GetStyleMetrics).
struct TextStyleMetrics {
  int16_t ascent;   // pixels above the baseline
  int16_t descent;  // pixels below it
  int16_t widMax;   // widest character
  int16_t leading;  // space between lines
  int16_t extra[2]; // returned with them: the first is zeroed on a fetch, the second kept
};

struct TextStyleRecord {
  void *link;               // the scratch free list's link while the style lies there
  void *reserved;           // 0
  TextStyleMetrics metrics; // valid unless kStyleMetricsStale
  StringSpec fontName;      // the font name in the styles string block; 0 not derived yet
  int16_t family;           // font family
  int16_t size;             // points
  int16_t face;             // QuickDraw style bits
  uint16_t flags;           // kStyleMetricsStale, kStyleFontNotFound
};
typedef TextStyleRecord TextStyle;

// A dialog control's font settings (InstallControlStyleInStyle).
struct VXControlFontSpec {
  uint16_t flags; // 1 family given, 2 face given, 4 size given
  int16_t family; // -1 the theme system font, -2 the theme small system font
  int16_t size;   // points
  int16_t face;   // style bits
};

// The fonts the module keeps: application, monospaced, theme system and
// theme small system.
enum : int {
  kStyleFontAppl = 0,
  kStyleFontMono = 1,
  kStyleFontThemeSystem = 2,
  kStyleFontThemeSmallSystem = 3,
  kStyleFontCount = 4,
};

struct StyleFont {
  StringSpec name; // in the styles string block
  int16_t family;  // font family
};

// The module's globals.
struct StyleVars {
  LinkedList *freeList;           // scratch styles not in use; its pool serves every style
  TextStyle *defaultStyle;        // type 2, copied into every scratch style handed out
  StringBlock names;              // font names
  MenuRef fontMenu;               // the installed families (id 99)
  StyleFont fonts[kStyleFontCount]; // kStyleFont...
  int16_t smallSize;              // points of the small, medium and large types
  int16_t mediumSize;
  int16_t largeSize;
  int16_t themeSystemSize;        // points of the two theme fonts
  int16_t themeSmallSystemSize;
  int16_t themeSystemFace;        // faces of the two theme fonts
  int16_t themeSmallSystemFace;
};

extern StyleVars gStylVars;

inline constexpr MenuID kVXFontMenuID = 99;

/// Sets the module up once and answers the default style; later calls
/// answer it again and do nothing else.
TextStyle *VXInitStyles();
/// The platform's part of VXInitStyles: the font menu, the sizes, and the
/// four fonts with their names and families.
void InitPlatformStyleFonts();

/// Sets one of the module's fonts (kStyleFont...) to family, with the
/// family's name (empty when it has none).
void SetStyleFontEntry(int which, int16_t family);

/// A list whose items are styles (from pool).
LinkedList *CreateTextStyleList(Pool pool);
/// A style from pool (null: the styles list's pool) copied from source
/// (font, size and face) or set to type 2; its metrics are stale. Null when
/// memory runs out.
TextStyle *CreateTextStyle(Pool pool, const TextStyle *source);
void DestroyTextStyle(TextStyle *style);
/// Sets a style to a default type; answers it.
TextStyle *SetupDefaultStyle(TextStyle *style, int16_t type);

/// Sets the font by name: false (and kStyleFontNotFound, with the
/// application font standing in but the name kept) when it is not
/// installed. An empty name selects the application font.
bool SetStyleFont(TextStyle *style, const char *name);
TextStyle *SetStyleSize(TextStyle *style, int16_t size);
TextStyle *SetStyleFace(TextStyle *style, int16_t face);
/// The font name (256 bytes), derived from the family on first use.
void GetStyleFont(TextStyle *style, char *buffer);
/// The family's own name (256 bytes), empty when the Font Manager has none.
void GetStyleMappedFont(const TextStyle *style, char *buffer);
/// Copies the parts (kStylePart...) of source into destination.
void InstallStyleInStyle(const TextStyle *source, TextStyle *destination, uint32_t parts);
/// The six metric words of a style, fetched when stale; for null those of
/// the current port's font, size and face.
void GetStyleMetrics(TextStyle *style, TextStyleMetrics *out);

/// A style set to the default style (from the free list or new; null when
/// memory runs out); give it back with ReleaseScratchStyle.
TextStyle *GetScratchStyle();
void ReleaseScratchStyle(TextStyle *style);
/// One of four rotating styles, set to a default type.
TextStyle *GetTempDefaultStyle(int16_t type);
/// Builds a style from a dialog control's font settings.
void InstallControlStyleInStyle(const VXControlFontSpec *spec, TextStyle *style);

/// The application font family; with a buffer (256 bytes), also its name.
int16_t VXGetDefaultFontFamily(char *buffer);
/// The family of a length-byte name, 0 when not found.
int16_t CBFMGetFontFamilyFromName(ConstStr255Param name);
/// The name of a family into a length-byte buffer; 0 on success.
OSStatus CBFMGetFontFamilyName(int16_t family, Str255 name);

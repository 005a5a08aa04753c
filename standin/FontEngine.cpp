// FontEngine.cpp - the stand-in's fonts: real font files shaped by HarfBuzz and rasterised by FreeType through Cairo.
//
// The installed families are the DejaVu fonts of fonts-dejavu-core, read
// from their files by path so that every machine measures alike (no font
// matching). A family has a file for each of plain, bold, italic and bold
// italic; the other face bits are drawn on top (underline a line under the
// baseline, condense and extend one pixel less or more per character).
// Sizes are pixels at 72 dpi, so a point is a pixel.
//
// HarfBuzz answers glyphs and advances from the font's own tables; Cairo
// draws the glyphs with FreeType, antialiased, at the positions we give.
// QuickDraw text is one glyph per byte at whole-pixel advances (the widths
// add up, as the Toolbox's measuring calls expect); ATSUI text is shaped as
// a run, kerned, at fractional positions. Either way what is measured is
// what is drawn.
//
// Divisions: families and files; faces at a size; shaping; drawing.
#include "standin/QuickDrawPrivate.h"

#include "carbon/Fonts.h"
#include "standin/FilesPrivate.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace standin {

namespace {

const char *const kFontFolder = "/usr/share/fonts/truetype/dejavu/";

// --- Families and files --------------------------------------------------------------------

const std::vector<FontFamily> kFamilies = {
    {kSansFamily, "DejaVu Sans",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
      "DejaVuSans-BoldOblique.ttf"}},
    {kSerifFamily, "DejaVu Serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
      "DejaVuSerif-BoldItalic.ttf"}},
    {kMonoFamily, "DejaVu Sans Mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf"}},
};

// One font file: FreeType's face for Cairo, HarfBuzz's face for shaping.
struct FontFile {
  FT_Face ft;                   // null when the file could not be read
  cairo_font_face_t *cairoFace; // over ft
  hb_face_t *hbFace;            // the same file for HarfBuzz
};

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0)
      Warn("fonts", "FreeType does not start");
    return made;
  }();
  return lib;
}

const FontFile &fontFile(const std::string &name) {
  // Fonts stay loaded for the program's life (reachable, never freed).
  static auto &files = *new std::map<std::string, FontFile>;
  auto it = files.find(name);
  if (it != files.end())
    return it->second;
  std::string path = kFontFolder + name;
  FontFile file{nullptr, nullptr, nullptr};
  if (library() && FT_New_Face(library(), path.c_str(), 0, &file.ft) == 0) {
    file.cairoFace = cairo_ft_font_face_create_for_ft_face(file.ft, 0);
    hb_blob_t *blob = hb_blob_create_from_file(path.c_str());
    file.hbFace = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
  } else {
    file.ft = nullptr;
    Warn("fonts", "cannot read the font file %s (fonts-dejavu-core)", path.c_str());
  }
  return files.emplace(name, file).first->second;
}

} // namespace

const std::vector<FontFamily> &InstalledFamilies() { return kFamilies; }

const FontFamily *FindFamily(SInt16 family) {
  FMFontFamily real = family == systemFont ? kSystemFamily
                      : family == applFont ? kApplicationFamily
                                           : family;
  for (const FontFamily &f : kFamilies)
    if (f.id == real)
      return &f;
  return nullptr;
}

// --- Faces at a size -------------------------------------------------------------------------

struct FontFace {
  const FontFile *file;      // the family's file of the face
  double size;               // pixels
  Style drawnFace;           // face bits drawn on top (underline, condense, extend)
  hb_font_t *hb;             // the file at the size (26.6 units)
  FontInfo metrics;          // whole pixels
  int32_t advances[256];     // each Mac Roman byte's advance, whole pixels
  hb_codepoint_t glyphs[256]; // each byte's glyph (0: none drawn)
};

namespace {

constexpr SInt16 kDefaultSize = 12;

void makeFace(FontFace &font) {
  font.hb = hb_font_create(font.file->hbFace ? font.file->hbFace : hb_face_get_empty());
  int scale = int(std::lround(font.size * 64));
  hb_font_set_scale(font.hb, scale, scale);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font.hb, &extents);
  font.metrics.ascent = SInt16(std::ceil(extents.ascender / 64.0));
  font.metrics.descent = SInt16(std::ceil(-extents.descender / 64.0));
  font.metrics.leading = SInt16(std::lround(extents.line_gap / 64.0));
  int extra = (font.drawnFace & extend ? 1 : 0) - (font.drawnFace & condense ? 1 : 0);
  std::u16string unicode;
  for (int b = 0; b < 256; ++b) {
    font.advances[b] = 0;
    font.glyphs[b] = 0;
    // Control characters show nothing and take no room.
    if (b < 0x20 || b == 0x7F)
      continue;
    char byte = char(b);
    unicode = macRomanToUtf16(std::string_view(&byte, 1));
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(font.hb, unicode[0], &glyph))
      hb_font_get_nominal_glyph(font.hb, u'?', &glyph);
    font.glyphs[b] = glyph;
    font.advances[b] =
        std::max<int32_t>(0, int32_t(std::lround(hb_font_get_glyph_h_advance(font.hb, glyph) / 64.0)) + extra);
    font.metrics.widMax = std::max<SInt16>(font.metrics.widMax, SInt16(font.advances[b]));
  }
}

} // namespace

const FontFace *FindFont(SInt16 family, SInt16 size, Style face) {
  static auto &faces =
      *new std::map<std::tuple<FMFontFamily, SInt16, Style>, std::unique_ptr<FontFace>>;
  const FontFamily *f = FindFamily(family);
  if (!f)
    f = FindFamily(applFont);
  if (size <= 0)
    size = kDefaultSize;
  face &= bold | italic | underline | condense | extend;
  auto key = std::make_tuple(f->id, size, face);
  auto it = faces.find(key);
  if (it != faces.end())
    return it->second.get();
  auto font = std::make_unique<FontFace>();
  font->file = &fontFile(f->files[face & (bold | italic)]);
  font->size = size;
  font->drawnFace = Style(face & ~(bold | italic));
  font->metrics = FontInfo{0, 0, 0, 0};
  makeFace(*font);
  return faces.emplace(key, std::move(font)).first->second.get();
}

FontInfo FaceMetrics(const FontFace *font) { return font->metrics; }

const int32_t *ByteAdvances(const FontFace *font) { return font->advances; }

double FaceSize(const FontFace *font) { return font->size; }

// --- Shaping ------------------------------------------------------------------------------------

int64_t FixedByteWidth(const FontFace *font, UInt8 byte, Fixed charExtra, Fixed spaceExtra) {
  return (int64_t(font->advances[byte]) << 16) + charExtra + (byte == ' ' ? spaceExtra : 0);
}

ShapedRun ShapeBytes(const FontFace *font, const UInt8 *text, size_t count, Fixed charExtra,
                     Fixed spaceExtra) {
  ShapedRun run{{}, 0};
  run.glyphs.reserve(count);
  int64_t at = 0; // 16.16 pixels
  for (size_t k = 0; k < count; ++k) {
    if (font->glyphs[text[k]])
      run.glyphs.push_back(cairo_glyph_t{font->glyphs[text[k]], double((at + 0x8000) >> 16), 0});
    at += FixedByteWidth(font, text[k], charExtra, spaceExtra);
  }
  run.advance = double((at + 0x8000) >> 16);
  return run;
}

ShapedRun ShapeText(const FontFace *font, const UniChar *text, size_t count) {
  ShapedRun run{{}, 0};
  if (count == 0)
    return run;
  hb_buffer_t *buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text), int(count), 0, int(count));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font->hb, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &n);
  int extra = (font->drawnFace & extend ? 1 : 0) - (font->drawnFace & condense ? 1 : 0);
  double x = 0;
  run.glyphs.reserve(n);
  for (unsigned k = 0; k < n; ++k) {
    run.glyphs.push_back(cairo_glyph_t{info[k].codepoint, x + pos[k].x_offset / 64.0,
                                       -pos[k].y_offset / 64.0});
    x += pos[k].x_advance / 64.0 + extra;
  }
  hb_buffer_destroy(buffer);
  run.advance = x;
  return run;
}

// --- Drawing --------------------------------------------------------------------------------------

void DrawRun(cairo_t *cr, const FontFace *font, const ShapedRun &run, double x, double y,
             bool flipY, bool underline, bool antialias) {
  if (!font->file->cairoFace)
    return;
  cairo_save(cr);
  cairo_set_font_face(cr, font->file->cairoFace);
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, font->size, flipY ? -font->size : font->size);
  cairo_set_font_matrix(cr, &matrix);
  auto makeOptions = [](cairo_antialias_t antialias) {
    cairo_font_options_t *made = cairo_font_options_create();
    cairo_font_options_set_antialias(made, antialias);
    cairo_font_options_set_hint_style(made, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(made, CAIRO_HINT_METRICS_OFF);
    return made;
  };
  static cairo_font_options_t *smooth = makeOptions(CAIRO_ANTIALIAS_GRAY);
  static cairo_font_options_t *crisp = makeOptions(CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, antialias ? smooth : crisp);
  std::vector<cairo_glyph_t> placed = run.glyphs;
  for (cairo_glyph_t &g : placed) {
    g.x += x;
    g.y = y + (flipY ? -g.y : g.y);
  }
  cairo_show_glyphs(cr, placed.data(), int(placed.size()));
  if (underline && run.advance > 0) {
    // One pixel under the baseline, the run's width.
    double row = flipY ? y - 2 : y + 1;
    cairo_rectangle(cr, x, row, run.advance, 1);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

} // namespace standin

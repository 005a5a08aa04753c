// ATSUI.cpp - the stand-in's Unicode text styles and layouts, shaped and drawn from the real font files.
//
// A style keeps its attributes by tag; a layout keeps a pointer to the
// caller's UTF-16 text, the style of its first run (the stand-in lays out
// one style per line) and its line controls. Text is shaped as one run with
// the font's kerning (FontEngine.cpp) at the style's font, face and size;
// measuring answers that run's advance and the font's ascent and descent,
// and drawing paints that run, turned by the line rotation, into the
// layout's Quartz context at (x, y) or into the current port at the pen.
// Drawing is also an entry of the drawing log ("ATSUDrawText", the text in
// Mac Roman, '?' for characters beyond it), and moves the context's text
// position, or the port's pen, by the rotated advance.
#include "carbon/ATSUI.h"
#include "carbon/MacErrors.h"

#include "standin/QuickDrawPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

using namespace standin;

namespace {

using Attributes = std::map<ATSUAttributeTag, std::vector<UInt8>>;

// The size each known tag's value must have.
ByteCount tagSize(ATSUAttributeTag tag) {
  switch (tag) {
  case kATSULineWidthTag:
  case kATSULineRotationTag:
  case kATSUSizeTag:
  case kATSUFontTag:
    return 4;
  case kATSUQDBoldfaceTag:
  case kATSUQDItalicTag:
  case kATSUQDUnderlineTag:
  case kATSUQDCondensedTag:
  case kATSUQDExtendedTag:
    return sizeof(Boolean);
  case kATSUColorTag:
    return sizeof(RGBColor);
  case kATSUCGContextTag:
    return sizeof(CGContextRef);
  // Zero is no tag's size, so setAll and getOne read it as "unknown tag" and refuse it.
  default:
    return 0;
  }
}

// Stores a list of attributes all or nothing. A null array is accepted when count is 0, and a tag
// named twice keeps its last value.
OSStatus setAll(Attributes &attrs, ItemCount count, const ATSUAttributeTag tags[],
                const ByteCount sizes[], const ATSUAttributeValuePtr values[]) {
  if (count && (!tags || !sizes || !values))
    return paramErr;
  // Every tag and size is checked before the first value is stored, so a bad third entry does not
  // leave the first two changed.
  for (ItemCount k = 0; k < count; ++k) {
    ByteCount wanted = tagSize(tags[k]);
    if (!wanted)
      return kATSUInvalidAttributeTagErr;
    if (sizes[k] != wanted)
      return kATSUInvalidAttributeSizeErr;
  }
  for (ItemCount k = 0; k < count; ++k) {
    const auto *bytes = static_cast<const UInt8 *>(values[k]);
    attrs[tags[k]].assign(bytes, bytes + sizes[k]);
  }
  return 0;
}

// Copies out a stored value or, for a known tag that was not set, the fallback. The unset case
// still fills out and actual but returns kATSUNotSetErr, so a caller can use the default and yet
// tell it from a set value.
OSStatus getOne(const Attributes &attrs, ATSUAttributeTag tag, ByteCount expected, void *out,
                ByteCount *actual, const void *fallback) {
  ByteCount wanted = tagSize(tag);
  if (!wanted)
    return kATSUInvalidAttributeTagErr;
  auto it = attrs.find(tag);
  const void *value = it != attrs.end() ? it->second.data() : fallback;
  if (actual)
    *actual = wanted;
  // The smaller of the two sizes bounds the copy, so a caller's short buffer is not overrun;
  // actual still reports the full size.
  if (out && value)
    std::memcpy(out, value, std::min(expected, wanted));
  return it != attrs.end() ? 0 : kATSUNotSetErr;
}

// Typed read for the drawing code, which has no use for an error: an unset tag, or a value whose
// size is not that of T, gives the fallback.
template <class T> T read(const Attributes &attrs, ATSUAttributeTag tag, T fallback) {
  auto it = attrs.find(tag);
  if (it == attrs.end() || it->second.size() != sizeof(T))
    return fallback;
  T value;
  // The value is held as plain bytes, so it is copied into a T rather than read through a cast
  // pointer.
  std::memcpy(&value, it->second.data(), sizeof value);
  return value;
}

} // namespace

struct OpaqueATSUStyle {
  Attributes attributes;
};

struct OpaqueATSUTextLayout {
  // Borrowed, not copied: the buffer must stay valid and in place for as long as the layout is
  // measured or drawn.
  const UniChar *text;       // the caller's buffer
  // Counted from the start of the buffer, as are the line offsets that callers pass, so a line's
  // start is not relative to this field.
  UniCharArrayOffset offset; // first character of the layout's text
  UniCharCount length;       // characters
  // Null until a style is set, and again once that style is disposed of; the helpers below then
  // use their defaults.
  ATSUStyle style;           // the style of the text
  Attributes controls;       // line controls
};

namespace {

// The handles given out and not yet disposed of. The entry points look a handle up here by address
// before following it, so null or disposed handles get an error code instead of a stray read.
std::unordered_set<ATSUStyle> gStyles;
std::unordered_set<ATSUTextLayout> gLayouts;

bool liveStyle(ATSUStyle s) { return s && gStyles.count(s); }
bool liveLayout(ATSUTextLayout l) { return l && gLayouts.count(l); }

// A font ID holds the family number in its high 16 bits and face bits in the low ones; this is the
// application family with no face bits.
constexpr ATSUFontID kDefaultFont = ATSUFontID(kApplicationFamily) << 16;

// The style's size in whole points, from 16.16 fixed point; a missing style or size counts as 12.
// Adding half before the shift rounds to nearest: 12.5 is 0xC8000, which becomes 0xD0000 and gives
// 13.
SInt16 pointSize(ATSUStyle style) {
  Fixed size = style && liveStyle(style) ? read<Fixed>(style->attributes, kATSUSizeTag, 12 << 16)
                                         : 12 << 16;
  return SInt16((size + 0x8000) >> 16);
}

// The face of a style: its font's family and faces, the Boolean faces on top.
const FontFace *styleFont(ATSUStyle style) {
  if (!style || !liveStyle(style))
    return FindFont(applFont, 12, normal);
  const Attributes &a = style->attributes;
  ATSUFontID font = read<ATSUFontID>(a, kATSUFontTag, kDefaultFont);
  // Just the bold and italic bits of the font ID count as faces; other low bits are dropped.
  Style face = Style(font & (bold | italic));
  const std::pair<ATSUAttributeTag, Style> kFaces[] = {
      {kATSUQDBoldfaceTag, bold},     {kATSUQDItalicTag, italic},   {kATSUQDUnderlineTag, underline},
      {kATSUQDCondensedTag, condense}, {kATSUQDExtendedTag, extend}};
  // These flags can add a face but not remove one: a bold font ID stays bold even with the
  // boldface attribute set to false.
  for (const auto &[tag, bit] : kFaces)
    if (read<Boolean>(a, tag, false))
      face |= bit;
  return FindFont(SInt16(font >> 16), pointSize(style), face);
}

RGBColor styleColor(ATSUStyle style) {
  return style && liveStyle(style) ? read<RGBColor>(style->attributes, kATSUColorTag, RGBColor{0, 0, 0})
                                   : RGBColor{0, 0, 0};
}

// The shaped text of a layout's line.
ShapedRun shapeLine(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length) {
  if (start == kATSUFromTextBeginning)
    start = layout->offset;
  return ShapeText(styleFont(layout->style), layout->text ? layout->text + start : nullptr,
                   layout->text ? length : 0);
}

// The layout's range, clipped to its text.
UniCharCount lineLength(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length) {
  // The "from the beginning" marker is replaced before the comparisons, which would otherwise take
  // it for a real offset.
  if (start == kATSUFromTextBeginning)
    start = layout->offset;
  UniCharArrayOffset end = layout->offset + UniCharArrayOffset(layout->length);
  if (start < layout->offset || start > end)
    return 0;
  // With offset 5 and length 10 the text ends at 15: a line from 12 asking for 8 characters gets
  // 3, one from 15 gets 0, and one from 16 was already refused above.
  return length == kATSUToTextEnd ? end - start : std::min<UniCharCount>(length, end - start);
}

// Counter-clockwise degrees from 16.16 fixed point: 90 << 16 gives 90.0, and an unset rotation
// gives 0.
double rotationDegrees(ATSUTextLayout layout) {
  return read<Fixed>(layout->controls, kATSULineRotationTag, 0) / 65536.0;
}

} // namespace

namespace standin {

// Frees every style and layout still registered. Handles from before the call must not be used
// afterwards; the emptied sets make the entry points reject them.
void ResetATSUI() {
  for (ATSUStyle s : gStyles)
    delete s;
  for (ATSUTextLayout l : gLayouts)
    delete l;
  gStyles.clear();
  gLayouts.clear();
}

} // namespace standin

OSStatus ATSUCreateStyle(ATSUStyle *oStyle) {
  if (!oStyle)
    return paramErr;
  *oStyle = new OpaqueATSUStyle;
  // Registration makes the handle valid for the other calls. The new style has no attributes, so
  // it reads as 12-point plain black text in the application font.
  gStyles.insert(*oStyle);
  return 0;
}

OSStatus ATSUDisposeStyle(ATSUStyle iStyle) {
  if (!liveStyle(iStyle))
    return kATSUInvalidStyleErr;
  // Layouts do not own their style, so each one that uses it is detached first. ATSUDrawText
  // follows a non-null style without looking it up, and would read freed memory if this were left
  // out.
  for (ATSUTextLayout l : gLayouts)
    if (l->style == iStyle)
      l->style = nullptr;
  gStyles.erase(iStyle);
  delete iStyle;
  return 0;
}

OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount,
                           const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                           const ATSUAttributeValuePtr iValue[]) {
  if (!liveStyle(iStyle))
    return kATSUInvalidStyleErr;
  // An error here leaves the attributes as they were, because setAll checks the whole list first.
  return setAll(iStyle->attributes, iAttributeCount, iTag, iValueSize, iValue);
}

OSStatus ATSUGetAttribute(ATSUStyle iStyle, ATSUAttributeTag iTag, ByteCount iExpectedValueSize,
                          ATSUAttributeValuePtr oValue, ByteCount *oActualValueSize) {
  if (!liveStyle(iStyle))
    return kATSUInvalidStyleErr;
  static const Fixed kDefaultSize = 12 << 16;
  static const RGBColor kDefaultColor = {0, 0, 0};
  // Serves the remaining known tags, flags and pointers included, and must stay at least as large
  // as the largest size tagSize gives them. An unknown tag lands here too, but getOne rejects it
  // before the fallback is used.
  static const UInt8 kZero[16] = {};
  const void *fallback = iTag == kATSUSizeTag    ? static_cast<const void *>(&kDefaultSize)
                         : iTag == kATSUFontTag  ? static_cast<const void *>(&kDefaultFont)
                         : iTag == kATSUColorTag ? static_cast<const void *>(&kDefaultColor)
                                                 : static_cast<const void *>(kZero);
  return getOne(iStyle->attributes, iTag, iExpectedValueSize, oValue, oActualValueSize, fallback);
}

OSStatus ATSUCreateTextLayout(ATSUTextLayout *oTextLayout) {
  if (!oTextLayout)
    return paramErr;
  *oTextLayout = new OpaqueATSUTextLayout{nullptr, 0, 0, nullptr, {}};
  gLayouts.insert(*oTextLayout);
  return 0;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout iTextLayout) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  // Only the layout's own record goes: the text belongs to the caller, and the style stays live
  // for other layouts.
  gLayouts.erase(iTextLayout);
  delete iTextLayout;
  return 0;
}

OSStatus ATSUSetTextPointerLocation(ATSUTextLayout iTextLayout, ConstUniCharArrayPtr iText,
                                    UniCharArrayOffset iTextOffset, UniCharCount iTextLength,
                                    UniCharCount iTextTotalLength) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  // Null text is accepted only with length 0, which lets the drawing loop index the text without a
  // null check. The total length serves this check alone and is not kept.
  if ((iTextLength && !iText) || iTextOffset + iTextLength > iTextTotalLength)
    return kATSUInvalidTextRangeErr;
  iTextLayout->text = iText;
  iTextLayout->offset = iTextOffset;
  iTextLayout->length = iTextLength;
  return 0;
}

OSStatus ATSUSetRunStyle(ATSUTextLayout iTextLayout, ATSUStyle iStyle,
                         UniCharArrayOffset iRunStart, UniCharCount iRunLength) {
  (void)iRunStart;
  (void)iRunLength;
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  if (!liveStyle(iStyle))
    return kATSUInvalidStyleErr;
  // The run's range is ignored: the style applies to the whole text, and a later call replaces it.
  iTextLayout->style = iStyle;
  return 0;
}

OSStatus ATSUSetLayoutControls(ATSUTextLayout iTextLayout, ItemCount iAttributeCount,
                               const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                               const ATSUAttributeValuePtr iValue[]) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  // Any tag known to tagSize is accepted and stored, but drawing and measuring consult only the
  // rotation and the Quartz context among the controls.
  return setAll(iTextLayout->controls, iAttributeCount, iTag, iValueSize, iValue);
}

OSStatus ATSUGetLayoutControl(ATSUTextLayout iTextLayout, ATSUAttributeTag iTag,
                              ByteCount iExpectedValueSize, ATSUAttributeValuePtr oValue,
                              ByteCount *oActualValueSize) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  // An unset control reads as zeros, that is no rotation or a null context, together with
  // kATSUNotSetErr.
  static const UInt8 kZero[16] = {};
  return getOne(iTextLayout->controls, iTag, iExpectedValueSize, oValue, oActualValueSize, kZero);
}

OSStatus ATSUDrawText(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                      UniCharCount iLineLength, ATSUTextMeasurement iLocationX,
                      ATSUTextMeasurement iLocationY) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  UniCharCount length = lineLength(iTextLayout, iLineOffset, iLineLength);
  // Resolved here as well because the loop below indexes the buffer directly.
  UniCharArrayOffset start = iLineOffset == kATSUFromTextBeginning ? iTextLayout->offset : iLineOffset;
  std::string text;
  for (UniCharCount k = 0; k < length; ++k) {
    UniChar ch = iTextLayout->text[start + k];
    // The log text keeps ASCII only: 0x41 is logged as "A", 0xE9 as "?". The glyphs are shaped
    // from the original characters and are not affected.
    text += ch < 0x80 ? char(ch) : '?';
  }
  SInt16 size = pointSize(iTextLayout->style);
  ShapedRun run = shapeLine(iTextLayout, start, length);
  const FontFace *font = styleFont(iTextLayout->style);
  bool underlined = read<Boolean>(iTextLayout->style ? iTextLayout->style->attributes : Attributes{},
                                  kATSUQDUnderlineTag, false);
  RGBColor color = styleColor(iTextLayout->style);
  double advance = run.advance;
  double angle = rotationDegrees(iTextLayout) * M_PI / 180.0;
  CGContextRef context = read<CGContextRef>(iTextLayout->controls, kATSUCGContextTag, nullptr);
  // One coordinate set to the pen marker is enough to ignore both. The context branch then draws
  // at (0, 0), the port branch at the pen.
  bool atPen = iLocationX == kATSUUseGrafPortPenLoc || iLocationY == kATSUUseGrafPortPenLoc;
  double x = atPen ? 0 : iLocationX / 65536.0, y = atPen ? 0 : iLocationY / 65536.0;
  // A context that has no port behind it is passed over, and the line goes to the current port
  // instead.
  if (context && ContextPort(context)) {
    if (cairo_t *cr = ContextCairo(context)) {
      // User space runs up: the glyphs are drawn upright in it, and a
      // counter-clockwise rotation is a positive one.
      cairo_save(cr);
      cairo_set_source_rgb(cr, color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0);
      // Moving before turning makes the line rotate about its own start (x, y); in the other order
      // it would swing around the context's origin.
      cairo_translate(cr, x, y);
      cairo_rotate(cr, angle);
      DrawRun(cr, font, run, 0, 0, true, underlined);
      cairo_restore(cr);
    }
    LogDrawReals(ContextPort(context), "ATSUDrawText", {x, y, rotationDegrees(iTextLayout), double(size)},
                 text);
    // Done even when there was no cairo surface to draw on. An advance of 40 at 90 degrees moves
    // the text position by (0, 40).
    AdvanceTextPosition(context, advance * std::cos(angle), advance * std::sin(angle));
    return 0;
  }
  OpaqueGrafPtr &port = CurrentPort();
  Point pen = port.pen.pnLoc;
  // Port drawing starts on whole pixels, and Point takes the vertical value first. The old pen
  // position then plays no part in where the line ends.
  if (!atPen)
    pen = Point{SInt16(std::lround(y)), SInt16(std::lround(x))};
  // A hidden pen suppresses the pixels only; the log entry and the pen movement below still
  // happen.
  if (port.penVisibility >= 0) {
    // Everything a turned line can reach lies within its length of the pen.
    FontInfo info = FaceMetrics(font);
    // For an advance of 30.2, ascent 9 and descent 3 this is 31 + 9 + 3 + 1 = 44, so the area is
    // 88 pixels square around the pen and holds the line at any angle.
    int32_t reach = int32_t(std::ceil(advance)) + info.ascent + info.descent + 1;
    Bands area = RectBands(Rect{SInt16(pen.v - reach), SInt16(pen.h - reach), SInt16(pen.v + reach),
                                SInt16(pen.h + reach)});
    PortCairo drawing(port, area);
    if (cairo_t *cr = drawing.get()) {
      cairo_set_source_rgb(cr, color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0);
      cairo_translate(cr, pen.h, pen.v);
      cairo_rotate(cr, -angle); // y runs down: counter-clockwise on screen
      DrawRun(cr, font, run, 0, 0, false, underlined);
      AddDirty(port, ClipToPort(port, area));
    }
  }
  // Logs where the line started; the pen's new place is worked out from that same point. With the
  // pen at h 100, v 50, an advance of 40 at 90 degrees ends at h 100, v 10.
  LogDrawReals(&port, "ATSUDrawText",
               {double(pen.h), double(pen.v), rotationDegrees(iTextLayout), double(size)}, text);
  // QuickDraw's y runs down: the pen moves along the rotated baseline.
  port.pen.pnLoc = Point{SInt16(pen.v - std::lround(advance * std::sin(angle))),
                         SInt16(pen.h + std::lround(advance * std::cos(angle)))};
  return 0;
}

OSStatus ATSUMeasureTextImage(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                              UniCharCount iLineLength, ATSUTextMeasurement iLocationX,
                              ATSUTextMeasurement iLocationY, Rect *oTextImageRect) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  if (!oTextImageRect)
    return paramErr;
  UniCharCount length = lineLength(iTextLayout, iLineOffset, iLineLength);
  FontInfo info = FaceMetrics(styleFont(iTextLayout->style));
  double width = shapeLine(iTextLayout, iLineOffset, length).advance;
  // Here each coordinate is judged alone, and the pen marker counts as 0, so the box comes out
  // relative to the pen instead of at its place in the port.
  double x0 = iLocationX == kATSUUseGrafPortPenLoc ? 0 : iLocationX / 65536.0;
  double y0 = iLocationY == kATSUUseGrafPortPenLoc ? 0 : iLocationY / 65536.0;
  // An empty line has an all-zero box, wherever it was to be placed.
  if (length == 0) {
    *oTextImageRect = Rect{0, 0, 0, 0};
    return 0;
  }
  // The unrotated box runs from the origin along +x, ascent above and
  // descent below (y down); rotation turns it counter-clockwise on screen.
  double angle = rotationDegrees(iTextLayout) * M_PI / 180.0;
  double cs = std::cos(angle), sn = std::sin(angle);
  const double corners[4][2] = {{0, -double(info.ascent)},
                                {width, -double(info.ascent)},
                                {width, double(info.descent)},
                                {0, double(info.descent)}};
  // Starting values beyond any real coordinate, so the first corner replaces all four.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const auto &corner : corners) {
    // At 90 degrees with width 40, ascent 9, descent 3 and origin (0, 0), the corner (40, -9)
    // lands on (-9, -40) and (0, 3) on (3, 0).
    double x = x0 + corner[0] * cs + corner[1] * sn;
    double y = y0 - corner[0] * sn + corner[1] * cs;
    // The result is the upright box around the turned one: in that example left -9, top -40, right
    // 3, bottom 0. The edges are then rounded to the nearest pixel, halves upward.
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  *oTextImageRect = Rect{SInt16(std::floor(top + 0.5)), SInt16(std::floor(left + 0.5)),
                         SInt16(std::floor(bottom + 0.5)), SInt16(std::floor(right + 0.5))};
  return 0;
}

// Measures the line as if it were not rotated, in 16.16 fixed point. Each output may be null when
// the caller does not want it.
OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart,
                                  UniCharCount iLineLength, ATSUTextMeasurement *oTextBefore,
                                  ATSUTextMeasurement *oTextAfter, ATSUTextMeasurement *oAscent,
                                  ATSUTextMeasurement *oDescent) {
  if (!liveLayout(iTextLayout))
    return kATSUInvalidTextLayoutErr;
  UniCharCount length = lineLength(iTextLayout, iLineStart, iLineLength);
  FontInfo info = FaceMetrics(styleFont(iTextLayout->style));
  if (oTextBefore)
    *oTextBefore = 0;
  // Shaping is done only when the width is asked for. An advance of 40.25 is returned as 2637824.
  if (oTextAfter)
    *oTextAfter = Fixed(std::lround(shapeLine(iTextLayout, iLineStart, length).advance * 65536.0));
  // Ascent and descent come from the font, not from the characters, so an empty line has them too.
  if (oAscent)
    *oAscent = Fixed(info.ascent) << 16;
  if (oDescent)
    *oDescent = Fixed(info.descent) << 16;
  return 0;
}

OSStatus ATSUSetTransientFontMatching(ATSUTextLayout iTextLayout, Boolean) {
  // The flag is not stored and changes nothing; the call just reports whether the layout is valid.
  return liveLayout(iTextLayout) ? 0 : kATSUInvalidTextLayoutErr;
}

// Icons.cpp - the stand-in's Icon Utilities: icon families drawn into the
// drawing log, and their black-and-white members into the port's pixels.
#include "carbon/Icons.h"
#include "carbon/MacErrors.h"

#include "carbon/Resources.h"
#include "standin/QuickDrawPrivate.h"
#include "standin/ToolboxPrivate.h"

#include <cairo.h>

using namespace standin;

namespace {

// The resource types an icon family may consist of.
constexpr ResType kIconTypes[] = {
    0x69636E73, // 'icns'
    0x49434E23, // 'ICN#'
    0x69637323, // 'ics#'
    0x69636C38, // 'icl8'
    0x69637338, // 'ics8'
    0x6369636E, // 'cicn'
};

bool iconExists(SInt16 id) {
  SetResLoad(false);
  bool found = false;
  for (ResType type : kIconTypes)
    if (GetResource(type, id)) {
      found = true;
      break;
    }
  SetResLoad(true);
  return found;
}

// A one-bit icon with its mask ('ICN#' 32 x 32, 'ics#' 16 x 16: the icon's
// rows, then the mask's, one bit a pixel from the left): the nearer of the
// two to the rectangle's size, found by id.
struct BitIcon {
  Handle data = nullptr;
  int size = 0; // pixels a side
};

BitIcon findBitIcon(SInt16 id, const Rect &r) {
  constexpr ResType kLarge = 0x49434E23; // 'ICN#'
  constexpr ResType kSmall = 0x69637323; // 'ics#'
  bool small = r.right - r.left <= 24 && r.bottom - r.top <= 24;
  const struct {
    ResType type;
    int size;
  } kOrder[] = {{small ? kSmall : kLarge, small ? 16 : 32}, {small ? kLarge : kSmall, small ? 32 : 16}};
  for (const auto &k : kOrder) {
    Handle h = GetResource(k.type, id);
    if (h && GetHandleSize(h) >= 2 * k.size * k.size / 8) return {h, k.size};
  }
  return {};
}

// Paints the icon scaled into r: black where its bits are set (grey when
// disabled), white where only its mask is (grey when selected), the rest
// left alone.
void paintBitIcon(const BitIcon &icon, const Rect &r, IconTransformType transform) {
  const bool selected = (transform & kTransformSelected) == kTransformSelected;
  const bool disabled = (transform & 0xF) == kTransformDisabled;
  OpaqueGrafPtr &port = CurrentPort();
  Bands area = RectBands(r);
  PortCairo drawing(port, area);
  cairo_t *cr = drawing.get();
  if (!cr || r.right <= r.left || r.bottom <= r.top) return;
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.size, icon.size);
  cairo_surface_flush(image);
  uint8_t *pixels = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  const uint8_t *bits = reinterpret_cast<const uint8_t *>(*icon.data);
  const uint8_t *mask = bits + icon.size * icon.size / 8;
  const uint32_t ink = disabled ? 0xFF808080 : 0xFF000000;
  const uint32_t paper = selected ? 0xFF808080 : 0xFFFFFFFF;
  for (int y = 0; y < icon.size; ++y)
    for (int x = 0; x < icon.size; ++x) {
      int at = y * icon.size + x;
      bool bit = bits[at / 8] >> (7 - at % 8) & 1, masked = mask[at / 8] >> (7 - at % 8) & 1;
      reinterpret_cast<uint32_t *>(pixels + y * stride)[x] = bit ? ink : masked ? paper : 0;
    }
  cairo_surface_mark_dirty(image);
  cairo_translate(cr, r.left, r.top);
  cairo_scale(cr, double(r.right - r.left) / icon.size, double(r.bottom - r.top) / icon.size);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_destroy(image);
  AddDirty(port, ClipToPort(port, area));
}

} // namespace

// The call is logged whether the icon exists or not: the program asked for it.
OSErr PlotIconID(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                 SInt16 theResID) {
  if (!theRect)
    return paramErr;
  bool found = iconExists(theResID);
  LogDraw(&CurrentPort(), "PlotIconID",
          {theRect->top, theRect->left, theRect->bottom, theRect->right, align, transform, theResID},
          {}, found);
  if (BitIcon icon = findBitIcon(theResID, *theRect); icon.data)
    paintBitIcon(icon, *theRect, transform);
  return found ? 0 : resNotFound;
}

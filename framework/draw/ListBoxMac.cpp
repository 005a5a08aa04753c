// ListBoxMac.cpp - what the Mac program's list boxes do their own way: the definition's procedure handle, the system's highlight colour, the tick characters and the theme menu look.
//
// The ticks are characters of the system font: 18 the tick, 165 the bullet,
// and 19, 21 and 215 the three states of a tick cycle. They are drawn from
// the tick strip (the bitmap 'BMAP' 8000), each at the place of its glyph:
// from x 4, standing on the baseline.
#include "framework/draw/ListBox.h"

#include "framework/draw/DrawInterface.h"

#include "carbon/Resources.h"

#include <cstring>

namespace {

constexpr OSType kBitmapType = 0x424D4150; // 'BMAP'
constexpr int16_t kGreyTextMode = 49;     // grayishTextOr
constexpr VXColor kDimmedTick = 0x0A808080;

enum : uint8_t {
  kGlyphTick = 18,
  kGlyphBullet = 165,
  kGlyphCycleFirst = 19,
  kGlyphCycleSecond = 21,
  kGlyphCycleThird = 215,
};

ControlDefUPP gListBoxDefUPP = nullptr;

// The tile that shows a glyph's role; 0 for a character that is no tick.
int tileOf(uint8_t tick) {
  switch (tick) {
  case kGlyphTick:
    return 1;
  case kGlyphCycleFirst:
    return 2;
  case kGlyphCycleSecond:
    return 3;
  case kGlyphCycleThird:
    return 4;
  case kGlyphBullet:
    return 5;
  default:
    return 0;
  }
}

} // namespace

ControlWrapper NewListBoxControl(View view, const Rect *rect, ConstStr255Param title, int16_t value,
                                 int16_t minimum, int16_t maximum, uint32_t reference) {
  if (!gListBoxDefUPP)
    gListBoxDefUPP = NewControlDefUPP(ListBoxControlDefProc);
  return FinishListBoxControl(MXNewCustomControl(view, rect, title, 0, value, minimum, maximum, reference,
                                                 kDefTypeFrameworkListBox, gListBoxDefUPP));
}

void ListBoxHighlightColors(VXColor *hilite, VXColor *hiliteText) {
  *hilite = VXGetMacHiliteColor();
  *hiliteText = kVXColorBlack;
}

ListBoxLook ListBoxPlatformLook() { return ListBoxLook{0, 0, kGreyTextMode, true}; }

const uint8_t kListBoxTicks[kTickCycleThird + 1] = {0, kGlyphTick, kGlyphBullet, kGlyphCycleFirst, kGlyphCycleSecond, kGlyphCycleThird};

uint8_t ListBoxClickTick(uint8_t tick, uint32_t options) {
  if (tick == kGlyphCycleFirst)
    return kGlyphCycleThird;
  if (tick == 0)
    return (options & kListBoxBulletTick) ? kGlyphBullet : kGlyphTick;
  return 0;
}

bool LoadListBoxTickStrip(uint8_t *strip) {
  constexpr Size kBytes = kTickSize * kTickStripRowBytes;
  Handle bitmap = GetResource(kBitmapType, kTickStripId);
  if (!bitmap || GetHandleSize(bitmap) < 4 + kBytes)
    return false;
  const auto *bytes = reinterpret_cast<const uint8_t *>(*bitmap);
  if (((bytes[0] << 8) | bytes[1]) != kTickSize * kTickTiles || ((bytes[2] << 8) | bytes[3]) != kTickSize)
    return false;
  std::memcpy(strip, bytes + 4, size_t(kBytes));
  return true;
}

void DrawListBoxTick(const ListBoxInfo *, const ListBoxItem &item, const Rect &cell, int16_t baseline,
                     bool dimmed, bool) {
  VXColor fore = VXGetForeColor();
  if (dimmed)
    VXSetForeColor(kDimmedTick);
  DrawListBoxTile(tileOf(item.tick), int16_t(cell.left + 4), int16_t(baseline - kTickSize));
  VXSetForeColor(fore);
}

// ListBoxWin.cpp - what the Windows program's list boxes do their own way: the definition registered as id 22, the system's colours, taller rows and ticks drawn from the tick strip's tiles.
//
// A tick is the number of its tile in the tick strip (RT_BITMAP 8000): 1
// tick, 2 outline diamond, 3 filled diamond, 4 mixed bar, 5 bullet, drawn
// 2 pixels in from the cell's top left corner.
#include "framework/draw/ListBox.h"

#include "win/carbon/CarbonPrivate.h"

#include "framework/draw/DrawInterface.h"

#include <cstring>

namespace {

constexpr int16_t kGreyTextMode = 257; // the drawing layer's grey text
constexpr int16_t kRowExtra = 3;
constexpr int16_t kTickInset = 2;

enum : uint8_t {
  kTileTick = 1,
  kTileOutlineDiamond = 2,
  kTileFilledDiamond = 3,
  kTileMixedBar = 4,
  kTileBullet = 5,
};

VXColor systemColor(int index) { return VDRColorRefToRGBValue(GetSysColor(index)); }

bool gRegistered = false;

} // namespace

ControlWrapper NewListBoxControl(View view, const Rect *rect, ConstStr255Param title, int16_t value,
                                 int16_t minimum, int16_t maximum, uint32_t reference) {
  if (!gRegistered) {
    VDRRegisterControlDefinition(kListBoxDefinitionId, ListBoxControlDefProc);
    gRegistered = true;
  }
  return FinishListBoxControl(
      MXNewControl(view, rect, title, 0, value, minimum, maximum, kControlListBoxProc, reference));
}

void ListBoxHighlightColors(VXColor *hilite, VXColor *hiliteText) {
  *hilite = systemColor(COLOR_HIGHLIGHT);
  *hiliteText = systemColor(COLOR_HIGHLIGHTTEXT);
}

ListBoxLook ListBoxPlatformLook() { return ListBoxLook{kRowExtra, 1, kGreyTextMode, false}; }

const uint8_t kListBoxTicks[kTickCycleThird + 1] = {0, kTileTick, kTileBullet, kTileOutlineDiamond, kTileFilledDiamond, kTileMixedBar};

uint8_t ListBoxClickTick(uint8_t tick, uint32_t options) {
  switch (tick) {
  case 0:
    return (options & kListBoxBulletTick) ? kTileBullet : kTileTick;
  case kTileOutlineDiamond:
    return kTileFilledDiamond;
  case kTileFilledDiamond:
    return kTileOutlineDiamond;
  default:
    return 0;
  }
}

// The strip from its device-independent bitmap: rows from the bottom,
// padded to 32 bits, the ink the darker of the two palette entries.
bool LoadListBoxTickStrip(uint8_t *strip) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kTickStripId), MAKEINTRESOURCEA(2)); // RT_BITMAP
  HGLOBAL data = found ? LoadResource(nullptr, found) : nullptr;
  const auto *bytes = data ? static_cast<const uint8_t *>(LockResource(data)) : nullptr;
  DWORD size = found ? SizeofResource(nullptr, found) : 0;
  if (!bytes || size < sizeof(BITMAPINFOHEADER))
    return false;
  BITMAPINFOHEADER head;
  std::memcpy(&head, bytes, sizeof head);
  const int width = kTickSize * kTickTiles;
  const int stride = (width + 31) / 32 * 4;
  const uint32_t colours = head.biClrUsed ? head.biClrUsed : 2;
  const size_t bitsAt = head.biSize + colours * sizeof(RGBQUAD);
  if (head.biWidth != width || (head.biHeight != kTickSize && head.biHeight != -kTickSize) ||
      head.biBitCount != 1 || colours < 2 || size < bitsAt + size_t(stride) * kTickSize)
    return false;
  RGBQUAD palette[2];
  std::memcpy(palette, bytes + head.biSize, sizeof palette);
  auto lightness = [](const RGBQUAD &q) { return int(q.rgbRed) + q.rgbGreen + q.rgbBlue; };
  const bool inkIsOne = lightness(palette[1]) < lightness(palette[0]);
  for (int row = 0; row < kTickSize; ++row) {
    int from = head.biHeight > 0 ? kTickSize - 1 - row : row;
    const uint8_t *source = bytes + bitsAt + size_t(from) * stride;
    for (int k = 0; k < kTickStripRowBytes; ++k)
      strip[row * kTickStripRowBytes + k] = inkIsOne ? source[k] : uint8_t(~source[k]);
  }
  return true;
}

void DrawListBoxTick(const ListBoxInfo *info, const ListBoxItem &item, const Rect &cell, int16_t, bool dimmed,
                     bool selected) {
  VXColor fore = VXGetForeColor();
  VXColor back = VXGetBackColor();
  if (dimmed)
    VXSetForeColor(systemColor(COLOR_GRAYTEXT));
  if (selected)
    VXSetBackColor(info->hiliteColor);
  DrawListBoxTile(item.tick, int16_t(cell.left + kTickInset), int16_t(cell.top + kTickInset));
  VXSetBackColor(back);
  VXSetForeColor(selected ? info->textColor : fore);
}

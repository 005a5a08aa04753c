// ColumnHeaderMac.cpp - drawing the column header with the Appearance Manager (the Mac program).
#include "framework/draw/ColumnHeader.h"

#include "framework/window/Framework.h"

#include "carbon/Appearance.h"
#include "carbon/QuickDraw.h"

namespace {

constexpr uint16_t kFirstBevelHeaderSystem = 0x1000; // 10.0: headers are small bevel buttons

bool bevelHeaders() { return _vx.systemVersion >= kFirstBevelHeaderSystem; }

// From 10.0 each column is a bevel button; before, a separator stands at
// each column's left edge but the first.
void divider(const ColumnHeaderHead *, const ColumnHeaderEntry &entry, int16_t right, const Rect &area) {
  if (bevelHeaders()) {
    Rect button = area;
    button.left = entry.left;
    button.right = right;
    DrawThemeColumnHeader(&button, false);
  } else if (entry.left != 0) {
    Rect line = {int16_t(area.top + 3), int16_t(entry.left - 1), int16_t(area.bottom - 3),
                 int16_t(entry.left + 1)};
    (void)DrawThemeSeparator(&line, kThemeStateActive);
  }
}

void titleColor() {
  GDHandle main = GetMainDevice();
  int16_t depth = main ? (*(*main)->gdPMap)->pixelSize : 32;
  bool colour = main ? TestDeviceAttribute(main, gdDevType) : true;
  (void)SetThemeTextColor(kThemeTextColorWindowHeaderActive, depth, colour);
}

} // namespace

void DrawThemeColumnHeader(const Rect *rect, bool pressed) {
  if (!bevelHeaders()) {
    (void)DrawThemeWindowHeader(rect, kThemeStateActive);
    return;
  }
  Rect r = *rect;
  ++r.right;
  if (r.left == 0)
    r.left = -1;
  ThemeButtonDrawInfo info = {kThemeStateActive, pressed ? kThemeButtonOn : kThemeButtonOff,
                              kThemeAdornmentNone};
  (void)DrawThemeButton(&r, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, 0);
}

void VXDrawColumnHeader(ColumnHeader header) { DrawColumnHeaderWith(header, divider, titleColor); }

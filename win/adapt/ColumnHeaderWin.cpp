// ColumnHeaderWin.cpp - drawing the column header with lines (the Windows program).
//
// The header is one window-header strip on every system; a 1-pixel line in
// the pen's colour stands at each column's left edge but the first, and the
// titles keep the system's text colour.
#include "framework/draw/ColumnHeader.h"

#include "framework/draw/DrawInterface.h"

#include "carbon/Appearance.h"

namespace {

void divider(const ColumnHeaderHead *head, const ColumnHeaderEntry &entry, int16_t, const Rect &) {
  if (entry.left == 0)
    return;
  VXMoveTo(entry.left, head->rect.top);
  VXLineTo(entry.left, int16_t(head->rect.bottom - 1));
}

} // namespace

void DrawThemeColumnHeader(const Rect *rect, bool) { (void)DrawThemeWindowHeader(rect, kThemeStateActive); }

void VXDrawColumnHeader(ColumnHeader header) { DrawColumnHeaderWith(header, divider, nullptr); }

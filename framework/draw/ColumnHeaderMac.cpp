// ColumnHeaderMac.cpp - drawing the column header with the Appearance Manager (the Mac program).
#include "framework/draw/ColumnHeader.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextMeasure.h"

#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/VXWindows.h"

#include "carbon/Appearance.h"

namespace {

constexpr uint16_t kFirstBevelHeaderSystem = 0x1000; // 10.0: headers are small bevel buttons
constexpr int16_t kTitleInset = 6;                   // left-aligned titles start this far in
constexpr int16_t kTitleBaselineGap = 5;             // above rect bottom - baseline offset

bool bevelHeaders() { return _vx.systemVersion >= kFirstBevelHeaderSystem; }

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

void VXDrawColumnHeader(ColumnHeader header) {
  HandleLockGuard lock(reinterpret_cast<Handle>(header));
  ColumnHeaderHead *head = *header;
  Rect r = head->rect;
  InsetRect(&r, -2, 0);
  --r.top;
  if (_vx.currentWindow && _vx.currentWindow->type == kVXWindowOnScreen)
    SetupThePort();
  DrawThemeColumnHeader(&r, false);
  int16_t count = head->columnCount;
  if (count <= 0)
    return;

  TextStyle *saved = VXPreserveTextStyle();
  if (head->style)
    VXSetTextStyle(head->style);
  GDHandle main = GetMainDevice();
  int16_t depth = main ? (*(*main)->gdPMap)->pixelSize : 32;
  bool colour = main ? TestDeviceAttribute(main, gdDevType) : true;
  (void)SetThemeTextColor(kThemeTextColorWindowHeaderActive, depth, colour);

  int16_t x = 0;
  for (int16_t n = 0; n < count; ++n) {
    ColumnHeaderEntry entry;
    (void)VXGetColumnInfo(header, n, &entry);
    bool last = n + 1 == count;
    int16_t nextLeft = last ? 0 : VXGetColumnPosition(header, int16_t(n + 1));
    if (bevelHeaders()) {
      Rect button = r;
      button.left = entry.left;
      button.right = last ? int16_t(head->rect.right + 2) : nextLeft;
      DrawThemeColumnHeader(&button, false);
    } else if (entry.left != 0) {
      Rect line = {int16_t(head->rect.top + 2), int16_t(entry.left - 1),
                   int16_t(head->rect.bottom - 3), int16_t(entry.left + 1)};
      (void)DrawThemeSeparator(&line, kThemeStateActive);
    }
    const char *title = reinterpret_cast<const char *>(entry.title + 1);
    int16_t length = entry.title[0];
    int16_t width = VXMeasureText(title, length, false);
    int16_t edge = last ? int16_t(head->rect.right - 2) : int16_t(nextLeft - 4);
    switch (entry.alignment) {
    case kVXColumnAlignLeft:
      x = int16_t(entry.left + kTitleInset);
      break;
    case kVXColumnAlignRight:
      x = int16_t(edge - width);
      break;
    case kVXColumnAlignCentre:
      x = int16_t((entry.left + edge + kTitleInset) / 2 - width / 2);
      break;
    default:
      break; // the previous title's x
    }
    VXMoveTo(x, head->rect.bottom - head->baselineOffset - kTitleBaselineGap);
    VXDrawText(title, length);
  }
  VXRestoreTextStyle(saved);
}

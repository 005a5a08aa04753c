// CursorMac.cpp - the Mac program's cursor by resource id: a colour cursor ('crsr', one kept cached), else a black-and-white one ('CURS'), else the arrow.
#include "framework/window/Cursor.h"

#include "carbon/Cursors.h"

namespace {

CCrsrHandle sColorCursor = nullptr; // the cached colour cursor
int16_t sColorCursorId = 0;         // its resource id

void setArrow() {
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
}

} // namespace

void VXSetCursor(int16_t cursorId) {
  if (cursorId == 0) {
    setArrow();
    return;
  }
  if (sColorCursor && sColorCursorId == cursorId) {
    SetCCursor(sColorCursor);
    return;
  }
  if (CCrsrHandle colour = GetCCursor(cursorId)) {
    if (sColorCursor)
      DisposeCCursor(sColorCursor);
    sColorCursor = colour;
    sColorCursorId = cursorId;
    SetCCursor(colour);
    return;
  }
  if (CursHandle plain = GetCursor(cursorId)) {
    SetCursor(*plain);
    return;
  }
  setArrow();
}

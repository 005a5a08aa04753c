// CursorWin.cpp - the Windows program's cursor by id: the layer's cursor of that id (it keeps every cursor it has loaded), else the arrow.
#include "framework/window/Cursor.h"

#include "carbon/Cursors.h"

void VXSetCursor(int16_t cursorId) {
  if (cursorId != 0)
    if (CursHandle cursor = GetCursor(cursorId)) {
      SetCursor(*cursor);
      return;
    }
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
}

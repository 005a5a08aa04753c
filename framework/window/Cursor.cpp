// Cursor.cpp - a framework window's cursor, the mouse in pad coordinates with the pane under it, and mouse movement during a drag, shared by both programs.
//
// Setting the cursor by resource id is each program's own (CursorMac.cpp).
#include "framework/window/Cursor.h"

#include "framework/draw/Scaling.h"

#include "framework/window/EventLoops.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Geometry.h"
#include "framework/window/Views.h"

#include <algorithm>

VXDragMouseInfo *gDragMouseInfo = nullptr;

void VXSetWindowCursor(VXWindow *window, int16_t cursorId) {
  if (!window || window->cursorId == cursorId)
    return;
  window->cursorId = cursorId;
  CXInvalidateCursor();
}

int8_t GetAltViewFromLocalPoint(VXWindow *window, Point point) {
  View view = window && window->type == kVXWindowOnScreen ? window->view : nullptr;
  if (!view)
    return kVXNoPane;
  static const int16_t kOrder[] = {-1, 0, 1, 2};
  for (int16_t alt : kOrder) {
    Pane pane = GetThePaneList(view, alt);
    if (alt >= 0 && pane == (*view)->mainPane)
      continue; // no such split pane
    if (pane && PtInRect(point, &(*pane)->rect))
      return int8_t(alt);
  }
  return kVXNoPane;
}

int8_t VXLGetMouse(Point32 *out) {
  VXWindow *window = _vx.currentWindow;
  Point point = {0, 0};
  if (!window || window->type != kVXWindowOnScreen) {
    CXGlobalMouse(&point);
    *out = {point.v, point.h};
    return kVXNoPane;
  }
  CXLocalMouse(&point);
  int8_t pane = GetAltViewFromLocalPoint(window, point);
  Point32 pad = {point.v, point.h};
  CXLocalToPad(point, nullptr, &pad);
  LPointsFromScale(window, &pad, 1); // the window's scale removed
  *out = pad;
  return pane;
}

int8_t VXGetMouse(Point *out) {
  Point32 point;
  int8_t pane = VXLGetMouse(&point);
  *out = {int16_t(std::clamp<int32_t>(point.v, -32768, 32767)),
          int16_t(std::clamp<int32_t>(point.h, -32768, 32767))};
  return pane;
}

void VXMouseDragUpdate(VXWindow *window, VXEvent *event) {
  VXDragMouseInfo *drag = gDragMouseInfo;
  if (drag && drag->window == window && drag->procedure && window->view &&
      GetAltView(window->view) < 0)
    drag->procedure(drag, event);
}

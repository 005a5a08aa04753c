// Cursor.h - the framework's cursor and mouse calls: the cursor by resource id, a window's cursor, the mouse in pad coordinates with the pane under it, and mouse movement during a drag.
#pragma once

#include "foundation/VXTypes.h"

#include "framework/window/VXWindows.h"

#include "carbon/ToolboxUtils.h"

// Alt view results.
inline constexpr int8_t kVXMainPane = -1;
inline constexpr int8_t kVXNoPane = -2;

struct VXDragMouseInfo;
typedef void (*VXDragMouseProc)(VXDragMouseInfo *drag, VXEvent *event);

// A drag in progress.
struct VXDragMouseInfo {
  VXWindow *window;          // the window being dragged in
  VXDragMouseProc procedure; // called with the drag record and the event
};

extern VXDragMouseInfo *gDragMouseInfo; // the drag in progress, or null

inline constexpr int16_t kVXIBeamCursor = 1; // shown over edit fields

/// 0 the arrow; else a 'crsr' (cached), a 'CURS', or the arrow when neither
/// exists.
void VXSetCursor(int16_t cursorId);
/// Stores the cursor shown over the window's view; a change brings the
/// cursor up to date.
void VXSetWindowCursor(VXWindow *window, int16_t cursorId);
/// The mouse in the current window's pad coordinates; answers the pane
/// under it (-1 main, 0-2 split, -2 none).
int8_t VXLGetMouse(Point32 *out);
/// As VXLGetMouse, the point clamped to 16 bits.
int8_t VXGetMouse(Point *out);
int8_t GetAltViewFromLocalPoint(VXWindow *window, Point point);
void VXMouseDragUpdate(VXWindow *window, VXEvent *event);

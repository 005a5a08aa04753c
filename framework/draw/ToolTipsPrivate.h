// ToolTipsPrivate.h - what the shared tooltips ask of each program's form: the screen and the default colours.
#pragma once

#include "framework/draw/ToolTips.h"

/// The tooltip's colour when the table's hook supplies none.
void GetDefaultToolTipColor(uint8_t isText, RGBColor *outColor);
/// A point in the framework's global coordinates, in screen coordinates.
void ToolTipGlobalToScreen(Point *point);
/// The screen a tip is kept inside, in screen coordinates.
void GetToolTipScreenBounds(Rect *outScreen);
/// Gives the tip window its content bounds, in screen coordinates.
void PlaceToolTipWindow(WindowRef window, const Rect *screenBounds);

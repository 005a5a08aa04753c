// ToolTipsMac.cpp - the Mac program's part of the tooltips: the help window lies on the main screen, in pale yellow with black text.
//
// Global coordinates are screen coordinates here.
#include "framework/draw/ToolTipsPrivate.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/MacWindows.h"

namespace {

constexpr RGBColor kTipBackground = {0xFFFF, 0xFFFF, 0xCCCC};
constexpr RGBColor kTipText = {0, 0, 0};

} // namespace

void GetDefaultToolTipColor(uint8_t isText, RGBColor *outColor) { *outColor = isText ? kTipText : kTipBackground; }

void ToolTipGlobalToScreen(Point *) {}

void GetToolTipScreenBounds(Rect *outScreen) { GetMainScreenBounds(true, outScreen); }

void PlaceToolTipWindow(WindowRef window, const Rect *screenBounds) {
  (void)SetWindowBounds(window, kWindowContentRgn, screenBounds);
}

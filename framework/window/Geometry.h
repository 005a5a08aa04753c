// Geometry.h - framework window geometry: frame metrics by class, scroll-bar strips, outer and client rectangles, positions, the current pane and view rectangles, alternate views, pad size, automatic scrolling, update adjustment, overlay drawing and forced updates.
#pragma once

#include "framework/window/Views.h"

struct VXWindow;

/// Called while VXAutoScrollEx scrolls, for updates of its pane.
typedef void (*VXAutoScrollProc)(VXWindow *window, void *data);

// The autoscroll record a window holds while VXAutoScrollEx runs.
struct VXAutoScrollRec {
  VXAutoScrollProc callback; // called for updates of pane while scrolling
  void *data;                // handed to the callback
  int16_t pane;              // the alt view scrolled
};

// Creation flags that shape the geometry.
inline constexpr uint32_t kVXCreateGrowBox = 0x1; // grow box (resizable)
inline constexpr uint32_t kVXCreateHBar = 0x10;   // horizontal scroll bar
inline constexpr uint32_t kVXCreateVBar = 0x20;   // vertical scroll bar

/// Side width into *outLeft and *outRight, title height - side into
/// *outTitle (0 without a title).
void VXGetWindowMetrics(int16_t windowClass, int16_t style, uint32_t creationFlags, int16_t *outLeft,
                        int16_t *outRight, int16_t *outTitle);
/// out->v = the horizontal bar strip's height, out->h = the vertical bar
/// strip's width.
void CalcDecorationWidths(int16_t windowClass, int16_t style, uint32_t creationFlags, Point *out);
/// The width of a bar strip: the window's view's bar width less the overlap,
/// or without a window the class's theme width less the overlap.
int16_t VXCalcStructureBarWidth(VXWindow *window, int16_t windowClass);
/// Turns a window's outer rectangle into its client rectangle, in place.
void OuterRectToClientRect(int16_t windowClass, int16_t style, uint32_t creationFlags, Rect *rect);
/// The largest client rectangle on screenRect (null: the main screen).
void VXCalcMaxWindowRect(int16_t windowClass, int16_t style, uint32_t creationFlags,
                         const Rect *screenRect, Rect *out);

void VXGetWindowPosition(VXWindow *window, Rect *outRect);
void VXSetWindowPosition(VXWindow *window, const Rect *rect);
/// limits: the minimum (top = v, left = h) and maximum (bottom = v, right = h).
void VXSetMinMaxRect(VXWindow *window, const Rect *limits);
void VXResizeDividedChildWindow(VXWindow *window, int16_t size);

void VXGetPanelContentRect(VXWindow *window, Rect *out);
/// The view's current pane, or null for a window that is not on-screen.
Pane VXGetCurrentPane(VXWindow *window);
/// On-screen: the current pane relative to the panel content; off-screen:
/// the pixel image; printing: the page; zero otherwise.
void VXGetContentRect(VXWindow *window, Rect *out);
void VXLGetViewRect(VXWindow *window, Rect32 *outRect, uint8_t clipToParents);
void VXGetViewRect(VXWindow *window, Rect *outRect, uint8_t clipToParents);

/// Selects pane (-1 main; a missing split pane selects the main pane).
void VXSetAltView(VXWindow *window, int16_t pane);
/// Creates or removes the left strip (horizontalSize) and top strip
/// (verticalSize); a size of 0 or less removes it.
void VXSetAltSize(VXWindow *window, int16_t horizontalSize, int16_t verticalSize);
void VXSetPadSize(VXWindow *window, int32_t width, int32_t height, uint8_t invalidateAll);
/// Scrolls one line when the window point (h, v) lies on an edge of the
/// view; answers whether it scrolled.
uint8_t VXAutoScrollEx(VXWindow *window, int16_t h, int16_t v, VXAutoScrollProc callback, void *data);

void AdjustUpdateRgn(VXWindow *window, RgnHandle rgn, uint8_t invalidate, uint8_t inPad);
void AdjustUpdateRect(VXWindow *window, const Rect *rect, uint8_t invalidate);

void VXSetOverlayState(VXWindow *window, int16_t state);
void VXEndOverlay(VXWindow *window);
/// Draws the window's pending update now.
void VXUpdateWindow(VXWindow *window, uint8_t includeChildren);

#if VX_WINDOWS
/// The window definition whose Win32 frame a class, style and creation
/// flags have (1024 plain document ... 1071 floating with grow and zoom).
int16_t GetWindowDefProcId(int16_t windowClass, int16_t style, uint32_t creationFlags);
/// The inverse of OuterRectToClientRect, in place.
void ClientRectToOuterRect(int16_t windowClass, int16_t style, uint32_t creationFlags, Rect *rect);
/// Where a window of that client rectangle lies: 0 empty or entirely
/// outside its area (the screen for floating windows and dialogs other than
/// style 1, else the MDI client area), 1 entirely inside, 2 partly.
uint8_t VXCheckWindowRect(int16_t windowClass, int16_t style, uint32_t creationFlags, const Rect *clientRect);
/// Points local to a framework window to screen coordinates: through the
/// layer's global (MDI client) coordinates, then by the MDI client's place
/// on the screen. Nothing happens for n <= 0.
void VXTranslatePointsToScreen(VXWindow *window, Point *points, int32_t n);
/// Whether windows of the class and style are placed in screen coordinates
/// (floating windows and dialogs other than style 1, which are pop-ups);
/// the others lie in the MDI client area.
bool VXIsPlacedOnScreen(int16_t windowClass, int16_t style);
/// A rectangle given where windows of the class and style are placed,
/// turned into the layer's global (MDI client) coordinates, in place.
void VXPlacementToGlobal(int16_t windowClass, int16_t style, Rect *rect);
#endif

// The platform's parts (GeometryMac.cpp in the Mac program).
/// Where a top-level window's content begins, in the coordinates its
/// position is given in (VXGetWindowPosition).
void GetWindowContentCorner(VXWindow *window, Point *out);
/// A top-level window's content bounds, given as its position is, turned
/// into the platform's global coordinates, in place.
void WindowPositionToGlobal(VXWindow *window, Rect *bounds);
/// A printing window's page, (0, 0, height, width) in points; zero when the
/// page cannot be had.
void GetPrintingPageRect(VXWindow *window, Rect *out);
/// Flushes the window's port buffer when it holds drawing not yet shown.
void FlushDirtyPortBuffer(VXWindow *window);

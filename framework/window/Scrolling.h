// Scrolling.h - moving a view's panes over its pad: scroll messages from bars, thumbs, the wheel and requests, and their default handling.
//
// Scroll requests travel as CX messages 26 to 32 to the view's message
// procedure; the axis is bit 0 of the message's modifiers (0 vertical, 1
// horizontal). The default handling clamps the new position to 0 .. the
// bar's maximum, sets the bar, moves the window's bits and draws the exposed
// strip at once, inside a narrowed update that keeps earlier pending
// updates.
#pragma once

#include "framework/window/Views.h"

struct CXMessage;

/// The line amount that a line amount of 0 stands for.
inline constexpr int32_t kDefaultLineAmount = 32;
/// A wheel turn at least this far with the option key pages.
inline constexpr int32_t kWheelPageDistance = 30;

extern View gScrollBarActionView; // the view whose bar is being tracked

/// Sends scroll message kind (26-32) on axis (0 vertical, 1 horizontal) to
/// the view's procedure; point is the target of kind 32 (null: 0,0), value
/// the tracking start value of kinds 30 and 31. Nothing for a null view.
void CXSendScrollMessageToView(View view, uint16_t kind, int16_t axis, const Point32 *point,
                               int32_t value);
/// Line and page scrolling of the current port's view, when the axis has a
/// bar or the view scrolls that axis itself.
void ScrollUp(int16_t axis);
void ScrollDown(int16_t axis);
void PageUp(int16_t axis);
void PageDown(int16_t axis);
/// The bar's current value becomes its tracking start value.
void CXDidThumbEvent(View view, int16_t axis);
/// Scrolls the main pane's visible pad start on axis by delta, clamped;
/// with setBar the bar's value follows.
void ScrollViewAxis(View view, int16_t axis, int32_t delta, uint8_t setBar);
/// Moves the content by dh, dv in the window (positive: down or right) and
/// draws what is exposed now.
void ScrollAndUpdateView32(View view, int32_t dh, int32_t dv);
void StdVwScrollMsg(View view, CXMessage *message);
void StdVwHStrucMsg(View view, CXMessage *message);
void StdVwMouseWheelMsg(View view, CXMessage *message);
/// The live action procedure during bar tracking.
void ScrollbarAction(ControlRef control, ControlPartCode part);
/// Sends kind 30 or 31 when the bar's value differs from its start value.
void ScrollThumb(View view, ScrollBar bar, uint16_t kind);
void SetScrollbarPane(ScrollBar bar, Pane pane);
Pane GetScrollbarPane(ScrollBar bar);

// DividedPanels.h - divided top-level panels: division and its removal, the size limits of a chain, relayout and the divider drag.
//
// A division cuts a strip of a fixed size off the start (top for axis 1,
// left for axis 0) of a top-level panel. The strip takes over the old
// panel's neighbour on the index of the division (0, the neighbour above,
// for axis 1; 1, the neighbour to the left, for axis 0) and becomes the old
// panel's neighbour there. Along a chain the size limits add up; across it
// the larger one wins. Sums are capped at kPanelSizeLimit.
#pragma once

#include "framework/window/Panels.h"

/// The largest size of a panel chain on either axis.
inline constexpr int16_t kPanelSizeLimit = 32000;
/// How far beyond the limits a divider drag may be released and still count.
inline constexpr int16_t kDividerSlop = 40;

/// Divides a top-level panel: the new panel takes the first size pixels
/// along axis. Null for a child panel or when memory runs out.
Panel DividePanel(Panel panel, int16_t size, uint8_t axis, const Rect *sizeLimits, uint32_t flags,
                  CXPanelMessageProc proc);
/// Removes a divided top-level panel; its space goes to the panel that
/// followed it across the divider. Child and undivided panels are ignored.
void DisposeDividedPanel(Panel panel);
/// The top-level panel whose neighbour on index is panel, or null.
Panel GetAdjacentPanel(Panel panel, int16_t index);
/// out = minimum (v, h), maximum (v, h) of the panel with its chain.
void MinMaxPanelSize(Panel panel, Rect *out);
/// Lays out the top-level panels: panel's right and bottom become the given
/// ones (the first top-level panel with the port size).
void SizePanel(Panel panel, int16_t right, int16_t bottom);
/// The divided size becomes size and the window is laid out again.
void ResizeDividedPanel(Panel panel, int16_t size);
/// The divider drag of a mouse-down on a divided panel's divider.
void CXResizePanel(Panel panel, CXMessage *message);
/// The extent (v, h) of the panel together with the panels before it.
Point PanelsSize(Panel panel);
/// sum + size, capped at kPanelSizeLimit.
int16_t AccumulateSize(int16_t sum, int16_t size);

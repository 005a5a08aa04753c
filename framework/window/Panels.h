// Panels.h - panels: the rectangular areas of a Carbon-level window, their nesting, visible regions, hit testing, message dispatch, update passes, frames and backgrounds.
//
// Every framework window has one top-level panel covering its port; the
// top-level panel can be divided into a chain of top-level panels
// (DividedPanels.h), and any panel can hold child panels. A panel may host
// one view (Views.h). Panels, views and panes are relocatable blocks reached
// through handles; none of them is ever resized, so a dereferenced record
// stays where it is for the block's life.
//
// Rules:
//  1. A panel's rect is in window (port) coordinates with bottom and right
//     inclusive: its structure region is the rect with bottom and right + 1.
//  2. Ids start at 1 and are never reused. Code that calls out to a panel,
//     view or control procedure and wants the panel afterwards looks it up
//     again with CXGetPanelFromId.
//  3. The visible region of every panel of a window is recomputed from the
//     top-level panel (CalcPanelVisRgn) after any change of the tree.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/Controls.h"
#include "carbon/QuickDraw.h"
#include "carbon/Regions.h"

struct CXWindow;  // the Carbon-level window record
struct CXMessage; // the Carbon-level message record
struct VXWindow;  // the framework's window record
struct CXBackgroundState;

typedef struct PanelRecord **Panel;
typedef struct ViewRecord **View;

/// The message procedure of a panel (CXDefaultPanelMessage by default).
typedef void (*CXPanelMessageProc)(Panel panel, CXMessage *message);

// A panel (AllocHandleClear from the default pool).
struct PanelRecord {
  CXPanelMessageProc proc; // called for every message sent to the panel
  CXWindow *window;        // the owning CX window
  Panel parent;            // null for a top-level panel
  Panel firstChild;        // head of the child list (new children go first)
  Panel nextSibling;       // next child of the parent, or next top-level panel
  Panel neighbourAbove;    // top-level panels: the panel directly above (index 0)
  Panel neighbourLeft;     // top-level panels: the panel directly left (index 1)
  View view;               // the hosted view, or null
  RgnHandle visRgn;        // what of the panel is visible in the window (CalcPanelVisRgn)
  Rect rect;               // window coordinates, bottom and right inclusive
  Rect requestedRect;      // child: rect relative to the parent's top-left;
                           // top-level: minimum (v, h) then maximum (v, h)
  Point viewOffset;        // added to the top and left of the hosted view's area
  int32_t id;              // from 1, never reused
  VXWindow *owner;         // the framework window that owns the panel
  uint32_t flags;          // kPanel... below
  int32_t dividedSize;     // divided panels: the extent along the axis, pixels
  RGBColor colour;         // white at creation
  int16_t frameWidth;      // 1 top-level and framed child, 2 double frame, else 0
  int16_t scrollBarWidth;  // the hosted view's scroll-bar width, pixels
  uint8_t axis;            // divided panels: 0 a strip at the left, 1 a strip at the top
};

// Panel flags.
inline constexpr uint32_t kPanelGrowBox = 0x2;           // the window has a grow box
inline constexpr uint32_t kPanelFramed = 0x8;            // a one-pixel frame is drawn
inline constexpr uint32_t kPanelDividerMoved0 = 0x10;    // top-level: the axis-0 divider just moved
inline constexpr uint32_t kPanelDividerMoved1 = 0x20;    // top-level: the axis-1 divider just moved
inline constexpr uint32_t kPanelEraseBackground = 0x40;  // the structure pass erases the panel
inline constexpr uint32_t kPanelOverlapsSiblings = 0x80; // earlier siblings are cut out of it
inline constexpr uint32_t kPanelDivided = 0x100;         // made by DividePanel
inline constexpr uint32_t kPanelDoubleFrame = 0x200;     // frame width 2 (theme list-box frame)
inline constexpr uint32_t kPanelHidden = 0x400;          // hidden
inline constexpr uint32_t kPanelChildrenOver = 0x800;    // children not subtracted, drawn after it
inline constexpr uint32_t kPanelContentChild = 0x1000;   // inside the parent view's content, scrolls
inline constexpr uint32_t kPanelNotHitTested = 0x2000;   // FindPanel passes over it

extern int32_t gNextPanelId; // ids given so far

// --- Creation and disposal ----------------------------------------------------------------

/// A cleared panel of window with its id, visible region, procedure (null:
/// CXDefaultPanelMessage), flags and white colour, linked nowhere yet. Null
/// when memory runs out (nothing is left behind).
Panel AllocPanel(CXWindow *window, uint32_t flags, CXPanelMessageProc proc);
/// The first top-level panel of a window: covers the port (top and left at
/// -1, so that its frame lies outside the port), becomes the window's
/// keyboard panel; sizeLimits holds the minimum (v, h) and maximum (v, h).
/// Null when memory runs out.
Panel NewPanel(CXWindow *window, const Rect *sizeLimits, uint32_t flags, CXPanelMessageProc proc);
/// A child panel at rect (relative to the parent's top-left), put first in
/// the parent's child list. Null when memory runs out.
Panel NewChildPanel(Panel parent, const Rect *rect, uint32_t flags, CXPanelMessageProc proc);
/// Disposes of the view and the visible region, removes the id, frees the
/// handle. The panel must be unlinked already.
void DestroyPanel(Panel panel);
/// Child panels only: hides, disposes of the children and the view, unlinks,
/// erases and invalidates what it covered; the parent takes over the
/// keyboard panel. A null or top-level panel is ignored.
void DisposeChildPanel(Panel panel);
/// Destroys every panel of a window (window destruction).
void KillPanels(CXWindow *window);

// --- Moving, sizing and visibility (child panels only) -----------------------------------------

void MoveChildPanel(Panel panel, int16_t left, int16_t top);
void SizeChildPanel(Panel panel, int16_t width, int16_t height);
void SetPanelVisibility(Panel panel, uint8_t show, uint8_t redraw);
void ShowPanel(Panel panel);
void HidePanel(Panel panel);
uint8_t IsPanelVisible(Panel panel);
/// The panel and all its ancestors shown, and with withWindow the Carbon
/// window visible too.
uint8_t IsPanelHierarchyVisible(Panel panel, uint8_t withWindow);

// --- Lookup and small operations ---------------------------------------------------------------

/// The panel with that id, or null when it is gone.
Panel CXGetPanelFromId(int32_t id);
Panel GetTopLevelPanel(Panel panel);
/// The panel under a window point (depth first, children before their
/// parent; panels with kPanelNotHitTested answer their parent), or null.
Panel FindPanel(Panel firstPanel, Point point);
/// Whether all bits of mask are set in the panel's flags.
uint8_t PanelInfo(Panel panel, uint32_t mask);
void SetKeyboardPanel(Panel panel);
/// The panel's visible region intersected with the window's, in a region
/// owned by this module (valid until the next call).
RgnHandle GetPanelVisIntersection(Panel panel);
/// Copies the visible region into region; unless selfOnly, adds those of all
/// shown descendants.
void GetPanelVisRgn(Panel panel, uint8_t selfOnly, RgnHandle region);
/// The structure region: empty when hidden, else the rect (+1), a child with
/// a frame width other than 1 inset by 1 - frame width.
void GetPanelStrucRgn(Panel panel, RgnHandle region);
/// The frame ring: the rect (+1) outset by the theme focus-ring outset minus
/// the rect. With a null region a new one is made. Answers the region.
RgnHandle CalcPanelFrameRgn(Panel panel, RgnHandle region);
/// Recomputes the visible regions of a panel list and their children;
/// accumulated (optional) gathers the regions of the panels that are not
/// content children.
void CalcPanelVisRgn(Panel panel, RgnHandle accumulated);
/// Recomputes every visible region of the window that holds panel.
void RecalcWindowVisRgns(Panel panel);
/// Places the children again after the panel moved or its view scrolled;
/// answers whether any child moved.
uint8_t AdjustChildPanels(Panel panel);
/// The scroll-bar width the panel's view uses.
int16_t CalcPanelScrollbarWidth(Panel panel);

// --- Messages and drawing ----------------------------------------------------------------------

/// Sends a copy of message to every panel of the sibling list and their
/// children (children first), surviving panels destroyed on the way.
void RecursivePanelDispatch(Panel firstPanel, const CXMessage *message, uint8_t skipHidden);
void CXDefaultPanelMessage(Panel panel, CXMessage *message);
/// Its parts: the structure pass (frame, background, the view's bars), the
/// content pass (the view's content in the panel's visible part), a click
/// in the content (found in a pane and delivered in pad coordinates, or as
/// a structure click), and every other kind (to the view; dropped without).
void StdPlDStrucMsg(Panel panel, CXMessage *message);
void StdPlDContMsg(Panel panel, CXMessage *message);
void StdPlHitContentMsg(Panel panel, CXMessage *message);
void StdPlOtherMsg(Panel panel, CXMessage *message);
/// The update passes: kind 21 (structure) or 22 (content) over the panels
/// whose visible regions meet updateRgn; force includes content children
/// and leaves the later siblings out.
void RecursePanelUpdates(Panel panel, RgnHandle updateRgn, RgnHandle work, CXMessage *message,
                         uint16_t kind, uint8_t force);
/// Draws a content child now (structure, then content).
void DrawContentChild(Panel panel);
void DrawPanelFrame(Panel panel, uint8_t active);
void DrawChildPanelFocusRing(Panel panel, ControlRef control, int16_t embedderKind, uint8_t draw);
/// Erases every panel's visible region with its background; with inUpdate
/// inside BeginUpdate and EndUpdate, keeping the update region.
void EraseBackground(CXWindow *window, uint8_t inUpdate);
void EraseBkgndRgn(Panel panel, RgnHandle region);
/// Applies the panel's background to the current port; with save the port's
/// state is captured first into state (allocated when null) and answered.
CXBackgroundState *SetBackgroundFromPanel(Panel panel, uint8_t save, CXBackgroundState *state);
/// Invalidates the part of rect (window coordinates) inside the panel's
/// visible region.
void InvalRectInPanel(Panel panel, const Rect *rect);

// Views.h - views and panes: the scrolling content area of a panel, its pad, scroll bars, split panes and default messages.
//
// A view owns its panel's scroll bars and a pad: a 32-bit virtual surface
// from 0,0 to (pad height, pad width). Its panes are window rectangles
// through which parts of the pad are seen: the main pane (alt view -1)
// always, and up to three split panes (alt views 0, 1, 2). A split on axis 1
// gives split pane 0, a strip at the top that shows the top of the pad and
// scrolls only horizontally; a split on axis 0 gives split pane 1, a strip at
// the left that scrolls only vertically; with both, split pane 2 is the
// corner. A pane's scroll origin added to a window point gives the pad
// point; it is the port origin while that pane is drawn (Focus.h).
#pragma once

#include "framework/window/Focus.h"

#include "carbon/Controls.h"
#include "carbon/ToolboxUtils.h"

struct CXMessage;
struct VXWindow;

typedef struct PanelRecord **Panel;
typedef struct ViewRecord **View;
typedef struct PaneRecord **Pane;
typedef struct ScrollBarRecord **ScrollBar;

/// The message procedure of a view (CXDefaultViewMessage by default).
typedef void (*CXViewMessageProc)(View view, CXMessage *message);
/// Called whenever a pane's visible pad rect moves (by dh, dv).
typedef void (*CXPaneOriginProc)(View view, Pane pane, int32_t dh, int32_t dv);

// One scroll bar of a view; the control's reference value.
struct ScrollBarRecord {
  ControlRef control; // the scroll bar (procID kControlScrollBarLiveProc)
  Pane pane;          // the pane the bar drives
  int32_t startValue; // the bar's value when tracking began
};

// A pane (AllocHandleClear).
struct PaneRecord {
  int32_t originV;       // visible pad top minus pane rect top
  int32_t originH;       // visible pad left minus pane rect left
  Rect rect;             // the pane in window coordinates (bottom, right exclusive)
  Rect32 padRect;        // the part of the pad seen in the pane; same size as rect
  ScrollBar vBar;        // the bar that drives the pane vertically (null: none)
  ScrollBar hBar;        // the bar that drives it horizontally (null: none)
  Pane nextBelow;        // the pane that follows on axis 1 (a strip cut off the top)
  Pane nextRight;        // the pane that follows on axis 0 (a strip cut off the left)
  int16_t index;         // -1 main pane, 0 to 2 split panes
};

// A view (AllocHandleClear).
struct ViewRecord {
  CXViewMessageProc proc;        // CXDefaultViewMessage by default
  CXPaneOriginProc paneOrigin;   // null: none
  Panel panel;                   // the hosting panel (its view field points back)
  RgnHandle extraClip;           // an extra clip in pad coordinates, or null
  RgnHandle viewRgn;             // the content rect as a region, window coordinates
  Rect viewRect;                 // a copy of the panel rect (bottom and right inclusive)
  Rect32 padRect;                // 0, 0, pad height, pad width
  Point margin;                  // always 0
  ScrollBar vBar;                // vertical scroll bar, or null
  ScrollBar hBar;                // horizontal scroll bar, or null
  Pane mainPane;                 // alt view -1
  Pane splitPanes[3];            // alt views 0, 1, 2 (null when absent)
  Pane hitPane;                  // the pane last hit by a click
  void *tooltips;                // the view's tooltip table, or null
  uint32_t flags;                // kView... below
  uint8_t splitValues[3];        // per split, the value it was made with
  uint8_t splitSet;              // bit 0 split pane 0, bit 1 split pane 1, bit 2 the corner
  VXWindow *window;              // the framework window that owns the view
  int32_t lineAmount;            // scroll step, pixels; 0 means 32
  int32_t pageAmount;            // 0: the visible extent less the line amount
  int16_t altView;               // current alt view; -1 the main pane
  int16_t padMargin;             // extra scrollable extent beyond the pad's bottom and right
  WindState textState;           // the view's saved text and pen state
  CXBackgroundState *background; // the theme background captured at creation
};

// View flags.
inline constexpr uint32_t kViewReserveVBar = 0x2;          // space of a vertical bar without one
inline constexpr uint32_t kViewReserveHBar = 0x4;          // space of a horizontal bar without one
inline constexpr uint32_t kViewVBar = 0x8;                 // vertical scroll bar
inline constexpr uint32_t kViewHBar = 0x20;                // horizontal scroll bar
inline constexpr uint32_t kViewGrowBox = 0x80;             // grow box
inline constexpr uint32_t kViewNoLiveThumb = 0x100;        // no live scrolling while dragging
inline constexpr uint32_t kViewVBarHidden = 0x200;         // vertical bar hidden
inline constexpr uint32_t kViewHBarHidden = 0x400;         // horizontal bar hidden
inline constexpr uint32_t kViewPinClicks = 0x1000;         // clicks pinned into the pad
inline constexpr uint32_t kViewSplitClicks = 0x200000;     // clicks in split panes reach the view
inline constexpr uint32_t kViewObscured = 0x400000;        // view region not wholly visible
inline constexpr uint32_t kViewStateFromPort = 0x4000000;  // creation: text state from the port
inline constexpr uint32_t kViewOwnVScroll = 0x8000000;     // vertical axis scrolled by the view itself
inline constexpr uint32_t kViewOwnHScroll = 0x10000000;    // horizontal axis scrolled by the view itself
inline constexpr uint32_t kViewKeepPortState = 0x20000000; // the port's state is not saved back
inline constexpr uint32_t kViewScrolled = 0x40000000;      // set whenever the view scrolled

/// The procID of the view's scroll bars (the live-feedback scroll bar).
inline constexpr int16_t kViewScrollBarProcID = 386;
/// A bar shorter than this is hidden and its place filled.
inline constexpr int16_t kViewMinBarLength = 48;

// --- Creation and disposal ----------------------------------------------------------------

/// A view on panel with a pad of padWidth x padHeight; flags as above (the
/// grow box is added when the panel has one or both bars are present).
/// Null when memory runs out.
View NewView(CXViewMessageProc proc, uint32_t flags, Panel panel, int32_t padWidth, int32_t padHeight);
/// Disposes of the bars, the panes, the regions and states and the view.
void DisposeView(View view);

// --- Pad and geometry ------------------------------------------------------------------------

void SetPadSize(View view, int32_t width, int32_t height, int16_t margin);
void SetSamePadSize(View view);
/// Refits the view to its panel's rect.
void FitView(View view, Panel panel);
/// The content rect and the bar rects (bars[0] vertical, bars[1] horizontal).
void CalcRects(View view, Rect *content, Rect bars[2]);
/// How far the bars overlap the view's edge: the platform's overlap as
/// start-up took it (1 on the Mac, whose theme gives 1 or nothing; 0 on
/// Windows, whose bars lie inside the client area); never negative.
int16_t ViewScrollBarOverlap();
/// The region of the shown bar rects, in the shared work region; inner
/// shrinks it by the overlap.
RgnHandle GetScrollBarsRgn(View view, uint8_t inner);
/// The part of a pane's visible pad rect that lies in the pad, in window
/// coordinates, into region (empty when the pane is absent).
void GetWindowRelativePadRgn(View view, int16_t altView, RgnHandle region);

// --- Panes and split panes ---------------------------------------------------------------------

int16_t GetAltView(View view);
/// Selects the pane that drawing and conversion use; a pane that exists
/// flags the panel as changed.
void SetAltView(View view, int16_t altView);
/// Adds a split on axis (1: a strip of size pixels at the top; 0: at the
/// left); nothing when that split exists.
void CreateAltView(View view, int16_t axis, int16_t size, uint8_t value);
/// Removes the split on axis; nothing when there is none.
void DisposeAltView(View view, int16_t axis);
/// The pane of an alt view (negative: the main pane), or null.
Pane GetThePaneList(View view, int16_t altView);
/// The last pane along the next-pane chain of an axis.
Pane LastPane(Pane pane, int16_t axis);
/// The pane rect moved to 0,0.
void MapPaneRect(Pane pane, Rect *out);
/// Moves a pane's visible pad rect, recomputes its scroll origin, flags the
/// panel as changed and calls the pane-origin procedure.
void OffsetPane32(View view, int16_t altView, int32_t dh, int32_t dv);
/// The pane holding a window point (main pane first, then 0, 1, 2), made the
/// current alt view; padPoint (optional) receives the pad point. Null when
/// no pane holds it.
Pane FindPane(View view, Point point, Point32 *padPoint);
/// Whether the pane is one of the view's panes.
uint8_t IsPaneInView(View view, Pane pane);
/// The view of window's panels that holds the pane, or null.
View IsPaneInWindow(CXWindow *window, Pane pane);
View PanesOwner(Pane pane);
/// The pane that follows pane on axis.
Pane PaneAdjacent(Pane pane, int16_t axis);

// --- Lookup ---------------------------------------------------------------------------------

/// The view of the window's current panel, or null.
View GetView(CXWindow *window);
/// The view of the current port's CX window, or null.
View GetTheView();
/// Whether all bits of mask are set in the view's flags.
uint8_t ViewInfo(View view, uint32_t mask);
ScrollBar GetViewScrollBar(View view, int16_t axis); // axis 0 vertical, 1 horizontal

// --- Invalidation and visibility -----------------------------------------------------------------

/// Validates (or with inval, invalidates) a rect in pad coordinates of the
/// current pane in the window's update region.
void CXValidViewRect(View view, const Rect32 *rect);
void CXInvalViewRect(View view, const Rect32 *rect);
/// Whether a rect in pad coordinates of the current pane meets both the
/// pane's visible pad rect and the port's visible region.
uint8_t RectIsVisible(View view, const Rect32 *rect);
void CXSynchControlBackground(View view);
void UpdateContentChildren(View view);

// --- Drawing and messages ------------------------------------------------------------------------

/// Draws the content: once per pane whose rect meets region (2, 1, 0, then
/// the main pane), each as the current alt view.
void CXDispatchDrawViewContent(View view, RgnHandle region, CXMessage *message);
void CXDefaultViewMessage(View view, CXMessage *message);
void StdVwActivateMsg(View view, CXMessage *message);
void StdVwDStrucMsg(View view, CXMessage *message);
void StdVwDContMsg(View view, CXMessage *message);
void StdVwCursorMsg(View view, CXMessage *message);
/// Draws the resize grip of a divided view's split bar into the top-left
/// 16 x 16 pixels of square, in port: the platform's picture of the grip
/// for the split axis (0 or 1), or a framed square when it has none.
void CXDrawResizeGrip(CGrafPtr port, const Rect &square, uint8_t axis);

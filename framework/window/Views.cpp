// Views.cpp - views and panes.
//
// Divisions: records and small lookups; creation and disposal; content and
// bar rects; pad size and refitting; panes and split panes; invalidation;
// content drawing and the default view messages.
#include "framework/window/Views.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Scrolling.h"
#include "framework/window/VXEvents.h"
#include "framework/window/WindowLookup.h"

#include "foundation/Memory.h"

#include "carbon/Cursors.h"
#include "carbon/MacWindows.h"
#include "carbon/Resources.h"

#include <cstring>
#include <initializer_list>

namespace {

// One region is shared by every call of GetScrollBarsRgn, made on first use and kept after that. A
// caller that needs the answer past the next call, or wants to change it, copies it first, as
// FitView and StdVwActivateMsg do.
RgnHandle gBarsRgn; // GetScrollBarsRgn's answer (the view code's work region)

constexpr RGBColor kOutsidePadGrey = {0x7070, 0x7070, 0x7070};
constexpr RGBColor kBlack = {0, 0, 0};
constexpr int16_t kPadBorderWidth = 2;
constexpr uint16_t kFirstOSXSystem = 0x1000;
constexpr int32_t kPadEndLimit = 0x7FFFFFFF;
// The split panes in drawing order, then the main pane.
constexpr int16_t kPaneOrder[4] = {2, 1, 0, -1};

ViewRecord &rec(View view) { return **view; }
PaneRecord &pane(Pane p) { return **p; }
PanelRecord &panelOf(View view) { return **rec(view).panel; }
CXWindow *windowOf(View view) { return panelOf(view).window; }

// Pins a 32-bit coordinate into QuickDraw's 16-bit range, so a pad edge far outside the window
// stays on its own side: 40000 becomes 32767 instead of wrapping to a negative number.
int16_t clamp16(int32_t value) {
  return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// Axis here is the scroll axis: 0 measures height, any other value width. The split axis of
// cutPane runs the other way round, so CreateAltView swaps the number before it asks.
int32_t paneExtent(Pane p, int16_t axis) {
  const Rect &r = pane(p).rect;
  return axis == 0 ? r.bottom - r.top : r.right - r.left;
}

// The control is made hidden with a zero range and carries the bar handle as its reference value.
// SetPadSize gives it a range later and StdVwDStrucMsg shows it. If the control fails, the record
// is freed, so no bar without a control gets out.
ScrollBar newBar(View view, const Rect *bounds) {
  ScrollBar bar = reinterpret_cast<ScrollBar>(AllocHandleClear(nullptr, sizeof(ScrollBarRecord)));
  if (!bar)
    return nullptr;
  static const unsigned char kNoTitle[1] = {0};
  (*bar)->control = NewControl(windowOf(view)->window, bounds, kNoTitle, false, 0, 0, 0,
                               kViewScrollBarProcID, bar);
  if (!(*bar)->control) {
    MemFree(reinterpret_cast<Handle>(bar));
    return nullptr;
  }
  return bar;
}

void disposeBar(ScrollBar bar) {
  if (!bar)
    return;
  // The control goes before the record because its reference value is the record's handle.
  if ((*bar)->control)
    DisposeControl((*bar)->control);
  MemFree(reinterpret_cast<Handle>(bar));
}

Pane newPane(int16_t index) {
  Pane p = reinterpret_cast<Pane>(AllocHandleClear(nullptr, sizeof(PaneRecord)));
  if (p)
    pane(p).index = index;
  return p;
}

void freePane(Pane p) {
  if (p)
    MemFree(reinterpret_cast<Handle>(p));
}

// Must follow each change to rect or padRect, since conversions read the stored origin. With a
// pane top of 20 showing the pad from row 300, originV is 280, and pad row 300 less 280 lands on
// window row 20.
void setOrigin(Pane p) {
  pane(p).originV = pane(p).padRect.top - pane(p).rect.top;
  pane(p).originH = pane(p).padRect.left - pane(p).rect.left;
}

// The visible pad rect keeps the pane rect's size.
void fitPadToRect(Pane p) {
  PaneRecord &r = pane(p);
  // The sum is made in 64 bits because a pad start near the 32-bit limit would overflow. From
  // 2147483600 with a pane 300 high the end is capped at 2147483647, and there the pad rect is
  // shorter than the pane.
  int64_t bottom = int64_t(r.padRect.top) + (r.rect.bottom - r.rect.top);
  int64_t right = int64_t(r.padRect.left) + (r.rect.right - r.rect.left);
  r.padRect.bottom = bottom > kPadEndLimit ? kPadEndLimit : int32_t(bottom);
  r.padRect.right = right > kPadEndLimit ? kPadEndLimit : int32_t(right);
}

// The union of every pane's window-relative pad region.
void allPadsRgn(View view, RgnHandle region) {
  SetEmptyRgn(region);
  RgnHandle one = GetScratchRgn();
  for (int16_t alt : kPaneOrder) {
    GetWindowRelativePadRgn(view, alt, one);
    UnionRgn(region, one, region);
  }
  ReleaseScratchRgn(one);
}

void invalWindowRect(View view, const Rect *r) { CXInvalidateWindowRect(windowOf(view), r); }

// The caller's region is itself narrowed to the panel's visible part, so pass one that may be
// changed, not the shared bars region.
void invalInPanel(View view, RgnHandle region) {
  SectRgn(region, panelOf(view).visRgn, region);
  CXInvalidateWindowRgn(windowOf(view), region);
}

// The bar strip rects of CalcRects, for the bars and reserved spaces shown.
bool showsVertical(const ViewRecord &v) {
  return (v.vBar || (v.flags & (kViewReserveVBar | kViewGrowBox))) && !(v.flags & kViewVBarHidden);
}
bool showsHorizontal(const ViewRecord &v) {
  return (v.hBar || (v.flags & (kViewReserveHBar | kViewGrowBox))) && !(v.flags & kViewHBarHidden);
}

// The control is hidden without drawing before it moves, so nothing is painted at the old or new
// place. It stays hidden until StdVwDStrucMsg shows it again.
void moveBar(ScrollBar bar, const Rect &r) {
  if (!bar)
    return;
  ControlRef control = (*bar)->control;
  (void)SetControlVisibility(control, false, false);
  SetControlBounds(control, &r);
}

// What a cut on one axis moves: the start and end edges of the pane and of
// its pad, the bar the strip keeps (it scrolls only along the cut) and the
// link to the pane that follows across the cut.
struct CutAxis {
  int16_t Rect::*start;       // top or left
  int16_t Rect::*end;         // bottom or right
  int32_t Rect32::*padStart;  // the pad's top or left
  int32_t Rect32::*padEnd;    // the pad's bottom or right
  ScrollBar PaneRecord::*bar; // hBar or vBar
  Pane PaneRecord::*next;     // nextBelow or nextRight
};
// The row number is the split axis, and it is also the scroll axis the strip keeps: a cut on 1
// takes the top edge and keeps hBar, a cut on 0 takes the left edge and keeps vBar.
constexpr CutAxis kCutAxes[2] = {
    {&Rect::left, &Rect::right, &Rect32::left, &Rect32::right, &PaneRecord::vBar, &PaneRecord::nextRight}, // 0
    {&Rect::top, &Rect::bottom, &Rect32::top, &Rect32::bottom, &PaneRecord::hBar, &PaneRecord::nextBelow}, // 1
};
// Any axis other than 1 counts as 0, the same choice CreateAltView and DisposeAltView make.
const CutAxis &cutAxis(int16_t axis) { return kCutAxes[axis == 1 ? 1 : 0]; }

// Splits: cut the strip of size pixels off the start of `from` on axis
// (1: the top, 0: the left) into a new pane of index.
Pane cutPane(Pane from, int16_t axis, int16_t size, int16_t index) {
  // The strip is allocated before `from` is touched, so a failure leaves the pane as it was.
  Pane strip = newPane(index);
  if (!strip)
    return nullptr;
  PaneRecord &f = pane(from);
  PaneRecord &s = pane(strip);
  const CutAxis &a = cutAxis(axis);
  s.rect = f.rect;
  s.padRect = f.padRect;
  s.rect.*a.end = int16_t(f.rect.*a.start + size);
  // The strip shows the pad from its start, wherever `from` was scrolled. A pane 0 to 300 showing
  // rows 500 to 800, cut at 80, gives a strip showing rows 0 to 80.
  s.padRect.*a.padStart = 0;
  s.*a.bar = f.*a.bar;
  f.rect.*a.start = s.rect.*a.end;
  // The start of the pad rect moves with the start of the pane, so what stays in view does not
  // shift. In that example `from` becomes 80 to 300 showing rows 580 to 800, and its origin is
  // still 500.
  f.padRect.*a.padStart += size;
  // The strip goes in directly behind `from` on the chain of this axis; joinPane takes it out by
  // the reverse step.
  s.*a.next = f.*a.next;
  f.*a.next = strip;
  fitPadToRect(strip);
  fitPadToRect(from);
  setOrigin(strip);
  setOrigin(from);
  return strip;
}

// Joins a strip back into the pane it was cut from.
void joinPane(View view, Pane into, Pane strip, int16_t axis) {
  PaneRecord &i = pane(into);
  const PaneRecord &s = pane(strip);
  const CutAxis &a = cutAxis(axis);
  i.rect.*a.start = s.rect.*a.start;
  // The far edge of the visible pad stays put and the start moves back to fill the strip's place.
  // A pane 100 to 400 showing rows 500 to 800 that takes in a strip of 100 shows rows 400 to 800.
  i.padRect.*a.padStart = i.padRect.*a.padEnd - (i.rect.*a.end - i.rect.*a.start);
  // Near the start of the pad there is too little to uncover: a start of 50 would go back to -50.
  // It is held at 0 and the end is worked out again from the pane size.
  if (i.padRect.*a.padStart < 0) {
    i.padRect.*a.padStart = 0;
    fitPadToRect(into);
  }
  i.*a.next = s.*a.next;
  setOrigin(into);
  // The view and the window may both remember the strip as the pane last hit. Both are pointed at
  // the surviving pane before the strip is freed, or they would keep a dead handle.
  if (rec(view).hitPane == strip)
    rec(view).hitPane = into;
  if (windowOf(view)->hitPane == strip)
    windowOf(view)->hitPane = into;
  invalWindowRect(view, &i.rect);
  freePane(strip);
}

} // namespace

// --- Lookup --------------------------------------------------------------------------------

View GetView(CXWindow *window) {
  if (!window || !window->currentPanel)
    return nullptr;
  return (*window->currentPanel)->view;
}

View GetTheView() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return GetView(GetCXWindowFromPort(port));
}

// A null view gives 0. A mask of several bits needs them all, and a mask of 0 is true for any
// view.
uint8_t ViewInfo(View view, uint32_t mask) { return view && (rec(view).flags & mask) == mask; }

ScrollBar GetViewScrollBar(View view, int16_t axis) { return axis == 0 ? rec(view).vBar : rec(view).hBar; }

// --- Creation and disposal ----------------------------------------------------------------

View NewView(CXViewMessageProc proc, uint32_t flags, Panel panel, int32_t padWidth, int32_t padHeight) {
  // The order matters: the record is tied to the panel, the flags and viewRect are settled,
  // CalcRects then gives the places of the bars and the main pane, and SetPadSize comes last
  // because it works on finished panes and bars.
  if (!panel)
    return nullptr;
  SetPanel(panel);
  View view = reinterpret_cast<View>(AllocHandleClear(nullptr, sizeof(ViewRecord)));
  if (!view)
    return nullptr;
  ViewRecord &v = rec(view);
  GrafPtr port = nullptr;
  GetPort(&port);
  InitWindState(&v.textState, (flags & kViewStateFromPort) ? port : nullptr);
  v.proc = proc ? proc : CXDefaultViewMessage;
  v.panel = panel;
  (*panel)->view = view;
  v.background = CXGetPortBackgroundState(port, nullptr);
  v.viewRgn = NewRgn();
  v.lineAmount = 16;
  v.altView = -1;
  // This flag only chooses where the text state comes from above, so it is not kept in the view.
  flags &= ~kViewStateFromPort;
  if (((*panel)->flags & kPanelGrowBox) || ((flags & kViewVBar) && (flags & kViewHBar)))
    flags |= kViewGrowBox;
  v.flags = flags;
  // CalcRects reads viewRect and flags, not the bar fields, which is why it can run before the
  // bars exist.
  v.viewRect = (*panel)->rect;
  Rect content, bars[2];
  CalcRects(view, &content, bars);
  v.mainPane = newPane(-1);
  // DisposeView copes with this half-built view: bars and panes still null are skipped, and the
  // panel's link back to the view is cleared.
  if (!v.viewRgn || !v.mainPane) {
    DisposeView(view);
    return nullptr;
  }
  if (flags & kViewHBar)
    v.hBar = newBar(view, &bars[1]);
  if (flags & kViewVBar)
    v.vBar = newBar(view, &bars[0]);
  PaneRecord &main = pane(v.mainPane);
  main.rect = content;
  // The main pane starts at the top left of the pad with the size of the content rect. The view's
  // own pad rect is still empty until SetPadSize at the end.
  main.padRect = Rect32{0, 0, content.bottom - content.top, content.right - content.left};
  main.vBar = v.vBar;
  main.hBar = v.hBar;
  setOrigin(v.mainPane);
  if (v.vBar)
    (*v.vBar)->pane = v.mainPane;
  if (v.hBar)
    (*v.hBar)->pane = v.mainPane;
  RectRgn(v.viewRgn, &content);
  RecalcWindowVisRgns(panel);
  v.hitPane = v.mainPane;
  // viewRect counts its bottom and right edge as inside, while QuickDraw rects leave them out, so
  // both grow by one to cover the last row and column.
  Rect whole = v.viewRect;
  ++whole.bottom;
  ++whole.right;
  invalWindowRect(view, &whole);
  FocusPads(windowOf(view));
  SetPadSize(view, padWidth, padHeight, 0);
  return view;
}

void DisposeView(View view) {
  if (!view)
    return;
  ViewRecord &v = rec(view);
  if (Panel panel = v.panel) {
    CXPanelChanged(panel);
    (*panel)->view = nullptr; // the port no longer prepares for it
  }
  // The scroll bar action finds its view through this global, so it must not outlive the view.
  if (gScrollBarActionView == view)
    gScrollBarActionView = nullptr;
  if (gCXReleaseQuartzContext)
    gCXReleaseQuartzContext();
  if (gVXControlCalls.releaseView)
    gVXControlCalls.releaseView(view);
  disposeBar(v.vBar);
  disposeBar(v.hBar);
  CXReleaseBackgroundState(v.background);
  FreeWindState(&v.textState);
  if (v.viewRgn)
    DisposeRgn(v.viewRgn);
  if (v.extraClip)
    DisposeRgn(v.extraClip);
  freePane(v.mainPane);
  for (Pane split : v.splitPanes)
    freePane(split);
  MemFree(reinterpret_cast<Handle>(view));
}

// --- Content and bar rects -------------------------------------------------------------------

int16_t ViewScrollBarOverlap() { return _mx.scrollBarOverlap > 0 ? _mx.scrollBarOverlap : 0; }

// With no offset, an overlap of 1, bars 16 wide and viewRect 0,0 to 100,200 (bottom, right), the
// content without bars is 1,1 to 100,200. With both bars the content ends at 85,185, the vertical
// bar spans columns 185 to 201 and the horizontal one rows 85 to 101.
void CalcRects(View view, Rect *content, Rect bars[2]) {
  const ViewRecord &v = rec(view);
  int16_t w = panelOf(view).scrollBarWidth;
  int16_t o = ViewScrollBarOverlap();
  Rect c = v.viewRect;
  ++c.top;
  ++c.left;
  // The rect grows by the overlap so the bars can be placed on the view's edge, and shrinks back
  // by the same amount below once their strips are taken.
  InsetRect(&c, int16_t(-o), int16_t(-o));
  c.top = int16_t(c.top + panelOf(view).viewOffset.v);
  c.left = int16_t(c.left + panelOf(view).viewOffset.h);
  Rect vBar = c, hBar = c;
  vBar.left = int16_t(c.right - w);
  hBar.top = int16_t(c.bottom - w);
  InsetRect(&c, o, o);
  // A grow box alone takes nothing from the content; a bar or a reserved space is needed, and it
  // must not be hidden.
  if ((v.flags & (kViewVBar | kViewReserveVBar | kViewGrowBox)) &&
      (v.flags & (kViewVBar | kViewReserveVBar)) && !(v.flags & kViewVBarHidden)) {
    c.right = vBar.left;
    // The other bar stops short to leave the corner square free, reaching in by the overlap so the
    // two frames share a line. In the example above it ends at column 186.
    hBar.right = int16_t(vBar.left + o);
  }
  if ((v.flags & (kViewHBar | kViewReserveHBar | kViewGrowBox)) &&
      (v.flags & (kViewHBar | kViewReserveHBar)) && !(v.flags & kViewHBarHidden)) {
    c.bottom = hBar.top;
    vBar.bottom = int16_t(hBar.top + o);
  }
  *content = c;
  bars[0] = vBar;
  bars[1] = hBar;
}

RgnHandle GetScrollBarsRgn(View view, uint8_t inner) {
  if (!gBarsRgn)
    gBarsRgn = NewRgn();
  SetEmptyRgn(gBarsRgn);
  Rect content, bars[2];
  CalcRects(view, &content, bars);
  const ViewRecord &v = rec(view);
  RgnHandle one = GetScratchRgn();
  // The flags are tested as well because showsVertical and showsHorizontal also answer true for a
  // grow box alone, which has no bar strip.
  bool shown[2] = {(v.flags & (kViewVBar | kViewReserveVBar)) && showsVertical(v),
                   (v.flags & (kViewHBar | kViewReserveHBar)) && showsHorizontal(v)};
  for (int axis = 0; axis < 2; ++axis)
    if (shown[axis]) {
      RectRgn(one, &bars[axis]);
      UnionRgn(gBarsRgn, one, gBarsRgn);
    }
  ReleaseScratchRgn(one);
  if (inner)
    InsetRgn(gBarsRgn, ViewScrollBarOverlap(), ViewScrollBarOverlap());
  return gBarsRgn;
}

void GetWindowRelativePadRgn(View view, int16_t altView, RgnHandle region) {
  SetEmptyRgn(region);
  Pane p = GetThePaneList(view, altView);
  if (!p)
    return;
  const Rect32 &pad = rec(view).padRect;
  const Rect32 &seen = pane(p).padRect;
  // The visible rect can reach past the pad when the pad is smaller than the pane, so the two are
  // intersected before the origin is taken off.
  Rect32 both = {seen.top > pad.top ? seen.top : pad.top, seen.left > pad.left ? seen.left : pad.left,
                 seen.bottom < pad.bottom ? seen.bottom : pad.bottom,
                 seen.right < pad.right ? seen.right : pad.right};
  if (both.bottom <= both.top || both.right <= both.left)
    return;
  Rect r = {clamp16(both.top - pane(p).originV), clamp16(both.left - pane(p).originH),
            clamp16(both.bottom - pane(p).originV), clamp16(both.right - pane(p).originH)};
  RectRgn(region, &r);
}

// --- Pad size and refitting ----------------------------------------------------------------------

void SetPadSize(View view, int32_t width, int32_t height, int16_t margin) {
  // The pad rect changes first, then each pane is pulled back inside it, and the bars are set last
  // from the final pane positions.
  ViewRecord &v = rec(view);
  RgnHandle before = GetScratchRgn();
  RgnHandle after = GetScratchRgn();
  allPadsRgn(view, before);
  v.padRect = Rect32{0, 0, height, width};
  v.padMargin = margin;
  allPadsRgn(view, after);
  // The exclusive or leaves just the area that changed between pad and outside. It is widened by 2
  // to take in the border StdVwDContMsg draws around the pad.
  XorRgn(before, after, after);
  if (!EmptyRgn(after)) {
    InsetRgn(after, -2, -2);
    invalInPanel(view, after);
  }
  ReleaseScratchRgn(after);
  ReleaseScratchRgn(before);

  for (int16_t axis = 0; axis < 2; ++axis) {
    int32_t extent = (axis == 0 ? height : width) + margin;
    for (int16_t alt : kPaneOrder) {
      Pane p = GetThePaneList(view, alt);
      if (!p)
        continue;
      int32_t size = paneExtent(p, axis);
      int32_t &start = axis == 0 ? pane(p).padRect.top : pane(p).padRect.left;
      int32_t &end = axis == 0 ? pane(p).padRect.bottom : pane(p).padRect.right;
      int32_t was = start;
      // A pane moves only when it shows more than the new extent holds. With an extent of 1000, a
      // pane 300 high showing 800 to 1100 goes back to 700 to 1000; one larger than the extent
      // starts at 0.
      if (extent < end)
        start = extent - size > 0 ? extent - size : 0;
      if (start < 0)
        start = 0;
      end = start + size;
      if (start != was)
        invalWindowRect(view, &pane(p).rect);
      // A move by 0,0 changes no coordinate but recomputes the origin, flags the panel and calls
      // the pane-origin procedure, which the direct writes to start and end have not done.
      OffsetPane32(view, alt, 0, 0);
    }
    uint32_t ownFlag = axis == 0 ? kViewOwnVScroll : kViewOwnHScroll;
    ScrollBar bar = GetViewScrollBar(view, axis);
    // A view that scrolls this axis itself sets its own bar range, so it is left alone here.
    if (bar && !(v.flags & ownFlag)) {
      int32_t mainSize = paneExtent(v.mainPane, axis);
      // The largest start position of the main pane: a height of 1000 with a margin of 20 and a
      // pane of 300 gives 720. A pad that fits gives 0.
      int32_t maximum = extent - mainSize > 0 ? extent - mainSize : 0;
      ControlRef control = (*bar)->control;
      Pane driven = (*bar)->pane ? (*bar)->pane : v.mainPane;
      // The maximum goes first because the Control Manager pins a value to the current range.
      SetControl32BitMaximum(control, maximum);
      SetControl32BitValue(control, axis == 0 ? pane(driven).padRect.top : pane(driven).padRect.left);
      SetControlViewSize(control, mainSize);
    }
  }
  if (panelOf(view).firstChild && AdjustChildPanels(v.panel))
    RecalcWindowVisRgns(v.panel);
  FocusPads(windowOf(view));
}

void SetSamePadSize(View view) {
  SetPadSize(view, rec(view).padRect.right, rec(view).padRect.bottom, rec(view).padMargin);
}

void FitView(View view, Panel panel) {
  ViewRecord &v = rec(view);
  if ((*panel)->flags & kPanelGrowBox)
    v.flags |= kViewGrowBox;
  const Rect &now = (*panel)->rect;
  // With an unchanged rect there is nothing to move; just the grow box flag and the focus are
  // brought up to date.
  if (!EqualRect(&now, &v.viewRect)) {
    Rect oldContent, oldBars[2];
    CalcRects(view, &oldContent, oldBars);
    RgnHandle oldBarsRgn = GetScratchRgn();
    // The old bar area has to be copied while viewRect still holds the old rect, and because the
    // call further down reuses the same region.
    CopyRgn(GetScrollBarsRgn(view, 0), oldBarsRgn);
    v.viewRect = now;
    Rect content, bars[2];
    CalcRects(view, &content, bars);
    int16_t dv = int16_t(content.top - oldContent.top), dh = int16_t(content.left - oldContent.left);
    for (int16_t alt : kPaneOrder)
      if (Pane p = GetThePaneList(view, alt)) {
        Rect &r = pane(p).rect;
        // Both tests compare with the old content rect, so they must come before the pane is
        // shifted. If the content bottom goes from 300 to 400, the main pane stretches to 400
        // while a top strip ending at 80 keeps its height.
        bool lastDown = r.bottom == oldContent.bottom, lastRight = r.right == oldContent.right;
        OffsetRect(&r, dh, dv);
        // The panes' far edges follow the content rect.
        if (lastDown)
          r.bottom = content.bottom;
        if (lastRight)
          r.right = content.right;
        fitPadToRect(p);
        setOrigin(p);
      }
    moveBar(v.vBar, bars[0]);
    moveBar(v.hBar, bars[1]);
    RectRgn(v.viewRgn, &content);
    UnionRgn(oldBarsRgn, GetScrollBarsRgn(view, 0), oldBarsRgn);
    invalInPanel(view, oldBarsRgn);
    ReleaseScratchRgn(oldBarsRgn);
    // A larger pane may now reach past the pad, so the old size is applied again to pull panes
    // back and reset the bar ranges.
    SetSamePadSize(view);
  }
  FocusPads(windowOf(view));
}

// --- Panes and split panes -----------------------------------------------------------------------

int16_t GetAltView(View view) { return rec(view).altView; }

// The number is stored even when no such pane exists. Drawing and invalidation then find no pane
// and do nothing.
void SetAltView(View view, int16_t altView) {
  if (!view)
    return;
  rec(view).altView = altView;
  if (GetThePaneList(view, altView))
    CXPanelChanged(rec(view).panel);
}

// Just -1 and 0 to 2 name a pane; any other number gives null, as does an absent split.
Pane GetThePaneList(View view, int16_t altView) {
  if (!view)
    return nullptr;
  if (altView == -1)
    return rec(view).mainPane;
  if (altView >= 0 && altView <= 2)
    return rec(view).splitPanes[altView];
  return nullptr;
}

Pane LastPane(Pane p, int16_t axis) {
  while (p) {
    Pane next = pane(p).*cutAxis(axis).next;
    if (!next)
      break;
    p = next;
  }
  return p;
}

void MapPaneRect(Pane p, Rect *out) {
  *out = pane(p).rect;
  OffsetRect(out, int16_t(-out->left), int16_t(-out->top));
}

// No limits are applied: the caller keeps the rect within the pad. The procedure is called last,
// so it sees the new position and origin.
void OffsetPane32(View view, int16_t altView, int32_t dh, int32_t dv) {
  Pane p = GetThePaneList(view, altView);
  if (!p)
    return;
  Rect32 &pad = pane(p).padRect;
  pad.top += dv;
  pad.bottom += dv;
  pad.left += dh;
  pad.right += dh;
  setOrigin(p);
  CXPanelChanged(rec(view).panel);
  if (rec(view).paneOrigin)
    rec(view).paneOrigin(view, p, dh, dv);
}

void CreateAltView(View view, int16_t axis, int16_t size, uint8_t value) {
  ViewRecord &v = rec(view);
  // Split axis 1 uses bit 1 and slot 0, axis 0 uses bit 2 and slot 1. Bit 4 and slot 2 belong to
  // the corner.
  uint8_t bit = axis == 1 ? 1 : 2;
  // The main pane must be larger than the strip, so at least one pixel of it is left after the
  // cut.
  if ((v.splitSet & bit) || size <= 0 || paneExtent(v.mainPane, axis == 1 ? 0 : 1) <= size)
    return;
  FocusGuard keep;
  int16_t index = axis == 1 ? 0 : 1;
  Pane strip = cutPane(v.mainPane, axis, size, index);
  if (!strip)
    return;
  v.splitPanes[index] = strip;
  v.splitSet |= bit;
  v.splitValues[index] = value;
  // The strip on the other axis is cut too; its start is the corner.
  if (Pane other = v.splitPanes[1 - index]) {
    // The existing strip is cut at the same size so its edges line up with the main pane. With a
    // left strip 40 wide, a top split of 80 leaves a corner 40 wide and 80 high, and the left
    // strip starts below it.
    Pane corner = cutPane(other, axis, size, 2);
    if (corner) {
      // cutPane hands on one bar, but the corner stays at the pad's top left and scrolls on
      // neither axis.
      pane(corner).vBar = nullptr;
      pane(corner).hBar = nullptr;
      v.splitPanes[2] = corner;
      v.splitSet |= 4;
      v.splitValues[2] = value;
    }
  }
  invalWindowRect(view, &pane(strip).rect);
  SetSamePadSize(view);
  v.altView = -1;
  CXPanelChanged(v.panel);
}

void DisposeAltView(View view, int16_t axis) {
  ViewRecord &v = rec(view);
  uint8_t bit = axis == 1 ? 1 : 2;
  if (!(v.splitSet & bit))
    return;
  FocusGuard keep;
  int16_t index = axis == 1 ? 0 : 1;
  Pane strip = v.splitPanes[index];
  // The slot is emptied before joinPane frees the strip, so no lookup can return the dead pane.
  v.splitPanes[index] = nullptr;
  v.splitValues[index] = 0;
  v.splitSet &= uint8_t(~bit);
  joinPane(view, v.mainPane, strip, axis);
  if (Pane corner = v.splitPanes[2]) {
    v.splitPanes[2] = nullptr;
    v.splitValues[2] = 0;
    v.splitSet &= uint8_t(~4);
    // The corner lies at the start of the remaining strip, which takes its space back just as the
    // main pane did above.
    joinPane(view, v.splitPanes[1 - index], corner, axis);
  }
  SetSamePadSize(view);
  v.altView = -1;
  CXPanelChanged(v.panel);
}

// A hit also changes the view's current pane, so later drawing and conversion refer to the pane
// found. A miss leaves the current pane as it was.
Pane FindPane(View view, Point point, Point32 *padPoint) {
  static const int16_t kHitOrder[4] = {-1, 0, 1, 2};
  for (int16_t alt : kHitOrder) {
    Pane p = GetThePaneList(view, alt);
    if (!p || !PtInRect(point, &pane(p).rect))
      continue;
    // The pin rect is passed only for views with kViewPinClicks, and is the whole pad, not the
    // part the pane shows.
    SetAltView(view, alt);
    if (padPoint)
      CXLocalToPanesPad(p, point, (rec(view).flags & kViewPinClicks) ? &rec(view).padRect : nullptr,
                        nullptr, padPoint);
    return p;
  }
  return nullptr;
}

uint8_t IsPaneInView(View view, Pane p) {
  if (!view || !p)
    return 0;
  for (int16_t alt : kPaneOrder)
    if (GetThePaneList(view, alt) == p)
      return 1;
  return 0;
}

View IsPaneInWindow(CXWindow *window, Pane p) {
  // Each panel is tested before its children and its children before its next sibling, so nested
  // panels are covered too.
  struct Walk {
    static View find(Panel panel, Pane p) {
      for (; panel; panel = (*panel)->nextSibling) {
        if (IsPaneInView((*panel)->view, p))
          return (*panel)->view;
        if (View inner = find((*panel)->firstChild, p))
          return inner;
      }
      return nullptr;
    }
  };
  return window ? Walk::find(window->topPanels, p) : nullptr;
}

View PanesOwner(Pane p) {
  for (CXWindow *window = _mx.windowList; window; window = window->next)
    if (View view = IsPaneInWindow(window, p))
      return view;
  return nullptr;
}

Pane PaneAdjacent(Pane p, int16_t axis) {
  if (!p)
    return nullptr;
  return pane(p).*cutAxis(axis).next;
}

// --- Invalidation and visibility -----------------------------------------------------------------

namespace {

// The rect (pad coordinates of the current pane) in window coordinates,
// within the pane and the panel's visible region; false when nothing is left.
bool viewRectRgn(View view, const Rect32 *rect, RgnHandle region) {
  // The current alt view decides which pane the rect is measured against, so callers select it
  // first. On an early false the region is not set and must not be used.
  Pane p = GetThePaneList(view, rec(view).altView);
  if (!p || !rect)
    return false;
  const Rect32 &seen = pane(p).padRect;
  Rect32 both = {rect->top > seen.top ? rect->top : seen.top,
                 rect->left > seen.left ? rect->left : seen.left,
                 rect->bottom < seen.bottom ? rect->bottom : seen.bottom,
                 rect->right < seen.right ? rect->right : seen.right};
  if (both.bottom <= both.top || both.right <= both.left)
    return false;
  Rect r = {clamp16(both.top - pane(p).originV), clamp16(both.left - pane(p).originH),
            clamp16(both.bottom - pane(p).originV), clamp16(both.right - pane(p).originH)};
  RectRgn(region, &r);
  SectRgn(region, panelOf(view).visRgn, region);
  return !EmptyRgn(region);
}

} // namespace

void CXValidViewRect(View view, const Rect32 *rect) {
  RgnHandle region = GetScratchRgn();
  if (viewRectRgn(view, rect, region))
    CXValidateWindowRgn(windowOf(view), region);
  ReleaseScratchRgn(region);
}

void CXInvalViewRect(View view, const Rect32 *rect) {
  RgnHandle region = GetScratchRgn();
  if (viewRectRgn(view, rect, region))
    CXInvalidateWindowRgn(windowOf(view), region);
  ReleaseScratchRgn(region);
}

// The window's visible region is taken in as a further step, since the panel's visible region
// alone does not settle the answer.
uint8_t RectIsVisible(View view, const Rect32 *rect) {
  RgnHandle region = GetScratchRgn();
  RgnHandle vis = GetScratchRgn();
  bool visible = viewRectRgn(view, rect, region);
  if (visible) {
    (void)CXGetWindowVisRgn(windowOf(view), vis);
    SectRgn(region, vis, region);
    visible = !EmptyRgn(region);
  }
  ReleaseScratchRgn(vis);
  ReleaseScratchRgn(region);
  return visible;
}

void CXSynchControlBackground(View view) {
  rec(view).background = CXGetPortBackgroundState(windowOf(view)->port, rec(view).background);
}

void UpdateContentChildren(View view) {
  Panel panel = rec(view).panel;
  // Ids are gathered before anything is drawn because drawing may change or remove panels. Looking
  // each one up again skips those that have gone instead of following a dead sibling link.
  int32_t ids[64];
  int count = 0;
  for (Panel child = (*panel)->firstChild; child && count < 64; child = (*child)->nextSibling)
    if (((*child)->flags & kPanelContentChild) && !((*child)->flags & kPanelHidden))
      ids[count++] = (*child)->id;
  for (int i = 0; i < count; ++i)
    if (Panel child = CXGetPanelFromId(ids[i]))
      DrawContentChild(child);
}

// --- Content drawing and default messages --------------------------------------------------------

void CXDispatchDrawViewContent(View view, RgnHandle region, CXMessage *message) {
  Panel panel = rec(view).panel;
  // The id is kept because the procedure may dispose of the panel or the view; the handles are
  // followed only after the id still finds a panel.
  int32_t panelId = (*panel)->id;
  SetPanel(panel);
  int16_t previous = rec(view).altView;
  // Without splits the procedure gets the caller's own message once, with no test against region
  // and with the alt view left as it is.
  if (!rec(view).splitSet) {
    rec(view).proc(view, message);
  } else {
    for (int16_t alt : kPaneOrder) {
      if (!CXGetPanelFromId(panelId) || (*panel)->view != view)
        return; // the view went while drawing
      Pane p = GetThePaneList(view, alt);
      if (!p || !RectInRgn(&pane(p).rect, region))
        continue;
      SetAltView(view, alt);
      // Each pane gets a fresh copy, so changes the procedure makes to the message do not reach
      // the next pane.
      CXMessage copy = *message;
      rec(view).proc(view, &copy);
    }
  }
  // The caller's choice of pane is put back, provided the view still belongs to the panel.
  if (CXGetPanelFromId(panelId) && (*panel)->view == view)
    SetAltView(view, previous);
}

// Message kinds not listed are ignored, so a custom procedure can pass on whatever it does not
// handle.
void CXDefaultViewMessage(View view, CXMessage *message) {
  switch (message->kind) {
  case kCXMsgActivate:
    StdVwActivateMsg(view, message);
    break;
  case kCXMsgDrawStructure:
    StdVwDStrucMsg(view, message);
    break;
  case kCXMsgDrawContent:
    StdVwDContMsg(view, message);
    break;
  case kCXMsgHitStructure:
    StdVwHStrucMsg(view, message);
    break;
  case kCXMsgLineUp:
  case kCXMsgLineDown:
  case kCXMsgPageUp:
  case kCXMsgPageDown:
  case kCXMsgThumb:
  case kCXMsgLiveThumb:
  case kCXMsgScrollTo:
    StdVwScrollMsg(view, message);
    break;
  case kCXMsgCursor:
    StdVwCursorMsg(view, message);
    break;
  case kCXMsgWheel:
    StdVwMouseWheelMsg(view, message);
    break;
  default:
    break;
  }
}

// Nothing is drawn here. The bars are hidden and their area invalidated, and the next structure
// drawing shows them in the state that fits the window.
void StdVwActivateMsg(View view, CXMessage *) {
  RgnHandle bars = GetScratchRgn();
  CopyRgn(GetScrollBarsRgn(view, 0), bars);
  invalInPanel(view, bars);
  ReleaseScratchRgn(bars);
  for (ScrollBar bar : {rec(view).vBar, rec(view).hBar})
    if (bar)
      (void)SetControlVisibility((*bar)->control, false, false);
}

void StdVwDStrucMsg(View view, CXMessage *) {
  ViewRecord &v = rec(view);
  CXWindow *window = windowOf(view);
  FocusScrollBars(view);
  bool hilited = (window->window && IsWindowHilited(window->window)) ||
                 (window->flags & kCXWindowAlwaysActive);
  bool osx = _mx.systemVersion >= kFirstOSXSystem;
  // From the OS X system version on, bars of inactive windows are still drawn as controls, only
  // deactivated. Earlier systems show them in active windows and a framed white strip otherwise.
  bool asControls = osx || hilited;
  Rect content, bars[2];
  CalcRects(view, &content, bars);
  if (asControls) {
    if (!osx)
      FrameRgn(GetScrollBarsRgn(view, 0));
    const uint32_t hiddenFlag[2] = {kViewVBarHidden, kViewHBarHidden};
    const uint32_t reserveFlag[2] = {kViewReserveVBar, kViewReserveHBar};
    ScrollBar barOf[2] = {v.vBar, v.hBar};
    for (int axis = 0; axis < 2; ++axis) {
      if (v.flags & hiddenFlag[axis])
        continue;
      Rect r = bars[axis];
      if (!barOf[axis]) {
        // A reserved space has no control, so it is painted as an empty framed box to cover what
        // was there.
        if (v.flags & reserveFlag[axis]) {
          FillRect(&r, &_mx.white);
          FrameRect(&r);
        }
        continue;
      }
      ControlRef control = (*barOf[axis])->control;
      int16_t length = axis == 0 ? r.bottom - r.top : r.right - r.left;
      if (length < kViewMinBarLength) {
        (void)SetControlVisibility(control, false, false);
        InsetRect(&r, ViewScrollBarOverlap(), ViewScrollBarOverlap());
        FillRect(&r, &_mx.white);
        continue;
      }
      // The control is hidden while its active state changes, so the change itself does not draw.
      // It is then shown without drawing and painted once by Draw1Control.
      if (bool(IsControlActive(control)) != hilited) {
        (void)SetControlVisibility(control, false, false);
        (void)(hilited ? ActivateControl(control) : DeactivateControl(control));
      }
      (void)SetControlVisibility(control, true, false);
      Draw1Control(control);
    }
  } else {
    FillRgn(GetScrollBarsRgn(view, 0), &_mx.white);
    FrameRgn(GetScrollBarsRgn(view, 0));
  }
  Panel panel = v.panel;
  if (panel != window->topPanels && (v.flags & kViewGrowBox)) {
    int16_t w = (*panel)->scrollBarWidth;
    // The one added turns the inclusive edge of viewRect into an exclusive one: a bottom of 100
    // and a width of 16 give rows 85 to 101.
    Rect square = {int16_t(v.viewRect.bottom + 1 - w), int16_t(v.viewRect.right + 1 - w),
                   int16_t(v.viewRect.bottom + 1), int16_t(v.viewRect.right + 1)};
    if (((*panel)->flags & kPanelGrowBox) && asControls) {
      CXDrawResizeGrip(windowOf(view)->port, square, (*panel)->axis);
    } else {
      FrameRect(&square);
      InsetRect(&square, 1, 1);
      FillRect(&square, &_mx.white);
    }
  }
  FocusPads(window);
}

void StdVwDContMsg(View view, CXMessage *message) {
  ViewRecord &v = rec(view);
  Pane p = GetThePaneList(view, v.altView);
  if (!p)
    return;
  Panel panel = v.panel;
  CXWindow *window = windowOf(view);
  (void)FocusWindow(window, panel);
  RgnHandle pad = GetScratchRgn();
  RgnHandle outside = GetScratchRgn();
  GetWindowRelativePadRgn(view, v.altView, pad);
  // Bit 0 of the modifiers leaves the pad's background unerased; the area outside the pad is
  // painted either way.
  if (!(message->modifiers & 1))
    EraseBkgndRgn(panel, pad);
  RectRgn(outside, &pane(p).rect);
  // What remains is the part of the pane beyond the pad, empty when the pad fills the pane.
  DiffRgn(outside, pad, outside);
  SectRgn(outside, (*panel)->visRgn, outside);
  if (!EmptyRgn(outside)) {
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&kOutsidePadGrey);
    PaintRgn(outside);
    // The border surrounds the union of all panes' pads, so no line appears between split panes,
    // and it is left to the main pane's turn.
    if (v.altView == -1) {
      RgnHandle border = GetScratchRgn();
      allPadsRgn(view, border);
      // FrameRgn draws inside its region. Widening by the pen size puts the 2-pixel line just
      // outside the pad, and the clip to `outside` keeps it off the content.
      InsetRgn(border, -kPadBorderWidth, -kPadBorderWidth);
      SetClip(outside);
      RGBForeColor(&kBlack);
      PenSize(kPadBorderWidth, kPadBorderWidth);
      FrameRgn(border);
      PenNormal();
      SetClip((*panel)->visRgn);
      ReleaseScratchRgn(border);
    }
    RGBForeColor(&fore);
  }
  ReleaseScratchRgn(outside);
  ReleaseScratchRgn(pad);
  FocusPads(window);
}

void StdVwCursorMsg(View view, CXMessage *message) {
  // The tooltip hook is optional and runs first; the arrow is set whether or not it is there.
  if (gVXControlCalls.enterToolTip)
    gVXControlCalls.enterToolTip(view, message);
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
}

// DividedPanels.cpp - division of top-level panels, size limits, relayout and the divider drag.
//
// Index 0 is the neighbour above (a division on axis 1 cuts a strip off the
// top), index 1 the neighbour to the left (axis 0 cuts one off the left).
// Size limits are {minimum v, minimum h, maximum v, maximum h} in a Rect:
// top, left, bottom, right.
#include "framework/window/DividedPanels.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Focus.h"
#include "framework/window/Views.h"

#include "carbon/MacWindows.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Keeps a window's top-level panels in a list whose members point to a neighbour above and one to
// the left, and derives their rects from those links and the stored strip sizes. Dividing a panel
// cuts a strip off it and relinks both; removing the strip hands its links and space on. A divider
// drag becomes a new strip size, after which layout starts at the first panel of the list with the
// port size and recurses towards the top left. Views, child panels and visible regions are brought
// up to date after the rects, because they depend on them.
constexpr int16_t kMinimumPanelSide = 4;
constexpr int16_t kBarArrowsLength = 52; // room for a bar's arrows
constexpr int16_t kHBarMinimumWidth = 48;
constexpr uint32_t kDividerMovedFlags = kPanelDividerMoved0 | kPanelDividerMoved1;
constexpr SInt32 kDragOutside = SInt32(0x80008000);

PanelRecord &rec(Panel panel) { return **panel; }

int16_t indexOfAxis(uint8_t axis) { return axis == 1 ? 0 : 1; }

Panel &neighbour(Panel panel, int16_t index) {
  return index == 0 ? rec(panel).neighbourAbove : rec(panel).neighbourLeft;
}

// The start and end coordinate of a rect on an index (0 vertical, 1 horizontal).
int16_t &startOf(Rect &r, int16_t index) { return index == 0 ? r.top : r.left; }
int16_t &endOf(Rect &r, int16_t index) { return index == 0 ? r.bottom : r.right; }
int16_t &minOf(Rect &limits, int16_t index) { return index == 0 ? limits.top : limits.left; }
int16_t &maxOf(Rect &limits, int16_t index) { return index == 0 ? limits.bottom : limits.right; }

// The panel's own limits, without its neighbours.
Rect ownLimits(Panel panel) {
  // With both bars and a bar width of 15 the minimum is 52 + 15 = 67 high and 15 + 4 + 48 = 67
  // wide. The vertical bar assigns its values while the horizontal bar adds to them, so the order
  // of the two tests matters.
  Rect limits = {kMinimumPanelSide, kMinimumPanelSide, 0, 0};
  if (View view = rec(panel).view) {
    uint32_t flags = (*view)->flags;
    int16_t w = rec(panel).scrollBarWidth;
    if (flags & kViewVBar) {
      limits.top = kBarArrowsLength;
      limits.left = int16_t(w + 4);
    }
    if (flags & kViewHBar) {
      limits.top = int16_t(limits.top + w);
      limits.left = int16_t(limits.left + kHBarMinimumWidth);
    }
    // The grow box adds a bar's width on a side where no bar is shown or reserved.
    if (flags & kViewGrowBox) {
      if (!(flags & (kViewVBar | kViewReserveVBar)))
        limits.left = int16_t(limits.left + w);
      if (!(flags & (kViewHBar | kViewReserveHBar)))
        limits.top = int16_t(limits.top + w);
    }
  }
  // Requested limits can raise the minimums but not lower them; the maximums are taken over
  // unchanged, 0 included.
  const Rect &requested = rec(panel).requestedRect;
  limits.top = std::max(limits.top, requested.top);
  limits.left = std::max(limits.left, requested.left);
  limits.bottom = requested.bottom;
  limits.right = requested.right;
  return limits;
}

void invalRect(Panel panel, const Rect &r) { CXInvalidateWindowRect(rec(panel).window, &r); }

Rect outerRect(Panel panel) {
  Rect r = rec(panel).rect;
  ++r.bottom;
  ++r.right;
  return r;
}

// The relayout of one panel's rect; see SizePanel.
void layOut(Panel panel, int16_t right, int16_t bottom) {
  PanelRecord &p = rec(panel);
  Rect old = p.rect;
  Rect now = p.rect;
  Rect limits;
  // These limits count the panel together with the chain before it, so they compare with
  // coordinates measured from the port's origin, not with the panel's own length.
  MinMaxPanelSize(panel, &limits);
  for (int16_t index : {int16_t(1), int16_t(0)}) {
    int16_t end = index == 1 ? right : bottom;
    int16_t &start = startOf(now, index);
    if (Panel n = neighbour(panel, index)) {
      // The start comes from the stored sizes, not from the current rects, so a strip squeezed in
      // a small window regains its size once there is room.
      int32_t sum = 0;
      for (Panel c = n; c; c = neighbour(c, index))
        sum += rec(c).dividedSize;
      Rect nLimits;
      MinMaxPanelSize(n, &nLimits);
      int16_t nMin = minOf(nLimits, index);
      start = int16_t(std::max<int32_t>(std::min<int32_t>(sum, kPanelSizeLimit), nMin));
      // When this panel is the one found after n, its limits already contain n's minimum, which is
      // taken out again to leave the panel's own. With right = 100, a sum of 50, n's minimum 4 and
      // limits of 71, the 50 pixels left are fewer than 67, so start becomes 4 + 100 - 71 = 33.
      int16_t m = GetAdjacentPanel(n, index) == panel ? nMin : 0;
      if (end - start < minOf(limits, index) - m)
        start = int16_t(m + end - minOf(limits, index));
    }
    endOf(now, index) = std::max(end, minOf(limits, index));
  }
  p.rect = now;

  // What the panel now covers and did not, shifted by one pixel along an
  // axis whose divider just moved.
  int16_t dh = (p.flags & kPanelDividerMoved0) ? 1 : 0;
  int16_t dv = (p.flags & kPanelDividerMoved1) ? 1 : 0;
  RgnHandle before = GetScratchRgn();
  RgnHandle after = GetScratchRgn();
  Rect oldOuter = old;
  ++oldOuter.bottom;
  ++oldOuter.right;
  OffsetRect(&oldOuter, dh, dv);
  RectRgn(before, &oldOuter);
  Rect newOuter = outerRect(panel);
  // With the top left corner in place the old contents stay valid and just the newly covered part
  // and the scroll bars are invalidated. Otherwise the contents shift, so both old and new areas
  // are invalidated and the background is erased.
  if (old.top == now.top && old.left == now.left) {
    RectRgn(after, &newOuter);
    DiffRgn(after, before, after);
    if (p.view)
      UnionRgn(after, GetScrollBarsRgn(p.view, 0), after);
    CXInvalidateWindowRgn(p.window, after);
  } else {
    CXInvalidateWindowRgn(p.window, before);
    invalRect(panel, newOuter);
    RectRgn(after, &newOuter);
    FocusGuard keep;
    (void)FocusWindow(p.window, nullptr);
    EraseBkgndRgn(panel, after);
  }
  ReleaseScratchRgn(after);
  ReleaseScratchRgn(before);

  // A neighbour ends where this panel now starts, so its layout must follow the assignment of
  // p.rect. Its other end is passed on by the one panel GetAdjacentPanel finds for it; a second
  // panel sharing that neighbour leaves that end alone.
  if (Panel left = p.neighbourLeft)
    layOut(left, p.rect.left, GetAdjacentPanel(left, 1) == panel ? bottom : rec(left).rect.bottom);
  if (Panel above = p.neighbourAbove)
    layOut(above, GetAdjacentPanel(above, 0) == panel ? right : rec(above).rect.right, p.rect.top);
}

Point portSize(CXWindow *window) {
  Rect bounds = {0, 0, 0, 0};
  // Just the size is used, so global bounds and the fallback's port bounds serve equally well.
  if (GetWindowBounds(window->window, kWindowGlobalPortRgn, &bounds) != noErr)
    GetPortBounds(window->port, &bounds);
  return Point{int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left)};
}

} // namespace

Panel GetAdjacentPanel(Panel panel, int16_t index) {
  // A null panel would otherwise match the first panel that has no neighbour on this index.
  if (!panel)
    return nullptr;
  for (Panel top = rec(panel).window->topPanels; top; top = rec(top).nextSibling)
    if (neighbour(top, index) == panel)
      return top;
  return nullptr;
}

int16_t AccumulateSize(int16_t sum, int16_t size) {
  // The sum is formed in 32 bits: 20000 + 20000 gives 32000 here, where 16 bits would wrap to
  // -25536.
  return int16_t(std::min<int32_t>(int32_t(sum) + size, kPanelSizeLimit));
}

void MinMaxPanelSize(Panel panel, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  if (!panel)
    return;
  if (rec(panel).parent) {
    *out = Rect{0, 0, kPanelSizeLimit, kPanelSizeLimit};
    return;
  }
  Rect own = ownLimits(panel);
  for (int16_t j : {int16_t(1), int16_t(0)}) {
    int16_t i = int16_t(1 - j);
    Rect chain = {0, 0, 0, 0};
    if (Panel n = neighbour(panel, j)) {
      // A neighbour shared with the panel that follows across the other
      // axis is counted there, not twice.
      Panel next = GetAdjacentPanel(panel, i);
      if (!(next && neighbour(next, j) == n))
        MinMaxPanelSize(n, &chain);
    }
    // Own limits add up along j, while the chain's other coordinate enters the maximum below
    // unchanged. A panel needing 67 by 67 beside a left neighbour needing 100 high and 4 wide
    // yields 100 high and 71 wide.
    minOf(chain, j) = AccumulateSize(minOf(chain, j), minOf(own, j));
    maxOf(chain, j) = AccumulateSize(maxOf(chain, j), maxOf(own, j));
    out->top = std::max(out->top, chain.top);
    out->left = std::max(out->left, chain.left);
    out->bottom = std::max(out->bottom, chain.bottom);
    out->right = std::max(out->right, chain.right);
  }
}

Point PanelsSize(Panel panel) {
  if (!panel)
    return Point{0, 0};
  const Rect &r = rec(panel).rect;
  int32_t v = r.bottom - r.top, h = r.right - r.left;
  if (Panel above = rec(panel).neighbourAbove) {
    // As in MinMaxPanelSize, a neighbour shared with the panel that follows across the other axis
    // is left to that panel, so a recursion through both does not add it twice.
    Panel next = GetAdjacentPanel(panel, 1);
    if (!(next && rec(next).neighbourAbove == above))
      v += PanelsSize(above).v;
  }
  if (Panel left = rec(panel).neighbourLeft) {
    Panel next = GetAdjacentPanel(panel, 0);
    if (!(next && rec(next).neighbourLeft == left))
      h += PanelsSize(left).h;
  }
  return Point{int16_t(std::min<int32_t>(v, kPanelSizeLimit)), int16_t(std::min<int32_t>(h, kPanelSizeLimit))};
}

Panel DividePanel(Panel panel, int16_t size, uint8_t axis, const Rect *sizeLimits, uint32_t flags,
                  CXPanelMessageProc proc) {
  if (!panel || rec(panel).parent)
    return nullptr;
  CXWindow *window = rec(panel).window;
  bool visible = window->window && IsWindowVisible(window->window);
  Panel strip = AllocPanel(window, flags | kPanelDivided, proc);
  if (!strip)
    return nullptr;
  // The old visible region has to be invalidated before the rects and regions change below.
  if (visible)
    CXInvalidateWindowRgn(window, rec(panel).visRgn);
  PanelRecord &s = rec(strip);
  PanelRecord &p = rec(panel);
  s.frameWidth = 1;
  s.axis = axis;
  s.dividedSize = size;
  if (sizeLimits)
    s.requestedRect = *sizeLimits;
  s.rect = p.rect;
  if (axis == 1) {
    // A start below 0 does not lengthen the strip's end: with top = -1 and size = 100 the strip
    // ends at 100, not 99, and the panel starts there.
    s.rect.bottom = int16_t(std::max<int16_t>(p.rect.top, 0) + size);
    p.rect.top = s.rect.bottom;
  } else {
    s.rect.right = int16_t(std::max<int16_t>(p.rect.left, 0) + size);
    p.rect.left = s.rect.right;
  }
  int16_t index = indexOfAxis(axis);
  // The strip must take over the panel's old neighbour before the next line overwrites that link.
  neighbour(strip, index) = neighbour(panel, index);
  neighbour(panel, index) = strip;
  // Both panels now share the neighbour across the other axis; the size sums check for this
  // sharing.
  neighbour(strip, int16_t(1 - index)) = neighbour(panel, int16_t(1 - index));
  s.nextSibling = p.nextSibling;
  // Inserting the strip behind the panel keeps the first panel first, which SizePanel relies on,
  // and makes GetAdjacentPanel meet the older panel before the strip.
  p.nextSibling = strip;
  s.scrollBarWidth = CalcPanelScrollbarWidth(strip);
  (void)AdjustChildPanels(panel);
  if (p.view)
    FitView(p.view, panel);
  RecalcWindowVisRgns(panel);
  if (visible)
    CXInvalidateWindowRgn(window, s.visRgn);
  return strip;
}

void DisposeDividedPanel(Panel panel) {
  if (!panel || rec(panel).parent || !(rec(panel).flags & kPanelDivided))
    return;
  CXWindow *window = rec(panel).window;
  while (rec(panel).firstChild)
    DisposeChildPanel(rec(panel).firstChild);
  if (View view = rec(panel).view)
    DisposeView(view);
  int16_t index = indexOfAxis(rec(panel).axis);
  // Several panels can have this one as their neighbour after a division across the other axis, so
  // the search does not stop at the first match.
  for (Panel top = window->topPanels; top; top = rec(top).nextSibling) {
    if (top == panel || neighbour(top, index) != panel)
      continue;
    neighbour(top, index) = neighbour(panel, index);
    startOf(rec(top).rect, index) = startOf(rec(panel).rect, index);
    invalRect(top, outerRect(top));
    (void)AdjustChildPanels(top);
    if (rec(top).view)
      FitView(rec(top).view, top);
  }
  CXInvalidateWindowRgn(window, rec(panel).visRgn);
  Panel before = nullptr;
  for (Panel *link = &window->topPanels; *link; link = &rec(*link).nextSibling) {
    if (*link == panel) {
      *link = rec(panel).nextSibling;
      break;
    }
    before = *link;
  }
  // The keyboard goes to the panel before this one in the list or, if it was first, to the new
  // first panel, which is null when none is left.
  if (window->keyboardPanel == panel)
    window->keyboardPanel = before ? before : window->topPanels;
  // The window's remaining references are cleared before the record is destroyed, so later mouse
  // and cursor events do not follow them.
  if (window->mouseDownPanel == panel)
    window->mouseDownPanel = nullptr;
  if (window->cursorPanel == panel)
    window->cursorPanel = nullptr;
  DestroyPanel(panel);
  if (window->topPanels)
    RecalcWindowVisRgns(window->topPanels);
}

void SizePanel(Panel panel, int16_t right, int16_t bottom) {
  if (!panel)
    return;
  layOut(panel, right, bottom);
  CXWindow *window = rec(panel).window;
  // Layout from another panel changes rects and invalidates; fitting views, children and visible
  // regions is done just for a layout that starts at the first panel.
  if (panel != window->topPanels)
    return;
  for (Panel top = window->topPanels; top; top = rec(top).nextSibling) {
    if (rec(top).view)
      FitView(rec(top).view, top);
    (void)AdjustChildPanels(top);
  }
  RecalcWindowVisRgns(panel);
}

void ResizeDividedPanel(Panel panel, int16_t size) {
  if (!panel)
    return;
  CXWindow *window = rec(panel).window;
  // The size is stored as asked. Limits are applied to the rects during layout, not to this field.
  rec(panel).dividedSize = size;
  uint32_t moved = rec(panel).axis == 0 ? kPanelDividerMoved0 : kPanelDividerMoved1;
  rec(panel).flags |= moved;
  // The panel across the divider is marked too, since its edge also moves; the marks serve this
  // one layout and are cleared in the loop below.
  if (Panel after = GetAdjacentPanel(panel, indexOfAxis(rec(panel).axis)))
    rec(after).flags |= moved;
  Point size2 = portSize(window);
  SizePanel(window->topPanels, size2.h, size2.v);
  for (Panel top = window->topPanels; top; top = rec(top).nextSibling) {
    rec(top).flags &= ~kDividerMovedFlags;
    DrawPanelFrame(top, window->window && IsWindowHilited(window->window));
  }
}

void CXResizePanel(Panel panel, CXMessage *message) {
  if (!panel || rec(panel).parent || !(rec(panel).flags & kPanelDivided))
    return;
  PanelRecord &p = rec(panel);
  int16_t w = p.scrollBarWidth;
  Point extent = PanelsSize(panel);
  int16_t index = indexOfAxis(p.axis);
  // The outline: a strip along the divider (the panel's far edge).
  Rect outline;
  // The outline spans the chain before the panel as well, because extent is measured back from the
  // panel's bottom or right edge.
  if (p.axis == 0)
    outline = Rect{int16_t(p.rect.bottom - extent.v), int16_t(p.rect.right - w), p.rect.bottom, p.rect.right};
  else
    outline = Rect{int16_t(p.rect.bottom - w), int16_t(p.rect.right - extent.h), p.rect.bottom, p.rect.right};
  OffsetRect(&outline, 1, 1);
  RgnHandle dragged = GetScratchRgn();
  RectRgn(dragged, &outline);

  // The limits the mouse may move in, from the panel's minimum m and the
  // minimum n and far end of the panel across the divider; the relayout
  // keeps both panels at their minimums whatever the release point.
  Rect limits;
  MinMaxPanelSize(panel, &limits);
  int16_t dragIndex = p.axis == 0 ? 1 : 0; // the coordinate the divider moves along
  int16_t m = minOf(limits, dragIndex);
  Panel next = GetAdjacentPanel(panel, index);
  Rect nextLimits = {0, 0, 0, 0};
  MinMaxPanelSize(next, &nextLimits);
  int16_t n = minOf(nextLimits, dragIndex);
  int16_t far = next ? (dragIndex == 0 ? rec(next).rect.bottom : rec(next).rect.right) : endOf(outline, dragIndex);
  int16_t point = dragIndex == 0 ? message->where.v : message->where.h;
  int16_t s = startOf(outline, dragIndex), e = endOf(outline, dragIndex);
  Rect limit = outline;
  // For a right edge at 200, w = 15, m = 71 and the mouse at 190, s is 186 and the limit starts at
  // 61 after the offset. Moving there is -129, which puts the edge at 71, the minimum.
  startOf(limit, dragIndex) = int16_t(m - w + point - s);
  // n includes m through the chain, so n - m is the next panel's own minimum. With m = 71, n =
  // 138, far = 500, e = 201 and the mouse at 190, the limit ends at 423, which puts the edge at
  // 433 and leaves 67.
  endOf(limit, dragIndex) = int16_t(m - n + far - e + point);
  OffsetRect(&limit, 1, 1);
  Rect slop = limit;
  InsetRect(&slop, int16_t(-kDividerSlop), int16_t(-kDividerSlop));
  ClipRect(&slop);
  SInt32 moved = DragGrayRgn(dragged, message->where, &limit, &slop, p.axis == 0 ? hAxisOnly : vAxisOnly,
                             nullptr);
  ReleaseScratchRgn(dragged);
  if (moved == 0 || moved == kDragOutside)
    return;
  // The result packs the vertical movement in the high word and the horizontal in the low one; the
  // casts restore the sign, so 0xFFFB0000 is -5 vertically.
  int16_t movement = dragIndex == 0 ? int16_t(uint32_t(moved) >> 16) : int16_t(moved & 0xFFFF);
  ResizeDividedPanel(panel, int16_t(p.dividedSize + movement));
}

// Panels.cpp - panels of the Carbon-level windows.
//
// Divisions: ids and allocation; creation and disposal; visible regions;
// moving, sizing and visibility; lookup; message dispatch and the default
// panel messages; update passes; frames, focus rings and backgrounds.
#include "framework/window/Panels.h"

#include "framework/window/CXWindows.h"
#include "framework/window/DividedPanels.h"
#include "framework/window/Focus.h"
#include "framework/window/Framework.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "foundation/Memory.h"

#include "carbon/Appearance.h"
#include "carbon/Controls.h"
#include "carbon/MacWindows.h"

#include <cstring>

// Builds and runs the tree of panels inside a window: topPanels heads the list of top-level
// panels, and nextSibling, firstChild and parent link the rest. Geometry flows from a panel's
// requested rectangle to its window rectangle, and from there to visible regions that drawing, hit
// testing and invalidation all rely on, so a change of geometry or visibility must be followed by
// a region recalculation. Messages reach a panel through its proc, by default one that hands them
// on to the panel's view. Since a proc may destroy panels, the passes remember ids and look each
// panel up again.
int32_t gNextPanelId;

namespace {

// One entry of the panel id list.
struct PanelIdEntry {
  PanelIdEntry *next; // the next entry
  int32_t id;         // the panel's id
  Panel panel;        // the panel
};
// The newest panel comes first. An entry lives exactly as long as its panel: AllocPanel adds it
// and DestroyPanel takes it out.
PanelIdEntry *gPanelIdList;

RgnHandle theVisRgn;          // GetPanelVisIntersection's answer
int16_t focusRectSize = -1;   // the theme focus-ring outset, fetched once
int16_t recursionLevel;       // nesting of DisposeChildPanel

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kFrameGrey = {0x8888, 0x8888, 0x8888};
constexpr uint16_t kFirstOSXSystem = 0x1000;

// The reference points into the record itself, so it must not be used once DestroyPanel has freed
// the panel. Code that has just run a proc goes back to the id for that reason.
PanelRecord &rec(Panel panel) { return **panel; }

// The rect with its inclusive bottom and right made exclusive.
Rect outerRect(Panel panel) {
  // QuickDraw rectangles leave out their bottom and right edges, while a panel's rect counts them
  // in. A rect from 0 to 9 covers ten pixels and so becomes 0 to 10 here. Use this form for any
  // region or drawing call.
  Rect r = rec(panel).rect;
  ++r.bottom;
  ++r.right;
  return r;
}

} // namespace

Panel AllocPanel(CXWindow *window, uint32_t flags, CXPanelMessageProc proc) {
  Panel panel = reinterpret_cast<Panel>(AllocHandleClear(nullptr, sizeof(PanelRecord)));
  if (!panel)
    return nullptr;
  PanelIdEntry *entry = reinterpret_cast<PanelIdEntry *>(AllocPtrClear(nullptr, sizeof(PanelIdEntry)));
  // NewRgn is not tried without an entry, so a null visRgn stands for the failure of either
  // allocation and one branch undoes both.
  RgnHandle visRgn = entry ? NewRgn() : nullptr;
  if (!visRgn) {
    MemFreePtr(entry);
    MemFree(reinterpret_cast<Handle>(panel));
    return nullptr;
  }
  PanelRecord &p = rec(panel);
  // A null proc is replaced at once, so the dispatch code can call proc without a test.
  p.proc = proc ? proc : CXDefaultPanelMessage;
  p.window = window;
  p.flags = flags;
  p.visRgn = visRgn;
  p.colour = kWhite;
  // Counting up before use makes the first id 1, which leaves 0 free to mean "no next panel" in
  // RecursivePanelDispatch.
  p.id = ++gNextPanelId;
  entry->id = p.id;
  entry->panel = panel;
  entry->next = gPanelIdList;
  gPanelIdList = entry;
  return panel;
}

namespace {

void removePanelId(int32_t id) {
  // Walking the links rather than the entries lets the first entry be removed like the others. An
  // id that is not in the list changes nothing.
  for (PanelIdEntry **link = &gPanelIdList; *link; link = &(*link)->next)
    if ((*link)->id == id) {
      PanelIdEntry *gone = *link;
      *link = gone->next;
      MemFreePtr(gone);
      return;
    }
}

// Unlinks a panel from the list that starts at *head.
void unlinkFrom(Panel *head, Panel panel) {
  for (Panel *link = head; *link; link = &rec(*link).nextSibling)
    if (*link == panel) {
      *link = rec(panel).nextSibling;
      // The panel's own link is cleared so that it no longer leads into the list it has left.
      rec(panel).nextSibling = nullptr;
      return;
    }
}

bool windowVisible(CXWindow *window) { return window->window && IsWindowVisible(window->window); }

// The struct region of panel into region.
void strucRgn(Panel panel, RgnHandle region) { GetPanelStrucRgn(panel, region); }

// Works out the visible region of a panel and its whole subtree. The panel's region is cut down to
// its parent's, the children are then worked out from it, and only after that is their area taken
// out. The parent's region must therefore still include its children when this runs for one of
// them. A non-null accumulated region collects the area that the parent has to give up.
void calcOne(Panel panel, RgnHandle accumulated) {
  PanelRecord &p = rec(panel);
  strucRgn(panel, p.visRgn);
  if (Panel parent = p.parent) {
    RgnHandle work = GetScratchRgn();
    if (!(rec(parent).flags & kPanelHidden)) {
      Rect parentRect = outerRect(parent);
      RectRgn(work, &parentRect);
    }
    SectRgn(p.visRgn, work, p.visRgn);
    // A hidden parent has an empty visible region, so this step also empties the regions of
    // everything below it.
    SectRgn(p.visRgn, rec(parent).visRgn, p.visRgn);
    if (View parentView = rec(parent).view)
      DiffRgn(p.visRgn, GetScrollBarsRgn(parentView, 0), p.visRgn);
    // The area is added before siblings and the panel's own children are cut out, so the parent
    // gives up the full area. A content child is left out, and the parent's region goes on
    // covering the place beneath it.
    if (accumulated && !(p.flags & kPanelContentChild))
      UnionRgn(accumulated, p.visRgn, accumulated);
    // Siblings earlier in the list lie on top, and a new child goes to the head of the list. A
    // hidden sibling has an empty structure region and takes nothing away.
    if (p.flags & kPanelOverlapsSiblings)
      for (Panel before = rec(parent).firstChild; before && before != panel;
           before = rec(before).nextSibling) {
        strucRgn(before, work);
        DiffRgn(p.visRgn, work, p.visRgn);
      }
    ReleaseScratchRgn(work);
  }
  if (p.firstChild) {
    RgnHandle children = GetScratchRgn();
    for (Panel child = p.firstChild; child; child = rec(child).nextSibling)
      calcOne(child, children);
    if (!(p.flags & kPanelChildrenOver))
      DiffRgn(p.visRgn, children, p.visRgn);
    ReleaseScratchRgn(children);
  }
  // The view counts as obscured as soon as part of its region is outside what the panel can show.
  // This has to follow the subtraction of the children, because a child lying over the view
  // obscures it too.
  if (View view = p.view) {
    RgnHandle outside = GetScratchRgn();
    DiffRgn((*view)->viewRgn, p.visRgn, outside);
    if (EmptyRgn(outside))
      (*view)->flags &= ~kViewObscured;
    else
      (*view)->flags |= kViewObscured;
    ReleaseScratchRgn(outside);
  }
}

void invalRgn(Panel panel, RgnHandle region) { CXInvalidateWindowRgn(rec(panel).window, region); }

// Erases region (window coordinates) with panel's background.
void eraseInWindow(Panel panel, RgnHandle region) {
  FocusGuard keep;
  (void)FocusWindow(rec(panel).window, nullptr);
  EraseBkgndRgn(panel, region);
}

// Invalidates and erases with the parent's background what was in before
// and is not in after.
void invalUncovered(Panel panel, RgnHandle before, RgnHandle after) {
  // For a panel that moves from columns 10-50 to columns 30-70, the uncovered part is 10-30. It
  // now shows the parent, hence the parent's background; a panel with no parent uses its own.
  RgnHandle gone = GetScratchRgn();
  DiffRgn(before, after, gone);
  if (!EmptyRgn(gone)) {
    invalRgn(panel, gone);
    eraseInWindow(rec(panel).parent ? rec(panel).parent : panel, gone);
  }
  ReleaseScratchRgn(gone);
}

// Recurses into children and loops over siblings. The sibling link is read first because
// DestroyPanel frees the record that holds it.
void destroyTree(Panel panel) {
  while (panel) {
    Panel next = rec(panel).nextSibling;
    destroyTree(rec(panel).firstChild);
    DestroyPanel(panel);
    panel = next;
  }
}

} // namespace

// The default structure pass of a panel.
void StdPlDStrucMsg(Panel panel, CXMessage *message) {
  PanelRecord &p = rec(panel);
  CXWindow *window = p.window;
  if (p.flags & (kPanelFramed | kPanelDoubleFrame | kPanelEraseBackground)) {
    (void)FocusWindow(window, panel);
    if (p.flags & (kPanelFramed | kPanelDoubleFrame))
      DrawPanelFrame(panel, window->window && IsWindowHilited(window->window));
    if (p.flags & kPanelEraseBackground) {
      // The origin follows the main pane's scroll origin modulo 128, so that
      // a patterned background stays aligned with scrolled content.
      int16_t dv = 0, dh = 0;
      if (View view = p.view) {
        Pane main = (*view)->mainPane;
        // With a main pane origin of 300 the offset is 300 % 128 = 44, so the pattern starts 44
        // pixels into its repeat.
        dv = int16_t((*main)->originV % 128);
        dh = int16_t((*main)->originH % 128);
      }
      // SetOrigin renumbers the port's coordinates but does not shift the clip region. The clip
      // and the rectangle are therefore moved by the same offset, which keeps the erase on the
      // same pixels of the window.
      RgnHandle clip = GetScratchRgn();
      CopyRgn(p.visRgn, clip);
      OffsetRgn(clip, dh, dv);
      SetOrigin(dh, dv);
      SetClip(clip);
      Rect r = outerRect(panel);
      OffsetRect(&r, dh, dv);
      CXSaveBackgroundState();
      (void)SetBackgroundFromPanel(panel, 0, nullptr);
      EraseRect(&r);
      CXRestoreBackgroundState();
      // The origin and the clip go back to window coordinates before anything else is drawn, since
      // the regions used below are in those coordinates.
      SetOrigin(0, 0);
      SetClip(p.visRgn);
      ReleaseScratchRgn(clip);
    }
    FocusPads(window);
  }
  if (View view = p.view) {
    // The scroll bars belong to the structure pass, so the view gets the message only if some part
    // of its bars is visible in this panel.
    RgnHandle bars = GetScratchRgn();
    SectRgn(GetScrollBarsRgn(view, 0), p.visRgn, bars);
    bool meets = !EmptyRgn(bars);
    ReleaseScratchRgn(bars);
    if (meets)
      (*view)->proc(view, message);
  }
}

void StdPlDContMsg(Panel panel, CXMessage *message) {
  View view = rec(panel).view;
  if (!view)
    return;
  // The part to draw is what the window, the panel and the view all show. It is put in a scratch
  // region because GetPanelVisIntersection answers with a shared region that a nested call would
  // overwrite.
  RgnHandle part = GetScratchRgn();
  SectRgn(GetPanelVisIntersection(panel), (*view)->viewRgn, part);
  if (!EmptyRgn(part))
    CXDispatchDrawViewContent(view, part, message);
  ReleaseScratchRgn(part);
}

void StdPlHitContentMsg(Panel panel, CXMessage *message) {
  View view = rec(panel).view;
  if (!view)
    return;
  // Kept so that the paths on which the click does not reach the content can put the view's
  // altView back after FindPane.
  int16_t previous = (*view)->altView;
  Point32 pad;
  Pane pane = FindPane(view, message->where, &pad);
  if (pane && (*view)->altView != -1 && !((*view)->flags & kViewSplitClicks)) {
    // A click in a split pane selects it as the hit pane and goes no further.
    (*view)->hitPane = pane;
    SetAltView(view, previous);
    return;
  }
  // The full pane position goes into v and h, while where only has 16 bits and is held to their
  // range. A v of 40000 stays 40000 in message->v but becomes 32767 in message->where.v.
  if (pane) {
    message->v = pad.v;
    message->h = pad.h;
    message->where.v = int16_t(pad.v < -32768 ? -32768 : pad.v > 32767 ? 32767 : pad.v);
    message->where.h = int16_t(pad.h < -32768 ? -32768 : pad.h > 32767 ? 32767 : pad.h);
    message->kind = kCXMsgHitContent;
    (*view)->hitPane = pane;
    rec(panel).window->hitPane = pane;
  } else {
    // The click is in the view's panel but in no pane, so it becomes a structure hit, and where
    // keeps the coordinates it came with.
    SetAltView(view, previous);
    message->kind = kCXMsgHitStructure;
  }
  (*view)->proc(view, message);
}

void StdPlOtherMsg(Panel panel, CXMessage *message) {
  if (View view = rec(panel).view)
    (*view)->proc(view, message);
}

namespace {

// Content children stay out of the ordinary passes and are drawn only when forced, as
// DrawContentChild does. Force does not make a hidden panel take part.
bool takesPart(Panel panel, uint8_t force) {
  uint32_t flags = rec(panel).flags;
  return (force || !(flags & kPanelContentChild)) && !(flags & kPanelHidden);
}

// Overwrites work on each call, so a caller must not keep anything in that region across it.
bool meetsUpdate(Panel panel, RgnHandle updateRgn, RgnHandle work) {
  SectRgn(rec(panel).visRgn, updateRgn, work);
  return !EmptyRgn(work);
}

// Sends the pass to one panel; answers whether it still exists.
bool sendPass(Panel panel, CXMessage *message, uint16_t kind) {
  // The id is read before the proc runs because the proc may destroy the panel. After an answer of
  // false the caller must not touch the panel pointer again.
  int32_t id = rec(panel).id;
  SetPanel(panel);
  message->kind = kind;
  rec(panel).proc(panel, message);
  return CXGetPanelFromId(id) != nullptr;
}

void updateList(Panel first, RgnHandle updateRgn, RgnHandle work, CXMessage *message, uint16_t kind);

// In the content pass children normally draw before their parent. Under kPanelChildrenOver the
// parent draws first and then its children get both passes, structure and content, so that they
// end up on top of what it drew. The structure pass runs from parent to children and leaves out
// the children of such a panel, which would otherwise get it twice.
void updateOne(Panel panel, RgnHandle updateRgn, RgnHandle work, CXMessage *message, uint16_t kind,
               uint8_t force) {
  if (!takesPart(panel, force))
    return;
  int32_t id = rec(panel).id;
  bool childrenOver = rec(panel).flags & kPanelChildrenOver;
  if (kind == kCXMsgDrawContent) {
    if (!childrenOver)
      updateList(rec(panel).firstChild, updateRgn, work, message, kind);
    // The children's procs have run by now and may have destroyed this panel, so the id is tested
    // before the record is read.
    if (!CXGetPanelFromId(id) || !meetsUpdate(panel, updateRgn, work))
      return;
    if (!sendPass(panel, message, kind))
      return;
    if (childrenOver) {
      updateList(rec(panel).firstChild, updateRgn, work, message, kCXMsgDrawStructure);
      if (CXGetPanelFromId(id))
        updateList(rec(panel).firstChild, updateRgn, work, message, kCXMsgDrawContent);
    }
    return;
  }
  // A panel outside the update is skipped without ending the descent: its region leaves out its
  // children's area, and they may still need drawing.
  if (meetsUpdate(panel, updateRgn, work) && !sendPass(panel, message, kind))
    return;
  if (!childrenOver)
    updateList(rec(panel).firstChild, updateRgn, work, message, kind);
}

// A sibling list: the content pass draws later siblings first (earlier
// siblings lie on top), the structure pass goes in list order.
void updateList(Panel first, RgnHandle updateRgn, RgnHandle work, CXMessage *message, uint16_t kind) {
  if (!first)
    return;
  // Ids are collected before anything is sent, so a proc that destroys or relinks siblings cannot
  // break the walk. One that has gone is passed over when its lookup gives null.
  int32_t ids[64];
  int count = 0;
  for (Panel p = first; p && count < 64; p = rec(p).nextSibling)
    ids[count++] = rec(p).id;
  for (int i = 0; i < count; ++i) {
    int index = kind == kCXMsgDrawContent ? count - 1 - i : i;
    if (Panel p = CXGetPanelFromId(ids[index]))
      updateOne(p, updateRgn, work, message, kind, 0);
  }
}

} // namespace

// --- Creation and disposal ----------------------------------------------------------------

Panel NewPanel(CXWindow *window, const Rect *sizeLimits, uint32_t flags, CXPanelMessageProc proc) {
  CXPortReset(window);
  SetPort(window->port);
  SetOrigin(0, 0);
  if (window->flags & kCXWindowResizable)
    flags |= kPanelGrowBox;
  Panel panel = AllocPanel(window, flags, proc);
  if (!panel)
    return nullptr;
  PanelRecord &p = rec(panel);
  p.frameWidth = 1;
  // A top-level panel keeps its size limits in requestedRect. In a child panel the same field
  // holds the rectangle relative to the parent.
  if (sizeLimits)
    p.requestedRect = *sizeLimits;
  p.nextSibling = window->topPanels;
  window->topPanels = panel;
  window->keyboardPanel = panel;
  p.scrollBarWidth = CalcPanelScrollbarWidth(panel);
  // The rectangle reaches one pixel past the port on each side, so the one-pixel frame falls
  // outside the window. A port 200 high and 300 wide gives top -1, left -1, bottom 200 and right
  // 300, both ends included, while visible pixels run to 199 and 299.
  GetPortBounds(window->port, &p.rect);
  p.rect.top = -1;
  p.rect.left = -1;
  CalcPanelVisRgn(panel, nullptr);
  if (windowVisible(window))
    invalRgn(panel, p.visRgn);
  return panel;
}

Panel NewChildPanel(Panel parent, const Rect *rect, uint32_t flags, CXPanelMessageProc proc) {
  if (!parent || !rect)
    return nullptr;
  Panel panel = AllocPanel(rec(parent).window, flags, proc);
  if (!panel)
    return nullptr;
  PanelRecord &p = rec(panel);
  p.parent = parent;
  p.nextSibling = rec(parent).firstChild;
  rec(parent).firstChild = panel;
  p.requestedRect = *rect;
  p.rect = *rect;
  // The requested rectangle is relative to the parent and rect is in window coordinates. Under a
  // top-level panel, whose corner is at -1, a requested left of 10 becomes 9.
  OffsetRect(&p.rect, rec(parent).rect.left, rec(parent).rect.top);
  if (flags & (kPanelFramed | kPanelDoubleFrame))
    p.frameWidth = (flags & kPanelDoubleFrame) ? 2 : 1;
  p.scrollBarWidth = CalcPanelScrollbarWidth(panel);
  // The whole window is worked out again, since the new child takes area away from its parent and
  // may lie over siblings.
  RecalcWindowVisRgns(panel);
  if (!(flags & kPanelHidden)) {
    Rect r = outerRect(panel);
    InsetRect(&r, int16_t(1 - p.frameWidth), int16_t(1 - p.frameWidth));
    CXInvalidateWindowRect(p.window, &r);
  }
  return panel;
}

// Frees the panel's view, region, id entry and record, but neither unlinks it nor touches its
// children. The caller must have dealt with both, as DisposeChildPanel and destroyTree do. Once
// the id entry is gone, lookups by id answer null, which is how a running pass learns that the
// panel no longer exists.
void DestroyPanel(Panel panel) {
  if (!panel)
    return;
  CXForgetPanelFocus(panel);
  PanelRecord &p = rec(panel);
  if (p.view)
    DisposeView(p.view);
  if (p.visRgn)
    DisposeRgn(p.visRgn);
  removePanelId(p.id);
  MemFree(reinterpret_cast<Handle>(panel));
}

// Removes a child panel with everything below it; a panel without a parent is ignored, and
// KillPanels is the way to remove those. The nested calls only take panels apart. Recalculating,
// erasing and invalidating are left to the outermost call, so they happen once for the whole
// subtree.
void DisposeChildPanel(Panel panel) {
  if (!panel || !rec(panel).parent)
    return;
  ++recursionLevel;
  Panel parent = rec(panel).parent;
  CXWindow *window = rec(panel).window;
  RgnHandle former = GetScratchRgn();
  // This has to be read before the panel is hidden, because hiding empties the regions of the
  // whole subtree.
  GetPanelVisRgn(panel, 0, former);
  SetPanelVisibility(panel, 0, 1);
  // Each nested call unlinks the child it is given, so firstChild moves on until the list is
  // empty.
  while (rec(panel).firstChild)
    DisposeChildPanel(rec(panel).firstChild);
  unlinkFrom(&rec(parent).firstChild, panel);
  // The keyboard passes to the parent, while the mouse-down and cursor panels are just cleared. No
  // window field may go on naming the panel once DestroyPanel has run.
  if (window->keyboardPanel == panel)
    window->keyboardPanel = parent;
  if (window->mouseDownPanel == panel)
    window->mouseDownPanel = nullptr;
  if (window->cursorPanel == panel)
    window->cursorPanel = nullptr;
  DestroyPanel(panel);
  if (recursionLevel == 1) {
    RecalcWindowVisRgns(parent);
    if (!EmptyRgn(former)) {
      eraseInWindow(parent, former);
      invalRgn(parent, former);
    }
    // The parent becomes the current panel in place of the one just freed, and the port that was
    // current before SetPanel is put back.
    CGrafPtr previous = nullptr;
    GetPort(&previous);
    SetPanel(parent);
    SetPort(previous);
  }
  ReleaseScratchRgn(former);
  --recursionLevel;
}

void KillPanels(CXWindow *window) {
  // The window lets go of its panels before the first one is freed, so code reached during the
  // destruction finds no half-destroyed tree through these fields. Nothing is erased or
  // invalidated here.
  Panel first = window->topPanels;
  window->keyboardPanel = nullptr;
  window->topPanels = nullptr;
  window->mouseDownPanel = nullptr;
  window->cursorPanel = nullptr;
  window->hitPane = nullptr;
  destroyTree(first); // saved focus states that name these panels are cleared as each goes
}

// --- Visible regions ---------------------------------------------------------------------------

void CalcPanelVisRgn(Panel panel, RgnHandle accumulated) {
  if (panel)
    calcOne(panel, accumulated);
}

void RecalcWindowVisRgns(Panel panel) {
  if (!panel)
    return;
  // Starts from the top because one panel cannot be recalculated alone: its parent's finished
  // region already has the children cut out, and a child intersected with that would come out
  // empty.
  for (Panel top = rec(panel).window->topPanels; top; top = rec(top).nextSibling)
    calcOne(top, nullptr);
}

// Derives the children's window rectangles from their requested ones and answers 1 if one of them
// moved. It descends only into children that moved. Visible regions are not updated, so the caller
// has to run RecalcWindowVisRgns afterwards.
uint8_t AdjustChildPanels(Panel panel) {
  uint8_t moved = 0;
  PanelRecord &p = rec(panel);
  for (Panel child = p.firstChild; child; child = rec(child).nextSibling) {
    PanelRecord &c = rec(child);
    Rect r = c.requestedRect;
    OffsetRect(&r, p.rect.left, p.rect.top);
    // A content child scrolls with the main pane. With the parent's top at -1, a requested top of
    // 150 and a padRect top of 100, it lands at 150 - 1 - 100 = 49.
    if ((c.flags & kPanelContentChild) && p.view) {
      Pane main = (*p.view)->mainPane;
      OffsetRect(&r, int16_t(-(*main)->padRect.left), int16_t(-(*main)->padRect.top));
    }
    // Only the position is compared. A new size does not pass through here; SizeChildPanel writes
    // it into rect itself.
    if (r.top == c.rect.top && r.left == c.rect.left)
      continue;
    Rect old = outerRect(child);
    CXInvalidateWindowRect(c.window, &old);
    c.rect = r;
    Rect now = outerRect(child);
    CXInvalidateWindowRect(c.window, &now);
    if (c.view)
      FitView(c.view, child);
    (void)AdjustChildPanels(child);
    moved = 1;
  }
  return moved;
}

int16_t CalcPanelScrollbarWidth(Panel panel) {
  CXWindow *window = rec(panel).window;
  // Only a top-level panel gets small bars, in a floating or framework-plain window. Child panels
  // in the same window use the normal width.
  bool small = !rec(panel).parent &&
               ((window->window && CXGetWindowType(window->window) == kCXTypeFloating) ||
                (window->flags & kCXWindowFrameworkPlain));
  SInt32 metric = 0;
  if (small)
    return GetThemeMetric(kThemeMetricSmallScrollBarWidth, &metric) == noErr ? int16_t(metric) : 11;
  // A width set in _mx goes before the theme's, and the fixed number serves only if the theme call
  // fails.
  if (_mx.scrollBarWidth > 0)
    return _mx.scrollBarWidth;
  return GetThemeMetric(kThemeMetricScrollBarWidth, &metric) == noErr ? int16_t(metric) : 15;
}

// --- Moving, sizing and visibility -------------------------------------------------------------

void MoveChildPanel(Panel panel, int16_t left, int16_t top) {
  if (!panel || !rec(panel).parent)
    return;
  Rect &req = rec(panel).requestedRect;
  if (req.left == left && req.top == top)
    return;
  bool visible = IsPanelHierarchyVisible(panel, 1);
  RgnHandle before = GetScratchRgn();
  // The old region must be read before the requested rectangle changes. It is later compared with
  // the new one to find what the move uncovered.
  GetPanelVisRgn(panel, 0, before);
  OffsetRect(&req, int16_t(left - req.left), int16_t(top - req.top));
  (void)AdjustChildPanels(rec(panel).parent);
  RecalcWindowVisRgns(panel);
  if (visible) {
    RgnHandle after = GetScratchRgn();
    GetPanelVisRgn(panel, 0, after);
    invalRgn(panel, after);
    invalUncovered(panel, before, after);
    ReleaseScratchRgn(after);
  }
  ReleaseScratchRgn(before);
}

void SizeChildPanel(Panel panel, int16_t width, int16_t height) {
  if (!panel || !rec(panel).parent)
    return;
  PanelRecord &p = rec(panel);
  if (p.requestedRect.right == p.requestedRect.left + width &&
      p.requestedRect.bottom == p.requestedRect.top + height)
    return;
  bool visible = IsPanelHierarchyVisible(panel, 1);
  RgnHandle before = GetScratchRgn();
  GetPanelVisRgn(panel, 0, before);
  p.requestedRect.right = int16_t(p.requestedRect.left + width);
  p.requestedRect.bottom = int16_t(p.requestedRect.top + height);
  // AdjustChildPanels sets rectangles only for the children of the panel it is given, so this
  // panel's own rect is resized by hand before the call.
  p.rect.right = int16_t(p.rect.left + width);
  p.rect.bottom = int16_t(p.rect.top + height);
  (void)AdjustChildPanels(panel);
  if (p.view) {
    // The scroll bars are invalidated at their old place, before FitView lays the view out for the
    // new size.
    invalRgn(panel, GetScrollBarsRgn(p.view, 0));
    FitView(p.view, panel);
  }
  RecalcWindowVisRgns(panel);
  if (visible) {
    RgnHandle after = GetScratchRgn();
    GetPanelVisRgn(panel, 0, after);
    invalUncovered(panel, before, after);
    // The symmetric difference is the area gained or lost, and the negative inset widens it by 3
    // pixels on each side. Growing from a right edge of 100 to 120 gives the strip 100-120,
    // invalidated as 97-123, so what borders the moved edge is redrawn too.
    XorRgn(before, after, after);
    InsetRgn(after, -3, -3);
    invalRgn(panel, after);
    ReleaseScratchRgn(after);
  }
  ReleaseScratchRgn(before);
  // The proc hears of the new size last, when rectangles, view and regions already agree. It is
  // told even if the panel is hidden.
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  message.kind = kCXMsgSize;
  p.proc(panel, &message);
}

void SetPanelVisibility(Panel panel, uint8_t show, uint8_t redraw) {
  if (!panel || !rec(panel).parent)
    return;
  bool shown = !(rec(panel).flags & kPanelHidden);
  if (shown == bool(show))
    return;
  if (show) {
    // The flag must be cleared before the recalculation, as a hidden panel gets an empty region.
    // Under a hidden ancestor the region would stay empty anyway, so the recalculation is skipped.
    rec(panel).flags &= ~kPanelHidden;
    if (IsPanelHierarchyVisible(panel, 0))
      RecalcWindowVisRgns(panel);
    if (redraw && IsPanelHierarchyVisible(panel, 1)) {
      // Ordinary update passes leave content children out, so invalidating would not get this one
      // drawn. It is drawn at once instead.
      if (rec(panel).flags & kPanelContentChild) {
        DrawContentChild(panel);
      } else {
        RgnHandle region = GetScratchRgn();
        GetPanelVisRgn(panel, 0, region);
        eraseInWindow(panel, region);
        invalRgn(panel, region);
        ReleaseScratchRgn(region);
      }
    }
    return;
  }
  // Hiding runs in the opposite order: the area is read, erased and invalidated while the region
  // is still filled, and only then is the flag set.
  if (redraw && IsPanelHierarchyVisible(panel, 1)) {
    RgnHandle region = GetScratchRgn();
    GetPanelVisRgn(panel, 0, region);
    eraseInWindow(panel, region);
    invalRgn(panel, region);
    ReleaseScratchRgn(region);
  }
  rec(panel).flags |= kPanelHidden;
  RecalcWindowVisRgns(panel);
}

void ShowPanel(Panel panel) { SetPanelVisibility(panel, 1, 1); }
void HidePanel(Panel panel) { SetPanelVisibility(panel, 0, 1); }

uint8_t IsPanelVisible(Panel panel) { return panel && !(rec(panel).flags & kPanelHidden); }

uint8_t IsPanelHierarchyVisible(Panel panel, uint8_t withWindow) {
  if (!panel)
    return 0;
  for (Panel p = panel; p; p = rec(p).parent)
    if (rec(p).flags & kPanelHidden)
      return 0;
  return !withWindow || windowVisible(rec(panel).window);
}

// --- Lookup and small operations ---------------------------------------------------------------

Panel CXGetPanelFromId(int32_t id) {
  // Null means that the panel has been destroyed. AllocPanel counts ids upwards and does not reuse
  // freed ones, so an old id does not find a newer panel.
  for (PanelIdEntry *entry = gPanelIdList; entry; entry = entry->next)
    if (entry->id == id)
      return entry->panel;
  return nullptr;
}

Panel GetTopLevelPanel(Panel panel) {
  while (panel && rec(panel).parent)
    panel = rec(panel).parent;
  return panel;
}

Panel FindPanel(Panel panel, Point point) {
  for (; panel; panel = rec(panel).nextSibling) {
    // Children are tried before the panel and siblings in list order, so the topmost panel wins.
    // Hidden panels need no test, since their regions are empty.
    if (Panel inner = FindPanel(rec(panel).firstChild, point))
      return inner;
    if (!PtInRgn(point, rec(panel).visRgn))
      continue;
    // A panel that is not hit-tested lets the click through to the nearest
    // ancestor that is.
    Panel hit = panel;
    while (hit && (rec(hit).flags & kPanelNotHitTested))
      hit = rec(hit).parent;
    if (hit)
      return hit;
  }
  return nullptr;
}

// All bits of the mask must be set, so a mask of 0 answers 1 for any non-null panel.
uint8_t PanelInfo(Panel panel, uint32_t mask) { return panel && (rec(panel).flags & mask) == mask; }

void SetKeyboardPanel(Panel panel) {
  if (panel)
    rec(panel).window->keyboardPanel = panel;
}

// The answer is one region shared by all calls. The caller must use or copy it before the next
// call and must not dispose of it.
RgnHandle GetPanelVisIntersection(Panel panel) {
  if (!theVisRgn)
    theVisRgn = NewRgn();
  (void)CXGetWindowVisRgn(rec(panel).window, theVisRgn);
  SectRgn(theVisRgn, rec(panel).visRgn, theVisRgn);
  return theVisRgn;
}

// The stored region leaves out the area of the children, except where kPanelChildrenOver or
// content children keep it in. Unless selfOnly is set, the regions of the shown descendants are
// added back to give the area of the whole subtree.
void GetPanelVisRgn(Panel panel, uint8_t selfOnly, RgnHandle region) {
  CopyRgn(rec(panel).visRgn, region);
  if (selfOnly)
    return;
  RgnHandle child = GetScratchRgn();
  for (Panel c = rec(panel).firstChild; c; c = rec(c).nextSibling)
    if (!(rec(c).flags & kPanelHidden)) {
      GetPanelVisRgn(c, 0, child);
      UnionRgn(region, child, region);
    }
  ReleaseScratchRgn(child);
}

void GetPanelStrucRgn(Panel panel, RgnHandle region) {
  const PanelRecord &p = rec(panel);
  if (p.flags & kPanelHidden) {
    SetEmptyRgn(region);
    return;
  }
  Rect r = outerRect(panel);
  // A double frame has width 2, so the inset of -1 grows the rectangle by one pixel on each side.
  // Width 1 would change nothing, and the 0 of an unframed child shrinks it by one pixel.
  if (p.parent && p.frameWidth != 1)
    InsetRect(&r, int16_t(1 - p.frameWidth), int16_t(1 - p.frameWidth));
  RectRgn(region, &r);
}

// Fills region with the focus ring around the panel and returns it. Given null it makes a new
// region, which the caller then owns. With an outset of 3, a panel of 100 by 50 gives a rectangle
// of 106 by 56 with the panel's own area cut out.
RgnHandle CalcPanelFrameRgn(Panel panel, RgnHandle region) {
  if (!region && !(region = NewRgn()))
    return nullptr;
  if (focusRectSize < 0) {
    SInt32 metric = 0;
    focusRectSize = GetThemeMetric(kThemeMetricFocusRectOutset, &metric) == noErr ? int16_t(metric) : 3;
  }
  Rect r = outerRect(panel);
  Rect outer = r;
  InsetRect(&outer, int16_t(-focusRectSize), int16_t(-focusRectSize));
  RectRgn(region, &outer);
  RgnHandle inner = GetScratchRgn();
  RectRgn(inner, &r);
  DiffRgn(region, inner, region);
  ReleaseScratchRgn(inner);
  return region;
}

// --- Messages ----------------------------------------------------------------------------------

void RecursivePanelDispatch(Panel panel, const CXMessage *message, uint8_t skipHidden) {
  while (panel) {
    if (skipHidden && (rec(panel).flags & kPanelHidden)) {
      panel = rec(panel).nextSibling;
      continue;
    }
    // Both ids are taken before any proc runs. If this panel survives, its current sibling link is
    // followed; if not, the walk goes on from the remembered next one, provided that still exists.
    int32_t id = rec(panel).id;
    Panel next = rec(panel).nextSibling;
    int32_t nextId = next ? rec(next).id : 0;
    if (rec(panel).firstChild)
      RecursivePanelDispatch(rec(panel).firstChild, message, skipHidden);
    if ((panel = CXGetPanelFromId(id)) != nullptr) {
      // Each panel gets a fresh copy because a proc may rewrite the message, as StdPlHitContentMsg
      // does with kind and where.
      CXMessage copy = *message;
      SetPanel(panel);
      rec(panel).proc(panel, &copy);
    }
    if ((panel = CXGetPanelFromId(id)) != nullptr)
      panel = rec(panel).nextSibling;
    else
      panel = nextId ? CXGetPanelFromId(nextId) : nullptr;
  }
}

void CXDefaultPanelMessage(Panel panel, CXMessage *message) {
  switch (message->kind) {
  case kCXMsgDrawStructure:
    StdPlDStrucMsg(panel, message);
    break;
  case kCXMsgDrawContent:
    StdPlDContMsg(panel, message);
    break;
  case kCXMsgHitContent:
    StdPlHitContentMsg(panel, message);
    break;
  default:
    StdPlOtherMsg(panel, message);
    break;
  }
}

void RecursePanelUpdates(Panel panel, RgnHandle updateRgn, RgnHandle work, CXMessage *message,
                         uint16_t kind, uint8_t force) {
  if (!panel)
    return;
  // With force the panel is handled alone, even if it is a content child. Without it the panel is
  // taken as the head of a sibling list and the siblings after it are handled too.
  if (force)
    updateOne(panel, updateRgn, work, message, kind, force);
  else
    updateList(panel, updateRgn, work, message, kind);
}

void DrawContentChild(Panel panel) {
  if (!panel || !(rec(panel).flags & kPanelContentChild))
    return;
  CXMessage message;
  std::memset(&message, 0, sizeof message);
  FillEvtFields(&message);
  RgnHandle update = GetScratchRgn();
  RgnHandle work = GetScratchRgn();
  (void)CXGetWindowVisRgn(rec(panel).window, update);
  {
    FocusGuard keep;
    // The structure pass may destroy the panel, so it is found again by id before the content
    // pass.
    int32_t id = rec(panel).id;
    RecursePanelUpdates(panel, update, work, &message, kCXMsgDrawStructure, 1);
    if ((panel = CXGetPanelFromId(id)) != nullptr)
      RecursePanelUpdates(panel, update, work, &message, kCXMsgDrawContent, 1);
  }
  ReleaseScratchRgn(work);
  ReleaseScratchRgn(update);
}

// --- Frames, focus rings and backgrounds -------------------------------------------------------

void DrawPanelFrame(Panel panel, uint8_t active) {
  if (!panel)
    return;
  const PanelRecord &p = rec(panel);
  if (!(p.flags & (kPanelFramed | kPanelDoubleFrame)) || (p.flags & kPanelHidden))
    return;
  FocusGuard keep;
  (void)FocusWindow(p.window, panel);
  Rect r = outerRect(panel);
  bool osx = _mx.systemVersion >= kFirstOSXSystem;
  if (p.parent && (p.flags & kPanelDoubleFrame)) {
    Rect frame = r;
    // The theme draws a list box frame outside the rectangle it is given, so the rectangle is
    // moved in by one pixel first.
    InsetRect(&frame, 1, 1);
    CXSaveBackgroundState();
    (void)SetBackgroundFromPanel(p.parent, 0, nullptr);
    if (osx) {
      // CalcPanelFrameRgn returns the very region it was handed, so ring is the scratch region and
      // is released as one.
      RgnHandle ring = CalcPanelFrameRgn(panel, GetScratchRgn());
      EraseRgn(ring);
      SetClip(ring);
      ReleaseScratchRgn(ring);
    }
    (void)DrawThemeListBoxFrame(&frame, active ? kThemeStateActive : kThemeStateInactive);
    CXRestoreBackgroundState();
    return;
  }
  if (osx)
    RGBForeColor(&kFrameGrey);
  FrameRect(&r);
  if (osx)
    RGBForeColor(&kBlack);
}

void DrawChildPanelFocusRing(Panel panel, ControlRef control, int16_t embedderKind, uint8_t draw) {
  if (!panel || !rec(panel).parent || (rec(panel).flags & kPanelHidden))
    return;
  FocusGuard keep;
  (void)FocusWindow(rec(panel).window, nullptr);
  RgnHandle clip = CalcPanelFrameRgn(panel, GetScratchRgn());
  // The ring lies outside the panel's visible region and would be cut off by it, so the clip is
  // the two together.
  UnionRgn(clip, rec(panel).visRgn, clip);
  SetClip(clip);
  CXSaveBackgroundState();
  constexpr int16_t kTabEmbedder = 8, kGroupBoxEmbedder = 10;
  // The ring lies on whatever surrounds the panel, so the background comes from the given control,
  // the tab or group box around it, or else the parent. It matters most when draw is 0, as the
  // ring is then erased with it.
  Rect r = outerRect(panel);
  if (control) {
    (void)SetUpControlBackground(control, 32, true);
  } else if (embedderKind == kTabEmbedder) {
    (void)ApplyThemeBackground(kThemeBackgroundTabPane, &r, kThemeStateActive, 32, true);
  } else if (embedderKind == kGroupBoxEmbedder) {
    (void)ApplyThemeBackground(kThemeBackgroundSecondaryGroupBox, &r, kThemeStateActive, 32, true);
  } else {
    (void)SetBackgroundFromPanel(rec(panel).parent, 0, nullptr);
  }
  (void)DrawThemeFocusRect(&r, draw);
  CXRestoreBackgroundState();
  ReleaseScratchRgn(clip);
  // Removing the ring repaints right up to the panel's edge, so the frame is drawn again
  // afterwards.
  if (!draw)
    DrawPanelFrame(panel, 1);
}

void EraseBackground(CXWindow *window, uint8_t inUpdate) {
  FocusGuard keep;
  (void)FocusWindow(window, nullptr);
  // BeginUpdate empties the window's update region, so it is read beforehand. Invalidating it
  // again after EndUpdate keeps the update pending, and the panels still get their drawing pass
  // after this erase. The region is disposed of here.
  RgnHandle saved = inUpdate ? CXGetWindowUpdateRgn(window, nullptr) : nullptr;
  if (inUpdate)
    BeginUpdate(window->window);
  RgnHandle vis = CXGetWindowVisRgn(window, GetScratchRgn());
  if (!EmptyRgn(vis)) {
    // Each panel before its children, sibling by sibling.
    struct Walk {
      static void erase(Panel p) {
        for (; p; p = rec(p).nextSibling) {
          EraseBkgndRgn(p, rec(p).visRgn);
          erase(rec(p).firstChild);
        }
      }
    };
    Walk::erase(window->topPanels);
  }
  ReleaseScratchRgn(vis);
  if (inUpdate) {
    EndUpdate(window->window);
    CXInvalidateWindowRgn(window, saved);
    DisposeRgn(saved);
  }
}

void EraseBkgndRgn(Panel panel, RgnHandle region) {
  CXSaveBackgroundState();
  (void)SetBackgroundFromPanel(panel, 0, nullptr);
  EraseRgn(region);
  CXRestoreBackgroundState();
}

CXBackgroundState *SetBackgroundFromPanel(Panel panel, uint8_t save, CXBackgroundState *state) {
  CGrafPtr port = nullptr;
  GetPort(&port);
  if (save)
    state = CXGetPortBackgroundState(port, state);
  CXWindow *window = rec(panel).window;
  // If this panel is already the current one in the same port and lazyPrepare is set, the port's
  // background is left as it is.
  if (window->currentPanel == panel && window->lazyPrepare && window->port == port)
    return save ? state : nullptr;
  // A panel without a view gets plain white, not the background of its parent.
  if (View view = rec(panel).view)
    CXSetPortBackgroundState(port, (*view)->background, 0);
  else
    RGBBackColor(&kWhite);
  return save ? state : nullptr;
}

void InvalRectInPanel(Panel panel, const Rect *rect) {
  if (!panel || !rect)
    return;
  RgnHandle region = GetScratchRgn();
  RectRgn(region, rect);
  // The rectangle is in window coordinates. Cutting it to the visible region keeps the update off
  // children and covered parts; nothing is erased here.
  SectRgn(region, rec(panel).visRgn, region);
  invalRgn(panel, region);
  ReleaseScratchRgn(region);
}

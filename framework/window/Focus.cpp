// Focus.cpp - ports and focus of the Carbon-level layer.
//
// Divisions: scratch regions; live ports; background states; text and pen
// states; lazy pane preparation and the intercepting drawing procedures;
// the focus stack; the view's extra clip; coordinates and hit testing.
#include "framework/window/Focus.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"

#include "carbon/Events.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDrawText.h"

#include <cstring>
#include <vector>

// Drawing in a pane is set up late: SetPanel makes a panel current and FocusPads puts intercepting
// procedures on its window's port, and the first primitive drawn then runs CXPortSetup, which sets
// pane origin and clip and removes those procedures. CXPortReset arms the port again when the
// geometry or clip changes. The focus stack records either a panel and its view's altView, a plain
// window clip or a foreign port, and restores them through the same functions. CXInitGraf has to
// run first, since the wide-open region and the stack's handle come from it.
RgnHandle gWideOpenRgn;
int16_t gRgnCacheCount;
int16_t gRgnAllocCount;
int16_t gFocusStackDepth;
// Can exceed kBackgroundStackSize, because saves beyond the array are still counted so that their
// restores pair up.
int16_t gBackgroundStackDepth;
WindState gDefaultWindState;
void (*gCXReleaseQuartzContext)();

namespace {

// Slots 0 to gRgnCacheCount - 1 hold idle regions; a region handed out is no longer referenced
// here.
RgnHandle gScratchRgnCache[kScratchRgnCacheSize];
Handle gFocusStack;      // CXFocusState entries
int16_t gFocusStackSize; // entries the handle has room for
int16_t gFocusOverflow;  // saves that found no room (memory ran out)
ThemeDrawingState gBackgroundStack[kBackgroundStackSize];

void releaseQuartz() {
  if (gCXReleaseQuartzContext)
    gCXReleaseQuartzContext();
}

constexpr int16_t kFocusStackGrowth = 4;
constexpr Rect kWideOpenRect = {-32767, -32767, 32767, 32767};

// One registered port that is not a CX window's.
struct LivePort {
  CGrafPtr port;   // the port
  uint32_t serial; // given at registration; never reused
};
std::vector<LivePort> gLivePorts;
uint32_t gLastPortSerial;
// CX windows' ports are alive while the window is; they share one serial.
constexpr uint32_t kCXPortSerial = 0xFFFFFFFF;

// Dereferences the handle afresh on each call, since ResizeHandle can move the block; do not keep
// the pointer across a resize.
CXFocusState *focusStack() { return reinterpret_cast<CXFocusState *>(*gFocusStack); }

CGrafPtr currentPort() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port;
}

// Ends lazy pane preparation: window coordinates and standard procedures.
void endLazyState(CXWindow *window) {
  // SetOrigin acts on the current port, so callers make window->port current first. The clip is
  // left as it was, and currentPanel stays set so that FocusPads can resume lazy drawing later.
  window->lazyPrepare = 0;
  window->preparedPanel = nullptr;
  releaseQuartz();
  SetOrigin(0, 0);
  CXRemoveInterceptProcs(window->port);
}

// Keeps an origin coordinate such that origin + the port's extent stays
// within the 16-bit range QuickDraw can address.
int16_t limitOrigin(int32_t origin, int32_t extent) {
  // For a port 800 high the largest origin is kMaxPortCoordinate - 800. The lower limit is applied
  // last, so it wins if the extent is too large for both.
  if (origin + extent > kMaxPortCoordinate)
    origin = kMaxPortCoordinate - extent;
  if (origin < -kMaxPortCoordinate)
    origin = -kMaxPortCoordinate;
  return int16_t(origin);
}

int32_t pinInto(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

Point clampTo16(Point32 p) {
  // Limits each coordinate rather than letting the cast wrap: 40000 becomes 32767.
  auto clamp = [](int32_t c) { return int16_t(pinInto(c, -32768, 32767)); };
  return Point{clamp(p.v), clamp(p.h)};
}

} // namespace

// --- Start-up ------------------------------------------------------------------------------

void CXInitGraf() {
  if (!gWideOpenRgn)
    gWideOpenRgn = NewRgn();
  RectRgn(gWideOpenRgn, &kWideOpenRect);
  // On a repeated start the idle regions are disposed before the count is cleared, or their
  // handles would be lost.
  for (int16_t i = 0; i < gRgnCacheCount; ++i)
    DisposeRgn(gScratchRgnCache[i]);
  gRgnCacheCount = 0;
  if (!gFocusStack)
    gFocusStack = AllocHandleClear(nullptr, kFocusStackGrowth * int32_t(sizeof(CXFocusState)));
  // A failed allocation leaves room for 0 entries, and CXSaveFocus then returns at once because
  // the handle is null.
  gFocusStackSize = gFocusStack ? kFocusStackGrowth : 0;
  gFocusStackDepth = 0;
  gBackgroundStackDepth = 0;

  CXInitInterceptProcs();

  // The state of an earlier start is freed before InitWindState clears the record with memset,
  // which would otherwise drop what it holds.
  FreeWindState(&gDefaultWindState);
  InitWindState(&gDefaultWindState, nullptr);
}

// --- Scratch regions -------------------------------------------------------------------------

RgnHandle GetScratchRgn() {
  // Takes the most recently returned region, or makes one. gRgnAllocCount changes only on creation
  // and disposal, not on reuse. The caller has to check for null and hand the region back with
  // ReleaseScratchRgn.
  if (gRgnCacheCount > 0)
    return gScratchRgnCache[--gRgnCacheCount];
  RgnHandle region = NewRgn();
  if (region)
    ++gRgnAllocCount;
  return region;
}

void ReleaseScratchRgn(RgnHandle region) {
  if (!region)
    return;
  if (gRgnCacheCount >= kScratchRgnCacheSize) {
    DisposeRgn(region);
    --gRgnAllocCount;
    return;
  }
  // Emptied here so that a reused region starts out empty, just like one from NewRgn.
  SetEmptyRgn(region);
  gScratchRgnCache[gRgnCacheCount++] = region;
}

// --- Live ports --------------------------------------------------------------------------------

uint32_t CXRegisterPort(CGrafPtr port) {
  if (!port)
    return 0;
  // Dropping an older entry keeps one entry per port. Registering the same address again therefore
  // gives a new serial, and a focus saved under the old one no longer matches.
  CXUnregisterPort(port);
  if (++gLastPortSerial == kCXPortSerial) // never reached in a run; keeps the serials apart
    gLastPortSerial = 1;
  gLivePorts.push_back(LivePort{port, gLastPortSerial});
  return gLastPortSerial;
}

void CXUnregisterPort(CGrafPtr port) {
  for (size_t i = 0; i < gLivePorts.size(); ++i)
    if (gLivePorts[i].port == port) {
      gLivePorts.erase(gLivePorts.begin() + long(i));
      return;
    }
}

uint32_t CXLivePortSerial(CGrafPtr port) {
  if (!port)
    return 0;
  // Windows are tested before the list, so a CX window's port answers the shared serial even if it
  // was also registered. 0 means the port is null or unknown.
  if (GetCXWindowFromPort(port))
    return kCXPortSerial;
  for (const LivePort &live : gLivePorts)
    if (live.port == port)
      return live.serial;
  return 0;
}

// --- Background states -------------------------------------------------------------------------

CXBackgroundState *CXAllocateBackgroundState() {
  return reinterpret_cast<CXBackgroundState *>(AllocPtrClear(gGenPool, sizeof(CXBackgroundState)));
}

void CXReleaseBackgroundState(CXBackgroundState *state) {
  if (!state)
    return;
  if (state->state)
    (void)DisposeThemeDrawingState(state->state);
  MemFreePtr(state);
}

CXBackgroundState *CXGetPortBackgroundState(CGrafPtr port, CXBackgroundState *state) {
  // Without a state the caller gets a new one and owns it; null comes back only when that
  // allocation fails.
  if (!state && !(state = CXAllocateBackgroundState()))
    return nullptr;
  CGrafPtr previous = currentPort();
  SetPort(port);
  // GetThemeDrawingState overwrites the reference, so an earlier capture has to be disposed first.
  if (state->state)
    (void)DisposeThemeDrawingState(state->state);
  state->state = nullptr;
  (void)GetThemeDrawingState(&state->state);
  SetPort(previous);
  return state;
}

void CXSetPortBackgroundState(CGrafPtr port, CXBackgroundState *state, uint8_t release) {
  if (state && state->state) {
    CGrafPtr previous = currentPort();
    SetPort(port);
    // Applying the theme state also replaces foreground colour, pen and text mode. They are read
    // before and put back after, so the caller's own settings survive. Passing false keeps the
    // theme state alive for another use.
    RGBColor fore;
    PenState pen;
    GetForeColor(&fore);
    GetPenState(&pen);
    SInt16 textMode = GetPortTextMode(port);
    (void)SetThemeDrawingState(state->state, false);
    RGBForeColor(&fore);
    SetPenState(&pen);
    TextMode(textMode);
    SetPort(previous);
  }
  // Runs even when there was nothing to apply, so a caller passing release gives up the state in
  // either case.
  if (release)
    CXReleaseBackgroundState(state);
}

void CXSaveBackgroundState() {
  if (gBackgroundStackDepth < kBackgroundStackSize) {
    // Cleared first so that a failed capture leaves null, which the restore skips.
    gBackgroundStack[gBackgroundStackDepth] = nullptr;
    (void)GetThemeDrawingState(&gBackgroundStack[gBackgroundStackDepth]);
  }
  ++gBackgroundStackDepth; // deeper saves are counted only
}

void CXRestoreBackgroundState() {
  if (gBackgroundStackDepth <= 0)
    return;
  --gBackgroundStackDepth;
  // A depth still at or above the array size belongs to a save that was only counted. Otherwise
  // the state is applied with true, which disposes it, so the slot must not keep the reference.
  if (gBackgroundStackDepth < kBackgroundStackSize && gBackgroundStack[gBackgroundStackDepth]) {
    (void)SetThemeDrawingState(gBackgroundStack[gBackgroundStackDepth], true);
    gBackgroundStack[gBackgroundStackDepth] = nullptr;
  }
}

// --- Text and pen state --------------------------------------------------------------------------

void InitWindState(WindState *state, CGrafPtr port) {
  std::memset(state, 0, sizeof *state);
  CGrafPtr previous = currentPort();
  // Without a port the values come from a new temporary port, giving defaults that no earlier
  // drawing has touched.
  CGrafPtr fresh = port ? nullptr : CreateNewPort();
  SetPort(port ? port : fresh);
  if (fresh)
    TextFont(1); // the application font
  GetWndState(state);
  SetPort(previous);
  if (fresh)
    DisposePort(fresh);
}

void CXSaveViewState(CXWindow *window) {
  // Reads the current port, so callers select window->port first. Must run before another state is
  // set, or the view's text settings are lost.
  Panel panel = window->currentPanel;
  if (!panel || !(*panel)->view)
    return;
  View view = (*panel)->view;
  if (!((*view)->flags & kViewKeepPortState))
    GetWndState(&(*view)->textState);
}

int16_t SetPortPenVisibility(CGrafPtr port, int16_t level) {
  CGrafPtr previous = currentPort();
  SetPort(port);
  // ShowPen and HidePen move the level by one: from -2 to 0 takes two ShowPen calls. The old level
  // is returned so that a second call with it undoes the change.
  int16_t was = GetPortPenVisibility(port);
  for (int16_t now = was; now < level; ++now)
    ShowPen();
  for (int16_t now = was; now > level; --now)
    HidePen();
  SetPort(previous);
  return was;
}

// --- Lazy pane preparation ---------------------------------------------------------------------

uint8_t FocusWindow(CXWindow *window, Panel panel) {
  SetPort(window->port);
  uint8_t wasLazy = window->lazyPrepare;
  // Leaving lazy drawing has a fixed order: keep the view's text state, return to window
  // coordinates, then load the defaults. Loading the defaults first would store them as the view's
  // state.
  if (wasLazy) {
    CXSaveViewState(window);
    endLazyState(window);
    SetWndState(&gDefaultWindState);
  }
  SetClip(panel ? (*panel)->visRgn : gWideOpenRgn);
  // Tells the caller whether lazy drawing was on; FocusPads can turn it on again because
  // currentPanel is unchanged.
  return wasLazy;
}

void FocusScrollBars(View view) {
  Panel panel = (*view)->panel;
  CXWindow *window = (*panel)->window;
  (void)FocusWindow(window, panel);
  // Below 0x1000 the panel's visRgn, set by FocusWindow, stays the whole clip.
  if (_mx.systemVersion < 0x1000)
    return;
  RgnHandle clip = GetScratchRgn();
  // Works on a copy because SectRgn writes its result into clip. SetClip copies in turn, so the
  // scratch region can be released straight after.
  CopyRgn(GetScrollBarsRgn(view, 1), clip);
  SectRgn(clip, (*panel)->visRgn, clip);
  SetClip(clip);
  ReleaseScratchRgn(clip);
}

void FocusPads(CXWindow *window) {
  SetPort(window->port);
  Panel panel = window->currentPanel;
  // When lazy drawing is already on, reloading textState would discard changes made to the port
  // since, so only the port is selected.
  if (!panel || !(*panel)->view || window->lazyPrepare)
    return;
  releaseQuartz();
  // Only text and pen state is loaded now; origin and clip wait for the first drawing call, so a
  // panel that is focused but not drawn costs no region work.
  SetWndState(&(*(*panel)->view)->textState);
  CXInstallInterceptProcs(window->port);
  window->lazyPrepare = 1;
}

void SetPanel(Panel panel) {
  if (!panel)
    return;
  CXWindow *window = (*panel)->window;
  // The old panel's text state is saved while currentPanel still names it. Choosing the same panel
  // again leaves its preparation intact.
  if (window->currentPanel != panel && window->lazyPrepare) {
    SetPort(window->port);
    CXSaveViewState(window);
    endLazyState(window);
  }
  window->currentPanel = panel;
  FocusPads(window);
}

void SetPanelView(Panel panel, int16_t altView) {
  SetPanel(panel);
  if (panel && (*panel)->view)
    SetAltView((*panel)->view, altView);
}

void CXPanelChanged(Panel panel) {
  // Any other panel needs nothing, as its geometry is read when it is next prepared.
  if (panel && (*panel)->window->preparedPanel == panel)
    CXPortReset((*panel)->window);
}

void CXPortReset(CXWindow *window) {
  // No prepared panel means origin and clip are not set for a pane, so there is nothing to undo.
  if (!window->preparedPanel)
    return;
  CGrafPtr previous = currentPort();
  SetPort(window->port);
  SetOrigin(0, 0);
  SetClip(gWideOpenRgn);
  releaseQuartz();
  window->preparedPanel = nullptr;
  // With the procedures back, the next primitive prepares the pane from its current rectangles.
  // lazyPrepare is not touched.
  CXInstallInterceptProcs(window->port);
  SetPort(previous);
}

void CXPrepareViewsPort(View view) {
  Panel panel = (*view)->panel;
  CXWindow *window = (*panel)->window;
  // Set before the early return below, so a hidden panel also counts as prepared and is not set up
  // again until a reset.
  window->preparedPanel = panel;
  releaseQuartz();
  CXRemoveInterceptProcs(window->port); // prepared: drawing goes straight through
  SetPort(window->port);
  Pane pane = GetThePaneList(view, (*view)->altView);
  if (((*panel)->flags & kPanelHidden) || !pane) {
    // An empty clip makes drawing into a hidden panel or a missing pane have no effect.
    const Rect empty = {0, 0, 0, 0};
    ClipRect(&empty);
    return;
  }
  RgnHandle clip = GetScratchRgn();
  // Up to SetOrigin the clip is built in window coordinates, which rect, visRgn and the window's
  // extraClip share.
  RectRgn(clip, &(*pane)->rect);
  if ((*view)->flags & kViewObscured)
    SectRgn(clip, (*panel)->visRgn, clip);
  if (window->extraClip)
    SectRgn(clip, window->extraClip, clip);
  Rect bounds;
  GetPortBounds(window->port, &bounds);
  // Only the differences of the bounds are used, so the origin in force at this point does not
  // matter.
  int16_t v = limitOrigin((*pane)->originV, bounds.bottom - bounds.top);
  int16_t h = limitOrigin((*pane)->originH, bounds.right - bounds.left);
  SetOrigin(h, v);
  // SetOrigin does not move the clip, so it is shifted by hand: a pane with rect.left 20 and
  // originH 300 gets a clip starting at 320. The view's own extraClip is already in these shifted
  // coordinates and is therefore applied after the shift.
  OffsetRgn(clip, h, v);
  if ((*view)->extraClip)
    SectRgn(clip, (*view)->extraClip, clip);
  SetClip(clip);
  ReleaseScratchRgn(clip);
}

void CXPortSetup(CXWindow *window) {
  Panel panel = window->currentPanel;
  // The test against preparedPanel makes repeated calls cheap. Whoever changes the geometry must
  // clear it through CXPortReset, or the old clip stays in use.
  if (!window->lazyPrepare || !panel || panel == window->preparedPanel || !(*panel)->view)
    return;
  CGrafPtr previous = currentPort();
  // CXPrepareViewsPort leaves the window's port current, hence the save and restore around it.
  CXPrepareViewsPort((*panel)->view);
  SetPort(previous);
}

void SetupThePort() {
  CXWindow *window = GetCXWindowFromPort(currentPort());
  if (!window)
    return;
  releaseQuartz();
  // Cleared so that CXPortSetup does not return early and the pane is prepared anew.
  window->preparedPanel = nullptr;
  CXPortSetup(window);
}

void CXStdText(SInt16 count, const void *textAddr, Point numer, Point denom) {
  // Preparation comes first because the standard procedure draws with whatever origin and clip the
  // port has at that moment. It also removes the interception, so later primitives skip this step.
  // The other CXStd procedures follow the same pattern.
  SetupThePort();
  StdText(count, textAddr, numer, denom);
}
void CXStdLine(Point newPt) {
  SetupThePort();
  StdLine(newPt);
}
void CXStdRect(GrafVerb verb, const Rect *r) {
  SetupThePort();
  StdRect(verb, r);
}
void CXStdRRect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight) {
  SetupThePort();
  StdRRect(verb, r, ovalWidth, ovalHeight);
}
void CXStdOval(GrafVerb verb, const Rect *r) {
  SetupThePort();
  StdOval(verb, r);
}
void CXStdArc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle) {
  SetupThePort();
  StdArc(verb, r, startAngle, arcAngle);
}
void CXStdPoly(GrafVerb verb, PolyHandle poly) {
  SetupThePort();
  StdPoly(verb, poly);
}
void CXStdRgn(GrafVerb verb, RgnHandle rgn) {
  SetupThePort();
  StdRgn(verb, rgn);
}

// --- The focus stack ---------------------------------------------------------------------------

void CXGetFocus(CXFocusState *state) {
  std::memset(state, 0, sizeof *state);
  state->altView = kNoAltView;
  state->port = currentPort();
  state->portSerial = CXLivePortSerial(state->port);
  CXWindow *window = GetCXWindowFromPort(state->port);
  if (!window)
    return;
  state->isCXPort = 1;
  if (!window->lazyPrepare) {
    // A region of its own rather than a scratch one, because the saved state owns it until
    // CXFreeFocusState.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    // A wide-open clip is stored as null; CXSetFocus gets it back from FocusWindow, which opens
    // the clip anyway.
    if (EqualRgn(clip, gWideOpenRgn))
      DisposeRgn(clip);
    else
      state->clip = clip;
    return;
  }
  Panel panel = window->currentPanel;
  state->panel = panel;
  if (panel && (*panel)->view)
    state->altView = (*(*panel)->view)->altView;
  // Lets CXSetFocus prepare the pane at once with kCXFocusPrepareIfWas instead of waiting for a
  // drawing call.
  state->wasPrepared = panel && panel == window->preparedPanel;
}

void CXSaveFocus() {
  if (!gFocusStack)
    return;
  // Grows in steps of four: with depth 4 and room for 4, the handle is resized to hold 8 entries.
  if (gFocusStackDepth >= gFocusStackSize) {
    int32_t size = (gFocusStackSize + kFocusStackGrowth) * int32_t(sizeof(CXFocusState));
    if (!ResizeHandle(gFocusStack, size)) {
      ++gFocusOverflow; // its restore then pops nothing
      return;
    }
    gFocusStackSize += kFocusStackGrowth;
  }
  CXGetFocus(&focusStack()[gFocusStackDepth++]);
}

void CXRestoreFocus() {
  // Each save that found no room cancels one restore, which keeps the calls paired.
  if (gFocusOverflow > 0) {
    --gFocusOverflow;
    return;
  }
  if (gFocusStackDepth <= 0)
    return;
  // Copied out because the slot is free once the depth drops, and a nested save could overwrite
  // it.
  CXFocusState state = focusStack()[--gFocusStackDepth];
  // In critical mode a pane that was prepared is prepared again immediately; otherwise this waits
  // for the next drawing.
  CXSetFocus(&state, _mx.criticalFocus > 0 ? (kCXFocusFreeClip | kCXFocusPrepareIfWas)
                                           : kCXFocusFreeClip);
}

void CXSetFocus(CXFocusState *state, uint32_t flags) {
  uint32_t serial = CXLivePortSerial(state->port);
  // Needs both a port saved as a CX window's and one that is still alive; a serial of 0 means it
  // is gone.
  CXWindow *window = state->isCXPort && serial ? GetCXWindowFromPort(state->port) : nullptr;
  if (window) {
    // A null panel means plain window focus, or a panel since forgotten by CXForgetPanelFocus.
    if (Panel panel = state->panel) {
      SetPanel(panel);
      View view = (*panel)->view;
      if (view && state->altView != kNoAltView) {
        SetAltView(view, state->altView);
        if ((flags & kCXFocusPrepare) || ((flags & kCXFocusPrepareIfWas) && state->wasPrepared))
          CXPortSetup(window);
      }
    } else {
      (void)FocusWindow(window, nullptr);
      // Follows FocusWindow, which has just set the wide-open clip and would overwrite an earlier
      // one.
      if (state->clip)
        SetClip(state->clip);
    }
  } else if (!state->isCXPort && serial && serial == state->portSerial) {
    SetPort(state->port);
  } else if (_vx.scratchPort) {
    SetPort(_vx.scratchPort); // the saved port is gone
  }
  // With this flag the state gives up its clip; without it the caller can apply the state again
  // and must free it later.
  if (flags & kCXFocusFreeClip)
    CXFreeFocusState(state);
}

void CXFreeFocusState(CXFocusState *state) {
  // The field is cleared after disposal, so freeing the same state twice does nothing the second
  // time.
  if (state->clip)
    DisposeRgn(state->clip);
  state->clip = nullptr;
}

void CXSetCriticalFocusMode(uint8_t on) {
  // A count rather than a switch, so nested users each turn it on and off and the outermost
  // decides.
  if (on)
    ++_mx.criticalFocus;
  else if (_mx.criticalFocus > 0)
    --_mx.criticalFocus;
}

void CXForgetPanelFocus(Panel panel) {
  // Reads the panel's record, so call it before the panel is freed. The port is reset first, then
  // lazy drawing ends if the panel is current, and last the saved entries are cleared.
  CXWindow *window = (*panel)->window;
  if (window->preparedPanel == panel)
    CXPortReset(window);
  if (window->currentPanel == panel) {
    if (window->lazyPrepare) {
      CGrafPtr previous = currentPort();
      SetPort(window->port);
      endLazyState(window);
      SetPort(previous);
    }
    window->currentPanel = nullptr;
  }
  for (int16_t i = 0; i < gFocusStackDepth; ++i) {
    CXFocusState &entry = focusStack()[i];
    if (entry.panel == panel) {
      // Restoring such an entry then focuses the whole window instead of following a dead handle.
      entry.panel = nullptr;
      entry.altView = kNoAltView;
    }
  }
}

View CXGetFocusView() {
  CXWindow *window = GetCXWindowFromPort(currentPort());
  // Null when the port is not a CX window's or the window is focused as a whole, so callers must
  // check.
  if (!window || !window->lazyPrepare || !window->currentPanel)
    return nullptr;
  return (*window->currentPanel)->view;
}

// --- The view's extra clip ---------------------------------------------------------------------

void CXViewSetClip(RgnHandle region) {
  View view = CXGetFocusView();
  if (!view)
    return;
  // Null and wide-open both mean no extra clip, so the region is dropped and preparation skips one
  // intersection.
  if (!region || EqualRgn(region, gWideOpenRgn)) {
    if ((*view)->extraClip)
      DisposeRgn((*view)->extraClip);
    (*view)->extraClip = nullptr;
  } else {
    if (!(*view)->extraClip)
      (*view)->extraClip = NewRgn();
    // The contents are copied, so the caller keeps its own region.
    if ((*view)->extraClip)
      CopyRgn(region, (*view)->extraClip);
  }
  // Forces a new preparation if the pane is prepared; otherwise the port would go on using the old
  // clip.
  CXPanelChanged((*view)->panel);
}

void CXViewGetClip(RgnHandle region) {
  View view = CXGetFocusView();
  // No focused view gives an empty region, while a view without an extra clip gives the wide-open
  // one. The caller supplies the region.
  if (!view)
    SetEmptyRgn(region);
  else
    CopyRgn((*view)->extraClip ? (*view)->extraClip : gWideOpenRgn, region);
}

// --- Coordinates and hit testing ---------------------------------------------------------------

void CXGlobalToLocal(Point *point) {
  GlobalToLocal(point);
  // GlobalToLocal includes the port's origin, which differs per pane. Removing it gives window
  // coordinates: 450 with an origin of 300 becomes 150.
  Point32 origin;
  GetPortOrigin(currentPort(), &origin);
  point->v = int16_t(point->v - origin.v);
  point->h = int16_t(point->h - origin.h);
}

void CXLocalToGlobal(Point *point) {
  // The reverse of CXGlobalToLocal: the origin is added first because LocalToGlobal expects it in
  // the point.
  Point32 origin;
  GetPortOrigin(currentPort(), &origin);
  point->v = int16_t(point->v + origin.v);
  point->h = int16_t(point->h + origin.h);
  LocalToGlobal(point);
}

void CXGlobalToWindow(CXWindow *window, Point *point) {
  FocusGuard keep;
  // CXGlobalToLocal converts for the current port, so the window's own port must be selected
  // first.
  SetPort(window->port);
  CXGlobalToLocal(point);
}

void CXGlobalMouse(Point *point) { GetGlobalMouse(point); }

void CXLocalMouse(Point *point) {
  GetGlobalMouse(point);
  CXGlobalToLocal(point);
}

void CXPadToLocal(View view, int32_t h, int32_t v, Point *out) {
  Pane pane = GetThePaneList(view, (*view)->altView);
  if (!pane)
    pane = (*view)->mainPane;
  // Moves by the distance between pad and pane: with padRect.top 1000 and rect.top 40, pad
  // position 1010 lands at 50.
  out->v = int16_t(v - (*pane)->padRect.top + (*pane)->rect.top);
  out->h = int16_t(h - (*pane)->padRect.left + (*pane)->rect.left);
}

void CXLocalToPanesPad(Pane pane, Point point, const Rect32 *pin, Point *out16, Point32 *out32) {
  // The reverse of CXPadToLocal: 50 in that example gives 1010 again.
  Point32 pad = {point.v - (*pane)->rect.top + (*pane)->padRect.top,
                 point.h - (*pane)->rect.left + (*pane)->padRect.left};
  // Pinning happens in 32 bits, before the 16-bit copy is limited. The bottom and right edges
  // themselves are allowed results.
  if (pin) {
    pad.v = pinInto(pad.v, pin->top, pin->bottom);
    pad.h = pinInto(pad.h, pin->left, pin->right);
  }
  if (out16)
    *out16 = clampTo16(pad);
  if (out32)
    *out32 = pad;
}

void CXLocalToPad(Point point, Point *out16, Point32 *out32) {
  View view = CXGetFocusView();
  Pane pane = view ? GetThePaneList(view, (*view)->altView) : nullptr;
  // Without a focused pane the point is handed back unconverted.
  if (!pane) {
    if (out16)
      *out16 = point;
    if (out32)
      *out32 = Point32{point.v, point.h};
    return;
  }
  CXLocalToPanesPad(pane, point, ((*view)->flags & kViewPinClicks) ? &(*view)->padRect : nullptr,
                    out16, out32);
}

uint8_t CXGetContainerFromPoint(CXContainer *container, Point globalPoint) {
  std::memset(container, 0, sizeof *container);
  container->altView = kNoAltView;
  // The global point is stored first so that the record is usable on the early returns; once a
  // window is found it is replaced by window coordinates.
  container->v = globalPoint.v;
  container->h = globalPoint.h;
  WindowRef found = nullptr;
  container->part = FindWindow(globalPoint, &found);
  if (container->part != inContent)
    return 0;
  CXWindow *window = GetCXWindowFromWindow(found);
  if (!window)
    return 0;
  container->window = window;
  Point local = globalPoint;
  CXGlobalToWindow(window, &local);
  container->v = local.v;
  container->h = local.h;
  Panel panel = FindPanel(window->topPanels, local);
  if (!panel)
    return 0;
  container->panel = panel;
  // A panel without a view counts as a hit and keeps kNoAltView.
  View view = (*panel)->view;
  if (!view)
    return 1;
  // altView is put back after FindPane, so hit testing does not change which pane the view has
  // selected.
  int16_t previous = (*view)->altView;
  Pane pane = FindPane(view, local, nullptr);
  if (pane)
    container->altView = int8_t((*pane)->index);
  (*view)->altView = previous;
  return pane ? 1 : 0;
}

uint8_t CXGetMouseContainer(CXContainer *container, uint8_t keepWindowPoint) {
  Point global;
  GetGlobalMouse(&global);
  uint8_t found = CXGetContainerFromPoint(container, global);
  // The hit test has stored window coordinates if it found a window; callers that do not ask for
  // them get the global point.
  if (!keepWindowPoint) {
    container->v = global.v;
    container->h = global.h;
  }
  return found;
}

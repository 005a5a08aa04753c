// Windows.cpp - the stand-in's Window Manager: window records, order, activation, regions, updates and properties.
//
// Windows live in one list, front to back. Each window's group gives it a
// layer (help, then modal, then floating, then documents); a window always
// stays within its layer's part of the list. After every change of order,
// visibility, collapse or bounds the Window Manager recomputes, front to
// back, what of each content is not covered by the structures in front of
// it: that becomes the port's visible region, and whatever became visible
// that was not before joins the window's update region. Moving a window
// exposes nothing of its own content (the port keeps its pixels, as a
// buffered window does); growing it exposes the new area.
//
// Activation keeps one rule: the active window is the front-most visible
// window of a non-floating class that takes activation (scope not none, no
// kWindowNoActivatesAttribute, not collapsed); it alone of those is
// highlighted. Visible floating and utility windows are highlighted too.
//
// Divisions: window records and layers; recomputing; creation and
// disposal; class and attributes; title and colour; ports; order and
// activation; geometry and regions; zooming; updates; properties; groups;
// modal states; proxies; the test interface.
#include "carbon/MacWindows.h"
#include "carbon/MacErrors.h"

#include "carbon/CarbonEvents.h"
#include "standin/ToolboxPrivate.h"
#include "carbon/core/CarbonCore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace standin;

// Keeps window records in one ordered list and derives from it what is visible, what needs
// redrawing and which window is active. Public calls look the handle up in that list, change the
// record, and, where order, visibility, attributes or bounds are involved, run recompute, which
// refreshes port regions, update regions and highlights together. Changes are then reported along
// two paths: to one optional hook for tests, and to the window event layer, which may run handlers
// before it returns. A record is freed when its retain count reaches zero, or directly by
// ResetWindows. Code that goes on after a notification must therefore look the window up again.
struct OpaqueWindowGroupRef {
  int layer; // 0 front-most
};

namespace {

// Side of the square at the bottom right of the content that counts as the grow box: with content
// ending at 300, it covers 285 up to 300.
constexpr SInt16 kGrowBoxSize = 15;
// kEventWindowBoundsChanged attributes.
constexpr UInt32 kBoundsSizeChanged = 1u << 2;
// The two bits are combined in setContent: a pure move reports 8, a pure resize 4, and a change of
// both 12.
constexpr UInt32 kBoundsOriginChanged = 1u << 3;

// Groups are compared by address, so these four objects are the whole set that SetWindowGroup
// accepts. A lower layer number sorts nearer the front.
OpaqueWindowGroupRef gHelpGroup{0};
OpaqueWindowGroupRef gModalGroup{1};
OpaqueWindowGroupRef gFloatingGroup{2};
OpaqueWindowGroupRef gDocumentGroup{3};

} // namespace

// The window handle is the address of this record. Content and userState are global rectangles,
// while update and visible_ are measured from the content's top-left corner, so moving a window
// leaves them valid without adjustment.
struct OpaqueWindowPtr {
  WindowClass windowClass;       // its class
  WindowAttributes attributes;   // its attributes
  std::string title;             // Mac Roman
  Rect content;                  // content bounds, global
  bool visible;                  // shown
  bool hilited;                  // highlighted
  bool collapsed;                // collapsed to its title bar
  SRefCon refCon;                // SetWRefCon
  CGrafPtr port;                 // its port
  Bands update;                  // update region, window coordinates
  Bands visible_;                // what of the content was visible at the last recompute, window coordinates
  // Being non-null also marks an update in progress: recompute then leaves the port's visible
  // region alone, and a second BeginUpdate does nothing.
  RgnHandle savedVis;            // the port's visible region during BeginUpdate, or null
  PropertyMap properties;
  WindowGroupRef group;          // its group
  WindowActivationScope scope;   // SetWindowActivationScope
  Rect userState;                // content bounds of the user state
  // Remembers the last zoom, not the present bounds: MoveWindow and SizeWindow leave it set.
  // FindWindow uses it to choose between inZoomIn and inZoomOut, and ZoomWindowIdeal uses it to
  // protect the saved user state.
  bool zoomedOut;                // in the standard state after ZoomWindowIdeal
  RGBColor contentColor;         // SetWindowContentColor
  ItemCount retainCount;         // RetainWindow / ReleaseWindow
  VDREventTarget target;         // its event target (the application's is its parent)
  bool disposing;                // DisposeWindow is under way
};

namespace {

// A function-local static is built on first use, so a call during static initialisation elsewhere
// still finds a constructed list.
std::vector<WindowRef> &windowList() {
  static std::vector<WindowRef> list;
  return list;
}

std::vector<WindowRef> gModalStates;       // windows in an app-modal state, innermost last
StandinWindowHook gHook = nullptr;
std::vector<SInt32> gDragGrayAnswers;      // scripted DragGrayRgn answers

// Compares addresses without reading through the pointer, so a handle to a freed record can be
// tested before it is used. Failure, null included, logs a warning; IsLiveWindow makes the same
// test silently.
WindowRef lookup(WindowRef window) {
  if (window && std::find(windowList().begin(), windowList().end(), window) != windowList().end())
    return window;
  Warn("windows", "not a window: %p", static_cast<void *>(window));
  return nullptr;
}

// The hook runs synchronously. The two rectangles are passed for moved and resized only, and point
// at locals of setContent or its argument, so a hook must copy them to keep them.
void tell(WindowRef window, StandinWindowChange change, const Rect *previous = nullptr,
          const Rect *current = nullptr) {
  if (gHook)
    gHook(window, change, previous, current);
}

// A sheet alert belongs to the modal layer, but a plain sheet falls through to the documents.
// GetWindowFeatures and GetWindowModality also use this mapping to decide whether a class is
// modal, whatever group the window is in now.
WindowGroupRef standardGroup(WindowClass windowClass) {
  switch (windowClass) {
  case kHelpWindowClass:
    return &gHelpGroup;
  case kAlertWindowClass:
  case kMovableAlertWindowClass:
  case kModalWindowClass:
  case kMovableModalWindowClass:
  case kSheetAlertWindowClass:
    return &gModalGroup;
  case kFloatingWindowClass:
  case kUtilityWindowClass:
    return &gFloatingGroup;
  default:
    return &gDocumentGroup;
  }
}

bool knownClass(WindowClass windowClass) {
  switch (windowClass) {
  case kAlertWindowClass:
  case kMovableAlertWindowClass:
  case kModalWindowClass:
  case kMovableModalWindowClass:
  case kFloatingWindowClass:
  case kDocumentWindowClass:
  case kUtilityWindowClass:
  case kHelpWindowClass:
  case kSheetWindowClass:
  case kToolbarWindowClass:
  case kPlainWindowClass:
  case kOverlayWindowClass:
  case kSheetAlertWindowClass:
  case kAltPlainWindowClass:
  case kDrawerWindowClass:
    return true;
  default:
    return false;
  }
}

// Help windows count as floating here, which keeps them from becoming the active window, yet
// recompute gives them no highlight either.
bool isFloating(WindowClass windowClass) {
  return windowClass == kFloatingWindowClass || windowClass == kUtilityWindowClass ||
         windowClass == kHelpWindowClass;
}

// Depends on the class alone; attributes, the side title bar included, do not change it. Zero
// means that structure and content coincide, and that the title bar's boxes are empty.
SInt16 titleBarHeight(WindowClass windowClass) {
  switch (windowClass) {
  case kDocumentWindowClass:
  case kMovableModalWindowClass:
  case kMovableAlertWindowClass:
    return 22;
  case kFloatingWindowClass:
  case kUtilityWindowClass:
    return 16;
  default:
    return 0;
  }
}

// The structure is the content extended upward by the title bar. A document window with content
// top 100 has structure top 78; collapsed, it keeps only the strip from 78 to 100.
Rect structureOf(const OpaqueWindowPtr &w) {
  Rect r = w.content;
  r.top = SInt16(r.top - titleBarHeight(w.windowClass));
  if (w.collapsed)
    r.bottom = w.content.top;
  return r;
}

Rect titleBarOf(const OpaqueWindowPtr &w) {
  Rect s = structureOf(w);
  return Rect{s.top, s.left, w.content.top, s.right};
}

SInt16 width(const Rect &r) { return SInt16(r.right - r.left); }
SInt16 height(const Rect &r) { return SInt16(r.bottom - r.top); }

// Rect is ordered top, left, bottom, right, so the height comes before the width.
Rect localContent(const OpaqueWindowPtr &w) { return Rect{0, 0, height(w.content), width(w.content)}; }

// Collapsing, hiding, setting the no-activates attribute or a scope of none each take a window out
// of the running, so the calls that change these must run recompute to pass activation on.
bool takesActivation(const OpaqueWindowPtr &w) {
  return w.visible && !w.collapsed && !isFloating(w.windowClass) &&
         !(w.attributes & kWindowNoActivatesAttribute) && w.scope != kWindowActivationScopeNone;
}

// --- Recomputing -------------------------------------------------------------------------

// Visible regions, update regions and highlights, as the rules above say.
void recompute() {
  // Holds the union, in global coordinates, of the structures already passed. It relies on the
  // list running front to back.
  Bands covered;
  for (WindowRef w : windowList()) {
    Bands now;
    if (w->visible && !w->collapsed) {
      // The subtraction must come before the shift, because covered is global. With content at
      // left 20 and top 50, a visible point at global (30, 60) is kept as (10, 10).
      now = SubtractBands(RectBands(w->content), covered);
      now = OffsetBands(now, -w->content.left, -w->content.top);
    }
    // Only area missing from the last pass is newly exposed. Hiding or collapsing a window empties
    // visible_, so when it returns its whole uncovered content joins the update region; a plain
    // move with nothing in front exposes nothing.
    Bands exposed = SubtractBands(now, w->visible_);
    if (!exposed.empty() && !(w->attributes & kWindowNoUpdatesAttribute))
      w->update = UniteBands(w->update, exposed);
    // Drops what a shrink has cut off: if the height goes from 200 to 100, pending update rows
    // from 100 down would otherwise stay and lie outside the content.
    w->update = IntersectBands(w->update, RectBands(localContent(*w)));
    w->visible_ = now;
    // Between BeginUpdate and EndUpdate the port is narrowed to the area being redrawn. Widening
    // it here would let the update drawing reach beyond that area; EndUpdate installs the new
    // visible_ instead.
    if (!w->savedVis)
      SetPortVisBands(w->port, now);
    // Added after the window's own region is worked out, so that it does not cover itself. A
    // collapsed window still hides what lies behind its title bar.
    if (w->visible)
      covered = UniteBands(covered, RectBands(structureOf(*w)));
  }

  // The first match is the front-most candidate; it stays null when no window qualifies, and then
  // the non-floating windows all lose their highlight.
  WindowRef active = nullptr;
  for (WindowRef w : windowList())
    if (takesActivation(*w)) {
      active = w;
      break;
    }
  // Windows that lose the highlight hear of it before the one that gains it.
  auto wanted = [active](WindowRef w) {
    return isFloating(w->windowClass) ? w->visible && w->windowClass != kHelpWindowClass
                                      : w == active;
  };
  // The first pass handles windows losing the highlight and the second those gaining it, which
  // also fixes the order of the queued activate events. The hook is called while this loop walks
  // the live list, so it must not create, dispose or reorder windows; NoteActivation only appends
  // to a queue.
  for (bool gaining : {false, true})
    for (WindowRef w : windowList()) {
      bool hilite = wanted(w);
      if (hilite == w->hilited || hilite != gaining)
        continue;
      w->hilited = hilite;
      NoteActivation(w, hilite);
      tell(w, hilite ? StandinWindowChange::activated : StandinWindowChange::deactivated);
    }
}

// Puts window at the front of its layer, at its back (toBack), or right
// behind another window of the layer (behind).
void place(WindowRef window, WindowRef behind, bool toBack = false) {
  std::vector<WindowRef> &list = windowList();
  // Taken out first so that the window is listed once and cannot be its own insertion point.
  // Iterators must be found after this, since the erase shifts the entries.
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
  int layer = window->group->layer;
  // Finds the first window of the same or a later layer, which is the front of this window's layer
  // even if the layer is empty. With layers 0, 2, 3 in the list, a layer 2 window goes before the
  // existing 2, and a layer 1 window lands in the same spot.
  auto at = std::find_if(list.begin(), list.end(), [&](WindowRef w) { return w->group->layer >= layer; });
  if (toBack) {
    // Here the first window of a strictly later layer is sought, so insertion comes after the last
    // of the window's own layer, or at the end of the list.
    at = std::find_if(list.begin(), list.end(), [&](WindowRef w) { return w->group->layer > layer; });
  } else if (behind && behind != window && behind->group->layer == layer) {
    // A reference window from another layer never gets here; the request then falls back to the
    // front of the window's own layer, which keeps the layers contiguous.
    at = std::find(list.begin(), list.end(), behind);
    if (at != list.end())
      ++at;
  }
  list.insert(at, window);
}

void setContent(WindowRef w, const Rect &content) {
  Rect previous = w->content;
  // Setting the bounds a window already has causes no recompute, hook call or event. The byte
  // comparison works because a Rect is four 16-bit integers with no padding.
  if (std::memcmp(&previous, &content, sizeof(Rect)) == 0)
    return;
  w->content = content;
  // The port takes its new geometry before recompute sets its visible region for the new size.
  SetWindowPortGeometry(w->port, content);
  recompute();
  // Moved looks at the top-left corner and resized at the dimensions, so dragging the bottom-right
  // corner is only a resize. Going from {50, 20, 150, 220} to {40, 20, 150, 220} is both: the top
  // moves and the height grows from 100 to 110.
  bool moved = previous.left != content.left || previous.top != content.top;
  bool resized = width(previous) != width(content) || height(previous) != height(content);
  if (moved)
    tell(w, StandinWindowChange::moved, &previous, &content);
  if (resized)
    tell(w, StandinWindowChange::resized, &previous, &content);
  // Comes last because the event is sent at once and a handler may dispose of the window; the
  // record is not touched after it. By now the regions and highlights already match the new
  // bounds.
  NoteBoundsChanged(w, previous, content,
                    (moved ? kBoundsOriginChanged : 0) | (resized ? kBoundsSizeChanged : 0));
}

void disposeWindow(WindowRef window) {
  // The close event below runs handlers while the window is still listed. One that retains and
  // then releases it takes the count from 0 to 1 and back to 0, which leads here again; the flag
  // stops a second teardown.
  if (window->disposing)
    return;
  window->disposing = true;
  // Has to run before the window leaves the list, because the event is sent to the target that
  // GetWindowEventTarget returns, and that fails for an unlisted window.
  NoteClosing(window);
  tell(window, StandinWindowChange::disposing);
  DisposeWindowControls(window);
  std::vector<WindowRef> &list = windowList();
  // From here on lookups reject the handle. The list and the modal states must both drop it before
  // the delete, or they would keep a dangling pointer.
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
  gModalStates.erase(std::remove(gModalStates.begin(), gModalStates.end(), window),
                     gModalStates.end());
  // The window owns this region if it is disposed of between BeginUpdate and EndUpdate.
  if (window->savedVis)
    DisposeRgn(window->savedVis);
  DisposePortRecord(window->port);
  // The event target is embedded in the record, so it has to be torn down before the record is
  // deleted.
  VDRDisposeEventTarget(&window->target);
  delete window;
  // With the window gone, the area it covered is added to the update regions of the windows
  // behind, and activation passes to the next candidate.
  recompute();
}

// The attributes every class takes, and those of a class's frame.
constexpr WindowAttributes kBehaviourAttributes =
    kWindowNoUpdatesAttribute | kWindowNoActivatesAttribute | kWindowOpaqueForEventsAttribute |
    kWindowCompositingAttribute | kWindowNoShadowAttribute | kWindowAsyncDragAttribute |
    kWindowHideOnSuspendAttribute | kWindowStandardHandlerAttribute |
    kWindowHideOnFullScreenAttribute | kWindowInWindowMenuAttribute | kWindowLiveResizeAttribute |
    kWindowIgnoreClicksAttribute | kWindowNoConstrainAttribute;

} // namespace

namespace standin {

bool IsLiveWindow(WindowRef window) {
  return window && std::find(windowList().begin(), windowList().end(), window) != windowList().end();
}

bool AppModalStateActive() { return !gModalStates.empty(); }

void ResetWindows() {
  // Quiet stops close events and the activations that the recompute after a disposal would queue.
  // The hook is cleared only after the loop, so it still hears of these disposals.
  SetWindowEventsQuiet(true);
  // Calls disposeWindow directly, so outstanding retain counts do not keep a window alive. The
  // front is read afresh on each turn because disposal changes the list.
  while (!windowList().empty())
    disposeWindow(windowList().front());
  SetWindowEventsQuiet(false);
  gModalStates.clear();
  gHook = nullptr;
  gDragGrayAnswers.clear();
}

} // namespace standin

// --- Creation and disposal ------------------------------------------------------------------

WindowAttributes GetAvailableWindowAttributes(WindowClass inClass) {
  // An unknown class yields 0, so no attribute at all is available to it. The result is the mask
  // against which creation and ChangeWindowAttributes check their requests.
  switch (inClass) {
  case kDocumentWindowClass:
    return kBehaviourAttributes | kWindowStandardDocumentAttributes | kWindowSideTitlebarAttribute |
           kWindowToolbarButtonAttribute | kWindowMetalAttribute;
  case kFloatingWindowClass:
  case kUtilityWindowClass:
    return kBehaviourAttributes | kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
           kWindowCollapseBoxAttribute | kWindowResizableAttribute | kWindowSideTitlebarAttribute;
  case kMovableModalWindowClass:
    return kBehaviourAttributes | kWindowResizableAttribute;
  default:
    return knownClass(inClass) ? kBehaviourAttributes : 0;
  }
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect *contentBounds, WindowRef *outWindow) {
  if (!outWindow || !contentBounds)
    return paramErr;
  *outWindow = nullptr;
  if (!knownClass(windowClass))
    return errUnrecognizedWindowClass;
  // One bit outside the class's set refuses the whole request: a movable modal window asked for
  // with a close box is not created.
  if (attributes & ~GetAvailableWindowAttributes(windowClass))
    return errUnsupportedWindowAttributesForClass;
  // Value-initialised, so the window starts hidden, unhighlighted and expanded, with empty regions
  // and no saved region.
  auto *w = new OpaqueWindowPtr{};
  w->windowClass = windowClass;
  w->attributes = attributes;
  w->content = *contentBounds;
  w->port = NewWindowPort(w, *contentBounds);
  w->group = standardGroup(windowClass);
  w->scope = kWindowActivationScopeAll;
  w->userState = *contentBounds;
  w->contentColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  w->retainCount = 1;
  VDRInitEventTarget(&w->target, kVDRTargetWindow, w, nullptr);
  // Done on every creation, which is harmless because it only sets a flag; until then shows,
  // hides, bounds changes and closes send no events.
  InstallWindowEventLayer();
  if (attributes & kWindowStandardHandlerAttribute)
    InstallStandardEventHandler(VDRTargetRef(&w->target));
  windowList().push_back(w); // known to lookups before it is placed
  place(w, nullptr);
  // The new window is still hidden, so it covers nothing and cannot become active; this pass gives
  // its port an empty visible region.
  recompute();
  *outWindow = w;
  return 0;
}

// As on the Mac (and in the Windows layer), disposing gives back one
// reference: a window a modal loop still holds lives until the loop lets it
// go.
void DisposeWindow(WindowRef window) {
  if (lookup(window))
    (void)ReleaseWindow(window);
}

OSStatus RetainWindow(WindowRef window) {
  if (!lookup(window))
    return errInvalidWindowRef;
  ++window->retainCount;
  return 0;
}

OSStatus ReleaseWindow(WindowRef window) {
  if (!lookup(window))
    return errInvalidWindowRef;
  // Creation counts as 1. If a modal loop retains the window the count is 2, DisposeWindow takes
  // it to 1 and the window stays listed and usable, and the loop's own release takes it to 0 and
  // frees it.
  if (--window->retainCount == 0)
    disposeWindow(window);
  return 0;
}

ItemCount GetWindowRetainCount(WindowRef window) {
  return lookup(window) ? window->retainCount : 0;
}

Boolean IsValidWindowPtr(WindowRef possibleWindow) { return IsLiveWindow(possibleWindow); }

// --- Class, attributes and features ----------------------------------------------------------

OSStatus GetWindowClass(WindowRef window, WindowClass *outClass) {
  // A null result pointer is reported as errInvalidWindowRef, as in the other getters that test
  // both together, whereas CreateNewWindow answers paramErr.
  if (!lookup(window) || !outClass)
    return errInvalidWindowRef;
  *outClass = window->windowClass;
  return 0;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes *outAttributes) {
  if (!lookup(window) || !outAttributes)
    return errInvalidWindowRef;
  *outAttributes = window->attributes;
  return 0;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes) {
  if (!lookup(window))
    return errInvalidWindowRef;
  if (setTheseAttributes & ~GetAvailableWindowAttributes(window->windowClass))
    return errUnsupportedWindowAttributesForClass;
  // Clearing is applied last, so a bit named in both arguments ends up clear. Only the bits to set
  // were checked against the class.
  window->attributes = (window->attributes | setTheseAttributes) & ~clearTheseAttributes;
  // The no-updates and no-activates attributes feed into the update regions and the choice of
  // active window.
  recompute();
  return 0;
}

OSStatus GetWindowFeatures(WindowRef window, UInt32 *outFeatures) {
  if (!lookup(window) || !outFeatures)
    return errInvalidWindowRef;
  UInt32 features = kWindowCanGetWindowRegion | kWindowSupportsDragHilite;
  WindowAttributes a = window->attributes;
  if (a & kWindowResizableAttribute)
    features |= kWindowCanGrow;
  if (a & kWindowFullZoomAttribute)
    features |= kWindowCanZoom;
  if (a & kWindowCollapseBoxAttribute)
    features |= kWindowCanCollapse;
  if (standardGroup(window->windowClass) == &gModalGroup)
    features |= kWindowIsModal;
  if (window->windowClass == kAlertWindowClass || window->windowClass == kMovableAlertWindowClass)
    features |= kWindowIsAlert;
  if (titleBarHeight(window->windowClass) > 0)
    features |= kWindowHasTitleBar;
  *outFeatures = features;
  return 0;
}

// --- Title, reference value and colour ------------------------------------------------------

void SetWTitle(WindowRef window, ConstStr255Param title) {
  if (lookup(window))
    window->title = FromPascal(title);
}

void GetWTitle(WindowRef window, Str255 title) {
  if (!title)
    return;
  // The buffer is filled even for an invalid window, with an empty string, so the caller can read
  // it either way.
  ToPascal(lookup(window) ? window->title : std::string(), title);
}

void SetWRefCon(WindowRef window, SRefCon data) {
  if (lookup(window))
    window->refCon = data;
}

SRefCon GetWRefCon(WindowRef window) { return lookup(window) ? window->refCon : nullptr; }

OSStatus SetWindowContentColor(WindowRef window, const RGBColor *color) {
  if (!lookup(window) || !color)
    return errInvalidWindowRef;
  window->contentColor = *color;
  return 0;
}

OSStatus GetWindowContentColor(WindowRef window, RGBColor *color) {
  if (!lookup(window) || !color)
    return errInvalidWindowRef;
  *color = window->contentColor;
  return 0;
}

// --- Ports and targets ------------------------------------------------------------------------

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
  return lookup(inWindow) ? VDRTargetRef(&inWindow->target) : nullptr;
}

CGrafPtr GetWindowPort(WindowRef window) { return lookup(window) ? window->port : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port) {
  OpaqueGrafPtr *record = port && IsValidPort(port) ? PortRecord(port) : nullptr;
  return record ? record->window : nullptr;
}

Rect *GetWindowPortBounds(WindowRef window, Rect *bounds) {
  if (lookup(window))
    return GetPortBounds(window->port, bounds);
  if (bounds)
    *bounds = Rect{0, 0, 0, 0};
  return bounds;
}

void SetPortWindowPort(WindowRef window) {
  if (lookup(window))
    SetPort(window->port);
}

// --- Order, visibility and activation ----------------------------------------------------------

WindowRef GetWindowList() { return windowList().empty() ? nullptr : windowList().front(); }

WindowRef GetNextWindow(WindowRef window) {
  if (!lookup(window))
    return nullptr;
  auto it = std::find(windowList().begin(), windowList().end(), window);
  return ++it == windowList().end() ? nullptr : *it;
}

WindowRef FrontWindow() {
  for (WindowRef w : windowList())
    if (w->visible)
      return w;
  return nullptr;
}

WindowRef FrontNonFloatingWindow() {
  for (WindowRef w : windowList())
    if (w->visible && !isFloating(w->windowClass))
      return w;
  return nullptr;
}

// Goes by the highlight, not by order: a front window with the no-activates attribute is returned
// by FrontNonFloatingWindow but passed over here. The user focus is found through this call.
WindowRef ActiveNonFloatingWindow() {
  for (WindowRef w : windowList())
    if (w->hilited && !isFloating(w->windowClass))
      return w;
  return nullptr;
}

WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible) {
  for (WindowRef w : windowList())
    if ((inWindowClass == kAllWindowClasses || w->windowClass == inWindowClass) &&
        (!mustBeVisible || w->visible))
      return w;
  return nullptr;
}

WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass,
                               Boolean mustBeVisible) {
  if (!lookup(inWindow))
    return nullptr;
  auto it = std::find(windowList().begin(), windowList().end(), inWindow);
  // The search starts strictly behind the given window, so feeding each result back in walks the
  // list once and ends with null.
  for (++it; it != windowList().end(); ++it)
    if ((inWindowClass == kAllWindowClasses || (*it)->windowClass == inWindowClass) &&
        (!mustBeVisible || (*it)->visible))
      return *it;
  return nullptr;
}

void ShowHide(WindowRef window, Boolean showFlag) {
  // Showing a visible window or hiding a hidden one does nothing, so shown and hidden are reported
  // only for real changes.
  if (!lookup(window) || window->visible == bool(showFlag))
    return;
  window->visible = showFlag;
  // Runs before the reports so that listeners see settled regions and highlights. As a result the
  // hook hears of an activation caused by showing the window before it hears that the window was
  // shown.
  recompute();
  tell(window, showFlag ? StandinWindowChange::shown : StandinWindowChange::hidden);
  NoteShown(window, showFlag);
}

void ShowWindow(WindowRef window) { ShowHide(window, true); }

void HideWindow(WindowRef window) { ShowHide(window, false); }

Boolean IsWindowVisible(WindowRef window) { return lookup(window) && window->visible; }

void BringToFront(WindowRef window) {
  if (!lookup(window))
    return;
  // Front means the front of the window's layer: a document window brought forward still lies
  // behind the visible floating windows.
  place(window, nullptr);
  recompute();
}

void SelectWindow(WindowRef window) { BringToFront(window); }

void SendBehind(WindowRef window, WindowRef behindWindow) {
  if (!lookup(window) || (behindWindow && !lookup(behindWindow)))
    return;
  // A null behindWindow asks for the back of the layer. If behindWindow is in another layer, the
  // window goes to the front of its own.
  place(window, behindWindow, !behindWindow);
  recompute();
}

void HiliteWindow(WindowRef window, Boolean fHilite) {
  if (!lookup(window) || window->hilited == bool(fHilite))
    return;
  // Sets the highlight by hand and tells the hook, but queues no activate event. The next
  // recompute puts the highlight back if it disagrees with the activation rule.
  window->hilited = fHilite;
  tell(window, fHilite ? StandinWindowChange::activated : StandinWindowChange::deactivated);
}

Boolean IsWindowHilited(WindowRef window) { return lookup(window) && window->hilited; }

Boolean IsWindowActive(WindowRef inWindow) { return IsWindowHilited(inWindow); }

OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope) {
  if (!lookup(inWindow))
    return errInvalidWindowRef;
  inWindow->scope = inScope;
  recompute();
  return 0;
}

OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope *outScope) {
  if (!lookup(inWindow) || !outScope)
    return errInvalidWindowRef;
  *outScope = inWindow->scope;
  return 0;
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
  if (!lookup(window))
    return errInvalidWindowRef;
  if (!(window->attributes & kWindowCollapseBoxAttribute))
    return paramErr;
  window->collapsed = collapse;
  // Collapsing the active window hands activation to the next candidate. Expanding brings the
  // whole uncovered content into the update region, since visible_ was emptied meanwhile.
  recompute();
  return 0;
}

Boolean IsWindowCollapsed(WindowRef window) { return lookup(window) && window->collapsed; }

Boolean IsWindowCollapsable(WindowRef window) {
  return lookup(window) && (window->attributes & kWindowCollapseBoxAttribute);
}

// --- Geometry and regions ----------------------------------------------------------------------

namespace {

// Regions are returned in global coordinates. The known flag separates an unsupported code from a
// supported region that happens to be empty, such as the close box of a window without one.
Bands regionOf(const OpaqueWindowPtr &w, WindowRegionCode code, bool *known) {
  *known = true;
  Rect title = titleBarOf(w);
  switch (code) {
  case kWindowStructureRgn:
  case kWindowOpaqueRgn:
    return RectBands(structureOf(w));
  case kWindowContentRgn:
  case kWindowGlobalPortRgn:
    return w.collapsed ? Bands{} : RectBands(w.content);
  case kWindowUpdateRgn:
    return OffsetBands(w.update, w.content.left, w.content.top);
  case kWindowTitleBarRgn:
  case kWindowDragRgn:
  case kWindowTitleTextRgn:
    return RectBands(title);
  case kWindowCloseBoxRgn:
    // The three title bar boxes are 14 wide with gaps of 6 between them. In a window whose left
    // edge is 100, close covers 108 to 122, collapse 128 to 142 and zoom 148 to 162; a missing box
    // leaves its place to dragging.
    return (w.attributes & kWindowCloseBoxAttribute) && height(title) > 0
               ? RectBands(Rect{title.top, SInt16(title.left + 8), title.bottom, SInt16(title.left + 22)})
               : Bands{};
  case kWindowCollapseBoxRgn:
    return (w.attributes & kWindowCollapseBoxAttribute) && height(title) > 0
               ? RectBands(Rect{title.top, SInt16(title.left + 28), title.bottom, SInt16(title.left + 42)})
               : Bands{};
  case kWindowZoomBoxRgn:
    return (w.attributes & kWindowFullZoomAttribute) && height(title) > 0
               ? RectBands(Rect{title.top, SInt16(title.left + 48), title.bottom, SInt16(title.left + 62)})
               : Bands{};
  case kWindowGrowRgn:
    // This square lies inside the content region, so hit testing has to try it before the content.
    return (w.attributes & kWindowResizableAttribute) && !w.collapsed
               ? RectBands(Rect{SInt16(w.content.bottom - kGrowBoxSize),
                                SInt16(w.content.right - kGrowBoxSize), w.content.bottom,
                                w.content.right})
               : Bands{};
  default:
    *known = false;
    return {};
  }
}

// The ideal size placed at the window's top-left, kept on the main screen
// below the menu bar.
Rect standardState(const OpaqueWindowPtr &w, Point idealSize) {
  Rect screen = MainScreenBounds();
  // The limits apply to the content, so the title bar's height is reserved as well as the menu
  // bar's. On an 800 by 600 screen with a menu bar of 20, a document window's top limit is 42, and
  // an ideal size of the full screen is cut to 800 by 558.
  screen.top = SInt16(screen.top + MenuBarHeight() + titleBarHeight(w.windowClass));
  SInt16 wide = std::min<SInt16>(idealSize.h, width(screen));
  SInt16 high = std::min<SInt16>(idealSize.v, height(screen));
  // Width and height were cut to the screen first, which guarantees that the upper limit of each
  // clamp is not below the lower one, as std::clamp requires.
  SInt16 left = std::clamp<SInt16>(w.content.left, screen.left, SInt16(screen.right - wide));
  SInt16 top = std::clamp<SInt16>(w.content.top, screen.top, SInt16(screen.bottom - high));
  return Rect{top, left, SInt16(top + high), SInt16(left + wide)};
}

} // namespace

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
  if (!lookup(window))
    return errInvalidWindowRef;
  bool known;
  Bands bands = regionOf(*window, inRegionCode, &known);
  if (!known)
    return paramErr;
  // SetRegionBands reports whether it could fill the caller's handle; a refusal becomes paramErr.
  return SetRegionBands(ioWinRgn, bands) ? 0 : paramErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect *globalBounds) {
  if (!lookup(window) || !globalBounds)
    return errInvalidWindowRef;
  bool known;
  // Content bounds are read from the record below rather than from these bands, because a
  // collapsed window's content region is empty although it still has content bounds.
  Bands bands = regionOf(*window, regionCode, &known);
  if (!known)
    return paramErr;
  *globalBounds = regionCode == kWindowContentRgn || regionCode == kWindowGlobalPortRgn
                      ? window->content
                      : BandsBounds(bands);
  return 0;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect *globalBounds) {
  if (!lookup(window) || !globalBounds)
    return errInvalidWindowRef;
  Rect content = *globalBounds;
  // Structure and content differ only at the top: a document structure starting at 78 gives
  // content starting at 100. Other region codes cannot be turned into content bounds and are
  // refused.
  if (regionCode == kWindowStructureRgn)
    content.top = SInt16(content.top + titleBarHeight(window->windowClass));
  else if (regionCode != kWindowContentRgn && regionCode != kWindowGlobalPortRgn)
    return paramErr;
  setContent(window, content);
  return 0;
}

void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
  if (!lookup(window))
    return;
  Rect c = window->content;
  setContent(window, Rect{vGlobal, hGlobal, SInt16(vGlobal + height(c)), SInt16(hGlobal + width(c))});
  // SelectWindow looks the handle up again, which matters because a bounds handler may have
  // disposed of the window during setContent.
  if (front)
    SelectWindow(window);
}

void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate) {
  (void)fUpdate;
  if (!lookup(window))
    return;
  Rect c = window->content;
  // The top-left corner stays put. The update flag has no effect, as recompute adds newly exposed
  // content by itself.
  setContent(window, Rect{c.top, c.left, SInt16(c.top + h), SInt16(c.left + w)});
}

RgnHandle GetGrayRgn() {
  // One region is shared by all callers and rewritten on each call, so callers must neither
  // dispose of it nor expect their own changes to last.
  static RgnHandle gray = NewRgn();
  Rect screen = MainScreenBounds();
  screen.top = SInt16(screen.top + MenuBarHeight());
  RectRgn(gray, &screen);
  return gray;
}

WindowPartCode FindWindow(Point thePoint, WindowRef *window) {
  if (window)
    *window = nullptr;
  Rect screen = MainScreenBounds();
  // The menu bar is tested before the windows, so one that reaches under it cannot be hit there.
  // The window result stays null.
  if (thePoint.v >= screen.top && thePoint.v < screen.top + MenuBarHeight() &&
      thePoint.h >= screen.left && thePoint.h < screen.right)
    return inMenuBar;
  for (WindowRef w : windowList()) {
    if (!w->visible)
      continue;
    bool known;
    auto in = [&](WindowRegionCode code) {
      return RegionHolds(regionOf(*w, code, &known), thePoint.h, thePoint.v);
    };
    // The first visible structure holding the point decides, even if another window's content lies
    // beneath. The known flag can be ignored, as the codes used here are all supported.
    if (!in(kWindowStructureRgn))
      continue;
    if (window)
      *window = w;
    // Order matters: the grow box overlaps the content, and whatever is left after the content and
    // the three boxes is title bar, hence inDrag. A window without a title bar always ends in grow
    // or content.
    if (in(kWindowGrowRgn))
      return inGrow;
    if (in(kWindowContentRgn))
      return inContent;
    if (in(kWindowCloseBoxRgn))
      return inGoAway;
    if (in(kWindowCollapseBoxRgn))
      return inCollapseBox;
    if (in(kWindowZoomBoxRgn))
      return w->zoomedOut ? inZoomIn : inZoomOut;
    return inDrag;
  }
  return inDesk;
}

// --- Zooming ---------------------------------------------------------------------------------

OSStatus ZoomWindowIdeal(WindowRef inWindow, WindowPartCode inPartCode, Point *ioIdealSize) {
  if (!lookup(inWindow) || !ioIdealSize)
    return errInvalidWindowRef;
  if (inPartCode == inZoomOut) {
    // Saved only on the way out of the user state. A second zoom out in a row would otherwise
    // replace the saved bounds with the standard ones, leaving zoom in with nowhere to return to.
    if (!inWindow->zoomedOut)
      inWindow->userState = inWindow->content;
    Rect standard = standardState(*inWindow, *ioIdealSize);
    // Set before the bounds change, because setContent sends an event whose handlers may ask about
    // the zoom state, and because the window may be gone when it returns.
    inWindow->zoomedOut = true;
    setContent(inWindow, standard);
  } else if (inPartCode == inZoomIn) {
    inWindow->zoomedOut = false;
    // A window that was never zoomed out returns to its creation bounds, unless
    // SetWindowIdealUserState has replaced them.
    setContent(inWindow, inWindow->userState);
  } else {
    return paramErr;
  }
  return 0;
}

Boolean IsWindowInStandardState(WindowRef inWindow, Point *inIdealSize,
                                Rect *outIdealStandardState) {
  if (!lookup(inWindow))
    return false;
  // Point is ordered vertical, then horizontal, so the height comes first. Without an ideal size
  // the whole main screen is used, then trimmed by standardState.
  Point ideal = inIdealSize ? *inIdealSize : Point{height(MainScreenBounds()), width(MainScreenBounds())};
  Rect standard = standardState(*inWindow, ideal);
  if (outIdealStandardState)
    *outIdealStandardState = standard;
  // Compares the actual bounds and ignores the zoomedOut flag. Since the standard state starts
  // from the window's current corner, a window that already has the ideal size and fits on the
  // screen counts as being in it, wherever it stands.
  return std::memcmp(&standard, &inWindow->content, sizeof(Rect)) == 0;
}

OSStatus GetWindowIdealUserState(WindowRef inWindow, Rect *outUserState) {
  if (!lookup(inWindow) || !outUserState)
    return errInvalidWindowRef;
  *outUserState = inWindow->zoomedOut ? inWindow->userState : inWindow->content;
  return 0;
}

OSStatus SetWindowIdealUserState(WindowRef inWindow, const Rect *inUserState) {
  if (!lookup(inWindow) || !inUserState)
    return errInvalidWindowRef;
  // Used by the next zoom in. If the window is not zoomed out, a zoom out before that overwrites
  // it with the current bounds.
  inWindow->userState = *inUserState;
  return 0;
}

void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front) {
  if (!lookup(window))
    return;
  Point screenSize{height(MainScreenBounds()), width(MainScreenBounds())};
  // The result is ignored: with a part code other than the two zoom codes the bounds stay as they
  // are, but the window can still be brought forward.
  ZoomWindowIdeal(window, partCode, &screenSize);
  if (front)
    SelectWindow(window);
}

void DragWindow(WindowRef window, Point startPt, const Rect *boundsRect) {
  (void)startPt;
  (void)boundsRect;
  // Dragging follows no mouse: both arguments are ignored, the bounds stay put and the window only
  // comes to the front of its layer.
  SelectWindow(window);
}

SInt32 DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect *limitRect, const Rect *slopRect,
                   SInt16 axis, DragGrayRgnUPP actionProc) {
  (void)theRgn;
  (void)startPt;
  (void)limitRect;
  (void)slopRect;
  (void)axis;
  (void)actionProc;
  // Answers queued by StandinScriptDragGrayRgn are handed out oldest first, one per call; once
  // they run out the result is 0.
  if (gDragGrayAnswers.empty())
    return 0;
  SInt32 answer = gDragGrayAnswers.front();
  gDragGrayAnswers.erase(gDragGrayAnswers.begin());
  return answer;
}

void DrawGrowIcon(WindowRef window) {
  if (lookup(window))
    LogDraw(window->port, "DrawGrowIcon", {});
}

// --- Updates ------------------------------------------------------------------------------------

namespace {

// A local rectangle or region of the window's port, in window coordinates.
Bands windowBands(const OpaqueWindowPtr &w, const Bands &local) {
  // Local coordinates follow the port's bounds, whose origin need not be zero. With bounds
  // starting at left 40, local 50 is window coordinate 10.
  OpaqueGrafPtr *port = PortRecord(w.port);
  return port ? OffsetBands(local, -port->bounds.left, -port->bounds.top) : Bands{};
}

OSStatus addUpdate(WindowRef window, const Bands &local, bool add) {
  if (!lookup(window))
    return errInvalidWindowRef;
  // Clipped to the content but not to what is visible, so a covered area can be pending too.
  // BeginUpdate narrows it to the visible part.
  Bands bands = IntersectBands(windowBands(*window, local), RectBands(localContent(*window)));
  window->update = add ? UniteBands(window->update, bands) : SubtractBands(window->update, bands);
  return 0;
}

} // namespace

OSStatus InvalWindowRect(WindowRef window, const Rect *bounds) {
  return bounds ? addUpdate(window, RectBands(*bounds), true) : paramErr;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
  const Bands *bands = RegionBands(region);
  return bands ? addUpdate(window, *bands, true) : paramErr;
}

OSStatus ValidWindowRect(WindowRef window, const Rect *bounds) {
  return bounds ? addUpdate(window, RectBands(*bounds), false) : paramErr;
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region) {
  const Bands *bands = RegionBands(region);
  return bands ? addUpdate(window, *bands, false) : paramErr;
}

void BeginUpdate(WindowRef window) {
  // Updates do not nest: a second BeginUpdate is ignored, and a single EndUpdate closes the
  // update.
  if (!lookup(window) || window->savedVis)
    return;
  OpaqueGrafPtr *port = PortRecord(window->port);
  if (!port)
    return;
  window->savedVis = NewRgn();
  CopyRgn(port->visRgn, window->savedVis);
  // Must come before the clear, as it needs the update region. Drawing then reaches only pixels
  // that are both visible and out of date.
  SetPortVisBands(window->port, IntersectBands(window->visible_, window->update));
  // Clears the covered part as well as the visible one. That part is not lost, because recompute
  // adds it again when it is uncovered. Clearing at the start also keeps areas invalidated during
  // the drawing for the next update.
  window->update.clear();
}

void EndUpdate(WindowRef window) {
  if (!lookup(window) || !window->savedVis)
    return;
  DisposeRgn(window->savedVis);
  window->savedVis = nullptr;
  // Restores from visible_ rather than from the saved copy, because windows may have moved, opened
  // or closed during the update and made that copy out of date.
  SetPortVisBands(window->port, window->visible_);
}

// --- Properties ---------------------------------------------------------------------------------

OSStatus SetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, ByteCount propertySize,
                           const void *propertyBuffer) {
  if (!lookup(window))
    return errInvalidWindowRef;
  // Properties are kept in the record under creator and tag, and go away with it when the window
  // is disposed of.
  return StoreProperty(window->properties, propertyCreator, propertyTag, propertySize,
                       propertyBuffer);
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, ByteCount bufferSize, ByteCount *actualSize,
                           void *propertyBuffer) {
  if (!lookup(window))
    return errInvalidWindowRef;
  return CopyProperty(window->properties, propertyCreator, propertyTag,
                      {errWindowPropertyNotFound, errWindowPropertySizeMismatch, false},
                      bufferSize, actualSize, propertyBuffer);
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag,
                               ByteCount *size) {
  if (!lookup(window))
    return errInvalidWindowRef;
  return PropertySize(window->properties, creator, tag, errWindowPropertyNotFound, size);
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                              PropertyTag propertyTag) {
  if (!lookup(window))
    return errInvalidWindowRef;
  return RemoveProperty(window->properties, propertyCreator, propertyTag,
                        errWindowPropertyNotFound);
}

// --- Groups -------------------------------------------------------------------------------------

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) { return standardGroup(windowClass); }

OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup) {
  if (!lookup(inWindow))
    return errInvalidWindowRef;
  // Compared by address, so null and foreign group references are both refused.
  if (inNewGroup != &gHelpGroup && inNewGroup != &gModalGroup && inNewGroup != &gFloatingGroup &&
      inNewGroup != &gDocumentGroup)
    return windowGroupInvalidErr;
  inWindow->group = inNewGroup;
  // The window goes to the front of its new layer. Without this it would keep its old place and
  // break the layer order that place depends on.
  place(inWindow, nullptr);
  recompute();
  return 0;
}

WindowGroupRef GetWindowGroup(WindowRef inWindow) {
  return lookup(inWindow) ? inWindow->group : nullptr;
}

// --- Modal states ---------------------------------------------------------------------------------

OSStatus BeginAppModalStateForWindow(WindowRef inWindow) {
  if (!lookup(inWindow))
    return errInvalidWindowRef;
  if (std::find(gModalStates.begin(), gModalStates.end(), inWindow) != gModalStates.end())
    return windowAppModalStateAlreadyExistsErr;
  // Only records the state: the window is neither retained, brought forward nor activated here. A
  // window can be listed once.
  gModalStates.push_back(inWindow);
  return 0;
}

OSStatus EndAppModalStateForWindow(WindowRef inWindow) {
  if (!lookup(inWindow))
    return errInvalidWindowRef;
  auto it = std::find(gModalStates.begin(), gModalStates.end(), inWindow);
  if (it == gModalStates.end())
    return windowNoAppModalStateErr;
  // Removes the window wherever it stands, so modal states need not end in the reverse of the
  // order in which they began.
  gModalStates.erase(it);
  return 0;
}

OSStatus GetWindowModality(WindowRef inWindow, WindowModality *outModalKind,
                           WindowRef *outUnavailableWindow) {
  if (!lookup(inWindow))
    return errInvalidWindowRef;
  // A window is modal by its class or by a modal state begun for it. Moving it to another group
  // with SetWindowGroup changes neither.
  bool modal = standardGroup(inWindow->windowClass) == &gModalGroup ||
               std::find(gModalStates.begin(), gModalStates.end(), inWindow) != gModalStates.end();
  if (outModalKind)
    *outModalKind = modal ? kWindowModalityAppModal : kWindowModalityNone;
  if (outUnavailableWindow)
    *outUnavailableWindow = nullptr;
  return 0;
}

// --- Proxies ------------------------------------------------------------------------------------

Boolean IsWindowPathSelectClick(WindowRef window, EventRecord *event) {
  (void)window;
  (void)event;
  return false;
}

OSStatus WindowPathSelect(WindowRef window, MenuRef menu, SInt32 *outMenuResult) {
  (void)menu;
  if (outMenuResult)
    *outMenuResult = 0;
  return lookup(window) ? errWindowDoesNotHaveProxy : errInvalidWindowRef;
}

OSStatus TrackWindowProxyDrag(WindowRef window, Point startPt) {
  (void)startPt;
  return lookup(window) ? errUserWantsToDragWindow : errInvalidWindowRef;
}

// --- Test interface -----------------------------------------------------------------------------

StandinWindowInfo StandinWindowInfoOf(WindowRef window) {
  // Uses the silent check, so asking about a disposed window gives an empty record without a
  // warning.
  if (!IsLiveWindow(window))
    return StandinWindowInfo{};
  // Filled by position, so the values must stay in the order in which StandinWindowInfo declares
  // its fields. The result is a snapshot that later changes do not reach.
  return StandinWindowInfo{window,
                           window->windowClass,
                           window->attributes,
                           window->title,
                           window->content,
                           structureOf(*window),
                           window->visible,
                           window->hilited,
                           window->collapsed,
                           std::find(gModalStates.begin(), gModalStates.end(), window) !=
                               gModalStates.end()};
}

std::vector<StandinWindowInfo> StandinWindows() {
  std::vector<StandinWindowInfo> out;
  for (WindowRef w : windowList())
    out.push_back(StandinWindowInfoOf(w));
  return out;
}

WindowRef StandinNextUpdateWindow() {
  // Looks front to back and removes nothing: the same window comes up again until BeginUpdate or a
  // validation empties its update region.
  for (WindowRef w : windowList())
    if (w->visible && !w->update.empty() && !(w->attributes & kWindowNoUpdatesAttribute))
      return w;
  return nullptr;
}

// There is room for one hook; setting another replaces it, and null turns reporting off.
void StandinSetWindowHook(StandinWindowHook hook) { gHook = hook; }

void StandinScriptDragGrayRgn(SInt32 answer) { gDragGrayAnswers.push_back(answer); }

// VXWindows.cpp - framework windows shared by both programs: window ids, styles, child windows, destruction, walking, keyboard focus between windows, visibility and class information.
//
// The top-level creation path and the record set-up are each program's own
// (VXWindowsMac.cpp). Divisions: ids; styles and the current window; child
// windows; destruction and close-all; lookup and walking; focus and
// visibility; class information.
#include "framework/window/VXWindows.h"

#include "framework/window/DividedPanels.h"
#include "framework/window/EventLoops.h"
#include "framework/window/Framework.h"
#include "framework/window/Panels.h"
#include "framework/window/VXEvents.h"
#include "framework/window/Views.h"
#include "framework/window/WindowLookup.h"

#include "framework/draw/DrawInterface.h"

#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextStyles.h"

#include "foundation/Lists.h"
#include "foundation/Memory.h"

#include "carbon/MacErrors.h"
#include "carbon/QuickDrawText.h"
#include "carbon/Regions.h"

#include <cstring>
#include <vector>

// RegisterWindowId raises this before each use, so the first window gets id 1 and 0 stays free to
// mean failure. Nothing in the code here lowers it, so an id kept across an event can tell a
// destroyed window from a later one at the same address.
int32_t gLastWindowId = 0;

// --- Ids ------------------------------------------------------------------------------------------

namespace {

// One entry of the id list.
struct WindowIdItem {
  WindowIdItem *next; // list link
  VXWindow *window;   // the live window
  int32_t id;         // its id
};

Pool gWindowIdPool = nullptr;
LinkedList *gWindowIdList = nullptr;

} // namespace

// Makes the pool and the list on first use, then appends an entry under the next id. Answers 0
// when any of these allocations fails; CreateWindowRecord then gives up the new record. A pool
// that was made before the list failed is kept for the next attempt.
int32_t RegisterWindowId(VXWindow *window) {
  if (!gWindowIdList) {
    if (!gWindowIdPool) {
      if (!(gWindowIdPool = CreatePool(2048)))
        return 0;
      (void)MemPoolSetBlockSizeFS(gWindowIdPool, sizeof(WindowIdItem));
    }
    gWindowIdList = LLCreate(gWindowIdPool, sizeof(WindowIdItem), kLLFixedSizeItems);
    if (!gWindowIdList)
      return 0;
  }
  auto *item = static_cast<WindowIdItem *>(LLAppend(gWindowIdList, nullptr));
  if (!item)
    return 0;
  item->window = window;
  item->id = ++gLastWindowId;
  return item->id;
}

void UnregisterWindowId(VXWindow *window) {
  if (!gWindowIdList)
    return;
  for (auto *item = static_cast<WindowIdItem *>(gWindowIdList->head); item; item = item->next) {
    if (item->window == window) {
      (void)LLRemoveOrFree(gWindowIdList, item, nullptr, true);
      // Leaves at once, because the item is gone from the list and its next link must not be read.
      return;
    }
  }
}

// Compares stored ids only and never reads through the window pointers, so it may be asked about a
// window that no longer exists. This is how code here checks for survival after running a handler.
VXWindow *VXGetWindowFromId(int32_t id) {
  if (!gWindowIdList || id <= 0)
    return nullptr;
  for (auto *item = static_cast<WindowIdItem *>(gWindowIdList->head); item; item = item->next)
    if (item->id == id)
      return item->window;
  return nullptr;
}

// --- Styles and the current window -------------------------------------------------------------------

uint8_t ValidateWindowStyle(uint8_t windowClass, uint8_t style) {
  // A style the class does not know falls back to the class's default: 2 for dialogs, 0 for
  // children and divided children, 4 for generic windows. So a child asking for 3 gets 0, while a
  // dialog keeps 3. The remaining classes get 0 whatever was asked.
  switch (windowClass) {
  case kVXClassDialog:
    return style == 1 || style == 2 || style == 3 ? style : 2;
  case kVXClassChild:
    return style == 4 || style == 5 ? style : 0;
  case kVXClassDividedChild:
    return style == 5 ? 5 : 0;
  case kVXClassGeneric:
    return style == 0 || style == 5 ? style : 4;
  default:
    return 0;
  }
}

void VXMakeWindowCurrent(VXWindow *window) { (void)VXSetWindow(window); }

// --- Child windows -----------------------------------------------------------------------------------

namespace {

// An empty callback that finishWindow puts into a new view before the create event, so a create
// handler can replace it and the replacement stays.
void paneOriginNone(View, Pane, int32_t, int32_t) {}

} // namespace

uint32_t VXViewFlagsForCreation(uint32_t creationFlags) {
  uint32_t flags = 0;
  if (creationFlags & kVXCreateVBar)
    flags |= kViewVBar;
  if (creationFlags & kVXCreateHBar)
    flags |= kViewHBar;
  if (creationFlags & kVXCreateGrowBox)
    flags |= kViewGrowBox;
  return flags;
}

namespace {

// Steps 9 to 11 of every on-screen creation: the handler and settings, the
// create and size events. Null when the create handler destroyed the
// window.
VXWindow *finishWindow(VXWindow *window, VXEventHandler handler, uint32_t windowFlags,
                       uint32_t creationFlags, void *userData) {
  // Everything the handler may read is stored before the create event goes out, and values such as
  // scrollLine can be changed by the handler because nothing below sets them again.
  window->handler = handler;
  // Added to the flags, not assigned, since CreateWindowRecord may already have set
  // kVXWindowMouseMoved.
  window->flags |= windowFlags;
  window->creationFlags = creationFlags;
  window->userData = userData;
  window->scrollLine = 32;
  window->scrollPage = 0;
  if (window->view)
    (*window->view)->paneOrigin = paneOriginNone;
  VXMakeWindowCurrent(window);
  // A zero answer means the window is gone, so the pointer must not be used again, not even for
  // the size event.
  if (!SendCreateEvent(window, 0, 0))
    return nullptr;
  SendSizeEvent(window, 0);
  // Made current a second time because the create and size handlers may have switched to another
  // window.
  VXMakeWindowCurrent(window);
  return window;
}

// Clears the one-shot panel flags however creation ends.
class OneShotFlagsGuard {
public:
  OneShotFlagsGuard() = default;
  OneShotFlagsGuard(const OneShotFlagsGuard &) = delete;
  OneShotFlagsGuard &operator=(const OneShotFlagsGuard &) = delete;
  ~OneShotFlagsGuard() { _vx.oneShotPanelFlags = 0; }
};

// The view and the record of a new child panel; the panel goes when either
// fails.
VXWindow *attachChild(Panel panel, VXWindow *parent, uint8_t windowClass, uint8_t style,
                      uint32_t creationFlags, bool divided) {
  // The view has to exist before the record: CreateWindowRecord takes the view from the panel and
  // links it back to the window. The record comes from the same pool as the parent's.
  View view = NewView(VXCoreViewMsgProc, VXViewFlagsForCreation(creationFlags), panel, 0, 0);
  VXWindow *window = view ? CreateWindowRecord(GetPtrPool(parent), kVXWindowOnScreen, windowClass,
                                               style, panel)
                          : nullptr;
  if (!window) {
    // The panel must be undone the way it was made: DisposeDividedPanel for one from DividePanel,
    // DisposeChildPanel for one from NewChildPanel.
    if (divided)
      DisposeDividedPanel(panel);
    else
      DisposeChildPanel(panel);
    return nullptr;
  }
  // Must be set before finishWindow sends events, since a null parent marks a top-level window for
  // the walking, visibility and destruction code.
  window->parent = parent;
  return window;
}

} // namespace

VXWindow *VXCreateChildWindow(uint8_t style, uint32_t creationFlags, uint32_t windowFlags,
                              VXWindow *parent, const Rect *rect, void *userData,
                              VXEventHandler handler) {
  // Stands before the argument checks, so even a rejected call uses up the one-shot flags.
  OneShotFlagsGuard oneShot;
  if (!parent || parent->type != kVXWindowOnScreen || !rect)
    return nullptr;
  style = ValidateWindowStyle(kVXClassChild, style);
  Point strips = {0, 0};
  CalcDecorationWidths(parent->windowClass, parent->style, creationFlags, &strips);
  Rect r = *rect;
  // The caller's rectangle excludes the scroll bars, so each requested bar widens the panel by its
  // strip. With a vertical bar, a strip of 15 and style 0, a right edge of 200 becomes 215 here
  // and 216 after the step below.
  if (creationFlags & kVXCreateVBar)
    r.right = int16_t(r.right + strips.h);
  if (creationFlags & kVXCreateHBar)
    r.bottom = int16_t(r.bottom + strips.v);
  // After validation the style is 0, 4 or 5. Styles 0 and 4, which get frame flags below, take one
  // more pixel to the right and below; style 5 has no frame and keeps its size.
  if (style != 5) {
    r.right = int16_t(r.right + 1);
    r.bottom = int16_t(r.bottom + 1);
  }
  // Frame bits among the one-shot flags are dropped, as the style alone decides the frame. The
  // panel starts hidden and the create event carries show 0, so the window has to be shown
  // separately.
  uint32_t flags = (_vx.oneShotPanelFlags | kPanelHidden) & ~(kPanelFramed | kPanelDoubleFrame);
  if (style == 0)
    flags |= kPanelFramed;
  else if (style == 4)
    flags |= kPanelFramed | kPanelDoubleFrame;
  Panel panel = NewChildPanel(parent->panel, &r, flags, CXDefaultPanelMessage);
  if (!panel)
    return nullptr;
  VXWindow *window = attachChild(panel, parent, kVXClassChild, style, creationFlags, false);
  return window ? finishWindow(window, handler, windowFlags, creationFlags, userData) : nullptr;
}

VXWindow *VXCreateDividedChildWindow(uint8_t style, uint32_t creationFlags, uint32_t windowFlags,
                                     VXWindow *parent, int16_t size, uint8_t axis, void *userData,
                                     VXEventHandler handler) {
  OneShotFlagsGuard oneShot;
  if (!parent || parent->type != kVXWindowOnScreen || axis > 1)
    return nullptr;
  style = ValidateWindowStyle(kVXClassDividedChild, style);
  // The strip is size pixels on every limit but those of its axis, which
  // it shares with the parent.
  Rect parentLimits = (*parent->panel)->requestedRect;
  // Rect fields run top, left, bottom, right. With size 120, axis 0 and a parent whose requested
  // top and bottom are 0 and 32000, the result is top 0, left 120, bottom 32000, right 120.
  Rect limits = {size, size, size, size};
  if (axis == 0) { // a strip at the left: its height follows the parent
    limits.top = parentLimits.top;
    limits.bottom = parentLimits.bottom;
  } else {
    limits.left = parentLimits.left;
    limits.right = parentLimits.right;
  }
  // Unlike an ordinary child, a divided one is hidden only when the one-shot flags say so.
  uint32_t flags = _vx.oneShotPanelFlags & ~(kPanelFramed | kPanelDoubleFrame);
  if (style == 0)
    flags |= kPanelFramed;
  Panel panel = DividePanel(parent->panel, size, axis, &limits, flags, CXDefaultPanelMessage);
  if (!panel)
    return nullptr;
  VXWindow *window = attachChild(panel, parent, kVXClassDividedChild, style, creationFlags, true);
  return window ? finishWindow(window, handler, windowFlags, creationFlags, userData) : nullptr;
}

VXWindow *VXFinishTopLevelWindow(VXWindow *window, VXEventHandler handler, uint32_t windowFlags,
                                 uint32_t creationFlags, void *userData) {
  return finishWindow(window, handler, windowFlags, creationFlags, userData);
}

// --- Destruction and close-all ---------------------------------------------------------------------

namespace {

// VXDestroyWindow sets the flag before it runs any handler, so the test already holds while the
// children go and the destroy event is handled.
bool isBeingDestroyed(VXWindow *window) { return window && (window->flags & kVXWindowBeingDestroyed); }

// The window that should be current after the current one went.
void pickCurrentWindow() {
  // Prefers a visible top-level window of a class up to dialog, then takes any visible top-level
  // one. With none left, VXMakeWindowCurrent gets null.
  VXWindow *next = VXGetNextVisibleWindow(nullptr, 7, 0);
  if (!next)
    next = VXGetNextVisibleWindow(nullptr, 8, 0);
  VXMakeWindowCurrent(next);
}

// Takes down what surrounds an on-screen window: children first, then its destroy event, modal
// loop, ports and controls, and its panel or CX window last. The record itself stays registered
// and allocated for VXDestroyWindow to free.
void destroyOnScreen(VXWindow *window) {
  bool topLevel = !window->parent;
  // Hidden before the children go, so their removal is not seen piece by piece.
  if (topLevel)
    HideWindow(window->cxWindow->window);
  VXWindow *focus = nullptr;
  bool focusMoves = false;
  // Asked while the panels still exist. When the parent is going too, the step is skipped, so the
  // focus is not handed around once for each nested window.
  if (window->parent && !isBeingDestroyed(window->parent)) {
    (void)VXGetFocusWindow(window, &focus, nullptr);
    focusMoves = focus == window || VXIsChildWindow(focus, window);
  }
  int32_t id = window->id;
  // The children's destroy handlers run before the window's own. Such a handler may take siblings
  // along, so no next pointer is held across VXDestroyWindow. Generic children are stepped over
  // and not destroyed here.
  for (VXWindow *child = VXGetFirstChild(window); child;) {
    if (child->windowClass != kVXClassGeneric) {
      VXDestroyWindow(child);
      child = VXGetFirstChild(window); // the walk starts again
    } else {
      child = VXGetNextWindow(child);
    }
  }
  SendDestroyEvent(window);
  // The id was saved before any handler ran, so this check does not read the record, which may be
  // gone.
  if (VXGetWindowFromId(id) != window)
    return;
  if (window->modalLoopId)
    CXKillEventLoop(window->modalLoopId, 0);
  VXReleaseWindowPorts(window); // a modal window gives back the windows it disabled
  if (gVXControlCalls.releaseWindow)
    gVXControlCalls.releaseWindow(window);
  Panel panel = window->panel;
  if (topLevel) {
    // The link is cut before the CX window goes, so VXGetWindowFromWindowRef can no longer lead to
    // this window during the teardown.
    window->cxWindow->vxWindow = nullptr;
    CXDestroyWindow(window->cxWindow);
  } else if (isBeingDestroyed(window->parent)) {
    // The parent's destruction takes the panels with it.
    if (panel)
      (*panel)->owner = nullptr;
    // With both back links cleared, the panel and view that live on no longer point to a record
    // about to be freed. IsVXPanel now answers 0 for the panel, so the parent's loop over its
    // children does not find it again.
    if (window->view)
      (*window->view)->window = nullptr;
  } else {
    if (panel && ((*panel)->flags & kPanelDivided))
      DisposeDividedPanel(panel);
    else if (panel)
      DisposeChildPanel(panel);
    if (focusMoves) {
      // Asked anew now that the panel is gone, starting from the first visible window of selector
      // 7. The record is still allocated here, and the comparison keeps the gain event from going
      // to the window being destroyed.
      VXWindow *now = nullptr;
      // Only when no control holds the focus now.
      if (!VXGetFocusWindow(nullptr, &now, nullptr) && now && now != window)
        (void)SendFocusEvent(now, 1);
    }
  }
}

} // namespace

void VXDestroyWindow(VXWindow *window) {
  // The flag test makes a second call from a handler return at once, so the steps below run once
  // for each window.
  if (!window || isBeingDestroyed(window) || VXGetWindowFromId(window->id) != window)
    return;
  VXWindow *current = _vx.currentWindow;
  // The id is kept next to the pointer because the current window may itself be destroyed on the
  // way, for example as a child of this one. The old pointer is later compared but not read.
  int32_t currentId = current ? current->id : 0;
  window->flags |= kVXWindowBeingDestroyed;
  switch (window->type) {
  case kVXWindowOnScreen:
    destroyOnScreen(window);
    break;
  // Off-screen and printing windows have no panel, children or destroy event; only their ports are
  // released.
  default:
    VXReleaseWindowPorts(window);
    break;
  }
  if (VXGetWindowFromId(window->id) != window)
    return; // destroyed from its own destroy handler
  if (window->textStyle) {
    DestroyTextStyle(window->textStyle);
    window->textStyle = nullptr;
  }
  // Unregistered before the memory is freed, so an id lookup cannot answer a freed record.
  UnregisterWindowId(window);
  if (window->clipRgn)
    DisposeRgn(window->clipRgn);
  // Cleared before the free, so pickCurrentWindow does not switch away from a freed window.
  if (_vx.currentWindow == window)
    _vx.currentWindow = nullptr;
  MemFreePtr(window);
  // A new current window is picked when there was none or the remembered one is gone, whether it
  // was this window or one that went along with it. Otherwise the choice is left alone.
  if (!currentId || VXGetWindowFromId(currentId) != current)
    pickCurrentWindow();
}

namespace {

uint8_t destroyOrCloseAllWindows(bool close) {
  // Ids first: the requests may destroy any window.
  std::vector<int32_t> ids;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    VXWindow *window = VXGetWindowFromWindowRef(w);
    // A close-all asks only classes up to floating; a destroy-all takes every framework window in
    // the list.
    if (window && (!close || window->windowClass <= kVXClassFloating))
      ids.push_back(window->id);
  }
  for (int32_t id : ids) {
    // Looked up by id each time, since handling an earlier window may have destroyed this one.
    VXWindow *window = VXGetWindowFromId(id);
    if (!window)
      continue;
    if (close) {
      VXEvent event = {};
      event.kind = kVXEventClose;
      event.close.all = 1;
      (void)DispatchEvent(window, &event);
    } else {
      VXDestroyWindow(window);
    }
  }
  // The answer is 1 even when a handler kept its window open; the results of the close requests
  // are not collected.
  return 1;
}

} // namespace

uint8_t VXDestroyAllWindows() { return destroyOrCloseAllWindows(false); }
uint8_t VXCloseAllWindows() { return destroyOrCloseAllWindows(true); }

// Sends a close request with close.all at 0, which tells the handler that it is not part of a
// close-all. The window may no longer exist when this returns.
uint8_t VXSendGoAway(VXWindow *window) {
  if (!window)
    return 0;
  VXEvent event = {};
  event.kind = kVXEventClose;
  return DispatchEvent(window, &event);
}

// --- Lookup and walking ---------------------------------------------------------------------------------

uint8_t IsVXPanel(Panel panel) {
  if (!panel)
    return 0;
  // An owner link alone is not enough: the window's panel and its view's panel must both be this
  // one. A panel that merely names a window as its owner answers 0, and so does one whose window
  // has no view.
  VXWindow *owner = (*panel)->owner;
  return owner && owner->type == kVXWindowOnScreen && owner->view && (*owner->view)->panel == panel &&
         owner->panel == panel;
}

VXWindow *VXGetWindowFromWindowRef(WindowRef windowRef) {
  CXWindow *cx = GetCXWindowFromWindow(windowRef);
  if (!cx || !IsVXPanel(cx->topPanels))
    return nullptr;
  // Answers the CX window's own link and not the owner of the first top panel, because divided
  // strips can stand among the top panels and would name a child.
  return cx->vxWindow;
}

namespace {

// Starts with from itself and passes over overlay windows and windows that are not the
// framework's, so callers that want the next window hand in the one after theirs.
VXWindow *nextTopLevel(WindowRef from) {
  for (WindowRef w = from; w; w = GetNextWindow(w)) {
    WindowClass windowClass = 0;
    if (GetWindowClass(w, &windowClass) == noErr && windowClass == kOverlayWindowClass)
      continue;
    if (VXGetWindowFromWindowRef(w))
      return VXGetWindowFromWindowRef(w);
  }
  return nullptr;
}

// The framework window of a panel when it is a child of parent.
VXWindow *childOf(Panel panel, VXWindow *parent) {
  if (!IsVXPanel(panel))
    return nullptr;
  VXWindow *owner = (*panel)->owner;
  return owner->parent == parent ? owner : nullptr;
}

// The search includes panel itself, and only direct children of parent count; deeper descendants
// are not found.
VXWindow *firstChildAmong(Panel panel, VXWindow *parent) {
  for (; panel; panel = (*panel)->nextSibling)
    if (VXWindow *child = childOf(panel, parent))
      return child;
  return nullptr;
}

} // namespace

VXWindow *VXGetFirstWindow() { return nextTopLevel(GetWindowList()); }

// Stays on one level: a top-level window leads to the next one in the window list, a child to the
// next child of the same parent.
VXWindow *VXGetNextWindow(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen)
    return nullptr;
  if (!window->parent)
    return nextTopLevel(GetNextWindow(window->cxWindow->window));
  if (VXWindow *next = firstChildAmong((*window->panel)->nextSibling, window->parent))
    return next;
  // Strips lie beside the parent's panel, other children inside it. After the last strip the walk
  // therefore goes on inside, in the same order as VXGetFirstChild.
  if (window->windowClass == kVXClassDividedChild && window->parent->panel)
    return firstChildAmong((*window->parent->panel)->firstChild, window->parent);
  return nullptr;
}

VXWindow *VXGetFirstChild(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen)
    return nullptr;
  // For a top-level window the strips are siblings of its panel, so they are looked for among the
  // CX window's top panels first. The window's own panel is passed over, as its owner has no
  // parent.
  if (!window->parent)
    if (VXWindow *strip = firstChildAmong(window->cxWindow->topPanels, window))
      return strip;
  return firstChildAmong((*window->panel)->firstChild, window);
}

VXWindow *VXGetNextVisibleWindow(VXWindow *window, uint8_t classSelector, uint8_t ownVisibility) {
  for (VXWindow *w = window ? VXGetNextWindow(window) : VXGetFirstWindow(); w; w = VXGetNextWindow(w)) {
    // Selector 8 takes every class, 7 every class up to dialog, and another value only that exact
    // class.
    bool matches = classSelector == 8 ||
                   (classSelector == 7 ? w->windowClass <= kVXClassDialog
                                       : w->windowClass == classSelector);
    if (matches && VXIsWindowVisible(w, ownVisibility))
      return w;
  }
  return nullptr;
}

// A null ancestor asks whether the window is a child at all. A window does not count as its own
// child, which is why destroyOnScreen compares the two pointers separately.
uint8_t VXIsChildWindow(VXWindow *window, VXWindow *ancestor) {
  if (!window || window->type != kVXWindowOnScreen || !window->parent)
    return 0;
  if (!ancestor)
    return 1;
  for (VXWindow *p = window->parent; p; p = p->parent)
    if (p == ancestor)
      return 1;
  return 0;
}

VXWindow *VXGetTopParent(VXWindow *window) {
  while (window && window->parent)
    window = window->parent;
  return window;
}

uint8_t VXGetWindowClass(VXWindow *window) { return window ? window->windowClass : 0; }

CGrafPtr VXGetWindowPort(VXWindow *window) {
  if (!window)
    return nullptr;
  // On-screen windows, children included, use the port of their CX window; the other types have
  // one in the record.
  return window->type == kVXWindowOnScreen ? window->cxWindow->port : window->port;
}

QZPort *VXGetWindowQZPort(VXWindow *window) {
  if (!window)
    return nullptr;
  switch (window->type) {
  case kVXWindowOnScreen:
    return window->cxWindow->quartzPort;
  case kVXWindowOffScreen:
    return window->quartzPort;
  default:
    return window->printQZPort;
  }
}

// --- Focus and visibility ------------------------------------------------------------------------------------

uint8_t VXGetFocusWindow(VXWindow *window, VXWindow **outWindow, VXWindow **outControlWindow) {
  // Both outputs are cleared first, so an early return leaves them null. The return value tells
  // only whether a control has the focus; whether there is a focus window shows in outWindow.
  if (outWindow)
    *outWindow = nullptr;
  if (outControlWindow)
    *outControlWindow = nullptr;
  if (!window)
    window = VXGetNextVisibleWindow(nullptr, 7, 0);
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  CXWindow *cx = window->cxWindow;
  VXWindow *controlWindow = nullptr;
  const uint8_t controlFocused =
      gVXControlCalls.focusedControl ? gVXControlCalls.focusedControl(cx, &controlWindow) : 0;
  if (outControlWindow)
    *outControlWindow = controlWindow;
  Panel keyboard = cx->keyboardPanel;
  // A keyboard panel that is not a framework window's main panel leaves outWindow null.
  if (outWindow && IsVXPanel(keyboard))
    *outWindow = (*keyboard)->owner;
  return controlFocused;
}

uint8_t VXSetFocusWindow(VXWindow *window, uint8_t focusFirstItem) {
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  VXWindow *old = nullptr;
  // While a control has the focus, no focus events are sent from here. The keyboard panel moves to
  // the window, and the control gives up its focus only when focusFirstItem is asked for.
  if (VXGetFocusWindow(window, &old, nullptr)) {
    SetKeyboardPanel(window->panel);
    if (focusFirstItem && gVXControlCalls.focusFirstItem)
      gVXControlCalls.focusFirstItem(window);
    return 1;
  }
  if (old == window)
    return 1;
  if (old) {
    // The losing window's handler may refuse, which leaves the keyboard panel where it was, or may
    // destroy the window that was to gain the focus. The saved id detects the second case.
    int32_t id = window->id;
    if (!SendFocusEvent(old, 0))
      return 0;
    if (VXGetWindowFromId(id) != window)
      return 0;
  }
  // The panel is switched before the gain event, so a handler that asks for the focus window finds
  // the new one.
  SetKeyboardPanel(window->panel);
  (void)SendFocusEvent(window, 1);
  return 1;
}

void VXShowWindow(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen)
    return;
  if (window->parent)
    ShowPanel(window->panel);
  else
    ShowWindow(window->cxWindow->window);
}

void VXHideWindow(VXWindow *window) {
  if (!window || window->type != kVXWindowOnScreen)
    return;
  if (window->parent)
    HidePanel(window->panel);
  else
    HideWindow(window->cxWindow->window);
}

void VXSetChildWindowVisibility(VXWindow *window, uint8_t visible, uint8_t redraw) {
  // Applies to child windows only; a top-level window is left as it is.
  if (window && window->type == kVXWindowOnScreen && window->parent)
    SetPanelVisibility(window->panel, visible, redraw);
}

uint8_t VXIsWindowVisible(VXWindow *window, uint8_t ownOnly) {
  if (!window || window->type != kVXWindowOnScreen)
    return 0;
  // ownOnly matters only for a child: its own panel is tested without regard to its parents. A
  // top-level window gets the hierarchy test either way.
  if (window->parent && ownOnly)
    return IsPanelVisible(window->panel);
  return IsPanelHierarchyVisible(window->panel, 1);
}

// --- Class information ----------------------------------------------------------------------------------------

VXWindowClassInfo *VXGetWindowClassInfo(VXWindow *window, OSType tag) {
  // Records are linked in at the front, so the newest one with a tag is found and hides older ones
  // with the same tag until it is unlinked.
  for (VXWindowClassInfo *info = window ? window->classInfo : nullptr; info; info = info->next)
    if (info->tag == tag)
      return info;
  return nullptr;
}

// The record joins the window's chain without being copied. It must not be in a chain already,
// since its next link is overwritten, and it must come from the Memory allocator if
// VXDestroyWindowClassInfo is to free it.
void VXSetWindowClassInfo(VXWindow *window, VXWindowClassInfo *record, OSType tag) {
  if (!window || !record)
    return;
  record->window = window;
  record->tag = tag;
  record->next = window->classInfo;
  window->classInfo = record;
}

VXWindowClassInfo *VXUnlinkWindowClassInfo(VXWindow *window, OSType tag) {
  // link points at the pointer that leads to the current record, first the window's classInfo and
  // then a record's next, so taking out the head needs no special case.
  for (VXWindowClassInfo **link = window ? &window->classInfo : nullptr; link && *link;
       link = &(*link)->next) {
    if ((*link)->tag == tag) {
      VXWindowClassInfo *found = *link;
      *link = found->next;
      // The caller now owns the record, and the cleared link keeps it from leading into the old
      // chain.
      found->next = nullptr;
      return found;
    }
  }
  return nullptr;
}

void VXDestroyWindowClassInfo(VXWindow *window, OSType tag) {
  if (VXWindowClassInfo *info = VXUnlinkWindowClassInfo(window, tag))
    MemFreePtr(info);
}

VXEventHandler VXSetWindowEventHandler(VXWindow *window, VXEventHandler handler) {
  if (!window)
    return nullptr;
  // The old handler is handed back so that the caller can pass events on to it or restore it
  // later.
  VXEventHandler previous = window->handler;
  window->handler = handler;
  return previous;
}

// --- Creation shared by both programs ------------------------------------------------------------

namespace {

constexpr int32_t kScaleOne = 0x1000000; // 1.0 in 8.24 fixed point
// Fits the 16-bit coordinates of a Rect, whose maximum is 32767. VXMakeTopLevelWindow uses it as
// the bottom and right limit of the main panel.
constexpr int16_t kPanelLimit = 32000;

// Stores the class and attributes.
void setClass(WindowClass *outClass, WindowAttributes *outAttributes, WindowClass windowClass,
              WindowAttributes attributes) {
  *outClass = windowClass;
  *outAttributes = attributes;
}

} // namespace

void GetWindowClassAndAttributes(uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                                 WindowClass *outClass, WindowAttributes *outAttributes) {
  auto when = [creationFlags](uint32_t flag, WindowAttributes attribute) {
    return (creationFlags & flag) ? attribute : WindowAttributes(kWindowNoAttributes);
  };
  WindowAttributes grow = when(kVXCreateGrowBox, kWindowResizableAttribute);
  WindowAttributes close = when(kVXCreateCloseBox, kWindowCloseBoxAttribute);
  WindowAttributes zoom = when(kVXCreateZoomBox, kWindowFullZoomAttribute);
  switch (windowClass) {
  case kVXClassDocument:
    return setClass(outClass, outAttributes, kDocumentWindowClass, grow | zoom | kWindowCollapseBoxAttribute | close);
  case kVXClassDialog:
    // Dialog style 1 becomes a document-class window and 3 a movable modal one. Style 2 ends up
    // modal without attributes, so its grow, close and zoom flags have no effect.
    if (style == 1)
      return setClass(outClass, outAttributes, kDocumentWindowClass, grow | close);
    if (style == 3)
      return setClass(outClass, outAttributes, kMovableModalWindowClass, grow);
    return setClass(outClass, outAttributes, kModalWindowClass, kWindowNoAttributes);
  case kVXClassFloating:
    return setClass(outClass, outAttributes, kFloatingWindowClass, grow | zoom | close | kWindowHideOnSuspendAttribute);
  case kVXClassPlain:
    return setClass(outClass, outAttributes, kPlainWindowClass, kWindowNoActivatesAttribute);
  default:
    return setClass(outClass, outAttributes, kDocumentWindowClass, 0x1F);
  }
}

void VXCopyWindowTitle(const char *text, Str255 out) {
  size_t length = text ? std::strlen(text) : 0;
  // A Pascal string keeps its length in one byte, so a 300-character title is cut to 255. Null
  // text gives an empty title, and the length test below keeps memcpy from getting the null
  // pointer.
  if (length > 255)
    length = 255;
  out[0] = uint8_t(length);
  if (length)
    std::memcpy(out + 1, text, length);
}

// The type decides what object is: a port for an off-screen window, a print record for a printing
// one, a panel for an on-screen one. On failure the answer is null and object still belongs to the
// caller, which has to dispose of it.
VXWindow *CreateWindowRecord(Pool pool, uint8_t type, uint8_t windowClass, uint8_t style,
                             void *object) {
  auto *window = reinterpret_cast<VXWindow *>(AllocPtrClear(pool, sizeof(VXWindow)));
  if (!window)
    return nullptr;
  window->type = type;
  window->windowClass = windowClass;
  window->style = style;
  if (!(window->id = RegisterWindowId(window))) {
    MemFreePtr(window);
    return nullptr;
  }
  window->grafProcs = &_vx.stdGrafProcs;
  window->altView = -1;
  window->vScale = window->hScale = kScaleOne;
  window->textScaleV = window->textScaleH = 100;
  switch (type) {
  case kVXWindowOffScreen:
    window->port = static_cast<CGrafPtr>(object);
    (void)CXRegisterPort(window->port); // a restored focus finds it while the window lives
    break;
  case kVXWindowPrinting:
    window->printRecord = static_cast<VXPrintRecord *>(object);
    window->port = _vx.scratchPort;
    // Printing windows share the scratch port, so it is registered only when it is not registered
    // already.
    if (!CXLivePortSerial(window->port)) // the scratch port outlives the window
      (void)CXRegisterPort(window->port);
    break;
  default: {
    auto panel = static_cast<Panel>(object);
    window->panel = panel;
    window->cxWindow = (*panel)->window;
    window->view = (*panel)->view;
    (*panel)->owner = window;
    if (window->view)
      (*window->view)->window = window;
    // A child shares its parent's CX window and must not take over this link, which has to go on
    // naming the top-level window.
    if (windowClass <= kVXClassPlain)
      window->cxWindow->vxWindow = window;
    if (_vx.trackMouse)
      window->flags |= kVXWindowMouseMoved;
    break;
  }
  }
  VXInitWindowPorts(window);
  return window;
}

VXWindow *VXCreateDocumentWindow(uint32_t creationFlags, const Rect *clientRect, const char *title,
                                 int32_t reserved, uint32_t windowFlags, int32_t value,
                                 void *userData, VXEventHandler handler) {
  Rect largest;
  // Without a rectangle the largest one is worked out. It is held outside this block because
  // clientRect points to it until the creation call.
  if (!clientRect) {
    VXCalcMaxWindowRect(kVXClassDocument, 0, creationFlags, nullptr, &largest);
    clientRect = &largest;
  }
  return VXCreateWindow(gGenPool, kVXClassDocument, 0, creationFlags, value, windowFlags, nullptr,
                        clientRect, title, reserved, userData, handler);
}

VXTopLevelFrame VXCalcTopLevelFrame(uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                                    const Rect &clientRect) {
  VXTopLevelFrame frame = {};
  // Validated first, since class, attributes and strips all depend on the style: a dialog asking
  // for 0 becomes style 2 and so gets the modal class.
  frame.style = ValidateWindowStyle(windowClass, style);
  GetWindowClassAndAttributes(windowClass, frame.style, creationFlags, &frame.carbonClass, &frame.attributes);
  CalcDecorationWidths(windowClass, frame.style, creationFlags, &frame.strips);
  frame.content = clientRect;
  // Only the bottom and right edges move. A client right edge of 600 with a 15-pixel strip gives a
  // content right edge of 615.
  frame.content.bottom = int16_t(frame.content.bottom + frame.strips.v);
  frame.content.right = int16_t(frame.content.right + frame.strips.h);
  if (windowClass == kVXClassPlain)
    frame.cxFlags |= kCXWindowFrameworkPlain;
  if (creationFlags & kVXCreateQuartz)
    frame.cxFlags |= kCXWindowQuartz;
  return frame;
}

VXWindow *VXCreateOffScreenWindow(VXPixelImageRecord *image, uint32_t windowFlags, void *userData) {
  CGrafPtr port = CreateNewPort();
  if (!port)
    return nullptr;
  VXWindow *window = CreateWindowRecord(gGenPool, kVXWindowOffScreen, 0, 0, port);
  // The port goes to the window only when the record was made; until then it has to be disposed of
  // here.
  if (!window) {
    DisposePort(port);
    return nullptr;
  }
  window->flags |= windowFlags;
  window->userData = userData;
  VXAttachOffScreenImage(window, image);
  VXMakeWindowCurrent(window);
  return window;
}

void VXPlaceNewWindow(WindowRef carbonWindow, VXWindow *behind, const char *title) {
  // The value -1 is a marker and not a window, so it is ruled out before behind is read. With null
  // or -1 the new window keeps its place. A child given as behind stands for its top-level window.
  if (behind && behind != reinterpret_cast<VXWindow *>(-1) && behind->type == kVXWindowOnScreen)
    SendBehind(carbonWindow, VXGetTopParent(behind)->cxWindow->window);
  Str255 ptitle;
  VXCopyWindowTitle(title, ptitle);
  SetWTitle(carbonWindow, ptitle);
}

VXWindow *VXMakeTopLevelWindow(CXWindow *cx, Pool pool, uint8_t windowClass, uint8_t style,
                               uint32_t creationFlags, uint32_t panelFlags, uint32_t windowFlags,
                               void *userData, VXEventHandler handler) {
  Rect limits = {0, 0, kPanelLimit, kPanelLimit};
  Panel panel = NewPanel(cx, &limits, panelFlags, CXDefaultPanelMessage);
  View view = panel ? NewView(VXCoreViewMsgProc, VXViewFlagsForCreation(creationFlags), panel, 0, 0)
                    : nullptr;
  VXWindow *window = view ? CreateWindowRecord(pool, kVXWindowOnScreen, windowClass, style, panel)
                          : nullptr;
  // This function takes over cx: on any failure it destroys it, and the caller must not use it
  // afterwards.
  if (!window) {
    CXDestroyWindow(cx);
    return nullptr;
  }
  // TextFont acts on the current port, so the dialog is made current first. Font 0 is QuickDraw's
  // system font, and it is set before the create event, so the handler starts with it.
  if (windowClass == kVXClassDialog) {
    VXMakeWindowCurrent(window);
    TextFont(0);
  }
  return VXFinishTopLevelWindow(window, handler, windowFlags, creationFlags, userData);
}


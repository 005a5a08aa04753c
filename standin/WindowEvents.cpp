// WindowEvents.cpp - the stand-in's window event layer: what the Window Manager tells the Carbon event cores.
//
// The event cores (carbon/core/*Core.cpp) ask the window manager through
// their hooks for activate and update events, the user focus and the
// routing of dispatched events; this layer answers from the stand-in's
// Window and Control Managers and installs the standard window handler.
// Activations wait here as activate events (losses before gains, as the
// Window Manager reports them); shows, hides, bounds changes and closes are
// sent to the window's target at once.
//
// Routing: mouse events go to the window under the mouse (with its part and
// reference added), else to the application; keyboard and command events
// to the user focus; window events to the window they name; the rest to the
// application.
//
// The standard window handler turns an update into BeginUpdate, a
// draw-content event and EndUpdate; an activation into a handle-activate
// event (whose default activates the root control); a click into a click
// event of the part hit, whose defaults select, close, zoom, collapse or
// drag the window or track the control under the mouse. An inactive window
// is only brought forward by a click.
//
// Divisions: state; sending; the hooks; the standard window handler;
// notes from the Window Manager.
#include "carbon/CarbonEvents.h"

#include "carbon/Controls.h"
#include "standin/ToolboxPrivate.h"
#include "carbon/core/CarbonCore.h"

#include <algorithm>
#include <deque>
#include <utility>

using namespace standin;

namespace {

// Window event kinds and parameters beyond those the event header names.
constexpr UInt32 kShownKind = 24;
constexpr UInt32 kHiddenKind = 25;
constexpr UInt32 kBoundsChangedKind = 27;
constexpr UInt32 kClickDragKind = 32;
constexpr UInt32 kClickResizeKind = 33;
constexpr UInt32 kClickCloseKind = 34;
constexpr UInt32 kClickZoomKind = 35;
constexpr UInt32 kClickCollapseKind = 36;
constexpr UInt32 kClickContentKind = 37;
constexpr UInt32 kCloseKind = 72;
constexpr UInt32 kClosedKind = 73;
constexpr UInt32 kZoomKind = 75;
constexpr UInt32 kHandleActivateKind = 91;
constexpr UInt32 kHandleDeactivateKind = 92;
constexpr EventParamName kAttributesParam = 0x61747472;     // 'attr'
constexpr EventParamName kCurrentBoundsParam = 0x63726374;  // 'crct'
constexpr EventParamName kPreviousBoundsParam = 0x70726374; // 'prct'
constexpr EventParamName kOriginalBoundsParam = 0x6F726374; // 'orct'

// --- State --------------------------------------------------------------------------------

std::deque<std::pair<WindowRef, bool>> gActivations; // waiting activate events, oldest first
bool gInstalled = false;

// --- Sending --------------------------------------------------------------------------------

template <class T> bool getParam(EventRef event, EventParamName name, EventParamType type, T *out) {
  return GetEventParameter(event, name, type, nullptr, sizeof(T), nullptr, out) == noErr;
}

// Sends a window event naming window, with extra parameters added by fill.
template <class Fill> OSStatus sendWindowEvent(WindowRef window, UInt32 kind, Fill fill) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kind, 0, kEventAttributeNone, &event) != noErr)
    return eventInternalErr;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  fill(event);
  OSStatus result = SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
  return result;
}

OSStatus sendWindowEvent(WindowRef window, UInt32 kind) {
  return sendWindowEvent(window, kind, [](EventRef) {});
}

// A click event of a part: the mouse, modifiers and button of the press.
OSStatus sendClick(WindowRef window, UInt32 kind, EventRef press) {
  return sendWindowEvent(window, kind, [press](EventRef event) {
    Point where{0, 0};
    UInt32 modifiers = 0;
    UInt16 button = 1;
    getParam(press, kEventParamMouseLocation, typeQDPoint, &where);
    getParam(press, kEventParamKeyModifiers, typeUInt32, &modifiers);
    getParam(press, kEventParamMouseButton, typeMouseButton, &button);
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
  });
}

// --- The hooks ------------------------------------------------------------------------------------

Boolean takeActivate(EventRecord *record, Boolean remove) {
  while (!gActivations.empty() && !IsValidWindowPtr(gActivations.front().first))
    gActivations.pop_front();
  if (gActivations.empty())
    return false;
  auto [window, active] = gActivations.front();
  if (remove)
    gActivations.pop_front();
  VDRFillEventRecord(activateEvt, reinterpret_cast<uintptr_t>(window), nullptr, record);
  record->modifiers = EventModifiers(active ? record->modifiers | activeFlag
                                            : record->modifiers & ~activeFlag);
  return true;
}

Boolean takeUpdate(EventRecord *record) {
  WindowRef window = StandinNextUpdateWindow();
  if (!window)
    return false;
  VDRFillEventRecord(updateEvt, reinterpret_cast<uintptr_t>(window), nullptr, record);
  return true;
}

EventTargetRef userFocusTarget() {
  WindowRef window = ActiveNonFloatingWindow();
  if (!window)
    return nullptr;
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  return focus ? GetControlEventTarget(focus) : GetWindowEventTarget(window);
}

OSStatus routeDispatchedEvent(EventRef event) {
  UInt32 eventClass = GetEventClass(event);
  if (eventClass == kEventClassMouse) {
    Point where{0, 0};
    getParam(event, kEventParamMouseLocation, typeQDPoint, &where);
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(where, &window);
    if (window) {
      SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
      SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
      return SendEventToEventTarget(event, GetWindowEventTarget(window));
    }
    return SendEventToEventTarget(event, GetApplicationEventTarget());
  }
  if (eventClass == kEventClassKeyboard || eventClass == kEventClassCommand)
    return SendEventToEventTarget(event, GetUserFocusEventTarget());
  if (eventClass == kEventClassWindow) {
    WindowRef window = nullptr;
    if (getParam(event, kEventParamDirectObject, typeWindowRef, &window) && IsValidWindowPtr(window))
      return SendEventToEventTarget(event, GetWindowEventTarget(window));
  }
  return SendEventToEventTarget(event, GetApplicationEventTarget());
}

Boolean mouseLeftRegion(const void *region, Point pt) {
  auto rgn = static_cast<RgnHandle>(const_cast<void *>(region));
  const Bands *bands = RegionBands(rgn);
  return bands && !bands->empty() && !RegionHolds(*bands, pt.h, pt.v);
}

void beginModal(WindowRef window) { (void)BeginAppModalStateForWindow(window); }
void endModal(WindowRef window) { (void)EndAppModalStateForWindow(window); }
void retainWindow(WindowRef window) { (void)RetainWindow(window); }
void releaseWindow(WindowRef window) { (void)ReleaseWindow(window); }

// --- The standard window handler ---------------------------------------------------------------

// The default of a content click: the control under the mouse tracks it.
void clickControl(WindowRef window, EventRef click) {
  Point where{0, 0};
  UInt32 modifiers = 0;
  getParam(click, kEventParamMouseLocation, typeQDPoint, &where);
  getParam(click, kEventParamKeyModifiers, typeUInt32, &modifiers);
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  GlobalToLocal(&where);
  SetPort(saved);
  ControlRef control = nullptr;
  if (FindControl(where, window, &control) != kControlNoPart)
    HandleControlClick(control, where, EventModifiers(modifiers), reinterpret_cast<ControlActionUPP>(-1));
}

OSStatus mouseDown(WindowRef window, EventRef event) {
  WindowPartCode part = inNoWindow;
  getParam(event, kEventParamWindowPartCode, typeWindowPartCode, &part);
  if (!IsWindowActive(window) && part != inGoAway && part != inCollapseBox) {
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    if (windowClass != kFloatingWindowClass && windowClass != kUtilityWindowClass &&
        !(attributes & kWindowNoActivatesAttribute)) {
      SelectWindow(window);
      return noErr; // the click only brings the window forward
    }
  }
  switch (part) {
  case inContent:
    sendClick(window, kClickContentKind, event);
    break;
  case inDrag:
    sendClick(window, kClickDragKind, event);
    break;
  case inGrow:
    sendClick(window, kClickResizeKind, event);
    break;
  case inGoAway:
    sendClick(window, kClickCloseKind, event);
    break;
  case inZoomIn:
  case inZoomOut:
    sendClick(window, kClickZoomKind, event);
    break;
  case inCollapseBox:
    sendClick(window, kClickCollapseKind, event);
    break;
  default:
    return eventNotHandledErr;
  }
  return noErr;
}

OSStatus standardWindowHandler(EventHandlerCallRef, EventRef event, void *) {
  Boolean isMouseDown = false;
  WindowRef window = VDRStandardHandlerWindow(event, &isMouseDown);
  if (!window || !IsValidWindowPtr(window))
    return eventNotHandledErr;
  if (isMouseDown)
    return mouseDown(window, event);
  const UInt32 kind = GetEventKind(event);
  ControlRef root = nullptr;
  switch (kind) {
  case kEventWindowUpdate:
    BeginUpdate(window);
    sendWindowEvent(window, kEventWindowDrawContent);
    if (IsValidWindowPtr(window))
      EndUpdate(window);
    return noErr;
  case kEventWindowDrawContent:
    DrawControls(window);
    return noErr;
  case kEventWindowActivated:
    sendWindowEvent(window, kHandleActivateKind);
    return noErr;
  case kEventWindowDeactivated:
    sendWindowEvent(window, kHandleDeactivateKind);
    return noErr;
  case kHandleActivateKind:
  case kHandleDeactivateKind:
    if (GetRootControl(window, &root) == noErr)
      kind == kHandleActivateKind ? ActivateControl(root) : DeactivateControl(root);
    return noErr;
  case kClickContentKind:
    clickControl(window, event);
    return noErr;
  case kClickDragKind:
    DragWindow(window, Point{0, 0}, nullptr);
    return noErr;
  case kClickCloseKind:
    sendWindowEvent(window, kCloseKind);
    return noErr;
  case kCloseKind:
    DisposeWindow(window);
    return noErr;
  case kClickZoomKind:
    sendWindowEvent(window, kZoomKind);
    return noErr;
  case kZoomKind:
    ZoomWindow(window, IsWindowInStandardState(window, nullptr, nullptr) ? inZoomIn : inZoomOut, false);
    return noErr;
  case kClickCollapseKind:
    CollapseWindow(window, !IsWindowCollapsed(window));
    return noErr;
  case kClickResizeKind:
    return noErr; // no live mouse to resize with
  default:
    return eventNotHandledErr;
  }
}

} // namespace

namespace standin {

extern const VDRWindowHooks kWindowEventHooks = {
    takeActivate,            // takeActivate
    takeUpdate,              // takeUpdate
    userFocusTarget,         // userFocusTarget
    routeDispatchedEvent,    // routeDispatchedEvent
    ActiveNonFloatingWindow, // activeWindow
    standardWindowHandler,   // standardWindowHandler
    beginModal,              // beginModal
    endModal,                // endModal
    retainWindow,            // retainWindow
    releaseWindow,           // releaseWindow
    mouseLeftRegion,         // mouseLeftRegion
};

} // namespace standin

namespace {

bool gQuiet = false; // no events while the Toolbox is reset

} // namespace

namespace standin {

// --- Notes from the Window Manager ----------------------------------------------------------------

void InstallWindowEventLayer() { gInstalled = true; }

void NoteActivation(WindowRef window, bool active) {
  if (!gQuiet)
    gActivations.emplace_back(window, active);
}

void NoteShown(WindowRef window, bool shown) {
  if (gInstalled && !gQuiet)
    sendWindowEvent(window, shown ? kShownKind : kHiddenKind);
}

void NoteBoundsChanged(WindowRef window, const Rect &previous, const Rect &current, UInt32 attributes) {
  if (!gInstalled || gQuiet)
    return;
  sendWindowEvent(window, kBoundsChangedKind, [&](EventRef event) {
    SetEventParameter(event, kAttributesParam, typeUInt32, sizeof attributes, &attributes);
    SetEventParameter(event, kCurrentBoundsParam, typeQDRectangle, sizeof current, &current);
    SetEventParameter(event, kPreviousBoundsParam, typeQDRectangle, sizeof previous, &previous);
    SetEventParameter(event, kOriginalBoundsParam, typeQDRectangle, sizeof previous, &previous);
  });
}

void NoteClosing(WindowRef window) {
  gActivations.erase(std::remove_if(gActivations.begin(), gActivations.end(),
                                    [window](const auto &entry) { return entry.first == window; }),
                     gActivations.end());
  if (gInstalled && !gQuiet)
    sendWindowEvent(window, kClosedKind);
}

void SetWindowEventsQuiet(bool quiet) { gQuiet = quiet; }

void ResetWindowEvents() { gActivations.clear(); }

} // namespace standin

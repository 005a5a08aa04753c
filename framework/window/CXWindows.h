// CXWindows.h - the Carbon-level windows: the CXWindow record, the CXMessage record, the per-window Carbon handler and the default message routing.
//
// Each Carbon window of the program is wrapped in a CXWindow, kept in the
// CX window list of _mx (newest first). One Carbon handler per window turns
// the window's Carbon events into CXMessage records and hands them to the
// window's message procedure (CXDispatchWindowEvent, with the dispatch
// depth raised). Framework windows use VXCoreWindowMsgProc, whose
// unhandled messages reach CXDefaultWindowMessage: mouse, key, update,
// activation and cursor messages go to the right panel, every other kind
// through the whole panel tree.
//
// Lifecycle: created [CXCreateNewWindow] -> alive -> destroyed
// [CXDestroyWindow: it stops being the mouse-down window, its idle timer
// dies, its panels go, the Carbon window is disposed of and the record
// freed]. A resize raises the dispatch depth of the top loop from 'wind' 28
// to 'wind' 29, or to the window's destruction when that comes first.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/CarbonEvents.h"
#include "carbon/MacWindows.h"
#include "carbon/QuickDraw.h"

struct CXWindow;
struct CXTimer;
struct VXWindow;
struct QZPort; // the Quartz back end's port record
typedef struct PanelRecord **Panel;
typedef struct PaneRecord **Pane;

// --- Messages --------------------------------------------------------------------------------

// The Carbon-level message, laid out like a classic event record with the
// 32-bit position after it.
struct CXMessage {
  uint16_t kind;      // kCXMsg...
  uintptr_t message;  // meaning by kind (a WindowRef, a CXContainer pointer, ...)
  uint32_t when;      // ticks at creation
  Point where;        // the mouse: global when made, local to the port at a panel
  uint16_t modifiers; // Carbon modifier bits, 0x80 when the button is up, activeFlag
  int32_t v, h;       // 32-bit copies of the position (local once converted)
};

enum : uint16_t {
  kCXMsgIdle = 0,            // 0
  kCXMsgMouseDown = 1,       // button - 1; becomes 25 at a panel
  kCXMsgMouseUp = 2,         // to the mouse-down window
  kCXMsgKeyDown = 3,         // (key code << 8) | character
  kCXMsgKeyUp = 4,           // ignored by framework windows
  kCXMsgAutoKey = 5,         // as 3
  kCXMsgUpdate = 6,          // the WindowRef
  kCXMsgActivate = 8,        // the WindowRef; activeFlag when activating
  kCXMsgDrag = 16,           // the window is dragged
  kCXMsgSize = 17,           // 1 during a live resize, 0 when it ends
  kCXMsgClose = 18,          // close request
  kCXMsgZoom = 19,           // zoom
  kCXMsgDrawStructure = 21,  // panel updates
  kCXMsgDrawContent = 22,    // panel updates; modifier bit 0: from scrolling
  kCXMsgHitStructure = 24,   // panels
  kCXMsgHitContent = 25,     // panels
  kCXMsgLineUp = 26,         // modifier bit 0: horizontal axis (26-32)
  kCXMsgLineDown = 27,
  kCXMsgPageUp = 28,
  kCXMsgPageDown = 29,
  kCXMsgThumb = 30,          // the bar's value when tracking began
  kCXMsgLiveThumb = 31,      // as 30
  kCXMsgScrollTo = 32,       // the target in v, h
  kCXMsgCursor = 34,         // pointer to a CXContainer
  kCXMsgModifiers = 36,      // modifiers changed
  kCXMsgWheel = 37,          // delta x 60; modifier 0x200: horizontal axis
};

/// The modifier bit of CX messages that says the mouse button is up.
inline constexpr uint16_t kCXButtonUpModifier = 0x80;

/// Fills where, v, h (the global mouse), when (TickCount) and modifiers
/// (the keys, plus 0x80 when the button is up); the producer sets kind and
/// message.
void FillEvtFields(CXMessage *message);

// --- Windows ---------------------------------------------------------------------------------

typedef void (*CXMessageProc)(CXWindow *owner, CXMessage *message);

// The Carbon-level window record (AllocPtrClear, default pool).
struct CXWindow {
  CXMessageProc messageProc; // gets every message of the window
  WindowRef window;          // the Carbon window
  CXWindow *next;            // the next record of the CX window list (newest first)
  CGrafPtr port;             // the window's graphics port
  QZPort *quartzPort;        // the Quartz port when the window draws with Quartz, else null
  Panel preparedPanel;       // focus: the panel the port is prepared for
  Panel currentPanel;        // focus: the panel drawing addresses
  const CQDProcs *savedProcs; // focus: the port's procedures while a Quartz context is held
  Panel keyboardPanel;       // receives keys and wheel messages
  Panel topPanels;           // the first top-level panel
  Panel mouseDownPanel;      // got the last mouse-down; owed the mouse-up
  Panel cursorPanel;         // last received message 34
  Pane hitPane;              // the pane under the last click (cleared with the mouse-down panel)
  RgnHandle updateRgn;       // the visible region while an update is drawn, else null
  RgnHandle extraClip;       // focus: an extra clip while a scroll redraw is under way
  RgnHandle scrollUpdateRgn; // the exposed region while a scroll redraw is drawn
  int16_t idealWidth;        // ideal user state size, read at creation
  int16_t idealHeight;
  CXTimer *idleTimer;        // sends message 0 while the window is active, or null
  int32_t idleInterval;      // ticks; -1 none, -2 the caret blink time
  uint32_t flags;            // kCXWindow...
  VXWindow *vxWindow;        // the framework window, or null
  uint8_t lazyPrepare;       // focus: the port is in lazy pane preparation
  uint8_t lazyState;         // focus: one byte more of that state
  uint8_t liveResize;        // a live resize is under way
  uint8_t resizing;          // the dispatch depth is raised for a resize
  int32_t resizeLoopId;      // the loop whose depth the resize raised
};

// CX window flags.
enum : uint32_t {
  kCXWindowResizable = 0x2,      // the window has kWindowResizableAttribute
  kCXWindowAlwaysActive = 0x4,   // scroll bars drawn active whatever the highlight
  kCXWindowTooltipLike = 0x20,   // no shadow, no root control
  kCXWindowQuartz = 0x40,        // draws with Quartz
  kCXWindowNoLiveResize = 0x200, // no live resizing
  kCXWindowFrameworkPlain = 0x400, // a framework plain window
};

/// Creates the Carbon window (the standard handler attribute added, the
/// attributes masked by the class) and its record, at the head of the CX
/// window list, with the handler of its 18 events installed. Answers noErr
/// with the record, or the Carbon error with *outCXWindow null.
OSStatus CXCreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                           const Rect *bounds, VXWindow *vxWindow, uint32_t cxFlags,
                           CXMessageProc messageProc, CXWindow **outCXWindow);
/// Destroys the panels, the Carbon window and the record; null does nothing.
void CXDestroyWindow(CXWindow *cxWindow);
/// The per-window Carbon handler (user data: the CXWindow).
OSStatus CXCarbonWindowEventHandler(EventHandlerCallRef callRef, EventRef event, void *cxWindow);
/// Installs CXCarbonWindowEventHandler on the window's target for the
/// window, mouse and key events a CX window takes.
OSStatus CXInstallWindowEventHandler(CXWindow *cxWindow);
/// The first half of CXCreateNewWindow: puts the record at the head of the
/// CX window list with the window (also its port), the flags (plus the
/// resizable flag), the message procedure and an idle interval of -1, and
/// sets the window's reference constant to -1.
void CXInitNewWindow(CXWindow *cxWindow, WindowRef window, uint32_t cxFlags, CXMessageProc messageProc);
/// Closes any tooltip, creates the Carbon window (standard handler added,
/// attributes masked by the class's) and its record (CXInitNewWindow):
/// noErr with *out set, or the error with nothing left behind.
OSStatus CXCreateWindowRecord(WindowClass windowClass, WindowAttributes attributes, const Rect *bounds,
                             uint32_t cxFlags, CXMessageProc messageProc, CXWindow **out);
/// The platform's step of CXCreateNewWindow, once the window's handler is
/// installed: the Mac program gives a Quartz window its QZ port, a
/// tooltip-like window no shadow and the record the window's ideal size;
/// the Windows program clears the class cursor of every other window and
/// takes files dropped on it.
void CXAdaptNewWindow(CXWindow *cxWindow, uint32_t cxFlags);
/// The platform's step of CXDestroyWindow: the Mac program frees the
/// window's Quartz port.
void CXReleaseWindowPorts(CXWindow *cxWindow);
/// Whether the record is still in the CX window list.
bool CXIsLiveWindow(const CXWindow *cxWindow);
/// Ends a resize in progress: its dispatch depth is given back.
void CXEndResize(CXWindow *cxWindow);

/// Sends a message to the window's message procedure with the dispatch
/// depth raised and the port in lazy pane preparation.
void CXDispatchWindowEvent(CXWindow *cxWindow, CXMessage *message);
/// Sends a message to the front document or modal CX window: 0 when none.
uint8_t CXDispatchActiveWindowEvent(CXMessage *message);

// --- Default message routing ---------------------------------------------------------------------

void CXDefaultWindowMessage(CXWindow *cxWindow, CXMessage *message);
void StdMXMouseMsg(CXWindow *cxWindow, CXMessage *message);
void StdMXKeyMsg(CXWindow *cxWindow, CXMessage *message);
void StdMXUpdateMsg(CXWindow *cxWindow, CXMessage *message);
void StdMXActivateMsg(CXWindow *cxWindow, CXMessage *message);
void StdMXDragMsg(CXWindow *cxWindow, CXMessage *message);
void StdMXCursorMsg(CXWindow *cxWindow, CXMessage *message);

// --- Invalidation in window-local coordinates (port origin applied) --------------------------------

void CXInvalidateWindowRect(CXWindow *cxWindow, const Rect *rect); // an empty rect does nothing
void CXInvalidateWindowRgn(CXWindow *cxWindow, RgnHandle rgn);
void CXValidateWindowRgn(CXWindow *cxWindow, RgnHandle rgn);
void CXValidateEntireWindow(CXWindow *cxWindow);
/// The port's visible region in window-local coordinates, into rgn (null:
/// a new region the caller disposes of).
RgnHandle CXGetWindowVisRgn(CXWindow *cxWindow, RgnHandle rgn);
/// The window's update region in window-local coordinates, into rgn (null:
/// a new region the caller disposes of).
RgnHandle CXGetWindowUpdateRgn(CXWindow *cxWindow, RgnHandle rgn);

// --- Zoom, close and forced updates -------------------------------------------------------------

void CXZoomWindow(CXWindow *cxWindow, WindowPartCode part, uint8_t select);
/// Dispatches a close request (message 18) to the window.
void SendGoAway(CXWindow *cxWindow);
/// Draws the window's pending update now, when there is one.
void CXUpdateWindow(CXWindow *cxWindow);
/// Draws the panel's share of the pending update now (flag 0: the panel
/// with its children); the rest stays pending.
void CXUpdatePanel(Panel panel, uint8_t flag);
/// Sends an update event for the window through the event dispatcher.
void CXSendWindowUpdateEvent(CXWindow *cxWindow);

// --- Idle timers ------------------------------------------------------------------------------------

/// The window's idle interval in ticks (no window: the default); none gives
/// 0x7FFFFFFF, -2 the caret time.
int32_t CXGetWindowIdleInterval(CXWindow *cxWindow);
/// Stores an interval (negative values other than -2 become -1; no window:
/// the default) and reinstalls the idle timer when needed.
void CXSetWindowIdleInterval(CXWindow *cxWindow, int32_t ticks);
void CXInstallIdleTimer(CXWindow *cxWindow);
void CXServiceIdleTimer2(CXTimer *timer, void *cxWindow);

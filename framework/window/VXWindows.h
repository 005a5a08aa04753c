// VXWindows.h - framework windows: the VXWindow record, window ids, classes, creation, destruction, walking, keyboard focus between windows, visibility and class information.
//
// An on-screen framework window is a panel with a scrolling view: a
// top-level window (classes 0-3) owns a CX window whose top-level panel it
// is; a child (class 4) is a child panel and a divided child (class 5) a
// divided strip inside its parent's panel. Off-screen windows draw into a
// pixel image, printing windows into a print job.
//
// Lifecycle: created (the create event may still refuse, by destroying the
// window) -> alive -> being destroyed (flag kVXWindowBeingDestroyed;
// children first, then the destroy event) -> gone (its id no longer
// found). Ids start at 1 and are never reused: code that calls out to a
// handler remembers the id and looks the window up again afterwards.
#pragma once

#include "foundation/ChunkyBlocks.h"
#include "foundation/Memory.h"
#include "foundation/VXTypes.h"

#include "framework/window/CXWindows.h"
#include "framework/window/Geometry.h"

struct VXEvent;
struct VXWindowClassInfo;
typedef struct ViewRecord **View;
struct TextStyleRecord; // the drawing layer's text style
struct VXGrafProcs;     // the drawing layer's procedure table
struct VXPixelImageRecord; // the drawing layer's pixel image
struct VXPrintRecord;      // the drawing layer's print record

typedef uint8_t (*VXEventHandler)(VXWindow *window, VXEvent *event); // non-zero: handled
struct PrepCommandRec;
typedef uint8_t (*PrepCommandProc)(PrepCommandRec *record); // non-zero: claims the item

// The framework window record, zeroed at creation.
struct VXWindow {
  uint8_t type;              // kVXWindowOnScreen, kVXWindowOffScreen, kVXWindowPrinting
  uint8_t windowClass;       // kVXClass...
  uint8_t style;             // the validated style
  int8_t altView;            // the pane drawing addresses; -1 the main pane
  union {
    CXWindow *cxWindow;      // on-screen: the CX window
    CGrafPtr port;           // off-screen: its own port; printing: the scratch port
  };
  union {
    Panel panel;             // on-screen: the top panel
    VXPixelImageRecord *image; // off-screen: the pixel image (none yet when created)
    QZPort *printQZPort;     // printing: the Quartz port
  };
  union {
    View view;               // on-screen: the view
    QZPort *quartzPort;      // off-screen: the Quartz port
    VXPrintRecord *printRecord; // printing: the print record of the job
  };
  VXWindow *parent;          // the window that contains a child; null at the top
  VXEventHandler handler;    // the event handler
  const VXGrafProcs *grafProcs; // the drawing procedures (the standard table of _vx at creation)
  TextStyleRecord *textStyle; // destroyed with the window
  RgnHandle clipRgn;         // the drawing layer's clip region
  Handle savedRegions;       // the drawing layer's stack of saved regions
  void *displayList;         // the display-list state while recording
  VXWindowClassInfo *classInfo; // modules' records, newest first
  void *autoScroll;          // the record VXAutoScrollEx installs during a scroll
  PrepCommandProc prepCommandProc; // the window's prepare-command procedure
  int32_t padHeight;         // the last values given to VXSetPadSize
  int32_t padWidth;
  int32_t vScale;            // 8.24 fixed point, 1.0 at creation
  int32_t hScale;
  int16_t textScaleV;        // text scale numerators, 100 and 100
  int16_t textScaleH;
  int32_t id;                // from 1, never reused
  int32_t modalLoopId;       // the modal loop running the window, 0 when none
  uint32_t flags;            // kVXWindow...
  uint32_t creationFlags;    // kVXCreate...
  void *userData;            // the creator's
  int32_t scrollLine;        // the view's line amount before a default scroll (32 at creation)
  int32_t scrollPage;        // the view's page amount before a default scroll (0 at creation)
  int16_t cursorId;          // the cursor shown over the view; 0 the arrow
  int16_t dispatchCount;     // events being dispatched to the window now
  int16_t textRotation;      // degrees
  uint8_t textMirror;        // text drawn mirrored
#if VX_WINDOWS
  ChunkyBlock disabledWindows; // while a modal loop runs for the window: the ids it disabled (-1 the frame)
#endif
};

inline constexpr uint8_t kVXWindowOnScreen = 0;
inline constexpr uint8_t kVXWindowOffScreen = 1;
inline constexpr uint8_t kVXWindowPrinting = 2;

// Window classes.
enum : uint8_t {
  kVXClassDocument = 0,
  kVXClassDialog = 1,
  kVXClassFloating = 2,
  kVXClassPlain = 3,
  kVXClassChild = 4,
  kVXClassDividedChild = 5,
  kVXClassGeneric = 6,
};

// Window flags.
enum : uint32_t {
  kVXWindowNoErase = 0x1,            // do not erase before an update
  kVXWindowFocusOnClick = 0x4,       // take the keyboard focus on a click
  kVXWindowNoUpdates = 0x8,          // no update events
  kVXWindowNoControlRedraw = 0x10,   // do not redraw controls after an update
  kVXWindowScaled = 0x20,            // scaled drawing
  kVXWindowBeingDestroyed = 0x40,    // VXDestroyWindow is under way
  kVXWindowControlsDeactivated = 0x400, // controls were deactivated with the window
  kVXWindowKeepCursor = 0x800,       // leave the cursor alone
  kVXWindowCursorIgnoresControls = 0x1000, // no I-beam over edit fields
  kVXWindowNoDefaultButtonKeys = 0x10000, // Return, Enter and Escape are plain keys
  kVXWindowMouseMoved = 0x20000,     // receives mouse-moved events
};

// Creation flags (the grow box and the bars, kVXCreateGrowBox,
// kVXCreateHBar and kVXCreateVBar, come with the geometry).
inline constexpr uint32_t kVXCreateZoomBox = 0x2;
inline constexpr uint32_t kVXCreateCloseBox = 0x4;
inline constexpr uint32_t kVXCreateQuartz = 0x100;

// A module's record attached to a window under a tag; the module allocates
// it and VXDestroyWindowClassInfo frees it with MemFreePtr.
struct VXWindowClassInfo {
  VXWindowClassInfo *next; // newest first
  VXWindow *window;        // the window it belongs to
  OSType tag;              // 'Text', 'list', 'lbox', ...
  // the module's data follow
};

extern int32_t gLastWindowId; // the last id given out

// --- Creation (each answers the new window or null) ------------------------------------------------

/// A top-level window. behind: a window to place it behind (null or -1:
/// the front); clientRect: the content area in global coordinates; value
/// and reserved are stored and ignored.
VXWindow *VXCreateWindow(Pool pool, uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                         int32_t value, uint32_t windowFlags, VXWindow *behind,
                         const Rect *clientRect, const char *title, int32_t reserved,
                         void *userData, VXEventHandler handler);
/// A document window from the general pool; null clientRect: the largest.
VXWindow *VXCreateDocumentWindow(uint32_t creationFlags, const Rect *clientRect, const char *title,
                                 int32_t reserved, uint32_t windowFlags, int32_t value,
                                 void *userData, VXEventHandler handler);
/// A hidden child panel of the parent at rect (the parent's panel
/// coordinates).
VXWindow *VXCreateChildWindow(uint8_t style, uint32_t creationFlags, uint32_t windowFlags,
                              VXWindow *parent, const Rect *rect, void *userData,
                              VXEventHandler handler);
/// A strip of size pixels on axis (0 or 1) of the parent's panel.
VXWindow *VXCreateDividedChildWindow(uint8_t style, uint32_t creationFlags, uint32_t windowFlags,
                                     VXWindow *parent, int16_t size, uint8_t axis, void *userData,
                                     VXEventHandler handler);
/// An off-screen window drawing into a pixel image.
VXWindow *VXCreateOffScreenWindow(VXPixelImageRecord *image, uint32_t windowFlags, void *userData);
/// The record set-up every creation shares: a cleared record of type from
/// pool with a new id. object is the panel (on-screen), the port
/// (off-screen) or the print job (printing).
VXWindow *CreateWindowRecord(Pool pool, uint8_t type, uint8_t windowClass, uint8_t style,
                             void *object);
/// The shared record set-up's id list: registers a new window and answers
/// its id (0 when the list cannot grow); forgets it again.
int32_t RegisterWindowId(VXWindow *window);
void UnregisterWindowId(VXWindow *window);
/// The last steps of every on-screen creation: handler, flags, creation
/// flags, user data and line amounts, then the create and size events.
/// Null when the create handler destroyed the window.
VXWindow *VXFinishTopLevelWindow(VXWindow *window, VXEventHandler handler, uint32_t windowFlags,
                                 uint32_t creationFlags, void *userData);
/// The view flags of a window's creation flags (bars and grow box).
uint32_t VXViewFlagsForCreation(uint32_t creationFlags);
/// Makes the window (null: none, the scratch port) the current drawing
/// window.
void VXMakeWindowCurrent(VXWindow *window);
/// Gives back what a window holds of the platform (the destruction's
/// platform step): an off-screen or printing window its image, Quartz port
/// and port; an on-screen one, in the Windows program, the windows it
/// disabled while it ran modally.
void VXReleaseWindowPorts(VXWindow *window);
/// The style a class accepts for style.
uint8_t ValidateWindowStyle(uint8_t windowClass, uint8_t style);
/// The Carbon window class and attributes of a framework class, style and
/// creation flags (the same table in both programs; the Windows layer turns
/// them into its own window kinds).
void GetWindowClassAndAttributes(uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                                 WindowClass *outClass, WindowAttributes *outAttributes);
/// The platform window a top-level creation asks for: the Carbon class and
/// attributes, the content rectangle (the client rectangle grown by the
/// decoration strips), the strips and the CX flags.
struct VXTopLevelFrame {
  uint8_t style;              // the style the class accepts
  WindowClass carbonClass;
  WindowAttributes attributes;
  Rect content;
  Point strips;
  uint32_t cxFlags;
};
/// The first half of a top-level creation, shared by both programs.
VXTopLevelFrame VXCalcTopLevelFrame(uint8_t windowClass, uint8_t style, uint32_t creationFlags,
                                    const Rect &clientRect);
/// Places a new top-level window behind another (null or -1: in front) and
/// gives it its title.
void VXPlaceNewWindow(WindowRef carbonWindow, VXWindow *behind, const char *title);
/// A title as a Pascal string, cut at 255 characters (null: empty).
void VXCopyWindowTitle(const char *text, Str255 out);
/// The second half of a top-level creation, after the platform made the CX
/// window: its panel and view, the record, then VXFinishTopLevelWindow.
/// The CX window is destroyed when any step fails; null then.
VXWindow *VXMakeTopLevelWindow(CXWindow *cx, Pool pool, uint8_t windowClass, uint8_t style,
                               uint32_t creationFlags, uint32_t panelFlags, uint32_t windowFlags,
                               void *userData, VXEventHandler handler);
/// The platform's step of VXCreateOffScreenWindow: the window shows the
/// image (the Mac program disposes of the port's own pixel map then).
void VXAttachOffScreenImage(VXWindow *window, VXPixelImageRecord *image);
/// The platform's step of CreateWindowRecord: the Mac program gives
/// off-screen and printing windows their Quartz ports; Windows has none.
void VXInitWindowPorts(VXWindow *window);

#if VX_WINDOWS
/// Around a modal loop of an on-screen window: disables the other visible
/// framework windows (a modal window that is not an MDI child disables
/// those in front of the first MDI child and then the main frame window,
/// which takes every MDI child with it) and records them; enables every
/// recorded window that still exists again and forgets the list.
void DisableOtherWindows(VXWindow *window);
void EnableOtherWindows(VXWindow *window);
/// Delivers the pending updates now.
void VXWaitUpdateWindows();
#endif

// --- Destruction ---------------------------------------------------------------------------------------

/// Destroys the window and its children (each with its destroy event);
/// null or a window already being destroyed does nothing.
void VXDestroyWindow(VXWindow *window);
/// Destroys every framework window; answers 1.
uint8_t VXDestroyAllWindows();
/// Sends every document, dialog and floating window its close request;
/// answers 1.
uint8_t VXCloseAllWindows();
/// Sends the close request (event 2); answers the handler's result.
uint8_t VXSendGoAway(VXWindow *window);

// --- Lookup and walking ----------------------------------------------------------------------------------

VXWindow *VXGetWindowFromId(int32_t id);
VXWindow *VXGetWindowFromWindowRef(WindowRef windowRef);
/// Whether the panel names a framework window that names it back.
uint8_t IsVXPanel(Panel panel);
VXWindow *VXGetFirstWindow();
VXWindow *VXGetNextWindow(VXWindow *window);
/// From the next (or first) window, the first of the class selector (7:
/// classes 0 and 1; 8: any; else that class) that is visible.
VXWindow *VXGetNextVisibleWindow(VXWindow *window, uint8_t classSelector, uint8_t ownVisibility);
VXWindow *VXGetFirstChild(VXWindow *window);
uint8_t VXIsChildWindow(VXWindow *window, VXWindow *ancestor);
VXWindow *VXGetTopParent(VXWindow *window);
uint8_t VXGetWindowClass(VXWindow *window);
CGrafPtr VXGetWindowPort(VXWindow *window);
QZPort *VXGetWindowQZPort(VXWindow *window);

// --- Focus and visibility ------------------------------------------------------------------------------------

/// The focus window (of the window's CX window, or of the first visible
/// document or dialog) in *outWindow and the focused control's window in
/// *outControlWindow; answers 1 when a control holds the focus.
uint8_t VXGetFocusWindow(VXWindow *window, VXWindow **outWindow, VXWindow **outControlWindow);
/// Gives the window the keyboard focus; 0 when the focus window refused.
uint8_t VXSetFocusWindow(VXWindow *window, uint8_t focusFirstItem);
void VXShowWindow(VXWindow *window);
void VXHideWindow(VXWindow *window);
void VXSetChildWindowVisibility(VXWindow *window, uint8_t visible, uint8_t redraw);
uint8_t VXIsWindowVisible(VXWindow *window, uint8_t ownOnly);

// --- Class information and handler ----------------------------------------------------------------------------

VXWindowClassInfo *VXGetWindowClassInfo(VXWindow *window, OSType tag);
void VXSetWindowClassInfo(VXWindow *window, VXWindowClassInfo *record, OSType tag);
VXWindowClassInfo *VXUnlinkWindowClassInfo(VXWindow *window, OSType tag);
void VXDestroyWindowClassInfo(VXWindow *window, OSType tag);
/// Exchanges the handler; answers the previous one.
VXEventHandler VXSetWindowEventHandler(VXWindow *window, VXEventHandler handler);

// MacWindows.h - the Window Manager: window records, classes, order, regions, properties and groups.
//
// A window has a class, attributes, a title, a content rectangle in global
// coordinates with its structure (title bar and frame) around it, a port
// whose local coordinates put (0, 0) at the content's top-left corner, a
// visibility, an update region and tagged properties. Windows are kept in
// one list, front to back; each class belongs to a window group, and a
// group's windows always lie in front of those of the groups below it:
// help windows, then alerts and modal dialogs, then utility and floating
// windows, then documents and plain windows (toolbar, sheet and other
// classes with the documents).
//
// In the Windows program the calls whose names Win32 also uses (ShowWindow,
// IsWindowVisible, MoveWindow, FindWindow, GetNextWindow) live in the
// layer's namespace vdr, made visible by a using-directive.
//
// Frames: document, movable modal and movable alert windows have a 22-pixel
// title bar, floating and utility windows one of 16 pixels; other classes
// have none. No class has side frames.
#pragma once

#include "carbon/QuickDraw.h"

typedef struct OpaqueWindowPtr *WindowPtr;
typedef WindowPtr WindowRef;
typedef struct OpaqueWindowGroupRef *WindowGroupRef;
typedef struct OpaqueDialogPtr *DialogPtr;
typedef DialogPtr DialogRef;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;
typedef SInt16 WindowPartCode;
typedef UInt32 WindowActivationScope;
typedef UInt32 WindowModality;
typedef UInt32 WindowPositionMethod;
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
typedef UInt32 PropertyAttributes;
typedef struct OpaqueMenuRef *MenuRef;
struct EventRecord; // carbon/Events.h

enum : WindowClass {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSheetAlertWindowClass = 15,
  kAltPlainWindowClass = 16,
  kDrawerWindowClass = 20,
  kAllWindowClasses = 0xFFFFFFFF,
};

enum : WindowAttributes {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2,
  kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowSideTitlebarAttribute = 1u << 5,
  kWindowToolbarButtonAttribute = 1u << 6,
  kWindowMetalAttribute = 1u << 8,
  kWindowNoUpdatesAttribute = 1u << 16,
  kWindowNoActivatesAttribute = 1u << 17,
  kWindowOpaqueForEventsAttribute = 1u << 18,
  kWindowCompositingAttribute = 1u << 19,
  kWindowNoShadowAttribute = 1u << 21,
  kWindowAsyncDragAttribute = 1u << 23,
  kWindowHideOnSuspendAttribute = 1u << 24,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowHideOnFullScreenAttribute = 1u << 26,
  kWindowInWindowMenuAttribute = 1u << 27,
  kWindowLiveResizeAttribute = 1u << 28,
  kWindowIgnoreClicksAttribute = 1u << 29,
  kWindowNoConstrainAttribute = 1u << 31,
  kWindowStandardDocumentAttributes = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                      kWindowCollapseBoxAttribute | kWindowResizableAttribute,
  kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
};

// Window features (GetWindowFeatures).
enum : UInt32 {
  kWindowCanGrow = 1u << 0,
  kWindowCanZoom = 1u << 1,
  kWindowCanCollapse = 1u << 2,
  kWindowIsModal = 1u << 3,
  kWindowCanGetWindowRegion = 1u << 4,
  kWindowIsAlert = 1u << 5,
  kWindowHasTitleBar = 1u << 6,
  kWindowSupportsDragHilite = 1u << 7,
};

enum : WindowRegionCode {
  kWindowTitleBarRgn = 0,
  kWindowTitleTextRgn = 1,
  kWindowCloseBoxRgn = 2,
  kWindowZoomBoxRgn = 3,
  kWindowDragRgn = 5,
  kWindowGrowRgn = 6,
  kWindowCollapseBoxRgn = 7,
  kWindowTitleProxyIconRgn = 8,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
  kWindowUpdateRgn = 34,
  kWindowOpaqueRgn = 35,
  kWindowGlobalPortRgn = 40,
};

// FindWindow part codes.
enum : WindowPartCode {
  inNoWindow = 0,
  inDesk = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
  inCollapseBox = 11,
  inProxyIcon = 12,
  inToolbarButton = 13,
  inStructure = 15,
};

enum : WindowActivationScope {
  kWindowActivationScopeNone = 0,
  kWindowActivationScopeIndependent = 1,
  kWindowActivationScopeAll = 2,
};

enum : WindowModality {
  kWindowModalityNone = 0,
  kWindowModalitySystemModal = 1,
  kWindowModalityAppModal = 2,
  kWindowModalityWindowModal = 3,
};

// Window Manager statuses.
inline constexpr OSStatus errInvalidWindowRef = -5600;
inline constexpr OSStatus errUnsupportedWindowAttributesForClass = -5601;
inline constexpr OSStatus errWindowDoesNotHaveProxy = -5602;
inline constexpr OSStatus errInvalidWindowProperty = -5603;
inline constexpr OSStatus errWindowPropertyNotFound = -5604;
inline constexpr OSStatus errUnrecognizedWindowClass = -5605;
inline constexpr OSStatus errUserWantsToDragWindow = -5607;
inline constexpr OSStatus errWindowNotFound = -5610;
inline constexpr OSStatus windowWrongStateErr = -5615;
inline constexpr OSStatus windowGroupInvalidErr = -5616;
inline constexpr OSStatus windowAppModalStateAlreadyExistsErr = -5617;
inline constexpr OSStatus windowNoAppModalStateErr = -5618;
/// A property read into a buffer of another size than the stored data.
inline constexpr OSStatus errWindowPropertySizeMismatch = -30591;

// --- Creation and disposal -----------------------------------------------------------------

/// The attributes a class accepts: document windows all frame attributes;
/// floating and utility windows close, zoom, collapse, resize and side title
/// bar; movable modal windows resize; every class the behaviour attributes
/// (no updates, no activates, opaque for events, compositing, no shadow,
/// asynchronous drag, hide on suspend, standard handler, hide on full
/// screen, in window menu, live resize, ignore clicks, no constrain).
WindowAttributes GetAvailableWindowAttributes(WindowClass inClass);
/// A new hidden window whose content is contentBounds (global); it goes in
/// front of the other windows of its group. errUnsupportedWindowAttributesForClass
/// for attributes the class does not accept, errUnrecognizedWindowClass for
/// an unknown class.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect *contentBounds, WindowRef *outWindow);
/// Gives back the creator's reference (ReleaseWindow): at the last one the
/// window is removed and freed with its port, controls and properties.
void DisposeWindow(WindowRef window);
/// Reference counting: a window made with CreateNewWindow has count 1;
/// ReleaseWindow to 0 disposes it.
OSStatus RetainWindow(WindowRef window);
OSStatus ReleaseWindow(WindowRef window);
ItemCount GetWindowRetainCount(WindowRef window);
/// Whether window is a live window.
Boolean IsValidWindowPtr(WindowRef possibleWindow);

// --- Class, attributes and features -------------------------------------------------------

OSStatus GetWindowClass(WindowRef window, WindowClass *outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes *outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);
OSStatus GetWindowFeatures(WindowRef window, UInt32 *outFeatures);

// --- Title, reference value and colour ------------------------------------------------------

void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
void SetWRefCon(WindowRef window, SRefCon data);
SRefCon GetWRefCon(WindowRef window);
OSStatus SetWindowContentColor(WindowRef window, const RGBColor *color);
OSStatus GetWindowContentColor(WindowRef window, RGBColor *color);

// --- Ports -----------------------------------------------------------------------------------

CGrafPtr GetWindowPort(WindowRef window);
/// The window whose port is port, or null.
WindowRef GetWindowFromPort(CGrafPtr port);
Rect *GetWindowPortBounds(WindowRef window, Rect *bounds);
void SetPortWindowPort(WindowRef window);

// --- Order, visibility and activation -----------------------------------------------------

/// The first window of the list (front-most), visible or not.
WindowRef GetWindowList();
#if VX_WINDOWS
namespace vdr {
#endif
WindowRef GetNextWindow(WindowRef window);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
/// The front-most visible window, and the front-most visible window of a
/// class that is not floating, utility or help.
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
/// The active (highlighted) window that is not floating; null when none.
WindowRef ActiveNonFloatingWindow();
/// The front-most window of a class (kAllWindowClasses: of any class); with
/// mustBeVisible only visible ones.
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass,
                               Boolean mustBeVisible);

#if VX_WINDOWS
namespace vdr {
#endif
void ShowWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void HideWindow(WindowRef window);
void ShowHide(WindowRef window, Boolean showFlag);
/// Brings the window to the front of its group and activates it: it becomes
/// highlighted and the previously active window of its layer loses the
/// highlight (windows with kWindowNoActivatesAttribute are only brought
/// forward).
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
/// Puts window right behind behindWindow (null: to the back of its group).
void SendBehind(WindowRef window, WindowRef behindWindow);
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
Boolean IsWindowActive(WindowRef inWindow);
OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope);
OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope *outScope);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
Boolean IsWindowCollapsable(WindowRef window);

// --- Geometry and regions --------------------------------------------------------------------

/// A window region (kWindowStructureRgn ...) in global coordinates; the
/// update region is in global coordinates too.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
/// The bounds of a region (kWindowContentRgn, kWindowStructureRgn, ...).
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect *globalBounds);
/// Moves and sizes the window so that the content (kWindowContentRgn) or
/// structure (kWindowStructureRgn) has these bounds.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect *globalBounds);
#if VX_WINDOWS
namespace vdr {
#endif
/// Moves the content's top-left corner to (hGlobal, vGlobal).
void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif
void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate);
/// The region the whole screen shows below the menu bar (global).
RgnHandle GetGrayRgn();
#if VX_WINDOWS
namespace vdr {
#endif
/// The part of a window, and the window, under a global point.
WindowPartCode FindWindow(Point thePoint, WindowRef *window);
#if VX_WINDOWS
} // namespace vdr
using namespace vdr;
#endif

/// The content size the user last gave the window (its user state) and the
/// ideal size; ZoomWindowIdeal to inZoomOut sizes the window to *idealSize
/// (kept inside the screen) and remembers the user state, inZoomIn returns
/// to it.
OSStatus ZoomWindowIdeal(WindowRef inWindow, WindowPartCode inPartCode, Point *ioIdealSize);
Boolean IsWindowInStandardState(WindowRef inWindow, Point *inIdealSize,
                                Rect *outIdealStandardState);
OSStatus GetWindowIdealUserState(WindowRef inWindow, Rect *outUserState);
OSStatus SetWindowIdealUserState(WindowRef inWindow, const Rect *inUserState);
/// Classic zoom between the user and the standard state (the screen).
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);

/// Drags a window from startPt within boundsRect (null: the grey region);
/// without a live mouse the stand-in only selects it.
void DragWindow(WindowRef window, Point startPt, const Rect *boundsRect);
typedef void (*DragGrayRgnProcPtr)();
typedef DragGrayRgnProcPtr DragGrayRgnUPP;
enum : UInt16 {
  noConstraint = 0,
  hAxisOnly = 1,
  vAxisOnly = 2,
};
/// Drags an outline of theRgn from startPt within limitRect; the answer is
/// the movement (vertical in the high word, horizontal in the low word), or
/// 0x80008000 when the mouse was released outside slopRect.
SInt32 DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect *limitRect, const Rect *slopRect,
                   SInt16 axis, DragGrayRgnUPP actionProc);
void DrawGrowIcon(WindowRef window);

// --- Updates ------------------------------------------------------------------------------------

/// Adds a rectangle or region (the window's local coordinates) to the update
/// region, or removes it.
OSStatus InvalWindowRect(WindowRef window, const Rect *bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect *bounds);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
/// Limits the visible region to the update region and empties the update
/// region, until EndUpdate.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);

// --- Properties --------------------------------------------------------------------------------

/// Tagged data of a window; the data are copied.
OSStatus SetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, ByteCount propertySize,
                           const void *propertyBuffer);
/// errWindowPropertyNotFound when absent; errWindowPropertySizeMismatch
/// (nothing copied) when bufferSize is smaller than the stored size.
OSStatus GetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, ByteCount bufferSize, ByteCount *actualSize,
                           void *propertyBuffer);
OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag,
                               ByteCount *size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                              PropertyTag propertyTag);

// --- Groups -----------------------------------------------------------------------------------

/// The standard group of a class.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
/// Moves the window into a group; its layer changes with the group.
OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup);
WindowGroupRef GetWindowGroup(WindowRef inWindow);

// --- Modal states ------------------------------------------------------------------------------

/// Makes the window application-modal: the program's other windows do not
/// take clicks and the menus are disabled until EndAppModalStateForWindow.
OSStatus BeginAppModalStateForWindow(WindowRef inWindow);
OSStatus EndAppModalStateForWindow(WindowRef inWindow);
/// Runs the event loop until QuitAppModalLoopForWindow; part of the event
/// loop machinery (carbon/CarbonEvents.h).
OSStatus RunAppModalLoopForWindow(WindowRef inWindow);
OSStatus QuitAppModalLoopForWindow(WindowRef inWindow);
OSStatus GetWindowModality(WindowRef inWindow, WindowModality *outModalKind,
                           WindowRef *outUnavailableWindow);

// --- Proxies and path menus ----------------------------------------------------------------------

/// Whether a click in the title asks for the path menu (never in the stand-in).
Boolean IsWindowPathSelectClick(WindowRef window, EventRecord *event);
/// Shows the path menu; errWindowDoesNotHaveProxy for a window without a
/// proxy.
OSStatus WindowPathSelect(WindowRef window, MenuRef menu, SInt32 *outMenuResult);
/// Drags the proxy icon; errUserWantsToDragWindow when the window itself is
/// to be dragged, which a window without a proxy always answers.
OSStatus TrackWindowProxyDrag(WindowRef window, Point startPt);

// StandinTest.h - test interface of the stand-in's Toolbox: what the program showed, and the user's answers.
//
// The stand-in shows nothing on a screen. It keeps windows, controls, menus
// and drawing as records that tests read back here, and it answers alerts,
// file dialogs, drags and Apple events as a script says. It posts no input
// events itself; the event layer does that. StandinResetToolbox puts
// everything back to the start state between tests.
//
// Divisions: the whole Toolbox; windows; drawing; controls; menus; cursor;
// scrap; appearance and screens; alerts; file dialogs; Apple events; drags;
// printing, processes and sound.
#pragma once

#include "carbon/AppleEvents.h"
#include "carbon/Appearance.h"
#include "carbon/Controls.h"
#include "carbon/Dialogs.h"
#include "carbon/Drag.h"
#include "carbon/Menus.h"
#include "carbon/Navigation.h"
#include "carbon/Scrap.h"

#include <cstdint>
#include <string>
#include <vector>

// --- The whole Toolbox ---------------------------------------------------------------------

/// Disposes of every window, control, menu, port (except the screen port),
/// offscreen world, drag and alert record; clears the menu bar, the drawing
/// log, the scrap, the scripts and hooks; restores the cursor, the theme
/// metrics, the screens, the printer and the front process.
void StandinResetToolbox();

/// Regions and ports not yet disposed of (leak checks).
int StandinLiveRegions();
int StandinLivePorts();

// --- Input ----------------------------------------------------------------------------------------
//
// Each call posts to the main event queue (nothing is sent until the loop
// or the dispatcher takes the event) and answers the posting status.

/// The press of the primary button at a global point: the mouse moves
/// there and the button is held (GetCurrentKeyModifiers). The mouse-down
/// event carries 'mloc' (global), 'kmod' (modifiers without btnState),
/// 'mbtn' 1 and, over a window, 'wind', 'wdpc' (the part) and 'wmou' (the
/// point from the top-left of the window's structure).
OSStatus StandinPostMouseDown(Point global, UInt32 modifiers);
/// The release of the button at a global point (same parameters).
OSStatus StandinPostMouseUp(Point global, UInt32 modifiers);
/// A press and a release at one point.
OSStatus StandinClick(Point global, UInt32 modifiers);
/// A turn of the mouse wheel at a global point: ('mous', 10) with 'mloc',
/// 'kmod', 'mwax' (axis: 0 horizontal, 1 vertical) and 'mwdl' (delta notches,
/// positive away from the user), routed to the window under the mouse.
OSStatus StandinPostWheel(Point global, UInt16 axis, SInt32 delta, UInt32 modifiers);
/// A key pressed and released: raw key-down and key-up events with 'kchr'
/// (the Mac Roman character), 'kcod' (the virtual key code) and 'kmod'.
OSStatus StandinPostKey(char character, UInt32 keyCode, UInt32 modifiers);
/// An item chosen from the menu bar: a command event ('cmds', 1) with the
/// item's HICommand (from menu, its menu and index) and the menu-bar
/// context, routed to the user focus. errMenuItemNotFound for an item that
/// does not exist or is disabled (itself or its whole menu).
OSStatus StandinChooseMenuItem(MenuID menuID, MenuItemIndex item);
/// The first item of the menu bar or its submenus carrying command, chosen.
OSStatus StandinChooseMenuCommand(MenuCommand command);
/// A window event of kind ('wind', kind) naming window as its direct
/// object, as the system posts a close, zoom or other request;
/// errInvalidWindowRef for a window that is not live.
OSStatus StandinPostWindowEvent(WindowRef window, UInt32 kind);

// --- Windows -----------------------------------------------------------------------------------

struct StandinWindowInfo {
  WindowRef window;            // the window
  WindowClass windowClass;     // its class
  WindowAttributes attributes; // its attributes
  std::string title;           // Mac Roman
  Rect content;                // content bounds, global
  Rect structure;              // structure bounds, global
  bool visible;                // shown
  bool hilited;                // highlighted (active)
  bool collapsed;              // collapsed
  bool modal;                  // in an application-modal state
};

/// Every window, front to back.
std::vector<StandinWindowInfo> StandinWindows();
/// One window's record (window null when it is not a live window).
StandinWindowInfo StandinWindowInfoOf(WindowRef window);
/// The front-most visible window whose update region is not empty (the one
/// owed the next update event), or null.
WindowRef StandinNextUpdateWindow();

/// What changed about a window, for the event layer's window events.
enum class StandinWindowChange {
  shown,       // became visible
  hidden,      // became invisible
  activated,   // highlighted as the active window
  deactivated, // lost the highlight
  moved,       // content moved (previous and current content bounds)
  resized,     // content changed size (previous and current content bounds)
  disposing,   // about to be freed
};
typedef void (*StandinWindowHook)(WindowRef window, StandinWindowChange change,
                                  const Rect *previous, const Rect *current);
/// The procedure told of every window change (null: none).
void StandinSetWindowHook(StandinWindowHook hook);
/// The answer of the next DragGrayRgn (movement as v << 16 | h, or
/// 0x80008000); without a script it answers 0.
void StandinScriptDragGrayRgn(SInt32 answer);

// --- Drawing -----------------------------------------------------------------------------------
//
// Every drawing call that reaches a bottleneck procedure, and every call of
// the theme, icon, control, menu bar and Quartz drawing, adds an entry to
// the drawing log. Shapes are named by their public call ("PaintRect",
// "FrameOval", "EraseRgn", ...), with their coordinates as local
// coordinates of the port as given. QuickDraw shapes, bit copies, text and
// Quartz also paint the port's pixels, which tests read back here and
// write as PNG pictures.

struct StandinDrawCall {
  std::string name;           // the call
  CGrafPtr port;              // the port drawn into (null: none)
  std::vector<int32_t> args;  // integer arguments, in the call's order
  std::vector<double> reals;  // real arguments (Quartz)
  std::string text;           // text drawn, or a control's title
  RGBColor fore;              // the port's fore colour at the call
  RGBColor back;              // the port's back colour at the call
  SInt16 mode;                // the pen mode (shapes) or text mode (text)
  bool shown;                 // false when the pen was hidden or the pen size 0
  UInt32 textFlags;           // the port's text flags at the call (kQDUseCGTextRendering ...)
};

// The log is kept only while a test wants it: it is off in a program that
// is not under test, and StandinResetToolbox and StandinClearDrawLog turn
// it on.
const std::vector<StandinDrawCall> &StandinDrawLog();
/// Empties the log and turns it on.
void StandinClearDrawLog();
/// Turns the log on or off; off also empties it.
void StandinSetDrawLogging(bool on);
/// The index of the first entry named name at or after from, or -1.
int StandinFindDrawCall(const char *name, size_t from = 0);
/// How many entries are named name.
int StandinCountDrawCalls(const char *name);
/// One line describing an entry ("PaintRect port 0x... 10 20 30 40").
std::string StandinDescribeDrawCall(const StandinDrawCall &call);

/// A port's pixel at (x, y) counted from the port's top-left corner (the
/// origin does not matter), as 0x00RRGGBB. A port's pixels are white until
/// something is drawn; a port larger than 4096 x 4096 keeps none (white).
uint32_t StandinPixel(CGrafPtr port, int x, int y);
/// Fills a port's pixels with one colour (0x00RRGGBB).
void StandinFillPixels(CGrafPtr port, uint32_t rgb);
/// Writes a port's pixels as a PNG picture (Cairo's writer); false when the
/// port has no pixels or the file cannot be written.
bool StandinWritePortPNG(CGrafPtr port, const char *path);
/// Writes what a window's content shows (its port's pixels) as a PNG picture.
bool StandinWriteWindowPNG(WindowRef window, const char *path);
/// Where a test keeps a picture: "<build folder>/pictures/<name>.png" (the
/// folder is made on demand), for a person to look at.
std::string StandinPicturePath(const char *name);

// --- Controls ----------------------------------------------------------------------------------

struct StandinControlInfo {
  ControlRef control;        // the control
  SInt16 procID;             // its definition (0 for a custom definition)
  std::string title;         // Mac Roman
  std::string text;          // its 'text' data (edit and static text)
  SInt32 value;
  SInt32 minimum;
  SInt32 maximum;
  SInt32 viewSize;
  Rect bounds;               // local to the window
  bool visible;              // its own visibility
  bool active;
  ControlPartCode hilite;
  ControlRef parent;         // the embedder, null for none
  bool focused;              // holds the window's keyboard focus
};

/// The controls of a window (the root control first), in creation order.
std::vector<StandinControlInfo> StandinControls(WindowRef window);
StandinControlInfo StandinControlInfoOf(ControlRef control);
/// How the next HandleControlClick or TrackControl ends: the action
/// procedure is called actionCalls times (arrow and page parts); with
/// releaseInside false the mouse is released outside (answer 0); a
/// thumbValue other than INT32_MIN moves the thumb there first. Without a
/// script: one action call, released inside, thumb unmoved.
void StandinScriptControlTracking(int actionCalls, bool releaseInside, SInt32 thumbValue);

// --- Menus ------------------------------------------------------------------------------------------

struct StandinMenuItemInfo {
  std::string text;          // Mac Roman
  bool enabled;
  CharParameter mark;        // 0 none
  CharParameter commandKey;  // 0 none
  Style style;
  MenuCommand command;       // command id
  MenuRef submenu;           // null none
};

struct StandinMenuInfo {
  MenuRef menu;
  MenuID id;
  std::string title;
  bool enabled;              // item 0
  std::vector<StandinMenuItemInfo> items; // item 1 first
};

/// The menus of the menu bar, in bar order, and the hierarchical menus.
std::vector<StandinMenuInfo> StandinMenuBar();
std::vector<StandinMenuInfo> StandinHierarchicalMenus();
StandinMenuInfo StandinMenuInfoOf(MenuRef menu);
/// How often DrawMenuBar ran since the reset.
int StandinMenuBarDrawCount();
/// The choice the next MenuSelect or PopUpMenuSelect answers (item 0: none).
void StandinScriptMenuSelection(MenuID menuID, MenuItemIndex item);
/// Menu commands enabled with EnableMenuCommand for no menu ('pref', 'quit').
bool StandinSystemCommandEnabled(MenuCommand command);

// --- Cursor --------------------------------------------------------------------------------------

enum class StandinCursorKind {
  arrow,       // the arrow
  blackWhite,  // a 'CURS' resource (id)
  colour,      // a 'crsr' resource (id)
  theme,       // a theme cursor (id)
  other,       // any other Cursor record
};

struct StandinCursorState {
  StandinCursorKind kind;
  SInt16 id;        // resource id or theme cursor
  int hideLevel;    // 0 shown, negative hidden
  bool obscured;    // hidden until the mouse moves
  int setCount;     // cursor changes since the reset
};

StandinCursorState StandinCursor();

// --- Scrap ----------------------------------------------------------------------------------------

/// Puts text on the clipboard as another program would (a new scrap with
/// one 'TEXT' flavour); null clears it.
void StandinSetScrapText(const char *text);
/// A flavour of the current scrap (empty and false when absent).
bool StandinScrapFlavor(ScrapFlavorType type, std::vector<uint8_t> *data);

// --- Appearance and screens -------------------------------------------------------------------------

/// Makes GetThemeMetric answer value for metric.
void StandinSetThemeMetric(ThemeMetric metric, SInt32 value);
/// Makes a metric unavailable (GetThemeMetric fails for it).
void StandinRemoveThemeMetric(ThemeMetric metric);
/// The main screen's bounds (global; the menu bar lies at its top) and depth;
/// by default 1024 x 768 at 32 bits with a 22-pixel menu bar.
void StandinSetMainScreen(Rect bounds, SInt16 depth);
/// Adds another screen after the main one.
void StandinAddScreen(Rect bounds, SInt16 depth);

// --- Alerts ----------------------------------------------------------------------------------------

struct StandinAlertRecord {
  AlertType type;             // kAlertStopAlert ...
  SInt16 alertID;             // the 'ALRT' id, 0 for StandardAlert
  std::string error;          // the message
  std::string explanation;    // the explanation
  std::string defaultText;    // button texts ("" for no button)
  std::string cancelText;
  std::string otherText;
  SInt16 defaultButton;       // item of the default button
  SInt16 cancelButton;        // item of the cancel button, 0 none
  SInt16 answer;              // the item the script pressed
};

/// The items the next alerts press, in order; after them each alert presses
/// OK (item 1).
void StandinScriptAlertAnswers(const std::vector<SInt16> &items);
const std::vector<StandinAlertRecord> &StandinAlertsShown();

// --- File dialogs -----------------------------------------------------------------------------------

enum class StandinNavKind { getFile, putFile, chooseFolder };

struct StandinNavAnswer {
  NavUserAction action;       // kNavUserActionCancel, ...Open, ...Choose, ...SaveAs
  std::vector<FSRef> items;   // the chosen items (open, choose) or folder (save)
  std::string saveName;       // the name typed into a save dialog (Mac Roman)
};

struct StandinNavRecord {
  StandinNavKind kind;
  std::string windowTitle;    // Mac Roman, "" when none
  std::string actionLabel;
  std::string clientName;
  std::string message;
  std::string saveName;       // the default name of a save dialog
  NavDialogOptionFlags flags;
  std::vector<OSType> types;  // the type list of an open dialog
  OSType fileType;            // save dialogs
  OSType fileCreator;
  std::vector<std::string> popupLabels; // the client's popup items (Mac Roman)
  bool hadFilter;             // an item filter was given
  bool startLocationSet;      // the event procedure set a location
  FSRef startLocation;
  NavUserAction action;       // what the script did
};

/// The answers of the next dialogs, in order; after them every dialog is
/// cancelled.
void StandinScriptNavAnswer(const StandinNavAnswer &answer);
const std::vector<StandinNavRecord> &StandinNavDialogsShown();

// --- Apple events -----------------------------------------------------------------------------------

/// Sends an Apple event of the core suite to the program now, as the system
/// does: its direct object is a list of the FSRefs (none: no direct object).
/// Answers the handler's result, or errAEHandlerNotFound.
OSErr StandinSendAppleEvent(AEEventClass eventClass, AEEventID eventID, const FSRef *items,
                            int count);
/// Queues such an event: AEProcessAppleEvent dispatches the oldest one.
void StandinQueueAppleEvent(AEEventClass eventClass, AEEventID eventID, const FSRef *items,
                            int count);
int StandinPendingAppleEvents();

// --- Drags ----------------------------------------------------------------------------------------

/// A drag of files and folders (each item one 'hfs ' flavour), as the user
/// would start in another program; freed with StandinEndDrag.
DragRef StandinBeginDrag(const std::vector<FSSpec> &items);
/// Tells the tracking handlers of window (and those of every window) of one
/// step, with the mouse at a global point; answers the first error.
OSErr StandinTrackDrag(DragRef drag, WindowRef window, DragTrackingMessage message, Point mouse);
/// Drops the drag on window: its receive handlers are asked in turn until
/// one answers noErr. Answers dragNotAcceptedErr when none does.
OSErr StandinDropDrag(DragRef drag, WindowRef window);
void StandinEndDrag(DragRef drag);
/// Whether a drag shows its highlight now.
bool StandinDragHiliteShown(DragRef drag);

// --- Driving from outside -----------------------------------------------------------------------------
//
// While the environment variable STANDIN_AUTOMATION names a socket path, the
// event wait listens there and answers the line protocol of
// standin/README.md through the calls of this header.

/// The text of a view of window, named by the program ("activity",
/// "printer", ...): true with *text filled when the program knows the view.
typedef bool (*StandinViewTextHook)(WindowRef window, const char *view, std::string *text);
/// The procedure the protocol's "text" command asks (null: none).
void StandinSetViewTextHook(StandinViewTextHook hook);

// --- Printing, processes and sound -------------------------------------------------------------------

/// Whether there is a printer (default true).
void StandinSetPrinterAvailable(bool available);
/// The creator code of the front process ('MACS' the Finder, or the
/// program's own '????').
OSType StandinFrontProcessSignature();
/// The procedure ExitToShell calls instead of ending the program (null: end
/// it); tests make it throw.
void StandinSetExitHandler(void (*handler)());
/// How often SysBeep sounded since the reset.
int StandinBeepCount();

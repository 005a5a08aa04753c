// VXEvents.h - framework events: the VXEvent record, dispatch to window handlers with the default behaviour, the message procedures of framework windows and views, keys, modifiers, double clicks and hot keys.
//
// VXCoreWindowMsgProc is the message procedure of every framework CX
// window and VXCoreViewMsgProc that of every framework view: they turn CX
// messages into VXEvent records and dispatch them (DispatchEvent) to the
// window's handler; what a handler leaves goes to VXDefaultEventHandler.
// A handler may destroy its window: dispatch looks the window up again by
// its id before touching it afterwards.
//
// Double clicks (rules):
//  1. A mouse-down that is not a double click records its window id, time
//     and 32-bit position.
//  2. A mouse-down in the same window within GetDblTime() of the record
//     clears the record; when both coordinates lie within 3 pixels of it,
//     the event is a double click (kind 10), else an ordinary click (8)
//     that records nothing.
//  3. A click in another window never completes a double click.
#pragma once

#include "foundation/Lists.h"
#include "foundation/ChunkyBlocks.h"
#include "foundation/VXTypes.h"

#include "framework/window/VXWindows.h"

#include "carbon/CarbonEvents.h"

#include <span>

struct MenuWrapperRec;
typedef MenuWrapperRec **MenuWrapper;

// --- The event record --------------------------------------------------------------------------------

// Kinds.
enum : uint8_t {
  kVXEventIdle = 0,
  kVXEventCreate = 1,
  kVXEventClose = 2,
  kVXEventDestroy = 3,
  kVXEventActivate = 4,
  kVXEventFocus = 5,
  kVXEventSize = 6,
  kVXEventUpdate = 7,
  kVXEventMouseDown = 8,
  kVXEventMouseUp = 9,
  kVXEventDoubleClick = 10,
  kVXEventKey = 11,
  kVXEventKeyboardNavigation = 12,
  kVXEventScroll = 13,
  kVXEventScrollTo = 14,
  kVXEventCommand = 15,
  kVXEventTrackControl = 16,
  kVXEventControl = 17,
  kVXEventControlFocus = 18,
  kVXEventEndDialog = 19,
  kVXEventViewQuery = 20,
  kVXEventMouseMoved = 21,
  kVXEventWheel = 22,
  kVXEventZoom = 23,
  kVXEventHotKey = 24,
  kVXEventModifiers = 25,
  kVXEventNone = 26,
};

// The mouse payload (kinds 8, 9, 10, 16, 21, 22).
struct VXMouseData {
  int16_t button;     // 0 primary, 1 secondary, 2 third or wheel; kind 21: the pane under the mouse
  uint8_t shift;      // shift held
  uint8_t option;     // option held
  uint32_t modifiers; // kVXModifier...
  int16_t v, h;       // the position, 16-bit
  int32_t v32, h32;   // the position, 32-bit
  int32_t delta;      // kind 22: the wheel delta as carried by CX message 37
};

// The key payload (kinds 11 and 25).
struct VXKeyData {
  uint16_t key;       // a character, or a framework key code 301-399
  uint8_t shift;
  uint8_t option;
  uint32_t modifiers; // kVXModifier...
  uint8_t special;    // 1 when key is a framework key code
  uint8_t keyCode;    // the platform key code
};

// The framework event: the kind, then the payload of the kind; what a kind
// does not use is zero.
struct VXEvent {
  uint8_t kind;
  union {
    struct {
      uint8_t moved;          // the mouse moved
    } idle;                   // 0
    struct {
      int16_t focusItem;      // > 0 an item id, 0 the first item, < 0 none
      uint8_t show;           // show the window
    } create;                 // 1
    struct {
      uint8_t all;            // sent by a close-all
    } close;                  // 2
    struct {
      uint8_t active;
    } activate;               // 4
    struct {
      uint8_t *answer;        // the handler sets it non-zero to refuse giving up the focus
      uint8_t gaining;
    } focus;                  // 5
    struct {
      int16_t height, width;
      uint8_t live;           // during a live resize
    } size;                   // 6
    struct {
      Rect rect;              // pad coordinates
      uint8_t scrolling;      // the update comes from scrolling
    } update;                 // 7
    VXMouseData mouse;        // 8, 9, 10, 21, 22
    VXKeyData key;            // 11, 25
    struct {
      uint16_t item;          // the focused control's item id
      uint8_t type;           // its control type
      uint8_t backwards;      // shift was held
      uint8_t arrow;          // from an up or down arrow on a radio button
    } navigation;             // 12
    struct {
      int32_t value;
      int32_t thumbValue;
      uint8_t part;           // 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb, 5 live thumb
      uint8_t axis;           // 0 vertical, 1 horizontal
    } scroll;                 // 13
    struct {
      int32_t v, h;           // device units
    } scrollTo;               // 14
    struct {
      MenuWrapper menu;       // the framework menu, null when in none
      uint16_t command;
      uint16_t item;
      int16_t fontId;         // the font family of command 8000
      uint8_t byKey;
      uint8_t shift;
      uint8_t option;
    } command;                // 15
    struct {
      VXMouseData mouse;
      uint16_t item;
      uint8_t type;
      uint8_t focusOnClick;   // the control gets the focus on a click
      int16_t currentTab;     // tab controls: the selected page, 0-based
      int16_t clickedTab;     // tab controls: the hit part - 1
    } track;                  // 16
    struct {
      uint16_t item;
      uint8_t type;
      uint8_t data[11];       // by control type (the control layer lays it out)
    } control;                // 17
    struct {
      uint16_t item;
      uint8_t type;
      uint8_t gaining;
    } controlFocus;           // 18
    struct {
      int16_t item;
    } endDialog;              // 19
    struct {
      uint16_t id;
    } hotKey;                 // 24
  };
};

// Framework modifiers. The Windows program has shift, control and alt, and
// control serves as the command key.
#if VX_WINDOWS
enum : uint32_t {
  kVXModifierShift = 0x1,
  kVXModifierControl = 0x2,
  kVXModifierRightShift = 0, // not told apart
  kVXModifierCommand = 0x2,
  kVXModifierOption = 0x4,   // alt
};
#else
enum : uint32_t {
  kVXModifierShift = 0x1,
  kVXModifierControl = 0x2,
  kVXModifierRightShift = 0x10,
  kVXModifierCommand = 0x20,
  kVXModifierOption = 0x40,
};
#endif

// Framework key codes.
enum : uint16_t {
  kVXKeyUp = 301,
  kVXKeyDown = 302,
  kVXKeyRight = 303,
  kVXKeyLeft = 304,
  kVXKeyPageUp = 305,
  kVXKeyPageDown = 306,
  kVXKeyHome = 309,
  kVXKeyEnd = 310,
  kVXKeyShiftHelp = 312,
  kVXKeyBackTab = 315,
  kVXKeyHelp = 316,
  kVXKeyClear = 317,
  kVXKeyF1 = 331, // F1 to F15: 331 to 345
  kVXKeyEnter = 399,
};

// The start-up hot keys: previous and next tab page.
inline constexpr uint16_t kVXHotKeyPreviousTab = 33000;
inline constexpr uint16_t kVXHotKeyNextTab = 33001;

// --- Dispatch ---------------------------------------------------------------------------------------------

/// Sends the event to the window's handler, and what it leaves (an update
/// excepted) to VXDefaultEventHandler; answers the result. The window may
/// be destroyed meanwhile.
uint8_t DispatchEvent(VXWindow *window, VXEvent *event);
/// The framework's behaviour for what a handler leaves; non-zero: handled.
uint8_t VXDefaultEventHandler(VXWindow *window, VXEvent *event);

void VXCoreWindowMsgProc(CXWindow *cxWindow, CXMessage *message);
/// The message procedure of framework views.
void VXCoreViewMsgProc(View view, CXMessage *message);

// --- Building events -----------------------------------------------------------------------------------------

void VXBuildKeyEvent(uint16_t character, uint8_t keyCode, uint32_t carbonModifiers, VXEvent *out);
void VXBuildMouseEvent(int32_t h, int32_t v, int16_t button, uint32_t carbonModifiers, VXEvent *out);
void VXBuildScrollEvent(VXWindow *window, uint8_t axis, uint8_t part, int32_t value, VXEvent *out);
/// Framework modifiers from Carbon bits, with shift and option as bytes
/// (either may be null).
uint32_t BuildModifiersField(uint32_t carbonModifiers, uint8_t *outShift, uint8_t *outOption);
/// Carbon bits from framework modifiers.
uint32_t ExtractMacModifiers(uint32_t modifiers);
/// Rewrites key and special from the platform key code.
void VXKeyHook(uint8_t keyCode, VXEvent *event);
/// A platform key with a framework meaning.
struct VXKeyMapping {
  uint8_t keyCode; // the platform key code
  uint16_t key;    // the framework key
  uint8_t special; // 1: a framework key code
};
/// VXKeyHook's shared step: the platform's Tab key (with shift a back tab),
/// a key of map, or one of functionKeys (F1, F2, ... in order) rewrites key
/// and special; any other key is left as it is.
void VXMapPlatformKey(uint8_t keyCode, VXEvent *event, uint8_t tabKey, std::span<const VXKeyMapping> map,
                      std::span<const uint8_t> functionKeys);
uint8_t VXIsDeletionKey(uint16_t key);

// --- Synthetic events --------------------------------------------------------------------------------------------

/// 1 when the window still exists afterwards.
uint8_t SendCreateEvent(VXWindow *window, int16_t focusItem, uint8_t show);
void SendDestroyEvent(VXWindow *window);
void SendSizeEvent(VXWindow *window, uint8_t live);
/// 0 when the window refused to give up the focus.
uint8_t SendFocusEvent(VXWindow *window, uint8_t gaining);
struct ControlWrapperRec; // the control layer's wrapper
void SendControlEvent(VXWindow *window, ControlWrapperRec *control, int32_t a, int32_t b);

/// The control layer's entry points, which the window layer calls: the
/// control layer's start-up fills them (VXInstallControlCalls); a null
/// member: no control takes part.
struct VXControlCalls {
  /// A key message to a window: 1 when the default or cancel button or the
  /// focused control took it.
  uint8_t (*key)(CXWindow *window, CXMessage *message);
  /// A wheel message to a window: 1 when the focused control took it.
  uint8_t (*wheel)(CXWindow *window, CXMessage *message);
  /// A primary click in a view: 1 when a control under it was tracked.
  uint8_t (*click)(VXWindow *window, View view, CXMessage *message);
  /// The control notification (event 17) for a control of the window.
  void (*controlEvent)(VXWindow *window, ControlWrapperRec *control, int32_t a, int32_t b);
  /// The default handling of a dialog's close request and activation,
  /// keyboard navigation, control tracking, control notifications and the
  /// tab hot keys: 1 when the event was the control layer's, its answer in
  /// result.
  uint8_t (*defaultEvent)(VXWindow *window, VXEvent *event, uint8_t *result);
  /// Hides and releases a window's controls and control style before the
  /// window goes.
  void (*releaseWindow)(VXWindow *window);
  /// Releases a view's controls and tooltips before the view goes.
  void (*releaseView)(View view);
  /// Redraws the view's controls after an update.
  void (*updateControls)(View view);
  /// Redraws the focus ring of the window's focused list box after an update.
  void (*redrawFocusRing)(VXWindow *window);
  /// Whether a control of the CX window holds the keyboard focus, and the
  /// framework window of that control.
  uint8_t (*focusedControl)(CXWindow *window, VXWindow **outControlWindow);
  /// The window takes the keyboard focus from its CX window's focused
  /// control: the control loses it and the window itself has it (item 0).
  void (*focusFirstItem)(VXWindow *window);
  /// The tooltip's entry check for the mouse moving over a view.
  void (*enterToolTip)(View view, CXMessage *message);
  /// The tooltip's exit check for the mouse moving anywhere.
  void (*exitToolTip)(CXMessage *message);
  /// Hides the tooltip, the windows below updated at once when waitForUpdates.
  void (*hideToolTip)(uint8_t waitForUpdates);
  void (*closeToolTip)();
  /// The control of the window's focus item, or null.
  ControlWrapperRec *(*focusItemControl)(VXWindow *window);
  /// Whether the window's focus item is an edit field that the Edit menu's
  /// command (300, 302-305) applies to now.
  uint8_t (*editCommandEnabled)(VXWindow *window, uint16_t command);
  /// A clipboard command (302-305) for the focused edit field of the
  /// window's focused-control window: 1 when such a field took it.
  uint8_t (*editCommand)(VXWindow *window, uint16_t command);
  /// Whether an edit-text control lies under a point of the window.
  uint8_t (*editTextAt)(VXWindow *window, Point point);
};
extern VXControlCalls gVXControlCalls;
/// Sends event 14 for a pad position.
void ScrollPadTo(VXWindow *window, int32_t h, int32_t v);
uint8_t DefaultScrollHandler(VXWindow *window, VXEvent *event);

// --- Hot keys --------------------------------------------------------------------------------------------------

// One registered hot key (items of gHotKeyRegistry, in registration order).
struct HotKey {
  HotKey *next;       // list link
  uint16_t keyCode;   // the platform key code
  uint16_t modifiers; // framework modifiers & 0x63
  uint16_t id;        // the hot-key id
};

extern LinkedList *gHotKeyRegistry; // null until the first registration

/// The framework modifiers a hot key may carry (shift, control, command,
/// option; on Windows shift, control and alt).
inline constexpr uint32_t kVXHotKeyModifierMask = VX_WINDOWS ? 0x7 : 0x63;

/// The error of a registration without an id or a modifier: paramErr on
/// the Mac, ERROR_INVALID_PARAMETER (87) on Windows.
inline constexpr VXErrorCode kVXHotKeyParamErr = VX_WINDOWS ? 87 : -50;

/// kVXHotKeyParamErr for id 0 or modifiers without any of
/// kVXHotKeyModifierMask; a key already registered with those modifiers gets
/// the new id.
[[nodiscard]] VXErrorCode VXRegisterHotKey(uint16_t keyCode, uint32_t modifiers, uint16_t id);
/// The platform's step after every registration: Windows rebuilds its
/// accelerator table; the Mac does nothing.
void VXHotKeysChanged();
HotKey *FindRegistredHotKey(uint16_t keyCode, uint32_t modifiers);
/// Sends event 24 for a key message that is a hot key; 1 when a window's
/// handler took it.
uint8_t ProcessHotKey(CXMessage *message);
/// Sends event 24 with the hot-key id to the focused control's window, else
/// the focus window; 1 when its handler took it.
uint8_t VXSendHotKey(uint16_t id);
/// The raw key-down filter: noErr when the key is a hot key that was taken.
OSStatus RawKeyDownFilter(EventRef event);

#if VX_WINDOWS
// --- The Windows program's hot-key accelerators ------------------------------------------------------
//
// The hot keys are Win32 accelerators too, so that they work while the menu
// layer has the keyboard: one 6-byte ACCEL entry a hot key (flags, a pad
// byte, the virtual key and the command, little-endian), command
// kHotKeyFirstCommand + n for the n-th hot key in registration order.

inline constexpr uint16_t kHotKeyFirstCommand = 13000;
inline constexpr int32_t kHotKeyAccelEntryBytes = 6;

/// The accelerator entry as its fields.
struct HotKeyAccel {
  uint8_t flags;    // FVIRTKEY | FNOINVERT, plus FCONTROL, FSHIFT, FALT
  uint16_t key;     // the virtual key
  uint16_t command; // kHotKeyFirstCommand + the hot key's position
};
extern ChunkyBlock gHotKeyAccelTable; // entries of kHotKeyAccelEntryBytes; null before the first

/// The carbon bits of framework modifiers, with control given as 0x1800
/// when forKeys is set (key events carry both bits).
uint32_t ExtractMacModifiersForKeys(uint32_t modifiers, uint8_t forKeys);
/// Builds the table again from the registry and hands it to the menu layer.
void RebuildHotKeyAccelerators();
/// Entry index of the table, read field by field; false past its end.
bool GetHotKeyAccel(int32_t index, HotKeyAccel *out);
/// The menu layer's accelerator procedure: posts the key-down of hot key
/// command - kHotKeyFirstCommand; 0 when there is no such hot key.
uint8_t HotKeyAcceleratorProc(uint16_t command);
/// Sends hot-key event 24 as VXSendHotKey does.
uint8_t DispatchHotKeyCommand(uint16_t id);
#endif

// --- Mouse, cursor and keys ---------------------------------------------------------------------------------------

uint8_t ExtractMouseButtonIdFromEvent(CXMessage *message);
void ShowWindowCursor(VXWindow *window, Point point, int8_t pane, uint8_t inLocal);
uint8_t VXTestMacKey(uint8_t keyCode);
uint8_t VXTestMacKeyMap(const uint8_t *keyMap, uint8_t keyCode);

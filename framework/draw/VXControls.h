// VXControls.h - the framework's controls: types and creation, style, position, visibility and activation, values, lists, tabs and edit text, focus, keys, clicks and control events.
//
// Every framework window has a flat set of controls, each addressed by a
// 16-bit item id like the items of a dialog. A control is a Control Manager
// control wrapped by the MX layer (ControlWrappers.h); its item word keeps
// the item id, the framework's control type and the item flags for the
// control's whole life. An item operation on a missing item, or on an item of
// another type, does nothing and answers its neutral value.
#pragma once

#include "framework/draw/ControlWrappers.h"
#include "framework/draw/DrawInterface.h"
#include "framework/draw/TextStyles.h"

#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

#include <cstdint>

struct VXDialogItem;

// The framework's control types.
typedef uint8_t VXControlType;
enum : VXControlType {
  kVXNoControl = 0,
  kVXPushButton = 1,
  kVXCheckBox = 2,
  kVXRadioButton = 3,
  kVXScrollBar = 4,
  kVXEditText = 5,
  kVXStaticText = 6,
  kVXListBox = 7,
  kVXPopupMenu = 8,
  kVXGroupBox = 9,
  kVXIcon = 10,
  kVXTabs = 11,
  kVXBevelButton = 12,
  kVXDisclosureTriangle = 13,
  kVXProgressBar = 14,
  kVXUserPane = 15,
};
inline constexpr int kVXControlTypeCount = 16; // rows of gControlDataMap, row 0 unused

// The defaults of a type.
struct VXControlDefaults {
  int16_t maximum; // default maximum
  int16_t titled;  // the creation text is the title
  int16_t procID;  // the standard definition
};
extern const VXControlDefaults gControlDataMap[kVXControlTypeCount];
inline constexpr int kControlResMapSize = 27; // procID / 16 from 0 to 26
extern const uint8_t gControlResMap[kControlResMapSize];

// The item word: item id, type, flags.
inline constexpr uint32_t kItemIdMask = 0xFFFF;
inline constexpr int kItemTypeShift = 16;
inline constexpr uint32_t kItemHiddenAlone = 0x01000000;   // hidden individually
inline constexpr uint32_t kItemDisabled = 0x02000000;      // disabled by VXSetItemEnabled
inline constexpr uint32_t kItemOwnStyle = 0x04000000;      // has a text style of its own
inline constexpr uint32_t kItemReturnToField = 0x08000000; // edit text: Return reaches the field

inline uint16_t ItemIdOf(ControlWrapper w) { return uint16_t(w->itemWord & kItemIdMask); }
inline VXControlType ItemTypeOf(ControlWrapper w) { return VXControlType(w->itemWord >> kItemTypeShift); }

// VXCreateControl flags.
inline constexpr uint32_t kVXCreateIconMask = 0xFFFF;     // icon id (icon) or content id (bevel button)
inline constexpr uint32_t kVXCreateHidden = 0x10000;
inline constexpr uint32_t kVXCreateSmall = 0x20000;       // small tabs, small bevel button
inline constexpr uint32_t kVXCreateVariant = 0x40000;     // type-specific variant
inline constexpr uint32_t kVXCreatePassword = 0x80000;    // password edit text

// Where the programs' controls differ.
/// VXCreateControl's variant flag makes a progress bar indeterminate (Mac only).
inline constexpr bool kProgressBarsTakeIndeterminate = !VX_WINDOWS;
/// The behaviour bits of a template's "ICN#" bevel button, besides sticky.
inline constexpr int16_t kMetaBevelBehavior =
    VX_WINDOWS ? 0 : int16_t(kControlBehaviorOffsetContents | kControlContentIconSuiteRes);
/// Push buttons, check boxes and radio buttons hold the keyboard focus and
/// report it (Windows only; edit text and list boxes do on both).
inline constexpr bool kVXButtonsTakeFocus = VX_WINDOWS;
/// Mac OS X 10.0 reports tab content 5 pixels too high (Mac only).
inline constexpr bool kTabInsetBySystemVersion = !VX_WINDOWS;

// Window flags of the control layer.
inline constexpr uint32_t kVXWindowControlsHidden = 0x100;
inline constexpr uint32_t kVXWindowControlsInactive = 0x200;

// Control data and property tags the layer uses.
inline constexpr uint32_t kTagIconId = 0x69636964;        // 'icid' property, i16
inline constexpr uint32_t kTagProgressRecord = 0x70726762; // 'prgb' property, the progress record
inline constexpr uint32_t kTagListBoxWindow = 0x6C627877;  // 'lbxw' property, the list window
inline constexpr uint32_t kTagKeyFilter = 0x65666C74;      // 'eflt' property, the key filter
inline constexpr ResType kTagDisclosureLast = 0x6C617374;  // 'last' control data, i16
inline constexpr ResType kTagTabResource = 0x74616223;     // 'tab#'
inline constexpr int16_t kTabResourceId = 8000;

/// proc(window, item id, type, userData): non-zero ends the walk.
typedef int32_t (*VXControlEnumProc)(VXWindow *window, uint16_t itemId, VXControlType type, void *userData);
/// An edit-text key filter: answers a kVXKeyFilter... result.
typedef int16_t (*VXEditKeyFilter)(VXWindow *window, uint16_t itemId, VXEvent *keyEvent);

// Key-filter results.
enum : int16_t {
  kVXKeyFilterSwallow = 0,
  kVXKeyFilterPass = 1,
  kVXKeyFilterPassChanged = 2,
  kVXKeyFilterToWindow = 3,
};

// Makes a framework window current for the life of the guard.
class CurrentWindowGuard {
public:
  explicit CurrentWindowGuard(VXWindow *window) : previous_(VXSetWindow(window)) {}
  CurrentWindowGuard(const CurrentWindowGuard &) = delete;
  CurrentWindowGuard &operator=(const CurrentWindowGuard &) = delete;
  ~CurrentWindowGuard() { VXSetWindow(previous_); }

private:
  VXWindow *previous_;
};

// --- Types and lookup (creation) ---------------------------------------------------------------------

ControlWrapper VXGetControl(VXWindow *window, uint16_t itemId, VXControlType *outType);
VXControlType VXGetControlType(VXWindow *window, uint16_t itemId);
VXWindow *VXGetControlWindow(ControlWrapper wrapper);
int32_t VXEnumControls(VXWindow *window, VXControlEnumProc proc, void *userData);
ControlWrapper SetControlFlag(ControlWrapper wrapper, uint32_t bits, uint8_t on);
VXControlType VXControlTypeFromProcId(int16_t procID);

/// A control of a type (rect in window coordinates); null for type 0, a
/// type above 15, or when it cannot be made.
ControlWrapper VXCreateControl(VXWindow *window, VXControlType type, const Rect *rect, const char *text,
                               uint16_t itemId, uint32_t flags);
ControlWrapper MakeControl(VXWindow *window, VXControlType type, int16_t procID, uint16_t itemId,
                           const Rect *rect, const char *title, int16_t value, int16_t minimum,
                           int16_t maximum, const ControlFontStyleRec *fontSpec, uint8_t placeTabs,
                           const char *contents);
VXControlType CreateControlFromTemplate(VXWindow *window, VXDialogItem *item, uint8_t translateMeta,
                                        uint8_t visible);
VXControlType VXTranslateMetaControl(VXControlType type, VXDialogItem *item);
/// The initial focus item, 0 when none or when the template cannot be loaded.
int16_t VXLoadControls(VXWindow *window, int16_t templateId, int16_t dh, int16_t dv, uint32_t flags);
void VXDestroyControlRef(ControlWrapper wrapper);
void VXKillControls(VXWindow *window);

// VXLoadControls flags.
inline constexpr uint32_t kVXLoadHidden = 1;
inline constexpr uint32_t kVXLoadKeepStyle = 2;
inline constexpr uint32_t kVXLoadNoScaling = 4;
inline constexpr uint32_t kVXLoadFitWindow = 8;

// --- The progress bar's record -----------------------------------------------------------------------

struct VXProgressRecord {
  VXWindow *window;  // the window that holds the bar
  uint32_t itemWord; // its item word
  int32_t minimum;   // at creation
  int32_t maximum;   // at creation
  int32_t value;     // at creation
};

void SetupProgressBarControl(ControlWrapper wrapper);
void FreeProgressBarControl(ControlWrapper wrapper);

// --- Style, position, visibility and activation --------------------------------------------------------

/// which: 1 family, 2 size, 4 face; a null style is the window's with 7.
void SetControlStyle(ControlWrapper wrapper, const TextStyle *style, int16_t which);
void VXApplyItemTextStyle(VXWindow *window, uint16_t itemId, const TextStyle *style, int16_t which);
void VXSetWindowControlStyle(VXWindow *window, const TextStyle *style);
void SetControlAlignment(ControlWrapper wrapper, int16_t justification);
void VXSetItemAlignment(VXWindow *window, uint16_t itemId, int16_t justification);
void VXGetTabControlOuterMetrics(ControlWrapper wrapper, Rect *outInsets);
void VXGetItemPosition(VXWindow *window, uint16_t itemId, Rect *outRect);
void VXSetItemPosition(VXWindow *window, uint16_t itemId, const Rect *rect);
void VXSetControlVisibility(ControlWrapper wrapper, uint8_t visible, uint8_t draw);
uint8_t VXSetWindowControlsVisible(VXWindow *window, uint8_t visible, uint8_t draw);
uint8_t VXSetWindowControlsActive(VXWindow *window, uint8_t active, uint8_t redrawAll);
void VXSetItemEnabled(VXWindow *window, uint16_t itemId, uint8_t enabled);
uint8_t VXGetItemEnabled(VXWindow *window, uint16_t itemId);

// --- Values, lists, tabs and edit text ---------------------------------------------------------------

uint8_t VXToggleCheckbox(VXWindow *window, uint16_t itemId);
int16_t VXGetRadioGroupInfo(VXWindow *window, uint16_t itemId, int16_t *outFirst, int16_t *outLast);
int16_t VXSelectRadioButton(VXWindow *window, uint16_t itemId);
void VXSetDisclosureState(VXWindow *window, uint16_t itemId, uint8_t open, uint8_t animate);
uint8_t VXToggleDisclosureState(VXWindow *window, uint16_t itemId);
/// state 0 off, 1 on, 2 shown pressed.
void VXSetButtonState(VXWindow *window, uint16_t itemId, int16_t state);
uint8_t VXSimulateButtonClick(VXWindow *window, uint16_t itemId);
int16_t VXGetTabCount(VXWindow *window, uint16_t itemId);
int16_t VXGetSelectedTab(VXWindow *window, uint16_t itemId);
void VXSetSelectedTab(VXWindow *window, uint16_t itemId, int16_t page);
VXWindow *GetListBoxControlWindow(ControlWrapper wrapper);
MenuRef GetListButtonMenu(ControlWrapper wrapper);
/// Copies item index's text into dst (dstSize bytes, at most 255 characters
/// and a terminator); empty when there is no such item.
void VXGetListItem(VXWindow *window, uint16_t itemId, int16_t index, char *dst, size_t dstSize);
int16_t VXGetSelectedListItem(VXWindow *window, uint16_t itemId, int16_t start);
void VXSelectListItem(VXWindow *window, uint16_t itemId, int16_t index, uint8_t select);
void VXAddListItem(VXWindow *window, uint16_t itemId, const char *text, int16_t index);
void VXRemoveListItem(VXWindow *window, uint16_t itemId, int16_t first, int16_t count);
uint8_t VXSetListDrawingEnabled(VXWindow *window, uint16_t itemId, uint8_t enabled, uint8_t redraw);
void VXGetItemTextSelection(VXWindow *window, uint16_t itemId, int16_t *outStart, int16_t *outEnd);
void VXSelectItemText(VXWindow *window, uint16_t itemId, int16_t start, int16_t end);
void VXEditControlClipCommand(VXWindow *window, uint16_t itemId, uint16_t command);

// --- Focus, keys, clicks and control events ------------------------------------------------------------

int16_t VXGetFocusItem(VXWindow *window, VXWindow **outWindow);
uint8_t VXSetFocusItem(VXWindow *window, uint16_t itemId);
uint8_t DoControlFocusChange(VXWindow *window, ControlWrapper oldFocus, ControlWrapper newFocus);
void SendControlFocusEvent(VXWindow *window, ControlWrapper wrapper, uint8_t gaining);
uint8_t VXDefaultKeyboardNavigation(VXWindow *window, VXEvent *event);
void DoControlKey(ControlWrapper wrapper, CXMessage *keyMessage);
int16_t VXDefaultEditTextKeyFilter(VXWindow *window, uint16_t itemId, VXEvent *keyEvent);
uint8_t DoControlMouseWheel(ControlWrapper wrapper, CXMessage *wheelMessage);
uint8_t VXProcessTabNavigationKey(VXWindow *window, uint16_t itemId, VXEvent *event);
uint8_t DoControlClick(VXWindow *window, CXMessage *mouseMessage, ControlWrapper wrapper, ControlPartCode part);
void VXDefaultTrackControl(VXWindow *window, VXEvent *event);
void ScrollbarActionHandler(ControlRef control, ControlPartCode part);
/// Sends the control notification (kind 17) with a and b laid out by type.
void SendItemControlEvent(VXWindow *window, ControlWrapper wrapper, int32_t a, int32_t b);
// --- Item text, numbers and list data ------------------------------------------------------------------

/// The control that holds an item's text: the title (*outIsTitle) of push
/// buttons, check boxes, radio buttons and group boxes; the "text" data of
/// edit and static text; null for other types.
ControlWrapper GetItemTextControl(VXWindow *window, uint16_t itemId, uint8_t *outIsTitle);
/// Sets an item's text; answers the data call's result for edit text.
OSErr VXSetItemText(VXWindow *window, uint16_t itemId, const char *text);
/// An item's text into buffer (256 bytes: at most 255 characters and a
/// terminator); empty for other types.
void VXGetItemText(VXWindow *window, uint16_t itemId, char *buffer);
void VXSetItemNumber(VXWindow *window, uint16_t itemId, int32_t n);
void VXSetItemUnsigned(VXWindow *window, uint16_t itemId, uint32_t n);
/// The text read as a signed decimal number within 32 bits.
int32_t VXGetItemNumber(VXWindow *window, uint16_t itemId);
/// Cuts an edit field's text to n characters; answers the new length.
int16_t VXTruncateItemText(VXWindow *window, uint16_t itemId, int16_t n);
/// Cleans an edit field that must hold a number in minimum..maximum
/// (compared unsigned unless isSigned): what follows the number is cut, a
/// number out of range limited (one below the minimum only when the
/// minimum is below 2, so that typing may go on) and an empty field set to
/// the minimum and selected. Answers whether it now holds one in range.
uint8_t VXValidateNumberItem(VXWindow *window, uint16_t itemId, int32_t minimum, int32_t maximum,
                             uint8_t isSigned);
/// The data value of a list-box item, or the reference value of a popup's
/// menu item index + 1; 0 out of range.
uint32_t VXGetListItemData(VXWindow *window, uint16_t itemId, int16_t index);
void VXSetListItemData(VXWindow *window, uint16_t itemId, int16_t index, uint32_t data);

#if VX_WINDOWS
// --- Windows item operations ------------------------------------------------------------------------------

// List-box options (the list box's option word).
inline constexpr uint32_t kVXListBoxMultiSelect = 0x01;     // several items can be selected
inline constexpr uint32_t kVXListBoxClickToggles = 0x100;   // a click toggles an item
inline constexpr uint32_t kVXListBoxKeepOnEmptyClick = 0x800; // a click on no item keeps the selection

/// Sets a list box's kVXListBox... options; answers the previous ones.
uint32_t VXSetListBoxOptions(VXWindow *window, uint16_t itemId, uint32_t options);
/// With exclude, marks every radio button of the window that is off as no
/// stop of the focus walk; without it, clears the mark on every one.
void ExcludeUnselectedRadioButtons(VXWindow *window, uint8_t exclude);
/// Reads one tab label at *cursor (its text into label, 62 bytes) and moves
/// the cursor to the next; answers whether it read a label.
bool ParseTabLabel(const char **cursor, char *label);
/// Inserts each label of the text as a tab of the native tab control.
void InsertTabItems(ControlWrapper control, const char *labels);
#endif

/// Fills the window layer's calls into the controls (gVXControlCalls): the
/// drawing layer's start-up makes it.
void VXInstallControlCalls();

// ListBox.h - list box controls: a control of the framework's own definition whose visible part is a child window holding a list view of text items, each with a value, a state, an optional tick and an optional colour.
//
// The control draws nothing; it answers the platform's focus, feature and
// data messages. Its child window (the list window, the control's 'lbxw'
// property) draws the items through the list view's hook, takes clicks and
// keys, and reports selection changes to the dialog as control events of
// the list box. The info record lives as the list window's 'lbox' class
// info; the control's data handle ('lhan') points to it.
//
// Lifecycle: SetupListBoxControl -> the list window's destroy event (the
// control's destruction destroys the list window), which frees the texts
// and the style and unlinks control and info.
#pragma once

#include "framework/draw/ControlWrappers.h"
#include "framework/draw/ListView.h"
#include "framework/draw/TextStyles.h"

#include "foundation/StringBlocks.h"

inline constexpr OSType kListBoxTag = 0x6C626F78;        // 'lbox' class info of the list window
inline constexpr int16_t kListBoxWindowClass = 6;        // the list window's class
inline constexpr int16_t kListBoxDefinitionId = 22;      // the control definition's id
inline constexpr int16_t kTickStripId = 8000;            // the tick strip's bitmap
inline constexpr int kTickSize = 9;                      // a tile is 9 x 9
inline constexpr int kTickTiles = 5;
inline constexpr int kTickStripRowBytes = 6;             // 45 bits padded to 48

// Options (changed only by VXSetListBoxOptions).
enum : uint32_t {
  kListBoxMultiple = 0x001,        // several items can be selected (list-view flag 0x01)
  kListBoxReadOnly = 0x002,        // clicks select nothing; no keyboard focus
  kListBoxTickColumn = 0x004,      // the tick column is reserved; new items default to state 0x02
  kListBoxTickList = 0x008,        // a click toggles the tick and selects nothing; no keyboard focus
  kListBoxTickCycle = 0x010,       // ticks cycle through three states
  kListBoxTypeSelect = 0x040,      // type-select on
  kListBoxNoFocusRing = 0x080,
  kListBoxClickToggles = 0x100,    // list-view flag 0x10
  kListBoxThemeMenuRows = 0x200,   // rows drawn as theme menu items (Mac)
  kListBoxBulletTick = 0x400,      // a click sets the bullet instead of the tick
  kListBoxKeepSelection = 0x800,   // list-view flag 0x02
  kListBoxFocusNotOnClick = 0x1000, // takes the keyboard focus, but not on a click
};

// Item states.
enum : uint8_t {
  kListItemDisabled = 0x01,  // dimmed, not selectable by click, skipped by type-select and queries
  kListItemDefaultSet = 0x02, // set by default under kListBoxTickColumn
  kListItemSeparator = 0x04,
  kListItemOwnColor = 0x08,  // drawn in the item's own text colour
};

// Tick roles, as the platform numbers them (ListBoxTick).
enum ListBoxTickRole : int {
  kTickNone,
  kTickCheck,          // the tick a click sets
  kTickBullet,         // the tick a click sets under kListBoxBulletTick
  kTickCycleFirst,     // the three states of kListBoxTickCycle, in order
  kTickCycleSecond,
  kTickCycleThird,
};

// One list box (AllocPtrClear), the list window's 'lbox' class info.
struct ListBoxInfo {
  VXWindowClassInfo header; // the window field is the list window
  ControlWrapper control;   // the list box control; null once it is gone
  StringBlock texts;        // the item texts
  TextStyle *style;         // the list's text style
  VXColor textColor;
  VXColor hiliteColor;
  VXColor hiliteTextColor;
  uint32_t options;         // kListBox...
  int16_t tickWidth;        // the width of "W  " in the style, minus 2
};

// The list view's item data (16 bytes per item).
struct ListBoxItem {
  int32_t text;   // the text's spec in the string block
  VXColor color;  // the item's own text colour (kListItemOwnColor)
  int32_t value;  // the client's value
  uint8_t state;  // kListItem...
  uint8_t tick;   // the tick drawn in the tick column; 0 none
  int16_t script; // 0: the list style's font; else that script's system font
};
static_assert(sizeof(ListBoxItem) == 16);

/// Creates the info and the list window of a list box control; false when
/// either cannot be made (the control is left as it was).
bool SetupListBoxControl(ControlWrapper control, uint32_t listFlags);
/// Sets up a list box control just made, or disposes of it when that
/// fails; answers the control or null.
ControlWrapper FinishListBoxControl(ControlWrapper wrapper);
/// A list box control in view (its list window included), invisible; null
/// when it cannot be made. The platform's form: the definition is the
/// Mac's custom definition procedure, on Windows the registered id 22.
ControlWrapper NewListBoxControl(View view, const Rect *rect, ConstStr255Param title, int16_t value,
                                 int16_t minimum, int16_t maximum, uint32_t reference);
SInt32 ListBoxControlDefProc(SInt16 variation, ControlRef control, ControlDefProcMessage message,
                             intptr_t parameter);
uint8_t ListBoxEventHandler(VXWindow *window, VXEvent *event);
int32_t ListBoxHookProc(VXWindow *window, int16_t message, ListViewHookRecord *record);
/// Through the 'lbxw' property and the list window's 'lbox' class info.
ListBoxInfo *GetListBoxInfoFromControl(ControlWrapper control);
/// Fills an item; tick -1 means none, state -1 (255) the default. The text
/// "-" alone makes a separator. False when the text cannot be stored.
bool BuildListBoxItem(ControlWrapper control, const char *text, int16_t tick, int16_t state,
                      int32_t value, ListBoxItem *out);
/// Installs the style (null: the control window's style, or the theme
/// system style) and sets the cell height and the tick width.
void SetListBoxFontStyle(ControlWrapper control, const TextStyle *style);
/// Draws or erases the focus ring around the list window, unless
/// kListBoxNoFocusRing.
void DrawListBoxFocusRing(ControlWrapper control, bool on);

// --- The platform's forms ---------------------------------------------------------------------------

/// The platform's highlight colour and highlight text colour.
void ListBoxHighlightColors(VXColor *hilite, VXColor *hiliteText);
/// How the platform lays out and draws rows.
struct ListBoxLook {
  int16_t extraRowHeight; // pixels added to the style's line height for a row
  int16_t baselineDrop;   // pixels the baseline lies below cell top + ascent
  int16_t greyTextMode;   // the text mode of dimmed text
  bool themeMenuRows;     // kListBoxThemeMenuRows draws theme menu items
};
ListBoxLook ListBoxPlatformLook();
/// The platform's tick value of each role (kTickNone to kTickCycleThird).
extern const uint8_t kListBoxTicks[kTickCycleThird + 1];
inline uint8_t ListBoxTick(ListBoxTickRole role) { return kListBoxTicks[role]; }
/// The tick after a click in a tick list without kListBoxTickCycle.
uint8_t ListBoxClickTick(uint8_t tick, uint32_t options);
/// Paints the ink of tile n (1 to 5: tick, outline diamond, filled
/// diamond, mixed bar, bullet) of the tick strip with the fore colour, its
/// top left corner at (left, top) in the current window.
void DrawListBoxTile(int tile, int16_t left, int16_t top);
/// The tick strip: 45 x 9 pixels, one bit a pixel, rows from the top of
/// 6 bytes each, bit 1 the ink, read once; null when the resource is
/// missing.
const uint8_t *ListBoxTickStrip();
/// The platform's reading of the tick strip's resource into strip (9 rows
/// of 6 bytes); false when it is missing or not 45 x 9.
bool LoadListBoxTickStrip(uint8_t *strip);
/// Draws an item's tick in its row (the current window is the list
/// window, the fore colour the row's text colour).
void DrawListBoxTick(const ListBoxInfo *info, const ListBoxItem &item, const Rect &cell, int16_t baseline,
                     bool dimmed, bool selected);

/// Draws one row (hook messages 0 and 1).
void DrawListBoxItem(ListBoxInfo *info, ListViewHookRecord *record, bool highlight);

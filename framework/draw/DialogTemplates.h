// DialogTemplates.h - dialog templates: the framework's 'XDlg' resource and the system's 'DLOG' with its 'DITL', 'dftb' and 'DTag', parsed item by item into dialog items for the control layer; and the services of modal dialogs.
//
// 'XDlg' (16-bit numbers, big-endian as stored, native once flipped):
//   header: rect (top, left, bottom, right), item count, flags, the title as
//   an even-padded string (text, a zero, a zero more to make it even), then
//   with flag 1 a font spec (size, face, an even-padded font name);
//   each item: rect, procID, item id, item flags; by procID & 0x7FF0: 0x20
//   (bevel buttons) maximum and minimum, 0x140 (icons) icon id and a
//   reserved word, else the alignment word (item flag 2) and a font spec
//   (item flag 1); then its text, for tabs (procIDs 128-143) one string per
//   label ended by an empty string.
// Every read stays within the resource: counts that the data cannot hold,
// and fields or strings that run past its end, make the template damaged,
// and a damaged template is not loaded.
#pragma once

#include "framework/window/VXEvents.h"
#include "framework/window/VXWindows.h"

#include "foundation/Memory.h"

#include "carbon/Controls.h"

#include <cstddef>
#include <cstdint>

// One parsed template item.
struct VXDialogItem {
  uint16_t procID;               // control definition
  int16_t minimum;
  int16_t maximum;
  int16_t value;                 // icons and pictures: the resource id
  Rect rect;                     // dialog coordinates
  int32_t refCon;
  ControlFontStyleRec fontStyle; // flags 0: none
  int16_t itemId;
  char text[256];                // NUL-terminated; tab labels joined with "|"
};

// A loaded template (AllocPtrClear).
struct VXDialogTemplate {
  Rect rect;                     // the dialog's rectangle
  int16_t count;                 // items
  int16_t current;               // the last item read; -1 before the first
  Handle items;                  // 'XDlg': the items, header removed (null: none)
  int32_t offset;                // parse offset into the items or the 'DITL'
  Handle ditl;                   // 'DLOG': the item list
  Handle dftb;                   // 'DLOG': the font table, or null
  Handle dtag;                   // 'DLOG': the item ids, or null
  int32_t dftbOffset;            // the next 'dftb' entry
  int16_t dftbCount;             // 'dftb' entries
  int16_t dtagCount;             // 'DTag' entries
  ControlFontStyleRec fontStyle; // the dialog's font (flags 0: none)
  uint16_t flags;                // kDialog... below
  char title[256];
};

// Template flags.
inline constexpr uint16_t kDialogHasFont = 1;       // a font spec follows the title
inline constexpr uint16_t kDialogTranslateMeta = 2; // item texts name meta-controls
inline constexpr uint16_t kDialogSmallFont = 4;     // every item uses the small system font
inline constexpr uint16_t kDialogNoScaling = 8;     // rectangles are not scaled (Windows program)
// Item flags.
inline constexpr uint16_t kItemHasFont = 1;
inline constexpr uint16_t kItemHasAlignment = 2;

inline constexpr ResType kXDlgType = 0x58446C67; // 'XDlg'
inline constexpr ResType kDLOGType = 0x444C4F47; // 'DLOG'
inline constexpr ResType kDITLType = 0x4449544C; // 'DITL'
inline constexpr ResType kDftbType = 0x64667462; // 'dftb'
inline constexpr ResType kDTagType = 0x44546167; // 'DTag'
inline constexpr ResType kCNTLType = 0x434E544C; // 'CNTL'

extern int16_t gModalWindowDepth; // modal loops running now

/// The 'DLOG' of the id when there is one, else the 'XDlg'; null when
/// neither exists or the template is damaged.
VXDialogTemplate *VXLoadDialogTemplate(int16_t id);
/// 1 with the next item, 0 when all are read (item cleared first).
uint8_t VXParseDialogTemplateItem(VXDialogTemplate *dialog, VXDialogItem *item);
/// Creates every item's control, moved by (dh, dv); answers the first edit
/// text item, else the first list box, else 0.
int16_t CreateDialogTemplateControls(VXWindow *window, VXDialogTemplate *dialog, int16_t dh, int16_t dv,
                                     uint8_t visible);
void VXDestroyDialogTemplate(VXDialogTemplate *dialog);
/// Reads an alignment word (flag 2) and a font spec (flag 1) in native
/// order from data, at most to end; answers the position after them, or
/// null when they run past end.
const uint8_t *ParseFontStyle(const uint8_t *data, const uint8_t *end, uint16_t flags, ControlFontStyleRec *style);
#if !defined(_WIN32)
// The Mac program's flippers (the Windows program's data are native as stored).
/// Converts an 'XDlg' between stored (big-endian) and native order in
/// place, within size bytes; paramErr, with the data partly converted,
/// when the template is damaged.
OSStatus VXDialogResourceFlipper(OSType dataDomain, OSType dataType, SInt16 id, void *data, ByteCount size,
                                 Boolean currentlyNative, void *refCon);
/// Flips a font spec (alignment word, size and face) at data; answers the
/// position after it, or null past end.
uint8_t *FontStyleFlipper(uint8_t *data, uint8_t *end, uint16_t flags);
#endif

/// Places rect on a screen by placement (low byte: 0 left alone, 1 top,
/// 2 a third down, 4 two thirds down, else centred; 0x400 the front
/// window's screen, 0x800 the screen under the mouse), centred across.
void VXCalcDialogRect(int16_t windowStyle, uint16_t placement, Rect *rect);
/// Runs a nested loop for the front visible window until the dialog ends.
void VXRunModalWindow(VXWindow *window);
uint8_t VXIsModalWindowActive();
/// Dispatches the end-dialog event (kind 19) with code.
uint8_t VXEndDialog(VXWindow *window, int16_t code);
/// 1 for Return or Enter, 2 for Escape or command-period, else 0.
int16_t VXGetKeyDefaultButton(const VXEvent *event);
/// 1 when the item is a push or bevel button that took a simulated click
/// (its control event sent).
uint8_t VXInvokePushButton(VXWindow *window, uint16_t itemId);

#if defined(_WIN32)

// --- The Windows program's native dialogs ----------------------------------------------------------
//
// Its templates are the program's own 'XDLG' resources (the 'XDlg' layout,
// little-endian as stored); every dialog and item rectangle is scaled from
// 96 dots per inch to the screen's resolution unless the template has
// kDialogNoScaling.

inline constexpr int16_t kVXDesignResolution = 96; // the dots per inch templates are drawn for

/// The screen's vertical resolution (LOGPIXELSY), read on first use and
/// kept; 0 until then.
extern int16_t gVXScreenResolution;
/// Scales a template rectangle to the screen's resolution: position and
/// size apart, each with MulDiv16, so that rounding never changes a size by
/// more than one step. Nothing changes at 96 dots per inch.
void ScaleDialogRect(Rect *rect);
/// A framework dialog window (class 1) of the template: placed by
/// placement, with style, options (creation flags), data, the template's
/// rectangle, title and controls; item 1 as the default button when it is
/// a push button; then handler and userData. The create event (with the
/// first edit field or list box as the focus item) and the size event go
/// to handler; null when the template is missing, the window cannot be
/// made or handler refuses the create event.
VXWindow *VXCreateDialog(int16_t templateId, uint8_t style, uint32_t options, uint16_t placement,
                         int32_t data, VXEventHandler handler, void *userData);
/// Creates the dialog (style 3, or 2 with placement 0x100; a close box with
/// placement 0x200) and runs it modally when it is the front window;
/// returns once it has ended.
void VXDoModalDialog(int16_t templateId, uint16_t placement, VXEventHandler handler, void *userData);

#endif

// EditControl.h - the framework's edit-text field: a custom control definition over the framework's text-editing engine, with its caret timer, key filter, style block and tagged data.
//
// Every single-style edit field the control layer makes is a control of this
// definition (definition id 17). The field keeps its text in a VXTERecord
// laid over the control's bounds, blinks its caret with a timer while it is
// active, and answers the Control Manager's focus, idle, activation,
// tracking and data-access messages, so that the framework reads and writes
// its text, selection, style and key filter through tagged data:
//
//   'text'  the characters; set replaces them and redraws
//   'sele'  {start, end} (i16 each); set only while enabled and focused
//   'font'  the 24-byte style block (ControlFontStyleRec)
//   'fltr'  the platform key filter (ControlKeyFilterUPP)
//   'than'  the text-editing record (get only)
//   'CUT ', 'COPY', 'PAST', 'CLER'  the clipboard verbs (set, no data)
//   'ISRT'  replaces the selection by the given bytes (set)
//
// The logic both programs share is here (EditControl.cpp); each platform's
// form (EditControlMac.cpp, win/adapt/EditControlWin.cpp) draws the field's
// frame and focus decoration, brackets every message with what its port
// needs, and registers the definition with its Control Manager.
#pragma once

#include "framework/draw/TextEngine.h"

#include "framework/window/EventLoops.h"

#include "carbon/Controls.h"

#include <cstdint>

// The field's data handle (AllocHandleClear), fields in order.
struct EditControlData {
  VXTEHandle te;                 // the text-editing record over the control's bounds
  CXTimer *caretTimer;           // blinks the caret while the field is active, or null
  ControlKeyFilterUPP keyFilter; // 'fltr': asked before every key, or null
  ControlFontStyleRec style;     // 'font': the style block
  uint8_t focused;               // the field holds the keyboard focus
};

inline constexpr int16_t kEditControlDefinitionId = 17; // procIDs 272-287
inline constexpr int16_t kEditControlPasswordVariant = 2; // procID 274

// Data tags beside those of carbon/Controls.h.
inline constexpr ResType kEditTagTextHandle = 0x7468616E; // 'than'
inline constexpr ResType kEditTagCut = 0x43555420;        // 'CUT '
inline constexpr ResType kEditTagCopy = 0x434F5059;       // 'COPY'
inline constexpr ResType kEditTagPaste = 0x50415354;      // 'PAST'
inline constexpr ResType kEditTagClear = 0x434C4552;      // 'CLER'
inline constexpr ResType kEditTagInsert = 0x49535254;     // 'ISRT'

// The features the field answers (kControlMsgGetFeatures).
inline constexpr UInt32 kEditControlFeatures = kControlSupportsFocus | kControlWantsIdle |
                                               kControlWantsActivate | kControlHandlesTracking |
                                               kControlSupportsDataAccess | kControlGetsFocusOnClick;

/// The edit-text definition (gEditTextDefUPP), made and registered with the
/// platform's Control Manager on first use: the Mac form makes its fields
/// with it as a custom control, the Windows form registers it as
/// definition 17, which procIDs 272 and 274 then find. Call it before the
/// first field is made.
ControlDefUPP EditControlDefinition();
extern ControlDefUPP gEditTextDefUPP;

/// The definition procedure.
SInt32 MXEditControlDefProc(SInt16 variation, ControlRef control, ControlDefProcMessage message,
                            intptr_t param);

/// The field's text-editing record, or null when control is not a field of
/// this definition.
VXTEHandle GetEditControlTE(ControlRef control);
/// The framework window a field draws in (its record's), or null while the
/// field is being made. A definition message cannot ask the control layer:
/// until the control is wrapped its reference value is the item word.
VXWindow *EditControlWindow(ControlRef control);

// --- Shared steps the platform forms call ------------------------------------------------------------

/// Fits the record to the control: the view rect becomes the bounds and the
/// destination moves with it; with rewrap a field two lines high wraps at
/// its width and a lower one gets a destination twice as wide, and the text
/// is laid out again when the destination's width changed.
void ResynchTEBounds(ControlRef control, bool rewrap);
/// The field's drawing state: the record's colours from the style block
/// (black on white by default), the port's back colour with it, a normal pen.
struct EditPortState {
  PenState pen;        // the port's pen
  RGBColor foreColor;  // the port's colours
  RGBColor backColor;
};
void SetupPortState(ControlRef control, EditPortState *saved);
void RestorePortState(const EditPortState *saved);
/// Erases the bounds widened by 2 and draws the text inside the bounds, in
/// greyMode when disabled (the port prepared by the caller).
void DrawEditControlText(ControlRef control, VXTEHandle te, bool enabled, int16_t greyMode);
/// The control region: the bounds widened by 4.
void CalcEditControlRegion(ControlRef control, RgnHandle region);
/// Activates or deactivates the record, with the caret timer.
void TESetActive(ControlRef control, bool active);

// --- The platform forms ------------------------------------------------------------------------------

/// What a form saves around one definition message.
struct EditMessageState {
  int16_t textMode;   // the port's text mode
  UInt32 textFlags;   // the port's text flags (anti-aliasing)
  VXWindow *window;   // the framework's current window
};
void BeginEditControlMessage(ControlRef control, EditMessageState *saved);
void EndEditControlMessage(const EditMessageState *saved);
/// Draws the whole field, or only its text.
void DrawEditControl(ControlRef control, VXTEHandle te, bool enabled, bool textOnly);
/// The focus decoration: drawn when gaining; erased, with the frame drawn
/// again, when losing.
void DrawEditControlFocus(ControlRef control, bool gaining);
/// The answers of the region message (2) and the new-message test (27).
SInt32 EditControlRegionMessage(ControlRef control, intptr_t param);
SInt32 EditControlNewMessageAnswer();

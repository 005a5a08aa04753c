// ControlWrappers.h - control wrappers and the MX control layer: every Control Manager call of the framework, focused on the control's view.
//
// Every control the framework makes belongs to a view and is represented by
// a ControlWrapper: the wrapper links the control into its view's control
// list, records the embedding control that holds it, keeps its creator's
// item word and a list of tagged properties, and becomes the control's
// reference value. The MX calls are the only way the framework touches a
// control: each focuses the port on the control's panel and main pane, calls
// the Control Manager and restores the focus.
//
// A view's list holds its embedders first, each before the embedders inside
// it, then every other control in creation order.
#pragma once

#include "framework/window/CXWindows.h"
#include "framework/window/Views.h"

#include "foundation/Memory.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Controls.h"

#include <cstdint>

// One control of a view (AllocPtrClear).
struct ControlWrapperRec {
  ControlWrapperRec *next;     // the next wrapper of the view's list
  ControlRef control;          // the Carbon control
  View view;                   // the owning view
  ControlWrapperRec *embedder; // the innermost embedder that holds it, or null
#if VX_WINDOWS
  void *nativeProc;            // the native window's procedure before MXControlSubclassProc, or null
#endif
  uint32_t itemWord;           // the creator's reference value (item id | type << 16 | flags << 24)
  Handle properties;           // tagged records, null until the first is set
  int16_t defType;             // ControlDefIdToType of its procID (or the custom id)
  uint16_t flags;              // kWrapper... below
};
typedef ControlWrapperRec *ControlWrapper;

// Wrapper flags.
inline constexpr uint16_t kWrapperEmbedder = 0x1;     // definition types 8, 10, 14 and 21
inline constexpr uint16_t kWrapperStickyBevel = 0x4;  // bevel button with the sticky behaviour

// Definition types beside procID / 16.
enum : int16_t {
  kDefTypeBevelButton = 2,
  kDefTypeProgressBar = 5,
  kDefTypeTabs = 8,
  kDefTypeGroupBox = 10,
  kDefTypeUserPane = 16,
  kDefTypeFrameworkEditText = 17, // the framework's edit-text definition
  kDefTypeStaticText = 18,
  kDefTypeFrameworkListBox = 22,  // the framework's list-box definition
  kDefTypePushButton = 0x1000,
  kDefTypeCheckBox = 0x1001,
  kDefTypeRadioButton = 0x1002,
  kDefTypeUnknown = 0x1004,
};

// The "not handled" answer of Carbon event handlers and colour procedures.
inline constexpr OSStatus kCXNotHandled = -9874;

// --- Wrappers and properties ----------------------------------------------------------------

/// The definition type of a procID.
int16_t ControlDefIdToType(int16_t procID);
/// Wraps a control made in view: the control's reference value becomes the
/// item word and the wrapper the reference value; the wrapper is linked into
/// the view's list. Null (the control untouched) when memory runs out.
ControlWrapper CreateControlWrapper(View view, ControlRef control, int16_t defType);
/// Links a wrapper into view's list and finds its embedder.
void InsertViewControl(View view, ControlWrapper wrapper);
/// Removes the control's tooltip, frees its properties, disposes of the
/// control and frees the wrapper (already unlinked).
void DeallocateViewControl(View view, ControlWrapper wrapper);
/// The control's bounds, in window coordinates.
inline Rect ControlBoundsOf(ControlWrapper w) {
  Rect r;
  GetControlBounds(w->control, &r);
  return r;
}
/// The first wrapper of a view's list, or null.
ControlWrapper ViewControls(View view);
/// The wrapper of a control (its reference value), or null when the control
/// is not the framework's.
ControlWrapper GetControlWrapper(ControlRef control);

/// The byte offset of tag's record in a property handle, or -1; *outSize
/// (optional) receives its size.
int32_t FindControlProperty(Handle properties, uint32_t tag, uint32_t *outSize);
/// Adds or replaces tag's record; null data leaves the bytes (zeros for a
/// new or grown record). memFullErr, with nothing changed, when the handle
/// cannot grow.
[[nodiscard]] OSStatus CXSetControlProperty(ControlWrapper wrapper, uint32_t tag, const void *data,
                                            uint32_t size);
/// The stored size, copying at most bufferSize bytes; -1 with the buffer
/// zero-filled when absent.
int32_t CXGetControlProperty(ControlWrapper wrapper, uint32_t tag, void *buffer, uint32_t bufferSize);
void CXRemoveControlProperty(ControlWrapper wrapper, uint32_t tag);

// --- Focus and colours --------------------------------------------------------------------------

/// Saves the focus and focuses the control's panel with its main pane; the
/// caller ends with CXRestoreFocus. Answers whether the panel hierarchy is
/// shown.
uint8_t CXSetControlFocus(ControlWrapper wrapper);
/// The colour procedure of every framework control.
OSStatus CXSetupControlColors(ControlRef control, SInt16 message, SInt16 depth, Boolean inColor);
/// The draw-event handler of push buttons and progress bars.
OSStatus CXDrawControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *wrapper);
/// Keeps the port's foreground colour in *saved and, for static text and
/// group boxes of a dialog-coloured view, sets the theme's dialog text colour.
void SetControlTextColor(ControlWrapper wrapper, RGBColor *saved);

/// View flag: static text and group boxes draw in the theme's dialog text colour.
inline constexpr uint32_t kViewDialogTextColor = 0x100000;

// --- MX control calls ---------------------------------------------------------------------------

[[nodiscard]] OSErr MXSetControlData(ControlWrapper wrapper, ControlPartCode part, ResType tag, Size size,
                                     const void *data);
[[nodiscard]] OSErr MXSetControlFontStyle(ControlWrapper wrapper, const ControlFontStyleRec *style);
void MXSetControlValue(ControlWrapper wrapper, int32_t value);
void MXSetControlMaximum(ControlWrapper wrapper, int32_t value);
void MXSetControlMinimum(ControlWrapper wrapper, int32_t value);
void MXHiliteControl(ControlWrapper wrapper, ControlPartCode part);
/// 0 for a hidden or inactive control.
ControlPartCode MXHandleControlKey(ControlWrapper wrapper, SInt16 keyCode, SInt16 charCode,
                                   EventModifiers modifiers);
/// Tracks a click (local point); 0 for a hidden or inactive control.
ControlPartCode MXHandleControlClick(ControlWrapper wrapper, Point point, EventModifiers modifiers,
                                     ControlActionUPP action);
void MXSetControlVisibility(ControlWrapper wrapper, uint8_t visible, uint8_t draw);
void MXShowControl(ControlWrapper wrapper);
void MXHideControl(ControlWrapper wrapper);
void MXSetControlActive(ControlWrapper wrapper, uint8_t active);
void MXActivateControl(ControlWrapper wrapper);
void MXDeactivateControl(ControlWrapper wrapper);
void MXSizeControl(ControlWrapper wrapper, int16_t width, int16_t height);
void MXMoveControl(ControlWrapper wrapper, int16_t h, int16_t v);

[[nodiscard]] OSErr MXGetKeyboardFocus(CXWindow *window, ControlWrapper *outWrapper);
[[nodiscard]] OSErr MXSetKeyboardFocus(CXWindow *window, ControlWrapper wrapper, ControlFocusPart part);
[[nodiscard]] OSErr MXClearKeyboardFocus(CXWindow *window);
[[nodiscard]] OSErr MXAdvanceKeyboardFocus(CXWindow *window);
[[nodiscard]] OSErr MXReverseKeyboardFocus(CXWindow *window);

// --- Creating and destroying --------------------------------------------------------------------

/// A standard control in view (rect in window coordinates), made invisible
/// and shown when visible is set; null when it cannot be made.
ControlWrapper MXNewControl(View view, const Rect *rect, ConstStr255Param title, uint8_t visible,
                            int16_t value, int16_t minimum, int16_t maximum, int16_t procID,
                            uint32_t reference);
/// A control of a custom definition, wrapped with defType.
ControlWrapper MXNewCustomControl(View view, const Rect *rect, ConstStr255Param title, uint8_t visible,
                                  int16_t value, int16_t minimum, int16_t maximum, uint32_t reference,
                                  int16_t defType, ControlDefUPP definition);
void MXDisposeControl(ControlWrapper wrapper);
void MXKillControls(View view);
void MXUpdateControls(View view);
/// The front-most visible, active control under a local point; *outPart its part.
ControlWrapper MXFindControlUnderMouse(Point point, View view, ControlPartCode *outPart);

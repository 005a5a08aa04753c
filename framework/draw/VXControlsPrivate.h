// VXControlsPrivate.h - what the shared control layer and each program's form of it call in one another.
#pragma once

#include "framework/draw/VXControls.h"

// --- Shared (VXControls.cpp, VXControlInput.cpp) ------------------------------------------------------

/// The view of a window that can hold controls, or null.
View ControlsViewOf(VXWindow *window);
/// Applies a template's font spec, or the window's control style, to a new control.
void ApplyControlCreationStyle(VXWindow *window, ControlWrapper wrapper, const ControlFontStyleRec *spec);
/// What a new control of a type gets once it exists: the popup's menu, the
/// icon ids, the tab control's position, the progress bar's record.
void FinishMadeControl(VXWindow *window, ControlWrapper wrapper, VXControlType type, const Rect *rect,
                       int16_t value, int16_t maximum, uint8_t placeTabs);
/// The focus part a control of the type takes, or kControlFocusNoPart.
ControlPartCode ControlFocusPartOf(VXControlType type);
/// Whether a control of the type reports gaining and losing the focus.
bool ControlTypeSendsFocusEvent(VXControlType type);
/// Moves the keyboard focus forwards or backwards through the window's
/// controls and reports the change; answers whether the focus changed.
uint8_t MoveKeyboardFocus(VXWindow *window, uint8_t backwards);
/// A new top-level dialog's focus item takes the focus: an edit field with
/// its whole text selected, a list box; item 0 is the first that can have
/// it, and a negative item none. Other windows are left alone.
void FocusCreatedDialog(VXWindow *window, int16_t item);

// --- Each program's form (VXControlsMac.cpp, VXControlInputMac.cpp, their Windows forms) -----------

/// A new platform control of a type for MakeControl, made invisible.
ControlWrapper NewPlatformControl(View view, VXControlType type, int16_t procID, const Rect *rect,
                                  ConstStr255Param title, int16_t value, int16_t minimum, int16_t maximum,
                                  uint32_t itemWord, const char *contents);
/// The creation text of edit and static text, or the labels of tabs.
void SetPlatformCreationContents(ControlWrapper wrapper, VXControlType type, int16_t procID, const char *contents);
/// A key the platform takes before the control does (the Windows program's
/// arrows on radio buttons); answers whether it was taken.
bool TakePlatformControlKey(ControlWrapper wrapper, CXMessage *keyMessage);

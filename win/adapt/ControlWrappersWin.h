// ControlWrappersWin.h - the Windows program's native-control glue of the control wrappers.
//
// Every standard control but the custom kind has a native window; the
// wrapper replaces that window's procedure so that focus and keyboard
// messages reach the control with its view focused.
#pragma once

#include "framework/draw/ControlWrappers.h"

#include <windows.h>
#undef DrawText
#undef FindWindow

/// The control's native window, or null for a control drawn by a definition.
HWND MXGetControlHWND(ControlWrapper wrapper);
/// The window procedure of the native windows of framework controls.
LRESULT CALLBACK MXControlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

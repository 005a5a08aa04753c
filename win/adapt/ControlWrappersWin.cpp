// ControlWrappersWin.cpp - the Windows program's part of the control wrappers: native control windows subclassed for the framework's focus.
//
// No colour procedure and no draw handler are installed: the native
// controls draw themselves. Each native control window gets
// MXControlSubclassProc in front of the Carbon layer's own procedure, so
// that a focus or keyboard message is handled with the control's panel and
// main pane focused, as the Carbon control calls run on the Mac.
#include "win/adapt/ControlWrappersWin.h"

#include "framework/draw/ControlWrappersPrivate.h"

#include "framework/window/Panels.h"

#include "foundation/PlatformHelpers.h"

#include "win/carbon/CarbonPrivate.h"

namespace {

// The previous procedure is also kept on the window itself: while the
// Carbon layer destroys a control it has already unlinked the record, so
// that the wrapper can no longer be found from the window.
constexpr char kPropPreviousProc[] = "MXPRVPRC";

VDRControl *nativeControlOf(ControlWrapper wrapper) {
  VDRControl *c = wrapper ? VDRLookupControl(wrapper->control) : nullptr;
  return c && VDRIsNativeControl(c) && c->hwnd ? c : nullptr;
}

CXWindow *cxWindowOf(ControlWrapper wrapper) {
  if (!wrapper || !wrapper->view || !(*wrapper->view)->panel)
    return nullptr;
  return (*(*wrapper->view)->panel)->window;
}

bool isFocusOrKey(UINT message) {
  return message == WM_SETFOCUS || message == WM_KILLFOCUS || (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR);
}

// The framework's keyboard focus, when a control drawn by a definition
// holds it, gives way to a native control taking the system focus.
void clearCustomFocus(ControlWrapper wrapper) {
  CXWindow *window = cxWindowOf(wrapper);
  ControlWrapper focused = nullptr;
  if (!window || MXGetKeyboardFocus(window, &focused) != noErr || !focused || MXGetControlHWND(focused))
    return;
  (void)MXClearKeyboardFocus(window);
}

} // namespace

int16_t PlatformControlProcID(int16_t procID, int16_t, const Rect *) { return procID; }

void AttachWrapperToPlatform(ControlWrapper) {}

void AttachStandardControlToPlatform(ControlWrapper wrapper) {
  HWND hwnd = MXGetControlHWND(wrapper);
  if (!hwnd)
    return;
  // The pointer-sized call: the procedure is a 64-bit address.
  wrapper->nativeProc = reinterpret_cast<void *>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MXControlSubclassProc)));
  SetPropA(hwnd, kPropPreviousProc, HANDLE(wrapper->nativeProc));
}

// The layer makes a custom control with no initial values (it has no
// collections); NewCustomControl sets them once it exists, before it is shown.
ControlRef NewPlatformCustomControl(WindowRef window, const Rect *rect, ConstStr255Param title, int16_t value,
                                    int16_t minimum, int16_t maximum, SRefCon reference, ControlDefUPP definition) {
  return NewCustomControl(window, rect, title, false, value, minimum, maximum, reference, definition);
}

// MXGetControlHWND: null for the layer's custom kind.
HWND MXGetControlHWND(ControlWrapper wrapper) {
  VDRControl *c = nativeControlOf(wrapper);
  return c ? c->hwnd : nullptr;
}

// MXControlSubclassProc: focus and keyboard messages run with the control
// focused; every other message goes to the previous procedure unchanged.
LRESULT CALLBACK MXControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  VDRControl *c = VDRGetControlFromHWND(hwnd);
  ControlWrapper wrapper = c ? GetControlWrapper(VDRControlRefOf(c)) : nullptr;
  auto previous = reinterpret_cast<WNDPROC>(wrapper && wrapper->nativeProc ? wrapper->nativeProc
                                                                           : GetPropA(hwnd, kPropPreviousProc));
  if (!previous)
    return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Unhooked first, so that the layer's procedure below can unhook itself.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(hwnd, kPropPreviousProc);
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
  }
  if (!wrapper || !isFocusOrKey(message))
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
  if (message == WM_SETFOCUS)
    clearCustomFocus(wrapper);
  (void)CXSetControlFocus(wrapper);
  const LRESULT result = CallWindowProcA(previous, hwnd, message, wParam, lParam);
  CXRestoreFocus();
  return result;
}

// ControlWrappersPrivate.h - what the shared control wrappers ask of each program's form, and the focus guard both use.
#pragma once

#include "framework/draw/ControlWrappers.h"

/// The procID a control of defType is made with on this platform.
int16_t PlatformControlProcID(int16_t procID, int16_t defType, const Rect *rect);
/// What the platform adds to a new wrapper once it is linked into its view.
void AttachWrapperToPlatform(ControlWrapper wrapper);
/// What the platform adds to a new standard control (MXNewControl) once
/// it is wrapped, before it is shown.
void AttachStandardControlToPlatform(ControlWrapper wrapper);

/// An invisible control of a custom definition in window, or null.
ControlRef NewPlatformCustomControl(WindowRef window, const Rect *rect, ConstStr255Param title, int16_t value,
                                    int16_t minimum, int16_t maximum, SRefCon reference, ControlDefUPP definition);

/// Focuses a control's view around a call when a condition holds.
class ControlFocusGuard {
public:
  ControlFocusGuard(ControlWrapper wrapper, bool when) : active_(when && wrapper && wrapper->view) {
    if (active_)
      shown_ = CXSetControlFocus(wrapper);
  }
  ControlFocusGuard(const ControlFocusGuard &) = delete;
  ControlFocusGuard &operator=(const ControlFocusGuard &) = delete;
  ~ControlFocusGuard() {
    if (active_)
      CXRestoreFocus();
  }
  bool shown() const { return shown_; }

private:
  bool active_;
  bool shown_ = false;
};

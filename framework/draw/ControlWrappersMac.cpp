// ControlWrappersMac.cpp - the Mac program's part of the control wrappers: colour procedures and draw handlers over the Control Manager.
//
// Every framework control gets the colour procedure that sets up its
// background from its embedders; push buttons and progress bars draw with
// their view focused. A group box large enough for a title on Mac OS X
// 10.4 or later is made as the secondary group box.
#include "framework/draw/ControlWrappersPrivate.h"

#include "framework/window/Framework.h"
#include "framework/window/Panels.h"

#include "foundation/PlatformHelpers.h"

#include "carbon/Appearance.h"
#include "carbon/MacErrors.h"
#include "carbon/QuickDraw.h"

namespace {

uint16_t systemVersion() { return _mx.systemVersion; }

} // namespace

int16_t PlatformControlProcID(int16_t procID, int16_t defType, const Rect *rect) {
  if (defType == kDefTypeGroupBox && rect->right - rect->left > 16 && rect->bottom - rect->top > 16 &&
      systemVersion() >= 0x1040)
    return kControlGroupBoxSecondaryTextTitleProc;
  return procID;
}

void AttachWrapperToPlatform(ControlWrapper wrapper) {
  ControlRef control = wrapper->control;
  (void)SetControlColorProc(control, CXSetupControlColors);
  if (systemVersion() >= 0x1000 &&
      (wrapper->defType == kDefTypePushButton || wrapper->defType == kDefTypeProgressBar)) {
    static const EventTypeSpec kDraw = {kEventClassControl, kEventControlDraw};
    (void)InstallEventHandler(GetControlEventTarget(control), CXDrawControlEventHandler, 1, &kDraw, wrapper,
                              nullptr);
  }
}

void AttachStandardControlToPlatform(ControlWrapper) {}

ControlRef NewPlatformCustomControl(WindowRef window, const Rect *rect, ConstStr255Param title, int16_t value,
                                    int16_t minimum, int16_t maximum, SRefCon reference, ControlDefUPP definition) {
  return NewCustomControl(window, rect, title, false, value, minimum, maximum, reference, definition);
}

// --- Colours and drawing ------------------------------------------------------------------------------

OSStatus CXSetupControlColors(ControlRef control, SInt16 message, SInt16, Boolean) {
  ControlWrapper wrapper = GetControlWrapper(control);
  if (message != kControlMsgSetUpBackground || !wrapper || !wrapper->view)
    return kCXNotHandled;
  ThemeBackgroundKind background = 0;
  for (ControlWrapper e = wrapper->embedder; e && !background; e = e->embedder) {
    if (e->defType == kDefTypeTabs)
      background = kThemeBackgroundTabPane;
    else if (e->defType == kDefTypeGroupBox && systemVersion() >= 0x1040)
      background = kThemeBackgroundSecondaryGroupBox;
  }
  if (background) {
    static const Rect kArea = {0, 0, 100, 100};
    (void)ApplyThemeBackground(background, &kArea, kThemeStateActive, GetMainScreenDepth(),
                               IsMainScreenColor());
  } else {
    CGrafPtr port = nullptr;
    GetPort(&port);
    CXSetPortBackgroundState(port, (*wrapper->view)->background, 0);
  }
  return noErr;
}

OSStatus CXDrawControlEventHandler(EventHandlerCallRef callRef, EventRef event, void *data) {
  auto wrapper = static_cast<ControlWrapper>(data);
  if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw || !wrapper ||
      !wrapper->view)
    return kCXNotHandled;
  if (wrapper->defType == kDefTypeProgressBar) {
    CXSaveFocus();
    Panel panel = (*wrapper->view)->panel;
    SetPanelView(panel, -1);
    CXPrepareViewsPort(wrapper->view);
    OSStatus status = CallNextEventHandler(callRef, event);
    if (CXWindow *window = (*panel)->window)
      CXPortReset(window);
    CXRestoreFocus();
    return status;
  }
  ControlFocusGuard focus(wrapper, true);
  return CallNextEventHandler(callRef, event);
}

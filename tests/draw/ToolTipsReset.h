// ToolTipsReset.h - tooltip tests on both programs: the tip, the window's table and the one tooltip window gone between tests.
#pragma once

#include "framework/draw/ToolTips.h"

#include "framework/window/VXWindows.h"

/// Closes the tip, frees the window's table (a null window: none) and
/// destroys the tooltip window, so that the next test makes its own.
inline void ResetToolTips(VXWindow *window) {
  CXCloseToolTip();
  if (window && VXGetWindowFromId(window->id) == window)
    CXDestroyViewsToolTips(window->view);
  if (gToolTipWindow) {
    CXDestroyWindow(gToolTipWindow);
    gToolTipWindow = nullptr;
  }
  gToolTipTimerRef = nullptr;
}

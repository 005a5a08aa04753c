// ControlsHandler.h - a framework window's handler for control tests in both programs: it records every event, then gives keyboard navigation and control tracking to the control layer's defaults.
#pragma once

#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/VXControls.h"

// Records the event, then lets the control layer navigate and track.
inline uint8_t controlsHandler(VXWindow *window, VXEvent *event) {
  gSeen.push_back({window->id, event->kind, *event});
  switch (event->kind) {
  case kVXEventKeyboardNavigation:
    return VXDefaultKeyboardNavigation(window, event);
  case kVXEventTrackControl:
    VXDefaultTrackControl(window, event);
    return 1;
  default:
    return 0;
  }
}

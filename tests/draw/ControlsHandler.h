// ControlsHandler.h - a framework window's handler for control tests in both programs: it records every event, then gives keyboard navigation and control tracking to the control layer's defaults.
#pragma once

#include "tests/framework/FrameworkFixture.h"

#include "framework/draw/VXControls.h"

#include <cstring>
#include <vector>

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

// A control event (kind 17) seen: its item, first data word and second.
struct ControlNotice {
  uint16_t item;
  uint16_t a;
  uint16_t b;
};

// The control events seen, in order.
inline std::vector<ControlNotice> ControlNotices() {
  std::vector<ControlNotice> out;
  for (const SeenEvent &e : gSeen)
    if (e.kind == kVXEventControl) {
      ControlNotice n{e.event.control.item, 0, 0};
      std::memcpy(&n.a, e.event.control.data, 2);
      std::memcpy(&n.b, e.event.control.data + 2, 2);
      out.push_back(n);
    }
  return out;
}

// TextInput.h - what a user does to a text field of a framework window, posted through the stand-in's input for the test's event loop to take: typing, keys with modifiers, clicks at window points and at text offsets.
#pragma once

#include "framework/draw/TextEngine.h"
#include "framework/window/VXWindows.h"

#include "carbon/MacWindows.h"
#include "standin/StandinTest.h"

#include <gtest/gtest.h>

#include <string>

/// A global point at (v, h) of the window's coordinates.
inline Point WindowGlobal(VXWindow *window, int16_t v, int16_t h) {
  Rect content;
  (void)GetWindowBounds(window->cxWindow->window, kWindowContentRgn, &content);
  return Point{int16_t(content.top + v), int16_t(content.left + h)};
}

/// Where an offset of a record shows, a little above its baseline.
inline Point RecordGlobal(VXWindow *window, VXTEHandle te, int32_t offset) {
  Point p;
  VXTEGetPoint(offset, &p, te);
  return WindowGlobal(window, int16_t(p.v - 2), p.h);
}

/// Types the characters (Return as its key).
inline void PostText(const std::string &s) {
  for (char c : s)
    ASSERT_EQ(StandinPostKey(c, c == '\r' ? 36 : 0, 0), noErr);
}

/// One key with its modifiers held (until the next key or click).
inline void PostKey(char c, UInt32 keyCode, UInt32 modifiers = 0) {
  StandinSetKeyModifiers(modifiers | btnState);
  ASSERT_EQ(StandinPostKey(c, keyCode, modifiers), noErr);
}

/// A click with its modifiers held (until the next key or click).
inline void PostClick(Point at, UInt32 modifiers = 0) {
  StandinSetKeyModifiers(modifiers | btnState);
  ASSERT_EQ(StandinClick(at, modifiers), noErr);
}

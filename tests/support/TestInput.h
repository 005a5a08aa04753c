// TestInput.h - what a person does and sees, for tests that run in both programs: clicks, keys, the wheel and menu commands reach a window as real input, and its pixels are read back and kept as pictures.
//
// The stand-in form (TestInputMac.cpp) posts the input through the
// stand-in's input calls and reads the stand-in's port pixels. The Windows
// form (TestInputWin.cpp) posts window messages under Wine, with the
// keyboard state and the cursor set as a person's hands would leave them,
// and reads the window's pixels back from the screen. Points are local to
// a window's content, so that one test gives one expectation on both
// platforms. Nothing is dispatched by these calls: the test's loop (or
// TestPumpUntil) takes the events as the program would.
#pragma once

#include "carbon/MacWindows.h"
#include "carbon/Menus.h"

#include <cstdint>
#include <functional>
#include <string>

/// Modifiers held during an input call. Command is the key that carries
/// menu shortcuts: the command key on the Mac, Control on Windows.
enum TestModifiers : uint32_t {
  kTestShift = 1,   // shift
  kTestCommand = 2, // command (Mac), control (Windows)
  kTestOption = 4,  // option (Mac), alt (Windows)
};

/// Keys that type no printing character.
enum class TestKey {
  backspace,     // delete to the left
  tab,
  enter,         // return
  escape,
  left,
  right,
  up,
  down,
  pageUp,
  pageDown,
  home,
  end,
  forwardDelete, // delete to the right
};

/// Puts the platform back to its start state between tests: every window of
/// the platform layer is gone, the menu bar is empty, no key or button is
/// held and no input is waiting. The stand-in's event clock is the test
/// clock afterwards; under Wine it is the real clock.
void TestInputReset();

/// A press and a release of the primary button at a point local to the
/// window's content.
OSStatus TestClick(WindowRef window, Point local, uint32_t modifiers = 0);
/// A press (held) and a release, separately, for drags and double clicks.
OSStatus TestMouseDown(WindowRef window, Point local, uint32_t modifiers = 0);
OSStatus TestMouseUp(WindowRef window, Point local, uint32_t modifiers = 0);
/// The mouse moved, no button held, to a point local to the window's
/// content.
OSStatus TestMoveMouse(WindowRef window, Point local, uint32_t modifiers = 0);
/// A turn of the wheel over a point of the window: notches positive away
/// from the user; axis 1 vertical, 0 horizontal.
OSStatus TestWheel(WindowRef window, Point local, int32_t notches, uint16_t axis = 1,
                   uint32_t modifiers = 0);
/// A printing character typed (pressed and released) into the window that
/// has the keyboard focus.
OSStatus TestTypeCharacter(char character, uint32_t modifiers = 0);
/// Each character of text typed in turn.
OSStatus TestTypeText(const char *text);
/// A key without a printing character, pressed and released.
OSStatus TestPressKey(TestKey key, uint32_t modifiers = 0);
/// The first enabled item of the menu bar (or its submenus) carrying
/// command, chosen as a person chooses it from the menu bar;
/// errMenuItemNotFound when there is none or it is disabled.
OSStatus TestChooseMenuCommand(MenuCommand command);

/// Takes the waiting input and runs the program's event dispatch until
/// done() holds; false when it still does not after a generous limit (about
/// ten seconds under Wine, a few hundred rounds on the stand-in).
bool TestPumpUntil(const std::function<bool()> &done);
/// Dispatches what is waiting now (and lets the platform settle).
void TestPumpEvents();

/// A pixel of what the window's content shows now, counted from its
/// content's top-left corner, as 0x00RRGGBB (0xFFFFFFFF outside it).
uint32_t TestPixel(WindowRef window, int x, int y);
/// Writes what the window's content shows as <build folder>/pictures/
/// <name>.png, for a person to look at; false when it cannot be written.
bool TestWritePicture(WindowRef window, const char *name);
/// The path of <build folder>/pictures/<name>.png (the folder made when
/// missing), for tests that write pictures of their own.
std::string TestPicturePath(const char *name);

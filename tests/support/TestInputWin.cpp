// TestInputWin.cpp - the Windows form of the shared test input: window messages posted under Wine as a person's input makes them, and a window's pixels read back from its device context.
//
// Input goes where Windows sends it: mouse messages to the window under
// the point (a native control's own window included), with the cursor
// moved there first, and none to a disabled window; key messages to the window with the keyboard focus,
// a character key as its WM_KEYDOWN so that the pump's TranslateMessage
// makes the character as for a typed key. Held modifiers are the thread's
// keys, pressed through SendInput (the layer reads the asynchronous key
// state) and set in the thread's keyboard state while the messages are
// taken, and released afterwards.
#include "tests/support/TestInput.h"

#include "tests/carbon/WinPng.h"
#include "win/carbon/CarbonPrivate.h"

#include "carbon/MacErrors.h"
#include "carbon/core/CarbonTest.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kPumpRounds = 1000; // about ten seconds of 10 ms rounds: Wine is slow when loaded
constexpr int kEventsPerRound = 500;

struct SpecialKey {
  TestKey key;
  BYTE virtualKey;
};
constexpr SpecialKey kSpecialKeys[] = {
    {TestKey::backspace, VK_BACK}, {TestKey::tab, VK_TAB},          {TestKey::enter, VK_RETURN},
    {TestKey::escape, VK_ESCAPE},  {TestKey::left, VK_LEFT},        {TestKey::right, VK_RIGHT},
    {TestKey::up, VK_UP},          {TestKey::down, VK_DOWN},        {TestKey::pageUp, VK_PRIOR},
    {TestKey::pageDown, VK_NEXT},  {TestKey::home, VK_HOME},        {TestKey::end, VK_END},
    {TestKey::forwardDelete, VK_DELETE},
};

// The modifier keys of a set of modifiers.
struct ModifierKey {
  uint32_t modifier;
  BYTE virtualKey;
  BYTE leftKey;
};
constexpr ModifierKey kModifierKeys[] = {
    {kTestShift, VK_SHIFT, VK_LSHIFT},
    {kTestCommand, VK_CONTROL, VK_LCONTROL},
    {kTestOption, VK_MENU, VK_LMENU},
};

// Presses (or releases) the modifier keys through the system's input, so
// that the asynchronous key state that the layer reads sees them held.
void sendModifierKeys(uint32_t modifiers, bool down) {
  INPUT inputs[std::size(kModifierKeys)] = {};
  UINT count = 0;
  for (const ModifierKey &m : kModifierKeys) {
    if (!(modifiers & m.modifier))
      continue;
    inputs[count].type = INPUT_KEYBOARD;
    inputs[count].ki.wVk = m.virtualKey;
    inputs[count].ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ++count;
  }
  if (count)
    (void)SendInput(count, inputs, sizeof(INPUT));
}

void takePosted();

// Sends the modifier keys (pressed or released) and takes the messages
// until their asynchronous state, which the layer reads for every event it
// posts, shows them so on two looks in a row. Under Wine the display's
// keyboard state can undo keys sent as input when the pointer moves (the
// driver brings the modifier keys in line with the display's own), so a key
// undone is sent again. Bounded, as input can stall on a loaded machine.
void settleModifierKeys(uint32_t modifiers, bool down) {
  constexpr int kMostRounds = 200;
  constexpr int kResendRounds = 10;
  if (!modifiers)
    return;
  int steady = 0;
  for (int k = 0; k < kMostRounds && steady < 2; ++k) {
    uint32_t unsettled = 0;
    for (const ModifierKey &m : kModifierKeys)
      if ((modifiers & m.modifier) && ((GetAsyncKeyState(m.virtualKey) & 0x8000) != 0) != down)
        unsettled |= m.modifier;
    if (unsettled && k % kResendRounds == 0)
      sendModifierKeys(unsettled, down);
    steady = unsettled ? 0 : steady + 1;
    takePosted();
    (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Holds the modifiers (and optionally the primary button) for its lifetime:
// pressed through the system's input, and in the thread's keyboard state,
// which the messages posted meanwhile are translated with.
class HeldKeys {
public:
  HeldKeys(uint32_t modifiers, bool button) : modifiers_(modifiers) {
    settleModifierKeys(modifiers_, true);
    (void)GetKeyboardState(saved_);
    BYTE held[256];
    std::memcpy(held, saved_, sizeof held);
    for (const ModifierKey &m : kModifierKeys)
      held[m.virtualKey] = held[m.leftKey] = (modifiers & m.modifier) ? 0x80 : 0;
    held[VK_LBUTTON] = button ? 0x80 : 0;
    (void)SetKeyboardState(held);
  }
  HeldKeys(const HeldKeys &) = delete;
  HeldKeys &operator=(const HeldKeys &) = delete;
  ~HeldKeys() {
    settleModifierKeys(modifiers_, false);
    (void)SetKeyboardState(saved_);
  }

private:
  uint32_t modifiers_;
  BYTE saved_[256];
};

WPARAM mouseKeys(uint32_t modifiers) {
  WPARAM keys = 0;
  if (modifiers & kTestShift)
    keys |= MK_SHIFT;
  if (modifiers & kTestCommand)
    keys |= MK_CONTROL;
  return keys;
}

HWND contentWindow(WindowRef window) {
  VDRWindow *w = window ? VDRLookupWindow(window) : nullptr;
  return w ? VDRHwndOf(w) : nullptr;
}

// The window that gets a mouse message at a point of the content: the
// deepest visible window under it, when that is the content or a window
// inside it; else the content itself.
HWND mouseTarget(HWND content, POINT screen) {
  HWND under = WindowFromPoint(screen);
  if (under && (under == content || IsChild(content, under)))
    return under;
  return content;
}

// Takes the posted messages: every message waiting now is dispatched. The
// pump returns after each paint, so it runs until no posted message or
// input waits (bounded, for a window that posts to itself), so that the
// input is taken while the keys held for it are still down.
void takePosted() {
  constexpr int kMostRounds = 50;
  for (int k = 0; k < kMostRounds; ++k) {
    VDRPumpMessages();
    if (k >= 2 && !(LOWORD(GetQueueStatus(QS_POSTMESSAGE | QS_INPUT))))
      break;
  }
}

// Moves the cursor over a point of the window's content: false for a window
// that is not live; else *screen is the point on the screen and *target
// the window that gets the mouse there.
bool pointAt(WindowRef window, Point local, POINT *screen, HWND *target) {
  HWND content = contentWindow(window);
  if (!content)
    return false;
  *screen = POINT{local.h, local.v};
  ClientToScreen(content, screen);
  (void)SetCursorPos(screen->x, screen->y);
  *target = mouseTarget(content, *screen);
  return true;
}

// Whether the mouse reaches a window: Windows gives no mouse input to a
// disabled window, nor to the windows inside one (the MDI children of a
// disabled frame), so a person's click there does nothing.
bool takesMouse(HWND target) {
  for (HWND w = target; w && w != GetDesktopWindow(); w = GetAncestor(w, GA_PARENT))
    if (!IsWindowEnabled(w))
      return false;
  return true;
}

OSStatus postMouse(WindowRef window, Point local, uint32_t modifiers, bool down, bool up) {
  POINT screen;
  HWND target;
  if (!pointAt(window, local, &screen, &target))
    return errInvalidWindowRef;
  if (!takesMouse(target))
    return noErr;
  POINT client = screen;
  ScreenToClient(target, &client);
  LPARAM at = MAKELPARAM(client.x, client.y);
  WPARAM keys = mouseKeys(modifiers);
  {
    HeldKeys held(modifiers, down);
    PostMessageA(target, WM_MOUSEMOVE, keys, at);
    if (down)
      PostMessageA(target, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
    takePosted();
  }
  if (up) {
    HeldKeys held(modifiers, false);
    PostMessageA(target, WM_LBUTTONUP, keys, at);
    takePosted();
  }
  return noErr;
}

HWND keyTarget() {
  if (HWND focus = GetFocus())
    return focus;
  return VDRGetFrameWindow();
}

OSStatus postKey(BYTE virtualKey, uint32_t modifiers) {
  HWND target = keyTarget();
  if (!target)
    return errInvalidWindowRef;
  UINT scan = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
  bool alt = modifiers & kTestOption;
  UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
  HeldKeys held(modifiers, false);
  PostMessageA(target, down, virtualKey, LPARAM(1 | scan << 16 | (alt ? 1u << 29 : 0)));
  PostMessageA(target, up, virtualKey, LPARAM(1 | scan << 16 | 3u << 30 | (alt ? 1u << 29 : 0)));
  takePosted();
  return noErr;
}

// The content's client pixels now, in a 32-bit canvas (null for a window
// that is not live).
std::unique_ptr<wintest::Canvas> capture(WindowRef window) {
  HWND content = contentWindow(window);
  if (!content)
    return nullptr;
  VDRReleasePortDC();
  GdiFlush();
  RECT rc;
  GetClientRect(content, &rc);
  auto canvas = std::make_unique<wintest::Canvas>(rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1);
  HDC dc = GetDC(content);
  BitBlt(canvas->dc(), 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(content, dc);
  return canvas;
}

} // namespace

void TestInputReset() {
  VDRTestUseClock(false);
  VDRTestSetIdleProc(nullptr, nullptr);
  ReleaseCapture();
  BYTE keys[256];
  if (GetKeyboardState(keys)) {
    for (BYTE vk : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU,
                    VK_LMENU, VK_RMENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
      keys[vk] = 0;
    (void)SetKeyboardState(keys);
  }
  while (WindowRef window = GetWindowList())
    DisposeWindow(window);
  ClearMenuBar();
  // The program's frame is in front again, as when the program starts: the
  // windows just closed may have left the desktop in front.
  if (HWND frame = VDRGetFrameWindow())
    (void)SetForegroundWindow(frame);
  takePosted();
  VDRTestResetEvents();
}

OSStatus TestClick(WindowRef window, Point local, uint32_t modifiers) {
  return postMouse(window, local, modifiers, true, true);
}

OSStatus TestMouseDown(WindowRef window, Point local, uint32_t modifiers) {
  return postMouse(window, local, modifiers, true, false);
}

OSStatus TestMouseUp(WindowRef window, Point local, uint32_t modifiers) {
  return postMouse(window, local, modifiers, false, true);
}

OSStatus TestMoveMouse(WindowRef window, Point local, uint32_t modifiers) {
  return postMouse(window, local, modifiers, false, false);
}

OSStatus TestWheel(WindowRef window, Point local, int32_t notches, uint16_t axis, uint32_t modifiers) {
  POINT screen;
  HWND target;
  if (!pointAt(window, local, &screen, &target))
    return errInvalidWindowRef;
  if (!takesMouse(target))
    return noErr;
  // The program turns the wheel sideways while shift is held: that is how
  // a person scrolls across in it (it reads no tilt-wheel messages).
  if (axis == 0)
    modifiers |= kTestShift;
  HeldKeys held(modifiers, false);
  PostMessageA(target, WM_MOUSEWHEEL,
               MAKEWPARAM(WORD(mouseKeys(modifiers)), WORD(SHORT(notches * WHEEL_DELTA))),
               MAKELPARAM(screen.x, screen.y));
  takePosted();
  return noErr;
}

OSStatus TestTypeCharacter(char character, uint32_t modifiers) {
  SHORT scan = VkKeyScanA(character);
  if (scan == -1)
    return paramErr;
  if (scan & 0x100)
    modifiers |= kTestShift;
  return postKey(BYTE(scan & 0xFF), modifiers);
}

OSStatus TestPressKey(TestKey key, uint32_t modifiers) {
  for (const SpecialKey &k : kSpecialKeys)
    if (k.key == key)
      return postKey(k.virtualKey, modifiers);
  return paramErr;
}

// A choice from the menu bar ends in the menu layer's command event, sent
// to the user focus with the menu-bar context at once, as the menu loop
// sends it when the choice is made.
OSStatus TestChooseMenuCommand(MenuCommand command) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (OSStatus err = GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item); err != noErr)
    return err;
  if (!IsMenuItemEnabled(menu, 0) || !IsMenuItemEnabled(menu, item))
    return errMenuItemNotFound;
  HICommand choice = {};
  choice.attributes = kHICommandFromMenu;
  choice.commandID = command;
  choice.menu.menuRef = menu;
  choice.menu.menuItemIndex = item;
  EventRef event = nullptr;
  if (OSStatus err = CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(),
                                 kEventAttributeUserEvent, &event);
      err != noErr)
    return err;
  const UInt32 context = kMenuContextMenuBar, modifiers = 0;
  (void)SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof choice, &choice);
  (void)SetEventParameter(event, kEventParamMenuContext, typeUInt32, sizeof context, &context);
  (void)SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  (void)SendEventToEventTarget(event, GetUserFocusEventTarget());
  ReleaseEvent(event);
  return noErr;
}

void TestPumpEvents() {
  takePosted();
  EventRef event = nullptr;
  // At most kEventsPerRound: a window that never validates its update
  // region is owed updates for ever.
  for (int k = 0; k < kEventsPerRound && ReceiveNextEvent(0, nullptr, 0, true, &event) == noErr; ++k) {
    (void)SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
  }
}

bool TestPumpUntil(const std::function<bool()> &done) {
  for (int round = 0; round < kPumpRounds; ++round) {
    TestPumpEvents();
    if (done())
      return true;
    Sleep(10);
  }
  return false;
}

uint32_t TestPixel(WindowRef window, int x, int y) {
  std::unique_ptr<wintest::Canvas> canvas = capture(window);
  if (!canvas || x < 0 || y < 0 || x >= canvas->width() || y >= canvas->height())
    return 0xFFFFFFFFu;
  return wintest::rgbOf(canvas->at(x, y));
}

int TestCountInk(WindowRef window, const Rect &local, uint32_t background) {
  std::unique_ptr<wintest::Canvas> canvas = capture(window);
  if (!canvas)
    return 0;
  int n = 0;
  for (int y = std::max<int>(local.top, 0); y < std::min<int>(local.bottom, canvas->height()); ++y)
    for (int x = std::max<int>(local.left, 0); x < std::min<int>(local.right, canvas->width()); ++x) {
      n += wintest::rgbOf(canvas->at(x, y)) != background;
    }
  return n;
}

bool TestWritePicture(WindowRef window, const char *name) {
  std::unique_ptr<wintest::Canvas> canvas = capture(window);
  return canvas && canvas->writePng(TestPicturePath(name));
}

// Beside the test program (in the build folder), whatever folder a file
// dialog left current.
std::string TestPicturePath(const char *name) {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = length > 0 && length < sizeof path ? std::string(path, length) : std::string();
  const size_t slash = folder.find_last_of("\\/");
  folder = (slash == std::string::npos ? std::string(".") : folder.substr(0, slash)) + "\\pictures";
  (void)CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name + ".png";
}

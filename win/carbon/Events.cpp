// Events.cpp - the Win32 side of the classic event calls: the message pump, mouse and key translation, and the OS utilities.
//
// The pump dispatches pending Win32 messages; the window procedures it
// reaches post classic events through the translation here. A WM_PAINT the
// pump takes itself only moves Win32's invalid area into the window's
// update region (the event source reports it); the pump stops after that
// paint. Hot keys and the MDI system keys are translated before dispatch,
// and key messages of controls that must not see them go to the control's
// window instead.
//
// The OS utilities run on the one tick clock of the event cores: TickCount
// wraps at 2^32 and waits compare elapsed ticks.
//
// Divisions: state; the pump; mouse buttons and keys; mouse state; OS
// utilities.
#include "carbon/Events.h"

#include "win/carbon/CarbonPrivate.h"

#include "foundation/Memory.h"

#include <algorithm>
#include <cstring>

bool gVDRQuitSeen = false;
int gVDRPumpPainting = 0;
VDRMenuFilterProc gVDRMenuFilter = nullptr;

namespace {

// --- State ---------------------------------------------------------------------------------------

ACCEL *gAccelEntries = nullptr; // the hot keys, in a block of the layer's pool
int gAccelCount = 0;
bool gAccelRebuild = false;     // the table must be made again
HACCEL gAccelTable = nullptr;
bool gCtrlHeld = false;         // Ctrl was held at the last key-down
uintptr_t gLastKey = 0;         // (key code << 8) | character of the last key event, or 0

bool isKeyMessage(UINT msg) {
  switch (msg) {
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
  case WM_CHAR:
  case WM_DEADCHAR:
  case WM_SYSCHAR:
  case WM_SYSDEADCHAR:
    return true;
  default:
    return false;
  }
}

// Keys that post an event on their key-down without waiting for a character.
bool postsOnKeyDown(WPARAM vk) {
  return vk == VK_CLEAR || (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_DELETE ||
         vk == VK_HELP || (vk >= VK_F1 && vk <= VK_F24);
}

} // namespace

void VDRSetAcceleratorTable(const ACCEL *entries, int count) {
  if (gAccelEntries)
    MemFreePtr(gAccelEntries);
  gAccelEntries = nullptr;
  gAccelCount = 0;
  if (entries && count > 0 &&
      (gAccelEntries = reinterpret_cast<ACCEL *>(AllocPtr(nullptr, int32_t(count * sizeof(ACCEL)))))) {
    std::memcpy(gAccelEntries, entries, size_t(count) * sizeof(ACCEL));
    gAccelCount = count;
  }
  gAccelRebuild = true;
}

// --- The pump ---------------------------------------------------------------------------------------

Boolean VDRTranslateAccelerators(MSG *msg) {
  if (gAccelRebuild) {
    if (gAccelTable)
      DestroyAcceleratorTable(gAccelTable);
    gAccelTable = gAccelCount ? CreateAcceleratorTableA(gAccelEntries, gAccelCount) : nullptr;
    gAccelRebuild = false;
  }
  HWND client = VDRGetMDIClient(), frame = VDRGetFrameWindow();
  if (client && TranslateMDISysAccel(client, msg))
    return true;
  if (frame && gAccelTable && TranslateAcceleratorA(frame, gAccelTable, msg))
    return true;
  // Ctrl with a key other than a letter gives the key's plain character.
  bool clearCtrl = msg->message == WM_KEYDOWN && msg->wParam != VK_CONTROL &&
                   !(msg->wParam >= 'A' && msg->wParam <= 'Z') &&
                   (GetKeyState(VK_CONTROL) & 0x8000);
  BYTE keys[256];
  if (clearCtrl && GetKeyboardState(keys)) {
    BYTE plain[256];
    std::memcpy(plain, keys, sizeof plain);
    plain[VK_CONTROL] = plain[VK_LCONTROL] = plain[VK_RCONTROL] = 0;
    SetKeyboardState(plain);
    TranslateMessage(msg);
    SetKeyboardState(keys);
  } else {
    TranslateMessage(msg);
  }
  return false;
}

void VDRPumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (gVDRMenuFilter && gVDRMenuFilter(&msg))
      continue;
    if (msg.message == WM_PAINT) {
      if (VDRWindow *w = VDRGetWindowFromHWND(msg.hwnd); w && VDRLookupWindow(VDRWinRef(w))) {
        ++gVDRPumpPainting;
        DispatchMessageA(&msg);
        --gVDRPumpPainting;
        if (!VDRCollectUpdateRgn(VDRWinRef(w)))
          ValidateRect(msg.hwnd, nullptr);
        return;
      }
    }
    if (msg.message == WM_QUIT) {
      gVDRQuitSeen = true;
      continue;
    }
    if (VDRTranslateAccelerators(&msg))
      continue;
    if (isKeyMessage(msg.message)) {
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        gCtrlHeld = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
      else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        gCtrlHeld = false;
      // A control window passes keys with Ctrl held, and every key of a
      // control the layer does not run natively, to its window, whose
      // procedure posts the key event.
      if (VDRControl *c = VDRGetControlFromHWND(msg.hwnd); c && (gCtrlHeld || !VDRIsNativeControl(c)))
        if (HWND owner = GetAncestor(msg.hwnd, GA_PARENT))
          msg.hwnd = owner;
    }
    DispatchMessageA(&msg);
  }
}

// --- Mouse buttons and keys -------------------------------------------------------------------------

void VDRTranslateMouseButton(HWND hwnd, UINT msg) {
  uintptr_t button = 0;
  bool down = false;
  switch (msg) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_NCLBUTTONDOWN:
  case WM_NCLBUTTONDBLCLK:
    down = true;
    break;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONDBLCLK:
  case WM_NCRBUTTONDOWN:
  case WM_NCRBUTTONDBLCLK:
    button = 1, down = true;
    break;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONDBLCLK:
  case WM_NCMBUTTONDOWN:
  case WM_NCMBUTTONDBLCLK:
    button = 2, down = true;
    break;
  case WM_RBUTTONUP:
  case WM_NCRBUTTONUP:
    button = 1;
    break;
  case WM_MBUTTONUP:
  case WM_NCMBUTTONUP:
    button = 2;
    break;
  default:
    break;
  }
  if (down) {
    SetCapture(hwnd);
    (void)PostEvent(mouseDown, button);
  } else {
    ReleaseCapture();
    (void)PostEvent(mouseUp, button);
  }
}

void VDRTranslateKey(HWND, UINT msg, WPARAM wParam) {
  uintptr_t message;
  if (msg == WM_KEYDOWN) {
    if (!postsOnKeyDown(wParam))
      return;
    message = uintptr_t(wParam & 0xFF) << 8;
  } else if (msg == WM_CHAR) {
    uintptr_t ch = wParam & 0xFF;
    message = (uintptr_t(VkKeyScanA(char(ch)) & 0xFF) << 8) | ch;
  } else if (msg == WM_KEYUP) {
    if (gLastKey)
      (void)PostEvent(keyUp, gLastKey);
    gLastKey = 0;
    return;
  } else {
    return; // dead characters post nothing
  }
  (void)PostEvent(message == gLastKey ? autoKey : keyDown, message);
  gLastKey = message;
}

// --- Mouse state ---------------------------------------------------------------------------------------

Boolean Button(SInt16 button) {
  int vk = VK_MBUTTON;
  if (button != 2) {
    bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    vk = (button == 0) != swapped ? VK_LBUTTON : VK_RBUTTON;
  }
  return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

namespace {

void pumpMouseButtons() {
  if (HIWORD(GetQueueStatus(QS_MOUSEBUTTON)))
    VDRPumpMessages();
}

} // namespace

Boolean VDRStillDown(SInt16 button) {
  pumpMouseButtons();
  if (VDRFindQueuedEvent(mDownMask | mUpMask, nullptr, uintptr_t(button), false, false))
    return false;
  return Button(button);
}

Boolean StillDown(SInt16 button) { return VDRStillDown(button); }

Boolean WaitMouseUp(SInt16 button) {
  pumpMouseButtons();
  if (VDRFindQueuedEvent(mUpMask, nullptr, uintptr_t(button), false, true))
    return true;
  return !Button(button);
}

void VDRGetMouse32(Point32 *pt) {
  if (!pt)
    return;
  Point global;
  GetGlobalMouse(&global);
  *pt = Point32{global.v, global.h};
  VDRGlobalToLocal32(pt);
}

void GetMouse(Point *mouseLoc) {
  if (!mouseLoc)
    return;
  Point32 pt;
  VDRGetMouse32(&pt);
  *mouseLoc = Point{SInt16(pt.v), SInt16(pt.h)};
}

// --- OS utilities ----------------------------------------------------------------------------------------

void Delay(UInt32 numTicks, UInt32 *finalTicks) {
  UInt32 start = TickCount();
  // Elapsed ticks modulo 2^32, so that the wait survives the clock's wrap.
  while (UInt32(TickCount() - start) < numTicks) {
    UInt32 left = numTicks - UInt32(TickCount() - start);
    Sleep(DWORD(std::min<uint64_t>(uint64_t(left) * 100 / 6, 50)));
  }
  if (finalTicks)
    *finalTicks = TickCount();
}

namespace {

// Ticks of a system time in milliseconds. A caret set not to blink
// (INFINITE) blinks once a day, so that sums with the clock stay ahead of it.
constexpr UInt32 kNoBlinkTicks = 24 * 60 * 60 * 60;

UInt32 ticksOfMilliseconds(UINT ms) {
  return ms == INFINITE ? kNoBlinkTicks : UInt32(MulDiv(int(std::min<UINT>(ms, 0x7FFFFFFF)), 6, 100));
}

} // namespace

// GetDblTime, GetCaretTime: the user's double-click and caret blink times.
UInt32 GetDblTime() { return ticksOfMilliseconds(GetDoubleClickTime()); }

UInt32 GetCaretTime() { return ticksOfMilliseconds(GetCaretBlinkTime()); }

Boolean VDRIsKeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

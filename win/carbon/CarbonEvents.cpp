// CarbonEvents.cpp - the Windows program's platform under the shared event cores: clock, message wait and input state.
//
// The event clock is the performance counter in seconds. A wait sleeps in
// MsgWaitForMultipleObjectsEx until a message arrives or the time passes;
// handing input over dispatches the waiting messages, whose window
// procedures post classic events.
#include "carbon/core/CarbonCore.h"

#include "foundation/Memory.h"

#include <windows.h>

namespace {

EventTime counterSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / frequency;
}

// No limit (-1) is INFINITE as a DWORD.
void waitForInput(EventTime seconds) {
  DWORD ms = DWORD(VDRWaitMilliseconds(seconds));
  (void)MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// FIXME: the full message pump (menu filter, paints, accelerators, key
// redirection) belongs with the window procedures, which are not built yet;
// until then pending messages are simply dispatched.
void pumpInput() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT)
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void *allocBlock(size_t bytes) {
  return bytes > 0x7FFFFFFF ? nullptr : AllocPtr(nullptr, int32_t(bytes));
}

void freeBlock(void *block) { MemFreePtr(block); }

// FIXME: global coordinates are those of the main frame's MDI client, which
// does not exist yet; until then they are screen coordinates.
void getGlobalMouse(Point *where) {
  POINT pt = {0, 0};
  GetCursorPos(&pt);
  *where = {SInt16(pt.y), SInt16(pt.x)};
}

bool held(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

UInt32 keyModifiers() {
  UInt32 m = 0;
  if (held(VK_SHIFT))
    m |= shiftKey;
  if (held(VK_CAPITAL))
    m |= alphaLock;
  if (held(VK_MENU))
    m |= 0x2000;
  if (held(VK_CONTROL))
    m |= optionKey | controlKey;
  int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (!held(primary))
    m |= btnState;
  return m;
}

const CarbonHost kWindowsHost = {
    counterSeconds, // now
    waitForInput,   // waitForInput
    pumpInput,      // pumpInput
    allocBlock,     // allocBlock
    freeBlock,      // freeBlock
    getGlobalMouse, // getGlobalMouse
    keyModifiers,   // keyModifiers
    nullptr,        // windowHooks: set by the window manager when it starts
};

} // namespace

const CarbonHost &VDRPlatformHost() { return kWindowsHost; }

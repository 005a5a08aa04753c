// CarbonEvents.cpp - the stand-in's platform under the shared event cores: clock, wait and input state.
//
// The stand-in has no input devices: tests post input through the event
// calls and set the mouse and modifiers here. Its clock is the monotonic
// clock; a wait sleeps in poll(), so a signal ends it early. Tests switch
// to the driveable clock of the cores (VDRTestUseClock). What the Window
// Manager tells the cores comes from the window event layer's hooks
// (WindowEvents.cpp).
#include "carbon/core/CarbonTest.h"
#include "carbon/core/CarbonCore.h"

#include "standin/ToolboxPrivate.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

Point gMouse = {0, 0};
UInt32 gModifiers = btnState;

EventTime monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// poll() sleeps until the time-out, a signal, or a command on the
// automation socket (Automation.cpp).
void waitForInput(EventTime seconds) { standin::WaitServingAutomation(VDRWaitMilliseconds(seconds)); }

void getGlobalMouse(Point *where) { *where = gMouse; }

UInt32 keyModifiers() { return gModifiers; }

void *allocBlock(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

const CarbonHost kStandinHost = {
    monotonicSeconds, // now
    waitForInput,     // waitForInput
    nullptr,          // pumpInput: input is posted directly
    allocBlock,       // allocBlock
    std::free,        // freeBlock
    getGlobalMouse,   // getGlobalMouse
    keyModifiers,     // keyModifiers
    &standin::kWindowEventHooks, // windowHooks
};

} // namespace

const CarbonHost &VDRPlatformHost() { return kStandinHost; }

void StandinSetMouse(Point globalMouse) { gMouse = globalMouse; }

void StandinSetKeyModifiers(UInt32 modifiers) { gModifiers = modifiers; }

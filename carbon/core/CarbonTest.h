// CarbonTest.h - the test interface of the event cores: a clock that tests
// move, the wait counters and a fresh Event Manager. Both programs' tests
// use it; the programs themselves never call it.
#pragma once

#include "carbon/CarbonEvents.h"

/// Switches the event clock to a test clock that only VDRTestAdvanceClock
/// and the waits move (true), or back to the platform's clock. Under the
/// test clock a wait does not sleep: it moves the clock to the end of the
/// wait (the next timer or the time-out) and returns. A wait without any
/// limit calls the idle procedure instead, which posts input or ends the
/// loop; with no idle procedure such a wait stops the program with a
/// message rather than hang.
void VDRTestUseClock(bool on);
/// Moves the test clock forward by seconds.
void VDRTestAdvanceClock(EventTime seconds);
typedef void (*VDRTestIdleProc)(void *data);
/// Sets the procedure that unlimited test-clock waits call (null: none).
void VDRTestSetIdleProc(VDRTestIdleProc proc, void *data);

// What the event wait has been asked for since the last reset.
struct VDRTestWaitStats {
  long waits;             // waits for input
  long foreverWaits;      // waits with no limit (neither a time-out nor a timer)
  EventTime lastWaitSeconds; // the last wait's limit, negative for none
};
VDRTestWaitStats VDRTestGetWaitStats();
void VDRTestResetWaitStats();
/// A fresh Event Manager: empties both event queues, removes every timer
/// and every handler of the application and dispatcher targets, and ends
/// every loop record.
void VDRTestResetEvents();

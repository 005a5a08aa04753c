// Sound.cpp - the stand-in's alert sound: counted, not played.
#include "carbon/Sound.h"

#include "standin/ToolboxPrivate.h"

namespace {
int gBeeps = 0; // SysBeep calls since the reset
} // namespace

namespace standin {
void ResetSound() { gBeeps = 0; }
} // namespace standin

void SysBeep(SInt16 duration) {
  (void)duration;
  ++gBeeps;
}

int StandinBeepCount() { return gBeeps; }

// Sound.h - the alert sound.
#pragma once

#include "carbon/MacTypes.h"

/// Plays the alert sound (duration is ignored).
void SysBeep(SInt16 duration);

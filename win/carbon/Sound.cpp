// Sound.cpp - the Sound Manager's beep over the system's default sound.
#include "carbon/Sound.h"

#include <windows.h>

// SysBeep: the duration is the Mac's and has no meaning here.
void SysBeep(SInt16) { MessageBeep(MB_OK); }

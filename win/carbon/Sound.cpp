// Sound.cpp - the alert sound of the Windows layer: the system's default beep.
#include "carbon/Sound.h"

#include <windows.h>

void SysBeep(SInt16) { (void)MessageBeep(MB_OK); }

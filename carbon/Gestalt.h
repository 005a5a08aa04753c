// Gestalt.h - the Gestalt Manager: answers about the running system.
#pragma once

#include "carbon/MacTypes.h"

inline constexpr OSType gestaltSystemVersion = 0x73797376; // 'sysv': version as 0xMMmb
inline constexpr OSErr gestaltUndefSelectorErr = -5551;
inline constexpr SInt32 kMacOSXFirstSystemVersion = 0x1000; // 'sysv' of Mac OS X 10.0

/// Stores the answer to selector in *response; gestaltUndefSelectorErr for
/// a selector the system does not know.
OSErr Gestalt(OSType selector, SInt32 *response);

// --- Stand-in test interface ---------------------------------------------

/// Makes selector answer value from now on.
void StandinSetGestalt(OSType selector, SInt32 value);
/// Makes selector unknown (Gestalt fails for it).
void StandinRemoveGestalt(OSType selector);
/// Restores the stand-in's own answers ('sysv' 0x1049).
void StandinResetGestalt();

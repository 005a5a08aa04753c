// CarbonPrivate.h - declarations the managers of the Windows Carbon layer share among themselves.
//
// Nothing here is part of the Carbon-shaped interface (carbon/): these are
// the layer's own routines and records, named VDR..., that one manager's
// file offers another's. Divisions, one per manager: scrap and clipboard;
// cursors; menus; controls and their definitions.
#pragma once

#include "carbon/Controls.h"
#include "carbon/Menus.h"
#include "carbon/Scrap.h"

#include <windows.h>

// --- Scrap and clipboard (Scrap.cpp) -------------------------------------------------

// Scrap statuses of this layer (Win32 numbers).
inline constexpr OSStatus kVDRScrapNoFlavor = 1168;        // ERROR_NOT_FOUND: unlisted or absent
inline constexpr OSStatus kVDRScrapUnreadable = 1;         // listed, but its data cannot be read
inline constexpr OSStatus kVDRClipboardNotOpen = 1418;     // ERROR_CLIPBOARD_NOT_OPEN

/// The clipboard format of a scrap flavour; 0 for a flavour without one.
UINT VDRFlavorToClipboardFormat(ScrapFlavorType flavor);
/// Opens the clipboard, or counts one more nested open; a Win32 error after
/// six refused attempts.
OSStatus VDROpenClipboard();
/// Closes one open; kVDRClipboardNotOpen without one.
OSStatus VDRCloseClipboard();
/// The clipboard's sequence number, with the clipboard open.
UInt32 VDRGetClipboardSequence();

// --- Menus (Menus.cpp) ------------------------------------------------------------------

// --- Controls and their definitions (Controls.cpp) ------------------------------------

/// Adds a definition for the procIDs whose procID / 16 is id; a later
/// registration of an id wins.
void VDRRegisterControlDefinition(SInt16 id, ControlDefProcPtr definition);
/// The registered definition of id (procID / 16), or null.
ControlDefProcPtr VDRFindControlDefinition(SInt16 id);

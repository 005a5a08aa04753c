// PlatformHelpers.h - rounding multiply-divide, the Carbon event parameter tables and small Toolbox helpers.
//
// Shared by both programs: the drawing and scaling code divides with
// rounding through MulDiv16 and MulDiv32, and the Carbon event code finds a
// parameter's type and size in the two tables through TableLookup and reads
// many parameters at once with BulkGetEventParams. The rest are helpers of
// the Mac program (PlatformHelpersMac.cpp) that several framework modules
// share: the system version, screens, the menu bar's menus, purgeable
// resources, custom controls, file references in Apple event descriptors,
// running processes and pixel maps; the Windows Carbon layer gives its own
// versions of those.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/CarbonEvents.h"
#include "carbon/Controls.h"
#include "carbon/Resources.h"
#include "carbon/ToolboxUtils.h"

struct AEDesc;
struct FSRef;
struct ProcessInfoRec;

/// One {key, value} pair of a table sorted by key (unsigned), for TableLookup.
struct LookupPair {
  uint32_t key;   // four-character code the table is searched by
  uint32_t value; // what the key stands for
};

/// a × b / c rounded, halves away from zero for positive b and c:
/// (|a| × b + c / 2) / c in integers, with a's sign put back and the result
/// cut to 16 bits (c / 2 halves c as unsigned). 0 when c is 0.
int16_t MulDiv16(int16_t a, int16_t b, int16_t c);
/// The same for 32 bits with c unsigned, truncated toward zero;
/// 0x80000000 when the result lies outside the signed 32-bit range, 0 when c
/// is 0.
int32_t MulDiv32(int32_t a, int32_t b, uint32_t c);
/// The value paired with key in table, count pairs sorted by key (binary
/// search, unsigned compare); 0 when the key is absent.
uint32_t TableLookup(const LookupPair *table, int32_t count, uint32_t key);

inline constexpr int32_t kParamNamesCount = 48;
inline constexpr int32_t kTypeSizesCount = 28;
/// Carbon event parameter name -> the parameter's type, sorted by name.
extern const LookupPair gParamNamesTable[kParamNamesCount];
/// Parameter type -> the parameter's size in bytes, sorted by type. Types
/// that hold a pointer (windows, controls, menus, regions, events, ports,
/// and the command record with its menu) have their size in this program.
extern const LookupPair gTypeSizesTable[kTypeSizesCount];

/// Reads many parameters of event in one call. When directType and
/// directBuffer are given, the direct object ('----') of that type first;
/// then, for every (EventParamName name, void *buffer) pair up to a 0 name,
/// the parameter with its type from gParamNamesTable and its size from
/// gTypeSizesTable. A parameter the event lacks is zero-filled in its
/// buffer. Answers the last status (eventParameterNotFoundErr for a missing
/// last parameter; the parameter status for a name the table does not know).
OSStatus BulkGetEventParams(EventRef event, EventParamType directType, void *directBuffer, ...);

// --- Mac program helpers (the Windows Carbon layer gives its own) -------------------------

/// *version (optional) = Gestalt 'sysv' in BCD (0x1040 is 10.4); *isClassic
/// (optional) true only below 10.0 when Gestalt 'bbox' has bit 0. The value
/// is read once and kept. A missing selector counts as success (version 0).
OSErr GetMacOSVersion(UInt32 *version, Boolean *isClassic);
/// Test seam: the next GetMacOSVersion asks Gestalt again.
void ForgetMacOSVersion();
/// The top-left of the port's bounds.
void GetPortOrigin(CGrafPtr port, Point32 *origin);
/// Disposes of a pixel map but not of the colour table it shares: it gets a
/// fresh standard table (GetCTable(33)) first.
void DisposePixMapExceptTable(PixMapHandle pixMap);
/// GetResource, loaded again when its data were purged; null when missing.
Handle GetLoadedResource(ResType type, ResID id);
/// The menus of the current menu bar: their count, and the menu at index
/// (0-based; null beyond the last).
SInt16 CountBarMenus();
MenuRef GetIndexedMenu(SInt16 index);
/// The main screen's bounds; unless full, without the menu bar at the top.
void GetMainScreenBounds(Boolean full, Rect *rect);
/// The main screen's pixel depth; colour when it is above 3.
SInt16 GetMainScreenDepth();
Boolean IsMainScreenColor();
/// A control of the custom definition defProc (Mac OS 8.5 or later), or
/// null. An invisible control is made without drawing anything.
ControlRef NewCustomControl(WindowRef window, const Rect *bounds, ConstStr255Param title,
                            Boolean visible, SInt16 value, SInt16 minimum, SInt16 maximum,
                            SRefCon refCon, ControlDefUPP defProc);
/// The FSRef a descriptor carries (typeFSRef, or coerced to it): ref, or
/// null with *ref zeroed.
FSRef *ExtractFSRefFromAEDesc(const AEDesc *desc, FSRef *ref);
/// The running process whose signature is creator (of type 'FNDR' for the
/// Finder's 'MACS', else 'APPL'): noErr with *info filled, or the walk's
/// error with *info zeroed.
OSErr GetProcessWithSignature(OSType creator, ProcessInfoRec *info);

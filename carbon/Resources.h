// Resources.h - the Resource Manager: typed, numbered resources of the program's resource file.
//
// A resource is reached through a Memory Manager handle (carbon/MacMemory.h),
// marked as a resource's: GetHandleSize, SetHandleSize, HLock and HPurge
// work on it, DisposeHandle does not (ReleaseResource frees it). The
// Resource Manager gives out one handle per resource and keeps it until
// ReleaseResource; a purgeable resource may lose its data (the handle
// becomes empty: its master pointer null) until LoadResource reads it
// again. Every call leaves its result in ResError.
//
// Resource files form a chain: the program's resource file above the system
// file. GetResource searches from the current file (UseResFile) down the
// chain; the Get1 calls look in the current file only.
#pragma once

#include "carbon/MacMemory.h"
#include "carbon/MacTypes.h"

#include <cstdint>
#include <span>

typedef SInt16 ResID;
typedef SInt16 ResFileRefNum;
typedef SInt16 ResourceCount;
typedef SInt16 ResourceIndex;
typedef StringPtr *StringHandle; // a handle to a length-byte string

inline constexpr OSErr resNotFound = -192;  // no such resource, or not a resource handle
inline constexpr OSErr resFNotFound = -193; // no such resource file

inline constexpr ResType kStringListResType = 0x53545223; // 'STR#'
inline constexpr ResType kStringResType = 0x53545220;     // 'STR '

inline constexpr ResFileRefNum kSystemResFile = 0; // the system file, at the bottom of the chain

/// The resource of type and id, searched from the current file down the
/// chain; loaded unless SetResLoad(false). Null with resNotFound when absent.
Handle GetResource(ResType type, ResID id);
/// As GetResource, in the current file only.
Handle Get1Resource(ResType type, ResID id);
/// Item index (1-based) of the 'STR#' resource listID as a length-byte string;
/// an empty string when the list or the item is missing.
void GetIndString(Str255 text, ResID listID, int16_t index);
/// The 'STR ' resource id (a length-byte string), or null.
StringHandle GetString(ResID id);
/// Reads the data of a resource handle whose data was purged or not loaded.
void LoadResource(Handle h);
/// Frees a resource handle and its data; a later GetResource gives a new one.
void ReleaseResource(Handle h);
/// The result of the last Resource Manager call.
OSErr ResError();
ResFileRefNum CurResFile();
/// Makes file the current resource file; resFNotFound for an unknown file.
void UseResFile(ResFileRefNum file);
/// The file that a resource handle comes from, -1 for another handle.
ResFileRefNum HomeResFile(Handle h);
/// The length of the resource's data in its file, -1 for another handle.
int32_t GetResourceSizeOnDisk(Handle h);
/// The number, type and name (length-byte) of a resource; each output optional.
void GetResInfo(Handle h, ResID *id, ResType *type, Str255 name);
/// The number of resources of type in the current file.
ResourceCount Count1Resources(ResType type);
/// The index-th (1-based) resource of type in the current file, or null.
Handle Get1IndResource(ResType type, ResourceIndex index);
/// With load false, GetResource gives handles without data (null master
/// pointer) until LoadResource.
void SetResLoad(Boolean load);

// --- Stand-in test interface ---------------------------------------------

/// The program's resource file (the file current at start).
inline constexpr ResFileRefNum kStandinAppResFile = 1;

/// Adds a resource to the program's resource file, or replaces the data and
/// name of the one of that type and id (its handle, if given out, stays valid
/// and reads the new data at the next GetResource or LoadResource).
void StandinAddResource(ResType type, ResID id, std::span<const uint8_t> data,
                        const char *name = nullptr);
/// Removes a resource from the program's resource file; its handle becomes
/// invalid.
void StandinRemoveResource(ResType type, ResID id);
/// Purges every purgeable resource's data, as memory pressure would
/// (StandinPurgeMemory: other purgeable handles are emptied too).
void StandinPurgeResources();
/// Makes image (in the format rescomp writes) the program's resource file in
/// place of its own resources. A damaged image leaves the file empty and
/// answers false.
bool StandinUseResourceImage(std::span<const uint8_t> image);
/// Back to the program's own resources: handles given out become invalid,
/// the program's file is current and loading is on.
void StandinResetResources();

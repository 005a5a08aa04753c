// StandinFiles.h - test interface of the stand-in's files, folders and clock.
//
// The stand-in File Manager serves host folders as volumes. By default there
// is one volume, "Disk", whose root is the host's "/". Tests mount private
// folders as volumes, lock them, move the special folders and inject faults;
// StandinResetFiles puts everything back.
#pragma once

#include "carbon/Files.h"

/// Mounts the host folder root (it must exist) as the volume name (UTF-8).
/// A volume of that name (ignoring case) is unmounted first: FSRefs into it
/// go stale. Answers the new volume's reference number, or 0 on failure.
FSVolumeRefNum StandinAddVolume(const char *name, const char *root);
/// Unmounts a volume by name; false when there is none.
bool StandinRemoveVolume(const char *name);
/// Sets a volume's lock flags (hardware: read-only medium; software: locked
/// by the user). Every change to a locked volume fails.
bool StandinSetLocked(const char *name, bool hardware, bool software);
/// Says whether a volume supports deny modes (the default) or not.
bool StandinSetOpenDeny(const char *name, bool supported);
/// Where FSFindFolder finds the preferences folder: domain kUserDomain
/// (default $HOME/Library/Preferences) or any other domain (default
/// /Library/Preferences). A null path restores the default.
void StandinSetPreferencesFolder(FSVolumeRefNum domain, const char *path);
/// The host path GetProcessBundleLocation answers (null: the executable).
void StandinSetBundleLocation(const char *path);
/// Keeps Finder information and creation dates in memory instead of the
/// file's extended attribute, as on a host file system without them.
void StandinSetExtendedAttributes(bool enabled);
/// Makes the next call of the named entry point fail with err (noErr
/// switches it off). Entry points that can fail so: FSFlushFork,
/// FSWriteFork, FSSetForkSize, FSExchangeObjects.
void StandinFailNextCall(const char *call, OSErr err);
/// Makes the n-th call from now (n >= 1) of the named entry point fail with
/// err, once; noErr or n = 0 switches it off.
void StandinFailNthCall(const char *call, int n, OSErr err);
/// Forks open now (leak checks).
int StandinCountOpenForks();
/// Restores the default volumes, folders, bundle and switches.
void StandinResetFiles();

/// Fixes the local time zone's offset from GMT (seconds east) instead of the
/// host's; restored by StandinUseHostTimeZone.
void StandinSetTimeZoneOffset(int32_t secondsEast);
void StandinUseHostTimeZone();
/// How often CFTimeZoneGetSecondsFromGMT was asked.
int StandinCountTimeZoneQueries();

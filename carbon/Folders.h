// Folders.h - the Folder Manager: special folders by domain and type.
#pragma once

#include "carbon/Files.h"

// Domains (passed as the vRefNum of FSFindFolder).
enum : FSVolumeRefNum {
  kOnSystemDisk = -32768, // the system disk's folders
  kSystemDomain = -32766,
  kLocalDomain = -32764,
  kUserDomain = -32763, // the current user's folders
};

inline constexpr Boolean kCreateFolder = true;
inline constexpr Boolean kDontCreateFolder = false;

// Folder types.
inline constexpr OSType kPreferencesFolderType = 0x70726566; // 'pref'

/// The folder of folderType in the domain vRefNum, created when createFolder
/// is set and it is missing (fnfErr otherwise).
OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder,
                   FSRef *foundRef);

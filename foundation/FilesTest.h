// FilesTest.h - test hooks of the Windows files layer: the table of the
// system calls it changes files through, which a test replaces to make a
// call fail, and its index of folder names.
#pragma once

#include "foundation/VXTypes.h"

#if VX_WINDOWS
#include <windows.h>

// One slot a system call; the files layer makes every call of these kinds
// through the table.
struct FilesSystemCalls {
  decltype(&::CreateFileA) createFile;             // opening and creating files
  decltype(&::WriteFile) writeFile;                // writing
  decltype(&::SetEndOfFile) setEndOfFile;          // sizing
  decltype(&::FlushFileBuffers) flushFileBuffers;  // flushing
  decltype(&::CloseHandle) closeHandle;            // closing an open file
  decltype(&::MoveFileExA) moveFile;               // putting a file in another's place
  decltype(&::DeleteFileA) deleteFile;             // deleting
  decltype(&::CreateDirectoryA) createDirectory;   // making folders
};

/// The live table: a test saves it, replaces slots, and puts it back.
FilesSystemCalls *GetFilesSystemCalls();
/// Drops the index of folder names, so that the next use of each folder
/// reads it afresh.
void ForgetFilesIndex();
/// How many times the index has read a folder whole (so that a test can tell
/// that a look-up did not).
int CountFilesIndexReads();
#endif

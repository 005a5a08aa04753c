// MacErrors.h - the platform's status numbers (OSErr and OSStatus values).
#pragma once

#include "carbon/MacTypes.h"

enum : OSErr {
  // General.
  paramErr = -50,        // a parameter is wrong
  memFullErr = -108,     // not enough memory
  userCanceledErr = -128, // cancelled

  // Memory Manager.
  nilHandleErr = -109, // a null or empty handle
  memWZErr = -111,     // not a live Memory Manager handle
  memPurErr = -112,    // a locked handle cannot be emptied

  // File Manager.
  dirFulErr = -33,      // folder full
  dskFulErr = -34,      // disk full
  nsvErr = -35,         // no such volume
  ioErr = -36,          // input/output error
  bdNamErr = -37,       // bad name
  fnOpnErr = -38,       // file not open
  eofErr = -39,         // end of file
  posErr = -40,         // position before the start of the file
  tmfoErr = -42,        // too many files open
  fnfErr = -43,         // not found
  wPrErr = -44,         // volume locked by hardware
  fLckdErr = -45,       // file locked
  vLckdErr = -46,       // volume locked by software
  fBsyErr = -47,        // file busy, or folder not empty
  dupFNErr = -48,       // an item of that name exists
  opWrErr = -49,        // already open for writing
  rfNumErr = -51,       // bad fork reference number
  permErr = -54,        // permission denied
  wrPermErr = -61,      // fork not opened for writing
  dirNFErr = -120,      // folder not found
  diffVolErr = -1303,   // items on different volumes
  notAFileErr = -1302,  // the item is a folder
  errFSBadFSRef = -1401,     // not a valid FSRef
  errFSForkNotFound = -1409, // no such fork
  errFSNoMoreItems = -1417,  // an iterator is at its end
  errFSRefsDifferent = -1420, // two FSRefs name different items

  // Process Manager.
  procNotFound = -600, // no such process
};

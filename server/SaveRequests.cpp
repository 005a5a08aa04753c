// SaveRequests.cpp - saving files and writing them sequentially: opening the
// host file, collecting the client's blocks, and storing them through the
// saver that the host file type calls for.
//
//   FREE -> OPEN      [OpenOutputRequest: data handle, type mask, addresses]
//   OPEN -> PENDING   ["W" or "w" of size > 0: the block waits in the buffer]
//   PENDING -> PENDING ["W": the waiting block joins the data first; "w":
//                       the new block replaces it]
//   OPEN, PENDING -> FREE  ["W" of size 0: the data is stored, then 00 00 is
//                           answered; or the data handle cannot grow]
//   OPEN, PENDING -> OPEN  ["W" or "w" of size 0 whose store fails: the
//                           checksum mismatch is answered, the data kept]
// Nothing reaches the host file before the empty block but the empty file
// made at the open; the savers write through a temporary file, so a failed
// store leaves the old file as it was, and the client never hears success
// for data that was not stored.
#include "server/Requests.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Strings.h"
#include "server/Basic.h"
#include "server/CassetteImage.h"
#include "server/CassetteRecording.h"
#include "server/DirPaths.h"

#include <cstring>

const FileTypeEntry gSaveFileTypesTable[kSaveFileTypeCount] = {
    {".aif", kRecordingTypes, 0, nullptr, SaveAudioFile},
    {".wav", kRecordingTypes, 0, nullptr, SaveAudioFile},
    {".cas", kCassetteTypes, 0, nullptr, SaveCASFile},
    {".c10", kC10Types, 0, nullptr, SaveCASFile},
    {".bas", kFileTypeBasic, 0, nullptr, SaveBasicTextFile},
    {".bin", kFileTypeMachineCode, 0, nullptr, SaveRawFile},
    {".ary", kFileTypeArray, 0, nullptr, SaveCASFile},
    {".gra", kFileTypeGraphics, 0, nullptr, SaveRawFile},
    {".dat", kDataTypes, 0, nullptr, SaveRawFile},
};

namespace {

// The extension a name without one gets, by the mode byte.
const char *defaultExtension(uint8_t mode) {
  switch (mode) {
  case kTypeCodeBasic:
    return ".bas";
  case kTypeCodeMachineCode:
    return ".bin";
  case kTypeCodeArray:
    return ".ary";
  case kTypeCodeGraphics:
    return ".gra";
  default:
    return ".dat";
  }
}

// Proves that the file can be written without touching it: opening it for
// writing meets a locked file or volume and a file open for writing
// elsewhere. Nothing is written, so the old file stays as it is whatever
// happens; the store itself reports what only writing can find (a full
// disk).
VXErrorCode testWritable(const FileSpec *spec) {
  FileRef ref = kNoFileRef;
  if (VXErrorCode err = OpenDataFile(spec, false, &ref); err != noErr)
    return err;
  return CloseAndOrFlushDataFile(ref, true, false);
}

// Makes the FCB's file ready for the save: refuses a folder of that name,
// creates a missing file empty, and proves it writable.
VXErrorCode prepareHostFile(FileSpec *spec) {
  bool isFolder = false;
  if (VXFileExists(spec, &isFolder)) {
    // Saving over a folder would replace it: refused.
    if (isFolder)
      return kStatusParam;
  } else if (VXErrorCode err = CreateDataFile(spec, nullptr, "TEXT", true); err != noErr) {
    return err;
  }
  return testWritable(spec);
}

// The saver for the FCB's type mask: the row of the saved extension when it
// fits the mask, else the last row that fits.
FileSaverProc chooseSaver(const FCB *fcb) {
  FileSaverProc saver = nullptr;
  for (const FileTypeEntry &row : gSaveFileTypesTable) {
    if (!(row.typeMask & fcb->saveTypes))
      continue;
    saver = row.saver;
    if (SameExtension(row.extension, fcb->savedExtension))
      break;
  }
  return saver;
}

// Writes the collected data to the host file. A failure is logged; the FCB
// keeps its data either way, and the caller closes it once it is stored.
VXErrorCode storeFile(ServerEngine *engine, FCB *fcb) {
  int32_t size = SizeOfHandle(fcb->data);
  if (size < 0)
    size = 0;
  uint8_t fileType, append;
  uint16_t sizeOrLoad;
  if (fcb->saveTypes & kFileTypeOutput) {
    fileType = kTypeCodeData;
    append = fcb->saveTypes == kFileTypeAppend;
    sizeOrLoad = uint16_t(size);
  } else {
    fileType = GetTypeCodeFromMask(fcb->saveTypes);
    append = 0;
    sizeOrLoad = fileType == kTypeCodeMachineCode ? fcb->next : uint16_t(size);
  }
  FileSaverProc saver = chooseSaver(fcb);
  VXErrorCode err = saver ? saver(fcb, fileType, append, sizeOrLoad, fcb->exec) : kStatusParam;
  if (err != noErr)
    LogErrorLine(engine, "  ERROR storing host file:  ", err);
  return err;
}

} // namespace

uint8_t SaveOpenErrorStatus(VXErrorCode err) {
  if (err == noErr)
    return kClientStatusOK;
  if (IsStatusIn(err, kSaveLockedStatuses))
    return kClientStatusLocked;
  if (IsStatusIn(err, kSaveBusyStatuses))
    return kClientStatusBusy;
  return kClientStatusError;
}

VXErrorCode OpenOutputRequest(ServerEngine *engine, const Request *request, const char *name) {
  uint8_t mode = request->bytes[kRequestMode];
  uint8_t fileNumber = GetFileNumberFromMode(mode);
  if (fileNumber != 0)
    LogOut(engine, "Open \"%s\" for %s as #%d", name,
           GetFileTypeMaskFromMode(mode) == kFileTypeAppend ? "Appending" : "Output", int(fileNumber));
  else
    LogOut(engine, "Open \"%s\" for Saving  (Mode=%02X)", name, unsigned(mode));

  FCB *fcb = GetFCB(engine, fileNumber);
  CloseFCB(fcb);
  if (request->bytes[kRequestLetter] == kRequestSaveFile) {
    fcb->next = RequestWord(request, kRequestLoad);
    fcb->exec = RequestWord(request, kRequestExec);
  }
  fcb->data = AllocHandle(nullptr, 0);

  uint8_t status = kClientStatusOK;
  uint8_t locked = 0;
  if (!fcb->data) {
    status = kClientStatusError;
  } else if (!BuildFileSpec(name, engine->directories, &fcb->file, &locked)) {
    status = kClientStatusBadSavePath;
  } else if (locked) {
    status = kClientStatusLocked;
  } else {
    FileSpec *spec = &fcb->file;
    const char *extension = defaultExtension(mode);
    if (!std::strchr(spec->name, '.')) {
      if (std::strlen(spec->name) + std::strlen(extension) >= sizeof spec->name)
        status = kClientStatusBadSavePath;
      else
        std::strcat(spec->name, extension);
    }
    if (status == kClientStatusOK) {
      // An existing file is saved over under its own spelling.
      MatchHostName(spec);
      status = SaveOpenErrorStatus(prepareHostFile(spec));
    }
    if (status == kClientStatusOK) {
      fcb->saveTypes = GetFileTypeMaskFromMode(mode);
      StrNCpy(fcb->savedExtension, std::strrchr(spec->name, '.'), int16_t(kSavedExtensionSize - 1));
    }
  }
  LogOut(engine, "  (Status=%d)" VX_LINE_END, int(status));
  if (status == kClientStatusOK) {
    LogFileHostPath(engine, &fcb->file);
  } else {
    CloseFCB(fcb);
  }
  return PortWrite(&engine->port, &status, 1);
}

VXErrorCode WriteBlockRequest(ServerEngine *engine, const Request *request) {
  FCB *fcb = GetFCB(engine, request->bytes[kRequestCount]);
  uint16_t size = RequestWord(request, kRequestBlockSize);
  if (!fcb || !fcb->data || fcb->saveTypes == 0 || size > kBlockSize)
    return PortFlush(&engine->port);
  bool rewrite = request->bytes[kRequestLetter] == kRequestRewriteBlock;
  if (!rewrite && fcb->size > 0) {
    if (!AppendHandle(fcb->data, fcb->buffer, fcb->size)) {
      // Without room for the data the save cannot succeed: the client gets
      // no checksum and gives up, rather than believing the file was stored.
      LogErrorLine(engine, "  ERROR storing host file:  ", kStatusNoMemory);
      CloseFCB(fcb);
      return PortFlush(&engine->port);
    }
    fcb->size = 0;
  }
  VXErrorCode readErr = PortRead(&engine->port, fcb->buffer, size);
  VXErrorCode lineErr = PortFlush(&engine->port);
  uint16_t checksum = CalcChecksum16(fcb->buffer, size);
  fcb->size = size;
  int fileNumber = request->bytes[kRequestCount];
  if (readErr == noErr) {
    const char *verb = rewrite ? "Retry w" : "W";
    if (fileNumber != 0)
      LogOut(engine, "%srite block to #%d  (Size=%d)  (Checksum=$%04X)" VX_LINE_END, verb, fileNumber,
             int(size), unsigned(checksum));
    else
      LogOut(engine, "  %srite block  (Size=%d)  (Checksum=$%04X)" VX_LINE_END, verb, int(size),
             unsigned(checksum));
  } else {
    checksum ^= kChecksumMismatch;
  }
  // The empty block stores the file before it is answered: the client hears
  // 00 00 only for a file that is stored. A failed store is answered as a
  // damaged block, the client's signal to send it again, and the FCB keeps
  // its data, so that the "w" of size 0 tries the store once more.
  bool stored = false;
  if (readErr == noErr && size == 0) {
    stored = storeFile(engine, fcb) == noErr;
    if (!stored)
      checksum ^= kChecksumMismatch;
  }
  uint8_t reply[2];
  WriteBE16(reply, checksum);
  VXErrorCode replyErr = PortWrite(&engine->port, reply, sizeof reply);
  if (stored)
    CloseFCB(fcb);
  return replyErr != noErr ? replyErr : lineErr;
}

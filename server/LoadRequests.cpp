// LoadRequests.cpp - loading files and reading them sequentially: choosing
// how a host file is read, building its provider chain, and handing it out
// in blocks of up to 1024 bytes.
//
// An FCB opened here lives until "N" reaches the end of its file, its number
// is opened again, or the engine closes it. Each block takes its address
// from the FCB's next address, which then moves past the block (the segment
// reader sets it for machine code), so the final empty block carries the
// end of the data, or the exec address of machine code.
#include "server/Requests.h"

#include "foundation/ByteOrder.h"
#include "foundation/Strings.h"
#include "server/Basic.h"
#include "server/CassetteImage.h"
#include "server/CassetteRecording.h"
#include "server/DirPaths.h"

#include <cstring>

const FileTypeEntry gFileTypesTable[kFileTypeCount] = {
    {".bas", kFileTypeBasic, 0, OpenRawFileProvider, nullptr},
    {".bin", kFileTypeMachineCode, 0, OpenRawFileProvider, nullptr},
    {".dat", kDataTypes, 0, OpenRawFileProvider, nullptr},
    {".ary", kFileTypeArray, 0, OpenCASProvider, nullptr},
    {".gra", kFileTypeGraphics, 0, OpenRawFileProvider, nullptr},
    {".c10", kC10Types, 0, OpenCASProvider, nullptr},
    {".wav", kRecordingTypes, 0, OpenAudioProvider, nullptr},
    {".cas", kCassetteTypes, 0, OpenCASProvider, nullptr},
    {".aif", kRecordingTypes, 0, OpenAudioProvider, nullptr},
    {"", kFileTypeBasic, 0, OpenRawFileProvider, nullptr},
    {"", kFileTypeMachineCode, 0, OpenRawFileProvider, nullptr},
    {"", kFileTypeArray, 0, OpenCASProvider, nullptr},
    {"", kFileTypeGraphics, 0, OpenRawFileProvider, nullptr},
    {"", kDataTypes, 0, OpenRawFileProvider, nullptr},
};

namespace {

constexpr uint8_t kInputMode = kModeSequential; // the effective mode of every sequential input
constexpr int32_t kInputBlockSize = 256;   // blocks of sequential text input

bool fileExists(const FileSpec *spec) {
  bool isFolder = false;
  return VXFileExists(spec, &isFolder) && !isFolder;
}

// Picks the opener of the FCB's file for the requested types. An existing
// file is read by the row of its extension, else by the last row that fits
// the types; a name without extension that does not exist is looked for
// with each fitting row's extension in turn, and the FCB's file keeps the
// name found. Null when no file or row fits.
FileOpenerProc chooseOpener(FCB *fcb, FileTypeMask mask) {
  FileSpec *spec = &fcb->file;
  const char *dot = std::strrchr(spec->name, '.');
  bool exists = fileExists(spec);
  if (dot && !exists)
    return nullptr;
  if (exists) {
    FileOpenerProc opener = nullptr;
    for (const FileTypeEntry &row : gFileTypesTable) {
      if (dot && SameExtension(row.extension, dot))
        return row.opener;
      if (row.typeMask & mask)
        opener = row.opener;
    }
    return opener;
  }
  size_t base = std::strlen(spec->name);
  for (const FileTypeEntry &row : gFileTypesTable) {
    if (!(row.typeMask & mask))
      continue;
    size_t extLength = std::strlen(row.extension);
    if (base + extLength >= sizeof spec->name)
      continue;
    std::memcpy(spec->name + base, row.extension, extLength + 1);
    if (fileExists(spec))
      return row.opener;
  }
  spec->name[base] = 0;
  return nullptr;
}

// Adds the providers above the opener's that the file's kind needs in the
// effective mode; kClientStatusWrongKind for a kind the mode cannot take.
uint8_t attachChain(FCB *fcb, FileKind kind, uint8_t mode) {
  VXErrorCode err = noErr;
  bool input = mode == kInputMode;
  if (kind == kFileKindTokenisedBasic && mode == kTypeCodeBasic) {
    err = AttachBlockProvider(fcb, kBlockSize);
  } else if ((kind == kFileKindBasicText || kind == kFileKindData) && input) {
    err = AttachBlockProvider(fcb, kInputBlockSize);
  } else if ((kind == kFileKindBasicText || kind == kFileKindData) && mode == kTypeCodeBasic) {
    err = AttachCrunchProvider(fcb);
    if (err == noErr)
      err = AttachBlockProvider(fcb, kBlockSize);
  } else if (kind == kFileKindMachineCode && mode == kTypeCodeMachineCode) {
    err = AttachBlockProvider(fcb, kBlockSize);
    if (err == noErr)
      err = AttachSegFileProvider(fcb);
  } else if ((kind == kFileKindArray && mode == kTypeCodeArray) ||
             (kind == kFileKindGraphics && mode == kTypeCodeGraphics)) {
    err = AttachBlockProvider(fcb, kBlockSize);
  } else {
    return kClientStatusWrongKind;
  }
  return err == noErr ? kClientStatusOK : kClientStatusError;
}

VXErrorCode replyHeader(ServerEngine *engine, uint16_t address, uint16_t size, uint16_t checksum) {
  uint8_t header[6];
  WriteBE16(header, address);
  WriteBE16(header + 2, size);
  WriteBE16(header + 4, checksum);
  return PortWrite(&engine->port, header, sizeof header);
}

void logBlock(ServerEngine *engine, const FCB *fcb) {
  if (fcb->size > 0)
    LogOut(engine, "(Size=%d)  (Address=$%04X)  (Checksum=$%04X)" VX_LINE_END, int(fcb->size),
           unsigned(fcb->address), unsigned(fcb->checksum));
  else
    LogOut(engine, "(EOF)" VX_LINE_END);
}

} // namespace

uint8_t OpenerErrorStatus(VXErrorCode err) {
  if (IsStatusIn(err, kReadBusyStatuses))
    return kClientStatusBusy;
  // Cassette images and recordings are checked as they are opened.
  if (err == kVXErrDamagedFile)
    return kClientStatusDamaged;
  return kClientStatusWrongKind;
}

uint8_t OpenRead(ServerEngine *engine, const Request *request, const char *name, FCB **opened) {
  *opened = nullptr;
  uint8_t mode = request->bytes[kRequestMode];
  uint8_t fileNumber = GetFileNumberFromMode(mode);
  if (fileNumber != 0) {
    LogOut(engine, "Open \"%s\" for Input as #%d", name, int(fileNumber));
    mode = kInputMode;
  } else {
    LogOut(engine, "Open \"%s\" for Loading  (Mode=%02X)", name, unsigned(mode));
  }
  FCB *fcb = GetFCB(engine, fileNumber);
  CloseFCB(fcb);

  uint8_t status = kClientStatusOK;
  FileOpenerProc opener = nullptr;
  if (!BuildFileSpec(name, engine->directories, &fcb->file, nullptr) ||
      !(opener = chooseOpener(fcb, GetFileTypeMaskFromMode(mode)))) {
    status = kClientStatusNotFound;
  } else {
    MatchHostName(&fcb->file);
    // The opener of a sequential input sees the data type.
    fcb->mode = (mode & kModeAccessMask) ? kTypeCodeData : mode;
    FileKind kind = 0;
    VXErrorCode err = opener(&fcb->file, fcb, &kind);
    if (err != noErr)
      status = OpenerErrorStatus(err);
    else
      status = attachChain(fcb, kind, (mode & kModeAccessMask) ? kInputMode : mode);
  }
  LogOut(engine, "  (Status=%d)" VX_LINE_END, int(status));
  if (status != kClientStatusOK) {
    CloseFCB(fcb);
    return status;
  }
  *opened = fcb;
  return status;
}

uint8_t PrepNextBlock(FCB *fcb) {
  fcb->address = 0;
  fcb->size = 0;
  fcb->checksum = 0;
  fcb->conversionError = 0;
  int32_t got = 0;
  VXErrorCode err = fcb->provider->get(fcb->provider, fcb->buffer, kBlockSize, &got);
  uint8_t status;
  if (fcb->conversionError != 0) {
    // The empty block that ends a failed conversion carries its reason.
    status = fcb->conversionError;
  } else if ((err == noErr || err == kStatusEndOfFile) && got >= 0 && got <= kBlockSize) {
    fcb->address = fcb->next;
    fcb->size = uint16_t(got);
    fcb->checksum = CalcChecksum16(fcb->buffer, got);
    fcb->next = uint16_t(fcb->next + got);
    return kClientStatusOK;
  } else {
    status = err == kVXErrDamagedFile ? kClientStatusDamaged : kClientStatusError;
  }
  fcb->checksum = status;
  return status;
}

VXErrorCode LoadFileRequest(ServerEngine *engine, const Request *request, const char *name) {
  FCB *fcb = nullptr;
  uint8_t status = OpenRead(engine, request, name, &fcb);
  if (fcb) {
    LogFileHostPath(engine, &fcb->file);
    LogOut(engine, "  Prepare Block  ");
    status = PrepNextBlock(fcb);
    if (status == kClientStatusOK) {
      VXErrorCode err = replyHeader(engine, fcb->address, fcb->size, fcb->checksum);
      logBlock(engine, fcb);
      return err;
    }
    LogOut(engine, "(Error=%d)" VX_LINE_END, int(status));
  }
  return replyHeader(engine, 0, 0, status);
}

VXErrorCode OpenInputRequest(ServerEngine *engine, const Request *request, const char *name) {
  FCB *fcb = nullptr;
  uint8_t status = OpenRead(engine, request, name, &fcb);
  if (fcb)
    LogFileHostPath(engine, &fcb->file);
  return PortWrite(&engine->port, &status, 1);
}

VXErrorCode NextBlockRequest(ServerEngine *engine, uint8_t fileNumber) {
  FCB *fcb = GetFCB(engine, fileNumber);
  if (!fcb || !fcb->provider)
    return noErr;
  if (fileNumber != 0)
    LogOut(engine, "Prepare block for #%d  ", int(fileNumber));
  else
    LogOut(engine, "  Prepare block  ");
  uint8_t status = PrepNextBlock(fcb);
  // An empty block's checksum field holds 0 and its status: the end of the
  // file, or why reading stopped.
  VXErrorCode err = replyHeader(engine, fcb->address, fcb->size, fcb->checksum);
  if (fcb->size > 0) {
    logBlock(engine, fcb);
    return err;
  }
  CloseFCB(fcb);
  if (status != kClientStatusOK)
    LogOut(engine, "(Error=%d)" VX_LINE_END, int(status));
  else
    LogOut(engine, "(EOF)" VX_LINE_END);
  return err;
}

VXErrorCode BlockDataRequest(ServerEngine *engine, uint8_t fileNumber) {
  FCB *fcb = GetFCB(engine, fileNumber);
  if (!fcb)
    return noErr;
  if (!fcb->provider || fcb->size == 0) {
    LogOut(engine, "Get Data request for unopened file" VX_LINE_END);
    return noErr;
  }
  return PortWrite(&engine->port, fcb->buffer, fcb->size);
}

// FCB.cpp - file control blocks: lookup, closing, mode decoding, checksums.
#include "server/FCB.h"

#include "foundation/Memory.h"
#include "server/Providers.h"
#include "server/ServerContext.h"

#include <cstring>

// Decodes request mode bytes into file numbers and type masks, and finds, clears and checksums the
// blocks that the load requests work on.
FCB *GetFCB(ServerEngine *engine, uint8_t fileNumber) {
  return fileNumber < kFCBCount ? &engine->fcbs[fileNumber] : nullptr;
}

void CloseFCB(FCB *fcb) {
  DestroyProvider(fcb->provider);
  MemFree(fcb->data);
  // Comes last because it erases the pointers the two releases need; the null provider then marks
  // the number as unopened.
  std::memset(fcb, 0, sizeof(*fcb));
}

void CloseAllFCBs(ServerEngine *engine) {
  for (FCB &fcb : engine->fcbs)
    CloseFCB(&fcb);
}

uint8_t GetFileNumberFromMode(uint8_t mode) {
  return mode >= kModeSequential ? mode & kModeFileNumberMask : 0;
}

// Each type code is half its type mask bit, but BASIC's, which is 0.
FileTypeMask GetFileTypeMaskFromMode(uint8_t mode) {
  if (mode == kTypeCodeBasic)
    return kFileTypeBasic;
  // Mode 0x02 doubles to 0x04, machine code; mode 0x10 has no low bits and gives an empty mask,
  // not BASIC.
  if (mode < kModeSequential)
    return FileTypeMask(((mode & kModeTypeCodeMask) * 2) & kFileTypesBeyondBasic);
  return FileTypeMask(mode & kModeAccessMask);
}

uint8_t GetTypeCodeFromMask(FileTypeMask mask) {
  return mask == kFileTypeBasic ? kTypeCodeBasic : uint8_t(mask / 2);
}

uint16_t CalcChecksum16(const void *bytes, int32_t length) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  uint32_t sum = 0;
  for (int32_t i = 0; i < length; ++i)
    sum += p[i];
  // Keeps the low 16 bits: 1024 bytes of 0xFF sum to 0x3FC00 and give 0xFC00.
  return uint16_t(sum);
}

// FCB.cpp - file control blocks: lookup, closing, mode decoding, checksums.
#include "server/FCB.h"

#include "foundation/Memory.h"
#include "server/Providers.h"
#include "server/ServerContext.h"

#include <cstring>

FCB *GetFCB(ServerEngine *engine, uint8_t fileNumber) {
  return fileNumber < kFCBCount ? &engine->fcbs[fileNumber] : nullptr;
}

void CloseFCB(FCB *fcb) {
  DestroyProvider(fcb->provider);
  MemFree(fcb->data);
  std::memset(fcb, 0, sizeof(*fcb));
}

void CloseAllFCBs(ServerEngine *engine) {
  for (FCB &fcb : engine->fcbs)
    CloseFCB(&fcb);
}

uint8_t GetFileNumberFromMode(uint8_t mode) { return mode >= 0x40 ? mode & 0x0F : 0; }

FileTypeMask GetFileTypeMaskFromMode(uint8_t mode) {
  if (mode == 0)
    return kFileTypeBasic;
  if (mode < 0x40)
    return FileTypeMask(((mode & 0x0F) * 2) & 0x1E);
  return FileTypeMask(mode & 0xC0);
}

uint16_t CalcChecksum16(const void *bytes, int32_t length) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  uint32_t sum = 0;
  for (int32_t i = 0; i < length; ++i)
    sum += p[i];
  return uint16_t(sum);
}

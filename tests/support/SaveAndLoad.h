// SaveAndLoad.h - running the engine's savers and openers on a scratch FCB in tests.
//
// SaveWith hands bytes to a saver as the store of a received file does;
// LoadWith opens a host file with an opener and reads what its bottom
// provider delivers; ReadSegmentBlocks reads a machine-code chain as the
// load requests do. Header-only, so that the support library needs nothing
// of the engine's library.
#pragma once

#include "foundation/Memory.h"
#include "server/FCB.h"
#include "server/Providers.h"

#include <cstdint>
#include <span>
#include <vector>

/// Saves bytes as spec through saver with the saver's other arguments.
inline VXErrorCode SaveWith(FileSaverProc saver, const FileSpec &spec, uint8_t fileType,
                            uint8_t append, uint16_t sizeOrLoad, uint16_t exec,
                            std::span<const uint8_t> bytes) {
  FCB fcb = {};
  fcb.file = spec;
  fcb.data = AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size()));
  if (!fcb.data)
    return kStatusNoMemory;
  VXErrorCode err = saver(&fcb, fileType, append, sizeOrLoad, exec);
  CloseFCB(&fcb);
  return err;
}

struct LoadResult {
  VXErrorCode openStatus;    // the opener's status
  VXErrorCode readStatus;    // the status that ended the reading: the end of file when all went well
  FileKind kind;             // the kind the opener reported
  std::vector<uint8_t> data; // every byte the provider delivered
  std::vector<int32_t> gets; // bytes delivered by each get of up to 1024 bytes
};

/// Opens spec with opener and reads its provider to the end in gets of up to
/// 1024 bytes (bounded, so a provider that never ends fails the read).
inline LoadResult LoadWith(FileOpenerProc opener, const FileSpec &spec) {
  LoadResult result = {noErr, noErr, 0, {}, {}};
  FCB fcb = {};
  fcb.file = spec;
  result.openStatus = opener(&fcb.file, &fcb, &result.kind);
  if (result.openStatus == noErr) {
    result.readStatus = -9998; // never ended
    uint8_t buffer[kBlockSize];
    for (int guard = 0; guard < 100000; ++guard) {
      int32_t got = 0;
      VXErrorCode err = fcb.provider->get(fcb.provider, buffer, kBlockSize, &got);
      if (err != noErr) {
        result.readStatus = got == 0 ? err : -9999; // an end or an error carries no bytes
        break;
      }
      result.gets.push_back(got);
      result.data.insert(result.data.end(), buffer, buffer + got);
    }
  }
  CloseFCB(&fcb);
  return result;
}

struct SegmentBlock {
  uint16_t address; // the block's load address
  int32_t size;     // its bytes
  bool operator==(const SegmentBlock &) const = default;
};

/// Opens spec with opener, puts the block cutter and the segment reader
/// above it, and reads block after block as the load requests do, up to the
/// final block of size 0, whose address (the exec address) ends the list.
/// Returns the status that ended the reading.
inline VXErrorCode ReadSegmentBlocks(FileOpenerProc opener, const FileSpec &spec,
                                     std::vector<SegmentBlock> *blocks,
                                     std::vector<uint8_t> *data) {
  FCB fcb = {};
  fcb.file = spec;
  FileKind kind = 0;
  VXErrorCode err = opener(&fcb.file, &fcb, &kind);
  if (err == noErr)
    err = AttachBlockProvider(&fcb, kBlockSize);
  if (err == noErr)
    err = AttachSegFileProvider(&fcb);
  for (int guard = 0; err == noErr && guard < 1000; ++guard) {
    int32_t got = 0;
    err = fcb.provider->get(fcb.provider, fcb.buffer, kBlockSize, &got);
    if (err != noErr && err != kStatusEndOfFile)
      break;
    blocks->push_back({fcb.next, got});
    data->insert(data->end(), fcb.buffer, fcb.buffer + got);
    fcb.next = uint16_t(fcb.next + got);
    if (got == 0)
      break;
  }
  CloseFCB(&fcb);
  return err == kStatusEndOfFile ? noErr : err;
}

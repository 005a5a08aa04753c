// SegmentedCodeFuzz.cpp - segmented machine code as a load reads it: the
// block cutter and the segment reader over the file's bytes.
//
// The first byte sets how many bytes the provider below delivers per get.
// Every byte delivered is a byte of the file after a segment header.
#include "server/Providers.h"
#include "server/Requests.h"
#include "tests/fuzz/FuzzSupport.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  FCB fcb = {};
  if (!(fcb.provider = MakeChunkedProvider(data, size)))
    return 0;
  if (AttachBlockProvider(&fcb, kBlockSize) != noErr ||
      AttachSegFileProvider(&fcb) != noErr)
    FuzzFinding("no memory for the chain");
  int32_t total = 0;
  while (PrepNextBlock(&fcb) == kClientStatusOK && fcb.size != 0) {
    total += fcb.size;
    // Every byte delivered comes from the file, after at least one header.
    if (total + kSegmentHeaderSize > int32_t(size - 1))
      FuzzFinding("more data than the file holds");
  }
  CloseFCB(&fcb);
  return 0;
}

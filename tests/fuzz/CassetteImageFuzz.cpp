// CassetteImageFuzz.cpp - cassette images (".cas", ".c10", ".ary") as a
// load reads them: the image opener, then the chain that the kind it reports
// is loaded through.
#include "server/CassetteImage.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  LoadThroughOpener(OpenCASProvider, "tape.cas", data, size);
  return 0;
}

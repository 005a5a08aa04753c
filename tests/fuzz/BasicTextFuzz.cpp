// BasicTextFuzz.cpp - the BASIC tokeniser over host text, as a load of a
// text program reads it.
//
// The first byte sets how many bytes the provider below delivers per get
// (so lines arrive in pieces); the rest is the text. Every tokenised line
// begins with the placeholder link "lk" and a line number of at most 63999.
#include "server/Basic.h"
#include "server/Providers.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  FCB fcb = {};
  if (!(fcb.provider = MakeChunkedProvider(data, size)))
    return 0;
  if (AttachCrunchProvider(&fcb) != noErr)
    FuzzFinding("no memory for the chain");
  // Read the tokenised lines straight from the tokeniser, in gets of odd
  // sizes, and check each line's start.
  std::vector<uint8_t> out;
  for (int32_t wanted = 1;; wanted = wanted % 61 + 7) {
    uint8_t buffer[128];
    int32_t got = 0;
    VXErrorCode err = fcb.provider->get(fcb.provider, buffer, wanted, &got);
    if (got < 0 || got > wanted)
      FuzzFinding("a get beyond what was wanted");
    out.insert(out.end(), buffer, buffer + got);
    if (err != noErr)
      break;
    if (out.size() > 64 * size + 4096)
      FuzzFinding("the tokeniser delivers without end");
  }
  // Walk the lines: each is "lk", the number, the body and its 0x00. A body
  // holds no 0x00 of its own only outside strings, so just the first line is
  // certain to be framed as walked; check it.
  if (out.size() >= 4) {
    if (out[0] != 'l' || out[1] != 'k')
      FuzzFinding("a tokenised line without its link placeholder");
    if (unsigned(out[2] << 8 | out[3]) > kMaxLineNumber)
      FuzzFinding("a line number above 63999");
  }
  CloseFCB(&fcb);
  return 0;
}

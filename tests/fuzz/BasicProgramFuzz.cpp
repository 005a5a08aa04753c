// BasicProgramFuzz.cpp - the BASIC detokeniser over a program as the client
// saved it, and the tokeniser over the text it writes.
//
// The detokeniser leaves the program's handle as it was; its text, read
// back through the tokeniser, ends in a regular way.
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/Basic.h"
#include "server/Providers.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ByteProvider.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  int32_t length = int32_t(std::min<size_t>(size, INT32_MAX));
  Handle program = AllocHandleWithData(nullptr, data, length);
  Handle text = AllocHandle(nullptr, 0);
  Stream *out = nullptr;
  if (!program || !text || CreateStream(kStreamKindHandle, intptr_t(text), &out) != noErr)
    FuzzFinding("no memory for the conversion");
  VXErrorCode err = BinaryBasicToAscii(program, out);
  if (SizeOfHandle(program) != length || (length > 0 && std::memcmp(*program, data, size_t(length))))
    FuzzFinding("the detokeniser changed the program");
  DisposeStream(out);
  if (err != noErr)
    FuzzFinding("detokenising into memory failed");

  // The same conversion in place gives the same text.
  if (ConvertBasicToAscii(program) != noErr || SizeOfHandle(program) != SizeOfHandle(text) ||
      std::memcmp(*program, *text, size_t(SizeOfHandle(text))) != 0)
    FuzzFinding("the conversion in place differs");

  FCB fcb = {};
  fcb.provider = MakeByteProvider(std::span(reinterpret_cast<const uint8_t *>(*text),
                                            size_t(SizeOfHandle(text))));
  if (!fcb.provider || AttachCrunchProvider(&fcb) != noErr ||
      AttachBlockProvider(&fcb, kBlockSize) != noErr)
    FuzzFinding("no memory for the chain");
  (void)ReadChainToEnd(&fcb);
  CloseFCB(&fcb);
  MemFree(text);
  MemFree(program);
  return 0;
}

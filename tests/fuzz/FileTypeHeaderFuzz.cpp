// FileTypeHeaderFuzz.cpp - the type and creator header that data files may
// begin with, read by the Windows program (win/adapt/FileTypeHeaderWin.cpp,
// which is plain C++ over streams and is compiled here natively).
//
// A header is either refused with every output 0, or read with the stream
// left just after it and a non-zero creator.
#include "foundation/FileTypeHeader.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  Handle h = AllocHandleWithData(nullptr, data, int32_t(std::min<size_t>(size, INT32_MAX)));
  Stream *stream = nullptr;
  if (!h || CreateStream(kStreamKindHandle, intptr_t(h), &stream) != noErr)
    FuzzFinding("no handle stream");
  FourCharCode type = 0xA5A5A5A5, creator = 0xA5A5A5A5;
  uint16_t word = 0xA5A5;
  VXErrorCode err = ReadLeadHeader(stream, &type, &word, &creator);
  if (err != noErr) {
    if (type != 0 || word != 0 || creator != 0)
      FuzzFinding("a refused header leaves outputs set");
  } else {
    if (size < 16 || creator == 0)
      FuzzFinding("a header read from too few bytes, or without a creator");
    bool bigEndian = data[2] == 0;
    uint32_t length = bigEndian ? ReadBE32(data + 12) : ReadLE32(data + 12);
    if (length > size || GetStreamPosition(stream) != int32_t(length))
      FuzzFinding("the stream is not left just after the header");
  }
  DisposeStream(stream);
  MemFree(h);
  return 0;
}
